#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "support/FormTesting.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace vui;

namespace {

// A form that counts its handlers and can be told what to do inside them.
class TestForm : public Form {
public:
    explicit TestForm(const QString& caption = QStringLiteral("Test"))
    {
        setWindowTitle(caption);
        Edit1 = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Edit1);
    }
    QLineEdit* Edit1;

    int shows = 0, activations = 0, closes = 0, queries = 0;
    bool refuseClose = false;
    bool keepOnClose = false;
    std::function<void()> onShow;
    std::function<bool(QKeyEvent*)> onKey;
    QList<int> keysSeen;

protected:
    void FormShow() override
    {
        ++shows;
        if (onShow)
            onShow();
    }
    void FormActivate() override { ++activations; }
    void FormCloseQuery(bool& canClose) override
    {
        ++queries;
        canClose = !refuseClose;
    }
    void FormClose(bool& allowFree) override
    {
        ++closes;
        if (keepOnClose)
            allowFree = false;
    }
    bool FormKeyDown(QKeyEvent* event) override
    {
        keysSeen << event->key();
        return onKey && onKey(event);
    }
};

void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs `step` once the next loop (a modal form's, or the message loop) runs.
void later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

// Ends a hung loop so that a fault fails the test instead of stopping the run.
class Watchdog {
public:
    explicit Watchdog(int msecs = 5000)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired = true;
            terminate();
        });
        timer_.start(msecs);
    }
    bool fired = false;

private:
    QTimer timer_;
};

class FormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    void TearDown() override
    {
        resetTerminated();
        setMainArea(nullptr);
        processDeferredDeletes();
    }
};

// ---------------------------------------------------------------- terminate

TEST_F(FormTest, TerminateBeforeTheLoopMakesExecReturnAtOnce)
{
    terminate();
    EXPECT_TRUE(terminated());
    bool loopRan = false;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        loopRan = true;
        QCoreApplication::exit(1);
    });
    probe.start(0);
    EXPECT_EQ(vui::exec(), 0);
    EXPECT_FALSE(loopRan);

    // A modal form opened after the end was asked for does not open.
    FormRef<TestForm> f = new TestForm;
    EXPECT_EQ(f->ShowModal(), mrCancel);
    EXPECT_EQ(f->shows, 0);
    processDeferredDeletes();
    EXPECT_TRUE(f.isNull());
}

TEST_F(FormTest, TerminateInsideNestedModalFormsEndsThemAndTheLoop)
{
    FormRef<TestForm> outer = new TestForm("outer");
    FormRef<TestForm> inner = new TestForm("inner");
    int outerResult = -1, innerResult = -1;
    bool afterInnerStillTerminated = false;

    inner->onShow = [&] { later([] { terminate(); }); };
    outer->onShow = [&] {
        later([&] {
            innerResult = inner->ShowModal();
            afterInnerStillTerminated = terminated();
        });
    };
    later([&] { outerResult = outer->ShowModal(); });

    Watchdog dog;
    EXPECT_EQ(vui::exec(), 0);
    EXPECT_FALSE(dog.fired);
    EXPECT_EQ(innerResult, mrCancel);
    EXPECT_EQ(outerResult, mrCancel);
    EXPECT_TRUE(afterInnerStillTerminated);
    EXPECT_FALSE(messageLoopRunning());
    processDeferredDeletes();
    EXPECT_TRUE(inner.isNull());
    EXPECT_TRUE(outer.isNull());
}

TEST_F(FormTest, TerminateClosesModalFormsAlsoWithoutTheMessageLoop)
{
    TestForm outer, inner;
    outer.setFreeOnClose(false);
    inner.setFreeOnClose(false);
    int innerResult = -1;
    inner.onShow = [&] { later([] { terminate(); }); };
    outer.onShow = [&] { later([&] { innerResult = inner.ShowModal(); }); };
    Watchdog dog;
    EXPECT_EQ(outer.ShowModal(), mrCancel);
    EXPECT_EQ(innerResult, mrCancel);
    EXPECT_FALSE(dog.fired);
    EXPECT_FALSE(outer.isVisible());
    EXPECT_FALSE(inner.isVisible());

    // After a reset, loops run again: the earlier ending left nothing behind.
    resetTerminated();
    outer.onShow = [&] { later([&] { outer.setModalResult(mrOk); }); };
    EXPECT_EQ(outer.ShowModal(), mrOk);
}

