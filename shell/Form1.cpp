/*
 * Builds a two-page window that opens its own database connection and runs one typed statement
 * about a table over it. The first page hands its connection string to conMain; the second checks
 * the operator's rights, the connection, the console key, the answer to the challenge and the
 * statement before checkdb::checkAndUpdate gets it. Results go to the log box or a dialog. Showing
 * the form reloads the saved boxes, then draws a challenge; closing it saves the boxes and drops
 * the connection.
 */
#include "shell/Form1.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "shell/Form12.h"
#include "shell/LogThread.h"
#include "shell/MF.h"
#include "shell/core/CheckDatabase.h"
#include "shell/core/QueryConsole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

vui::FormRef<TForm1> Form1;

TForm1::TForm1(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setLeftToRight();
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    auto* connection = new QWidget(PageControl1);
    auto* cl = new QVBoxLayout(connection);
    cl->addWidget(new QLabel(QStringLiteral("Connection string:"), connection));
    mmoConnectionString = new QPlainTextEdit(connection);
    // LoadOptions and SaveOptions use the object name as the ini key, so a renamed box no longer
    // finds its stored text.
    mmoConnectionString->setObjectName(QStringLiteral("mmoConnectionString"));
    cl->addWidget(mmoConnectionString);
    auto* buttons = new QHBoxLayout;
    cl->addLayout(buttons);
    btnConnect = new QPushButton(QStringLiteral("Connect"), connection);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    buttons->addWidget(btnConnect);
    btnDisconnect = new QPushButton(QStringLiteral("Disconnect"), connection);
    btnDisconnect->setObjectName(QStringLiteral("btnDisconnect"));
    buttons->addWidget(btnDisconnect);
    PageControl1->addTab(connection, QStringLiteral("Connection"));

    auto* check = new QWidget(PageControl1);
    auto* kl = new QFormLayout(check);
    edtTableName = new QLineEdit(check);
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    edtTableName->setText(QStringLiteral("complogo"));
    kl->addRow(QStringLiteral("Table"), edtTableName);
    mmoSQL = new QPlainTextEdit(check);
    mmoSQL->setObjectName(QStringLiteral("mmoSQL"));
    mmoSQL->setPlainText(QStringLiteral("CREATE TABLE complogo (id INT NOT NULL AUTO_INCREMENT, complogo LONGBLOB, "
                                        "PRIMARY KEY (id)) ENGINE=InnoDB"));
    kl->addRow(mmoSQL);
    edtChallenge = new QLineEdit(check);
    edtChallenge->setObjectName(QStringLiteral("edtChallenge"));
    edtChallenge->setReadOnly(true);
    edtChallenge->setStyleSheet(QStringLiteral("color: red;"));
    kl->addRow(QStringLiteral("Code"), edtChallenge);
    edtResponse = new QLineEdit(check);
    edtResponse->setObjectName(QStringLiteral("edtResponse"));
    vui::allowDigitsOnly(edtResponse);
    kl->addRow(QStringLiteral("Key"), edtResponse);
    btnCheck = new QPushButton(QStringLiteral("Check And Update"), check);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    kl->addRow(btnCheck);
    PageControl1->addTab(check, QStringLiteral("Check DataBase"));

    // Child of the form and not of a page, so it stays visible whichever tab is open.
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    layout->addWidget(mmoLog);

    vui::connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    vui::connect(btnDisconnect, &QPushButton::clicked, this, [this] { btnDisconnectClick(); });
    vui::connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
}

TForm1::~TForm1() = default;

// Tells the operator itself when it refuses, so callers just return on false. A null MF counts as
// no administrator.
bool TForm1::administrator()
{
    if (MF && MF->IsVantoroAdmin)
        return true;
    vui::messageDlg(vui::administratorOnlyText(), vui::MsgType::Error, vui::mbOK);
    return false;
}

void TForm1::log(const QString& line) { mmoLog->appendPlainText(line); }

// Draws a challenge at each showing, handing drawChallenge the one still in the box; LoadOptions
// skips that box, so nothing stored can take its place.
void TForm1::FormShow()
{
    LoadOptions();
    edtChallenge->setText(console::drawChallenge(edtChallenge->text()));
}

// Leaves allowFree as the caller set it. conMain is a member, so without the close here the
// connection could stay open as long as the form object lives.
void TForm1::FormClose(bool& allowFree)
{
    Q_UNUSED(allowFree);
    SaveOptions();
    conMain.close();
}

void TForm1::btnConnectClick()
{
    if (!administrator())
        return;
    // An exception from configure or open leaves before the log line, so "Connected" is written
    // only after open has returned.
    checkdb::configure(conMain, mmoConnectionString->toPlainText(), TMF::InstallationPassword());
    conMain.open();
    log(QStringLiteral("Connected"));
}

