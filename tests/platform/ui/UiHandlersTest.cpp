#include "platform/ui/Dates.h"
#include "platform/ui/Handlers.h"
#include "platform/win/Win.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <QTest>
#include <QVBoxLayout>

using namespace vui;

namespace {

// QTest::keyClicks stops at Arabic letters: one key event per character.
void typeText(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

class HandlersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    void SetUp() override
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        E1 = new QLineEdit(window);
        E2 = new QLineEdit(window);
        E3 = new QLineEdit(window);
        layout->addWidget(E1);
        layout->addWidget(E2);
        layout->addWidget(E3);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override { delete window; }

    QWidget* window = nullptr;
    QLineEdit* E1 = nullptr;
    QLineEdit* E2 = nullptr;
    QLineEdit* E3 = nullptr;
};

TEST_F(HandlersTest, ExitRunsWhenFocusLeavesByTabOrByCode)
{
    QStringList seen;
    onExit(E1, [&] { seen << E1->text(); });
    E1->setFocus();

    const QString name = QString::fromUtf8("محمد عبد الله");
    typeText(E1, name);
    QTest::keyClick(E1, Qt::Key_Tab);
    EXPECT_TRUE(E2->hasFocus());
    EXPECT_EQ(seen, QStringList{name});

    E1->setFocus();
    E3->setFocus();  // the form moving the focus itself
    EXPECT_EQ(seen.size(), 2);

    // Another window taking the focus for a while is no exit.
    E1->setFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(E1->hasFocus());
    EXPECT_EQ(seen.size(), 2);
    E2->setFocus();
    EXPECT_EQ(seen.size(), 3);
}

// What a box does as the clerk chooses it (a list dropping down, a list
// filled for ticking) runs on his Tab, Shift+Tab, click or Enter from the
// box before, never on the focus the program gives it, nor on the focus
// coming back from another window.
TEST_F(HandlersTest, ClerkEntryRunsOnlyWhenTheClerkEntersTheBox)
{
    E2->setObjectName(QStringLiteral("E2"));
    int runs = 0;
    onClerkEntry(E2, [&] { ++runs; });
    onEnter(E1, [this] { E2->setFocus(); });
    onEnter(E3, [this] { E1->setFocus(); });

    // The program's focus: a form showing, a load, a check naming the box.
    E1->setFocus();
    E2->setFocus();
    E3->setFocus();
    focusBox(window, QStringLiteral("E2"));
    ASSERT_TRUE(E2->hasFocus());
    EXPECT_EQ(runs, 0);

    // The clerk's ways into the box, each from where it starts.
    const struct {
        const char* how;
        QLineEdit* from;
        std::function<void()> enter;
    } ways[] = {
        {"Tab", E1, [this] { QTest::keyClick(E1, Qt::Key_Tab); }},
        {"Shift+Tab", E3, [this] { QTest::keyClick(E3, Qt::Key_Backtab); }},
        {"click", E1, [this] { QTest::mouseClick(E2, Qt::LeftButton); }},
        {"Enter", E1, [this] { QTest::keyClick(E1, Qt::Key_Return); }},
    };
    for (const auto& way : ways) {
        const int before = runs;
        way.from->setFocus();
        way.enter();
        ASSERT_TRUE(E2->hasFocus()) << way.how;
        EXPECT_EQ(runs, before + 1) << way.how;
    }

    // Enter walks only into the box it moves to: once the key is handled,
    // the focus code gives is the program's again.
    QTest::keyClick(E3, Qt::Key_Return);
    QApplication::processEvents();
    E2->setFocus();
    EXPECT_EQ(runs, 4);

    // Back from another window, the box was not chosen again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(E2->hasFocus());
    EXPECT_EQ(runs, 4);
}

// Enter moving along the boxes shows the next box's text selected, so what
// is typed replaces it; the focus the program gives (after a load, a save)
// selects nothing, so a key pressed then does not replace what it shows.
TEST_F(HandlersTest, EnterSelectsTheNextBoxsTextTheProgramsFocusDoesNot)
{
    selectWhenEntered(window);
    onEnter(E1, [this] { E2->setFocus(); });
    E2->setText(QStringLiteral("Ahmed"));
    E1->setFocus();
    QTest::keyClick(E1, Qt::Key_Return);
    ASSERT_TRUE(E2->hasFocus());
    EXPECT_EQ(E2->selectedText(), QStringLiteral("Ahmed"));

    E1->setFocus();
    QApplication::processEvents();
    E2->setFocus();
    ASSERT_TRUE(E2->hasFocus());
    EXPECT_FALSE(E2->hasSelectedText());
}

TEST_F(HandlersTest, ExitWhenChangedRunsOnlyForANewValue)
{
    QStringList seen;
    E3->setFocus();
    vui::onExitChanged(E1, [&] { seen << E1->text(); });
    E1->setText("201");
    E1->setFocus();
    E2->setFocus();  // only passed through: what it proposed stays
    EXPECT_TRUE(seen.isEmpty());
    E1->setFocus();
    typeText(E1, "5");
    E2->setFocus();
    EXPECT_EQ(seen, QStringList{"2015"});
    E1->setFocus();
    E3->setFocus();
    EXPECT_EQ(seen.size(), 1);
    // Changed and changed back while inside: the same value, no exit.
    E1->setFocus();
    typeText(E1, "9");
    QTest::keyClick(E1, Qt::Key_Backspace);
    E2->setFocus();
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(HandlersTest, ExitOfBoxesMadeOfSeveralWidgets)
{
    auto* date = new DateEdit(QDate(2025, 3, 15), window);
    auto* combo = new QComboBox(window);
    combo->setEditable(true);
    window->layout()->addWidget(date);
    window->layout()->addWidget(combo);
    date->show();
    combo->show();
    int dateExits = 0, comboExits = 0;
    onExit(date, [&] { ++dateExits; });
    onExit(combo, [&] { ++comboExits; });

    date->setFocus();
    combo->setFocus();
    EXPECT_EQ(dateExits, 1);
    typeText(QApplication::focusWidget(), QString::fromUtf8("جدة"));
    E1->setFocus();
    EXPECT_EQ(comboExits, 1);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("جدة"));
}

TEST_F(HandlersTest, ExitHandlerThatKeepsTheFocusDoesNotRunTheNextBoxesExit)
{
    int e1Exits = 0, e2Exits = 0;
    onExit(E1, [&] {
        ++e1Exits;
        if (E1->text().isEmpty())
            E1->setFocus();  // the amount is required: back to the box
    });
    onExit(E2, [&] { ++e2Exits; });

    E1->setFocus();
    QTest::keyClick(E1, Qt::Key_Tab);
    EXPECT_EQ(e1Exits, 1);
    EXPECT_EQ(e2Exits, 0);
    EXPECT_EQ(QApplication::focusWidget(), E1);

    typeText(E1, "150");
    QTest::keyClick(E1, Qt::Key_Tab);
    EXPECT_EQ(e1Exits, 2);
    EXPECT_EQ(QApplication::focusWidget(), E2);
    E3->setFocus();
    EXPECT_EQ(e2Exits, 1);
}

TEST_F(HandlersTest, EnterRunsTheHandlerAndIsSwallowed)
{
    int enters = 0, returnPressed = 0;
    QObject::connect(E1, &QLineEdit::returnPressed, [&] { ++returnPressed; });
    onEnter(E1, [&] {
        ++enters;
        focusNext(E1);
    });
    E1->setFocus();
    typeText(E1, QString::fromUtf8("أ1"));
    QTest::keyClick(E1, Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(returnPressed, 0);
    EXPECT_EQ(E1->text(), QString::fromUtf8("أ1"));
    EXPECT_TRUE(E2->hasFocus());

    // The number pad's Enter too, and in a combo box with a text part.
    auto* combo = new QComboBox(window);
    combo->setEditable(true);
    window->layout()->addWidget(combo);
    combo->show();
    int comboEnters = 0;
    onEnter(combo, [&] { ++comboEnters; });
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(comboEnters, 2);
    EXPECT_EQ(combo->count(), 0);  // the text was not added as an item
}

TEST_F(HandlersTest, KeyPressHandlerDropsKeys)
{
    allowDigitsOnly(E1);
    allowDigitsOnly(E2, QStringLiteral("."));
    E1->setFocus();
    typeText(E1, QString::fromUtf8("1a2.3٤ "));
    EXPECT_EQ(E1->text(), "123");
    QTest::keyClick(E1, Qt::Key_Backspace);
    EXPECT_EQ(E1->text(), "12");

    E2->setFocus();
    typeText(E2, "12.5x");
    EXPECT_EQ(E2->text(), "12.5");

    QList<int> keys;
    onKeyPress(E3, [&](QKeyEvent* e) {
        keys << e->key();
        return e->key() == Qt::Key_Q;
    });
    E3->setFocus();
    QTest::keyClick(E3, Qt::Key_Q);
    QTest::keyClick(E3, Qt::Key_W);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Q, Qt::Key_W}));
    EXPECT_EQ(E3->text(), "w");
}

