// The rights editor over a real operators database: the rows it reads and
// writes, the operators and databases it offers, its checks and messages,
// its keys, and the main window's menus it reloads.
#include "platform/ui/Dialogs.h"
#include "refdata/CasaRights2.h"
#include "refdata/Rights.h"
#include "refdata/UserRights.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>
#include <stdexcept>

namespace {

// Checks the rights editor on two levels: the routines that read and save rights are called
// directly on the main window's connection, and the form is driven through its boxes, keys and
// buttons. Rights lie in userights, one row for an operator and a database, with A1 to A89 as the
// rights and A99 as a column that saving must leave alone. A form test usually seeds rows, opens
// the form, chooses database and operator, sets ticks and saves, then compares messages, stored
// rows, audit rows or menus. The operator who acts is set in MF, which outlives a single test, so
// the fixture sets it up and puts it back.
const QString kShown = QStringLiteral("تم عرض صلاحيات هذا المشغل");
const QString kNoRow = QStringLiteral("لا يوجد بيانات");
const QString kSaved = QStringLiteral("تم ضبط  صلاحيات هذا المشغل");
const QString kNoDatabase = QStringLiteral("يجب اختيار قاعدة البيانات المراد تحديد صلاحيات المشغل عليها");
const QString kNoOperator = QStringLiteral("يجب تحديد المشغل بصورة صحيحة");

// Bit c stands for column Ac, so rightsOf({1, 46}) means A1 and A46. Bit 0 has no column and stays
// clear, which is why sets built with set() elsewhere reset it before they are compared.
UserRightSet rightsOf(std::initializer_list<int> columns)
{
    UserRightSet r;
    for (int c : columns)
        r.set(c);
    return r;
}

class UserRightsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("ur"), false); }

    void SetUp() override
    {
        db->reset();
        exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                               " ('0000', 'مدير فانتورو', 'VX', 4),"
                               " ('0002', 'سالم علي', 'SA', 1),"
                               " ('0001', 'مشغل الاختبار', 'AH', 4)"));
        // The panel is given 0001, the operator whose row the menu tests expect to be reloaded,
        // while OperatorIDNo is set to 0000 further down. The two differ on purpose in these
        // tests.
        MF->SB1->setPanelText(9, QStringLiteral("0001"));
        // The menus start disabled, so an item found enabled later was enabled by rights loaded
        // during the test.
        MF->Disable_All_Menus();
        FormTest::SetUp();
        // The editor's mechanics are shown by the reserved administrator, who
        // holds every right; the level rules have their own test.
        MF->OperatorIDNo = QStringLiteral("0000");
    }
    void TearDown() override
    {
        // A test that calls the routines directly, or opens the editor from the menu, leaves
        // `form` empty.
        if (form) {
            form->setFreeOnClose(true);
            delete form.data();
        }
        MF->OperatorIDNo = QStringLiteral("0001");
        // One test lowers the level, and SetUp above assigns the operator number but not the
        // level, so it has to be restored here.
        MF->OperatorLevel = 4;
        FormTest::TearDown();
    }

    // A1 ... A89 of a row (index 1 ... 89) and A99 (index 0); empty without a row.
    static QList<int> columns(const QString& userid, const QString& database)
    {
        // Reads through a connection of its own, so the values come from the database and not from
        // any state of the program's connection.
        vdb::Connection c;
        vtest::configure(c, db->name());
        vdb::Query q(c);
        // A99 takes the place of index 0, so field i is column Ai for 1 to 89 without an offset.
        QString list = QStringLiteral("A99");
        for (int i = 1; i <= UserRightColumns; ++i)
            list += QStringLiteral(", A%1").arg(i);
        q.add(QStringLiteral("select ") + list + QStringLiteral(" from userights where userid = :u and xdatabase = :d"));
        q.bind("u", userid).bind("d", database);
        q.open();
        QList<int> values;
        if (!q.eof())
            for (int i = 0; i <= UserRightColumns; ++i)
                values << q.field(i).asInteger();
        return values;
    }
    // The stored row is exactly `expected` in A1 ... A89 (1 or 0) and `a99` in A99.
    static void expectRow(const QString& userid, const QString& database, const UserRightSet& expected, int a99)
    {
        const QList<int> values = columns(userid, database);
        // Without a row the list is empty and values[0] would be out of range, so the size check
        // has to stop the helper first. With a row there are 90 values.
        ASSERT_EQ(values.size(), UserRightColumns + 1) << "no row for " << userid.toStdString();
        EXPECT_EQ(values[0], a99) << "A99";
        // Compares with exactly 1 or 0. A leftover 5 or -1 fails here although reading would take
        // it as granted, which proves that the column was rewritten.
        for (int c = 1; c <= UserRightColumns; ++c)
            EXPECT_EQ(values[c], expected[c] ? 1 : 0) << "A" << c;
    }
    // Inserts the bare key and then applies `sets` as the SET list of an update, for example "A5 =
    // 1, A99 = 1". Columns not named keep the table's defaults, which the callers take to be 0.
    static void insertRow(const QString& userid, const QString& database, const QString& sets = {})
    {
        exec(QStringLiteral("insert into userights (userid, xdatabase) values ('%1', '%2')").arg(userid, database));
        if (!sets.isEmpty())
            exec(QStringLiteral("update userights set %1 where userid = '%2' and xdatabase = '%3'")
                     .arg(sets, userid, database));
    }

    // `form` remembers just the latest form, which TearDown frees. A test that opens several has
    // to delete each one before it opens the next.
    TUserRights* openForm()
    {
        form = new TUserRights;
        form->show();   // runs FormShow
        return form;
    }
    // Picks the company database of the test and an operator by number, typed.
    void choose(const QString& userid, const QString& database = {})
    {
        // An empty `database` stands for the test's own. A name that is not offered gives -1 from
        // findText and so leaves no database selected.
        const QString name = database.isEmpty() ? db->name() : database;
        form->cbbdatabase->setCurrentIndex(form->cbbdatabase->findText(name));
        typeNumber(userid);
    }
    // The keys go in one by one, so the form reacts to each partial number as it does when an
    // operator types it.
    void typeNumber(const QString& userid)
    {
        // keyClicks adds to the text already in the box, so a number left there would run into the
        // new one.
        form->ComboBox1->clearEditText();
        QTest::keyClicks(form->ComboBox1, userid);
        // Makes sure that completion has not turned the typed number into that of another
        // operator.
        ASSERT_EQ(form->ComboBox1->currentText(), userid);
    }

    vui::FormRef<TUserRights> form;
};

