// The statements by invoices driven through their handlers: the statement
// with its stored final balance, "ضبط", the chosen lines handed to the
// settlement by invoices and their difference carried, the undo that takes
// the carried line back; the one-currency statement's refusal and opening;
// the detailed account's total; the balances by invoices with a bound that
// is not a number.
#include "invoicing/InvoicePreview.h"
#include "ledger/core/Settlements.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "settlements/SettlementForms.h"
#include "shell/MF.h"
#include "statements/BalanceForms.h"
#include "statements/InvComp_Rep.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

class InvoiceStatementFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("invf"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 3)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة النور', '1130015')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(InvComp_Rep, InvComp_Rep88, InvComp_Rep2, invComp_Madionia, compromiseFr, invpreview);
        FormTest::TearDown();
    }

    static void row(int sn, QDate date, const char* debit, const char* credit, const char* curr = "LYD")
    {
        exec(QStringLiteral("INSERT INTO invmovement (sn, agencyid, GenAccno, XDate, Docno, Debit, Credit, xcurr, optype, "
                            "Status, seqsn, description) VALUES (%1, '15', '1130015', '%2', '%3', %4, %5, '%6', 1, 1, %1, "
                            "'فاتورة رقم %1')")
                 .arg(sn)
                 .arg(date.toString(Qt::ISODate))
                 .arg(QStringLiteral("%1").arg(sn, 6, 10, QLatin1Char('0')))
                 .arg(QLatin1String(debit), QLatin1String(credit), QLatin1String(curr)));
    }

    template <class F>
    static F* shown(vui::FormRef<F>& global, const char* currency = "LYD")
    {
        F* f = open(global);
        f->DTP1->setDate(D(1, 1));
        f->DTP2->setDate(D(31, 3));
        f->CB2->setEditText(QStringLiteral("15"));
        f->cbbXE7->setCurrentText(QLatin1String(currency));
        f->BitBtn5Click();
        return f;
    }
};

// The line's number is titled as in the other statements, not by its field.
TEST_F(InvoiceStatementFormsTest, TheLinesNumberIsTitledInArabic)
{
    TInvComp_Rep* s = open(InvComp_Rep);
    const vui::RowGridModel* m = s->DBGrid2->gridModel();
    const int at = m->columnIndex(QStringLiteral("sn"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(m->headerData(at, Qt::Horizontal).toString(), QStringLiteral("ر.م"));
}

TEST_F(InvoiceStatementFormsTest, TheStatementSettlesItsLinesByCarryingTheDifferenceAndUndoesIt)
{
    row(1, D(1, 2), "100", "0");
    row(2, D(2, 2), "0", "90");
    row(3, D(3, 2), "0", "7", "USD");
    TInvComp_Rep* s = shown(InvComp_Rep);
    s->RB2->setChecked(true);
    s->N6Click();  // "ضبط"
    EXPECT_EQ(s->DBGrid2->rowCount(), 2);
    EXPECT_EQ(s->L02->text(), "100.000");
    EXPECT_EQ(s->L01->text(), "90.000");
    EXPECT_EQ(s->L03->text(), "-10.000");
    EXPECT_EQ(rows("SELECT sn, Balance FROM invmovement ORDER BY sn"),
              (QStringList{"1|-100.0000", "2|-10.0000", "3|0.0000"}));
    s->grab().save(QStringLiteral("/tmp/invoice-statement.png"));
    s->Excel1Click();
    const vsheet::Sheet sheet = vsheet::readSheet(s->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 2).text, QStringLiteral("Date"));
    EXPECT_EQ(sheet.cell(5, 8).text, QStringLiteral("compromise"));
    EXPECT_EQ(sheet.cell(7, 3).text, QStringLiteral("000002"));

    s->DBGrid2->setCurrentIndex(s->DBGrid2->model()->index(0, 0));
    s->DBGrid2->selectAll();
    s->BB1Click();
    TcompromiseFr* f = compromiseFr;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "نموذج تسوية فواتير");
    EXPECT_EQ(f->Edit4->text(), "000001");
    EXPECT_EQ(f->EE0->text(), "1130015");
    EXPECT_EQ(f->Edit3->text(), "-10.000");
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    f->grab().save(QStringLiteral("/tmp/invoice-settlement.png"));
    // Not balanced: refused; carried instead, dated as the form shows.
    boxes->clear();
    f->B1Click();
    EXPECT_TRUE(boxes->texts().contains(QString::fromUtf8(ledger::kSettleNotZero)));
    f->DTP1->setDate(QDate(2026, 2, 15));
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B2Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("تمت عملية ترحيل فرق مدين تسوية بنجاح")));
    EXPECT_TRUE(vtest::freed(compromiseFr));
    EXPECT_EQ(rows("SELECT XDate, Debit, Docno, xcurr, applyx FROM invmovement WHERE sn > 3"),
              QStringList{"2026-02-15|10.0000|000001|LYD|0"});

    // The unsettled view lists the carried line; a settled line with status
    // 1 cannot be chosen again.
    s->RB1->setChecked(true);
    s->BitBtn5Click();
    ASSERT_EQ(s->DBGrid2->rowCount(), 1);
    s->RB2->setChecked(true);
    s->BitBtn5Click();
    EXPECT_EQ(s->DBGrid2->rowCount(), 3);
    EXPECT_EQ(s->DBGrid2->text(0, QStringLiteral("compromise")), "000001");
    s->DBGrid2->setCurrentIndex(s->DBGrid2->model()->index(0, 0));
    s->DBGrid2->selectAll();
    boxes->clear();
    s->BB1Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها")));

    s->DBGrid2->setCurrentIndex(s->DBGrid2->model()->index(0, 0));
    boxes->clear();
    boxes->answer(vui::mrYes);
    const QStringList audit = rows("SELECT Operation FROM traceop ORDER BY sn");
    s->N8Click();
    EXPECT_EQ(rows("SELECT sn, applyx, compromise FROM invmovement ORDER BY sn"),
              (QStringList{"1|0|0", "2|0|0", "3|0|0"}));
    // The lines are read again (the carried line gone) with no audit row:
    // neither a Show's nor one of the undo's own.
    EXPECT_EQ(s->DBGrid2->rowCount(), 2);
    EXPECT_EQ(rows("SELECT Operation FROM traceop ORDER BY sn"), audit);
}

