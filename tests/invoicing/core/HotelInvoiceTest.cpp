// The hotel invoice in a foreign currency without a window: the F invoice
// and the service-charge L invoice saved under one number with the posting
// in the currency, typed texts saved as typed, the optional assignment and
// employee columns, the totals, the refusals, a broken save leaving nothing,
// the picked services marked (and only those), the reload, and a change in
// the invoice view that keeps the service charge on its own invoice.
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceChange.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <functional>

using money::Amount;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

class HotelInvoiceTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("hti"));
        // Customer 12 keeps its local-currency account under number 512;
        // customer 14 has none.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient, LYDAgencyID) VALUES "
                            "('12', 'شركة النخيل', '113011012', 0, '512'), "
                            "('512', 'شركة النخيل دينار', '113011512', 0, NULL), "
                            "('13', 'شركة الواحة', '113011013', 0, '513'), "
                            "('14', 'شركة الريف', '113011014', 0, '')"));
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (3, 'حجز فندقي', 1, 1)"));
        hotelLineTable(ctx);
        scratchTable(ctx);
        db->keepRows();
    }

    void SetUp() override
    {
        db->reset();
    }

    static qint64 typed(const char* amount, const char* srvsmony = "0", const QString& takleefno = {},
                        std::optional<QDate> takleefdate = std::nullopt, const QString& empId = {})
    {
        HotelTypedLine l;
        l.srvcode = kHotelService;
        l.docno = QStringLiteral("H-1");
        l.paxname = QStringLiteral("SALEM/A");
        l.description = QStringLiteral("Hotel Roma");
        l.amount = a(amount);
        l.srvsmony = a(srvsmony);
        l.takleefno = takleefno;
        l.takleefdate = takleefdate;
        l.empId = empId;
        EXPECT_TRUE(addHotelLine(ctx, l).saved());
        return readHotelLines(ctx).last().id;
    }

    // A service of the cashier file as the picker appends it.
    static qint64 picked(qint64 usn, const char* docno, int custid = 12)
    {
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, servcode, total, amount) "
                            "VALUES (%1, '%2', 0, 1, %3, 3, 300, 300)")
                 .arg(usn)
                 .arg(QLatin1String(docno))
                 .arg(custid));
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, airlineid, tr, usn) VALUES ('2025-03-10', 3, 0, %1, 'x', '%2', 300, 'AH', 35, "
                            "'0', '000017', %3)")
                 .arg(custid)
                 .arg(QLatin1String(docno))
                 .arg(usn));
        return rows(QStringLiteral("SELECT MAX(id) FROM tempinv01")).first().toLongLong();
    }

    static HotelInvoice invoice(const char* services = "10")
    {
        HotelInvoice inv;
        inv.xdate = QDate(2025, 3, 12);
        inv.custNo = QStringLiteral("12");
        inv.custname = QStringLiteral("شركة النخيل");
        inv.company = QStringLiteral("Mr X");
        inv.xcurr = QStringLiteral("EUR");
        inv.rate = QStringLiteral("4.5");
        inv.servicesPercent = QLatin1String(services);
        inv.discountPercent = QStringLiteral("0.00");
        inv.shownNumber = QStringLiteral("000001");
        for (const HotelLine& l : readHotelLines(ctx))
            inv.lineIds << l.id;
        return inv;
    }

    static HotelNumbers save(const HotelInvoice& inv)
    {
        const auto r = saveHotelInvoice(ctx, inv);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }

    static void expectNothingSaved(const std::string& why)
    {
        for (const char* t : {"invoices", "invdetails", "invmovement", "invno", "traceop"})
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringList{"0"})
                << why << " " << t;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"0"}) << why;
    }
};

