// The cash sales and credit invoice forms over real databases, opened as the
// cashier file opens them: a cash sale through the form with its printed
// receipt (no equivalent line in the local currency, the entry and the
// settlement on the office copy, the print's audit row), the invoice printed
// on request, the opener told to refresh; the credit form's totals and its
// returns invoice print.
#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "invoicing/proforma_credit.h"

#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/core/RowWriters.h"
#include "support/FormTesting.h"
#include "support/PastedAmounts.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimeZone>

#include <tuple>

namespace {

money::Amount a(const char* text) { return *money::Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

class CashCreditFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cshf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('110101', 'الخزينة الرئيسية', 6, 'LYD'), ('1201012', 'شركة النخيل', 6, 'LYD')"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma01 LIKE tempurchproforma"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0), QTimeZone::utc()));
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(201, '1111111111', 148, 1, 12, 300, 300), (202, '2222222222', 148, 1, 12, 200, 200)"));
        exec(QStringLiteral("DELETE FROM acclist WHERE aname = 'خزينة المبيعات'"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('%1', 'خزينة المبيعات', 6, 'LYD')")
                 .arg(cashBox()));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(GLproforma, proforma_credit, GLpurchasecash);
        vclock::clearOverride();
        FormTest::TearDown();
    }

    // A cash box of the company's chart (its cash accounts' prefix).
    static QString cashBox() { return MF->context().settings.GenCashAcc + QStringLiteral("0901"); }

    static void choose(qint64 usn, const char* docno, const char* amount)
    {
        core::AddTempProforma(MF->context(), QDateTime(QDate(2025, 3, 9), QTime(9, 0)), int(usn), 1, 0, 12,
                              QStringLiteral("شركة النخيل"), QString::fromLatin1(docno), a(amount),
                              QStringLiteral("AH"), QStringLiteral("طرابلس - تونس"), QStringLiteral("سالم علي"),
                              QString::fromLatin1(docno), QString(), QStringLiteral("148"), QStringLiteral("000017"),
                              QStringLiteral("NW"), QStringLiteral("LYD"), money::Rate::one(), a(amount), usn, 7);
    }

    // The cash invoice as the cashier file's cash button opens it.
    static TGLproforma* openCash(const char* total)
    {
        auto* f = new TGLproforma;
        GLproforma = f;
        f->EE1->setText(QStringLiteral("12"));
        f->EE2->setText(QStringLiteral("شركة النخيل"));
        f->EE0->setText(QStringLiteral("1201012"));
        f->EE4->setText(QString::fromLatin1(total));
        f->Edit9->setText(QString::fromLatin1(total));
        f->Edit6->setText(QStringLiteral("LYD"));
        f->Genxcurr = QStringLiteral("LYD");
        f->Edit5->setText(QStringLiteral("سالم علي"));
        f->Moneytobepaid = a(total);
        f->EE5->setEditText(QStringLiteral("سداد قيمة تذكرة"));
        f->showEmbedded();
        return f;
    }
    static Tproforma_credit* openCredit(const char* total)
    {
        auto* f = new Tproforma_credit;
        proforma_credit = f;
        f->EE1->setText(QStringLiteral("12"));
        f->EE2->setText(QStringLiteral("شركة النخيل"));
        f->EE0->setText(QStringLiteral("1201012"));
        f->Edit3->setText(QStringLiteral("LYD"));
        f->Genxcurr = QStringLiteral("LYD");
        f->Edit11->setText(QString::fromLatin1(total));
        f->Edit10->setText(QString::fromLatin1(total));
        f->showEmbedded();
        return f;
    }
    // Two refunds of customer 12 chosen by the refunds account (its keys
    // are the ledger's), paid through the paid refund form as the refunds
    // account opens it.
    static TGLpurchasecash* openRefund()
    {
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, Docno, Credit, Status, srvcode, usn) VALUES "
                            "(71, 12, '1201012', '1111111111', 90, 'RF', 1, 401), "
                            "(72, 12, '1201012', '2222222222', 50, 'RF', 1, 402)"));
        for (const auto& [sn, doc, amount, usn] : {std::tuple{71, "1111111111", "90", 401},
                                                   std::tuple{72, "2222222222", "50", 402}})
            core::AddTempurProforma(MF->context(), QDateTime(QDate(2025, 3, 9), QTime(9, 0)), 1, 0, 12,
                                    QStringLiteral("شركة النخيل"), QString::fromLatin1(doc), a(amount),
                                    QStringLiteral("AH"), QStringLiteral("ترجيع تذكرة"), QStringLiteral("سالم علي"),
                                    QString::fromLatin1(doc), 0, QStringLiteral("LYD"), money::Rate::one(), a(amount), sn,
                                    QStringLiteral("148"), QString::number(usn));
        auto* f = new TGLpurchasecash;
        GLpurchasecash = f;
        f->WhoCallme = 1;
        f->EE1->setText(QStringLiteral("12"));
        f->EE2->setText(QStringLiteral("شركة النخيل"));
        f->EE0->setText(QStringLiteral("1201012"));
        f->EE4->setText(QStringLiteral("140.000"));
        f->Edit9->setText(QStringLiteral("140.000"));
        f->Genxcurr = QStringLiteral("LYD");
        f->Moneytobepaid = a("140");
        f->Edit5->setText(QStringLiteral("سالم علي"));
        f->showEmbedded();
        return f;
    }
};

