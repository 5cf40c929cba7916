// The customer and vendor forms over a real company database: the number
// proposal and its limits, saves that write the party, its account and
// their audit rows as one unit, modifications checked like saves, the
// refusals of deletes, the spreadsheet import as one unit, the print and
// the export.
#include "platform/sheet/Sheet.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/Agency.h"
#include "refdata/NewVendor.h"
#include "refdata/PartyImport.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/Locks.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QClipboard>
#include <QProgressBar>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using vtest::rowOf;

// The tests compare these messages whole, so a changed letter or blank fails them. Two of them
// hold a double blank that must stay: kNoCustomerType before its last word but one, and
// kAccountOfVendor after its first word.
const QString kSaved = QStringLiteral("تم تسجيل الشركة او الوكالة بنجاح");
const QString kVendorSaved = QStringLiteral("تم تسجيل المزود بنجاح");
const QString kVendorModified = QStringLiteral("تم تعديل المزود بنجاح");
const QString kNoNumber = QStringLiteral("يجب تحديد رقم الشركة بصورة صحيحة");
const QString kNoName = QStringLiteral("يجب تحديد اسم الشركة بصورة صحيحة");
const QString kNoAccount = QStringLiteral("يجب ادخال رقم الحساب بصورة صحيحة");
const QString kZeroAccount = QStringLiteral("رقم الحساب غير صحيح");
const QString kNoContact = QStringLiteral("يجب ادخال رقم هاتف او بريد الكتروني للتواصل مع الجهة");
// Each kind of party has one message for a taken account and one for a taken number, and a
// customer has a third for an account that only the chart holds. The tests tell from the message
// which check refused, so these must not be merged.
const QString kAccountOfCustomer = QStringLiteral("توجد شركة بنفس رقم الحساب");
const QString kNumberOfCustomer = QStringLiteral("توجد شركة بنفس الرقم");
const QString kAccountInChart = QStringLiteral("يوجد حساب سابق بنفس الرقم في دليل الحسابات");
const QString kNoCustomerType = QStringLiteral("يجب ادخال نوع العميل  بصورة صحيحة");
// The text speaks only of a number, yet it is the one expected when another vendor has the same
// account; a taken vendor number gives kNumberOfVendor.
const QString kAccountOfVendor = QStringLiteral("يوجد  مزود بنفس الرقم");
const QString kNumberOfVendor = QStringLiteral("يوجد مزود بنفس رقم المزود");
const QString kSureDelete = QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟");
const QString kHasMoves = QStringLiteral("لا يمكن حذف جهة توجد عليها حركة");
const QString kHasJournal = QStringLiteral("لا يمكن حذف جهة توجد عليها حركة في الحسابات العامة");
const QString kTypeFull = QStringLiteral("لا يوجد رقم حساب متاح تحت هذا النوع");
const QString kNotAdmin = QStringLiteral("Should be Vantoro admin");
// An account outside the party's heading of the chart.
QString outsideHeading(const QString& account, const QString& heading, bool vendors)
{
    // The three values go in with one call of arg, so the account's digits are never scanned for a
    // further place marker. For a vendor on 111011001 they are that account, the word for vendors
    // and the heading 211; for a customer the heading is 113.
    return QStringLiteral("رقم الحساب %1 ليس من حسابات %2، يجب ان يكون تحت الحساب %3 في دليل الحسابات")
        .arg(account, vendors ? QStringLiteral("الموردين") : QStringLiteral("العملاء"), heading);
}

// The fixture gives each test a freshly reset database with a small chart of accounts and three
// groups, and fixed settings in MF. A test usually puts parties in through the parties functions,
// opens a form, fills its boxes and calls the click handler. It then compares the recorded message
// boxes with the rows left in the party table, in acclist and in the audit table traceop. The
// customer form is reached through Agency and the vendor form through NewVendor, and both are
// deleted after the test.
class PartiesTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("pty")); }

    void SetUp() override
    {
        // The save-failure test creates these triggers and drops them itself, but an ASSERT that
        // fails in between would leave one standing. Every later insert into that table would then
        // be refused, so each test begins by dropping both.
        for (const char* trigger : {"agencies_refuse", "vendors_refuse"})
            exec(QStringLiteral("drop trigger if exists %1").arg(QLatin1String(trigger)));
        db->reset();
        // Levels 1 to 5 are the headings; the accounts of parties are made below them at level 6.
        // A type is a six-digit heading of level 5, and an account is the type and three more
        // digits, so 113011 holds 113011001 to 113011999. Customers belong under 113 and vendors
        // under 211, with two types each.
        exec(QString::fromUtf8(
            "insert into acclist (ano, aname, acclevel) values ('1', 'الأصول', 1), ('11', 'متداولة', 2),"
            " ('113', 'العملاء', 3), ('11301', 'عملاء الشركات', 4), ('113011', 'شركات ووكالات', 5),"
            " ('113012', 'أفراد', 5), ('2', 'الخصوم', 1), ('21', 'متداولة', 2), ('211', 'الموردون', 3),"
            " ('21101', 'موردو الطيران', 4), ('211011', 'شركات الطيران', 5), ('211012', 'فنادق', 5)"));
        // Group 2 has status 0 and must not be offered. The list of groups therefore has two
        // entries, and group 7 stands at index 1, which the customer tests rely on.
        exec(QString::fromUtf8("insert into groups (groupid, groupname, status) values (1, 'الشركات', 1),"
                               " (2, 'قديمة', 0), (7, 'الحج', 1)"));
        // The expected values of the tests hang on these settings: not being admin refuses the
        // import, level 6 is the level of the accounts made, three decimals turn 2500.25 into
        // 2500.250, and the office name is looked for in the printed list. Tests that delete set
        // GenDeleteRecord themselves.
        MF->IsVantoroAdmin = false;
        MF->OperatorLevel = 4;
        MF->GenAccLevel = 6;
        MF->GenDecimalplaces = QStringLiteral("0.000");
        MF->PrnOfficeName = QStringLiteral("شركة السفر");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // TearDown also runs after a test that stopped at a failed ASSERT, so the forms are
        // deleted here rather than at the end of each test, and no test inherits the boxes or the
        // loaded row of the one before.
        deleteForms(Agency, NewVendor);
        FormTest::TearDown();
    }

    // The first row as text, its columns joined by '|'.
    static QString value(const QString& sql) { return rows(sql).value(0); }
    // The numbers are sorted by value, because agencyid keeps its text as written, such as 0012,
    // and sorting as text would put 1001 before 90. The refusal tests take this list before and
    // after and expect no difference.
    static QStringList customerRows()
    {
        return rows("select agencyid, agency, GenAccNo, custype from agencies order by cast(agencyid as signed)");
    }
    // Only accounts of level 6 are returned, so the headings put in by SetUp never show and an
    // empty list means that no account was made. The prefix sets the width: 113 takes in all
    // customers' accounts, 1130110 only those from 113011000 to 113011099 among the nine-digit
    // ones.
    static QStringList chartRows(const QString& prefix)
    {
        return rows(QStringLiteral("select ano, aname, acclevel, GenCompID from acclist where ano like '%1%' and"
                                   " acclevel = 6 order by ano")
                        .arg(prefix));
    }

    static TAgency* openAgency() { return open(Agency); }
    static TNewVendor* openVendor() { return open(NewVendor); }

    // A customer or vendor written the way the forms write them.
    static void addCustomer(const QString& number, const QString& name, const QString& account,
                            const QString& type = QStringLiteral("113011"))
    {
        parties::Customer c;
        c.agencyid = number;
        c.agency = name;
        c.GenAccNo = account;
        c.custype = type;
        c.tel1 = QStringLiteral("0911");
        // The highest sn is read before the save, and what lies above it is deleted afterwards, so
        // audit rows that were there earlier stay. With an empty table coalesce gives 0 instead of
        // null, and the delete then takes every row the save wrote.
        const QString lastAudit = value("select coalesce(max(sn), 0) from traceop");
        // The pair holds the level of the new account and its GenCompID; they come back from
        // chartRows as the ending 6|35. A failed ASSERT here leaves only this helper, not the test
        // that called it, so the test goes on without its customer.
        ASSERT_EQ(parties::addCustomer(MF->context(), c, {6, 35}).refusal, parties::Refusal::None);
        // A party made for a test leaves no audit rows behind.
        exec(QStringLiteral("delete from traceop where sn > ") + lastAudit);
    }
    static void addVendor(const QString& code, const QString& name, const QString& account)
    {
        parties::Vendor v;
        v.code = code;
        v.vendorName = name;
        v.GLaccno = account;
        // The type is the same for every vendor made here, whatever the account. The vendor on
        // 211012001 in the proposal test is therefore also of type 211011, and the save takes it,
        // since both lie under 211.
        v.vendortype = QStringLiteral("211011");
        v.tel1 = QStringLiteral("0921");
        const QString lastAudit = value("select coalesce(max(sn), 0) from traceop");
        ASSERT_EQ(parties::addVendor(MF->context(), v, {6, 35}).refusal, parties::Refusal::None);
        exec(QStringLiteral("delete from traceop where sn > ") + lastAudit);
    }
    // A valid new customer in the boxes.
    static void fillCustomer(TAgency* f)
    {
        // Index 0 is the type 113011, to which the account below belongs. The e-mail box E6 is
        // emptied so that the telephone is the only contact, and a case that clears E3 meets the
        // refusal for a missing contact. Boxes not named here, such as the group, the currency and
        // the ticks, keep what they held.
        f->CB1->setCurrentIndex(0);
        f->E0->setText("2001");
        f->E1->setText(QStringLiteral("شركة الواحة"));
        f->Edit1->setText("113011010");
        f->E3->setText("0912345678");
        f->E6->clear();
        f->E9->setText("1500.5");
    }
    static void fillVendor(TNewVendor* f)
    {
        // As with the customer, the account lies under the type at index 0 and the telephone is
        // the only contact. The percentages and the tick for an inactive vendor are left alone, so
        // a test that needs them sets them after this call.
        f->CB1->setCurrentIndex(0);
        f->E0->setText("40");
        f->E1->setText(QStringLiteral("الخطوط الليبية"));
        f->Edit1->setText("211011010");
        f->E3->setText("0218888");
        f->E6->clear();
    }
};

