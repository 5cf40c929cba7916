// The tag, payment-method, policy, cost-centre and sub-agent editors, the
// sales-policy screen, the bank details and the ticket reader's mailboxes
// over real databases. The tag editor carries the pattern the small lists
// share in full; the others show their own checks as tables of cases.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "refdata/Add_CostCenter.h"
#include "refdata/Add_Policy.h"
#include "refdata/Add_payMethod.h"
#include "refdata/Add_tags.h"
#include "refdata/Bankdetails.h"
#include "refdata/EMailReaderSetting.h"
#include "refdata/core/RefLists2.h"
#include "refdata/SalesPolicy.h"
#include "refdata/SubAgent.h"
#include "shell/FormTable.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MailSecrets.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Asked by the tag editor's delete button; the double-click deletes below each have a wording of
// their own.
const QString kSureDelete = QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟");

// Each test starts on a reset database as operator 0001 of level 4. The operator lives in the main
// window MF, which outlasts a test, so it is set afresh every time; a test about lower rights sets
// its own operator after that.
class RefLists2Test : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rl2"));
        // A second table that keeps payment-method codes, as the payment
        // vouchers will.
        exec("alter table paidout add column if not exists PType int null");
        db->keepRows();
    }

    void SetUp() override
    {
        // One test below creates this trigger. Should it stop before its own drop, the trigger
        // would refuse every later insert into traceop, so it is removed here before anything
        // else.
        exec("drop trigger if exists traceop_refuse");
        db->reset();
        // Emptied by name as well as by the reset, because the sales-policy test compares its
        // service lists whole and a leftover row would appear in them.
        exec(QStringLiteral("DELETE FROM services"));
        // The manager of the main window, whatever a test before set.
        MF->OperatorIDNo = QStringLiteral("0001");
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The forms are deleted before the base class tears down, so the next test opens new ones
        // with empty boxes.
        deleteForms(Add_tags, Add_payMethod, Add_Policy, Add_CostCenter, SubAgent, SalesPolicy, Bankdetails,
                    EMailReaderSetting);
        FormTest::TearDown();
    }

    // tagno is the category, counted from 1 while the index of cbb1 counts from 0: the entry at
    // index 1 is stored as 2. Sorting by category and then number fixes the order the tests
    // compare.
    static QStringList tagRows() { return rows("select tagno, tagid, tagname, tagcolor from tagsetting order by tagno, tagid"); }

    // Fills the boxes without adding anything; the caller presses B1. A category of -1 leaves cbb1
    // with nothing chosen. The colour is not touched, so it stays whatever the form held before.
    static void fillTag(TAdd_tags* f, int category, const char* number, const QString& name)
    {
        f->cbb1->setCurrentIndex(category);
        f->E1->setText(QString::fromUtf8(number));
        f->E2->setText(name);
    }
};

// ---------------------------------------------------------------- the shared pattern, on the tags

TEST_F(RefLists2Test, TagEditorFollowsTheListPattern)
{
    // One form serves the whole test and the steps build on each other: the tags added in the
    // middle are the ones deleted and added again at the end, and the audit rows are counted
    // across all of it.
    TAdd_tags* f = open(Add_tags);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة وسم"));
    EXPECT_EQ(f->cbb1->count(), 3);

    // Enter runs category -> number -> name -> add, each box in its language.
    f->cbb1->setFocus();
    QTest::keyClick(f->cbb1, Qt::Key_Return);
    EXPECT_TRUE(f->E1->hasFocus());
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::English);
    QTest::keyClick(f->E1, Qt::Key_Return);
    EXPECT_TRUE(f->E2->hasFocus());
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::Arabic);
    QTest::keyClick(f->E2, Qt::Key_Return);
    EXPECT_TRUE(f->B1->hasFocus());

    // The number box takes digits and a point, nothing else.
    f->E1->setFocus();
    // Sent as single keys, so the box can drop the letter: 1a.5 arrives as 1.5. The box thus lets
    // through a number that is not whole, and the add has to refuse it, as the last case below
    // shows.
    vtest::type(f->E1, "1a.5");
    EXPECT_EQ(f->E1->text(), "1.5");

    // The checks, in order; each failing one leaves the table as it was.
    const struct {
        const char* what;
        int category;
        const char* number;
        QString name;
        // An empty list means the add is refused without a word: a missing category, number or
        // name shows no box, and only a malformed number is explained.
        QStringList messages;
    } refused[] = {
        {"no category", -1, "1", QStringLiteral("أحمر"), {}},
        {"no number", 0, "", QStringLiteral("أحمر"), {}},
        {"no name", 0, "1", QString(), {}},
        {"not a whole number", 0, "1.5", QStringLiteral("أحمر"), {QStringLiteral("رقم الوسم غير صحيح")}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        fillTag(f, c.category, c.number, c.name);
        // Focus is first put somewhere else, so finding it on E1 afterwards is the work of the
        // refusal and not left from the case before.
        f->B2->setFocus();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), c.messages);
        // Only a refusal with a message is held to a focus; where the silent ones leave it is not
        // fixed here.
        if (!c.messages.isEmpty()) {
            EXPECT_TRUE(f->E1->hasFocus());
        }
        EXPECT_TRUE(tagRows().isEmpty());
    }
    EXPECT_TRUE(auditRows().isEmpty());

    // An add: confirmation, one audit row, boxes emptied, colour kept.
    boxes->clear();
    // The lowest byte of the colour is its red part. It is stored as a plain number, so 0x0000FF
    // reads back as 255 and the green 0x00FF00 further down as 65280.
    f->setColour(0x0000FF);  // red
    fillTag(f, 1, "7", QStringLiteral("عاجل"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل هذا الوسم بنجاح")});
    EXPECT_EQ(tagRows(), QStringList{QStringLiteral("2|7|عاجل|255")});
    // The audit row gives the category in words, while the table itself holds only its number, 2.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة وسم|الفئة الثانية|7|عاجل|0")});
    EXPECT_TRUE(f->E1->text().isEmpty());
    EXPECT_TRUE(f->E2->text().isEmpty());
    EXPECT_TRUE(f->E1->hasFocus());
    EXPECT_EQ(f->colorcode, 0x0000FF);
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // The same number is taken within its category only.
    boxes->clear();
    fillTag(f, 1, "7", QStringLiteral("مكرر"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral(" يوجد وسم  بنفس الرقم")});
    EXPECT_TRUE(f->E1->hasFocus());
    fillTag(f, 0, "7", QStringLiteral("أخضر"));
    // The add before left the colour at red, so green has to be set before this one or the new tag
    // would be stored with 255.
    f->setColour(0x00FF00);
    f->B1Click();
    EXPECT_EQ(tagRows(), (QStringList{QStringLiteral("1|7|أخضر|65280"), QStringLiteral("2|7|عاجل|255")}));
    // Two adds went through and the refused duplicate came between them, so a third row would mean
    // that a refusal is audited.
    EXPECT_EQ(auditRows().size(), 2);

    // Ctrl+Delete in the grid changes nothing and asks nothing.
    boxes->clear();
    f->DBGrid1->setFocus();
    f->DBGrid1->setCurrentRow(0);
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(tagRows().size(), 2);

    // The delete button only asks.
    boxes->answer(vui::mrYes);
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSureDelete});
    EXPECT_EQ(tagRows().size(), 2);

    // Double-click: No keeps the row; Yes brings it into the boxes, colour
    // and all, and deletes it without an audit row.
    boxes->clear();
    boxes->answer(vui::mrNo);
    // Picked by category, since both tags carry the number 7 and that would not tell them apart.
    vtest::pickRow(f->DBGrid1, "tagno", "2");
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب فعلاً في حذف هذا الوسم")});
    EXPECT_EQ(tagRows().size(), 2);
    // The row is picked again before the second double-click. No answer is queued this time, and
    // an unanswered question counts as a Yes.
    vtest::pickRow(f->DBGrid1, "tagno", "2");
    f->DBGrid1DblClick();
    EXPECT_EQ(tagRows(), QStringList{QStringLiteral("1|7|أخضر|65280")});
    // The stored category 2 comes back as index 1, the reverse of the step made when the tag was
    // added.
    EXPECT_EQ(f->cbb1->currentIndex(), 1);
    EXPECT_EQ(f->E1->text(), "7");
    EXPECT_EQ(f->E2->text(), QStringLiteral("عاجل"));
    EXPECT_EQ(f->colorcode, 0x0000FF);
    // Still the two rows of the adds, which shows that this delete leaves no trace in the trail.
    EXPECT_EQ(auditRows().size(), 2);

    // ... and it is added again unchanged.
    f->B1Click();
    EXPECT_EQ(tagRows(), (QStringList{QStringLiteral("1|7|أخضر|65280"), QStringLiteral("2|7|عاجل|255")}));

    // Esc closes.
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(vtest::freed(Add_tags));
}