// ---------------------------------------------------------------- modal forms

TEST_F(FormTest, ModalResultClosesTheFormUnlessCloseQueryRefuses)
{
    TestForm f;
    f.setFreeOnClose(false);
    int step = 0;
    f.onShow = [&] {
        later([&] {
            f.refuseClose = true;
            f.setModalResult(mrOk);  // refused: stays open without a result
            later([&] {
                step = f.modalResult();
                f.refuseClose = false;
                f.setModalResult(mrYes);
            });
        });
    };
    Watchdog dog;
    EXPECT_EQ(f.ShowModal(), mrYes);
    EXPECT_FALSE(dog.fired);
    EXPECT_EQ(step, mrNone);
    EXPECT_EQ(f.queries, 2);
    EXPECT_EQ(f.closes, 1);
    EXPECT_FALSE(f.isVisible());

    // Closing the window (the title bar's X) gives mrCancel.
    f.onShow = [&] { later([&] { f.close(); }); };
    EXPECT_EQ(f.ShowModal(), mrCancel);
}

TEST_F(FormTest, ModalFormFreesItselfOnlyAfterItsOpenerHasReadIt)
{
    FormRef<TestForm> f = new TestForm;
    f->onShow = [&] {
        later([&] {
            f->Edit1->setText("picked");
            f->setModalResult(mrOk);
        });
    };
    ASSERT_EQ(f->ShowModal(), mrOk);
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->Edit1->text(), "picked");
    processDeferredDeletes();
    EXPECT_TRUE(f.isNull());

    // A pick-list its opener frees stays until the opener deletes it.
    FormRef<TestForm> pick = new TestForm;
    pick->setFreeOnClose(false);
    pick->onShow = [&] { later([&] { pick->Close(); }); };
    EXPECT_EQ(pick->ShowModal(), mrCancel);
    processDeferredDeletes();
    ASSERT_FALSE(pick.isNull());
    EXPECT_EQ(pick->closes, 1);
    delete pick.data();
    EXPECT_TRUE(pick.isNull());
}

// A form shown modally is a window inside the screen. One whose boxes need
// more room than the screen has is shown in a window of its own that fits
// the screen and scrolls it, as the main area's frame does: never squeezed,
// its last button within reach of a bar, the window speaking for the form
// (caption, asking it before closing, its activation). The opener gets the
// form back as it was, to read and free.
TEST_F(FormTest, AModalFormLargerThanTheScreenScrollsInAWindowThatFits)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QSize extra;  // beyond the screen's size, for the box's least size
        bool scrolls;
    };
    const Case cases[] = {
        {"fits", QSize(-400, -300), false},
        {"taller", QSize(-400, 300), true},
        {"wider", QSize(300, -300), true},
        {"both", QSize(300, 300), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRef<TestForm> f = new TestForm(QStringLiteral("تحديد الصلاحيات"));
        f->Edit1->setMinimumSize(screen.size() + c.extra);
        // At the far corner: the bottom, on the left of a right-to-left form.
        auto* last = new QPushButton(QStringLiteral("حفظ"), f);
        static_cast<QVBoxLayout*>(f->layout())->addWidget(last, 0, Qt::AlignLeft | Qt::AlignAbsolute);
        f->setFreeOnClose(false);
        bool seen = false;
        f->onShow = [&] {
            later([&] {
                seen = true;
                QWidget* window = f->window();
                EXPECT_EQ(window != f.data(), c.scrolls);
                EXPECT_TRUE(screen.contains(window->frameGeometry()))
                    << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
                    << window->frameGeometry().width() << "x" << window->frameGeometry().height();
                EXPECT_GE(f->height(), f->minimumSizeHint().height());
                EXPECT_GE(f->width(), f->minimumSizeHint().width());
                EXPECT_EQ(window->windowTitle(), QStringLiteral("تحديد الصلاحيات"));
                EXPECT_TRUE(window->isModal());
                if (auto* scroll = qobject_cast<QScrollArea*>(window)) {
                    // A bar for each way the form overflows, and the bars
                    // bring the far button into view.
                    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.extra.height() > 0);
                    EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), c.extra.width() > 0);
                    EXPECT_TRUE(vtest::scrollTo(scroll, last));
                    // Its window is activated: the form hears of it.
                    const int before = f->activations;
                    QEvent activate(QEvent::WindowActivate);
                    QCoreApplication::sendEvent(window, &activate);
                    EXPECT_EQ(f->activations, before + 1);
                }
                // The window's close box asks the form.
                f->refuseClose = true;
                window->close();
                EXPECT_TRUE(f->isVisible());
                EXPECT_TRUE(window->isVisible());
                f->refuseClose = false;
                f->Edit1->setText(QStringLiteral("picked"));
                window->close();
            });
        };
        Watchdog dog;
        EXPECT_EQ(f->ShowModal(), mrCancel);
        EXPECT_FALSE(dog.fired);
        EXPECT_TRUE(seen);
        EXPECT_EQ(f->queries, 2);
        EXPECT_EQ(f->closes, 1);
        // Back as it was: a window of its own, hidden, with what was typed.
        EXPECT_TRUE(f->isWindow());
        EXPECT_EQ(f->parentWidget(), nullptr);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->Edit1->text(), QStringLiteral("picked"));
        processDeferredDeletes();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && qobject_cast<QScrollArea*>(w)) << "a scrolling window stays";
        delete f.data();
    }
}