// ---------------------------------------------------------------- the rows

TEST_F(UserRightsTest, SaveInsertsACompleteRowOrRewritesTheExistingOne)
{
    const QString d = db->name();
    // A missing row reads as no value, not as a set without rights. The form needs the difference
    // for its "no data" message.
    EXPECT_FALSE(ReadUserRights(MF->MyConnection2, "0002", d).has_value());

    // Columns 1 and 89 are the two ends of the range, so a range that is one short would show.
    const UserRightSet first = rightsOf({1, 46, 58, 59, 77, 89});
    EXPECT_EQ(SaveUserRights(MF->MyConnection2, "0002", d, first), RightsSaveResult::Inserted);
    expectRow("0002", d, first, 0);

    // An existing row: every right column is rewritten, A99 keeps its value,
    // and the rows of other operators and databases are left alone.
    exec("update userights set A99 = 1, A2 = 5, A3 = -1");
    insertRow("0001", d, "A5 = 1");
    insertRow("0002", "otherdb", "A6 = 1");
    // Of the odd values set above, A2 has to go from 5 to 1 and A3 from -1 to 0.
    const UserRightSet second = rightsOf({2, 88});
    EXPECT_EQ(SaveUserRights(MF->MyConnection2, "0002", d, second), RightsSaveResult::Updated);
    expectRow("0002", d, second, 1);
    expectRow("0001", d, rightsOf({5}), 0);
    expectRow("0002", "otherdb", rightsOf({6}), 0);
    EXPECT_EQ(count("select count(*) from userights"), 3);

    // Any value but 0 reads as granted.
    exec(QStringLiteral("update userights set A3 = -1, A4 = 2 where userid = '0002' and xdatabase = '%1'").arg(d));
    // A2 and A88 come from the second save, and A3 and A4 from the values -1 and 2 just written.
    EXPECT_EQ(*ReadUserRights(MF->MyConnection2, "0002", d), rightsOf({2, 3, 4, 88}));

    // Both halves of the key are required. An empty one throws, so no row can be stored that
    // belongs to no operator or no database.
    EXPECT_THROW(SaveUserRights(MF->MyConnection2, "", d, first), std::invalid_argument);
    EXPECT_THROW(SaveUserRights(MF->MyConnection2, "0002", "", first), std::invalid_argument);
}