TEST_F(RefLists2Test, AddAndItsAuditRowStandOrFallTogether)
{
    TAdd_tags* f = open(Add_tags);
    // The trigger makes every audit insert fail. SQLSTATE 45000 raised by SIGNAL is reported by
    // the server as error 1644, which is the number the message below must show.
    exec("create trigger traceop_refuse before insert on traceop for each row"
         " signal sqlstate '45000' set message_text = 'audit refused'");
    fillTag(f, 0, "3", QStringLiteral("مؤجل"));
    // click() goes through the button's signal as a user's press does, instead of calling the slot
    // directly.
    f->B1->click();
    // Dropped before the first assertion, because a failed ASSERT leaves the test at once and the
    // trigger would stay behind.
    exec("drop trigger traceop_refuse");
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")));
    // The tag must be gone together with its refused audit row, and no transaction may stay open
    // on the connection, or the next statements would run inside it.
    EXPECT_TRUE(tagRows().isEmpty());
    EXPECT_FALSE(MF->MyConnection1.inTransaction());
    // The typed number is still in its box, so the add can be tried again without typing.
    EXPECT_EQ(f->E1->text(), "3");
}

// ---------------------------------------------------------------- each form's own checks

TEST_F(RefLists2Test, PaymentMethodsAddedOncePerCode)
{
    TAdd_payMethod* f = open(Add_payMethod);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("طريقة دفع"));
    f->E1->setFocus();
    // Each Return goes to the box named, and the two together end on edt1, the box for the English
    // name, with the keyboard turned to English.
    QTest::keyClick(f->E1, Qt::Key_Return);
    QTest::keyClick(f->E2, Qt::Key_Return);
    EXPECT_TRUE(f->edt1->hasFocus());
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::English);
    QTest::keyClick(f->edt1, Qt::Key_Return);
    EXPECT_TRUE(f->B1->hasFocus());

    const struct {
        const char* code;
        QString name;
        const char* nameEn;
        QStringList messages;
        // The whole table after the case, not only the change, so a refusal also proves that
        // nothing was written. The cases share one table and depend on their order: the second add
        // of code 0 is refused because the case before stored it.
        QStringList table;
    } cases[] = {
        {"", QStringLiteral("نقدا"), "Cash", {}, {}},
        {"0", QString(), "Cash", {}, {}},
        {"x1", QStringLiteral("نقدا"), "Cash", {QStringLiteral("رمز طريقة الدفع غير صحيح")}, {}},
        {"-1", QStringLiteral("نقدا"), "Cash", {QStringLiteral("رمز طريقة الدفع غير صحيح")}, {}},
        {"0", QStringLiteral("نقدا"), "Cash", {QStringLiteral("تم تسجيل طريقة قبض / دفع بنجاح")},
         {QStringLiteral("0|نقدا|Cash")}},
        {"0", QStringLiteral("صك"), "", {QStringLiteral("توجد طريقة قبض / دفع  بنفس الرقم")},
         {QStringLiteral("0|نقدا|Cash")}},
        {"1", QStringLiteral("صك"), "", {QStringLiteral("تم تسجيل طريقة قبض / دفع بنجاح")},
         {QStringLiteral("0|نقدا|Cash"), QStringLiteral("1|صك|")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        boxes->clear();
        // Covers the edges of a valid code: 0 is accepted while -1 and x1 are refused. The English
        // name may stay empty, as the row 1|صك| shows.
        f->E1->setText(QString::fromUtf8(c.code));
        f->E2->setText(c.name);
        f->edt1->setText(QString::fromUtf8(c.nameEn));
        f->B1Click();
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(rows("select PType, Pname, Pname_En from paymethods order by PType"), c.table);
    }
    // Seven cases leave two audit rows, one for each add that went through. The English name is
    // not part of them: Cash is in the table but not in the trail.
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("اضافة طريقة قبض / دفع|0|نقدا||0"),
                                        QStringLiteral("اضافة طريقة قبض / دفع|1|صك||0")}));
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
}

