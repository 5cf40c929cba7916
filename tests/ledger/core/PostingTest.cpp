// The posting layer of every document: what it refuses (with nothing
// written), what a modification keeps of each journal line, and what a void
// zeroes.
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "platform/db/StatementTap.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using ledger::AccountFacts;
using ledger::AccountFactsAhead;
using ledger::DocumentKey;
using ledger::DrawingStatement;
using ledger::EntryKey;
using ledger::JournalLine;
using ledger::Posting;
using ledger::PostingRefusal;
using ledger::Side;
using money::Amount;
using money::Rate;

namespace {

const QDate March(2025, 3, 10);

class PostingTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("post"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011001', 'شركة النخيل', 6), "
                            "('211011001', 'الليبية', 6), ('411011001', 'ايراد التذاكر', 6), "
                            "('411011002', 'ايراد الفنادق', 6), ('113011002', 'شركة الواحة', 6)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011001')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'الليبية', '211011001')"));
        // A currency of two places and one of three; the others the list
        // does not know keep the company's places.
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, decimalplace, sn) VALUES ('GBP', 2, 1), ('TND', 3, 2)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        ctx = vtest::coreContext(*company);
    }

    static Amount money(const char* text) { return *Amount::parse(QLatin1String(text), 3); }
    static JournalLine line(Side side, const char* accno, const char* local, const char* desc = "بيع تذكرة")
    {
        JournalLine l = JournalLine::posted(side, money(local), money(local));
        l.accno = QLatin1String(accno);
        l.description = QString::fromUtf8(desc);
        l.xcurr = QStringLiteral("LYD");
        l.xrate = Rate::one();
        l.costcenter = 1;
        return l;
    }
    static DocumentKey key(qint64 seqsn = 501) { return {QStringLiteral("INV-9"), seqsn, 3, March}; }
    static ledger::CustomerRow customer(const char* debit)
    {
        ledger::CustomerRow c;
        c.agentId = 12;
        c.accno = QStringLiteral("113011001");
        c.xdate = March;
        c.docno = QStringLiteral("INV-9");
        c.debit = money(debit);
        c.credit = money("0");
        c.srvcode = 3;
        c.xcurr = QStringLiteral("LYD");
        c.amount = money(debit);
        c.xrate = Rate::one();
        c.seqsn = 501;
        return c;
    }
    static ledger::VendorRow vendor(const char* credit)
    {
        ledger::VendorRow v;
        v.vendorId = 211011001;
        v.srvstype = 3;
        v.xdate = March;
        v.docno = QStringLiteral("INV-9");
        v.credit = money(credit);
        v.debit = money("0");
        v.xcurr = QStringLiteral("LYD");
        v.xrate = Rate::one();
        v.amount = money(credit);
        return v;
    }
    // A sale of 100: customer debit, revenue 90 and vendor 10 credit.
    static void sale(Posting& p, const char* total = "100", const char* revenue = "90", const char* vendor = "10",
                     const char* desc = "بيع تذكرة")
    {
        p.add(line(Side::Debit, "113011001", total, desc));
        p.add(line(Side::Credit, "411011001", revenue, desc));
        p.add(line(Side::Credit, "211011001", vendor, desc));
    }
    static QStringList journal()
    {
        return rows(QStringLiteral("SELECT sn, EntityNo, AccNo, madeen, daeen, description, srvcode, seqsn, docno, "
                                   "reconcil, tag1x FROM details ORDER BY sn"));
    }
    static void writeThreeServices();
    // Takes the fixture's settlement marks off, as a release does.
    static void releaseMarks()
    {
        exec(QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = NULL"));
        exec(QStringLiteral("UPDATE vendorstatment SET applied = 0, compromise = NULL"));
    }
    static void writeEntryAndOpeningRows();
    static void writeLines();
    static QStringList lineMarks();
    static QString leftIn(const char* table);
    template <class Work>
    static auto inTransaction(Work&& work)
    {
        return vdb::runInTransaction(ctx.company(), std::forward<Work>(work));
    }
};

TEST_F(PostingTest, RefusesAnUnbalancedSetOrALineWithoutAKnownAccountAndWritesNothing)
{
    const struct {
        const char* name;
        const char* debitAccount;
        const char* debit;
        const char* creditAccount;
        const char* credit;
        PostingRefusal expected;
        const char* message;
    } cases[] = {
        {"a thousandth apart", "113011001", "100.001", "411011001", "100.000", PostingRefusal::Unbalanced,
         "القيد غير متوازن: مجموع المدين 100.001 ومجموع الدائن 100.000"},
        {"no account", "", "100", "411011001", "100", PostingRefusal::NoAccount, "يوجد سطر في القيد بدون رقم حساب"},
        {"blank account", "   ", "100", "411011001", "100", PostingRefusal::NoAccount,
         "يوجد سطر في القيد بدون رقم حساب"},
        {"account not in the chart", "113011001", "100", "499999999", "100", PostingRefusal::UnknownAccount,
         "الحساب 499999999 غير موجود في دليل الحسابات"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = inTransaction([&] {
            Posting p(ctx, key());
            p.add(line(Side::Debit, c.debitAccount, c.debit));
            p.add(line(Side::Credit, c.creditAccount, c.credit));
            p.add(customer("100"));
            return p.write(EntryKey::of(1, March));
        });
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.reasonAs<PostingRefusal>(), c.expected);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM details")).isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM agentmove")).isEmpty());
    }
    // Balanced at the company's three decimals: written.
    const auto r = inTransaction([&] {
        Posting p(ctx, key());
        p.add(line(Side::Debit, "113011001", "100.0004"));
        p.add(line(Side::Credit, "411011001", "100"));
        return p.write(EntryKey::of(1, March));
    });
    EXPECT_TRUE(r.saved());
}

// A save asks the chart about its accounts ahead and builds its statement
// while the server answers: what the chart says still decides before
// anything of the statement goes out, whether the facts were asked ahead by
// the save, by the posting itself, or read before; and the connection may
// carry other statements in between.
TEST_F(PostingTest, ADrawingEntryIsCheckedAgainstTheChartBeforeItsStatementGoesOut)
{
    enum class Facts { Ahead, AheadWithAReadBetween, ByThePosting, ReadBefore };
    const struct {
        const char* name;
        Facts facts;
        const char* creditAccount;
        const char* creditRate;  // of a line in LYD
        std::optional<PostingRefusal> refused;
        const char* message;
    } cases[] = {
        {"asked ahead, all in the chart", Facts::Ahead, "411011001", "1", std::nullopt, ""},
        {"asked ahead, a read between", Facts::AheadWithAReadBetween, "411011001", "1", std::nullopt, ""},
        {"asked by the posting", Facts::ByThePosting, "411011001", "1", std::nullopt, ""},
        {"asked ahead, one not in the chart", Facts::Ahead, "499999999", "1", PostingRefusal::UnknownAccount,
         "الحساب 499999999 غير موجود في دليل الحسابات"},
        {"a read between, one not in the chart", Facts::AheadWithAReadBetween, "499999999", "1",
         PostingRefusal::UnknownAccount, "الحساب 499999999 غير موجود في دليل الحسابات"},
        {"asked by the posting, one not in the chart", Facts::ByThePosting, "499999999", "1",
         PostingRefusal::UnknownAccount, "الحساب 499999999 غير موجود في دليل الحسابات"},
        {"read before, one not in the chart", Facts::ReadBefore, "499999999", "1", PostingRefusal::UnknownAccount,
         "الحساب 499999999 غير موجود في دليل الحسابات"},
        {"asked ahead, a local line at another rate", Facts::Ahead, "411011001", "0.5",
         PostingRefusal::CurrencyMismatch,
         "سطر الحساب 411011001 بالعملة المحلية بسعر صرف 0.500000، وسعر صرف العملة المحلية 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->reset();
        const QStringList accounts{QStringLiteral("113011001"), QLatin1String(c.creditAccount)};
        QList<QByteArray> sent;
        vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << text; });
        std::optional<AccountFactsAhead> ahead;
        if (c.facts == Facts::Ahead || c.facts == Facts::AheadWithAReadBetween)
            ahead.emplace(ctx, accounts);
        const QHash<QString, AccountFacts> before =
            c.facts == Facts::ReadBefore ? ledger::accountFacts(ctx, accounts) : QHash<QString, AccountFacts>{};
        const auto r = inTransaction([&] {
            if (c.facts == Facts::AheadWithAReadBetween) {
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details")), QStringList{QStringLiteral("0")});
            }
            Posting p(ctx, key());
            if (ahead)
                p.know(*ahead);
            else if (c.facts == Facts::ReadBefore)
                p.know(before);
            p.add(line(Side::Debit, "113011001", "100"));
            JournalLine credit = line(Side::Credit, c.creditAccount, "100");
            credit.xrate = *Rate::parse(QLatin1String(c.creditRate));
            p.add(credit);
            p.add(customer("100"));
            return p.writeDrawingEntry(QStringLiteral("03"), QStringLiteral("2025"), DrawingStatement{}, false);
        });
        vdb::setStatementTap({});
        const bool statementSent = std::any_of(sent.cbegin(), sent.cend(), [](const QByteArray& t) {
            return t.contains("spDrawEntry");
        });
        if (c.refused) {
            ASSERT_TRUE(r.refused());
            EXPECT_EQ(r.reasonAs<PostingRefusal>(), *c.refused);
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
            EXPECT_FALSE(statementSent);
            EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM details")).isEmpty());
            EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM agentmove")).isEmpty());
        } else {
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_TRUE(statementSent);
            EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, EntityNo FROM details ORDER BY sn")),
                      (QStringList{QStringLiteral("113011001|1"), QStringLiteral("411011001|1")}));
            EXPECT_EQ(rows(QStringLiteral("SELECT agentid FROM agentmove")), QStringList{QStringLiteral("12")});
        }
        // The connection carries the next statement as ever.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM acclist WHERE ano = '113011001'")),
                  QStringList{QStringLiteral("1")});
    }
}

