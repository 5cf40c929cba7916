// The account search over a real company database: the list narrowing by
// name or by number as the operator types, and the pick into the boxes of
// the form that the caller code names.
#include "ledger/AccountPick.h"
#include "ledger/Acc_Search_Frm.h"
#include "ledger/Analysis_Acc_Move.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/PickList.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <map>


namespace {

// A receiving form: combo boxes for the names starting with "cbb", line
// edits for the others.
class Receiver : public vui::Form {
public:
    // Each box takes its name as object name, the key text() finds it by. The boxes are children
    // of the form and are deleted with it.
    explicit Receiver(const QStringList& boxes)
    {
        for (const QString& name : boxes) {
            QWidget* w = nullptr;
            if (name.startsWith(QLatin1String("cbb"))) {
                auto* c = new QComboBox(this);
                // A combo box that is not editable ignores a text missing from its list, and this
                // list is empty.
                c->setEditable(true);
                w = c;
            } else {
                w = new QLineEdit(this);
            }
            w->setObjectName(name);
        }
    }
    QString text(const QString& name) const
    {
        // Any name that is no combo box is taken for a line edit and used unchecked, so ask only
        // for names given to the constructor.
        if (auto* c = findChild<QComboBox*>(name))
            return c->currentText();
        return findChild<QLineEdit*>(name)->text();
    }
};

class AccSearchTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("accsrch"));
        // Ten accounts, the count the tests expect when nothing is typed. The names overlap on
        // purpose, and one holds a percent sign to show that it does not act as a wildcard.
        exec("insert into acclist (ano, aname, acclevel) values"
             " ('1', 'الأصول', 1), ('11', 'الأصول المتداولة', 2), ('111', 'النقدية', 3),"
             " ('11101', 'الخزائن', 4), ('111011', 'الخزينة الرئيسية', 5),"
             " ('111011001', 'خزينة الدولار', 6), ('111011002', 'خزينة 100% نقدا', 6),"
             " ('112', 'المصارف', 3), ('11201', 'مصرف الجمهورية', 4), ('2', 'الخصوم', 1)");
    }
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TAcc_Search_Frm;
        form->showEmbedded();
    }
    void TearDown() override
    {
        closeForms();
        FormTest::TearDown();
    }
    // The search form and the receivers, closed; the recorder stays.
    void closeForms()
    {
        if (form) {
            form->setFreeOnClose(true);
            delete form.data();
        }
        for (auto& [name, r] : receivers) {
            // The pointer is null if a test has already deleted its receiver, and deleting null
            // does nothing.
            delete r.data();
            // The name is unregistered before the map is cleared, because the registered function
            // looks the receiver up in that map.
            unregisterFormVariable(name);
        }
        receivers.clear();
        // Carries out pending deleteLater() calls now, so that no form of this round lives on into
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The account numbers in grid order, so a comparison checks the sorting as well as the filter.
    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < form->DBG->rowCount(); ++r)
            out << form->DBG->value(r, "ano").toString();
        return out;
    }
    void type(const QString& text)
    {
        form->E1->setFocus();
        vtest::type(form->E1, text);
    }
    // Makes the account's row current, then picks it by the Enter key or by calling the
    // double-click handler. A failed ASSERT here leaves only this helper; the calling test runs
    // on.
    void pickRow(const QString& ano, bool withEnter = false)
    {
        vtest::pickRow(form->DBG, "ano", ano);
        ASSERT_EQ(form->DBG->currentValue("ano").toString(), ano);
        if (withEnter)
            QTest::keyClick(form->DBG, Qt::Key_Return);
        else
            form->DBGDblClick();
    }
    Receiver* receiver(const QString& variable, const QStringList& boxes)
    {
        auto* r = new Receiver(boxes);
        receivers[variable] = r;
        // The receiver is looked up at each call, not captured, so once it is deleted the variable
        // yields null instead of a dangling pointer.
        registerFormVariable(variable, [this, variable]() -> QWidget* { return receivers[variable].data(); });
        return r;
    }

    QPointer<TAcc_Search_Frm> form;
    std::map<QString, QPointer<Receiver>> receivers;
};

TEST_F(AccSearchTest, NarrowsByNameOrByNumberAsTheOperatorTypes)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("بحث في دليل الحسابات"));
    EXPECT_EQ(form->RGItems.at(0)->text(), QStringLiteral("الاسم"));
    EXPECT_EQ(form->itemIndex(), 0);
    EXPECT_EQ(numbers().size(), 10);
    EXPECT_EQ(form->DBG->queryModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("الأسم"));

    const struct {
        // 0 searches by name, 1 by number.
        int item;
        QString typed;
        QStringList expected;
    } cases[] = {
        {0, "خزينة", {"111011", "111011001", "111011002"}},
        {0, "الأصول", {"1", "11"}},
        {0, "المتداولة", {"11"}},          // anywhere in the name
        {0, "100%", {"111011002"}},        // a percent sign is looked for as typed
        {0, "_", {}},
        {1, "1101", {"11101", "111011", "111011001", "111011002"}},
        {1, "2", {"111011002", "112", "11201", "2"}},
        {1, "الأصول", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The form starts on 0, so the five name cases take the else branch; "1101" is the first
        // to switch to numbers and checks that the switch empties the box.
        if (form->itemIndex() != c.item) {
            form->RGItems.at(c.item)->click();
            EXPECT_EQ(form->E1->text(), "");
            EXPECT_EQ(numbers().size(), 10);  // a new choice lists every account again
        } else {
            form->E1->clear();
        }
        type(c.typed);
        // Numbers sort as text: typing "2" gives 111011002, 112, 11201 and then 2, where a numeric
        // order would put 2 first.
        EXPECT_EQ(numbers(), c.expected);
    }
}