TEST_F(RefLists2Test, PaymentMethodInUseAnywhereStays)
{
    // Put in by SQL and not through the form, so the trail starts empty and the check at the end
    // speaks for the deletes alone.
    exec(QString::fromUtf8("insert into paymethods (PType, Pname, Pname_En) values"
                           " (0, 'نقدا', 'Cash'), (1, 'صك', 'Cheque'), (2, 'تحويل', 'Transfer')"));
    // Method 0 is used by a receipt, method 1 by a payment and method 2 by neither. Each used one
    // appears in a single table, so a check that looked at only one of the two would let the other
    // be deleted.
    exec("insert into receipt (receiptno, PType) values (1, 0)");
    exec("insert into paidout (PType) values (1)");
    TAdd_payMethod* f = open(Add_payMethod);

    const QString ask = QStringLiteral("هل ترغب فعلاً في حذف هذه الطريقة");
    const QString used = QStringLiteral("تم استعمال طريقة قبض / دفع هذه سابقاً، لا يمكن حذفها");
    const struct {
        const char* code;
        int answer;
        // The question comes first and the refusal after the Yes; a No ends with the question
        // alone.
        QStringList messages;
        QStringList left;
    } cases[] = {
        {"2", vui::mrNo, {ask}, {"0", "1", "2"}},
        {"0", vui::mrYes, {ask, used}, {"0", "1", "2"}},  // a receipt voucher uses it
        {"1", vui::mrYes, {ask, used}, {"0", "1", "2"}},  // a payment uses it
        {"2", vui::mrYes, {ask}, {"0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        boxes->clear();
        // Emptied before each case so that the code found in E1 after the loop can come only from
        // the last case, the one real delete.
        f->E1->clear();
        boxes->answer(c.answer);
        vtest::pickRow(f->DBGrid1, "PType", QString::fromUtf8(c.code));
        f->DBGrid1DblClick();
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(rows("select PType from paymethods order by PType"), c.left);
    }
    // The deleted method waits in the boxes to be added again.
    EXPECT_EQ(f->E1->text(), "2");
    EXPECT_EQ(f->E2->text(), QStringLiteral("تحويل"));
    EXPECT_EQ(f->edt1->text(), "Transfer");
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    // Neither the refused deletes nor the completed one is audited.
    EXPECT_TRUE(auditRows().isEmpty());
    // No method 9 exists; the routine reports that as a result of its own, apart from a method
    // that is in use.
    EXPECT_EQ(paymethods::remove(MF->MyConnection1, 9), paymethods::DeleteResult::NotFound);
}

TEST_F(RefLists2Test, PoliciesListOnlyActiveOnesAndStartToday)
{
    // Status 0 makes this policy inactive. It must not show in the grid, yet its number 5 stays
    // taken, which the last case below relies on.
    exec("insert into salespolicy (sn, name, startDate, EndDate, Status) values (5, 'old', '2020-01-01', '2020-01-01', 0)");
    TAdd_Policy* f = open(Add_Policy);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("سياسات التسعير والبيع"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);

    const struct {
        const char* number;
        QString name;
        QStringList messages;
    } cases[] = {
        {"", QStringLiteral("موسمية"), {}},
        {"3", QString(), {}},
        {"3.", QStringLiteral("موسمية"), {QStringLiteral("رقم سياسة البيع غير صحيح")}},
        {"3", QStringLiteral("موسمية"), {QStringLiteral("تم تسجيل سياسة بيع  بنجاح")}},
        {"3", QStringLiteral("أخرى"), {QStringLiteral("توجد سياسة بيع سابقة  بنفس الرقم")}},
        // An inactive policy still holds its number.
        {"5", QStringLiteral("أخرى"), {QStringLiteral("توجد سياسة بيع سابقة  بنفس الرقم")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        boxes->clear();
        // A trailing point is enough for a refusal: 3. is not accepted as 3. The next case then
        // stores 3, and the one after it meets that row.
        f->E1->setText(QString::fromUtf8(c.number));
        f->E2->setText(c.name);
        f->B1Click();
        EXPECT_EQ(boxes->texts(), c.messages);
    }
    // The date comes from the database server's clock, as the server may be on another day than
    // the machine running the test. It fills both %1 marks, so a new policy starts and ends on the
    // same day.
    const QString today = MF->context().serverNow().date().toString(Qt::ISODate);
    EXPECT_EQ(rows("select sn, name, startDate, EndDate, Status from salespolicy where sn = 3"),
              QStringList{QStringLiteral("3|موسمية|%1|%1|1").arg(today)});
    // One row for six cases: only the add that succeeded is audited.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("سياسة بيع |3|موسمية||0")});
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->value(0, "sn").toInt(), 3);

    // Double-click deletes nothing; Ctrl+Delete neither.
    boxes->clear();
    const QRect cell = f->DBGrid1->visualRect(f->DBGrid1->model()->index(0, 0));
    // Sent to the viewport, because a Qt item view receives its mouse events there, at the middle
    // of the first cell so that the click surely hits a row.
    QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    f->DBGrid1->setFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    // The two rows are the inactive policy 5 and the new policy 3.
    EXPECT_EQ(count("select count(*) from salespolicy"), 2);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(RefLists2Test, CostCentresNameTheEmptyBoxAndAuditTheirDelete)
{
    TAdd_CostCenter* f = open(Add_CostCenter);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة فرع"));
    const struct {
        const char* number;
        QString name;
        QStringList messages;
        // Object name of the box that must hold the focus afterwards: the empty one when a box is
        // missing, and E1 both after an add and after a number already taken.
        const char* focus;
    } cases[] = {
        {"", QStringLiteral("الرئيسي"), {QStringLiteral("ادخال غير صحيح ")}, "E1"},
        {"1", QString(), {QStringLiteral("يجب ادخال اسم مركز التكلفة")}, "E2"},
        {"1", QStringLiteral("الرئيسي"), {QStringLiteral("تم اضافة الجهة بنجاح")}, "E1"},
        {"1", QStringLiteral("فرع"), {QStringLiteral("يوجد مركز تكلفة  بنفس الرقم ")}, "E1"},
        {"2", QStringLiteral("فرع بنغازي"), {QStringLiteral("تم اضافة الجهة بنجاح")}, "E1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        boxes->clear();
        // Moved to the button first, so that the box found focused is the one this case chose.
        f->B1->setFocus();
        f->E1->setText(QString::fromUtf8(c.number));
        f->E2->setText(c.name);
        f->B1Click();
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
    }
    EXPECT_EQ(rows("select ccid, ccname from costcenter order by ccid"),
              (QStringList{QStringLiteral("1|الرئيسي"), QStringLiteral("2|فرع بنغازي")}));
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);

    // The two adds have been audited by now; clearing them lets the delete's row be compared
    // alone.
    exec("delete from traceop");
    boxes->clear();
    vtest::pickRow(f->DBGrid1, "ccid", "2");
    // Nothing is queued, so the question counts as answered with Yes. Unlike a tag or a payment
    // method, a deleted cost centre does leave an audit row.
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب فعلاً في حذف هذا المركز")});
    EXPECT_EQ(rows("select ccid from costcenter"), QStringList{"1"});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("حذف مركز تكلفة|2|فرع بنغازي||0")});
    // The deleted centre is put back into the boxes, from where it could be added again.
    EXPECT_EQ(f->E1->text(), "2");
    EXPECT_EQ(f->E2->text(), QStringLiteral("فرع بنغازي"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // Ctrl+Delete in the grid asks its own question and writes the same audit row.
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->DBGrid1->setFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), QStringList{"Delete record?"});
    EXPECT_EQ(count("select count(*) from costcenter"), 1);
    // The same key without a queued No, so this time the row goes.
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from costcenter"), 0);
    // Only the last row is compared, as the trail still holds the row of the double-click delete.
    EXPECT_EQ(auditRows().last(), QStringLiteral("حذف مركز تكلفة|1|الرئيسي||0"));
}

TEST_F(RefLists2Test, SubAgentsAreRefusedByNameNumberAndSign)
{
    TSubAgent* f = open(SubAgent);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("New Sub Agent"));

    // The sign turns upper case when left.
    f->E4->setFocus();
    f->E4->setText("ab");
    // Moving the focus to the next box is what makes E4 change its text; setText alone is not
    // expected to.
    f->E5->setFocus();
    EXPECT_EQ(f->E4->text(), "AB");

    const QString done = QStringLiteral("تم اضافة هذه الوكالة  بنجاح");
    const struct {
        const char* what;
        QString agency, name;
        const char *number, *sign, *rizft, *path;
        QStringList messages;
        // Sub-agents in the table after the case, counted over all cases so far: the total stays
        // at 0 through the two refusals, reaches 1 with the first add and 2 with the last.
        int total;
    } cases[] = {
        {"no RIZFT", QStringLiteral("الواحة"), QStringLiteral("علي"), "0101", "AL", "", "", {}, 0},
        {"reserved name", QStringLiteral("الواحة"), subagents::kReservedName, "0101", "AL", "R1", "",
         {QStringLiteral("لا يمكن اضافة مشغل بهذا الاسم ياباشا")}, 0},
        {"added without a path", QStringLiteral("الواحة"), QStringLiteral("علي"), "0101", "al", "R1", "", {done}, 1},
        {"number taken", QStringLiteral("النخلة"), QStringLiteral("سالم"), "0101", "SA", "R2", "c:\\x",
         {QStringLiteral("يوجد موظف اصدار  بنفس الرقم")}, 1},
        {"sign taken", QStringLiteral("النخلة"), QStringLiteral("سالم"), "0102", "AL", "R2", "c:\\x",
         {QStringLiteral("يوجد موظف اصدار  بنفس الرمز")}, 1},
        {"second", QStringLiteral("النخلة"), QStringLiteral("سالم"), "0102", "SA", "R2", "c:\\x", {done}, 2},
    };
    // The two clashes are tested apart: 0101 comes with the unused sign SA, and the taken sign AL
    // with the unused number 0102, so each message can have only one cause. A missing RIZFT is
    // refused silently, a missing path is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        f->E1->setText(c.agency);
        f->E2->setText(c.name);
        f->E3->setText(QString::fromUtf8(c.number));
        // One case gives the sign as al, and nothing here moves the focus before the add. The rows
        // below still expect AL.
        f->E4->setText(QString::fromUtf8(c.sign));
        f->E5->setText(QString::fromUtf8(c.rizft));
        f->Edit1->setText(QString::fromUtf8(c.path));
        f->SB1Click();
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(count("select count(*) from subagent"), c.total);
    }
    EXPECT_EQ(rows("select agencyname, username, userid, usersign, rizft, agentpath from subagent order by userid"),
              (QStringList{QStringLiteral("الواحة|علي|0101|AL|R1|"), QStringLiteral("النخلة|سالم|0102|SA|R2|c:\\x")}));
    // The trail joins name, number and sign in one field, as in علي 0101 AL, and leaves the path
    // out.
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("New SubAgent|الواحة|علي 0101 AL|R1|0"),
                                        QStringLiteral("New SubAgent|النخلة|سالم 0102 SA|R2|0")}));
    EXPECT_TRUE(f->E1->text().isEmpty());

    // Enter in the path box adds.
    f->E1->setText("x");
    f->E2->setText("y");
    f->E3->setText("0103");
    f->E4->setText("ZZ");
    f->E5->setText("R3");
    f->Edit1->setFocus();
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(count("select count(*) from subagent"), 3);

    // Ctrl+Delete in the grid removes the current sub-agent after a Yes.
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);
    boxes->clear();
    boxes->answer(vui::mrNo);
    // Chosen by userid, so the key acts on a known row and not on whichever one the grid happens
    // to stand on.
    vtest::pickRow(f->DBGrid1, "userid", "0101");
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from subagent"), 3);
    vtest::pickRow(f->DBGrid1, "userid", "0101");
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    // Both of the others must survive: the delete takes the current row only.
    EXPECT_EQ(rows("select userid from subagent order by userid"), (QStringList{"0102", "0103"}));
}

