// The city and account-group forms over a real company database: adding
// with the refusals, removing from the grid, the audit rows written in the
// same unit as the rows they describe, and the keyboard of each box.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "refdata/Add_AccType.h"
#include "refdata/Add_cities.h"
#include "refdata/core/Cities.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kCityTaken = QStringLiteral("توجد مدينة بنفس الرقم");
const QString kCityAdded = QStringLiteral("تم تسجيل المدينة بنجاح");
const QString kSureDelete = QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟");
const QString kDeleted = QStringLiteral("تم حذف البيان بنجاح");
const QString kGroupAdded = QStringLiteral("تم تسجيل البيان بنجاح");

// Fixture for both forms. A test starts from two cities, BEN and CAI, and checks the tables as
// well as the form, so a form that reports success without writing, or writes without reporting,
// fails.
class CitiesTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("cty")); }

    void SetUp() override
    {
        // A trigger lives in the database, not in the test, so one left by a test that stopped
        // early would refuse the audit inserts of the tests after it. "if exists" lets the usual
        // case, no trigger, pass.
        exec("drop trigger if exists traceop_refuse");
        db->reset();
        // By code BEN comes before CAI, so in the grid BEN is row 0 and CAI is row 1; the tests
        // pick rows by these numbers.
        exec(QStringLiteral("insert into cities (code, name) values ('BEN', 'بنغازي'), ('CAI', 'القاهرة')"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Both forms are passed whichever the test opened. The call therefore has to cope with a
        // form that was never opened and with one the test has already closed.
        deleteForms(Add_cities, Add_AccType);
        FormTest::TearDown();
    }

    // The columns of a row come back joined with '|', as in "TIP|name". The order by keeps the
    // comparison independent of the order in which rows were inserted.
    static QStringList cityRows() { return rows("select code, name from cities order by code"); }

    static TAdd_cities* openCities() { return open(Add_cities); }
    static TAdd_AccType* openGroups() { return open(Add_AccType); }
};

TEST_F(CitiesTest, AddCityAndItsRefusals)
{
    TAdd_cities* f = openCities();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة مدينة"));
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->value(0, "code").toString(), "BEN");

    // An empty message list means the form refuses in silence: missing input gets no box, while a
    // code in use gets an error. The last row shows that codes are compared without regard to
    // case, since "cai" collides with the stored CAI.
    const struct {
        const char* what;
        const char* code;
        const char* name;
        QStringList messages;
    } refusals[] = {
        {"no code", "", "طرابلس", {}},
        {"a code of spaces", "  ", "طرابلس", {}},
        {"no name", "TIP", "", {}},
        {"a code in use", "BEN", "بنينا", {kCityTaken}},
        {"a code in use, typed in lower case", "cai", "القاهرة الجديدة", {kCityTaken}},
    };
    const QStringList before = cityRows();
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        f->E1->setText(QString::fromUtf8(c.code));
        f->E2->setText(QString::fromUtf8(c.name));
        // The focus is moved away first, so finding it in the code box afterwards proves that the
        // refusal put it there.
        f->B2->setFocus();
        f->B1Click();
        // The whole list is compared, so an extra box fails the case just as a missing one does.
        EXPECT_EQ(boxes->texts(), c.messages);
        // A silent refusal leaves no box to index, so the type is looked at only when a message
        // was expected.
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
            EXPECT_TRUE(f->E1->hasFocus());
        }
        EXPECT_EQ(cityRows(), before);
    }
    // Checked once after the loop: one audit row from any of the five refusals would show up here.
    EXPECT_TRUE(auditRows().isEmpty());

    boxes->clear();
    f->E1->setText("TIP");
    f->E2->setText(QStringLiteral("طرابلس"));
    f->B1Click();
    // ASSERT rather than EXPECT, because the next line indexes the first box and must not run when
    // there is none.
    ASSERT_EQ(boxes->texts(), QStringList{kCityAdded});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(cityRows(), (QStringList{QStringLiteral("BEN|بنغازي"), QStringLiteral("CAI|القاهرة"),
                                       QStringLiteral("TIP|طرابلس")}));
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة مدينة|TIP|طرابلس||0")});
    EXPECT_TRUE(f->E1->text().isEmpty());
    EXPECT_TRUE(f->E2->text().isEmpty());
    EXPECT_TRUE(f->E1->hasFocus());
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
}

// Forces the second write of an add to fail and checks that the first one, the city row itself, is
// undone with it.
TEST_F(CitiesTest, CityAndItsAuditRowAreOneUnit)
{
    TAdd_cities* f = openCities();
    // An unhandled SIGNAL with state 45000 reaches the client as MySQL error 1644, the number the
    // expected message carries.
    exec("create trigger traceop_refuse before insert on traceop for each row"
         " signal sqlstate '45000' set message_text = 'audit refused'");
    f->E1->setText("TIP");
    f->E2->setText(QStringLiteral("طرابلس"));
    f->B1->click();
    // Dropped before the first ASSERT, since a failed ASSERT leaves the test at once and would
    // skip the drop.
    exec("drop trigger traceop_refuse");

    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")));
    // Still BEN and CAI. Had the city been committed apart from its audit row, TIP would make it
    // three.
    EXPECT_EQ(cityRows().size(), 2);
    // A transaction left open on the shared connection would swallow the next form's writes into
    // the failed unit.
    EXPECT_FALSE(MF->MyConnection1.inTransaction());
    EXPECT_EQ(f->E1->text(), "TIP");  // kept for another try
}

