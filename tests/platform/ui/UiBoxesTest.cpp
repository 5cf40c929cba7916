// Boxes declared as data: made with their names, placed with their captions,
// Enter moving on, key filters and lengths.
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using vui::BoxKind;
using vui::KeyFilter;

namespace {

void type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

class BoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    void SetUp() override
    {
        form = new QWidget;
        grid = new QGridLayout(form);
        // A box a base form made already.
        base = new QLineEdit(form);
        base->setObjectName("E0");
        base->setMaxLength(10);
    }
    void TearDown() override { delete form; }

    QWidget* form = nullptr;
    QGridLayout* grid = nullptr;
    QLineEdit* base = nullptr;
};

TEST_F(BoxesTest, BoxesAreMadeNamedPlacedAndChained)
{
    // clang-format off
    const vui::Boxes b = vui::buildBoxes(form, grid, {
        {"E0",    "رقم",       BoxKind::Edit,     0, 0, 1, 0,  "E1",   KeyFilter::Digits},
        {"E1",    "الاسم",     BoxKind::Edit,     0, 1, 2, 0,  "cb1",  KeyFilter::None, 5},
        {"cb1",   "النوع",     BoxKind::Combo,    1, 0, 1, 0,  "pw",   KeyFilter::None, 3},
        {"pw",    "كلمة",      BoxKind::Password, 1, 1, 1, 80, "Save"},
        {"d1",    "التاريخ",   BoxKind::Date,     2, 0},
        {"chk",   "VIP",       BoxKind::Check,    2, 1},
        {"memo",  "ملاحظات",   BoxKind::Memo,     3, 0, 1, 0,  nullptr, KeyFilter::None, 0, true},
        {"Save",  "حفظ",       BoxKind::Button,   4, 0},
        {"lst",   {},          BoxKind::List},
        {"iata",  "IATA",      BoxKind::Edit,     5, 0, 1, 0,  nullptr, KeyFilter::Latin, 2},
        {"amt",   "المبلغ",    BoxKind::Edit,     5, 1, 1, 0,  nullptr, KeyFilter::Decimal},
    });
    // clang-format on
    EXPECT_EQ(b.count(), 11);
    // The base form's box is adopted, not made twice.
    EXPECT_EQ(b.get<QLineEdit>("E0"), base);
    EXPECT_EQ(form->findChildren<QLineEdit*>("E0").size(), 1);
    EXPECT_EQ(base->maxLength(), 10);
    for (const char* name : {"E1", "cb1", "pw", "d1", "chk", "memo", "Save", "lst", "iata", "amt"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(b[name], nullptr);
        EXPECT_EQ(b[name]->objectName(), name);
        EXPECT_EQ(b[name]->parentWidget(), form);
    }
    EXPECT_NE(qobject_cast<vui::DateEdit*>(b["d1"]), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(b["memo"]), nullptr);
    EXPECT_TRUE(b.get<QComboBox>("cb1")->isEditable());
    EXPECT_FALSE(b.get<QComboBox>("lst")->isEditable());
    EXPECT_EQ(b.get<QLineEdit>("pw")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(b.get<QCheckBox>("chk")->text(), "VIP");
    EXPECT_EQ(b.get<QPushButton>("Save")->text(), QStringLiteral("حفظ"));
    EXPECT_TRUE(b.get<QPlainTextEdit>("memo")->isReadOnly());
    EXPECT_EQ(b["pw"]->width(), 80);
    EXPECT_THROW(b.get<QComboBox>("E1"), std::logic_error);
    EXPECT_THROW(b.get<QLineEdit>("nothing"), std::logic_error);

    // Captions sit before their boxes; a check box and a button carry theirs.
    auto labelAt = [&](int row, int column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(labelAt(0, 0), QStringLiteral("رقم"));
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), base);
    EXPECT_EQ(labelAt(0, 2), QStringLiteral("الاسم"));
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), b["E1"]);
    EXPECT_EQ(grid->itemAtPosition(0, 5)->widget(), b["E1"]);  // two columns wide
    EXPECT_EQ(labelAt(2, 2), QString());
    EXPECT_EQ(grid->itemAtPosition(2, 3)->widget(), b["chk"]);
    EXPECT_EQ(grid->indexOf(b["lst"]), -1);

    // Maximum lengths, also of a combo box's text.
    type(b["E1"], "abcdefgh");
    EXPECT_EQ(b.get<QLineEdit>("E1")->text(), "abcde");
    EXPECT_EQ(b.get<QComboBox>("cb1")->lineEdit()->maxLength(), 3);

    // Key filters.
    type(base, "12a3.");
    EXPECT_EQ(base->text(), "123");
    type(b["iata"], "L1y");
    EXPECT_EQ(b.get<QLineEdit>("iata")->text(), "Ly");
    type(b["amt"], "12.5.0x");
    EXPECT_EQ(b.get<QLineEdit>("amt")->text(), "12.50");
}

TEST_F(BoxesTest, EnterMovesToTheNamedBoxAlsoOneMadeElsewhere)
{
    auto* save = new QPushButton("B1", form);
    save->setObjectName("B1");
    const vui::Boxes b = vui::buildBoxes(form, grid, {
                                                         {"E0", {}, BoxKind::Edit, 0, 0, 1, 0, "E2"},
                                                         {"E1", {}, BoxKind::Edit, 0, 1},
                                                         {"E2", {}, BoxKind::Edit, 0, 2, 1, 0, "B1"},
                                                     });
    form->show();
    QApplication::setActiveWindow(form);
    base->setFocus();
    QTest::keyClick(base, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b["E2"]);
    QTest::keyClick(b["E2"], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), save);
    // Enter in a box without a next box is left to the box.
    b["E1"]->setFocus();
    QTest::keyClick(b["E1"], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b["E1"]);
}

