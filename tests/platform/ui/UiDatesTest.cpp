// The shared date box as an operator types into it: a date typed day first,
// with or without separators, is the date the box keeps, however the focus
// came into the box; anything else is refused in words and the box keeps
// its date. The form's own handlers of the box see the date typed.
#include "platform/clock/DocumentDates.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/win/Win.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One key event per character: QTest::keyClicks cannot send Arabic-Indic digits.
void type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

class DatesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    void SetUp() override
    {
        form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        before = new QLineEdit(form);
        box = new vui::DateEdit(QDate(2026, 11, 15), form);
        after = new QLineEdit(form);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(box), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override { delete form; }

    enum class Into { Home, Tab, Backtab, Click };
    // The focus comes into the box the way the operator brings it.
    void enter(Into how)
    {
        switch (how) {
        case Into::Home:
        case Into::Tab:
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            if (how == Into::Home)
                QTest::keyClick(box, Qt::Key_Home);
            break;
        case Into::Backtab:
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Into::Click:
            before->setFocus();
            if (QLineEdit* text = box->findChild<QLineEdit*>())
                QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, 5));
            break;
        }
        ASSERT_TRUE(box->hasFocus());
    }

    QWidget* form = nullptr;
    QLineEdit* before = nullptr;
    vui::DateEdit* box = nullptr;
    QLineEdit* after = nullptr;
};

const char* name(int how)
{
    static const char* const names[] = {"Home", "Tab", "Backtab", "Click"};
    return names[how];
}

