// The payment form over real databases: the payees it lists, the box and
// account currencies with the rate and equivalent, the number refresh, the
// chart pickers that fill its boxes, a save through the form with its
// printed voucher (two copies on one sheet, its audit rows) and the reset
// for the next voucher, and the print's checks: its five messages, and no
// print of a voucher the books do not hold.
#include "vouchers/GLPaidoutCA.h"
#include "vouchers/core/VoucherChanges.h"

#include "ledger/AccountPick.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "shell/core/Numbers.h"
#include "shell/MF.h"
#include "shell/core/FaultHook.h"
#include "support/FormTesting.h"
#include "support/VoucherPrintChecks.h"
#include "support/PastedAmounts.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

namespace {

class GLPaidoutCAFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pyf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient, comp_status) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0, 0), ('998899', 'نقدي', '113011998', 0, 0), "
                            "('778877', 'مرتجعات', '113011778', 0, 0), ('14', 'شركة مغلقة', '113011014', 0, 1)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, inactive) VALUES "
                            "('5', 'الليبية', '211011005', 0), ('6', 'الافريقية', '211011006', 1)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('112011001', 'مصرف الجمهورية', 6, 'USD'), "
                            "('113011001', 'شركة النخيل', 6, 'LYD'), ('211011005', 'الليبية', 6, 'LYD'), "
                            "('311011001', 'مصروفات', 6, 'LYD')"));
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
        MF->CanModifyxRate = false;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(GLPaidoutCA);
        FormTest::TearDown();
    }

    static TGLPaidoutCA* form() { return open(GLPaidoutCA); }

    static void chooseBox(TGLPaidoutCA* f, const char* box)
    {
        f->EE6->setCurrentIndex(f->EE6->findText(QLatin1String(box)));
        f->EE6Exit();
    }
    // A vendor's payment from the LYD box, in cash, ready to save but for
    // its amount, which is pasted as `amount` and left.
    static void fill(TGLPaidoutCA* f, const QString& amount)
    {
        f->RB2->click();
        chooseBox(f, "111011001");
        f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("5")));
        f->Edit5->setText(QStringLiteral("سالم"));
        f->EE4->setText(amount);
        f->EE4Exit();
        f->cbb2->setCurrentIndex(0);
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_F(GLPaidoutCAFormTest, ThePayeeListsLeaveOutTheReservedClosedAndInactiveParties)
{
    TGLPaidoutCA* f = form();
    f->RB1->click();
    EXPECT_EQ(items(f->EE1), QStringList{"12"});
    EXPECT_FALSE(f->SpeedButton2->isEnabled());
    f->RB2->click();
    EXPECT_EQ(items(f->EE2), QStringList{"الليبية"});
    EXPECT_EQ(items(f->EE0), QStringList{"211011005"});
    f->RB3->click();
    EXPECT_TRUE(f->SpeedButton2->isEnabled());
    EXPECT_TRUE(items(f->EE0).contains(QStringLiteral("311011001")));
}

TEST_F(GLPaidoutCAFormTest, TheBoxSetsTheAccountCurrencyAndTheRateFollowsBothWays)
{
    MF->CanModifyxRate = true;
    TGLPaidoutCA* f = form();
    EXPECT_EQ(f->EE6->count(), 2);
    chooseBox(f, "111011001");
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    EXPECT_EQ(f->XE5->currentText(), "LYD");
    EXPECT_EQ(f->XE71->text(), "دينار");
    f->EE4->setText(QStringLiteral("100"));
    f->EE4Exit();
    EXPECT_EQ(f->EE4->text(), "100.000");
    EXPECT_EQ(f->Edit9->text(), "100.000");
    EXPECT_FALSE(f->Edit2->text().isEmpty());

    f->XE5->setCurrentIndex(f->XE5->findText(QStringLiteral("USD")));
    f->XE5Exit();
    EXPECT_EQ(f->Edit8->text(), "0.200000");
    EXPECT_EQ(f->Edit9->text(), "20.00");
    // A rate typed by hand gives the equivalent at once: the voucher keeps
    // the amount of the rate it shows.
    f->Edit8->setText(QStringLiteral("0.25"));
    f->Edit8Exit();
    EXPECT_EQ(f->Edit8->text(), "0.250000");
    EXPECT_EQ(f->Edit9->text(), "25.00");
    // Typing the equivalent fixes the rate.
    f->Edit9->setText(QStringLiteral("30"));
    f->Edit9Exit();
    EXPECT_EQ(f->Edit8->text(), "0.300000");

    // Without the right to change rates both stay read-only.
    MF->CanModifyxRate = false;
    deleteForms(GLPaidoutCA);
    f = form();
    EXPECT_TRUE(f->Edit8->isReadOnly());
    EXPECT_TRUE(f->Edit9->isReadOnly());
}

