// The phone book and its group editor over a real company database: new,
// change and delete of contacts (a change or delete addresses only the
// contact opened, never one opened before "جديد"), the search, and groups
// with their colour and the refusal to delete a group that holds contacts;
// the menu items of the person file, its lookups, the phone book and the
// pilgrimage menu open their forms.
#include "platform/ui/ColorDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/Add_Catagory.h"
#include "refdata/NewEduLevel.h"
#include "refdata/NewMaritalStatus.h"
#include "refdata/NewNation.h"
#include "refdata/NewSponser.h"
#include "refdata/NewTitle.h"
#include "refdata/PersonInfo.h"
#include "refdata/Telephone_Book.h"
#include "refdata/Um_AddHotel.h"
#include "refdata/Um_AddNation.h"
#include "refdata/Um_AddRelative.h"
#include "refdata/um_Personal_Info.h"
#include "refdata/core/PhoneBook.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

const QString kSaved = QStringLiteral("تمت عملية تسجيل هذا الرقم ");
const QString kNoName = QStringLiteral("يجب تحديد اللاسم المراد تخزينه");
const QString kNothingOpened = QStringLiteral("يجب اختيار الاسم من القائمة اولاً");
const QString kSureGroup = QStringLiteral("هل انت متأكد من إجراء عملية الحذف");

// The suite shares one database. SetUp inserts rows with fixed keys before each test, so
// db->reset() has to come first, and a test can rely on exactly two groups and three contacts.
// auditRows() and boxes->texts() are compared whole, which makes any extra entry or message a
// failure too.
class PhoneBookTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("tel")); }

    void SetUp() override
    {
        db->reset();
        // Colours are stored as numbers with blue in the high byte and red in the low one, so
        // 16777215 (0xFFFFFF) is white and 255 is red.
        exec(QString::fromUtf8("insert into telcatagory (CatID, Catagory, Color) values"
                               " (1, 'شركات', 16777215), (2, 'فنادق', 255)"));
        // Contacts 10 and 12 are in group 1 and contact 11 is in group 2. The name ending in "50%"
        // is there for the search test, where a typed "%" must not act as a wildcard.
        exec(QString::fromUtf8("insert into telbook (Sn, Name, CatID, Tel1, Address, Notes) values"
                               " (10, 'الخطوط الليبية', 1, '218213', 'طرابلس', 'مكتب رئيسي'),"
                               " (11, 'فندق المهاري', 2, '218214', '', ''),"
                               " (12, 'شركة 50%', 1, '1', '', '')"));
        FormTest::SetUp();
        colours = std::make_unique<vui::ColorDialogRecorder>();
    }
    // The forms live in global variables and outlast the test body, so they are deleted here
    // before the next test opens its own.
    void TearDown() override
    {
        colours.reset();
        deleteForms(Add_Catagory, Telephone_Book);
        FormTest::TearDown();
    }

    // One string per contact with the columns joined by "|". The order by Sn keeps contact 10 at
    // index 0, so two snapshots can be compared entry by entry.
    static QStringList contacts() { return rows("select Sn, Name, CatID, Tel1, Address, Notes from telbook order by Sn"); }
    // Selecting the row is not enough: the double-click handler is what opens the contact and sets
    // GenSn. The name must be in the grid at that moment.
    static void openRow(TTelephone_Book* f, const QString& name)
    {
        vtest::pickRow(f->DBGrid1, "Name", name);
        f->DBGrid1DblClick();
    }
    // Names come in grid order, so comparing them checks the order of the list as well as its
    // content.
    static QStringList listedNames(TTelephone_Book* f)
    {
        QStringList out;
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            out << f->DBGrid1->value(r, "Name").toString();
        return out;
    }

    std::unique_ptr<vui::ColorDialogRecorder> colours;
};

