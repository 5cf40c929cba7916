// Modifying a registered service without a window: the worked sale's fare
// and customer changed, row by row in every table with its field audit and
// a balanced journal; each audited field; a refund keeping its signs; the
// checks refusing with every table left as it was; settlement numbers and
// paid amounts kept; foreign-currency amounts in their columns; a failure
// at any table leaving nothing; two workstations modifying the same service.
#include "shell/core/FaultHook.h"
#include "services/core/ModifyService.h"
#include "services/core/SaveService.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "refdata/core/AuditTrail.h"
#include "support/CounterProbe.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"
#include "support/Printing.h"
#include "support/Locks.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

using money::Amount;
using money::Rate;
using namespace services;

namespace {

// A modification's answer, as the cases below tell them apart.
enum class Kind { Saved, Warning, Error, Changed };
// Changed is looked for before the severity, so a service altered by someone else comes out as its
// own kind whatever severity its outcome carries. The severity then tells Warning from Error among
// the remaining refusals.
Kind kindOf(const ModifyOutcome& m)
{
    if (m.saved())
        return Kind::Saved;
    if (m.reasonAs<ModifyRefusal>() == ModifyRefusal::Changed)
        return Kind::Changed;
    return m.severity == core::Severity::Warning ? Kind::Warning : Kind::Error;
}

// Takes decimal text that parses, since the result is dereferenced as it comes. It parses at
// money::kMaxPlaces, so a literal keeps its own decimals: "1000.1250" reaches the code under test
// with four.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

// The day the clock stands at in SetUp and the upper bound of the searches below, so a service
// dated March 1 lies before it and one moved to March 11 after it.
const QDate March10(2025, 3, 10);

// What dump() compares when a modification must leave nothing behind. numbercounter is in the list
// as well, so a refused or failed save that moved a counter's row would show up like any other
// change.
const char* const kTables[] = {"foreigntrans", "foretax", "foredetails", "cashier", "agentmove",
                               "vendorstatment", "details", "traceop", "numbercounter"};

class ModifyServiceTest : public vtest::CoreTest {
protected:
    // Runs once for the suite. The agencies, vendors and worked-sale references go in before
    // keepRows(), because the tests expect to find them again after the db->reset() of each SetUp.
    // Rows a test needs for itself alone belong in that test.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("mod"));
        // Customers 12 and 13 are the pair that the customer changes move between. 998899 is the
        // refunds account that the refund test names in the company settings.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0), ('13', 'وكالة الواحة', '113011002', 0), "
                            "('998899', 'حساب الترجيع', '113019999', 0)"));
        // Two vendors with accounts of their own, so that a change of vendor has a valid target:
        // 211011001 to 211011002.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001'), "
                            "(8, 'الافريقية', '211011002')"));
        vtest::seedWorkedSaleReferences(exec);
        db->keepRows();
    }

    // Also called by hand inside the loops below, to give each case a fresh database, clock and
    // fault hook within one test. It must therefore stay repeatable without a TearDown between two
    // calls.
    void SetUp() override
    {
        // Three decimal places, as in the expected 1245.623. With two places the dues, the local
        // equivalents and the audit texts such as "1000.125 => 1100.000" would all come out
        // different.
        ctx.places = 3;
        // A fixed clock makes the dates written into the audit rows predictable: 2025-03-10 here,
        // and 2025-03-12 once a test moves the clock on.
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        core::setFaultHook({});
    }
    // GoogleTest runs this after a failed ASSERT too, so a hook or a clock override left by a test
    // that stopped halfway does not reach the next one.
    void TearDown() override
    {
        core::setFaultHook({});
        vclock::clearOverride();
    }

    // The worked ticket of the registration (support/WorkedSale.h), paid cash.
    static NewService worked(const QString& status = kSale)
    {
        NewService s = vtest::workedSale(status);
        s.payType = 1;
        return s;
    }

    // Saves `s` and loads it back for modification, with the company's
    // settings filled in as the form fills them.
    static LoadedService savedAndLoaded(const NewService& s)
    {
        // The checks here are EXPECT because ASSERT returns without a value and so cannot stand in
        // a function that returns one. A failed save is reported with its message, and the load
        // that follows is reported in turn.
        const SaveOutcome saved = saveNewService(ctx, s);
        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        std::optional<LoadedService> l = loadService(ctx, saved.numbers.usn);
        EXPECT_TRUE(l.has_value());
        // Tests that call loadService() directly have to copy the settings themselves before
        // saving, as many below do. The refunds account and the discount account both come from
        // there.
        l->fields.settings = s.settings;
        return *l;
    }

    static QStringList dump()
    {
        // Each table's name goes in ahead of its rows, so a difference between two dumps shows
        // which table it is in. Sorting by the first column keeps two dumps of the same data
        // equal.
        QStringList all;
        for (const char* t : kTables)
            all << QLatin1String(t) << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
        return all;
    }

    // Grouped by number, month and year together, since entry numbers start again each month:
    // number 1 exists in March and in April. Zeroed lines add up to nothing and are not reported,
    // and neither is an empty table, so the tests check the lines themselves separately.
    static QStringList unbalanced()
    {
        return rows(QStringLiteral("SELECT EntityNo, Mon, Yr, SUM(madeen) - SUM(daeen) FROM details "
                                   "GROUP BY EntityNo, Mon, Yr HAVING SUM(madeen) <> SUM(daeen)"));
    }

    // The registration writes an audit row too, but its operation starts with another word, so the
    // pattern leaves it out. Sorted by key, the rows come in the order they were written.
    static QStringList modificationAudit()
    {
        return rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop "
                                   "WHERE Operation LIKE 'تعديل%' ORDER BY sn"));
    }
};

// ---------------------------------------------------------------- the worked sale

// The journal lines keep who they are: a change of the description alone
// leaves their keys, entry number and reconciliation marks; a change of the
// fare updates the amounts in place and keeps the marks of every line whose
// account and side stayed.
TEST_F(ModifyServiceTest, TheJournalLinesKeepTheirKeysNumbersAndMarks)
{
    const LoadedService loaded = savedAndLoaded(worked());
    // The marks are put on after the service was loaded, and the save below still succeeds:
    // marking journal lines does not count as a change made by someone else.
    exec(QStringLiteral("UPDATE details SET reconcil = 1, tag1x = 7"));
    const QString lines = QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo, madeen, daeen, reconcil, tag1x "
                                         "FROM details ORDER BY sn");
    const QStringList before = rows(lines);
    // Four lines: the customer, the customer's discount, the vendor and the margin. The
    // expectations below index all four, so the test must stop here if one is missing.
    ASSERT_EQ(before.size(), 4);

    ServiceFields described = loaded.fields;
    described.description = QStringLiteral("طرابلس - القاهرة");
    ASSERT_TRUE(saveModification(ctx, loaded, described).saved());
    // Compares keys, entry number, account, amounts and marks in one go. The check of moredesc
    // after it shows that the save did reach the entry, and that it was not simply skipped.
    EXPECT_EQ(rows(lines), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT moredesc FROM details ORDER BY sn LIMIT 1")),
              QStringList{QStringLiteral("طرابلس - القاهرة")});

    // The first save made `loaded` out of date, and a modification based on an outdated load is
    // answered with Changed. The next change therefore has to start from a new load.
    const LoadedService again = *loadService(ctx, loaded.sn);
    ServiceFields dearer = again.fields;
    dearer.settings = loaded.fields.settings;
    dearer.pricing.baseFare = a("1100");
    ASSERT_TRUE(saveModification(ctx, again, dearer).saved());
    // Sections 0 to 4 are the key, entry number, month, year and account as they were; only the
    // amounts are new. At a fare of 1100 the debits are 1343.5 + 22 = 1365.5 and the credits
    // 1273.5 + 92 = 1365.5, where 92 is the vendor's discount of 77 plus the extra of 15.
    EXPECT_EQ(rows(lines), (QStringList{before[0].section(QLatin1Char('|'), 0, 4) + QStringLiteral("|1343.5000|0.0000|1|7"),
                                        before[1].section(QLatin1Char('|'), 0, 4) + QStringLiteral("|22.0000|0.0000|1|7"),
                                        before[2].section(QLatin1Char('|'), 0, 4) + QStringLiteral("|0.0000|1273.5000|1|7"),
                                        before[3].section(QLatin1Char('|'), 0, 4) + QStringLiteral("|0.0000|92.0000|1|7")}));
    EXPECT_TRUE(unbalanced().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT tr, invno, seqsn FROM foreigntrans")), QStringList{QStringLiteral("1|1|1")});
}

// A line the entry no longer carries stays in it, zeroed, with its key,
// entry number and marks: taking the customer's discount off keeps the
// discount line's row and every other line's.
TEST_F(ModifyServiceTest, ALineTheEntryNoLongerHasIsZeroedInPlace)
{
    const LoadedService loaded = savedAndLoaded(worked());
    exec(QStringLiteral("UPDATE details SET reconcil = 1, tag1x = 7"));
    const QString keys = QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo, reconcil, tag1x FROM details ORDER BY sn");
    const QStringList before = rows(keys);
    ASSERT_EQ(before.size(), 4);

    ServiceFields f = loaded.fields;
    // A default Amount is zero, so the discount keeps its percent mode but comes to nothing, and
    // the entry has no amount left for account 412011001.
    f.pricing.customerDiscount.value = Amount();
    const ModifyOutcome m = saveModification(ctx, loaded, f);
    ASSERT_TRUE(m.saved()) << m.message.toStdString();
    EXPECT_EQ(rows(keys), before);
    // The second line by key is the discount's. All five amount columns have to be zero, the
    // currency ones as well as madeen and daeen, or a report reading the other pair would still
    // see the discount.
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen, xmadeen, xdaeen, amount FROM details ORDER BY sn "
                                  "LIMIT 1 OFFSET 1")),
              QStringList{QStringLiteral("412011001|0.0000|0.0000|0.0000|0.0000|0.0000")});
    EXPECT_TRUE(unbalanced().isEmpty());
    // The customer, the vendor and the margin still carry amounts. With the check of the keys
    // above, this shows that one line of four was emptied and none was added.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0 OR daeen <> 0")),
              QStringList{QStringLiteral("3")});
}