TEST_F(GLPaidoutCAFormTest, TheNumberRefreshOnlyProposesTheNextNumber)
{
    TGLPaidoutCA* f = form();
    boxes->answer(vui::mrOk);
    f->SpeedButton1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب اختيار نوع العملة اولا")});

    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                        "(8, 1, 'LYD', '111011001', 'NW'), (20, 2, 'LYD', '111011001', 'NW')"));
    chooseBox(f, "111011001");
    f->L1->clear();
    f->SpeedButton1->click();
    EXPECT_EQ(f->L1->text(), "000009");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 2);
}

TEST_F(GLPaidoutCAFormTest, TheChartPickersFillTheBoxAndThePayee)
{
    TGLPaidoutCA* f = form();
    f->RB3->click();
    using accountpick::ChartView;
    ASSERT_TRUE(accountpick::deliver(*accountpick::chartTarget(6, ChartView::Tree),
                                     {QStringLiteral("112011001"), QStringLiteral("مصرف الجمهورية"), QStringLiteral("USD")}));
    EXPECT_EQ(f->EE6->currentText(), "112011001");
    EXPECT_EQ(f->EE7->currentText(), "مصرف الجمهورية");
    EXPECT_EQ(f->cbbxcurr->currentText(), "USD");
    ASSERT_TRUE(accountpick::deliver(*accountpick::chartTarget(4, ChartView::List),
                                     {QStringLiteral("311011001"), QStringLiteral("مصروفات"), QString()}));
    EXPECT_EQ(f->EE1->currentText(), "311011001");
    EXPECT_EQ(f->EE0->currentText(), "311011001");
    EXPECT_EQ(f->EE2->currentText(), "مصروفات");
}

TEST_F(GLPaidoutCAFormTest, ASaveShowsTheSavedNumberPrintsTwoCopiesAndClearsForTheNext)
{
    TGLPaidoutCA* f = form();
    f->RB1->click();
    chooseBox(f, "111011001");
    f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("12")));
    f->Edit5->setText(QStringLiteral("سالم"));
    f->EE4->setText(QStringLiteral("500"));
    f->EE4Exit();
    f->cbb2->setCurrentIndex(0);
    EXPECT_EQ(f->L1->text(), "000001");
    // Another workstation paid from the box after the form proposed its
    // number: the save takes the next one all the same.
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                        "(1, 1, 'LYD', '111011001', 'NW')"));
    vrep::OutputRecorder printed;
    boxes->answer(vui::mrOk);
    f->B1->click();
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, status, xmoney, amount, toacc FROM paidout WHERE seqsn IS NOT NULL")),
              QStringList{"2|CLN|500.0000|500.0000|12"});
    EXPECT_EQ(auditRows(), (QStringList{"ايصال دفع|000002|لعميل 12|111011001|1",
                                        "ايصال دفع|000002|شركة النخيل|111011001|1",
                                        "طباعة ايصال دفع|000002|12|111011001|1"}));

    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Print);
    EXPECT_EQ(printed.outputs()[0].pageCount, 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("ايصال صرف"))), 2) << text.toStdString();
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("خمسمائة دينار لا غير"))), 4) << text.toStdString();
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("صرف من"))), 1);
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("المستلم"))), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("000002")));

    // Ready for the next voucher: the box, the kind and the statement stay.
    EXPECT_EQ(f->EE6->currentText(), "111011001");
    EXPECT_TRUE(f->RB1->isChecked());
    EXPECT_EQ(f->L1->text(), "000003");
    EXPECT_EQ(f->Edit8->text(), "1.000000");
    EXPECT_TRUE(f->EE4->text().isEmpty());
    EXPECT_TRUE(f->EE1->currentText().isEmpty());
    EXPECT_EQ(f->PaymentIndex, -1);
    EXPECT_TRUE(f->B1->isEnabled());
}