// The steps form one sequence on one form, and each relies on the rows, the audit entries and the
// GenSn left by the step before. Moving a step changes the counts expected further down.
TEST_F(PhoneBookTest, NewChangeAndDelete)
{
    TTelephone_Book* f = open(Telephone_Book);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("دليل الهواتف"));
    EXPECT_FALSE(f->Panel1->isVisible());
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);

    // Nothing opened yet: a change or a delete is refused, nothing written.
    f->sBitBtn5Click();
    // Typing the name of an existing contact does not open it. Change and delete go by GenSn and
    // not by the text in the box, so both are refused here.
    f->E1->setText(QStringLiteral("الخطوط الليبية"));
    f->sBitBtn6Click();
    f->B2Click();
    EXPECT_EQ(boxes->texts(), (QStringList{kNothingOpened, kNothingOpened}));
    // This snapshot of the three seeded contacts is what the later "nothing written" checks
    // compare against.
    const QStringList before = contacts();

    // Names of blanks are refused.
    for (const char* blank : {"", " ", "  ", "   "}) {
        SCOPED_TRACE(blank);
        // The recorder gathers texts until it is cleared, so without this each round would also
        // see the messages of the rounds before.
        boxes->clear();
        f->E1->setText(QString::fromLatin1(blank));
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{kNoName});
        EXPECT_TRUE(f->E1->hasFocus());
    }
    EXPECT_EQ(contacts(), before);
    // A refused action leaves no audit entry either.
    EXPECT_TRUE(auditRows().isEmpty());

    // Open a contact: address and remarks come back from their own columns.
    boxes->clear();
    openRow(f, QStringLiteral("الخطوط الليبية"));
    EXPECT_TRUE(f->Panel1->isVisible());
    // GenSn holds the Sn of the opened contact; 0 means that none is open.
    EXPECT_EQ(f->GenSn, 10);
    EXPECT_EQ(f->E9->text(), QStringLiteral("طرابلس"));
    EXPECT_EQ(f->E10->text(), QStringLiteral("مكتب رئيسي"));
    EXPECT_EQ(f->EE1->currentText(), QStringLiteral("شركات"));

    // "جديد" and a new name: the change does not overwrite the contact
    // opened before, the save adds a new one.
    f->sBitBtn2Click();
    EXPECT_TRUE(f->E9->text().isEmpty());
    f->E1->setText(QStringLiteral("مكتب جديد"));
    f->E2->setText("555");
    // Position 1 is the second group of the list, which has CatID 2. The query after the save
    // expects that CatID and not the position.
    f->EE1->setCurrentIndex(1);
    f->EE2->setCurrentIndex(1);
    f->sBitBtn6Click();
    EXPECT_EQ(boxes->texts(), QStringList{kNothingOpened});
    EXPECT_EQ(contacts(), before);
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(contacts().size(), 4);
    // The new contact must come as an extra row: three become four, and contact 10 is the same as
    // in the snapshot.
    EXPECT_EQ(contacts()[0], before[0]);
    EXPECT_EQ(count(QString::fromUtf8("select CatID from telbook where Name = 'مكتب جديد'")), 2);
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("تسجيل رقم هاتف جديد|مكتب جديد|0|0|0")});
    EXPECT_TRUE(f->E1->text().isEmpty());
    EXPECT_EQ(f->DBGrid1->rowCount(), 4);

    // Open, change: that contact is rewritten.
    boxes->clear();
    openRow(f, QStringLiteral("الخطوط الليبية"));
    // Only the remarks are edited. The number and address must survive the change, which shows
    // that opening filled their boxes and that the update wrote them back unaltered.
    f->E10->setText(QStringLiteral("فرع"));
    f->sBitBtn6Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(rows("select Name, Tel1, Address, Notes from telbook where Sn = 10"),
              QStringList{QStringLiteral("الخطوط الليبية|218213|طرابلس|فرع")});
    // One entry from the save of the new contact and one from this change.
    EXPECT_EQ(auditRows().size(), 2);

    // Delete: the question names the opened contact; No keeps it.
    boxes->clear();
    openRow(f, QStringLiteral("فندق المهاري"));
    // The name box is overwritten after opening, so the question can show the right name only if
    // it takes it from the opened contact and not from the box.
    f->E1->setText(QStringLiteral("نص اخر"));
    // The answer is queued before the click because the question is asked inside the handler. The
    // second delete queues none and still goes through, so the recorder's default answer agrees to
    // it.
    boxes->answer(vui::mrNo);
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب في حذف بيانات  فندق المهاري")});
    EXPECT_EQ(count("select count(*) from telbook where Sn = 11"), 1);
    boxes->clear();
    f->B2Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب في حذف بيانات  فندق المهاري"),
                                           QStringLiteral("تم حذف هذا الاسم")}));
    EXPECT_EQ(count("select count(*) from telbook where Sn = 11"), 0);
    // A delete resets GenSn to 0, which is why the next delete is refused although a name stands
    // in the box.
    EXPECT_EQ(f->GenSn, 0);
    // The count stays at two: deleting a contact adds no audit entry.
    EXPECT_EQ(auditRows().size(), 2);

    // With nothing opened since, the delete is refused again.
    boxes->clear();
    f->E1->setText(QStringLiteral("الخطوط الليبية"));
    f->B2Click();
    EXPECT_EQ(boxes->texts(), QStringList{kNothingOpened});
    EXPECT_EQ(contacts().size(), 3);
}

