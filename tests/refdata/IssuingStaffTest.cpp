// Issuing staff and their VIDECOM agent signs over real databases: the
// staff number kept with four digits, the checks and the refusal of a
// number and sign already in use, the branch picked by name; the VIDECOM
// links checked, refused twice and deleted per staff member and carrier.
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/SpecialCommission.h"
#include "refdata/TraceOp.h"
#include "refdata/UserSigns.h"
#include "refdata/VIDECOMFr.h"
#include "refdata/core/IssuingStaff.h"
#include "refdata/vendorsSpecialCommission.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QStandardPaths>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <stdexcept>

namespace {

const QString kSign = QStringLiteral("يجب ان يتكون رمز المشغل من حرفين");
const QString kTaken = QStringLiteral("يوجد موظف اصدار  بنفس الرقم والرمز");
const QString kAdded = QStringLiteral("تم اضافة هذا الموظف  بنجاح");
const QString kNoBranch = QStringLiteral("لا توجد جهة بهذا الاسم");

class IssuingStaffTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("isf")); }

    void SetUp() override
    {
        db->reset();
        exec(QString::fromUtf8("insert into branches (bid, bname) values (1, 'الرئيسي'), (3, 'فرع مصراتة')"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(VIDECOMFr, UserSigns, TraceOp, SpecialCommission, vendorsSpecialCommission);
        FormTest::TearDown();
    }

    static QStringList staffRows()
    {
        return rows("select userid, usersign, username, officeID from operators order by id");
    }
    static void fill(TUserSigns* f, const QString& number, const QString& sign, const QString& name)
    {
        f->edtNo->setText(number);
        f->edtSign->setText(sign);
        f->edtName->setText(name);
    }
    static void pick(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
};

TEST_F(IssuingStaffTest, StaffAddedWithFourDigitsAndRefusedOncePerNumberAndSign)
{
    TUserSigns* f = open(UserSigns);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة موظف اصدار "));
    // The first branch is set.
    EXPECT_EQ(f->cbbBid->currentText(), "1");
    EXPECT_EQ(f->cbbBname->currentText(), QStringLiteral("الرئيسي"));

    // Leaving the number box writes it with four digits.
    f->edtNo->setFocus();
    vtest::type(f->edtNo, "7");
    f->edtSign->setFocus();
    EXPECT_EQ(f->edtNo->text(), "0007");
    vtest::type(f->edtSign, "ab");
    f->edtName->setFocus();
    EXPECT_EQ(f->edtSign->text(), "AB");

    // An empty box: nothing at all.
    fill(f, "0007", "AB", QString());
    f->btnAddClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(staffRows().isEmpty());

    struct Refusal {
        const char *number, *sign;
        QString message;
        QWidget* focus;
    };
    // The number box takes four digits at most, so only the sign can be short.
    for (const Refusal& r : {Refusal{"0007", "A", kSign, f->edtSign},
                             Refusal{"0007", "A1", kSign, f->edtSign}}) {
        boxes->clear();
        fill(f, r.number, r.sign, QStringLiteral("علي"));
        f->btnClose->setFocus();
        f->btnAddClick();
        EXPECT_EQ(boxes->texts(), QStringList{r.message}) << r.number << " " << r.sign;
        EXPECT_TRUE(r.focus->hasFocus()) << r.number << " " << r.sign;
    }
    EXPECT_TRUE(staffRows().isEmpty());

    // The branch is picked by its name; its number is stored.
    boxes->clear();
    pick(f->cbbBname, QStringLiteral("فرع مصراتة"));
    EXPECT_EQ(f->cbbBid->currentText(), "3");
    fill(f, "7", "ab", QStringLiteral("علي"));
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{kAdded});
    EXPECT_EQ(staffRows(), QStringList{QStringLiteral("0007|AB|علي|3")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة موظف اصدار|AB|3|علي|0")});
    EXPECT_TRUE(f->edtNo->text().isEmpty());
    EXPECT_EQ(f->cbbBid->currentIndex(), -1);
    EXPECT_TRUE(f->cbbBid->hasFocus());
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // The same number and sign: refused. The same number with another sign: added.
    boxes->clear();
    pick(f->cbbBid, "1");
    fill(f, "0007", "AB", QStringLiteral("آخر"));
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{kTaken});
    fill(f, "0007", "CD", QStringLiteral("آخر"));
    f->btnAddClick();
    EXPECT_EQ(staffRows().size(), 2);
    EXPECT_EQ(auditRows().size(), 2);

    for (const char* number : {"07", "12345", "00a7"})
        EXPECT_THROW(staff::addStaff(MF->MyConnection2, MF->context(), {number, "AB", "x", 1}), std::invalid_argument)
            << number;
    EXPECT_EQ(staff::fourDigits("12"), "0012");
    EXPECT_EQ(staff::fourDigits("12345"), "12345");
}

// The staff form's grid writes a typed cell through the staff's own check
// (a sign of two letters, no number and sign twice) and audits it.
TEST_F(IssuingStaffTest, GridCellsAreCheckedAndAudited)
{
    exec(QString::fromUtf8("insert into operators (userid, usersign, username, officeID) values"
                           " ('0005', 'QA', 'قاسم', 1), ('0005', 'QB', 'قيس', 3)"));
    TUserSigns* f = open(UserSigns);
    exec("delete from traceop");
    vui::QueryModel* m = f->DBGrid1->queryModel();
    ASSERT_EQ(f->DBGrid1->value(0, "usersign").toString(), "QA");
    const int sign = m->columnIndex("usersign");
    EXPECT_FALSE(m->setData(m->index(0, sign), "Q"));
    EXPECT_FALSE(m->setData(m->index(0, sign), "qb"));
    EXPECT_EQ(boxes->texts(), (QStringList{kSign, kTaken}));
    EXPECT_EQ(staffRows(), (QStringList{QString::fromUtf8("0005|QA|قاسم|1"), QString::fromUtf8("0005|QB|قيس|3")}));
    EXPECT_EQ(count("select count(*) from traceop"), 0);
    EXPECT_TRUE(m->setData(m->index(0, m->columnIndex("officeID")), "3"));
    EXPECT_TRUE(m->setData(m->index(0, sign), "qc"));
    EXPECT_EQ(f->DBGrid1->value(0, "usersign").toString(), "QC");
    EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1, more2) from traceop order by sn"),
              (QStringList{QString::fromUtf8("تعديل موظف اصدار|0005 QA officeID|1|3"),
                           QString::fromUtf8("تعديل موظف اصدار|0005 QA usersign|QA|QC")}));
}