// ---------------------------------------------------------------- proposals

TEST_F(PartiesTest, ProposedAccountsStayInsideTheirType)
{
    vdb::Connection& c = MF->MyConnection1;
    // No account exists below the type yet, so the numbering starts at 001 and gives nine digits,
    // the six of the type and three more.
    EXPECT_EQ(parties::proposeAccount(c, "113011", 6).account, "113011001");
    // The next number is the highest in use plus one, and gaps are not filled: with 001 and 007
    // taken, 008 follows. The ten-digit 1130119999 begins with the type too, but its length keeps
    // it out; were it counted, the type would no longer get 008.
    exec("insert into acclist (ano, aname, acclevel) values ('113011001', 'a', 6), ('113011007', 'b', 6),"
         " ('1130119999', 'longer, not an account of the type', 6), ('113012998', 'c', 6)");
    const struct {
        const char* type;
        const char* account;
        bool full;
    } cases[] = {
        {"113011", "113011008", false},
        {"113012", "113012999", false},
        {"113013", "113013001", false},
        {"", "", false},
        {"11301%", "", false},  // wildcards are no type
    };
    for (const auto& k : cases) {
        // An empty account alone does not mean that the type is used up. A missing or malformed
        // type also gives no account, but with full left false, and only full leads to the message
        // about the type. The type 113013 is not in the chart and still gets its first number.
        const parties::AccountProposal p = parties::proposeAccount(c, QString::fromUtf8(k.type), 6);
        EXPECT_EQ(p.account, QString::fromUtf8(k.account)) << k.type;
        EXPECT_EQ(p.full, k.full) << k.type;
    }
    // The last number of a type is taken: the next would be the first of the
    // following type, so nothing is proposed.
    exec("insert into acclist (ano, aname, acclevel) values ('113012999', 'd', 6)");
    const parties::AccountProposal full = parties::proposeAccount(c, "113012", 6);
    EXPECT_TRUE(full.full);
    EXPECT_TRUE(full.account.isEmpty());

    // The form says so and proposes nothing.
    TAgency* f = openAgency();
    // Both boxes are filled first, so finding them empty afterwards shows that proposeNumbers
    // cleared them. Index 1 is the type 113012, whose last number 113012999 has just been taken.
    f->Edit1->setText("113011050");
    f->E0->setText("77");
    f->CB1->setCurrentIndex(1);
    f->proposeNumbers();
    EXPECT_EQ(boxes->texts(), QStringList{kTypeFull});
    EXPECT_TRUE(f->Edit1->text().isEmpty());
    EXPECT_TRUE(f->E0->text().isEmpty());
}

TEST_F(PartiesTest, PartyNumbersAreProposedPerTypeForCustomersAndOverAllForVendors)
{
    vdb::Connection& c = MF->MyConnection1;
    // With no customer of the type to count from, the number is the last four digits of the
    // account: 113011001 gives 1001. Below, 113012003 gives 2003 in the same way, because the
    // customers of that type do not count.
    EXPECT_EQ(parties::proposeCustomerNumber(c, "113011", "113011001"), "1001");
    addCustomer("15", "a", "113011001");
    addCustomer("40", "b", "113012001", "113012");
    // The mark in amadeusid takes a customer out of the count. Without it the next number for the
    // type 113012 would come from customers 40 and 90 and not from the account.
    exec("update agencies set amadeusid = 'TIPLYxxxx' where agencyid = '40'");
    addCustomer("90", "c", "113012002", "113012");
    exec("update agencies set amadeusid = 'TIPLYxxxx' where agencyid = '90'");
    // The count stays within the type: customer 15 is the only one in 113011, so 16 follows,
    // whatever numbers 113012 holds.
    EXPECT_EQ(parties::proposeCustomerNumber(c, "113011", "113011002"), "16");
    // Every customer of the type is marked: the type counts as empty.
    EXPECT_EQ(parties::proposeCustomerNumber(c, "113012", "113012003"), "2003");

    EXPECT_EQ(parties::proposeVendorNumber(c, "211011001"), "1001");
    addVendor("7", "a", "211011001");
    addVendor("5000", "b", "211012001");
    exec("update vendors set amadeusid = 'VTX' where code = 5000");
    // Vendors are counted without regard to type. Vendor 5000 is marked and left out, which leaves
    // 7 as the highest, so 8 follows although vendor 7 has its account under 211011 and this one
    // goes under 211012.
    EXPECT_EQ(parties::proposeVendorNumber(c, "211012002"), "8");

    // Leaving the type list proposes both numbers; a loaded customer keeps
    // its own unless its account box says "0".
    TAgency* f = openAgency();
    ASSERT_EQ(f->CB1->count(), 2);
    EXPECT_EQ(f->CB2->itemText(0), QStringLiteral("شركات ووكالات"));
    // The list must hold the focus before it is left, because only a widget that has the focus
    // gets the event of losing it. Moving on to E1 is what starts the proposal here.
    f->CB1->setFocus();
    f->CB1->setCurrentIndex(0);
    EXPECT_EQ(f->CB2->currentIndex(), 0);
    f->E1->setFocus();
    // The account 113011001 belongs to customer 15, so 113011002 is next, and the number follows
    // 15 within the type.
    EXPECT_EQ(f->Edit1->text(), "113011002");
    EXPECT_EQ(f->E0->text(), "16");

    f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "agencyid", "15"));
    f->DBGrid1DblClick();
    f->CB1->setCurrentIndex(1);
    f->proposeNumbers();
    EXPECT_EQ(f->Edit1->text(), "113011001");
    // A 0 in the account box asks for a new account. The chosen type is 113012, where 001 and 002
    // are taken, so 113012003 comes in place of the account the customer had.
    f->Edit1->setText("0");
    f->proposeNumbers();
    EXPECT_EQ(f->Edit1->text(), "113012003");
}

// ---------------------------------------------------------------- customers

