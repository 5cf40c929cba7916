// The services report's query and sums: the amounts it computes per
// service (a worked sale, a refund), one row per service whatever its
// ledger rows, the taxes of a service without its tax row counted as 0,
// every filter alone and together against a dozen services, values that
// never become part of the statement, the sort, and the sums kept apart
// per currency.
#include "reports/core/ServicesReport.h"

#include "platform/db/Db.h"
#include "support/CoreContext.h"
#include "support/Printing.h"
#include "tests/reports/ServicesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using money::Amount;
using reports::ServicesFilter;
using reports::ServiceRow;

namespace {

// The parse result is dereferenced without a check, so every literal passed here has to be a
// well-formed number. Comparing Amount values keeps the expectations independent of how a figure
// is formatted.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// Fixture shared by all the tests below. The reference rows are inserted once for the suite, while
// each test adds its own services and starts from a reset database, which is why several tests can
// use service 1 again with different values.
class ServicesReportTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("svcrep"));
        for (const QString& sql : vtest::reportReferenceRows())
            exec(sql);
        // Has to come after the reference rows are inserted. SetUp resets the database before
        // every test and nothing inserts those rows a second time, so the tests depend on them
        // outlasting the reset.
        db->keepRows();
    }
    void SetUp() override { db->reset(); }

    // One service spreads over several tables, so the fixture yields a list of statements for it.
    // They run in the order given.
    static void add(const vtest::ReportService& s)
    {
        for (const QString& sql : vtest::reportServiceRows(s))
            exec(sql);
    }
    // Base filter that the tests narrow further. Both ends of the range are inclusive: the "one
    // day" case below sets from and to to the same date and still expects the service of that day.
    static ServicesFilter march()
    {
        ServicesFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        return f;
    }
    // Runs the report and returns only the service numbers, sorted so that expected lists need not
    // follow the report's own order. Duplicates are kept on purpose: a service listed twice makes
    // the comparison fail.
    static QList<qint64> sns(const ServicesFilter& f)
    {
        QList<qint64> out;
        for (const ServiceRow& r : reports::servicesReport(ctx, f))
            out << r.sn;
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ServicesReportTest, WorkedSaleAmountsAndItsSums)
{
    // The figures tie together: basic 135 is the fare 100 plus taxes 35, and gt 138 is clientdue
    // 134 plus totAgentComm 4. A change to one input of the worked service therefore moves several
    // expectations at once.
    add(vtest::workedReportService(1));
    const QList<ServiceRow> rows = reports::servicesReport(ctx, march());
    ASSERT_EQ(rows.size(), 1);
    const ServiceRow& r = rows[0];
    EXPECT_EQ(r.basic, a("135"));
    EXPECT_EQ(r.vendortax, a("35"));
    EXPECT_EQ(r.vendue, a("128"));
    EXPECT_EQ(r.localvendue, a("128"));
    EXPECT_EQ(r.clientdue, a("134"));
    EXPECT_EQ(r.fcagentdue, a("134"));
    EXPECT_EQ(r.income, a("10"));
    EXPECT_EQ(r.totAgentComm, a("4"));
    EXPECT_EQ(r.gt, a("138"));
    EXPECT_EQ(r.fcGrandTot, a("138"));
    EXPECT_EQ(r.totcurr, a("99"));
    EXPECT_EQ(r.agency, QStringLiteral("شركة النخيل"));
    EXPECT_EQ(r.vendorname, QStringLiteral("الخطوط الليبية"));
    EXPECT_EQ(r.servname, QStringLiteral("تذاكر طيران"));
    EXPECT_EQ(r.agencyid, QStringLiteral("12"));
    EXPECT_EQ(r.code, QStringLiteral("7"));
    EXPECT_EQ(r.flightno, QStringLiteral("LN1"));

    // The sums are computed from the rows already fetched, not by a second query. For this single
    // sale the net is 6 whichever way it is worked out: clientdue 134 less vendue 128, or income
    // 10 less totAgentComm 4.
    const QList<reports::ServicesTotals> totals = reports::servicesTotals(rows);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].netByCurrency(), a("6"));
    EXPECT_EQ(totals[0].netIncome(), a("6"));
    EXPECT_EQ(totals[0].netByCurrency().format(QStringLiteral("###,###,###,##0.000")), QStringLiteral("6.000"));
}

