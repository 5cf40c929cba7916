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
#include <QTest>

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
        // The form's mechanics are shown by the reserved administrator, who
        // may change every row; the rules of the others have their own tests.
        MF->OperatorIDNo = QStringLiteral("0000");
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(CasaRights2);
        MF->OperatorIDNo = QStringLiteral("0001");
        MF->OperatorLevel = 4;
        FormTest::TearDown();
    }
    // The holder of the rights form and a colleague, both at level 1.
    static void addClerks()
    {
        exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                               " ('0003', 'صاحب المحرر', 'SE', 1), ('0004', 'زميل', 'ZM', 1)"));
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
    // Double-clicks the grid's row of that operator and account.
    static void doubleClickRow(TCasaRights2* f, const QString& userid, const QString& casaid)
    {
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r) {
            if (f->DBGrid1->value(r, "userid").toString() != userid ||
                f->DBGrid1->value(r, "casaid").toString() != casaid)
                continue;
            const QModelIndex index = f->DBGrid1->model()->index(r, 0);
            f->DBGrid1->scrollTo(index);
            const QRect cell = f->DBGrid1->visualRect(index);
            // A person's double-click: its first press picks the row.
            QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            return;
        }
        FAIL() << "no row " << userid.toStdString() << " " << casaid.toStdString();
    }
    static void flags(TCasaRights2* f, bool view, bool receipt, bool paidout)
    {
        f->chkView->setChecked(view);
        f->chkReceipt->setChecked(receipt);
        f->chkPaidout->setChecked(paidout);
    }
};