// ---------------------------------------------------------------- sales-policy screen

TEST_F(RefLists2Test, SalesPolicyScreenListsWhatMayBeChosen)
{
    // The rows go in out of order, 2 before 1, so the lists prove their own sorting. Policy 3 has
    // Status 0 and must not be offered.
    exec("insert into salespolicy (sn, name, Status) values (2, 'ب', 1), (1, 'أ', 1), (3, 'قديمة', 0)");
    // The accounts run against the codes: vendor 10 has 2202 and vendor 20 has 2201. CB3 must
    // therefore read 2202, 2201, in step with the codes in CB1, so that the same index means the
    // same vendor in both. Vendor 30 is inactive and left out.
    exec("insert into vendors (code, vendorname, GLaccno, inactive) values (20, 'v20', '2201', 0), (10, 'v10', '2202', 0),"
         " (30, 'off', '2203', 1)");
    // Agency 1 is marked isnotclient. Of the levels tried here only 2 gets to see it; levels 0 and
    // 1 are offered agency 2 alone.
    exec("insert into agencies (agencyid, agency, GenAccNo, isnotclient) values ('2', 'c2', '1102', 0),"
         " ('1', 'c1', '1101', 1)");
    // The service with catag 2 must stay out of both service lists, E2 with the names and E22 with
    // the codes.
    exec("insert into services (servcode, servname, catag, sn) values (5, 'فندق', 1, 2), (4, 'تذاكر', 1, 1),"
         " (19, 'قيد', 2, 0)");

    // Gathers the entries in the order shown, so each comparison checks the sorting as well as the
    // contents.
    const auto itemsOf = [](const QComboBox* b) {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    };
    const struct {
        int level;
        QStringList customers;
    } levels[] = {{0, {"2"}}, {1, {"2"}}, {2, {"1", "2"}}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        // Set before the form opens, because the lists are compared as they stand right after
        // opening.
        MF->OperatorLevel = l.level;
        TSalesPolicy* f = open(SalesPolicy);
        EXPECT_EQ(itemsOf(f->SPCB1), (QStringList{QStringLiteral("أ"), QStringLiteral("ب")}));
        EXPECT_EQ(itemsOf(f->CB1), (QStringList{"10", "20"}));
        EXPECT_EQ(itemsOf(f->CB3), (QStringList{"2202", "2201"}));
        EXPECT_EQ(itemsOf(f->EE1), l.customers);
        EXPECT_EQ(itemsOf(f->E2), (QStringList{QStringLiteral("تذاكر"), QStringLiteral("فندق")}));
        EXPECT_EQ(itemsOf(f->E22), (QStringList{"4", "5"}));
        f->SPCB1->setCurrentIndex(1);
        // Choosing a policy in SPCB1 moves SPCB2 to the same policy's ID. The insert above gave no
        // ID, so it is read back from the table and not assumed to equal sn.
        EXPECT_EQ(f->SPCB2->currentText(), value("select ID from salespolicy where sn = 2").toString());
        // Deleted so that the next pass opens a new form, with lists filled for its own level.
        delete f;
    }
    MF->OperatorLevel = 2;

    // A policy added in the editor is offered as soon as the editor closes.
    TSalesPolicy* f = open(SalesPolicy);
    // Queued before the click, because SpeedButton1Click returns only after the editor has closed.
    // The timer fires while the editor is open, fills it, adds the policy and closes it with
    // B3Click; without it nobody would close the editor and the test would hang.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(Add_Policy);
        Add_Policy->E1->setText("4");
        Add_Policy->E2->setText(QStringLiteral("جديدة"));
        Add_Policy->B1Click();
        Add_Policy->B3Click();
    });
    f->SpeedButton1Click();
    EXPECT_TRUE(vtest::freed(Add_Policy));
    // The same form, not opened again, already lists the new policy, in its place by number after
    // 1 and 2.
    EXPECT_EQ(itemsOf(f->SPCB1), (QStringList{QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("جديدة")}));
    // The tests after this one type into boxes of the main window.
    MF->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(MF));
}

