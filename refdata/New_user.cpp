/*
 * Builds the operator entry boxes with the grid beneath them, and takes what is typed through the
 * checks and into the operators functions. The constructor wires keys and exits to the handlers;
 * FormShow then fills the lists and the grid through openTables. The tests made while typing only
 * filter keys or warn, so btnAddClick makes them again before it hands the save to addOperator.
 * The two branch boxes are held at the same index, and the saved branch rests on that shared
 * order. A completed add or delete ends in reopenGrid, so the grid shows what the login table then
 * holds.
 */
#include "refdata/New_user.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Operators.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/Passwords.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

vui::FormRef<TNew_user> New_user;

namespace {

// Keys that type no character (Backspace, Enter, arrows) always pass.
bool typesText(const QKeyEvent* event)
{
    // Shortcuts such as Ctrl+V do not count as typing, so a paste gets past the key filters and is
    // judged later, in btnAddClick.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = event->text();
    // Backspace arrives as 0x08, Enter as 0x0D and Delete as 0x7F, so none of them counts as text,
    // and an arrow key brings an empty string. The first character alone decides.
    return !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7f;
}

// The length limit also cuts pasted text, which the key filters do not see. A masked box shows
// dots, which is why a failed password check empties the box instead of leaving the text to be
// corrected.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength, bool masked = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    if (masked)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

// NoInsert matters for the editable branch boxes: by default Enter would append the typed text to
// the list as a new item, and the number list and the name list would no longer match row by row.
QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void error(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

// Read from the main form at each call and not kept from the constructor, so an edit or a deletion
// is judged by the number and level that hold at that moment.
operators::Actor signedIn() { return {MF->OperatorIDNo, MF->OperatorLevel}; }

} // namespace

TNew_user::TNew_user(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("New_user"));
    setWindowTitle(QStringLiteral("اضافة مشغل للنظام"));

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);

    edtUserID = lineEdit(this, "edtUserID", 4);
    edtUserSign = lineEdit(this, "edtUserSign", 2);
    cmbDatabase = comboBox(this, "cmbDatabase", false);
    cmbBranchID = comboBox(this, "cmbBranchID", true);
    cmbBranchName = comboBox(this, "cmbBranchName", true);
    edtUserName = lineEdit(this, "edtUserName", 50);
    edtTel = lineEdit(this, "edtTel", 20);
    edtTel->setToolTip(QStringLiteral("يجب ان يكون رقم النقال يبدأ بـ 09"));
    edtEmail = lineEdit(this, "edtEmail", 50);
    edtEmail->setToolTip(QStringLiteral("يجب ادخال بريد الكتروني صحيح لاسنعماله في المراسلات وتفعيل الحساب"));
    edtEmailPass = lineEdit(this, "edtEmailPass", mailsecrets::kTypedPasswordMax, true);
    edtPassword = lineEdit(this, "edtPassword", 20, true);
    edtConfirm = lineEdit(this, "edtConfirm", 20, true);
    btnAdd = new QPushButton(QStringLiteral("اضافة"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));

    // Each label gets the form as its parent, which therefore deletes it; the layout only places
    // it.
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    boxes->addWidget(label(QStringLiteral("رقم المشغل")), 0, 0);
    boxes->addWidget(edtUserID, 0, 1);
    boxes->addWidget(label(QStringLiteral("رمز المشغل")), 0, 2);
    boxes->addWidget(edtUserSign, 0, 3);
    boxes->addWidget(cmbDatabase, 0, 4);
    boxes->addWidget(label(QStringLiteral("الفرع")), 1, 0);
    boxes->addWidget(cmbBranchID, 1, 1);
    boxes->addWidget(cmbBranchName, 1, 2, 1, 3);
    boxes->addWidget(label(QStringLiteral("اســـم المشغــل")), 2, 0);
    boxes->addWidget(edtUserName, 2, 1, 1, 4);
    boxes->addWidget(label(QStringLiteral("رقم الهاتف النقال")), 3, 0);
    boxes->addWidget(edtTel, 3, 1, 1, 4);
    boxes->addWidget(label(QStringLiteral("البريد الالكتروني")), 4, 0);
    boxes->addWidget(edtEmail, 4, 1, 1, 4);
    boxes->addWidget(label(QStringLiteral("كلمة المرور البريد")), 5, 0);
    boxes->addWidget(edtEmailPass, 5, 1, 1, 4);
    boxes->addWidget(label(QStringLiteral("كلمـــة المــــرور")), 6, 0);
    boxes->addWidget(edtPassword, 6, 1, 1, 4);
    boxes->addWidget(label(QStringLiteral("تأكيد كلمة المرور")), 7, 0);
    boxes->addWidget(edtConfirm, 7, 1, 1, 4);
    boxes->addWidget(btnAdd, 8, 1);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    // The captions are keyed by column name, so these names must stay the same as those in the
    // select list of reopenGrid.
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("id"), QStringLiteral("الرقم الآلي"));
    model->setCaption(QStringLiteral("userid"), QStringLiteral("رقم المشغل"));
    model->setCaption(QStringLiteral("usersign"), QStringLiteral("رمز الموظف"));
    model->setCaption(QStringLiteral("username"), QStringLiteral("اسم الموظف"));
    model->setCaption(QStringLiteral("userlevel"), QStringLiteral("المستوى"));
    model->setCaption(QStringLiteral("officeid"), QStringLiteral("الفرع"));
    model->setCaption(QStringLiteral("empglaccno"), QStringLiteral("رقم دليل الحسابات"));
    // The number stays as it is: the operator's rights rows hang on it.
    DBGrid1->setLiveEdit(operatorsConnection(), QStringLiteral("login"), QStringLiteral("id"),
                         {QStringLiteral("usersign"), QStringLiteral("username"), QStringLiteral("userlevel"),
                          QStringLiteral("officeid"), QStringLiteral("empglaccno")});
    // Every change goes through the operators' own rules: nobody raises
    // himself or touches a row above his level, and a level change is
    // audited.
    DBGrid1->queryModel()->setCellWriter([this](int row, const QString& column, const QVariant& value) {
        // The row's operator is looked up when the cell is written. The userid column is not in
        // the editable list above, so the key read here is still the one the row was loaded with.
        const QString userid = DBGrid1->value(row, QStringLiteral("userid")).toString();
        core::Outcome<> r =
            operators::editOperator(operatorsConnection(), signedIn(), userid, column, value, MF->context());
        // The outcome of the edit goes back to the model as the writer's answer, after any refusal
        // has been shown to the user.
        return vui::showOutcome(this, r);
    });
    // A double-click gives the row's operator another database; typing or
    // F2 edits a cell.
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    // ---- keys and boxes
    vui::allowDigitsOnly(edtUserID);
    // Enter walks through the boxes in entry order: number, sign, branch, name, phone, mail, mail
    // password, password, confirmation, and there it saves. From either branch box it goes
    // straight to the operator's name, since choosing one of the two sets the other.
    vui::onEnter(edtUserID, [this] { edtUserSign->setFocus(); });

    // A handler that returns true swallows the key. Latin letters of either case pass, and
    // edtUserSignExit raises them, so "ab" becomes "AB"; a digit or an Arabic letter is dropped
    // without a message.
    vui::onKeyPress(edtUserSign, [](QKeyEvent* event) {
        if (!typesText(event))
            return false;
        const QChar c = event->text()[0];
        return !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
    });
    vui::onExit(edtUserSign, [this] { edtUserSignExit(); });
    vui::onEnter(edtUserSign, [this] { cmbBranchID->setFocus(); });

    // Each branch box copies its index to the other. The comparison ends the exchange: picking
    // item 3 here sets 3 in the name box, whose own signal then finds both equal and stops. An
    // index of -1 travels the same way, so clearing one box clears both.
    vui::connect(cmbBranchID, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (cmbBranchName->currentIndex() != i)
            cmbBranchName->setCurrentIndex(i);
    });
    vui::connect(cmbBranchName, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (cmbBranchID->currentIndex() != i)
            cmbBranchID->setCurrentIndex(i);
    });
    vui::onExit(cmbBranchID, [this] { cmbBranchIDExit(); });
    vui::onExit(cmbBranchName, [this] { cmbBranchNameExit(); });
    vui::onEnter(cmbBranchID, [this] { edtUserName->setFocus(); });
    vui::onEnter(cmbBranchName, [this] { edtUserName->setFocus(); });

    vui::onEnter(edtUserName, [this] { edtTel->setFocus(); });

    vui::allowDigitsOnly(edtTel);
    vui::onExit(edtTel, [this] { edtTelExit(); });
    vui::onEnter(edtTel, [this] { edtEmail->setFocus(); });

    vui::onEnter(edtEmail, [this] { edtEmailPass->setFocus(); });
    vui::onEnter(edtEmailPass, [this] { edtPassword->setFocus(); });

    // Shared by both password boxes. Control keys return early; a typed space gets the message and
    // is swallowed, so it does not reach the box.
    auto refuseSpace = [](QKeyEvent* event) {
        if (!typesText(event) || !event->text().contains(QLatin1Char(' ')))
            return false;
        error(QStringLiteral("الفراغ غير مقبول"));
        return true;
    };
    vui::onKeyPress(edtPassword, refuseSpace);
    vui::onKeyPress(edtConfirm, refuseSpace);
    vui::onEnter(edtPassword, [this] { edtConfirm->setFocus(); });
    vui::onEnter(edtConfirm, [this] { btnAddClick(); });

    vui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });

    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    // Only Delete together with Ctrl removes an operator. Plain Delete returns false and stays
    // with the grid's own key handling.
    vui::onKeyPress(DBGrid1, [this](QKeyEvent* event) {
        if (event->key() != Qt::Key_Delete || !(event->modifiers() & Qt::ControlModifier))
            return false;
        TMF::Guarded([this] { DBGrid1DeleteRow(); });
        return true;
    });
}