// Each operator changes the rows of the operators below him only, never his
// own, gives only what he may use himself, never empties the table by a
// removal (the reserved administrator apart, after a question that says
// what it opens), and every grant, change and removal leaves its audit row.
TEST_F(CasaRightsTest, EachOperatorChangesOnlyTheRowsBelowHimWithWhatHeHoldsAndIsAudited)
{
    const QString own = QStringLiteral("لا يمكن للمشغل تعديل صلاحيات الخزائن الخاصة به");
    const QString above = QStringLiteral("لا يمكن تعديل صلاحيات خزائن مشغل مستواه أعلى من مستواك");
    const QString notHeld = QStringLiteral("لا يمكن منح صلاحية على خزينة لا تملكها: ");
    const QString granted = QStringLiteral("منح صلاحية خزينة");
    const QString changed = QStringLiteral("تعديل صلاحية خزينة");
    const QString removed = QStringLiteral("حذف صلاحية خزينة");
    enum What { Grant, Remove };
    struct Case {
        const char* label;
        const char* actor;
        int level;
        What what;
        const char* target;
        const char* account;  // "*": every account
        bool view, receipt, paidout;
        QString refusal;       // the start of the one message shown; empty: done
        QStringList after;     // the target's rows afterwards (when done)
        QStringList audit;     // operation|details|more1|more2
    };
    auto trail = [](const QString& op, const char* details, const QString& more1, const QString& more2) {
        return op + u'|' + QLatin1String(details) + u'|' + more1 + u'|' + more2;
    };
    // Before each case: the manager 0001 (level 4) holds every account;
    // 0003 (level 1, the form's holder) all of 18101 and the view of 18102;
    // 0004 (level 1) the receipt of 18101.
    const Case cases[] = {
        {"his own rows", "0003", 1, Grant, "0003", "*", true, true, true, own, {}, {}},
        {"his own row removed", "0003", 1, Remove, "0003", "18102", false, false, false, own, {}, {}},
        {"the manager's row", "0003", 1, Grant, "0001", "18101", false, true, false, above, {}, {}},
        {"the manager's row removed", "0003", 1, Remove, "0001", "18201", false, false, false, above, {}, {}},
        {"the reserved administrator's row", "0003", 1, Grant, "0000", "18101", true, false, false, above, {}, {}},
        {"a box he may not use", "0003", 1, Grant, "0004", "18201", false, true, false, notHeld + "18201", {}, {}},
        {"a flag he lacks on the box", "0003", 1, Grant, "0004", "18102", false, true, false, notHeld + "18102", {}, {}},
        {"every box, some not his", "0003", 1, Grant, "0004", "*", true, false, false, notHeld + "18201", {}, {}},
        {"a flag he holds", "0003", 1, Grant, "0004", "18102", true, false, false, {},
         {"0004|18101|0|1|0", "0004|18102|1|0|0"},
         {trail(granted, "0004 18102", QStringLiteral("عرض"), {})}},
        {"a change within what he holds", "0003", 1, Grant, "0004", "18101", false, true, true, {},
         {"0004|18101|0|1|1"},
         {trail(changed, "0004 18101", QStringLiteral("قبض+صرف"), QStringLiteral("قبض"))}},
        {"a removal below him", "0003", 1, Remove, "0004", "18101", false, false, false, {}, {},
         {trail(removed, "0004 18101", {}, QStringLiteral("قبض"))}},
        {"the manager gives every box", "0001", 4, Grant, "0004", "*", false, true, false, {},
         {"0004|18101|0|1|0", "0004|18102|0|1|0", "0004|18201|0|1|0"},
         {trail(granted, "0004 18102", QStringLiteral("قبض"), {}),
          trail(granted, "0004 18201", QStringLiteral("قبض"), {})}},
        {"the manager's own rows", "0001", 4, Remove, "0001", "18101", false, false, false, own, {}, {}},
    };
    addClerks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        exec("delete from casarights");
        exec("delete from traceop");
        exec("insert into casarights values ('0001', '18101', 1, 1, 1), ('0001', '18102', 1, 1, 1),"
             " ('0001', '18201', 1, 1, 1), ('0003', '18101', 1, 1, 1), ('0003', '18102', 1, 0, 0),"
             " ('0004', '18101', 0, 1, 0)");
        const QStringList before = rights();
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.level;
        boxes->clear();
        TCasaRights2* f = openForm();
        if (c.what == Grant) {
            pick(f->cbb1, c.target);
            pick(f->cbb4, c.account);
            for (auto [box, ticked] : {std::pair{f->chkView, c.view}, std::pair{f->chkReceipt, c.receipt},
                                       std::pair{f->chkPaidout, c.paidout}})
                if (box->isChecked() != ticked)
                    box->click();
            f->btnAdd->click();
        } else {
            boxes->answer(vui::mrYes);
            doubleClickRow(f, c.target, c.account);
        }
        if (c.refusal.isEmpty()) {
            QStringList rowsOfTarget;
            for (const QString& r : rights())
                if (r.startsWith(QLatin1String(c.target) + u'|'))
                    rowsOfTarget << r;
            EXPECT_EQ(rowsOfTarget, c.after);
        } else {
            ASSERT_FALSE(boxes->texts().isEmpty());
            EXPECT_TRUE(boxes->texts().last().startsWith(c.refusal)) << boxes->texts().last().toStdString();
            EXPECT_EQ(rights(), before);
        }
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                       " from traceop order by sn"),
                  c.audit);
        deleteForms(CasaRights2);
    }
}

// The table's last row is what restricts every operator: removing it opens
// every box to everybody. Nobody but the reserved administrator removes it,
// and he is told so first.
TEST_F(CasaRightsTest, TheLastRowIsRemovedOnlyByTheReservedAdministratorWhoIsToldWhatItOpens)
{
    const QString refused = QStringLiteral("لا يمكن حذف آخر صلاحية في جدول صلاحيات الخزائن: بحذفها تصبح كل "
                                           "الخزائن والمصارف متاحة لكل المشغلين");
    const QString question = QStringLiteral("هذه آخر صلاحية في جدول صلاحيات الخزائن: بحذفها تصبح كل الخزائن "
                                            "والمصارف متاحة لكل المشغلين. هل ترغب في حذفها");
    addClerks();
    exec("insert into casarights values ('0004', '18101', 0, 1, 0)");
    struct Case {
        const char* actor;
        int level;
        int answer;  // to the question, for the reserved administrator
        QStringList shown;
        bool removed;
    };
    const QString confirm = QStringLiteral("هل ترغب فعلاً في حذف هذه الصلاحية ");
    const Case cases[] = {
        {"0001", 4, vui::mrYes, {confirm, refused}, false},
        {"0003", 1, vui::mrYes, {confirm, refused}, false},
        {"0000", 4, vui::mrNo, {confirm, question}, false},
        {"0000", 1, vui::mrYes, {confirm, question}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actor << " level " << c.level);
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.level;
        boxes->clear();
        TCasaRights2* f = openForm();
        boxes->answer(vui::mrYes);
        boxes->answer(c.answer);
        doubleClickRow(f, "0004", "18101");
        EXPECT_EQ(boxes->texts(), c.shown);
        EXPECT_EQ(rights().isEmpty(), c.removed);
        EXPECT_EQ(count("select count(*) from traceop"), c.removed ? 1 : 0);
        deleteForms(CasaRights2);
    }
    // Empty, the table restricts nothing again.
    EXPECT_TRUE(core::HasCasaRight(MF->context(), "0002", "18201", "P"));
}

