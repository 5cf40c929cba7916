// The ticket lookup and the two carrier reports on screen, over real
// databases: a ticket found in a customer's ledger and an invoice (and the
// two ways it is not), the customer search it opens; the commission
// correction listed, printed and exported, of all airlines and of one; the
// carrier settlement's page read back for a percentage and an amount
// commission and for a vendor with no tickets.
#include "tickets/CommDescripency.h"
#include "tickets/Salesrep4x.h"
#include "tickets/Searchtktinv.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QDate kMarch1(2025, 3, 1), kMarch31(2025, 3, 31);

class AirlineReportFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("arf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'ALFA', '1201012', 0), ('13', 'شركة النخيل', '1201013', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, inactive) VALUES "
                            "(148, 'XYZ AIR', '2101005', 0), (149, 'QUIET AIR', '2101009', 0), "
                            "(150, 'GONE AIR', '2101010', 1), (57, 'OTHER AIR', '2101011', 0)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Searchtktinv, CommDescripency, Salesrep4x, Search_Agency);
        FormTest::TearDown();
    }

    // One service of vendor account `vendor` with its taxes (libya 10, wv 5,
    // xt 20, yr 30) and its segment.
    static void service(const char* vendor, const char* date, const char* status, const char* fare,
                        const char* vdiscount, int vdiscountype, const char* fmcomm, const char* docno,
                        const char* airline = "148")
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, docno, status, Paxname, usersign, "
                            "vdiscount, vdiscountype, carrier, fmcomm) VALUES ('%1', '%2', '%3', '%4', 'DOE/J', "
                            "'AH', %5, %6, '%7', %8)")
                 .arg(QLatin1String(date), QLatin1String(vendor), QLatin1String(docno), QLatin1String(status),
                      QLatin1String(vdiscount))
                 .arg(vdiscountype)
                 .arg(QLatin1String(airline), QLatin1String(fmcomm)));
        const QString sn = value(QStringLiteral("SELECT MAX(sn) FROM foreigntrans")).toString();
        exec(QStringLiteral("INSERT INTO foretax (usn, fare, libya, wv, xt, yr) VALUES (%1, %2, 10, 5, 20, 30)")
                 .arg(sn, QLatin1String(fare)));
        exec(QStringLiteral("INSERT INTO foredetails (usn, airlineid, r1, r2, tktype) VALUES (%1, '%2', 'TIP', "
                            "'IST', 0)")
                 .arg(sn, QLatin1String(airline)));
    }

    // The line of the page that holds `caption` (pdftotext may move a blank
    // beside a digit in Arabic text).
    static QString lineOf(const QString& page, const QString& caption)
    {
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (vtest::withoutSpaces(line).contains(vtest::withoutSpaces(caption)))
                return line;
        return QString();
    }
};

TEST_F(AirlineReportFormsTest, ATicketIsFoundInTheCustomersLedgerAndItsInvoice)
{
    // Ledger rows from before service serials, each with its carrier.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, docno, usn, airlineid) VALUES (12, '1234567890', 0, '148'), "
                        "(13, '5555555555', 0, '148')"));
    // Its invoice line keeps the ticket's number and its carrier apart.
    exec(QStringLiteral("INSERT INTO invdetails (invno, docno, airlineid, usn) VALUES (77, '1234567890', '148', 0)"));
    TSearchtktinv* f = open(Searchtktinv);
    ASSERT_EQ(f->EE1->count(), 2);
    EXPECT_FALSE(f->EE0->isVisible());

    const struct {
        const char *airline, *ticket;
        const char *customer, *name, *account, *invoice;  // what the boxes show after
        const char* message;                              // nullptr: none
    } cases[] = {
        {"148", "1234567890", "12", "ALFA", "1201012", "77", nullptr},
        // In the ledger, never invoiced: the customer shows, the invoice box is emptied.
        {"148", "5555555555", "13", "شركة النخيل", "1201013", "", "لا توجد تذكرة بهذا الرقم في الفواتير"},
        // No airline: the ticket of any carrier, and its invoice.
        {"", "1234567890", "12", "ALFA", "1201012", "77", nullptr},
        // In no ledger: the boxes keep what they showed.
        {"148", "999", "12", "ALFA", "1201012", "", "لا توجد تذكرة بهذا الرقم في كشف حساب بالتذاكر"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticket);
        boxes->clear();
        f->Edit1->setText(QStringLiteral("1"));
        f->Edit2->setText(QString::fromUtf8(c.airline));
        f->L1->setText(QString::fromUtf8(c.ticket));
        f->B3->click();
        EXPECT_EQ(boxes->texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(f->EE1->currentText(), QString::fromUtf8(c.customer));
        EXPECT_EQ(f->EE2->currentText(), QString::fromUtf8(c.name));
        EXPECT_EQ(f->EE0->currentText(), QString::fromUtf8(c.account));
        EXPECT_EQ(f->Edit1->text(), QString::fromUtf8(c.invoice));
    }

    // Nothing typed: nothing is looked up; letters cannot be typed.
    boxes->clear();
    f->L1->clear();
    f->B3Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    for (QLineEdit* box : {f->L1, f->Edit1, f->Edit2}) {
        box->clear();
        QTest::keyClicks(box, QStringLiteral("1a2"));
        EXPECT_EQ(box->text(), "12") << box->objectName().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), 0);
}