TNew_user::~TNew_user() = default;

// The lists are read again at each showing, so branches, databases and operators added since the
// last one appear. Focus then goes to the number box, where the Enter chain starts.
void TNew_user::FormShow()
{
    TMF::Guarded([this] { openTables(); });
    edtUserID->setFocus();
}

void TNew_user::openTables()
{
    vdb::Connection& ops = operatorsConnection();

    // The lists are emptied before they are filled, because this runs more than once in the life
    // of the form and would otherwise add every entry again.
    cmbDatabase->clear();
    cmbDatabase->addItems(operators::companyDatabases(ops));
    // No database until one is chosen, so that a double-click on the grid
    // asks nothing by accident.
    cmbDatabase->setCurrentIndex(-1);

    cmbBranchID->clear();
    cmbBranchName->clear();
    // Each pass adds one item to both boxes, so index i means the same branch in either. The
    // synchronising signals depend on this, and so does btnAddClick, which takes the branch number
    // from the found index. Sorting or filtering one list alone would pair numbers with the wrong
    // names.
    for (const operators::Branch& b : operators::branches(ops)) {
        cmbBranchID->addItem(QString::number(b.bid));
        cmbBranchName->addItem(b.bname);
    }
    // The first branch is preselected, and the name box follows through the signal. With no
    // branches the index is -1, and btnAddClick then refuses to save.
    cmbBranchID->setCurrentIndex(cmbBranchID->count() > 0 ? 0 : -1);

    reopenGrid();
}

