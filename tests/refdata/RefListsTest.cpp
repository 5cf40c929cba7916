// The airline, customer group and services forms over a real company
// database: adds with their refusals and audit rows, the airline number
// refused twice, deletes refused while something refers to the row.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/Add_Airlines.h"
#include "refdata/Add_Group.h"
#include "refdata/NewService.h"
#include "refdata/core/RefLists.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Both B2Click deletes, of an airline and of a group, ask this question. A double-click in the
// groups grid asks with another text, so the two are compared separately.
const QString kSureDelete = QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟");
// Shown for a modification whose number has no row and for a delete with an empty number box.
const QString kBadAirline = QStringLiteral("رقم الخطوط غير صحيح");

// Each test starts from a reset database with an empty services table and level 4, opens one form
// through its global pointer, calls the click handlers directly and then compares message texts,
// table rows and audit rows.
class RefListsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rfl"));
    }

    void SetUp() override
    {
        db->reset();
        // The services test compares generated codes and whole-table counts, so rows left by the
        // reset would shift both.
        exec(QStringLiteral("DELETE FROM services"));
        // Set again before every test, because the grid audit test lowers it to 0 and the value
        // lives in the global MF.
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The forms are reached through globals that outlast a test, so they are deleted here,
        // before the base class tears down.
        deleteForms(Add_Airlines, Add_Group, NewService);
        FormTest::TearDown();
    }

    // Columns come joined by a bar, so an empty country shows as two bars side by side. Ordering
    // by CompID keeps the expected lists independent of the grid's own order.
    static QStringList airlineRows() { return rows("select CompID, code, name, country, status from airlines order by CompID"); }

    // BitBtn2Click has to come first: it empties the boxes and unlocks those that a loaded airline
    // left read-only, so nothing from an earlier step remains in the form. Nothing is saved here;
    // the caller picks the button.
    static void fillAirline(TAdd_Airlines* f, const char* number, const char* code, const QString& name,
                            const QString& country, bool active)
    {
        f->BitBtn2Click();
        f->edt1->setText(QString::fromUtf8(number));
        f->edt2->setText(QString::fromUtf8(code));
        f->edt3->setText(name);
        f->edt4->setText(country);
        f->CheckBox1->setChecked(active);
    }
};

// ---------------------------------------------------------------- airlines

TEST_F(RefListsTest, AirlinesAreAddedOncePerNumber)
{
    TAdd_Airlines* f = open(Add_Airlines);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة شركة ناقلة"));

    // Without a number, code or name nothing happens; the country may be empty.
    fillAirline(f, "100", "ln", QString(), QString(), true);
    f->B1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(airlineRows().isEmpty());

    // The code is typed in small letters and expected back as LN, both in the table and in the
    // audit row.
    fillAirline(f, "100", "ln", QStringLiteral("الليبية"), QString(), true);
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل شركة الخطوط بنجاح")});
    EXPECT_EQ(airlineRows(), QStringList{QStringLiteral("100|LN|الليبية||1")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة شركة ناقلة|100|LN|الليبية|0")});
    // A successful add empties the form, unticks the flag and returns to the number box, ready for
    // the next airline.
    EXPECT_TRUE(f->edt1->text().isEmpty());
    EXPECT_FALSE(f->CheckBox1->isChecked());
    EXPECT_TRUE(f->edt1->hasFocus());

    boxes->clear();
    fillAirline(f, "100", "XX", QStringLiteral("أخرى"), QStringLiteral("مصر"), false);
    // The focus is moved away first, so that finding it in the number box afterwards shows that
    // the refusal put it there.
    f->B2->setFocus();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("توجد شركة ناقلة بنفس الرقم")});
    EXPECT_TRUE(f->edt1->hasFocus());
    // Still one airline and one audit row, both from the first add: the refused one wrote neither.
    EXPECT_EQ(airlineRows().size(), 1);
    EXPECT_EQ(auditRows().size(), 1);

    boxes->clear();
    fillAirline(f, "200", "AA", QStringLiteral("الأمريكية"), QStringLiteral("أمريكا"), false);
    f->B1Click();
    fillAirline(f, "300", "EG", QStringLiteral("المصرية"), QStringLiteral("مصر"), true);
    f->B1Click();
    // Active airlines first, each group by code.
    QStringList order;
    for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
        order << f->DBGrid1->value(r, "code").toString();
    // AA would come first by code alone and 100 first by number. EG and LN lead because they are
    // active, and the inactive AA follows.
    EXPECT_EQ(order, (QStringList{"EG", "LN", "AA"}));

    // The plain routine refuses what the form would not send.
    EXPECT_THROW(airlines::add(MF->context(), {0, "XX", "x", "", true}), std::invalid_argument);
}