// The statement's delete takes the line as the window showed it: a line
// another workstation gave to another customer after the statement was
// shown stays, with the refusal in words and no audit row; shown again, the
// line as it stands goes, with its audit row naming the customer.
TEST_F(InvoiceStatementFormsTest, TheDeleteTakesTheLineOnlyAsTheStatementShowedIt)
{
    MF->OperatorLevel = 4;
    MF->GenDeleteRecord = true;
    row(1, D(1, 2), "100", "0");
    row(2, D(2, 2), "0", "90");
    exec(QStringLiteral("UPDATE invmovement SET amount = Debit - Credit"));
    TInvComp_Rep* s = shown(InvComp_Rep);
    ASSERT_EQ(s->DBGrid2->rowCount(), 2);
    exec(QStringLiteral("UPDATE invmovement SET agencyid = '16' WHERE sn = 1"));
    exec(QStringLiteral("DELETE FROM traceop"));
    s->DBGrid2->setCurrentIndex(s->DBGrid2->model()->index(0, 0));
    boxes->clear();
    boxes->answer(vui::mrYes);
    s->N1Click();
    EXPECT_TRUE(boxes->texts().contains(
        QStringLiteral("تم نقل هذا السجل الى الجهة رقم 16 من مستخدم آخر بعد عرضه، لم يتم حفظ العملية، اعد عرض الكشف")));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, agencyid FROM invmovement ORDER BY sn")), (QStringList{"1|16", "2|15"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"0"});

    exec(QStringLiteral("UPDATE invmovement SET agencyid = '15' WHERE sn = 1"));
    s->BitBtn5Click();
    s->DBGrid2->setCurrentIndex(s->DBGrid2->model()->index(0, 0));
    boxes->clear();
    boxes->answer(vui::mrYes);
    s->N1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM invmovement ORDER BY sn")), QStringList{"2"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1 FROM traceop WHERE Operation <> 'كشف حساب'")),
              QStringList{"حذف من كشف حساب بالفواتير|شركة النور|000001"});
}

