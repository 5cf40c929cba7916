// The refund windows over a real database: the approval list's views with
// its audit row, an approval by double-click printing its notice with the
// refund before the commission and a withdrawal giving the commission
// back; the refunds account paying approved rows through the paid returns
// invoice and refusing a pending one, its grid edit and print; the move of
// a refund typed into its boxes, twice.
#include "invoicing/GLpurchasecash.h"
#include "tickets/Chngtktagent.h"
#include "tickets/OldRF.h"
#include "tickets/RFConfirm.h"

#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "tests/tickets/RefundFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeZone>

namespace {

// Drives the refund windows through their own button, grid and exit handlers, then reads the
// tables, audit trail, message boxes and printed PDFs back. The suite seeds customers, a vendor
// and currencies once. A test then adds its refunds before opening a form, because the forms list
// what the database already holds. Answers to modal boxes are queued before the handler that
// raises them. Many checks read a whole table without a WHERE, so they rely on the reset between
// tests removing earlier refunds and keeping the seeds.
class RefundFormsTest : public vtest::FormTest {
protected:
    // Runs once for the suite. The seeded values come back in the expectations: account 113011012
    // in the payment window, 113011015 on the moved ledger line, LIBYAN as the name of airline
    // 148.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rffrm"));
        // IGNORE lets the insert pass when service 1 is already there; a plain INSERT would stop
        // on the duplicate key.
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'النخيل', '113011012', 0), ('15', 'الواحة', '113011015', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'LIBYAN', '211011148')"));
        // The decimal places show in the money boxes checked later: three for dinars (140.000,
        // 485.000) and two for dollars (100.00).
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, sn, name, decimalplace) VALUES ('LYD', 1, 'دينار', 3), "
                            "('USD', 2, 'دولار', 2)"));
        // Comes after the seeds, because the reset in SetUp must leave these rows in place.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // Fixes today as 10 March 2025, the day on which the date ranges typed in the tests end.
        // It is set before a form opens, so that a form never starts on the real date.
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0), QTimeZone::utc()));
        FormTest::SetUp();
        // Set anew for every test, since one of them lowers the level. GenDeleteRecord is not set
        // here, so a test that changes it has to put it back itself.
        MF->OperatorLevel = 4;
        MF->CanRFCash = true;
    }
    void TearDown() override
    {
        // The forms go while the fixed clock still holds. GLpurchasecash is among them because
        // paying a refund opens it, and other tests expect it to be closed at first.
        deleteForms(RFConfirm, OldRF, Chngtktagent, GLpurchasecash);
        vclock::clearOverride();
        FormTest::TearDown();
    }
    // A refund of customer 12 with its service and cashier item.
    static qint64 refund(int usn, const char* docno, const char* credit, int rfstatus)
    {
        // Fields not set below keep the fixture's defaults. In rfstatus 0 means approved and 1
        // pending: an approval turns 1 into 0 and a withdrawal turns it back.
        vtest::RefundRows r;
        r.usn = usn;
        r.docno = docno;
        r.credit = credit;
        r.rfstatus = rfstatus;
        vtest::insertRefund([](const QString& sql) { exec(sql); }, r);
        // The sn is found again through usn, so a test must give its refunds different usn values.
        // Callers need it because the invoice's working table and the audit trail refer to a
        // refund by sn.
        return value(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(usn)).toLongLong();
    }
    // Replaces the grid's selection. The old one is cleared first because the Select flag only
    // adds: after rows 0 and 2, choosing 0 and 1 would otherwise leave the pending row 2 selected.
    static void select(vui::RowGrid* grid, std::initializer_list<int> rows)
    {
        QItemSelectionModel* s = grid->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// One refund is approved and one pending, with different amounts, so a view that ignored RB2 would
// show a second row. The audit list is compared whole, which also catches a second entry written
// by the same listing.
TEST_F(RefundFormsTest, TheApprovedViewListsOnlyApprovedRefundsWithOneAuditRow)
{
    refund(501, "1234567890", "100", 0);
    refund(502, "2222222222", "50", 1);
    TRFConfirm* form = open(RFConfirm);
    form->DTP1->setDate(QDate(2025, 3, 1));
    form->DTP2->setDate(QDate(2025, 3, 10));
    form->RB2->setChecked(true);
    form->B1->click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form->DBGrid1->text(0, QStringLiteral("docno")), QStringLiteral("1234567890"));
    EXPECT_EQ(form->DBGrid1->text(0, QStringLiteral("credit")), QStringLiteral("100.000"));
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("تأكيد الترجيعات||01/03/2025|10/03/2025|0")});
}

