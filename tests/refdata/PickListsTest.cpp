// The customer and vendor pick-lists over a real company database: what
// each operator level sees, the searches, and the picks that go into the
// boxes of the form the caller's code names (stand-in forms here), nothing
// being written when that form is not open.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/PickList.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

using vtest::freed;
using vtest::pickRow;

const QString kNotOpen = QStringLiteral("النموذج الذي يستقبل الاختيار غير مفتوح");

// A form of a later subsystem as far as a pick sees it: its variable and
// its boxes by name. Boxes named "cbb…" are lists that take any text,
// "EE3" a list to choose from; the others are line boxes.
class StandIn {
public:
    // Builds the form with one named box per entry and registers a lookup under the variable's
    // name, through which a pick can find the form. The boxes are found by object name, so the
    // names must match those the pick writes to.
    StandIn(const QString& variable, const QStringList& boxNames) : variable_(variable)
    {
        form_ = new vui::Form;
        form_->setObjectName(variable);
        auto* layout = new QVBoxLayout(form_);
        for (const QString& name : boxNames) {
            QWidget* w;
            if (name.startsWith(QLatin1String("cbb")) || name == QLatin1String("EE3")) {
                auto* c = new QComboBox(form_);
                c->addItems({"113011001", "113011002", "113011003"});
                // The account lists of the registration take any text.
                c->setEditable(name != QLatin1String("EE3"));
                // A combo box selects its first item when items are added to an empty list.
                // Clearing that selection makes every list start without text, so an account seen
                // later must come from the pick.
                c->setCurrentIndex(-1);
                w = c;
            } else {
                w = new QLineEdit(form_);
            }
            w->setObjectName(name);
            layout->addWidget(w);
        }
        // The lambda holds its own QPointer, which turns null when the form is deleted. After
        // close() the variable is therefore still registered but yields no form.
        QPointer<vui::Form> p = form_;
        registerFormVariable(variable, [p] { return static_cast<QWidget*>(p.data()); });
    }
    ~StandIn()
    {
        // The lookup is removed before the form is deleted. If close() has already run, the
        // pointer is null and the delete does nothing.
        unregisterFormVariable(variable_);
        delete form_.data();
    }
    // The box must be one of the names given to the constructor and the form must still be open,
    // since neither is checked here. Whatever is not a combo box is read as a line edit.
    QString text(const QString& box) const
    {
        QWidget* w = form_->findChild<QWidget*>(box);
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        return static_cast<QLineEdit*>(w)->text();
    }
    QComboBox* list(const QString& box) const { return form_->findChild<QComboBox*>(box); }
    // Deletes the form but keeps the registration, to play a receiving form that the user has
    // closed.
    void close() { delete form_.data(); }

private:
    QString variable_;
    QPointer<vui::Form> form_;
};