TEST_F(PartiesTest, NewCustomerWritesItsAccountAndAuditRows)
{
    TAgency* f = openAgency();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة عميل"));
    EXPECT_EQ(f->Edit6->text(), "AH");
    ASSERT_EQ(f->cbb1->count(), 2);  // the active groups only
    // BB2 writes back a customer loaded from the list, so it stays off until a row has been
    // loaded; loading switches B1 off in turn.
    EXPECT_FALSE(f->BB2->isEnabled());

    fillCustomer(f);
    f->cbb1->setCurrentIndex(1);
    // The two group lists move together, cbb1 showing the names and cbb2 the group numbers; the
    // number is what ends up in groupid.
    EXPECT_EQ(f->cbb2->currentText(), "7");
    f->CheckBox1->setChecked(true);
    f->B1Click();
    // This has to be an ASSERT: the next line reads the first recorded box and would reach past
    // the end of an empty list.
    ASSERT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);

    // The row shows where the boxes and the defaults go. The tick in CheckBox1 becomes nocomm 1,
    // the chosen group becomes 7, the currency is LYD, and 1500.5 comes back with the column's
    // four decimals. A new customer has comp_status 0, and isnotclient stays 0 since its box was
    // not ticked.
    EXPECT_EQ(rows("select agencyid, agency, GenAccNo, maxdebit, nocomm, comp_status, xcurr, custype, groupid,"
                   " GenCompID, iatano, amadeusid, isnotclient, tel1 from agencies"),
              QStringList{QStringLiteral("2001|شركة الواحة|113011010|1500.5000|1|0|LYD|113011|7|35|0|0|0|0912345678")});
    EXPECT_EQ(chartRows("113011"), QStringList{QStringLiteral("113011010|شركة الواحة|6|35")});
    // The account is recorded before the customer that uses it. The fourth field of the customer's
    // row tells whether it is without commission, taken from CheckBox1.
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("دليل الحسابات|اضافة حساب|113011010|شركة الواحة|0"),
                                        QStringLiteral("اضافة عميل|2001|شركة الواحة|بدون عمولة|0")}));
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    // The boxes are empty for the next customer of the same type.
    EXPECT_TRUE(f->E0->text().isEmpty());
    EXPECT_TRUE(f->Edit1->text().isEmpty());
    EXPECT_TRUE(f->ComboBox1->currentText().isEmpty());
    EXPECT_EQ(f->Edit2->text(), "0");
    EXPECT_FALSE(f->CheckBox1->isChecked());
    EXPECT_EQ(f->CB1->currentText(), "113011");

    // An emptied currency becomes the local one; a customer with commission.
    fillCustomer(f);
    // Number and account must differ from those of the first customer, which fillCustomer has just
    // put back in the boxes; otherwise the save would be refused as a duplicate.
    f->E0->setText("2002");
    f->Edit1->setText("113011011");
    f->ComboBox1->setEditText(QString());
    boxes->clear();
    f->B1Click();
    ASSERT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(value("select concat(xcurr, '|', groupid) from agencies where agencyid = '2002'"), "LYD|0");
    // The first save cleared CheckBox1 and fillCustomer does not touch it, so this customer is
    // saved with commission and its audit row says so.
    EXPECT_EQ(auditRows().last(), QStringLiteral("اضافة عميل|2002|شركة الواحة|بعمولة|0"));
}

TEST_F(PartiesTest, NewCustomerRefusals)
{
    addCustomer("0012", QStringLiteral("قائم"), "113011005");
    // This account stands in the chart with no customer on it. It separates the refusal for an
    // account the chart holds from the one for an account another customer has, which is
    // 113011005.
    exec("insert into acclist (ano, aname, acclevel) values ('113011777', 'حساب في الدليل فقط', 6)");
    TAgency* f = openAgency();
    const QStringList customers = customerRows();
    const QStringList chart = chartRows("113");

    // Each case spoils one box of an otherwise valid customer, so only one check can refuse it.
    // The last field names the widget that must have the focus afterwards: mostly the spoiled box,
    // but E1 for a missing contact. B2 had the focus before the save, so naming it means that the
    // refusal moves nothing. The accounts with a letter or a blank have the full nine characters,
    // so it is their content that is refused and not their length.
    const struct {
        const char* what;
        const char* box;
        const char* text;
        QString message;
        const char* focus;
    } cases[] = {
        {"no number", "E0", "", kNoNumber, "E0"},
        {"no name", "E1", "  ", kNoName, "E1"},
        {"no account", "Edit1", "", kNoAccount, "Edit1"},
        {"account 0", "Edit1", "0", kNoAccount, "Edit1"},
        {"account of 8 digits", "Edit1", "11301101", kNoAccount, "Edit1"},
        {"account of zeros", "Edit1", "000000000", kZeroAccount, "Edit1"},
        {"no telephone and no e-mail", "E3", "", kNoContact, "E1"},
        {"another customer's account", "Edit1", "113011005", kAccountOfCustomer, "Edit1"},
        {"a number in use, written without its zeros", "E0", "12", kNumberOfCustomer, "E0"},
        {"a number in use", "E0", "0012", kNumberOfCustomer, "E0"},
        {"a number in use, written with more zeros", "E0", "0000000012", kNumberOfCustomer, "E0"},
        {"an account the chart holds", "Edit1", "113011777", kAccountInChart, "B2"},
        {"an account with a letter", "Edit1", "11301100A", kNoAccount, "Edit1"},
        {"an account with a blank inside", "Edit1", "1130 1100", kNoAccount, "Edit1"},
        {"a maximum debt that is no number", "E9", ".", QStringLiteral("أقصى مديونية غير صحيحة"), "E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        // A refused save leaves its text in the boxes, so a valid customer is written over the
        // last case before the next box is spoiled.
        fillCustomer(f);
        vtest::child<QLineEdit>(f, c.box)->setText(QString::fromUtf8(c.text));
        f->B2->setFocus();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        if (!boxes->boxes().isEmpty()) {
            EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        }
        EXPECT_TRUE(vtest::child(f, c.focus)->hasFocus()) << c.focus;
        EXPECT_EQ(customerRows(), customers);
        EXPECT_EQ(chartRows("113"), chart);
        EXPECT_TRUE(auditRows().isEmpty());
    }
}

TEST_F(PartiesTest, FailedSaveLeavesNothingAndCanBeRepeated)
{
    TAgency* f = openAgency();
    // MySQL reports an unhandled SIGNAL with state 45000 as error 1644, the code the message must
    // show. The insert of the customer is what fails, so an account written in the same save has
    // to be rolled back with it.
    exec("create trigger agencies_refuse before insert on agencies for each row"
         " signal sqlstate '45000' set message_text = 'customer refused'");
    fillCustomer(f);
    f->B1->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")));
    EXPECT_TRUE(chartRows("113011").isEmpty());
    EXPECT_TRUE(auditRows().isEmpty());
    // A transaction left open on the form's connection would take the next save into it, so the
    // failed save must have ended its own.
    EXPECT_FALSE(MF->MyConnection1.inTransaction());
    EXPECT_EQ(f->Edit1->text(), "113011010");  // kept for another try

    exec("drop trigger agencies_refuse");
    boxes->clear();
    // click() does nothing on a disabled button, so this second press also shows that the failure
    // left B1 enabled. The boxes are not filled again; the save uses what was kept in them.
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(customerRows(), QStringList{QStringLiteral("2001|شركة الواحة|113011010|113011")});
    // The two rows are those of the account and the customer from the second try. The failed try
    // has added none, and the failed vendor save below must leave the number at two.
    EXPECT_EQ(auditRows().size(), 2);

    // The same for a vendor and its account.
    TNewVendor* v = openVendor();
    exec("create trigger vendors_refuse before insert on vendors for each row"
         " signal sqlstate '45000' set message_text = 'vendor refused'");
    fillVendor(v);
    boxes->clear();
    v->B1->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")));
    EXPECT_TRUE(chartRows("211").isEmpty());
    EXPECT_EQ(auditRows().size(), 2);
    exec("drop trigger vendors_refuse");
    boxes->clear();
    v->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{kVendorSaved});
    EXPECT_EQ(chartRows("211"), QStringList{QStringLiteral("211011010|الخطوط الليبية|6|35")});
}