TEST_F(CashCreditFormTest, ACashSalePrintsItsReceiptAndTellsTheOpener)
{
    // The month's entries so far end at 44; the settlements at 11.
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, AccNo, madeen, daeen) VALUES (44, '03', '2025', "
                        "'110101', 0, 0)"));
    exec(QStringLiteral("INSERT INTO compromisn (sn) VALUES (11)"));
    choose(201, "1111111111", "300");
    choose(202, "2222222222", "200");
    TGLproforma* f = openCash("500.000");
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(1, QStringLiteral("amount")), "200.000");
    EXPECT_EQ(f->Edit4->text(), "000001");
    // The receiving boxes list the company's cash accounts of the deepest level.
    ASSERT_EQ(f->EE6->count(), 1);
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (7, 1, 'LYD', '%1', 4)")
             .arg(cashBox()));
    f->EE6->setCurrentIndex(0);
    f->EE6Exit();
    EXPECT_EQ(f->EE7->currentText(), "خزينة المبيعات");
    EXPECT_EQ(f->L1->text(), "000008");
    f->cbb2->setCurrentIndex(0);
    int refreshed = 0;
    f->OnSaved = [&refreshed] { ++refreshed; };

    vrep::OutputRecorder printed;
    boxes->answer(vui::mrNo);  // no invoice print
    boxes->answer(vui::mrOk);
    f->B1->click();
    ASSERT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"),
                                           QStringLiteral("تمت عملية تسجيل الإيصال المالي")}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT invno, paid, paidamount, receiptno FROM invoices")),
              QStringList{"1|1|500.0000|000008"});
    // The sale's audit row is written with the sale, before the print's own.
    EXPECT_EQ(auditRows().mid(4), (QStringList{"استلام نقدية|000008|500.000|12|1", "طباعة ايصال قبض|000008||0|0"}));

    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("ايصال قبض"))), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("مايعادل"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("رقمالقيد")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("45/03"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("رقمالتسوية")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("000012")));
    // The statement with the invoice's number, on both copies.
    EXPECT_EQ(text.count(QStringLiteral("سدادقيمةتذكرة000001-")), 2) << text.toStdString();
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("نقداً"))), 2);
}

TEST_F(CashCreditFormTest, TheInvoicePrintedOnRequestListsTheSoldServices)
{
    choose(201, "1111111111", "300");
    choose(202, "2222222222", "200");
    TGLproforma* f = openCash("500.000");
    f->EE6->setEditText(QStringLiteral("110101"));
    f->EE7->setEditText(QStringLiteral("الخزينة الرئيسية"));
    f->cbb2->setCurrentIndex(0);
    vrep::OutputRecorder printed;
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B1->click();
    ASSERT_EQ(printed.outputs().size(), 2);
    const QString invoice = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(invoice.contains(vtest::withoutSpaces(QStringLiteral("فاتورة نهائية")))) << invoice.toStdString();
    EXPECT_TRUE(invoice.contains(QStringLiteral("000001/1"))) << invoice.toStdString();
    EXPECT_TRUE(invoice.contains(QStringLiteral("1111111111")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("500.000")));
    EXPECT_TRUE(invoice.contains(vtest::withoutSpaces(QStringLiteral("مبلغ مدفوع بايصال قبص رقم"))))
        << invoice.toStdString();
    EXPECT_EQ(invoice.count(QStringLiteral("500.000")), 2);  // the total and the paid amount
}