TEST_F(HotelInvoiceTest, TheForeignAndTheServiceChargeInvoiceUnderOneNumber)
{
    exec(QStringLiteral("INSERT INTO invno (invno) VALUES (1), (2), (3), (4), (5), (6)"));
    typed("200");
    HotelInvoice inv = invoice("10");
    // What the operator typed is saved as typed, quotes included.
    inv.remarks = QStringLiteral("O'Brien's \"group\"; -- 2 rooms");
    inv.company = QStringLiteral("Mr X' OR '1'='1");
    const HotelNumbers n = save(inv);
    EXPECT_EQ(n.invno, 7);
    EXPECT_EQ(n.totals.sum, a("200"));
    EXPECT_EQ(n.totals.services, a("20"));
    EXPECT_EQ(n.totals.foreign, a("200"));

    EXPECT_EQ(rows("SELECT invno, custid, docno, amount, xcurr, xrate, invsign, Sprcn, takleefno, takleefdate, Empid "
                   "FROM invdetails"),
              QStringList{"7|12|H-1|200.0000|EUR|4.500000|F|10.0000|NULL|NULL|NULL"});
    EXPECT_EQ(rows("SELECT agencyid, Docno, Debit, Credit, optype, xcurr, xrate, amount, paxname FROM invmovement"),
              QStringList{"12|000007|200.0000|0.0000|1|EUR|4.500000|200.0000|" + inv.company + " - " + inv.remarks});
    // Two headers, each its own row, under the same number.
    EXPECT_EQ(rows("SELECT invno, Docno, invsign, custid, subinvno, amount, total, xcurr, xrate, sprcn, Srvcode, "
                   "company, remarks, Description FROM invoices ORDER BY sn"),
              (QStringList{"7|000007|F|12|1|200.0000|200.0000|EUR|4.500000|10.0000|3|" + inv.company + "|" +
                               inv.remarks + "|" + inv.remarks,
                           "7|000007|L|512|1|200.0000|20.0000|EUR|1.000000|10.0000|3|" + inv.company + "|" +
                               inv.remarks + "|" + inv.remarks}));
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT sn) FROM invoices"), QStringList{"2"});
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop"),
              QStringList{"فوترة فنادق عملة|000007|12|0|0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempcurrinv01"), QStringList{"0"});
    // The next invoice takes the next numbers; its currency, rate and
    // percentage go into its lines as typed, a quote included.
    typed("50");
    HotelInvoice second = invoice("12.5");
    second.xcurr = QStringLiteral("E'U");
    second.rate = QStringLiteral("4.25");
    const HotelNumbers next = save(second);
    EXPECT_EQ(next.invno, 8);
    EXPECT_EQ(next.subinvno, 2);
    EXPECT_EQ(rows("SELECT xcurr, xrate, Sprcn FROM invdetails WHERE invno = 8"),
              QStringList{"E'U|4.250000|12.5000"});
}

TEST_F(HotelInvoiceTest, AssignmentAndEmployeeColumnsAreEmptyUnlessTyped)
{
    typed("100", "5", QStringLiteral("T-45"), QDate(2025, 3, 1), QStringLiteral("E-7"));
    typed("80", "0", QStringLiteral("  "), std::nullopt, QString());
    const QList<HotelLine> lines = readHotelLines(ctx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].takleefno, "T-45");
    EXPECT_EQ(lines[0].takleefdate, QDate(2025, 3, 1));
    EXPECT_EQ(lines[0].empId, "E-7");
    EXPECT_EQ(lines[0].servname, "حجز فندقي");
    EXPECT_FALSE(lines[1].takleefdate.isValid());
    save(invoice());
    EXPECT_EQ(rows("SELECT amount, srvsmony, takleefno, takleefdate, Empid FROM invdetails ORDER BY sn"),
              (QStringList{"100.0000|5.0000|T-45|2025-03-01|E-7", "80.0000|0.0000|NULL|NULL|NULL"}));
}

