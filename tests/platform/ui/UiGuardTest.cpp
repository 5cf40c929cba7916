// The error guard of form handlers, the application's last safety net and
// the file questions.
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The first application object of the binary is the program's own, so that
// its safety net is the one under test.
vui::Application& app()
{
    // Qt keeps a reference to argc and uses argv for as long as the application lives, so these
    // are static and not locals of one call.
    static int argc = 1;
    static char name[] = "vantoro-guard-test";
    static char* argv[] = {name, nullptr};
    // Built on the first call and never deleted, so every later call gets the same object.
    static auto* application = [] {
        // Has to be set before the application is constructed, since Qt picks its platform plugin
        // there. A value set from outside is left alone.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new vui::Application(argc, argv);
        vui::initApplication(*a, QStringLiteral("Vantoro"));
        return a;
    }();
    return *application;
}

// Gives each test a fresh form with a button, two line boxes and a list, and collects what the
// guard reports: message boxes in boxes, logged lines in log. Both start empty, so a test can
// check exact counts.
class GuardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override
    {
        // The logger captures this fixture, so TearDown() has to remove it before the fixture is
        // destroyed.
        vui::setErrorLogger([this](const QString& line) { log << line; });
        form = new QWidget;
        // The names of the form and its controls appear in the log lines, which the tests look
        // for.
        form->setObjectName(QStringLiteral("TSample"));
        auto* layout = new QVBoxLayout(form);
        B1 = new QPushButton(QStringLiteral("B1"), form);
        B1->setObjectName(QStringLiteral("B1"));
        E1 = new QLineEdit(form);
        E1->setObjectName(QStringLiteral("E1"));
        E2 = new QLineEdit(form);
        C1 = new QComboBox(form);
        C1->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The casts give the braced list a single element type; the three widget classes would not
        // deduce one.
        for (QWidget* w : {static_cast<QWidget*>(B1), static_cast<QWidget*>(E1), static_cast<QWidget*>(E2),
                           static_cast<QWidget*>(C1)})
            layout->addWidget(w);
        form->show();
    }
    void TearDown() override
    {
        // The controls are children of the form and go with it.
        delete form;
        vui::setErrorLogger({});
    }

    vui::DialogRecorder boxes;
    QStringList log;
    QWidget* form = nullptr;
    QPushButton* B1 = nullptr;
    QLineEdit* E1 = nullptr;
    QLineEdit* E2 = nullptr;
    QComboBox* C1 = nullptr;
};

TEST_F(GuardTest, AThrowingClickHandlerShowsTheErrorLogsItAndTheFormGoesOn)
{
    int clicks = 0;
    vui::connect(B1, &QPushButton::clicked, form, [&] {
        ++clicks;
        // Throws on the first click and not after it, so the same handler shows both the failure
        // and the recovery.
        if (clicks == 1)
            throw std::runtime_error("no such account");
    });
    int later = 0;
    // Connected after the failing handler, so it runs only if the exception stops inside the guard
    // and does not break off the signal.
    vui::connect(B1, &QPushButton::clicked, form, [&] { ++later; });

    QTest::mouseClick(B1, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "no such account");
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("no such account"));
    EXPECT_TRUE(log[0].contains("TSample")) << log[0].toStdString();
    // The log names the form as it is called when the error happens.
    form->setObjectName(QStringLiteral("TRenamed"));
    // The other handler of the same click still ran, and the button still works.
    EXPECT_EQ(later, 1);
    QTest::mouseClick(B1, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(later, 2);
    EXPECT_EQ(boxes.boxes().size(), 1);
    // With the button itself as the context object the log line reads form, dot, control. On this
    // third click the earlier handler no longer throws, so exactly one new line is logged.
    vui::connect(B1, &QPushButton::clicked, B1, [] { throw std::runtime_error("again"); });
    QTest::mouseClick(B1, Qt::LeftButton);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].contains("TRenamed.B1")) << log[1].toStdString();
}

TEST_F(GuardTest, HandlersMayTakeFewerArgumentsThanTheSignalAndAnyErrorIsCaught)
{
    QList<int> seen;
    int bare = 0;
    // The list already stands on index 0 after SetUp(), so choosing 1 and then 2 gives two
    // changes, and the handlers see 1 and 2.
    vui::connect(C1, &QComboBox::currentIndexChanged, form, [&](int i) { seen << i; });
    vui::connect(C1, &QComboBox::currentIndexChanged, form, [&] { ++bare; });
    vui::connect(C1, &QComboBox::currentTextChanged, form, [](const QString& text) {
        // Reached once, at index 2, whose text is "c"; hence one box and one log line for the two
        // changes.
        if (text == "c")
            throw 42;  // not even a std::exception
    });
    C1->setCurrentIndex(1);
    C1->setCurrentIndex(2);
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    EXPECT_EQ(bare, 2);
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(log.size(), 1);

    // A wrapped handler stands alone too.
    auto handler = vui::guarded([](int i) {
        if (i < 0)
            throw std::invalid_argument("negative");
    });
    handler(1);
    handler(-1);
    EXPECT_EQ(boxes.texts().last(), "negative");
}

