// The per-airline sales figures without a window, over a small register of
// tickets (sales, a refund with its penalty and CP amount, a void, two
// exchanges; electronic "2..." and paper "4..." documents, external and
// internal; three staff signs): the details' lines of a sale and a refund,
// the kind, refund and staff filters, the summary's issued, refund,
// exchange and void figures, the three printed variants, the tax analysis,
// the refusals, and one audit row per display.
#include "reports/core/AirlineSales.h"
#include "reports/core/TicketFilters.h"

#include "shell/core/AmountText.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/Printing.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace reports;
using money::Amount;

namespace {

// Expected figures are written as decimal text and compared as Amount values, so a test states the
// exact figure and no floating-point rounding enters the comparison.
Amount a(const char* text) { return Amount::fromDecimalText(QString::fromLatin1(text)); }

// Both days belong to the period: a ticket dated 1 March and one dated 31 March are listed, one
// dated 1 April is not.
const QDate kMarch1(2025, 3, 1), kMarch31(2025, 3, 31);
const QString kVendor = QStringLiteral("2101005");

// One ticket of the register: its service row, tax row and segment row.
struct Ticket {
    // The defaults describe a plain sale that the default requests below pick up, so a test names
    // only the fields that matter to it. Designated initializers must follow declaration order, so
    // moving a field here breaks the calls that name several. Changing a default shifts expected
    // figures as well: a void added without a fare still brings 100 into the issued fares.
    const char* status = "NW";
    const char* docno = "2000000001";
    const char* fare = "100";
    const char* penalty = "0";
    // Entered as a positive amount whatever the status; the reports decide its sign and the row it
    // lands in.
    const char* cp = "0";
    const char* wv = "0";
    const char* yr = "0";
    const char* yq = "0";
    const char* ly = "0";
    const char* xt = "0";
    // Works as a percentage of the fare without the penalty, given the discount type 1 that add()
    // writes: 7 on a fare of 1000 gives a commission of 70, and 7 on 100 with a penalty of 10
    // gives 7, not 7.70.
    const char* vdiscount = "7";
    const char* sign = "AH";
    // Splits the paper documents: with a number beginning with 4, 0 is listed as external and 1 as
    // internal.
    int tktype = 0;
    const char* date = "2025-03-10";
    const char* vendor = "2101005";
    const char* currency = "LYD";
    const char* carrier = "148";
};

class AirlineSalesTest : public ::testing::Test {
protected:
    // Database, connection and context are made once and shared by the tests of this fixture. The
    // order matters: the connection is configured with the database's name, and the context is
    // built on the connection.
    static void SetUpTestSuite()
    {
        // The staff signs live in the operators' tables: one database holds both.
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("als"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx = vtest::coreContext(*company);
        ctx.operatorsConnection = company;
    }
    static void TearDownTestSuite()
    {
        // Taken down in reverse: the context holds a pointer to the connection, so it is emptied
        // before the connection is deleted, and the connection goes before the database it is open
        // on.
        ctx = {};
        delete company;
        company = nullptr;
        delete db;
        db = nullptr;
    }
    // The tests compare complete lists, counts and audit tables, so rows left by an earlier test
    // would upset them.
    void SetUp() override { db->reset(); }

    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql, QStringLiteral("NULL")); }
    static QStringList audit()
    {
        // The columns come back joined by "|", which is the form of the expected audit strings;
        // ordering by sn keeps the rows in the order they were written.
        return rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn"));
    }