// Each line carries its own currency: its amount in `xcurr` times its rate
// to the local currency is its local value, within what the rounding of
// the two allows. A line that says otherwise, a foreign line without a rate
// and lines that balance only before they are rounded are refused before
// anything is written.
TEST_F(PostingTest, RefusesALineWhoseAmountRateAndLocalValueDisagreeAndWritesNothing)
{
    struct Own {
        const char* xcurr;
        const char* amount;  // four places
        const char* rate;
        const char* local;   // four places
    };
    auto own = [](Side side, const char* accno, const Own& o) {
        JournalLine l = JournalLine::posted(side, *Amount::parse(QLatin1String(o.local), 4),
                                            *Amount::parse(QLatin1String(o.amount), 4));
        l.accno = QLatin1String(accno);
        l.description = QStringLiteral("قبض");
        l.xcurr = QLatin1String(o.xcurr);
        l.xrate = *Rate::parse(QLatin1String(o.rate));
        return l;
    };
    const struct {
        const char* name;
        QList<Own> debits, credits;
        std::optional<PostingRefusal> refused;
        const char* message;
    } cases[] = {
        {"a local line at the rate of another currency (1,000 LYD written as 207.039 at 0.207039)",
         {{"LYD", "207.039", "0.207039", "1000"}}, {{"LYD", "1000", "1", "1000"}},
         PostingRefusal::CurrencyMismatch,
         "سطر الحساب 113011001 بالعملة المحلية بسعر صرف 0.207039، وسعر صرف العملة المحلية 1"},
        {"a dollar line whose local value is not its amount times its rate", {{"USD", "100", "4.8", "500"}},
         {{"LYD", "500", "1", "500"}}, PostingRefusal::CurrencyMismatch,
         "قيمة سطر الحساب 113011001 بالعملة المحلية 500.000 لا تساوي مبلغه 100.000 USD بسعر الصرف 4.800000"},
        {"a local line at rate 0", {{"LYD", "100", "0", "100"}}, {{"LYD", "100", "1", "100"}},
         PostingRefusal::CurrencyMismatch,
         "سطر الحساب 113011001 بالعملة المحلية بسعر صرف 0.000000، وسعر صرف العملة المحلية 1"},
        {"a euro line at another rate than its amount and local value say", {{"EUR", "92.885", "4.83", "483"}},
         {{"LYD", "483", "1", "483"}}, PostingRefusal::CurrencyMismatch,
         "قيمة سطر الحساب 113011001 بالعملة المحلية 483.000 لا تساوي مبلغه 92.885 EUR بسعر الصرف 4.830000"},
        {"a foreign line at rate 0", {{"LYD", "480", "1", "480"}}, {{"USD", "100", "0", "480"}},
         PostingRefusal::NoRate, "لا يوجد سعر صرف للعملة USD في سطر الحساب 411011001، لا يمكن تسجيل القيد"},
        {"three thirds that balance only before they are rounded",
         {{"LYD", "33.3335", "1", "33.3335"}, {"LYD", "33.3335", "1", "33.3335"}, {"LYD", "33.3335", "1", "33.3335"}},
         {{"LYD", "100.0005", "1", "100.0005"}}, PostingRefusal::Unbalanced,
         "القيد غير متوازن: مجموع المدين 100.002 ومجموع الدائن 100.001"},
        // Accepted: the dollars of 1,000 LYD at the form's 0.207039, at the
        // inverse rate rounded to six places.
        {"207.039 USD at 4.830008 for 1,000 LYD", {{"LYD", "1000", "1", "1000"}},
         {{"USD", "207.039", "4.830008", "1000"}}, std::nullopt, ""},
        // The same in a currency of two places: 207.04 at 4.830008 miss
        // 1,000 by 0.0049, within half a unit of its second place times the
        // rate; a currency kept at the company's three places is allowed
        // half a unit of its third only.
        {"207.04 of a two-place currency at 4.830008 for 1,000 LYD", {{"LYD", "1000", "1", "1000"}},
         {{"GBP", "207.04", "4.830008", "1000"}}, std::nullopt, ""},
        {"93.01 of a two-place currency at 5.375997 for 500 LYD", {{"LYD", "500", "1", "500"}},
         {{"GBP", "93.01", "5.375997", "500"}}, std::nullopt, ""},
        {"207.04 of a three-place currency at 4.830008 for 1,000 LYD", {{"LYD", "1000", "1", "1000"}},
         {{"USD", "207.04", "4.830008", "1000"}}, PostingRefusal::CurrencyMismatch,
         "قيمة سطر الحساب 411011001 بالعملة المحلية 1000.000 لا تساوي مبلغه 207.040 USD بسعر الصرف 4.830008"},
        {"93.02 of a two-place currency at 5.375997 for 500 LYD", {{"LYD", "500", "1", "500"}},
         {{"GBP", "93.02", "5.375997", "500"}}, PostingRefusal::CurrencyMismatch,
         "قيمة سطر الحساب 411011001 بالعملة المحلية 500.000 لا تساوي مبلغه 93.02 GBP بسعر الصرف 5.375997"},
        // Rounded when added: the local value at three places.
        {"an amount and a local value with a fourth decimal", {{"USD", "100.0004", "4.8", "480.0019"}},
         {{"LYD", "480.002", "1", "480.002"}}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear({"details", "agentmove"});
        const auto r = inTransaction([&] {
            Posting p(ctx, key());
            for (const Own& o : c.debits)
                p.add(own(Side::Debit, "113011001", o));
            for (const Own& o : c.credits)
                p.add(own(Side::Credit, "411011001", o));
            p.add(customer("100"));
            return p.write(EntryKey::of(1, March));
        });
        if (!c.refused) {
            EXPECT_TRUE(r.saved()) << r.message.toStdString();
            continue;
        }
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.reasonAs<PostingRefusal>(), *c.refused);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM details")).isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM agentmove")).isEmpty());
    }
    // What was written is what was checked: every amount at three places.
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen, daeen, amount, xmadeen, xdaeen FROM details ORDER BY sn")),
              (QStringList{"480.0020|0.0000|100.0000|100.0000|0.0000", "0.0000|480.0020|480.0020|0.0000|480.0020"}));
}

// A customer- or vendor-ledger row's own-currency amount is its local value
// at the rate to the local currency the document used, checked before
// anything is written. A voucher's row keeps in its rate the box's rate to
// the account's currency (1 for a dollar box paying a dollar account): the
// document's rate is its journal line's of that account.
TEST_F(PostingTest, RefusesALedgerRowWhoseOwnCurrencyAmountIsNotItsLocalValue)
{
    auto dollars = [](const char* local, const char* amount, const char* rate) {
        ledger::CustomerRow c = customer(local);
        c.xcurr = QStringLiteral("USD");
        c.amount = money(amount);
        c.xdebit = money(amount);
        c.xrate = *Rate::parse(QLatin1String(rate));
        return c;
    };
    const struct {
        const char* name;
        std::function<void(Posting&)> rows;
        const char* refusal;  // none: written
    } cases[] = {
        {"a dollar row of 100 at 4.83 for 483", [&](Posting& p) { p.add(dollars("483", "100", "4.83")); }, nullptr},
        {"a dollar voucher's row at the box's rate 1, the document's 4.83",
         [&](Posting& p) { p.add(dollars("483", "100", "1")); }, nullptr},
        {"a dollar row whose amount is not its local value",
         [&](Posting& p) { p.add(dollars("483", "95", "4.83")); },
         "قيمة حركة الحساب 113011001 بالعملة المحلية 483.000 لا تساوي مبلغها 95.000 USD بسعر الصرف 4.830000"},
        {"a local row whose amount is not its local value",
         [&](Posting& p) {
             ledger::CustomerRow c = customer("483");
             c.amount = money("478");
             p.add(c);
         },
         "قيمة حركة الحساب 113011001 بالعملة المحلية 483.000 لا تساوي مبلغها 478.000 LYD بسعر الصرف 1.000000"},
        {"a vendor row whose amount is not its local value",
         [&](Posting& p) {
             ledger::VendorRow v = vendor("483");
             v.amount = money("480");
             p.add(v);
         },
         "قيمة حركة الحساب 211011001 بالعملة المحلية 483.000 لا تساوي مبلغها 480.000 LYD بسعر الصرف 1.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear({"details", "agentmove", "vendorstatment"});
        const auto r = inTransaction([&] {
            Posting p(ctx, key());
            JournalLine debit = JournalLine::posted(Side::Debit, money("483"), money("100"));
            debit.accno = QStringLiteral("113011001");
            debit.description = QStringLiteral("قبض");
            debit.xcurr = QStringLiteral("USD");
            debit.xrate = *Rate::parse(QStringLiteral("4.83"));
            p.add(debit);
            p.add(line(Side::Credit, "411011001", "483"));
            c.rows(p);
            return p.write(EntryKey::of(1, March));
        });
        if (!c.refusal) {
            EXPECT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove")), QStringList{QStringLiteral("1")});
            continue;
        }
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.reasonAs<PostingRefusal>(), PostingRefusal::CurrencyMismatch);
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal)) << r.message.toStdString();
        for (const char* t : {"details", "agentmove", "vendorstatment"}) {
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))),
                      QStringList{QStringLiteral("0")})
                << t;
        }
    }
}

// Each amount keeps its own currency's places, the local value the
// company's: 10.125 of a three-place currency stay 10.125 in a company of
// two, as checked and as written.
TEST_F(PostingTest, AnAmountKeepsItsOwnCurrencysPlacesAndTheLocalValueTheCompanys)
{
    const struct {
        const char* xcurr;
        const char* rate;
        int companyPlaces;
        const char* written;  // madeen, amount, xmadeen
    } cases[] = {
        {"TND", "1.5", 2, "15.1900|10.1250|10.1250"},  // three places, in a company of two
        {"GBP", "1.5", 3, "15.1880|10.1300|10.1300"},  // two places, in a company of three
        {"XAF", "1.5", 2, "15.1900|10.1300|10.1300"},  // not in the list: the company's
        {"LYD", "1", 2, "10.1300|10.1300|10.1300"},    // the local currency: the company's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xcurr);
        clear({"details"});
        ctx.places = c.companyPlaces;
        const Amount amount = *Amount::parse(QStringLiteral("10.125"), 4);
        const Rate rate = *Rate::parse(QLatin1String(c.rate));
        const auto r = inTransaction([&] {
            Posting p(ctx, key());
            for (Side side : {Side::Debit, Side::Credit}) {
                JournalLine l = JournalLine::posted(side, amount.times(rate, 4), amount);
                l.accno = side == Side::Debit ? QStringLiteral("113011001") : QStringLiteral("411011001");
                l.xcurr = QLatin1String(c.xcurr);
                l.xrate = rate;
                p.add(l);
            }
            return p.write(EntryKey::of(1, March));
        });
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT madeen + daeen, amount, xmadeen + xdaeen FROM details ORDER BY sn")),
                  (QStringList{c.written, c.written}));
    }
}