// Every column the save writes the modification rewrites: the branch of the
// cashier item and of both ledger rows, the customer row's route text and
// commission amount; its completion text says which kind was modified.
TEST_F(ModifyServiceTest, TheBranchRouteAndCommissionAreRepostedWithTheCompletionText)
{
    // A sale and a refund are run through the same expectations; what differs between them here is
    // the completion text.
    for (const QString& status : {kSale, kRefund}) {
        SCOPED_TRACE(status.toStdString());
        SetUp();
        LoadedService loaded = savedAndLoaded(worked(status));
        // Puts values in the customer's row that the modification has to overwrite: the route text
        // with the new description and the commission amount with zero. Without them the check of
        // MonyComm would pass even if the column were never written.
        exec(QStringLiteral("UPDATE agentmove SET MonyComm = 5, routex = 'OLD'"));
        // Loaded again so that the values just put in by hand belong to the state the modification
        // starts from.
        loaded = *loadService(ctx, loaded.sn);
        loaded.fields.settings = worked().settings;
        ServiceFields changed = loaded.fields;
        changed.officeId = 2;
        changed.description = QStringLiteral("TIP-CAI");
        const ModifyOutcome m = saveModification(ctx, loaded, changed);
        ASSERT_TRUE(m.saved()) << m.message.toStdString();
        EXPECT_EQ(m.message, status == kRefund ? QStringLiteral("تم التعديل بنجاح33") : QStringLiteral("تم التعديل بنجاح22"));
        EXPECT_EQ(rows(QStringLiteral("SELECT genofficeid FROM cashier")), QStringList{QStringLiteral("2")});
        EXPECT_EQ(rows(QStringLiteral("SELECT GenOfficeID, routex, MonyComm FROM agentmove")),
                  QStringList{QStringLiteral("2|TIP-CAI|0.0000")});
        EXPECT_EQ(rows(QStringLiteral("SELECT officeid FROM vendorstatment")), QStringList{QStringLiteral("2")});
    }
}


// Follows one change from load to reload: the form's values, the check, the save, the rows of each
// table, the audit, and a second save without changes. The fare goes from 1000.125 to 1100 and the
// customer from account 113011001 to 113011002.
TEST_F(ModifyServiceTest, TheWorkedSalesFareAndCustomerChangedInEveryTable)
{
    LoadedService loaded = savedAndLoaded(worked());
    const QString usn = QString::number(loaded.sn);
    // What the form shows.
    const ServiceFields& shown = loaded.fields;
    EXPECT_EQ(shown.vendorCode, QStringLiteral("7"));
    EXPECT_EQ(shown.vendorName, QStringLiteral("الليبية"));
    EXPECT_EQ(shown.customerNo, QStringLiteral("12"));
    EXPECT_EQ(shown.customerName, QStringLiteral("شركة النخيل"));
    EXPECT_EQ(shown.serviceName, QStringLiteral("تذاكر طيران"));
    EXPECT_EQ(shown.tr, 1);
    EXPECT_EQ(shown.payType, 1);
    EXPECT_EQ(loaded.payName, QStringLiteral("آجل"));
    EXPECT_EQ(shown.pricing.baseFare, a("1000.125"));
    EXPECT_EQ(shown.pricing.vendorDiscount.mode, Mode::Percent);
    EXPECT_EQ(shown.route, (QStringList{QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")}));
    // 1000.125 + 250.5 + 15 less 2 % of the fare (20.0025) comes to 1245.6225, which is 1245.623
    // at three places.
    EXPECT_EQ(loaded.clientDue, a("1245.623"));
    EXPECT_FALSE(loaded.customerSettled());
    // Priced again, the loaded service shows what was saved.
    EXPECT_EQ(priceModified(ctx, shown).netDue, a("1245.623"));
    // The vendor is due 1000.125 + 250.5 less 7 % of the fare (70.00875), that is 1180.616 at
    // three places.
    EXPECT_EQ(priceModified(ctx, shown).vendorDue, a("1180.616"));

    ServiceFields changed = loaded.fields;
    changed.pricing.baseFare = a("1100");
    // The form changes the account; the number and name come from the
    // customer's own record, whatever the boxes still held.
    changed.customerAccount = QStringLiteral("113011002");
    // From checkModification() a saved() answer means that nothing refuses the change; no row is
    // written yet, and the saving is done by saveModification() below.
    EXPECT_TRUE(checkModification(ctx, loaded, changed).saved());
    // Kept for comparison: the cashier item must hold on to its original time although the clock
    // is moved before the modification.
    const QString cashierTime = rows(QStringLiteral("SELECT xtime FROM cashier")).value(0);
    // Two days on, so the audit rows can be told by date from the registration's, while the
    // service and its journal entry stay in March under the date they had.
    vclock::setOverride(QDateTime(QDate(2025, 3, 12), QTime(9, 30, 0), QTimeZone::utc()));
    const ModifyOutcome m = saveModification(ctx, loaded, changed);
    ASSERT_TRUE(m.saved()) << m.message.toStdString();
    EXPECT_EQ(m.message, QStringLiteral("تم التعديل بنجاح22"));
    EXPECT_TRUE(reloads(m));
    // The order is part of the expectation: the customer's change is listed before the fare's, in
    // the same order as their rows in traceop below.
    EXPECT_EQ(m.numbers.audited, (QStringList{QStringLiteral("تعديل العميل"), QStringLiteral("تعديل الاساسي")}));
    // 1100 + 250.5 - 7 % (77) is due to the vendor; the customer owes
    // 1273.5 + 15 - 2 % (22) + 77 = 1343.5.
    EXPECT_EQ(m.numbers.pricing.vendorDue, a("1273.5"));
    EXPECT_EQ(m.numbers.pricing.netDue, a("1343.5"));

    EXPECT_EQ(rows(QStringLiteral("SELECT tr, clientglaccno, vendglaccno, fcrvendprice, vdisvalue, fcagentdamount, "
                                  "fccompcamount, clientdue, vendtax, invno, seqsn, opid, officeid, usersign, "
                                  "paytype, invType FROM foreigntrans")),
              QStringList{QStringLiteral("1|113011002|211011001|1100.0000|77.0000|22.0000|15.0000|1343.5000|"
                                         "250.5000|1|1|AH|1|MS|1|1")});
    // custid and agentname are those of customer 13, although the fields still held number 12 and
    // the old name. The amounts follow the new due of 1343.5.
    EXPECT_EQ(rows(QStringLiteral("SELECT custid, genaccno, agentname, total, grandtot, dueamount, amount, xtime, "
                                  "opid, status, servcode, tr, usn, seqsn FROM cashier")),
              QStringList{QStringLiteral("13|113011002|وكالة الواحة|1343.5000|1343.5000|1343.5000|1343.5000|") +
                          cashierTime + QStringLiteral("|MS|1|1|1|") + usn + QStringLiteral("|1")});
    // The new customer owes the sale, so the due stands under Debit and xdebit. In the vendor's
    // row below the sign is the other way round, with 1273.5 under Credit.
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, Debit, Credit, xdebit, xcredit, amount, srvcode, tr, "
                                  "usn, seqsn, OpID, compromise, applyx, rfstatus FROM agentmove")),
              QStringList{QStringLiteral("13|113011002|1343.5000|0.0000|1343.5000|0.0000|1343.5000|1|1|") + usn +
                          QStringLiteral("|1|1|NULL|0|0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Agentid, Debit, Credit, xdebit, xcredit, amount, srvstype, tr, "
                                  "usn, compromise, applied FROM vendorstatment")),
              QStringList{QStringLiteral("211011001|113011002|0.0000|1273.5000|0.0000|1273.5000|1273.5000|1|1|") +
                          usn + QStringLiteral("|0|0")});
    // The fare follows the change while the tax boxes stay as they were: 10 + 200 + 30.5 + 10 =
    // 250.5, the taxes in the price.
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, fare, wv, yr, yq, xt, seqsn FROM foretax")),
              QStringList{usn + QStringLiteral("|1100.0000|10.0000|200.0000|30.5000|10.0000|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, r1, r2, r3, tktclass, flightno, seqsn FROM foredetails")),
              QStringList{usn + QStringLiteral("|TIP|IST|TIP|Y|TK640|1")});
    // The journal follows under its own number: the new customer's line,
    // the discount, the vendor and the margin, still balanced.
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, seqsn FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("1|03|2025|113011002|1343.5000|0.0000|1"),
                           QStringLiteral("1|03|2025|412011001|22.0000|0.0000|1"),
                           QStringLiteral("1|03|2025|211011001|0.0000|1273.5000|1"),
                           QStringLiteral("1|03|2025|211011001|0.0000|92.0000|1")}));
    EXPECT_TRUE(unbalanced().isEmpty());
    // The amounts in the audit text are written at the company's three places, so a fare entered
    // as "1100" reads 1100.000. For a modification more2 holds the service's key, where the
    // registration put the customer's number.
    EXPECT_EQ(rows(QStringLiteral("SELECT OpID, XDate, Operation, details, more1, more2, usn FROM traceop "
                                  "ORDER BY sn")),
              (QStringList{QStringLiteral("AH|2025-03-10|تسجيل خدمة تذاكر طيران|1482345678901|Vnd=7|Cust=12|1"),
                           QStringLiteral("AH|2025-03-12|تعديل العميل|1482345678901|113011001 => 113011002|") + usn +
                               QStringLiteral("|1"),
                           QStringLiteral("AH|2025-03-12|تعديل الاساسي|1482345678901|1000.125 => 1100.000|") + usn +
                               QStringLiteral("|1")}));

    // Loaded again, the service shows the change; saved again unchanged, it
    // rewrites nothing that differs and audits nothing.
    const LoadedService again = *loadService(ctx, loaded.sn);
    EXPECT_EQ(again.fields.customerAccount, QStringLiteral("113011002"));
    EXPECT_EQ(again.fields.customerName, QStringLiteral("وكالة الواحة"));
    EXPECT_EQ(again.fields.pricing.baseFare, a("1100"));
    // Taken after the first modification, audit rows included, so the unchanged save has to leave
    // even traceop and the counters as they are.
    const QStringList before = dump();
    ServiceFields same = again.fields;
    same.settings = changed.settings;
    const ModifyOutcome n = saveModification(ctx, again, same);
    ASSERT_TRUE(n.saved()) << n.message.toStdString();
    EXPECT_TRUE(n.numbers.audited.isEmpty());
    EXPECT_EQ(dump(), before);
}