TEST_F(GuardTest, BoxHandlersRunUnderTheGuard)
{
    vui::onExit(E1, [] { throw std::runtime_error("exit failed"); });
    vui::onEnter(E2, [] { throw std::runtime_error("enter failed"); });
    int keys = 0;
    // Returning false lets the key go on into the box, so "y" is both counted and typed.
    vui::onKeyPress(E2, [&](QKeyEvent* event) {
        if (event->text() == "x")
            throw std::runtime_error("key failed");
        keys += event->text() == "y";
        return false;
    });

    // The offscreen platform moves no focus between boxes: the box is told.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Focus is put in before it is taken out, so that the box has been entered when it is left.
    QCoreApplication::sendEvent(E1, &in);
    QCoreApplication::sendEvent(E1, &out);
    QTest::keyClick(E2, Qt::Key_Return);
    QTest::keyClick(E2, 'x');
    QTest::keyClick(E2, 'y');
    // The order follows the events sent: leaving E1, Return in E2, then "x" in E2. The final "y"
    // adds no box.
    EXPECT_EQ(boxes.texts(), (QStringList{"exit failed", "enter failed", "key failed"}));
    EXPECT_EQ(log.size(), 3);
    // The key whose handler failed is dropped; the next one types as usual.
    EXPECT_EQ(E2->text(), "y");
    EXPECT_EQ(keys, 1);
}

// A component whose own event handling fails, outside any form handler.
class Faulty : public QObject {
public:
    int seen = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            // Counted before the throw, so the second event finds 2 and is handled normally.
            ++seen;
            if (seen == 1)
                throw std::runtime_error("event failed");
            return true;
        }
        return QObject::event(e);
    }
};

TEST_F(GuardTest, TheApplicationCatchesWhatEscapesAnEventHandlerAndTheLoopGoesOn)
{
    Faulty faulty;
    faulty.setObjectName(QStringLiteral("faulty"));
    // Two events are queued before the loop runs: the first throws, and the second is delivered
    // only if the loop survives that.
    QCoreApplication::postEvent(&faulty, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&faulty, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(faulty.seen, 2);
    // The message and the receiver's name both come through, although no guarded handler was
    // involved.
    EXPECT_EQ(boxes.texts(), QStringList{"event failed"});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("faulty"));

    // A plain signal connection (not through the guard) is caught there too.
    QObject::connect(B1, &QPushButton::clicked, form, [] { throw std::runtime_error("bare handler"); });
    QTest::mouseClick(B1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), "bare handler");
    EXPECT_TRUE(form->isVisible());
}

// A form whose own handlers fail.
class FailingForm : public vui::Form {
public:
    // Starts true so that the first Close() fails; the test clears it to let the second one
    // through.
    bool failClose = true;
    QLineEdit* box = new QLineEdit(this);

protected:
    void FormShow() override { throw std::runtime_error("show failed"); }
    // Throws without touching the flag it was given, so staying open must follow from the failure
    // itself.
    void FormCloseQuery(bool&) override
    {
        if (failClose)
            throw std::runtime_error("close failed");
    }
    bool FormKeyDown(QKeyEvent* event) override
    {
        // F2 fails and other keys return false, which passes them on to the box.
        if (event->key() == Qt::Key_F2)
            throw std::runtime_error("key failed");
        return false;
    }
};

TEST_F(GuardTest, AFormsOwnHandlersRunUnderTheGuard)
{
    auto* f = new FailingForm;
    f->setObjectName("Failing");
    // FormShow() throws during this call, yet the form must still end up visible.
    f->showEmbedded();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{"show failed"});

    // The key is sent to the box, but the form's key handler gets to see it.
    QTest::keyClick(f->box, Qt::Key_F2);
    QTest::keyClick(f->box, 'a');
    EXPECT_EQ(boxes.texts().last(), "key failed");
    EXPECT_EQ(f->box->text(), "a");

    // A close handler that fails keeps the form open.
    QPointer<vui::Form> alive = f;
    f->Close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(boxes.texts().last(), "close failed");
    // One line each for the failed show, key and close.
    EXPECT_EQ(log.size(), 3);
    f->failClose = false;
    f->Close();
    // The closed form is deleted through a deferred-delete event, and no event loop is running
    // here to deliver it, so the test does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(FileDialogs, QuestionsAreAnsweredInTurnAndAnEmptyQueueCancels)
{
    app();
    vui::FileDialogRecorder files;
    // Answers are queued and used in the order given, whatever kind of question is asked.
    files.answer(QStringLiteral("/tmp/a.xlsx"));
    files.answer(QStringLiteral("/tmp/out.pdf"));
    EXPECT_EQ(vui::openFileName(nullptr, "Import", "/tmp", "Excel (*.xls *.xlsx)"), "/tmp/a.xlsx");
    EXPECT_EQ(vui::saveFileName(nullptr, "Save", "/tmp/x.pdf", "PDF (*.pdf)"), "/tmp/out.pdf");
    // Both answers are used up by now, so the third question comes back empty, as if the user had
    // cancelled.
    EXPECT_EQ(vui::existingDirectory(nullptr, "Folder"), QString());
    ASSERT_EQ(files.asked().size(), 3);
    EXPECT_EQ(files.asked()[0].question, vui::FileQuestion::Open);
    EXPECT_EQ(files.asked()[0].filter, "Excel (*.xls *.xlsx)");
    EXPECT_EQ(files.asked()[1].question, vui::FileQuestion::Save);
    // The folder field holds the starting path as it was passed, file name included.
    EXPECT_EQ(files.asked()[1].folder, "/tmp/x.pdf");
    EXPECT_EQ(files.asked()[2].question, vui::FileQuestion::Directory);
    EXPECT_TRUE(files.asked()[2].answer.isEmpty());

    {
        // A second recorder takes over while it lives: it answers the question itself, and the
        // outer one neither records it nor loses an answer. The outer count therefore stays at
        // three.
        vui::FileDialogRecorder inner;
        inner.answer(QStringLiteral("/inner"));
        EXPECT_EQ(vui::existingDirectory(nullptr, "Folder"), "/inner");
    }
    EXPECT_EQ(files.asked().size(), 3);
    EXPECT_EQ(files.pendingAnswers(), 0);
}

} // namespace
