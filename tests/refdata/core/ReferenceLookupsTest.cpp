// The reference lookups that many forms and postings share: the currency
// list in its order with decimals, the branch list, the party that owns a
// ledger account (a customer's name is `agency`, never its representative's
// `name`), and an account's name.
#include "refdata/core/Lookups.h"
#include "shell/core/Lookups.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

namespace {

class ReferenceLookupsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("lku")); }
};

TEST_F(ReferenceLookupsTest, CurrenciesInTheirOrderWithDecimals)
{
    clear({"currnsz"});
    exec("insert into currnsz (sn, xcurr, name, decimalplace) values (3, 'EUR', 'يورو', 2), (1, 'LYD', 'دينار', 3),"
         " (2, 'USD', 'دولار', 2)");
    const QList<lookups::Currency> list = lookups::currencies(*company);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].code, "LYD");
    EXPECT_EQ(list[0].decimals, 3);
    EXPECT_EQ(list[2].code, "EUR");
    EXPECT_EQ(list[2].decimals, 2);
    EXPECT_EQ(lookups::currencyCodes(*company), (QStringList{"LYD", "USD", "EUR"}));
    EXPECT_EQ(list[0].name, "دينار");
    // One currency by its code, with the names the vouchers show beside it.
    exec("update currnsz set xcurrx = 'درهم' where xcurr = 'LYD'");
    const std::optional<lookups::Currency> lyd = lookups::currency(*company, "LYD");
    ASSERT_TRUE(lyd.has_value());
    EXPECT_EQ(lyd->decimals, 3);
    EXPECT_EQ(lyd->name, "دينار");
    EXPECT_EQ(lyd->minor, "درهم");
    EXPECT_FALSE(lookups::currency(*company, "GBP").has_value());
    clear({"currnsz"});
    EXPECT_TRUE(lookups::currencyCodes(*company).isEmpty());
}

TEST_F(ReferenceLookupsTest, BranchesByNumber)
{
    vtest::TempDatabase operators(vtest::TempDatabase::Operators, QStringLiteral("lkuo"));
    vtest::exec(operators.name(), QString::fromUtf8("insert into branches (bid, bname) values (99, 'الادارة'),"
                                                    " (1, 'الرئيسي'), (2, 'بنغازي')"));
    vdb::Connection c;
    vtest::configure(c, operators.name());
    const QList<lookups::Branch> list = lookups::branches(c);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].bid, 1);
    EXPECT_EQ(list[0].bname, QStringLiteral("الرئيسي"));
    EXPECT_EQ(list[2].bid, 99);
}

TEST_F(ReferenceLookupsTest, PartyOfAnAccountAndAccountNames)
{
    clear({"agencies", "vendors", "acclist"});
    exec(QString::fromUtf8("insert into agencies (agencyid, agency, name, GenAccNo) values"
                           " (' 5', 'وكالة النور', 'سالم المندوب', '1130005')"));
    exec(QString::fromUtf8("insert into vendors (code, vendorName, GLaccno) values (10, 'الافريقية', '2110010')"));
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values ('113', 'العملاء', 3),"
                           " ('1130005', 'وكالة النور', 6)"));
    struct Case {
        const char* account;
        bool customer;
        const char* number;
        const char* name;
    };
    const Case cases[] = {
        {"1130005", true, "5", "وكالة النور"},
        {" 1130005 ", true, "5", "وكالة النور"},
        {"2110010", false, "10", "الافريقية"},
        {"9999999", true, nullptr, nullptr},
        {"9999999", false, nullptr, nullptr},
        {"2110010", true, nullptr, nullptr},
        {"1130005", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + (c.customer ? " customer" : " vendor"));
        const auto party = c.customer ? lookups::customerOfAccount(*company, QString::fromUtf8(c.account))
                                      : lookups::vendorOfAccount(*company, QString::fromUtf8(c.account));
        ASSERT_EQ(party.has_value(), c.number != nullptr);
        if (party) {
            EXPECT_EQ(party->number, QString::fromUtf8(c.number));
            EXPECT_EQ(party->name, QString::fromUtf8(c.name));
        }
    }
    // A vendor code as typed in a box: a whole number, whatever its
    // spaces and leading zeros; any other text is no vendor's (the server
    // would read "10x" as 10).
    const struct {
        const char* typed;
        bool found;
    } typed[] = {{"10", true}, {" 10 ", true}, {"010", true}, {"10x", false}, {"", false}, {"abc", false},
                 {"11", false}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        const auto vendor = lookups::vendorNumbered(*company, QString::fromLatin1(t.typed));
        ASSERT_EQ(vendor.has_value(), t.found);
        if (vendor) {
            EXPECT_EQ(vendor->name, QStringLiteral("الافريقية"));
            EXPECT_EQ(vendor->account, "2110010");
        }
    }
    EXPECT_EQ(lookups::accountName(*company, "113"), QStringLiteral("العملاء"));
    EXPECT_EQ(lookups::accountName(*company, "114"), QString());
    // The posting lookup names posting accounts only.
    EXPECT_EQ(core::GetAccountName(ctx, "113"), QString());
    EXPECT_EQ(core::GetAccountName(ctx, "1130005"), QStringLiteral("وكالة النور"));
}

} // namespace
