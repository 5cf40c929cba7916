/*
 * Builds the context that core tests hand to the code under test, and keeps one database,
 * connection and context as statics for a whole suite. startSuite makes them in the order they
 * depend on each other and TearDownTestSuite undoes that in reverse. The SQL helpers go by the
 * database's name and leave the shared connection alone.
 */
#include "support/CoreContext.h"

#include "support/FormTesting.h"

namespace vtest {

core::Context coreContext(vdb::Connection& connection, int places)
{
    core::Context c;
    c.connection = &connection;
    c.operatorId = QStringLiteral("0001");
    c.userSign = QStringLiteral("AH");
    c.operatorLevel = 4;
    c.officeId = 1;
    c.pcName = QStringLiteral("WS-TEST");
    c.scratchSuffix = QStringLiteral("01");
    c.tempProforma = QStringLiteral("temproforma01");
    c.tempurProforma = QStringLiteral("tempurchproforma01");
    core::CompanySettings settings;
    settings.GenCompID = 35;
    settings.GenxCurr = QStringLiteral("LYD");
    // The decimals are kept twice, as a number and as this pattern: 3 places give "0.000", while 0
    // or fewer give "0" without a point.
    settings.GenDecimalplaces = places > 0 ? QStringLiteral("0.") + QString(places, QLatin1Char('0')) : QStringLiteral("0");
    c.setSettings(settings);
    c.places = places;
    return c;
}

TempDatabase* CoreTest::db = nullptr;
vdb::Connection* CoreTest::company = nullptr;
core::Context CoreTest::ctx;

void CoreTest::startSuite(const QString& prefix)
{
    db = new TempDatabase(TempDatabase::Company, prefix);
    company = new vdb::Connection;
    configure(*company, db->name());
    ctx = coreContext(*company);
}

void CoreTest::TearDownTestSuite()
{
    // The context holds a bare pointer to the connection, so it is emptied first; the database
    // goes last, once nothing is connected through `company`.
    ctx = {};
    delete company;
    company = nullptr;
    delete db;
    db = nullptr;
}

void CoreTest::exec(const QString& sql) { vtest::exec(db->name(), sql); }

QStringList CoreTest::rows(const QString& sql) { return vtest::rows(db->name(), sql, QStringLiteral("NULL")); }

void CoreTest::clear(std::initializer_list<const char*> tables)
{
    // The ledgers refuse to delete a settled or claimed row, the invoices a
    // claimed invoice: its marks go first, as the program's own release paths
    // take them.
    for (const char* t : tables) {
        // The match is case-sensitive: a name spelled otherwise than below gets the plain DELETE
        // without its marks being released first.
        const QLatin1String table(t);
        if (table == QLatin1String("agentmove")) {
            exec(QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = '0', requested = 0"));
            exec(QStringLiteral("DELETE FROM finalrequest"));
        }
        else if (table == QLatin1String("vendorstatment"))
            exec(QStringLiteral("UPDATE vendorstatment SET applied = 0, compromise = '0'"));
        else if (table == QLatin1String("invmovement"))
            exec(QStringLiteral("UPDATE invmovement SET applyx = 0, compromise = 0"));
        else if (table == QLatin1String("invoices")) {
            exec(QStringLiteral("UPDATE invoices SET requested = 0"));
            exec(QStringLiteral("DELETE FROM invrequests"));
        }
        exec(QStringLiteral("DELETE FROM ") + table);
    }
}

} // namespace vtest
