// The rights editor on a screen smaller than the agencies' common one (the
// offscreen platform's screen set to 800x600), opened from its menu item as
// the administrator opens it: the window lies on the screen and every one
// of its buttons is in sight and can be clicked, its 89 boxes scrolling
// beside and below them.
#include "platform/ui/Form.h"
#include "refdata/UserRights.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace {

const QSize smallScreen(800, 600);
const bool screenSet = vtest::offscreenScreen(smallScreen);

class SmallScreenRightsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(screenSet);
        startSuite(QStringLiteral("ssr"), false);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), smallScreen);
        ASSERT_TRUE(mw->showAt(QGuiApplication::primaryScreen()->availableGeometry(), true));
    }
    void SetUp() override
    {
        db->reset();
        exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                               " ('0000', 'مدير فانتورو', 'VX', 4), ('0001', 'مشغل الاختبار', 'AH', 4)"));
        MF->OperatorIDNo = QStringLiteral("0000");
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
};

// Why a click on `b` misses it: outside the screen, or outside a widget
// around it (a scroll area's view that hides it); empty when it is in sight.
QString outOfSight(const QPushButton* b, const QRect& screen)
{
    const QRect rect(b->mapToGlobal(QPoint(0, 0)), b->size());
    if (!screen.contains(rect))
        return QStringLiteral("past the screen at %1,%2").arg(rect.x()).arg(rect.y());
    for (const QWidget* w = b->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QRect seen(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!seen.contains(rect))
            return QStringLiteral("outside %1 at %2,%3").arg(w->objectName()).arg(rect.x()).arg(rect.y());
    }
    return {};
}

TEST_F(SmallScreenRightsTest, TheRightsEditorKeepsItsButtonsInSight)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList found;
    QRect window;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (!UserRights)
            return;
        opened = true;
        QApplication::processEvents();
        QWidget* w = UserRights->window();
        window = w->frameGeometry();
        for (const char* name : {"btnShow", "btnSave", "btnCasaRights", "btnClose"}) {
            auto* b = UserRights->findChild<QPushButton*>(QLatin1String(name));
            if (!b)
                found << QStringLiteral("no %1").arg(QLatin1String(name));
            else if (const QString why = outOfSight(b, screen); !why.isEmpty())
                found << QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(name), b->text(), why);
        }
        // The boxes the window cannot hold whole scroll in their own area.
        auto* rights = UserRights->findChild<QScrollArea*>(QStringLiteral("RightsScroll"));
        if (!rights || !vtest::scrollTo(rights, UserRights->M80) || !vtest::scrollTo(rights, UserRights->MX1))
            found << QStringLiteral("the rights' boxes out of reach");
        UserRights->Close();
    });
    MF->MenuItemClick(QStringLiteral("W4"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                         << window.height();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

} // namespace
