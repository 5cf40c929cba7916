// The form that brings the company database the program works on up to the
// scripts the program carries, when the login found its stamp older. The
// operator names the server administrator's account and types its password
// (kept nowhere: the box and the form's connection forget it once the
// update is over) and updates; the work itself is newdb::updateDatabase
// (shell/core/DatabaseUpdate.h), this form asks and shows its report.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TMF;

class TDatabaseUpdate : public vui::Form {
    Q_OBJECT
public:
    explicit TDatabaseUpdate(QWidget* parent = nullptr);
    ~TDatabaseUpdate() override;

    // The form's own connection to the server, as the administrator.
    vdb::Connection MyConnection2;
    QString database;   // the company database to update
    QString scriptsDir; // the scripts the program carries

    QLabel* Label1;      // what is to be updated
    QLineEdit* edtUser;  // the administrator's account
    QLineEdit* edt1;     // its password
    QPushButton *SB1, *SB3;

    // Shows the database and the versions.
    void setDatabase(const QString& name, int stamp, int scripts);
    // Connects as the administrator and updates; the report is shown.
    void SB1Click();
    void SB3Click();
};

extern vui::FormRef<TDatabaseUpdate> DatabaseUpdate;

// At login: when the company database of the main window is older than the
// program's scripts, tells so and, if the operator wants, opens the update
// form. Nothing when it is up to date or cannot be read.
void offerDatabaseUpdate(TMF& mainWindow);