// Follows one refund of 100 with a commission of 5 through both directions. Approval leaves 95 on
// the ledger line, -95 due and 5 as commission; withdrawal returns them to 100, -100 and 0.
TEST_F(RefundFormsTest, AnApprovalPrintsItsNoticeAndAWithdrawalGivesTheCommissionBack)
{
    refund(501, "1234567890", "100", 1);
    // With 7 as the last number used, the form proposes 8, padded to six digits. The number is
    // taken by the approval, after which the box moves on to 000009.
    exec(QStringLiteral("INSERT INTO rfsn (rfsn) VALUES (7)"));
    TRFConfirm* form = open(RFConfirm);
    EXPECT_EQ(form->edt1->text(), QStringLiteral("000008"));
    form->DTP1->setDate(QDate(2025, 3, 10));
    form->DTP2->setDate(QDate(2025, 3, 10));
    form->B1->click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    form->Edit3->setText(QStringLiteral("5.000"));
    form->DBGrid1->setCurrentRow(0);
    // Must exist before the double-click, since the notice is printed inside that handler.
    vrep::OutputRecorder recorder;
    // Yes answers the question whether to approve, OK closes the message that it was done.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    form->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم اعتماد هذه التذكرة بنجاح"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, rfstatus FROM agentmove")), QStringList{QStringLiteral("95.0000|0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT clientdue, fccompcamount FROM foreigntrans")),
              QStringList{QStringLiteral("-95.0000|5.0000")});
    ASSERT_EQ(recorder.outputs().size(), 1);
    const QString text = vtest::pdfText(recorder.outputs().first().pdfPath);
    // The paper shows the 100.000 before commission although the ledger line already holds 95 when
    // this is read.
    EXPECT_TRUE(text.contains(QStringLiteral("100.000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("000008"))) << text.toStdString();
    EXPECT_EQ(form->edt1->text(), QStringLiteral("000009"));
    // The listing writes its own audit row, left out here. What remains is the approval followed
    // by its print, the latter carrying the notice number.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1 FROM traceop WHERE Operation <> 'تأكيد الترجيعات' "
                                  "ORDER BY sn")),
              (QStringList{QStringLiteral("اعتماد ترجيع|1234567890|"),
                           QStringLiteral("طباعة اعتماد |1234567890|000008")}));

    // Approving it again is told, not done.
    boxes->answer(vui::mrOk);
    form->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("هذا الترجيع معتمد "));

    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    // On this form N1Click withdraws the approval of the current row, still the one approved
    // above; on the refunds account the handler of the same name starts a payment.
    form->N1Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم الغاء اعتماد هذه التذكرة بنجاح"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, rfstatus FROM agentmove")), QStringList{QStringLiteral("100.0000|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT clientdue, fccompcamount FROM foreigntrans")),
              QStringList{QStringLiteral("-100.0000|0.0000")});
}