TEST_F(PartiesTest, ModificationIsCheckedLikeANewCustomer)
{
    addCustomer("1001", QStringLiteral("الأولى"), "113011001");
    addCustomer("1002", QStringLiteral("الثانية"), "113011002");
    exec("insert into acclist (ano, aname, acclevel) values ('113011777', 'حساب في الدليل فقط', 6)");
    // Each of these values differs from what a new customer gets by default, so the boxes checked
    // after loading can have them only from the row.
    exec("update agencies set maxdebit = 2500.25, isnotclient = 1, groupid = 7, xcurr = 'USD' where agencyid = '1001'");
    exec("delete from traceop");
    TAgency* f = openAgency();
    f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "agencyid", "1001"));
    f->DBGrid1DblClick();
    EXPECT_FALSE(f->B1->isEnabled());
    EXPECT_TRUE(f->BB2->isEnabled());
    EXPECT_EQ(f->E0->text(), "1001");
    EXPECT_EQ(f->Edit1->text(), "113011001");
    // The column gives four decimals, but the box shows the three of the company's format.
    EXPECT_EQ(f->E9->text(), "2500.250");
    EXPECT_TRUE(f->CheckBox2->isChecked());
    EXPECT_EQ(f->CB1->currentText(), "113011");
    EXPECT_EQ(f->CB2->currentIndex(), 0);
    EXPECT_EQ(f->cbb1->currentText(), QStringLiteral("الحج"));
    EXPECT_EQ(f->ComboBox1->currentText(), "USD");

    const QStringList customers = customerRows();
    const struct {
        const char* what;
        const char* box;
        const char* text;
        QString message;
    } refusals[] = {
        {"another customer's number", "E0", "1002", kNumberOfCustomer},
        {"another customer's account", "Edit1", "113011002", kAccountOfCustomer},
        {"an account of the chart that is not its own", "Edit1", "113011777", kAccountInChart},
        {"no account", "Edit1", "0", kNoAccount},
        {"no type", "CB1", "", kNoCustomerType},
        {"type 0", "CB1", "0", kNoCustomerType},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        // The load is repeated from the grid's current row, which is still customer 1001. It
        // undoes the box spoiled by the case before, so each case has one wrong value only.
        f->DBGrid1DblClick();
        const QString text = QString::fromUtf8(c.text);
        // The type is a combo box with its own edit text, so it cannot be set through the search
        // for a QLineEdit that serves the other boxes.
        if (QLatin1String(c.box) == QLatin1String("CB1"))
            f->CB1->setEditText(text);
        else
            vtest::child<QLineEdit>(f, c.box)->setText(text);
        f->BB2Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(customerRows(), customers);
        EXPECT_TRUE(auditRows().isEmpty());
    }

    // Its own number and account pass; the account is renamed.
    boxes->clear();
    f->DBGrid1DblClick();
    f->E1->setText(QStringLiteral("الأولى الجديدة"));
    f->BB2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(value("select aname from acclist where ano = '113011001'"), QStringLiteral("الأولى الجديدة"));
    EXPECT_EQ(value("select concat(agency, '|', maxdebit, '|', isnotclient, '|', groupid, '|', xcurr) from agencies"
                    " where agencyid = '1001'"),
              QStringLiteral("الأولى الجديدة|2500.2500|1|7|USD"));
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("تعديل عميل|1001|الأولى الجديدة||0")});
    EXPECT_FALSE(f->B1->isEnabled());  // still modifying
    EXPECT_TRUE(f->CB1->currentText().isEmpty());
    EXPECT_TRUE(f->E0->hasFocus());

    // A new account is made at the deepest level, as a save makes it; the
    // old one stays in the chart.
    boxes->clear();
    f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "agencyid", "1001"));
    f->DBGrid1DblClick();
    f->Edit1->setText("113011050");
    f->BB2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    // Keeping the account renames it with the customer, while changing it makes a second one under
    // the current name and leaves the first. That is why 113011001 and 113011050 have the same
    // name here. The account 113011777 does not begin with 1130110 and so stays out of the list.
    EXPECT_EQ(chartRows("1130110"),
              (QStringList{QStringLiteral("113011001|الأولى الجديدة|6|35"), QStringLiteral("113011002|الثانية|6|35"),
                           QStringLiteral("113011050|الأولى الجديدة|6|35")}));
    // The first row, from the renaming above, is skipped. What follows is the order of a save that
    // makes an account: the account first, then the customer.
    EXPECT_EQ(auditRows().mid(1),
              (QStringList{QStringLiteral("دليل الحسابات|اضافة حساب|113011050|الأولى الجديدة|0"),
                           QStringLiteral("تعديل عميل|1001|الأولى الجديدة||0")}));

    // A customer deleted meanwhile is not written back.
    boxes->clear();
    f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "agencyid", "1002"));
    f->DBGrid1DblClick();
    // The row goes after the form has loaded it, so the boxes are still full and valid. Only a
    // check against the table at the time of the save can notice that the customer is gone.
    exec("delete from agencies where agencyid = '1002'");
    f->BB2Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا العميل غير موجود")});
    EXPECT_EQ(customerRows().size(), 1);
}

TEST_F(PartiesTest, CustomerWithMovesCannotBeDeleted)
{
    addCustomer("1001", "a", "113011001");
    addCustomer("1002", "b", "113011002");
    addCustomer("1003", "c", "113011003");
    exec("delete from traceop");
    exec("insert into agentmove (agentid, GenAccno, Debit) values (1001, '113011001', 10)");
    // A ledger row names the customer by number, a journal line only by account. Customer 1002 has
    // no row in agentmove and is held by the line on its account 113011002; customer 1003 has
    // neither.
    exec("insert into details (EntityNo, Mon, Yr, AccNo, madeen) values (1, '01', '2025', '113011002', 10)");
    TAgency* f = openAgency();

    // Only a customer free of moves is deleted, with its audit row.
    const struct {
        const char* number;
        bool right;
        int answer;
        QStringList messages;
        bool deleted;
    } cases[] = {
        {"1003", true, vui::mrNo, {kSureDelete}, false},
        {"1001", true, vui::mrYes, {kSureDelete, kHasMoves}, false},
        {"1002", true, vui::mrYes, {kSureDelete, kHasJournal}, false},
        {"1003", true, vui::mrYes, {kSureDelete}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        MF->GenDeleteRecord = c.right;
        boxes->clear();
        boxes->answer(c.answer);
        // The customer form deletes the row selected in the list, with no need to load it first.
        // The vendor form works on the vendor loaded by a double click.
        f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "agencyid", c.number));
        f->B2Click();
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(value(QStringLiteral("select count(*) from agencies where agencyid = '%1'").arg(c.number)),
                  c.deleted ? "0" : "1");
        // The audit table fills up over the cases, so the one case that deletes has to come last
        // for these numbers to hold.
        EXPECT_EQ(auditRows().size(), c.deleted ? 1 : 0);
    }
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(chartRows("113011").size(), 3);  // the accounts stay
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("حذف عميل|1003|c|113011003|0")});
}