TEST_F(CashCreditFormTest, TheCreditFormTotalsItsPercentageAndPrintsAReturnsInvoice)
{
    choose(201, "1111111111", "600");
    choose(202, "2222222222", "400");
    Tproforma_credit* f = openCredit("1,000.000");
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("fulldoc")), "148-1111111111");
    f->Edit6->setText(QStringLiteral("10"));
    ASSERT_TRUE(f->Totals());
    EXPECT_EQ(f->Edit7->text(), "100.000");
    EXPECT_EQ(f->Edit10->text(), "1100.000");
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT amount, sprcn, paid FROM invoices")), QStringList{"1100.0000|10.0000|0"});
    EXPECT_TRUE(proforma_credit.isNull() || !proforma_credit->isVisible());

    // Refunds of those services (services of their own): a returns
    // invoice, printed with its own sentence.
    exec(QStringLiteral("DELETE FROM temproforma01"));
    choose(211, "1111111111", "-50");
    choose(212, "2222222222", "-30");
    deleteForms(proforma_credit);
    f = openCredit("-80.000");
    vrep::OutputRecorder printed;
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, description FROM invmovement WHERE Credit <> 0")),
              QStringList{"80.0000|فاتورة مرتجعات آجلة"});
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("نفيدكم بأنه تم اضافة قيمة لحسابكم وفق البيانات التالية"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("148-2222222222")));
}

TEST_F(CashCreditFormTest, APaidRefundPrintsItsPaymentVoucher)
{
    TGLpurchasecash* f = openRefund();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("sn")), "71");
    f->RG2Exit();
    f->EE6->setCurrentIndex(f->EE6->findText(cashBox()));
    EXPECT_EQ(f->EE88->currentText(), cashBox());
    f->EE6Exit();
    EXPECT_EQ(f->L1->text(), "000001");
    f->cbb2->setCurrentIndex(0);

    vrep::OutputRecorder printed;
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B1->click();
    ASSERT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"),
                                           QStringLiteral("تمت عملية تسجيل صرف الإيصال المالي")}));
    // The returns invoice is previewed, the voucher printed.
    ASSERT_EQ(printed.outputs().size(), 2);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Preview);
    const QString invoice = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(invoice.contains(vtest::withoutSpaces(
        QStringLiteral("نفيدكم بأنه قد تم صرف قيمة الخدمات المبينة أدناه لاصدارتنا منكم"))))
        << invoice.toStdString();
    EXPECT_TRUE(invoice.contains(QStringLiteral("140.000")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("1111111111")));
    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, docno, status, amount FROM paidout")),
              QStringList{"1|000001|CLN|140.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2 FROM traceop ORDER BY sn")),
              (QStringList{"صرف نقدية|000001||0", "طباعة ايصال دفع|000001||0"}));
    EXPECT_EQ(printed.outputs()[1].kind, vrep::Output::Print);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[1].pdfPath));
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("ايصال دفع"))), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("نسخةالمكتب")), 1);
    // Its equivalent's line on both copies (empty in the local currency).
    EXPECT_EQ(text.count(QStringLiteral("مايعادل")), 2) << text.toStdString();
}

// Amounts pasted into the cash sale: refused, with nothing written, unless
// the text reads as the same positive amount.
TEST_F(CashCreditFormTest, ACashSaleTakesOnlyAnAmountThatReadsAsTheSamePositiveAmount)
{
    choose(201, "1111111111", "123");
    // The sale is of 123: the texts that read as another amount are left
    // out; the one that saves comes last.
    QList<vtest::PastedAmount> cases;
    for (const vtest::PastedAmount& c : vtest::kPastedAmounts)
        if (!c.saved)
            cases.append(c);
    cases.append(vtest::kPastedAmounts[0]);  // "١٢٣"
    for (const vtest::PastedAmount& c : cases) {
        SCOPED_TRACE(c.text);
        TGLproforma* f = openCash("123");
        f->EE4->setText(QString::fromUtf8(c.text));
        f->EE6->setEditText(cashBox());
        f->EE7->setEditText(QStringLiteral("خزينة المبيعات"));
        f->cbb2->setCurrentIndex(0);
        vrep::OutputRecorder printed;
        boxes->clear();
        if (c.saved)
            boxes->answer(vui::mrNo);  // no invoice print
        f->B1->click();
        if (c.saved) {
            EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"),
                                                   QStringLiteral("تمت عملية تسجيل الإيصال المالي")}));
            EXPECT_EQ(rows(QStringLiteral("SELECT paidamount FROM invoices")), QStringList{"123.0000"});
        } else {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد المبلغ المدفوع")});
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 0);
            EXPECT_TRUE(f->B1->isEnabled());
        }
        deleteForms(GLproforma);
    }
}