// Follows one airline through the two ways of loading it, by number and by double-click, and then
// through a modification. The boxes are locked after loading, so the tick box is what remains to
// change.
TEST_F(RefListsTest, LoadedAirlineChangesOnlyItsActiveFlag)
{
    exec(QString::fromUtf8("insert into airlines (CompID, code, name, country, status) values"
                           " (100, 'LN', 'الليبية', 'ليبيا', 1), (200, 'AA', 'الأمريكية', 'أمريكا', 0)"));
    TAdd_Airlines* f = open(Add_Airlines);

    // A number typed and left fills the boxes and locks them, flag included.
    f->edt1->setFocus();
    f->edt1->setText("200");
    // Moving the focus is what triggers the lookup; setting the text of the number box alone would
    // leave the other boxes as they were.
    f->edt2->setFocus();
    EXPECT_EQ(f->edt3->text(), QStringLiteral("الأمريكية"));
    EXPECT_TRUE(f->edt2->isReadOnly());
    EXPECT_FALSE(f->CheckBox1->isChecked());

    // The modification needs the country box as well.
    f->BitBtn2Click();
    // BitBtn2Click has emptied the country, and it is left empty here, so the button does nothing
    // and gives no message.
    f->edt1->setText("100");
    f->edt2->setText("LN");
    f->edt3->setText(QStringLiteral("الليبية"));
    f->BitBtn1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());

    // The row is searched by number because the grid sorts by status and code, so its position
    // does not follow from the insert order.
    for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
        if (f->DBGrid1->value(r, "CompID").toInt() == 100)
            f->DBGrid1->setCurrentRow(r);
    f->DBGrid1DblClick();
    EXPECT_EQ(f->edt4->text(), QStringLiteral("ليبيا"));
    EXPECT_TRUE(f->CheckBox1->isChecked());
    EXPECT_TRUE(f->edt1->isReadOnly());
    f->CheckBox1->setChecked(false);
    f->BitBtn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تعديل بيانات بنجاح")});
    // Airline 100 goes from status 1 to 0 with its other columns unchanged, and 200 is not
    // touched.
    EXPECT_EQ(airlineRows(), (QStringList{QStringLiteral("100|LN|الليبية|ليبيا|0"),
                                          QStringLiteral("200|AA|الأمريكية|أمريكا|0")}));
    // After saving, the boxes are empty but the number box stays locked; BitBtn2Click below is
    // what opens it for typing again.
    EXPECT_TRUE(f->edt1->text().isEmpty());
    EXPECT_TRUE(f->edt1->isReadOnly());
    EXPECT_TRUE(auditRows().isEmpty());

    // A number that is not there is refused, not reported as changed.
    boxes->clear();
    f->BitBtn2Click();
    EXPECT_FALSE(f->edt1->isReadOnly());
    // All four boxes are filled so that the click gets past the check for empty boxes and fails on
    // the number itself.
    f->edt1->setText("999");
    f->edt2->setText("ZZ");
    f->edt3->setText("z");
    f->edt4->setText("z");
    f->BitBtn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kBadAirline});
    EXPECT_EQ(airlineRows().size(), 2);

    // The grid edits names in place but never the number the services carry.
    const vui::QueryModel* model = f->DBGrid1->queryModel();
    const int numberColumn = model->columnIndex("CompID");
    const int nameColumn = model->columnIndex("name");
    EXPECT_FALSE(model->flags(model->index(0, numberColumn)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, nameColumn)) & Qt::ItemIsEditable);
}

