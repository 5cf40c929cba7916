// Opening balances without a window: the balanced entry, the ledger rows and
// voucher rows beside it, foreign currencies at their rate, rewrites, and
// refusals and failures that leave nothing behind.
#include "ledger/core/ConsistencyChecks.h"
#include "ledger/core/EntryChecks.h"
#include "ledger/core/OpeningBalances.h"
#include "shell/core/Numbers.h"
#include "support/CoreContext.h"
#include "support/CommitHook.h"
#include "support/CounterProbe.h"
#include "support/Workstations.h"
#include "platform/db/StatementTap.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <mutex>

using money::Rate;
using openbal::Party;
using ledger::Side;

namespace {

class OpeningBalancesTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("obal"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "('12', 'شركة النخيل', '113011001'), ('13', 'بلا حساب', NULL)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'الليبية', '211011001')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011001', 'شركة النخيل', 6), "
                            "('211011001', 'الليبية', 6), ('111011001', 'الخزينة', 6), ('311', 'ارصدة افتتاحية', 3)"));
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8525)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        ctx = vtest::coreContext(*company);
    }

    static openbal::Input input(Party party, const char* no, const char* xcurr, const char* amount,
                                Side side = Side::Debit)
    {
        openbal::Input in;
        in.party = party;
        in.partyNo = QLatin1String(no);
        in.date = QDate(2025, 1, 1);
        in.xcurr = QLatin1String(xcurr);
        in.rate = openbal::rateOf(ctx, in.xcurr);
        in.amountText = QLatin1String(amount);
        in.side = side;
        in.description = QStringLiteral("رصيد اول المدة");
        in.offsetAccno = QStringLiteral("311");
        return in;
    }
    static QString value(const QString& sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    static QStringList journal()
    {
        return rows(QStringLiteral("SELECT EntityNo, Mon, AccNo, madeen, daeen, xmadeen, xdaeen, amount, xcurr, "
                                   "xrate, srvcode, docno FROM details ORDER BY sn"));
    }
    static QStringList customerRows()
    {
        return rows(QStringLiteral("SELECT agentid, GenAccno, Debit, Credit, amount, xcurr, xrate, srvcode, paxname "
                                   "FROM agentmove ORDER BY sn"));
    }
};

// A customer's balance in the local currency and in dollars, in companies of
// three and four decimals: the dollars stay in the currency columns and the
// local value is the amount at the rate.
TEST_F(OpeningBalancesTest, CustomerBalanceInLocalAndForeignCurrency)
{
    const struct {
        int places;
        const char* xcurr;
        const char* typed;
        const char* amount;  // as stored (four decimals)
        const char* local;
        const char* rate;
    } cases[] = {
        {3, "LYD", "1000.1234", "1000.1230", "1000.1230", "1.000000"},
        {4, "LYD", "1000.1234", "1000.1234", "1000.1234", "1.000000"},
        {3, "USD", "1000.1234", "1000.1230", "4853.0970", "4.852500"},
        {4, "USD", "1000.1234", "1000.1234", "4853.0988", "4.852500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xcurr) + " at " + std::to_string(c.places));
        SetUp();
        ctx.places = c.places;
        const auto r = openbal::save(ctx, input(Party::Customer, "12", c.xcurr, c.typed));
        ASSERT_TRUE(r.saved());
        const QString amount = QLatin1String(c.amount), local = QLatin1String(c.local), rate = QLatin1String(c.rate);
        EXPECT_EQ(journal(),
                  (QStringList{QStringLiteral("1|01|113011001|%1|0.0000|%2|0.0000|%2|%3|%4|22|113011001")
                                   .arg(local, amount, QLatin1String(c.xcurr), rate),
                               QStringLiteral("1|01|311|0.0000|%1|0.0000|%2|%2|%3|%4|22|113011001")
                                   .arg(local, amount, QLatin1String(c.xcurr), rate)}));
        EXPECT_EQ(customerRows(), QStringList{QStringLiteral("12|113011001|%1|0.0000|%2|%3|%4|22|رصيد اول المدة")
                                                  .arg(local, amount, QLatin1String(c.xcurr), rate)});

        // The credit saved over it replaces both: one entry under the same
        // number, balanced, and one ledger row. A credit lowers what the
        // customer owes in the currency, the local one included.
        ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", c.xcurr, c.typed, Side::Credit)).saved());
        EXPECT_EQ(journal(),
                  (QStringList{QStringLiteral("1|01|113011001|0.0000|%1|0.0000|%2|%2|%3|%4|22|113011001")
                                   .arg(local, amount, QLatin1String(c.xcurr), rate),
                               QStringLiteral("1|01|311|%1|0.0000|%2|0.0000|%2|%3|%4|22|113011001")
                                   .arg(local, amount, QLatin1String(c.xcurr), rate)}));
        const QString signedAmount = QStringLiteral("-") + amount;
        EXPECT_EQ(customerRows(), QStringList{QStringLiteral("12|113011001|0.0000|%1|%2|%3|%4|22|رصيد اول المدة")
                                                  .arg(local, signedAmount, QLatin1String(c.xcurr), rate)});
    }
}

TEST_F(OpeningBalancesTest, RewriteKeepsTheEntryInItsMonthAndTheFirstSavesColumns)
{
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "50")).saved());
    ctx.operatorId = QStringLiteral("0009");
    ctx.officeId = 4;
    openbal::Input later = input(Party::Customer, "12", "LYD", "70");
    later.description = QStringLiteral("تعديل");
    later.date = QDate(2025, 2, 10);
    const auto r = openbal::save(ctx, later);
    ASSERT_TRUE(r.saved());
    // Another month: a number of its own, never one of that month's entries.
    EXPECT_EQ(r.numbers.key, ledger::EntryKey::of(1, QDate(2025, 2, 10)));
    EXPECT_EQ(rows(QStringLiteral("SELECT Mon, AccNo, madeen, daeen, description, costcenter FROM details ORDER BY AccNo")),
              (QStringList{QStringLiteral("02|113011001|70.0000|0.0000|تعديل|1"),
                           QStringLiteral("02|311|0.0000|70.0000|تعديل|1")}));
    // The ledger row keeps its description, operator and branch.
    EXPECT_EQ(rows(QStringLiteral("SELECT XDate, Debit, paxname, OpID, GenOfficeID, grandtot FROM agentmove")),
              QStringList{QStringLiteral("2025-02-10|70.0000|رصيد اول المدة|1|1|50.0000")});
}