// ---------------------------------------------------------------- bank details

TEST_F(RefLists2Test, BankDetailsEditsOneRecordAtATimeByItsKey)
{
    // Opened through its menu entry and not with open(), so the global pointer has to be checked
    // before it is used.
    MF->MenuItemClick("N22");
    ASSERT_TRUE(Bankdetails);
    TBankdetails* f = Bankdetails;
    EXPECT_EQ(f->windowTitle(), QStringLiteral("البيانات المصرفية"));
    // The steps below reach up to DBEdits[8], so any other number of boxes ends the test here.
    ASSERT_EQ(f->DBEdits.size(), 9);
    // An empty table: empty boxes, and the navigator's insert starts the first record.
    EXPECT_EQ(f->recordCount(), 0);
    for (QLineEdit* box : f->DBEdits)
        EXPECT_TRUE(box->text().isEmpty());
    // With no record there is nothing to delete, so the navigator's button is off.
    EXPECT_FALSE(f->NavDelete->isEnabled());

    // Two accounts under one title, as the invoices allow.
    f->insertRecord();
    EXPECT_EQ(f->state(), TBankdetails::State::Insert);
    f->DBEdits[0]->setText(QStringLiteral("Main"));
    f->DBEdits[2]->setText(QStringLiteral("Jumhouria Bank"));
    f->post();
    f->insertRecord();
    f->DBEdits[0]->setText(QStringLiteral("Main"));
    f->DBEdits[4]->setText(QStringLiteral("LY83002048000020100120361"));
    f->post();
    EXPECT_EQ(f->recordCount(), 2);
    EXPECT_EQ(rows("select Accname, Bankname, iban from bankdetails order by id"),
              (QStringList{"Main|Jumhouria Bank|", "Main||LY83002048000020100120361"}));

    // Enter walks the boxes in the columns' order.
    f->DBEdits[0]->setFocus();
    // Each Return goes to whichever box has the focus by then, so the loop follows the real chain
    // from box 0 to box 8. On a failure, i names the box that was missed.
    for (int i = 1; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f->DBEdits[i]) << i;
    }

    // Moving shows each record; a change is kept only for the record shown,
    // and moving away from a changed record posts it.
    f->first();
    EXPECT_EQ(f->DBEdits[2]->text(), QStringLiteral("Jumhouria Bank"));
    // Typed key by key, as a user would; the typing itself must turn the state to Edit.
    vtest::type(f->DBEdits[6], QStringLiteral("Libya"));
    EXPECT_EQ(f->state(), TBankdetails::State::Edit);
    f->next();
    EXPECT_EQ(f->DBEdits[4]->text(), QStringLiteral("LY83002048000020100120361"));
    // next() has posted the change without a call to post(). The second record's country is
    // expected to come out empty, and coalesce makes a null read as an empty text.
    EXPECT_EQ(rows("select coalesce(country, '') from bankdetails order by id"), (QStringList{"Libya", ""}));
    // Cancel drops what was typed.
    vtest::type(f->DBEdits[1], QStringLiteral("Agency"));
    f->cancel();
    EXPECT_TRUE(f->DBEdits[1]->text().isEmpty());
    EXPECT_EQ(count("select count(*) from bankdetails where CompanyName = 'Agency'"), 0);

    // Delete after OK, and only the record shown.
    boxes->answer(vui::mrCancel);
    f->deleteRecord();
    EXPECT_EQ(count("select count(*) from bankdetails"), 2);
    f->deleteRecord();
    // The form stood on the second record since next(), so the Jumhouria Bank record is the one
    // that must remain.
    EXPECT_EQ(rows("select Bankname from bankdetails"), QStringList{"Jumhouria Bank"});
    EXPECT_EQ(f->recordCount(), 1);

    // The name of a table is checked when it is set, and a text that carries a second statement
    // throws instead of being used.
    EXPECT_THROW(f->setTable("bankdetails; drop table x"), std::invalid_argument);
}