TEST_F(AirlineReportFormsTest, TheCustomerSearchIsAuditedAndItsPickSelectsTheCustomer)
{
    TSearchtktinv* f = open(Searchtktinv);
    f->N1->trigger();
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("بحث وكالة||0|0|0")});
    ASSERT_NE(Search_Agency.data(), nullptr);
    EXPECT_EQ(Search_Agency->PLACE, 3);
    Search_Agency->search();
    vtest::pickRow(Search_Agency->DBG, QStringLiteral("ID"), QStringLiteral("13"));
    Search_Agency->DBGDblClick();
    EXPECT_EQ(f->EE1->currentText(), "13");
    EXPECT_EQ(f->EE2->currentText(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->EE0->currentText(), "1201013");
}

TEST_F(AirlineReportFormsTest, TheCorrectionIsListedPrintedAndExported)
{
    service("2101005", "2025-03-10", "NW", "1000", "90", 0, "NULL", "1111111111");  // nothing recorded
    service("2101005", "2025-03-10", "NW", "1000", "90", 0, "90", "2222222222");    // agrees
    service("2101005", "2025-03-10", "VO", "1000", "90", 0, "80", "3333333333");    // void
    service("2101005", "2025-03-11", "NW", "1000", "90", 0, "70", "4444444444");
    service("2101005", "2025-03-12", "EX", "1000", "50", 0, "0", "5555555555", "057");
    TCommDescripency* f = open(CommDescripency);
    f->DTP1->setDate(kMarch1);
    f->DTP2->setDate(kMarch31);

    // The airline named but not ticked: every airline is listed, the title names it.
    f->Edit1->setText(QStringLiteral("057"));
    f->Edit1Exit();
    EXPECT_EQ(f->Edit2->text(), "OTHER AIR");
    f->B1->click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(0, "docno"), "4444444444");
    EXPECT_EQ(f->DBGrid1->text(0, "route"), "TIPIST");
    EXPECT_EQ(f->DBGrid1->text(0, "vdiscount"), "90.000");
    EXPECT_EQ(f->DBGrid1->text(0, "fmcomm"), "70.000");

    vrep::OutputRecorder shown;
    f->B2->click();
    ASSERT_EQ(shown.outputs().size(), 1);
    const QString page = vtest::pdfText(shown.outputs()[0].pdfPath);
    EXPECT_TRUE(page.contains(QStringLiteral("تقرير تصحيح العمولة OTHER AIR"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("فرق القيمة"))) << page.toStdString();
    // fmcomm, vdiscount and their difference on the ticket's line.
    const QString line = lineOf(page, QStringLiteral("4444444444"));
    for (const char* figure : {"70.000", "90.000", "20.000", "11/03/2025"})
        EXPECT_TRUE(line.contains(QLatin1String(figure))) << figure << ": " << line.toStdString();
    EXPECT_TRUE(lineOf(page, QStringLiteral("5555555555")).contains(QStringLiteral("50.000")));

    // To the workbook: from row 6, columns 2 to 10, no headings.
    f->B3->click();
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    EXPECT_EQ(f->lastExport.rows, 2);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    EXPECT_EQ(sheet.rowCount(), 7);
    EXPECT_TRUE(sheet.cell(5, 2).isEmpty());
    EXPECT_TRUE(sheet.cell(6, 1).isEmpty());
    EXPECT_EQ(sheet.cell(6, 2).date, QDate(2025, 3, 11));
    EXPECT_EQ(sheet.cell(6, 4).text, "4444444444");
    EXPECT_EQ(sheet.cell(6, 9).number, 90);
    EXPECT_EQ(sheet.cell(7, 10).number, 0);

    // Ticked: that airline alone; a title without a name covers them all.
    f->CheckBox1->setChecked(true);
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, "docno"), "5555555555");
    f->Edit1->setText(QStringLiteral("777"));
    f->Edit1Exit();
    EXPECT_TRUE(f->Edit2->text().isEmpty());
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    shown.clear();
    f->B2Click();
    ASSERT_EQ(shown.outputs().size(), 1);
    EXPECT_TRUE(vtest::pdfText(shown.outputs()[0].pdfPath)
                    .contains(QStringLiteral("تقرير تصحيح العمولة لكل شركات الخطوط")));

    // An empty list is not exported.
    f->DTP1->setDate(QDate(2024, 1, 1));
    f->DTP2->setDate(QDate(2024, 1, 1));
    f->B1Click();
    f->lastExport = {};
    f->B3Click();
    EXPECT_TRUE(f->lastExport.path.isEmpty());
}

