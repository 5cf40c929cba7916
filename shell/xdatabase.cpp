/*
 * Switches the running program to another company database on the same server. FormCreate lists
 * the candidates over a connection to the server's catalogue, and ConfiguredMode tells from the
 * configuration files whether operators live in the company database or in a shared one. B1Click
 * first opens both databases and reads the settings on local connections, and only then repoints
 * the main window's two connections, replaces its settings and refreshes what depends on them. The
 * steps after the repointing rely on that order.
 */
#include "shell/xdatabase.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/MF.h"
#include "shell/core/NewDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

vui::FormRef<Txdatabase> xdatabase;

namespace {

void copySettings(const vdb::Connection& from, vdb::Connection& to, const QString& database)
{
    // Copies where and as whom to connect, not an open session: the caller still has to open `to`.
    to.server = from.server;
    to.port = from.port;
    to.userName = from.userName;
    to.password = from.password;
    to.connectTimeout = from.connectTimeout;
    to.database = database;
}

} // namespace

Txdatabase::Txdatabase(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("xdatabase"));
    setWindowTitle(QStringLiteral("تغيير قاعدة البيانات"));
    Label1 = new QLabel(QStringLiteral("قاعدة البيانات الحالية"), this);
    Label2 = new QLabel(QStringLiteral("قاعدة البيانات الجديدة"), this);
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setReadOnly(true);
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setEditable(false);
    B1 = new QPushButton(QStringLiteral("تغيير"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new QPushButton(QStringLiteral("خروج"), this);
    B2->setObjectName(QStringLiteral("B2"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(E1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(CB1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B1);
    buttons->addWidget(B2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::runGuarded([this] { FormCreate(); }, this);
}

Txdatabase::~Txdatabase() = default;

void Txdatabase::FormCreate()
{
    E1->setText(MF->MyConnection1.database);
    // A connection of its own, so that listing the databases leaves the main connection on the
    // company in use.
    copySettings(MF->MyConnection1, ThisConnection1, QStringLiteral("information_schema"));
    ThisConnection1.open();
    CB1->addItems(newdb::companyDatabases(ThisConnection1));
    CB1->setCurrentIndex(-1);
}

Txdatabase::Mode Txdatabase::ConfiguredMode()
{
    // The mere presence of this file decides; its contents are not read.
    if (QFileInfo::exists(vwin::mapPath(QStringLiteral("C:\\Vantoro\\KRM.txt"))))
        return Mode::MultiDatabase;
    const QString vantoro = vwin::mapPath(QStringLiteral("C:\\Vantoro\\Vantoro.txt"));
    QFile f(vantoro);
    if (!f.open(QIODevice::ReadOnly))
        return Mode::Unknown;
    f.close();
    // value(5) is the sixth line counted from zero, and an empty text when the file has fewer
    // lines, which leads to SharedOperators.
    const QString sixth = ReadConfigLines(vantoro, 6).value(5).trimmed();
    if (sixth.isEmpty())
        return Mode::SharedOperators;
    // The four characters must match exactly, case included. A shorter line is padded, so "qor"
    // becomes "qor ", does not match and gives MultiDatabase.
    return sixth.left(4).leftJustified(4, QLatin1Char(' ')) == QLatin1String("qorv") ? Mode::SharedOperators
                                                                                      : Mode::MultiDatabase;
}

void Txdatabase::B1Click()
{
    const QString chosen = CB1->currentText();
    if (CB1->currentIndex() < 0 || chosen.isEmpty())
        return;
    if (chosen == E1->text()) {
        vui::messageDlg(QStringLiteral("قمت باختيار نفس قاعدة البيانات"), vui::MsgType::Error, vui::mbOK);
        CB1->setFocus();
        return;
    }
    // Without a mode the operators' database cannot be named, so the switch stops before any
    // connection is made.
    const Mode mode = ConfiguredMode();
    if (mode == Mode::Unknown) {
        vui::messageDlg(QStringLiteral("configuration file C:\\Vantoro\\Vantoro.txt cannot be read"),
                        vui::MsgType::Error, vui::mbOK);
        return;
    }
    const bool multi = mode == Mode::MultiDatabase;
    // With "abc" chosen, multi-database mode opens "abc" for both connections; shared mode opens
    // "abc" for the company and "vtx" for the operators.
    const QString operatorsDb = multi ? chosen : QStringLiteral("vtx");
    const QString firstLine = multi ? QStringLiteral("is multiDB without VTX") : QStringLiteral("is not multiDB");

    TMF& mf = *MF;
    // Everything the program needs of the new database is read on
    // connections of their own; until all of it has worked the program stays
    // where it was, settings and all.
    vdb::Connection company, operators;
    copySettings(mf.MyConnection1, company, chosen);
    copySettings(mf.MyConnection2, operators, operatorsDb);
    // Stays empty when the databases open but hold no settings for the company, a case told apart
    // from a database error below.
    std::optional<core::CompanySettings> settings;
    try {
        company.open();
        operators.open();
        settings = core::readCompanySettings(operators, company);
    } catch (const vdb::DbError& e) {
        vui::reportError(QStringLiteral("لا يمكن الانتقال الى قاعدة البيانات ") + chosen, e,
                         QStringLiteral("Txdatabase"));
        CB1->setFocus();
        return;
    }
    if (!settings) {
        vui::messageDlg(QStringLiteral("لا يوجد بيانات للشركة") + QStringLiteral("\n") + chosen,
                        vui::MsgType::Error, vui::mbOK);
        CB1->setFocus();
        return;
    }

    // Noted before the names are overwritten, as the catch below needs them.
    const QString oldCompany = mf.MyConnection1.database;
    const QString oldOperators = mf.MyConnection2.database;
    try {
        mf.MyConnection1.close();
        mf.MyConnection1.database = chosen;
        mf.MyConnection1.open();
        mf.MyConnection2.close();
        mf.MyConnection2.database = operatorsDb;
        mf.MyConnection2.open();
    } catch (const vdb::DbError&) {
        // The databases opened a moment ago: back to the old ones.
        mf.MyConnection1.close();
        mf.MyConnection1.database = oldCompany;
        mf.MyConnection2.close();
        mf.MyConnection2.database = oldOperators;
        // Passing the error on skips the rest of the method, so the title, settings and rights are
        // not touched.
        throw;
    }
    mf.GenxDataBase = chosen;
    mf.setWindowTitle(chosen);
    // The new company's settings replace the old ones whole.
    static_cast<core::CompanySettings&>(mf) = *settings;
    // The panels, and the refreshes after them, read the main window's members, so they must
    // follow the assignment of the new settings.
    mf.SB1->setPanelText(0, mf.PrnOfficeName);
    mf.SB2->setPanelText(3, QString::number(mf.GenCompID));
    mf.RefreshContext();
    mf.ReloadRights();

    vui::messageDlg(firstLine + QStringLiteral("\n") + QStringLiteral("تم الانتقال الى قاعدة البيانات ") +
                        QStringLiteral("\n") + QString(5, QLatin1Char(' ')) + chosen,
                    vui::MsgType::Information, vui::mbOK);
    // Only the choice is cleared: the list stays for another switch.
    CB1->setCurrentIndex(-1);
    // E1 is what the next choice is compared with, so from now on picking this database again is
    // refused as the same one.
    E1->setText(chosen);
    CB1->setFocus();
}

void Txdatabase::B2Click() { Close(); }
