// The per-airline sales windows on screen, over real databases: the sales
// details found by airline number, narrowed to electronic tickets, listed,
// audited, printed with their page count and sent to a workbook; a staff
// choice with no sign ticked refused in each window; the summary sheet of
// the show button and the three printed variants run without it; the tax
// analysis with its net amounts, from the button and the pop-up menu.
#include "reports/AnalysisRep.h"
#include "reports/TJD.h"
#include "reports/TJQ.h"

#include "ledger/Analysis_Acc_Move.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QDate kMarch1(2025, 3, 1), kMarch31(2025, 3, 31);

class AirlineSalesFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("asf"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES "
                            "(148, 'XYZ AIR', '2101005'), (57, 'OTHER AIR', '2101011')"));
        exec(QStringLiteral("INSERT INTO operators (userid, usersign, username) VALUES "
                            "('0001', 'AH', 'AHMED'), ('0002', 'BK', 'BASHIR'), ('0003', 'O''', 'OMAR')"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, sn, name, decimalplace) VALUES ('LYD', 1, 'دينار', 3), "
                            "('USD', 2, 'دولار', 2)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
        // A refund with its penalty and CP amount and a sale, electronic; a paper sale.
        ticket("RF", "2000000001", "100", "10", "5", "AH");
        ticket("NW", "2000000002", "100", "10", "5", "BK");
        ticket("NW", "4000000003", "200", "0", "0", "O'");
    }
    void TearDown() override
    {
        deleteForms(TJQ, TJD, AnalysisRep);
        FormTest::TearDown();
    }

    // WV 2, YR 3, LY 1, XT 4, commission 5 %.
    static void ticket(const char* status, const char* docno, const char* fare, const char* penalty, const char* cp,
                       const char* sign)
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, docno, status, Paxname, paxage, usersign, "
                            "vdiscount, carrier, xcurr) VALUES ('2025-03-10', '2101005', '%1', '%2', 'DOE/J', 'ADT', "
                            "'%3', 5, '148', 'LYD')")
                 .arg(QLatin1String(docno), QLatin1String(status),
                      QString::fromUtf8(sign).replace(QLatin1Char('\''), QStringLiteral("''"))));
        exec(QStringLiteral("INSERT INTO foretax (usn, fare, penalty, cp, wv, yr, libya, xt) "
                            "SELECT MAX(sn), %1, %2, %3, 2, 3, 1, 4 FROM foreigntrans")
                 .arg(QLatin1String(fare), QLatin1String(penalty), QLatin1String(cp)));
        exec(QStringLiteral("INSERT INTO foredetails (usn, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, tktype) "
                            "SELECT MAX(sn), 'TIP', 'IST', '', '', '', '', '', '', '', '', '', '', 0 "
                            "FROM foreigntrans"));
    }

    static QString lineOf(const QString& page, const QString& caption)
    {
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (vtest::withoutSpaces(line).contains(vtest::withoutSpaces(caption)))
                return line;
        return QString();
    }

    // Chooses a staff button the way the operator does (the list is filled
    // as the focus enters it) and ticks `signs`.
    static void chooseSigns(airlineui::StaffButtons& staff, QRadioButton* button, const QStringList& signs)
    {
        button->setFocus();
        button->click();
        QCoreApplication::processEvents();
        for (const QString& s : signs)
            EXPECT_TRUE(staff.tick(s)) << s.toStdString();
    }
};