TEST_F(GLPaidoutCAFormTest, ARefusalNamesItsMessageFocusesItsBoxAndKeepsWhatWasTyped)
{
    TGLPaidoutCA* f = form();
    f->RB2->click();
    chooseBox(f, "111011001");
    f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("5")));
    f->EE4->setText(QStringLiteral("75"));
    f->cbb2->setCurrentIndex(1);  // a cheque without its number
    boxes->answer(vui::mrOk);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد رقم الصك")});
    EXPECT_EQ(f->EE4->text(), "75");
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 0);
}

TEST_F(GLPaidoutCAFormTest, ThePrintChecksItsBoxesAndPrintsOnlyAVoucherTheBooksHold)
{
    TGLPaidoutCA* f = form();
    f->RB1->click();
    chooseBox(f, "111011001");
    vrep::OutputRecorder printed;
    // Each empty box in turn, the earlier ones filled: its message, its
    // focus, nothing printed and no audit row.
    vtest::expectPrintChecks(f, *boxes, QStringLiteral("12"));
    f->EE8->setEditText(QStringLiteral("مصرف الجمهورية"));
    // Every box filled, but no voucher of that number in the box: nothing.
    boxes->clear();
    f->xPaidoutNo = QStringLiteral("000007");
    f->zcurr = QStringLiteral("LYD");
    f->zcasa = QStringLiteral("111011001");
    f->B3Click();
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                        "(7, 1, 'LYD', '111011002', 'NW'), (7, 2, 'LYD', '111011001', 'NW'), (7, 1, 'USD', '111011001', 'NW')"));
    f->B3Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(printed.outputs().isEmpty());
    EXPECT_TRUE(auditRows().isEmpty());
    // The voucher in the books: printed, with its audit row.
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                        "(7, 1, 'LYD', '111011001', 'NW')"));
    f->L1->setText(f->xPaidoutNo);
    f->B3Click();
    EXPECT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(auditRows(), QStringList{"طباعة ايصال دفع|000007|12|111011001|0"});
}

// The account currency chosen from its list back to the box's, without
// leaving it: the rate fetched for the other currency does not stay.
TEST_F(GLPaidoutCAFormTest, BackToTheBoxCurrencyTheRateIsOneAndTheEquivalentTheAmount)
{
    TGLPaidoutCA* f = form();
    fill(f, QStringLiteral("100"));
    f->XE5->setCurrentIndex(f->XE5->findText(QStringLiteral("USD")));
    f->XE5Exit();
    ASSERT_EQ(f->Edit8->text(), "0.200000");
    ASSERT_EQ(f->Edit9->text(), "20.00");
    f->XE5->setCurrentIndex(f->XE5->findText(QStringLiteral("LYD")));
    EXPECT_EQ(f->Edit8->text(), "1.000000");
    EXPECT_EQ(f->Edit9->text(), "100.000");
    vrep::OutputRecorder printed;
    f->B1->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, xrate, amount, toxcurr FROM paidout")),
              QStringList{"100.0000|1.000000|100.0000|LYD"});
}

TEST_F(GLPaidoutCAFormTest, APastedAmountIsSavedOnlyWhenItReadsAsAPositiveAmount)
{
    for (const vtest::PastedAmount& c : vtest::kPastedAmounts) {
        SCOPED_TRACE(c.text);
        exec(QStringLiteral("DELETE FROM paidout"));
        exec(QStringLiteral("DELETE FROM details"));
        TGLPaidoutCA* f = form();
        fill(f, QString::fromUtf8(c.text));
        vrep::OutputRecorder printed;
        boxes->clear();
        f->B1->click();
        if (c.saved) {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
            EXPECT_EQ(rows(QStringLiteral("SELECT xmoney FROM paidout")), QStringList{QString::fromLatin1(c.saved)});
        } else {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد المبلغ المصروف")});
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details")), 0);
            EXPECT_TRUE(f->B1->isEnabled());
        }
        deleteForms(GLPaidoutCA);
    }
}

TEST_F(GLPaidoutCAFormTest, ADatabaseErrorIsShownInArabicAndTheFormMaySaveAgain)
{
    TGLPaidoutCA* f = form();
    fill(f, QStringLiteral("75"));
    {
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("vendorstatment"))
                throw vdb::DbError(1406, QStringLiteral("22001"),
                                   QStringLiteral("Data too long for column 'description' at row 1"));
        });
        f->B1->click();
    }
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1406)")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 0);
    EXPECT_EQ(f->EE4->text(), "75.000");
    EXPECT_TRUE(f->B1->isEnabled());
    boxes->clear();
    vrep::OutputRecorder printed;
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تمت عملية تسجيل الإيصال المالي")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 1);
}