TEST_F(HotelInvoiceTest, Totals)
{
    struct Case {
        QList<const char*> lines;  // amount and srvsmony of each
        const char *services, *discount;
        QStringList expected;      // sum, services, discount, foreign, local charge at 4.5
    };
    const Case cases[] = {
        {{"100", "200", "300"}, "10", "0", {"600", "60", "0", "600", "270"}},
        {{"100", "200", "300"}, "10", "5", {"600", "60", "30", "570", "270"}},
        {{"150+50"}, "12.5", "0", {"200", "25", "0", "200", "112.5"}},
        // Each figure at the company's places first: 0.0125 of a line of 0.1 rounds to 0.013.
        {{"0.1"}, "12.5", "0", {"0.1", "0.013", "0", "0.1", "0.059"}},
    };
    for (const Case& c : cases) {
        QList<HotelLine> lines;
        for (const char* l : c.lines) {
            const QStringList parts = QString::fromLatin1(l).split(QLatin1Char('+'));
            HotelLine h;
            h.amount = a(parts[0].toLatin1().constData());
            h.srvsmony = parts.size() > 1 ? a(parts[1].toLatin1().constData()) : Amount::fromInt(0);
            lines << h;
        }
        const HotelTotals t = hotelTotals(lines, a(c.services), a(c.discount), 3);
        const Amount local = hotelLocalCharge(t, *money::Rate::parse(QStringLiteral("4.5")), 3);
        const QList<Amount> got{t.sum, t.services, t.discount, t.foreign, local};
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], a(c.expected[i].toLatin1().constData())) << c.lines.first() << " figure " << i;
    }
}

// The local charge is kept at four places first, then at the company's:
// 605 at 0.208333 is 126.0415, shown 126.042 (not 126.041).
TEST_F(HotelInvoiceTest, TheLocalChargeRoundsAtFourPlacesThenAtTheCompanys)
{
    HotelTotals t;
    t.services = a("605");
    EXPECT_EQ(hotelLocalCharge(t, *money::Rate::parse(QStringLiteral("0.208333")), 3), a("126.042"));
    EXPECT_EQ(hotelLocalCharge(t, *money::Rate::parse(QStringLiteral("0.208333")), 2), a("126.04"));
}

TEST_F(HotelInvoiceTest, RefusalsWriteNothing)
{
    typed("200");
    struct Case {
        std::function<void(HotelInvoice&)> change;
        QString message, focus;
    };
    const Case cases[] = {
        {[](HotelInvoice& i) { i.custname.clear(); }, "يجب  تحديد الجهة ", "EE1"},
        {[](HotelInvoice& i) { i.lineIds.clear(); }, "لم يتم اختيار أي خدمة في هذه الفاتورة", ""},
        {[](HotelInvoice& i) { i.shownNumber.clear(); }, "", ""},
        {[](HotelInvoice& i) { i.xcurr.clear(); }, "يجب  تحديد نوع العملة", "E7"},
        {[](HotelInvoice& i) { i.rate = QStringLiteral("0.00"); }, "يجب  تحديد سعر الصرف", "Edit11"},
        // A rate that is not a number is never taken for one.
        {[](HotelInvoice& i) { i.rate = QStringLiteral("4.5' OR 1=1"); }, "يجب  تحديد سعر الصرف", "Edit11"},
        {[](HotelInvoice& i) { i.servicesPercent = QStringLiteral("0.00"); }, "يجب  تحديد نسبة الخدمات", "Edit5"},
        {[](HotelInvoice& i) { i.servicesPercent = QStringLiteral("10'"); }, "يجب  تحديد نسبة الخدمات", "Edit5"},
        {[](HotelInvoice& i) { i.custNo = QStringLiteral("14"); }, "يجب  تحديد رقم حساب الجهة بالدينار الليبي",
         "Edit12"},
        {[](HotelInvoice& i) { i.custNo = QStringLiteral("99"); }, "لا يمكن الاستمرار في حفظ الفاتورة", "EE1"},
        // Lines another window removed since the operator saw them.
        {[](HotelInvoice& i) { i.lineIds = {999999}; }, "لم يتم اختيار أي تذكرة في هذه الفاتورة", ""},
    };
    for (const Case& c : cases) {
        HotelInvoice inv = invoice();
        c.change(inv);
        const auto r = saveHotelInvoice(ctx, inv);
        EXPECT_TRUE(r.refused()) << c.message.toStdString();
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focus, c.focus);
    }
    // Picked services of another customer are not this invoice's to mark.
    HotelInvoice other = invoice();
    other.pickedIds << picked(301, "H-301", 13);
    EXPECT_EQ(saveHotelInvoice(ctx, other).message, QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"));
    expectNothingSaved("refusals");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempcurrinv01"), QStringList{"1"});
}