TEST_F(AirlineSalesFormsTest, TheDetailsOfElectronicTicketsAreListedAuditedPrintedAndExported)
{
    TTJQ* f = openActive(TJQ);
    f->DTP1->setDate(kMarch1);
    f->DTP2->setDate(kMarch31);
    f->E1->setText(QStringLiteral("148"));
    f->E1Exit();
    EXPECT_EQ(f->E2->text(), "XYZ AIR");
    EXPECT_EQ(f->E3->text(), "2101005");

    // Paper shows its two sub-kinds; electronic hides them again.
    f->kinds.CB2->click();
    EXPECT_FALSE(f->kinds.CB3->isHidden());
    f->kinds.CB1->click();
    EXPECT_TRUE(f->kinds.CB3->isHidden());
    f->B1->click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(" | ").toStdString();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(0, "docno"), "2000000001");
    EXPECT_EQ(f->DBGrid1->text(0, "fare"), "-110.000");
    EXPECT_EQ(f->DBGrid1->text(0, "totax"), "-10.000");
    EXPECT_EQ(f->DBGrid1->text(0, "grandtot"), "-95.000");
    EXPECT_EQ(f->DBGrid1->text(0, "Comm"), "-5.00");
    EXPECT_EQ(f->DBGrid1->text(1, "grandtot"), "115.000");
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("تقرير مبيعات|148|01/03/2025|31/03/2025|0")});

    vrep::OutputRecorder shown;
    f->B2->click();
    ASSERT_EQ(shown.outputs().size(), 1);
    EXPECT_EQ(shown.outputs()[0].pageCount, 1);
    const QString page = vtest::pdfText(shown.outputs()[0].pdfPath);
    for (const char* text : {"تقرير مبيعات شركة خطوط XYZ AIR", "تذاكر الكترونية فقط", "Page 1 of 1", "Commission"})
        EXPECT_TRUE(vtest::withoutSpaces(page).contains(vtest::withoutSpaces(QString::fromUtf8(text))))
            << text << "\n" << page.toStdString();
    // The totals with three decimals: fare 0, tax 5, commission 0, total 20.
    EXPECT_TRUE(lineOf(page, QStringLiteral("20.000")).contains(QStringLiteral("5.000"))) << page.toStdString();

    f->BitBtn1->click();
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    EXPECT_EQ(sheet.cell(4, 4).text, QStringLiteral("شركة الخطوط  XYZ AIR"));
    EXPECT_EQ(sheet.cell(3, 4).text, QStringLiteral("من تاريخ 2025/03/01"));
    EXPECT_EQ(sheet.cell(3, 5).text, QStringLiteral("الى تاريخ 2025/03/31"));
    EXPECT_EQ(sheet.cell(5, 2).text, "Issue date");
    EXPECT_EQ(sheet.cell(5, 11).text, "Routex");
    EXPECT_EQ(sheet.cell(6, 2).date, QDate(2025, 3, 10));
    EXPECT_EQ(sheet.cell(6, 3).text, "2000000001");
    EXPECT_EQ(sheet.cell(6, 4).number, -95);
    EXPECT_EQ(sheet.cell(7, 8).number, 110);
    EXPECT_EQ(sheet.cell(7, 11).text, "TIPIST");
    EXPECT_TRUE(sheet.cell(6, 1).isEmpty());
    EXPECT_EQ(sheet.rowCount(), 7);
}

TEST_F(AirlineSalesFormsTest, EachWindowRefusesAStaffChoiceWithNoSignTicked)
{
    const QString refusal = QStringLiteral("يجب تحديد توقيعات بصورة صحيحة");
    TTJQ* q = openActive(TJQ);
    q->DTP1->setDate(kMarch1);
    q->DTP2->setDate(kMarch31);
    chooseSigns(q->staff, q->staff.RB2, {});
    EXPECT_EQ(q->staff.list->count(), 3);
    q->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{refusal});
    EXPECT_EQ(q->DBGrid1->rowCount(), 0);
    // The sign with a quote, ticked, lists its own ticket alone.
    boxes->clear();
    chooseSigns(q->staff, q->staff.RB2, {QStringLiteral("O'")});
    EXPECT_EQ(q->staff.list->text(), QStringLiteral("'O'''"));
    q->B1->click();
    ASSERT_EQ(q->DBGrid1->rowCount(), 1);
    EXPECT_EQ(q->DBGrid1->text(0, "docno"), "4000000003");
    q->Close();

    boxes->clear();
    TTJD* d = openActive(TJD);
    d->cbbE7->setCurrentText(QStringLiteral("LYD"));
    d->E2->setCurrentIndex(d->E2->findText(QStringLiteral("XYZ AIR")));
    chooseSigns(d->staff, d->staff.RB3, {});
    vrep::OutputRecorder shown;
    for (QPushButton* b : {d->B1, d->BitBtn2, d->btn1, d->btn2})
        b->click();
    EXPECT_EQ(boxes->texts(), QStringList(4, refusal));
    EXPECT_TRUE(shown.outputs().isEmpty());
    d->Close();

    boxes->clear();
    TAnalysisRep* a = openActive(AnalysisRep);
    a->E1->setText(QStringLiteral("148"));
    a->E1Exit();
    chooseSigns(a->staff, a->staff.RB2, {});
    a->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{refusal});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), 1);  // the one listing of the details
}