// Each text typed, however the focus came in, then Tab: the date kept (the
// rest of the date held before where only the day or the day and the month
// were typed), or a refusal with the box back at its date and still holding
// the focus.
TEST_F(DatesTest, WhatIsTypedDayFirstIsTheDateKeptOrIsRefusedInWords)
{
    struct Case {
        const char* typed;
        QDate kept;  // invalid: refused
        // A whole date (a separator, or more digits than a year): read the
        // same wherever the cursor was. The others are typed from the day.
        bool whole = true;
    };
    const Case cases[] = {
        {"01/11/2026", {2026, 11, 1}},
        {"1/11/2026", {2026, 11, 1}},
        {"01-11-2026", {2026, 11, 1}},
        {"01.11.2026", {2026, 11, 1}},
        {"01112026", {2026, 11, 1}},
        {"011126", {2026, 11, 1}},
        {"1/1/26", {2026, 1, 1}},
        {"05/03/2025", {2025, 3, 5}},
        {"٠١/١١/٢٠٢٦", {2026, 11, 1}},
        {"29/02/2028", {2028, 2, 29}},
        // The day alone, the day and the month: the rest stays.
        {"3", {2026, 11, 3}, false},
        {"03/", {2026, 11, 3}},
        {"1/12", {2026, 12, 1}},
        {"0112", {2026, 12, 1}, false},
        // No date: never another day than the one typed.
        {"31/02/2026", {}},
        {"29/02/2026", {}},
        {"00/11/2026", {}},
        {"01/13/2026", {}},
        {"01/11/202", {}},
        {"01/11/2", {}},
        {"1112026", {}},
        {"01/11/2026/1", {}},
        {"2027", {}, false},
    };
    for (int how = 0; how < 4; ++how) {
        for (const Case& c : cases) {
            // Backtab and a click at the end put the cursor on the year.
            if (!c.whole && (Into(how) == Into::Backtab || Into(how) == Into::Click))
                continue;
            const QString typed = QString::fromUtf8(c.typed);
            SCOPED_TRACE(std::string(name(how)) + " " + c.typed);
            box->setDate(QDate(2026, 11, 15));
            enter(Into(how));
            vui::DialogRecorder boxes;
            type(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            if (c.kept.isValid()) {
                EXPECT_EQ(box->date(), c.kept);
                EXPECT_EQ(box->text(), vui::formatDate(c.kept));
                EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
                EXPECT_TRUE(after->hasFocus());
            } else {
                EXPECT_EQ(box->date(), QDate(2026, 11, 15));
                EXPECT_EQ(box->text(), QStringLiteral("15/11/2026"));
                EXPECT_EQ(boxes.texts(), QStringList{vui::typedDateRefusal(typed)});
                EXPECT_TRUE(box->hasFocus());
            }
        }
    }
}

// A date that cannot lie ahead (a birth): a two-digit year that this
// century puts beyond next year is the last century's; this year's and next
// year's stay in this century, even a few days ahead (the box refuses those
// in words); four digits stand as typed; a day that does not exist stays
// refused.
TEST(TypedDates, ATwoDigitYearOfAPastOnlyDateIsTheLastOneNotAhead)
{
    const QDate current(2026, 11, 15), latest(2026, 12, 16);
    const struct {
        const char* typed;
        QDate read;
    } cases[] = {
        {"15/03/85", {1985, 3, 15}},  {"150385", {1985, 3, 15}},     {"16/12/26", {2026, 12, 16}},
        {"17/12/26", {2026, 12, 17}}, {"20/12/26", {2026, 12, 20}},  {"15/06/27", {2027, 6, 15}},
        {"31/12/27", {2027, 12, 31}}, {"01/01/28", {1928, 1, 1}},    {"01/01/00", {2000, 1, 1}},
        {"29/02/28", {1928, 2, 29}},  {"29/02/30", {}},              {"15/03/2085", {2085, 3, 15}},
        {"15/03", {2026, 3, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(vui::readTypedDate(QString::fromUtf8(c.typed), current, latest), c.read);
    }
    // Without a latest day a two-digit year is of this century.
    EXPECT_EQ(vui::readTypedDate(QStringLiteral("15/03/85"), current), QDate(2085, 3, 15));
}

// A document's date box (a voucher's): a date is kept from 01/01/2000 to a
// year after today; "85" read as 2085, or a date of the last century, is
// refused in words and the box keeps its date.
TEST_F(DatesTest, ADocumentsDateFarFromTodayIsRefusedInWords)
{
    vwin::setClockOverride(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
    box->setDocumentDate(true);
    const struct {
        const char* typed;
        QDate kept;  // invalid: refused
    } cases[] = {
        {"14/12/26", {2026, 12, 14}}, {"01/01/2000", {2000, 1, 1}}, {"16/12/27", {2027, 12, 16}},
        {"01/03/27", {2027, 3, 1}},   {"15/03/85", {}},             {"17/12/27", {}},
        {"31/12/1999", {}},           {"15/03/1985", {}},           {"01/01/2085", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setDate(QDate(2026, 11, 15));
        enter(Into::Home);
        vui::DialogRecorder boxes;
        type(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        if (c.kept.isValid()) {
            EXPECT_EQ(box->date(), c.kept);
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        } else {
            EXPECT_EQ(box->date(), QDate(2026, 11, 15));
            ASSERT_EQ(boxes.texts().size(), 1);
            const QDate read =
                vui::readTypedDate(QString::fromUtf8(c.typed), QDate(2026, 11, 15), QDate(2026, 12, 16));
            EXPECT_EQ(boxes.texts()[0], vui::farDateRefusal(read, QDate(2026, 12, 16)));
            EXPECT_TRUE(box->hasFocus());
        }
    }
    vwin::clearClockOverride();
}

// Late in the evening the workstation's clock may already show another day
// than the server's, by which every save holds a document's date: the box
// holds its dates to the server's day too. At 23:00 UTC the server (two
// hours on) is at 17/12/2026: a document's box takes 17/12/2027, the last
// day of its reach, and a past-only box takes 17/12/2026, as their saves
// do; the day after each is refused.
TEST_F(DatesTest, ABoxHoldsItsDatesToTheDayTheSavesHoldThemTo)
{
    vwin::setClockOverride(QDateTime(QDate(2026, 12, 16), QTime(23, 0), Qt::UTC));
    const QDate server(2026, 12, 17);
    ASSERT_EQ(vclock::documentToday(), server);
    const struct {
        bool document;
        const char* typed;
        QDate kept;  // invalid: refused
    } cases[] = {
        {true, "17/12/2027", {2027, 12, 17}},
        {true, "18/12/2027", {}},
        {false, "17/12/2026", {2026, 12, 17}},
        {false, "18/12/2026", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setDocumentDate(c.document);
        box->setPastOnly(!c.document);
        box->setDate(QDate(2026, 11, 15));
        enter(Into::Home);
        vui::DialogRecorder boxes;
        type(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->date(), c.kept.isValid() ? c.kept : QDate(2026, 11, 15));
        const QDate read = vui::readTypedDate(QString::fromUtf8(c.typed), QDate(2026, 11, 15));
        const QStringList said = c.kept.isValid()  ? QStringList()
                                 : c.document      ? QStringList{vui::farDateRefusal(read, server)}
                                                   : QStringList{vui::futureDateRefusal(read)};
        EXPECT_EQ(boxes.texts(), said);
    }
    box->setDocumentDate(false);
    box->setPastOnly(false);
    vwin::clearClockOverride();
}

// Every box, a filter's as a document's, reads a two-digit year as the
// clerk means it: of this century up to next year, of the last beyond
// ("85" typed for a period's start is 1985, never 2085); only a box of a
// date that may lie years ahead (a passport's validity) keeps this century.
// Four digits stand as typed.
TEST_F(DatesTest, ATwoDigitYearIsReadAsTheClerkMeansItInEveryBox)
{
    vwin::setClockOverride(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
    const struct {
        bool farAhead;
        const char* typed;
        QDate kept;
    } cases[] = {
        {false, "15/03/85", {1985, 3, 15}}, {false, "150385", {1985, 3, 15}},   {false, "01/01/27", {2027, 1, 1}},
        {false, "31/12/27", {2027, 12, 31}}, {false, "01/01/28", {1928, 1, 1}}, {false, "20/12/26", {2026, 12, 20}},
        {false, "01/01/00", {2000, 1, 1}},  {false, "15/03/2085", {2085, 3, 15}},
        {true, "15/03/35", {2035, 3, 15}},  {true, "15/03/85", {2085, 3, 15}},   {true, "01/01/27", {2027, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.farAhead ? "far ahead " : "") + c.typed);
        box->setFarAhead(c.farAhead);
        box->setDate(QDate(2026, 11, 15));
        enter(Into::Home);
        vui::DialogRecorder boxes;
        type(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->date(), c.kept);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    vwin::clearClockOverride();
}

// A section the operator moved to keeps what comes before it: the year
// typed after Backtab, the month after the cursor was put on it.
TEST_F(DatesTest, TypingInALaterSectionKeepsTheSectionsBeforeIt)
{
    vui::DialogRecorder boxes;
    enter(Into::Backtab);
    type(box, QStringLiteral("2027"));
    EXPECT_EQ(box->text(), QStringLiteral("15/11/2027"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->date(), QDate(2027, 11, 15));

    enter(Into::Home);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    type(box, QStringLiteral("02"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->date(), QDate(2027, 2, 15));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// The form's handlers of the box (Enter, leaving it) run on the date typed;
// Backspace takes back a key; Escape gives the box its date back.
TEST_F(DatesTest, TheBoxsHandlersSeeTheDateTypedAndTypingCanBeTakenBack)
{
    QList<QDate> onEnter, onExit;
    vui::onEnter(box, [&] { onEnter << box->date(); });
    vui::onExit(box, [&] { onExit << box->date(); });
    vui::DialogRecorder boxes;

    enter(Into::Home);
    type(box, QStringLiteral("01/11/20277"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(onEnter, QList<QDate>{QDate(2027, 11, 1)});

    enter(Into::Home);
    type(box, QStringLiteral("02112026"));
    after->setFocus();
    EXPECT_EQ(onExit.value(onExit.size() - 1), QDate(2026, 11, 2));

    enter(Into::Home);
    type(box, QStringLiteral("09"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->date(), QDate(2026, 11, 2));
    EXPECT_EQ(box->text(), QStringLiteral("02/11/2026"));

    // A refusal at Enter keeps the operator in the box: no handler runs.
    enter(Into::Home);
    type(box, QStringLiteral("31/11/2026"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(onEnter.size(), 1);
    EXPECT_EQ(box->date(), QDate(2026, 11, 2));
    EXPECT_EQ(boxes.texts(), QStringList{vui::typedDateRefusal(QStringLiteral("31/11/2026"))});
    EXPECT_TRUE(box->hasFocus());
}

} // namespace
