// The refund request windows over real databases: the request form from a
// ticket looked up in the sales register to a saved request and its
// receipt in the copies asked for (read back), the form's refusals, the
// reprint of a saved request; the statement with its filters, print,
// export, the cancelling of a line and the request opened from a row.
#include "tickets/RFReport1.h"
#include "tickets/Refundrequest.h"

#include "platform/clock/Clock.h"
#include "platform/clock/DocumentDates.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>


namespace {

class RefundRequestFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rff"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'ALFA', '1201012', 0), ('15', 'شركة النخيل', '1201015', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'الليبية', '2101005')"));
        exec(QStringLiteral("INSERT INTO airlines (CompID, code, name) VALUES (148, 'LN', 'LIBYAN')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("DROP TABLE IF EXISTS temprfrequest01"));
        MF->CanVoidRFRequest = true;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Refundrequest, RFReport1);
        FormTest::TearDown();
    }

    // Ticket 1234567890 of airline 148 sold to customer 12.
    static void registerSale()
    {
        exec(QStringLiteral(
            "INSERT INTO foreigntrans (tr, carrier, docno, xdate, Paxname, vendglaccno, clientglaccno, description,"
            " refno, status) VALUES (58, '148', '1234567890', '2025-03-01', 'DOE/JOHN MR', '2101005', '1201012',"
            " 'TIP-IST-TIP', 'ABC123', 'NW')"));
    }

    // Types the ticket of airline 148 and leaves its box, then adds it.
    static void addTicket(TRefundrequest* f, const QString& no, const QString& pax = {})
    {
        f->T444->setText(QStringLiteral("148"));
        f->T444Exit();
        f->E8->setText(no);
        f->E8Exit();
        if (!pax.isEmpty())
            f->E10->setText(pax);
        f->B0Click();
    }

    static QString onlyPdf(const vrep::OutputRecorder& shown)
    {
        EXPECT_EQ(shown.outputs().size(), 1);
        return shown.outputs().isEmpty() ? QString() : vtest::pdfText(shown.outputs()[0].pdfPath);
    }
};