TEST_F(AccSearchTest, PickWritesIntoTheFormThePlaceNames)
{
    const struct {
        // The code set in PLACE before the pick; it decides which form and which of its boxes are
        // written. Place 4 puts the number into two boxes and the name into a third.
        int place;
        QString variable;
        QList<std::pair<QString, QString>> written;
    } cases[] = {
        {4, "BankFeesFr", {{"cbb1", "111011001"}, {"cbb5", "111011001"}, {"cbb2", "خزينة الدولار"}}},
        {5, "BankFeesFr", {{"cbb3", "111011001"}, {"cbb4", "خزينة الدولار"}}},
        {8, "PostingPettyCash", {{"EE1", "111011001"}, {"EE2", "خزينة الدولار"}}},
        {9, "Analysis_Acc_Move", {{"E1", "111011001"}, {"Edit4", "خزينة الدولار"}}},
        {11, "vouchersRep", {{"Edit4", "111011001"}, {"Edit5", "خزينة الدولار"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        QStringList names;
        for (const auto& w : c.written)
            names << w.first;
        // The extra box shows that a pick leaves alone what its place does not name.
        Receiver* r = receiver(c.variable, names << "unused");
        // SetUp() made the form for the first round only; closeForms() deletes it at the end of
        // each.
        if (!form) {
            form = new TAcc_Search_Frm;
            form->showEmbedded();
        }
        form->PLACE = c.place;
        // Place 8 goes through the Enter key, the others through the double-click handler, so both
        // ways of picking are covered.
        pickRow("111011001", c.place == 8);
        EXPECT_TRUE(boxes->texts().isEmpty());
        for (const auto& [box, v] : c.written)
            EXPECT_EQ(r->text(box), v) << box.toStdString();
        EXPECT_EQ(r->text("unused"), "");
        EXPECT_EQ(form->PLACE, 0);
        EXPECT_FALSE(form->isVisible());
        // Places 4 and 5 share the variable BankFeesFr, so the old receiver must go before the
        // next is registered under that name.
        closeForms();
    }
    // The account ledger's own variable, as the program registers it.
    registerFormVariable("Analysis_Acc_Move", [] { return static_cast<QWidget*>(Analysis_Acc_Move.data()); });
}

TEST_F(AccSearchTest, MainAccountsUnknownPlacesAndClosedFormsGetNothing)
{
    Receiver* r = receiver("PostingPettyCash", {"EE1", "EE2"});
    form->PLACE = 8;
    // Accounts of levels 1, 2 and 3: the pick is ignored, and the form stays open with its code
    // kept for another try.
    for (const char* ano : {"1", "11", "112"}) {
        pickRow(ano);
        EXPECT_TRUE(form->isVisible()) << ano;
    }
    EXPECT_EQ(r->text("EE1"), "");
    EXPECT_EQ(form->PLACE, 8);

    // No receiver belongs to code 7. Account 11201 is of level 4 and can be picked elsewhere, so
    // here it is the code alone that stops the pick, without a message.
    form->PLACE = 7;
    pickRow("11201");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(r->text("EE1"), "");
    EXPECT_TRUE(boxes->texts().isEmpty());

    // The variable stays registered but now yields null. This pick does show a message, and the
    // form and its code stay as they were.
    delete r;
    form->PLACE = 8;
    pickRow("11201");
    EXPECT_EQ(boxes->texts(), QStringList{accountpick::receiverClosedText()});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PLACE, 8);
}

TEST_F(AccSearchTest, ModalSearchIsFreedByItsOpener)
{
    Receiver* r = receiver("vouchersRep", {"Edit4", "Edit5"});
    QPointer<TAcc_Search_Frm> shown;
    // ShowPicker() blocks until the form closes, so the steps are queued beforehand and run inside
    // its modal loop.
    QTimer::singleShot(0, [&] {
        shown = Acc_Search_Frm;
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->inModalLoop());
        // The choice comes before the text because changing it empties E1. "201" then matches
        // 11201 alone.
        shown->RGItems.at(1)->click();
        shown->E1->setText("201");
        ASSERT_EQ(shown->DBG->rowCount(), 1);
        shown->DBGDblClick();
    });
    // The result is mrCancel even after a successful pick, so an opener cannot tell from it
    // whether an account was chosen; the boxes hold the outcome.
    EXPECT_EQ(TAcc_Search_Frm::ShowPicker(11), vui::mrCancel);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(r->text("Edit4"), "11201");
    EXPECT_EQ(r->text("Edit5"), QStringLiteral("مصرف الجمهورية"));

    // Openers that know the form only by its class name set the code as a property.
    TAcc_Search_Frm byName;
    // setProperty() reaches the member only if PLACE is a declared Qt property; otherwise it would
    // add a dynamic one and leave the member unchanged.
    byName.setProperty("PLACE", 5);
    EXPECT_EQ(byName.PLACE, 5);
}

} // namespace