// The agency's bank account is printed on its invoices: only an
// administrator (level 4, the administrator's right A99 or the reserved
// administrator) writes it, as the company settings. A clerk who holds the
// menu's right and types his own account number and IBAN is refused in
// words, on a change, an add and a delete, and nothing is written, no
// audit row either; the form shows what is stored again. An
// administrator's change leaves one audit row per column changed with the
// value before and after, an IBAN longer than the trail's column whole
// over two rows; his add and delete are audited too.
TEST_F(RefLists2Test, OnlyTheAdministratorWritesTheBankDetails)
{
    const QString refused = QString::fromUtf8("البيانات المصرفية للشركة يعدلها مدير النظام فقط");
    // The seeded row in the form rows() returns it. A refused operator must find exactly this
    // afterwards.
    const QString stored = QStringLiteral("Main|Jumhouria Bank|20100120361|LY83002048000020100120361");
    const QString own = QStringLiteral("99887766554");
    const QString ownIban = QStringLiteral("LY990001112223334445556667778");  // 29 characters
    const struct {
        const char* who;
        const char* id;
        int level;
        bool administratorRight;
        // The three cases that may write each rest on one ground alone: the right at level 3,
        // level 4 without the right, and the id 0000 at level 1. Level 3 without the right is not
        // enough.
        bool writes;
    } cases[] = {
        {"a counter clerk", "0005", 1, false, false},
        {"a senior clerk", "0006", 3, false, false},
        {"a senior clerk with the administrator's right", "0007", 3, true, true},
        {"a manager", "0002", 4, false, true},
        {"the reserved administrator", "0000", 1, false, true},
    };
    // Remembered and put back at the end, because SetUp restores only the operator's number and
    // level; a changed flag would follow into later tests.
    const bool wasAdministrator = MF->IsVantoroAdmin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        exec("delete from bankdetails");
        // Seeded anew for each case with the fixed id 1, which the audit rows name, as in "iban 1
        // 1/2".
        exec("insert into bankdetails (id, Accname, Bankname, Accountno, iban) values (1, 'Main', 'Jumhouria Bank', "
             "'20100120361', 'LY83002048000020100120361')");
        exec("delete from traceop");
        // The operator is in place before the menu opens the form, so opening, changing and
        // posting all happen under the same rights.
        MF->OperatorIDNo = QLatin1String(c.id);
        MF->OperatorLevel = c.level;
        MF->IsVantoroAdmin = c.administratorRight;
        boxes->clear();
        MF->MenuItemClick("N22");
        ASSERT_TRUE(Bankdetails);
        TBankdetails* f = Bankdetails;
        ASSERT_EQ(f->recordCount(), 1);

        // His own account in place of the agency's.
        for (const auto& [box, text] : {std::pair{3, own}, std::pair{4, ownIban}}) {
            // The stored text is selected first so that the typing replaces it; otherwise the new
            // number would be joined to the old one. Box 3 holds the account number and box 4 the
            // IBAN.
            f->DBEdits[box]->selectAll();
            vtest::type(f->DBEdits[box], text);
        }
        // True for a clerk as well: the boxes can be typed into, and the refusal comes only with
        // post().
        EXPECT_EQ(f->state(), TBankdetails::State::Edit);
        f->post();
        const QString bankRow = QStringLiteral("select Accname, Bankname, Accountno, iban from bankdetails order by id");
        if (!c.writes) {
            // Two columns were changed, but one post gives one message.
            EXPECT_EQ(boxes->texts(), QStringList{refused});
            EXPECT_EQ(rows(bankRow), QStringList{stored});
            // After the refusal the form is back to browsing with the stored number in its box, so
            // what the clerk typed cannot be posted later by moving on.
            EXPECT_EQ(f->state(), TBankdetails::State::Browse);
            EXPECT_EQ(f->DBEdits[3]->text(), QStringLiteral("20100120361"));

            // A record of his own, and the agency's deleted.
            boxes->clear();
            f->insertRecord();
            f->DBEdits[0]->setText(QStringLiteral("Main"));
            f->DBEdits[3]->setText(own);
            f->post();
            f->deleteRecord();
            // Just the two refusals: the delete is turned down before its confirmation question
            // would be asked.
            EXPECT_EQ(boxes->texts(), (QStringList{refused, refused}));
            EXPECT_EQ(rows(bankRow), QStringList{stored});
            EXPECT_TRUE(auditRows().isEmpty()) << auditRows().join(' ').toStdString();
        } else {
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(' ').toStdString();
            EXPECT_EQ(rows(bankRow), QStringList{QStringLiteral("Main|Jumhouria Bank|") + own + u'|' + ownIban});
            const QString op = QString::fromUtf8("تعديل البيانات المصرفية");
            // The new IBAN has 29 characters and is cut after 25: row 1/2 ends in 666 and row 2/2
            // holds the last four, 7778. The old one has exactly 25, so it fits into the first row
            // and the second row's old value is empty.
            EXPECT_EQ(auditRows(), (QStringList{op + QStringLiteral("|Accountno 1|20100120361|") + own + QStringLiteral("|0"),
                                                op + QStringLiteral("|iban 1 1/2|LY83002048000020100120361|") +
                                                    ownIban.left(25) + QStringLiteral("|0"),
                                                op + QStringLiteral("|iban 1 2/2||") + ownIban.mid(25) +
                                                    QStringLiteral("|0")}));
            // An add and a delete are his too, each audited.
            exec("delete from traceop");
            f->insertRecord();
            f->DBEdits[0]->setText(QStringLiteral("Second"));
            f->post();
            ASSERT_EQ(f->recordCount(), 2);
            boxes->answer(vui::mrOk);
            // The form stays on the record just posted, so Second is deleted and Main remains.
            f->deleteRecord();
            EXPECT_EQ(rows("select Accname from bankdetails order by id"), QStringList{QStringLiteral("Main")});
            // more1 is the value before and more2 the value after: an add leaves the first empty,
            // a delete the second. Sorting by sn keeps the add ahead of the delete.
            EXPECT_EQ(rows("select Operation, more1, more2 from traceop order by sn"),
                      (QStringList{QString::fromUtf8("اضافة بيانات مصرفية||Second"),
                                   QString::fromUtf8("حذف بيانات مصرفية|Second|")}));
        }
        // The form is removed so that the next case's menu click opens a new one under that case's
        // operator.
        delete Bankdetails.data();
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
    MF->IsVantoroAdmin = wasAdministrator;
}

// ---------------------------------------------------------------- ticket reader mailboxes