TEST_F(RefundRequestFormsTest, ARequestOfASoldTicketIsSavedAndItsReceiptShownInTheCopiesAsked)
{
    exec(QStringLiteral("INSERT INTO rfsn (rfsn) VALUES (7)"));
    registerSale();
    TRefundrequest* f = open(Refundrequest);
    EXPECT_EQ(f->Edit1->text(), "000008");
    EXPECT_EQ(f->se1->value(), 2);

    f->T444->setText(QStringLiteral("148"));
    f->T444Exit();
    EXPECT_EQ(f->T4->text(), "LIBYAN");
    EXPECT_EQ(f->T44->text(), "LN");
    f->E8->setText(QStringLiteral("1234567890"));
    f->E8Exit();
    // Found in the sales register: its route, passenger, booking, customer
    // and vendor, the route and passenger not to be typed over.
    EXPECT_EQ(f->E9->text(), "TIP-IST-TIP");
    EXPECT_EQ(f->E10->text(), "DOE/JOHN MR");
    EXPECT_EQ(f->Edit3->text(), "ABC123");
    EXPECT_EQ(f->EE1->currentText(), "12");
    EXPECT_EQ(f->EE2->currentText(), "ALFA");
    EXPECT_EQ(f->cbbCB1->currentText(), "148");
    EXPECT_TRUE(f->E9->isReadOnly());
    EXPECT_TRUE(f->E10->isReadOnly());
    EXPECT_FALSE(f->EE1->isEnabled());
    f->B0Click();
    // A ticket found nowhere: the boxes are open again.
    addTicket(f, QStringLiteral("1234567891"), QStringLiteral("أحمد سالم"));
    EXPECT_FALSE(f->E10->isReadOnly());
    EXPECT_TRUE(f->EE1->isEnabled());
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    ASSERT_EQ(f->DBGrid2->rowCount(), 2);
    EXPECT_EQ(f->DBGrid2->text(1, "paxname"), QStringLiteral("أحمد سالم"));

    // The header's checks, in order, each an error that saves nothing.
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم الشخص ")});
    f->E1->setText(QStringLiteral("سالم علي"));
    f->E3->setText(QStringLiteral("0912345678"));
    f->E4->setText(QStringLiteral("P123456"));
    f->E7->setCurrentIndex(0);
    f->se1->setValue(3);
    boxes->clear();
    vrep::OutputRecorder shown;
    f->B1Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT rfid, agentid, name, deliverydays, rftype FROM rflist")),
              QStringList{QStringLiteral("8|12|سالم علي|0|0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT rfid, tktno, paxname FROM rfrequest ORDER BY sn")),
              (QStringList{"8|1234567890|DOE/JOHN MR", QStringLiteral("8|1234567891|أحمد سالم")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT MAX(rfsn) FROM rfsn")), QStringList{"8"});

    ASSERT_EQ(shown.outputs().size(), 1);
    EXPECT_EQ(shown.outputs()[0].kind, vrep::Output::Preview);
    EXPECT_EQ(shown.outputs()[0].pageCount, 3);   // one page for each copy
    const QString text = vtest::pdfText(shown.outputs()[0].pdfPath);
    for (const char* value : {"نموذج ترجيع تذاكر", "000008", "سالم علي", "P123456", "12 - ALFA", "طريقة الترجيع", "نقدا", "/ LIBYAN-2",
                              "148-1234567890", "DOE/JOHN MR", "TIP-IST-TIP", "ABC123", "رمز الموظف المستلم", "AH"})
        EXPECT_EQ(text.count(QString::fromUtf8(value)) >= 3, true) << value << "\n" << text.toStdString();

    // The form is ready for the next request.
    EXPECT_EQ(f->Edit1->text(), "000009");
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);
    EXPECT_TRUE(f->E1->text().isEmpty());
    EXPECT_EQ(f->EE1->currentIndex(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM temprfrequest01")), 0);
}

TEST_F(RefundRequestFormsTest, TheRequestFormRefusesAloudAndKeepsWhatWasGathered)
{
    registerSale();
    exec(QStringLiteral("INSERT INTO rflist (rfid, agentid, xdate, name) VALUES (4, 12, '2025-02-20', 'أحمد')"));
    exec(QStringLiteral("INSERT INTO rfrequest (rfid, airlineid, tktno, paxname, xdate, agentid) VALUES "
                        "(4, 148, '5550001', 'X', '2025-02-20', 12)"));
    TRefundrequest* f = open(Refundrequest);
    f->B0Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد شركة الخطوط")});
    boxes->clear();
    addTicket(f, QStringLiteral("555000"), QStringLiteral("SMITH/ANN MRS"));
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].startsWith(QStringLiteral("هذه التذكرة تم استلامها سابقاً لغرض الترجيع بتاريخ 20/02/2025")));
    EXPECT_TRUE(f->E8->text().isEmpty());
    boxes->clear();
    addTicket(f, QStringLiteral("1234567890"));
    addTicket(f, QStringLiteral("1234567890"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذه التذكرة تم ادخالها  سابقاً لغرض الترجيع")});
    EXPECT_EQ(f->DBGrid2->rowCount(), 1);

    // Closed and opened again on the same workstation, the ticket is there.
    f->Close();
    ASSERT_TRUE(vtest::freed(Refundrequest));
    f = open(Refundrequest);
    ASSERT_EQ(f->DBGrid2->rowCount(), 1);
    EXPECT_EQ(f->DBGrid2->text(0, "tktno"), "1234567890");

    boxes->clear();
    f->E1->setText(QStringLiteral("سالم"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد الجهة المرجع لها")});
    f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("15")));
    EXPECT_EQ(f->EE3->currentText(), "1201015");
    f->Edit1->clear();
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد رقم طلب الترجيع")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rflist")), 1);

    // Undo empties the gathered tickets and proposes the next number.
    f->BitBtn1Click();
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);
    EXPECT_EQ(f->Edit1->text(), "000001");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM temprfrequest01")), 0);
}