// An opening entered again looks for, and replaces, its account's own
// opening vouchers only: not another account's, which another workstation
// saving that account's opening holds meanwhile.
TEST_F(OpeningBalancesTest, AnOpeningEnteredAgainWaitsOnNoOtherAccountsVoucher)
{
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111011002', 'خزينة الفرع', 6)"));
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "LYD", "50")).saved());
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011002", "LYD", "40")).saved());
    // The box's receipts of a year: its openings are few beside them.
    exec(QStringLiteral("INSERT INTO receipt (receiptno, srvcode, fracc, xcurr, officeid, xdate, xmoney) "
                        "SELECT seq, 4, '111011001', 'LYD', 1, '2025-01-05', 1 FROM seq_1_to_300"));
    exec(QStringLiteral("ANALYZE TABLE receipt"));
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.open();
    vdb::Transaction open(other);
    other.execute(QStringLiteral("SELECT sn FROM receipt WHERE fracc = '111011002' FOR UPDATE"));
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const long long retriedBefore = vdb::retryCount();
    const auto again = openbal::save(ctx, input(Party::Other, "111011001", "LYD", "70", Side::Credit));
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    ASSERT_TRUE(again.saved()) << again.message.toStdString();
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 'r', fracc, xmoney FROM receipt WHERE srvcode = 22 UNION ALL "
                                  "SELECT 'p', fracc, xmoney FROM paidout ORDER BY 2")),
              (QStringList{"p|111011001|70.0000", "r|111011002|40.0000"}));
}

// An opening balance entered again rewrites its ledger row in place: the
// row keeps its key and its settlement marks, so a settlement made on it
// stays whole. Its amount, once settled, is not changed: the save is
// refused and changes nothing.
TEST_F(OpeningBalancesTest, AnOpeningEnteredAgainKeepsItsLedgerRowAndItsSettlement)
{
    const struct {
        Party party;
        const char* no;
        const char* table;
        const char* settled;
        const char* amount;
    } cases[] = {
        {Party::Customer, "12", "agentmove", "applyx", "Debit"},
        {Party::Vendor, "7", "vendorstatment", "applied", "Debit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        SetUp();
        ASSERT_TRUE(openbal::save(ctx, input(c.party, c.no, "LYD", "50")).saved());
        const QString marks = QStringLiteral("SELECT sn, %1, compromise, %2 FROM %3")
                                  .arg(QLatin1String(c.settled), QLatin1String(c.amount), QLatin1String(c.table));
        const QString sn = rows(QStringLiteral("SELECT sn FROM %1").arg(QLatin1String(c.table))).value(0);
        exec(QStringLiteral("UPDATE %1 SET %2 = 1, compromise = '000005'")
                 .arg(QLatin1String(c.table), QLatin1String(c.settled)));

        openbal::Input again = input(c.party, c.no, "LYD", "50");
        again.description = QStringLiteral("رصيد مصحح");
        const auto same = openbal::save(ctx, again);
        ASSERT_TRUE(same.saved()) << same.message.toStdString();
        EXPECT_EQ(rows(marks), QStringList{sn + "|1|000005|50.0000"});

        const QStringList journalBefore = journal();
        const auto changed = openbal::save(ctx, input(c.party, c.no, "LYD", "80"));
        EXPECT_EQ(changed.reasonAs<openbal::Refusal>(), openbal::Refusal::Settled);
        EXPECT_TRUE(changed.message.contains(QStringLiteral("000005"))) << changed.message.toStdString();
        EXPECT_EQ(rows(marks), QStringList{sn + "|1|000005|50.0000"});
        EXPECT_EQ(journal(), journalBefore);
    }
}

// The amount keeps its own currency's places, only its local value the
// company's: 10.125 Tunisian dinars (three places) opened in a company of
// two stay 10.125 on the entry and the ledger row.
TEST_F(OpeningBalancesTest, AnAmountKeepsItsOwnCurrencysPlaces)
{
    exec(QStringLiteral("INSERT INTO currnsz (xcurr, decimalplace, sn) VALUES ('TND', 3, 1)"));
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('TND', 'LYD', 1.5)"));
    ctx.places = 2;
    const auto r = openbal::save(ctx, input(Party::Customer, "12", "TND", "10.125"));
    exec(QStringLiteral("DELETE FROM currnsz WHERE xcurr = 'TND'"));
    exec(QStringLiteral("DELETE FROM exchangecurr WHERE fcurr = 'TND'"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen + daeen, amount, xmadeen + xdaeen FROM details ORDER BY sn")),
              (QStringList{"15.1900|10.1250|10.1250", "15.1900|10.1250|10.1250"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, amount FROM agentmove")), QStringList{"15.1900|10.1250"});
}

TEST_F(OpeningBalancesTest, VendorBalanceGoesToTheVendorLedgerByItsAccount)
{
    ASSERT_TRUE(openbal::save(ctx, input(Party::Vendor, "7", "USD", "200", Side::Credit)).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Agentid, srvstype, Docno, status, Debit, Credit, amount, xcurr, "
                                  "xrate FROM vendorstatment")),
              QStringList{QStringLiteral("211011001|211011001|22|7|NW|0.0000|970.5000|200.0000|USD|4.852500")});
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(madeen) - SUM(daeen) FROM details")), QStringLiteral("0.0000"));
    // The debit over it: one row, the same sign convention.
    ASSERT_TRUE(openbal::save(ctx, input(Party::Vendor, "7", "USD", "10")).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount FROM vendorstatment")),
              QStringList{QStringLiteral("48.5250|0.0000|10.0000")});
}

// The payment row numbered 99999 of an opened cash box neither pushes the
// box's payment numbering out of its range nor stays behind when the balance
// changes side.
TEST_F(OpeningBalancesTest, OtherAccountVoucherStaysOutsideTheNumbering)
{
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "LYD", "300", Side::Credit)).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, srvcode, fracc, glaccno, xmoney, status, cvstatus, xcurr, xrate "
                                  "FROM paidout")),
              QStringList{QStringLiteral("99999|22|111011001|111011001|300.0000|GLP|2|LYD|1.000000")});
    const auto box = core::NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("111011001"));
    EXPECT_EQ(core::nextNumber(ctx, core::NumberSequence::Paidout, box), 1);
    vdb::runInTransaction(*company, [&] {
        EXPECT_EQ(core::drawNumber(ctx, core::NumberSequence::Paidout, box), 1);
        EXPECT_EQ(core::drawNumber(ctx, core::NumberSequence::Receipt, box), 1);
    });

    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "LYD", "300")).saved());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM paidout")), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT receiptno, srvcode, servcode, docno, name, xmoney, fracc FROM receipt")),
              QStringList{QStringLiteral("99999|22|22|Client|رصيد مرحل|300.0000|111011001")});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM details")), QStringLiteral("2"));
}