TEST_F(IssuingStaffTest, BranchNotInTheListIsSaidAndEmptied)
{
    TUserSigns* f = open(UserSigns);
    f->cbbBid->setFocus();
    f->cbbBid->setCurrentText("99");
    f->edtNo->setFocus();
    EXPECT_EQ(boxes->texts(), QStringList{kNoBranch});
    EXPECT_EQ(f->cbbBid->currentIndex(), -1);
    EXPECT_EQ(f->cbbBname->currentIndex(), -1);
    // Without a branch the add does nothing.
    boxes->clear();
    fill(f, "0001", "XY", QStringLiteral("علي"));
    f->btnAddClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(staffRows().isEmpty());
}

TEST_F(IssuingStaffTest, VidecomLinksAreCheckedRefusedTwiceAndDeletedPerStaffAndCarrier)
{
    exec(QString::fromUtf8("insert into operators (id, userid, usersign, username, officeID) values"
                           " (1, '0007', 'AB', 'علي', 3), (2, '0008', 'CD', 'سالم', 1)"));
    exec(QString::fromUtf8("insert into airlines (id, CompID, code, name, status) values"
                           " (10, 148, 'LN', 'الليبية', 1), (11, 831, 'YL', 'ليبيا للطيران', 1)"));
    TUserSigns* staffForm = open(UserSigns);
    staffForm->btnVidecomClick();
    ASSERT_TRUE(VIDECOMFr);
    TVIDECOMFr* f = VIDECOMFr;
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة موظف VIDECOM"));
    EXPECT_EQ(f->cbStaffName->count(), 2);

    // Nothing chosen, no agent sign: refused with a message, nothing written.
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب اختيار الموظف")});
    boxes->clear();
    pick(f->cbStaffSign, "AB");
    EXPECT_EQ(f->cbStaffId->currentText(), "1");
    EXPECT_EQ(f->cbStaffBranch->currentText(), "3");
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب اختيار الشركة الناقلة")});
    boxes->clear();
    pick(f->cbCarrierCode, "LN");
    EXPECT_EQ(f->cbCompID->currentText(), "148");
    f->btnAddClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب ادخال اسم المشغل")});
    EXPECT_EQ(count("select count(*) from videcom"), 0);

    boxes->clear();
    f->edtAgent->setText("ALI1");
    f->btnAddClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(rows("select id, carrierid, operator, CarrierCode, UserSign, bid from videcom"),
              QStringList{"1|10|ALI1|148|AB|3"});
    EXPECT_TRUE(f->edtAgent->text().isEmpty());
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->value(0, "username").toString(), QStringLiteral("علي"));
    EXPECT_EQ(f->DBGrid1->value(0, "carriername").toString(), QStringLiteral("الليبية"));

    // The same agent sign on the same carrier, for this or another staff
    // member, would make the imports guess: refused.
    for (const char* sign : {"AB", "CD"}) {
        boxes->clear();
        pick(f->cbStaffSign, QString::fromLatin1(sign));
        pick(f->cbCarrierCode, "LN");
        f->edtAgent->setText("ALI1");
        f->btnAddClick();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا المشغل مسجل لنفس الشركة الناقلة")}) << sign;
    }
    EXPECT_EQ(count("select count(*) from videcom"), 1);

    // Other links: a second sign of the same staff member on the carrier, and
    // the other staff member on the other carrier.
    boxes->clear();
    pick(f->cbStaffSign, "AB");
    pick(f->cbCarrierCode, "LN");
    f->edtAgent->setText("ALI2");
    f->btnAddClick();
    pick(f->cbStaffSign, "CD");
    pick(f->cbCarrierCode, "YL");
    f->edtAgent->setText("SAL");
    f->btnAddClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(count("select count(*) from videcom"), 3);

    // Lists by carrier and by staff member.
    pick(f->cbCarrierCode, "YL");
    f->btnByCarrier->click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    pick(f->cbStaffSign, "AB");
    f->btnByStaff->click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);

    // Deleting removes the staff member's links on that carrier only.
    f->btnShowAll->click();
    vtest::pickRow(f->DBGrid1, "operator", "ALI1");
    boxes->answer(vui::mrYes);
    f->btnDeleteClick();
    EXPECT_EQ(rows("select operator from videcom"), QStringList{"SAL"});
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // Closing hides the link form; it goes with the staff form.
    f->Close();
    EXPECT_FALSE(vtest::freed(VIDECOMFr));
    delete staffForm;
    EXPECT_TRUE(vtest::freed(VIDECOMFr));
}