// The request's dates as the clerk types them, and as any way round the
// boxes hands them to the saves: the day the tickets were received dates
// the request, a day that has come within every document's reach; a
// ticket's issue a day that has come. Each slip is refused in words and
// nothing is written ("15/03/85" was kept as 1985, a date set past the box
// as it stood).
TEST_F(RefundRequestFormsTest, TheRequestsDatesAreDaysThatCameWithinADocumentsReach)
{
    vclock::setOverride(QDateTime(QDate(2026, 12, 16), QTime(8, 0), QTimeZone::utc()));
    registerSale();
    TRefundrequest* f = open(Refundrequest);
    ASSERT_EQ(f->E2->date(), QDate(2026, 12, 16));
    const QDate day(2026, 12, 16);
    // Typed over the box's whole date, then Tab.
    const auto typeInto = [](vui::DateEdit* box, const char* typed) {
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        for (const QChar c : QString::fromLatin1(typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        QTest::keyClick(box, Qt::Key_Tab);
    };
    const struct {
        const char* typed;
        QDate kept;       // invalid: refused, the box keeps the day
        QString refusal;
    } received[] = {
        {"15/03/85", {}, vclock::farDateRefusal(QDate(1985, 3, 15), day)},
        {"31/12/1999", {}, vclock::farDateRefusal(QDate(1999, 12, 31), day)},
        {"17/12/26", {}, vclock::futureDateRefusal(QDate(2026, 12, 17))},
        {"14/12/26", {2026, 12, 14}, {}},
    };
    for (const auto& c : received) {
        SCOPED_TRACE(c.typed);
        f->E2->setDate(day);
        boxes->clear();
        typeInto(f->E2, c.typed);
        EXPECT_EQ(f->E2->date(), c.kept.isValid() ? c.kept : day);
        EXPECT_EQ(boxes->texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
    }

    // A ticket issued tomorrow is not added; issued today it is.
    f->E11->setDate(day.addDays(1));
    boxes->clear();
    addTicket(f, QStringLiteral("1234567890"));
    EXPECT_EQ(boxes->texts(), QStringList{vclock::futureDateRefusal(day.addDays(1))});
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);
    f->E11->setDate(day);
    boxes->clear();
    f->B0Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    ASSERT_EQ(f->DBGrid2->rowCount(), 1);

    // The save of a request dated past its box refuses it in the same words.
    f->E1->setText(QStringLiteral("سالم علي"));
    f->E7->setCurrentIndex(0);
    for (const QDate& d : {QDate(1985, 3, 15), QDate(2026, 12, 17)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        f->E2->setDate(d);
        boxes->clear();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{d.year() < 2000 ? vclock::farDateRefusal(d, day)
                                                             : vclock::futureDateRefusal(d)});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rflist")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rfrequest")), 0);
    EXPECT_EQ(f->DBGrid2->rowCount(), 1);
    vclock::clearOverride();
}