// A first opening of an account sends only what it needs: the chart read
// once for both accounts (the account's own check and the entry's take
// those facts; the account's row is locked besides, once), and no
// delete of an earlier voucher that the locked read found missing. A
// second one still removes the first's voucher (above).
TEST_F(OpeningBalancesTest, FirstOpeningSendsNoNeedlessStatement)
{
    QStringList sent;
    vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << QString::fromUtf8(text); });
    const bool saved = openbal::save(ctx, input(Party::Other, "111011001", "LYD", "300", Side::Credit)).saved();
    vdb::setStatementTap({});
    ASSERT_TRUE(saved);
    const QStringList chart = sent.filter(QStringLiteral("FROM acclist"));
    EXPECT_EQ(chart.size() - chart.filter(QStringLiteral("FOR UPDATE")).size(), 1) << sent.join(u'\n').toStdString();
    EXPECT_EQ(chart.filter(QStringLiteral("FOR UPDATE")).size(), 1) << sent.join(u'\n').toStdString();
    EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^DELETE"))).size(), 0) << sent.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, srvcode, fracc FROM paidout")),
              QStringList{QStringLiteral("99999|22|111011001")});
}

// Every opening, and every opening entered again over it, leaves its audit
// row with the rows it writes, under its window's name: the opened account,
// the side, the amount and currency, and the opening's serial.
TEST_F(OpeningBalancesTest, EveryOpeningLeavesItsAuditRow)
{
    const struct {
        Party party;
        const char* no;
        Side side;
        const char* expected;  // operation|details|more1|more2
    } cases[] = {
        {Party::Customer, "12", Side::Debit, "ارصدة افتتاحية عملاء|113011001|مدين|250 LYD"},
        {Party::Vendor, "7", Side::Credit, "ارصدة افتتاحية مزودين|211011001|دائن|250 LYD"},
        {Party::Other, "111011001", Side::Debit, "ارصدة افتتاحية حسابات اخرى|111011001|مدين|250 LYD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SetUp();
        for (int time = 1; time <= 2; ++time) {
            ASSERT_TRUE(openbal::save(ctx, input(c.party, c.no, "LYD", "250", c.side)).saved());
            const QStringList trail =
                rows(QStringLiteral("SELECT CONCAT_WS('|', Operation, details, more1, more2) FROM traceop ORDER BY sn"));
            EXPECT_EQ(trail, QStringList(time, QString::fromUtf8(c.expected)));
            // Its serial is the serial of the opening's lines.
            EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT t.usn = d.seqsn FROM traceop t, details d")),
                      QStringList{"1"});
        }
    }
}

TEST_F(OpeningBalancesTest, RefusalsWriteNothing)
{
    const struct {
        const char* name;
        Party party;
        const char* no;
        const char* xcurr;
        const char* amount;
        const char* offset;
        openbal::Refusal refusal;
    } cases[] = {
        {"no customer", Party::Customer, "", "LYD", "5", "311", openbal::Refusal::NoParty},
        {"unknown customer", Party::Customer, "99", "LYD", "5", "311", openbal::Refusal::NoParty},
        {"customer without account", Party::Customer, "13", "LYD", "5", "311", openbal::Refusal::NoAccount},
        {"lone point", Party::Customer, "12", "LYD", ".", "311", openbal::Refusal::NoAmount},
        {"empty amount", Party::Vendor, "7", "LYD", "", "311", openbal::Refusal::NoAmount},
        {"no currency", Party::Vendor, "7", "", "5", "311", openbal::Refusal::NoCurrency},
        {"currency without rate", Party::Vendor, "7", "EUR", "5", "311", openbal::Refusal::NoRate},
        {"account not in chart", Party::Other, "999", "LYD", "5", "311", openbal::Refusal::NoParty},
        {"no offset", Party::Other, "111011001", "LYD", "5", "", openbal::Refusal::NoOffset},
        {"offset not in chart", Party::Other, "111011001", "LYD", "5", "312", openbal::Refusal::NoOffset},
        {"offset is the account", Party::Other, "311", "LYD", "5", "311", openbal::Refusal::OffsetIsAccount},
        {"customer's account as another", Party::Other, "113011001", "LYD", "5", "311",
         openbal::Refusal::PartyAccount},
        {"vendor's account as another", Party::Other, "211011001", "LYD", "5", "311", openbal::Refusal::PartyAccount},
        {"customer's account as offset", Party::Vendor, "7", "LYD", "5", "113011001", openbal::Refusal::NoOffset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openbal::Input in = input(c.party, c.no, c.xcurr, c.amount);
        in.offsetAccno = QLatin1String(c.offset);
        EXPECT_EQ(openbal::save(ctx, in).reasonAs<openbal::Refusal>(), c.refusal);
        EXPECT_FALSE(openbal::message(c.refusal, c.party).isEmpty());
    }
    for (const char* t : {"details", "agentmove", "vendorstatment", "receipt", "paidout", "openbalset", "traceop"})
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringLiteral("0")) << t;
}

