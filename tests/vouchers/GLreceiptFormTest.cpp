// The receipt form over real databases: the boxes it lists, the currency and
// equivalent arithmetic, a save through the form showing the number it was
// saved under, and the printed voucher (two copies on one sheet, the amount
// in words, its audit row).
#include "vouchers/GLreceipt.h"
#include "vouchers/core/VoucherChanges.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "support/FormTesting.h"
#include "support/PastedAmounts.h"
#include "support/PdfText.h"
#include "support/VoucherPrintChecks.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeZone>
#include <QToolButton>

namespace {

class GLreceiptFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rcf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('5', 'الليبية', '211011005')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('112011001', 'مصرف الجمهورية', 6, 'USD'), "
                            "('113011001', 'شركة النخيل', 6, 'LYD'), ('211011005', 'الليبية', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('LYD', 'USD', 0.2)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // Today at ten: the server's clock runs two hours ahead of the
        // workstation's UTC one, and late in the evening it would already be
        // tomorrow on the server, past the due date the form proposes.
        vclock::setOverride(QDateTime(QDateTime::currentDateTimeUtc().date(), QTime(10, 0), QTimeZone::utc()));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(GLReceipt);
        FormTest::TearDown();
        vclock::clearOverride();
    }

    static TGLreceipt* form() { return open(GLReceipt); }

    // Chooses the LYD box and leaves its boxes as the operator would.
    static void chooseBox(TGLreceipt* f, const char* box)
    {
        f->EE6->setCurrentIndex(f->EE6->findText(QLatin1String(box)));
        f->EE6Exit();
    }
    // A vendor's receipt into the LYD box, in cash, ready to save but for
    // its amount, which is pasted as `amount` and left.
    static void fill(TGLreceipt* f, const QString& amount)
    {
        f->RB2->click();
        chooseBox(f, "111011001");
        f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("5")));
        f->Edit5->setText(QStringLiteral("سالم"));
        f->EE4->setText(amount);
        f->EE4Exit();
        f->cbb2->setCurrentIndex(0);
    }
};

// Each empty box in turn, the earlier ones filled: its message, its focus,
// nothing printed and no audit row.
TEST_F(GLreceiptFormTest, ThePrintChecksItsBoxesBeforeItPrints)
{
    TGLreceipt* f = form();
    f->RB1->click();
    chooseBox(f, "111011001");
    vrep::OutputRecorder printed;
    vtest::expectPrintChecks(f, *boxes, QStringLiteral("12"));
    EXPECT_TRUE(printed.outputs().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"0"});
}

TEST_F(GLreceiptFormTest, LeavingTheAccountCurrencyFetchesTheRateAndTheEquivalentAtItsDecimals)
{
    TGLreceipt* f = form();
    EXPECT_EQ(f->EE6->count(), 2);  // every cash and bank account while no right is given
    chooseBox(f, "111011001");
    EXPECT_EQ(f->xe8->currentText(), "LYD");  // the account currency starts as the box's
    f->EE4->setText(QStringLiteral("100"));
    f->EE4Exit();
    f->xe8->setCurrentIndex(f->xe8->findText(QStringLiteral("USD")));
    f->xe8Exit();
    EXPECT_EQ(f->Edit8->text(), "0.200000");
    EXPECT_EQ(f->Edit9->text(), "20.00");
    EXPECT_FALSE(f->Edit1->text().isEmpty());
    // Typing the equivalent fixes the rate.
    f->Edit9->setText(QStringLiteral("150"));
    f->Edit9Exit();
    EXPECT_EQ(f->Edit8->text(), "1.500000");
    EXPECT_EQ(f->Edit9->text(), "150.00");
}

TEST_F(GLreceiptFormTest, ASaveShowsTheSavedNumberAndPrintsTwoCopiesWithTheAmountInWords)
{
    TGLreceipt* f = form();
    f->RB2->click();
    chooseBox(f, "111011001");
    f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("5")));
    f->Edit5->setText(QStringLiteral("سالم"));
    f->EE4->setText(QStringLiteral("500"));
    f->EE4Exit();
    f->cbb2->setCurrentIndex(0);
    // Another workstation saved a receipt into the box after the form
    // proposed its number: the save takes the next one all the same.
    EXPECT_EQ(f->L1->text(), "000001");
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (1, 1, 'LYD', "
                        "'111011001', 4)"));
    vrep::OutputRecorder printed;
    boxes->answer(vui::mrOk);
    f->B1->click();
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
    EXPECT_EQ(rows(QStringLiteral("SELECT receiptno, docno, servcode, xmoney FROM receipt WHERE docno = 'Vendor'")),
              QStringList{"2|Vendor|16|500.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
              (QStringList{"استلام نقدية|000002 |5|500.000|1", "طباعة ايصال قبض|000002|الليبية|500.000|1"}));

    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Print);
    EXPECT_EQ(printed.outputs()[0].pageCount, 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("ايصال قبض"))), 2) << text.toStdString();
    // The amount and its equivalent in words, on each copy.
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("خمسمائة دينار لا غير"))), 4) << text.toStdString();
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("نسخة المكتب"))), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("000002")));

    // Ready for the next voucher: the box stays, the number is the next one.
    EXPECT_EQ(f->EE6->currentText(), "111011001");
    EXPECT_EQ(f->L1->text(), "000003");
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_TRUE(f->EE4->text().isEmpty());
}