TEST_F(RefListsTest, AirlineOfASoldServiceCannotBeDeleted)
{
    exec(QString::fromUtf8("insert into airlines (CompID, code, name, country, status) values"
                           " (100, 'LN', 'الليبية', 'ليبيا', 1), (200, 'AA', 'الأمريكية', 'أمريكا', 0)"));
    // The ticket row refers to the airline by its number, held in carrier, so 100 is in use and
    // 200 is free.
    exec("insert into foreigntrans (carrier) values ('100')");
    TAdd_Airlines* f = open(Add_Airlines);

    // The cases share one table and run in order. An answer of 0 means that no question is
    // expected, and left is the number of airlines remaining after the case. The only successful
    // delete comes last, so the earlier cases all see two rows.
    const struct {
        const char* number;
        int answer;
        QStringList messages;
        int left;
    } cases[] = {
        {"", 0, {kBadAirline}, 2},
        {"200", vui::mrNo, {kSureDelete}, 2},
        {"100", vui::mrYes, {kSureDelete, QStringLiteral("تم اصدار تذاكر من هذه الخطوط ، لذلك لا يمكن حذف هذه الشركة")}, 2},
        {"200", vui::mrYes, {kSureDelete}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        boxes->clear();
        // The empty number is refused before the question is asked, so an answer queued for it
        // would have no box to go to.
        if (c.answer)
            boxes->answer(c.answer);
        f->BitBtn2Click();
        f->edt1->setText(QString::fromUtf8(c.number));
        f->B2Click();
        // For 100 the question comes first and the refusal second: the tickets are looked for only
        // after the user has said yes.
        EXPECT_EQ(boxes->texts(), c.messages);
        EXPECT_EQ(airlineRows().size(), c.left);
    }
    // The grid has followed the delete without being reopened, and none of the four attempts left
    // an audit row.
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_TRUE(auditRows().isEmpty());
}

// The demo clerk (level 0, right A74) edits the carriers' grid: a code that
// is another carrier's is refused, as in the add and the modification, so
// that a refund request typed by code finds one carrier; every change is
// audited; a code that is no designator and a name longer than its column
// are refused in words, and nothing is written.
TEST_F(RefListsTest, ACarriersCodeIsItsOwnAndEveryGridChangeIsAudited)
{
    exec(QString::fromUtf8("insert into airlines (CompID, code, name, country, status) values"
                           " (100, 'LN', 'الليبية', 'ليبيا', 1), (200, 'AA', 'الأمريكية', 'أمريكا', 1)"));
    // Lowered before the form is opened, so that the form is built and used with the clerk's level
    // and not the 4 from SetUp.
    MF->OperatorLevel = 0;
    MF->IsVantoroAdmin = false;
    TAdd_Airlines* f = open(Add_Airlines);
    vui::QueryModel* model = f->DBGrid1->queryModel();
    // Edits one cell as the grid would and returns whether the model accepted it. An unknown
    // carrier is reported as a failure of its own, because a bare false would look like the
    // refusal that the cases below expect.
    auto edit = [&](int compId, const char* column, const QString& value) {
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            if (f->DBGrid1->value(r, "CompID").toInt() == compId)
                return model->setData(model->index(r, model->columnIndex(QLatin1String(column))), value);
        ADD_FAILURE() << "no carrier " << compId;
        return false;
    };
    const QStringList before = airlineRows();
    // Each case breaks one rule on carrier 200. The name has 51 characters, one more than the 50
    // that its message allows, and is in Arabic letters, which take two bytes each in UTF-8. The
    // code ln shows that letter case does not get round the comparison with LN.
    const struct {
        const char* what;
        const char* column;
        QString value;
        QString message;
    } refused[] = {
        {"another carrier's code", "code", "LN", airlines::codeTakenText()},
        {"another carrier's code typed in small letters", "code", "ln", airlines::codeTakenText()},
        {"one letter", "code", "L", QStringLiteral("يجب ان يتكون رمز الشركة الناقلة من حرفين او رقمين")},
        {"an empty code", "code", "", QStringLiteral("يجب ان يتكون رمز الشركة الناقلة من حرفين او رقمين")},
        {"a name longer than its column", "name", QString(51, QChar(0x0639)), QStringLiteral("اسم الشركة اطول من 50 حرفاً")},
        {"a country longer than its column", "country", QString(60, u'x'), QStringLiteral("الدولة اطول من 50 حرفاً")},
        {"a status that is no flag", "status", "7", QStringLiteral("الحالة تكون 1 للشركة الفعالة او 0")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        EXPECT_FALSE(edit(200, c.column, c.value));
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(airlineRows(), before);
    }
    // Checked once after the whole loop: seven refused edits, no audit row.
    EXPECT_TRUE(auditRows().isEmpty());

    boxes->clear();
    EXPECT_TRUE(edit(200, "code", "ly"));
    EXPECT_TRUE(edit(200, "name", QStringLiteral("ليبيا للطيران")));
    EXPECT_TRUE(edit(200, "status", "0"));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(airlineRows(), (QStringList{QStringLiteral("100|LN|الليبية|ليبيا|1"),
                                          QStringLiteral("200|LY|ليبيا للطيران|أمريكا|0")}));
    // One row per changed cell: the carrier's number with the column, then the old and the new
    // value. The code is audited as LY, the form in which it was stored, not as the ly that was
    // typed.
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("تعديل شركة ناقلة|200 code|AA|LY|0"),
                                        QStringLiteral("تعديل شركة ناقلة|200 name|الأمريكية|ليبيا للطيران|0"),
                                        QStringLiteral("تعديل شركة ناقلة|200 status|1|0|0")}));

    // The add and the modification keep the same rule.
    boxes->clear();
    // Number 300 is free, so the refusal can only come from the code, which carrier 200 took
    // above.
    fillAirline(f, "300", "ly", QStringLiteral("ثالثة"), QStringLiteral("مصر"), true);
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{airlines::codeTakenText()});
    // Called directly, with carrier 100 asking for the code of 200. The result is CodeTaken, and
    // the select below confirms that 100 still has LN.
    EXPECT_EQ(airlines::modify(MF->MyConnection1, {100, "LY", QStringLiteral("الليبية"), QStringLiteral("ليبيا"), true}),
              airlines::ModifyResult::CodeTaken);
    EXPECT_EQ(airlineRows().size(), 2);
    EXPECT_EQ(value("select code from airlines where CompID = 100").toString(), "LN");
}

