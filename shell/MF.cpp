/*
 * Builds the main window and runs the start-up from inside its constructor: configuration file,
 * connections, company row, login, then chart depth, rights and context. The order matters,
 * because each stage reads fields or uses connections that an earlier one prepared. A stage that
 * fails either ends the program through failStartup or returns and leaves the window open. The
 * results stay in public fields of the window, and RefreshContext copies them into the context
 * that code without a window reads through mainContext. Beside the start-up, the code measures
 * idle time from application events, applies the visual style, stores company pictures and fetches
 * passwords.
 */
#include "shell/MF.h"

#include "platform/clock/Clock.h"
#include "platform/db/Tls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/Authenitication.h"
#include "shell/DatabaseUpdate.h"
#include "shell/LogThread.h"
#include "shell/core/MoneyWords.h"
#include "shell/StartupConfig.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

// A QPointer turns null by itself when the window is destroyed, so mainWindow can test it instead
// of following a dangling pointer.
QPointer<TMF> MF;

namespace {

// These paths keep their Windows form and pass through vwin::mapPath before the disk is touched;
// log lines show the Windows spelling.
const QString krmConfigPath = QStringLiteral("C:\\Vantoro\\KRM.txt");
const QString vantoroConfigPath = QStringLiteral("C:\\Vantoro\\Vantoro.txt");
const QString passwordFilePath = QStringLiteral("C:\\Vantoro\\Vantoro.pwd");
// The certificate of the authority that signed the server's, beside the
// password file; $VANTORO_DB_CA names another (a hosted server's).
const QString caFilePath = QStringLiteral("C:\\Vantoro\\VantoroCA.pem");

// Throws instead of falling back to 0, so that FormCreate's catch block shows the bad text. " 3306
// " gives 3306, while "33o6" and an empty text throw.
int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return port;
}

// Only pictures that every printing path can draw are stored; the format is
// told from the bytes, not from the file's name, and the whole picture must
// decode.
bool isAcceptedPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    // Qt may recognise further formats through plugins, so the accepted ones are listed by name.
    // Bytes of no known format give an empty name and are refused here too.
    if (format != "png" && format != "jpeg" && format != "bmp")
        return false;
    // The decoder has to start at the first byte, wherever the format probe left the buffer.
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    return !reader.read().isNull();
}

} // namespace

// A file that cannot be opened counts as empty and raises no error, so a caller that must tell the
// two apart has to check first, as both configuration readers do with unreadable().
QStringList ReadConfigLines(const QString& path, int count)
{
    QFile f(path);
    return SplitConfigLines(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), count);
}

// The context and connection accessors below all come through here, so a call without a window
// ends in this exception and not in a null dereference.
TMF& mainWindow()
{
    if (!MF)
        throw std::logic_error("this needs the main window: the operator's context is made at login");
    return *MF;
}

// The window refills one context object on each call and returns a reference to it. A caller that
// keeps the reference will see its values change at the next call; copy what must stay fixed.
const core::Context& mainContext() { return mainWindow().context(); }

vdb::Connection& companyConnection() { return mainContext().company(); }

vdb::Connection& operatorsConnection() { return mainContext().operators(); }

QString OperatorsDatabaseFor(const QString& companyDatabase)
{
    // Four characters decide: " qorvmain" trims to the head "qorv" and gives "vtx", while
    // "QORVmain" does not match and comes back unchanged. A short name such as "qor" is padded to
    // "qor " and does not match either.
    const QString head = companyDatabase.trimmed().left(4).leftJustified(4, QLatin1Char(' '));
    return head == QLatin1String("qorv") ? QStringLiteral("vtx") : companyDatabase;
}