TEST_F(HandlersTest, DoubleClickOnAGridRow)
{
    auto* table = new QTableWidget(3, 2, window);
    window->layout()->addWidget(table);
    table->show();
    int clicks = 0;
    onDblClick(table, [&] { ++clicks; });
    const QRect cell = table->visualRect(table->model()->index(1, 0));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(clicks, 1);
    QTest::mouseDClick(table->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(clicks, 1);

    onDblClick(E1, [&] { clicks += 10; });
    QTest::mouseDClick(E1, Qt::LeftButton);
    EXPECT_EQ(clicks, 11);
}

// ---------------------------------------------------------------- dates

TEST(Dates, FormatAndParse)
{
    EXPECT_EQ(formatDate(QDate(2025, 3, 15)), "15/03/2025");
    EXPECT_EQ(formatDate(QDate(2025, 1, 5)), "05/01/2025");
    EXPECT_EQ(formatDate(QDate()), "");

    struct Case {
        const char* text;
        QDate expected;
    };
    const Case cases[] = {
        {"15/03/2025", QDate(2025, 3, 15)},
        {"5/3/2025", QDate(2025, 3, 5)},
        {" 01/12/2024 ", QDate(2024, 12, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"١٥/٠٣/٢٠٢٥", QDate(2025, 3, 15)},
        {"۱۵/۰۳/۲۰۲۵", QDate(2025, 3, 15)},
        {"29/02/2025", QDate()},
        {"31/04/2025", QDate()},
        {"03/15/2025", QDate()},
        {"2025-03-15", QDate()},
        {"15/03/25", QDate()},
        {"15.03.2025", QDate()},
        {"15/03/2025x", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        const QDate got = parseDate(QString::fromUtf8(c.text));
        EXPECT_EQ(got, c.expected) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(parseDate(formatDate(got)), got) << c.text;
        }
    }
}

TEST(Dates, DateEditShowsDayMonthYearAndTodayFromTheClock)
{
    vtest::ensureApp();
    // Noon UTC is the same day in every zone an agency works in.
    vwin::setClockOverride(QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC));
    DateEdit today;
    vwin::clearClockOverride();
    EXPECT_EQ(today.date(), QDate(2025, 3, 5));
    EXPECT_EQ(today.text(), "05/03/2025");

    DateEdit edit(QDate(2024, 12, 31));
    EXPECT_EQ(edit.text(), "31/12/2024");
    EXPECT_TRUE(edit.calendarPopup());
}

} // namespace
