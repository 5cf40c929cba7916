// The held-cheques list over a real database: a held cheque listed, approved
// by a double-click (green, counted) and withdrawn from the pop-up menu;
// the customer search's pick fills the customer lists; the movement view's
// journal repair from its pop-up menu; and the receipts without a ledger
// account listed and one removed.
#include "cash/Conflict_receipt.h"
#include "cash/Money_Movement.h"
#include "cash/OnHold.h"

#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/WorkedReceipt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace {

// The kinds of the boxes shown so far, in their order.
QList<vui::MsgType> kindsOf(const vui::DialogRecorder& recorder)
{
    QList<vui::MsgType> out;
    for (const vui::ShownBox& b : recorder.boxes())
        out << b.type;
    return out;
}

// Each test starts from the rows the suite inserted and kept, so a test may change or delete data
// freely; what differs between tests is only what they save through cheque().
class OnHoldFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ohf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('113011001', 'شركة النخيل', 6, 'LYD')"));
        // The payment methods are replaced as a whole so that type 1 carries exactly the name
        // cheque() writes on its receipt.
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        db->keepRows();
    }
    void SetUp() override
    {
        // The database goes back to the kept rows before the base class prepares the form side, so
        // no form opens on rows left by the test before.
        db->reset();
        MF->OperatorLevel = 4;
        MF->IsVantoroAdmin = true;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // MF is shared beyond this fixture, so the administrator flag raised in SetUp is lowered
        // again here.
        MF->IsVantoroAdmin = false;
        deleteForms(OnHold, Money_Movement, Conflict_receipt, Search_Agency);
        FormTest::TearDown();
    }
    // Saves the worked receipt of 15 March 2024 as a cheque and returns its numbers. The held
    // setting goes into a local copy of the context, so the settings of MF itself stay as they
    // were for the forms opened afterwards.
    static vouchers::SavedReceipt cheque(bool held)
    {
        vouchers::NewReceipt n = vtest::workedReceipt(QDate(2024, 3, 15));
        n.paymentType = 1;
        n.paymentName = QStringLiteral("صك");
        n.bank = QStringLiteral("مصرف الجمهورية");
        n.chequeNo = QStringLiteral("4455");
        core::Context ctx = MF->context();
        ctx.settings.GenOnHold = held;
        const auto r = vouchers::saveReceipt(ctx, n);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
};

TEST_F(OnHoldFormTest, ApprovesByDoubleClickAndWithdrawsFromTheMenu)
{
    const vouchers::SavedReceipt s = cheque(true);
    TOnHold* f = open(OnHold);
    // The period must enclose 15 March 2024, the date cheque() gives its receipt, or the list
    // stays empty.
    f->DTP1->setDate(QDate(2024, 3, 1));
    f->DTP2->setDate(QDate(2024, 3, 31));
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Receiptno")), QString::number(s.receiptNo));
    f->resize(1183, 472);
    // The picture is only for looking at; its result is not checked, so a machine that cannot
    // write there does not fail the test.
    f->grab().save(QStringLiteral("/tmp/onhold.png"));

    // The answer is queued before the double-click, because the question is put and answered
    // inside that call.
    boxes->answer(vui::mrYes);
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في اعتماد الصك في حساب الجهة"),
                                           QStringLiteral("تم اعتماد هذه المعاملة بنجاح")}));
    EXPECT_EQ(kindsOf(*boxes), (QList<vui::MsgType>{vui::MsgType::Warning, vui::MsgType::Confirmation}));
    ASSERT_EQ(f->rows().size(), 1);
    EXPECT_FALSE(f->rows().first().held);
    // chqflg is the stored side of the hold: 0 once approved, 1 again after the withdrawal below.
    // The grid's own rows and the table are both checked, so a list refreshed without a write
    // would show.
    EXPECT_EQ(rows(QStringLiteral("SELECT chqflg FROM agentmove WHERE Docno = '%1'").arg(s.docno)), QStringList{"0"});

    // The recorder keeps adding up, so it is emptied to let the next comparison see the boxes of
    // the withdrawal alone.
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->DBGrid1->setCurrentRow(0);
    f->N5->trigger();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في الغاء اعتماد هذه المعاملة"),
                                           QStringLiteral("تم الغاء اعتماد هذه المعاملة بنجاح")}));
    EXPECT_EQ(kindsOf(*boxes), (QList<vui::MsgType>{vui::MsgType::Warning, vui::MsgType::Confirmation}));
    // One receipt was saved in this test, so the highest sn is the cheque's own row.
    EXPECT_EQ(rows(QStringLiteral("SELECT chqflg FROM receipt WHERE sn = (SELECT MAX(sn) FROM receipt)")),
              QStringList{"1"});
    EXPECT_TRUE(f->rows().first().held);

    // A customer picked in the search stands in the three lists.
    f->pickCustomer(QStringLiteral("12"));
    EXPECT_TRUE(f->chk1->isChecked());
    EXPECT_EQ(f->CB3->currentText(), QStringLiteral("113011001"));
    EXPECT_EQ(f->selection().customerAccount, QStringLiteral("113011001"));
}