TMF::TMF(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MF"));
    setWindowTitle(QStringLiteral("AccKRM"));
    setLayoutDirection(Qt::RightToLeft);
    // Both connections give up on an unreachable server alike (and never
    // later than a read would: Connection::open).
    MyConnection1.connectTimeout = 10;
    MyConnection2.connectTimeout = 10;

    BuildMenus();

    tlb1 = new QToolBar(this);
    tlb1->setObjectName(QStringLiteral("tlb1"));
    tlb1->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tlb1);
    BuildToolbarAndShortcuts();

    area = new vui::MainArea(this);
    setCentralWidget(area);
    vui::setMainArea(area);
    // The product name fills the width of the client area under the toolbar;
    // embedded forms open over it.
    lbl1 = new QLabel(QStringLiteral("فانتورو"), area->viewport());
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont productFont(QStringList{QStringLiteral("MCS Hijon S_U normal."), QStringLiteral("Noto Sans Arabic")});
    productFont.setPixelSize(200);
    lbl1->setFont(productFont);
    lbl1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // Puts the label at the bottom of the viewport's stack, so that forms opened in the same area
    // cover it.
    lbl1->lower();
    // The label has no layout of its own; eventFilter sizes it whenever this viewport is resized.
    area->viewport()->installEventFilter(this);
    area->setBackground(Qt::white);

    // SB1 at the bottom carries the office, the version and the operator;
    // SB2 above it the installation number and the branch.
    SB1 = new TStatusBar(11, this);
    SB1->setObjectName(QStringLiteral("SB1"));
    // One text for each of the eleven panels. FormCreate later fills panels 0 and 3 with the
    // office and the version. Panel 9 starts as "0000", the operator number that stands for full
    // rights.
    const QStringList sb1Labels = {QString(), QStringLiteral("الاسم "), QString(), QString(),
                                   QStringLiteral("الاصدار"), QString(), QString(),
                                   QStringLiteral("اسم المشغل"), QString(), QStringLiteral("0000"),
                                   QStringLiteral("رقم المشغل")};
    for (int i = 0; i < sb1Labels.size(); ++i)
        SB1->setPanelText(i, sb1Labels[i]);
    setStatusBar(SB1);
    SB2 = new TStatusBar(7, this);
    SB2->setObjectName(QStringLiteral("SB2"));
    SB2->setPanelText(4, QStringLiteral("رقم المكتب"));
    SB2->setPanelText(6, QStringLiteral("الفرع"));
    // A QMainWindow holds a single status bar, so the second one sits in a fixed tool bar in the
    // bottom area, directly above the first.
    auto* sb2Bar = new QToolBar(this);
    sb2Bar->setObjectName(QStringLiteral("SB2Bar"));
    sb2Bar->setMovable(false);
    sb2Bar->addWidget(SB2);
    addToolBar(Qt::BottomToolBarArea, sb2Bar);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // A filter on the application object sees events for every widget, dialogs included, before
    // their target does; the idle clock depends on that.
    qApp->installEventFilter(this);

    // Has to come last: start-up writes to the status bar, the toolbar and the timer made above.
    // The login runs inside this call, so the constructor returns only after the login has been
    // answered or start-up has stopped.
    FormCreate(this);
}

// Runs for events of the whole application, so it must stay cheap. It only observes and leaves the
// verdict to the base class; returning true here would swallow the event.
bool TMF::eventFilter(QObject* watched, QEvent* event)
{
    ApplicationEvents1Message(event);
    // Never taller than the area: a name reaching below it would have the
    // area scroll (and its forms lose the room of its bars) on a small screen.
    if (area && watched == area->viewport() && event->type() == QEvent::Resize)
        lbl1->setGeometry(0, 0, area->viewport()->width(),
                          std::min(lbl1->sizeHint().height(), area->viewport()->height()));
    return QMainWindow::eventFilter(watched, event);
}

void TMF::ApplicationEvents1Message(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    // An operator who types without touching the mouse is working too.
    case QEvent::KeyPress:
    // A key that triggers a shortcut may arrive as ShortcutOverride without a KeyPress after it,
    // so both count.
    case QEvent::ShortcutOverride:
        LastActivityTick = vwin::tickCount();
        break;
    default:
        break;
    }
}

// With a last activity at tick 4294967000 and a present tick of 704, the unsigned difference is
// 1000 ms, not a huge or negative number. The timer fires once a second, so the exit comes up to
// about a second after the limit.
void TMF::Timer1Timer()
{
    // Unsigned 32-bit like the tick counter, so the test holds across its wrap.
    if (quint32(vwin::tickCount()) - quint32(LastActivityTick) >= IdleLimitMs)
        vui::terminate();
}

TMF::~TMF()
{
    // The application object may already be gone when the window is destroyed, and qApp is null
    // then.
    if (qApp)
        qApp->removeEventFilter(this);
    // Cleared only while it still points to this window's area, so an area registered later by
    // another window is kept.
    if (vui::mainArea() == area)
        vui::setMainArea(nullptr);
}

