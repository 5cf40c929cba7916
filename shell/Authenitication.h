// The login form: the operator picks a branch, names himself by number or
// name and types his password. On success it fills the main window's
// operator context (number, sign, level, branch, mail settings, caption,
// status bars) and closes; an operator whose profile lacks a mobile number,
// an e-mail address or a workstation name completes it first or the program
// ends. Exit ends the program.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TMF;

class TAuthenitication : public vui::Form {
    Q_OBJECT
public:
    // `mainWindow` receives the operator; start-up passes itself, since the
    // global MF is set only once its creation is over.
    explicit TAuthenitication(TMF* mainWindow, QWidget* parent = nullptr);
    ~TAuthenitication() override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    // Branch number and name, kept on the same position.
    QComboBox *ComboBox4, *ComboBox5;
    // One entry per operator in each, in the same order: number, sign and
    // name are shown; hashes, levels and own branches are hidden.
    QComboBox *CB3, *ComboBox1, *CB1;
    QComboBox *CB2, *CB4, *ComboBox6;
    QLineEdit* Edit2;  // password
    QPushButton *SpeedButton1, *SpeedButton2;  // Login, Exit
    // After failed attempts the password is checked only when the operator's
    // turn comes: meanwhile this counts the seconds down, the boxes and Login
    // are closed, and the window answers (Exit among them).
    QLabel* lblWait;

    // ---- handlers
    void CB3Exit();
    void CB1Exit();
    void SpeedButton1Click();  // Login
    void SpeedButton2Click();  // Exit

    // True once an operator has logged in through this form.
    bool loggedIn() const { return loggedIn_; }

    // Tests answer the login instead of a person: when set, it runs inside
    // the form's modal loop once the form is shown; a login it leaves open
    // is left by Exit.
    static std::function<void(TAuthenitication&)> modalDriver;
    // Answers in place of the new-password dialog a login with a published
    // password opens (tests); an empty text is Cancel.
    static std::function<QString()> newPasswordPrompt;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void login();
    // The check of the password and the rest of the login, once the
    // attempt's turn has come.
    void finishLogin(const QString& userid, const QString& password);
    void startCountdown(int seconds, const QString& userid, const QString& password);
    void countdownTick();
    void showCountdown();
    // Opens or closes the boxes and Login to the operator.
    void setLoginOpen(bool open);
    void fillLists();
    // Selects one operator's position in every parallel list.
    void selectOperator(int index);
    // Makes the hidden lists and the shown boxes describe one operator: the
    // one whose number is typed, else the one whose name is typed.
    void resolveOperator();
    void setOperatorTexts(const QString& userid, const QString& name, const QString& hash, const QString& level,
                          const QString& sign, const QString& officeid);
    QString askNewPassword();
    // False when the operator cancels: the session does not go on.
    bool replacePublishedPassword(const QString& userid, const QString& name);
    void completeProfile(const QString& userid, const QString& name, const QString& tel, const QString& email,
                         const QString& mailPassword);

    TMF* mf_;
    bool loggedIn_ = false;
    bool syncing_ = false;
    QTimer* waitTimer_;
    int waitLeft_ = 0;
    QString waitingUser_;
    QString waitingPassword_;
};

extern vui::FormRef<TAuthenitication> Authenitication;

// Shows the login modally over the main window, as start-up and logout do,
// and frees it again; true when an operator logged in and the program goes on.
bool ShowLogin(TMF* mainWindow);
