// The developer's test bench for a connection and a table check, shown
// modally from the repair form (itself behind a hidden item of the
// administrator's menu). Its boxes are kept
// in the ini file's section OPTIONS between openings.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TForm1 : public vui::Form {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    vdb::Connection conMain;
    QTabWidget* PageControl1;
    QPlainTextEdit* mmoConnectionString;
    QPushButton *btnConnect, *btnDisconnect;
    QLineEdit* edtTableName;
    QPlainTextEdit* mmoSQL;
    // The check runs free SQL: like the query console, only after the
    // challenge shown is answered with the console's key.
    QLineEdit *edtChallenge, *edtResponse;
    QPushButton* btnCheck;
    QPlainTextEdit* mmoLog;

    void btnConnectClick();
    void btnDisconnectClick();
    void btnCheckClick();

    // Every box, by its name, from and to the ini file's OPTIONS.
    void LoadOptions();
    void SaveOptions();

protected:
    void FormShow() override;
    void FormClose(bool& allowFree) override;

private:
    bool administrator();
    void log(const QString& line);
};

extern vui::FormRef<TForm1> Form1;
