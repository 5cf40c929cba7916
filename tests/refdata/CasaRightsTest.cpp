// Cash-box rights over a real company database: what HasCasaRight answers
// for each state of the table, and the rights form's grants, changes,
// grants to every account at once and removals.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/CasaRights2.h"
#include "refdata/core/CasaRights.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/Lookups.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <stdexcept>

namespace {

const QString kNoFlag = QStringLiteral("يجب اختيار احد الصلاحيات علي الاقل");
const QString kChanged = QStringLiteral("تم تعديل صلاحية الخزينة بنجاح");
const QString kGranted = QStringLiteral("تم تحديد صلاحية الخزينة بنجاح");

class CasaRightsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("csr")); }

    void SetUp() override
    {
        db->reset();
        exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                               " ('0000', 'مدير فانتورو', 'VX', 4), ('0001', 'أحمد', 'AH', 4),"
                               " ('0002', 'سالم', 'SA', 1)"));
        // Cash boxes under 181, banks under 182; only level 5 can be granted.
        exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values"
                               " ('18101', 'الخزينة الرئيسية', 5), ('18102', 'خزينة الفرع', 5),"
                               " ('18201', 'مصرف الجمهورية', 5), ('181', 'الخزائن', 3),"
                               " ('18109', 'مستوى آخر', 4), ('41101', 'ايرادات', 5)"));
        MF->GenAccLevel = 5;
        MF->GenCashAcc = QStringLiteral("181");
        MF->GenBankAcc = QStringLiteral("182");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(CasaRights2);
        FormTest::TearDown();
    }

    static QStringList rights()
    {
        return rows("select userid, casaid, xview, xreceipt, xpaidout from casarights order by userid, casaid");
    }

    TCasaRights2* openForm()
    {
        CasaRights2 = new TCasaRights2;
        CasaRights2->show();
        return CasaRights2;
    }
    static void pick(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    static void flags(TCasaRights2* f, bool view, bool receipt, bool paidout)
    {
        f->chkView->setChecked(view);
        f->chkReceipt->setChecked(receipt);
        f->chkPaidout->setChecked(paidout);
    }
};

TEST_F(CasaRightsTest, HasCasaRightAnswersFromTheTable)
{
    const core::Context& ctx = MF->context();
    // An empty table restricts nothing, whatever the kind.
    for (const char* kind : {"V", "R", "P", "X"})
        EXPECT_TRUE(core::HasCasaRight(ctx, "0001", "18101", kind)) << kind;

    exec("insert into casarights values ('0002', '18101', 1, 1, 1)");
    // Only another operator's rows: this one may use nothing.
    for (const char* kind : {"V", "R", "P"})
        EXPECT_FALSE(core::HasCasaRight(ctx, "0001", "18101", kind)) << kind;

    exec("insert into casarights values ('0001', '18101', 1, 0, 1), ('0001', '18201', 0, 1, 0)");
    struct Case {
        const char *casa, *kind;
        bool granted;
    };
    for (const Case& c : {Case{"18101", "V", true}, Case{"18101", "R", false}, Case{"18101", "P", true},
                          Case{"18201", "V", false}, Case{"18201", "R", true}, Case{"18201", "P", false},
                          Case{"18102", "V", false}, Case{"18102", "P", false},
                          // A kind that is not one of the three is granted.
                          Case{"18102", "X", true}})
        EXPECT_EQ(core::HasCasaRight(ctx, "0001", c.casa, c.kind), c.granted) << c.casa << " " << c.kind;
    // The window's wrapper asks the same.
    EXPECT_FALSE(HasCasaRight("0001", "18101", "R"));
    EXPECT_TRUE(HasCasaRight("0001", "18101", "P"));

    // Removing the last row lifts every restriction.
    exec("delete from casarights");
    EXPECT_TRUE(core::HasCasaRight(ctx, "0001", "18102", "R"));
}