// A line opens the invoice whose own line it is: a paid refund's two lines
// under its purchase number 000004 open no invoice, though the customer's
// invoice 4 stands under the same number.
TEST_F(InvoiceStatementFormsTest, ALineOpensTheInvoiceOfItsOwnRowOnly)
{
    row(1, D(1, 2), "500", "0");
    row(2, D(2, 2), "0", "140");
    row(3, D(2, 2), "140", "0");
    exec(QStringLiteral("UPDATE invmovement SET Docno = '000004', seqsn = IF(sn = 1, 904, 930)"));
    exec(QStringLiteral("INSERT INTO invoices (invno, custid, custname, Docno, amount, total, XDate, seqsn) VALUES "
                        "(4, 15, 'شركة النور', '000004', 500, 500, '2026-02-01', 904)"));
    exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, amount) VALUES "
                        "(4, '2026-02-01', 1, 15, 'شركة النور', '1111111111', 500)"));
    TInvComp_Rep* s = shown(InvComp_Rep);
    ASSERT_EQ(s->DBGrid2->rowCount(), 3);
    QStringList opened;
    for (int r = 0; r < 3; ++r) {
        s->DBGrid2->setCurrentIndex(s->DBGrid2->model()->index(r, 0));
        boxes->clear();
        s->DBGrid2DblClick();
        ASSERT_FALSE(invpreview.isNull());
        opened << s->DBGrid2->text(r, QStringLiteral("sn")) + QLatin1Char(':') + invpreview->Edit4->text();
        deleteForms(invpreview);
    }
    EXPECT_EQ(opened, (QStringList{"1:4", "2:0", "3:0"}));
}

// The period typed day first, from the start of the box, is the period the
// statement covers: the first of the month stays the first.
TEST_F(InvoiceStatementFormsTest, AFromDateTypedDayFirstIsThePeriodShown)
{
    row(1, D(1, 11), "100", "0");
    row(2, D(10, 11), "0", "40");
    row(3, D(20, 11), "0", "5");
    TInvComp_Rep* f = openActive(InvComp_Rep);
    f->DTP1->setDate(D(15, 11));
    f->DTP2->setDate(D(30, 11));
    f->CB2->setEditText(QStringLiteral("15"));
    f->cbbXE7->setCurrentText(QStringLiteral("LYD"));
    f->DTP1->setFocus();
    QTest::keyClick(f->DTP1, Qt::Key_Home);
    QTest::keyClicks(f->DTP1, QStringLiteral("01/11/2026"));
    QTest::keyClick(f->DTP1, Qt::Key_Tab);
    EXPECT_EQ(f->DTP1->date(), D(1, 11));
    EXPECT_EQ(f->DTP1->text(), QStringLiteral("01/11/2026"));
    f->BitBtn5->click();
    EXPECT_EQ(f->DBGrid2->rowCount(), 3);
    EXPECT_EQ(f->L02->text(), QStringLiteral("100.000"));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
}

// The running balances and the final one show on the first Show, with no
// "ضبط" before it.
TEST_F(InvoiceStatementFormsTest, TheStatementShowsItsBalancesWhenShown)
{
    row(1, D(1, 2), "1500", "0");
    row(2, D(2, 2), "0", "90");
    row(3, D(3, 2), "0", "7", "USD");
    TInvComp_Rep* s = shown(InvComp_Rep);
    s->RB2->setChecked(true);
    s->BitBtn5Click();
    ASSERT_EQ(s->DBGrid2->rowCount(), 2);
    EXPECT_EQ(s->DBGrid2->text(0, QStringLiteral("balance")), "-1500.000");
    EXPECT_EQ(s->DBGrid2->text(1, QStringLiteral("balance")), "-1410.000");
    EXPECT_EQ(s->L03->text(), "-1410.000");
}

