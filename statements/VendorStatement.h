// The vendor statement "كشف حساب مزود": one vendor's lines in one currency
// over a period, with the opening balance, each line's running balance and
// the period's credit, debit and final balance, narrowed by the settled
// state, the kinds of posting, the branch and the airline. A click on a
// column title lists the same lines in that column's order with the
// balances the ledger keeps on them.
//
// Opening it on a vendor: set the caller fields (as properties, for the
// forms below this folder, or through statements::openVendorStatement)
// before the form is shown: CallerCode 1 (the last 30 days), 2 (CallerDate)
// or 3 (FrCallerDate to ToCallerDate), with GenVendorGL (the vendor's
// account) and GenXcurr (the currency). The form shows the statement as
// soon as it is shown.
#pragma once

#include <optional>

#include "shell/ReportWindow.h"
#include "statements/StatementFormParts.h"
#include "statements/StatementPrints.h"
#include "statements/core/Statement.h"

#include <QDate>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

class TVendorStatement : public reportui::ReportWindow {
    Q_OBJECT
    Q_PROPERTY(int CallerCode MEMBER CallerCode)
    Q_PROPERTY(QDate CallerDate MEMBER CallerDate)
    Q_PROPERTY(QDate FrCallerDate MEMBER FrCallerDate)
    Q_PROPERTY(QDate ToCallerDate MEMBER ToCallerDate)
    Q_PROPERTY(qlonglong GenVendorGL MEMBER GenVendorGL)
    Q_PROPERTY(QString GenXcurr MEMBER GenXcurr)
    Q_PROPERTY(int CasaDecimalp MEMBER CasaDecimalp)
    Q_PROPERTY(QString CasaDecimalFormat MEMBER CasaDecimalFormat)
public:
    explicit TVendorStatement(QWidget* parent = nullptr);
    ~TVendorStatement() override;

    // ---- the caller fields
    int CallerCode = 0;
    QDate CallerDate, FrCallerDate, ToCallerDate;
    qlonglong GenVendorGL = 0;
    QString GenXcurr;
    int CasaDecimalp = 3;
    QString CasaDecimalFormat = QStringLiteral("0.000");

    QString Before;  // the opening of the statement shown
    const statements::Statement& statement() const { return statement_; }

    QComboBox *CB11, *CB22, *CB33, *CB44;  // code, name, account, e-mail
    vui::DateEdit *DTP1, *DTP2;
    QComboBox *XE7, *cbbXE73;
    QLineEdit *Edit1, *E2;
    QRadioButton *RB2, *RB1, *RB3;
    QCheckBox* CheckBox1;             // "الخدمة"
    QToolButton* CheckListEdit1;      // the kinds of posting, ticked
    QCheckBox* CheckBox2;             // "الفرع"
    QComboBox *CB66, *CB77;
    QPushButton *B6, *B5;
    vui::RowGrid* DBGrid1;
    QLineEdit *L01, *L02, *L03;
    QMenu* PopupMenu1;
    QAction *N3, *N4, *NW1, *EX1, *RF1, *PM1, *All1, *N9;

    // The statement (the show button "عرض").
    virtual void B6Click();
    // "ضبط" (F10): shows the statement again.
    virtual void N3Click();
    // A click on a column title: the lines in that column's order over the
    // stored balances, the column marked.
    virtual void DBGrid1TitleClick(int column);
    // Keeps only the shown lines of one status; "All" shows again.
    void statusFilter(const QString& status);
    // Ticks (or clears) the kinds of posting of the service filter.
    void tickServices(const QList<int>& codes, bool ticked = true);
    QList<int> tickedServices() const;
    virtual void N4Click();

    // ---- actions on lines and outputs (statements/VendorStatementOutputs.cpp)
    QPushButton *B2, *BB2, *B4;       // "طباعة", "Statement", "الى الاكسل"
    QPushButton* B3;                  // "تسوية"
    QAction *N13, *N4Excel;           // "الغاء سجل"; "الى الاكسل" (Ctrl+F12)
    QAction *N8, *N14;                // "الغـــاء تسوية", "عرض تسوية"
    // Hands the selected lines to the vendor settlement form and opens it.
    void B3Click();
    // Undoes the settlement of the current line.
    void N8Click();
    // Opens the settlement of the current line.
    void N14Click();
    void B2Click();
    void BB2Click();
    void B4Click();
    // Deletes the current line from the vendor's ledger.
    void N13Click();
    // Opens the service, receipt or payment behind the current line.
    virtual void DBGrid1DblClick();

protected:
    void FormShow() override;
    statements::Request request() const;
    virtual statements::ShownStatement shownStatement() const;
    // The shown lines read again; the totals keep the last show's.
    virtual void reread();
    const statements::Line* currentLine() const;
    // The service, receipt or payment behind a line, whatever the rights.
    void openLineDocument(int index);
    // Whether every one of the main window's menu items is enabled.
    static bool menuItemsEnabled(std::initializer_list<const char*> items);

private:
    // The places of the format a caller passed, kept until a currency is chosen.
    std::optional<int> callerPlaces_;
    int shownPlaces() const;
    void XE7Exit();
    void vendorBoxExit(QComboBox* box);
    void showLines(bool localColumns);
    void refreshTickText();
    void makeOutputs();
    // The selected lines, in grid order, as indexes into the statement.
    QList<int> selectedLines() const;

protected:
    statements::PartyBoxes parties_;
    statements::ViewButtons views_{};
    statements::Statement statement_;
    QVector<int> rows_;
    QString status_;
    int places_ = 3;
};

extern vui::FormRef<TVendorStatement> VendorStatement;

namespace statements {

// A vendor's statement as another form opens it on a row (see
// TVendorStatement); shown at once.
struct VendorCall {
    int code = 1;
    qint64 account = 0;  // the vendor's ledger account
    QString currency;
    QDate day;           // code 2
    QDate from, to;      // code 3
};
TVendorStatement* openVendorStatement(const VendorCall& call);

} // namespace statements