// The server refusing one of the voucher's writes (here the vendor's row):
// the clerk is told that write's code in an error box, without the
// server's text, which goes to the log; nothing is saved and the form may
// save again.
TEST_F(GLPaidoutCAFormTest, AWriteTheServerRefusesIsToldByItsCodeAndItsTextGoesToTheLog)
{
    TGLPaidoutCA* f = form();
    fill(f, QStringLiteral("75"));
    QStringList log;
    vui::setErrorLogger([&log](const QString& line) { log << line; });
    exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE INSERT ON vendorstatment FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'"));
    f->B1->click();
    exec(QStringLiteral("DROP TRIGGER refuse_write"));
    vui::setErrorLogger({});
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("حدث خطأ #02")});
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("حدث خطأ #02: refused by the test"))) << log.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details")), 0);
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_EQ(f->EE4->text(), "75.000");
}

// The print's checks end the print alone: the save's confirmation follows.
TEST_F(GLPaidoutCAFormTest, APrintStoppedByItsChecksStillConfirmsTheSave)
{
    TGLPaidoutCA* f = form();
    fill(f, QStringLiteral("500"));
    vtest::expectSavedThoughItsPrintIsStopped(f, *boxes, [] { return count(QStringLiteral("SELECT COUNT(*) FROM paidout")); });
}

// The box list follows the rule the save checks: a box the operator may
// view and pay from but take no receipt into is offered by the payment form
// alone, and the other way round.
TEST_F(GLPaidoutCAFormTest, ABoxTheOperatorMayNotSaveOnIsNotOffered)
{
    const QString op = vouchers::changes::operatorNo(MF->context());
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('%1', '111011001', 1, 0, 1), ('%1', '112011001', 1, 1, 0)")
             .arg(op));
    TGLPaidoutCA* f = form();
    ASSERT_EQ(f->EE6->count(), 1);
    EXPECT_EQ(f->EE6->itemText(0), "111011001");
}

// Without a printer every saved payment is confirmed (the missing printer
// told once a run) and the form is ready for the next at once; a printer
// that fails keeps the payment on the form until it prints from its print
// button, and the next one follows on the same form.
TEST_F(GLPaidoutCAFormTest, PaymentsFollowOneAnotherOnTheSameFormWithoutAPrinterOrAfterAFailedPrint)
{
    const QString saved = QStringLiteral("تمت عملية تسجيل الإيصال المالي");
    vrep::resetNoPrinterNotice();
    TGLPaidoutCA* f = form();
    {
        vrep::OutputRecorder printed;
        printed.withoutPrinter();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            fill(f, QStringLiteral("100"));
            boxes->clear();
            f->B1->click();
            EXPECT_EQ(boxes->texts(), i == 0 ? (QStringList{vrep::noPrinterText(), saved}) : QStringList{saved});
            EXPECT_TRUE(f->B1->isEnabled());
            EXPECT_FALSE(f->B3->isVisibleTo(f));
            EXPECT_EQ(f->L1->text(), core::sixDigits(i + 2));
        }
    }
    fill(f, QStringLiteral("40"));
    boxes->clear();
    {
        vrep::OutputRecorder failing;
        failing.failingPrinter();
        f->B1->click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تعذرت الطباعة على الطابعة Recorder"), saved}));
    EXPECT_FALSE(f->B1->isEnabled());
    EXPECT_TRUE(f->B3->isVisibleTo(f));
    vrep::OutputRecorder printed;
    f->B3->click();
    EXPECT_EQ(printed.outputs().size(), 1);
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_EQ(f->L1->text(), core::sixDigits(4));
    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, xmoney FROM paidout ORDER BY returnno")),
              (QStringList{"1|100.0000", "2|100.0000", "3|40.0000"}));
}

// Every save says it saved, the second as the first, whether the voucher
// printed or not: a clerk told nothing would enter it again.
TEST_F(GLPaidoutCAFormTest, EverySaveIsConfirmedWithOrWithoutAPrinter)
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
            TGLPaidoutCA* f = form();
            fill(f, QStringLiteral("100"));
            boxes->clear();
            f->B1->click();
            EXPECT_EQ(boxes->texts().count(saved), 1) << boxes->texts().join('|').toStdString();
            deleteForms(GLPaidoutCA);
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM paidout")), 4);
}

} // namespace