// The customers and vendors are inserted once for the suite, and the tests only read them. What
// changes between tests is the operator level, which SetUp puts back, and the open forms, which
// TearDown deletes.
class PickListsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pck"));
        // Customer 1002 is the special one, with isnotclient set to 1. Customer 2001 has an
        // account under 113012 while the others are under 113011, so a search by account can tell
        // them apart.
        exec(QString::fromUtf8(
            "insert into agencies (agencyid, agency, GenAccNo, tel1, tel2, email, isnotclient, custype) values"
            " ('1001', 'شركة النخيل', '113011001', '091', '092', 'a@x.ly', 0, '113011'),"
            " ('1002', 'وكالة الواحة', '113011002', '', '', '', 1, '113011'),"
            " ('2001', 'مكتب الصحراء', '113012001', '', '', '', 0, '113012')"));
        // The codes 9, 10 and 100 are inserted out of order on purpose of the ordering check:
        // sorted as text they would run 10, 100, 9.
        exec(QString::fromUtf8("insert into vendors (code, vendorName, GLaccno) values"
                               " (10, 'الخطوط الليبية', '211011010'), (9, 'فندق المهاري', '211012001'),"
                               " (100, 'الافريقية', '211011100')"));
    }

    void SetUp() override
    {
        // Level 4 is high enough to list the special customer. The level is set before each test
        // because one test lowers it and it lives in the main form.
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Search_Agency, Search_vendors);
        FormTest::TearDown();
    }

    // PLACE is the code that decides where a pick goes, and it is set before the list is shown.
    // The global variable is overwritten, so an earlier list must be gone or deleted by the
    // caller.
    static TSearch_Agency* openCustomers(int place = 0)
    {
        Search_Agency = new TSearch_Agency;
        Search_Agency->PLACE = place;
        Search_Agency->showEmbedded();
        return Search_Agency;
    }
    static TSearch_vendors* openVendors(int place = 0)
    {
        Search_vendors = new TSearch_vendors;
        Search_vendors->PLACE = place;
        Search_vendors->showEmbedded();
        return Search_vendors;
    }
    // Pass sorted as true where only the set of rows matters. The result is then in text order,
    // and the expected values must be written that way.
    static QStringList column(const vui::Grid* grid, const QString& name, bool sorted)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, name).toString();
        if (sorted)
            out.sort();
        return out;
    }
};

TEST_F(PickListsTest, SpecialCustomersAreListedFromLevelTwo)
{
    const struct {
        int level;
        // Item 0 searches the name, 1 the customer number and 2 the account number.
        int item;
        const char* text;
        // With "1130110" accounts 113011001 and 113011002 match but 113012001 does not. At level 1
        // customer 1002 is then withheld, which leaves 1001.
        QStringList ids;
    } cases[] = {
        {1, 0, "", {"1001", "2001"}},
        {2, 0, "", {"1001", "1002", "2001"}},
        {0, 0, "الواحة", {}},
        {2, 0, "الواحة", {"1002"}},
        {1, 1, "100", {"1001"}},
        {4, 1, "100", {"1001", "1002"}},
        {1, 2, "1130110", {"1001"}},
        {2, 2, "1130110", {"1001", "1002"}},
        {2, 2, "113012", {"2001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.item << " " << c.text);
        MF->OperatorLevel = c.level;
        TSearch_Agency* f = openCustomers();
        // The item has to be chosen before the text is set, because changing the item empties the
        // box.
        f->setItemIndex(c.item);
        // Setting the text is enough to run the search; no handler is called here.
        f->E1->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(column(f->DBG, "ID", true), c.ids);
        // Each round opens a new list into the same global variable, so the old one is deleted
        // first.
        delete f;
    }

    MF->OperatorLevel = 4;
    TSearch_Agency* f = openCustomers();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("بحث عن جهة"));
    EXPECT_TRUE(f->E1->hasFocus());
    EXPECT_EQ(f->itemIndex(), 0);
    EXPECT_EQ(f->DBG->value(0, "tel2").toString(), "092");
    // Another search item empties the box and lists everyone again.
    f->E1->setText("xyz");
    EXPECT_EQ(f->DBG->rowCount(), 0);
    f->RGItems[1]->setChecked(true);
    EXPECT_TRUE(f->E1->text().isEmpty());
    EXPECT_EQ(f->DBG->rowCount(), 3);
    EXPECT_TRUE(f->E1->hasFocus());
}

TEST_F(PickListsTest, VendorsRunInNumberOrderAndTheNumberItemSearchesAccounts)
{
    TSearch_vendors* f = openVendors();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("بحث عن مزود"));
    EXPECT_EQ(column(f->DBG, "code", false), (QStringList{"9", "10", "100"}));
    f->E1->setText(QStringLiteral("الخطوط"));
    EXPECT_EQ(column(f->DBG, "code", false), QStringList{"10"});
    // Choosing the other item changes nothing until the box changes.
    f->RGItems[1]->setChecked(true);
    EXPECT_EQ(column(f->DBG, "code", false), QStringList{"10"});
    // A vendor's number finds only accounts that contain its digits.
    f->E1->setText("9");
    EXPECT_TRUE(column(f->DBG, "code", false).isEmpty());
    // Of the three accounts only 211011100 contains "100". That it belongs to the vendor with code
    // 100 is a coincidence of the data; the match is made on the account.
    f->E1->setText("100");
    EXPECT_EQ(column(f->DBG, "code", false), QStringList{"100"});  // 211011100
    f->E1->setText("2110120");
    EXPECT_EQ(column(f->DBG, "code", false), QStringList{"9"});
}