// Two workstations give one new code to two carriers at the same moment:
// one of them gets it.
TEST_F(RefListsTest, OneCodeGivenToTwoCarriersAtOnceGoesToOne)
{
    exec(QString::fromUtf8("insert into airlines (CompID, code, name, country, status) values"
                           " (100, 'LN', 'الليبية', 'ليبيا', 1), (200, 'AA', 'الأمريكية', 'أمريكا', 1)"));
    // A single round might happen to run the two edits one after the other, so the race is
    // repeated.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The round before left QQ on one carrier. Both get their own codes back, so that each
        // worker again has a real change to make.
        exec("update airlines set code = if(CompID = 100, 'LN', 'AA')");
        // Atomic because both workers count into them from their own threads.
        std::atomic<int> edited{0}, taken{0};
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
            // Worker 0 edits carrier 100 and worker 1 edits 200, each through the context it was
            // handed. An outcome that is neither saved nor CodeTaken raises no counter, so the
            // sums below would expose it.
            const core::Outcome<> r = airlines::editAirline(c, w ? 200 : 100, QStringLiteral("code"), QStringLiteral("QQ"));
            if (r.saved())
                ++edited;
            else if (r.reasonAs<airlines::EditRefusal>() == airlines::EditRefusal::CodeTaken)
                ++taken;
        });
        for (const std::string& failure : failures)
            EXPECT_EQ(failure, "");
        EXPECT_EQ(edited.load(), 1);
        EXPECT_EQ(taken.load(), 1);
        // The counters hold what the workers were told; this looks at what was actually stored.
        EXPECT_EQ(count("select count(*) from airlines where code = 'QQ'"), 1);
    }
}

// ---------------------------------------------------------------- groups

TEST_F(RefListsTest, GroupsAddedOnceAndKeptWhileCustomersUseThem)
{
    TAdd_Group* f = open(Add_Group);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة مجموعة"));

    // A code without a name is ignored silently, while the code 0 with a name is refused in words.
    f->E1->setText("5");
    f->B1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    f->E1->setText("0");
    f->E2->setText(QStringLiteral("بلا"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("رمز المجموعة غير صحيح")});
    EXPECT_TRUE(rows("select groupid from groups").isEmpty());

    boxes->clear();
    f->E1->setText("5");
    f->E2->setText(QStringLiteral("العائلات"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل المجموعة بنجاح")});
    // A new group is offered to the customer form.
    EXPECT_EQ(rows("select groupid, groupname, status from groups"), QStringList{QStringLiteral("5|العائلات|1")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة مجموعة|5|العائلات||0")});
    EXPECT_TRUE(f->E1->text().isEmpty());

    boxes->clear();
    f->E1->setText("5");
    f->E2->setText(QStringLiteral("مكررة"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("توجد مجموعة  بنفس الرقم")});
    EXPECT_TRUE(f->E1->hasFocus());
    // The first name is still there, so adding an existing code does not overwrite the group.
    EXPECT_EQ(rows("select groupname from groups"), QStringList{QStringLiteral("العائلات")});

    // Deleting: a group with customers stays, and the boxes stay as they were.
    exec("insert into groups (groupid, groupname) values (6, 'الشركات')");
    // This customer puts group 5 in use, while group 6, inserted just above, has none.
    exec("insert into agencies (agencyid, agency, groupid) values ('1', 'x', 5)");
    // Group 6 went in by SQL, behind the form's back, so the grid is opened again to show it.
    f->openGrid();
    // Clears the audit rows of the adds above, so that the later check for an empty audit concerns
    // the deletes alone.
    exec("delete from traceop");
    boxes->clear();
    // A marker value: a delete that goes through copies the group into the boxes, so finding 12
    // afterwards shows that the refused one did not touch them.
    f->E1->setText("12");
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في حذف هذه المجموعة"),
                                           QStringLiteral("تم اضافة مجموعة من الزبائن لهذه المجموعة ، لا يمكن حذفها")}));
    EXPECT_EQ(f->E1->text(), "12");
    EXPECT_EQ(rows("select count(*) from groups"), QStringList{"2"});

    // A free group goes; the boxes hold it, so it can be added again at once.
    boxes->clear();
    // Only the refusal needs queuing. The double-clicks before and after this queue nothing, and
    // their question counts as accepted.
    boxes->answer(vui::mrNo);
    f->DBGrid1->setCurrentRow(1);
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSureDelete});
    EXPECT_EQ(rows("select count(*) from groups"), QStringList{"2"});
    boxes->clear();
    f->DBGrid1->setCurrentRow(1);
    f->DBGrid1DblClick();
    EXPECT_EQ(rows("select groupid from groups"), QStringList{"5"});
    EXPECT_EQ(f->E1->text(), "6");
    EXPECT_EQ(f->E2->text(), QStringLiteral("الشركات"));
    // Has to be checked before the next click, since an add writes an audit row.
    EXPECT_TRUE(auditRows().isEmpty());
    f->B1Click();
    EXPECT_EQ(rows("select groupid from groups order by groupid"), (QStringList{"5", "6"}));
}