TEST_F(AirlineReportFormsTest, TheSettlementPageShowsTheCarriersFigures)
{
    service("2101005", "2025-03-10", "NW", "1000", "9", 1, "NULL", "1234567890");
    TSalesrep4x* f = open(Salesrep4x);
    // Active vendors only, by code.
    EXPECT_EQ(f->EE1->count(), 3);
    EXPECT_EQ(f->EE1->itemText(0), "57");
    f->DTP1->setDate(kMarch1);
    f->DTP2->setDate(kMarch31);

    const struct {
        const char* vendor;
        int vdiscountype;
        const char *fare, *commission, *due, *libya, *payable;
    } cases[] = {
        {"148", 1, "1,000.000", "90.000", "910.000", "10.000", "990.000"},   // 9 % of the fare
        {"148", 0, "1,000.000", "9.000", "991.000", "10.000", "1,071.000"},  // 9 as entered
        {"149", 1, "0.000", "0.000", "0.000", "0.000", "15.000"},            // no tickets: the cheque line
    };
    vrep::OutputRecorder shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " " + std::to_string(c.vdiscountype));
        exec(QStringLiteral("UPDATE foreigntrans SET vdiscountype = %1").arg(c.vdiscountype));
        shown.clear();
        f->EE1->setCurrentIndex(f->EE1->findText(QLatin1String(c.vendor)));
        f->B1->click();
        EXPECT_TRUE(boxes->texts().isEmpty());
        ASSERT_EQ(shown.outputs().size(), 1);
        EXPECT_EQ(shown.outputs()[0].pageCount, 1);
        const QString page = vtest::pdfText(shown.outputs()[0].pdfPath);
        auto expectLine = [&](const char* caption, const char* figure) {
            const QString line = lineOf(page, QString::fromUtf8(caption));
            EXPECT_TRUE(line.contains(QLatin1String(figure))) << caption << ": " << line.toStdString();
        };
        expectLine("السعر الاساسي", c.fare);
        expectLine("7% العمولة", c.commission);
        expectLine("الصافي بعد خصم العمولة", c.due);
        expectLine("المبلغ المستحق", c.due);
        expectLine("ضريبة الاصدار", c.libya);
        expectLine("مقابل سداد بصكوك", "15.000");
        expectLine("القيمة الواجب دفعها لحساب الشركة", c.payable);
        EXPECT_TRUE(page.contains(QStringLiteral("تقرير حركة مبيعات شركة")));
        EXPECT_TRUE(page.contains(f->EE2->currentText()));
    }
}

TEST_F(AirlineReportFormsTest, TheSettlementWantsAVendorNamedInItsList)
{
    TSalesrep4x* f = open(Salesrep4x);
    vrep::OutputRecorder shown;
    for (const char* typed : {"", "NO SUCH AIR"}) {
        boxes->clear();
        f->EE2->setCurrentIndex(-1);
        f->EE2->setEditText(QString::fromUtf8(typed));
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم شركة الخطوط بشكل صحيح")}) << typed;
    }
    EXPECT_TRUE(shown.outputs().isEmpty());
}

} // namespace