void TNew_user::reopenGrid()
{
    // The reserved administrator number is left out of the result, so that account cannot be
    // edited, deleted or given a database from this grid. The id column has to stay in the select,
    // because the live edit set up in the constructor uses it as the row key.
    vdb::Query q(operatorsConnection());
    q.add(QStringLiteral("select id, userid, usersign, username, userlevel, officeid, empglaccno from login"));
    q.add(QStringLiteral("where userid <> :r order by userid"));
    q.bind(QStringLiteral("r"), operators::ReservedAdmin);
    DBGrid1->reload(q);
}

void TNew_user::edtUserSignExit() { edtUserSign->setText(edtUserSign->text().toUpper()); }

// Warns without holding the focus: 9 characters bring the message, 10 pass. An empty box is let
// through here because btnAddClick does not save without a phone number.
void TNew_user::edtTelExit()
{
    const QString tel = edtTel->text();
    if (!tel.isEmpty() && tel.size() < 10)
        error(QStringLiteral("رقم الهاتف النقال غير صحيح"));
}

// Turns typed text into a real selection. Text typed into an editable box need not move its index,
// so the match is selected explicitly, which also brings the other box to the same branch.
void TNew_user::branchExit(QComboBox* box)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty())
        return;
    // The whole text must match, with case respected, so typing 1 does not select branch 12.
    const int i = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0) {
        error(QStringLiteral("هذا الاختيار غير موجود"));
        // Unknown text is not left standing: the index goes to -1, which also clears the partner
        // box, and the typed text is removed.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        return;
    }
    box->setCurrentIndex(i);
}

