// The search of services across company databases: the amounts of a found
// service as a table of cases (sales and refunds); the list of company
// databases and the refusal of any other name; a service found in another
// company database by each filter, every typed value only ever a value.
#include "services/core/SaveService.h"
#include "services/core/ServiceSearch.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"
#include "support/Printing.h"

#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using money::Amount;
using money::Rate;
using namespace services;

namespace {

// The parse result is dereferenced at once, so the text must be a valid amount; the helper is for
// literals in this file, not for values read from a database.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// ---------------------------------------------------------------- the amounts

TEST(SearchAmountsTest, SalesAndRefunds)
{
    // One row holds the stored amounts as typed text and the eight results as formatted text. In a
    // KindedValue the second member tells a fixed amount (true) from a percentage of the base
    // (false): on a base of 200, {5, true} gives 5.000 and {5, false} gives 10.000.
    struct Case {
        const char* name;
        const char* status;
        const char *base, *wv, *yr, *cp, *penalty;
        KindedValue vc, vd, cx, cd;
        const char *fixed, *rate, *sa, *sd;
        // T, VCa, VDa, CXa, CDa, V, C, N as the company's "0.000" shows them
        const char* shown[8];
    };
    // Zero percent, which contributes 0.000 to each sum it enters.
    const KindedValue none{a("0"), false};
    // In the fixed-charge sale, V is 100 + 20 taxes + 5 commission + 3 fixed = 128, while C leaves
    // the fixed charge out and adds the customer's extra: 100 + 20 + 5 + 10 = 135. N is 135 * 2.5
    // + 4 - 1 = 340.5. The refund keeps V at 128 but turns the later signs round: C is 128 + 3 -
    // 10 = 121 and N is 121 * 2.5 - 4 + 1 = 299.5. Taxes stored negative count by their size, and
    // cp is taken off them in a refund (15 + 5 - 15 = 5) but added in a sale (15 + 5 + 7 + 2 =
    // 29).
    const Case cases[] = {
        {"sale, both kinds", "NW", "200", "0", "0", "0", "0", {a("10"), false}, {a("5"), true}, {a("5"), false},
         {a("2"), true}, "0", "1", "0", "0",
         {"0.000", "20.000", "5.000", "10.000", "2.000", "215.000", "228.000", "228.000"}},
        {"sale with a fixed charge", "NW", "100", "15", "5", "0", "0", {a("5"), false}, none, {a("10"), true}, none,
         "3", "2.5", "4", "1", {"20.000", "5.000", "0.000", "10.000", "0.000", "128.000", "135.000", "340.500"}},
        {"refund of the same", "RF", "100", "15", "5", "0", "0", {a("5"), false}, none, {a("10"), true}, none, "3",
         "2.5", "4", "1", {"20.000", "5.000", "0.000", "10.000", "0.000", "128.000", "121.000", "299.500"}},
        {"refund, taxes stored negative, penalty", "RF", "100", "-15", "-5", "15", "0", none, none, none, none, "0",
         "1", "0", "0", {"5.000", "0.000", "0.000", "0.000", "0.000", "105.000", "105.000", "105.000"}},
        {"sale, penalty on its tax row", "NW", "100", "15", "5", "7", "2", none, none, none, none, "0", "1", "0",
         "0", {"29.000", "0.000", "0.000", "0.000", "0.000", "129.000", "129.000", "129.000"}},
        {"status empty takes the sale's", "", "100", "0", "0", "0", "0", none, {a("10"), false}, none, none, "0",
         "1", "0", "0", {"0.000", "0.000", "10.000", "0.000", "0.000", "90.000", "100.000", "100.000"}},
        {"percent of a fraction rounds at four places", "NW", "33.333", "0", "0", "0", "0", {a("7.5"), false}, none,
         none, none, "0", "1", "0", "0",
         {"0.000", "2.500", "0.000", "0.000", "0.000", "35.833", "35.833", "35.833"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredAmounts s;
        s.status = QLatin1String(c.status);
        s.base = a(c.base);
        s.wv = a(c.wv);
        s.yr = a(c.yr);
        s.cp = a(c.cp);
        s.penalty = a(c.penalty);
        s.vendorCommission = c.vc;
        s.vendorDiscount = c.vd;
        s.customerExtra = c.cx;
        s.customerDiscount = c.cd;
        s.vendorFixed = a(c.fixed);
        // The rate is dereferenced unchecked as well, so a row without a conversion still needs
        // "1", not an empty text.
        s.saleRate = *Rate::parse(QLatin1String(c.rate));
        s.saleExtra = a(c.sa);
        s.saleDiscount = a(c.sd);
        const SearchAmounts r = searchAmounts(s);
        // The order must match that of Case::shown, since the two are compared by index alone.
        const Amount got[] = {r.taxes,      r.vendorCommission, r.vendorDiscount,  r.customerExtra,
                              r.customerDiscount, r.dueToVendor, r.dueFromCustomer, r.netDue};
        // The bound is the length of both arrays; a further amount has to be added to got, to
        // shown and here. The index printed on failure tells which amount differs.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(got[k].format(QStringLiteral("0.000")), QLatin1String(c.shown[k])) << k;
    }
}

// ---------------------------------------------------------------- the databases

class ServiceSearchTest : public vtest::CoreTest {
protected:
    // Runs once for the suite, so the tests share these rows and must not change them. Two
    // databases are filled: the other company holds a sale and a refund, the connected one only a
    // customer.
    static void SetUpTestSuite()
    {
        // The connected company is a company database of its own kind, so
        // that it is among those listed.
        startSuite(QStringLiteral("qor2024"));
        other = new vtest::TempDatabase(vtest::TempDatabase::Company, QStringLiteral("krm0007"));
        // A database that exists on the server but is no company's, so its absence from a list
        // shows that it was filtered out and not merely missing.
        notCompany = new vtest::TempDatabase(vtest::TempDatabase::Empty, QStringLiteral("test1"));
        otherConnection = new vdb::Connection;
        vtest::configure(*otherConnection, other->name());
        otherCtx = vtest::coreContext(*otherConnection);

        // The other company sells the worked ticket to a customer and by a
        // vendor that the connected company does not know.
        auto inOther = [](const QString& sql) { otherConnection->execute(sql); };
        // Account 113011001 is given to customer 12 here and to customer 40 in the connected
        // company. The shared account with different names lets a test tell which company a name
        // was looked up in.
        inOther(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                               "('12', 'شركة النخيل', '113011001', 0)"));
        inOther(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001')"));
        vtest::seedWorkedSaleReferences(inOther);
        // The clock stays fixed until both services are saved, so that the saves do not depend on
        // the day the test runs.
        vclock::setOverride(QDateTime(vtest::kWorkedSaleDate, QTime(10, 0, 0), QTimeZone::utc()));
        NewService s = vtest::workedSale();
        s.payType = 1;
        const SaveOutcome saved = saveNewService(otherCtx, s);
        ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
        // The refund carries the same ticket number as the sale, which is why the tests tell the
        // two apart by status.
        NewService refund = vtest::workedSale(kRefund);
        refund.payType = 1;
        // The '%' is there for the name filter: typed as "%/" it must match this passenger only,
        // where a wildcard would match any name with a slash.
        refund.paxName = QStringLiteral("SALEM%/ALI MR");
        ASSERT_TRUE(saveNewService(otherCtx, refund).saved());
        vclock::clearOverride();
        // The connected company knows another customer under that account.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('40', 'وكالة الواحة', '113011001', 0)"));
    }
    static void TearDownTestSuite()
    {
        // The connection is closed before the database it is open on goes away, and the base class
        // clears up last.
        delete otherConnection;
        otherConnection = nullptr;
        delete notCompany;
        delete other;
        notCompany = other = nullptr;
        CoreTest::TearDownTestSuite();
    }

    // Takes the same way as a caller must: a name is first listed, then chosen from that list.
    static CompanyDatabase otherDb()
    {
        const auto db = CompanyDatabase::chosen(companyDatabases(*company), other->name());
        EXPECT_TRUE(db.has_value());
        return *db;
    }
    // The whole month around the worked sale, with the other filters left at their defaults. The
    // cases start from it and change only what they test.
    static SearchFilter period()
    {
        SearchFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        return f;
    }
    // Searches through the connected company's context, not through otherCtx, and reduces each row
    // to "docno|status". Sorting makes the result independent of row order and puts NW before RF,
    // the order in which the expected lists are written.
    static QStringList found(const SearchFilter& f)
    {
        const FoundServices r = searchServices(ctx, otherDb(), f);
        QStringList out;
        for (int k = 0; k < r.size(); ++k)
            out << r.value(k, QStringLiteral("docno")) + QLatin1Char('|') + r.value(k, QStringLiteral("status"));
        out.sort();
        return out;
    }

    static vtest::TempDatabase *other, *notCompany;
    static vdb::Connection* otherConnection;
    static core::Context otherCtx;
};

vtest::TempDatabase* ServiceSearchTest::other = nullptr;
vtest::TempDatabase* ServiceSearchTest::notCompany = nullptr;
vdb::Connection* ServiceSearchTest::otherConnection = nullptr;
core::Context ServiceSearchTest::otherCtx;

// Other engineers' company databases may be on the server at the same time:
// the test checks its own and that nothing else but company databases is
// listed.
TEST_F(ServiceSearchTest, ListsOnlyTheCompaniesInWhichTheOperatorHasARightsRow)
{
    vtest::TempDatabase ops(vtest::TempDatabase::Operators, QStringLiteral("ssop"));
    // Operator 0005 has a row for a company and one for a database that is no company's; 0006 has
    // the connected company's name in capitals; 0007 has no row at all.
    vtest::exec(ops.name(), QStringLiteral("insert into userights (userid, xdatabase) values ('0005', '%1'),"
                                           " ('0005', '%2'), ('0006', '%3')")
                                .arg(other->name(), notCompany->name(), db->name().toUpper()));
    vdb::Connection c;
    vtest::configure(c, ops.name());
    const struct {
        const char* userid;
        QStringList listed;
    } cases[] = {
        {"0005", {other->name()}},  // not a company database: not listed all the same
        {"0006", {db->name()}},     // a name kept in another letter case
        {"0007", {}},
    };
    for (const auto& k : cases) {
        // The rights rows are read over the second connection, the databases over the first. For
        // 0006 the list must give the name as the server has it, not as the row spells it.
        QStringList listed = companyDatabases(*company, c, QString::fromLatin1(k.userid));
        EXPECT_EQ(listed, k.listed) << k.userid;
    }
}

TEST_F(ServiceSearchTest, ListsTheCompanyDatabasesOnlyAndRefusesAnyOtherName)
{
    const QStringList listed = companyDatabases(*company);
    EXPECT_TRUE(listed.contains(db->name()));
    EXPECT_TRUE(listed.contains(other->name()));
    EXPECT_FALSE(listed.contains(notCompany->name()));
    EXPECT_FALSE(listed.contains(QStringLiteral("mysql")));
    for (const QString& name : listed)
        EXPECT_TRUE(name.startsWith(QLatin1String("qor")) || name.startsWith(QLatin1String("krm"))) << name.toStdString();

    EXPECT_TRUE(CompanyDatabase::chosen(listed, db->name()).has_value());
    // Choosing is an exact match against the list: an empty name and the right name in capitals
    // are refused too, although a rights row may differ in letter case.
    const QString refused[] = {notCompany->name(), QStringLiteral("mysql"), QString(),
                               db->name() + QStringLiteral("`; DROP DATABASE x; -- "),
                               QStringLiteral("qor`x"), db->name().toUpper()};
    for (const QString& name : refused)
        EXPECT_FALSE(CompanyDatabase::chosen(listed, name).has_value()) << name.toStdString();
    // A listed name that holds a back-quote is refused all the same.
    EXPECT_FALSE(CompanyDatabase::chosen({QStringLiteral("qor`x")}, QStringLiteral("qor`x")).has_value());
    // Both parts of the name are back-quoted, which is why a name holding a back-quote must never
    // become a CompanyDatabase.
    EXPECT_EQ(otherDb().table(QStringLiteral("foreigntrans")),
              QLatin1Char('`') + other->name() + QStringLiteral("`.`foreigntrans`"));
}

TEST_F(ServiceSearchTest, FindsTheServicesOfAnotherCompanyByEachFilter)
{
    const QString ticket = vtest::workedSale().docno;
    const QString sale = ticket + QStringLiteral("|NW"), refund = ticket + QStringLiteral("|RF");
    // The set function edits a fresh period() filter, so nothing carries over from one case to the
    // next.
    struct Case {
        const char* name;
        std::function<void(SearchFilter&)> set;
        QStringList expected;
    };
    // The cases that expect both services prove that a filter reads the right column; those that
    // expect none prove that it is applied at all. An empty currency is not the same as one left
    // alone: the default finds both services, an empty text finds nothing.
    const Case cases[] = {
        {"the period", [](SearchFilter&) {}, {sale, refund}},
        {"before the period", [](SearchFilter& f) { f.to = QDate(2025, 3, 9); }, {}},
        {"the ticket", [&](SearchFilter& f) { f.docno = ticket; }, {sale, refund}},
        {"a ticket typed with a quote", [&](SearchFilter& f) { f.docno = ticket + QStringLiteral("' OR '1'='1"); }, {}},
        {"the statuses as the list shows them", [](SearchFilter& f) { f.statuses = {QStringLiteral("'NW'")}; }, {sale}},
        {"two statuses", [](SearchFilter& f) { f.statuses = {QStringLiteral("'NW'"), QStringLiteral("'RF'")}; },
         {sale, refund}},
        {"the currency in any case", [](SearchFilter& f) { f.currency = QStringLiteral("lyd"); }, {sale, refund}},
        {"an empty currency finds nothing", [](SearchFilter& f) { f.currency = QString(); }, {}},
        {"the customer's account", [](SearchFilter& f) { f.customerAccount = QStringLiteral("113011001"); },
         {sale, refund}},
        {"the vendor's account", [](SearchFilter& f) { f.vendorAccount = QStringLiteral("211011002"); }, {}},
        {"the service", [](SearchFilter& f) { f.serviceCode = 1; }, {sale, refund}},
        {"the carrier", [](SearchFilter& f) { f.carrier = QStringLiteral("148"); }, {sale, refund}},
        {"part of the name", [](SearchFilter& f) { f.paxName = QStringLiteral("ALI"); }, {sale, refund}},
        {"a '%' typed in the name is itself", [](SearchFilter& f) { f.paxName = QStringLiteral("%/"); }, {refund}},
        {"the booking", [](SearchFilter& f) { f.refno = QStringLiteral("X7K2LM"); }, {sale, refund}},
        {"the description", [](SearchFilter& f) { f.description = QStringLiteral("طرابلس"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFilter f = period();
        c.set(f);
        EXPECT_EQ(found(f), c.expected);
    }
    // The connected company holds no service.
    const auto own = CompanyDatabase::chosen(companyDatabases(*company), db->name());
    ASSERT_TRUE(own.has_value());
    // The same period that finds two services in the other company finds none here, so the hits
    // above cannot have come from the connected database.
    EXPECT_EQ(searchServices(ctx, *own, period()).size(), 0);
}

// The details look their parties up in the connected company; the amounts
// of a found refund come back positive and are worked out as a refund's.
TEST_F(ServiceSearchTest, DetailsAndAmountsOfAFoundService)
{
    SearchFilter f = period();
    // The status is given bare here and within quotes in the filter cases; both forms must work.
    f.statuses = {QStringLiteral("RF")};
    const FoundServices r = searchServices(ctx, otherDb(), f);
    // Stops the test on any other count, since the lines below read row 0.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("paxname")), QStringLiteral("SALEM%/ALI MR"));
    EXPECT_EQ(r.value(0, QStringLiteral("agency")), QStringLiteral("شركة النخيل"));
    const SearchLookups lookups = searchLookups(ctx);
    // The row itself names the other company's customer, while the same account looked up here
    // gives the connected company's customer.
    EXPECT_EQ(lookups.customers.value(r.value(0, QStringLiteral("clientglaccno"))).second,
              QStringLiteral("وكالة الواحة"));
    EXPECT_FALSE(lookups.vendors.contains(r.value(0, QStringLiteral("vendglaccno"))));
    EXPECT_FALSE(r.value(0, QStringLiteral("clientdue")).startsWith(QLatin1Char('-')));

    const StoredAmounts s = storedAmounts(r, 0, lookups);
    EXPECT_EQ(s.status, QStringLiteral("RF"));
    EXPECT_EQ(s.base, a("1000.125"));
    EXPECT_FALSE(s.vendorDiscount.fixed);
    EXPECT_TRUE(s.customerExtra.fixed);
    const SearchAmounts amounts = searchAmounts(s);
    EXPECT_EQ(amounts.taxes, a("250.5"));
    // Seven percent of 1000.125 is 70.00875, which four places round to 70.0088; the amount is
    // kept finer than the three places shown to the user.
    EXPECT_EQ(amounts.vendorDiscount, a("70.0088"));
    EXPECT_EQ(amounts.customerExtra, a("15"));
    // An unknown kind is a percentage.
    SearchLookups unknown = lookups;
    // With the kinds gone the same row loses its fixed flag, so the kind comes from the look-ups
    // and not from the stored row alone.
    unknown.kinds.clear();
    EXPECT_FALSE(storedAmounts(r, 0, unknown).customerExtra.fixed);

    const SearchLists lists = searchLists(ctx, otherDb());
    EXPECT_EQ(lists.currencies, (QStringList{QStringLiteral("LYD"), QStringLiteral("USD")}));
    EXPECT_EQ(lists.customerAccounts, QStringList{QStringLiteral("113011001")});
    ASSERT_EQ(lists.vendors.size(), 1);
    EXPECT_EQ(lists.vendors[0].account, QStringLiteral("211011001"));
}

TEST_F(ServiceSearchTest, TheFilterCustomerComesFromTheConnectedCompany)
{
    // Customer 40 exists only in the connected company and 12 only in the other, so the pair shows
    // which one is asked. The last text begins with a valid number and must still find nothing,
    // neither as SQL nor by its leading 40.
    const auto c = filterCustomer(ctx, QStringLiteral("40"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->name, QStringLiteral("وكالة الواحة"));
    EXPECT_EQ(c->account, QStringLiteral("113011001"));
    EXPECT_FALSE(filterCustomer(ctx, QStringLiteral("12")).has_value());
    EXPECT_FALSE(filterCustomer(ctx, QStringLiteral("40' OR '1'='1")).has_value());
}

} // namespace
