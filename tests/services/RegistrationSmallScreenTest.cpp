// "تسجيل الخدمات" on a screen of 800x600, the smallest a workstation of the
// agency may have, opened from the toolbar as a clerk opens it.
#include "services/UnitedNewAWS.h"
#include "platform/ui/Form.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

const QSize smallScreen(800, 600);
const bool screenSet = vtest::offscreenScreen(smallScreen);

class RegistrationSmallScreenTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(screenSet);
        startSuite(QStringLiteral("regsmall"), true);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), smallScreen);
        ASSERT_TRUE(mw->showAt(QGuiApplication::primaryScreen()->availableGeometry(), true));
    }
    void TearDown() override
    {
        deleteForms(UnitedNewAWS);
        FormTest::TearDown();
    }
};

// The toolbar shows every one of its buttons, "تسجيل خدمة" among them,
// none behind its "»", each caption whole; the form it opens lies inside
// the main area, with no scroll sideways and the scroll bar of its boxes
// (on its left, right to left) in sight. Before, the form needed 829 points
// and its left side, bar and all, was cut.
TEST_F(RegistrationSmallScreenTest, TheToolbarAndTheFormFitTheScreen)
{
    MF->setMenuItemEnabled("AA1", true);
    MF->setMenuItemEnabled("F1", true);
    QApplication::processEvents();
    QAction* register_ = MF->tlb1->findChild<QAction*>("btn10");
    ASSERT_NE(register_, nullptr);
    EXPECT_EQ(register_->text(), QStringLiteral("تسجيل خدمة"));
    const QRect bar = MF->tlb1->rect();
    for (QAction* a : MF->tlb1->actions()) {
        QWidget* b = MF->tlb1->widgetForAction(a);
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(b->isVisible()) << "behind the toolbar's extension: " << b->x() << "," << b->width() << " of " << bar.width();
        EXPECT_TRUE(bar.contains(b->geometry()));
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(a->text()) + 6) << "caption cut";
    }

    // Opened from the toolbar, as the clerk opens it.
    QWidget* button = MF->tlb1->widgetForAction(register_);
    QTest::mouseClick(button, Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    TUnitedNewAWS* f = UnitedNewAWS;
    ASSERT_NE(f, nullptr);
    QWidget* frame = f->subWindow();
    ASSERT_NE(frame, nullptr);
    const QRect room = MF->area->viewport()->rect();
    EXPECT_TRUE(room.contains(frame->geometry()));
    const QString folder = qEnvironmentVariable("VANTORO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        MF->grab().save(QDir(folder).filePath("registration-800x600.png"));
    }
    // Nothing scrolls sideways: the form is as wide as its frame's inside.
    for (QAbstractScrollArea* scroll : frame->findChildren<QAbstractScrollArea*>()) {
        if (scroll->isVisible() && (scroll->isAncestorOf(f) || f->isAncestorOf(scroll))) {
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << scroll->objectName().toStdString();
        }
    }
    EXPECT_LE(f->minimumSizeHint().width(), frame->contentsRect().width());
    // The boxes' own scroll bar is shown, inside the frame.
    auto* boxes = f->findChild<QAbstractScrollArea*>(QStringLiteral("BoxesScroll"));
    ASSERT_NE(boxes, nullptr);
    QScrollBar* down = boxes->verticalScrollBar();
    ASSERT_TRUE(down->isVisible()) << "the boxes fit without scrolling: nothing to check";
    const QRect barSeen(down->mapTo(frame, QPoint(0, 0)), down->size());
    EXPECT_TRUE(frame->rect().contains(barSeen)) << barSeen.x() << "," << barSeen.y() << " " << barSeen.width();
}

} // namespace
