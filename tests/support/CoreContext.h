// An operator context for tests of the core library: a company connection
// of the test database and the operator, workstation and company settings
// that the test main window uses too (operator "0001" signing "AH", branch
// 1, workstation "WS-TEST" with suffix "01", company 35 in LYD).
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace vtest {

// A context on `connection`, with the company's decimals `places`.
core::Context coreContext(vdb::Connection& connection, int places = 3);

// The fixture of the core library's tests: one company database for the
// suite, a connection to it that the code under test uses, and a context on
// that connection. No window is made. A suite calls startSuite from its
// SetUpTestSuite.
class CoreTest : public ::testing::Test {
protected:
    static void startSuite(const QString& prefix);
    static void TearDownTestSuite();

    // Reads and writes through a connection of their own: they see only
    // what the code under test committed.
    static void exec(const QString& sql);
    // Every row, columns joined by '|', NULL read as "NULL".
    static QStringList rows(const QString& sql);
    // Empties the named tables: for a step inside one test (each test starts
    // from db->reset(), every table back to the suite's rows).
    static void clear(std::initializer_list<const char*> tables);

    static TempDatabase* db;
    static vdb::Connection* company;
    static core::Context ctx;
};

// A customer `agencyid` on the account `account` of another, as a database
// made before a customer's account was unique may hold, for the life of
// the object.
struct SharedCustomerAccount {
    SharedCustomerAccount(vdb::Connection& connection, const QString& agencyid, const QString& account)
        : c(connection), id(agencyid)
    {
        c.execute(QStringLiteral("ALTER TABLE agencies DROP INDEX ux_agencies_genaccno"));
        c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES (%1, 'فرع', %2)")
                      .arg(c.quote(id), c.quote(account)));
    }
    SharedCustomerAccount(const SharedCustomerAccount&) = delete;
    SharedCustomerAccount& operator=(const SharedCustomerAccount&) = delete;
    ~SharedCustomerAccount()
    {
        c.execute(QStringLiteral("DELETE FROM agencies WHERE agencyid = %1").arg(c.quote(id)));
        c.execute(QStringLiteral("ALTER TABLE agencies ADD UNIQUE KEY ux_agencies_genaccno (GenAccNo)"));
    }
    vdb::Connection& c;
    QString id;
};

} // namespace vtest