// A line's debit and credit in its own currency hold its amount on the
// side of its local value; a line that says otherwise is refused with
// nothing written.
TEST_F(PostingTest, RefusesALineWhoseOwnCurrencyColumnsAreNotItsAmount)
{
    const struct {
        const char* name;
        const char* xdebit;
        const char* xcredit;
        const char* message;
    } cases[] = {
        {"a debit of 999 for an amount of 100", "999", "0",
         "مدين ودائن سطر الحساب 113011001 بعملته (999.000 و 0.000) لا يساويان مبلغه 100.000 LYD"},
        {"the amount on the credit side of a debit line", "0", "100",
         "مدين ودائن سطر الحساب 113011001 بعملته (0.000 و 100.000) لا يساويان مبلغه 100.000 LYD"},
        {"the amount on both sides", "100", "100",
         "مدين ودائن سطر الحساب 113011001 بعملته (100.000 و 100.000) لا يساويان مبلغه 100.000 LYD"},
        {"nothing on either side", "0", "0",
         "مدين ودائن سطر الحساب 113011001 بعملته (0.000 و 0.000) لا يساويان مبلغه 100.000 LYD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear({"details", "agentmove"});
        const auto r = inTransaction([&] {
            Posting p(ctx, key());
            JournalLine bad = line(Side::Debit, "113011001", "100");
            bad.xdebit = money(c.xdebit);
            bad.xcredit = money(c.xcredit);
            p.add(bad);
            p.add(line(Side::Credit, "411011001", "100"));
            p.add(customer("100"));
            return p.write(EntryKey::of(1, March));
        });
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.reasonAs<PostingRefusal>(), PostingRefusal::CurrencyMismatch);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM details")).isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM agentmove")).isEmpty());
    }
}

// A rewrite writes a kept line's own-currency columns again from the line
// as it stands: a stored debit that is not its amount, or a local line at
// another currency's rate, is not carried on.
TEST_F(PostingTest, RewriteWritesAKeptLinesOwnCurrencyColumnsFromItsAmount)
{
    const EntryKey entry = EntryKey::of(4, March);
    inTransaction([&] {
        Posting p(ctx, key());
        sale(p);
        return p.write(entry);
    });
    exec(QStringLiteral("UPDATE details SET xmadeen = 999 WHERE AccNo = '113011001'"));
    exec(QStringLiteral("UPDATE details SET xrate = 0.207039, amount = 18.634, xdaeen = 18.634 "
                        "WHERE AccNo = '411011001'"));
    const auto r = inTransaction([&] {
        Posting p(ctx, key());
        for (JournalLine l : ledger::documentLines(ctx, key(), entry)) {
            l.description = QStringLiteral("بيع تذكرة معدل");
            p.add(l);
        }
        return p.rewrite(entry, entry, ledger::Dropped::Zero, false);
    });
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen, xrate, amount, xmadeen, xdaeen, description "
                                  "FROM details ORDER BY sn")),
              (QStringList{"113011001|100.0000|0.0000|1.000000|100.0000|100.0000|0.0000|بيع تذكرة معدل",
                           "411011001|0.0000|90.0000|1.000000|90.0000|0.0000|90.0000|بيع تذكرة معدل",
                           "211011001|0.0000|10.0000|1.000000|10.0000|0.0000|10.0000|بيع تذكرة معدل"}));
}

// A rewrite checks the lines it writes; a line it keeps with the amounts,
// currency and rate its row holds (a line only moved to another account)
// carries what the books already hold, even from before the check.
TEST_F(PostingTest, RewriteChecksTheCurrencyOfTheLinesItWritesBeforeWritingAny)
{
    const EntryKey entry = EntryKey::of(4, March);
    inTransaction([&] {
        Posting p(ctx, key());
        sale(p);
        return p.write(entry);
    });
    // A line written before currencies were checked: 90 LYD at the sale rate.
    exec(QStringLiteral("UPDATE details SET xrate = 0.207039 WHERE AccNo = '411011001'"));
    const QStringList before = journal();

    const auto moved = inTransaction([&] {
        Posting p(ctx, key());
        for (JournalLine l : ledger::documentLines(ctx, key(), entry)) {
            if (l.accno == QLatin1String("411011001"))
                l.accno = QStringLiteral("411011002");
            p.add(l);
        }
        return p.rewrite(entry, entry, ledger::Dropped::Zero, false);
    });
    ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
    EXPECT_EQ(moved.numbers.updated, 1);

    const QStringList kept = journal();
    const auto refused = inTransaction([&] {
        Posting p(ctx, key());
        p.add(line(Side::Debit, "113011001", "120"));
        JournalLine revenue = line(Side::Credit, "411011002", "108");
        revenue.xcurr = QStringLiteral("USD");
        revenue.xrate = *Rate::parse(QStringLiteral("4.8"));
        p.add(revenue);
        p.add(line(Side::Credit, "211011001", "12"));
        return p.rewrite(entry, entry);
    });
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.reasonAs<PostingRefusal>(), PostingRefusal::CurrencyMismatch);
    EXPECT_EQ(journal(), kept);
    EXPECT_NE(kept, before);
}

TEST_F(PostingTest, WritesEveryRowUnderTheKeyAndReadsTheAccountsInOneGo)
{
    const auto r = inTransaction([&] {
        Posting p(ctx, key());
        sale(p);
        p.add(customer("100"));
        p.add(vendor("10"));
        const auto& facts = p.accounts();
        EXPECT_EQ(facts.value(QStringLiteral("113011001")).customer, std::optional<qint64>(12));
        EXPECT_TRUE(facts.value(QStringLiteral("211011001")).vendor);
        EXPECT_EQ(facts.value(QStringLiteral("411011001")).name, QStringLiteral("ايراد التذاكر"));
        EXPECT_FALSE(facts.value(QStringLiteral("411011001")).customer.has_value());
        return p.write(EntryKey::of(4, March));
    });
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.inserted, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, srvcode, seqsn, docno, glxcurr "
                                  "FROM details ORDER BY sn")),
              (QStringList{"4|03|2025|2025-03-10|113011001|100.0000|0.0000|3|501|INV-9|LYD",
                           "4|03|2025|2025-03-10|411011001|0.0000|90.0000|3|501|INV-9|LYD",
                           "4|03|2025|2025-03-10|211011001|0.0000|10.0000|3|501|INV-9|LYD"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Debit, seqsn, srvcode FROM agentmove")),
              QStringList{"12|100.0000|501|3"});
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Credit FROM vendorstatment")), QStringList{"211011001|10.0000"});
    // The three tables go in one round trip; the first line's key still comes back.
    EXPECT_EQ(QString::number(r.numbers.firstLine), rows(QStringLiteral("SELECT MIN(sn) FROM details")).value(0));
}

// The facts a save reads before its transaction: each account asked for
// once, found or not, whoever's it is.
TEST_F(PostingTest, AccountFactsNameTheChartsAccountsAndWhoseTheyAre)
{
    const auto facts = ledger::accountFacts(
        ctx, {QStringLiteral(" 113011001 "), QStringLiteral("211011001"), QStringLiteral("411011001"),
              QStringLiteral("999999999"), QStringLiteral("113011001")});
    ASSERT_EQ(facts.size(), 4);
    const ledger::AccountFacts customer = facts.value(QStringLiteral("113011001"));
    EXPECT_TRUE(customer.inChart);
    EXPECT_EQ(customer.name, QStringLiteral("شركة النخيل"));
    EXPECT_EQ(customer.customer, std::optional<qint64>(12));
    EXPECT_FALSE(customer.vendor);
    EXPECT_TRUE(facts.value(QStringLiteral("211011001")).vendor);
    EXPECT_FALSE(facts.value(QStringLiteral("211011001")).customer.has_value());
    EXPECT_TRUE(facts.value(QStringLiteral("411011001")).inChart);
    EXPECT_FALSE(facts.value(QStringLiteral("411011001")).vendor);
    EXPECT_FALSE(facts.value(QStringLiteral("999999999")).inChart);
}