// A document posting to the party that has written its ledger row but not
// committed it yet when the delete runs: the delete waits for it and then
// refuses, rather than leave ledger rows of a party who is gone.
TEST_F(PartiesTest, PartyDeleteWaitsForALedgerRowBeingWritten)
{
    addCustomer("1001", "a", "113011001");
    addVendor("30", QStringLiteral("الأول"), "211011001");
    MF->GenDeleteRecord = true;
    const struct {
        const char* who;
        // The two ledgers name their party differently: agentmove holds the customer's number
        // 1001, while vendorstatment holds the vendor's account 211011001 and not its code 30.
        const char* row;
        // The delete functions take the row's sn and not the party's number, so the sn is looked
        // up first.
        const char* partySn;
        std::function<parties::Refusal(const core::Context&, int)> erase;
        const char* left;
    } cases[] = {
        {"customer", "insert into agentmove (agentid, GenAccno, Debit) values (1001, '113011001', 10)",
         "select sn from agencies where agencyid = '1001'", parties::deleteCustomer,
         "select count(*) from agencies where agencyid = '1001'"},
        {"vendor", "insert into vendorstatment (vendorid, Debit) values (211011001, 5)",
         "select sn from vendors where code = 30", parties::deleteVendor, "select count(*) from vendors where code = 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The posting document gets a connection of its own, since its transaction must stay open
        // while the delete runs. Until the commit its ledger row is invisible to an ordinary read,
        // so a delete that did not wait would find the party free of moves.
        vdb::Connection seller;
        vtest::configure(seller, db->name());
        seller.startTransaction();
        seller.execute(QString::fromUtf8(c.row));
        const int sn = value(QString::fromUtf8(c.partySn)).toInt();
        // Both threads use these two while the delete is running, so they are atomic. The refusal
        // can be a plain variable, because it is read only after join.
        std::atomic<quint64> id{0};
        std::atomic<bool> done{false};
        parties::Refusal refusal = parties::Refusal::None;
        // The deleter needs its own connection as well. On the seller's it would be inside the
        // same transaction and have no lock to wait for, and two threads should not share one
        // connection.
        std::thread deleter([&] {
            vdb::Connection own;
            vtest::configure(own, db->name());
            core::Context ctx = MF->context();
            ctx.connection = &own;
            // The session id is handed over before the delete starts, so that the test can find
            // this session among those waiting for a lock. Setting it afterwards would be too
            // late, as the delete blocks.
            id = vtest::sessionId(own);
            refusal = c.erase(ctx, sn);
            done = true;
        });
        // The commit must come after the wait has been seen; committed earlier, the row would
        // simply be there and the test would prove nothing about waiting. This is an EXPECT
        // because an ASSERT would return with the thread not joined, and destroying such a thread
        // ends the program.
        EXPECT_TRUE(vtest::waitUntilLockWait(id, done));
        seller.commit();
        deleter.join();
        EXPECT_EQ(refusal, parties::Refusal::HasLedgerRows);
        EXPECT_EQ(value(QString::fromUtf8(c.left)), "1");
    }
}

TEST_F(PartiesTest, NewClearsAndTicksInactiveAndGroupsMustBeListed)
{
    TAgency* f = openAgency();
    fillCustomer(f);
    f->CheckBox2->setChecked(true);
    f->BitBtn4Click();
    EXPECT_TRUE(f->E0->text().isEmpty());
    EXPECT_TRUE(f->E9->text().isEmpty());
    EXPECT_EQ(f->Edit3->text(), "0");
    EXPECT_FALSE(f->CheckBox2->isChecked());
    EXPECT_TRUE(f->CheckBox3->isChecked());
    EXPECT_TRUE(f->B1->isEnabled());

    // A group typed that is not in the list empties both lists.
    f->cbb2->setFocus();
    f->cbb2->setEditText("9");
    f->E2->setFocus();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا النوع غير موجود")});
    EXPECT_TRUE(f->cbb1->currentText().isEmpty());
    EXPECT_TRUE(f->cbb2->currentText().isEmpty());

    // The maximum debt takes one point and is written with the company's decimals.
    f->E9->setFocus();
    f->E9->clear();
    // The keys are sent one by one, as the filter works on typing: the second point and the letter
    // are dropped and the digits after them are kept, which leaves 12.57.
    QTest::keyClicks(f->E9, "12.5.7a");
    EXPECT_EQ(f->E9->text(), "12.57");
    f->E2->setFocus();
    EXPECT_EQ(f->E9->text(), "12.570");
    // An empty box becomes zero when it is left, written in the same format as any other amount.
    f->E9->clear();
    f->E9->setFocus();
    f->E2->setFocus();
    EXPECT_EQ(f->E9->text(), "0.000");

    // Enter walks the boxes.
    f->E0->setFocus();
    QTest::keyClick(f->E0, Qt::Key_Return);
    EXPECT_TRUE(f->E1->hasFocus());
    // ... in the order of the paper form, to the save button.
    const QList<QWidget*> walk{f->E0, f->E1, f->cbb2, f->cbb1, f->E2,    f->Edit5, f->E5, f->E3,
                               f->E4, f->E7, f->E6,   f->E8,   f->Edit2, f->Edit3, f->E9, f->B1};
    for (int i = 0; i + 1 < walk.size(); ++i) {
        SCOPED_TRACE(walk[i]->objectName().toStdString());
        // The focus is set anew for every step and not taken from the step before, so one wrong
        // link in the walk fails by itself and does not shift the rest.
        walk[i]->setFocus();
        QTest::keyClick(walk[i], Qt::Key_Return);
        EXPECT_TRUE(walk[i + 1]->hasFocus());
    }
    // Edit4 lies outside the walk above and joins it at Edit5.
    f->Edit4->setFocus();
    QTest::keyClick(f->Edit4, Qt::Key_Return);
    EXPECT_TRUE(f->Edit5->hasFocus());
    EXPECT_TRUE(f->Edit6->isReadOnly());
    EXPECT_EQ(f->Edit5->maxLength(), 50);
    EXPECT_EQ(f->E9->maxLength(), 20);
}

// ---------------------------------------------------------------- vendors

TEST_F(PartiesTest, VendorBoxesWalkInTheOrderOfThePaperForm)
{
    TNewVendor* f = openVendor();
    // A widget can have the focus only in the active window; without this the hasFocus checks
    // below could fail although the order is right.
    f->activateWindow();
    // The second walk ends at E5, where the first one goes on through E7 to the save button, so
    // Enter leads to saving from either part of the form.
    const QList<QList<QWidget*>> walks{
        {f->E0, f->Edit7, f->E1, f->E5, f->E7, f->B1},
        {f->E3, f->E4, f->E6, f->Edit4, f->Edit5, f->Edit6, f->edt1, f->Edit2, f->Edit3, f->edt2, f->edtcasaNo,
         f->E2, f->E5},
    };
    for (const QList<QWidget*>& walk : walks) {
        for (int i = 0; i + 1 < walk.size(); ++i) {
            SCOPED_TRACE(walk[i]->objectName().toStdString());
            walk[i]->setFocus();
            QTest::keyClick(walk[i], Qt::Key_Return);
            EXPECT_TRUE(walk[i + 1]->hasFocus());
        }
    }
    // What may be typed, and how much.
    f->Edit4->clear();
    QTest::keyClicks(f->Edit4, "1.2.5x");
    EXPECT_EQ(f->Edit4->text(), "1.25");
    f->edtcasaNo->clear();
    // This box takes digits only, so the point goes as well as the letter, unlike in the
    // percentage box above.
    QTest::keyClicks(f->edtcasaNo, "12a.3");
    EXPECT_EQ(f->edtcasaNo->text(), "123");
    EXPECT_EQ(f->Edit7->maxLength(), 3);
    EXPECT_EQ(f->edt2->maxLength(), 8);
    EXPECT_TRUE(f->Edit8->isReadOnly());
    EXPECT_FALSE(f->ComboBox1->isEditable());
    EXPECT_FALSE(f->ComboBox2->isVisible());
}


TEST_F(PartiesTest, NewVendorAndItsRefusals)
{
    // The chart already holds this account and no vendor uses it. For a customer that would be a
    // refusal; a vendor may take it, which the valid save at the end shows.
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values ('211011002', 'حساب سابق', 6)"));
    addVendor("30", QStringLiteral("قائم"), "211011005");
    exec("delete from traceop");
    TNewVendor* f = openVendor();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة مزود"));
    ASSERT_EQ(f->ComboBox1->count(), 2);

    const struct {
        const char* what;
        const char* box;
        const char* text;
        QString message;
    } refusals[] = {
        {"no type", "CB1", "", QStringLiteral("يجب تحديد نوع المزود بصورة صحيحة")},
        {"no number", "E0", "", QStringLiteral("يجب تحديد رقم المزود بصورة صحيحة")},
        {"no name", "E1", "", QStringLiteral("يجب تحديد اسم المزود بصورة صحيحة")},
        {"a short account", "Edit1", "2110110", kNoAccount},
        {"no contact", "E3", "", QStringLiteral("يجب ادخال رقم هاتف او بريد الكتروني للتواصل مع المزود")},
        {"another vendor's account", "Edit1", "211011005", kAccountOfVendor},
        {"another vendor's number", "E0", "30", kNumberOfVendor},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        // All the refused cases share one open form, so the boxes are refilled each time, the type
        // included, which the first case empties.
        fillVendor(f);
        const QString text = QString::fromUtf8(c.text);
        if (QLatin1String(c.box) == QLatin1String("CB1"))
            f->CB1->setEditText(text);
        else
            vtest::child<QLineEdit>(f, c.box)->setText(text);
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(rows("select code from vendors"), QStringList{"30"});
        EXPECT_TRUE(auditRows().isEmpty());
    }

    // An account the chart holds is taken as it stands; a new vendor is active
    // whatever the box shows; the percentages take the company's decimals.
    boxes->clear();
    fillVendor(f);
    f->Edit1->setText("211011002");
    // The tick must have no effect on a new vendor: the row is expected with inactive 0. In a
    // modification the same box does count.
    f->CheckBox1->setChecked(true);
    f->Edit4->setText("5");
    f->Edit5->clear();
    f->B1Click();
    ASSERT_EQ(boxes->texts(), QStringList{kVendorSaved});
    EXPECT_EQ(value("select concat(code, '|', GLaccno, '|', inactive, '|', officecomm, '|', agentcomm, '|',"
                    " vendortype, '|', iatano) from vendors where code = 40"),
              QStringLiteral("40|211011002|0|5.000|0.000|211011|0"));
    // Taking over an existing account does not rename it, so the name in the chart may differ from
    // the vendor's.
    EXPECT_EQ(value("select aname from acclist where ano = '211011002'"), QStringLiteral("حساب سابق"));
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("دليل الحسابات|اضافة حساب|211011002|الخطوط الليبية|0"),
                                        QStringLiteral("اضافة مزود|40|الخطوط الليبية||0")}));
    EXPECT_TRUE(f->E0->text().isEmpty());
    // Unlike the customer form, which keeps the type for the next entry, this one empties it after
    // a save.
    EXPECT_TRUE(f->CB1->currentText().isEmpty());
    EXPECT_EQ(f->Edit4->text(), "0.000");
    EXPECT_FALSE(f->CheckBox1->isChecked());
}