TEST_F(CitiesTest, DeleteCityFromTheGrid)
{
    TAdd_cities* f = openCities();
    // Row 1 is CAI, while the box below names BEN, so the audit row further down tells which of
    // the two the delete followed.
    f->DBGrid1->setCurrentRow(1);
    f->E1->setText("BEN");  // the boxes do not choose the city

    // The No serves a single question. After it the same click goes through without a scripted
    // answer, because the boxes then confirm by default.
    boxes->answer(vui::mrNo);
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSureDelete});
    EXPECT_EQ(cityRows().size(), 2);

    boxes->clear();
    f->B2Click();
    EXPECT_EQ(boxes->texts(), (QStringList{kSureDelete, kDeleted}));
    EXPECT_EQ(cityRows(), QStringList{QStringLiteral("BEN|بنغازي")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("حذف مدينة|CAI|القاهرة||0")});
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // A city removed meanwhile by another workstation: nothing more is written.
    boxes->clear();
    // Run behind the form's back, so the grid still shows BEN as its current row. The question is
    // asked, the delete finds no row, and neither the success box nor a second audit row follows;
    // the grid is reloaded and ends empty.
    exec("delete from cities");
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSureDelete});
    EXPECT_EQ(auditRows().size(), 1);
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);

    // An empty grid asks nothing.
    boxes->clear();
    f->B2Click();
    EXPECT_TRUE(boxes->texts().isEmpty());

    // The exit button empties the code box and closes the form.
    f->E1->setText("XYZ");
    // The box is read after the form was closed, so the test relies on the form outliving its own
    // handler. Keep this check ahead of the freed one.
    QLineEdit* code = f->E1;
    f->B3Click();
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(vtest::freed(Add_cities));
}

// Moves the focus as an operator would and reads the keyboard layout after each step: English for
// the city code, Arabic for the name, and the same split between the two names of an account
// group.
TEST_F(CitiesTest, KeyboardFollowsTheBox)
{
    TAdd_cities* f = openCities();
    f->E1->setFocus();
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::English);
    QTest::keyClick(f->E1, Qt::Key_Return);
    EXPECT_TRUE(f->E2->hasFocus());
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::Arabic);
    QTest::keyClick(f->E2, Qt::Key_Return);
    EXPECT_TRUE(f->B1->hasFocus());

    TAdd_AccType* g = openGroups();
    EXPECT_TRUE(g->edtName_Ar->hasFocus());
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::Arabic);
    g->edtName_En->setFocus();
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::English);
}

TEST_F(CitiesTest, AccountGroupsAddAndDelete)
{
    TAdd_AccType* f = openGroups();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة مجموعة الحسابات"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);

    // Without an Arabic name nothing happens.
    f->edtName_En->setText("Assets");
    f->btnSaveClick();
    f->edtName_Ar->setText("   ");
    f->btnSaveClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(rows("select * from acctypeindx").isEmpty());

    // The third group has no English name and is still accepted: only the Arabic one is required.
    const struct {
        const char* ar;
        const char* en;
    } groups[] = {{"الاصول", "Assets"}, {"الخصوم", "Liabilities"}, {"الايرادات", ""}};
    for (const auto& g : groups) {
        boxes->clear();
        f->edtName_Ar->setText(QString::fromUtf8(g.ar));
        f->edtName_En->setText(QString::fromUtf8(g.en));
        f->btnSaveClick();
        EXPECT_EQ(boxes->texts(), QStringList{kGroupAdded});
        EXPECT_TRUE(f->edtName_Ar->text().isEmpty());
        EXPECT_TRUE(f->edtName_En->text().isEmpty());
        EXPECT_TRUE(f->edtName_Ar->hasFocus());
    }
    // The number is cut off the front and kept in "first" instead of being assumed to be 1. A row
    // "7|name|Assets|1" would give 7 and leave "name|Assets|1" to compare.
    const QStringList stored = rows("select acctypeid, acctypename, acctypename_en, status from acctypeindx order by acctypeid");
    ASSERT_EQ(stored.size(), 3);
    const int first = stored[0].section('|', 0, 0).toInt();
    EXPECT_EQ(stored[0].section('|', 1), QStringLiteral("الاصول|Assets|1"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(0));

    // Delete the first group while the boxes hold other text: the audit row
    // names the group taken off the list.
    exec("delete from traceop");
    f->DBGrid1->setCurrentRow(0);
    f->edtName_Ar->setText(QStringLiteral("نص اخر"));
    boxes->answer(vui::mrNo);
    f->btnDeleteClick();
    EXPECT_EQ(rows("select count(*) from acctypeindx where status = 1"), QStringList{"3"});

    boxes->clear();
    f->btnDeleteClick();
    EXPECT_EQ(boxes->texts(), (QStringList{kSureDelete, kDeleted}));
    // Deleting a group keeps its row and sets status to 0. The grid and accountgroups::active then
    // leave it out, while the number stays taken.
    EXPECT_EQ(rows(QStringLiteral("select status from acctypeindx where acctypeid = %1").arg(first)), QStringList{"0"});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("نوع حساب|الاصول|Assets||0")});
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->value(0, "acctypename").toString(), QStringLiteral("الخصوم"));
    EXPECT_TRUE(f->edtName_Ar->text().isEmpty());
    const QList<accountgroups::AccountGroup> active = accountgroups::active(MF->MyConnection1);
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active[0].acctypename, QStringLiteral("الخصوم"));

    // The same name again is a new group with a new number.
    f->edtName_Ar->setText(QStringLiteral("الاصول"));
    f->btnSaveClick();
    // Asking for a number above the first one tells a new row from the old one switched back to
    // status 1, which would also match the name.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from acctypeindx where acctypename = 'الاصول' and status = 1"
                                  " and acctypeid > %1").arg(first)),
              QStringList{"1"});

    // A group already taken off the list writes nothing more.
    EXPECT_FALSE(accountgroups::remove(MF->context(), first).has_value());
}

} // namespace