void TMF::FormCreate(QObject* /*Sender*/)
{
    WriteLog(QStringLiteral("Vantoro Application Start"));
    ClientName.clear();
    GenPasswordField = QStringLiteral("password50");
    ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    // Set before the first check, so every early return below leaves the stage at Ended without
    // having to say so.
    startupStage_ = StartupStage::Ended;

    if (MyConnection1.connected()) {
        vui::messageDlg(QStringLiteral("The Connection Should Be  Closed At Design Time"),
                        vui::MsgType::Error, vui::mbOK);
        vui::terminate();
        return;
    }

    try {
        const QString krm = vwin::mapPath(krmConfigPath);
        const QString vantoro = vwin::mapPath(vantoroConfigPath);
        // When both files exist, this one wins and the other is not read.
        if (QFileInfo::exists(krm)) {
            if (!ReadKrmConfig(krm))
                return;
        } else if (QFileInfo::exists(vantoro)) {
            if (!ReadVantoroConfig(vantoro))
                return;
        } else {
            WriteLog(QStringLiteral("configuration file C:\\Vantoro\\Vantoro.txt  is not exist"));
            vui::showMessage(QStringLiteral("VantoroIP File does not exist"));
            failStartup(QString());
            return;
        }

        tlb1->setToolTip(QString());

        // MyQuery7 belongs to MyConnection2, so the company row comes from the database set there.
        // After ReadVantoroConfig that connection is still closed, and this query is what opens
        // it.
        MyQuery7.clear();
        MyQuery7.add(QStringLiteral("Select * From geninfo"));
        MyQuery7.open();
        // Without a company row start-up stops before the login, but the window stays open and the
        // exit code remains 0, unlike the failures that go through failStartup.
        if (MyQuery7.isEmpty()) {
            MyQuery7.close();
            WriteLog(QStringLiteral("geninfo Have No Data."));
            vui::messageDlg(QStringLiteral("لا يوجد بيانات للشركة"), vui::MsgType::Error, vui::mbOK);
            return;
        }
        // The settings are copied from the query's current row, so it may be closed only
        // afterwards.
        LoadCompanySettings(MyQuery7);
        MyQuery7.close();
    } catch (const std::exception& e) {
        // An unreadable port, a connection that cannot be opened or a failing
        // settings query: the error is shown, the rest of the start-up is
        // skipped and the window stays open with its menus disabled.
        ApplicationException(e);
        return;
    }

    // The idle clock starts before the login, so time spent waiting at the login counts as well.
    Timer1->setInterval(1000);
    Timer1->start();
    // Taken before control returns to the event loop, so the first timeout measures from now and
    // not from the initial 0.
    LastActivityTick = vwin::tickCount();

    SB1->setPanelText(0, PrnOfficeName);
    SB1->setPanelText(3, GetAppVersion());

    // Applied before the login is shown, so that it already has the chosen look.
    SetStyleFromINIFile();

    // Nothing goes on without an operator: the login's Exit, a refused
    // branch or a refused profile completion end the program.
    startupStage_ = StartupStage::LoginPending;
    if (!ShowLogin(this)) {
        startupStage_ = StartupStage::Ended;
        vui::terminate();
        return;
    }
    // Flags are cleared first because the rights applied next should start from nothing granted.
    ResetRightsForLogin();
    FinishStartup();
    // FinishStartup reports its own errors and returns normally, so this is reached whether or not
    // it got to Done.
    offerDatabaseUpdate(*this);
}

// The chart defaults need the depth, so the deepest level in acclist is read first. A failure in
// either of these two steps returns and leaves the stage at LoginPending. A failure while applying
// the rights is shown, and the date, the context and Done still follow.
void TMF::FinishStartup()
{
    GenPCName = vwin::computerName();
    try {
        MyQuery2.clear();
        MyQuery2.add(QStringLiteral("Select max(acclevel) as maxAccLevel from acclist"));
        MyQuery2.open();
        GenAccLevel = MyQuery2.field(QStringLiteral("maxAccLevel")).asInteger();
        MyQuery2.close();
    } catch (const std::exception& e) {
        ApplicationException(e);
        return;
    }
    try {
        setChartDefaults(MyConnection1, GenAccLevel);
    } catch (const std::exception& e) {
        ApplicationException(e);
        return;
    }
    try {
        ApplyOperatorRights();
    } catch (const std::exception& e) {
        ApplicationException(e);
    }
    ServerDate = GetServerDateTime();
    // The workstation's name is known only now.
    RefreshContext();
    startupStage_ = StartupStage::Done;
}

// An empty logLine means the caller has already logged the reason. The callers still return false
// or leave FormCreate afterwards, since the rest of start-up must not run on after the request to
// end.
void TMF::failStartup(const QString& logLine)
{
    if (!logLine.isEmpty())
        WriteLog(logLine);
    startupExitCode_ = 1;
    startupStage_ = StartupStage::Ended;
    vui::terminate();
}