// ---------------------------------------------------------------- services

TEST_F(RefListsTest, ServicesTakeTheNextCodeBelowOneHundred)
{
    // Neither row is in category 1, so the grid starts empty, but code 19 still counts when the
    // next code is chosen. Code 150 is not below 100 and is passed over.
    exec("insert into services (servcode, servname, servename, catag, sn) values"
         " (19, 'قيد يدوي', 'Manual entry', 2, 0), (150, 'ترحيل', 'Posting', 3, 0)");
    TNewService* f = open(NewService);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة خدمة"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);  // sellable services only

    // Only the second name is given. The first one is required, as the message and the focus on
    // its box show; the next add proves that the second may be empty.
    f->E3->setText("Visa");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب ادخال اسم الخدمة")});
    EXPECT_TRUE(f->E2->hasFocus());

    // The codes in use below 100 decide, whatever their category.
    boxes->clear();
    f->E2->setText(QStringLiteral("تأشيرة"));
    f->E3->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافة هذه الخدمة  بنجاح")});
    // The highest code below 100 is 19, so the new service gets 20. It is placed in category 1
    // with sn 1, and its two ledger columns stay empty.
    EXPECT_EQ(rows("select servcode, servname, servename, catag, sn, incomegl, expensgl from services where catag = 1"),
              QStringList{QStringLiteral("20|تأشيرة||1|1||")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة خدمة|تأشيرة|||0")});
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_TRUE(f->E2->text().isEmpty());

    f->E2->setText(QStringLiteral("فندق"));
    f->E3->setText("Hotel");
    f->B1Click();
    // The second add continues both sequences: 20 gives 21, and sn 1 gives 2.
    EXPECT_EQ(rows("select servcode, sn from services where catag = 1 order by sn"),
              (QStringList{"20|1", "21|2"}));

    // A double-click copies the names; nothing is deleted.
    f->DBGrid1->setCurrentRow(1);
    f->DBGrid1DblClick();
    EXPECT_EQ(f->E2->text(), QStringLiteral("فندق"));
    EXPECT_EQ(f->E3->text(), "Hotel");
    // Four rows: 19 and 150 from the start, 20 and 21 from the form.
    EXPECT_EQ(rows("select count(*) from services"), QStringList{"4"});

    // With code 99 taken no further service fits, lower gaps or not.
    exec("insert into services (servcode, servname, catag, sn) values (99, 'اخيرة', 1, 3)");
    // The next code would be 99 + 1 = 100, over the limit, although 22 to 98 are free.
    boxes->clear();
    exec("delete from traceop");
    f->E2->setText(QStringLiteral("تأمين"));
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب ان يكون رقم الخدمة اقل من 100")});
    EXPECT_EQ(rows("select count(*) from services"), QStringList{"5"});
    EXPECT_TRUE(auditRows().isEmpty());

    // The first service of an empty table.
    exec("delete from services");
    // With no code to count from, both sequences start at 1. The result is an optional, so it is
    // asserted before its fields are read.
    const std::optional<services::Added> first = services::add(MF->context(), QStringLiteral("تذاكر"), "Tickets");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->servcode, 1);
    EXPECT_EQ(first->sn, 1);
}

} // namespace