TEST_F(GLreceiptFormTest, ARefusalNamesItsMessageAndKeepsWhatWasTyped)
{
    TGLreceipt* f = form();
    f->RB1->click();
    chooseBox(f, "111011001");
    f->EE4->setText(QStringLiteral("75"));
    boxes->answer(vui::mrOk);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد جهة الدفع")});
    EXPECT_EQ(f->EE4->text(), "75");
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 0);
}

TEST_F(GLreceiptFormTest, TheCustomerListLeavesOutTheCashCustomer)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                        "('998899', 'نقدي', '113011998', 0)"));
    TGLreceipt* f = form();
    f->RB1->click();
    exec(QStringLiteral("DELETE FROM agencies WHERE agencyid = '998899'"));
    QStringList codes;
    for (int i = 0; i < f->EE1->count(); ++i)
        codes << f->EE1->itemText(i);
    EXPECT_EQ(codes, QStringList{"12"});
    EXPECT_FALSE(f->SpeedButton2->isEnabled());
}

// The account currency set to another and back to the box's by Enter from
// the box name, which passes the currency box by: the rate fetched for the
// other currency does not stay behind to be saved.
TEST_F(GLreceiptFormTest, BackToTheBoxCurrencyTheRateIsOneAndTheEquivalentTheAmount)
{
    TGLreceipt* f = form();
    fill(f, QStringLiteral("100"));
    f->xe8->setCurrentIndex(f->xe8->findText(QStringLiteral("USD")));
    f->xe8Exit();
    ASSERT_EQ(f->Edit8->text(), "0.200000");
    ASSERT_EQ(f->Edit9->text(), "20.00");
    f->EE7->setCurrentIndex(f->EE7->findText(QStringLiteral("الخزينة الرئيسية")));
    f->EE7Exit();
    EXPECT_EQ(f->xe8->currentText(), "LYD");
    EXPECT_EQ(f->Edit8->text(), "1.000000");
    EXPECT_EQ(f->Edit9->text(), "100.000");
    vrep::OutputRecorder printed;
    f->B1->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, xrate, amount, toxcurr FROM receipt")),
              QStringList{"100.0000|1.000000|100.0000|LYD"});
}

// Amounts typed or pasted: saved only where the text reads as the same
// positive amount; anything else is refused with the amount's message and
// nothing is written.
TEST_F(GLreceiptFormTest, APastedAmountIsSavedOnlyWhenItReadsAsAPositiveAmount)
{
    for (const vtest::PastedAmount& c : vtest::kPastedAmounts) {
        SCOPED_TRACE(c.text);
        exec(QStringLiteral("DELETE FROM receipt"));
        exec(QStringLiteral("DELETE FROM details"));
        TGLreceipt* f = form();
        fill(f, QString::fromUtf8(c.text));
        vrep::OutputRecorder printed;
        boxes->clear();
        f->B1->click();
        if (c.saved) {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
            EXPECT_EQ(rows(QStringLiteral("SELECT xmoney FROM receipt")), QStringList{QString::fromLatin1(c.saved)});
        } else {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد المبلغ المدفوع")});
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details")), 0);
            EXPECT_TRUE(f->B1->isEnabled());
        }
        deleteForms(GLReceipt);
    }
}

// A voucher that saved but that the printer failed to print is confirmed
// and stays on the form with its print button; the next voucher comes once
// it prints.
TEST_F(GLreceiptFormTest, AVoucherWhosePrinterFailsStaysOnTheFormUntilItPrints)
{
    TGLreceipt* f = form();
    fill(f, QStringLiteral("500"));
    {
        vrep::OutputRecorder failing;
        failing.failingPrinter();
        f->B1->click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تعذرت الطباعة على الطابعة Recorder"),
                                           QStringLiteral("تمت عملية تسجيل الإيصال المالي")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 1);
    EXPECT_EQ(f->EE4->text(), "500.000");
    EXPECT_EQ(f->L1->text(), "000001");
    EXPECT_FALSE(f->B1->isEnabled());  // saved: not to be saved twice
    EXPECT_TRUE(f->B3->isVisibleTo(f));
    EXPECT_TRUE(f->B3->isEnabled());

    boxes->clear();
    vrep::OutputRecorder printed;
    f->B3->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    // Confirmed once, at the save.
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    // Both copies say when they were printed.
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"))), 2) << text.toStdString();
    EXPECT_TRUE(f->EE4->text().isEmpty());
    EXPECT_FALSE(f->B3->isVisibleTo(f));
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 1);
}