// The ticked signs stay when the focus comes back to a staff choice by the
// program's hand or from another window; the clerk's own step onto a choice
// (here a click) lists the signs afresh, unticked.
TEST_F(AirlineSalesFormsTest, TheTickedSignsStayUntilTheClerkStepsOntoAChoice)
{
    TTJQ* q = openActive(TJQ);
    airlineui::StaffButtons& staff = q->staff;
    chooseSigns(staff, staff.RB2, {QStringLiteral("AH")});
    ASSERT_EQ(staff.list->checkedCount(), 1);

    q->DTP1->setFocus();
    staff.RB2->setFocus();
    ASSERT_TRUE(staff.RB2->hasFocus());
    EXPECT_EQ(staff.list->checkedCount(), 1) << "the program's focus";
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    activateMain();
    ASSERT_TRUE(staff.RB2->hasFocus());
    EXPECT_EQ(staff.list->checkedCount(), 1) << "back from another window";

    q->DTP1->setFocus();
    QTest::mouseClick(staff.RB2, Qt::LeftButton);
    EXPECT_EQ(staff.list->count(), 3);
    EXPECT_EQ(staff.list->checkedCount(), 0) << "the clerk's click";
}

// "خروج" pressed while the currency box is empty closes the summary at once:
// the currency's check does not run, and does not swallow the press.
TEST_F(AirlineSalesFormsTest, TheSummaryClosesAtOnceFromItsExitButtonWithNoCurrency)
{
    QPointer<TTJD> f = openActive(TJD);
    f->cbbE7->setCurrentText(QString());
    f->cbbE7->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::mouseClick(f->B3, Qt::LeftButton);
    EXPECT_TRUE(vtest::freed(f));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'|').toStdString();
}