TEST_F(ServicesReportTest, RefundTakesItsOwnExpressions)
{
    // A refund keeps its taxes positive in its tax row and its extra to the
    // customer negative in the register.
    vtest::ReportService s = vtest::workedReportService(1);
    // The status selects the refund expressions. The tax row still holds positive taxes, so the
    // query has to turn the sign itself: vendortax becomes -35 and basic becomes -100 - 35 = -135.
    s.status = QStringLiteral("RF");
    s.fare = QStringLiteral("-100");
    s.customerExtra = QStringLiteral("-3");
    s.customerCommission = QStringLiteral("0");
    add(s);
    const QList<ServiceRow> rows = reports::servicesReport(ctx, march());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].vendortax, a("-35"));
    EXPECT_EQ(rows[0].basic, a("-135"));
    // The extra is stored as -3 but reported as its absolute value, and it enters the two due
    // amounts below with a plus sign.
    EXPECT_EQ(rows[0].fccompcamount, a("3"));
    // -100 - 35 - 7 + |-3| - 0
    EXPECT_EQ(rows[0].fcagentdue, a("-139"));
    EXPECT_EQ(rows[0].clientdue, a("-139"));
    // |-3| * 1 + 0 + 0
    EXPECT_EQ(rows[0].income, a("3"));
}

TEST_F(ServicesReportTest, OneRowPerServiceWhateverItsLedgerRowsAndTaxRow)
{
    add(vtest::workedReportService(1));
    vtest::ReportService bare = vtest::workedReportService(2);
    // Drops the tax row altogether, which differs from a tax row holding zeros: a query that
    // required a match in the tax table would lose service 2.
    bare.taxes.reset();
    add(bare);
    // Two customer-ledger rows and two vendor-ledger rows on service 1, and
    // two live invoice lines.
    exec("INSERT INTO agentmove (usn, Docno, applyx) VALUES (1, 'x', 1), (1, 'x', 0)");
    // The two ledgers list their marks in opposite order, 1 then 0 and 0 then 1, so the result
    // cannot depend on which row is read first. Joined directly, two rows in each ledger and two
    // invoice lines would turn service 1 into 2 * 2 * 2 = 8 rows.
    exec("INSERT INTO vendorstatment (usn, Docno, applied) VALUES (1, 'x', 0), (1, 'x', 1)");
    // Service 1 has two lines with status 1, and the report is expected to show the higher number,
    // 41. The only line of service 2 has status 0 and must not supply a number.
    exec("INSERT INTO invdetails (invno, usn, status) VALUES (40, 1, 1), (41, 1, 1), (42, 2, 0)");

    ServicesFilter f = march();
    f.withInvoiceNo = true;
    f.withSettlementMarks = true;
    // One set mark among a ledger's rows is enough to count that side as settled, so service 1
    // qualifies although each ledger also holds an unset mark. Service 2 has no ledger rows and
    // drops out.
    f.settlement = reports::Settlement::BothSides;
    QList<ServiceRow> rows = reports::servicesReport(ctx, f);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].sn, 1);
    EXPECT_EQ(rows[0].invno, 41);
    EXPECT_EQ(rows[0].applyx, std::optional<bool>(true));
    EXPECT_EQ(rows[0].vapplyx, std::optional<bool>(true));

    f.settlement = reports::Settlement::All;
    rows = reports::servicesReport(ctx, f);
    ASSERT_EQ(rows.size(), 2);
    // This refers into rows, so rows must not be assigned again while noTax is in use.
    const ServiceRow& noTax = rows[1];
    EXPECT_EQ(noTax.sn, 2);
    EXPECT_EQ(noTax.invno, 0) << "a voided invoice line is no invoice";
    // No ledger row gives an empty optional, which is distinct from false, the value of a row
    // whose mark is not set.
    EXPECT_EQ(noTax.applyx, std::nullopt);
    // Without its tax row the service's taxes count as 0.
    EXPECT_EQ(noTax.basic, a("100"));
    // Each amount that includes taxes falls by exactly 35 against the worked sale: basic 135 to
    // 100, clientdue 134 to 99, vendue 128 to 93, gt 138 to 103. A missing row treated as NULL
    // would have made these sums NULL instead.
    EXPECT_EQ(noTax.vendortax, a("0"));
    EXPECT_EQ(noTax.clientdue, a("99"));
    EXPECT_EQ(noTax.vendue, a("93"));
    EXPECT_EQ(noTax.localvendue, a("93"));
    EXPECT_EQ(noTax.fcagentdue, a("99"));
    EXPECT_EQ(noTax.gt, a("103"));
    EXPECT_EQ(noTax.fcGrandTot, a("103"));

    // The sums count each service once.
    const QList<reports::ServicesTotals> totals = reports::servicesTotals(rows);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].rows, 2);
    // 134 for service 1 plus 99 for service 2. Counting service 1 once per ledger or invoice row
    // would inflate this.
    EXPECT_EQ(totals[0].clientdue, a("233"));
}

