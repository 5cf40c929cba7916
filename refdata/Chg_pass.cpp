#include "refdata/Chg_pass.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Operators.h"
#include "shell/MF.h"
#include "shell/PasswordWait.h"
#include "shell/Trace.h"
#include "shell/core/Passwords.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TChg_pass> Chg_pass;

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(20);
    return box;
}

} // namespace

TChg_pass::TChg_pass(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Chg_pass"));
    setWindowTitle(QStringLiteral("تغيير كلمة المرور"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    cmbUser = new QComboBox(this);
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    edtOldPass = passwordBox(this, "edtOldPass");
    edtNewPass = passwordBox(this, "edtNewPass");
    edtConfirm = passwordBox(this, "edtConfirm");
    form->addRow(QStringLiteral("اســـــــم المشغــــل"), cmbUser);
    form->addRow(QStringLiteral("كلمة المرور الحالية"), edtOldPass);
    form->addRow(QStringLiteral("كلمة المرور الجديدة"), edtNewPass);
    form->addRow(QStringLiteral("تأكيد كلمة المرور"), edtConfirm);

    // The seconds left while a wrong old password's next try waits its turn.
    layout->addWidget(shell::makePasswordWaitLabel(this));

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnChange = new QPushButton(QStringLiteral("تغيير"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnClose = new QPushButton(QStringLiteral("اغلاق"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnChange);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    vui::onEnter(cmbUser, [this] { edtOldPass->setFocus(); });
    vui::onEnter(edtOldPass, [this] { edtNewPass->setFocus(); });
    vui::onEnter(edtNewPass, [this] { edtConfirm->setFocus(); });
    vui::onEnter(edtConfirm, [this] { btnChangeClick(); });
    vui::connect(btnChange, &QPushButton::clicked, this, [this] { btnChangeClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
}

TChg_pass::~TChg_pass() = default;

void TChg_pass::FormShow()
{
    TMF::Guarded([this] { loadOperators(); });
    cmbUser->setFocus();
}

bool TChg_pass::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

void TChg_pass::loadOperators()
{
    cmbUser->clear();
    userIds.clear();
    // The reserved administrator changes his own password here too: no
    // other operator lists him.
    const bool administrator = MF->OperatorIDNo == operators::ReservedAdmin;
    for (const operators::Operator& o : operators::list(operatorsConnection(), administrator)) {
        cmbUser->addItem(o.username);
        userIds << o.userid;
    }
    cmbUser->setCurrentIndex(-1);
}

void TChg_pass::btnChangeClick()
{
    const int index = cmbUser->currentIndex();
    const QString newPass = edtNewPass->text();
    if (index < 0 || index >= userIds.size() || newPass.isEmpty() || edtConfirm->text().isEmpty())
        return;
    // Two operators may share a name: the row is the one of the chosen number.
    const QString userid = userIds[index];
    const QString name = cmbUser->currentText();
    vdb::Connection& ops = operatorsConnection();
    const int level = MF->OperatorLevel;

    const std::optional<operators::Operator> target = operators::find(ops, userid);
    if (!target) {
        vui::messageDlg(QStringLiteral("هذا المشغل غير موجود"), vui::MsgType::Error, vui::mbOK);
        loadOperators();
        return;
    }

    // Only the reserved administrator, or an operator of level 3 or more
    // changing the password of another operator of no higher level, sets a
    // password without knowing the old one: otherwise any operator could
    // take over an administrator's account.
    const bool administrator = MF->OperatorIDNo == QLatin1String("0000");
    const bool overOther = userid != MF->OperatorIDNo && level >= 3 && level >= target->userlevel;
    const bool oldAsked = !(administrator || overOther);
    bool ok = true;
    // A wrong old password counts against the operator as a failed login
    // does: the next guess waits, here and at every workstation's login.
    if (oldAsked) {
        const std::optional<passwords::Check> checked =
            shell::checkPasswordOnForm(this, ops, userid, edtOldPass->text(), {btnClose});
        if (!checked)
            return;  // the form closed while the attempt waited
        ok = *checked == passwords::Check::Right;
    }
    if (!ok) {
        WriteTrace(QStringLiteral("محاولة تغيير كلمة مرور فاشلة"), name, userid, QStringLiteral("0"),
                   QStringLiteral("0"));
        vui::messageDlg(QStringLiteral("كلمة المرور غير صحيحة"), vui::MsgType::Warning, vui::mbOK);
        edtOldPass->clear();
        edtOldPass->setFocus();
    }
    // A mistyped new password would lock the operator out: it is stored
    // only when the confirmation repeats it, at every level.
    if (newPass != edtConfirm->text()) {
        ok = false;
        vui::messageDlg(QStringLiteral("كلمة المرور والتأكيد غير متطابقتين"), vui::MsgType::Warning, vui::mbOK);
        edtNewPass->clear();
        edtConfirm->clear();
        edtNewPass->setFocus();
    }
    if (ok && !passwords::longEnough(newPass)) {
        ok = false;
        vui::messageDlg(passwords::tooShortText(), vui::MsgType::Warning, vui::mbOK);
        edtNewPass->clear();
        edtConfirm->clear();
        edtNewPass->setFocus();
    }
    if (!ok)
        return;

    if (!operators::setPassword(ops, userid, newPass)) {
        vui::messageDlg(QStringLiteral("هذا المشغل غير موجود"), vui::MsgType::Error, vui::mbOK);
        loadOperators();
        return;
    }
    WriteTrace(QStringLiteral("تغيير كلمة المرور بنجاح   "), name, userid, QStringLiteral("0"), QStringLiteral("0"));
    vui::messageDlg(QStringLiteral("تم تغيير كلمة المرور بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    cmbUser->setCurrentIndex(-1);
    for (QLineEdit* box : {edtOldPass, edtNewPass, edtConfirm})
        box->clear();
    Close();
}