TEST_F(HotelInvoiceTest, ABrokenSaveLeavesNeitherInvoice)
{
    typed("200");
    const qint64 pick = picked(301, "H-301");
    for (const char* step : {"numbers", "invdetails", "invmovement", "invoices", "invoices L", "cashier", "scratch"}) {
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        HotelInvoice inv = invoice();
        inv.pickedIds << pick;
        EXPECT_THROW(saveHotelInvoice(ctx, inv), vdb::DbError) << step;
        expectNothingSaved(step);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM tempcurrinv01"), QStringList{"1"}) << step;
        EXPECT_EQ(rows("SELECT usn FROM tempinv01"), QStringList{"301"}) << step;
    }
    // The number the broken saves gave back is the next save's.
    HotelInvoice inv = invoice();
    inv.pickedIds << pick;
    EXPECT_EQ(save(inv).invno, 1);
}

TEST_F(HotelInvoiceTest, OnlyThePickedServicesAreMarkedAndNoneBecomesALine)
{
    const qint64 mine = picked(301, "H-301");
    picked(302, "H-302");  // another builder's row in the same scratch table
    exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, servcode, total, amount) VALUES "
                        "(303, 'H-301', 148, 1, 12, 1, 10, 10)"));  // the same number of another carrier
    typed("200");
    HotelInvoice inv = invoice();
    inv.pickedIds << mine;
    const HotelNumbers n = save(inv);
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"),
              (QStringList{"301|1|" + QString::number(n.invno), "302|0|0", "303|0|0"}));
    EXPECT_EQ(rows("SELECT docno FROM invdetails"), QStringList{"H-1"});
    EXPECT_EQ(rows("SELECT usn FROM tempinv01"), QStringList{"302"});

    // A second invoice holds only its own lines: a line typed after the
    // operator saw the grid waits for the next one.
    const qint64 seen = typed("70");
    typed("30");
    HotelInvoice second = invoice();
    second.lineIds = {seen};
    EXPECT_EQ(save(second).totals.sum, a("70"));
    EXPECT_EQ(rows("SELECT amount FROM tempcurrinv01"), QStringList{"30.0000"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"1"});
}

// A picked line that came without its service key bills the one sale item
// of its document the customer has, checked as a keyed line is; it never
// takes another invoice's item nor a void's own, and a document with two
// sale items is refused rather than both marked.
TEST_F(HotelInvoiceTest, APickedLineWithoutItsKeyMarksItsOneSaleItemOnly)
{
    const char* oneSale = "(301, 'H-301', 0, 1, 12, 3, 300, 300, 'NW', 0, 0)";
    const struct {
        const char* what;
        QString items;       // the cashier items of the line's document
        const char* refusal; // empty: saved
        QStringList after;   // usn|invstatus|invno, the saved invoice's number as N
    } cases[] = {
        {"one open sale item", oneSale, "", {"301|1|N"}},
        {"a sale item another invoice holds", "(301, 'H-301', 0, 1, 12, 3, 300, 300, 'NW', 1, 7)",
         "تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 0-H-301", {"301|1|7"}},
        {"a sale item and its void's item",
         QString::fromLatin1(oneSale) + ", (306, 'H-301', 0, 1, 12, 3, 0, 0, 'VO', 0, 0)", "",
         {"301|1|N", "306|0|0"}},
        {"two open sale items", QString::fromLatin1(oneSale) + ", (306, 'H-301', 0, 1, 12, 3, 200, 200, 'NW', 0, 0)",
         "للمستند H-301 اكثر من خدمة في ملف الحركة لهذه الجهة، لا يمكن تمييز الخدمة المفوترة. احذف السطر واختر "
         "الخدمة من القائمة",
         {"301|0|0", "306|0|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, servcode, total, amount, "
                            "docstatus, invstatus, invno) VALUES ") +
             c.items);
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, airlineid, usn) VALUES ('2025-03-10', 3, 0, 12, 'x', 'H-301', 300, 'AH', 35, "
                            "'0', 0)"));
        const qint64 line = rows(QStringLiteral("SELECT MAX(id) FROM tempinv01")).first().toLongLong();
        typed("200");
        HotelInvoice inv = invoice();
        inv.pickedIds << line;
        const auto r = saveHotelInvoice(ctx, inv);
        QStringList after = c.after;
        if (QString::fromUtf8(c.refusal).isEmpty()) {
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            after.replaceInStrings(QStringLiteral("N"), QString::number(r.numbers.invno));
        } else {
            EXPECT_TRUE(r.refused());
            EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
            for (const char* t : {"invoices", "invdetails", "invmovement"})
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringList{"0"}) << t;
            EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"1"});
        }
        EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"), after);
    }
}