TEST_F(OnHoldFormTest, TheMovementViewPostsTheJournalOfItsLine)
{
    const vouchers::SavedReceipt s = cheque(false);
    // With its journal lines removed the receipt stands without an entry, which is the state the
    // menu's repair works on.
    exec(QStringLiteral("DELETE FROM details WHERE docno = '%1'").arg(s.docno));
    TMoney_Movement* m = open(Money_Movement);
    m->DTP1->setDate(QDate(2024, 3, 1));
    m->DTP2->setDate(QDate(2024, 3, 31));
    // findText gives -1 for an account that is not in the list, which would leave the box without
    // a choice; the row count below would then tell.
    m->EE6->setCurrentIndex(m->EE6->findText(QStringLiteral("111011001")));
    m->B1Click();
    ASSERT_EQ(m->DB2->rowCount(), 1) << boxes->texts().join('\n').toStdString();
    m->DB2->setCurrentRow(0);
    boxes->clear();
    boxes->answer(vui::mrYes);
    m->N7->trigger();
    // Smallest and largest date are both 15 March 2024: the two repaired lines take the date of
    // the receipt and not the day of the repair.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(xdate), MAX(xdate) FROM details WHERE docno = '%1'").arg(s.docno)),
              QStringList{"2|2024-03-15|2024-03-15"});
    boxes->clear();
    boxes->answer(vui::mrYes);
    // The same action again, now with the entry in place: the question is still asked, but the
    // second box reports that the lines exist.
    m->N7->trigger();
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_TRUE(boxes->texts()[1].contains(QStringLiteral("Exist In Journal")));
}

TEST_F(OnHoldFormTest, ConflictReceiptsListAndRemove)
{
    cheque(false);
    // Blanking the account by hand makes the saved receipt one without a ledger account.
    exec(QStringLiteral("UPDATE receipt SET glaccno = '' WHERE glaccno = '113011001'"));
    TConflict_receipt* f = open(Conflict_receipt);
    f->btn1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    f->grab().save(QStringLiteral("/tmp/conflict.png"));
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    // The removal's question is a confirmation.
    ASSERT_FALSE(boxes->boxes().isEmpty());
    // Only the first box is compared in full, as it is the question; a wrong type or button set
    // would change what the operator can answer.
    EXPECT_EQ(boxes->boxes().first().text, QStringLiteral("هل أنت متأكد من إجراء عملية الغاء الايصال"));
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Confirmation);
    EXPECT_EQ(boxes->boxes().first().buttons, vui::mbYesNo);
    EXPECT_EQ(f->DBGrid1->rowCount(), 0) << boxes->texts().join('\n').toStdString();
    // The removed receipt leaves the list but not the table: its row stays with the status VO.
    EXPECT_EQ(rows(QStringLiteral("SELECT xstatus FROM receipt WHERE glaccno = ''")), QStringList{"VO"});
}

} // namespace