// A database error during the save is told in Arabic (the server's text
// goes to the log only); the form keeps what was typed and may save again.
TEST_F(GLreceiptFormTest, ADatabaseErrorIsShownInArabicAndTheFormMaySaveAgain)
{
    TGLreceipt* f = form();
    fill(f, QStringLiteral("75"));
    QStringList logged;
    vui::setErrorLogger([&logged](const QString& line) { logged << line; });
    {
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("details"))
                throw vdb::DbError(1406, QStringLiteral("22001"),
                                   QStringLiteral("Data too long for column 'moredesc' at row 1"));
        });
        f->B1->click();
    }
    vui::setErrorLogger({});
    // The server's text is in the log, for whoever looks into it.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Data too long for column 'moredesc'"))) << logged[0].toStdString();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1406)")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 0);
    EXPECT_EQ(f->EE4->text(), "75.000");
    EXPECT_EQ(f->Edit5->text(), "سالم");
    EXPECT_TRUE(f->B1->isEnabled());

    boxes->clear();
    vrep::OutputRecorder printed;
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 1);
}

// The payer and statement boxes take what their columns keep, and a voucher
// that fills them is saved with both whole.
TEST_F(GLreceiptFormTest, APayerAndStatementThatFitTheirBoxesAreSavedWhole)
{
    TGLreceipt* f = form();
    fill(f, QStringLiteral("10"));
    const QString payer(200, QChar(u'ب')), statement(300, QChar(u'ق'));
    f->Edit5->setText(payer);
    f->EE5->setEditText(statement);
    EXPECT_EQ(f->Edit5->text().size(), 150);
    EXPECT_EQ(f->EE5->currentText().size(), 255);
    EXPECT_EQ(f->EE8->lineEdit()->maxLength(), 150);
    vrep::OutputRecorder printed;
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
    EXPECT_EQ(rows(QStringLiteral("SELECT CHAR_LENGTH(name), CHAR_LENGTH(description) FROM receipt")),
              QStringList{"150|255"});
}

// The print's checks end the print alone: the save's confirmation follows.
TEST_F(GLreceiptFormTest, APrintStoppedByItsChecksStillConfirmsTheSave)
{
    TGLreceipt* f = form();
    fill(f, QStringLiteral("500"));
    vtest::expectSavedThoughItsPrintIsStopped(f, *boxes, [] { return count(QStringLiteral("SELECT COUNT(*) FROM receipt")); });
}

// The box list follows the rule the save checks: a box the operator may
// view and pay from but take no receipt into is offered by the payment form
// alone, and the other way round.
TEST_F(GLreceiptFormTest, ABoxTheOperatorMayNotSaveOnIsNotOffered)
{
    const QString op = vouchers::changes::operatorNo(MF->context());
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('%1', '111011001', 1, 0, 1), ('%1', '112011001', 1, 1, 0)")
             .arg(op));
    TGLreceipt* f = form();
    ASSERT_EQ(f->EE6->count(), 1);
    EXPECT_EQ(f->EE6->itemText(0), "112011001");
}

// Without a printer every saved receipt is confirmed (the missing printer
// told once a run) and the form is ready for the next at once: receipts
// one after the other on the same form, each under its own number.
TEST_F(GLreceiptFormTest, WithoutAPrinterReceiptsAreSavedOneAfterTheOtherOnTheSameForm)
{
    vrep::OutputRecorder printed;
    printed.withoutPrinter();
    vrep::resetNoPrinterNotice();
    TGLreceipt* f = form();
    const char* amounts[] = {"500", "70", "12"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        fill(f, QLatin1String(amounts[i]));
        boxes->clear();
        f->B1->click();
        QStringList told;
        if (i == 0)
            told << vrep::noPrinterText();
        told << QStringLiteral("تمت عملية تسجيل الإيصال المالي");
        EXPECT_EQ(boxes->texts(), told);
        EXPECT_TRUE(f->B1->isEnabled());
        EXPECT_FALSE(f->B3->isVisibleTo(f));
        EXPECT_TRUE(f->EE4->text().isEmpty());
        EXPECT_EQ(f->L1->text(), core::sixDigits(i + 2));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT receiptno, xmoney FROM receipt ORDER BY receiptno")),
              (QStringList{"1|500.0000", "2|70.0000", "3|12.0000"}));
    EXPECT_TRUE(printed.outputs().isEmpty());
}

// Every save says it saved, the second as the first, whether the voucher
// printed or not: a clerk told nothing would enter it again.
TEST_F(GLreceiptFormTest, EverySaveIsConfirmedWithOrWithoutAPrinter)
{
    const QString saved = QStringLiteral("تمت عملية تسجيل الإيصال المالي");
    for (const bool printer : {true, false}) {
        SCOPED_TRACE(printer ? "printer" : "no printer");
        vrep::OutputRecorder printed;
        if (!printer)
            printed.withoutPrinter();
        vrep::resetNoPrinterNotice();
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            TGLreceipt* f = form();
            fill(f, QStringLiteral("100"));
            boxes->clear();
            f->B1->click();
            EXPECT_EQ(boxes->texts().count(saved), 1) << boxes->texts().join('|').toStdString();
            deleteForms(GLReceipt);
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt")), 4);
}

} // namespace
