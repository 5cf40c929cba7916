// The new-operator form: adds an operator with its password, sign, branch
// and mail settings and a rights row that grants nothing; its grid is where
// existing operators' level, branch, name, sign and chart account are
// changed, and a double-click on a row gives that operator a rights row in
// the company database chosen in the database box.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vui {
class Grid;
}

class TNew_user : public vui::Form {
    Q_OBJECT
public:
    explicit TNew_user(QWidget* parent = nullptr);
    ~TNew_user() override;

    QLineEdit* edtUserID;      // operator number, 4 digits
    QLineEdit* edtUserSign;    // 2 Latin letters
    QComboBox* cmbDatabase;    // company databases for the double-click
    QComboBox* cmbBranchID;    // branch number, typed or picked
    QComboBox* cmbBranchName;  // branch name, typed or picked
    QLineEdit* edtUserName;
    QLineEdit* edtTel;
    QLineEdit* edtEmail;
    QLineEdit* edtEmailPass;
    QLineEdit* edtPassword;
    QLineEdit* edtConfirm;
    QPushButton* btnAdd;
    vui::Grid* DBGrid1;

    // Rereads the branches, the databases and the grid.
    void openTables();
    void btnAddClick();
    // Gives the operator of the grid's current row a rights row in the
    // database chosen in cmbDatabase, after a Yes.
    void DBGrid1DblClick();
    // Ctrl+Delete in the grid: deletes the current row's operator after the
    // usual confirmation.
    void DBGrid1DeleteRow();

    void edtUserSignExit();
    void edtTelExit();
    void cmbBranchIDExit();
    void cmbBranchNameExit();

protected:
    void FormShow() override;

private:
    void reopenGrid();
    void branchExit(QComboBox* box);
    void clearEntry();
};

extern vui::FormRef<TNew_user> New_user;