// Three operators are seeded and two are listed. They come in the order of their numbers, although
// 0002 was inserted before 0001.
TEST_F(UserRightsTest, OperatorsLeaveOutTheReservedAdministrator)
{
    const QList<RightsOperator> list = ReadRightsOperators(MF->MyConnection2);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].userid, "0001");
    EXPECT_EQ(list[0].sign, "AH");
    EXPECT_EQ(list[0].name, QString::fromUtf8("مشغل الاختبار"));
    EXPECT_EQ(list[1].userid, "0002");
}

// Creates real databases on the server, asks for the list once and drops them again before the
// first check, so that a failed expectation leaves none behind.
TEST_F(UserRightsTest, DatabasesOfBothPrefixesAndOfTheCurrentName)
{
    // Names on the shared server, unique to this test binary.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString current = db->name();
    // Matches when "_" is taken as a wildcard; it keeps the test databases'
    // own "vt_" so that the program's account may create it.
    QString lookalike = current.mid(3);
    // For a current name vt_ab_1 the rest ab_1 becomes abx1, and with the first three characters
    // back in front the result is vt_abx1. A pattern match with "_" as wildcard accepts it; a
    // literal comparison does not.
    lookalike.replace(u'_', u'x');
    lookalike.prepend(current.left(3));
    struct Case {
        QString name;
        bool offered;
        bool stamped = true;  // holds the company scripts' version stamp
    };
    // The current name counts as a beginning too, so the same name with "b" added is offered. The
    // qorurt and krmurt names are offered without any likeness to the current one, while a stamp
    // alone does not help vt_zzurt.
    const QList<Case> cases = {
        {current, true},
        {current + "b", true},
        {"qorurt" + pid, true},
        {"krmurt" + pid, true},
        {lookalike, false},
        {"vt_zzurt" + pid, false},
        // Of the right name, but made by another hand than the scripts.
        {"qorurtfake" + pid, false, false},
    };
    vdb::Connection server;
    vtest::configure(server);
    // The current database already exists and is the suite's own, so it is neither created here
    // nor dropped below.
    for (const Case& c : cases)
        if (c.name != current) {
            server.execute(QStringLiteral("create database if not exists `%1`").arg(c.name));
            // The table stays empty: its presence is enough for a database to be offered.
            if (c.stamped)
                server.execute(QStringLiteral("create table if not exists `%1`.schemaversion (id tinyint)").arg(c.name));
        }
    QStringList offered;
    // An exception is held back so that the drops below still run. `offered` then stays empty, and
    // the checks of the names that should be in it fail.
    try {
        offered = ReadRightsDatabases(MF->MyConnection2, current);
    } catch (...) {
    }
    for (const Case& c : cases)
        if (c.name != current)
            server.execute(QStringLiteral("drop database if exists `%1`").arg(c.name));

    for (const Case& c : cases)
        EXPECT_EQ(offered.contains(c.name), c.offered) << c.name.toStdString();
    // An empty text is the beginning of any name, so without a current database the list could
    // take in everything on the server. The server's own schema stands for that case.
    EXPECT_FALSE(ReadRightsDatabases(MF->MyConnection2, "").contains("information_schema"));
}

// ---------------------------------------------------------------- the form