TEST_F(RefundRequestFormsTest, ASavedRequestIsReprintedFromItsNumber)
{
    TRefundrequest* f = open(Refundrequest);
    addTicket(f, QStringLiteral("1234567890"), QStringLiteral("DOE/JOHN MR"));
    f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("15")));
    f->E1->setText(QStringLiteral("سالم علي"));
    f->E5->setText(QStringLiteral("7"));
    f->E7->setCurrentIndex(1);
    {
        vrep::OutputRecorder saved;
        f->B1Click();
        ASSERT_EQ(saved.outputs().size(), 1);
    }
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rflist WHERE rfid = 1")), 1);

    boxes->clear();
    vrep::OutputRecorder shown;
    f->Edit1->setText(QStringLiteral("5"));
    f->SpeedButton1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد طلب ترجيع تذاكر بهذا الرقم")});
    EXPECT_TRUE(shown.outputs().isEmpty());

    f->Edit1->setText(QStringLiteral("1"));
    f->Edit1Exit();
    EXPECT_EQ(f->Edit1->text(), "000001");
    f->se1->setValue(1);
    f->SpeedButton1Click();
    EXPECT_EQ(f->EE2->currentText(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->E1->text(), QStringLiteral("سالم علي"));
    EXPECT_EQ(f->E5->text(), "7");
    EXPECT_EQ(f->E7->currentText(), QStringLiteral("على الحساب"));
    ASSERT_EQ(f->DBGrid2->rowCount(), 1);
    const QString text = onlyPdf(shown);
    EXPECT_EQ(shown.outputs().value(0).pageCount, 1);
    // On a reprint the airline is named by the vendor of its code.
    for (const char* value : {"000001", "الليبية", "شركة النخيل", "148-1234567890"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value << "\n" << text.toStdString();

    // Saved right after the reprint, the loaded ticket is a new request.
    boxes->clear();
    f->B1Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rfrequest WHERE tktno = '1234567890'")), 2);
}

TEST_F(RefundRequestFormsTest, TheStatementListsFiltersPrintsExportsAndCancelsALine)
{
    // The day the window opens on: the server's day once logged in, else the
    // workstation's (the two differ late in the evening, UTC+2 against UTC).
    const QDate today = reportui::today();
    const QString d = today.toString(Qt::ISODate);
    exec(QStringLiteral("INSERT INTO rflist (rfid, agentid, xdate, name) VALUES (8, 12, '%1', 'A'), (9, 15, '%1', 'B')")
             .arg(d));
    exec(QStringLiteral("INSERT INTO rfrequest (sn, rfid, airlineid, tktno, paxname, routex, xdate, agentid, pnr) VALUES"
                        " (31, 8, 148, '1234567890', 'DOE/JOHN MR', 'TIP-IST', '%1', 12, 'P1'),"
                        " (32, 8, 148, '1234567891', 'SMITH/ANN', 'TIP-IST', '%1', 12, 'P1'),"
                        " (33, 9, 57, '5555555555', 'OTHER', 'CDG', '%1', 15, 'P2')")
             .arg(d));
    TRFReport1* f = open(RFReport1);
    EXPECT_EQ(f->DTP1->date(), today);
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);

    // A number filters once its name is found.
    f->Edit2->setText(QStringLiteral("148"));
    f->Edit2Exit();
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("الليبية"));
    f->E1->setText(QStringLiteral("99"));
    f->E1Exit();
    EXPECT_TRUE(f->E2->text().isEmpty());
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    f->E1->setText(QStringLiteral("12"));
    f->E1Exit();
    EXPECT_EQ(f->E2->text(), "ALFA");
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(0, "tktno"), "1234567890");

    vrep::OutputRecorder shown;
    f->B2Click();
    const QString text = onlyPdf(shown);
    for (const char* value : {"تقرير طلبات الترجيع", "ALFA", "لشركة الخطوط", "الليبية", "Request No", "Doc. No",
                              "1234567891", "SMITH/ANN", "Sector", "Sign"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value << "\n" << text.toStdString();

    f->Excel1Click();
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    // The operator is told where the workbook went.
    EXPECT_EQ(boxes->texts(), QStringList{reportui::exportSavedText(f->lastExport.path)});
    boxes->clear();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_EQ(sheet.cell(6, 2).valueText(), "12");
    EXPECT_EQ(sheet.cell(6, 3).valueText(), "148");
    EXPECT_EQ(sheet.cell(6, 4).valueText(), "1234567890");
    EXPECT_EQ(sheet.cell(7, 5).valueText(), "SMITH/ANN");

    // Without the right, nothing changes.
    MF->CanVoidRFRequest = false;
    f->DBGrid1->setCurrentRow(0);
    f->N1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد لديك صلاحية لإلغاء طلب الترجيع")});
    MF->CanVoidRFRequest = true;
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->N1Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rfrequest WHERE tktno = ''")), 0);
    boxes->answer(vui::mrYes);
    f->N1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في الغاء  طلب ترجيع تذكرة رقم 1234567890"),
                                           QStringLiteral("هل ترغب فعلاً في الغاء  طلب ترجيع تذكرة رقم 1234567890")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT airlineid, tktno, paxname, routex, remarks FROM rfrequest WHERE sn = 31")),
              QStringList{"0||VOID|VOID|Void RF Request tkt# 1234567890"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1 FROM traceop")),
              QStringList{"VOID|RF Request tktno# |1234567890"});
    // Listed again: the cancelled line has left the airline's lines.
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // A double-click opens the request with its receipt.
    shown.clear();
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    ASSERT_NE(Refundrequest.data(), nullptr);
    EXPECT_EQ(Refundrequest->Edit1->text(), "000008");
    EXPECT_EQ(Refundrequest->DBGrid2->rowCount(), 2);
    EXPECT_EQ(Refundrequest->E1->text(), "A");
    EXPECT_EQ(shown.outputs().size(), 1);
}

} // namespace
