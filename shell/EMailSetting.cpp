/*
 * Lets an operator view, change, add and test the outgoing mail account of each operator he is
 * allowed to keep. FormShow() fills three parallel lists in which one row index names one
 * operator. Leaving one of them runs an exit handler that settles the choice and has LoadAccount()
 * copy the stored row into the boxes. Save and Test both read the boxes again, check port and
 * password first, and differ in the end: Save writes the row through mailaccounts, Test sends a
 * message without saving. A stored password is never shown, so an empty password box means "keep
 * it", and that holds only while server, port and TLS mode stay as stored.
 */
#include "shell/EMailSetting.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/win/Win.h"
#include "shell/MF.h"
#include "shell/MailSender.h"
#include "shell/RefListForm.h"
#include "shell/core/MailAccounts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TEMailSetting> EMailSetting;

namespace {

const QString NotInList = QStringLiteral("هذا الاختيار غير موجود");
const QString Required = QStringLiteral("يجب تحديد البيان بصورة صحيحة");
const QString BadPort = QStringLiteral("رقم المنفذ يجب ان يكون بين 1 و 65535");
const QString Exists = QStringLiteral("هذا المستخدم موجود سابقاً");
// Told in two places: before a save or test when the stored password no longer fits the boxes, and
// after a save when the row changed in the meantime.
const QString PasswordAgain =
    QStringLiteral("تغيّر الخادم أو المنفذ أو TLS: يجب كتابة كلمة مرور البريد من جديد");
const QString StoredPasswordHint = QStringLiteral("محفوظة، اتركها فارغة لإبقائها");
const QString ClearPassword =
    QStringLiteral("بدون TLS تُرسل كلمة المرور إلى خادم البريد غير مشفرة، يُفضّل اختيار utUseRequireTLS");

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* combo(QWidget* parent, const char* name, bool typed, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(typed);
    // Without this, Enter on unknown text would append it as a new item. That would add a row to
    // one operator list and not to the other two, and their indexes would stop matching.
    if (typed)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

// A missing key gives an empty string, which TestMail() takes as "no test recipient set".
QString iniValue(const QString& group, const QString& key)
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(group);
    return ini.value(key).toString();
}

// The operator list and the mail accounts are read and written through this connection alone, so
// they come from the operators' database whichever company is open.
vdb::Connection& operatorsDb()
{
    return operatorsConnection();
}

// Words only the refusals. Any result but NoSuchOperator gets the text about a higher level, so
// callers must sort out Saved and NotSaved before they call it.
QString RefusalText(mailaccounts::SaveResult r)
{
    if (r == mailaccounts::SaveResult::NoSuchOperator)
        return QStringLiteral("هذا المشغل غير موجود");
    return QStringLiteral("لا يمكن تعديل بريد مشغل مستواه أعلى من مستواك");
}

} // namespace