TEST_F(UserRightsTest, BoxesCarryTheirColumnsCaptionsAndGroups)
{
    openForm();
    // A set keeps equal names once, so two columns sharing a box name would bring the count below
    // 89.
    std::set<QString> names;
    for (int c = 1; c <= UserRightColumns; ++c) {
        ASSERT_NE(form->RightBox(c), nullptr) << c;
        names.insert(form->RightBox(c)->objectName());
    }
    EXPECT_EQ(names.size(), size_t(UserRightColumns));
    // Both neighbours of the range 1 to 89 must give null and not some other box.
    EXPECT_EQ(form->RightBox(0), nullptr);
    EXPECT_EQ(form->RightBox(90), nullptr);

    struct Case {
        int column;
        const char* name;
        const char* caption;
        QGroupBox* group;
    };
    // Several samples are columns whose number cannot be read from the box's name or place: 84 is
    // M81, but 85 is M214 in the cash group, and 77 is M74.
    const Case cases[] = {
        {1, "MX1", "جديد", form->grpMain},
        {14, "M21", "قائمة الحركة", form->grpCash},
        {27, "M31", "بحث عن تذكرة ", form->grpSearch},
        {46, "M414", "*************", form->grpReports},
        {58, "M51", "تسجيل قيد", form->grpLedger},
        {59, "M52", "تسجيل عهدة", form->grpLedger},
        {77, "M74", "تحديد صلاحيات", form->grpServices},
        {84, "M81", "الارصدة الافتتاحية", form->grpReview},
        {85, "M214", "عرض حساب", form->grpCash},
        {87, "M83", "الغاء طلب ترجيع تذاكر", form->grpServices},
        {89, "chkM216", "عمولات مصرفية", form->grpCash},
    };
    for (const Case& c : cases) {
        QCheckBox* box = form->RightBox(c.column);
        EXPECT_EQ(box->objectName(), c.name) << c.column;
        EXPECT_EQ(box->text(), QString::fromUtf8(c.caption)) << c.column;
        EXPECT_EQ(box->parentWidget(), c.group) << c.column;
        // Looking the box up by name has to find the very object that the column gives, so the
        // name must not occur twice in the form.
        EXPECT_EQ(form->findChild<QCheckBox*>(c.name), box) << c.name;
    }
    EXPECT_EQ(form->grpLedger->title(), "");
    EXPECT_EQ(form->grpMain->title(), QString::fromUtf8("القائمة الرئيسية"));
    EXPECT_EQ(form->M79->toolTip(), QString::fromUtf8("امكانية تعديل سعر الصرف العملات في القبض والدفع"));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("تحديد الصلاحيات"));
}

TEST_F(UserRightsTest, OperatorBoxesNameOneListedOperator)
{
    openForm();
    QStringList numbers;
    for (int i = 0; i < form->ComboBox1->count(); ++i)
        numbers << form->ComboBox1->itemText(i);
    EXPECT_EQ(numbers, QStringList({"0001", "0002"}));
    // Nothing is preselected, so no operator or database can be changed without being chosen.
    EXPECT_EQ(form->ComboBox3->currentIndex(), -1);
    EXPECT_EQ(form->cbbdatabase->currentIndex(), -1);
    EXPECT_TRUE(form->cbbdatabase->findText(db->name()) >= 0);

    // Picking a name brings number and sign along, and the other way round.
    form->ComboBox3->setCurrentIndex(1);
    EXPECT_EQ(form->ComboBox1->currentText(), "0002");
    EXPECT_EQ(form->ComboBox2->currentText(), "SA");
    typeNumber("0001");
    EXPECT_EQ(form->ComboBox3->currentText(), QString::fromUtf8("مشغل الاختبار"));
    EXPECT_EQ(form->ComboBox2->currentText(), "AH");
    // The index counts the operators offered, so 0001 is 0; the reserved administrator takes no
    // place in it.
    EXPECT_EQ(form->OperatorIndex(), 0);
    form->ComboBox2->setEditText("SA");
    EXPECT_EQ(form->ComboBox1->currentText(), "0002");

    // Enter in the number box goes on to "show".
    form->activateWindow();
    // A widget has the focus only in an active window. Without this wait hasFocus could be false
    // below whatever the form did.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_Return);
    EXPECT_TRUE(form->btnShow->hasFocus());
    // Enter only moves the focus. Rights are not shown yet, as that would have raised a message.
    EXPECT_TRUE(boxes->texts().isEmpty());

    // A number that is not offered names nobody: not even the reserved one
    // can be given rights by typing it.
    form->cbbdatabase->setCurrentIndex(form->cbbdatabase->findText(db->name()));
    typeNumber("0000");
    EXPECT_EQ(form->ComboBox3->currentText(), "");
    EXPECT_EQ(form->OperatorIndex(), -1);
    // A database is selected by now, so the refusal can come from the operator check alone.
    form->btnSaveClick();
    EXPECT_EQ(boxes->texts(), QStringList({kNoOperator}));
    EXPECT_EQ(count("select count(*) from userights"), 0);
}