// ---------------------------------------------------------------- freeing

TEST_F(FormTest, FormFreedOnCloseNullsItsReference)
{
    FormRef<TestForm> f = new TestForm;
    f->showEmbedded();  // no main area: a window of its own
    EXPECT_TRUE(f->isWindow());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->shows, 1);
    f->Close();
    EXPECT_EQ(f->closes, 1);
    processDeferredDeletes();
    EXPECT_TRUE(f.isNull());

    // FormCloseQuery can keep it open; FormClose can keep it alive.
    FormRef<TestForm> g = new TestForm;
    g->show();
    g->refuseClose = true;
    g->Close();
    processDeferredDeletes();
    ASSERT_FALSE(g.isNull());
    EXPECT_TRUE(g->isVisible());
    g->refuseClose = false;
    g->keepOnClose = true;
    g->Close();
    processDeferredDeletes();
    ASSERT_FALSE(g.isNull());
    EXPECT_FALSE(g->isVisible());
    delete g.data();

    FormRef<TestForm> h = new TestForm;
    h->setFreeOnClose(false);
    h->show();
    h->Close();
    processDeferredDeletes();
    ASSERT_FALSE(h.isNull());
    EXPECT_FALSE(h->isVisible());
    delete h.data();
}

// ---------------------------------------------------------------- embedded forms

class EmbeddedTest : public FormTest {
protected:
    void SetUp() override
    {
        window = new QMainWindow;
        area = new MainArea;
        window->setCentralWidget(area);
        setMainArea(area);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        delete window;
        FormTest::TearDown();
    }
    QMainWindow* window = nullptr;
    MainArea* area = nullptr;
};