TEST_F(PartiesTest, VendorModificationAndDeletion)
{
    addVendor("30", QStringLiteral("الأول"), "211011001");
    addVendor("31", QStringLiteral("الثاني"), "211011002");
    addVendor("32", QStringLiteral("الثالث"), "211011003");
    exec("delete from traceop");
    TNewVendor* f = openVendor();
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);

    f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "code", "30"));
    f->DBGrid1DblClick();
    EXPECT_EQ(f->E0->text(), "30");
    EXPECT_EQ(f->Edit1->text(), "211011001");
    EXPECT_EQ(f->Edit4->text(), "0.000");
    EXPECT_EQ(f->CB2->currentIndex(), 0);

    f->E0->setText("31");
    f->BB2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kNumberOfVendor});
    boxes->clear();
    // Loading again brings back number 30 after the refused 31, so that only the account is wrong
    // in the next try.
    f->DBGrid1DblClick();
    f->Edit1->setText("211011002");
    f->BB2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kAccountOfVendor});
    EXPECT_TRUE(auditRows().isEmpty());

    boxes->clear();
    f->DBGrid1DblClick();
    f->CheckBox1->setChecked(true);
    f->Edit1->setText("211011050");
    f->BB2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kVendorModified});
    // The tick from CheckBox1 is stored here, and the vendor has moved to an account that was not
    // in the chart and had to be made.
    EXPECT_EQ(value("select concat(inactive, '|', GLaccno) from vendors where code = 30"), "1|211011050");
    EXPECT_EQ(chartRows("211011050"), QStringList{QStringLiteral("211011050|الأول|6|35")});
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("دليل الحسابات|اضافة حساب|211011050|الأول|0"),
                                        QStringLiteral("تعديل مزود|30|الأول||0")}));

    // Deleting: the vendor's ledger and its journal lines hold it; the form
    // deletes the vendor loaded, none when none is.
    exec("insert into vendorstatment (vendorid, Debit) values (211011002, 5)");
    // Vendor 31 is held by the ledger row on its account 211011002 and vendor 32 by this journal
    // line on 211011003. Vendor 30 moved to 211011050 above, which has neither, so it alone can
    // go.
    exec("insert into details (EntityNo, Mon, Yr, AccNo, madeen) values (1, '01', '2025', '211011003', 5)");
    exec("delete from traceop");
    MF->GenDeleteRecord = true;
    f->BitBtn4Click();
    boxes->clear();
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSureDelete});
    EXPECT_EQ(rows("select count(*) from vendors"), QStringList{"3"});

    const struct {
        const char* code;
        QStringList messages;
        const char* left;
        bool right = true;
    } cases[] = {
        {"31", {kSureDelete, kHasMoves}, "3"},
        {"32", {kSureDelete, kHasJournal}, "3"},
        {"30", {kSureDelete}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MF->GenDeleteRecord = c.right;
        f->DBGrid1->setCurrentRow(rowOf(f->DBGrid1, "code", c.code));
        // The double click loads the vendor, and B2 deletes the loaded one; selecting the row is
        // not enough in this form.
        f->DBGrid1DblClick();
        boxes->clear();
        f->B2Click();
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(value("select count(*) from vendors"), c.left);
    }
    // The delete removes only the vendor. Its account stays in the chart, as a customer's does.
    EXPECT_EQ(value("select count(*) from acclist where ano = '211011050'"), "1");
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("حذف مزود|30|الأول|211011050|0")});
}

// ---------------------------------------------------------------- import

class Workbook {
public:
    // Rows from row 3 on, the values from column B.
    explicit Workbook(const QVector<QVariantList>& rows)
    {
        path = dir.filePath("parties.xlsx");
        vsheet::ExportOptions o;
        o.path = path;
        o.headingRow = 0;
        // The first element of the rows lands in sheet row 3, the second in row 4 and so on. The
        // tests count on this when they expect a refusal in row 4 for the second element.
        o.firstRow = 3;
        o.firstColumn = 2;
        o.open = false;
        vsheet::exportRows(rows, o);
    }
    // The directory and the workbook in it are removed when this object goes, so it has to outlive
    // every read of the path.
    QTemporaryDir dir;
    QString path;
};

