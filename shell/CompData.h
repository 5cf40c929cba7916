// The company data form: edits the one row of company settings (`geninfo`
// of the operators database) through boxes bound to its columns, picks the
// fonts of the header lines, stores the logo and QR pictures, and reloads
// the settings that take effect at once into the main window when it closes.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class QCheckBox;
class QFontDialog;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TCompData : public vui::Form {
    Q_OBJECT
public:
    explicit TCompData(QWidget* parent = nullptr);
    ~TCompData() override;

    // ---- the row: "geninfo" on the operators connection
    vdb::Query MyTable1;

    // ---- navigator over the row
    QWidget* DBNavigator1;
    QPushButton *navEdit, *navPost, *navCancel, *navRefresh;

    QTabWidget* pages;
    QWidget *headerPage, *companyPage;

    // ---- page "رأس و تذييل الصفحة"
    QLineEdit *dbedtAT1, *dbedtAT2, *dbedtAT3, *dbedtAT4;
    QLineEdit *dbedtaf1, *dbedtaf2, *dbedtaf3, *dbedtaf4;
    QLineEdit *dbedtET1, *dbedtET2, *dbedtET3, *dbedtET4;
    QLineEdit *dbedtef1, *dbedtef2, *dbedtef3, *dbedtef4;
    QLineEdit* dbedtfooter;
    QPushButton* btn2;

    // ---- page "بيانات الشركة"
    QLineEdit *dbedtGenCompID, *dbedtcompname, *dbedtCompename;
    QLineEdit *dbedtiataid, *dbedtamadeusid, *dbedturl1;
    QLineEdit *dbedtairfilepath, *dbedtairfileformat, *dbedtairfilesuffix, *dbedtairfilelong;
    QLineEdit* dbedttrprint;
    QLineEdit *dbedtRFAccFT, *dbedtRFAccGL, *dbedtRFCasaGL;
    QCheckBox* dbchkonhold;
    QLineEdit *dbedtisexzero, *dbedtisexzero1, *dbedtisexzero2, *dbedtcurrsymbole, *dbedtisexzero3;
    QLineEdit *dbedtcurrData, *dbedtOldData, *dbedtAgentPath, *dbedturl;
    QPushButton* btn3;

    // dlgFont1..4 belong to dbedtaf1..4, dlgFont5..8 to dbedtef1..4.
    QFontDialog *dlgFont1, *dlgFont2, *dlgFont3, *dlgFont4, *dlgFont5, *dlgFont6, *dlgFont7, *dlgFont8;

    // ---- handlers
    // Reads the row again into the boxes; unposted changes are dropped.
    void openTable();
    // Navigator: edit starts an edit of the row (typing into a box does so
    // too); post writes the changed columns; cancel puts the stored values back.
    void edit();
    bool post();
    void cancel();
    // Reads the stored row again; boxes with unposted changes keep them.
    void refresh();
    bool editing() const { return editing_; }
    bool hasRow() const { return hasRow_; }

    // Font box 1..8 (af1..af4, ef1..ef4): double-click opens its font dialog;
    // the dialog's Apply stores the chosen family in the column at once.
    void fontBoxDblClick(int index);
    void fontApply(int index);
    QFontDialog* fontDialog(int index) const;
    QLineEdit* fontBox(int index) const;

    void btn2Click();
    void btn3Click();

protected:
    void FormShow() override;
    void FormClose(bool& allowFree) override;

private:
    enum class Kind { Text, Integer, Flag };
    struct Binding {
        QString column;
        Kind kind;
        QWidget* box;
    };

    QLineEdit* bindText(const QString& name, const QString& column, int maxLength = 0);
    QLineEdit* bindInteger(const QString& name, const QString& column);
    QVariant boxValue(const Binding& b) const;
    void setBoxValue(const Binding& b, const QVariant& value);
    bool sameValue(const Binding& b, const QVariant& stored) const;
    void readRow(QHash<QString, QVariant>& values, int& id);
    void applyLengths();
    void boxChanged();
    void updateNavigator();

    QList<Binding> bindings_;
    QHash<QString, QVariant> stored_;  // the row as last read, by column
    QHash<QString, int> fixedLengths_; // limits narrower than the column's
    int rowId_ = 0;
    bool hasRow_ = false;
    bool editing_ = false;
    bool loading_ = false;
    bool lengthsRead_ = false;
};

extern vui::FormRef<TCompData> CompData;
