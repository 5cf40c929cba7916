// The one way a form shows a core::Outcome (vui::showOutcome), on real
// boxes: the questions asked in turn with their answers handed on, and a
// refusal's message shown by its severity with the focus on its box.
#include "platform/ui/Dialogs.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/core/Outcome.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using vui::MsgType;

namespace {

using Result = core::Outcome<int>;

class ShowOutcomeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    void SetUp() override
    {
        form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        for (const char* name : {"E1", "E2", "E3"}) {
            auto* e = new QLineEdit(form);
            e->setObjectName(QLatin1String(name));
            layout->addWidget(e);
        }
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        box("E1")->setFocus();
    }
    void TearDown() override { delete form; }
    QLineEdit* box(const char* name) const { return form->findChild<QLineEdit*>(QLatin1String(name)); }

    QWidget* form = nullptr;
};

// A save that asks twice before it writes: whether to go on with a debt,
// then whether to print. Each answer is recorded as the core receives it.
Result twoQuestions(std::vector<bool>& heard)
{
    return Result::ask(QStringLiteral("الجهة مدينة، هل تريد الاستمرار"), [&heard](bool yes) {
        heard.push_back(yes);
        if (!yes)
            return Result::refuse(QString());
        return Result::ask(QStringLiteral("هل ترغب في الحفظ"), [&heard](bool yes) {
            heard.push_back(yes);
            return yes ? Result::done(42) : Result::refuse(QString(), QStringLiteral("E3"));
        });
    });
}

TEST_F(ShowOutcomeTest, QuestionsAreAskedInTurnAndTheirAnswersGoOn)
{
    struct Case {
        std::vector<int> answers;
        bool done;
        std::vector<bool> heard;
        int boxes;
        const char* focused;
    };
    const Case cases[] = {
        // Yes then No: the second question's refusal has no message and
        // shows nothing more, but its box takes the focus.
        {{vui::mrYes, vui::mrNo}, false, {true, false}, 2, "E3"},
        // Yes twice: saved with its numbers.
        {{vui::mrYes, vui::mrYes}, true, {true, true}, 2, "E1"},
        // No at once: the second question is never asked.
        {{vui::mrNo}, false, {false}, 1, "E1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard.size());
        box("E1")->setFocus();
        vui::DialogRecorder rec;
        for (int a : c.answers)
            rec.answer(a);
        std::vector<bool> heard;
        Result r = twoQuestions(heard);
        EXPECT_EQ(vui::showOutcome(form, r), c.done);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(r.saved(), c.done);
        if (c.done) {
            EXPECT_EQ(r.numbers, 42);
        }
        ASSERT_EQ(rec.boxes().size(), c.boxes);
        for (const vui::ShownBox& b : rec.boxes()) {
            EXPECT_EQ(b.type, MsgType::Warning);
            EXPECT_EQ(b.buttons, vui::mbYes | vui::mbNo);
        }
        EXPECT_EQ(rec.pendingAnswers(), 0);
        EXPECT_EQ(QApplication::focusWidget(), box(c.focused));
    }
}

TEST_F(ShowOutcomeTest, AQuestionTakesTheIconItsStyleChooses)
{
    vui::DialogRecorder rec;
    rec.answer(vui::mrYes);
    Result r = Result::ask(QStringLiteral("هل أنت متأكد من الغاء الايصال"), [](bool) { return Result::done(1); });
    const vui::OutcomeStyle style{[](const QString& q) {
        return q.startsWith(QStringLiteral("هل أنت متأكد")) ? MsgType::Confirmation : MsgType::Error;
    }};
    EXPECT_TRUE(vui::showOutcome(form, r, style));
    ASSERT_EQ(rec.boxes().size(), 1);
    EXPECT_EQ(rec.boxes()[0].type, MsgType::Confirmation);
}

TEST_F(ShowOutcomeTest, ARefusalShowsItsMessageBySeverityAndFocusesItsBox)
{
    struct Case {
        core::Severity severity;
        bool focus;
        MsgType shown;
        const char* focused;
    };
    const Case cases[] = {
        {core::Severity::Error, true, MsgType::Error, "E2"},
        {core::Severity::Warning, true, MsgType::Warning, "E2"},
        // A style that keeps the focus where it is.
        {core::Severity::Error, false, MsgType::Error, "E1"},
    };
    const QString why = QStringLiteral("يجب  تحديد الجهة ");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shown));
        box("E1")->setFocus();
        vui::DialogRecorder rec;
        Result r = Result::refuse(why, QStringLiteral("E2"), c.severity);
        EXPECT_FALSE(vui::showOutcome(form, r, {{}, c.focus}));
        ASSERT_EQ(rec.boxes().size(), 1);
        EXPECT_EQ(rec.boxes()[0].text, why);
        EXPECT_EQ(rec.boxes()[0].type, c.shown);
        EXPECT_EQ(rec.boxes()[0].buttons, vui::mbOK);
        EXPECT_EQ(QApplication::focusWidget(), box(c.focused));
    }
    // A box the form does not have leaves the focus where it is.
    box("E1")->setFocus();
    vui::DialogRecorder rec;
    Result r = Result::refuse(why, QStringLiteral("Edit99"));
    EXPECT_FALSE(vui::showOutcome(form, r));
    EXPECT_EQ(rec.boxes().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box("E1"));
}

TEST_F(ShowOutcomeTest, ACompletionShowsInTheBoxItsSeverityOrTheFormNames)
{
    struct Case {
        const char* name;
        core::Severity severity;
        MsgType unset;  // the form's box for a completion left at the default
        MsgType shown;
    };
    const Case cases[] = {
        {"left at the default", core::Severity::Warning, MsgType::Information, MsgType::Information},
        {"a warning the form names", core::Severity::Warning, MsgType::Warning, MsgType::Warning},
        {"the core's confirmation", core::Severity::Confirmation, MsgType::Warning, MsgType::Confirmation},
        {"the core's information", core::Severity::Information, MsgType::Information, MsgType::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vui::DialogRecorder rec;
        Result r = Result::done(7, QStringLiteral("تم اعداد المطالبة بنجاح"));
        r.severity = c.severity;
        EXPECT_TRUE(vui::showCompletion(r, c.unset));
        ASSERT_EQ(rec.boxes().size(), 1);
        EXPECT_EQ(rec.boxes()[0].type, c.shown);
        EXPECT_EQ(rec.boxes()[0].buttons, vui::mbOK);
    }
    // No completion text, no box; a refusal is not a completion.
    vui::DialogRecorder rec;
    EXPECT_TRUE(vui::showCompletion(Result::done(7), MsgType::Warning));
    EXPECT_FALSE(vui::showCompletion(Result::refuse(QStringLiteral("لا"))));
    EXPECT_TRUE(rec.boxes().isEmpty());
}

} // namespace