    // Writes the three rows of a ticket. The service row must go first, because the other two find
    // their key through MAX(sn), the row just inserted; another insert into foreigntrans in
    // between would tie them to the wrong ticket.
    static void add(const Ticket& t)
    {
        // The sign is the one value here whose quotes are doubled, since a test uses the sign O'.
        // The other texts go in as they are and must hold no quote. The multi-argument arg() fills
        // the places in one pass, so a percent sign inside a value is not taken for a place
        // marker.
        exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, docno, status, Paxname, paxage, usersign, "
                            "vdiscount, vdiscountype, carrier, xcurr) VALUES ('%1', '%2', '%3', '%4', 'DOE/J', "
                            "'ADT', %5, %6, 1, '%7', '%8')")
                 .arg(QLatin1String(t.date), QLatin1String(t.vendor), QLatin1String(t.docno),
                      QLatin1String(t.status),
                      QLatin1Char('\'') + QString::fromUtf8(t.sign).replace(QLatin1Char('\''), QStringLiteral("''")) +
                          QLatin1Char('\''),
                      QLatin1String(t.vdiscount),
                      QLatin1String(t.carrier), QLatin1String(t.currency)));
        // The amounts are put in without quotes, so the Ticket fields must hold plain numeric
        // text; an empty string would break the statement.
        exec(QStringLiteral("INSERT INTO foretax (usn, fare, penalty, cp, wv, yr, yq, libya, xt) "
                            "SELECT MAX(sn), %1, %2, %3, %4, %5, %6, %7, %8 FROM foreigntrans")
                 .arg(QLatin1String(t.fare), QLatin1String(t.penalty), QLatin1String(t.cp), QLatin1String(t.wv),
                      QLatin1String(t.yr), QLatin1String(t.yq), QLatin1String(t.ly), QLatin1String(t.xt)));
        // Two stops are filled and the rest left empty, which gives the route "TIPIST" expected of
        // the details' lines.
        exec(QStringLiteral("INSERT INTO foredetails (usn, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, tktype) "
                            "SELECT MAX(sn), 'TIP', 'IST', '', '', '', '', '', '', '', '', '', '', %1 "
                            "FROM foreigntrans")
                 .arg(t.tktype));
    }

    // A request that passes the checks and matches the default Ticket. Tests change one or two
    // fields of it, so a refusal or a shorter list can be put down to that change.
    static DetailsRequest details()
    {
        DetailsRequest r;
        r.from = kMarch1;
        r.to = kMarch31;
        r.currency = QStringLiteral("LYD");
        r.vendorAccount = kVendor;
        r.airlineText = QStringLiteral("148");
        return r;
    }
    static QStringList docnos(const QVector<SalesLine>& lines)
    {
        QStringList out;
        for (const SalesLine& l : lines)
            out << l.docno;
        return out;
    }
    // Runs the report and expects success, printing the refusal's message otherwise. EXPECT does
    // not stop the test, so a failed run goes on with whatever lines the outcome holds. A
    // successful call also writes an audit row, which counts in tests that look at the audit.
    static QVector<SalesLine> listed(const DetailsRequest& r)
    {
        const auto o = salesDetails(ctx, r);
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    }
    static SummaryRequest summary()
    {
        SummaryRequest r;
        r.from = kMarch1;
        r.to = kMarch31;
        r.currency = QStringLiteral("LYD");
        r.vendorName = QStringLiteral("XYZ AIR");
        r.vendorAccount = kVendor;
        return r;
    }
    // Gives the raw sums, from which summarySheet() and variantSheet() build their sheets without
    // the context. As with listed(), a successful call leaves an audit row.
    static SummarySums sums(const SummaryRequest& r = summary())
    {
        const auto o = salesSummary(ctx, r);
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    }

    static vtest::TempDatabase* db;
    static vdb::Connection* company;
    static core::Context ctx;
};

vtest::TempDatabase* AirlineSalesTest::db = nullptr;
vdb::Connection* AirlineSalesTest::company = nullptr;
core::Context AirlineSalesTest::ctx;

// ---------------------------------------------------------------- details