TEST_F(RefLists2Test, MailReaderChecksInOrderAndChangesOnlyOnYes)
{
    TEMailReaderSetting* f = open(EMailReaderSetting);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Email Ticket Reader"));

    f->edt0->setFocus();
    for (QLineEdit* b : {f->edt0, f->edt1, f->edt2})
        QTest::keyClick(b, Qt::Key_Return);
    // Three Returns, one to each box, must have led here; a fourth moves on to the add button.
    EXPECT_TRUE(f->edt3->hasFocus());
    QTest::keyClick(f->edt3, Qt::Key_Return);
    EXPECT_TRUE(f->B1->hasFocus());
    f->edt2->setFocus();
    vtest::type(f->edt2, "99a3");
    EXPECT_EQ(f->edt2->text(), "993");
    EXPECT_EQ(f->edt3->echoMode(), QLineEdit::Password);

    const struct {
        const char *mail, *host, *port, *password;
        // Each case leaves exactly one box empty, so the message and the focused box can only be
        // about that one.
        QString message;
        const char* focus;
    } refused[] = {
        {"", "imap.x", "993", "p", QStringLiteral("يجب تحديد البريد الالكتروني  بصورة صحيحة"), "edt0"},
        {"t@x", "", "993", "p", QStringLiteral("يجب تحديد البيان بصورة صحيحة"), "edt1"},
        {"t@x", "imap.x", "", "p", QStringLiteral("يجب تحديد المنفذ بصورة صحيحة"), "edt2"},
        {"t@x", "imap.x", "993", "", QStringLiteral("يجب تحديد كلمة المرور  بصورة صحيحة"), "edt3"},
    };
    // Sets all four boxes at once, so no case keeps a text from the one before.
    const auto fill = [f](const char* mail, const char* host, const char* port, const char* password) {
        f->edt0->setText(mail);
        f->edt1->setText(host);
        f->edt2->setText(port);
        f->edt3->setText(password);
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.focus);
        boxes->clear();
        fill(c.mail, c.host, c.port, c.password);
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
    }
    EXPECT_EQ(count("select count(*) from emailreadersrv"), 0);

    boxes->clear();
    fill("a@x", "imap.a", "993", "secret");
    f->B1Click();
    fill("b@x", "imap.b", "143", "other");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تمت الاضافة بنجاح"), QStringLiteral("تمت الاضافة بنجاح")}));
    EXPECT_TRUE(f->edt0->text().isEmpty());
    // The password is not kept readable: stored sealed, it opens under the
    // installation's key to the one typed.
    const QString sealed = value("select xpassword from emailreadersrv where xmail = 'a@x'").toString();
    EXPECT_TRUE(mailsecrets::isSealed(sealed)) << sealed.toStdString();
    EXPECT_FALSE(sealed.contains("secret"));
    // find hands the password back already opened, although the column itself holds the sealed
    // text.
    EXPECT_EQ(mailreaders::find(MF->MyConnection2, "a@x")->xpassword, "secret");

    // An existing address: No writes nothing, Yes changes that row only and
    // keeps the boxes.
    boxes->clear();
    // The No belongs to the question whether to change the existing mailbox; the second box then
    // only says that the address is there already.
    boxes->answer(vui::mrNo);
    fill("a@x", "imap.new", "995", "changed");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هذا البريد موجود سابقاً، هل ترغب في تعديل بياناته"),
                                           QStringLiteral("هذا المستخدم موجود سابقاً")}));
    EXPECT_EQ(value("select ximap from emailreadersrv where xmail = 'a@x'").toString(), "imap.a");
    boxes->clear();
    // The boxes still hold the texts the No left alone, so the same change is offered again, and
    // without a queued answer it is accepted.
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا البريد موجود سابقاً، هل ترغب في تعديل بياناته")});
    EXPECT_EQ(rows("select xmail, ximap, xport from emailreadersrv order by xmail"),
              (QStringList{"a@x|imap.new|995", "b@x|imap.b|143"}));
    EXPECT_EQ(mailreaders::find(MF->MyConnection2, "a@x")->xpassword, "changed");
    // The second mailbox keeps its own password, which shows that the update is limited to the one
    // address.
    EXPECT_EQ(mailreaders::find(MF->MyConnection2, "b@x")->xpassword, "other");
    EXPECT_EQ(f->edt0->text(), "a@x");

    // The plain routine refuses a port that is not digits.
    EXPECT_THROW(mailreaders::add(MF->MyConnection2, MF->context(), {"c@x", "h", "99x", "p"}),
                 std::invalid_argument);
}