TEST_F(HotelInvoiceTest, AReloadedInvoiceBringsItsLinesBack)
{
    typed("100", "5", QStringLiteral("T-45"), QDate(2025, 3, 1), QStringLiteral("E-7"));
    typed("80");
    HotelInvoice inv = invoice("10");
    inv.discountPercent = QStringLiteral("5");
    inv.remarks = QStringLiteral("two rooms");
    const HotelNumbers n = save(inv);
    ASSERT_FALSE(findInvoice(ctx, n.invno + 1).has_value());
    const std::optional<LoadedInvoice> l = findInvoice(ctx, n.invno);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->custid, 12);  // the F invoice's customer, not the local-currency number
    EXPECT_EQ(l->xcurr, "EUR");
    EXPECT_EQ(l->xrate.toString(), "4.500000");
    EXPECT_EQ(l->remarks, "two rooms");
    loadHotelInvoiceLines(ctx, n.invno);
    const QList<HotelLine> lines = readHotelLines(ctx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].takleefno, "T-45");
    EXPECT_EQ(lines[0].empId, "E-7");
    EXPECT_EQ(hotelTotals(lines, l->figures.services, l->figures.discount, 3).foreign, n.totals.foreign);
}

// Opened in the invoice view and modified, a hotel invoice still charges
// its lines less their discount, in its currency, by its header and its
// row by invoices; the service charge stays on the second header and
// follows the lines when they change.
TEST_F(HotelInvoiceTest, AModifiedInvoiceKeepsItsServiceChargeApart)
{
    typed("100", "5");
    typed("80");
    HotelInvoice inv = invoice("10");
    inv.discountPercent = QStringLiteral("5");
    const HotelNumbers n = save(inv);
    ASSERT_EQ(n.totals.foreign, a("175.75"));
    const struct {
        const char* what;
        const char* charge;   // the first line's additional services typed in the view; null: as saved
        const char* foreign;  // the lines less the discount
        const char* services; // the service charge
    } steps[] = {
        {"remarks typed again", nullptr, "175.7500", "18.5000"},
        {"a line's services raised", "15", "185.2500", "19.5000"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::optional<LoadedInvoice> l = findInvoice(ctx, n.invno);
        ASSERT_TRUE(l.has_value());
        loadInvoiceLines(ctx, n.invno);
        if (step.charge) {
            ASSERT_TRUE(setLineServices(ctx, readScratch(ctx).first().id, QLatin1String(step.charge)).saved());
        }
        InvoiceChange c;
        c.invoiceNo = QString::number(n.invno);
        c.xdate = l->xdate;
        c.custNo = QString::number(l->custid);
        c.custname = l->custname;
        c.company = l->company;
        c.remarks = QLatin1String(step.what);
        c.figures = l->figures;
        const auto r = modifyInvoice(ctx, c);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows("SELECT invsign, custid, total FROM invoices ORDER BY sn"),
                  (QStringList{QStringLiteral("F|12|") + QLatin1String(step.foreign),
                               QStringLiteral("L|512|") + QLatin1String(step.services)}));
        EXPECT_EQ(rows("SELECT agencyid, Debit, Credit, xcurr FROM invmovement"),
                  QStringList{QStringLiteral("12|") + QLatin1String(step.foreign) + QStringLiteral("|0.0000|EUR")});
    }
}

} // namespace