// The table's first row is what starts to restrict: granted, every other
// operator loses every box and bank he had no row for. A clerk who gave a
// colleague one box closed every box to the manager; nobody but the
// reserved administrator adds the first row, and he is told so first.
TEST_F(CasaRightsTest, TheFirstRowIsAddedOnlyByTheReservedAdministratorWhoIsToldWhatItCloses)
{
    const QString refused = QStringLiteral("لا يمكن إضافة أول صلاحية في جدول صلاحيات الخزائن: بإضافتها تصبح كل "
                                           "الخزائن والمصارف مغلقة أمام كل مشغل ليست له صلاحية عليها");
    const QString question = QStringLiteral("هذه أول صلاحية في جدول صلاحيات الخزائن: بإضافتها تصبح كل الخزائن "
                                            "والمصارف مغلقة أمام كل مشغل ليست له صلاحية عليها. هل ترغب في إضافتها");
    addClerks();
    exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                           " ('0005', 'متدرب', 'MT', 0)"));
    struct Case {
        const char* label;
        const char* actor;
        int level;
        const char* account;  // "*": every account
        int answer;           // to the question, for the reserved administrator
        QStringList shown;
        QStringList after;
    };
    const Case cases[] = {
        {"the clerk who found it, one box", "0003", 1, "18101", vui::mrYes, {refused}, {}},
        {"the clerk, every box", "0003", 1, "*", vui::mrYes, {refused}, {}},
        {"the manager", "0001", 4, "18101", vui::mrYes, {refused}, {}},
        {"the reserved administrator, No", "0000", 4, "18101", vui::mrNo, {question}, {}},
        {"the reserved administrator, Yes", "0000", 4, "18101", vui::mrYes, {question, kGranted},
         {"0005|18101|0|1|0"}},
        {"the reserved administrator, every box", "0000", 4, "*", vui::mrYes, {question},
         {"0005|18101|0|1|0", "0005|18102|0|1|0", "0005|18201|0|1|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        exec("delete from casarights");
        exec("delete from traceop");
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.level;
        boxes->clear();
        if (c.shown.value(0) == question)
            boxes->answer(c.answer);
        TCasaRights2* f = openForm();
        pick(f->cbb1, "0005");
        pick(f->cbb4, c.account);
        flags(f, false, true, false);
        f->btnAdd->click();
        EXPECT_EQ(boxes->texts(), c.shown);
        EXPECT_EQ(rights(), c.after);
        EXPECT_EQ(count("select count(*) from traceop"), c.after.size());
        deleteForms(CasaRights2);
    }
    // The table's first row in place, an operator below the administrator
    // adds to it as before, what he holds himself.
    exec("insert into casarights values ('0001', '18102', 1, 1, 1)");
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
    EXPECT_TRUE(casarights::grant(MF->context(), "0004", "18102", {true, false, false}).saved());
    // Empty again, the core refuses the clerk whatever form asks.
    exec("delete from casarights");
    MF->OperatorIDNo = QStringLiteral("0003");
    MF->OperatorLevel = 1;
    const core::Outcome<casarights::GrantResult> r = casarights::grant(MF->context(), "0005", "18101", {true, false, false});
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, refused);
    EXPECT_TRUE(rights().isEmpty());
}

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
    // The table's first row: the reserved administrator is asked first.
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_TRUE(boxes->texts()[0].startsWith(QStringLiteral("هذه أول صلاحية في جدول صلاحيات الخزائن")));
    EXPECT_EQ(boxes->texts()[1], kGranted);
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
    EXPECT_THROW(casarights::grant(MF->context(), "0001", "18102", {}), std::invalid_argument);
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
