// Every form of the table of forms on the demo company, in a main window that
// fills a screen of 1366x768 (the agencies' common screen) under the virtual
// X server, opened both inside the main window and as a window of its own
// (the menu shows some modally, and forms open their pick-lists so): each
// button the form shows, enabled or not, can be clicked. It lies wholly
// inside the screen and inside every frame around it, and a click on its
// middle reaches it. A command (save, modify, print, exit, a navigator's
// step) does so as the form opens, without scrolling: a form's boxes may
// scroll where the screen cannot hold them, its commands stay in sight. A
// check box or radio button among the boxes does so once the scroll areas
// that hold it have been scrolled to it by their bars, which lie on the
// screen too. A picture of the screen with each form goes to
// $VANTORO_SCREENSHOTS when it is set, to be looked at.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "services/PricingPanel.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>

using vtest::TempDatabase;

namespace {

const QSize agencyScreen(1366, 768);

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString captionOf(const QAbstractButton* b)
{
    const QString text = QString(b->text()).remove(QLatin1Char('&')).trimmed();
    return text.isEmpty() ? nameOf(b) : QStringLiteral("%1 \"%2\"").arg(nameOf(b), text);
}

// Why a click cannot reach the button; empty when it can. Unless it must be
// in sight as the form opens, the scroll areas around it are scrolled to it
// first, innermost first, by their bars as the operator would: bars he can
// see on the screen.
enum class Scrolling { Allowed, None };
QString unreachable(QAbstractButton* b, const QRect& screen, Scrolling scrolling = Scrolling::Allowed)
{
    for (QWidget* w = b->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (!scroll || scrolling == Scrolling::None)
            continue;
        const QList<QScrollBar*> bars{scroll->horizontalScrollBar(), scroll->verticalScrollBar()};
        const QList<int> were{bars[0]->value(), bars[1]->value()};
        if (!vtest::scrollTo(scroll, b))
            return QStringLiteral("out of reach of the bars of %1").arg(nameOf(scroll));
        for (int i = 0; i < 2; ++i) {
            const QRect bar(bars[i]->mapToGlobal(QPoint(0, 0)), bars[i]->size());
            if (bars[i]->value() != were[i] && !screen.contains(bar))
                return QStringLiteral("a bar of %1 is past the screen").arg(nameOf(scroll));
        }
    }
    QApplication::processEvents();
    const QRect rect(b->mapToGlobal(QPoint(0, 0)), b->size());
    if (!screen.contains(rect))
        return QStringLiteral("past the screen at %1,%2").arg(rect.x()).arg(rect.y());
    for (QWidget* w = b->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QRect seen(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!seen.contains(rect))
            return QStringLiteral("outside %1 (%2,%3 %4x%5) at %6,%7")
                .arg(nameOf(w))
                .arg(seen.x())
                .arg(seen.y())
                .arg(seen.width())
                .arg(seen.height())
                .arg(rect.x())
                .arg(rect.y());
    }
    QWidget* hit = QApplication::widgetAt(rect.center());
    if (hit != b && !b->isAncestorOf(hit))
        return QStringLiteral("under %1").arg(nameOf(hit));
    return {};
}

// Whether `b` is a box among the form's boxes, which may scroll with them,
// rather than a command (save, modify, print, exit, a record navigator's
// step, a search, a pick-list's button), which is in sight as the form
// opens. A box is a check box, a choice among radio buttons, or the mode of
// an amount of the pricing panel (fixed or percent: a button on some forms,
// a drop-down list on the others).
bool amongTheBoxes(const QAbstractButton* b)
{
    return qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b) ||
           qobject_cast<const services::PricingPanel*>(b->parentWidget());
}

// The buttons of `form` that no click reaches: a command in sight as the form
// opens, a box once the scroll areas around it are scrolled to it.
QStringList hiddenButtons(vui::Form* form, const QRect& screen)
{
    QStringList out;
    // The commands first, as the form opens, before a box's check has
    // scrolled anything.
    QList<QAbstractButton*> buttons = form->findChildren<QAbstractButton*>();
    std::stable_partition(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return !amongTheBoxes(b); });
    for (QAbstractButton* b : buttons) {
        // Shown with the form: not on a page or panel shown later, nor on a
        // pop-up of its own.
        if (!b->isVisible() || b->window() != form->window() || b->width() <= 0 || b->height() <= 0)
            continue;
        const Scrolling scrolling = amongTheBoxes(b) ? Scrolling::Allowed : Scrolling::None;
        if (const QString why = unreachable(b, screen, scrolling); !why.isEmpty())
            out << QStringLiteral("%1: %2").arg(captionOf(b), why);
    }
    return out;
}