// Showing the statement, in either view and in one currency, leaves the
// stored balances as they were; only "ضبط" writes them.
TEST_F(InvoiceStatementFormsTest, ShowingTheStatementWritesNoStoredBalance)
{
    row(1, D(1, 2), "100", "0");
    row(2, D(2, 2), "0", "30");
    row(3, D(3, 2), "0", "10");
    exec(QStringLiteral("UPDATE invmovement SET Balance = -130"));
    exec(QStringLiteral("UPDATE invmovement SET applyx = 1, compromise = 9 WHERE sn = 1"));
    const QStringList stored = rows("SELECT sn, Balance FROM invmovement ORDER BY sn");

    TInvComp_Rep* s = shown(InvComp_Rep);
    s->RB1->setChecked(true);
    s->BitBtn5Click();
    ASSERT_EQ(s->DBGrid2->rowCount(), 2);
    EXPECT_EQ(s->DBGrid2->text(1, QStringLiteral("balance")), "40.000");
    EXPECT_EQ(s->L03->text(), "40.000");
    s->RB2->setChecked(true);
    s->BitBtn5Click();
    ASSERT_EQ(s->DBGrid2->rowCount(), 3);
    EXPECT_EQ(s->DBGrid2->text(2, QStringLiteral("balance")), "-60.000");
    EXPECT_EQ(s->L03->text(), "-60.000");
    TInvComp_Rep88* f = shown(InvComp_Rep88);
    f->E7->setCurrentText(QStringLiteral("LYD"));
    f->RB2->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(f->DBGrid2->rowCount(), 3);
    EXPECT_EQ(rows("SELECT sn, Balance FROM invmovement ORDER BY sn"), stored);

    s->N6Click();  // "ضبط" alone writes them
    EXPECT_EQ(rows("SELECT sn, Balance FROM invmovement ORDER BY sn"),
              (QStringList{"1|-100.0000", "2|-70.0000", "3|-60.0000"}));
}

TEST_F(InvoiceStatementFormsTest, TheOneCurrencyStatementNeedsACurrencyAndShowsItsOpening)
{
    row(5, D(1, 1), "100", "0");
    row(3, D(2, 1), "0", "30");
    row(7, D(5, 2), "20", "0");
    TInvComp_Rep88* f = shown(InvComp_Rep88, "");
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("يجب تحديد نوع العملة")));
    f->E7->setCurrentText(QStringLiteral("LYD"));
    f->RB2->setChecked(true);
    f->DTP1->setDate(D(1, 2));
    f->BitBtn5Click();
    EXPECT_EQ(f->Before, "-70.000");
    EXPECT_EQ(f->L03->text(), "-90.000");
    EXPECT_EQ(f->DBGrid2->rowCount(), 1);
    vrep::OutputRecorder out;
    f->BitBtn2Click();
    ASSERT_EQ(out.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    for (const QString& shown : {QStringLiteral("كشفحسابشركاتبالفواتيربالعملة"), QStringLiteral("LYD"),
                                 QStringLiteral("-70.000"), QStringLiteral("-90.000")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
}

TEST_F(InvoiceStatementFormsTest, TheDetailedAccountListsTheInvoiceLinesWithTheirTotal)
{
    exec("INSERT INTO invdetails (invno, xdate, docno, custid, custname, amount, paxname, description) VALUES "
         "(4, '2026-02-01', 'T1', 15, 'شركة النور', 120, 'راكب', 'تذكرة'), "
         "(4, '2026-02-01', 'T2', 15, 'شركة النور', 30.5, 'راكب', 'تأمين'), "
         "(5, '2026-05-01', 'T3', 15, 'شركة النور', 99, 'راكب', 'بعد الفترة')");
    TInvComp_Rep2* f = shown(InvComp_Rep2);
    EXPECT_EQ(f->DBGrid2->rowCount(), 2);
    EXPECT_EQ(f->Before, "150.500");
    EXPECT_EQ(f->L03->text(), "0.000");  // the final figure is left as it stood
    EXPECT_FALSE(f->BB1->isVisibleTo(f));
    vrep::OutputRecorder out;
    f->BitBtn2Click();
    ASSERT_EQ(out.outputs().size(), 1);
    EXPECT_TRUE(vtest::pdfText(out.outputs()[0].pdfPath).contains(QStringLiteral("150.500")));
}

TEST_F(InvoiceStatementFormsTest, TheBalancesByInvoicesRefuseABoundThatIsNoNumber)
{
    row(1, D(1, 1), "100", "0");
    row(2, D(2, 1), "0", "40");
    exec("UPDATE invmovement SET applyx = 1, compromise = 3 WHERE sn = 2");
    TinvComp_Madionia* f = open(invComp_Madionia);
    f->DTP2->setDate(D(31, 1));
    f->B1Click();
    ASSERT_EQ(f->rows().size(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Balance")), "-100.000");
    f->RB2->setChecked(true);
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Balance")), "-60.000");
    f->grab().save(QStringLiteral("/tmp/invoice-balances.png"));
    f->RG2->setChecked(true);
    f->E2->setText(QStringLiteral("0' or '1'='1"));
    boxes->clear();
    f->B1Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("قيمة الرصيد غير صحيحة")));
}

} // namespace