// Runs show and save through the same incomplete choices. The database is asked for first: with
// both missing, its message is the one box that appears.
TEST_F(UserRightsTest, ChecksStopShowAndSaveBeforeAnyReadOrWrite)
{
    openForm();
    // The seeded row would give away a save that slipped past the checks, since M22 is ticked
    // below and the row holds A1 alone.
    insertRow("0002", db->name(), "A1 = 1");
    struct Case {
        const char* label;
        bool database;
        QString number;
        QString message;
    };
    const Case cases[] = {
        {"no database", false, "0002", kNoDatabase},
        {"no database, no operator", false, "", kNoDatabase},
        {"no operator", true, "", kNoOperator},
        {"unknown number", true, "0099", kNoOperator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        form->cbbdatabase->setCurrentIndex(c.database ? form->cbbdatabase->findText(db->name()) : -1);
        form->ComboBox1->clearEditText();
        if (!c.number.isEmpty())
            QTest::keyClicks(form->ComboBox1, c.number);

        form->M22->setChecked(true);
        boxes->clear();
        form->btnShowClick();
        EXPECT_EQ(boxes->texts(), QStringList({c.message}));
        EXPECT_EQ(boxes->boxes().value(0).type, vui::MsgType::Error);
        EXPECT_TRUE(form->TickedRights().none()) << "show clears the boxes first";

        // Show has just cleared the tick, so it is set anew. A refused save has to keep it, or the
        // operator would have to tick everything again after a message.
        form->M22->setChecked(true);
        boxes->clear();
        form->btnSaveClick();
        EXPECT_EQ(boxes->texts(), QStringList({c.message}));
        EXPECT_TRUE(form->M22->isChecked());
        expectRow("0002", db->name(), rightsOf({1}), 0);
        EXPECT_EQ(count("select count(*) from userights"), 1);
    }
}

TEST_F(UserRightsTest, ShowTicksTheBoxesOfTheRow)
{
    // The row mixes what must count and what must not: -1 and 2 are granted like 1, A99 has no
    // box, and the A2 of the other database below must not leak in. That leaves 1, 30, 46, 58, 59
    // and 89.
    insertRow("0002", db->name(), "A1 = 1, A30 = -1, A46 = 1, A58 = 1, A59 = 2, A89 = 1, A99 = 1");
    insertRow("0002", "otherdb", "A2 = 1");
    openForm();
    // Ticked before the row is shown, to prove that the row replaces the state of the boxes and is
    // not added to it.
    form->MX2->setChecked(true);
    form->M423->setChecked(true);
    choose("0002");
    form->btnShowClick();
    EXPECT_EQ(form->TickedRights(), rightsOf({1, 30, 46, 58, 59, 89}));
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].text, kShown);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    // Showing changes nothing stored.
    EXPECT_EQ(columns("0002", db->name()).value(30), -1);
}