class FormButtons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("buttons"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        mw = new vtest::MainWindow(db->name());
        ASSERT_TRUE(mw->showAt(QRect(QPoint(0, 0), agencyScreen)));
        MF->OperatorLevel = 4;
        MF->IsVantoroAdmin = true;
        pictures = qEnvironmentVariable("VANTORO_SCREENSHOTS");
        if (!pictures.isEmpty())
            QDir().mkpath(pictures);
    }
    static void TearDownTestSuite()
    {
        delete mw;
        delete db;
    }

    static QRect screen() { return MF->screen()->geometry(); }

    static void picture(const QString& name)
    {
        if (pictures.isEmpty())
            return;
        QTest::qWait(100);  // what the X server still has to draw
        MF->screen()->grabWindow(0).save(QDir(pictures).filePath(name + QStringLiteral(".png")));
    }

    // Opens every form of the table by `open`, which checks it while it is
    // shown; what could not be opened or clicked is reported.
    static QStringList everyForm(const QString& how, const std::function<void(const QString&, QStringList&)>& open)
    {
        QStringList found;
        vui::DialogRecorder boxes;
        for (const QString& form : registeredForms()) {
            try {
                open(form, found);
            } catch (const std::exception& e) {
                found << QStringLiteral("%1 %2: not opened: %3").arg(form, how, QString::fromUtf8(e.what()));
            }
            // A form that will not close (the closing form waits for its
            // dump) goes all the same, not to stand in the next one's way.
            for (vui::Form* f : MF->area->forms()) {
                QPointer<vui::Form> open(f);
                f->Close();
                if (open && open->isVisible())
                    delete open.data();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            boxes.clear();
        }
        return found;
    }

    static TempDatabase* db;
    static vtest::MainWindow* mw;
    static QString pictures;
};

TempDatabase* FormButtons::db = nullptr;
vtest::MainWindow* FormButtons::mw = nullptr;
QString FormButtons::pictures;

TEST_F(FormButtons, TheScreenIsTheAgenciesScreen)
{
    EXPECT_EQ(screen().size(), agencyScreen);
    EXPECT_EQ(MF->frameGeometry().size(), agencyScreen);
}

// Inside the main window, as the menus and the other forms open most forms.
TEST_F(FormButtons, EveryFormInsideTheMainWindowShowsItsButtons)
{
    ASSERT_EQ(screen().size(), agencyScreen);
    const QStringList found = everyForm(QStringLiteral("embedded"), [](const QString& name, QStringList& found) {
        vui::Form* form = MF->OpenForm(name);
        ASSERT_NE(form, nullptr) << name.toStdString();
        QPointer<vui::Form> f(form);
        QApplication::processEvents();
        if (!f)
            return;  // a form that closes itself at once (nothing to show)
        picture(QStringLiteral("embedded-") + name);
        for (const QString& fault : hiddenButtons(f, screen()))
            found << QStringLiteral("%1 (%2) embedded: %3").arg(name, f->windowTitle(), fault);
    });
    EXPECT_TRUE(found.isEmpty()) << found.size() << " buttons out of reach:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// As a window of its own, as the menu shows some forms (the rights editor,
// the database switch) and forms show their pick-lists.
TEST_F(FormButtons, EveryFormShownModallyShowsItsButtons)
{
    ASSERT_EQ(screen().size(), agencyScreen);
    const QStringList found = everyForm(QStringLiteral("modal"), [](const QString& name, QStringList& found) {
        vui::Form* form = createForm(name);
        ASSERT_NE(form, nullptr) << name.toStdString();
        QPointer<vui::Form> f(form);
        f->setFreeOnClose(false);
        bool checked = false;
        QTimer::singleShot(0, f, [&] {
            QApplication::processEvents();
            checked = true;
            picture(QStringLiteral("modal-") + name);
            for (const QString& fault : hiddenButtons(f, screen()))
                found << QStringLiteral("%1 (%2) modal: %3").arg(name, f->windowTitle(), fault);
            f->setModalResult(vui::mrCancel);
            // A form that refuses to close (the closing form waits for its
            // dump) is put away.
            QTimer::singleShot(0, f, [f] {
                if (f && f->inModalLoop()) {
                    f->hide();
                    f->setModalResult(vui::mrCancel);
                }
            });
        });
        f->ShowModal();
        EXPECT_TRUE(checked || !f) << name.toStdString();
        delete f.data();
    });
    EXPECT_TRUE(found.isEmpty()) << found.size() << " buttons out of reach:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The rights editor's 89 boxes need more height than the screen has: they
// scroll, while the choice of the operator above them and the buttons below
// them stay in sight, so that an administrator shows, ticks and saves
// without scrolling back and forth.
TEST_F(FormButtons, TheRightsEditorKeepsItsButtonsInSightWhileItsBoxesScroll)
{
    ASSERT_EQ(screen().size(), agencyScreen);
    vui::DialogRecorder boxes;
    QStringList found;
    bool checked = false;
    QTimer::singleShot(0, MF, [&] {
        QApplication::processEvents();
        auto* form = qobject_cast<vui::Form*>(formVariable(QStringLiteral("UserRights")));
        ASSERT_NE(form, nullptr);
        checked = true;
        picture(QStringLiteral("rights-editor"));
        int rights = 0;
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            if (!b->isVisible())
                continue;
            const bool box = amongTheBoxes(b);
            rights += box ? 1 : 0;
            if (const QString why = unreachable(b, screen(), box ? Scrolling::Allowed : Scrolling::None);
                !why.isEmpty())
                found << QStringLiteral("%1: %2").arg(captionOf(b), why);
        }
        EXPECT_EQ(rights, 89);
        for (const char* name : {"cbbdatabase", "ComboBox1", "ComboBox2", "ComboBox3"}) {
            QWidget* choice = form->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(choice, nullptr) << name;
            const QRect at(choice->mapTo(form->window(), QPoint(0, 0)), choice->size());
            if (!form->window()->rect().contains(at))
                found << QStringLiteral("%1: out of sight").arg(QLatin1String(name));
        }
        form->Close();
    });
    MF->OpenForm(QStringLiteral("TUserRights"), true);  // as its menu item opens it
    EXPECT_TRUE(checked);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
