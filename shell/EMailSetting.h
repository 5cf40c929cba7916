// The operators' outgoing mail accounts (`emailsrv`): one row per operator,
// kept by number and sign, and a test mail sent in the background with the
// account as the boxes hold it. A stored password is never shown: the box
// left empty keeps it, for the stored server, port and TLS mode only.
#pragma once

#include "platform/ui/Form.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TSender;
struct TEmailRec;

class TEMailSetting : public vui::Form {
    Q_OBJECT
public:
    explicit TEMailSetting(QWidget* parent = nullptr);
    ~TEMailSetting() override;

    // Paired lists of the operators (the reserved administrator left out)
    // whose accounts the signed-in operator keeps (mailaccounts::keeps):
    // number, sign, name.
    QComboBox* CB1;
    QComboBox* CB2;
    QComboBox* CB3;
    QLineEdit* E1;  // "Job Title"
    QLineEdit* E2;  // "Full Name"
    QLineEdit* E3;  // "Host Server"
    QLineEdit* E4;  // "Port": digits only
    QLineEdit* E5;  // "username", also the sender address
    QLineEdit* E6;  // "Password", masked
    QComboBox* E7;  // "Auth type"
    QComboBox* E8;  // "Use TLS"
    QComboBox* E9;  // "SSL Version"
    QPlainTextEdit* Memo1;  // the test mail's status texts
    QPushButton* B1;       // "Save"
    QPushButton* B2;       // "Close"
    QPushButton* BitBtn1;  // "Test..."

    void CB1Exit();
    void CB2Exit();
    void CB3Exit();
    void B1Click();
    void B2Click();
    void BitBtn1Click();
    // Receives the test mail's status texts on the main thread.
    void CallBack(TSender* Sender, const QString& AMessage);

    // The test mail as the boxes make it (public for the tests).
    TEmailRec TestMail() const;
    // The password a save or a test uses: the one typed, else the stored
    // one while the server, port and TLS mode are the stored ones; nothing
    // when they differ from a row that holds a password.
    std::optional<QString> Password() const;
    // The file the test mail carries: "C:\Vantoro.txt", written first when
    // it is not there, so that the test never fails for want of it.
    static QString TestAttachment();

protected:
    void FormShow() override;

private:
    void OperatorBoxExit(QComboBox* box);
    void ClearOperator();
    void LoadAccount();
    bool portValid();
    // Tells the operator when the password would go to the server in clear.
    void warnClearPassword();
    // The listed operator the number and sign boxes name together; -1 when none.
    int chosenOperator() const;
    // The password box is empty and the chosen operator's row holds one.
    bool keepsStoredPassword() const;
    // Says so and refuses when Password() has none.
    bool passwordKnown();
    bool syncing_ = false;
    // The number and sign whose row the boxes hold.
    QString loadedFor_;
};

extern vui::FormRef<TEMailSetting> EMailSetting;