// Each case changes one field of a freshly saved service and expects exactly one audit row for it,
// or none where the field is not audited or the value is equal. At the end the labels are compared
// with those the audit viewers offer.
TEST_F(ModifyServiceTest, EachAuditedFieldWritesOneRowWithOldAndNew)
{
    const struct {
        const char* name;
        std::function<void(ServiceFields&)> change;
        const char* label;
        // The text is cut to 25 characters over both values together. For the passenger,
        // "SALEM/ALI MR" and the arrow take 12 + 4, which leaves 9 for "SALEM/ALI"; for the
        // document, 13 + 4 leaves 8 digits, "14823456".
        const char* more1;  // empty: no audit row
    } cases[] = {
        {"passenger, cut to 25", [](ServiceFields& f) { f.paxName = QStringLiteral("SALEM/ALI MOHAMED MR"); },
         "تعديل الاسم", "SALEM/ALI MR => SALEM/ALI"},
        {"document", [](ServiceFields& f) { f.docno = QStringLiteral("1482345678999"); }, "تعديل ر.المستند",
         "1482345678901 => 14823456"},
        {"vendor",
         [](ServiceFields& f) {
             // The expected audit text names the vendor by account, not by code. The code is
             // changed along with it so that the two go on naming the same vendor.
             f.vendorAccount = QStringLiteral("211011002");
             f.vendorCode = QStringLiteral("8");
         },
         "تعديل المزود", "211011001 => 211011002"},
        {"date", [](ServiceFields& f) { f.date = QDate(2025, 3, 11); }, "تعديل التاريخ", "10/03/2025 => 11/03/2025"},
        {"remarks", [](ServiceFields& f) { f.remarks = QStringLiteral("جديد"); }, "تعديل الملاحظات", "ملاحظة => جديد"},
        {"staff", [](ServiceFields& f) { f.staffSign = QStringLiteral("KM"); }, "تعديل رمز الموظف", "MS => KM"},
        {"TR", [](ServiceFields& f) { f.tr = 42; }, "تعديل TR", "1 => 42"},
        {"age", [](ServiceFields& f) { f.paxAge = QStringLiteral("CHD"); }, "تعديل العمر", "ADT => CHD"},
        {"to date", [](ServiceFields& f) { f.to = QDate(2025, 4, 1); }, "تعديل الى تاريخ",
         "27/03/2025 => 01/04/2025"},
        {"commission kind", [](ServiceFields& f) { f.pricing.customerExtra.mode = Mode::Percent; },
         "تعديل نوع اضافي عميل", "= => %"},
        {"fixed amount", [](ServiceFields& f) { f.pricing.vendorFixed = a("3"); }, "تعديل مبلغ ثابت",
         "0.000 => 3.000"},
        {"taxes", [](ServiceFields& f) { f.pricing.taxes = a("260"); }, "تعديل الضرائب", "250.500 => 260.000"},
        // Amounts compare as numbers: the same fare typed with more decimals is no change.
        {"same fare", [](ServiceFields& f) { f.pricing.baseFare = a("1000.1250"); }, "", ""},
        {"route only", [](ServiceFields& f) { f.route = {QStringLiteral("TIP"), QStringLiteral("CAI")}; }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const LoadedService loaded = savedAndLoaded(worked());
        ServiceFields f = loaded.fields;
        c.change(f);
        const ModifyOutcome m = saveModification(ctx, loaded, f);
        ASSERT_TRUE(m.saved()) << m.message.toStdString();
        // An empty label marks a change that is saved without an audit row, so the table must hold
        // no modification row at all and there is no text to compare.
        if (*c.label == 0) {
            EXPECT_TRUE(modificationAudit().isEmpty());
            continue;
        }
        // The details column keeps the document number the service had before the change, also in
        // the case that changes the document itself, so the old number still leads to the audit
        // row.
        EXPECT_EQ(modificationAudit(),
                  QStringList{QString::fromUtf8(c.label) + QStringLiteral("|1482345678901|") +
                              QString::fromUtf8(c.more1) + QLatin1Char('|') + QString::number(loaded.sn) +
                              QStringLiteral("|1")});
        EXPECT_TRUE(unbalanced().isEmpty());
    }
    // The audit viewers offer the same operations as filters.
    QStringList labels = fieldAuditLabels(), offered = audittrail::serviceModificationOperations();
    // Sorted because only the set matters here, not the order. The fixed count also catches a
    // label added to, or dropped from, both lists at once, which the comparison alone would let
    // through.
    labels.sort();
    offered.sort();
    EXPECT_EQ(labels.size(), 32);
    EXPECT_EQ(labels, offered);
}

// Two changes in turn: first the date moves the entry to April, then the service is sold in
// dollars and its journal lines are emptied. The second step starts from a new load because the
// first one changed the service.
TEST_F(ModifyServiceTest, TheJournalMovesWithTheDateAndLeavesWithAForeignSale)
{
    const LoadedService loaded = savedAndLoaded(worked());
    ServiceFields f = loaded.fields;
    f.date = QDate(2025, 4, 2);
    ASSERT_TRUE(saveModification(ctx, loaded, f).saved());
    // DISTINCT giving a single row proves that all lines moved together and none stayed in March.
    // The entry is number 1 again because April numbers its entries by itself.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, Mon, Yr, xdate FROM details")),
              QStringList{QStringLiteral("1|04|2025|2025-04-02")});
    EXPECT_EQ(rows(QStringLiteral("SELECT XDate FROM agentmove")), QStringList{QStringLiteral("2025-04-02")});
    EXPECT_TRUE(unbalanced().isEmpty());

    // Sold in dollars now: no journal lines; the ledgers carry dollars in
    // their own columns and the local equivalents in Debit / Credit.
    const LoadedService again = *loadService(ctx, loaded.sn);
    ServiceFields usd = again.fields;
    usd.settings = f.settings;
    // Purchase and sale currency are set together, and both rates to 4.85, so each due can be
    // converted with the same rate in the checks below.
    usd.pricing.purchaseCurrency = usd.pricing.saleCurrency = QStringLiteral("USD");
    usd.pricing.purchaseRate = usd.pricing.saleLocalRate = r("4.85");
    // Marks one line only, so the comparison after the save shows both that a mark survives and
    // that an unmarked line does not gain one.
    exec(QStringLiteral("UPDATE details SET reconcil = 1, tag1x = 3 ORDER BY sn LIMIT 1"));
    const QStringList lines =
        rows(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo, reconcil, tag1x FROM details ORDER BY sn"));
    const ModifyOutcome m = saveModification(ctx, again, usd);
    ASSERT_TRUE(m.saved()) << m.message.toStdString();
    // Its journal lines stay where they were, zeroed, with their marks.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo, reconcil, tag1x FROM details ORDER BY sn")),
              lines);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0 OR daeen <> 0 OR xmadeen <> 0 "
                                  "OR xdaeen <> 0 OR amount <> 0")),
              QStringList{QStringLiteral("0")});
    // 1245.623 dollars at 4.85 make 6041.27155 dinars, kept as 6041.272 at three places. The same
    // rate turns the vendor's 1180.616 into 5725.988.
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, xrate, amount, xdebit, Debit FROM agentmove")),
              QStringList{QStringLiteral("USD|4.850000|1245.6230|1245.6230|6041.2720")});
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, xrate, amount, xcredit, Credit FROM vendorstatment")),
              QStringList{QStringLiteral("USD|4.850000|1180.6160|1180.6160|5725.9880")});
    // The cashier item mixes the two: amount is in the service's currency, total in dinars.
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, amount, total FROM cashier")),
              QStringList{QStringLiteral("USD|1245.6230|6041.2720")});
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, salecurr, xrate, salexrate, clientdue FROM foreigntrans")),
              QStringList{QStringLiteral("USD|USD|4.850000|4.850000|1245.6230")});
}