// A modification keeps each line whose account and side are unchanged:
// its key, its reconciliation mark and its tag. Nothing changed: the
// journal is not touched at all.
TEST_F(PostingTest, RewriteKeepsLineIdentityAndMarks)
{
    const EntryKey entry = EntryKey::of(4, March);
    inTransaction([&] {
        Posting p(ctx, key());
        sale(p);
        return p.write(entry);
    });
    exec(QStringLiteral("UPDATE details SET reconcil = 1, tag1x = 5 WHERE AccNo = '113011001'"));
    exec(QStringLiteral("UPDATE details SET reconcil = 1 WHERE AccNo = '211011001'"));
    const QStringList before = journal();
    auto rewrite = [&](auto build) {
        return inTransaction([&] {
            Posting p(ctx, key());
            build(p);
            return p.rewrite(entry, entry);
        });
    };

    // The same lines: nothing written.
    const auto same = rewrite([](Posting& p) { sale(p); });
    ASSERT_TRUE(same.saved());
    EXPECT_FALSE(same.numbers.journalChanged());
    EXPECT_EQ(journal(), before);

    // The fare changes: the amounts change in place, every mark stays.
    const auto fare = rewrite([](Posting& p) { sale(p, "120", "108", "12"); });
    ASSERT_TRUE(fare.saved());
    EXPECT_EQ(fare.numbers.updated, 3);
    EXPECT_EQ(fare.numbers.inserted, 0);
    const QString sn0 = before[0].section(QLatin1Char('|'), 0, 0), sn1 = before[1].section(QLatin1Char('|'), 0, 0),
                  sn2 = before[2].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(journal(), (QStringList{sn0 + "|4|113011001|120.0000|0.0000|بيع تذكرة|3|501|INV-9|1|5",
                                      sn1 + "|4|411011001|0.0000|108.0000|بيع تذكرة|3|501|INV-9|0|0",
                                      sn2 + "|4|211011001|0.0000|12.0000|بيع تذكرة|3|501|INV-9|1|0"}));

    // The revenue moves to another account: that line is zeroed and a new
    // one added; the customer and vendor lines keep their keys and marks.
    const auto moved = rewrite([](Posting& p) {
        p.add(line(Side::Debit, "113011001", "120"));
        p.add(line(Side::Credit, "411011002", "108"));
        p.add(line(Side::Credit, "211011001", "12"));
    });
    ASSERT_TRUE(moved.saved());
    EXPECT_EQ(moved.numbers.updated, 0);
    EXPECT_EQ(moved.numbers.inserted, 1);
    EXPECT_EQ(moved.numbers.dropped, 1);
    const QStringList after = journal();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0], sn0 + "|4|113011001|120.0000|0.0000|بيع تذكرة|3|501|INV-9|1|5");
    EXPECT_EQ(after[1], sn1 + "|4|411011001|0.0000|0.0000|بيع تذكرة|3|501|INV-9|0|0");
    EXPECT_EQ(after[2], sn2 + "|4|211011001|0.0000|12.0000|بيع تذكرة|3|501|INV-9|1|0");
    EXPECT_TRUE(after[3].endsWith("|4|411011002|0.0000|108.0000|بيع تذكرة|3|501|INV-9|0|0"));

    // Only the description of one line: that line alone is rewritten.
    const auto described = rewrite([](Posting& p) {
        p.add(line(Side::Debit, "113011001", "120", "بيع تذكرة معدل"));
        p.add(line(Side::Credit, "411011002", "108"));
        p.add(line(Side::Credit, "211011001", "12"));
    });
    EXPECT_EQ(described.numbers.updated, 1);
    EXPECT_EQ(described.numbers.dropped, 0);  // the zeroed line stays as it is
    EXPECT_EQ(journal()[0], sn0 + "|4|113011001|120.0000|0.0000|بيع تذكرة معدل|3|501|INV-9|1|5");

    // The customer line, named by its row, moves to another customer's
    // account: it keeps its key, and the old account's marks go with the move.
    const auto rebooked = rewrite([&](Posting& p) {
        JournalLine customer = line(Side::Debit, "113011002", "120", "بيع تذكرة معدل");
        customer.sn = sn0.toLongLong();
        p.add(customer);
        p.add(line(Side::Credit, "411011002", "108"));
        p.add(line(Side::Credit, "211011001", "12"));
    });
    ASSERT_TRUE(rebooked.saved());
    EXPECT_EQ(rebooked.numbers.updated, 1);
    EXPECT_EQ(journal()[0], sn0 + "|4|113011002|120.0000|0.0000|بيع تذكرة معدل|3|501|INV-9|0|0");
    EXPECT_EQ(journal()[2], sn2 + "|4|211011001|0.0000|12.0000|بيع تذكرة|3|501|INV-9|1|0");

    // An unbalanced modification is refused and changes nothing.
    const QStringList kept = journal();
    const auto refused = rewrite([](Posting& p) { sale(p, "120", "100", "12"); });
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(journal(), kept);
}

// A void zeroes only the rows of the document's own key: another document
// that shares its number (another operation) keeps its rows.
TEST_F(PostingTest, VoidZeroesTheDocumentsOwnRowsByItsKey)
{
    for (qint64 seqsn : {501, 502}) {
        inTransaction([&] {
            Posting p(ctx, key(seqsn));
            sale(p);
            ledger::CustomerRow c = customer("100");
            c.seqsn = seqsn;
            p.add(c);
            ledger::VendorRow v = vendor("10");
            v.seqsn = seqsn;
            p.add(v);
            return p.write(EntryKey::of(seqsn - 500, March));
        });
    }
    const int zeroed = inTransaction(
        [&] { return ledger::voidDocument(ctx, key(501), EntryKey::of(1, March), {QStringLiteral("VOID"), QStringLiteral("VD")}); });
    EXPECT_EQ(zeroed, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, seqsn, SUM(madeen), SUM(daeen), COUNT(*) FROM details "
                                  "GROUP BY EntityNo, seqsn ORDER BY seqsn")),
              (QStringList{"1|501|0.0000|0.0000|3", "2|502|100.0000|100.0000|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT seqsn, Debit, amount, Remarks, Status FROM agentmove ORDER BY seqsn")),
              (QStringList{"501|0.0000|0.0000|VOID|VD", "502|100.0000|100.0000||"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT seqsn, Credit, Description, status FROM vendorstatment ORDER BY seqsn")),
              (QStringList{"501|0.0000|VOID|VD", "502|10.0000||"}));
    // The document number alone finds nothing to void.
    EXPECT_THROW(ledger::voidDocument(ctx, {QStringLiteral("INV-9"), QVariant(), 3, March}, EntryKey{}, {}),
                 std::invalid_argument);
}

// ---------------------------------------------------------------- a document's ledger rows

// Ledger rows of three documents: two sold services of customer 12 and one
// of customer 13 (usn 70, 71, 72; serials 501, 501, 502), and an old
// voucher row written before operation serials (usn 0, serial 0).
void PostingTest::writeThreeServices()
{
    exec(QStringLiteral(
        "INSERT INTO agentmove (sn, agentid, GenAccno, XDate, Docno, Debit, Credit, amount, xcurr, xrate, Remarks, "
        "Status, paxname, srvcode, usn, seqsn, applyx, compromise, rfstatus, GenOfficeID, OpID, Balance, tr) VALUES "
        "(11, 12, '113011001', '2025-03-10', 'T-1', 100, 0, 100, 'LYD', 1, 'r1', 'NW', 'ALI', 3, 70, 501, 1, '000005', "
        "1, 2, 4, 55, 0), "
        "(12, 12, '113011001', '2025-03-10', 'T-2', 50, 0, 50, 'LYD', 1, 'r2', 'NW', 'SARA', 3, 71, 501, 0, NULL, 0, 2, "
        "4, 0, 0), "
        "(13, 13, '113011002', '2025-03-11', 'T-3', 70, 0, 70, 'LYD', 1, 'r3', 'NW', 'OMAR', 5, 72, 502, 0, NULL, 0, 2, "
        "4, 0, 0), "
        "(14, 12, '113011001', '2020-01-05', 'RC-4', 0, 30, -30, 'LYD', 1, 'old', 'NW', 'PAY', 4, 0, 0, 0, NULL, 0, 2, "
        "4, 0, 0)"));
    exec(QStringLiteral(
        "INSERT INTO vendorstatment (sn, vendorid, Agentid, srvstype, XDate, Docno, status, Debit, Credit, amount, "
        "xcurr, xrate, Description, usn, seqsn, applied, compromise, officeid) VALUES "
        "(21, 211011001, 113011001, 3, '2025-03-10', 'T-1', 'NW', 0, 90, 90, 'LYD', 1, 'ALI', 70, 501, 1, '000007', 2), "
        "(22, 211011001, 113011001, 3, '2025-03-10', 'T-2', 'NW', 0, 45, 45, 'LYD', 1, 'SARA', 71, 501, 0, NULL, 2), "
        "(23, 211011001, 113011002, 5, '2025-03-11', 'T-3', 'NW', 0, 60, 60, 'LYD', 1, 'OMAR', 72, 502, 0, NULL, 2), "
        "(24, 211011001, 0, 4, '2020-01-05', 'PV-2', 'NW', 20, 0, 20, 'LYD', 1, 'old', 0, 0, 0, NULL, 2)"));
}

// A modified document rewrites its own ledger rows where they stand: the
// row keeps its key, its settlement marks, its running balance and its
// writer; the customer, the refund approval and the branch change only
// when asked; another document's rows are not touched.
TEST_F(PostingTest, RewriteUpdatesTheDocumentsOwnLedgerRowsInPlace)
{
    ledger::CustomerRow c = customer("120");
    c.agentId = 13;
    c.accno = QStringLiteral("113011002");
    c.docno = QStringLiteral("T-1A");
    c.remarks = QStringLiteral("معدل");
    c.status = QStringLiteral("RF");
    c.paxname = QStringLiteral("ALI M");
    c.routex = QStringLiteral("TIP-IST");
    c.tr = 9;
    c.rfstatus = 0;
    c.xdebit = money("120");
    ledger::VendorRow v = vendor("95");
    v.agentId = 113011002;
    v.docno = QStringLiteral("T-1A");
    v.status = QStringLiteral("RF");
    v.description = QStringLiteral("ALI M");
    v.tr = 9;
    const struct {
        const char* name;
        ledger::RowRewrite what;
        std::optional<int> office;
        const char* customerRow;  // sn|agentid|GenAccno|Debit|Docno|Remarks|Status|routex|tr|rfstatus|GenOfficeID|applyx|compromise|Balance|OpID
        const char* vendorRow;    // sn|Agentid|Credit|Docno|status|officeid|applied|compromise
    } cases[] = {
        {"the movement only", {}, std::nullopt,
         "11|12|113011001|120.0000|T-1A|معدل|RF|TIP-IST|9|1|2|1|000005|55.0000|4",
         "21|113011001|95.0000|T-1A|RF|2|1|000007"},
        // A settled row does not move to another customer: its settlement
        // would net another customer's rows. Refused, nothing written.
        {"another customer", {true, false}, std::nullopt, nullptr, nullptr},
        {"the approval and the branch", {false, true}, 6,
         "11|12|113011001|120.0000|T-1A|معدل|RF|TIP-IST|9|0|6|1|000005|55.0000|4",
         "21|113011001|95.0000|T-1A|RF|6|1|000007"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        const QStringList others = rows(QStringLiteral("SELECT * FROM agentmove WHERE sn <> 11 ORDER BY sn")) +
                                   rows(QStringLiteral("SELECT * FROM vendorstatment WHERE sn <> 21 ORDER BY sn"));
        c.officeId = k.office;
        v.officeId = k.office;
        if (!k.customerRow) {
            const QStringList before = rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn")) +
                                       rows(QStringLiteral("SELECT * FROM vendorstatment ORDER BY sn"));
            try {
                inTransaction([&] {
                    const auto own = ledger::RowSelection::ofService(70);
                    return ledger::rewriteCustomerRows(ctx, own, c, k.what) +
                           ledger::rewriteVendorRows(ctx, own, v, k.what);
                });
                ADD_FAILURE() << "a settled row moved to another customer";
            } catch (const vdb::DbError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("لا يمكن نقلها الى عميل اخر قبل الغاء التسوية")))
                    << e.message().toStdString();
            }
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn")) +
                          rows(QStringLiteral("SELECT * FROM vendorstatment ORDER BY sn")),
                      before);
            continue;
        }
        const auto changed = inTransaction([&] {
            const auto own = ledger::RowSelection::ofService(70);
            return ledger::rewriteCustomerRows(ctx, own, c, k.what) + ledger::rewriteVendorRows(ctx, own, v, k.what);
        });
        EXPECT_EQ(changed, 2u);
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, agentid, GenAccno, Debit, Docno, Remarks, Status, routex, tr, "
                                      "rfstatus, GenOfficeID, applyx, compromise, Balance, OpID FROM agentmove "
                                      "WHERE usn = 70")),
                  QStringList{QString::fromUtf8(k.customerRow)});
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, Agentid, Credit, Docno, status, officeid, applied, compromise "
                                      "FROM vendorstatment WHERE usn = 70")),
                  QStringList{QString::fromUtf8(k.vendorRow)});
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove WHERE sn <> 11 ORDER BY sn")) +
                      rows(QStringLiteral("SELECT * FROM vendorstatment WHERE sn <> 21 ORDER BY sn")),
                  others);
    }
    // A foreign credit is stored negative, as the writer stores it.
    ledger::CustomerRow usd = customer("0");
    usd.credit = money("480");
    usd.xcurr = QStringLiteral("USD");
    usd.amount = money("100");
    inTransaction([&] { return ledger::rewriteCustomerRows(ctx, ledger::RowSelection::ofService(71), usd); });
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, amount, xcurr FROM agentmove WHERE sn = 12")),
              QStringList{"480.0000|-100.0000|USD"});
}