// A box's or bank's opening is a voucher of it: refused, with nothing
// written, to a clerk who may not see it, and at every level to one who does
// not hold the box's receipt right for a debit or its payment right for a
// credit, the opened account's or the offset's; any other account needs no
// right.
TEST_F(OpeningBalancesTest, AnOpeningOfABoxAsksTheRightsOfAVoucherOfTheBox)
{
    const struct {
        const char* name;
        const char* account;
        const char* offset;
        Side side;
        int level;
        bool saved;
    } cases[] = {
        {"box not viewed", "111011001", "311", Side::Debit, 2, false},
        {"bank not viewed", "112011001", "311", Side::Credit, 2, false},
        {"box viewed, received into", "111011002", "311", Side::Debit, 2, true},
        {"box viewed, paid out without the payment right", "111011002", "311", Side::Credit, 2, false},
        {"bank viewed, paid out", "112011002", "311", Side::Credit, 2, true},
        {"bank viewed, received without the receipt right", "112011002", "311", Side::Debit, 2, false},
        {"box paid out without the payment right, level 4", "111011002", "311", Side::Credit, 4, false},
        {"another account", "411011001", "311", Side::Debit, 2, true},
        {"another account against a box it pays out of", "411011001", "111011002", Side::Debit, 2, false},
        {"another account against a box it receives into", "411011001", "111011002", Side::Credit, 2, true},
        {"box not viewed, level 3", "111011001", "311", Side::Credit, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        core::CompanySettings settings = ctx.settings;
        settings.GenCashAcc = QStringLiteral("111");
        settings.GenBankAcc = QStringLiteral("112");
        ctx.setSettings(settings);
        ctx.operatorLevel = c.level;
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111011002', 'خزينة الفرع', 6), "
                            "('112011001', 'المصرف', 6), ('112011002', 'مصرف الفرع', 6), ('411011001', 'ايراد', 6)"));
        // The clerk views the second box and bank only, receives into the
        // box and pays out of the bank; another operator's rights are not
        // his.
        exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                            "('0001', '111011001', 0, 1, 1), ('0001', '112011001', 0, 1, 1), "
                            "('0001', '111011002', 1, 1, 0), ('0001', '112011002', 1, 0, 1), "
                            "('0002', '111011001', 1, 1, 1), ('0002', '112011001', 1, 1, 1), "
                            "('0002', '111011002', 1, 1, 1), ('0002', '112011002', 1, 1, 1)"));
        openbal::Input in = input(Party::Other, c.account, "LYD", "5", c.side);
        in.offsetAccno = QLatin1String(c.offset);
        const auto r = openbal::save(ctx, in);
        const QString voucher = c.side == Side::Debit ? QStringLiteral("receipt") : QStringLiteral("paidout");
        if (c.saved) {
            EXPECT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(value(QStringLiteral("SELECT fracc FROM ") + voucher), QLatin1String(c.account));
            continue;
        }
        EXPECT_EQ(r.reasonAs<openbal::Refusal>(), openbal::Refusal::NoCasaRight);
        EXPECT_EQ(r.message, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
        for (const char* t : {"details", "receipt", "paidout", "openbalset", "traceop"})
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringLiteral("0")) << t;
    }
}

// A box's opening entered again on the other side takes its earlier voucher
// away: the clerk who may pay out of the bank but not receive into it does
// not turn another operator's opening receipt into a payment, and the
// receipt and its entry stay as they were.
TEST_F(OpeningBalancesTest, AnOpeningEnteredAgainAsksTheRightOfTheVoucherItTakesAway)
{
    core::CompanySettings settings = ctx.settings;
    settings.GenCashAcc = QStringLiteral("111");
    settings.GenBankAcc = QStringLiteral("112");
    ctx.setSettings(settings);
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('112011002', 'مصرف الفرع', 6)"));
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "112011002", "LYD", "40")).saved());
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '112011002', 1, 0, 1), ('0002', '112011002', 1, 1, 1)"));
    const QStringList before = journal() + rows(QStringLiteral("SELECT receiptno, xmoney FROM receipt")) +
                               rows(QStringLiteral("SELECT COUNT(*) FROM paidout"));
    const auto r = openbal::save(ctx, input(Party::Other, "112011002", "LYD", "15", Side::Credit));
    EXPECT_EQ(r.reasonAs<openbal::Refusal>(), openbal::Refusal::NoCasaRight);
    EXPECT_EQ(journal() + rows(QStringLiteral("SELECT receiptno, xmoney FROM receipt")) +
                  rows(QStringLiteral("SELECT COUNT(*) FROM paidout")),
              before);
    // Given the receipt right as well, the same save is his.
    exec(QStringLiteral("UPDATE casarights SET xreceipt = 1 WHERE userid = '0001'"));
    EXPECT_TRUE(openbal::save(ctx, input(Party::Other, "112011002", "LYD", "15", Side::Credit)).saved());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM receipt")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM paidout")), QStringLiteral("1"));
}

TEST_F(OpeningBalancesTest, FailingLedgerRowLeavesNoJournalLine)
{
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "50")).saved());
    exec(QStringLiteral("ALTER TABLE agentmove ADD CONSTRAINT ck_no_opening CHECK (Credit = 0)"));
    EXPECT_ANY_THROW(openbal::save(ctx, input(Party::Customer, "12", "LYD", "80", Side::Credit)));
    exec(QStringLiteral("ALTER TABLE agentmove DROP CONSTRAINT ck_no_opening"));
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("113011001|50.0000|0.0000"), QStringLiteral("311|0.0000|50.0000")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit FROM agentmove")), QStringList{QStringLiteral("50.0000|0.0000")});
}

// The currency columns of the ledger rows hold the value on the balance's
// side, and a customer's credit is negative in `amount`, in the local
// currency as in dollars (rate 4.8525).
TEST_F(OpeningBalancesTest, LedgerRowsKeepTheCurrencyMovementOnItsSide)
{
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "USD", "200")).saved());
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "150", Side::Credit)).saved());
    ASSERT_TRUE(openbal::save(ctx, input(Party::Vendor, "7", "USD", "200", Side::Credit)).saved());
    ASSERT_TRUE(openbal::save(ctx, input(Party::Vendor, "7", "LYD", "80")).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, Debit, Credit, xdebit, xcredit, amount FROM agentmove ORDER BY xcurr")),
              (QStringList{"LYD|0.0000|150.0000|0.0000|150.0000|-150.0000",
                           "USD|970.5000|0.0000|200.0000|0.0000|200.0000"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, Debit, Credit, xdebit, xcredit, amount FROM vendorstatment "
                                  "ORDER BY xcurr")),
              (QStringList{"LYD|80.0000|0.0000|80.0000|0.0000|80.0000",
                           "USD|0.0000|970.5000|0.0000|200.0000|200.0000"}));
}

// The voucher row of another account's opening balance and its entry's
// lines carry one operation serial, so the checks of vouchers without an
// entry do not list it.
TEST_F(OpeningBalancesTest, VoucherRowsAndTheirEntryShareOneSerial)
{
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "LYD", "300")).saved());
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "USD", "40", Side::Credit)).saved());
    const QStringList serials = rows(QStringLiteral(
        "SELECT r.seqsn, COUNT(d.sn) FROM (SELECT seqsn FROM receipt UNION ALL SELECT seqsn FROM paidout) r "
        "LEFT JOIN details d ON d.seqsn = r.seqsn GROUP BY r.seqsn ORDER BY r.seqsn"));
    ASSERT_EQ(serials.size(), 2);
    for (const QString& s : serials) {
        EXPECT_NE(s.section(QLatin1Char('|'), 0, 0), QStringLiteral("0"));
        EXPECT_EQ(s.section(QLatin1Char('|'), 1, 1), QStringLiteral("2"));
    }
    EXPECT_TRUE(entrychecks::receiptsWithoutEntry(ctx, QDate(2025, 1, 1), QDate(2025, 12, 31)).isEmpty());
    EXPECT_TRUE(entrychecks::paymentsWithoutEntry(ctx, QDate(2025, 1, 1), QDate(2025, 12, 31)).isEmpty());
    EXPECT_EQ(dcheck::run(ctx, dcheck::Check::ReceiptsToJournal, {}).count(), 0);
    EXPECT_EQ(dcheck::run(ctx, dcheck::Check::PaymentsToJournal, {}).count(), 0);
    // Saved again on the other side, it keeps its serial and its entry.
    const QString before = value(QStringLiteral("SELECT seqsn FROM receipt"));
    ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "LYD", "300", Side::Credit)).saved());
    EXPECT_EQ(value(QStringLiteral("SELECT seqsn FROM paidout WHERE xcurr = 'LYD'")), before);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM details WHERE seqsn = ") + before), QStringLiteral("2"));
}