TEST_F(CasaRightsTest, FormOffersOperatorsAndTheGrantableAccounts)
{
    TCasaRights2* f = openForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("صلاحيات الخزائن"));
    EXPECT_EQ(f->cbb1->count(), 3);  // the reserved administrator too
    pick(f->cbb2, "SA");
    EXPECT_EQ(f->cbb1->currentText(), "0002");
    EXPECT_EQ(f->cbb3->currentText(), QStringLiteral("سالم"));

    QStringList accounts;
    for (int i = 0; i < f->cbb4->count(); ++i)
        accounts << f->cbb4->itemText(i) + "|" + f->cbb5->itemText(i);
    EXPECT_EQ(accounts, (QStringList{QStringLiteral("*|كل الخزائن والمصارف"), QStringLiteral("18101|الخزينة الرئيسية"),
                                     QStringLiteral("18102|خزينة الفرع"), QStringLiteral("18201|مصرف الجمهورية")}));
    pick(f->cbb5, QStringLiteral("مصرف الجمهورية"));
    EXPECT_EQ(f->cbb4->currentText(), "18201");

    // A prefix that is not set offers nothing under it (not every account).
    EXPECT_EQ(casarights::grantableAccounts(MF->MyConnection1, 5, "", "182").size(), 1);
    EXPECT_TRUE(casarights::grantableAccounts(MF->MyConnection1, 5, "", "").isEmpty());
}

TEST_F(CasaRightsTest, GrantChangeAndRefuseWithoutAFlag)
{
    TCasaRights2* f = openForm();
    // No operator or no account: nothing at all.
    pick(f->cbb4, "18101");
    flags(f, true, false, false);
    f->btnAddClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(rights().isEmpty());

    // A typed operator or account that is not in the lists is refused: one
    // stray row would restrict every operator.
    f->cbb1->setCurrentText("0009");
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد المشغل بصورة صحيحة")});
    boxes->clear();
    pick(f->cbb1, "0001");
    f->cbb4->setCurrentText("41101");
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد الحساب بصورة صحيحة")});
    EXPECT_TRUE(rights().isEmpty());
    boxes->clear();
    pick(f->cbb4, "18101");

    flags(f, false, false, false);
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{kNoFlag});
    EXPECT_TRUE(rights().isEmpty());

    boxes->clear();
    flags(f, true, false, true);
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{kGranted});
    EXPECT_EQ(rights(), QStringList{"0001|18101|1|0|1"});
    EXPECT_EQ(f->cbb4->currentIndex(), -1);
    EXPECT_FALSE(f->chkView->isChecked());
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->value(0, "username").toString(), QStringLiteral("أحمد"));
    EXPECT_EQ(f->DBGrid1->value(0, "aname").toString(), QStringLiteral("الخزينة الرئيسية"));

    // The same account again changes its flags; no second row.
    boxes->clear();
    pick(f->cbb4, "18101");
    flags(f, false, true, false);
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{kChanged});
    EXPECT_EQ(rights(), QStringList{"0001|18101|0|1|0"});
    EXPECT_FALSE(f->chkReceipt->isChecked());

    // The routine refuses what the form would not send.
    EXPECT_THROW(casarights::grant(MF->MyConnection1, "0001", "18102", {}), std::invalid_argument);
}

TEST_F(CasaRightsTest, AllAccountsAddsOnlyTheMissingOnes)
{
    exec("insert into casarights values ('0001', '18102', 1, 0, 0), ('0002', '18101', 1, 1, 1)");
    TCasaRights2* f = openForm();
    pick(f->cbb1, "0001");
    pick(f->cbb4, "*");
    flags(f, false, true, true);
    f->btnAddClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(rights(), (QStringList{"0001|18101|0|1|1", "0001|18102|1|0|0", "0001|18201|0|1|1",
                                     "0002|18101|1|1|1"}));
    EXPECT_EQ(f->DBGrid1->rowCount(), 4);
    EXPECT_FALSE(f->chkPaidout->isChecked());

    // "عرض" with an operator lists that operator's rows only.
    pick(f->cbb1, "0002");
    f->btnShowClick();
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
}

TEST_F(CasaRightsTest, RemovingLeavesTheRowInTheBoxesToGrantAgain)
{
    exec("insert into casarights values ('0002', '18201', 0, 1, 1)");
    TCasaRights2* f = openForm();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    f->DBGrid1->setCurrentRow(0);

    boxes->answer(vui::mrNo);
    f->DBGrid1DblClick();
    EXPECT_EQ(rights().size(), 1);

    boxes->answer(vui::mrYes);
    f->DBGrid1DblClick();
    EXPECT_TRUE(rights().isEmpty());
    EXPECT_EQ(f->cbb1->currentText(), "0002");
    EXPECT_EQ(f->cbb3->currentText(), QStringLiteral("سالم"));
    EXPECT_EQ(f->cbb4->currentText(), "18201");
    EXPECT_FALSE(f->chkView->isChecked());
    EXPECT_TRUE(f->chkReceipt->isChecked());
    EXPECT_TRUE(f->chkPaidout->isChecked());

    f->btnAddClick();
    EXPECT_EQ(rights(), QStringList{"0002|18201|0|1|1"});
}

} // namespace