TEST_F(BoxesTest, HiddenBoxesStayHiddenAndRowsNameTheirExits)
{
    QStringList exits;
    // clang-format off
    const vui::Boxes b = vui::buildBoxes(form, grid, {
        {"E1",  "المزود", BoxKind::Edit, 0, 0, 1, 0, nullptr, KeyFilter::None, 0, false,
         [&] { exits << "E1"; }, vui::ExitWhen::Changed},
        {"E2",  "العميل", BoxKind::Edit, 0, 1, 1, 0, nullptr, KeyFilter::None, 0, false, [&] { exits << "E2"; }},
        {"ids", {},       BoxKind::List, vui::kHidden},
        {"rate", {},      BoxKind::Edit, vui::kHidden},
        {"out", {},       BoxKind::Combo},  // placed by the form itself
    });
    // clang-format on
    form->layout()->addWidget(b["out"]);
    form->show();
    QApplication::setActiveWindow(form);
    // A hidden id list is never shown as a stray empty drop-down.
    EXPECT_FALSE(b["ids"]->isVisible());
    EXPECT_FALSE(b["rate"]->isVisible());
    EXPECT_TRUE(b["out"]->isVisible());
    EXPECT_TRUE(b["E1"]->isVisible());

    b["E1"]->setFocus();
    b["E2"]->setFocus();
    base->setFocus();
    EXPECT_EQ(exits, QStringList{"E2"});  // E1 only passed through
    b["E1"]->setFocus();
    type(b["E1"], "7");
    base->setFocus();
    EXPECT_EQ(exits, (QStringList{"E2", "E1"}));
}

TEST_F(BoxesTest, AmountBoxesRefusePastedTextThatIsNoAmount)
{
    const vui::Boxes b = vui::buildBoxes(form, grid, {{"amt", {}, BoxKind::Edit, 0, 0, 1, 0, nullptr, KeyFilter::Decimal}});
    auto* amt = b.get<QLineEdit>("amt");
    const struct {
        const char* pasted;
        const char* kept;
    } cases[] = {{"1,250.5", "1,250.5"}, {"-15", "-15"}, {"12abc", ""}, {"1.2.3", ""}, {"١٢", ""}, {"1,2,3", "1,2,3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        amt->clear();
        amt->insert(QString::fromUtf8(c.pasted));  // what a paste does
        // Where the commas stand is checked by the amount's reader, as for a typed amount.
        EXPECT_EQ(amt->text(), QString::fromUtf8(c.kept));
    }
}

// An amount box showing a zero amount, entered by a click anywhere in it,
// by Tab or by Enter from the box before: the first key replaces the zero.
// One that shows an amount typed is typed into where the cursor stands.
TEST_F(BoxesTest, TheFirstKeyReplacesTheZeroAnAmountBoxWasEnteredWith)
{
    const vui::Boxes b = vui::buildBoxes(form, grid,
                                         {{"before", {}, BoxKind::Edit, 0, 0, 1, 0, "amt"},
                                          {"amt", {}, BoxKind::Edit, 1, 0, 1, 200, nullptr, KeyFilter::Decimal}});
    auto* before = b.get<QLineEdit>("before");
    auto* amt = b.get<QLineEdit>("amt");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    enum Way { Middle, LeftEdge, RightEdge, Tab, Enter };
    const struct {
        const char* name;
        Way way;
        const char* shown;
        const char* typed;
        const char* after;
    } cases[] = {
        {"click in the middle", Middle, "0.000", "100", "100"},
        {"click at the left edge", LeftEdge, "0.000", "100", "100"},
        {"click at the right edge", RightEdge, "0.00", "5", "5"},
        {"Tab", Tab, "0.000", "100", "100"},
        {"Enter", Enter, "0", "100", "100"},
        {"a point first", Middle, "0.000", ".5", ".5"},
        {"an amount is no zero", RightEdge, "12", "3", "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        amt->setText(QLatin1String(c.shown));
        before->setFocus();
        QApplication::processEvents();
        const int middle = amt->height() / 2;
        switch (c.way) {
        case Middle: QTest::mouseClick(amt, Qt::LeftButton, {}, QPoint(amt->width() / 2, middle)); break;
        case LeftEdge: QTest::mouseClick(amt, Qt::LeftButton, {}, QPoint(3, middle)); break;
        case RightEdge: QTest::mouseClick(amt, Qt::LeftButton, {}, QPoint(amt->width() - 3, middle)); break;
        case Tab: QTest::keyClick(before, Qt::Key_Tab); break;
        case Enter: QTest::keyClick(before, Qt::Key_Return); break;
        }
        QApplication::processEvents();
        ASSERT_TRUE(amt->hasFocus());
        // Where the cursor stands in a right-to-left box: a plain amount is
        // typed at its end.
        if (c.way == RightEdge && QString::fromLatin1(c.shown) == QLatin1String("12"))
            amt->end(false);
        QTest::keyClicks(amt, QLatin1String(c.typed));
        EXPECT_EQ(amt->text(), QLatin1String(c.after));
    }
    // Ctrl+A selects what the box holds.
    QTest::keyClick(amt, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(amt->selectedText(), amt->text());
}

TEST_F(BoxesTest, ANextBoxThatDoesNotExistIsRefusedAtOnce)
{
    EXPECT_THROW(vui::buildBoxes(form, grid, {{"E5", {}, BoxKind::Edit, 0, 0, 1, 0, "Missing"}}), std::logic_error);
}

} // namespace