// An account's opening entered again on its side writes its voucher row
// over the earlier one: the row keeps its key, its box (the branch it was
// first saved in) and its number, past the box's vouchers as they grow, and
// takes the new amount; another row of the kind an older database left
// beside it goes.
TEST_F(OpeningBalancesTest, AnAccountsOpeningEnteredAgainWritesItsVoucherOverWhereItStands)
{
    const struct {
        const char* name;
        int branch;         // the second save's
        const char* first;  // rows written before the first save
        const char* before; // and before the second
        const char* number; // the opening's number after it
    } cases[] = {
        {"same branch", 1, "", "", "99999"},
        {"another branch", 2, "", "", "99999"},
        {"an older row beside it",
         1,
         "",
         "INSERT INTO receipt (receiptno, srvcode, fracc, xcurr, officeid, xmoney) VALUES "
         "(100000, 22, '111011001', 'LYD', 1, 9)",
         "99999"},
        {"the box's vouchers past it",
         1,
         "INSERT INTO receipt (receiptno, srvcode, fracc, xcurr, officeid, xmoney) VALUES "
         "(99999, 4, '111011001', 'LYD', 1, 1)",
         "INSERT INTO receipt (receiptno, srvcode, fracc, xcurr, officeid, xmoney) "
         "SELECT seq, 4, '111011001', 'LYD', 1, 1 FROM seq_100001_to_100003",
         "100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (*c.first)
            exec(QLatin1String(c.first));
        ASSERT_TRUE(openbal::save(ctx, input(Party::Other, "111011001", "LYD", "50")).saved());
        const QString sn = value(QStringLiteral("SELECT sn FROM receipt WHERE srvcode = 22"));
        if (*c.before)
            exec(QLatin1String(c.before));
        core::Context branch = ctx;
        branch.officeId = c.branch;
        ASSERT_TRUE(openbal::save(branch, input(Party::Other, "111011001", "LYD", "75")).saved());
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, officeid, receiptno, xmoney, seqsn = (SELECT MAX(seqsn) FROM details) "
                                      "FROM receipt WHERE srvcode = 22")),
                  QStringList{QStringLiteral("%1|1|%2|75.0000|1").arg(sn, QLatin1String(c.number))});
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM paidout")), QStringLiteral("0"));
    }
}

// Two customers on one ledger account (a company database made before
// accounts were unique to a customer): each keeps an entry of its own, and
// saving one again rewrites only its own.
TEST_F(OpeningBalancesTest, CustomersSharingAnAccountKeepAnEntryEach)
{
    const vtest::SharedCustomerAccount shared(*company, QStringLiteral("14"), QStringLiteral("113011001"));
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "100")).saved());
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "14", "LYD", "40", Side::Credit)).saved());
    EXPECT_EQ(journal(),
              (QStringList{"1|01|113011001|100.0000|0.0000|100.0000|0.0000|100.0000|LYD|1.000000|22|113011001",
                           "1|01|311|0.0000|100.0000|0.0000|100.0000|100.0000|LYD|1.000000|22|113011001",
                           "2|01|113011001|0.0000|40.0000|0.0000|40.0000|40.0000|LYD|1.000000|22|113011001",
                           "2|01|311|40.0000|0.0000|40.0000|0.0000|40.0000|LYD|1.000000|22|113011001"}));
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "120")).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, AccNo, madeen, daeen FROM details ORDER BY EntityNo, sn")),
              (QStringList{"1|113011001|120.0000|0.0000", "1|311|0.0000|120.0000", "2|113011001|0.0000|40.0000",
                           "2|311|40.0000|0.0000"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Debit, Credit FROM agentmove ORDER BY agentid")),
              (QStringList{"12|120.0000|0.0000", "14|0.0000|40.0000"}));
}

// An opening written before openings carried a serial (NULL on its lines, 0
// on its ledger row) is still found by its account and rewritten, and takes
// a serial then.
TEST_F(OpeningBalancesTest, AnOpeningWithoutASerialIsRewrittenByItsAccount)
{
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, "
                        "docno, costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr) VALUES "
                        "(5, '01', '2025', '2025-01-01', '113011001', 60, 0, 'قديم', 'Open Balance', '113011001', 1, 22, "
                        "'LYD', 1, 60, 60, 0, 'LYD'), "
                        "(5, '01', '2025', '2025-01-01', '311', 0, 60, 'قديم', 'Open Balance', '113011001', 1, 22, "
                        "'LYD', 1, 60, 0, 60, 'LYD')"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Debit, srvcode, xcurr, amount, xrate, "
                        "seqsn) VALUES (12, '113011001', '2025-01-01', '113011001', 60, 22, 'LYD', 60, 1, 0)"));
    const auto r = openbal::save(ctx, input(Party::Customer, "12", "LYD", "75"));
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.key, ledger::EntryKey::of(5, QDate(2025, 1, 1)));
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, AccNo, madeen, daeen, seqsn > 0 FROM details ORDER BY sn")),
              (QStringList{"5|113011001|75.0000|0.0000|1", "5|311|0.0000|75.0000|1"}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM agentmove a JOIN details d ON d.seqsn = a.seqsn")),
              QStringLiteral("2"));
}