TEST_F(AirlineSalesFormsTest, TheSummarySheetAndItsVariantsArePrintedFromTheBoxes)
{
    TTJD* f = openActive(TJD);
    ASSERT_GE(f->E1->count(), 2);
    EXPECT_EQ(f->E1->itemText(0), "57");
    f->DTP1->setDate(kMarch1);
    f->DTP2->setDate(kMarch31);
    f->cbbE7->setCurrentText(QStringLiteral("LYD"));
    // Choosing the code chooses the vendor's name and account with it.
    f->E1->setCurrentIndex(f->E1->findText(QStringLiteral("148")));
    EXPECT_EQ(f->E2->currentText(), "XYZ AIR");
    EXPECT_EQ(f->E3->currentText(), "2101005");

    vrep::OutputRecorder shown;
    // A variant without the show button having run.
    f->edt2->setText(QStringLiteral("50"));
    f->edt2Exit();
    EXPECT_EQ(f->edt2->text(), "50.000");
    f->BitBtn2->click();
    ASSERT_EQ(shown.outputs().size(), 1);
    EXPECT_EQ(shown.outputs()[0].pageCount, 1);
    // Refund fare -(100 - 5) = -95 plus its CP 5 in "- 8U"; the balance remit takes the cheque.
    EXPECT_EQ(f->lastVariant().fares.refund.toString(), "-90.0000");
    const QString variant = vtest::pdfText(shown.outputs()[0].pdfPath);
    EXPECT_TRUE(variant.contains(QStringLiteral("Vantoro Special Report: 8U Report"))) << variant.toStdString();
    EXPECT_TRUE(lineOf(variant, QStringLiteral("Cheque Payment")).contains(QStringLiteral("50.000")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'ملخص مبيعات'")), 1);
    for (QPushButton* b : {f->btn1, f->btn2})
        b->click();
    ASSERT_EQ(shown.outputs().size(), 3);
    EXPECT_EQ(f->lastVariant().fares.refund.toString(), "-100.0000");

    // The show button: the summary sheet and the balance remit.
    f->B1->click();
    ASSERT_EQ(shown.outputs().size(), 4);
    const QString sheet = vtest::pdfText(shown.outputs()[3].pdfPath);
    EXPECT_FALSE(sheet.contains(QStringLiteral("Cheque Payment")));
    EXPECT_EQ(shown.outputs()[3].pageCount, 1);
    for (const char* text : {"تقرير ملخص مبيعات", "XYZ AIR", "Analysis of Taxes", "Count of Refund Tickets", "اعتماد"})
        EXPECT_TRUE(vtest::withoutSpaces(sheet).contains(vtest::withoutSpaces(QString::fromUtf8(text))))
            << text << "\n" << sheet.toStdString();
    // Issued: fares 300, taxes 2 x 10 with the sale's penalty 10 and CP 5, commission 15: remit 320.
    // Refunded: fare -(100 - 5), taxes -10, commission -5: remit -100.
    EXPECT_EQ(f->shownSheet().remit.issued.toString(), "320.0000");
    EXPECT_EQ(f->shownSheet().remit.refund.toString(), "-100.0000");
    EXPECT_EQ(f->Edit1->text(), "220.000");
    EXPECT_TRUE(lineOf(sheet, QStringLiteral("Remit Amount")).contains(QStringLiteral("220.000")));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(" | ").toStdString();

    // No airline: the print variants say so before anything else.
    f->E2->setEditText(QString());
    f->btn2->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم شركة الخطوط بشكل صحيح")});
}

TEST_F(AirlineSalesFormsTest, TheTaxAnalysisExportsEachTicketsNetAmountFromTheButtonAndTheMenu)
{
    TAnalysisRep* f = openActive(AnalysisRep);
    f->DTP1->setDate(kMarch1);
    f->DTP2->setDate(kMarch31);
    f->E1->setText(QStringLiteral("148"));
    f->E1Exit();
    EXPECT_EQ(f->edt1->text(), "2101005");
    f->B1->click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);
    EXPECT_EQ(f->DBGrid1->text(0, "tktno"), "2000000001");
    EXPECT_EQ(f->DBGrid1->text(0, "total"), "-110.000");
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("تقرير مبيعات|خلال فترة|01/03/2025|31/03/2025|0")});

    QStringList paths;
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            f->BitBtn1->click();
        else
            f->ExportToExcel1->trigger();
        ASSERT_FALSE(f->lastExport.path.isEmpty());
        paths << f->lastExport.path;
        const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
        EXPECT_EQ(sheet.cell(5, 2).text, "Ticket No");
        EXPECT_EQ(sheet.cell(5, 18).text, "Net Amount");
        EXPECT_EQ(sheet.cell(6, 2).text, "2000000001");
        // The refund: total -(100 + 10 - 5 + 10) + 5 = -110, net -110 - (-5) = -105.
        EXPECT_EQ(sheet.cell(6, 17).number, -110);
        EXPECT_EQ(sheet.cell(6, 18).number, -105);
        EXPECT_TRUE(sheet.cell(6, 16).isEmpty());
        EXPECT_EQ(sheet.cell(8, 18).number, 210);
    }
    EXPECT_NE(paths[0], paths[1]);

    vrep::OutputRecorder shown;
    f->B2->click();
    ASSERT_EQ(shown.outputs().size(), 1);
    const QString page = vtest::pdfText(shown.outputs()[0].pdfPath);
    EXPECT_TRUE(lineOf(page, QStringLiteral("2000000002")).contains(QStringLiteral("120.000"))) << page.toStdString();
}

TEST_F(AirlineSalesFormsTest, TheThreeWindowsOnScreen)
{
    TTJQ* q = openActive(TJQ);
    q->DTP1->setDate(kMarch1);
    q->DTP2->setDate(kMarch31);
    q->E1->setText(QStringLiteral("148"));
    q->E1Exit();
    q->B1->click();
    q->resize(1100, 600);
    q->grab().save(QStringLiteral("/tmp/tjq.png"));
    TTJD* d = openActive(TJD);
    d->resize(1000, 330);
    d->grab().save(QStringLiteral("/tmp/tjd.png"));
    TAnalysisRep* a = openActive(AnalysisRep);
    a->DTP1->setDate(kMarch1);
    a->DTP2->setDate(kMarch31);
    a->E1->setText(QStringLiteral("148"));
    a->E1Exit();
    a->B1->click();
    a->resize(1100, 600);
    a->grab().save(QStringLiteral("/tmp/analysisrep.png"));
    EXPECT_EQ(a->DBGrid1->rowCount(), 3);
}

} // namespace