// Settlement marks go on the chosen rows only, whichever way they are
// chosen; a selection that names nothing writes nothing.
TEST_F(PostingTest, SettlementMarksTheChosenRowsOnly)
{
    const struct {
        const char* name;
        std::function<ledger::RowSelection()> which;
        const char* settled;  // the customer rows marked, by sn
    } cases[] = {
        // One customer's: a settlement of two customers' rows is refused.
        {"services", [] { return ledger::RowSelection::ofServices({70, 71}); }, "11,12"},
        {"services of one customer", [] { return ledger::RowSelection::ofServices({70, 72}).onlyOf(12); }, "11"},
        {"a document's serial and code",
         [] { return ledger::RowSelection::ofDocument({QString(), 501, 3, March}); }, "11,12"},
        {"a document's serial, code and reference",
         [] { return ledger::RowSelection::ofDocument({QStringLiteral("T-2"), 501, 3, March}); }, "12"},
        {"another code under the same serial",
         [] { return ledger::RowSelection::ofDocument({QString(), 501, 4, March}); }, ""},
        {"rows by their key", [] { return ledger::RowSelection::ofRows({12, 14}); }, "12,14"},
        {"nothing chosen", [] { return ledger::RowSelection::ofServices({}); }, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        exec(QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = NULL"));
        inTransaction([&] { return ledger::settleCustomerRows(ctx, k.which(), QStringLiteral("000042")); });
        EXPECT_EQ(rows(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(sn ORDER BY sn), '') FROM agentmove "
                                      "WHERE applyx = 1 AND compromise = '000042'")),
                  QStringList{QString::fromUtf8(k.settled)});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE applyx = 0 AND compromise IS NOT NULL")),
                  QStringList{"0"});
    }
    // Vendor rows carry their own mark (applied), found by the document's
    // kind (srvstype).
    clear({"agentmove", "vendorstatment"});
    writeThreeServices();
    inTransaction([&] {
        return ledger::settleVendorRows(ctx, ledger::RowSelection::ofDocument({QString(), 502, 5, March}),
                                        QStringLiteral("000043"));
    });
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, applied, compromise FROM vendorstatment WHERE applied = 1 ORDER BY sn")),
              (QStringList{"21|1|000007", "23|1|000043"}));
    // Rows are never chosen by a document number alone, a key of zero, or
    // a customer on the vendor ledger.
    EXPECT_THROW(ledger::RowSelection::ofDocument({QStringLiteral("T-1"), QVariant(), 3, March}), std::invalid_argument);
    EXPECT_THROW(ledger::RowSelection::ofDocument({QStringLiteral("T-1"), 0, 3, March}), std::invalid_argument);
    EXPECT_THROW(ledger::settleCustomerRows(ctx, ledger::RowSelection::ofServices({70, 0}), QStringLiteral("1")),
                 std::invalid_argument);
    EXPECT_THROW(ledger::settleVendorRows(ctx, ledger::RowSelection::ofService(70).onlyOf(12), QStringLiteral("1")),
                 std::invalid_argument);
}

// A move books the chosen rows on another customer; their amounts, keys
// and marks stay, and the former customer and the date only when given.
TEST_F(PostingTest, MoveBooksTheChosenRowsOnAnotherCustomer)
{
    const struct {
        const char* name;
        ledger::CustomerMove to;
        const char* moved;  // sn|agentid|GenAccno|oldagentid|XDate|Debit|applyx|compromise
    } cases[] = {
        {"with the former customer and a date",
         {13, QStringLiteral(" 113011002 "), QStringLiteral("12"), QDate(2025, 4, 1)},
         "12|13|113011002|12|2025-04-01|50.0000|0|NULL"},
        {"the customer only", {13, QStringLiteral("113011002"), QString(), std::nullopt},
         "12|13|113011002|NULL|2025-03-10|50.0000|0|NULL"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        const QStringList others = rows(QStringLiteral("SELECT * FROM agentmove WHERE sn <> 12 ORDER BY sn"));
        const auto moved = inTransaction(
            [&] { return ledger::moveCustomerRows(ctx, ledger::RowSelection::ofService(71), k.to); });
        EXPECT_EQ(moved, 1u);
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, agentid, GenAccno, oldagentid, XDate, Debit, applyx, compromise "
                                      "FROM agentmove WHERE usn = 71")),
                  QStringList{QString::fromUtf8(k.moved)});
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove WHERE sn <> 12 ORDER BY sn")), others);
    }
    // A settled row stays with its customer: its settlement would net
    // another customer's rows.
    const QStringList before = rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn"));
    EXPECT_THROW(inTransaction([&] {
                     return ledger::moveCustomerRows(ctx, ledger::RowSelection::ofService(70),
                                                     {13, QStringLiteral("113011002"), QString(), std::nullopt});
                 }),
                 vdb::DbError);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn")), before);
    EXPECT_THROW(ledger::moveCustomerRows(ctx, ledger::RowSelection::ofService(70), {0, QStringLiteral("113011002")}),
                 std::invalid_argument);
}

// A settlement undone takes its mark off the rows of that settlement
// number only, narrowed to a customer when given; a number that names no
// settlement takes no row. What it takes is a settlement whole: a release
// narrowed to a branch, or to one of its rows, still takes its rows of
// every branch.
TEST_F(PostingTest, ReleaseTakesTheSettlementOffItsOwnRowsOnly)
{
    using ledger::RowSelection;
    const struct {
        const char* name;
        std::function<RowSelection()> which;
        const char* settled;  // the customer rows still settled, by sn
    } cases[] = {
        {"one customer's", [] { return RowSelection::ofSettlement(QStringLiteral("000005")).onlyOf(12); }, "13"},
        {"one customer's in one branch",
         [] { return RowSelection::ofSettlement(QStringLiteral("000005")).onlyOf(12).inBranch(2); }, "13"},
        {"one of its rows, in another branch", [] { return RowSelection::ofRows({12}); }, "13"},
        {"every customer's", [] { return RowSelection::ofSettlement(QStringLiteral("000005")); }, ""},
        {"another number", [] { return RowSelection::ofSettlement(QStringLiteral("000009")).onlyOf(12); },
         "11,12,13"},
        {"no settlement", [] { return RowSelection::ofSettlement(QStringLiteral("0")).onlyOf(12); }, "11,12,13"},
        {"an empty number", [] { return RowSelection::ofSettlement(QString()); }, "11,12,13"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000005' WHERE sn IN (11, 12)"));
        // One settlement over two customers, as an older database may hold
        // it (the ledger's triggers refuse to give another customer's row
        // the number now): the row written with it.
        exec(QStringLiteral("DELETE FROM agentmove WHERE sn = 13"));
        exec(QStringLiteral(
            "INSERT INTO agentmove (sn, agentid, GenAccno, XDate, Docno, Debit, Credit, amount, xcurr, xrate, Remarks, "
            "Status, paxname, srvcode, usn, seqsn, applyx, compromise, rfstatus, GenOfficeID, OpID, Balance, tr) VALUES "
            "(13, 13, '113011002', '2025-03-11', 'T-3', 70, 0, 70, 'LYD', 1, 'r3', 'NW', 'OMAR', 5, 72, 502, 1, "
            "'000005', 0, 2, 4, 0, 0)"));
        exec(QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = '0' WHERE sn = 14"));
        exec(QStringLiteral("UPDATE agentmove SET GenOfficeID = 3 WHERE sn = 12"));
        const QString others = QStringLiteral("SELECT sn, agentid, Debit, Credit, Remarks, Status, GenOfficeID "
                                              "FROM agentmove ORDER BY sn");
        const QStringList before = rows(others);
        inTransaction([&] { return ledger::releaseCustomerRows(ctx, k.which()); });
        EXPECT_EQ(rows(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(sn ORDER BY sn), '') FROM agentmove "
                                      "WHERE applyx = 1 AND compromise = '000005'")),
                  QStringList{QString::fromUtf8(k.settled)});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE (applyx = 0) <> (compromise = '0')")),
                  QStringList{"0"});
        EXPECT_EQ(rows(others), before);
    }
    // The vendor rows of the number; a customer of their own they have not.
    const auto released = inTransaction(
        [&] { return ledger::releaseVendorRows(ctx, RowSelection::ofSettlement(QStringLiteral("000007"))); });
    EXPECT_EQ(released, 1u);
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, applied, compromise FROM vendorstatment WHERE sn = 21")),
              QStringList{"21|0|0"});
    EXPECT_THROW(ledger::releaseVendorRows(ctx, RowSelection::ofSettlement(QStringLiteral("000007")).onlyOf(12)),
                 std::invalid_argument);
}