// One form serves all the cases, so each sets the choice, the group and the text anew. CB2 finds
// the first word of a name but not its second, while CB3 finds the second word; CB1 finds letters
// from the middle of a name.
TEST_F(PhoneBookTest, SearchWithinTheGroup)
{
    TTelephone_Book* f = open(Telephone_Book);
    const struct {
        // A pointer to member lets the table name a radio button before it is applied to the open
        // form with f->*c.choice.
        QRadioButton* TTelephone_Book::*choice;
        const char* text;
        int group;  // position in the group list
        QStringList names;
    } cases[] = {
        {&TTelephone_Book::CB1, "", 0, {QStringLiteral("الخطوط الليبية"), QStringLiteral("شركة 50%")}},
        {&TTelephone_Book::CB1, "ليبي", 0, {QStringLiteral("الخطوط الليبية")}},
        {&TTelephone_Book::CB2, "الخطوط", 0, {QStringLiteral("الخطوط الليبية")}},
        {&TTelephone_Book::CB2, "الليبية", 0, {}},
        {&TTelephone_Book::CB3, "الليبية", 0, {QStringLiteral("الخطوط الليبية")}},
        // A typed "%" matches only itself.
        {&TTelephone_Book::CB3, "%", 0, {QStringLiteral("شركة 50%")}},
        {&TTelephone_Book::CB1, "0%", 0, {QStringLiteral("شركة 50%")}},
        {&TTelephone_Book::CB1, "", 1, {QStringLiteral("فندق المهاري")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        (f->*c.choice)->setChecked(true);
        f->ComboBox2->setCurrentIndex(c.group);
        // The handlers are called directly after the values are set. The group comes first, so the
        // text is then searched within the new group.
        f->ComboBox2Change();
        f->Edit1->setText(QString::fromUtf8(c.text));
        f->Edit1Change();
        EXPECT_EQ(listedNames(f), c.names);
    }
    // The last case chose position 1, and GenCat holds that group's CatID, 2, not its position.
    EXPECT_EQ(f->GenCat, 2);
}

TEST_F(PhoneBookTest, GroupsAndTheirColour)
{
    TTelephone_Book* book = open(Telephone_Book);
    book->sBitBtn5Click();
    book->sBitBtn3Click();
    TAdd_Catagory* g = Add_Catagory;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), QStringLiteral("اضافة  مجموعة لدليل الهاتف"));
    EXPECT_EQ(g->GenColor, 16777215);

    // A colour chosen, then a dialog cancelled: the chosen colour stays.
    colours->answer(QColor(0, 0, 255));
    g->SpeedButton1Click();
    // Blue, QColor(0, 0, 255), becomes 0xFF0000 because blue goes into the high byte. The table
    // later shows the same value in decimal, 16711680.
    EXPECT_EQ(g->GenColor, 0xFF0000);
    colours->cancel();
    g->SpeedButton1Click();
    EXPECT_EQ(g->GenColor, 0xFF0000);
    // Both clicks must have opened the dialog; otherwise the unchanged colour after the cancel
    // would prove nothing.
    EXPECT_EQ(colours->asked().size(), 2);

    g->E1->setText("3");
    g->E2->setText(QStringLiteral("سفارات"));
    g->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافة المجموعة بنجاح")});
    EXPECT_EQ(rows("select Catagory, Color from telcatagory where CatID = 3"),
              QStringList{QStringLiteral("سفارات|16711680")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("مفكرة الهواتف|اضافة مجموعة|سفارات|0|0")});
    // The phone book's lists have the new group at once.
    EXPECT_EQ(book->EE1->count(), 3);
    EXPECT_EQ(book->ComboBox2->count(), 3);

    // Numbers in use and numbers that are no numbers are refused.
    const struct {
        const char* number;
        QString message;
    } refusals[] = {
        {"1", QStringLiteral("توجد مجموعة سابقة بنفس الرقم")},
        {"x1", QStringLiteral("يجب ادخال رقم المجموعة بصورة صحيحة")},
    };
    for (const auto& r : refusals) {
        boxes->clear();
        g->E1->setText(QString::fromLatin1(r.number));
        // The name is a valid one, so the number alone can be the cause of the refusal.
        g->E2->setText(QStringLiteral("اخرى"));
        g->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{r.message});
        EXPECT_TRUE(g->E1->hasFocus());
    }
    EXPECT_EQ(count("select count(*) from telcatagory"), 3);

    // A group with contacts stays; an empty one goes.
    boxes->clear();
    vtest::pickRow(g->DBGrid1, "CatID", "1");
    g->B3Click();
    // A question and then a second message: agreeing is not enough while contacts 10 and 12 are in
    // group 1. Both the group and its contacts must remain.
    EXPECT_EQ(boxes->texts().size(), 2);
    EXPECT_EQ(boxes->texts()[0], kSureGroup);
    EXPECT_EQ(count("select count(*) from telcatagory where CatID = 1"), 1);
    EXPECT_EQ(count("select count(*) from telbook where CatID = 1"), 2);
    boxes->clear();
    vtest::pickRow(g->DBGrid1, "CatID", "3");
    g->B3Click();
    // Deleting an empty group shows the question and no closing message.
    EXPECT_EQ(boxes->texts(), QStringList{kSureGroup});
    EXPECT_EQ(count("select count(*) from telcatagory where CatID = 3"), 0);
    EXPECT_EQ(book->EE1->count(), 2);
    // The group has just been deleted, so removing it again through the core function reports
    // NotFound instead of passing as a success.
    EXPECT_EQ(phonebook::removeGroup(MF->MyConnection1, 3), phonebook::GroupDeleteResult::NotFound);

    // A contact cannot be put into a group that does not exist.
    phonebook::Contact c;
    c.name = QStringLiteral("بلا مجموعة");
    c.catId = 99;
    // add reports failure through an empty optional, and the three seeded contacts remain the only
    // ones.
    EXPECT_FALSE(phonebook::add(MF->context(), c).has_value());
    EXPECT_EQ(count("select count(*) from telbook"), 3);
}

