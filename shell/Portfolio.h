// The form that makes a new company database (a new company or a new fiscal
// year) on the server of the company connection. The operator names the
// server administrator's account and types its password (kept nowhere: the
// box and the form's connection forget it once the creation is over),
// lists the company databases to pick a name from, edits the new name and
// creates. The work itself is newdb::createDatabase (shell/core/NewDatabase.h);
// this form only asks and shows its report.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

class QFormLayout;

class QComboBox;
class QLineEdit;
class QPushButton;

class TPortfolio : public vui::Form {
    Q_OBJECT
public:
    explicit TPortfolio(QWidget* parent = nullptr);
    ~TPortfolio() override;

    // The form's own connection to the server, as the administrator.
    vdb::Connection MyConnection2;

    QLineEdit* edtUser;  // the administrator's account
    QLineEdit* edt1;     // its password
    QComboBox* CCB1;     // existing company databases: a name to start from
    QLineEdit* EE2;      // the new database's name
    QPushButton *SB1, *SB2, *SB3;

    // Connects as the administrator and lists the company databases.
    void SB1Click();
    // Checks the name and creates the database; the report is shown.
    void SB2Click();
    void SB3Click();
    // The refusal of the program's own account as the creating account.
    static QString ProgramAccountRefusal();
    // A picked database's name goes into the name box, to be edited.
    void CCB1Exit();

private:
    // Points MyConnection2 at the company server as the typed account and
    // opens it; false (with the message shown) when it cannot.
    bool connectAsAdministrator();
    // Forgets the password: the box, the connection's copy, the session.
    void forgetPassword();
};

extern vui::FormRef<TPortfolio> Portfolio;

// Points `connection` at the company server as the server administrator's
// account typed in `user`, with the password typed in `password`, on
// `database`, and opens it; false, with the message shown and the focus on
// the box to fill, when it cannot. The forms that change a database's
// schema ask so: the workstations' own account makes no schema change.
bool connectAsAdministrator(vdb::Connection& connection, QLineEdit* user, QLineEdit* password,
                            const QString& database);
// Forgets the password: the box, the connection's copy, the session.
void forgetAdministratorPassword(vdb::Connection& connection, QLineEdit* password);
// A box of Latin text: account names, passwords and database names.
QLineEdit* latinBox(QWidget* form, const char* name);
// The boxes of the administrator's account ("root" at first) and password.
void addAdministratorBoxes(QWidget* form, QFormLayout* boxes, QLineEdit*& user, QLineEdit*& password);