TEMailSetting::TEMailSetting(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("EMailSetting"));
    setWindowTitle(QStringLiteral("Email Setting"));
    setLeftToRight();

    CB1 = combo(this, "CB1", true);
    CB2 = combo(this, "CB2", true);
    CB3 = combo(this, "CB3", false);
    E1 = edit(this, "E1", 20);
    E2 = edit(this, "E2", 40);
    E3 = edit(this, "E3", 40);
    E4 = edit(this, "E4", 6);
    // Six digits still admit a number such as 700000; the length and the digit filter only narrow
    // the typing, and portValid() decides.
    E5 = edit(this, "E5", 50);
    E6 = edit(this, "E6", 50);
    E6->setEchoMode(QLineEdit::Password);
    E7 = combo(this, "E7", false, {"atNone", "atDefault", "atSASL"});
    // The position in the list is what is stored in the account and handed to the sender, not the
    // text, so items must not be reordered or inserted between. Position 0 is also the one
    // warnClearPassword() takes as "no TLS". The same order rule holds for E7 and E9.
    E8 = combo(this, "E8", false, {"utNoTLSSupport", "utUseImplicitTLS", "utUseRequireTLS", "utUseExplicitTLS"});
    E9 = combo(this, "E9", false, {"sslvSSLv2", "sslvSSLv23", "sslvSSLv3", "sslvTLSv1"});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    B1 = new QPushButton(QStringLiteral("Save"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new QPushButton(QStringLiteral("Close"), this);
    B2->setObjectName(QStringLiteral("B2"));
    BitBtn1 = new QPushButton(QStringLiteral("Test..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* who = new QHBoxLayout;
    who->addWidget(CB1);
    who->addWidget(CB2);
    who->addWidget(CB3, 1);
    form->addRow(QStringLiteral("User Sign"), who);
    form->addRow(QStringLiteral("Job Title"), E1);
    form->addRow(QStringLiteral("Full Name"), E2);
    form->addRow(QStringLiteral("Host Server"), E3);
    form->addRow(QStringLiteral("Port"), E4);
    form->addRow(QStringLiteral("username"), E5);
    form->addRow(QStringLiteral("Password"), E6);
    form->addRow(QStringLiteral("Auth type"), E7);
    form->addRow(QStringLiteral("Use TLS"), E8);
    form->addRow(QStringLiteral("SSL Version"), E9);
    layout->addLayout(form);
    layout->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(B2);
    buttons->addStretch();
    layout->addLayout(buttons);

    vui::allowDigitsOnly(E4);
    for (QWidget* b : {static_cast<QWidget*>(CB1), static_cast<QWidget*>(CB2), static_cast<QWidget*>(E1),
                       static_cast<QWidget*>(E2), static_cast<QWidget*>(E3), static_cast<QWidget*>(E4),
                       static_cast<QWidget*>(E5), static_cast<QWidget*>(E6)})
        reflist::englishBox(b);
    reflist::enterMovesOn({CB1, E1, E2, E3, E4, E5, E6, E7, E8, E9, B1});
    reflist::enterMovesOn({CB2, E1});
    reflist::enterMovesOn({CB3, E1});

    // The three operator lists stay on one operator.
    const QList<QComboBox*> paired{CB1, CB2, CB3};
    for (QComboBox* from : paired)
        connect(from, &QComboBox::currentIndexChanged, this, [this, paired](int index) {
            // Setting the other boxes raises this same signal again, and syncing_ stops that
            // recursion. Choosing row 2 in CB3 puts CB1 and CB2 on row 2 and goes no further. A
            // change to -1 is not passed on; ClearOperator() empties the three itself.
            if (syncing_ || index < 0)
                return;
            syncing_ = true;
            for (QComboBox* to : paired)
                to->setCurrentIndex(index);
            syncing_ = false;
        });
    // The account is loaded on leaving a box, not on each index change, so scrolling through a
    // list does not query the database for every row passed.
    vui::onExit(CB1, [this] { CB1Exit(); });
    vui::onExit(CB2, [this] { CB2Exit(); });
    vui::onExit(CB3, [this] { CB3Exit(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

TEMailSetting::~TEMailSetting() = default;

void TEMailSetting::FormShow()
{
    vdb::Query q(operatorsDb());
    q.add(QStringLiteral("SELECT userid, usersign, username, userlevel from login where userid<> :x1"));
    q.add(QStringLiteral("order by userid"));
    // Operator 0000 is left out of the lists altogether, whoever is signed in.
    q.bind(QStringLiteral("x1"), QStringLiteral("0000"));
    q.open();
    // The rows hold the operators' mail passwords and send their mail: the
    // list offers the accounts the signed-in operator keeps, as the save
    // allows them.
    const core::Context& ctx = mainContext();
    // Qt makes the first item added to an empty box current. With the signal live, that would try
    // to align the other lists while they are still half filled.
    syncing_ = true;
    for (QComboBox* c : {CB1, CB2, CB3})
        c->clear();
    for (; !q.eof(); q.next()) {
        const QString userid = q.field(QStringLiteral("userid")).asString();
        if (!mailaccounts::keeps(ctx, userid, q.field(QStringLiteral("userlevel")).asInteger()))
            continue;
        // The three items are added together or not at all, which keeps index i the same operator
        // in each list. The other methods rely on this.
        CB1->addItem(userid);
        CB2->addItem(q.field(QStringLiteral("usersign")).asString());
        CB3->addItem(q.field(QStringLiteral("username")).asString());
    }
    for (QComboBox* c : {CB1, CB2, CB3})
        c->setCurrentIndex(-1);
    syncing_ = false;
    CB1->setFocus();
}

// Leaves no operator chosen. Typed text in an editable box can differ from its current item, so it
// is emptied separately from the index.
void TEMailSetting::ClearOperator()
{
    syncing_ = true;
    for (QComboBox* c : {CB1, CB2, CB3}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
    }
    syncing_ = false;
}

// Turns typed text into a chosen row. An empty box is left without complaint; unknown text gives a
// message and clears all three lists. MatchFixedString alone ignores case, hence the second flag:
// "ab" does not find "AB".
void TEMailSetting::OperatorBoxExit(QComboBox* box)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty())
        return;
    const int i = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0) {
        vui::messageDlg(NotInList, vui::MsgType::Error, vui::mbOK);
        ClearOperator();
        return;
    }
    // If this changes the index, the signal moves the other two lists to the same row.
    box->setCurrentIndex(i);
}

void TEMailSetting::CB1Exit()
{
    QString text = CB1->currentText().trimmed();
    if (text.isEmpty())
        return;
    // "7" stands for operator "0007".
    bool number = !text.isEmpty() && text.size() <= 4;
    for (QChar c : text)
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // The lookup compares whole strings, so the zeros must be in the box before OperatorBoxExit()
    // reads it. Text with a letter or of more than four characters is looked up as typed.
    if (number)
        CB1->setEditText(text.rightJustified(4, QLatin1Char('0')));
    OperatorBoxExit(CB1);
    if (CB1->currentIndex() >= 0)
        LoadAccount();
}

// LoadAccount() reads the index of CB1. That works from here because choosing a row in CB2 has
// already moved CB1 to it.
void TEMailSetting::CB2Exit()
{
    OperatorBoxExit(CB2);
    if (CB2->currentIndex() >= 0)
        LoadAccount();
}

void TEMailSetting::CB3Exit()
{
    OperatorBoxExit(CB3);
    if (CB3->currentIndex() >= 0)
        LoadAccount();
}

// The chosen operator's row, by his number and sign; without one the boxes
// keep what they hold.
void TEMailSetting::LoadAccount()
{
    const int i = CB1->currentIndex();
    if (i < 0)
        return;
    const auto account = mailaccounts::read(operatorsDb(), CB1->itemText(i), CB2->itemText(i));
    // A stored password is never put back into the box: empty means
    // "unchanged". A password typed for another operator goes; one typed
    // for this one stays when his row is read again.
    const QString who = CB1->itemText(i) + QLatin1Char('|') + CB2->itemText(i);
    // Compared by number and sign, for example "0007|AB". Leaving CB1 and then CB2 for that
    // operator reads his row twice, and the second reading must not wipe a password typed in
    // between.
    if (who != loadedFor_) {
        E6->clear();
        loadedFor_ = who;
    }
    // Set before the return below, so that an operator without an account does not inherit the
    // hint of the one shown before.
    E6->setPlaceholderText(account && !account->xpassword.isEmpty() ? StoredPasswordHint : QString());
    if (!account)
        return;
    E1->setText(account->jobtitle);
    E2->setText(account->Name);
    E3->setText(account->xserver);
    E4->setText(account->xport);
    E5->setText(account->xuser);
    // A stored position outside the list leaves the box unchosen: with four TLS items, 3 is
    // selected and 4 becomes -1. Saving then asks for a choice instead of keeping a wrong one.
    auto select = [](QComboBox* box, int position) {
        box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
    };
    select(E8, account->xUseTLS);
    select(E9, account->xSSLVersion);
    select(E7, account->xAuthType);
}

// Goes by the texts, since an editable box can show something other than its current item. If CB1
// shows the number of row 2 and CB2 the sign of row 3, the answer is -1. The number must be in its
// full form here: "7" does not match "0007".
int TEMailSetting::chosenOperator() const
{
    const int i = CB1->findText(CB1->currentText().trimmed(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0 || CB2->itemText(i) != CB2->currentText().trimmed())
        return -1;
    return i;
}

// True when nothing is typed, the operator is valid and his row has a password. The index is
// tested before the database is asked. The text is not trimmed: a box holding only spaces counts
// as typed, and the save then rejects it as empty.
bool TEMailSetting::keepsStoredPassword() const
{
    const int i = chosenOperator();
    return E6->text().isEmpty() && i >= 0 &&
           mailaccounts::hasStoredPassword(operatorsDb(), CB1->itemText(i), CB2->itemText(i));
}

// Three outcomes: the typed text, which may be empty when nothing is stored; the stored password,
// when server, port and TLS mode match the stored ones; or no value, when they do not and it must
// be typed again. Callers check the port first, so the 0 for an unreadable port does not reach the
// comparison.
std::optional<QString> TEMailSetting::Password() const
{
    if (!keepsStoredPassword())
        return E6->text();
    const int i = chosenOperator();
    return mailaccounts::storedPasswordFor(operatorsDb(), CB1->itemText(i), CB2->itemText(i), E3->text(),
                                           mailaccounts::portNumber(E4->text()).value_or(0), E8->currentIndex());
}

// Only "no value" is refused. An empty password with none stored passes here, so a test can run
// without one, while B1Click() has already demanded it.
bool TEMailSetting::passwordKnown()
{
    if (Password())
        return true;
    vui::messageDlg(PasswordAgain, vui::MsgType::Error, vui::mbOK);
    E6->setFocus();
    return false;
}

// Warns and lets the caller go on. It covers the stored password too, not just a typed one.
void TEMailSetting::warnClearPassword()
{
    if (E8->currentIndex() == 0 && !Password().value_or(QString()).isEmpty())
        vui::messageDlg(ClearPassword, vui::MsgType::Warning, vui::mbOK);
}

// Must pass before B1Click() dereferences the port number and before TestMail() narrows it to 16
// bits.
bool TEMailSetting::portValid()
{
    if (mailaccounts::portNumber(E4->text()))
        return true;
    vui::messageDlg(BadPort, vui::MsgType::Error, vui::mbOK);
    E4->setFocus();
    return false;
}

void TEMailSetting::B1Click()
{
    // Sets the order in which empty boxes are reported; the first one gets the focus. CB3 is
    // absent because number and sign already identify the operator. The casts below need this list
    // to hold only combo boxes and line edits.
    QList<QWidget*> order{CB1, CB2, E1, E2, E3, E4, E5, E6, E7, E8, E9};
    // An empty password box keeps the stored password.
    const bool keep = keepsStoredPassword();
    if (keep)
        order.removeOne(E6);
    for (QWidget* w : order) {
        const bool empty = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText().trimmed().isEmpty()
                                                         : static_cast<QLineEdit*>(w)->text().trimmed().isEmpty();
        if (empty) {
            vui::messageDlg(Required, vui::MsgType::Error, vui::mbOK);
            w->setFocus();
            return;
        }
    }
    // Number and sign must name one listed operator together.
    const int i = chosenOperator();
    if (i < 0) {
        vui::messageDlg(NotInList, vui::MsgType::Error, vui::mbOK);
        CB1->setFocus();
        return;
    }
    if (!portValid() || !passwordKnown())
        return;
    warnClearPassword();

    mailaccounts::Account a;
    a.userid = CB1->itemText(i);
    a.usersign = CB2->itemText(i);
    a.jobtitle = E1->text();
    a.Name = E2->text();
    a.xserver = E3->text().trimmed();
    a.xport = QString::number(*mailaccounts::portNumber(E4->text()));
    a.xuser = E5->text().trimmed();
    // Taken as typed, spaces included, unlike server, port and user. When the stored password is
    // kept this is empty, so the account must then go through modifyKeepingPassword(), not
    // modify().
    a.xpassword = E6->text();
    a.xUseTLS = E8->currentIndex();
    a.xSSLVersion = E9->currentIndex();
    a.xAuthType = E7->currentIndex();

    vdb::Connection& operators = operatorsDb();
    const core::Context& ctx = mainContext();
    if (mailaccounts::exists(operators, a.userid, a.usersign)) {
        if (vui::messageDlg(QStringLiteral("هذا المستخدم موجود سابقاً، هل ترغب في تعديل بياناته"), vui::MsgType::Error,
                            vui::mbYesNo) == vui::mrYes) {
            // The server, port or TLS mode changed since the check above:
            // the stored password does not follow them.
            const mailaccounts::SaveResult r = keep ? mailaccounts::modifyKeepingPassword(operators, ctx, a)
                                                    : mailaccounts::modify(operators, ctx, a);
            // NotSaved means something different on each path: here the stored password could not
            // be kept, in the add below the account already exists. A successful change gives no
            // message and leaves the boxes filled.
            if (r != mailaccounts::SaveResult::Saved)
                vui::messageDlg(r == mailaccounts::SaveResult::NotSaved ? PasswordAgain : RefusalText(r),
                                vui::MsgType::Error, vui::mbOK);
        } else
            vui::messageDlg(Exists, vui::MsgType::Error, vui::mbOK);
        return;
    }
    // An account added by someone else after the exists() check ends up here as NotSaved and is
    // reported like any existing one.
    if (const mailaccounts::SaveResult r = mailaccounts::add(operators, ctx, a); r != mailaccounts::SaveResult::Saved) {
        vui::messageDlg(r == mailaccounts::SaveResult::NotSaved ? Exists : RefusalText(r), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }
    vui::messageDlg(QStringLiteral("تمت الاضافة بنجاح"), vui::MsgType::Information, vui::mbOK);
    ClearOperator();
    for (QLineEdit* e : {E1, E2, E3, E4, E5, E6})
        e->clear();
    for (QComboBox* c : {E7, E8, E9})
        c->setCurrentIndex(-1);
    CB1->setFocus();
}

void TEMailSetting::B2Click() { Close(); }

// Creates the attachment on the first test and reuses it afterwards. A folder that could not be
// made shows up as a failed open, which throws before any mail is sent. The file object closes on
// return, so the text is on disk when the sender reads it.
QString TEMailSetting::TestAttachment()
{
    const QString path = vwin::mapPath(QStringLiteral("C:\\Vantoro.txt"));
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write the test attachment \"%1\": %2").arg(path, f.errorString()).toStdString());
    f.write("Vantoro Back Office - mail setting test.\r\n");
    return path;
}

// Built from what the boxes show, so settings can be tried before they are saved. The user name
// doubles as the sender address.
TEmailRec TEMailSetting::TestMail() const
{
    TEmailRec r;
    r.Server = E3->text().trimmed();
    r.Port = quint16(mailaccounts::portNumber(E4->text()).value_or(0));
    r.User = E5->text().trimmed();
    // The stored password only with the stored server, port and TLS mode.
    r.Password = Password().value_or(QString());
    r.UseTLS = UseTLSAt(E8->currentIndex());
    r.SSLVersion = SSLVersionAt(E9->currentIndex());
    r.AuthType = AuthTypeAt(E7->currentIndex());
    r.From = E5->text().trimmed();
    // The installation's support mailbox; without one the account writes to itself.
    r.To_ = iniValue(QStringLiteral("Mail"), QStringLiteral("TestRecipient")).trimmed();
    if (r.To_.isEmpty())
        r.To_ = r.From;
    r.Subject = QStringLiteral("Email Setting TEST");
    r.Priority = mpNormal;
    r.Body = QStringLiteral("Just For Test");
    r.isHTML = false;
    r.CharSet = QStringLiteral("utf-8");
    r.RType = QStringLiteral("Credit Reminder");
    r.UserSign = CB2->currentText().trimmed();
    return r;
}

// No operator need be chosen if a password is typed. The checks come first, so a refused test
// neither creates the attachment nor starts a send.
void TEMailSetting::BitBtn1Click()
{
    if (!portValid() || !passwordKnown())
        return;
    warnClearPassword();
    TEmailRec r = TestMail();
    r.Attachments << TestAttachment();
    TSender::SendEmail(r, this, &TEMailSetting::CallBack);
}

// Appends, so the messages of earlier tests stay readable above the new ones.
void TEMailSetting::CallBack(TSender*, const QString& AMessage) { Memo1->appendPlainText(AMessage); }