void TNew_user::cmbBranchIDExit() { branchExit(cmbBranchID); }

void TNew_user::cmbBranchNameExit() { branchExit(cmbBranchName); }

void TNew_user::btnAddClick()
{
    // The entries are trimmed, but the password is taken as typed, so that a space at either end
    // is refused below and not silently removed.
    const QString userid = edtUserID->text().trimmed();
    const QString sign = edtUserSign->text().trimmed().toUpper();
    const QString name = edtUserName->text().trimmed();
    const QString tel = edtTel->text().trimmed();
    const QString email = edtEmail->text().trimmed();
    const QString password = edtPassword->text();

    // A missing entry ends the attempt without a message. The number and the sign are not tested
    // here, because an empty one is answered by its own check below.
    if (name.isEmpty() || password.isEmpty() || edtConfirm->text().isEmpty() || tel.isEmpty()
        || email.isEmpty() || edtEmailPass->text().isEmpty())
        return;
    if (auto refused = operators::mailPasswordTooLong(edtEmailPass->text())) {
        vui::showOutcome(this, *refused);
        return;
    }
    // A pasted text can pass the key filters; the checks hold what they say.
    if (!operators::isOperatorNumber(userid)) {
        error(QStringLiteral("يجب ان يكون رقم المشغل مكون من 4 ارقام"));
        edtUserID->setFocus();
        return;
    }
    if (!operators::isOperatorSign(sign)) {
        error(QStringLiteral("يجب ان يكون رمز المشغل مكون من حرفين"));
        edtUserSign->setFocus();
        return;
    }
    // Both password boxes are emptied on each password failure, since their masked text cannot be
    // corrected by eye.
    if (password.contains(QLatin1Char(' ')) || edtConfirm->text().contains(QLatin1Char(' '))) {
        error(QStringLiteral("الفراغ غير مقبول"));
        edtPassword->clear();
        edtConfirm->clear();
        edtPassword->setFocus();
        return;
    }
    if (!passwords::longEnough(password)) {
        error(passwords::tooShortText());
        edtPassword->clear();
        edtConfirm->clear();
        edtPassword->setFocus();
        return;
    }
    if (password != edtConfirm->text()) {
        vui::messageDlg(QStringLiteral("كلمة المرور والتأكيد غير متطابقتين"), vui::MsgType::Warning, vui::mbOK);
        edtPassword->clear();
        edtConfirm->clear();
        edtPassword->setFocus();
        return;
    }
    // Refused by name before the lookup, as the grid does not list this number and a plain "taken"
    // message would point to a row the user cannot see.
    if (userid == operators::ReservedAdmin) {
        error(QStringLiteral("هذا الرقم محجوز لمدير النظام"));
        edtUserID->setFocus();
        return;
    }
    vdb::Connection& ops = operatorsConnection();
    const QString numberTaken = QStringLiteral("يوجد مشغل بنفس الرقم");
    const QString signTaken = QStringLiteral("يوجد مشغل بنفس الرمز");
    if (operators::find(ops, userid)) {
        error(numberTaken);
        edtUserID->setFocus();
        return;
    }
    if (tel.size() < 10) {
        error(QStringLiteral("رقم الهاتف النقال غير صحيح"));
        edtTel->setFocus();
        return;
    }
    {
        // The sign is compared in the trimmed, upper-case form that will be stored. The braces end
        // the query object before addOperator works on the same connection.
        vdb::Query q(ops);
        q.add(QStringLiteral("select id from login where usersign = :s"));
        q.bind(QStringLiteral("s"), sign);
        q.open();
        if (!q.eof()) {
            error(signTaken);
            edtUserSign->setFocus();
            return;
        }
    }
    // The branch is looked up again from the visible text, since the save may start before the
    // box's exit handler has run. The number stored is that of the list item found, not the raw
    // text.
    const int branch = cmbBranchID->findText(cmbBranchID->currentText().trimmed(),
                                             Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (branch < 0 || cmbBranchName->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد الفرع"), vui::MsgType::Warning, vui::mbOK);
        cmbBranchID->setFocus();
        return;
    }

    operators::NewOperator op;
    op.userid = userid;
    op.username = name;
    op.password = password;
    op.usersign = sign;
    op.officeid = cmbBranchID->itemText(branch).toInt();
    op.tel = tel;
    op.email = email;
    op.emailpass = edtEmailPass->text();
    op.pcname = GetPCName();
    // The tests above read without a lock; the save tests again inside its
    // transaction, so another workstation's add in between is refused too.
    switch (operators::addOperator(ops, op, MF->GenxDataBase, &MF->context())) {
    // A refusal by the save returns before clearEntry, so the entries stay and only the number or
    // the sign has to be changed.
    case operators::AddResult::NumberTaken:
        error(numberTaken);
        edtUserID->setFocus();
        return;
    case operators::AddResult::SignTaken:
        error(signTaken);
        edtUserSign->setFocus();
        return;
    case operators::AddResult::Added:
        break;
    }

    reopenGrid();
    vui::messageDlg(QStringLiteral("تم اضافة هذا المشغل بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    clearEntry();
    edtUserName->setFocus();
}

void TNew_user::clearEntry()
{
    // The branch boxes are not cleared, so several operators of one branch can be entered in a
    // row.
    for (QLineEdit* box : {edtUserID, edtUserSign, edtUserName, edtPassword, edtConfirm, edtTel, edtEmail,
                           edtEmailPass})
        box->clear();
}

void TNew_user::DBGrid1DblClick()
{
    // The database box cannot be typed into, so its text is empty until an item is picked, and the
    // double-click then does nothing.
    const QString database = cmbDatabase->currentText();
    const int row = DBGrid1->currentRow();
    if (database.isEmpty() || row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب في اضافة هذا المشغل لقاعدة البيانات المحددة"),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    // The operator of the row clicked, not whatever the number box holds.
    const QString userid = DBGrid1->value(row, QStringLiteral("userid")).toString();
    switch (operators::grantDatabase(operatorsConnection(), userid, database, &MF->context())) {
    case operators::GrantResult::Granted:
        break;
    case operators::GrantResult::AlreadyGranted:
        error(QStringLiteral("هذا المشغل مضاف لقاعدة البيانات المحددة من قبل"));
        break;
    case operators::GrantResult::NoSuchOperator:
        // The row can outlive its operator if another workstation has deleted it, so the grid is
        // read again to drop it.
        error(QStringLiteral("هذا المشغل غير موجود"));
        reopenGrid();
        break;
    }
}

void TNew_user::DBGrid1DeleteRow()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("Delete record?"), vui::MsgType::Confirmation, vui::mbOKCancel)
        != vui::mrOk)
        return;
    // The operator goes with its rights rows, so a later operator given the
    // same number starts with nothing.
    const operators::Actor actor = signedIn();
    if (operators::deleteOperator(operatorsConnection(), DBGrid1->value(row, QStringLiteral("userid")).toString(),
                                  &MF->context(), &actor)
        == operators::DeleteResult::RowAboveOwn)
        error(QStringLiteral("لا يمكن حذف مشغل مستواه أعلى من مستواك"));
    reopenGrid();
    // Keeps the selection near the deleted row. With 5 rows, deleting the last (row 4) leaves 4,
    // and min(4, 3) selects row 3; once the grid is empty the result is -1, no row.
    DBGrid1->setCurrentRow(std::min(row, DBGrid1->rowCount() - 1));
}