// The mailbox takes in the tickets of the whole installation: a clerk who
// holds the form's right pointed it at a server of his own. Kept as the
// mail accounts and the company's settings are: by an administrator only,
// every save audited, the password only as changed.
TEST_F(RefLists2Test, MailReaderIsKeptByAnAdministratorAndEverySaveIsAudited)
{
    // The rows as "address|server|port|password", the password opened.
    const auto mailboxes = [](const char* where) {
        QStringList out;
        for (const QString& row :
             rows(QStringLiteral("select concat_ws('|', xmail, ximap, xport, xpassword) from emailreadersrv %1")
                      .arg(QLatin1String(where)))) {
            QStringList f = row.split(u'|');
            // The password is the last field and is replaced by its opened text. The seeded one is
            // stored plain and still reads back as itself, so open() takes both kinds. One that
            // cannot be opened becomes "?", which fails the comparison visibly instead of ending
            // the test.
            f.last() = mailsecrets::open(MF->MyConnection2, f.last()).value_or(QStringLiteral("?"));
            out << f.join(u'|');
        }
        return out;
    };
    const QString adminOnly = QStringLiteral("بريد قارئ التذاكر يعدله مدير النظام فقط");
    const QString exists = QStringLiteral("هذا البريد موجود سابقاً، هل ترغب في تعديل بياناته");
    const QString added = QStringLiteral("تمت الاضافة بنجاح");
    const QString changed = QStringLiteral("تغيرت كلمة المرور");
    // Seeded in plain text and not sealed, so the cases also cover a row written that way.
    exec("insert into emailreadersrv (xmail, ximap, xport, xpassword) values ('tickets@agency', 'imap.agency', '993',"
         " 'agency-secret')");
    const QString stored = QStringLiteral("tickets@agency|imap.agency|993|agency-secret");
    struct Case {
        const char* label;
        const char* actor;
        int level;
        const char *mail, *host, *password;
        QStringList shown;
        QString after;       // the agency's row afterwards
        QStringList audit;   // Operation|details|more1|more2
    };
    // The clerks of levels 1 and 3 are refused for the agency's mailbox and for a new one alike,
    // without an audit row. For an administrator the last field of the audit row says only that
    // the password changed: it is empty when the same password is typed again, and the password
    // itself appears in neither case.
    const Case cases[] = {
        {"the clerk who found it", "0002", 1, "tickets@agency", "imap.mine", "mine", {adminOnly}, stored, {}},
        {"the clerk, a mailbox of his own", "0002", 1, "mine@x", "imap.mine", "mine", {adminOnly}, stored, {}},
        {"a senior clerk", "0003", 3, "tickets@agency", "imap.mine", "mine", {adminOnly}, stored, {}},
        {"the manager, the same password", "0001", 4, "tickets@agency", "imap.new", "agency-secret", {exists},
         QStringLiteral("tickets@agency|imap.new|993|agency-secret"),
         {QStringLiteral("تعديل بريد قارئ التذاكر|tickets@agency|imap.new:993|")}},
        {"the manager, a new password", "0001", 4, "tickets@agency", "imap.agency", "new-secret", {exists},
         QStringLiteral("tickets@agency|imap.agency|993|new-secret"),
         {QStringLiteral("تعديل بريد قارئ التذاكر|tickets@agency|imap.agency:993|") + changed}},
        {"the reserved administrator, another mailbox", "0000", 4, "more@agency", "imap.agency", "more", {added},
         stored, {QStringLiteral("اضافة بريد قارئ التذاكر|more@agency|imap.agency:993|") + changed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case begins with the agency's row alone, as it was seeded, and with an empty
        // trail, so the expected results do not depend on the order of the cases.
        exec("delete from emailreadersrv where xmail <> 'tickets@agency'");
        exec("update emailreadersrv set ximap = 'imap.agency', xport = '993', xpassword = 'agency-secret'");
        exec("delete from traceop");
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.level;
        boxes->clear();
        TEMailReaderSetting* f = open(EMailReaderSetting);
        f->edt0->setText(QString::fromLatin1(c.mail));
        f->edt1->setText(QString::fromLatin1(c.host));
        f->edt2->setText(QStringLiteral("993"));
        f->edt3->setText(QString::fromLatin1(c.password));
        // The Yes is queued only where the question is expected; the refused saves and the add ask
        // nothing.
        if (c.shown == QStringList{exists})
            boxes->answer(vui::mrYes);
        f->B1->click();
        EXPECT_EQ(boxes->texts(), c.shown);
        EXPECT_EQ(mailboxes("where xmail = 'tickets@agency'"), QStringList{c.after});
        // Only the added mailbox makes a second row. For a refused clerk the count also shows that
        // his own mailbox was not stored beside the agency's.
        EXPECT_EQ(count("select count(*) from emailreadersrv"), c.shown == QStringList{added} ? 2 : 1);
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                       " from traceop"),
                  c.audit);
        // Closed between the cases, so that each operator gets a form opened under his own rights.
        deleteForms(EMailReaderSetting);
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
    exec("delete from emailreadersrv where xmail <> 'tickets@agency'");
    // The routines refuse the clerk whatever form calls them.
    core::Context clerk = MF->context();
    // Only this copy of the context is lowered to a clerk; the main window stays with the manager.
    // The refusal must therefore come from the context handed in, not from whoever is signed in.
    clerk.operatorId = QStringLiteral("0002");
    clerk.operatorLevel = 1;
    EXPECT_EQ(mailreaders::add(MF->MyConnection2, clerk, {"mine@x", "imap.mine", "993", "mine"}),
              mailreaders::SaveResult::BelowAdministrator);
    EXPECT_EQ(mailreaders::modify(MF->MyConnection2, clerk, {"tickets@agency", "imap.mine", "993", "mine"}),
              mailreaders::SaveResult::BelowAdministrator);
    // Read without a condition, so it would show both a changed agency row and a new one.
    EXPECT_EQ(mailboxes(""), QStringList{stored});
}

// A text longer than its column, for a new mailbox or a changed one, is
// refused in words naming the box and the width the operators database
// gives it, with nothing written and no audit row (a port is refused before,
// as no port number); the form's boxes take no more than those widths.
TEST_F(RefLists2Test, OverLongMailboxTextsAreRefusedInWords)
{
    exec("insert into emailreadersrv (xmail, ximap, xport, xpassword) values ('tickets@agency', 'imap.agency', '993',"
         " 'agency-secret')");
    const QString stored = QStringLiteral("select concat_ws('|', xmail, ximap, xport, xpassword) from emailreadersrv");
    // Taken before the cases and compared whole after each, so any write by a refused call shows
    // up.
    const QStringList before = rows(stored);
    const struct {
        const char* what;
        // Each text is one character over its limit: 45 letters and the 6 of @x.com make 51 for
        // the address, then 41 for the server and 51 for the password. The password uses an Arabic
        // letter, which takes two bytes in UTF-8, so the limit is seen to count characters.
        mailreaders::Mailbox box;
        QString refusal;
    } cases[] = {
        {"a new address", {QString(45, u'a') + "@x.com", "imap.x", "993", "p"},
         QStringLiteral("Email Receive Ticket اطول من 50 حرفاً")},
        {"the server", {"tickets@agency", QString(41, u'h'), "993", "p"},
         QStringLiteral("EMail IMAP Server اطول من 40 حرفاً")},
        {"the password", {"tickets@agency", "imap.x", "993", QString(51, QChar(0x0633))},
         QStringLiteral("Email Password اطول من 50 حرفاً")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<core::Outcome<>> refused = mailreaders::tooLong(MF->MyConnection2, c.box);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->message, c.refusal);
        // Both routines are called for every case, even where the address does not suit them: add
        // meets an address that exists, modify one that does not. TooLong in both shows that the
        // length is judged first.
        EXPECT_EQ(mailreaders::add(MF->MyConnection2, MF->context(), c.box), mailreaders::SaveResult::TooLong);
        EXPECT_EQ(mailreaders::modify(MF->MyConnection2, MF->context(), c.box), mailreaders::SaveResult::TooLong);
        EXPECT_EQ(rows(stored), before);
        EXPECT_EQ(count("select count(*) from traceop"), 0);
    }
    // Exactly as wide as the columns is written.
    const mailreaders::Mailbox widest{QString(44, u'a') + "@x.com", QString(40, u'h'), "993000", QString(50, u'p')};
    EXPECT_FALSE(mailreaders::tooLong(MF->MyConnection2, widest).has_value());
    EXPECT_EQ(mailreaders::add(MF->MyConnection2, MF->context(), widest), mailreaders::SaveResult::Saved);

    TEMailReaderSetting* f = open(EMailReaderSetting);
    const struct {
        QLineEdit* box;
        const char* column;
    } widths[] = {{f->edt0, "xmail"}, {f->edt1, "ximap"}, {f->edt2, "xport"}};
    // The widths are read from the database and not written down here, so widening a column
    // without its box, or the other way round, is noticed.
    for (const auto& b : widths)
        EXPECT_EQ(b.box->maxLength(),
                  value(QStringLiteral("select character_maximum_length from information_schema.columns where"
                                       " table_schema = database() and table_name = 'emailreadersrv' and"
                                       " column_name = '%1'")
                            .arg(QLatin1String(b.column)))
                      .toInt())
            << b.column;
    // The password is stored sealed, in a wider column: its box takes what a
    // clerk may type, and its widest sealed form fits the column.
    EXPECT_EQ(f->edt3->maxLength(), mailsecrets::kTypedPasswordMax);
    // At most the column's width and not equal to it, since the column may have room to spare. A
    // longer sealed text could not be stored whole, and the password could then no longer be
    // opened.
    EXPECT_LE(mailsecrets::seal(MF->MyConnection2, QString(mailsecrets::kTypedPasswordMax, QChar(0x0633))).size(),
              value(QStringLiteral("select character_maximum_length from information_schema.columns where"
                                   " table_schema = database() and table_name = 'emailreadersrv' and"
                                   " column_name = 'xpassword'"))
                  .toInt());
}

// ---------------------------------------------------------------- registration

TEST_F(RefLists2Test, MenuItemsOpenTheirForms)
{
    // Opens nothing: each class is looked up by its name as a string, so a form that compiles but
    // was never registered fails here, with its name in the message.
    for (const char* cls : {"TAdd_tags", "TAdd_payMethod", "TAdd_Policy", "TAdd_CostCenter", "TSubAgent",
                            "TSalesPolicy", "TBankdetails", "TEMailReaderSetting"})
        EXPECT_TRUE(formAvailable(QLatin1String(cls))) << cls;
}

} // namespace
