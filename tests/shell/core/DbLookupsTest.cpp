// The database lookups that postings and forms share, on an operator
// context of a test company database (no window).
#include "shell/core/Lookups.h"
#include "shell/core/Money.h"
#include "platform/db/Db.h"
#include "platform/db/StatementTap.h"
#include "support/CoreContext.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using vtest::TempDatabase;

namespace {

class DbLookupsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("dblook")); }
    void SetUp() override { db->reset(); }
};

TEST_F(DbLookupsTest, CashBoxRights)
{
    struct Case {
        const char* rows;  // inserted before the case, or nullptr for an empty table
        const char* user;
        const char* casa;
        const char* kind;
        bool granted;
    };
    const Case cases[] = {
        // An empty table restricts nothing.
        {nullptr, "0001", "111001", "V", true},
        {nullptr, "0001", "111001", "R", true},
        {nullptr, "0001", "111001", "P", true},
        {nullptr, "0001", "111001", "X", true},
        // Other operators' rows only: this operator has no right at all.
        {"('0002','111001',1,1,1),('0003','111002',1,1,1)", "0001", "111001", "V", false},
        {"('0002','111001',1,1,1),('0003','111002',1,1,1)", "0001", "111001", "R", false},
        {"('0002','111001',1,1,1),('0003','111002',1,1,1)", "0001", "111001", "P", false},
        // The operator's row decides, flag by flag, for that cash box only.
        {"('0001','111001',1,0,1)", "0001", "111001", "V", true},
        {"('0001','111001',1,0,1)", "0001", "111001", "R", false},
        {"('0001','111001',1,0,1)", "0001", "111001", "P", true},
        {"('0001','111001',1,0,1)", "0001", "111002", "V", false},
        {"('0001','111001',0,1,0)", "0001", "111001", "V", false},
        {"('0001','111001',0,1,0)", "0001", "111001", "R", true},
        {"('0001','111001',0,1,0)", "0001", "111001", "P", false},
        // An unknown kind is granted, with or without a row; kinds are upper case.
        {"('0002','111001',0,0,0)", "0001", "111001", "X", true},
        {"('0001','111001',0,0,0)", "0001", "111001", "", true},
        {"('0001','111001',1,1,1)", "0001", "111001", "v", true},
        {"('0001','111001',0,0,0)", "0001", "111001", "v", true},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("delete from casarights"));
        if (c.rows)
            exec(QStringLiteral("insert into casarights (userid, casaid, xview, xreceipt, xpaidout) values ") +
                 QLatin1String(c.rows));
        // One read answers while the table restricts no one, two when it
        // does (the connection opened first).
        ctx.company().handle();
        int sent = 0;
        vdb::setStatementTap([&](const vdb::Connection&, const QByteArray&) { ++sent; });
        EXPECT_EQ(core::HasCasaRight(ctx, c.user, c.casa, c.kind), c.granted)
            << (c.rows ? c.rows : "(empty)") << " " << c.user << " " << c.casa << " " << c.kind;
        vdb::setStatementTap({});
        EXPECT_LE(sent, c.rows ? 2 : 1) << (c.rows ? c.rows : "(empty)") << " " << c.kind;
    }
}

TEST_F(DbLookupsTest, ExchangeRateOfAPair)
{
    exec(QStringLiteral("insert into exchangecurr (fcurr, tcurr, xrate) values"
                         " ('USD','LYD',4.851234),('LYD','USD',0.206133)"));
    // The rate comes exactly as the column keeps it, six decimals.
    EXPECT_EQ(core::GetExchangeRate(ctx, "USD", "LYD"), money::Rate::fromMicros(4851234));
    EXPECT_EQ(core::GetExchangeRate(ctx, "LYD", "USD"), money::Rate::fromMicros(206133));
    // A pair without a rate, and the reverse of a one-way pair, give 0.
    EXPECT_TRUE(core::GetExchangeRate(ctx, "EUR", "LYD").isZero());
    EXPECT_TRUE(core::GetExchangeRate(ctx, "USD", "EUR").isZero());
    // A code with a quote in it is a value, not SQL.
    EXPECT_TRUE(core::GetExchangeRate(ctx, "U'D", "LYD").isZero());
}

TEST_F(DbLookupsTest, AccountNameOfPostingAccountsOnly)
{
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values"
                           " ('111','الخزائن',3),('1110','خزينة فرعية',4),('111001','الخزينة الرئيسية',6)"));
    EXPECT_EQ(core::GetAccountName(ctx, "111001"), QString::fromUtf8("الخزينة الرئيسية"));
    EXPECT_EQ(core::GetAccountName(ctx, "1110"), QString::fromUtf8("خزينة فرعية"));
    EXPECT_EQ(core::GetAccountName(ctx, "111"), QString());  // a main account, though it exists
    EXPECT_EQ(core::GetAccountName(ctx, "999999"), QString());
    EXPECT_EQ(core::GetAccountName(ctx, ""), QString());
}

TEST_F(DbLookupsTest, AmountsAndRatesReadFromTheServerAsTheirText)
{
    // Each value as the server sends it, read at several decimals: the
    // column reader gives what the decimal text gives, rounding included.
    const char* values[] = {"0",          "1250.5000",  "-1250.5000",        "0.0005",
                            "-0.0005",    "0.0004",     "99999999999999.9999", "-99999999999999.9999",
                            "12.3456789", "-12.345650", "4.851234",          "1e3",
                            "-1.5e-2",    "  7.25"};
    for (const char* v : values) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("select :v, cast(:v as decimal(20,6)), cast(:v as double)"));
        q.bind(QStringLiteral("v"), QString::fromLatin1(v));
        q.open();
        for (int column = 0; column < 3; ++column) {
            const QString text = q.field(column).asString();
            // What a reader gives, or nothing when it refuses (fifteen whole
            // digits of an amount, thirteen of a rate): both refuse alike.
            auto read = [](auto reader) -> std::optional<decltype(reader())> {
                try {
                    return reader();
                } catch (const std::overflow_error&) {
                    return std::nullopt;
                }
            };
            for (int places = 0; places <= 4; ++places)
                EXPECT_EQ(read([&] { return money::Amount::of(q.field(column), places); }),
                          read([&] { return money::Amount::fromDecimalText(text, places); }))
                    << v << " column " << column << " at " << places;
            EXPECT_EQ(read([&] { return money::Rate::of(q.field(column)); }),
                      read([&] { return money::Rate::fromDecimalText(text); }))
                << v << " column " << column;
            if (!read([&] { return money::Amount::fromDecimalText(text, 4); }))
                continue;
            // Written back, an amount is the plain text the server reads.
            const money::Amount a = money::Amount::fromDecimalText(text, 4);
            EXPECT_EQ(money::Amount::fromDecimalText(a.toString(), 4), a) << v;
        }
    }
    const struct {
        const char* amount;
        int places;
        const char* shown;
    } shown[] = {{"0", 0, "0"},         {"0", 3, "0.000"},         {"-0.001", 3, "-0.001"},
                 {"-1250.5", 2, "-1250.50"}, {"7", 4, "7.0000"}, {"99999999999999.9999", 4, "99999999999999.9999"}};
    for (const auto& c : shown)
        EXPECT_EQ(money::Amount::fromDecimalText(QString::fromLatin1(c.amount), c.places).toString(),
                  QString::fromLatin1(c.shown));
    EXPECT_EQ(money::Rate::fromMicros(-206133).toString(), QStringLiteral("-0.206133"));
    EXPECT_EQ(money::Rate::fromMicros(4851234).toString(), QStringLiteral("4.851234"));
}

} // namespace