TEST_F(AirlineSalesTest, ARefundAndASaleOfTheSameAmountsAreFiguredEachByItsOwnHalf)
{
    // The five taxes make 2 + 3 + 0 + 1 + 4 = 10. For the refund the total is 100 + 10 - 5 = 95,
    // negated. For the sale the taxes column is 10 + 10 penalty - 5 CP = 15 and the total 100 + 15
    // = 115: the penalty shows in both fare and taxes but enters the total once, so the total is
    // not the sum of the two columns.
    Ticket refund{.status = "RF", .docno = "2000000001", .fare = "100", .penalty = "10", .cp = "5", .wv = "2",
                  .yr = "3", .yq = "0", .ly = "1", .xt = "4", .vdiscount = "7"};
    Ticket sale = refund;
    sale.status = "NW";
    sale.docno = "2000000002";
    add(refund);
    add(sale);
    const QVector<SalesLine> lines = listed(details());
    // ASSERT, because the loop below indexes two lines and would read past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 2);
    const struct {
        const char *status, *fare, *comm, *commAmount, *totax, *grandtot;
    } cases[] = {
        // The refund: fare with penalty, the five taxes alone, the total without CP and penalty; all negated.
        {"RF", "-110", "-7", "-7", "-10", "-95"},
        // The sale: the penalty in fare, taxes and total, the CP amount taken off.
        {"NW", "110", "7", "7", "15", "115"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].status);
        const SalesLine& l = lines[i];
        EXPECT_EQ(l.status, QLatin1String(cases[i].status));
        EXPECT_TRUE(l.taxed);
        EXPECT_EQ(l.fare, a(cases[i].fare));
        EXPECT_EQ(l.comm, a(cases[i].comm));
        EXPECT_EQ(l.commAmount, a(cases[i].commAmount));
        EXPECT_EQ(l.totax, a(cases[i].totax));
        EXPECT_EQ(l.grandtot, a(cases[i].grandtot));
        EXPECT_EQ(l.route, "TIPIST");
    }
    // Equal amounts do not cancel out, since the two halves are figured differently: the fares
    // give -110 + 110 = 0, but the taxes -10 + 15 = 5 and the totals -95 + 115 = 20.
    const DetailsTotals t = totalsOf(lines);
    EXPECT_EQ(t.fare, a("0"));
    EXPECT_EQ(t.totax, a("5"));
    EXPECT_EQ(t.grandtot, a("20"));
    // One audit row per display: the airline typed and the period.
    EXPECT_EQ(audit(), QStringList{QStringLiteral("تقرير مبيعات|148|01/03/2025|31/03/2025|0")});
}

TEST_F(AirlineSalesTest, TheDetailsAreNarrowedByKindRefundsVendorCurrencyAndPeriod)
{
    add({.docno = "2000000001", .date = "2025-03-01"});
    add({.status = "RF", .docno = "2000000002", .date = "2025-03-31"});
    // These two differ in tktype and number alone, so the external and internal filters must tell
    // them apart by the type.
    add({.docno = "4000000001", .tktype = 0, .date = "2025-03-05"});
    add({.docno = "4000000002", .tktype = 1, .date = "2025-03-05"});
    add({.docno = "2000000009", .date = "2025-04-01"});                          // after the period
    add({.docno = "2000000008", .currency = "USD"});                             // another currency
    add({.docno = "2000000007", .vendor = "2101009"});                           // another vendor
    add({.status = "VO", .docno = "3000000001", .date = "2025-03-02"});          // neither kind
    const struct {
        TicketKind kind;
        RefundChoice refunds;
        QStringList expected;
    } cases[] = {
        {TicketKind::Any, RefundChoice::AllTickets,
         {"2000000001", "3000000001", "4000000001", "4000000002", "2000000002"}},
        {TicketKind::Electronic, RefundChoice::AllTickets, {"2000000001", "2000000002"}},
        {TicketKind::Paper, RefundChoice::AllTickets, {"4000000001", "4000000002"}},
        {TicketKind::PaperExternal, RefundChoice::AllTickets, {"4000000001"}},
        {TicketKind::PaperInternal, RefundChoice::AllTickets, {"4000000002"}},
        {TicketKind::Electronic, RefundChoice::WithoutRefunds, {"2000000001"}},
        {TicketKind::Any, RefundChoice::RefundsOnly, {"2000000002"}},
        {TicketKind::Paper, RefundChoice::RefundsOnly, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindHeading(c.kind).toStdString() + " / " + refundHeading(c.refunds).toStdString());
        DetailsRequest r = details();
        r.kind = c.kind;
        r.refunds = c.refunds;
        // The order is compared too. The lines come by date, so the refund of 31 March stands
        // after the paper tickets of 5 March although its number is lower.
        EXPECT_EQ(docnos(listed(r)), c.expected);
    }
    // Without an airline every vendor of the currency is listed.
    DetailsRequest all = details();
    // The airline text "148" stays in the request; clearing the account alone is enough to bring
    // in the other vendor's ticket.
    all.vendorAccount.clear();
    EXPECT_TRUE(docnos(listed(all)).contains(QStringLiteral("2000000007")));
    // Eight filtered displays and the one without an airline make nine rows. The case that lists
    // nothing is audited like the others.
    EXPECT_EQ(audit().size(), int(std::size(cases)) + 1);
}