// A removal deletes the chosen rows of its ledger and no other.
TEST_F(PostingTest, RemoveDeletesTheChosenRowsOnly)
{
    using ledger::RowSelection;
    const struct {
        const char* name;
        std::function<quint64()> remove;
        const char* customers;  // the agentmove rows left, by sn
        const char* vendors;    // the vendorstatment rows left, by sn
    } cases[] = {
        {"a service's customer row", [] { return ledger::removeCustomerRows(ctx, RowSelection::ofService(70)); },
         "12,13,14", "21,22,23,24"},
        {"a service's vendor row", [] { return ledger::removeVendorRows(ctx, RowSelection::ofService(72)); },
         "11,12,13,14", "21,22,24"},
        {"rows by their key", [] { return ledger::removeCustomerRows(ctx, RowSelection::ofRows({14, 12})); },
         "11,13", "21,22,23,24"},
        {"nothing chosen", [] { return ledger::removeCustomerRows(ctx, RowSelection::ofRows({})); }, "11,12,13,14",
         "21,22,23,24"},
        {"no settlement", [] { return ledger::removeVendorRows(ctx, RowSelection::ofSettlement(QStringLiteral("0"))); },
         "11,12,13,14", "21,22,23,24"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        // Rows that carry a mark are refused; the choice is what is tested.
        releaseMarks();
        const quint64 removed = inTransaction([&] { return k.remove(); });
        EXPECT_EQ(removed, quint64(4 + 4 - QString::fromUtf8(k.customers).split(QLatin1Char(',')).size() -
                                   QString::fromUtf8(k.vendors).split(QLatin1Char(',')).size()));
        EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(sn ORDER BY sn) FROM agentmove")),
                  QStringList{QString::fromUtf8(k.customers)});
        EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(sn ORDER BY sn) FROM vendorstatment")),
                  QStringList{QString::fromUtf8(k.vendors)});
    }
    EXPECT_THROW(ledger::removeCustomerRows(ctx, RowSelection::ofRows({0})), std::invalid_argument);
}

// A change writes the columns it names on the chosen rows and nothing
// else; a change the layer does not let through writes nothing at all.
TEST_F(PostingTest, ChangeWritesOnlyTheNamedColumnsOfTheChosenRows)
{
    using ledger::CustomerChange;
    using ledger::CustomerColumn;
    using ledger::RowSelection;
    const QString shown = QStringLiteral("SELECT sn, Credit, rfstatus, rfcomm, extracomm, Remarks, oldagentid, applyx, "
                                         "compromise FROM agentmove");
    const struct {
        const char* name;
        std::function<RowSelection()> which;
        std::function<CustomerChange()> change;
        QStringList changed;  // the rows changed, as `shown` reads them; the others stay
    } cases[] = {
        {"a refund approved: its credit less the fee in both currencies, the fee kept",
         [] { return RowSelection::ofRows({14}); },
         [] {
             return CustomerChange()
                 .set(CustomerColumn::RefundStatus, 1)
                 .add(CustomerColumn::Credit, -money("5"))
                 .add(CustomerColumn::ForeignCredit, -money("5"))
                 .add(CustomerColumn::Amount, money("5"))
                 .set(CustomerColumn::RefundCommission, money("5"));
         },
         {"14|25.0000|1|5.0000|0.0000|old|NULL|0|NULL"}},
        // The settlement's only row taken off it, both marks together: the
        // guard lets it through (a settlement of no row nets to zero).
        {"notes typed in and a settlement's marks taken off",
         [] { return RowSelection::ofRows({11}); },
         [] {
             return CustomerChange()
                 .set(CustomerColumn::Remarks, QStringLiteral("دفع نقدا"))
                 .set(CustomerColumn::FormerCustomer, QStringLiteral("77"))
                 .set(CustomerColumn::Settled, 0)
                 .set(CustomerColumn::Settlement, QString());
         },
         {"11|0.0000|1|0.0000|0.0000|دفع نقدا|77|0|"}},
        {"a document's rows",
         [] { return RowSelection::ofDocument({QString(), 501, 3, March}); },
         [] { return CustomerChange().set(CustomerColumn::Remarks, QStringLiteral("م")); },
         {"11|0.0000|1|0.0000|0.0000|م|NULL|1|000005", "12|0.0000|0|0.0000|0.0000|م|NULL|0|NULL"}},
        {"an open row's refund commission",
         [] { return RowSelection::ofRows({13}); },
         [] { return CustomerChange().set(CustomerColumn::ExtraCommission, money("-7.5")); },
         {"13|0.0000|0|0.0000|-7.5000|r3|NULL|0|NULL"}},
        {"no such row", [] { return RowSelection::ofRows({99}); },
         [] { return CustomerChange().set(CustomerColumn::Settled, 0); }, {}},
        {"nothing chosen", [] { return RowSelection::ofRows({}); },
         [] { return CustomerChange().set(CustomerColumn::Settled, 0); }, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        const QStringList before = rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn"));
        const auto changed = inTransaction([&] { return ledger::changeCustomerRows(ctx, k.which(), k.change()); });
        EXPECT_EQ(changed, quint64(k.changed.size()));
        QStringList keys;
        for (const QString& r : k.changed)
            keys << r.section(QLatin1Char('|'), 0, 0);
        if (!keys.isEmpty()) {
            EXPECT_EQ(rows(shown + QStringLiteral(" WHERE sn IN (%1) ORDER BY sn").arg(keys.join(QLatin1Char(',')))),
                      k.changed);
        }
        QStringList unchanged;
        for (const QString& r : before)
            if (!keys.contains(r.section(QLatin1Char('|'), 0, 0)))
                unchanged << r;
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove WHERE sn NOT IN (%1) ORDER BY sn")
                           .arg(keys.isEmpty() ? QStringLiteral("0") : keys.join(QLatin1Char(',')))),
                  unchanged);
    }

    // Refused before anything is sent.
    const struct {
        const char* name;
        std::function<RowSelection()> which;
        std::function<CustomerChange()> change;
    } refused[] = {
        {"a column named twice", [] { return RowSelection::ofRows({11}); },
         [] { return CustomerChange().set(CustomerColumn::Settled, 0).set(CustomerColumn::Settled, 1); }},
        {"money in a mark", [] { return RowSelection::ofRows({11}); },
         [] { return CustomerChange().set(CustomerColumn::Settled, money("1")); }},
        {"text in money", [] { return RowSelection::ofRows({11}); },
         [] { return CustomerChange().set(CustomerColumn::Credit, QStringLiteral("1")); }},
        {"a text moved by an amount", [] { return RowSelection::ofRows({11}); },
         [] { return CustomerChange().add(CustomerColumn::Remarks, money("1")); }},
        {"a mark that is not 0 or 1", [] { return RowSelection::ofRows({11}); },
         [] { return CustomerChange().set(CustomerColumn::RefundStatus, 2); }},
        {"a column the layer does not know", [] { return RowSelection::ofRows({11}); },
         [] { return CustomerChange().set(static_cast<CustomerColumn>(99), money("1")); }},
        {"a key that is no row's", [] { return RowSelection::ofRows({11, 0}); },
         [] { return CustomerChange().set(CustomerColumn::Settled, 0); }},
        // A row is one movement in two currencies.
        {"the local credit moved alone", [] { return RowSelection::ofRows({14}); },
         [] { return CustomerChange().add(CustomerColumn::Credit, -money("5")); }},
        {"the local credit moved without the amount", [] { return RowSelection::ofRows({14}); },
         [] {
             return CustomerChange()
                 .add(CustomerColumn::Credit, -money("5"))
                 .add(CustomerColumn::ForeignCredit, -money("5"));
         }},
        {"the own-currency credit and the amount by different quantities", [] { return RowSelection::ofRows({14}); },
         [] {
             return CustomerChange()
                 .add(CustomerColumn::Credit, -money("5"))
                 .add(CustomerColumn::ForeignCredit, -money("5"))
                 .add(CustomerColumn::Amount, money("4"));
         }},
    };
    clear({"agentmove", "vendorstatment"});
    writeThreeServices();
    const QStringList before = rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn"));
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(inTransaction([&] { return ledger::changeCustomerRows(ctx, k.which(), k.change()); }),
                     std::invalid_argument);
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove ORDER BY sn")), before);
    }
}

