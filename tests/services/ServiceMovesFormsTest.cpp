// The three forms of the service search, move and cancel, opened from their
// menu items: the search's database box (the working company chosen), its
// refusal without a database, a found service with its amounts and the
// customer pick coming back through the callback; the move form picking and
// moving to the new customer after Yes; the cancel form deleting after Yes
// and making ready for the next service.
#include "refdata/Search_Agency.h"
#include "services/DeleteUnservices.h"
#include "services/NoFTConverter.h"
#include "services/Search1Unitedform.h"
#include "tests/services/ModifyUnitedformFixture.h"

#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ServiceMovesFormsTest : public vtest::FormTest {
protected:
    // A company database of the program's kind, so that the search lists it.
    static void SetUpTestSuite() { startSuite(QStringLiteral("qor2024")); }

    void SetUp() override
    {
        modtest::loadCompany(*db, &FormTest::exec);
        MF->OperatorLevel = 4;
        // The search lists the companies the operator was given.
        exec(QStringLiteral("delete from userights where userid = '%1'").arg(MF->OperatorIDNo));
        exec(QStringLiteral("insert into userights (userid, xdatabase) values ('%1', '%2')")
                 .arg(MF->OperatorIDNo, db->name()));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Search1Unitedform, NoFTConverter, DeleteUnservices, Search_Agency);
        FormTest::TearDown();
    }
    template <class F>
    static F* openItem(const char* item, vui::FormRef<F>& global)
    {
        MF->setMenuItemEnabled("AA3", true);
        MF->setMenuItemEnabled("AA6", true);
        MF->setMenuItemEnabled("V7", true);
        MF->setMenuItemEnabled(item, true);
        MF->MenuItemClick(item);
        EXPECT_NE(global.data(), nullptr) << item;
        return global;
    }
};

TEST_F(ServiceMovesFormsTest, SearchFindsInTheChosenDatabaseWithItsAmounts)
{
    modtest::sell(modtest::worked());
    TSearch1Unitedform* f = openItem("S2", Search1Unitedform);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("بحث خدمة"));
    EXPECT_TRUE(f->databases().contains(db->name()));
    EXPECT_EQ(f->cbbDatabase->currentText(), db->name());
    for (const QString& name : f->databases())
        EXPECT_TRUE(name.startsWith(QLatin1String("qor")) || name.startsWith(QLatin1String("krm")));

    f->cbbDatabaseExit();
    f->CheckBox4->setChecked(true);
    f->DTP11->setDate(modtest::kSaleDate);
    f->DTP22->setDate(modtest::kSaleDate);
    f->BB1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور على عدد 1 معاملة")});
    EXPECT_EQ(f->details.value(QStringLiteral("docno"))->text(), modtest::worked().docno);
    EXPECT_EQ(f->CustomerName->text(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->EE4->text(), QStringLiteral("تذاكر طيران"));
    // 7 % of 1000.125 from the vendor; 250.5 of taxes.
    EXPECT_EQ(f->CE14->text(), QStringLiteral("250.500"));
    EXPECT_EQ(f->CE33->text(), QStringLiteral("70.009"));
    EXPECT_FALSE(f->nbPost->isEnabled());

    // A reset leaves no database: the search refuses.
    boxes->clear();
    f->BB2Click();
    EXPECT_EQ(f->CE3->text(), QStringLiteral("0.000"));
    f->BB1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد قاعدة البيانات")});

    // The customer pick-list hands its pick back to the filter's boxes.
    f->N2Click();
    ASSERT_NE(Search_Agency.data(), nullptr);
    ASSERT_TRUE(bool(Search_Agency->onPick));
    Search_Agency->onPick(QStringLiteral("12"), QStringLiteral("شركة النخيل"), QStringLiteral("113011001"));
    EXPECT_EQ(f->Edit5->text(), QStringLiteral("12"));
    EXPECT_EQ(f->Edit7->text(), QStringLiteral("113011001"));
    EXPECT_FALSE(f->CHB3->isChecked());
}

TEST_F(ServiceMovesFormsTest, MoveFormPicksAndMovesAfterYes)
{
    exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit, comp_status, isnotclient) values"
                        " ('15', 'وكالة الواحة', '113011005', 0, 0, 0)"));
    exec(QStringLiteral("insert ignore into acclist (ano, aname, acclevel) values ('113011005', 'وكالة الواحة', 6)"));
    services::NewService s = modtest::worked();
    s.payType = 1;
    const qint64 sn = modtest::sell(s);
    TNoFTConverter* f = openItem("N59", NoFTConverter);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SVS, QStringLiteral("temptktft01"));
    f->DTP1->setDate(modtest::kSaleDate);
    f->DTP2->setDate(modtest::kSaleDate);
    f->BitBtn1Click();
    ASSERT_EQ(f->listed().size(), 1);
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اختيار هذه التذكرة سابقاً ")});
    ASSERT_EQ(f->picked().size(), 1);

    boxes->clear();
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("15")));
    boxes->answer(vui::mrNo);
    f->BitBtn2Click();
    EXPECT_EQ(f->picked().size(), 1);
    EXPECT_EQ(value(QStringLiteral("select clientglaccno from foreigntrans")).toString(), QStringLiteral("113011001"));

    boxes->answer(vui::mrYes);
    f->BitBtn2Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تبديل الجهة  هذه  بنجاح"));
    EXPECT_TRUE(f->picked().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select agentid, oldagentid from agentmove where usn = %1").arg(sn)),
              QStringList{QStringLiteral("15|12")});
}

TEST_F(ServiceMovesFormsTest, CancelFormDeletesAfterYesAndIsReadyForTheNext)
{
    services::NewService s = modtest::worked();
    s.payType = 1;
    const qint64 sn = modtest::sell(s);
    TDeleteUnservices* f = openItem("N65", DeleteUnservices);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("الغاء خدمة"));
    f->edtcarrier->setText(QStringLiteral("148"));
    f->edtstatus->setEditText(QStringLiteral("NW"));
    f->edtdocno->setText(s.docno);
    boxes->answer(vui::mrYes);
    f->BitBtn1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"),
                                           QStringLiteral("تم حذف هذه المعاملة  بنجاح")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from foreigntrans where sn = %1").arg(sn)), 0);
    EXPECT_TRUE(f->edtcarrier->text().isEmpty());
    EXPECT_TRUE(f->edtdocno->text().isEmpty());
    EXPECT_TRUE(f->edtstatus->currentText().isEmpty());
    EXPECT_TRUE(f->edtcarrier->hasFocus());

    // Below level 3 nothing happens, not even a message.
    boxes->clear();
    MF->OperatorLevel = 2;
    f->edtcarrier->setText(QStringLiteral("148"));
    f->edtstatus->setEditText(QStringLiteral("NW"));
    f->edtdocno->setText(s.docno);
    f->BitBtn1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
}

} // namespace