// The approved row stands third of four, so the walk has two rows to approve, one to stop at and
// one it must not reach.
TEST_F(RefundFormsTest, ApprovingAllWalksTheListOnceFromTheFirstAndStopsAtAnApprovedRow)
{
    refund(501, "1000000001", "90", 1);
    refund(502, "1000000002", "50", 1);
    refund(503, "1000000003", "40", 0);
    refund(504, "1000000004", "30", 1);
    TRFConfirm* form = open(RFConfirm);
    form->DTP1->setDate(QDate(2025, 3, 10));
    form->DTP2->setDate(QDate(2025, 3, 10));
    form->CheckBox1->setChecked(true);
    form->B1->click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 4);
    form->Edit3->setText(QStringLiteral("1.000"));
    // Starts on the last row to prove that the walk goes back to the first by itself; from here
    // on, only the fourth refund would have been approved.
    form->DBGrid1->setCurrentRow(3);
    vrep::OutputRecorder recorder;
    // A single Yes covers the whole list. The OK is for the message at the already approved row.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    form->B3Click();
    // The question counts all four listed rows, including the one already approved, so it can
    // announce more than will be done.
    EXPECT_EQ(boxes->texts().first(), QStringLiteral("هل ترغب فعلاً في اعتماد عدد 4 ترجيع "));
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("هذا الترجيع معتمد "));
    // The commission of 1 comes off the first two (90 to 89, 50 to 49). The approved third keeps
    // its 40 and the fourth stays pending at 30.
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, rfstatus FROM agentmove ORDER BY Docno")),
              (QStringList{QStringLiteral("1000000001|89.0000|0"), QStringLiteral("1000000002|49.0000|0"),
                           QStringLiteral("1000000003|40.0000|0"), QStringLiteral("1000000004|30.0000|1")}));
    // One printed notice per approval, each under its own number.
    ASSERT_EQ(recorder.outputs().size(), 2);
    EXPECT_EQ(recorder.outputs()[0].kind, vrep::Output::Print);
    // No number was seeded in this test, so the two notices take 1 and 2, and the row that stopped
    // the walk uses none.
    EXPECT_EQ(rows(QStringLiteral("SELECT rfsn FROM rfsn ORDER BY rfsn")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(RefundFormsTest, TheRefundsAccountPaysApprovedRowsThroughThePaidReturnsInvoice)
{
    const qint64 first = refund(501, "1000000001", "90", 0);
    const qint64 second = refund(502, "1000000002", "50", 0);
    refund(503, "1000000003", "40", 1);
    TOldRF* form = open(OldRF);
    form->DTP1->setDate(QDate(2025, 3, 1));
    form->DTP2->setDate(QDate(2025, 3, 10));
    // The index is found in CB2 and set on all three boxes, which works because they list the
    // customers in the same order. A missing customer gives -1, hence the check before it is used.
    const int i = form->CB2->findText(QStringLiteral("12"));
    ASSERT_GE(i, 0);
    for (QComboBox* c : {form->CB1, form->CB2, form->CB3})
        c->setCurrentIndex(i);
    form->B1->click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 3);
    EXPECT_EQ(form->DBGrid1->text(0, QStringLiteral("docno")), QStringLiteral("148-1000000001"));

    // One approved and one pending refund: the pending one refuses the whole selection, and no
    // payment window opens for the approved one either.
    select(form->DBGrid1, {0, 2});
    form->N1Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("لا يمكن سداد اي تذكرة غير معتمدة في كشف حساب الزبون"));
    EXPECT_FALSE(GLpurchasecash);

    select(form->DBGrid1, {0, 1});
    form->N1Click();
    ASSERT_TRUE(GLpurchasecash);
    // The two approved refunds are paid as one sum, 90 + 50 = 140, in dinars and so at the rate
    // 1.000.
    EXPECT_EQ(GLpurchasecash->EE4->text(), QStringLiteral("140.000"));
    EXPECT_EQ(GLpurchasecash->Moneytobepaid.format(QStringLiteral("0.000")), QStringLiteral("140.000"));
    EXPECT_EQ(GLpurchasecash->EE5->currentText(), QStringLiteral("سداد قيمة تذكرة"));
    EXPECT_EQ(GLpurchasecash->Edit8->text(), QStringLiteral("1.000"));
    EXPECT_EQ(GLpurchasecash->EE1->text(), QStringLiteral("12"));
    EXPECT_EQ(GLpurchasecash->EE0->text(), QStringLiteral("113011012"));
    // The working table names the refunds by their sn, which ties the single payment of 140 back
    // to both ledger lines.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, extstatus FROM `%1` ORDER BY sn").arg(mainContext().tempurProforma)),
              (QStringList{QStringLiteral("%1|0").arg(first), QStringLiteral("%1|0").arg(second)}));
}