// A void zeroes the rows written before operation serials by their own
// key, with the void's marks; a row that carries a serial is its
// document's and is not zeroed through that back door. A mark left out
// leaves its column as it was; the journal lines take the void's remark
// and note.
TEST_F(PostingTest, VoidZeroesRowsWithoutASerialByTheirOwnKey)
{
    writeThreeServices();
    // Rows that carry a mark are refused; the choice is what is tested.
    releaseMarks();
    inTransaction([&] {
        Posting p(ctx, {QStringLiteral("RC-4"), QVariant(), 4, QDate(2020, 1, 5)});
        p.add(line(Side::Debit, "411011001", "30", "قبض"));
        p.add(line(Side::Credit, "113011001", "30", "قبض"));
        return p.write(EntryKey::of(8, QDate(2020, 1, 5)));
    });
    const ledger::VoidMarks receipt{std::nullopt, QStringLiteral("VO"), QStringLiteral("قيد ايصال قبض ملغي رقم 4"),
                                    QStringLiteral("Void Receipt"), QStringLiteral("VOID RECEIPT")};
    const int lines = inTransaction([&] {
        return ledger::voidDocument(ctx, {QStringLiteral("RC-4"), QVariant(), 4, QDate(2020, 1, 5)},
                                    EntryKey::of(8, QDate(2020, 1, 5)), receipt, {{14, 11}, {24}});
    });
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen, daeen, description, moredesc FROM details ORDER BY sn")),
              (QStringList{"0.0000|0.0000|قيد ايصال قبض ملغي رقم 4|Void Receipt",
                           "0.0000|0.0000|قيد ايصال قبض ملغي رقم 4|Void Receipt"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, Debit, Credit, amount, Remarks, Status, paxname FROM agentmove "
                                  "WHERE sn IN (11, 14) ORDER BY sn")),
              (QStringList{"11|100.0000|0.0000|100.0000|r1|NW|ALI", "14|0.0000|0.0000|0.0000|old|VO|VOID RECEIPT"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, amount, Description, status FROM vendorstatment WHERE sn = 24")),
              QStringList{"0.0000|0.0000|old|VO"});

    // Standalone, with every mark.
    const int zeroed = inTransaction([&] {
        return ledger::voidUnserialRows(ctx, {{12}, {24, 21}}, {QStringLiteral("VOID"), QStringLiteral("VD")});
    });
    EXPECT_EQ(zeroed, 1);  // rows 12 and 21 carry a serial
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, Credit, Description, status FROM vendorstatment WHERE sn IN (21, 24) "
                                  "ORDER BY sn")),
              (QStringList{"21|90.0000|ALI|NW", "24|0.0000|VOID|VD"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Remarks FROM agentmove WHERE sn = 12")), QStringList{"50.0000|r2"});
}

// A document whose void marks its vendor rows otherwise than its customer
// rows: each ledger takes its own marks, on the rows of its serial and on
// its rows older than serials alike; a vendor mark left out keeps the
// column even where the customer rows take one.
TEST_F(PostingTest, VoidGivesEachLedgerItsOwnMarks)
{
    struct Case {
        const char* name;
        ledger::VoidMarks marks;
        QStringList customers;  // sn, Debit, Credit, Remarks, Status, paxname of rows 13 and 14
        QStringList vendors;    // sn, Credit, Description, status of rows 23 and 24
    };
    const Case cases[] = {
        {"customer remark and status, vendor remark only",
         {QStringLiteral("VOID"), QStringLiteral("VO"), {}, {}, {}, ledger::LedgerMarks{QStringLiteral("VOID"), {}}},
         {"13|0.0000|0.0000|VOID|VO|OMAR", "14|0.0000|0.0000|VOID|VO|PAY"},
         {"23|0.0000|VOID|NW", "24|0.0000|VOID|NW"}},
        {"customer status and passenger, vendor remark and status",
         {std::nullopt, QStringLiteral("VO"), {}, {}, QStringLiteral("VOID RECEIPT"),
          ledger::LedgerMarks{QStringLiteral("Void receipt"), QStringLiteral("VD")}},
         {"13|0.0000|0.0000|r3|VO|VOID RECEIPT", "14|0.0000|0.0000|old|VO|VOID RECEIPT"},
         {"23|0.0000|Void receipt|VD", "24|0.0000|Void receipt|VD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear({"agentmove", "vendorstatment"});
        writeThreeServices();
        inTransaction([&] {
            return ledger::voidDocument(ctx, {QString(), 502, 5, QDate(2025, 3, 11)}, EntryKey{}, c.marks,
                                        {{14}, {24}});
        });
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, Debit, Credit, Remarks, Status, paxname FROM agentmove "
                                      "WHERE sn IN (13, 14) ORDER BY sn")),
                  c.customers);
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, Credit, Description, status FROM vendorstatment "
                                      "WHERE sn IN (23, 24) ORDER BY sn")),
                  c.vendors);
        // The other documents' rows keep theirs.
        EXPECT_EQ(rows(QStringLiteral("SELECT SUM(Debit), GROUP_CONCAT(Status) FROM agentmove WHERE sn IN (11, 12)")),
                  QStringList{"150.0000|NW,NW"});
        EXPECT_EQ(rows(QStringLiteral("SELECT SUM(Credit), GROUP_CONCAT(Description ORDER BY sn) FROM vendorstatment "
                                      "WHERE sn IN (21, 22)")),
                  QStringList{"135.0000|ALI,SARA"});
    }
}

// A failure part-way (here before the customer rows) leaves nothing of the
// posting behind.
TEST_F(PostingTest, AFailureBeforeALedgerTableLeavesNothing)
{
    core::ScopedFaultHook hook([](const QString& step) {
        if (step == QLatin1String("agentmove"))
            throw vdb::DbError(0, QStringLiteral("HY000"), QStringLiteral("broken"));
    });
    EXPECT_THROW(inTransaction([&] {
                     Posting p(ctx, key());
                     sale(p);
                     p.add(customer("100"));
                     return p.write(EntryKey::of(1, March));
                 }),
                 vdb::DbError);
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM details")).isEmpty());
}

// Ledger rows of a manual entry ("5 / 03 / 2025", status GL, code 19) beside
// rows that share only part of its key, and the opening rows (code 22) of
// two customers and two vendors in two currencies.
void PostingTest::writeEntryAndOpeningRows()
{
    exec(QStringLiteral(
        "INSERT INTO agentmove (sn, agentid, GenAccno, XDate, Docno, Debit, Credit, amount, xcurr, xrate, Status, "
        "srvcode, seqsn) VALUES "
        "(31, 12, '113011001', '2025-03-10', '5 / 03 / 2025', 40, 0, 40, 'LYD', 1, 'GL', 19, 0), "
        "(32, 12, '113011001', '2025-03-10', '5 / 03 / 2025', 40, 0, 40, 'LYD', 1, 'NW', 19, 0), "
        "(33, 12, '113011001', '2025-03-10', '5 / 03 / 2025', 40, 0, 40, 'LYD', 1, 'GL', 3, 0), "
        "(34, 12, '113011001', '2025-03-10', '15 / 03 / 2025', 40, 0, 40, 'LYD', 1, 'GL', 19, 0), "
        "(35, 12, '113011001', '2025-01-01', '113011001', 60, 60, 60, 'LYD', 1, '', 22, 900), "
        "(36, 12, '113011001', '2025-01-01', '113011001', 70, 70, 10, 'USD', 7, '', 22, 901), "
        "(37, 13, '113011002', '2025-01-01', '113011002', 80, 80, 80, 'LYD', 1, '', 22, 902)"));
    exec(QStringLiteral(
        "INSERT INTO vendorstatment (sn, vendorid, Agentid, srvstype, XDate, Docno, status, Debit, Credit, amount, "
        "xcurr, xrate, seqsn) VALUES "
        "(41, 211011001, 0, 19, '2025-03-10', '5 / 03 / 2025', 'GL', 0, 40, 40, 'LYD', 1, 0), "
        "(42, 211011001, 0, 3, '2025-03-10', '5 / 03 / 2025', 'GL', 0, 40, 40, 'LYD', 1, 0), "
        "(43, 211011001, 0, 19, '2025-03-10', '5 / 03 / 2025', 'NW', 0, 40, 40, 'LYD', 1, 0), "
        "(44, 211011001, 211011001, 22, '2025-01-01', '7', 'NW', 50, 50, 50, 'LYD', 1, 903), "
        "(45, 211011001, 211011001, 22, '2025-01-01', '7', 'NW', 35, 35, 5, 'USD', 7, 904), "
        "(46, 211011002, 211011002, 22, '2025-01-01', '8', 'NW', 20, 20, 20, 'LYD', 1, 905)"));
}

QString PostingTest::leftIn(const char* table)
{
    return rows(QStringLiteral("SELECT GROUP_CONCAT(sn ORDER BY sn) FROM %1").arg(QLatin1String(table)))
        .value(0);
}

// A manual entry's ledger rows go by its reference and status (its customer
// rows by its code too, as the entry wrote them), a party's opening by the
// party, the opening code and the currency; a selection without its key is
// refused before anything is sent.
TEST_F(PostingTest, RemoveTakesAnEntrysRowsByItsReferenceAndAnOpeningByItsParty)
{
    using ledger::RowSelection;
    const struct {
        const char* name;
        std::function<quint64()> remove;
        const char* customers;  // the agentmove rows left
        const char* vendors;    // the vendorstatment rows left
    } cases[] = {
        {"a manual entry's rows",
         [] {
             const auto rows = RowSelection::ofReference(QStringLiteral("5 / 03 / 2025"), QStringLiteral("GL"));
             return ledger::removeVendorRows(ctx, rows) + ledger::removeCustomerRows(ctx, rows.writtenBy(19));
         },
         "32,33,34,35,36,37", "43,44,45,46"},
        {"a reference no row carries",
         [] {
             return ledger::removeCustomerRows(
                 ctx, RowSelection::ofReference(QStringLiteral("9 / 03 / 2025"), QStringLiteral("GL")));
         },
         "31,32,33,34,35,36,37", "41,42,43,44,45,46"},
        {"a customer's opening in one currency",
         [] { return ledger::removeCustomerRows(ctx, RowSelection::ofParty(12, 22, QStringLiteral("LYD"))); },
         "31,32,33,34,36,37", "41,42,43,44,45,46"},
        {"a vendor's opening in one currency",
         [] { return ledger::removeVendorRows(ctx, RowSelection::ofParty(211011001, 22, QStringLiteral("USD"))); },
         "31,32,33,34,35,36,37", "41,42,43,44,46"},
        {"a party without an opening in the currency",
         [] { return ledger::removeCustomerRows(ctx, RowSelection::ofParty(13, 22, QStringLiteral("USD"))); },
         "31,32,33,34,35,36,37", "41,42,43,44,45,46"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"agentmove", "vendorstatment"});
        writeEntryAndOpeningRows();
        const quint64 removed = inTransaction([&] { return k.remove(); });
        EXPECT_EQ(removed, quint64(7 + 6 - QString::fromUtf8(k.customers).split(QLatin1Char(',')).size() -
                                   QString::fromUtf8(k.vendors).split(QLatin1Char(',')).size()));
        EXPECT_EQ(leftIn("agentmove"), QString::fromUtf8(k.customers));
        EXPECT_EQ(leftIn("vendorstatment"), QString::fromUtf8(k.vendors));
    }

    clear({"agentmove", "vendorstatment"});
    writeEntryAndOpeningRows();
    RowSelection byHand;  // a reference selection built without its key
    byHand.by = RowSelection::By::Reference;
    byHand.status = QStringLiteral("GL");
    const struct {
        const char* name;
        std::function<void()> remove;
    } refused[] = {
        {"no reference",
         [] { ledger::removeVendorRows(ctx, RowSelection::ofReference(QStringLiteral("  "), QStringLiteral("GL"))); }},
        {"no status",
         [] { ledger::removeVendorRows(ctx, RowSelection::ofReference(QStringLiteral("5 / 03 / 2025"), QString())); }},
        {"a reference selection without its reference", [&] { ledger::removeCustomerRows(ctx, byHand); }},
        {"no party", [] { ledger::removeCustomerRows(ctx, RowSelection::ofParty(0, 22, QStringLiteral("LYD"))); }},
        {"no currency", [] { ledger::removeVendorRows(ctx, RowSelection::ofParty(211011001, 22, QString())); }},
        {"a vendor's rows narrowed to a customer",
         [] {
             ledger::removeVendorRows(ctx, RowSelection::ofParty(211011001, 22, QStringLiteral("LYD")).onlyOf(12));
         }},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(inTransaction(k.remove), std::invalid_argument);
        EXPECT_EQ(leftIn("agentmove"), QStringLiteral("31,32,33,34,35,36,37"));
        EXPECT_EQ(leftIn("vendorstatment"), QStringLiteral("41,42,43,44,45,46"));
    }
}