TEST_F(ServicesReportTest, EachFilterListsExactlyItsServices)
{
    using S = vtest::ReportService;
    // Starts from the fixture's defaults and applies only what the caller changes, so each service
    // below differs from the rest in the few fields its filter cases look at. The parameter is
    // auto because every lambda has its own type.
    auto svc = [](int sn, auto change) {
        S s;
        s.sn = sn;
        change(s);
        return s;
    };
    // Changing a service here can alter the expected list of several cases. Service 13 is the only
    // one dated outside March, so it is missing from every case that keeps the base dates.
    const QList<S> all = {
        svc(1, [](S&) {}),
        svc(2, [](S& s) { s.isair = 1; s.status = QStringLiteral("RF"); }),
        svc(3, [](S& s) { s.xcurr = QStringLiteral("usd"); s.xrate = QStringLiteral("4.8"); }),
        svc(4, [](S& s) { s.docno = QStringLiteral("5551234567"); s.customer = QStringLiteral("113011002"); }),
        svc(5, [](S& s) { s.vendor = QStringLiteral("211011002"); s.status = QStringLiteral("VO"); }),
        svc(6, [](S& s) { s.pax = QStringLiteral("OMAR/HADI MR"); s.sign = QStringLiteral("MS"); }),
        svc(7, [](S& s) { s.service = 3; s.carrier = QStringLiteral("0"); s.isair = 1; }),
        svc(8, [](S& s) { s.salecurr = QStringLiteral("EUR"); s.age = QStringLiteral("CHD"); }),
        svc(9, [](S& s) { s.tktype = 1; s.office = 2; s.age = QStringLiteral("INF"); }),
        svc(10, [](S& s) { s.refno = QStringLiteral("ZZ9XYZ"); s.carrier = QStringLiteral("640"); }),
        svc(11, [](S& s) { s.description = QStringLiteral("ABC طرابلس"); s.customer = QStringLiteral("113011002"); }),
        svc(12, [](S& s) { s.description = QStringLiteral("XAB"); s.vendor = QStringLiteral("211011002"); }),
        svc(13, [](S& s) { s.date = QStringLiteral("2025-04-01"); }),
        svc(14, [](S& s) { s.description = QStringLiteral("50% off"); s.age = QStringLiteral("CHD"); }),
    };
    for (const S& s : all)
        add(s);
    // Settlement marks: 1 by the customer only, 2 with the vendor only, 3 on
    // both sides, 4 on neither; 5 has a customer row only.
    exec("INSERT INTO agentmove (usn, applyx) VALUES (1, 1), (2, 0), (3, 1), (4, 0), (5, 1)");
    // Service 5 has a set customer mark but no vendor row, and it appears in none of the four
    // settlement cases. Those filters thus need a row in both ledgers; for the same reason
    // "settled on neither side" lists only 4 and not the services without any ledger rows.
    exec("INSERT INTO vendorstatment (usn, applied) VALUES (1, 0), (2, 1), (3, 1), (4, 0)");

    // One filter setting with the exact services it must list. std::function gives the differently
    // typed lambdas one common type, so the cases fit in a single list.
    struct Case {
        const char* name;
        std::function<void(ServicesFilter&)> set;
        QList<qint64> expected;
    };
    // Text filters differ in how they match: currencies ignore case, passenger names must match
    // whole, and descriptions match from the start, so "AB" finds service 11 ("ABC ...") but not
    // 12 ("XAB"). An empty vendor currency still filters and finds nothing, unlike one left unset.
    // Wildcards in a description are taken literally: "50%" finds service 14, and "%" alone finds
    // nothing.
    const QList<Case> cases = {
        {"no filter", [](ServicesFilter&) {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}},
        {"one day", [](ServicesFilter& f) { f.from = f.to = QDate(2025, 4, 1); }, {13}},
        {"from after to", [](ServicesFilter& f) { f.from = QDate(2025, 4, 1); f.to = QDate(2025, 3, 1); }, {}},
        {"office issues", [](ServicesFilter& f) { f.issue = reports::IssueKind::Office; }, {2, 7}},
        {"registrations", [](ServicesFilter& f) { f.issue = reports::IssueKind::Registration; },
         {1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14}},
        {"vendor currency, any case", [](ServicesFilter& f) { f.vendorCurrency = QStringLiteral("Usd"); }, {3}},
        {"vendor currency empty", [](ServicesFilter& f) { f.vendorCurrency = QString(); }, {}},
        {"document", [](ServicesFilter& f) { f.docno = QStringLiteral("5551234567"); }, {4}},
        {"customer", [](ServicesFilter& f) { f.customerAccount = QStringLiteral("113011002"); }, {4, 11}},
        {"vendor", [](ServicesFilter& f) { f.vendorAccount = QStringLiteral("211011002"); }, {5, 12}},
        {"whole passenger name", [](ServicesFilter& f) { f.paxName = QStringLiteral("OMAR/HADI MR"); }, {6}},
        {"part of a name", [](ServicesFilter& f) { f.paxName = QStringLiteral("OMAR"); }, {}},
        {"service", [](ServicesFilter& f) { f.serviceCode = 3; }, {7}},
        {"statuses", [](ServicesFilter& f) { f.statuses = {"RF", "VO"}; }, {2, 5}},
        {"staff", [](ServicesFilter& f) { f.staffSigns = {"MS"}; }, {6}},
        {"carrier", [](ServicesFilter& f) { f.carrier = QStringLiteral("640"); }, {10}},
        {"sale currency", [](ServicesFilter& f) { f.saleCurrency = QStringLiteral("eur"); }, {8}},
        {"internal tickets", [](ServicesFilter& f) { f.ticketType = 1; }, {9}},
        {"branch", [](ServicesFilter& f) { f.branch = 2; }, {9}},
        {"ages", [](ServicesFilter& f) { f.ages = {"CHD", "INF"}; }, {8, 9, 14}},
        {"booking reference", [](ServicesFilter& f) { f.bookingRef = QStringLiteral("ZZ9XYZ"); }, {10}},
        {"description start", [](ServicesFilter& f) { f.descriptionStart = QStringLiteral("AB"); }, {11}},
        {"a percent sign is itself", [](ServicesFilter& f) { f.descriptionStart = QStringLiteral("50%"); }, {14}},
        {"a lone percent sign", [](ServicesFilter& f) { f.descriptionStart = QStringLiteral("%"); }, {}},
        {"vendor and status", [](ServicesFilter& f) { f.vendorAccount = QStringLiteral("211011002"); f.statuses = {"VO"}; },
         {5}},
        {"customer, carrier and registrations",
         [](ServicesFilter& f) {
             // Services 4 and 11 are the ones with this customer. Neither changes its carrier or
             // isair, so the two further conditions keep both.
             f.customerAccount = QStringLiteral("113011002");
             f.carrier = QStringLiteral("148");
             f.issue = reports::IssueKind::Registration;
         },
         {4, 11}},
        {"ages and sale currency", [](ServicesFilter& f) { f.ages = {"CHD"}; f.saleCurrency = QStringLiteral("LYD"); },
         {14}},
        {"settled by the customer", [](ServicesFilter& f) { f.settlement = reports::Settlement::ByCustomer; }, {1}},
        {"settled with the vendor", [](ServicesFilter& f) { f.settlement = reports::Settlement::ByVendor; }, {2}},
        {"settled on both sides", [](ServicesFilter& f) { f.settlement = reports::Settlement::BothSides; }, {3}},
        {"settled on neither side", [](ServicesFilter& f) { f.settlement = reports::Settlement::Unsettled; }, {4}},
        {"settlement and status", [](ServicesFilter& f) {
             // Alone this setting finds service 2, whose status is RF. Adding NW leaves nothing,
             // which shows that the filters are combined with AND.
             f.settlement = reports::Settlement::ByVendor;
             f.statuses = {"NW"};
         }, {}},
        // Values that would change a statement they were pasted into match nothing.
        {"a sign that is SQL", [](ServicesFilter& f) { f.staffSigns = {"AH') OR ('1'='1"}; }, {}},
        {"a status that is SQL", [](ServicesFilter& f) { f.statuses = {"NW' OR '1'='1"}; }, {}},
        {"a document that is SQL", [](ServicesFilter& f) { f.docno = QStringLiteral("x' OR '1'='1"); }, {}},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh filter so that no setting carries over to the next. The base
        // dates are set first, which lets a case replace them.
        ServicesFilter f = march();
        c.set(f);
        EXPECT_EQ(sns(f), c.expected) << c.name;
    }
}