TEST_F(PickListsTest, CustomerPickGoesToTheFormTheCodeNames)
{
    const struct {
        int place;
        const char* variable;
        QStringList boxNames;
        // Codes 5 and 9 go to the same form but to different boxes: 5 sets only the account in
        // EE3, while 9 fills number, name and account.
        QStringList expected;  // box values in the order of boxNames
    } cases[] = {
        {4, "Comp_Rep", {"CB2", "CB1"}, {"1001", "شركة النخيل"}},
        {5, "ModifyUnitedform", {"EE3"}, {"113011001"}},
        {6, "UnitedNewAWS", {"cbbclientglaccno", "EE2", "EE1"}, {"113011001", "شركة النخيل", "1001"}},
        {7, "Money_Movement", {"Edit4", "Edit5"}, {"113011001", "شركة النخيل"}},
        {8, "UnitedRep", {"CB1", "CB2", "CB3"}, {"1001", "شركة النخيل", "113011001"}},
        {9, "ModifyUnitedform", {"Edit5", "Edit6", "Edit7"}, {"1001", "شركة النخيل", "113011001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        StandIn target(QLatin1String(c.variable), c.boxNames);
        TSearch_Agency* f = openCustomers(c.place);
        QPointer<vui::Form> list = f;
        pickRow(f->DBG, "ID", "1001");
        f->DBGDblClick();
        QStringList got;
        for (const QString& b : c.boxNames)
            got << target.text(b);
        EXPECT_EQ(got, c.expected);
        // PLACE is read before the check with freed(), because the list must not be touched once
        // it is gone.
        EXPECT_EQ(f->PLACE, 0);
        EXPECT_TRUE(freed(list));
        EXPECT_TRUE(boxes->texts().isEmpty());
    }

    // Code 5 selects the account only when the list has it.
    {
        StandIn target("ModifyUnitedform", {"EE3"});
        // Starting from a selected item shows that the pick clears the selection. The account of
        // customer 2001, 113012001, is not among the three items, so the index becomes -1.
        target.list("EE3")->setCurrentIndex(0);
        TSearch_Agency* f = openCustomers(5);
        pickRow(f->DBG, "ID", "2001");
        f->DBGDblClick();
        EXPECT_EQ(target.list("EE3")->currentIndex(), -1);
    }
}

TEST_F(PickListsTest, CodesWithoutATargetPickNothing)
{
    // The form is open and registered, so the empty box comes from the code having no target and
    // not from a missing form.
    StandIn target("Comp_Rep", {"CB1", "CB2"});
    // Codes 2 and 3 have targets in the vendor list but none here. Neither double-click nor Enter
    // may close the list or change PLACE.
    for (int place : {0, 2, 3, 10}) {
        SCOPED_TRACE(place);
        TSearch_Agency* f = openCustomers(place);
        QPointer<vui::Form> list = f;
        f->DBGDblClick();
        f->DBGKeyEnter();
        EXPECT_FALSE(freed(list));
        EXPECT_EQ(f->PLACE, place);
        EXPECT_TRUE(target.text("CB1").isEmpty());
        delete f;
    }
    // Enter leaves the list of the service modification without a pick.
    StandIn modify("ModifyUnitedform", {"EE3", "Edit5", "Edit6", "Edit7"});
    // Both codes have a target on double-click, yet Enter closes the list and leaves the boxes as
    // they were.
    for (int place : {5, 9}) {
        TSearch_Agency* f = openCustomers(place);
        QPointer<vui::Form> list = f;
        f->DBGKeyEnter();
        EXPECT_TRUE(freed(list));
        EXPECT_TRUE(modify.text("Edit5").isEmpty());
        EXPECT_EQ(modify.list("EE3")->currentIndex(), -1);
    }
}

TEST_F(PickListsTest, NothingIsWrittenWhenTheReceivingFormIsClosed)
{
    StandIn target("UnitedNewAWS", {"cbbclientglaccno", "EE2", "EE1"});
    // The variable stays registered but its form is gone, which must give the same message as a
    // variable that was never registered.
    target.close();
    TSearch_Agency* f = openCustomers(6);
    QPointer<vui::Form> list = f;
    f->DBGDblClick();
    EXPECT_EQ(boxes->texts(), QStringList{kNotOpen});
    EXPECT_FALSE(freed(list));
    // The list stays open and keeps its code, unlike after a successful pick, which sets PLACE to
    // 0.
    EXPECT_EQ(f->PLACE, 6);

    // A code whose form was never registered reaches nothing either.
    boxes->clear();
    f->PLACE = 7;
    f->DBGDblClick();
    EXPECT_EQ(boxes->texts(), QStringList{kNotOpen});
    EXPECT_FALSE(freed(list));

    // A form without the box the code names is a fault of that form, and
    // nothing of the pick is written.
    StandIn partial("UnitedRep", {"CB1", "CB2"});
    boxes->clear();
    f->PLACE = 8;
    EXPECT_THROW(f->DBGDblClick(), std::logic_error);
    EXPECT_TRUE(partial.text("CB1").isEmpty());
    EXPECT_FALSE(freed(list));
}

TEST_F(PickListsTest, VendorPickGoesToTheFormTheCodeNames)
{
    const struct {
        int place;
        const char* variable;
        QStringList boxNames;
        // Codes 1 and 2 fill their boxes alike, with the code in CB11, the name in CB22 and the
        // account in CB33; only the order of listing differs.
        QStringList expected;
    } cases[] = {
        {1, "VendorStatement", {"CB11", "CB22", "CB33"}, {"10", "الخطوط الليبية", "211011010"}},
        {2, "ModifyUnitedform", {"CB33", "CB22", "CB11"}, {"211011010", "الخطوط الليبية", "10"}},
        {3, "UnitedNewAWS", {"CB1", "CB2", "cbbvendglaccno"}, {"10", "الخطوط الليبية", "211011010"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        StandIn target(QLatin1String(c.variable), c.boxNames);
        TSearch_vendors* f = openVendors(c.place);
        QPointer<vui::Form> list = f;
        pickRow(f->DBG, "code", "10");
        f->DBGDblClick();
        QStringList got;
        for (const QString& b : c.boxNames)
            got << target.text(b);
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(freed(list));
    }

    // Enter picks for the vendor statements only.
    StandIn statement("VendorStatement", {"CB11", "CB22", "CB33"});
    TSearch_vendors* f = openVendors(1);
    QPointer<vui::Form> list = f;
    // Vendor 100 is the last row, so finding it in the box shows that Enter takes the selected row
    // and not the first.
    pickRow(f->DBG, "code", "100");
    f->DBG->setFocus();
    // A real key press is sent to the focused grid, so this also covers the connection from the
    // key to the handler, which the direct calls elsewhere skip.
    QTest::keyClick(f->DBG, Qt::Key_Return);
    EXPECT_EQ(statement.text("CB11"), "100");
    EXPECT_TRUE(freed(list));

    StandIn modify("ModifyUnitedform", {"CB11", "CB22", "CB33"});
    f = openVendors(2);
    list = f;
    f->DBGKeyEnter();
    // Code 2 has a target on double-click, but Enter does nothing and the list stays open. The
    // customer list differs here: for its codes 5 and 9 Enter closes it.
    EXPECT_FALSE(freed(list));
    EXPECT_TRUE(modify.text("CB11").isEmpty());
}

} // namespace