// A service whose entry takes a new number of its month (its date moved to
// another month; sold in dollars first, then in dinars, so that it had no
// entry yet) draws that number in the statement that ends the save: the
// month's counter row is free at every step before it, so another
// workstation posting in that month does not wait on the whole save.
TEST_F(ModifyServiceTest, ANewEntryNumberHoldsNoCounterBeforeTheLastStatement)
{
    struct Case {
        const char* name;
        bool soldInDollarsFirst;
    };
    // The first case moves an existing entry to another month. The second has no entry yet,
    // because a dollar sale posts none, and gets its first one when it turns to dinars. Both need
    // a new number of April.
    for (const Case& c : {Case{"moved to April", false}, Case{"first posted in April", true}}) {
        SCOPED_TRACE(c.name);
        db->reset();
        NewService s = worked();
        if (c.soldInDollarsFirst) {
            s.pricing.purchaseCurrency = s.pricing.saleCurrency = QStringLiteral("USD");
            s.pricing.purchaseRate = s.pricing.saleLocalRate = r("4.85");
        }
        const LoadedService loaded = savedAndLoaded(s);
        // Makes sure the case starts as it claims: no journal amounts after the dollar sale, some
        // after the dinar sale. Otherwise both cases could end up testing the same path.
        ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0")).value(0) == "0",
                  c.soldInDollarsFirst);
        // The probe watches April's counter row, so that row has to exist before the save begins.
        // If it is there already, the update sets lastno to itself and changes nothing.
        exec(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES ('JournalEntry', '2025-04', 0) "
                            "ON DUPLICATE KEY UPDATE lastno = lastno"));
        ServiceFields f = loaded.fields;
        f.settings = s.settings;
        f.date = QDate(2025, 4, 2);
        // Dinars at a rate of one. For the first case this is what it had already; for the second
        // it is what makes the service post a journal entry.
        f.pricing.purchaseCurrency = f.pricing.saleCurrency = QStringLiteral("LYD");
        f.pricing.purchaseRate = f.pricing.saleLocalRate = Rate::one();
        QStringList held;
        ModifyOutcome m;
        {
            // The probe lives in a block of its own around the save: it is set up before the first
            // step, and its findings are read while it still exists.
            vtest::CounterProbe probe(
                db->name(), {QStringLiteral("numbercounter WHERE seq = 'JournalEntry' AND scope = '2025-04'")});
            m = saveModification(ctx, loaded, f);
            held = probe.held();
        }
        ASSERT_TRUE(m.saved()) << m.message.toStdString();
        // Each entry names a step at which the counter row was found locked, so a failure prints
        // where the number was drawn too early.
        EXPECT_TRUE(held.isEmpty()) << held.join(QStringLiteral(", ")).toStdString();
        // Lines without amounts are left out, since the question is which number the posted entry
        // carries: the first of April in both cases.
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, Mon, Yr FROM details WHERE madeen <> 0 OR daeen <> 0")),
                  QStringList{QStringLiteral("1|04|2025")});
        // The month's last number given: its counter less the numbers it keeps ready.
        EXPECT_EQ(rows(QStringLiteral("SELECT lastno - (SELECT COUNT(*) FROM numberpool WHERE seq = 'JournalEntry' "
                                      "AND scope = '2025-04' AND no < 9223372036854775807) FROM numbercounter "
                                      "WHERE seq = 'JournalEntry' AND scope = '2025-04'")),
                  QStringList{QStringLiteral("1")});
        EXPECT_TRUE(unbalanced().isEmpty());
    }
}

// ---------------------------------------------------------------- refunds

TEST_F(ModifyServiceTest, ARefundModifiedKeepsItsSignsAndItsBooking)
{
    // The new fare and the taxes typed as the money going back (negative)
    // are the same refund as typed positive.
    for (const bool typedNegative : {false, true})
    for (const bool refundsAccount : {false, true}) {
        // Four runs in all: each way of typing the amounts with each booking, on the customer's
        // own account and on the company's refunds account.
        SCOPED_TRACE(std::string(refundsAccount ? "refunds account" : "customer") +
                     (typedNegative ? ", typed negative" : ""));
        SetUp();
        NewService rf = worked(kRefund);
        if (refundsAccount) {
            // With these two settings the refund is booked to account 113019999 in place of the
            // customer's. The service itself is still registered for customer 12.
            rf.settings.refundsCustomer = QStringLiteral("998899");
            rf.settings.refundsAccount = QStringLiteral("113019999");
        }
        const LoadedService loaded = savedAndLoaded(rf);
        // Shown as positive amounts, stored negative.
        EXPECT_EQ(loaded.fields.pricing.status, kRefund);
        EXPECT_EQ(loaded.fields.pricing.baseFare, a("1000.125"));
        // Due back from the vendor 1180.616, less the extra of 15, plus the customer's discount of
        // 20.003: 1185.619.
        EXPECT_EQ(loaded.clientDue, a("1185.619"));
        // signOf() tells the sign a column is stored with. On this refund the fare is stored
        // negative but the extra, fccompcamount, stays positive, so a save cannot simply negate
        // all the amounts.
        EXPECT_EQ(loaded.signOf(QStringLiteral("fcrvendprice")), -1);
        EXPECT_EQ(loaded.signOf(QStringLiteral("fccompcamount")), 1);
        EXPECT_EQ(priceModified(ctx, loaded.fields).netDue, a("1185.619"));

        ServiceFields f = loaded.fields;
        // In the negative run both the fare and the taxes are turned, and the expected rows stay
        // the same. The sign comes from the status and not from what was typed.
        f.pricing.baseFare = a(typedNegative ? "-1100" : "1100");
        if (typedNegative)
            f.pricing.taxes = -f.pricing.taxes;
        f.remarks = QStringLiteral("ترجيع معدل");
        const ModifyOutcome m = saveModification(ctx, loaded, f);
        ASSERT_TRUE(m.saved()) << m.message.toStdString();
        // Due back from the vendor 1273.5; to the customer 1273.5 - 15 + 22.
        EXPECT_EQ(m.numbers.pricing.netDue, a("1280.5"));
        const QString account = refundsAccount ? QStringLiteral("113019999") : QStringLiteral("113011001");
        // The fare, both discounts, the due and the taxes are negative, while the extra remains
        // 15.0000. invType is 2 for the refund where the worked sale has 1.
        EXPECT_EQ(rows(QStringLiteral("SELECT clientglaccno, status, fcrvendprice, fcagentdamount, vdisvalue, "
                                      "clientdue, vendtax, fccompcamount, invType FROM foreigntrans")),
                  QStringList{account + QStringLiteral("|RF|-1100.0000|-22.0000|-77.0000|-1280.5000|-250.5000|"
                                                       "15.0000|2")});
        // The item keeps the customer's own account in genaccno in both bookings; only custid
        // changes to 998899 when refunds go to the refunds account.
        EXPECT_EQ(rows(QStringLiteral("SELECT custid, genaccno, servcode, status, total, dueamount, amount "
                                      "FROM cashier")),
                  QStringList{(refundsAccount ? QStringLiteral("998899") : QStringLiteral("12")) +
                              QStringLiteral("|113011001|1|2|-1280.5000|-1280.5000|-1280.5000")});
        // With the refunds account, oldagentid remembers customer 12, since agentid and GenAccno
        // no longer name him. Booked on the customer himself it stays NULL. The due of 1280.5 goes
        // under Credit as a positive figure, while amount carries the sign.
        EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, oldagentid, Debit, Credit, xcredit, amount, "
                                      "srvcode, rfstatus, Status FROM agentmove")),
                  QStringList{(refundsAccount ? QStringLiteral("998899|113019999|12")
                                              : QStringLiteral("12|113011001|NULL")) +
                              QStringLiteral("|0.0000|1280.5000|1280.5000|-1280.5000|1|1|RF")});
        EXPECT_EQ(rows(QStringLiteral("SELECT Agentid, Debit, Credit, xdebit, amount, srvstype FROM vendorstatment")),
                  QStringList{account + QStringLiteral("|1273.5000|0.0000|1273.5000|-1273.5000|1")});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details")), QStringList{QStringLiteral("0")});
        // Two audited changes in all four runs: taxes typed as -250.5 are not taken for a change
        // of the taxes, and booking to the refunds account is not taken for a change of customer.
        EXPECT_EQ(m.numbers.audited, (QStringList{QStringLiteral("تعديل الملاحظات"), QStringLiteral("تعديل الاساسي")}));
        // And it loads again as the same refund.
        const LoadedService again = *loadService(ctx, loaded.sn);
        EXPECT_EQ(again.fields.pricing.baseFare, a("1100"));
        EXPECT_EQ(again.signOf(QStringLiteral("clientdue")), -1);
        EXPECT_EQ(priceModified(ctx, again.fields).netDue, a("1280.5"));
    }
}

// Turns one service from sale to refund and back. Nothing but the status is edited, so whatever
// changes sign or side in the tables does so because of it.
TEST_F(ModifyServiceTest, ASaleTurnedRefundAndBackTakesTheSignsOfItsStatus)
{
    const LoadedService sale = savedAndLoaded(worked());
    ServiceFields f = sale.fields;
    f.pricing.status = kRefund;
    // Taken before the first save, to show that the four lines keep their place in the journal
    // once the refund leaves them without amounts.
    const QStringList lines = rows(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo FROM details ORDER BY sn"));
    ASSERT_TRUE(saveModification(ctx, sale, f).saved());
    // Due back 1180.616 - 15 + 20.003.
    EXPECT_EQ(rows(QStringLiteral("SELECT status, fcrvendprice, clientdue, vendtax FROM foreigntrans")),
              QStringList{QStringLiteral("RF|-1000.1250|-1185.6190|-250.5000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT status, servcode, total, docstatus FROM cashier")),
              QStringList{QStringLiteral("2|1|-1185.6190|RF")});
    // The customer's side turns with the status: the sale's debit becomes a credit of 1185.619,
    // amount goes negative and rfstatus is set to 1. The vendor's row turns the other way, from
    // credit to debit.
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, srvcode, rfstatus FROM agentmove")),
              QStringList{QStringLiteral("0.0000|1185.6190|-1185.6190|1|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, srvstype FROM vendorstatment")),
              QStringList{QStringLiteral("1180.6160|0.0000|-1180.6160|1")});
    // Its journal lines stay where they were, zeroed.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo FROM details ORDER BY sn")), lines);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0 OR daeen <> 0 OR xmadeen <> 0 "
                                  "OR xdaeen <> 0 OR amount <> 0")),
              QStringList{QStringLiteral("0")});

    // The load gives the fare back as a positive 1000.125 although it is stored negative, so
    // changing the status back is enough and the amounts need no turning by hand.
    const LoadedService refund = *loadService(ctx, sale.sn);
    EXPECT_EQ(refund.fields.pricing.baseFare, a("1000.125"));
    ServiceFields back = refund.fields;
    back.settings = f.settings;
    back.pricing.status = kSale;
    ASSERT_TRUE(saveModification(ctx, refund, back).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT status, fcrvendprice, clientdue, vendtax FROM foreigntrans")),
              QStringList{QStringLiteral("NW|1000.1250|1245.6230|250.5000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, srvcode, rfstatus FROM agentmove")),
              QStringList{QStringLiteral("1245.6230|0.0000|1245.6230|1|0")});
    // The entry is written again under a new number of its month.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, Mon FROM details")), QStringList{QStringLiteral("2|03")});
    EXPECT_TRUE(unbalanced().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT more1 FROM traceop WHERE Operation = 'تعديل الحالة' ORDER BY sn")),
              (QStringList{QStringLiteral("NW => RF"), QStringLiteral("RF => NW")}));
}