TEST_F(PhoneBookTest, MenuItemsOpenTheForms)
{
    const struct {
        const char* item;
        // The check runs after the trigger and reads the global form variable at that moment, so
        // it sees the form the menu item has just created.
        std::function<bool()> opened;
    } items[] = {
        {"F6", [] { return !Telephone_Book.isNull(); }},
        {"N150", [] { return !PersonInfo.isNull(); }},
        {"K10", [] { return !NewNation.isNull(); }},
        {"N143", [] { return !NewEduLevel.isNull(); }},
        {"N145", [] { return !NewTitle.isNull(); }},
        {"N146", [] { return !NewMaritalStatus.isNull(); }},
        {"N149", [] { return !NewSponser.isNull(); }},
        {"N116", [] { return !Um_AddNation.isNull(); }},
        {"N117", [] { return !Um_AddRelative.isNull(); }},
        {"N101", [] { return !Um_AddHotel.isNull(); }},
        {"N115", [] { return !um_Personal_Info.isNull(); }},
    };
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        QAction* action = MF->menuItem(QLatin1String(i.item));
        ASSERT_NE(action, nullptr);
        // Enabling the action here keeps the test independent of whether the item is enabled for
        // the current operator; a disabled action would ignore trigger().
        action->setEnabled(true);
        action->trigger();
        EXPECT_TRUE(i.opened());
    }
    // Eleven items are triggered, but opening the phone book is the only one that leaves an audit
    // entry.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("فتح قائمة|مفكرة هواتف|0|0|0")});
    // Telephone_Book is missing from this list because TearDown deletes it.
    deleteForms(PersonInfo, NewNation, NewEduLevel, NewTitle, NewMaritalStatus, NewSponser, Um_AddNation,
                Um_AddRelative, Um_AddHotel, um_Personal_Info);
}

} // namespace