TEST_F(UserRightsTest, OperatorWithoutRowGetsOneOnSave)
{
    openForm();
    form->M11->setChecked(true);
    choose("0002");
    form->btnShowClick();
    // An operator without a row gets a message, and the tick set before is cleared, so the boxes
    // do not pass for that operator's rights.
    EXPECT_EQ(boxes->texts(), QStringList({kNoRow}));
    EXPECT_TRUE(form->TickedRights().none());

    for (QCheckBox* box : {form->MX1, form->M51, form->M52, form->M414, form->chkM216})
        box->setChecked(true);
    boxes->clear();
    form->btnSaveClick();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].text, kSaved);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    // In the order of the boxes ticked above: MX1 is column 1, M51 is 58, M52 is 59, M414 is 46
    // and chkM216 is 89.
    const UserRightSet saved = rightsOf({1, 58, 59, 46, 89});
    expectRow("0002", db->name(), saved, 0);
    // The operator boxes empty, the ticks stay.
    EXPECT_EQ(form->ComboBox1->currentText(), "");
    EXPECT_EQ(form->ComboBox2->currentText(), "");
    EXPECT_EQ(form->ComboBox3->currentIndex(), -1);
    EXPECT_EQ(form->TickedRights(), saved);

    // Saved and shown again: every box as it was saved.
    form->UnselectAll1Click();
    // The save emptied the operator boxes, so the operator has to be chosen again before his row
    // can be shown.
    choose("0002");
    form->btnShowClick();
    EXPECT_EQ(form->TickedRights(), saved);
}

TEST_F(UserRightsTest, SaveOverAnExistingRowWritesEveryColumn)
{
    QString all;
    for (int c = 1; c <= UserRightColumns; ++c)
        all += QStringLiteral("A%1 = 1, ").arg(c);
    // The loop leaves a comma at the end of the list, and the A99 part completes it.
    insertRow("0002", db->name(), all + "A99 = 1");
    openForm();
    choose("0002");
    form->btnShowClick();
    EXPECT_TRUE(form->TickedRights().count() == UserRightColumns);

    // F3 clears every box, F1 ticks every box, as the pop-up menu does.
    QTest::keyClick(form, Qt::Key_F3);
    EXPECT_TRUE(form->TickedRights().none());
    form->M13->setChecked(true);
    form->M425->setChecked(true);
    form->btnSaveClick();
    // M13 is column 10 and M425 is column 57. The other 87 rights go from 1 to 0, while A99 keeps
    // its 1.
    expectRow("0002", db->name(), rightsOf({10, 57}), 1);

    QTest::keyClick(form, Qt::Key_F1);
    // Choosing an operator does not touch the ticks, so what is saved next is the full set from
    // F1.
    choose("0002");
    form->btnSaveClick();
    UserRightSet every;
    every.set();
    every.reset(0);
    expectRow("0002", db->name(), every, 1);
    EXPECT_EQ(count("select count(*) from userights"), 1);
}