// An opening of each party whose rows lost their serial (as one written
// before openings carried one), saved again in its month and in another:
// its lines, its ledger or voucher row all take one new serial, the same,
// and nothing is left with a stand-in for it.
TEST_F(OpeningBalancesTest, AnOpeningWithoutASerialTakesOneSerialOnEveryRow)
{
    const struct {
        const char* name;
        Party party;
        const char* no;
        const char* rowTable;
        int month;  // the second save's
        int entry;  // the entry it ends in
    } cases[] = {
        {"customer, same month", Party::Customer, "12", "agentmove", 1, 1},
        {"customer, moved", Party::Customer, "12", "agentmove", 3, 1},
        {"vendor, same month", Party::Vendor, "7", "vendorstatment", 1, 1},
        {"vendor, moved", Party::Vendor, "7", "vendorstatment", 2, 1},
        {"account, same month", Party::Other, "111011001", "receipt", 1, 1},
        {"account, moved", Party::Other, "111011001", "receipt", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(openbal::save(ctx, input(c.party, c.no, "LYD", "50")).saved());
        const QString first = value(QStringLiteral("SELECT seqsn FROM details LIMIT 1"));
        for (const char* t : {"details", "agentmove", "vendorstatment", "receipt"})
            exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
        openbal::Input again = input(c.party, c.no, "LYD", "65");
        again.date = QDate(2025, c.month, 1);
        const auto r = openbal::save(ctx, again);
        ASSERT_TRUE(r.saved());
        EXPECT_EQ(r.numbers.key, ledger::EntryKey::of(c.entry, again.date));
        const QString serial = value(QStringLiteral("SELECT seqsn FROM ") + QLatin1String(c.rowTable));
        EXPECT_GT(serial.toLongLong(), first.toLongLong());
        EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, AccNo, madeen, daeen, seqsn FROM details ORDER BY sn")),
                  (QStringList{QStringLiteral("%1|%2|%3|65.0000|0.0000|%4")
                                   .arg(c.entry)
                                   .arg(c.month, 2, 10, QLatin1Char('0'))
                                   .arg(value(QStringLiteral("SELECT AccNo FROM details ORDER BY sn LIMIT 1")), serial),
                               QStringLiteral("%1|%2|311|0.0000|65.0000|%3")
                                   .arg(c.entry)
                                   .arg(c.month, 2, 10, QLatin1Char('0'))
                                   .arg(serial)}));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(c.rowTable)), QStringLiteral("1"));
        for (const char* t : {"details", "agentmove", "vendorstatment", "receipt", "paidout"})
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE seqsn < 0").arg(QLatin1String(t))),
                      QStringLiteral("0"))
                << t;
    }
}

// What stands of one party's opening in one currency: its journal lines
// (count, entries), its ledger or voucher rows, and whether the lines, the
// row and the amount agree.
struct OpeningRows {
    QString lines;     // journal lines of code 22 on the opened account and the offset: count, distinct entries
    QString rows;      // ledger or voucher rows
    QString amount;    // the row's amount, when one
    bool agree = false;  // the opened account's line carries that amount and the row's serial
};

// Several workstations save one party's opening in one currency at the same
// moment: eight on one customer, one vendor, one account (at READ COMMITTED,
// and at REPEATABLE READ as on a server that logs by statement), first from
// nothing and then over the opening saved. One opening stands after each
// round, with one entry and one ledger (or voucher) row whose amount is one
// of those saved; every save is saved, one only as a new opening (none in
// the round over an existing one), and all under the same entry.
TEST_F(OpeningBalancesTest, OnePartysOpeningSavedAtOnceFromEightWorkstationsIsWrittenOnce)
{
    const struct {
        const char* name;
        Party party;
        const char* no;
        const char* account;
        bool repeatableRead;
    } cases[] = {
        {"customer", Party::Customer, "12", "113011001", false},
        {"vendor", Party::Vendor, "7", "211011001", false},
        {"account", Party::Other, "111011001", "111011001", false},
        {"account at REPEATABLE READ", Party::Other, "111011001", "111011001", true},
        {"customer at REPEATABLE READ", Party::Customer, "12", "113011001", true},
    };
    constexpr int kStations = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::mutex m;
            QList<openbal::Saved> saved;
            QStringList refused;
            const auto failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& base, int w) {
                if (c.repeatableRead)
                    base.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
                openbal::Input in = input(c.party, c.no, "LYD", "0", w % 2 ? Side::Credit : Side::Debit);
                in.amountText = QString::number(100 + 10 * round + w);
                in.rate = Rate::one();
                const auto r = openbal::save(base, in);
                const std::lock_guard<std::mutex> hold(m);
                if (r.saved())
                    saved << r.numbers;
                else
                    refused << r.message;
            });
            for (const std::string& f : failures)
                EXPECT_EQ(f, "");
            EXPECT_EQ(refused, QStringList());
            ASSERT_EQ(saved.size(), kStations);
            const auto news = std::count_if(saved.cbegin(), saved.cend(), [](const auto& s) { return !s.rewritten; });
            EXPECT_EQ(news, round == 0 ? 1 : 0);
            for (const openbal::Saved& s : saved)
                EXPECT_EQ(s.key, saved.first().key) << s.key.entityNo << " and " << saved.first().key.entityNo;

            const QString accno = QLatin1String(c.account);
            EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT EntityNo)) FROM details "
                                           "WHERE srvcode = 22")),
                      QStringLiteral("2|1"));
            QString row;
            switch (c.party) {
            case Party::Customer:
                row = QStringLiteral("SELECT Debit + Credit, seqsn FROM agentmove WHERE agentid = 12 AND srvcode = 22");
                break;
            case Party::Vendor:
                row = QStringLiteral("SELECT Debit + Credit, seqsn FROM vendorstatment WHERE vendorid = 211011001 "
                                     "AND srvstype = 22");
                break;
            case Party::Other:
                row = QStringLiteral("SELECT xmoney, seqsn FROM receipt WHERE srvcode = 22 AND fracc = '111011001' "
                                     "UNION ALL SELECT xmoney, seqsn FROM paidout WHERE srvcode = 22 "
                                     "AND fracc = '111011001'");
                break;
            }
            const QStringList ledgerRows = rows(row);
            ASSERT_EQ(ledgerRows.size(), 1) << ledgerRows.join(u',').toStdString();
            const QString amount = ledgerRows.first().section(u'|', 0, 0);
            const QString serial = ledgerRows.first().section(u'|', 1, 1);
            const int whole = amount.section(u'.', 0, 0).toInt();
            EXPECT_TRUE(whole >= 100 + 10 * round && whole < 100 + 10 * round + kStations) << amount.toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT madeen + daeen, seqsn FROM details WHERE srvcode = 22 AND AccNo = '%1'")
                               .arg(accno)),
                      QStringList{amount + u'|' + serial});
        }
    }
}