TEST_F(EmbeddedTest, TwoInstancesOfOneFormLiveSideBySide)
{
    FormRef<TestForm> a = new TestForm(QString::fromUtf8("قيد يومية 1"));
    FormRef<TestForm> b = new TestForm(QString::fromUtf8("قيد يومية 2"));
    a->resize(420, 260);  // the size the form was designed with
    a->showEmbedded();
    b->showEmbedded();
    EXPECT_EQ(a->size(), QSize(420, 260));

    ASSERT_EQ(area->forms(), (QList<Form*>{a.data(), b.data()}));
    ASSERT_NE(a->subWindow(), nullptr);
    ASSERT_NE(b->subWindow(), nullptr);
    EXPECT_NE(a->subWindow(), b->subWindow());
    EXPECT_EQ(a->subWindow()->windowTitle(), QString::fromUtf8("قيد يومية 1"));
    EXPECT_EQ(a->window(), window);
    EXPECT_EQ(a->shows, 1);
    EXPECT_EQ(b->shows, 1);
    EXPECT_EQ(a->layoutDirection(), Qt::RightToLeft);

    // Switching between them activates each in turn.
    const int before = a->activations;
    area->setActiveSubWindow(a->subWindow());
    EXPECT_EQ(a->activations, before + 1);
    area->setActiveSubWindow(b->subWindow());
    area->setActiveSubWindow(a->subWindow());
    EXPECT_EQ(a->activations, before + 2);

    // Closing one (here by its frame, as the X button does) frees it alone.
    a->Edit1->setText("a");
    b->Edit1->setText("b");
    a->subWindow()->close();
    EXPECT_EQ(a->closes, 1);
    processDeferredDeletes();
    EXPECT_TRUE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(area->forms(), QList<Form*>{b.data()});
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(b->Edit1->text(), "b");

    b->Close();
    processDeferredDeletes();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(EmbeddedTest, KeptFormShowsAgainInItsFrameAndTakesItAlongWhenDeleted)
{
    FormRef<TestForm> f = new TestForm;
    f->setFreeOnClose(false);
    f->showEmbedded();
    QMdiSubWindow* frame = f->subWindow();
    f->close();  // closing the form itself must not leave an empty frame behind
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(area->forms().isEmpty());
    f->showEmbedded();
    EXPECT_EQ(f->subWindow(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(f->shows, 2);

    delete f.data();
    processDeferredDeletes();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// Minimising, maximising and restoring a form's frame changes its window,
// not the form: its opening step (which clears its boxes and fills its
// lists) runs once, and the boxes keep what the clerk chose.
TEST_F(EmbeddedTest, FrameStatesDoNotOpenTheFormAgain)
{
    FormRef<TestForm> f = new TestForm;
    f->onShow = [&] { f->Edit1->clear(); };
    f->showEmbedded();
    f->Edit1->setText("111011001");
    QMdiSubWindow* frame = f->subWindow();
    frame->showMinimized();
    frame->showNormal();
    frame->showMaximized();
    frame->showNormal();
    frame->showMaximized();
    frame->showMinimized();
    frame->showMaximized();
    frame->showNormal();
    EXPECT_EQ(f->shows, 1);
    EXPECT_EQ(f->Edit1->text(), "111011001");
    EXPECT_TRUE(f->isVisible());
    f->Close();
}

// ---------------------------------------------------------------- keys

TEST_F(EmbeddedTest, FormSeesKeysOnceBeforeItsBoxes)
{
    FormRef<TestForm> f = new TestForm;
    f->showEmbedded();
    f->Edit1->setFocus();
    f->onKey = [](QKeyEvent* e) { return e->key() == Qt::Key_F2 || e->key() == Qt::Key_X; };

    QTest::keyClick(f->Edit1, Qt::Key_F2);
    QTest::keyClick(f->Edit1, Qt::Key_F5);  // not handled: Qt offers it to the parents too
    QTest::keyClick(f->Edit1, Qt::Key_X);
    QTest::keyClick(f->Edit1, Qt::Key_A);
    EXPECT_EQ(f->keysSeen, (QList<int>{Qt::Key_F2, Qt::Key_F5, Qt::Key_X, Qt::Key_A}));
    EXPECT_EQ(f->Edit1->text(), "a");  // the handled x never reached the box
    f->Close();
}

// Esc in a box of a form with the context menu's "اغلاق" closes the form;
// a key the form's FormKeyDown keeps never reaches that item, and a key no
// item of the form answers goes on to the main window.
TEST_F(EmbeddedTest, EscRunsTheFormsOwnCloseItem)
{
    int mainWindowKeys = 0;
    auto* exit = new QAction(window);
    exit->setShortcut(Qt::Key_F9);
    window->addAction(exit);
    QObject::connect(exit, &QAction::triggered, [&] { ++mainWindowKeys; });

    FormRef<TestForm> f = new TestForm;
    addCloseMenu(f);
    f->showEmbedded();
    f->Edit1->setFocus();
    f->onKey = [](QKeyEvent* e) { return e->key() == Qt::Key_Escape; };
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    processDeferredDeletes();
    ASSERT_FALSE(f.isNull()) << "the form's FormKeyDown kept Esc";
    EXPECT_EQ(f->closes, 0);

    f->onKey = {};
    f->Edit1->setText(QStringLiteral("نص"));
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    processDeferredDeletes();
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(mainWindowKeys, 0);
    EXPECT_TRUE(area->forms().isEmpty());
}

// A box's exit check that shows a message (a required currency) runs when
// the focus moves to another box of its own form. The frame's title bar and
// close box, another form, or the form closing take the focus elsewhere:
// no exit then, so the message never stands between the operator and the
// close box; the check runs once the focus comes back to another box.
TEST_F(EmbeddedTest, AnExitCheckRunsOnlyWithinItsFormAndNeverKeepsItFromClosing)
{
    struct Case {
        const char* name;
        std::function<void(TestForm* form, TestForm* other)> leave;
        bool closes;
    };
    const auto pressTitleBar = [](TestForm* form, TestForm*) {
        QMdiSubWindow* frame = form->subWindow();
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, frame->contentsMargins().top() / 2 + 2));
    };
    const QList<Case> cases{
        {"title bar pressed", pressTitleBar, false},
        {"another form's box", [](TestForm*, TestForm* other) { other->Edit1->setFocus(Qt::MouseFocusReason); }, false},
        {"closed from its frame", [&](TestForm* form, TestForm* other) {
             pressTitleBar(form, other);
             form->subWindow()->close();
         }, true},
        {"closed by Esc", [](TestForm* form, TestForm*) { QTest::keyClick(form->Edit1, Qt::Key_Escape); }, true},
        {"closed by its exit button", [](TestForm* form, TestForm*) {
             auto* exit = form->findChild<QPushButton*>(QStringLiteral("exitButton"));
             QTest::mouseClick(exit, Qt::LeftButton);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRecorder boxes;
        FormRef<TestForm> other = new TestForm(QStringLiteral("آخر"));
        other->showEmbedded();
        FormRef<TestForm> f = new TestForm;
        addCloseMenu(f);
        auto* next = new QLineEdit(f);
        f->layout()->addWidget(next);
        auto* exit = new QPushButton(QStringLiteral("خروج"), f);
        exit->setObjectName(QStringLiteral("exitButton"));
        f->layout()->addWidget(exit);
        QObject::connect(exit, &QPushButton::clicked, f, [form = f.data()] { form->Close(); });
        int exits = 0;
        onExit(f->Edit1, [&] {
            ++exits;
            if (f->Edit1->text().isEmpty())
                messageDlg(QStringLiteral("يجب تحديد العملة"), MsgType::Error, mbOK);
        });
        f->showEmbedded();
        f->Edit1->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(f->Edit1->hasFocus());

        c.leave(f, other);
        processDeferredDeletes();
        EXPECT_EQ(exits, 0);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(f.isNull(), c.closes);
        if (!f.isNull()) {
            // Back in the form on another box: the box was left now.
            f->subWindow()->setFocus(Qt::MouseFocusReason);
            next->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(exits, 1);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("يجب تحديد العملة")});
            f->Edit1->setFocus(Qt::MouseFocusReason);
            next->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(exits, 2);  // and as often as it is left within the form
            delete f.data();
        }
        delete other.data();
        processDeferredDeletes();
    }

    // A form shown inside another is part of it: its box is left for a box
    // of the outer form at once.
    FormRef<TestForm> f = new TestForm;
    auto* inner = new TestForm(QStringLiteral("داخلي"));
    inner->setParent(f);
    f->layout()->addWidget(inner);
    int exits = 0;
    onExit(inner->Edit1, [&] { ++exits; });
    f->showEmbedded();
    inner->Edit1->setFocus(Qt::MouseFocusReason);
    f->Edit1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exits, 1);
    delete f.data();
}

// The program's icon, not the toolkit's, on the main window, an embedded
// form's frame and a form of its own.
TEST_F(EmbeddedTest, EveryWindowCarriesTheProgramsIcon)
{
    const QIcon program = QApplication::windowIcon();
    ASSERT_FALSE(program.isNull());
    EXPECT_TRUE(program.availableSizes().contains(QSize(32, 32)));
    FormRef<TestForm> embedded = new TestForm;
    embedded->showEmbedded();
    FormRef<TestForm> own = new TestForm(QStringLiteral("مستقل"));
    own->show();
    for (const QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(embedded->subWindow()),
                             static_cast<QWidget*>(own.data())}) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->windowIcon().cacheKey(), program.cacheKey());
    }
    delete embedded.data();
    delete own.data();
}