TEST_F(ServicesReportTest, SortsByAnyFieldOfTheResultAndNothingElse)
{
    // The fares are chosen so that the order by amount, 2, 3, 1, matches neither the order of
    // insertion nor its reverse. Only the first element spells out std::pair; the others take
    // their type from it.
    for (auto [sn, fare] : {std::pair{1, "300"}, {2, "100"}, {3, "200"}}) {
        vtest::ReportService s;
        s.sn = sn;
        // Gives 9, 8 and 7 for services 1, 2 and 3, so the default order starts with service 3.
        // Sorting by service number would start with 1 and fail the check below.
        s.tr = 10 - sn;
        s.fare = QString::fromLatin1(fare);
        add(s);
    }
    ServicesFilter f = march();
    EXPECT_EQ(reports::servicesReport(ctx, f).first().sn, 3) << "by issue request first";
    // Upper case on purpose: field names are matched without regard to case.
    f.orderBy = QStringLiteral("BASIC");
    QList<qint64> order;
    for (const ServiceRow& r : reports::servicesReport(ctx, f))
        order << r.sn;
    // Basic amounts rise with the fares, since the three services share the same taxes: 100 for
    // service 2, 200 for service 3, 300 for service 1.
    EXPECT_EQ(order, (QList<qint64>{2, 3, 1}));

    // The answer is the field's own spelling, not the caller's text, so what comes back is one of
    // a fixed set of names.
    EXPECT_EQ(reports::sortField(f, QStringLiteral("clientDUE")), std::optional<QString>(QStringLiteral("clientdue")));
    // The invoice number and the settlement marks are fields of the result only when the filter
    // asks for them. Until the two flags below are set, sorting by them is refused.
    EXPECT_EQ(reports::sortField(f, QStringLiteral("invno")), std::nullopt);
    EXPECT_EQ(reports::sortField(f, QStringLiteral("applyx")), std::nullopt);
    f.withInvoiceNo = true;
    f.withSettlementMarks = true;
    EXPECT_TRUE(reports::sortField(f, QStringLiteral("invno")));
    EXPECT_TRUE(reports::sortField(f, QStringLiteral("vapplyx")));
    f.orderBy = QStringLiteral("sn; DELETE FROM foreigntrans");
    // An unknown sort field is rejected while the query is being built, a step that takes no
    // database context, so the text never reaches the database.
    EXPECT_THROW(reports::buildServicesQuery(f), std::invalid_argument);
}