void TForm1::btnDisconnectClick()
{
    conMain.close();
    log(QStringLiteral("Disconnected"));
}

// The refusals up to the key leave the challenge as it is; from the comparison on it is used up,
// even when the statement is then refused.
void TForm1::btnCheckClick()
{
    if (!administrator())
        return;
    if (!conMain.connected()) {
        vui::messageDlg(QStringLiteral("Not connected"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The query console's key, shared by both forms. An empty one is refused here, so
    // responseMatches never runs without a key.
    const QByteArray key = TForm12::consoleKey();
    if (key.isEmpty()) {
        vui::messageDlg(QStringLiteral("لم يتم اعداد مفتاح شاشة الاستعلام لهذا التركيب"), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }
    // A wrong answer gets no word back; any answer is good for one check only.
    const bool answered =
        console::responseMatches(edtChallenge->text(), edtResponse->text(), MF->GetServerDateTime().date(), key);
    // Must come after the comparison, which reads both boxes; drawn earlier, the new challenge
    // would be matched with the answer to the old one.
    edtChallenge->setText(console::drawChallenge(edtChallenge->text()));
    edtResponse->clear();
    if (!answered)
        return;
    const QString qualified = edtTableName->text().trimmed();
    const QString statement = mmoSQL->toPlainText();
    if (console::changesAuditTrail(statement)) {
        vui::messageDlg(console::auditTrailRefusal(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Both records are made before the run, so a statement that fails there has still left its
    // trace. simplified() folds line breaks and runs of blanks into single spaces, keeping a long
    // statement on one log line; traceStatement gets the text as typed.
    WriteLog(QStringLiteral("Check And Update by ") + MF->GenUserSign + QStringLiteral(": ") + qualified +
             QStringLiteral(": ") + statement.simplified());
    console::traceStatement(MF->context(), QStringLiteral("Check And Update"),
                            qualified + QStringLiteral(": ") + statement);
    const checkdb::Outcome o = checkdb::checkAndUpdate(conMain, qualified, statement);
    // Splits at the first dot, for the message only; checkAndUpdate was given the whole name.
    // "shop.complogo" has its dot at 4 and gives "shop" and "complogo"; plain "complogo" gives -1,
    // so the connection's own database is named.
    const int dot = qualified.indexOf(QLatin1Char('.'));
    const QString database = dot < 0 ? conMain.database : qualified.left(dot);
    const QString table = dot < 0 ? qualified : qualified.mid(dot + 1);
    if (o == checkdb::Outcome::BadName)
        vui::messageDlg(checkdb::message(o, database, table), vui::MsgType::Error, vui::mbOK);
    else
        log(checkdb::message(o, database, table));
}

// A box without a key in the section keeps what it holds, on a first run the constructor's text.
void TForm1::LoadOptions()
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("OPTIONS"));
    for (auto* e : findChildren<QLineEdit*>())
        if (e != edtChallenge && e != edtResponse && !e->objectName().isEmpty() && ini.contains(e->objectName()))
            e->setText(ini.value(e->objectName()).toString());
    for (auto* m : findChildren<QPlainTextEdit*>())
        if (m != mmoLog && !m->objectName().isEmpty() && ini.contains(m->objectName()))
            m->setPlainText(ini.value(m->objectName()).toString());
    for (auto* c : findChildren<QCheckBox*>())
        if (!c->objectName().isEmpty() && ini.contains(c->objectName()))
            c->setChecked(ini.value(c->objectName()).toBool());
    for (auto* c : findChildren<QComboBox*>())
        if (!c->objectName().isEmpty() && ini.contains(c->objectName()))
            c->setCurrentIndex(ini.value(c->objectName()).toInt());
    ini.endGroup();
}

// Has the exclusions of LoadOptions: a stored challenge or answer would outlive its single use,
// and the log is only output. The echo mode test adds one more, so a masked line edit is not
// written to the file in clear.
void TForm1::SaveOptions()
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("OPTIONS"));
    for (auto* e : findChildren<QLineEdit*>())
        if (e != edtChallenge && e != edtResponse && !e->objectName().isEmpty() &&
            e->echoMode() == QLineEdit::Normal)
            ini.setValue(e->objectName(), e->text());
    for (auto* m : findChildren<QPlainTextEdit*>())
        if (m != mmoLog && !m->objectName().isEmpty())
            ini.setValue(m->objectName(), m->toPlainText());
    for (auto* c : findChildren<QCheckBox*>())
        if (!c->objectName().isEmpty())
            ini.setValue(c->objectName(), c->isChecked());
    for (auto* c : findChildren<QComboBox*>())
        if (!c->objectName().isEmpty())
            ini.setValue(c->objectName(), c->currentIndex());
    ini.endGroup();
}