// Repeats one save as different operators, each time from the same rows. A refusal has to leave
// the whole table as it was, and a save has to store the ticks and write its audit rows.
TEST_F(UserRightsTest, EachOperatorGrantsOnlyBelowHimselfWhatHeHoldsAndEverySaveIsAudited)
{
    const QString ownRow = QStringLiteral("لا يمكن للمشغل تعديل صلاحياته");
    const QString rowAbove = QStringLiteral("لا يمكن تعديل صلاحيات مشغل مستواه أعلى من مستواك");
    const QString notHeld = QStringLiteral("لا يمكن منح صلاحية لا تملكها: ");
    struct Case {
        const char* actor;
        int actorLevel;
        const char* target;
        UserRightSet ticked;
        QString refusal;     // empty: saved
        QStringList audit;   // operation|details|more1|more2 of each audit row
    };
    const QString d = db->name();
    const QString op = QStringLiteral("تعديل صلاحيات مشغل");
    // Builds the line that the query on traceop gives for one audit row: the operation, the
    // operator with the database, the rights added and the rights removed.
    auto row = [&](const char* target, const QString& added, const QString& removed) {
        return QStringList{op + u'|' + QLatin1String(target) + u' ' + d + u'|' + added + u'|' + removed};
    };
    // Before each case: 0003 (level 1) holds A7, A74, A77 and A3; 0004
    // (level 1) holds A7 and A12; 0001 (level 4, the manager) holds A1-A89.
    UserRightSet every;
    every.set();
    every.reset(0);
    UserRightSet scattered;
    // Takes the 45 odd columns. No two are neighbours, so the audit cannot shorten them to a range
    // such as 1-89, and the list grows too long for one row.
    for (int c = 1; c <= UserRightColumns; c += 2)
        scattered.set(c);
    // The audit lists are differences from the stored row. With 0004 holding 7 and 12, ticking 3
    // and 74 adds "3,74" and removes "7,12". In the last case 7 is missing from the added numbers
    // because 0004 had it already, and 12 is removed. A long list breaks between two numbers, and
    // the removed ones stand in the first row.
    const Case cases[] = {
        // A level-1 holder of the rights editor: not his own row, not the
        // manager's, and no right he does not hold.
        {"0003", 1, "0003", every, ownRow, {}},
        {"0003", 1, "0001", {}, rowAbove, {}},
        {"0003", 1, "0004", rightsOf({7, 12, 5}), notHeld, {}},
        {"0003", 1, "0004", rightsOf({3, 74}), {}, row("0004", "3,74", "7,12")},
        // Taking away a right he does not hold is no grant.
        {"0003", 1, "0004", rightsOf({7}), {}, row("0004", "", "12")},
        // The manager grants what he holds; an unchanged save is audited too.
        {"0001", 4, "0004", rightsOf({7, 12}), {}, row("0004", "", "")},
        {"0001", 4, "0001", rightsOf({1}), ownRow, {}},
        // The reserved administrator changes any row, his own included, and
        // a long list goes on in further audit rows.
        {"0000", 4, "0001", {}, {}, row("0001", "", "1-89")},
        {"0000", 4, "0004", scattered,
         {},
         {op + u'|' + "0004 " + d + "|1,3,5,9,11,13,15,17,19,21|12",
          op + u'|' + "0004 " + d + "|23,25,27,29,31,33,35,37|",
          op + u'|' + "0004 " + d + "|39,41,43,45,47,49,51,53|",
          op + u'|' + "0004 " + d + "|55,57,59,61,63,65,67,69|",
          op + u'|' + "0004 " + d + "|71,73,75,77,79,81,83,85|",
          op + u'|' + "0004 " + d + "|87,89|"}},
    };
    QString all;
    for (int c = 1; c <= UserRightColumns; ++c)
        all += QStringLiteral("%1A%2 = 1").arg(c > 1 ? ", " : "").arg(c);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actor << " (" << c.actorLevel << ") saves " << c.target);
        exec("delete from userights");
        exec("delete from login where userid in ('0003', '0004')");
        exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                               " ('0003', 'صاحب المحرر', 'SE', 1), ('0004', 'زميل', 'ZM', 1)"));
        exec(QStringLiteral("update login set userlevel = 4 where userid = '0001'"));
        insertRow("0003", d, "A3 = 1, A7 = 1, A74 = 1, A77 = 1");
        insertRow("0004", d, "A7 = 1, A12 = 1");
        insertRow("0001", d, all);
        // Emptied after the seeding, so that traceop holds nothing but what the save under test
        // writes.
        exec("delete from traceop");
        // Taken once the seeds are in place, to be compared with the whole table after a refusal.
        const QStringList before = rows("select * from userights order by userid");

        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.actorLevel;
        openForm();
        choose(QString::fromLatin1(c.target));
        // The ticks are set without pressing "show", so the added and removed lists have to come
        // from the stored row and not from what the form last displayed.
        form->SetTickedRights(c.ticked);
        boxes->clear();
        form->btnSaveClick();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(boxes->texts(), QStringList{kSaved});
            UserRightSet stored = c.ticked;
            stored.reset(0);
            expectRow(QString::fromLatin1(c.target), d, stored, 0);
        } else {
            ASSERT_EQ(boxes->texts().size(), 1);
            // Only the beginning is compared, because the refusal of a right not held goes on with
            // the caption of its box.
            EXPECT_TRUE(boxes->texts()[0].startsWith(c.refusal)) << boxes->texts()[0].toStdString();
            EXPECT_EQ(rows("select * from userights order by userid"), before);
        }
        // concat_ws skips nulls. Without coalesce a null more1 would vanish together with its
        // separator, and more2 would appear in its place.
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                       " from traceop order by sn"),
                  c.audit);
        // The next openForm overwrites `form`, so this one has to be freed here; TearDown would
        // see only the last.
        form->setFreeOnClose(true);
        delete form.data();
    }
    // The refusal names the right by its box.
    exec("delete from userights where userid = '0004'");
    // The last case changed no rights row but that of 0004, so this is the one row to rebuild.
    // 0003 still has his login and his A3, A7, A74 and A77.
    insertRow("0004", d, "A7 = 1, A12 = 1");
    MF->OperatorIDNo = QStringLiteral("0003");
    MF->OperatorLevel = 1;
    openForm();
    choose(QStringLiteral("0004"));
    // 0003 holds neither 12 nor 5, but 0004 already has 12. Only 5 would be a new grant, so the
    // refusal names that one.
    form->SetTickedRights(rightsOf({7, 12, 5}));
    boxes->clear();
    form->btnSaveClick();
    // Some captions end in a space, and the message carries the trimmed text.
    EXPECT_EQ(boxes->texts(), QStringList{notHeld + form->RightBox(5)->text().trimmed()});
}