namespace {

// Why a configuration file gives no usable settings; empty when it does.
QString unreadable(const QString& path, const QString& windowsName)
{
    // Opened just to learn the reason. Without this check an unreadable file would be parsed as
    // empty lines and reported as incomplete.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("configuration file %1 cannot be read: %2").arg(windowsName, f.errorString());
    return QString();
}

} // namespace

bool TMF::ReadKrmConfig(const QString& path)
{
    if (const QString why = unreadable(path, QStringLiteral("C:\\Vantoro\\KRM.txt")); !why.isEmpty()) {
        failStartup(why);
        return false;
    }
    const ConfigSettings s = ParseKrmConfig(ReadConfigLines(path, 6));
    // Copied before the completeness check, so these two fields are set even when the file is
    // refused.
    ClientName = s.clientName;
    GenTempFileNo = s.tempFileNo;
    if (!s.complete) {
        failStartup(QStringLiteral("configuration file C:\\Vantoro\\KRM.txt is incomplete: ") + s.problem);
        return false;
    }
    MainServer = s.server;
    GenxDataBase = s.companyDatabase;
    GenVTXDataBase = s.staffDatabase;
    MainDBuser = s.user;
    MainPort = s.port;
    // Has to precede the opens below, because it also registers the certificate authority used to
    // verify the server.
    Mainpassword = InstallationPassword();
    IsVudServer = false;
    SetScratchTableNames();
    // The port is required here: a blank one throws, whereas ReadVantoroConfig accepts it.
    const int port = portNumber(MainPort);
    // With this file both connections work on the same company database, so operator queries run
    // there too.
    for (vdb::Connection* c : {&MyConnection1, &MyConnection2}) {
        c->server = MainServer;
        c->userName = MainDBuser;
        c->password = Mainpassword;
        c->port = port;
        c->database = GenxDataBase;
    }
    // Errors from either open are not caught here; they reach the catch block in FormCreate.
    MyConnection1.open();
    MyConnection2.open();
    return true;
}

bool TMF::ReadVantoroConfig(const QString& path)
{
    if (const QString why = unreadable(path, QStringLiteral("C:\\Vantoro\\Vantoro.txt")); !why.isEmpty()) {
        failStartup(why);
        return false;
    }
    const ConfigSettings s = ParseVantoroConfig(ReadConfigLines(path, 6), vwin::nowLocal().date());
    if (!s.complete) {
        failStartup(QStringLiteral("configuration file C:\\Vantoro\\Vantoro.txt is incomplete: ") + s.problem);
        return false;
    }
    MainServer = s.server;
    IsVudServer = s.hostedServer;
    // The internet is tested only for a hosted server; a server in the local network needs none.
    if (IsVudServer && !vwin::isInternetConnected()) {
        WriteLog(QStringLiteral("Vantoro can not access Server or internet disconnected !"));
        vui::messageDlg(QStringLiteral("لا يمكن الوصول الى الخادم الرئيسي") + QStringLiteral("\n\r") +
                            QString(17, QLatin1Char(' ')) + MainServer,
                        vui::MsgType::Error, vui::mbOK);
        failStartup(QString());
        return false;
    }
    MainDBuser = s.user;
    MainPort = s.port;
    Mainpassword = InstallationPassword();

    MyConnection1.server = MainServer;
    MyConnection1.userName = MainDBuser;
    MyConnection1.password = Mainpassword;
    // A blank port leaves both connections on the port they already have; any other text must be a
    // whole number.
    if (!MainPort.trimmed().isEmpty()) {
        const int port = portNumber(MainPort);
        MyConnection1.port = port;
        MyConnection2.port = port;
    }
    MyConnection2.server = MainServer;

    GenxDataBase = s.companyDatabase;
    // The operators database may differ from the company's, which is why the two connections get
    // their databases separately.
    MyConnection2.database = s.operatorsDatabase;
    MyConnection1.database = GenxDataBase;
    MyConnection2.userName = MainDBuser;
    MyConnection2.password = Mainpassword;
    GenVTXDataBase = s.staffDatabase;
    GenTempFileNo = s.tempFileNo;
    SetScratchTableNames();

    try {
        MyConnection1.open();
    } catch (const vdb::DbError& e) {
        // An error that still leaves the connection open does not stop start-up. The logged port
        // is the connection's own, because MainPort may be blank.
        if (!MyConnection1.connected()) {
            // The log names where the program tried to connect and the
            // server's answer; the password never appears.
            failStartup(QStringLiteral("cannot connect to the company database %1 on %2:%3 as %4: %5")
                            .arg(GenxDataBase, MainServer)
                            .arg(MyConnection1.port)
                            .arg(MainDBuser, e.message()));
            return false;
        }
    }
    // The operators connection opens at its first query.
    return true;
}