// Journal lines of two entries of March, one of April with the same
// number, and an opening's lines written before and after serials.
void PostingTest::writeLines()
{
    exec(QStringLiteral(
        "INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, srvcode, docno, seqsn, reconcil, "
        "tag1x) VALUES "
        "(1, 5, '03', '2025', '2025-03-10', '113011001', 40, 0, NULL, '', NULL, 0, 0), "
        "(2, 5, '03', '2025', '2025-03-10', '411011001', 0, 40, NULL, '', NULL, 1, 4), "
        "(3, 5, '04', '2025', '2025-04-10', '113011001', 0, 0, NULL, '', NULL, 0, 0), "
        "(4, 6, '03', '2025', '2025-01-01', '113011001', 60, 0, 22, '113011001', NULL, 0, 0), "
        "(5, 6, '03', '2025', '2025-01-01', '411011002', 0, 60, 22, '113011001', 0, 1, 2), "
        "(6, 6, '03', '2025', '2025-01-01', '113011002', 70, 0, 22, '113011002', NULL, 0, 0), "
        "(7, 6, '03', '2025', '2025-01-01', '411011002', 0, 70, 22, '113011001', 77, 0, 0)"));
}

QStringList PostingTest::lineMarks()
{
    return rows(QStringLiteral("SELECT sn, reconcil, tag1x, IFNULL(seqsn, 'NULL') FROM details ORDER BY sn"));
}

// A manual entry's lines go by its number, month and year only; lines by
// their own key. A key that names no entry or no line writes nothing.
TEST_F(PostingTest, RemoveTakesJournalLinesByTheirEntryOrTheirOwnKey)
{
    using ledger::LineSelection;
    const struct {
        const char* name;
        std::function<LineSelection()> which;
        const char* left;
    } cases[] = {
        {"an entry", [] { return LineSelection::ofEntry(EntryKey::of(5, March)); }, "3,4,5,6,7"},
        {"lines by their key", [] { return LineSelection::ofLines({7, 3}); }, "1,2,4,5,6"},
        {"an entry with no line", [] { return LineSelection::ofEntry(EntryKey::of(9, March)); }, "1,2,3,4,5,6,7"},
        {"nothing chosen", [] { return LineSelection::ofLines({}); }, "1,2,3,4,5,6,7"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"details"});
        writeLines();
        const quint64 removed = inTransaction([&] { return ledger::removeJournalLines(ctx, k.which()); });
        EXPECT_EQ(removed, quint64(7 - QString::fromUtf8(k.left).split(QLatin1Char(',')).size()));
        EXPECT_EQ(leftIn("details"), QString::fromUtf8(k.left));
    }
    clear({"details"});
    writeLines();
    EXPECT_THROW(LineSelection::ofEntry(EntryKey{5, QStringLiteral("03"), QString()}), std::invalid_argument);
    EXPECT_THROW(LineSelection::ofEntry(EntryKey{0, QStringLiteral("03"), QStringLiteral("2025")}),
                 std::invalid_argument);
    LineSelection byHand;  // an entry selection built without its key
    byHand.by = LineSelection::By::Entry;
    EXPECT_THROW(inTransaction([&] { return ledger::removeJournalLines(ctx, byHand); }), std::invalid_argument);
    EXPECT_THROW(inTransaction([&] { return ledger::removeJournalLines(ctx, LineSelection::ofLines({2, 0})); }),
                 std::invalid_argument);
    EXPECT_EQ(leftIn("details"), QStringLiteral("1,2,3,4,5,6,7"));
}

// The reconciliation marks: a turned mark is computed from the stored one,
// a tag goes with a mark and leaves with an unmark, an unmark may be
// limited to ticked lines; a change the layer does not let through writes
// nothing at all.
TEST_F(PostingTest, MarkChangeWritesOnlyTheReconciliationOfTheChosenLines)
{
    using ledger::JournalChange;
    using ledger::JournalColumn;
    using ledger::LineSelection;
    const QStringList before = {"1|0|0|NULL", "2|1|4|NULL", "3|0|0|NULL", "4|0|0|NULL",
                                "5|1|2|0",    "6|0|0|NULL", "7|0|0|77"};
    const struct {
        const char* name;
        std::function<LineSelection()> which;
        std::function<JournalChange()> change;
        quint64 changed;
        QStringList after;  // the lines changed; the others stay as `before`
    } cases[] = {
        {"turned: its tag stays",
         [] { return LineSelection::ofLines({1, 2}); },
         [] { return JournalChange().toggle(JournalColumn::Reconciled); }, 2, {"1|1|0|NULL", "2|0|4|NULL"}},
        {"turned with a tag: the marked line takes it, the unmarked loses its own",
         [] { return LineSelection::ofLines({1, 2}); },
         [] { return JournalChange().set(JournalColumn::Tag, 7).toggle(JournalColumn::Reconciled); }, 2,
         {"1|1|7|NULL", "2|0|0|NULL"}},
        {"unmarked, ticked lines only",
         [] { return LineSelection::ofLines({1, 2, 5}).reconciled(); },
         [] { return JournalChange().set(JournalColumn::Tag, 0).set(JournalColumn::Reconciled, 0); }, 2,
         {"2|0|0|NULL", "5|0|0|0"}},
        {"no such line", [] { return LineSelection::ofLine(99); },
         [] { return JournalChange().toggle(JournalColumn::Reconciled); }, 0, {}},
        {"nothing chosen", [] { return LineSelection::ofLines({}); },
         [] { return JournalChange().toggle(JournalColumn::Reconciled); }, 0, {}},
        {"nothing to change", [] { return LineSelection::ofLine(1); }, [] { return JournalChange(); }, 0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"details"});
        writeLines();
        EXPECT_EQ(inTransaction([&] { return ledger::changeJournalLines(ctx, k.which(), k.change()); }), k.changed);
        QStringList expected = before;
        for (const QString& line : k.after)
            for (QString& b : expected)
                if (b.section(QLatin1Char('|'), 0, 0) == line.section(QLatin1Char('|'), 0, 0))
                    b = line;
        EXPECT_EQ(lineMarks(), expected);
    }

    const struct {
        const char* name;
        std::function<LineSelection()> which;
        std::function<JournalChange()> change;
    } refused[] = {
        {"a column named twice", [] { return LineSelection::ofLine(1); },
         [] { return JournalChange().toggle(JournalColumn::Reconciled).set(JournalColumn::Reconciled, 1); }},
        {"a tag turned over", [] { return LineSelection::ofLine(1); },
         [] { return JournalChange().toggle(JournalColumn::Tag); }},
        {"a mark that is not 0 or 1", [] { return LineSelection::ofLine(1); },
         [] { return JournalChange().set(JournalColumn::Reconciled, 2); }},
        {"a tag past the last", [] { return LineSelection::ofLine(1); },
         [] { return JournalChange().set(JournalColumn::Tag, 13); }},
        {"a tag below none", [] { return LineSelection::ofLine(1); },
         [] { return JournalChange().set(JournalColumn::Tag, -1); }},
        {"a column the layer does not know", [] { return LineSelection::ofLine(1); },
         [] { return JournalChange().set(static_cast<JournalColumn>(9), 0); }},
        {"a key that is no line's", [] { return LineSelection::ofLines({1, 0}); },
         [] { return JournalChange().toggle(JournalColumn::Reconciled); }},
    };
    clear({"details"});
    writeLines();
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(inTransaction([&] { return ledger::changeJournalLines(ctx, k.which(), k.change()); }),
                     std::invalid_argument);
        EXPECT_EQ(lineMarks(), before);
    }
}

// An opening's lines written before serials take its serial, those of its
// entry only and only those without one; a key that could name another
// document's lines is refused.
TEST_F(PostingTest, OlderLinesTakeTheirDocumentsSerial)
{
    writeLines();
    const EntryKey entry{6, QStringLiteral("03"), QStringLiteral("2025")};
    const DocumentKey opening{QStringLiteral("113011001"), 950, 22, QDate(2025, 1, 1)};
    EXPECT_EQ(inTransaction([&] { return ledger::giveSerialToOlderLines(ctx, opening, entry); }), quint64(2));
    EXPECT_EQ(lineMarks(), (QStringList{"1|0|0|NULL", "2|1|4|NULL", "3|0|0|NULL", "4|0|0|950", "5|1|2|950",
                                        "6|0|0|NULL", "7|0|0|77"}));

    clear({"details"});
    writeLines();
    const QStringList before = lineMarks();
    const struct {
        const char* name;
        DocumentKey key;
        EntryKey entry;
    } refused[] = {
        {"no serial", {QStringLiteral("113011001"), QVariant(), 22, QDate()}, entry},
        {"no code", {QStringLiteral("113011001"), 950, QVariant(), QDate()}, entry},
        {"no document number", {QStringLiteral(" "), 950, 22, QDate()}, entry},
        {"no entry", opening, EntryKey{}},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(inTransaction([&] { return ledger::giveSerialToOlderLines(ctx, k.key, k.entry); }),
                     std::invalid_argument);
        EXPECT_EQ(lineMarks(), before);
    }
}

// The insert builder: one column list, rows that must agree with it.
TEST_F(PostingTest, InsertBuilderNamesEachColumnOnceAndRefusesRowsThatDisagree)
{
    vdb::Insert ins(QStringLiteral("details"));
    ins.set(QStringLiteral("AccNo"), QStringLiteral("1")).set(QStringLiteral("madeen"), 2);
    ins.row().set(QStringLiteral("AccNo"), QStringLiteral("3")).set(QStringLiteral("madeen"), 4);
    EXPECT_EQ(ins.sql(), QStringLiteral("INSERT INTO details (AccNo, madeen) VALUES (:v0, :v1), (:v2, :v3)"));
    EXPECT_EQ(ins.rows(), 2);
    vdb::Insert bad(QStringLiteral("details"));
    bad.set(QStringLiteral("AccNo"), 1);
    bad.row();
    EXPECT_THROW(bad.set(QStringLiteral("madeen"), 1), std::logic_error);
    EXPECT_THROW(vdb::Insert(QStringLiteral("details; DROP TABLE x")), std::invalid_argument);
    vdb::Insert col(QStringLiteral("details"));
    EXPECT_THROW(col.set(QStringLiteral("a b"), 1), std::invalid_argument);
}

} // namespace
