// The receipt modify form over real databases: a voucher opened by its key
// as other forms open it, shown in the boxes of the receipt form; a
// modification through the form with its reprint preview and audit rows;
// a void through the form with its question; a key that finds nothing; the
// menu item that opens the form.
#include "vouchers/GLModifyRecepit.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/VoucherChanges.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

class GLModifyRecepitFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rmf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('113011001', 'شركة النخيل', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES "
                            "(15, 1, 'LYD', '111011001', 4)"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(GLModifyRecepit);
        FormTest::TearDown();
    }

    // Customer 12 pays 100 LYD into the main box: receipt 16.
    static vouchers::SavedReceipt saveOne()
    {
        const vouchers::NewReceipt n = vtest::workedReceipt(MF->context().serverNow().date());
        const vouchers::ReceiptResult r = vouchers::saveReceipt(MF->context(), n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        exec(QStringLiteral("UPDATE agentmove SET compromise = '0'"));
        exec(QStringLiteral("DELETE FROM traceop"));
        return r.numbers;
    }
    static vouchers::ReceiptKey key16() { return {1, QStringLiteral("LYD"), QStringLiteral("111011001"), 16}; }
};

TEST_F(GLModifyRecepitFormTest, AnOpenerShowsTheVoucherByItsKey)
{
    const vouchers::SavedReceipt s = saveOne();
    TGLModifyRecepit* f = openReceipt(key16());
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->windowTitle(), "تعديل ايصال قبض");
    EXPECT_EQ(f->L1->text(), "000016");
    EXPECT_EQ(f->Edit3->text(), QString::number(s.entry.entityNo));
    EXPECT_EQ(f->edtCompromise->text(), "0");
    EXPECT_TRUE(f->RB1->isChecked());
    EXPECT_EQ(f->EE1->currentText(), "12");
    EXPECT_EQ(f->EE2->currentText(), "شركة النخيل");
    EXPECT_EQ(f->EE6->currentText(), "111011001");
    EXPECT_EQ(f->EE7->currentText(), "الخزينة الرئيسية");
    EXPECT_EQ(f->EE4->text(), "100.000");
    EXPECT_EQ(f->Edit8->text(), "1.000000");
    EXPECT_EQ(f->cbb2->currentText(), "نقدا");
    EXPECT_EQ(f->Edit5->text(), "سالم");
    EXPECT_EQ(f->Edit4->text(), "AH");
    EXPECT_FALSE(f->Edit1->text().isEmpty());
    EXPECT_TRUE(boxes->texts().isEmpty());
    // The operator goes on at the party, not back at the cash box.
    EXPECT_TRUE(f->EE1->hasFocus());
    EXPECT_FALSE(f->EE6->hasFocus());

    // Another number of the box: the message, and nothing loaded.
    f->L1->setText(QStringLiteral("99"));
    f->L1Exit();
    EXPECT_FALSE(f->loaded().has_value());
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].startsWith(QStringLiteral("لا يوجد ايصال قبض بهذا الرقم")));
}

// A receipt of 480 LYD into the dinar box from a customer whose account is
// in dollars (100 USD) lost its customer row: Yes to the question at the
// load writes the row again as the receipt posted it, and the form shows
// the voucher whole.
TEST_F(GLModifyRecepitFormTest, AMissingRowOfAReceiptFromADollarAccountIsWrittenAgainOnYes)
{
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('113011007', 'شركة الدولار', 6, "
                        "'USD')"));
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                        "('17', 'شركة الدولار', '113011007', 0)"));
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8), "
                        "('LYD', 'USD', 0.208333)"));
    vouchers::NewReceipt n = vtest::workedReceipt(MF->context().serverNow().date());
    n.partyCode = QStringLiteral("17");
    n.partyName = QStringLiteral("شركة الدولار");
    n.partyAccount = QStringLiteral("113011007");
    n.accountCurrency = QStringLiteral("USD");
    n.amountText = QStringLiteral("480");
    n.amount = money::Amount::fromInt(480, 3);
    n.rate = *money::Rate::parse(QStringLiteral("0.208333"));
    n.equivalent = money::Amount::fromInt(100, 2);
    const vouchers::ReceiptResult saved = vouchers::saveReceipt(MF->context(), n);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    const QString posted = QStringLiteral("SELECT agentid, xcurr, amount, Credit, xcredit FROM agentmove");
    const QStringList written = rows(posted);
    ASSERT_EQ(written, QStringList{QStringLiteral("17|USD|-100.0000|480.0000|100.0000")});
    exec(QStringLiteral("DELETE FROM agentmove"));

    boxes->answer(vui::mrYes);
    TGLModifyRecepit* f = openReceipt(key16());
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].endsWith(QStringLiteral("هل تريد اعادة كتابة هذا الايصال في كشف الحساب")));
    ASSERT_TRUE(f->loaded().has_value());
    EXPECT_TRUE(f->loaded()->ledgerMissing.isEmpty());
    EXPECT_EQ(f->EE4->text(), "480.000");
    EXPECT_EQ(rows(posted), written);
}