// Two workstations adding the same agent sign to one carrier at the same
// moment: one link is added, the other workstation is told the carrier has
// that sign already.
TEST_F(IssuingStaffTest, OneAgentSignAddedToACarrierFromTwoWorkstationsIsLinkedOnce)
{
    exec(QString::fromUtf8("insert into operators (id, userid, usersign, username, officeID) values"
                           " (1, '0007', 'AB', 'علي', 3), (2, '0008', 'CD', 'سالم', 1)"));
    exec(QString::fromUtf8("insert into airlines (id, CompID, code, name, status) values (10, 148, 'LN', 'الليبية', 1)"));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        exec("delete from videcom");
        std::atomic<int> added{0}, refused{0};
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
            const staff::VidecomLink link{w + 1, 10, QStringLiteral("ALI1"), QStringLiteral("148"),
                                          w ? QStringLiteral("CD") : QStringLiteral("AB"), w ? 1 : 3};
            (staff::addLink(c.company(), link) == staff::LinkResult::Added ? added : refused)++;
        });
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
        EXPECT_EQ(added.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(count("select count(*) from videcom where operator = 'ALI1' and carrierid = 10"), 1);
    }
}

TEST_F(IssuingStaffTest, MenuItemsOpenTheirForms)
{
    MF->MenuItemClick("W2");
    ASSERT_TRUE(UserSigns);
    EXPECT_TRUE(UserSigns->isVisible());
    MF->MenuItemClick("W5");
    ASSERT_TRUE(TraceOp);
    EXPECT_TRUE(TraceOp->isVisible());
    MF->MenuItemClick("K3");
    ASSERT_TRUE(SpecialCommission);
    EXPECT_TRUE(SpecialCommission->isVisible());
    MF->MenuItemClick("N16");
    ASSERT_TRUE(vendorsSpecialCommission);
    EXPECT_TRUE(vendorsSpecialCommission->isVisible());
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(IssuingStaffTest, ExportsOfTheStaffAndOfTheirVidecomSigns)
{
    exec(QString::fromUtf8("insert into operators (id, userid, usersign, username, officeID) values"
                           " (1, '0007', 'AB', 'علي', 3)"));
    exec(QString::fromUtf8("insert into airlines (id, CompID, code, name, status) values (10, 148, 'LN', 'الليبية', 1)"));
    exec("insert into videcom (id, carrierid, operator, CarrierCode, UserSign, bid) values (1, 10, 'ALI1', '148', 'AB', 3)");
    TUserSigns* f = open(UserSigns);
    f->btnVidecomClick();
    QStandardPaths::setTestModeEnabled(true);
    f->ExportToExcel1Click();
    VIDECOMFr->ExportToExcel1Click();
    QStandardPaths::setTestModeEnabled(false);

    ASSERT_FALSE(f->lastExport.path.isEmpty());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(f->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    const vsheet::Sheet staffSheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(staffSheet.name, "Sheet1");
    EXPECT_EQ(staffSheet.cell(5, 2).text, "OperatorNo");
    EXPECT_EQ(staffSheet.cell(6, 2).number, 7);
    EXPECT_EQ(staffSheet.cell(6, 3).text, QStringLiteral("علي"));
    EXPECT_EQ(staffSheet.cell(6, 4).text, "AB");

    ASSERT_FALSE(VIDECOMFr->lastExport.path.isEmpty());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(VIDECOMFr->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    const vsheet::Sheet linkSheet = vsheet::readSheet(VIDECOMFr->lastExport.path);
    QFile::remove(VIDECOMFr->lastExport.path);
    EXPECT_EQ(linkSheet.cell(5, 2).text, "CarrierCode");
    EXPECT_EQ(linkSheet.cell(5, 3).text, "OperatorSign");
    EXPECT_EQ(linkSheet.cell(6, 2).text, "LN");
    // The sign the reservation system knows the staff member by.
    EXPECT_EQ(linkSheet.cell(6, 3).text, "ALI1");
    EXPECT_TRUE(linkSheet.cell(7, 2).isEmpty());
}

} // namespace