// A cash sale whose receipt voucher the printer fails to print is saved,
// confirmed, and stays on the form, its print button enabled; it closes
// once the voucher prints.
TEST_F(CashCreditFormTest, ACashSaleWhosePrinterFailsStaysOpenUntilItPrints)
{
    choose(201, "1111111111", "300");
    TGLproforma* f = openCash("300.000");
    f->EE6->setEditText(cashBox());
    f->EE7->setEditText(QStringLiteral("خزينة المبيعات"));
    f->cbb2->setCurrentIndex(0);
    int refreshed = 0;
    f->OnSaved = [&refreshed] { ++refreshed; };
    boxes->answer(vui::mrNo);
    {
        vrep::OutputRecorder failing;
        failing.failingPrinter();
        f->B1->click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"),
                                           QStringLiteral("تعذرت الطباعة على الطابعة Recorder"),
                                           QStringLiteral("تمت عملية تسجيل الإيصال المالي")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 1);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->B1->isEnabled());
    EXPECT_TRUE(f->B3->isEnabled());
    EXPECT_EQ(refreshed, 1);

    boxes->clear();
    vrep::OutputRecorder printed;
    f->B3->click();
    EXPECT_EQ(printed.outputs().size(), 1);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 1);
}

// Without a printer, the voucher a sale prints by itself is told of once a
// run; the invoice the clerk asked for ("yes") is shown to be printed or
// saved, every time, also after that notice; every sale is confirmed, and
// its form is done with (closed, the cashier file told), as after a print.
TEST_F(CashCreditFormTest, WithoutAPrinterTheInvoiceAskedForIsShownEveryTime)
{
    vrep::OutputRecorder printed;
    printed.withoutPrinter();
    vrep::resetNoPrinterNotice();
    const char* sales[][2] = {{"1111111111", "300"}, {"1111111112", "180"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        choose(201 + i, sales[i][0], sales[i][1]);
        TGLproforma* f = openCash(sales[i][1]);
        f->EE6->setEditText(cashBox());
        f->EE7->setEditText(QStringLiteral("خزينة المبيعات"));
        f->cbb2->setCurrentIndex(0);
        int refreshed = 0;
        f->OnSaved = [&refreshed] { ++refreshed; };
        const QPointer<TGLproforma> held(f);
        boxes->clear();
        boxes->answer(vui::mrYes);
        f->B1->click();
        EXPECT_EQ(refreshed, 1);
        EXPECT_TRUE(vtest::freed(held));
        QStringList told{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها")};
        if (i == 0)
            told << vrep::noPrinterText();
        told << QStringLiteral("تمت عملية تسجيل الإيصال المالي");
        EXPECT_EQ(boxes->texts(), told);
        ASSERT_EQ(printed.outputs().size(), i + 1);
        EXPECT_EQ(printed.outputs()[i].kind, vrep::Output::Preview);
        deleteForms(GLproforma);
    }
}

// A paid refund whose voucher the printer fails to print is saved,
// confirmed, and stays on the form with its print button; it closes once
// the voucher prints.
TEST_F(CashCreditFormTest, APaidRefundWhosePrinterFailsStaysOpenUntilItPrints)
{
    TGLpurchasecash* f = openRefund();
    f->RG2Exit();
    f->EE6->setCurrentIndex(f->EE6->findText(cashBox()));
    f->EE6Exit();
    f->cbb2->setCurrentIndex(0);
    boxes->answer(vui::mrNo);  // no invoice preview
    {
        vrep::OutputRecorder failing;
        failing.failingPrinter();
        f->B1->click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"),
                                           QStringLiteral("تعذرت الطباعة على الطابعة Recorder"),
                                           QStringLiteral("تمت عملية تسجيل صرف الإيصال المالي")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 1);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->B1->isEnabled());
    EXPECT_TRUE(f->B3->isVisibleTo(f));

    boxes->clear();
    vrep::OutputRecorder printed;
    f->B3->click();
    EXPECT_EQ(printed.outputs().size(), 1);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 1);
}

// Without a printer a paid refund is saved, confirmed and done with: the
// form closes as after a print, the voucher to be printed from its reprint.
TEST_F(CashCreditFormTest, APaidRefundWithoutAPrinterIsDoneWithAtOnce)
{
    TGLpurchasecash* f = openRefund();
    f->RG2Exit();
    f->EE6->setCurrentIndex(f->EE6->findText(cashBox()));
    f->EE6Exit();
    f->cbb2->setCurrentIndex(0);
    const QPointer<TGLpurchasecash> held(f);
    // The opener (the cashier file) is told to show its lines paid.
    int refreshed = 0;
    f->OnSaved = [&refreshed] { ++refreshed; };
    boxes->answer(vui::mrNo);  // no invoice preview
    vrep::OutputRecorder printed;
    printed.withoutPrinter();
    vrep::resetNoPrinterNotice();
    f->B1->click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"),
                                           vrep::noPrinterText(),
                                           QStringLiteral("تمت عملية تسجيل صرف الإيصال المالي")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(vtest::freed(held));
    EXPECT_TRUE(printed.outputs().isEmpty());
}

} // namespace
