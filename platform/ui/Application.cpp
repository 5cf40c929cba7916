#include "Application.h"

#include "Guard.h"
#include "Handlers.h"
#include "Internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLocale>
#include <QPointer>

namespace vui {

namespace {
bool terminated_ = false;
int loopDepth_ = 0;
const QString arabicFont = QStringLiteral("Noto Sans Arabic");
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(e, describe(receiver));
    } catch (...) {
        reportError(QStringLiteral("Unknown error"), describe(receiver));
    }
    // The event counts as handled: delivering it again would only fail again.
    return true;
}

namespace {
QString programTitle_;
// The window whose box the clerk pressed Enter in, while the key is handled.
QPointer<QWidget> walkIn_;

// A wheel turned over a form moves the form, never the value of a box the
// clerk is not in. Qt lets a list or a date box take the focus from a wheel
// passing over it and then step its value: a clerk scrolling down the form
// would change the currency, the payment or the customer under the pointer
// without seeing it. So no widget takes the focus from the wheel (a box is
// entered by a click or Tab), and a wheel over a list, date or number box
// (or a row of tabs) goes on to what is around it, which scrolls, unless
// the clerk himself is in that box.
//
// Holding the focus is not enough: forms put the focus into a box of their
// own accord (the first box as they open, the box list once a kind is
// ticked, the box a check found wrong), and a notch there would change a
// value the clerk never touched. A box counts as entered by the clerk when
// the focus came by his hand (a click, Tab or Shift+Tab, a shortcut, Enter
// moving along the boxes) or when he clicked or typed in it since. Focus
// given by code, by a window coming to the front or a list closing leaves a
// box not entered; a list or a window that takes the focus only for a while
// gives the box back as it was.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Every widget is polished before it is first shown, whoever made it.
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (auto* box = qobject_cast<QWidget*>(watched); box && stepsByWheel(box) && !clerkIsIn(box)) {
                // Not taken: Qt hands it on to the widget around the box.
                event->ignore();
                return true;
            }
            break;
        case QEvent::FocusIn:
            if (QWidget* box = boxOf(watched))
                focusCame(box, static_cast<QFocusEvent*>(event));
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A list's popup or another window takes the focus only for a while.
            if (QWidget* box = boxOf(watched); box && reason != Qt::PopupFocusReason &&
                                               reason != Qt::ActiveWindowFocusReason)
                box->setProperty(kEntered, false);
            break;
        }
        case QEvent::MouseButtonPress:
            if (QWidget* box = boxOf(watched))
                box->setProperty(kEntered, true);
            break;
        case QEvent::KeyPress:
            keyPressed(watched, static_cast<QKeyEvent*>(event));
            break;
        default: break;
        }
        return false;
    }

private:
    static constexpr const char* kEntered = "vui_clerkEntered";

    static bool stepsByWheel(const QWidget* w)
    {
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
               qobject_cast<const QTabBar*>(w);
    }

    // The box `o` is, or whose own line box it is (a list's, a date's).
    static QWidget* boxOf(QObject* o)
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return nullptr;
        if (stepsByWheel(w))
            return w;
        QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
        return parent && stepsByWheel(parent) && qobject_cast<QLineEdit*>(w) ? parent : nullptr;
    }

    static bool clerkIsIn(const QWidget* box)
    {
        return box->hasFocus() && box->property(kEntered).toBool();
    }

    void focusCame(QWidget* box, const QFocusEvent* event)
    {
        // Back from a list or another window: as the box was left.
        if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
            return;
        box->setProperty(kEntered, enteredByClerk(box, event));
    }

    void keyPressed(QObject* watched, const QKeyEvent* key)
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return;
        if (QWidget* box = boxOf(w))
            box->setProperty(kEntered, true);
        // Enter in a box: the form's handler moves the focus to the next
        // box while the key is handled. Enter on a button presses it, and
        // where a save then puts the focus is the form's doing.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QAbstractButton*>(w)) {
            walkIn_ = w->window();
            // The key is handled before the events posted now come round.
            QMetaObject::invokeMethod(this, [] { walkIn_ = nullptr; }, Qt::QueuedConnection);
        }
    }
};
} // namespace

bool detail::enterWalkingIn(const QWidget* window) { return walkIn_ && walkIn_ == window; }

QString applicationTitle() { return programTitle_; }

void loadQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    // Qt's own dialogs and standard buttons ("نعم", "لا") speak the program's
    // language when its translations are installed (qtbase_ar.qm).
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
}

QIcon programIcon()
{
    // Drawn here rather than shipped as a file: every window, message box
    // and embedded form takes it from the application, so none shows the
    // toolkit's own.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, size);
        fill.setColorAt(0, QColor(0x1f, 0x8a, 0x9e));
        fill.setColorAt(1, QColor(0x0d, 0x3b, 0x66));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size * 0.2, size * 0.2);
        QPainterPath v;
        v.moveTo(size * 0.27, size * 0.27);
        v.lineTo(size * 0.5, size * 0.74);
        v.lineTo(size * 0.73, size * 0.27);
        p.setPen(QPen(Qt::white, size * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void initApplication(QApplication& app, const QString& title)
{
    // The program's title names its message boxes; it is not the display
    // name, which the desktop would append to every window's caption.
    programTitle_ = title;
    loadQtTranslations(app, QLocale(QLocale::Arabic));
    app.setLayoutDirection(Qt::RightToLeft);
    app.setWindowIcon(programIcon());

    QFont font = app.font();
    if (QFontDatabase::families().contains(arabicFont)) {
        // The Arabic face has no Latin letters; English text takes the next family.
        const QString latin = font.family();
        font.setFamilies({arabicFont, latin});
    }
    app.setFont(font);

    // Dates as day/month/year with Latin digits and a decimal point, as the
    // agencies' Windows workstations were set up.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

    // Once for the application, so that every box of every form, however it
    // was made, is covered.
    const QString guard = QStringLiteral("vui_wheelGuard");
    if (!app.findChild<QObject*>(guard, Qt::FindDirectChildrenOnly)) {
        auto* wheel = new WheelGuard(&app);
        wheel->setObjectName(guard);
        app.installEventFilter(wheel);
    }
}

void terminate()
{
    terminated_ = true;
    detail::closeModalForms();

    // Boxes and file dialogs run their own loops; they close like the forms.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }

    if (loopDepth_ > 0)
        QCoreApplication::exit(0);
}

bool terminated() { return terminated_; }

void resetTerminated() { terminated_ = false; }

int exec()
{
    if (terminated_)
        return 0;
    ++loopDepth_;
    const int rc = QApplication::exec();
    --loopDepth_;
    return rc;
}

bool messageLoopRunning() { return loopDepth_ > 0; }

} // namespace vui