TEST_F(GLModifyRecepitFormTest, AModificationPrintsThePreviewAndEmptiesTheForm)
{
    const vouchers::SavedReceipt s = saveOne();
    TGLModifyRecepit* f = openReceipt(key16());
    ASSERT_TRUE(f->loaded().has_value());
    f->Edit5->setText(QStringLiteral("خالد"));
    vrep::OutputRecorder printed;
    f->B1->click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT receiptno, name, seqsn FROM receipt WHERE receiptno = 16")),
              QStringList{QStringLiteral("16|خالد|%1").arg(s.seqsn)});
    EXPECT_EQ(auditRows(), (QStringList{"قبض تعديل|111011001-000016|12|100.000|0",
                                        "تعديل اسم الشخص |111011001-000016|سالم|خالد|0",
                                        QStringLiteral("طباعة ايصال قبض|000016|اعادة طباعة|0|%1").arg(s.seqsn)}));
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Preview);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_EQ(text.count(vtest::withoutSpaces(QStringLiteral("خالد"))), 2) << text.toStdString();
    // Empty again, the branch back at the operator's; the print box too.
    EXPECT_TRUE(f->L1->text().isEmpty());
    EXPECT_TRUE(f->EE1->currentText().isEmpty());
    EXPECT_FALSE(f->chk1->isChecked());
    EXPECT_EQ(f->ComboBox4->currentText(), QString::number(MF->GenOfficeID));
    // The currency stays for the next voucher looked up.
    EXPECT_EQ(f->XE7->currentText(), "LYD");
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_FALSE(f->loaded().has_value());
}

TEST_F(GLModifyRecepitFormTest, AVoidAsksAndThenZeroesTheVoucher)
{
    saveOne();
    TGLModifyRecepit* f = openReceipt(key16());
    ASSERT_TRUE(f->loaded().has_value());
    // No: nothing changes and the form stays filled.
    boxes->answer(vui::mrNo);
    f->B2->click();
    EXPECT_EQ(boxes->texts(), QStringList{"هل أنت متأكد من إجراء عملية الغاء الايصال"});
    EXPECT_EQ(rows(QStringLiteral("SELECT xstatus FROM receipt WHERE receiptno = 16")), QStringList{"NW"});
    EXPECT_EQ(f->L1->text(), "000016");
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B2->click();
    EXPECT_EQ(boxes->texts(), (QStringList{"هل أنت متأكد من إجراء عملية الغاء الايصال", "تم الغاء هذا الايصال بنجاح "}));
    EXPECT_EQ(boxes->boxes().last().type, vui::MsgType::Confirmation);
    EXPECT_EQ(rows(QStringLiteral("SELECT xstatus, xmoney FROM receipt WHERE receiptno = 16")),
              QStringList{"VO|0.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, Status FROM agentmove")), QStringList{"0.0000|VO"});
    EXPECT_TRUE(f->L1->text().isEmpty());
    // The branch and the currency stay for the next voucher looked up.
    EXPECT_EQ(f->ComboBox4->currentText(), "1");
    EXPECT_EQ(f->XE7->currentText(), "LYD");
}

TEST_F(GLModifyRecepitFormTest, TheMenuOpensTheFormEmpty)
{
    ASSERT_TRUE(formAvailable(QStringLiteral("TGLModifyRecepit")));
    vui::Form* made = createForm(QStringLiteral("TGLModifyRecepit"));
    ASSERT_EQ(made, GLModifyRecepit.data());
    GLModifyRecepit->showEmbedded();
    EXPECT_TRUE(GLModifyRecepit->L1->text().isEmpty());
    EXPECT_FALSE(GLModifyRecepit->L1->isReadOnly());
    EXPECT_EQ(GLModifyRecepit->ComboBox4->currentIndex(), 0);
    EXPECT_GT(GLModifyRecepit->XE7->count(), 0);
}

// A box the operator may view but not receive into is listed: its voucher
// opens, and its modification and its void are refused at their buttons,
// nothing changed.
TEST_F(GLModifyRecepitFormTest, ABoxViewedOnlyOpensItsVoucherAndRefusesItsChanges)
{
    saveOne();
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('%1', '111011001', 1, 0, 1)")
             .arg(vouchers::changes::operatorNo(MF->context())));
    TGLModifyRecepit* f = openReceipt(key16());
    EXPECT_GE(f->EE6->findText(QStringLiteral("111011001")), 0);
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    f->Edit5->setText(QStringLiteral("خالد"));
    for (QPushButton* button : {f->B1, f->B2}) {
        SCOPED_TRACE(button->text().toStdString());
        boxes->clear();
        boxes->answer(vui::mrYes);
        button->click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف")});
        EXPECT_EQ(rows(QStringLiteral("SELECT xstatus, name, xmoney FROM receipt WHERE receiptno = 16")),
                  QStringList{"NW|سالم|100.0000"});
        EXPECT_TRUE(f->loaded().has_value());
    }
}

// A clerk (below level 3) without the view right on a box opens none of its
// receipts, whether a list's line opens the form on it or he types the box
// and the number himself, and a number the box never used answers alike;
// from level 3 the receipt opens.
TEST_F(GLModifyRecepitFormTest, AClerkOpensNoReceiptOfABoxHeMayNotView)
{
    saveOne();
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('%1', '111011001', 0, 1, 1)")
             .arg(vouchers::changes::operatorNo(MF->context())));
    MF->OperatorLevel = 2;
    const auto back = qScopeGuard([] { MF->OperatorLevel = 4; });
    const QStringList refused{QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف")};
    // The box is not in his list, which the form says first.
    TGLModifyRecepit* f = openReceipt(key16());
    EXPECT_FALSE(f->loaded().has_value());
    EXPECT_EQ(boxes->texts(), QStringList({QStringLiteral("هذا الادخال غير موجود")}) + refused);
    EXPECT_TRUE(f->Edit5->text().isEmpty());
    for (const char* number : {"16", "99"}) {
        SCOPED_TRACE(number);
        boxes->clear();
        f->EE6->setEditText(QStringLiteral("111011001"));
        f->L1->setText(QString::fromLatin1(number));
        f->L1Exit();
        EXPECT_FALSE(f->loaded().has_value());
        EXPECT_EQ(boxes->texts(), refused);
    }
    MF->OperatorLevel = 3;
    boxes->clear();
    f->L1->setText(QStringLiteral("16"));
    f->L1Exit();
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->Edit5->text(), "سالم");
}

} // namespace