TEST_F(ServicesReportTest, SumsAreKeptApartPerCurrency)
{
    vtest::ReportService lyd = vtest::workedReportService(1);
    vtest::ReportService eur = vtest::workedReportService(2);
    // Both the vendor's and the sale currency change, so the service belongs wholly to EUR. With
    // the fare raised from 100 to 200, its clientdue and vendue each rise by 100, to 234 and 228.
    eur.xcurr = eur.salecurr = QStringLiteral("EUR");
    eur.fare = QStringLiteral("200");
    add(lyd);
    add(eur);
    const QList<reports::ServicesTotals> totals = reports::servicesTotals(reports::servicesReport(ctx, march()));
    ASSERT_EQ(totals.size(), 2);
    // The EUR group comes first although the LYD service was added first. Lines below index the
    // groups by position and depend on this order.
    EXPECT_EQ(totals[0].vendorCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(totals[0].clientdue, a("234"));
    EXPECT_EQ(totals[0].vendue, a("228"));
    EXPECT_EQ(totals[1].vendorCurrency, QStringLiteral("LYD"));
    EXPECT_EQ(totals[1].clientdue, a("134"));
    EXPECT_EQ(totals[1].vendue, a("128"));
    EXPECT_EQ(totals[1].netByCurrency(), a("6"));

    // An empty report still gives one group, with zero sums, so callers can read the first element
    // without checking for an empty list.
    const QList<reports::ServicesTotals> none = reports::servicesTotals({});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].netIncome(), a("0"));
}

} // namespace

