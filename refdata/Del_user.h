// The operator deletion form: deletes one operator, chosen by number or by
// name, with its rights rows. An operator of a higher level than the
// signed-in one is deleted only with its own password.
#pragma once

#include "platform/ui/Form.h"

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class TDel_user : public vui::Form {
    Q_OBJECT
public:
    explicit TDel_user(QWidget* parent = nullptr);
    ~TDel_user() override;

    // The same operators at the same index: numbers (typed or picked) and names.
    QComboBox* cmbUserID;
    QComboBox* cmbUserName;
    QLineEdit* edtPassword;
    QPushButton* btnDelete;
    QPushButton* btnClose;

    // Refills both lists from every operator.
    void loadOperators();
    void cmbUserIDExit();
    void btnDeleteClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void selectOperator(int index);
};

extern vui::FormRef<TDel_user> Del_user;