// Call it after GenTempFileNo is set, as the number is the suffix of every name: "7" gives
// "tempinv7" and "mmovement7". Workstations with different numbers thus use different tables, and
// an empty number leaves the bare names.
void TMF::SetScratchTableNames()
{
    GenTempInvFileName = QStringLiteral("tempinv") + GenTempFileNo;
    GenTempCurrInvFileName = QStringLiteral("tempcurrinv") + GenTempFileNo;
    GentempTR = QStringLiteral("temptktrequest") + GenTempFileNo;
    GenTempProforma = QStringLiteral("temproforma") + GenTempFileNo;
    GenTempurProforma = QStringLiteral("tempurchproforma") + GenTempFileNo;
    GenTempCompromise = QStringLiteral("tempcompromise") + GenTempFileNo;
    GenMmovement = QStringLiteral("mmovement") + GenTempFileNo;
}

void TMF::LoadCompanySettings(const vdb::Query& q, bool onFormClose)
{
    loadCompanyRow(q, onFormClose);
}

// Differs from the routine it calls by the capital letter alone. This form takes just the depth,
// while FinishStartup calls the lower-case one with the company connection as well.
void TMF::SetChartDefaults(int depth)
{
    setChartDefaults(depth);
}

void TMF::RefreshContext()
{
    core::Context& c = context_;
    // The context holds the addresses of the window's connections, so it must not be used after
    // the window is gone. A new field that window-free code should see has to be added here.
    c.connection = &MyConnection1;
    c.operatorId = OperatorIDNo;
    c.userSign = GenUserSign;
    c.operatorLevel = OperatorLevel;
    c.officeId = GenOfficeID;
    c.pcName = GenPCName;
    c.scratchSuffix = GenTempFileNo;
    c.tempProforma = GenTempProforma;
    c.tempurProforma = GenTempurProforma;
    c.operatorsConnection = &MyConnection2;
    // The window inherits the rights and the company settings as base classes, so it serves as the
    // source for both.
    c.rights = *this;
    c.setSettings(*this);
}

const core::Context& TMF::context()
{
    RefreshContext();
    return context_;
}

QDateTime TMF::GetServerDateTime() const
{
    return vclock::serverNow();
}

QString TMF::Convert_Number_To_Money_Word(const QString& X, const QString& xcurrSymbol)
{
    return money::Convert_Number_To_Money_Word(MyConnection1, X, xcurrSymbol);
}

// The minor number is padded to two digits: major 3 and minor 7 read "3.07", so it cannot be
// mistaken for 3.70.
QString TMF::GetAppVersion()
{
    return QString::number(VANTORO_VERSION_MAJOR) + QLatin1Char('.') +
           QStringLiteral("%1").arg(VANTORO_VERSION_MINOR, 2, 10, QLatin1Char('0'));
}

void TMF::SetStyleFromINIFile()
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AppStyle"));
    xxStyleName = ini.value(QStringLiteral("StyleName"), QString()).toString();
    // Two names are kept apart: xxStyleName holds the configured choice, or "Windows" when there
    // is none, while apply becomes the Qt style actually set.
    QString apply = xxStyleName;
    if (!xxStyleName.isEmpty()) {
        if (ini.value(QStringLiteral("ApplyMenus"), false).toBool())
            xxApplyMenus = true;
        if (ini.value(QStringLiteral("ApplyDialogs"), false).toBool())
            xxApplyDialogs = true;
    } else {
        xxStyleName = QStringLiteral("Windows");
        xxApplyMenus = true;
        xxApplyDialogs = true;
    }
    ini.endGroup();
    // "Windows" is the workstation's own look; on Linux that is Qt's Fusion.
    if (apply.isEmpty() || apply == QLatin1String("Windows"))
        apply = QStringLiteral("Fusion");
    // A name this Qt installation does not offer is skipped, and the present style stays. create()
    // would return null for it.
    if (QStyleFactory::keys().contains(apply, Qt::CaseInsensitive))
        QApplication::setStyle(QStyleFactory::create(apply));
}