// A dollar refund of 100 USD (485 LYD at 4.85) goes to the paid returns
// invoice in its dollars and at its rate, the boxes closed, so that the
// payment settles it in dollars; chosen with a dinar refund it is refused,
// and nothing opens.
TEST_F(RefundFormsTest, TheRefundsAccountHandsADollarRefundInItsOwnCurrencyAndRate)
{
    // Filled in directly because the refund() helper has no currency or rate. The credit is left
    // at the fixture's default.
    vtest::RefundRows dollars;
    dollars.usn = 501;
    dollars.docno = "1000000001";
    dollars.rfstatus = 0;
    dollars.currency = "USD";
    dollars.rate = "4.85";
    vtest::insertRefund([](const QString& sql) { exec(sql); }, dollars);
    refund(502, "1000000002", "50", 0);
    TOldRF* form = open(OldRF);
    form->DTP1->setDate(QDate(2025, 3, 1));
    form->DTP2->setDate(QDate(2025, 3, 10));
    const int i = form->CB2->findText(QStringLiteral("12"));
    ASSERT_GE(i, 0);
    for (QComboBox* c : {form->CB1, form->CB2, form->CB3})
        c->setCurrentIndex(i);
    form->B1->click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);

    select(form->DBGrid1, {0, 1});
    form->N1Click();
    // value(0) gives an empty string when no box was shown, so the check fails cleanly instead of
    // reading past the end of the list.
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("لا يمكن اختيار اكثر من عملة في نفس الفاتورة"));
    EXPECT_FALSE(GLpurchasecash);

    select(form->DBGrid1, {0});
    form->N1Click();
    ASSERT_TRUE(GLpurchasecash);
    EXPECT_EQ(GLpurchasecash->XE7->currentText(), QStringLiteral("USD"));
    EXPECT_EQ(GLpurchasecash->Genxcurr, QStringLiteral("USD"));
    EXPECT_EQ(GLpurchasecash->Edit8->text(), QStringLiteral("4.850000"));
    EXPECT_FALSE(GLpurchasecash->XE7->isEnabled());
    EXPECT_FALSE(GLpurchasecash->Edit8->isEnabled());
    // The sum to pay stays in dollars, with two decimals, while Edit9 shows its worth in dinars:
    // 100 x 4.85 = 485.000.
    EXPECT_EQ(GLpurchasecash->EE4->text(), QStringLiteral("100.00"));
    EXPECT_EQ(GLpurchasecash->Edit9->text(), QStringLiteral("485.000"));
    // The working row keeps both sides of the conversion, amount in dollars and xmoney in dinars,
    // with the rate that links them.
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, xrate, amount, xmoney FROM `%1`").arg(mainContext().tempurProforma)),
              QStringList{QStringLiteral("USD|4.850000|100.0000|485.0000")});
}