// Two workstations open the same five new customers at the same moment,
// each in the same order: each customer ends with one opening (one entry,
// one ledger row), opened as new by one save and rewritten by the other.
TEST_F(OpeningBalancesTest, TwoWorkstationsOpeningTheSameNewCustomersOpenEachOnce)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetUp();
        for (int k = 21; k <= 25; ++k) {
            exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('%1', 'عميل %1', "
                                "'1130110%1')")
                     .arg(k));
            exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('1130110%1', 'عميل %1', 6)").arg(k));
        }
        std::mutex m;
        QMap<QString, QList<bool>> rewritten;  // per customer, each save's answer
        QStringList refused;
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& base, int w) {
            for (int k = 21; k <= 25; ++k) {
                openbal::Input in = input(Party::Customer, "0", "LYD", "0");
                in.partyNo = QString::number(k);
                in.amountText = QString::number(k * 10 + w);
                in.rate = Rate::one();
                const auto r = openbal::save(base, in);
                const std::lock_guard<std::mutex> hold(m);
                if (r.saved())
                    rewritten[in.partyNo] << r.numbers.rewritten;
                else
                    refused << r.message;
            }
        });
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
        EXPECT_EQ(refused, QStringList());
        for (int k = 21; k <= 25; ++k) {
            SCOPED_TRACE(k);
            QList<bool> answers = rewritten.value(QString::number(k));
            std::sort(answers.begin(), answers.end());
            EXPECT_EQ(answers, (QList<bool>{false, true}));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE agentid = %1 AND srvcode = 22").arg(k)),
                      QStringLiteral("1"));
            EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT EntityNo)) FROM details "
                                           "WHERE srvcode = 22 AND docno = '1130110%1'")
                                .arg(k)),
                      QStringLiteral("2|1"));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM agentmove a JOIN details d ON d.seqsn = a.seqsn "
                                           "AND d.AccNo = a.GenAccno AND d.madeen = a.Debit WHERE a.agentid = %1")
                                .arg(k)),
                      QStringLiteral("1"));
        }
    }
}

// The offset chosen is the next opening's default, kept by a first opening
// and by the rewrite of an earlier one alike. The one settings row every
// opening writes is written by a first opening's statement that commits:
// no step before it holds the row, so other workstations' openings do not
// wait on this one's reads.
TEST_F(OpeningBalancesTest, OffsetAccountIsRemembered)
{
    EXPECT_EQ(openbal::offsetAccount(ctx), QString());
    {
        vtest::CounterProbe probe(db->name(), {QStringLiteral("openbalset")});
        ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "1")).saved());
        EXPECT_FALSE(probe.steps().isEmpty());
        EXPECT_TRUE(probe.held().isEmpty()) << probe.held().join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_EQ(openbal::offsetAccount(ctx), QStringLiteral("311"));
    exec(QStringLiteral("UPDATE openbalset SET offsetacc = '111011001'"));
    ASSERT_TRUE(openbal::save(ctx, input(Party::Customer, "12", "LYD", "2")).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(openbal::offsetAccount(ctx), QStringLiteral("311"));
    EXPECT_EQ(openbal::rateOf(ctx, QStringLiteral("USD")), Rate::fromMicros(4852500));
    EXPECT_EQ(openbal::rateOf(ctx, QStringLiteral("lyd")), Rate::one());
}

// The offset chosen is kept as the next opening's default by the opening's
// own transaction: a failure writing it leaves no opening behind (none
// told unsaved while it stands), on every road an opening takes (a first
// one; one entered again in its month, in another month, and a box's
// with its voucher drawn again); and an answer lost with the connection
// after the commit is told saved, the offset kept.
TEST_F(OpeningBalancesTest, TheDefaultOffsetIsWrittenWithTheOpeningOrNotAtAll)
{
    const struct {
        const char* name;
        bool before;  // an opening of the party saved first
        Party party;
        const char* no;
        QDate date;
    } cases[] = {
        {"first opening", false, Party::Customer, "12", QDate(2025, 1, 1)},
        {"again in its month", true, Party::Customer, "12", QDate(2025, 1, 1)},
        {"again in another month", true, Party::Vendor, "7", QDate(2025, 2, 1)},
        {"a box's again", true, Party::Other, "111011001", QDate(2025, 1, 1)},
    };
    const QString everything = QStringLiteral(
        "SELECT CONCAT_WS('/', (SELECT GROUP_CONCAT(CONCAT_WS('|', EntityNo, Mon, AccNo, madeen, daeen, seqsn) "
        "ORDER BY sn) FROM details), (SELECT GROUP_CONCAT(CONCAT_WS('|', agentid, Debit, Credit) ORDER BY sn) "
        "FROM agentmove), (SELECT GROUP_CONCAT(CONCAT_WS('|', vendorid, Debit, Credit) ORDER BY sn) FROM "
        "vendorstatment), (SELECT GROUP_CONCAT(CONCAT_WS('|', returnno, xmoney) ORDER BY sn) FROM paidout), "
        "(SELECT GROUP_CONCAT(CONCAT_WS('|', receiptno, xmoney) ORDER BY sn) FROM receipt), "
        "(SELECT GROUP_CONCAT(offsetacc) FROM openbalset))");
    vtest::CommitHookReset reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('312', 'ارصدة اخرى', 3)"));
        if (c.before) {
            ASSERT_TRUE(openbal::save(ctx, input(c.party, c.no, "LYD", "50")).saved());
        }
        openbal::Input in = input(c.party, c.no, "LYD", "70", Side::Credit);
        in.date = c.date;
        in.offsetAccno = QStringLiteral("312");

        const QString before = value(everything);
        exec(QStringLiteral("CREATE TRIGGER fail_openbalset BEFORE INSERT ON openbalset FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no default offset'"));
        EXPECT_THROW(openbal::save(ctx, in), vdb::DbError);
        exec(QStringLiteral("DROP TRIGGER fail_openbalset"));
        EXPECT_EQ(value(everything), before);

        vdb::setCommitFaultHook([](vdb::Connection&, bool beforeCommit) { return !beforeCommit; });
        const auto lost = openbal::save(ctx, in);
        vdb::setCommitFaultHook({});
        ASSERT_TRUE(lost.saved()) << lost.message.toStdString();
        EXPECT_EQ(openbal::offsetAccount(ctx), QStringLiteral("312"));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(daeen) FROM details WHERE srvcode = 22 AND AccNo = '312'")),
                  QStringLiteral("0.0000"));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(madeen) FROM details WHERE srvcode = 22 AND AccNo = '312'")),
                  QStringLiteral("70.0000"));
    }
}