// ---------------------------------------------------------------- checks

TEST_F(ModifyServiceTest, ARefusedCheckLeavesEveryTableAsItWas)
{
    using Outcome = Kind;
    const char* const customerAmount =
        "تم تغيير القيمة المستحقة على العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
    const char* const vendorAmount = "تم تغيير القيمة المستحقة للمزود في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
    // Each case starts from the worked sale, may settle one ledger row by SQL, changes one thing,
    // and names the refusal in full: its kind, text, the box to go to and whether it is quiet.
    const struct {
        const char* name;
        const char* settle;  // SQL run before loading: settles a ledger row
        // Gets the loaded service as well as the fields, because the zero-key case has to spoil
        // the key of the service itself and not a field of the form.
        std::function<void(LoadedService&, ServiceFields&)> change;
        Outcome outcome;
        const char* message;
        ModifyBox focus;
        bool quiet;
    } cases[] = {
        {"zero key", "", [](LoadedService& l, ServiceFields&) { l.sn = 0; }, Outcome::Error,
         "لا يمكن تعديل معاملة برقم مرجعي يساوي صفر", ModifyBox::None, false},
        {"customer", "", [](LoadedService&, ServiceFields& f) { f.customerName.clear(); }, Outcome::Warning,
         "يجب تحديد العميل", ModifyBox::Customer, false},
        {"no such customer", "", [](LoadedService&, ServiceFields& f) { f.customerAccount = QStringLiteral("119"); },
         Outcome::Warning, "يجب تحديد العميل", ModifyBox::Customer, false},
        {"no such vendor", "", [](LoadedService&, ServiceFields& f) { f.vendorAccount = QStringLiteral("219"); },
         Outcome::Warning, "يجب تحديد المزود", ModifyBox::Vendor, false},
        {"service", "", [](LoadedService&, ServiceFields& f) { f.serviceName.clear(); }, Outcome::Warning,
         "يجب تحديد نوع الخدمة", ModifyBox::Service, false},
        {"carrier of the ticket", "", [](LoadedService&, ServiceFields& f) { f.carrier = QStringLiteral("0"); },
         Outcome::Warning, "يجب تحديد رقم شركة الخطوط النافلة", ModifyBox::Carrier, false},
        {"document", "", [](LoadedService&, ServiceFields& f) { f.docno = QStringLiteral(" "); }, Outcome::Warning,
         "يجب تحديد رقم المستند", ModifyBox::DocNo, false},
        {"status", "", [](LoadedService&, ServiceFields& f) { f.pricing.status.clear(); }, Outcome::Warning,
         "يجب تحديد حالة الخدمة", ModifyBox::Status, false},
        {"age", "", [](LoadedService&, ServiceFields& f) { f.paxAge.clear(); }, Outcome::Warning,
         "يجب تحديد الفئة العمرية", ModifyBox::PaxAge, false},
        {"passenger", "", [](LoadedService&, ServiceFields& f) { f.paxName.clear(); }, Outcome::Warning,
         "يجب تحديد اسم الشخص", ModifyBox::PaxName, false},
        {"currency", "", [](LoadedService&, ServiceFields& f) { f.pricing.purchaseCurrency.clear(); },
         Outcome::Warning, "يجب تحديد نوع العملة", ModifyBox::Currency, false},
        {"sale currency", "", [](LoadedService&, ServiceFields& f) { f.pricing.saleCurrency.clear(); },
         Outcome::Warning, "يجب تحديد نوع العملة", ModifyBox::SaleCurrency, false},
        {"price", "", [](LoadedService&, ServiceFields& f) { f.pricing.baseFare = Amount(); }, Outcome::Warning,
         "يجب تحديد السعر", ModifyBox::BaseFare, false},
        {"total", "", [](LoadedService&, ServiceFields& f) { f.pricing.saleRate = Rate(); }, Outcome::Warning,
         "يجب تحديد الاجمالي", ModifyBox::NetDue, false},
        {"settled customer's due", "UPDATE agentmove SET compromise = '000123', applyx = 1",
         [](LoadedService&, ServiceFields& f) { f.pricing.baseFare = a("1100"); }, Outcome::Error, customerAmount,
         ModifyBox::None, false},
        {"settled customer's currency", "UPDATE agentmove SET compromise = '000123', applyx = 1",
         [](LoadedService&, ServiceFields& f) {
             // Changes the currency and leaves the figures alone. A settled amount is therefore
             // protected by what it is worth and in which currency, not by its number alone.
             f.pricing.purchaseCurrency = f.pricing.saleCurrency = QStringLiteral("USD");
         },
         Outcome::Error, customerAmount, ModifyBox::None, false},
        {"settled customer changed", "UPDATE agentmove SET compromise = '000123', applyx = 1",
         [](LoadedService&, ServiceFields& f) { f.customerAccount = QStringLiteral("113011002"); }, Outcome::Error,
         "تم تغيير العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل", ModifyBox::None, true},
        {"settled vendor changed", "UPDATE vendorstatment SET compromise = '000124', applied = 1",
         [](LoadedService&, ServiceFields& f) { f.vendorAccount = QStringLiteral("211011002"); }, Outcome::Error,
         "تم تغيير المزود في معاملة مسواة مسبقا ، لايمكن اجراء التعديل", ModifyBox::None, true},
        {"settled vendor's due", "UPDATE vendorstatment SET compromise = '000124', applied = 1",
         [](LoadedService&, ServiceFields& f) { f.pricing.taxes = a("260"); }, Outcome::Error, vendorAmount,
         ModifyBox::None, false},
        {"settled status", "UPDATE vendorstatment SET compromise = '000124', applied = 1",
         [](LoadedService&, ServiceFields& f) { f.pricing.status = kExchange; }, Outcome::Error,
         "لا يمكن تغيير حالة تذكرة مسواة", ModifyBox::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Saved and loaded in two steps, without savedAndLoaded(), because the settlement has to
        // be in the ledger row before the service is loaded.
        const SaveOutcome saved = saveNewService(ctx, worked());
        ASSERT_TRUE(saved.saved());
        if (*c.settle)
            exec(QString::fromUtf8(c.settle));
        LoadedService loaded = *loadService(ctx, saved.numbers.usn);
        ServiceFields f = loaded.fields;
        c.change(loaded, f);
        const QStringList before = dump();
        // The check the form asks for first and the save itself have to refuse in the same words.
        // The save cannot rely on the check having been called before it.
        for (const ModifyOutcome& m : {checkModification(ctx, loaded, f), saveModification(ctx, loaded, f)}) {
            EXPECT_EQ(kindOf(m), c.outcome);
            EXPECT_EQ(m.message, QString::fromUtf8(c.message));
            EXPECT_EQ(m.focus, boxName(c.focus));
            // Ties the two ways of saying "no box" together: ModifyBox::None must come out as an
            // empty focus, and any real box as a name.
            EXPECT_EQ(m.focus.isEmpty(), c.focus == ModifyBox::None);
            // Of these cases, only a changed customer or a changed vendor on a settled service is
            // quiet.
            EXPECT_EQ(isQuiet(m), c.quiet);
        }
        EXPECT_EQ(dump(), before);
    }
}

// A changed entry with a customer discount needs the discount-allowed
// account: without it the modification is refused whole.
TEST_F(ModifyServiceTest, ACustomerDiscountWithoutTheDiscountAccountIsRefusedWhole)
{
    LoadedService loaded = savedAndLoaded(worked());
    ServiceFields changed = loaded.fields;
    changed.pricing.baseFare = a("1100");
    // The worked sale gives a 2 % customer discount, so its new entry needs a line on this
    // account. The fare is changed too, because that is what makes the entry differ from the saved
    // one.
    changed.settings.discountAccount.clear();
    const QStringList before = dump();
    const ModifyOutcome m = saveModification(ctx, loaded, changed);
    EXPECT_EQ(kindOf(m), Kind::Error);
    EXPECT_EQ(m.message, QStringLiteral("لا يوجد حساب للخصم المسموح به في بيانات الشركة، ولا يمكن تسجيل خصم للعميل"));
    EXPECT_EQ(dump(), before);
}

// Settled on both sides, the service may still have its passenger, document, carrier and remarks
// corrected. The texts must reach both ledger rows while the settlement numbers, the applied marks
// and the amounts stay.
TEST_F(ModifyServiceTest, ASettledServiceKeepsItsSettlementWhenOnlyItsTextsChange)
{
    // The settled rows found by the service's own key: a changed document
    // number, carrier or vendor look-up no longer wipes their settlement.
    const SaveOutcome saved = saveNewService(ctx, worked());
    ASSERT_TRUE(saved.saved());
    // The settlement is written before the service is loaded, so the loaded service knows it is
    // settled and the save runs the checks for settled services.
    exec(QStringLiteral("UPDATE agentmove SET compromise = '000123', applyx = 1"));
    exec(QStringLiteral("UPDATE vendorstatment SET compromise = '000124', applied = 1"));
    LoadedService loaded = *loadService(ctx, saved.numbers.usn);
    loaded.fields.settings = worked().settings;
    EXPECT_EQ(loaded.customerSettlement, QStringLiteral("000123"));
    EXPECT_EQ(loaded.vendorSettlement, QStringLiteral("000124"));
    EXPECT_TRUE(loaded.customerSettled() && loaded.vendorSettled());
    ServiceFields f = loaded.fields;
    f.paxName = QStringLiteral("SALEM/ALI MOHAMED MR");
    f.docno = QStringLiteral("1482345678999");
    f.carrier = QStringLiteral("149");
    f.remarks = QStringLiteral("تصحيح");
    const ModifyOutcome m = saveModification(ctx, loaded, f);
    ASSERT_TRUE(m.saved()) << m.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, airlineid, paxname, compromise, applyx, Debit FROM agentmove")),
              QStringList{QStringLiteral("1482345678999|149|SALEM/ALI MOHAMED MR|000123|1|1245.6230")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, airlineid, compromise, applied, Credit FROM vendorstatment")),
              QStringList{QStringLiteral("1482345678999|149|000124|1|1180.6160")});
    EXPECT_TRUE(unbalanced().isEmpty());
    EXPECT_TRUE(isSettled(QStringLiteral("000123")));
    // A settlement column holding "0" or blanks means not settled; only a real number such as
    // 000123 counts.
    EXPECT_FALSE(isSettled(QStringLiteral("0")));
    EXPECT_FALSE(isSettled(QStringLiteral(" ")));
}

// The fare goes up to 1100 on items in different states of payment, and what remains due must take
// account of the money already received. The last part lowers the fare instead.
TEST_F(ModifyServiceTest, PaidOrInvoicedAmountsAreNotDueAgain)
{
    const struct {
        const char* name;
        // Run after the save and before the load. The open case sets paid to NULL, which has to
        // count as nothing paid.
        const char* state;  // how payment or invoicing left the item
        const char* due;    // after the fare rises to 1100
    } cases[] = {
        {"open", "UPDATE cashier SET paid = NULL", "1343.5000"},
        {"partly paid", "UPDATE cashier SET paid = 1000, dueamount = 245.623", "343.5000"},
        {"paid", "UPDATE cashier SET paid = 1245.623, dueamount = 0", "97.8770"},
        {"invoiced", "UPDATE cashier SET invstatus = 1, invno = 5, dueamount = 0", "0.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const SaveOutcome saved = saveNewService(ctx, worked());
        ASSERT_TRUE(saved.saved());
        exec(QString::fromLatin1(c.state));
        const LoadedService loaded = *loadService(ctx, saved.numbers.usn);
        ServiceFields f = loaded.fields;
        f.settings = worked().settings;
        f.pricing.baseFare = a("1100");
        ASSERT_TRUE(saveModification(ctx, loaded, f).saved());
        // The new total is 1343.5 each time. Less the 1000 paid it leaves 343.5, less 1245.623 it
        // leaves 97.877, and an invoiced item has nothing due here whatever its total.
        EXPECT_EQ(rows(QStringLiteral("SELECT total, dueamount FROM cashier")),
                  QStringList{QStringLiteral("1343.5000|") + QLatin1String(c.due)});
    }
    // A fare lowered below what was paid leaves nothing due, not a negative due.
    SetUp();
    const SaveOutcome saved = saveNewService(ctx, worked());
    exec(QStringLiteral("UPDATE cashier SET paid = 1245.623, dueamount = 0"));
    const LoadedService loaded = *loadService(ctx, saved.numbers.usn);
    ServiceFields f = loaded.fields;
    f.settings = worked().settings;
    // At 900 the customer owes 900 + 250.5 + 15 - 18 = 1147.5, which is 98.123 less than was paid.
    // The due stops at zero and the paid amount is left as it is.
    f.pricing.baseFare = a("900");
    ASSERT_TRUE(saveModification(ctx, loaded, f).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT dueamount, paid FROM cashier")), QStringList{QStringLiteral("0.0000|1245.6230")});
}

// ---------------------------------------------------------------- failures

TEST_F(ModifyServiceTest, AFailureAtAnyTableLeavesEverythingAsItWas)
{
    const SaveOutcome saved = saveNewService(ctx, worked());
    ASSERT_TRUE(saved.saved());
    const LoadedService loaded = *loadService(ctx, saved.numbers.usn);
    ServiceFields f = loaded.fields;
    f.settings = worked().settings;
    f.pricing.baseFare = a("1100");
    // Customer and fare are changed together so that the save has something to write in the tables
    // listed below and passes through each of the named steps.
    f.customerAccount = QStringLiteral("113011002");
    f.customerNo = QStringLiteral("13");
    const QStringList before = dump();
    for (const char* failAt :
         {"foreigntrans", "cashier", "agentmove", "vendorstatment", "foretax", "foredetails", "details", "traceop"}) {
        SCOPED_TRACE(failAt);
        // Throws when the save reaches the step named after the table. The name is captured by
        // value because the hook outlives the statement that sets it.
        core::setFaultHook([failAt](const QString& step) {
            if (step == QLatin1String(failAt))
                throw std::runtime_error("injected");
        });
        // The exception must come through to the caller, not be turned into an outcome, and by
        // then the tables must be back as they were.
        EXPECT_THROW(saveModification(ctx, loaded, f), std::runtime_error);
        EXPECT_EQ(dump(), before);
    }
    core::setFaultHook({});
    // The same loaded service can still be saved after eight failed attempts, so none of them left
    // a lock behind or made the load out of date.
    EXPECT_TRUE(saveModification(ctx, loaded, f).saved());
}

// ---------------------------------------------------------------- finding

TEST_F(ModifyServiceTest, FindingServicesBindsEveryFilter)
{
    const qint64 sale = saveNewService(ctx, worked()).numbers.usn;
    const qint64 refund = saveNewService(ctx, worked(kRefund)).numbers.usn;
    NewService hotel = worked();
    hotel.serviceCode = 3;
    hotel.airTicket = false;
    hotel.carrier.clear();
    hotel.docno = QStringLiteral("H-77");
    // Saved with a type the list does not know, so a search that joined the list strictly would
    // lose this service.
    hotel.payType = 9;  // a payment type that is not in the list any more
    hotel.date = QDate(2025, 3, 1);
    const qint64 other = saveNewService(ctx, hotel).numbers.usn;
    // The key is zero or less if the save failed. Checking the last service here keeps the
    // searches below from failing for an unclear reason.
    ASSERT_GT(other, 0);

    const struct {
        const char* name;
        std::function<void(ServiceFilter&)> set;
        // Compared in order: the keys come in the order of saving, even though the third service
        // has the earliest date.
        QList<qint64> found;
    } cases[] = {
        {"up to the day", [](ServiceFilter&) {}, {sale, refund, other}},
        {"before the day", [](ServiceFilter& f) { f.to = QDate(2025, 3, 9); }, {other}},
        {"from the day", [](ServiceFilter& f) { f.from = March10; }, {sale, refund}},
        {"document", [](ServiceFilter& f) { f.docno = QStringLiteral("H-77"); }, {other}},
        {"one status", [](ServiceFilter& f) { f.statuses = {QStringLiteral("RF")}; }, {refund}},
        {"quoted statuses", [](ServiceFilter& f) { f.statuses = {QStringLiteral("'NW'"), QStringLiteral("'RF'")}; },
         {sale, refund, other}},
        {"status text is no SQL",
         [](ServiceFilter& f) { f.statuses = {QStringLiteral("NW') OR ('1'='1")}; }, {}},
        {"currency in any case", [](ServiceFilter& f) { f.currency = QStringLiteral("lyd"); }, {sale, refund, other}},
        {"service", [](ServiceFilter& f) { f.serviceCode = 3; }, {other}},
        {"carrier", [](ServiceFilter& f) { f.carrier = QStringLiteral("148"); }, {sale, refund}},
        {"passenger", [](ServiceFilter& f) { f.paxName = QStringLiteral("SALEM/ALI MR"); }, {sale, refund, other}},
        {"customer", [](ServiceFilter& f) { f.customerAccount = QStringLiteral("113011002"); }, {}},
        {"vendor", [](ServiceFilter& f) { f.vendorAccount = QStringLiteral("211011001"); }, {sale, refund, other}},
        {"booking", [](ServiceFilter& f) { f.refno = QStringLiteral("X7K2LM"); }, {sale, refund, other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFilter f;
        // Set before the case's own change, so a case may replace the date, as "before the day"
        // does.
        f.to = March10;
        c.set(f);
        EXPECT_EQ(findServices(ctx, f), c.found);
    }
    ServiceFilter refunds;
    refunds.to = March10;
    refunds.statuses = {QStringLiteral("RF")};
    const QList<LoadedService> loaded = loadServices(ctx, refunds);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].fields.pricing.status, kRefund);
    EXPECT_EQ(foundMessage(loaded.size()), QStringLiteral("تم العثور على عدد 1 معاملة"));
    EXPECT_EQ(notFoundMessage(), QStringLiteral("لم يتم العثور على اي معاملة وفق شروط البحث المحددة"));
    // Found and loaded though its payment type has left the list.
    const LoadedService h = *loadService(ctx, other);
    EXPECT_EQ(h.fields.payType, 9);
    // A payment type missing from the list leaves the name empty but keeps its number, 9, so that
    // saving the service again does not lose it.
    EXPECT_TRUE(h.payName.isEmpty());
    // A service saved without a carrier loads with "0", the same value the checks refuse as a
    // missing carrier on a ticket.
    EXPECT_EQ(h.fields.carrier, QStringLiteral("0"));
    EXPECT_FALSE(loadService(ctx, 999999).has_value());
}

// Every value of a loaded service, one "name=value" line each, so that two
// loads compare field by field and a difference names its field.
QStringList described(const LoadedService& l)
{
    QStringList out;
    auto put = [&out](const char* name, const QString& value) { out << QLatin1String(name) + '=' + value; };
    auto amt = [](const Amount& v) { return v.toString(); };
    // The mode is printed with the value, so 5 percent and a fixed 5 do not compare as equal.
    auto ent = [](const Entered& e) { return e.value.toString() + (e.mode == Mode::Percent ? " %" : " ="); };
    auto day = [](const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-"); };
    put("sn", QString::number(l.sn));
    put("seqsn", QString::number(l.seqsn));
    put("invno", QString::number(l.invno));
    put("opid", l.opid);
    put("payName", l.payName);
    const ServiceFields& f = l.fields;
    put("settings", QStringList{f.settings.discountAccount, f.settings.refundsCustomer, f.settings.refundsAccount,
                                QString::number(f.settings.noConnection)}.join('/'));
    put("vendorCode", f.vendorCode);
    put("vendorName", f.vendorName);
    put("vendorAccount", f.vendorAccount);
    put("customerNo", f.customerNo);
    put("customerName", f.customerName);
    put("customerAccount", f.customerAccount);
    put("tr", QString::number(f.tr));
    put("date", day(f.date));
    put("serviceCode", QString::number(f.serviceCode));
    put("serviceName", f.serviceName);
    put("carrier", f.carrier);
    put("docno", f.docno);
    put("paxAge", f.paxAge);
    put("paxName", f.paxName);
    put("from", day(f.from));
    put("to", day(f.to));
    put("description", f.description);
    put("refno", f.refno);
    put("exchangedTicket", f.exchangedTicket);
    put("remarks", f.remarks);
    put("staffSign", f.staffSign);
    put("payType", QString::number(f.payType));
    // An office that is not set prints as "none", which keeps it apart from office number 0.
    put("officeId", f.officeId ? QString::number(*f.officeId) : QStringLiteral("none"));
    const PricingInput& p = f.pricing;
    put("places", QString::number(p.places));
    put("status", p.status);
    put("modifyForm", QString::number(p.modifyForm));
    put("baseFare", amt(p.baseFare));
    put("taxes", amt(p.taxes));
    put("vendorCommission", ent(p.vendorCommission));
    put("vendorDiscount", ent(p.vendorDiscount));
    put("vendorFixed", amt(p.vendorFixed));
    put("customerExtra", ent(p.customerExtra));
    put("customerDiscount", ent(p.customerDiscount));
    put("purchaseCurrency", p.purchaseCurrency);
    put("saleCurrency", p.saleCurrency);
    put("saleExtra", amt(p.saleExtra));
    put("saleDiscount", amt(p.saleDiscount));
    put("saleRate", p.saleRate.toString());
    put("purchaseRate", p.purchaseRate.toString());
    put("saleLocalRate", p.saleLocalRate.toString());
    const Taxes& t = f.taxes;
    put("taxRow", QStringList{amt(t.wv), amt(t.yr), amt(t.yq), amt(t.xt), amt(t.ly), amt(t.cp), amt(t.penalty)}
                      .join('/'));
    put("route", f.route.join('-'));
    put("issueType", QString::number(f.issueType));
    put("bookingClass", f.bookingClass);
    put("flight", f.flight);
    put("medium", QString::number(f.medium));
    put("vendorCommissionAmount", amt(l.vendorCommissionAmount));
    put("vendorDiscountAmount", amt(l.vendorDiscountAmount));
    put("customerExtraAmount", amt(l.customerExtraAmount));
    put("customerDiscountAmount", amt(l.customerDiscountAmount));
    put("saleExtraLocal", amt(l.saleExtraLocal));
    put("saleDiscountLocal", amt(l.saleDiscountLocal));
    put("clientDue", amt(l.clientDue));
    put("vendorTaxes", amt(l.vendorTaxes));
    put("vendorSettlement", l.vendorSettlement);
    put("customerSettlement", l.customerSettlement);
    // The raw columns are compared as well as the fields made from them, so a search that reads a
    // column differently shows even where no field uses it.
    for (auto it = l.row.cbegin(); it != l.row.cend(); ++it)
        out << QStringLiteral("row.") + it.key() + '=' + it.value();
    return out;
}

// The statements the context's connection has sent so far.
qint64 questions(const core::Context& c)
{
    // Questions is the server's count for this session alone, so other connections do not disturb
    // it. Asking is itself a statement, but the same one each time, so comparing two measurements
    // stays fair.
    vdb::Query q(c.company());
    q.setSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.open();
    return q.field(1).asInt64();
}

// The search fetches its services together where loadService() fetches one, so both ways have to
// agree field by field, on ordinary services and on those with missing or odd references. The
// number of statements must not grow with the number of services found.
TEST_F(ModifyServiceTest, ASearchLoadsEachServiceAsTheSingleLoadDoesWithAFixedNumberOfStatements)
{
    NewService foreign = worked();
    foreign.docno = QStringLiteral("1482345678902");
    foreign.pricing.purchaseCurrency = QStringLiteral("USD");
    // Bought in dollars at a rate with six decimals, so that a rate cut short by either way of
    // loading would be seen.
    foreign.pricing.saleRate = foreign.pricing.purchaseRate = r("4.853217");
    foreign.pricing.saleExtra = a("3.5");
    NewService settled = worked();
    settled.docno = QStringLiteral("1482345678903");
    NewService orphan = worked();
    orphan.docno = QStringLiteral("1482345678904");
    orphan.route.clear();
    NewService hotel = worked();
    hotel.serviceCode = 3;
    hotel.airTicket = false;
    hotel.carrier.clear();
    hotel.docno = QStringLiteral("H-78");
    hotel.vendorAccount = QStringLiteral("211011002");
    hotel.customerAccount = QStringLiteral("113011002");
    hotel.customerNo = QStringLiteral("13");
    hotel.pricing.vendorCommission = {a("5"), Mode::Percent};
    hotel.pricing.customerDiscount = {a("10"), Mode::Fixed};

    const struct {
        const char* name;
        NewService service;
    } cases[] = {
        {"sale", worked()},
        {"refund", worked(kRefund)},
        {"foreign currency", foreign},
        {"settled", settled},
        {"vendor, customer, kind and payment type gone from their lists", orphan},
        {"another vendor, customer and kind", hotel},
    };
    QMap<QString, qint64> keys;
    for (const auto& c : cases) {
        const SaveOutcome saved = saveNewService(ctx, c.service);
        ASSERT_TRUE(saved.saved()) << c.name << ": " << saved.message.toStdString();
        keys.insert(QLatin1String(c.name), saved.numbers.usn);
    }
    const QString settledKey = QString::number(keys.value(QStringLiteral("settled")));
    // The two sides get different settlement numbers, so swapping customer and vendor would be
    // noticed.
    exec(QStringLiteral("UPDATE agentmove SET compromise = '000321' WHERE usn = ") + settledKey);
    exec(QStringLiteral("UPDATE vendorstatment SET compromise = '000322' WHERE usn = ") + settledKey);
    // A second tax row: the first one is the service's.
    exec(QStringLiteral("INSERT INTO foretax (usn, wv) VALUES (%1, 99)").arg(settledKey));
    const QString orphanKey = QString::number(keys.value(
        QStringLiteral("vendor, customer, kind and payment type gone from their lists")));
    // Points the saved service at accounts, a kind and a payment type that do not exist, which is
    // how it looks once those have been deleted. Removing its route row next adds a service
    // without one.
    exec(QStringLiteral("UPDATE foreigntrans SET vendglaccno = '211019999', clientglaccno = ' 113019998',"
                        " srvscode = '77', paytype = 9 WHERE sn = ") + orphanKey);
    exec(QStringLiteral("DELETE FROM foredetails WHERE usn = ") + orphanKey);
    // An account stored with a leading space still names its customer.
    exec(QStringLiteral("UPDATE foreigntrans SET clientglaccno = ' 113011002' WHERE sn = %1")
             .arg(keys.value(QStringLiteral("another vendor, customer and kind"))));

    ServiceFilter all;
    all.to = March10;
    const QList<LoadedService> found = loadServices(ctx, all);
    // Checked before the loop, since cases[i] and found[i] are read side by side. The search has
    // to return the services in the order they were saved.
    ASSERT_EQ(found.size(), int(std::size(cases)));
    for (int i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const qint64 key = keys.value(QLatin1String(cases[i].name));
        EXPECT_EQ(found[i].sn, key);
        const std::optional<LoadedService> one = loadService(ctx, key);
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(described(found[i]), described(*one));
    }
    // What the cases are about is there.
    EXPECT_EQ(found[1].fields.pricing.status, kRefund);
    EXPECT_EQ(found[2].fields.pricing.saleRate, r("4.853217"));
    EXPECT_EQ(found[3].customerSettlement, QStringLiteral("000321"));
    EXPECT_EQ(found[3].vendorSettlement, QStringLiteral("000322"));
    // Missing references give empty names and not a missing service: the orphan is still among
    // those found.
    EXPECT_TRUE(found[4].fields.vendorName.isEmpty() && found[4].fields.customerName.isEmpty() &&
                found[4].fields.serviceName.isEmpty() && found[4].payName.isEmpty());
    EXPECT_TRUE(found[4].fields.route.isEmpty());
    // Its account was stored with a space in front, yet the customer behind it is found: number
    // 13.
    EXPECT_EQ(found[5].fields.customerNo, QStringLiteral("13"));

    // As many statements for one service found as for all of them.
    auto sent = [](const ServiceFilter& f) {
        const qint64 before = questions(ctx);
        loadServices(ctx, f);
        return questions(ctx) - before;
    };
    ServiceFilter one = all;
    one.docno = QStringLiteral("H-78");
    // One service against six. A statement sent per service, for its taxes or route for example,
    // would make the second figure larger.
    EXPECT_EQ(sent(one), sent(all));
    // An upper limit for the whole search, so extra statements are noticed even if they are sent
    // equally for one service and for many.
    EXPECT_LE(sent(all), 12);
    ServiceFilter none = all;
    none.docno = QStringLiteral("none such");
    EXPECT_TRUE(loadServices(ctx, none).isEmpty());
}

// ---------------------------------------------------------------- two workstations

TEST_F(ModifyServiceTest, TheSecondOfTwoWorkstationsIsToldAndNothingIsLost)
{
    vdb::Connection second;
    vtest::configure(second, db->name());
    const core::Context other = vtest::coreContext(second);

    const SaveOutcome saved = saveNewService(ctx, worked());
    ASSERT_TRUE(saved.saved());
    // Both workstations load before either saves, so the second one holds the service as it was
    // before the fare changed.
    const LoadedService onFirst = *loadService(ctx, saved.numbers.usn);
    const LoadedService onSecond = *loadService(other, saved.numbers.usn);

    ServiceFields fare = onFirst.fields;
    fare.settings = worked().settings;
    fare.pricing.baseFare = a("1100");
    ASSERT_TRUE(saveModification(ctx, onFirst, fare).saved());

    ServiceFields name = onSecond.fields;
    name.settings = worked().settings;
    // A different field from the one the first workstation changed. The refusal is for the service
    // as a whole; the two changes are not merged silently.
    name.paxName = QStringLiteral("SALEM/HUDA MRS");
    // Taken after the first save, so the comparison shows that the refused save neither undid the
    // new fare nor wrote the new name.
    const QStringList before = dump();
    const ModifyOutcome told = saveModification(other, onSecond, name);
    EXPECT_EQ(kindOf(told), Kind::Changed);
    EXPECT_TRUE(reloads(told));
    EXPECT_TRUE(told.message.startsWith(QStringLiteral("تم تعديل هذه الخدمة من مستخدم آخر")));
    EXPECT_EQ(dump(), before);

    // Loaded again, the second workstation's change goes on top of the first.
    const LoadedService reloaded = *loadService(other, saved.numbers.usn);
    ServiceFields both = reloaded.fields;
    both.settings = worked().settings;
    both.paxName = QStringLiteral("SALEM/HUDA MRS");
    ASSERT_TRUE(saveModification(other, reloaded, both).saved());
    // Both changes are there: the first workstation's fare and the second's passenger. The ledger
    // row below agrees, with the due of 1343.5 that belongs to the new fare.
    EXPECT_EQ(rows(QStringLiteral("SELECT fcrvendprice, Paxname FROM foreigntrans")),
              QStringList{QStringLiteral("1100.0000|SALEM/HUDA MRS")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, paxname FROM agentmove")),
              QStringList{QStringLiteral("1343.5000|SALEM/HUDA MRS")});

    // A service deleted meanwhile is not written again.
    exec(QStringLiteral("DELETE FROM foreigntrans"));
    // With its main row gone the service is answered as Changed, and the save does not put the row
    // back.
    const ModifyOutcome gone = saveModification(ctx, reloaded, both);
    EXPECT_EQ(kindOf(gone), Kind::Changed);
}

// A change holds no gap where a newer service's cashier item, taxes and
// route go: paused before its audit rows (the service's rows looked at,
// locked and written), another workstation's rows of a newer service go in
// at once, at READ COMMITTED and at REPEATABLE READ (where the saves stay
// on a server that logs by statement). At REPEATABLE READ the locking reads
// of the taxes and the route along the service's index, the cashier item
// found again so, and the writes along that index, held the gap past the
// newest service's rows until the change ended, and a new service's save,
// holding the numbers the change then draws, waited there.
TEST_F(ModifyServiceTest, AChangeHoldsNoGapWhereANewServicesRowsGo)
{
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
        SetUp();
        const LoadedService loaded = savedAndLoaded(worked());
        // A connection of its own, because the isolation level is set for the session and would
        // otherwise stay with the suite's connection for the tests that follow.
        vdb::Connection station;
        vtest::configure(station, db->name());
        if (repeatableRead)
            station.execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        core::Context c = vtest::coreContext(station);
        c.places = 3;
        ServiceFields f = loaded.fields;
        f.pricing.baseFare = a("1100");
        QStringList waited;
        bool paused = false;
        {
            core::ScopedFaultHook hook([&](const QString& step) {
                // Acts at the first audit step only: exchange() sets the flag and returns what it
                // was. The hook does not throw, so the save carries on afterwards, still in the
                // same transaction while the inserts are tried.
                if (step == QLatin1String("traceop") && !std::exchange(paused, true))
                    waited = vtest::tablesWhereAnInsertWaits(
                        db->name(), {QStringLiteral("cashier"), QStringLiteral("foretax"), QStringLiteral("foredetails")},
                        QStringLiteral("(usn, seqsn) VALUES (%1, 0)").arg(loaded.sn + 1));
            });
            EXPECT_TRUE(saveModification(c, loaded, f).saved());
        }
        // Without this the test would pass on an empty `waited` even if the step had never been
        // reached and no insert had been tried.
        EXPECT_TRUE(paused);
        EXPECT_EQ(waited, QStringList{});
        EXPECT_EQ(rows(QStringLiteral("SELECT fare FROM foretax WHERE usn = %1").arg(loaded.sn)),
                  QStringList{QStringLiteral("1100.0000")});
        EXPECT_TRUE(unbalanced().isEmpty());
    }
}

// Both threads load the same service and then save different fares at the same moment. One must
// win in all tables, and the other must be told that the service was changed, without an exception
// such as a deadlock coming through.
TEST_F(ModifyServiceTest, TwoWorkstationsSavingAtOnceOneWinsWhole)
{
    constexpr int kStations = 2;
    // One connection for each thread, set up before the threads start and reused in every round.
    // Holding them by pointer keeps each in place while the vector grows.
    std::vector<std::unique_ptr<vdb::Connection>> connections;
    for (int w = 0; w < kStations; ++w) {
        connections.push_back(std::make_unique<vdb::Connection>());
        vtest::configure(*connections.back(), db->name());
    }
    // Which workstation gets there first is up to the scheduler, so several rounds give the saves
    // a chance to meet at different points.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        const SaveOutcome saved = saveNewService(ctx, worked());
        ASSERT_TRUE(saved.saved());
        std::latch start(kStations);
        ModifyOutcome results[kStations];
        // An exception leaving a thread's function would end the whole program, so its text is
        // kept here and checked after the join. Each thread writes to its own element, which needs
        // no lock.
        std::string failures[kStations];
        std::vector<std::thread> threads;
        for (int w = 0; w < kStations; ++w) {
            // The number is captured by value because the loop goes on while the thread runs; the
            // rest is shared by reference and outlives the threads, which are joined in the same
            // round.
            threads.emplace_back([&, w] {
                const core::Context c = vtest::coreContext(*connections[size_t(w)]);
                try {
                    const LoadedService l = *loadService(c, saved.numbers.usn);
                    ServiceFields f = l.fields;
                    f.settings = worked().settings;
                    f.pricing.baseFare = w == 0 ? a("1100") : a("1200");
                    f.remarks = QStringLiteral("ws%1").arg(w);
                    // Neither thread passes until both have loaded, so neither can load the
                    // other's finished change and save on top of it.
                    start.arrive_and_wait();
                    results[w] = saveModification(c, l, f);
                } catch (const std::exception& e) {
                    failures[w] = e.what();
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        int winner = -1;
        for (int w = 0; w < kStations; ++w) {
            EXPECT_EQ(failures[w], "");
            if (results[w].saved())
                winner = w;
            else
                EXPECT_EQ(kindOf(results[w]), Kind::Changed);
        }
        // Stops the test before `winner` is used as an index. Had both saved, the winner would be
        // 1 and the next check would fail, as result 0 would not be a refusal.
        ASSERT_NE(winner, -1);
        EXPECT_TRUE(results[1 - winner].refused());
        // The winner's change, whole, in every table.
        const QString base = winner == 0 ? QStringLiteral("1100.0000") : QStringLiteral("1200.0000");
        // Fare and remarks have to come from the same workstation. A mixture, such as 1100 with
        // the remark ws1, would mean that the two saves had interleaved.
        EXPECT_EQ(rows(QStringLiteral("SELECT fcrvendprice, remarks FROM foreigntrans")),
                  QStringList{base + QStringLiteral("|ws%1").arg(winner)});
        EXPECT_EQ(rows(QStringLiteral("SELECT fare FROM foretax")), QStringList{base});
        EXPECT_EQ(rows(QStringLiteral("SELECT Remarks FROM agentmove")), QStringList{QStringLiteral("ws%1").arg(winner)});
        // A single audit row for the fare: the loser's attempt leaves none behind.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'تعديل الاساسي'")),
                  QStringList{QStringLiteral("1")});
        EXPECT_TRUE(unbalanced().isEmpty());
    }
}

} // namespace