TEST_F(PartiesTest, CustomerImportTakesTheWholeFileOrNothing)
{
    addCustomer("1001", QStringLiteral("قائم"), "113011001");
    exec("delete from traceop");
    // The columns are number, name, account, telephone and type. One row has its number and
    // account as text and the other as numeric cells, and both must arrive as the same kind of
    // digits. The empty row between them is passed over and does not end the import.
    const Workbook good({{"3001", QStringLiteral("شركة أ"), "113011101", "091", "113011"},
                         {},
                         {3002, QStringLiteral("شركة ب"), 113011102, "", "113011"}});
    TAgency* f = openAgency();
    vui::FileDialogRecorder fileAnswers;
    fileAnswers.answer(good.path);

    f->I1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kNotAdmin});
    EXPECT_EQ(customerRows().size(), 1);

    MF->IsVantoroAdmin = true;
    boxes->clear();
    f->I1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم استيراد 2 سجل بنجاح")});
    // The bar counted the rows checked and written, and is gone again.
    EXPECT_EQ(f->pbImport->maximum(), 4);
    // Two filled rows, each counted once when checked and once when written, make 4; the empty row
    // is not counted.
    EXPECT_EQ(f->pbImport->value(), 4);
    EXPECT_FALSE(f->pbImport->isVisible());
    // The file gives five columns, and the others get fixed values: currency LYD, nocomm 1, and 0
    // for comp_status, isnotclient and iatano. Customer 3002 has no telephone, for the import does
    // not ask for a contact as the form does.
    EXPECT_EQ(rows("select agencyid, agency, GenAccNo, tel1, custype, xcurr, comp_status, nocomm, isnotclient,"
                   " GenCompID, iatano from agencies where agencyid like '300%' order by agencyid"),
              (QStringList{QStringLiteral("3001|شركة أ|113011101|091|113011|LYD|0|1|0|35|0"),
                           QStringLiteral("3002|شركة ب|113011102||113011|LYD|0|1|0|35|0")}));
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    // The import writes the parties only. Their accounts 113011101 and 113011102 are not added to
    // the chart, unlike with a save from the form.
    EXPECT_TRUE(chartRows("1130111").isEmpty());
    // One audit row for the file, in its transaction.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("Import From Excel|agencies|2||0")});

    // A refused row anywhere leaves the whole file out.
    const Workbook broken({{"3003", QStringLiteral("شركة ج"), "113011103", "", "113011"},
                           {"1001", QStringLiteral("مكرر"), "113011104", "", "113011"}});
    boxes->clear();
    // Sheet row 4 repeats the number of customer 1001. Row 3 is valid but must not be kept either,
    // so the three customers are 1001 and the two from the good file.
    EXPECT_FALSE(f->XlsChartOfAccounts_To_MySQL(broken.path));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم يتم استيراد اي سجل، خطأ في السطر 4: توجد شركة بنفس الرقم")});
    EXPECT_EQ(customerRows().size(), 3);

    // A file that is no workbook.
    QFile text(good.dir.filePath("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The name ends like a workbook's, so it is the content that has to be recognised as wrong,
    // and the form must answer with an error box and not fail.
    text.write("not a workbook");
    text.close();
    boxes->clear();
    EXPECT_FALSE(f->XlsChartOfAccounts_To_MySQL(text.fileName()));
    EXPECT_EQ(boxes->texts().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
}

TEST_F(PartiesTest, ImportRefusesTheFirstBadRow)
{
    addCustomer("1001", QStringLiteral("قائم"), "113011001");
    const QVariantList ok{"3001", QStringLiteral("أ"), "113011101", "", "113011"};
    // The row given is the row of the sheet, so an empty file is refused at row 3, where the data
    // would begin. Numbers are compared by value within the file too: 03001 repeats the 3001 of
    // the row above it. The longest number allowed has 10 digits, and the one refused has 11.
    const struct {
        const char* what;
        QVector<QVariantList> rows;
        int row;
        const char* reason;
    } cases[] = {
        {"nothing below row 2", {}, 3, "لا توجد بيانات للاستيراد"},
        {"no name", {ok, {"3002", "", "113011102", "", "113011"}}, 4, "الاسم فارغ"},
        {"an account of letters", {ok, {"3002", "ب", "11301A", "", "113011"}}, 4, "رقم الحساب غير صحيح"},
        {"a number twice in the file", {ok, {"03001", "ب", "113011102", "", "113011"}}, 4, "الرقم مكرر في الملف"},
        {"an account twice in the file", {ok, {"3002", "ب", "113011101", "", "113011"}}, 4, "رقم الحساب مكرر في الملف"},
        {"an account of another customer", {ok, {"3002", "ب", "113011001", "", "113011"}}, 4, "توجد شركة بنفس رقم الحساب"},
        {"a number too long", {{"12345678901", "ب", "113011102", "", "113011"}}, 3, "الرقم اطول من 10 خانات"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Workbook book(c.rows);
        // The import is called without the form, so the row and the reason can be checked apart
        // from the sentence the form builds from them.
        const parties::ImportOutcome out =
            parties::importCustomers(MF->context(), vsheet::readSheet(book.path));
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.failedRow, c.row);
        EXPECT_EQ(out.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(customerRows().size(), 1);
    }

    // Vendors: the numbers are digits.
    const Workbook vendors({{"50", QStringLiteral("مزود"), "211011101", "", "211011"},
                            {"5A", QStringLiteral("مزود ب"), "211011102", "", "211011"}});
    const parties::ImportOutcome refused = parties::importVendors(MF->context(), vsheet::readSheet(vendors.path));
    // The 5A stands in the second row. Vendor 50 in the row before is valid and is left out with
    // it.
    EXPECT_EQ(refused.failedRow, 4);
    EXPECT_TRUE(rows("select code from vendors").isEmpty());
    const Workbook vendorsOk({{"50", QStringLiteral("مزود"), "211011101", "", "211011"}});
    const parties::ImportOutcome taken =
        parties::importVendors(MF->context(), vsheet::readSheet(vendorsOk.path));
    EXPECT_TRUE(taken.ok());
    EXPECT_EQ(taken.rows, 1);
    EXPECT_EQ(rows("select concat(code, '|', vendorName, '|', GLaccno, '|', inactive) from vendors"),
              QStringList{QStringLiteral("50|مزود|211011101|0")});
}

// The customers' and vendors' own import takes a party's account only under
// its heading of the chart, as the party forms do: a cash box, a bank or
// the other kind of party's account refuses the whole file, naming the row
// and the account, with nothing written and no audit row. A file that
// passes is written with one audit row.
TEST_F(PartiesTest, ThePartiesImportTakesOnlyAccountsUnderTheirHeadingAndIsAudited)
{
    // Both accounts are in the chart at the deepest level, so they can be refused only for
    // standing outside the party's heading.
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values ('111011001', 'الخزينة الرئيسية', 6),"
                           " ('112011001', 'مصرف الجمهورية', 6)"));
    MF->IsVantoroAdmin = true;
    // The first marker takes the row and the second the reason, which for these cases is the whole
    // sentence from outsideHeading.
    const QString failed = QStringLiteral("لم يتم استيراد اي سجل، خطأ في السطر %1: %2");
    const struct {
        const char* what;
        bool vendors;
        const char* account;
    } refused[] = {
        {"a customer on the cash box", false, "111011001"},
        {"a customer on a bank", false, "112011001"},
        {"a customer on a vendor's account", false, "211011777"},
        {"a customer on the customers' heading itself", false, "113"},
        {"a vendor on the cash box", true, "111011001"},
        {"a vendor on a customer's account", true, "113011777"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // A valid party in row 3 comes before the refused one in row 4, so the empty tables below
        // show that the whole file was left out. The heading 113 itself is refused as well: an
        // account must lie below its heading.
        const Workbook book({{"776", QStringLiteral("سليم"), c.vendors ? "211011776" : "113011776", "", ""},
                             {"777", QStringLiteral("منتحل"), c.account, "", ""}});
        // The two forms are different types with the common base PartyForm, so one side of the
        // choice needs the cast for the expression to have a type.
        PartyForm* f = c.vendors ? static_cast<PartyForm*>(openVendor()) : openAgency();
        boxes->clear();
        EXPECT_FALSE(f->XlsChartOfAccounts_To_MySQL(book.path));
        const QString heading = QLatin1String(c.vendors ? "211" : "113");
        EXPECT_EQ(boxes->texts(),
                  QStringList{failed.arg(4).arg(outsideHeading(QLatin1String(c.account), heading, c.vendors))});
        EXPECT_TRUE(customerRows().isEmpty());
        EXPECT_TRUE(rows("select code from vendors").isEmpty());
        EXPECT_TRUE(auditRows().isEmpty());
        deleteForms(Agency, NewVendor);
    }

    for (const bool vendors : {false, true}) {
        SCOPED_TRACE(vendors ? "vendors" : "customers");
        // The audit table is emptied for each kind, so the one row expected below belongs to this
        // import and not to the one before.
        exec("delete from traceop");
        const Workbook book({{"777", QStringLiteral("شركة"), vendors ? "211011777" : "113011777", "", ""}});
        PartyForm* f = vendors ? static_cast<PartyForm*>(openVendor()) : openAgency();
        boxes->clear();
        EXPECT_TRUE(f->XlsChartOfAccounts_To_MySQL(book.path));
        EXPECT_EQ(auditRows(), QStringList{QStringLiteral("Import From Excel|%1|1||0")
                                               .arg(QLatin1String(vendors ? "vendors" : "agencies"))});
        deleteForms(Agency, NewVendor);
    }
    // Customer and vendor both have the number 777. The two kinds are numbered apart, so neither
    // stands in the way of the other.
    EXPECT_EQ(rows("select agencyid, GenAccNo from agencies"), QStringList{QStringLiteral("777|113011777")});
    EXPECT_EQ(rows("select code, GLaccno from vendors"), QStringList{QStringLiteral("777|211011777")});
}

// A party added by hand takes its account under its own heading too: a
// vendor is not given the cash box the chart holds, nor a customer a new
// account outside the customers' branch.
TEST_F(PartiesTest, APartyAddedByHandTakesAnAccountUnderItsHeading)
{
    // Only the cash box is put in the chart; the expense accounts beginning with 5 are not. The
    // cases thus cover an account that exists under another heading as well as ones the save would
    // have to make.
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values ('111011001', 'الخزينة الرئيسية', 6)"));
    const struct {
        const char* what;
        bool vendor;
        const char* account;
    } cases[] = {
        {"a vendor on the cash box", true, "111011001"},
        {"a vendor on an expense", true, "511011001"},
        {"a customer on a new account among the expenses", false, "511011002"},
        {"a customer on a vendor's account", false, "211011003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        if (c.vendor) {
            TNewVendor* f = openVendor();
            fillVendor(f);
            f->Edit1->setText(QLatin1String(c.account));
            f->B1Click();
        } else {
            TAgency* f = openAgency();
            fillCustomer(f);
            f->Edit1->setText(QLatin1String(c.account));
            f->B1Click();
        }
        EXPECT_EQ(boxes->texts(), QStringList{outsideHeading(QLatin1String(c.account), QLatin1String(c.vendor ? "211" : "113"),
                                                              c.vendor)});
        EXPECT_TRUE(customerRows().isEmpty());
        EXPECT_TRUE(rows("select code from vendors").isEmpty());
        // The heading must be checked before the account is made; otherwise the refusal could
        // leave a new expense account in the chart.
        EXPECT_EQ(value("select count(*) from acclist where ano like '5%'"), QStringLiteral("0"));
        EXPECT_TRUE(auditRows().isEmpty());
        deleteForms(Agency, NewVendor);
    }
}

// A row the server refuses while the import writes: nothing is kept, and
// the row is told in the program's words; the server's own text is only
// for the log.
TEST_F(PartiesTest, ARowTheServerRefusesIsToldInTheProgramsWords)
{
    // Only vendor 51 is refused, so vendor 50 has been written by then and must be taken back. The
    // doubled quotes stand for single ones inside the SQL text, which gives the 'vendorName'
    // looked for below.
    exec("CREATE TRIGGER refuse_vendor BEFORE INSERT ON vendors FOR EACH ROW "
         "IF NEW.code = 51 THEN SIGNAL SQLSTATE '22001' SET MESSAGE_TEXT = 'Data too long for column ''vendorName'''; "
         "END IF");
    const Workbook book({{"50", QStringLiteral("مزود"), "211011101", "", "211011"},
                         {"51", QStringLiteral("مزود ب"), "211011102", "", "211011"}});
    const parties::ImportOutcome out = parties::importVendors(MF->context(), vsheet::readSheet(book.path));
    // The trigger is dropped before anything is checked, because SetUp drops only agencies_refuse
    // and vendors_refuse by name.
    exec("DROP TRIGGER refuse_vendor");
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.failedRow, 4);
    EXPECT_TRUE(out.reason.startsWith(QStringLiteral("تعذر حفظ هذا السطر في قاعدة البيانات"))) << out.reason.toStdString();
    EXPECT_FALSE(out.reason.contains(QStringLiteral("Data too long")));
    // The server's text is kept apart in serverText, so the clerk's message can stay free of it
    // while the cause is not lost.
    EXPECT_TRUE(out.serverText.contains(QStringLiteral("Data too long for column 'vendorName'")))
        << out.serverText.toStdString();
    EXPECT_TRUE(rows("select code from vendors").isEmpty());
}

// ---------------------------------------------------------------- print and export

TEST_F(PartiesTest, PrintAndExportFollowTheFilter)
{
    addCustomer("1001", QStringLiteral("شركة النخيل"), "113011001");
    addCustomer("1002", QStringLiteral("وكالة الواحة"), "113012001", "113012");
    TAgency* f = openAgency();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);

    // The filter needs a type name.
    f->BitBtn1Click();
    // Without a chosen type the filter changes nothing, and both customers stay in the list.
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    f->CB11->setCurrentIndex(1);
    EXPECT_EQ(f->CB22->currentIndex(), 1);
    f->BitBtn1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);

    {
        vrep::OutputRecorder printed;
        f->BitBtn2Click();
        ASSERT_EQ(printed.outputs().size(), 1);
        // Blanks are removed from the PDF's text and from the expected words, so it does not
        // matter how the text was spaced. The KC form turns the presentation shapes of Arabic
        // letters into the plain letters, which makes the two comparable.
        const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
        for (const QString& expected : {QStringLiteral("شركة السفر"), QStringLiteral("قائمة باسماء الجهات"),
                                        QStringLiteral("وكالة الواحة"), QStringLiteral("113012001"),
                                        QStringLiteral("مشغل الاختبار"), QStringLiteral("صفحة1")})
            EXPECT_TRUE(text.contains(vtest::withoutSpaces(expected.normalized(QString::NormalizationForm_KC))))
                << expected.toStdString();
        // The customer of the other type must be missing, which shows that the print takes the
        // filtered list and not the whole table.
        EXPECT_FALSE(text.contains(vtest::withoutSpaces(
            QStringLiteral("شركة النخيل").normalized(QString::NormalizationForm_KC))));
    }

    // Test mode sends Qt's standard locations to separate test directories, so the export does not
    // land among the user's own files. It is switched off before the ASSERT, so a failure cannot
    // leave it on for later tests.
    QStandardPaths::setTestModeEnabled(true);
    f->BitBtn3Click();
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(f->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // The workbook has been read by now, so it is removed before the checks, and a failed one
    // leaves no file behind.
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    // The headings stand in row 5 and the data starts in row 6, with rows and columns counted from
    // 1. Row 7 is empty because the filter left one customer.
    EXPECT_EQ(sheet.cell(5, 1).text, "GenAccNo");
    EXPECT_EQ(sheet.cell(5, 2).text, "FT");
    EXPECT_EQ(sheet.cell(5, 19).text, "isnotclient");
    EXPECT_EQ(sheet.cell(6, 1).text, "113012001");
    EXPECT_EQ(sheet.cell(6, 2).text, "1002");
    EXPECT_EQ(sheet.cell(6, 3).text, QStringLiteral("وكالة الواحة"));
    EXPECT_TRUE(sheet.cell(7, 1).isEmpty());

    // The vendor list starts in column B.
    addVendor("30", QStringLiteral("الخطوط"), "211011001");
    TNewVendor* v = openVendor();
    {
        vrep::OutputRecorder printed;
        v->BitBtn2Click();
        ASSERT_EQ(printed.outputs().size(), 1);
        const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(
            QStringLiteral("قائمة باسماء المزودين").normalized(QString::NormalizationForm_KC))));
        EXPECT_TRUE(text.contains("211011001"));
    }
    QStandardPaths::setTestModeEnabled(true);
    v->ExporttoExcel1Click();
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(v->lastExport.path.isEmpty());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(v->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    sheet = vsheet::readSheet(v->lastExport.path);
    // As above, the file is removed once it has been read. The layout has the same rows as the
    // customers' export but lies one column further right, so Code is in column 2 and column 1
    // stays empty.
    QFile::remove(v->lastExport.path);
    EXPECT_TRUE(sheet.cell(5, 1).isEmpty());
    EXPECT_EQ(sheet.cell(5, 2).text, "Code");
    EXPECT_EQ(sheet.cell(5, 21).text, "CasaNO");
    EXPECT_EQ(sheet.cell(6, 2).text, "30");
    EXPECT_EQ(sheet.cell(6, 3).text, "211011001");
}