// Openings entered at once on eight workstations, half of them again and
// half for the first time: boxes (whose openings are vouchers numbered
// alike in each box, a receipt one day and a payment the next), customers
// and vendors. None waits in a circle for another: each holds its own
// party's row first and the rest in the one order. Each party keeps one
// opening.
TEST_F(OpeningBalancesTest, OpeningsOfManyPartiesEnteredAtOnceMeetNoDeadlock)
{
    constexpr int kStations = 8, kRounds = 8;
    QStringList accounts;
    for (int b = 0; b < 4 + kRounds * kStations / 2; ++b)
        accounts << QStringLiteral("('1110120%1', 'خزينة %1', 6)").arg(b, 2, 10, QLatin1Char('0'));
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ") + accounts.join(QLatin1Char(',')));
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('20', 'الواحة', '113011020')"));
    exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('8', 'الافريقية', '211011002')"));
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011020', 'الواحة', 6), "
                        "('211011002', 'الافريقية', 6)"));
    const auto box = [](int b) { return QStringLiteral("1110120%1").arg(b, 2, 10, QLatin1Char('0')); };
    for (int b = 0; b < 4; ++b)
        ASSERT_TRUE(openbal::save(ctx, input(Party::Other, qPrintable(box(b)), "LYD", "50")).saved());
    const long long retriedBefore = vdb::retryCount();
    int opened = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::mutex m;
        QStringList refused;
        const auto failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& base, int w) {
            openbal::Input in;
            const Side side = (w / 2 + round) % 2 ? Side::Credit : Side::Debit;
            if (w % 2 == 0)  // an opening of the first boxes again, on the other side
                in = input(Party::Other, qPrintable(box(w / 2)), "LYD", "0", side);
            else if (w == 1)
                in = input(round % 2 ? Party::Vendor : Party::Customer, round % 2 ? "8" : "20", "LYD", "0", side);
            else  // a box's first opening
                in = input(Party::Other, qPrintable(box(4 + round * kStations / 2 + w / 2)), "LYD", "0", side);
            in.amountText = QString::number(100 + 10 * round + w);
            in.rate = Rate::one();
            const auto r = openbal::save(base, in);
            const std::lock_guard<std::mutex> hold(m);
            if (!r.saved())
                refused << r.message;
        });
        opened += kStations / 2 - 1;
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
        EXPECT_EQ(refused, QStringList());
    }
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    // One entry of two lines and one voucher per box opened, one ledger row
    // for the customer and one for the vendor.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT EntityNo, Mon)) FROM details "
                                   "WHERE srvcode = 22")),
              QStringLiteral("%1|%2").arg(2 * (opened + 2)).arg(opened + 2));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE srvcode = 22")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM vendorstatment WHERE srvstype = 22")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT (SELECT COUNT(*) FROM receipt WHERE srvcode = 22) + "
                                   "(SELECT COUNT(*) FROM paidout WHERE srvcode = 22)")),
              QString::number(opened));
}

// Two boxes side by side in the key of the box numbers (a branch, a
// currency, the box's account, the number), both opened on branch 2 and
// entered again at the same moment, round after round, the first from the
// other branch every other round, while an old reader keeps the rows the
// saves replace from being purged (as a busy server does): neither waits
// for the other, since each writes its voucher row over the earlier one
// where it stands, in its box and under its number, instead of removing it
// and writing a new one beside the other's. Each box keeps one voucher
// row, of the last amount, carrying its entry's serial; on either side.
TEST_F(OpeningBalancesTest, NeighbouringBoxesOpeningsEnteredAgainAtOnceMeetNoDeadlock)
{
    constexpr int kRounds = 40;
    const char* const boxes[] = {"112011002", "111011002"};
    for (const Side side : {Side::Credit, Side::Debit}) {
        const QString table = side == Side::Debit ? QStringLiteral("receipt") : QStringLiteral("paidout");
        const QString number = side == Side::Debit ? QStringLiteral("receiptno") : QStringLiteral("returnno");
        SCOPED_TRACE(table.toStdString());
        SetUp();
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('112011002', 'خزينة الدولار', 6), "
                            "('111011002', 'خزينة الفرع', 6)"));
        for (int w = 0; w < 2; ++w) {
            core::Context branch = ctx;
            branch.officeId = 2;
            ASSERT_TRUE(openbal::save(branch, input(Party::Other, boxes[w], "USD", "50", side)).saved());
        }
        vdb::Connection reader;
        vtest::configure(reader, db->name());
        reader.open();
        reader.execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        reader.execute(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
        reader.execute(QStringLiteral("SELECT COUNT(*) FROM receipt, paidout"));
        // Made here: the rate is read on the test's connection.
        const openbal::Input inputs[] = {input(Party::Other, boxes[0], "USD", "0", side),
                                         input(Party::Other, boxes[1], "USD", "0", side)};
        const long long retriedBefore = vdb::retryCount();
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::mutex m;
            QStringList refused;
            const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& base, int w) {
                core::Context branch = base;
                branch.officeId = w == 0 && round % 2 == 0 ? 1 : 2;
                openbal::Input in = inputs[w];
                in.amountText = QString::number(100 + 10 * round + w);
                const auto r = openbal::save(branch, in);
                const std::lock_guard<std::mutex> hold(m);
                if (!r.saved())
                    refused << r.message;
            });
            for (const std::string& f : failures)
                EXPECT_EQ(f, "");
            EXPECT_EQ(refused, QStringList());
        }
        reader.execute(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
        const int last = 100 + 10 * (kRounds - 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT v.officeid, v.fracc, v.%1, v.xmoney, v.seqsn = d.seqsn FROM %2 v "
                                      "JOIN details d ON d.AccNo = v.fracc AND d.srvcode = 22 "
                                      "WHERE v.srvcode = 22 ORDER BY v.fracc")
                           .arg(number, table)),
                  (QStringList{QStringLiteral("2|111011002|99999|%1.0000|1").arg(last + 1),
                               QStringLiteral("2|112011002|99999|%1.0000|1").arg(last)}));
        EXPECT_EQ(value(QStringLiteral("SELECT (SELECT COUNT(*) FROM receipt WHERE srvcode = 22) + "
                                       "(SELECT COUNT(*) FROM paidout WHERE srvcode = 22)")),
                  QStringLiteral("2"));
        EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT EntityNo, Mon)) FROM details "
                                       "WHERE srvcode = 22")),
                  QStringLiteral("4|2"));
    }
}

} // namespace