TEST_F(UserRightsTest, SavingReloadsTheSignedInOperatorsMenus)
{
    // The row exists but grants nothing, so W4 is still disabled when the form opens.
    insertRow("0001", db->name());
    openForm();
    EXPECT_FALSE(MF->menuItemEnabled("W4"));

    // The signed-in operator's own rights take effect at once.
    choose("0001");
    // MX7 governs the menu item AA7, and M74, which is column 77, governs W4.
    form->MX7->setChecked(true);
    form->M74->setChecked(true);
    form->btnSaveClick();
    EXPECT_TRUE(MF->menuItemEnabled("AA7"));
    EXPECT_TRUE(MF->menuItemEnabled("W4"));

    // Saving another operator reloads the signed-in operator's row, not the
    // one just saved.
    exec("update userights set A77 = 0 where userid = '0001'");
    form->UnselectAll1Click();
    choose("0002");
    form->M74->setChecked(true);
    form->MX7->setChecked(true);
    form->btnSaveClick();
    // 0002 has just been given both rights, so the saved row would leave W4 enabled. It goes off
    // because A77 of 0001 was set to 0 in the table, and AA7 stays on through his A7.
    EXPECT_FALSE(MF->menuItemEnabled("W4"));
    EXPECT_TRUE(MF->menuItemEnabled("AA7"));
}

TEST_F(UserRightsTest, MenuItemOpensTheFormModallyAndClosingReloadsRights)
{
    insertRow("0001", db->name(), "A7 = 1, A77 = 1");
    bool seen = false;
    // MenuItemClick does not return while the form is in its modal loop. The timer is therefore
    // set first and fires inside that loop, where it inspects the form and closes it.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(UserRights);
        // Two entries in the number box show that the form has already loaded its operators at
        // this point.
        seen = UserRights->inModalLoop() && UserRights->ComboBox1->count() == 2;
        // Escape ends the modal loop; without it MenuItemClick would never return.
        QTest::keyClick(UserRights.data(), Qt::Key_Escape);
    });
    MF->MenuItemClick("W4");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(UserRights);
    // The menus were disabled in SetUp and nothing was saved here, so these rights were loaded
    // when the form closed.
    EXPECT_TRUE(MF->menuItemEnabled("W4"));
    EXPECT_TRUE(MF->menuItemEnabled("AA7"));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(UserRightsTest, CashBoxRightsButtonOpensThatFormModallyAndFreesIt)
{
    ASSERT_TRUE(formAvailable("TCasaRights2"));
    openForm();
    bool seen = false;
    // The same arrangement as in the test before: click() returns only after the form it opens has
    // been closed from inside its loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(CasaRights2);
        // The operators of the login table, the reserved administrator too.
        seen = CasaRights2->inModalLoop() && CasaRights2->cbb1->count() == 3;
        QTest::keyClick(CasaRights2.data(), Qt::Key_Escape);
    });
    form->btnCasaRights->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(vtest::freed(CasaRights2));
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Escape reached the form on top alone, and the rights editor below it stays open.
    EXPECT_TRUE(form->isVisible());
}

} // namespace