TEST_F(EmbeddedTest, EnterOnAFocusedButtonPressesIt)
{
    FormRef<TestForm> f = new TestForm;
    auto* show = new QPushButton(QStringLiteral("عرض"), f);
    auto* tick = new QCheckBox(QStringLiteral("الحالة"), f);
    f->layout()->addWidget(show);
    f->layout()->addWidget(tick);
    int pressed = 0;
    QObject::connect(show, &QPushButton::clicked, [&] { ++pressed; });
    f->showEmbedded();
    show->setFocus();
    QTest::keyClick(show, Qt::Key_Return);
    QTest::keyClick(show, Qt::Key_Enter);
    EXPECT_EQ(pressed, 2);
    // The form still sees the key first and may keep it.
    f->onKey = [](QKeyEvent* e) { return e->key() == Qt::Key_Return; };
    QTest::keyClick(show, Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
    f->onKey = {};
    show->setEnabled(false);
    QTest::keyClick(show, Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
    // A check box is not pressed by Enter: its chain moves on instead.
    tick->setFocus();
    QTest::keyClick(tick, Qt::Key_Return);
    EXPECT_FALSE(tick->isChecked());
    f->Close();
}

} // namespace

namespace {

// A form opens fully inside the main area, at its right edge as the menus
// of a right-to-left window begin there, and never past it with a scroll
// bar; one larger than the area is made to fit.
TEST_F(EmbeddedTest, AFormOpensFullyVisibleAtTheRightEdge)
{
    area->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    const QRect room = area->viewport()->rect();
    for (const QSize& designed : {QSize(420, 260), QSize(room.width() + 300, 200)}) {
        SCOPED_TRACE(designed.width());
        FormRef<TestForm> f = new TestForm(QStringLiteral("نموذج"));
        f->resize(designed);
        f->showEmbedded();
        QApplication::processEvents();
        const QRect frame = f->subWindow()->geometry();
        EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " in " << room.width() << "x" << room.height();
        EXPECT_EQ(frame.right(), room.right());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        delete f.data();
    }
}

} // namespace

namespace {

// A form whose boxes need more room than the area has scrolls inside its
// frame: it is never squeezed below that room, its frame stays inside the
// area at the right edge with the form's right edge in sight, and the frame
// still speaks for the form (its caption, asking it before closing).
TEST_F(EmbeddedTest, AFormLargerThanTheAreaScrollsInsideItsFrame)
{
    area->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    const QRect room = area->viewport()->rect();
    FormRef<TestForm> f = new TestForm(QStringLiteral("نموذج طويل"));
    f->Edit1->setMinimumHeight(room.height() + 200);
    f->showEmbedded();
    QApplication::processEvents();
    QMdiSubWindow* frame = f->subWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(room.contains(frame->geometry()));
    EXPECT_EQ(frame->geometry().right(), room.right());
    EXPECT_GE(f->height(), f->minimumSizeHint().height());
    EXPECT_GE(f->width(), f->minimumSizeHint().width());
    const QRect placed(f->mapTo(frame, QPoint(0, 0)), f->size());
    EXPECT_LE(placed.right(), frame->contentsRect().right());
    EXPECT_GE(placed.left(), frame->contentsRect().left());  // the scroll bar takes no width from the form
    EXPECT_EQ(area->forms(), QList<Form*>{f.data()});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("نموذج طويل"));
    f->setWindowTitle(QStringLiteral("نموذج آخر"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("نموذج آخر"));

    f->refuseClose = true;
    frame->close();  // the frame's X button
    EXPECT_EQ(f->queries, 1);
    EXPECT_TRUE(frame->isVisible());
    f->refuseClose = false;
    frame->close();
    EXPECT_EQ(f->closes, 1);
    processDeferredDeletes();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// A form that scrolls brings into view what takes the focus out of sight:
// an Enter chain that ends on a button below the fold, a box the opening
// step gives the focus. A grid larger than the view is moved only when none
// of it is in sight, so that a click into it does not pull it away.
TEST_F(EmbeddedTest, WhatTakesTheFocusOutOfSightIsScrolledIntoView)
{
    area->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    const QRect room = area->viewport()->rect();
    FormRef<TestForm> f = new TestForm(QStringLiteral("نموذج طويل"));
    f->Edit1->setMinimumSize(room.size() + QSize(300, 200));
    auto* tall = new QLineEdit(f);
    tall->setMinimumHeight(room.height() * 2);
    // At the far corner: the bottom, on the left of a right-to-left form.
    auto* save = new QPushButton(QStringLiteral("حفظ"), f);
    auto* layout = static_cast<QVBoxLayout*>(f->layout());
    layout->addWidget(tall);
    layout->addWidget(save, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    f->showEmbedded();
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(f->subWindow()->widget());
    ASSERT_NE(scroll, nullptr);
    auto inSight = [&](QWidget* w) {
        const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        return scroll->viewport()->rect().contains(at);
    };
    auto anyInSight = [&](QWidget* w) {
        return scroll->viewport()->rect().intersects(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
    };
    f->Edit1->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(anyInSight(save));

    save->setFocus();  // the end of an Enter chain
    QApplication::processEvents();
    EXPECT_TRUE(inSight(save));

    f->Edit1->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(anyInSight(f->Edit1));
    // The tall box is partly in sight: taking the focus moves nothing.
    scroll->verticalScrollBar()->setValue(f->Edit1->height());
    QApplication::processEvents();
    ASSERT_TRUE(anyInSight(tall));
    const int was = scroll->verticalScrollBar()->value();
    tall->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), was);
    delete f.data();
}

// The opening step fills a form's lists; a box that widens then widens the
// frame with it instead of being drawn over its neighbours.
TEST_F(EmbeddedTest, AFrameGrowsWithTheBoxesItsFormFillsOnOpening)
{
    area->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    const QRect room = area->viewport()->rect();
    FormRef<TestForm> f = new TestForm;
    f->resize(300, 100);
    f->onShow = [&] { f->Edit1->setMinimumWidth(500); };
    f->showEmbedded();
    QApplication::processEvents();
    QMdiSubWindow* frame = f->subWindow();
    EXPECT_GE(f->width(), 500);
    EXPECT_GE(frame->width(), frame->minimumSizeHint().width());
    EXPECT_TRUE(room.contains(frame->geometry()));
    EXPECT_EQ(frame->geometry().right(), room.right());
    delete f.data();
}

} // namespace

namespace {

// A form whose boxes scroll in an area of their own under its commands: a
// caption and a box on each row, "حفظ" below them.
struct BoxesAndCommands {
    explicit BoxesAndCommands(int rows)
    {
        form = new Form;
        form->setWindowTitle(QStringLiteral("نموذج"));
        auto* grid = new QGridLayout;
        for (int i = 0; i < rows; ++i) {
            grid->addWidget(new QLabel(QStringLiteral("البيان %1").arg(i + 1), form), i, 0);
            auto* box = new QLineEdit(form);
            grid->addWidget(box, i, 1);
            boxes << box;
        }
        save = new QPushButton(QStringLiteral("حفظ"), form);
        auto* layout = new QVBoxLayout(form);
        scroll = scrollingBoxes(form, grid);
        layout->addWidget(scroll, 1);
        layout->addWidget(save);
    }
    FormRef<Form> form;
    QList<QLineEdit*> boxes;
    QPushButton* save;
    QScrollArea* scroll;
};

bool wholly(QWidget* w, QWidget* in)
{
    return in->rect().contains(QRect(w->mapTo(in, QPoint(0, 0)), w->size()));
}

// Where the area cannot hold the boxes, they scroll and the commands stay in
// sight as the form opens; where it can, the form opens whole without a bar.
// Either way the form itself is not scrolled, its boxes stay its own, Tab
// walks them in their order on to the commands, and a box that takes the
// focus below the fold is brought into view.
TEST_F(EmbeddedTest, TheBoxesScrollUnderTheCommandsOnlyWhereTheyDoNotFit)
{
    area->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    const QRect room = area->viewport()->rect();
    for (const int rows : {4, 60}) {
        SCOPED_TRACE(rows);
        BoxesAndCommands f(rows);
        f.form->showEmbedded();
        QApplication::processEvents();
        QMdiSubWindow* frame = f.form->subWindow();
        ASSERT_EQ(frame->widget(), f.form.data());  // the form is not scrolled whole
        EXPECT_TRUE(room.contains(frame->geometry()));
        EXPECT_TRUE(wholly(f.save, frame));
        EXPECT_TRUE(wholly(f.save, area->viewport()));
        const bool short_ = rows == 60;
        EXPECT_EQ(f.scroll->verticalScrollBar()->isVisible(), short_);
        EXPECT_FALSE(f.scroll->horizontalScrollBar()->isVisible());
        EXPECT_EQ(wholly(f.boxes.last(), f.scroll->viewport()), !short_);
        for (QLineEdit* box : f.boxes) {
            EXPECT_TRUE(f.form->isAncestorOf(box));
            EXPECT_GE(box->width(), box->minimumSizeHint().width());  // none cut at the side
        }

        f.boxes.first()->setFocus();
        for (int i = 1; i < rows; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.boxes[i]) << i;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), f.save);

        // An Enter chain sets the focus by code.
        f.boxes.first()->setFocus();
        f.scroll->verticalScrollBar()->setValue(0);
        f.boxes.last()->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(wholly(f.boxes.last(), f.scroll->viewport()));
        delete f.form.data();
    }
}

} // namespace
