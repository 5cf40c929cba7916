// The settlements report's rows: one per settlement and party with the
// credit less the debit in every currency of both ledgers, the unbalanced
// filter taken after the balance is rounded at the currency's places, the
// party filter, rows never settled or released left out, and the refusal
// without a currency.
#include "settlements/core/SettlementsReport.h"

#include "support/CoreContext.h"

#include <gtest/gtest.h>

using ledger::SettlementBook;
using settlements::SettlementRow;
using settlements::SettlementsFilter;

namespace {

class SettlementsReportTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("strp"));
        exec(QStringLiteral("INSERT INTO agencies (AgencyID, Agency, GenAccNo) VALUES (15, 'وكالة النور', '1130015'), "
                            "(16, 'وكالة الأفق', '1130016')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLAccNo) VALUES (1, 'الخطوط', '2101001')"));
        db->keepRows();
    }
    void SetUp() override { db->reset(); }

    static void customerLine(int agent, const char* number, const char* currency, const char* debit,
                             const char* credit, const char* extra, const char* amount)
    {
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Docno, srvcode, Status, Debit, Credit, extracomm, "
                            "amount, xcurr, applyx, compromise) VALUES (%1, '2026-03-01', 'D', 1, 'NW', %2, %3, %4, %5, "
                            "'%6', 1, '%7')")
                 .arg(agent)
                 .arg(QLatin1String(debit), QLatin1String(credit), QLatin1String(extra), QLatin1String(amount),
                      QLatin1String(currency), QLatin1String(number)));
    }
    static void vendorLine(const char* number, const char* currency, const char* debit, const char* credit,
                           const char* amount)
    {
        exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Docno, srvstype, Status, Debit, Credit, "
                            "amount, xcurr, applied, compromise) VALUES (2101001, '2026-03-01', 'V', 1, 'NW', %1, %2, "
                            "%3, '%4', 1, '%5')")
                 .arg(QLatin1String(debit), QLatin1String(credit), QLatin1String(amount), QLatin1String(currency),
                      QLatin1String(number)));
    }

    static QStringList listed(SettlementBook book, const char* currency, bool unbalancedOnly = false,
                              std::optional<qint64> party = std::nullopt)
    {
        SettlementsFilter f;
        f.book = book;
        f.currency = QLatin1String(currency);
        f.places = 3;
        f.unbalancedOnly = unbalancedOnly;
        f.party = party;
        const auto o = settlements::settlementsOf(ctx, f);
        EXPECT_FALSE(o.refused()) << o.message.toStdString();
        QStringList out;
        for (const SettlementRow& r : o.numbers)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(r.number)
                       .arg(r.party)
                       .arg(r.name, r.debit.format(QStringLiteral("0.000")), r.credit.format(QStringLiteral("0.000")),
                            r.balance.format(QStringLiteral("0.000")));
        return out;
    }
};

TEST_F(SettlementsReportTest, CustomerSettlementsCountTheExtraCommissionWithTheCredit)
{
    customerLine(15, "000012", "LYD", "100", "0", "0", "100");
    customerLine(15, "000012", "LYD", "0", "90", "10", "-90");
    customerLine(15, "000013", "LYD", "50", "0", "0", "50");
    customerLine(15, "000013", "LYD", "0", "40", "0", "-40");
    // Never settled, or released by an undo: not a settlement.
    customerLine(15, "", "LYD", "70", "0", "0", "70");
    customerLine(15, "0", "LYD", "0", "30", "0", "-30");
    // A settlement shared by two customers gives a row to each.
    customerLine(16, "000013", "LYD", "5", "0", "0", "5");

    EXPECT_EQ(listed(SettlementBook::Customer, "LYD"),
              (QStringList{"000012|15|وكالة النور|100.000|100.000|0.000", "000013|15|وكالة النور|50.000|40.000|-10.000",
                           "000013|16|وكالة الأفق|5.000|0.000|-5.000"}));
    EXPECT_EQ(listed(SettlementBook::Customer, "LYD", true),
              (QStringList{"000013|15|وكالة النور|50.000|40.000|-10.000", "000013|16|وكالة الأفق|5.000|0.000|-5.000"}));
    EXPECT_EQ(listed(SettlementBook::Customer, "LYD", true, 16),
              (QStringList{"000013|16|وكالة الأفق|5.000|0.000|-5.000"}));
    EXPECT_TRUE(listed(SettlementBook::Customer, "USD").isEmpty());
}

TEST_F(SettlementsReportTest, OneSignInEveryCurrencyAndRoundedBeforeTheUnbalancedTest)
{
    // What the customer still owes reads negative in LYD and in USD alike
    // (the customer ledger's amount is positive on the debit side); what is
    // still owed to the vendor reads positive in both (its amount is
    // positive on the credit side).
    customerLine(15, "000020", "LYD", "100", "90", "0", "10");
    customerLine(15, "000021", "USD", "0", "0", "0", "100");
    customerLine(15, "000021", "USD", "0", "0", "0", "-90");
    vendorLine("000030", "LYD", "40", "50", "10");
    vendorLine("000031", "USD", "0", "0", "50");
    vendorLine("000031", "USD", "0", "0", "-40");
    // A fourth decimal left over: rounded at the currency's three places it
    // reads zero, and zero is balanced.
    vendorLine("000032", "USD", "0", "0", "20.0004");
    vendorLine("000032", "USD", "0", "0", "-20");
    customerLine(15, "000022", "USD", "0", "0", "0", "30.0003");
    customerLine(15, "000022", "USD", "0", "0", "0", "-30");

    EXPECT_EQ(listed(SettlementBook::Customer, "LYD"), (QStringList{"000020|15|وكالة النور|100.000|90.000|-10.000"}));
    EXPECT_EQ(listed(SettlementBook::Customer, "USD"),
              (QStringList{"000021|15|وكالة النور|0.000|0.000|-10.000", "000022|15|وكالة النور|0.000|0.000|0.000"}));
    EXPECT_EQ(listed(SettlementBook::Customer, "USD", true), (QStringList{"000021|15|وكالة النور|0.000|0.000|-10.000"}));
    EXPECT_EQ(listed(SettlementBook::Vendor, "LYD"), (QStringList{"000030|2101001|الخطوط|40.000|50.000|10.000"}));
    EXPECT_EQ(listed(SettlementBook::Vendor, "USD", true), (QStringList{"000031|2101001|الخطوط|0.000|0.000|10.000"}));
}

TEST_F(SettlementsReportTest, NoCurrencyIsRefusedAndPartyNamesFollowTheLedger)
{
    SettlementsFilter f;
    f.currency = QStringLiteral("  ");
    const auto o = settlements::settlementsOf(ctx, f);
    ASSERT_TRUE(o.refused());
    EXPECT_EQ(o.message, QString::fromUtf8(settlements::kChooseCurrency));

    EXPECT_EQ(settlements::settlementPartyName(ctx, SettlementBook::Customer, QStringLiteral("15")),
              QStringLiteral("وكالة النور"));
    EXPECT_EQ(settlements::settlementPartyName(ctx, SettlementBook::Vendor, QStringLiteral("2101001")),
              QStringLiteral("الخطوط"));
    EXPECT_TRUE(settlements::settlementPartyName(ctx, SettlementBook::Customer, QStringLiteral("99")).isEmpty());
}

} // namespace