// "Windows" is put first by hand, so the factory's own entry of that name is skipped to avoid a
// duplicate. The list is not cleared, and a second call appends everything again.
void TMF::GetStylesName(QListWidget* list)
{
    list->addItem(QStringLiteral("Windows"));
    for (const QString& k : QStyleFactory::keys())
        if (k.compare(QLatin1String("Windows"), Qt::CaseInsensitive) != 0)
            list->addItem(k);
}

void TMF::upload_logopic() { UploadPicture(QStringLiteral("complogo"), QStringLiteral("complogo")); }

void TMF::upload_QRpic() { UploadPicture(QStringLiteral("complogoqr"), QStringLiteral("compqr")); }

// Table and column names cannot be bound as parameters, so they go into the SQL text; callers must
// pass fixed names, as the two above do. The picture itself is bound.
void TMF::UploadPicture(const QString& table, const QString& column)
{
    const QString skins = vwin::mapPath(QStringLiteral("D:\\Skins"));
    const QString path = vui::openFileName(this, QString(), QFileInfo(skins).isDir() ? skins : QString(),
                                           QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp);;All files (*)"));
    // An empty path means the dialog was cancelled, and the stored picture stays.
    if (path.isEmpty())
        return;

    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened leaves bytes empty and gets the same message as a wrong format.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (bytes.isEmpty() || !isAcceptedPicture(bytes)) {
        vui::messageDlg(QStringLiteral("الملف المختار ليس صورة من نوع PNG او JPEG او BMP"), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }

    // The old picture goes only together with the new one arriving: a
    // refused insert leaves the stored picture as it was.
    try {
        // The transaction must be on the connection MyQuery7 belongs to, or the delete and the
        // insert would fall outside it. The delete has no condition, so the table ends with the
        // one new row.
        vdb::runInTransaction(MyConnection2, [&] {
            MyQuery7.clear();
            MyQuery7.add(QStringLiteral("Delete From %1 ").arg(table));
            MyQuery7.exec();
            MyQuery7.clear();
            MyQuery7.add(QStringLiteral("insert into %1 (%2) values (:x1)").arg(table, column));
            MyQuery7.bind(QStringLiteral("x1"), bytes);
            MyQuery7.exec();
        });
    } catch (const vdb::DbError& e) {
        vui::reportError(QStringLiteral("لم يتم حفظ الصورة"), e, QStringLiteral("TMF picture"));
        return;
    }
    vui::showMessage(QStringLiteral("OK"));
}

void TMF::ApplicationException(const std::exception& e) { vui::reportError(e); }

namespace {
// The guard of the ui layer writes its lines into the program's log.
[[maybe_unused]] const bool errorLogInstalled = [] {
    // Runs while static objects are initialised, so the logger does not depend on the window being
    // made first. The constant exists just to trigger this.
    vui::setErrorLogger([](const QString& line) { WriteLog(line); });
    return true;
}();
} // namespace

QString TMF::InstallationPassword()
{
    // Whoever reads the installation's password connects next: with it goes
    // the authority the server is verified against.
    vdb::setDefaultCertificateAuthorityFile(vwin::mapPath(caFilePath));
    // A variable that is set but empty still wins over the file. Its value is taken as it stands,
    // while the file's line is trimmed.
    if (qEnvironmentVariableIsSet("VANTORO_DB_PASSWORD"))
        return qEnvironmentVariable("VANTORO_DB_PASSWORD");
    QFile f(vwin::mapPath(passwordFilePath));
    // A password file that others can read is not used.
    if (!f.exists())
        return QString();
    if (!vwin::ownerOnly(f.fileName())) {
        WriteLog(QStringLiteral("password file C:\\Vantoro\\Vantoro.pwd is not used: others than its owner may "
                                "read or change it (chmod 600)"));
        return QString();
    }
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Only the first line counts, and trimming drops its line end together with any spaces around
    // the password.
    return QString::fromUtf8(f.readLine()).trimmed();
}

QString TMF::IniPassword(const QString& group)
{
    const QString path = vwin::programIniPath();
    QSettings ini(path, QSettings::IniFormat);
    const QString password = ini.value(group + QStringLiteral("/Password")).toString();
    // An empty password is returned before the owner check matters, so a file that holds none
    // causes no log line.
    if (password.isEmpty() || vwin::ownerOnly(path))
        return password;
    WriteLog(QStringLiteral("[%1] Password of %2 is not used: others than its owner may read or change the file "
                            "(chmod 600)")
                 .arg(group, QFileInfo(path).fileName()));
    return QString();
}
