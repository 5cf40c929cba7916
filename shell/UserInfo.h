// The operator's profile: mobile number, e-mail address and mail password,
// completed after the login when one of them is missing. Saving also records
// the workstation the operator works at.
#pragma once

#include "platform/ui/Form.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TMF;

class TUserInfo : public vui::Form {
    Q_OBJECT
public:
    explicit TUserInfo(TMF* mainWindow, QWidget* parent = nullptr);
    ~TUserInfo() override;

    QLineEdit* E1;  // operator number
    QLineEdit* E2;  // operator name
    QLineEdit* E3;  // mobile number
    QLineEdit* E4;  // e-mail address
    QLineEdit* E5;  // e-mail password
    QLabel *Label1, *Label2, *Label3, *Label4;
    QPushButton* SB1;  // save
    QPushButton* SB2;  // close

    // ---- handlers
    void E1Enter();
    void SB1Click();
    void SB2Click();

    // Tests answer the form instead of a person: when set, it runs inside
    // the form's modal loop once the form is shown; a form it leaves open
    // is closed without saving.
    static std::function<void(TUserInfo&)> modalDriver;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    TMF* mf_;
};

extern vui::FormRef<TUserInfo> UserInfo;

// Shows the form modally with the driver of the tests when one is set.
int ShowUserInfoModal(TUserInfo* form);