namespace {

// Setting ownSign does two things at once: it restricts the rows to that sign, and it changes how
// a refund's clientdue is computed. The test reads the same refund with and without it and
// compares the two.
TEST_F(ServicesReportTest, StaffVariantListsOnlyTheOwnSignAndKeepsARefundsCommission)
{
    vtest::ReportService refund = vtest::workedReportService(1);
    refund.status = QStringLiteral("RF");
    // A value not used elsewhere in the test, so that the difference of 10 checked at the end can
    // be traced to this commission.
    refund.vendorCommission = QStringLiteral("10");
    refund.sign = QStringLiteral("AB");
    vtest::ReportService other = vtest::workedReportService(2);
    other.sign = QStringLiteral("XY");
    add(refund);
    add(other);

    ServicesFilter staff = march();
    staff.ownSign = QStringLiteral("AB");
    // A ticked staff list cannot widen it.
    staff.staffSigns = {QStringLiteral("AB"), QStringLiteral("XY")};
    const QList<ServiceRow> own = reports::servicesReport(ctx, staff);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].sn, 1);
    ServicesFilter all = march();
    // Picks the same refund by its document number in the plain report, where service 2 would
    // otherwise be listed too. The size check after it makes sure that the number belongs to one
    // service only.
    all.docno = own[0].docno;
    const QList<ServiceRow> plain = reports::servicesReport(ctx, all);
    ASSERT_EQ(plain.size(), 1);
    // With ownSign the refund's clientdue is higher by the full vendor commission of 10. The
    // vendor's side, vendue, must be the same in both variants.
    EXPECT_EQ(own[0].clientdue - plain[0].clientdue, a("10"));
    EXPECT_EQ(own[0].vendue, plain[0].vendue);
}

} // namespace