TEST_F(RefundFormsTest, TheRefundsAccountGridWritesItsEditsAndPrintsItsList)
{
    refund(501, "1000000001", "90", 0);
    exec(QStringLiteral("UPDATE agentmove SET oldagentid = '15', remarks = 'PAIDBYCHQ' WHERE usn = 501"));
    // Settled with a sale of the day before, its settlement number lost.
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '' WHERE usn = 501"));
    // Dated 9 March, the sale falls outside the range listed below, so the grid holds the refund
    // alone. Its compromise of 31 is the settlement number typed back into the refund.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Docno, Debit, xdebit, amount, Status, srvcode, xcurr, "
                        "applyx, compromise) VALUES (12, '2025-03-09', 'S31', 90, 90, 90, 'NW', 1, 'LYD', 1, '31')"));
    TOldRF* form = open(OldRF);
    form->DTP1->setDate(QDate(2025, 3, 10));
    form->DTP2->setDate(QDate(2025, 3, 10));
    const int i = form->CB2->findText(QStringLiteral("12"));
    for (QComboBox* c : {form->CB1, form->CB2, form->CB3})
        c->setCurrentIndex(i);
    form->B1->click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    vui::RowGridModel* m = form->DBGrid1->gridModel();
    // setData returns true when the edit was written, so its result tells an accepted edit from a
    // refused one.
    EXPECT_TRUE(m->setData(m->index(0, m->columnIndex(QStringLiteral("compromise"))), QStringLiteral("31")));
    // The mark typed away alone would offer the refund for payment again.
    boxes->clear();
    // Refused because the refund now carries settlement number 31, which the message names. The
    // mark must still be 1 in the table afterwards.
    EXPECT_FALSE(
        m->setData(m->index(0, m->columnIndex(QStringLiteral("applyx"))), int(Qt::Unchecked), Qt::CheckStateRole));
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("31"))) << boxes->texts()[0].toStdString();
    // The amount cannot be typed over in this grid; the 90.0000 read back below confirms it.
    EXPECT_FALSE(m->setData(m->index(0, m->columnIndex(QStringLiteral("credit"))), QStringLiteral("1")));
    EXPECT_EQ(rows(QStringLiteral("SELECT applyx, compromise, Credit FROM agentmove WHERE Status = 'RF'")),
              QStringList{QStringLiteral("1|31|90.0000")});
    EXPECT_EQ(form->DBGrid1->text(0, QStringLiteral("compromise")), QStringLiteral("31"));
    // Of the three edits tried, the accepted one alone leaves an audit row, with the old value
    // empty and the new one 31.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, more1, more2 FROM traceop WHERE Operation LIKE 'تعديل%' "
                                  "ORDER BY sn")),
              QStringList{QStringLiteral("تعديل compromise||31")});

    vrep::OutputRecorder recorder;
    form->BitBtn2Click();
    ASSERT_EQ(recorder.outputs().size(), 1);
    const QString text = vtest::pdfText(recorder.outputs().first().pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("148-1000000001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("90.000"))) << text.toStdString();
    // The last columns stay on the paper.
    EXPECT_TRUE(text.contains(QStringLiteral("PAIDBYCHQ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("الجهة الاصلية"))) << text.toStdString();
    form->BitBtn4Click();
    EXPECT_EQ(form->lastExport.rows, 1);
}

// The former customer and the payment details typed over in the refunds
// account are corrections of the customer's ledger line, as the same
// columns typed in the statement for correction: level 3 and the right to
// delete records, and an audit row of the old and the new value.
TEST_F(RefundFormsTest, TheRefundsAccountsFormerCustomerAndPaymentDetailsAskWhatACorrectionAsks)
{
    const qint64 sn = refund(501, "1000000001", "90", 0);
    exec(QStringLiteral("UPDATE agentmove SET oldagentid = '15', remarks = 'PAIDBYCHQ' WHERE usn = 501"));
    const QString noLevel = QStringLiteral("لا يوجد لديك مستوى صلاحية لإجراء هذه العملية");
    const QString noRight = QStringLiteral("لاتوجد لديك صلاحية");
    struct Case {
        const char* label;
        int level;
        bool right;
        const char* column;
        const char* typed;
        QString refusal;  // empty: written
        const char* audit;
    };
    // The level is checked before the right: a clerk lacking both is told about the level. Level 2
    // with the right and level 3 without it show that neither is enough alone.
    const Case cases[] = {
        {"a clerk, the former customer", 1, false, "oldagentid", "99", noLevel, nullptr},
        {"a clerk, the payment details", 1, false, "remarks", "CASH", noLevel, nullptr},
        {"a clerk with the right", 2, true, "remarks", "CASH", noLevel, nullptr},
        {"level 3 without the right", 3, false, "oldagentid", "99", noRight, nullptr},
        {"level 3 with the right, the former customer", 3, true, "oldagentid", "99", {},
         "تعديل oldagentid|148-1000000001|15|99"},
        {"level 3 with the right, the payment details", 3, true, "remarks", "CASH", {},
         "تعديل Remarks|148-1000000001|PAIDBYCHQ|CASH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An accepted case leaves 99 or CASH behind, so both columns are put back before the next
        // one.
        exec(QStringLiteral("UPDATE agentmove SET oldagentid = '15', remarks = 'PAIDBYCHQ' WHERE usn = 501"));
        exec(QStringLiteral("DELETE FROM traceop"));
        MF->OperatorLevel = c.level;
        MF->GenDeleteRecord = c.right;
        TOldRF* form = open(OldRF);
        form->DTP1->setDate(QDate(2025, 3, 10));
        form->DTP2->setDate(QDate(2025, 3, 10));
        const int i = form->CB2->findText(QStringLiteral("12"));
        for (QComboBox* cb : {form->CB1, form->CB2, form->CB3})
            cb->setCurrentIndex(i);
        form->B1->click();
        ASSERT_EQ(form->DBGrid1->rowCount(), 1);
        // Cleared again after the listing, so that whatever opening and listing wrote is not taken
        // for the edit's audit row; the check below reads the whole table.
        exec(QStringLiteral("DELETE FROM traceop"));
        boxes->clear();
        vui::RowGridModel* m = form->DBGrid1->gridModel();
        const bool written =
            m->setData(m->index(0, m->columnIndex(QLatin1String(c.column))), QString::fromUtf8(c.typed));
        EXPECT_EQ(written, c.refusal.isEmpty());
        EXPECT_EQ(boxes->texts(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        // Three outcomes: the typed customer with the old remarks, the old customer with the typed
        // remarks, or both unchanged after a refusal.
        EXPECT_EQ(rows(QStringLiteral("SELECT oldagentid, remarks FROM agentmove WHERE sn = %1").arg(sn)),
                  QStringList{c.refusal.isEmpty() && QLatin1String(c.column) == QLatin1String("oldagentid")
                                  ? QStringLiteral("99|PAIDBYCHQ")
                              : c.refusal.isEmpty() ? QStringLiteral("15|CASH")
                                                    : QStringLiteral("15|PAIDBYCHQ")});
        EXPECT_EQ(rows(QStringLiteral("SELECT concat_ws('|', Operation, details, more1, more2) FROM traceop")),
                  c.audit ? QStringList{QString::fromUtf8(c.audit)} : QStringList{});
        if (c.audit) {
            // The trail's usn column holds the sn of the ledger line, not the refund's own usn of
            // 501.
            EXPECT_EQ(value(QStringLiteral("SELECT usn FROM traceop")).toLongLong(), sn);
        }
        // The form is closed between cases so that the next one opens under its own level and
        // right.
        deleteForms(OldRF);
    }
    MF->OperatorLevel = 4;
    MF->GenDeleteRecord = false;
}

// The same move is made twice on one open form. The first round takes the refund from 12 to 15
// with a commission of 10; the second finds it at 15 already and must end with the same figures.
TEST_F(RefundFormsTest, ARefundTypedIntoTheMoveFormGoesToTheNewCustomerOnce)
{
    refund(501, "1234567890", "100", 1);
    TChngtktagent* form = open(Chngtktagent);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form->T444->setText(QStringLiteral("148"));
        form->T444Exit();
        EXPECT_EQ(form->T4->text(), QStringLiteral("LIBYAN"));
        form->E8->setText(QStringLiteral("1234567890"));
        form->E8Exit();
        EXPECT_EQ(form->Edit1->text(), QStringLiteral("DOE/J"));
        // The second round reads back what the first one saved: customer 15 and the commission of
        // 10.000.
        EXPECT_EQ(form->EE1->currentText(), round == 0 ? QStringLiteral("12") : QStringLiteral("15"));
        EXPECT_EQ(form->Edit2->text(), round == 0 ? QStringLiteral("0.000") : QStringLiteral("10.000"));
        const int i = form->CBB1->findText(QStringLiteral("15"));
        form->CBB1->setCurrentIndex(i);
        form->CB22->setCurrentIndex(i);
        form->Edit2->setText(QStringLiteral("10.000"));
        boxes->answer(vui::mrYes);
        boxes->answer(vui::mrOk);
        form->B1Click();
        EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تبديل جهة الترجيع  هذه  بنجاح"));
        // A single row means the refund was moved, not copied. The former customer is still 12
        // after the second round, not overwritten by 15.
        EXPECT_EQ(rows(QStringLiteral("SELECT agentid, oldagentid, extracomm, GenAccno FROM agentmove")),
                  QStringList{QStringLiteral("15|12|-10.0000|113011015")});
        // 100 less the commission of 10 gives 90. Taking the commission off again in the second
        // round would show -80 here.
        EXPECT_EQ(rows(QStringLiteral("SELECT custid, total FROM cashier")), QStringList{QStringLiteral("15|-90.0000")});
        EXPECT_TRUE(form->E8->text().isEmpty());
    }
}

} // namespace
