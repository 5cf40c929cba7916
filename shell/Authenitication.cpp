#include "shell/Authenitication.h"

#include "platform/ui/Application.h"
#include "platform/ui/DialogMaking.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/win/Desktop.h"
#include "shell/LogThread.h"
#include "shell/Login.h"
#include "shell/Lookups.h"
#include "shell/PasswordWait.h"
#include "shell/MF.h"
#include "shell/UserInfo.h"
#include "shell/core/Audit.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/Passwords.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

vui::FormRef<TAuthenitication> Authenitication;
std::function<void(TAuthenitication&)> TAuthenitication::modalDriver;
std::function<QString()> TAuthenitication::newPasswordPrompt;

namespace {

void error(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

// The text of a box, whether it is typed or chosen.
void setBoxText(QComboBox* box, const QString& text)
{
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
}

} // namespace

TAuthenitication::TAuthenitication(TMF* mainWindow, QWidget* parent) : vui::Form(parent), mf_(mainWindow)
{
    setObjectName(QStringLiteral("Authenitication"));
    setWindowTitle(QStringLiteral("Vantoro Multi-Currency KRM"));
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
    setLeftToRight();

    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Vantoro Multi-Currency KRM"));
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = label("Label2", QStringLiteral("Branch ID"));
    Label3 = label("Label3", QStringLiteral("User Sign"));
    Label4 = label("Label4", QStringLiteral("Password"));
    Label5 = label("Label5", QString());
    Label5->setLayoutDirection(Qt::RightToLeft);

    auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    // Only branches that exist can be chosen.
    ComboBox4 = combo("ComboBox4", false);
    ComboBox5 = combo("ComboBox5", false);
    CB3 = combo("CB3", true);
    // A number is looked up as typed; completing it to the first number
    // that begins the same way would pick another operator.
    CB3->setCompleter(nullptr);
    ComboBox1 = combo("ComboBox1", true);
    CB1 = combo("CB1", true);
    CB1->setLayoutDirection(Qt::RightToLeft);
    CB2 = combo("CB2", true);
    CB4 = combo("CB4", true);
    ComboBox6 = combo("ComboBox6", true);
    for (QComboBox* hidden : {CB2, CB4, ComboBox6})
        hidden->setVisible(false);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    SpeedButton1 = new QPushButton(QStringLiteral("Login"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Exit"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Like speed buttons they take no focus, so a click leaves the boxes as
    // they are.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton2->setFocusPolicy(Qt::NoFocus);

    lblWait = label("lblWait", QString());
    lblWait->setLayoutDirection(Qt::RightToLeft);
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    // The countdown's line keeps its room while it is hidden: the window
    // neither grows when it shows nor keeps a gap after it, and every box
    // stays where the operator saw it.
    QSizePolicy keepRoom = lblWait->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    lblWait->setSizePolicy(keepRoom);
    lblWait->setMinimumHeight(lblWait->fontMetrics().lineSpacing());
    lblWait->hide();
    waitTimer_ = new QTimer(this);
    waitTimer_->setObjectName(QStringLiteral("waitTimer"));
    waitTimer_->setInterval(1000);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 4, Qt::AlignCenter);
    grid->addWidget(Label5, 1, 0, 1, 4, Qt::AlignCenter);
    grid->addWidget(Label2, 2, 0);
    ComboBox4->setMinimumWidth(60);
    grid->addWidget(ComboBox4, 2, 1);
    grid->addWidget(ComboBox5, 2, 2, 1, 2);
    grid->addWidget(Label3, 3, 0);
    CB3->setMinimumWidth(60);
    grid->addWidget(CB3, 3, 1);
    ComboBox1->setMinimumWidth(50);
    grid->addWidget(ComboBox1, 3, 2);
    CB1->setMinimumWidth(200);
    grid->addWidget(CB1, 3, 3);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(Edit2, 4, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    grid->addLayout(buttons, 5, 0, 1, 4);
    grid->addWidget(lblWait, 6, 0, 1, 4);
    setTabOrder(ComboBox4, ComboBox5);
    setTabOrder(ComboBox5, CB3);
    setTabOrder(CB3, ComboBox1);
    setTabOrder(ComboBox1, CB1);
    setTabOrder(CB1, Edit2);
    resize(520, 240);

    // ---- parallel lists: a position chosen in one is chosen in all
    for (QComboBox* shown : {CB1, CB3, ComboBox1}) {
        vui::connect(shown, &QComboBox::activated, this, [this](int index) { selectOperator(index); });
        // A number or name typed in full chooses its operator, as choosing
        // it from the list would.
        vui::connect(shown->lineEdit(), &QLineEdit::textEdited, this, [this, shown](const QString& text) {
            if (syncing_ || shown == ComboBox1)
                return;
            const int index = shown->findText(text, Qt::MatchExactly);
            if (index >= 0 && index != shown->currentIndex())
                selectOperator(index);
        });
    }
    vui::connect(ComboBox4, &QComboBox::activated, this, [this](int index) { ComboBox5->setCurrentIndex(index); });
    vui::connect(ComboBox5, &QComboBox::activated, this, [this](int index) { ComboBox4->setCurrentIndex(index); });

    // ---- keys
    vui::onEnter(ComboBox4, [this] { CB3->setFocus(); });
    vui::onEnter(ComboBox5, [this] {
        if (!ComboBox5->currentText().isEmpty())
            CB3->setFocus();
    });
    vui::allowDigitsOnly(CB3);
    vui::onEnter(CB3, [this] {
        if (CB3->currentText().isEmpty())
            CB1->setFocus();
        else
            Edit2->setFocus();
    });
    vui::onEnter(CB1, [this] { Edit2->setFocus(); });
    vui::onEnter(ComboBox1, [this] { Edit2->setFocus(); });
    vui::onEnter(Edit2, [this] { SpeedButton1Click(); });
    vui::onKeyPress(Edit2, [this](QKeyEvent* event) {
        if (event->key() != Qt::Key_F5)
            return false;
        Edit2->clear();
        return true;
    });
    vui::onExit(CB3, [this] { CB3Exit(); });
    vui::onExit(CB1, [this] { CB1Exit(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    vui::connect(waitTimer_, &QTimer::timeout, this, [this] { countdownTick(); });
}

TAuthenitication::~TAuthenitication() = default;

void TAuthenitication::FormShow()
{
    TMF::Guarded([this] { fillLists(); });
}

void TAuthenitication::fillLists()
{
    Label5->setText(mf_->PrnOfficeName);
    mf_->SB1->setPanelText(3, TMF::GetAppVersion());

    syncing_ = true;
    for (QComboBox* list : {CB1, CB2, CB3, CB4, ComboBox1, ComboBox6}) {
        list->clear();
        list->setEditText(QString());
    }
    Edit2->clear();
    ComboBox4->clear();
    ComboBox5->clear();
    syncing_ = false;

    for (const login::Branch& b : login::ReadBranches(mf_->MyConnection2)) {
        ComboBox4->addItem(QString::number(b.bid));
        ComboBox5->addItem(b.bname);
    }
    ComboBox4->setCurrentIndex(ComboBox4->count() > 0 ? 0 : -1);
    ComboBox5->setCurrentIndex(ComboBox5->count() > 0 ? 0 : -1);

    if (!login::PasswordColumnExists(mf_->MyConnection2, mf_->MyConnection2.database, mf_->GenPasswordField)) {
        // An operators table without the password column belongs to a newer
        // program than this one: nobody can log in here.
        if (vui::messageDlg(QStringLiteral("يوجد اصدار جديد لبرنامج فانتورو ، هل ترغب في الانتقال لموقع النورديل "
                                           "لتحميل البرنامج") +
                                QStringLiteral("\n\r") + mf_->GenPasswordField,
                            vui::MsgType::Warning, vui::mbYes | vui::mbNo) == vui::mrYes) {
            const QString page = login::DownloadPage();
            if (!page.isEmpty())
                vwin::openUrl(QUrl(page));
        }
        return;
    }

    syncing_ = true;
    // No password digest reaches the form: the password typed is checked
    // against the row of the operator being signed in alone.
    for (const login::OperatorRow& op : login::ReadOperators(mf_->MyConnection2)) {
        CB1->addItem(op.username);
        CB2->addItem(QString());
        CB3->addItem(op.userid);
        CB4->addItem(QString::number(op.userlevel));
        ComboBox1->addItem(op.usersign);
        ComboBox6->addItem(op.officeid);
    }
    // Nobody is chosen until the operator names himself.
    for (QComboBox* list : {CB1, CB2, CB3, CB4, ComboBox1, ComboBox6}) {
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
    syncing_ = false;
    CB3->setFocus();
}

void TAuthenitication::selectOperator(int index)
{
    if (syncing_)
        return;
    syncing_ = true;
    for (QComboBox* list : {CB1, CB2, CB3, CB4, ComboBox1, ComboBox6})
        list->setCurrentIndex(index);
    syncing_ = false;
}

void TAuthenitication::setOperatorTexts(const QString& userid, const QString& name, const QString& hash,
                                        const QString& level, const QString& sign, const QString& officeid)
{
    syncing_ = true;
    setBoxText(CB3, userid);
    setBoxText(CB1, name);
    setBoxText(CB2, hash);
    setBoxText(CB4, level);
    setBoxText(ComboBox1, sign);
    setBoxText(ComboBox6, officeid);
    syncing_ = false;
}

void TAuthenitication::CB3Exit()
{
    if (CB3->currentText().isEmpty()) {
        syncing_ = true;
        CB1->setCurrentIndex(-1);
        CB1->setEditText(QString());
        syncing_ = false;
        return;
    }
    bool ok = false;
    const qint64 number = CB3->currentText().toLongLong(&ok);
    const std::optional<login::OperatorRow> op =
        ok ? login::ReadOperator(mf_->MyConnection2, mf_->GenPasswordField, number) : std::nullopt;
    if (!op) {
        setOperatorTexts(CB3->currentText(), QString(), QString(), QString(), QString(), QString());
        return;
    }
    // The number as stored ("7" is operator "0007"): it is the number the
    // rights and every record of the session are kept under.
    const int position = CB3->findText(op->userid, Qt::MatchExactly);
    if (position >= 0)
        selectOperator(position);
    setOperatorTexts(op->userid, op->username, QString(), QString::number(op->userlevel), op->usersign,
                     op->officeid);
}

void TAuthenitication::CB1Exit()
{
    const QString name = CB1->currentText();
    if (name.isEmpty() || CB1->findText(name, Qt::MatchExactly) >= 0)
        return;
    error(QStringLiteral("لا يوجد مشغل بهذا الاسم"));
    syncing_ = true;
    CB3->setCurrentIndex(-1);
    CB3->setEditText(QString());
    syncing_ = false;
}

void TAuthenitication::resolveOperator()
{
    // The password is checked against the hash of the operator who is
    // then signed in, whichever box was typed into last: a number changed
    // without leaving its box must not keep the previous operator's hash.
    if (!CB3->currentText().isEmpty()) {
        CB3Exit();
        return;
    }
    const int position = CB1->findText(CB1->currentText(), Qt::MatchExactly);
    if (!CB1->currentText().isEmpty() && position >= 0) {
        selectOperator(position);
        return;
    }
    syncing_ = true;
    for (QComboBox* list : {CB2, CB4, ComboBox1, ComboBox6}) {
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
    syncing_ = false;
}

void TAuthenitication::SpeedButton1Click()
{
    // An attempt waiting for its turn is the one login under way.
    if (waitTimer_->isActive())
        return;
    TMF::Guarded([this] { login(); });
}

void TAuthenitication::login()
{
    resolveOperator();
    if (CB1->currentText().isEmpty()) {
        error(QStringLiteral("يجب تحديد اسم المشغل"));
        CB1->setFocus();
        return;
    }
    if (Edit2->text().isEmpty()) {
        error(QStringLiteral("يجب تحديد كلمة المرور"));
        Edit2->setFocus();
        return;
    }
    // Each failure in a row makes the operator's next check wait longer, on
    // every workstation, and leaves its row in the audit trail. The attempt
    // is counted first and checked when its turn comes.
    const QString userid = CB3->currentText();
    const QString password = Edit2->text();
    const std::optional<int> wait = passwords::takeTurn(mf_->MyConnection2, userid);
    if (wait && *wait > 0) {
        if (!passwords::waitOverride()) {
            startCountdown(*wait, userid, password);
            return;
        }
        passwords::waitOverride()(*wait);
    }
    finishLogin(userid, password);
}

void TAuthenitication::startCountdown(int seconds, const QString& userid, const QString& password)
{
    waitLeft_ = seconds;
    waitingUser_ = userid;
    waitingPassword_ = password;
    setLoginOpen(false);
    showCountdown();
    waitTimer_->start();
}

void TAuthenitication::countdownTick()
{
    // Exit pressed meanwhile: the program is ending, nobody logs in.
    if (vui::terminated()) {
        waitTimer_->stop();
        return;
    }
    if (--waitLeft_ > 0) {
        showCountdown();
        return;
    }
    waitTimer_->stop();
    lblWait->hide();
    setLoginOpen(true);
    const QString userid = waitingUser_;
    const QString password = waitingPassword_;
    waitingPassword_.clear();
    TMF::Guarded([&] { finishLogin(userid, password); });
}

void TAuthenitication::showCountdown()
{
    lblWait->setText(shell::passwordWaitText(waitLeft_));
    lblWait->show();
}

void TAuthenitication::setLoginOpen(bool open)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox4, ComboBox5, CB3, ComboBox1, CB1, Edit2, SpeedButton1})
        w->setEnabled(open);
    if (open)
        Edit2->setFocus();
}

void TAuthenitication::finishLogin(const QString& userid, const QString& password)
{
    TMF& mf = *mf_;
    if (passwords::checkTurn(mf.MyConnection2, userid, password) != passwords::Check::Right) {
        login::RecordFailedLogin(mf.MyConnection2, mf.GenxDataBase, userid, ComboBox1->currentText(),
                                 ComboBox4->currentText(), mf.GenPCName, mf.GenCompID);
        error(QStringLiteral("كلمة المرور غير صحيحة"));
        Edit2->clear();
        return;
    }
    const bool publishedPassword = passwords::isPublishedDefault(password);

    if (mf.MyConnection1.database != mf.GenxDataBase) {
        mf.MyConnection1.database = mf.GenxDataBase;
        if (mf.MyConnection1.connected()) {
            mf.MyConnection1.close();
            mf.MyConnection1.open();
        }
    }
    mf.setWindowTitle(QStringLiteral("KRM") + QString::number(mf.SysLevel) + QStringLiteral("   -   ") +
                      mf.GenxDataBase);

    // The boxes are those the password was typed against: closed while the
    // attempt waited its turn.
    const QString name = CB1->currentText();
    const QString sign = ComboBox1->currentText();
    mf.SB1->setPanelText(9, userid);
    mf.SB1->setPanelText(6, name);
    mf.OperatorIDNo = userid;
    mf.OperatorLevel = CB4->currentText().toInt();
    mf.GenUserSign = sign;
    mf.SB2->setPanelText(5, ComboBox5->currentText());
    mf.GenBranchName = ComboBox5->currentText();

    // Mail passwords an earlier release stored as typed are sealed at the
    // first login that finds them. An operators database whose columns are
    // not yet wide enough for them keeps them until it is brought up to date.
    try {
        mailsecrets::sealStored(mf.MyConnection2);
    } catch (const vdb::DbError& e) {
        WriteLog(QStringLiteral("mail passwords not sealed: ") + e.message());
    }
    const login::MailSettings mail = login::ReadMailSettings(mf.MyConnection2, userid, sign);
    mf.wjobtitle = mail.jobtitle;
    mf.wName = mail.Name;
    mf.wserver = mail.server;
    mf.wport = mail.port;
    mf.wuser = mail.user;
    mf.wpassword = mail.password;
    mf.WUseTLS = mail.useTLS;
    mf.wSSLVersion = mail.sslVersion;
    mf.wAuthType = mail.authType;

    login::OperatorRow op;
    op.userid = userid;
    op.userlevel = mf.OperatorLevel;
    op.officeid = ComboBox6->currentText();
    if (!login::BranchAllowed(op, ComboBox4->currentText())) {
        error(QStringLiteral("مستوى المشغل لديك لايمكنه تغيير الفرع المخصص له"));
        vui::terminate();
        return;
    }
    mf.GenOfficeID = (op.userlevel < 4 && userid != QLatin1String("0000") ? op.officeid : ComboBox4->currentText())
                         .toInt();

    const login::Profile profile = login::ReadProfile(mf.MyConnection2, userid);
    if (login::ProfileIncomplete(profile)) {
        if (vui::messageDlg(QStringLiteral("توجد بعض النواقص في ملف البيانات الخاص بك، هل ترغب في  استيفاء جميع البيانات"),
                            vui::MsgType::Error, vui::mbYes | vui::mbNo) != vui::mrYes) {
            vui::terminate();
            return;
        }
        completeProfile(userid, name, profile.tel, profile.email, profile.emailpass);
        if (vui::terminated())
            return;
    }

    // An operator of another branch does not see the general accounts,
    // also after one of branch 99 logged out.
    mf.ShowBranchMenus();

    mf.SB2->setPanelText(3, QString::number(mf.GenCompID));
    // The postings run on the context of the operator now signed in, on the
    // database chosen above.
    mf.RefreshContext();
    // A password everyone can read is replaced before the session goes on.
    if (publishedPassword && !replacePublishedPassword(userid, name)) {
        vui::terminate();
        return;
    }
    loggedIn_ = true;
    if (inModalLoop())
        setModalResult(vui::mrOk);
    else
        Close();
}

void TAuthenitication::completeProfile(const QString& userid, const QString& name, const QString& tel,
                                       const QString& email, const QString& mailPassword)
{
    auto* form = new TUserInfo(mf_);
    UserInfo = form;
    form->setFreeOnClose(false);
    form->E1->setText(userid);
    // The profile completed here is the signed-in operator's own.
    form->E1->setReadOnly(true);
    form->E2->setText(name);
    form->E3->setText(tel);
    form->E4->setText(email);
    form->E5->setText(mailPassword);
    ShowUserInfoModal(form);
    delete form;
}

QString TAuthenitication::askNewPassword()
{
    if (newPasswordPrompt)
        return newPasswordPrompt();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NewPassword"));
    dialog.setWindowTitle(QStringLiteral("تغيير كلمة المرور"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto* form = new QFormLayout(&dialog);
    auto* fresh = new QLineEdit(&dialog);
    auto* confirm = new QLineEdit(&dialog);
    for (QLineEdit* box : {fresh, confirm}) {
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(20);
    }
    form->addRow(QStringLiteral("كلمة المرور الجديدة"), fresh);
    form->addRow(QStringLiteral("تأكيد كلمة المرور"), confirm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    vui::detail::plainButtons(&dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (fresh->text() != confirm->text()) {
            error(QStringLiteral("كلمة المرور والتأكيد غير متطابقتين"));
            confirm->clear();
            return;
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? fresh->text() : QString();
}

bool TAuthenitication::replacePublishedPassword(const QString& userid, const QString& name)
{
    // The demo passwords are printed for everyone to read: whoever still
    // holds one is told at every login until he has chosen his own.
    vui::messageDlg(QStringLiteral("كلمة المرور الحالية كلمة مرور افتراضية منشورة يعرفها الجميع، "
                                   "يجب تغييرها بكلمة مرور جديدة"),
                    vui::MsgType::Warning, vui::mbOK);
    for (;;) {
        const QString fresh = askNewPassword();
        if (fresh.isEmpty())
            return false;
        if (!passwords::longEnough(fresh)) {
            error(passwords::tooShortText());
            continue;
        }
        if (passwords::isPublishedDefault(fresh)) {
            error(QStringLiteral("لا يمكن استعمال كلمة مرور افتراضية منشورة"));
            continue;
        }
        vdb::runInTransaction(mf_->MyConnection2, [&] {
            passwords::store(mf_->MyConnection2, userid, fresh);
            core::WriteTraceVia(mf_->MyConnection2, mf_->GenxDataBase, mf_->context(),
                                QStringLiteral("تغيير كلمة المرور بنجاح   "), name, userid);
        });
        vui::messageDlg(QStringLiteral("تم تغيير كلمة المرور بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
        return true;
    }
}

void TAuthenitication::SpeedButton2Click() { vui::terminate(); }

void TAuthenitication::FormCloseQuery(bool& canClose)
{
    // Only Login and Exit leave the form.
    canClose = loggedIn_ || vui::terminated();
}

bool TAuthenitication::FormKeyDown(QKeyEvent* event)
{
    return event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier);
}

bool ShowLogin(TMF* mainWindow)
{
    auto* form = new TAuthenitication(mainWindow, mainWindow);
    Authenitication = form;
    form->setFreeOnClose(false);
    if (TAuthenitication::modalDriver) {
        QPointer<TAuthenitication> f(form);
        QTimer::singleShot(0, form, [f] {
            if (!f || !f->inModalLoop())
                return;
            TAuthenitication::modalDriver(*f);
            if (f && f->isVisible() && !f->loggedIn() && !vui::terminated())
                f->SpeedButton2Click();
        });
    }
    form->ShowModal();
    const bool loggedIn = form->loggedIn() && !vui::terminated();
    delete form;
    return loggedIn;
}
