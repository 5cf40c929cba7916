/*
 * Deletes an operator chosen by number or by name, after a confirmation and, for a target of
 * higher level than the current operator, after that target's password. The number and name boxes
 * are filled in one order, and selectOperator keeps them at the same index, which is what
 * btnDeleteClick turns back into a number. The list may be older than the table, so leaving the
 * number box and deleting both look the operator up again. After a deletion, or when the target
 * has gone, the lists are read afresh.
 */
#include "refdata/Del_user.h"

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

vui::FormRef<TDel_user> Del_user;

namespace {

void error(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

} // namespace

TDel_user::TDel_user(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Del_user"));
    setWindowTitle(QStringLiteral("حذف مشغل"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    cmbUserID = new QComboBox(this);
    cmbUserID->setObjectName(QStringLiteral("cmbUserID"));
    cmbUserID->setEditable(true);
    cmbUserID->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the box is editable, so setEditable(true) has to come first.
    cmbUserID->lineEdit()->setMaxLength(4);
    cmbUserName = new QComboBox(this);
    cmbUserName->setObjectName(QStringLiteral("cmbUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("رقم المشغل"), cmbUserID);
    form->addRow(QStringLiteral("اسم المشغل"), cmbUserName);
    form->addRow(QStringLiteral("كلمة المرور"), edtPassword);

    // The seconds left while a wrong password's next try waits its turn.
    layout->addWidget(shell::makePasswordWaitLabel(this));

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnDelete = new QPushButton(QStringLiteral("حذف"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClose = new QPushButton(QStringLiteral("اغلاق"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    vui::connect(cmbUserName, &QComboBox::currentIndexChanged, this, [this](int i) { selectOperator(i); });
    vui::connect(cmbUserID, &QComboBox::currentIndexChanged, this, [this](int i) { selectOperator(i); });
    vui::onExit(cmbUserID, [this] { cmbUserIDExit(); });
    vui::onEnter(cmbUserID, [this] { cmbUserName->setFocus(); });
    vui::onEnter(cmbUserName, [this] { edtPassword->setFocus(); });
    // Enter on an empty password does nothing, while the button works without one, since a target
    // of equal or lower level needs no password.
    vui::onEnter(edtPassword, [this] {
        if (!edtPassword->text().isEmpty())
            TMF::Guarded([this] { btnDeleteClick(); });
    });
    vui::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
}

TDel_user::~TDel_user() = default;

void TDel_user::FormShow()
{
    TMF::Guarded([this] { loadOperators(); });
    cmbUserID->setFocus();
}

bool TDel_user::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

void TDel_user::loadOperators()
{
    cmbUserID->clear();
    cmbUserName->clear();
    // The reserved administrator is asked for as well, so his number shows as taken;
    // btnDeleteClick refuses to delete him.
    for (const operators::Operator& o : operators::list(operatorsConnection(), true)) {
        cmbUserID->addItem(o.userid);
        cmbUserName->addItem(o.username);
    }
    // Adding to an empty box selects its first item, so the choice is cleared at the end: no
    // operator is picked for deletion merely by opening the form.
    selectOperator(-1);
}

// Needs no flag against recursion, because an index is set only when it differs. Choosing name 3
// sets the number box to 3, whose signal calls this again with 3; both boxes then match and it
// stops.
void TDel_user::selectOperator(int index)
{
    if (cmbUserName->currentIndex() != index)
        cmbUserName->setCurrentIndex(index);
    if (cmbUserID->currentIndex() != index)
        cmbUserID->setCurrentIndex(index);
    // Typed text can stand in the box while its index is already -1. No index is set in that case,
    // so the text has to be cleared separately.
    if (index < 0)
        cmbUserID->setEditText(QString());
}

void TDel_user::cmbUserIDExit()
{
    const QString userid = cmbUserID->currentText().trimmed();
    if (userid.isEmpty()) {
        selectOperator(-1);
        return;
    }
    if (!operators::find(operatorsConnection(), userid)) {
        // Clearing also wipes the typed number, so it is put back for correction. The index stays
        // -1, and btnDeleteClick does nothing until an operator is chosen.
        selectOperator(-1);
        cmbUserID->setEditText(userid);
        return;
    }
    int index = cmbUserID->findText(userid, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {  // added since the form opened
        // Reloading empties the number box; the search goes on with the copy in userid. If the
        // number is still not listed, index is -1 and both boxes are cleared.
        loadOperators();
        index = cmbUserID->findText(userid, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    }
    selectOperator(index);
}

void TDel_user::btnDeleteClick()
{
    const int index = cmbUserName->currentIndex();
    if (index < 0 || index >= cmbUserID->count())
        return;
    // The number of the chosen position, never the name: two operators may
    // share a name.
    const QString userid = cmbUserID->itemText(index);
    if (userid == operators::ReservedAdmin) {
        error(QStringLiteral("هذا الرقم محجوز لمدير النظام"));
        return;
    }
    vdb::Connection& ops = operatorsConnection();
    // The level compared below comes from this fresh reading, not from the time the lists were
    // filled.
    const std::optional<operators::Operator> target = operators::find(ops, userid);
    if (!target) {
        error(QStringLiteral("هذا المشغل غير موجود"));
        loadOperators();
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل أنت متأكد من إجراء عملية الحذف"), vui::MsgType::Confirmation,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // An operator of level 2 needs the password to delete one of level 3; level 3 deleting level 3
    // or 2 does not. The password checked is the target's, not that of the operator at work.
    if (MF->OperatorLevel < target->userlevel) {
        // A higher operator goes only with its own password.
        if (edtPassword->text().isEmpty())
            return;
        const std::optional<passwords::Check> checked =
            shell::checkPasswordOnForm(this, ops, userid, edtPassword->text(), {btnClose});
        if (!checked)
            return;  // the form closed while the attempt waited
        // Anything but Right refuses, so a further kind of result would not let the deletion
        // through.
        if (*checked != passwords::Check::Right) {
            WriteTrace(QStringLiteral("محاولة حذف مشغل بكلمة مرور خاطئة"), target->username, userid,
                       QStringLiteral("0"), QStringLiteral("0"));
            error(QStringLiteral("كلمة المرور خاطئة"));
            edtPassword->clear();
            return;
        }
    }
    // The target can disappear between the lookup and this call, for instance while the question
    // is open, so the result is checked again and the lists are refreshed.
    if (operators::deleteOperator(ops, userid, &MF->context()) == operators::DeleteResult::NoSuchOperator) {
        error(QStringLiteral("هذا المشغل غير موجود"));
        loadOperators();
        return;
    }
    vui::messageDlg(QStringLiteral("تم الغاء هذا المشغل بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    // The form stays open for another deletion, so the password is not left in the box for the
    // next target.
    edtPassword->clear();
    loadOperators();
}
