// The change-password form: sets a new password for an operator. Below
// level 3 (except at level 1) the operator's old password is asked; the new
// password is stored only when it matches its confirmation.
#pragma once

#include "platform/ui/Form.h"

#include <QStringList>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class TChg_pass : public vui::Form {
    Q_OBJECT
public:
    explicit TChg_pass(QWidget* parent = nullptr);
    ~TChg_pass() override;

    QComboBox* cmbUser;  // operator names; userIds at the same index
    QLineEdit* edtOldPass;
    QLineEdit* edtNewPass;
    QLineEdit* edtConfirm;
    QPushButton* btnChange;
    QPushButton* btnClose;

    // Hidden list in the order of cmbUser: each operator's number. The old
    // password is compared with the digest as stored at the change, not as
    // it was when the form opened.
    QStringList userIds;

    // Refills the operator box from every operator but the reserved administrator.
    void loadOperators();
    void btnChangeClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TChg_pass> Chg_pass;