TEST(DecimalTextTest, RoundsOnTheTextWithTheCompanyFormat)
{
    // The digits after the point in the format set the decimals, and a half is rounded up with its
    // carry: 9.995 with two decimals becomes 10.00. Leading zeros go, as in 007 to 7.0, and a
    // missing one is added, as in .5 to 0.50. An empty format returns the text as it is. Text that
    // is no number gives nullopt rather than zero, so the caller can refuse it.
    const struct {
        const char* text;
        const char* format;
        std::optional<QString> expected;
    } cases[] = {
        {"1500.5", "0.000", QStringLiteral("1500.500")},
        {"0", "0.000", QStringLiteral("0.000")},
        {".5", "0.00", QStringLiteral("0.50")},
        {"2.345", "0.00", QStringLiteral("2.35")},
        {"9.995", "0.00", QStringLiteral("10.00")},
        {"12.4", "0", QStringLiteral("12")},
        {"007", "0.0", QStringLiteral("7.0")},
        {"12.5", "", QStringLiteral("12.5")},
        {"", "0.00", std::nullopt},
        {".", "0.00", std::nullopt},
        {"1.2.3", "0.00", std::nullopt},
        {"abc", "0.00", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parties::formatDecimal(QString::fromUtf8(c.text), QString::fromUtf8(c.format)), c.expected)
            << c.text << " " << c.format;
}

} // namespace

namespace {

// The account box takes digits only, typed or pasted; the save functions
// refuse any other account number whatever box it came from.
TEST_F(PartiesTest, AccountNumbersAreDigitsOnly)
{
    for (bool vendor : {false, true}) {
        SCOPED_TRACE(vendor ? "vendor" : "customer");
        PartyForm* f = vendor ? static_cast<PartyForm*>(openVendor()) : static_cast<PartyForm*>(openAgency());
        QLineEdit* box = f->Edit1;
        box->clear();
        box->setFocus();
        // Typed keys are filtered one at a time: the letter is dropped and the digits around it
        // stay.
        vtest::type(box, QStringLiteral("11a3"));
        EXPECT_EQ(box->text(), "113");
        // A paste with anything but plain digits is refused as a whole. The Arabic digits and the
        // letter do not go in, and neither does the 1 at the end, which would otherwise make 1131.
        QApplication::clipboard()->setText(QStringLiteral("٣٣x1"));
        box->paste();
        EXPECT_EQ(box->text(), "113");
        // A paste of digits goes in at the cursor, here at the end, so 113 and 011001 make the
        // nine digits of an account.
        QApplication::clipboard()->setText(QStringLiteral("011001"));
        box->paste();
        EXPECT_EQ(box->text(), "113011001");
        delete f;
    }

    parties::Customer c;
    c.agencyid = QStringLiteral("77");
    c.agency = QStringLiteral("حرف في الحساب");
    // This account and the vendor's below both have nine characters, so they would pass a check of
    // the length alone and have to be refused for the letter and the blank.
    c.GenAccNo = QStringLiteral("11301100A");
    c.custype = QStringLiteral("113011");
    c.tel1 = QStringLiteral("0911");
    EXPECT_EQ(parties::addCustomer(MF->context(), c, {6, 35}).refusal, parties::Refusal::AccountNotDigits);
    parties::Vendor v;
    v.code = QStringLiteral("77");
    v.vendorName = QStringLiteral("مزود");
    v.GLaccno = QStringLiteral("2110 1100");
    EXPECT_EQ(parties::addVendor(MF->context(), v, {6, 35}).refusal, parties::Refusal::AccountNotDigits);
    EXPECT_EQ(count("select count(*) from agencies where agencyid = '77'"), 0);
    EXPECT_EQ(count("select count(*) from vendors where code = 77"), 0);
}

} // namespace