TEST_F(AirlineSalesTest, StaffSignsAreBoundValuesAndAChoiceWithoutOneIsRefused)
{
    add({.docno = "2000000001", .sign = "AH"});
    add({.docno = "2000000002", .sign = "BK"});
    add({.docno = "2000000003", .sign = "O'"});
    // The first sign is stored in lower case while its ticket carries "AH", so the list has to
    // raise it for a ticked sign to read the same as the ticket's.
    exec(QStringLiteral("INSERT INTO operators (userid, usersign, username) VALUES "
                        "('0001', 'ah', 'AHMED'), ('0002', 'BK', 'BASHIR'), ('0003', 'O''', 'OMAR')"));
    // The list shows each sign in upper case, quoted as the check-list writes it.
    const QStringList signs = staffSigns(ctx);
    ASSERT_EQ(signs, (QStringList{"AH", "BK", "O'"}));
    // The quote inside the sign is doubled and the whole is wrapped in quotes. This is the display
    // form; the requests below carry the bare sign.
    EXPECT_EQ(quotedSign(signs[2]), "'O'''");

    const struct {
        StaffChoice choice;
        QStringList ticked, expected;
    } cases[] = {
        {StaffChoice::AllSigns, {}, {"2000000001", "2000000002", "2000000003"}},
        {StaffChoice::OnlyTicked, {"AH"}, {"2000000001"}},
        // A sign holding a quote is matched as it is, never as SQL text.
        {StaffChoice::OnlyTicked, {"O'"}, {"2000000003"}},
        {StaffChoice::AllButTicked, {"O'", "BK"}, {"2000000001"}},
        {StaffChoice::OnlyTicked, {"') OR ('1'='1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked.join(',').toStdString());
        DetailsRequest r = details();
        r.staff = {c.choice, c.ticked};
        EXPECT_EQ(docnos(listed(r)), c.expected);
        // The same staff choice goes through the three reports, which must agree on the number of
        // tickets. The tickets are plain sales with tax rows, so the summary's issued count can be
        // compared directly with the length of the lists.
        AnalysisRequest an{kMarch1, kMarch31, QStringLiteral("148"), QStringLiteral("XYZ AIR"), kVendor, r.staff};
        const auto o = taxAnalysis(ctx, an);
        ASSERT_TRUE(o.saved());
        EXPECT_EQ(o.numbers.size(), c.expected.size());
        SummaryRequest s = summary();
        s.staff = r.staff;
        EXPECT_EQ(sums(s).issued.count, c.expected.size());
    }

    // A choice of signs with none ticked, in each report: refused, nothing audited.
    exec(QStringLiteral("DELETE FROM traceop"));
    for (StaffChoice choice : {StaffChoice::OnlyTicked, StaffChoice::AllButTicked}) {
        DetailsRequest r = details();
        r.staff = {choice, {}};
        const auto d = salesDetails(ctx, r);
        EXPECT_TRUE(d.refused());
        EXPECT_EQ(d.message, QStringLiteral("يجب تحديد توقيعات بصورة صحيحة"));
        SummaryRequest s = summary();
        s.staff = r.staff;
        // The staff check has to hold for both ways of running the summary, as they check their
        // boxes in different orders.
        for (SummaryRun run : {SummaryRun::Show, SummaryRun::Variant})
            EXPECT_EQ(salesSummary(ctx, s, run).message, QStringLiteral("يجب تحديد توقيعات بصورة صحيحة"));
        AnalysisRequest an{kMarch1, kMarch31, QStringLiteral("148"), QStringLiteral("XYZ AIR"), kVendor, r.staff};
        EXPECT_EQ(taxAnalysis(ctx, an).message, QStringLiteral("يجب تحديد توقيعات بصورة صحيحة"));
    }
    // The audit table was emptied just before the loop, after the successful runs above had filled
    // it, so a row found here could only come from a refused run.
    EXPECT_TRUE(audit().isEmpty());
}

TEST_F(AirlineSalesTest, TheBoxesEachRunChecksComeInItsOwnOrder)
{
    DetailsRequest d = details();
    d.currency.clear();
    EXPECT_EQ(salesDetails(ctx, d).message, QStringLiteral("يجب تحديد العملة"));

    // Both boxes are emptied at once, so the message shows which check comes first. The vendor
    // account stays filled, which means the airline check looks at the name.
    SummaryRequest s = summary();
    s.currency.clear();
    s.vendorName.clear();
    // The show button asks for the currency first, the print variants for the airline.
    const auto show = salesSummary(ctx, s, SummaryRun::Show);
    EXPECT_EQ(show.message, QStringLiteral("يجب تحديد العملة"));
    const auto variant = salesSummary(ctx, s, SummaryRun::Variant);
    EXPECT_EQ(variant.message, QStringLiteral("يجب تحديد اسم شركة الخطوط بشكل صحيح"));
    EXPECT_EQ(variant.focus, "E1");

    // The analysis without a vendor found shows nothing and says nothing.
    const auto none = taxAnalysis(ctx, {kMarch1, kMarch31, QStringLiteral("148"), QString(), QString(), {}});
    // A caller must look at refused() here: the message is empty, so it cannot serve as the sign
    // that nothing was produced.
    EXPECT_TRUE(none.refused());
    EXPECT_TRUE(none.message.isEmpty());
    EXPECT_TRUE(audit().isEmpty());
}

// ---------------------------------------------------------------- summary

TEST_F(AirlineSalesTest, TheSummaryFiguresIssuedRefundedExchangedAndVoidedTickets)
{
    // The issued column: taxes 10 + 20 + 30 + 5 + 15 = 80, document amount 1000 + 80 = 1080,
    // commission 70, remit 1080 - 70 = 1010.
    add({.docno = "2000000001", .fare = "1000", .wv = "10", .yr = "20", .yq = "30", .ly = "5", .xt = "15"});
    add({.status = "RF", .docno = "2000000002", .fare = "100", .cp = "10", .wv = "2", .yr = "3", .ly = "1",
         .xt = "4"});
    // In the refund column the CP amount is taken off the fare, -(100 - 10) = -90, and shown as a
    // positive 10 in its own row. The remit is -90 - 10 + 7 = -93. The refund's LY of 1 is moved
    // into XT, so LY shows 0 and XT -(4 + 1) = -5, while the total of taxes stays -10.
    const SummarySheet sh = summarySheet(sums());
    const struct {
        const char* row;
        SheetCells cells;
        const char *issued, *refund, *balance;
    } cases[] = {
        {"fares", sh.fares, "1000", "-90", "910"},
        {"tax", sh.tax, "80", "-10", "70"},
        {"doc amount", sh.docAmount, "1080", "-100", "980"},
        {"commission", sh.commission, "70", "-7", "63"},
        {"remit", sh.remit, "1010", "-93", "917"},
        {"LY", sh.ly, "5", "0", "5"},
        {"XT", sh.xt, "15", "-5", "10"},
        {"total of taxes", sh.totalTaxes, "80", "-10", "70"},
        {"CP", sh.cp, "0", "10", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(c.cells.issued, a(c.issued));
        EXPECT_EQ(c.cells.refund, a(c.refund));
        // On this sheet the balance is issued plus refund, with the refund already negative: 1010
        // - 93 = 917 for the remit.
        EXPECT_EQ(c.cells.balance, a(c.balance));
    }
    EXPECT_EQ(money::shown(sh.xt.refund, 3), "-5.000");
    EXPECT_EQ(money::shown(sh.cp.refund, 3), "10.000");
    EXPECT_EQ(sh.issuedCount, 1);
    EXPECT_EQ(sh.refundCount, 1);
    EXPECT_EQ(audit(), QStringList{QStringLiteral("ملخص مبيعات|خلال فترة|01/03/2025|31/03/2025|0")});
}

TEST_F(AirlineSalesTest, ExchangesAreCountedApartAndAmongTheIssuedAndVoidsWhateverTheirKind)
{
    // The exchanged figure takes in fare, taxes and CP: 100 + 20 = 120 for the first and 70 + 10 =
    // 80 for the second, together 200.
    add({.status = "EX", .docno = "2000000001", .fare = "100", .wv = "20"});
    add({.status = "EX", .docno = "2000000002", .fare = "70", .cp = "10"});
    add({.status = "VO", .docno = "4000000003", .sign = "BK"});
    add({.status = "VO", .docno = "2000000004", .sign = "AH"});
    const SummarySheet sh = summarySheet(sums());
    EXPECT_EQ(sh.exchanged.issued, a("200"));
    EXPECT_EQ(sh.exchanged.refund, a("0"));
    EXPECT_EQ(sh.exchanged.balance, a("200"));
    EXPECT_EQ(sh.exchangeCount, 2);
    EXPECT_EQ(money::shown(sh.exchanged.balance, 3), "200.000");
    // The exchanges and the voids are inside the issued figures too.
    EXPECT_EQ(sh.issuedCount, 4);
    // Two exchanges and two voids at the default fare: 100 + 70 + 100 + 100 = 370. The CP of 10 is
    // not part of the fares.
    EXPECT_EQ(sh.fares.issued, a("370"));
    EXPECT_EQ(sh.voidCount, 2);

    SummaryRequest electronic = summary();
    electronic.kind = TicketKind::Electronic;
    // The void with a paper number is still counted although the request asks for electronic
    // documents. The issued count does follow the kind: two exchanges and the one electronic void
    // make 3.
    EXPECT_EQ(summarySheet(sums(electronic)).voidCount, 2);
    EXPECT_EQ(summarySheet(sums(electronic)).issuedCount, 3);
    SummaryRequest signs = summary();
    signs.staff = {StaffChoice::AllButTicked, {"BK"}};
    // Unlike the kind, the staff choice does narrow the voids: without BK only the one signed AH
    // is left.
    EXPECT_EQ(summarySheet(sums(signs)).voidCount, 1);

    // Nothing in the period: zeros and no counts.
    SummaryRequest empty = summary();
    // The account has no tickets in the register, so the sums run over no rows and must still
    // print as zeros.
    empty.vendorAccount = QStringLiteral("2101009");
    const SummarySheet none = summarySheet(sums(empty));
    EXPECT_EQ(money::shown(none.remit.balance, 3), "0.000");
    EXPECT_EQ(none.issuedCount + none.voidCount + none.exchangeCount + none.refundCount, 0);
}

TEST_F(AirlineSalesTest, ThePrintedVariantsDifferInTheRefundFareAndTheTotalsOfTaxes)
{
    add({.status = "RF", .docno = "2000000002", .fare = "100", .cp = "10"});
    // One set of sums serves the three variants, so the differences below come from variantSheet()
    // alone.
    const SummarySums s = sums();
    const struct {
        PrintVariant variant;
        const char *y1, *y12, *z12;
    } cases[] = {
        {PrintVariant::Minus8U, "-80", "-10", "-10"},
        {PrintVariant::Plus8U, "-100", "-10", "-10"},
        {PrintVariant::CP, "-100", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.variant));
        const SummarySheet sh = variantSheet(s, c.variant, a("50"));
        EXPECT_EQ(sh.fares.refund, a(c.y1));
        // The fares balance stays at -90 whichever variant is printed, while the refund fare
        // changes to -80 or -100. In these sheets the balance therefore cannot be worked out from
        // the two columns beside it.
        EXPECT_EQ(sh.fares.balance, a("-90"));
        EXPECT_EQ(sh.totalTaxes.refund, a(c.y12));
        EXPECT_EQ(sh.totalTaxes.balance, a(c.z12));
        EXPECT_EQ(sh.cp.refund, a("10"));
        // The cheque stands in the balance of its row and of the remit only.
        EXPECT_EQ(sh.cheque.issued, a("0"));
        EXPECT_EQ(sh.cheque.refund, a("0"));
        EXPECT_EQ(sh.cheque.balance, a("50"));
        // The fare less CP is 90 and the commission 7, so the refund's remit is -90 + 7 = -83. The
        // cheque is added to the balance: -83 + 50 = -33.
        EXPECT_EQ(sh.remit.refund, a("-83"));
        EXPECT_EQ(sh.remit.balance, a("-33"));
    }

    // The issued CP: the "CP" variant keeps it in X12 and leaves it out of Z12.
    add({.docno = "2000000003", .fare = "500", .penalty = "3", .cp = "6", .wv = "4"});
    // The sums are read again, because the earlier set was taken before the sale was added.
    const SummarySums both = sums();
    const SummarySheet cp = variantSheet(both, PrintVariant::CP, a("0"));
    // The issued taxes are 4 + 6 CP = 10, the penalty of 3 staying out. The balance drops the CP
    // and is 4. The CP row balances at 6 + 10 = 16.
    EXPECT_EQ(cp.totalTaxes.issued, a("10"));
    EXPECT_EQ(cp.totalTaxes.balance, a("4"));
    EXPECT_EQ(cp.cp.issued, a("6"));
    EXPECT_EQ(cp.cp.balance, a("16"));
    const SummarySheet plus = variantSheet(both, PrintVariant::Plus8U, a("0"));
    // Here the CP amounts count in the balance of the taxes: 4 + 6 for the sale less 10 for the
    // refund gives 0, against 4 in the "CP" variant.
    EXPECT_EQ(plus.totalTaxes.balance, a("0"));
    // The show button's sheet counts the penalty in its CP row.
    EXPECT_EQ(summarySheet(both).cp.issued, a("9"));
}

// ---------------------------------------------------------------- tax analysis

TEST_F(AirlineSalesTest, TheAnalysisNegatesARefundButNotItsCommissionInTheTotal)
{
    // Fare, penalty and taxes make 100 + 10 + 5 + 20 = 135. The commission of 5 is added to the
    // total in both cases: 135 + 5 = 140 for the sale, -135 + 5 = -130 for the refund. The net
    // takes the signed commission off again: 140 - 5 = 135 and -130 + 5 = -125.
    Ticket refund{.status = "RF", .docno = "2000000001", .fare = "100", .penalty = "10", .wv = "5", .yq = "20",
                  .vdiscount = "5"};
    Ticket sale = refund;
    sale.status = "NW";
    sale.docno = "2000000002";
    // The sale goes in first, so the refund standing at the head of the list cannot be due to the
    // order of insertion.
    add(sale);
    add(refund);
    // This ticket has the right vendor and the next one the right carrier, so the analysis must
    // test both the airline code and the account.
    add({.docno = "2000000003", .carrier = "057"});          // another carrier code
    add({.docno = "2000000004", .vendor = "2101009"});       // another vendor
    add({.docno = "2000000005", .date = "2025-02-28"});      // before the period
    add({.docno = "2000000006", .date = "2025-03-31"});      // on its last day
    const auto o = taxAnalysis(ctx, {kMarch1, kMarch31, QStringLiteral("148"), QStringLiteral("XYZ AIR"), kVendor, {}});
    ASSERT_TRUE(o.saved());
    ASSERT_EQ(o.numbers.size(), 3);
    const struct {
        const char *tktno, *fare, *comm, *wv, *yq, *penalty, *total, *net;
    } cases[] = {
        {"2000000001", "-110", "-5", "-5", "-20", "-10", "-130", "-125"},  // refunds first
        {"2000000002", "110", "5", "5", "20", "10", "140", "135"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].tktno);
        const TaxLine& l = o.numbers[i];
        EXPECT_EQ(l.tktno, QLatin1String(cases[i].tktno));
        EXPECT_EQ(l.fare, a(cases[i].fare));
        EXPECT_EQ(l.comm, a(cases[i].comm));
        EXPECT_EQ(l.wv, a(cases[i].wv));
        EXPECT_EQ(l.yq, a(cases[i].yq));
        EXPECT_EQ(l.penalty, a(cases[i].penalty));
        EXPECT_EQ(l.total, a(cases[i].total));
        EXPECT_EQ(l.net(), a(cases[i].net));
    }
    EXPECT_EQ(o.numbers[2].tktno, "2000000006");
    // The third line brings its fare of 100 and the default commission of 7: 140 - 130 + 107 =
    // 117.
    EXPECT_EQ(totalsOf(o.numbers).total, a("117"));
    // The analysis is audited under the same title as the details, but with fixed words in the
    // place where the details write the airline typed.
    EXPECT_EQ(audit(), QStringList{QStringLiteral("تقرير مبيعات|خلال فترة|01/03/2025|31/03/2025|0")});
}

TEST_F(AirlineSalesTest, AServiceWithoutItsTaxOrSegmentRowIsListedWithEmptyFigures)
{
    // Written by hand because add() would also create the tax and segment rows that this test
    // needs absent.
    exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, docno, status, usersign, carrier, xcurr) "
                        "VALUES ('2025-03-10', '2101005', '2000000001', 'NW', 'AH', '148', 'LYD')"));
    const QVector<SalesLine> lines = listed(details());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].taxed);
    EXPECT_TRUE(lines[0].route.isEmpty());
    // The summary leaves such a service out of its issued count, although the details and the
    // analysis list it. Their line counts can therefore differ from the summary's.
    EXPECT_EQ(sums().issued.count, 0);
    const auto an = taxAnalysis(ctx, {kMarch1, kMarch31, QStringLiteral("148"), QStringLiteral("XYZ AIR"), kVendor, {}});
    ASSERT_EQ(an.numbers.size(), 1);
    EXPECT_FALSE(an.numbers[0].taxed);
}

TEST_F(AirlineSalesTest, AVendorIsFoundByTheNumberOfItsCode)
{
    // The code is stored as a number, so the typed "057" has to be read as 57 to match. Text that
    // is no number, such as "1a", finds no vendor, the same as an unknown code.
    exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (57, 'OTHER AIR', '2101011'), "
                        "(148, 'XYZ AIR', '2101005')"));
    const auto v = vendorOfCode(ctx, QStringLiteral("057"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->name, "OTHER AIR");
    EXPECT_EQ(v->account, "2101011");
    EXPECT_FALSE(vendorOfCode(ctx, QStringLiteral("999")).has_value());
    EXPECT_FALSE(vendorOfCode(ctx, QStringLiteral("1a")).has_value());
    const QVector<AirlineVendor> all = airlineVendors(ctx);
    ASSERT_EQ(all.size(), 2);
    // The code comes back without the leading zero with which tickets carry it.
    EXPECT_EQ(all[0].code, "57");
}

} // namespace
