#include "platform/ui/Rights.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

namespace vui {

namespace {

// The tip a command had before a missing right took its place, and the words
// of the missing right (empty: granted).
const char* const kOwnTip = "vui_ownTip";
const char* const kOwnStatusTip = "vui_ownStatusTip";
const char* const kMissingRight = "vui_missingRight";

// Where a status text goes: the window's status line hears it from the
// widget or, for a menu (a pop-up window of its own), from the window the
// menu hangs from.
QWidget* statusTarget(QWidget* w)
{
    while (w->windowType() == Qt::Popup && w->parentWidget())
        w = w->parentWidget();
    return w;
}

void sayInStatusLine(QWidget* where, const QString& text)
{
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(statusTarget(where), &tip);
}

void say(QWidget* where, const QPoint& at, const QString& text)
{
    QToolTip::showText(at, text, where);
    sayInStatusLine(where, text);
}

// The command of a menu or menu bar at `at`.
QAction* actionAt(QWidget* widget, const QPoint& at)
{
    if (auto* menu = qobject_cast<QMenu*>(widget))
        return menu->actionAt(at);
    if (auto* bar = qobject_cast<QMenuBar*>(widget))
        return bar->actionAt(at);
    return nullptr;
}

// What the greyed command at `at` of a menu or menu bar says; empty when
// the command there is enabled or greyed for another reason.
QString missingRightAt(QWidget* widget, const QPoint& at)
{
    const QAction* action = actionAt(widget, at);
    if (!action || action->isEnabled())
        return {};
    return action->property(kMissingRight).toString();
}

// What a greyed widget says: its own words, or a toolbar button's, those of
// the command it shows.
QString missingRightOf(const QWidget* widget)
{
    if (auto* button = qobject_cast<const QToolButton*>(widget); button && button->defaultAction())
        return button->defaultAction()->property(kMissingRight).toString();
    return widget->property(kMissingRight).toString();
}

// A greyed command takes no click of its own: the click says why. In a menu
// or the menu bar, whose commands are no widgets of their own, the mouse
// resting on a greyed command shows its tip and the mouse passing over it
// puts its words in the status line.
class MissingRightClicks : public QObject {
public:
    explicit MissingRightClicks(QObject* parent) : QObject(parent) { setObjectName(name()); }
    // Found by its name: the class has no meta-object of its own, so a
    // search by its type would take any child of the widget for it.
    static QString name() { return QStringLiteral("vui_missingRightClicks"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const bool menu = qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget);
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QString text;
            if (menu)
                text = missingRightAt(widget, mouse->position().toPoint());
            else if (!widget->isEnabled())
                text = missingRightOf(widget);
            if (text.isEmpty())
                return false;
            say(widget, mouse->globalPosition().toPoint(), text);
            return true;
        }
        case QEvent::ToolTip: {
            if (!menu)
                return false;
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString text = missingRightAt(widget, help->pos());
            if (text.isEmpty())
                return false;
            QToolTip::showText(help->globalPos(), text, widget);
            return true;
        }
        case QEvent::MouseMove:
            if (menu)
                passOver(widget, missingRightAt(widget, static_cast<QMouseEvent*>(event)->position().toPoint()));
            return false;
        case QEvent::Leave:
        case QEvent::Hide:
            if (menu)
                passOver(widget, QString());
            return false;
        default: return false;
        }
    }

private:
    // The menu moves its own highlight (and clears the status line of the
    // command it leaves) after this filter: the words follow once it has.
    void passOver(QWidget* menu, const QString& text)
    {
        // Said again on every move over a greyed command: the menu may
        // have cleared the line since.
        if (text.isEmpty() && shown_.isEmpty())
            return;
        shown_ = text;
        QPointer<QWidget> where(menu);
        QMetaObject::invokeMethod(
            this,
            [where, text] {
                if (where)
                    sayInStatusLine(where, text);
            },
            Qt::QueuedConnection);
    }

    QString shown_;  // the words of the greyed command the mouse was over last
};

void watchClicks(QWidget* widget)
{
    if (!widget->findChild<QObject*>(MissingRightClicks::name(), Qt::FindDirectChildrenOnly))
        widget->installEventFilter(new MissingRightClicks(widget));
}

QString ownTip(const QWidget* w) { return w->toolTip(); }
// An action without a tip of its own answers its text (without "&").
QString ownTip(const QAction* a)
{
    QString text = a->text();
    text.remove(QLatin1Char('&'));
    return a->toolTip() == text.trimmed() ? QString() : a->toolTip();
}

// Sets the tips of a command (a widget or an action): `missing`, the words
// of the right it wants, or its own tips again when that is empty.
template <class Command>
void tipFor(Command* command, const QString& missing)
{
    if (!command->property(kMissingRight).isValid()) {
        command->setProperty(kOwnTip, ownTip(command));
        command->setProperty(kOwnStatusTip, command->statusTip());
    }
    const bool granted = missing.isEmpty();
    command->setProperty(kMissingRight, missing);
    command->setToolTip(granted ? command->property(kOwnTip).toString() : missing);
    command->setStatusTip(granted ? command->property(kOwnStatusTip).toString() : missing);
}

// A command's words said where it is shown: the tips of a menu, and a click
// on a menu, the menu bar or a toolbar button.
void watchWhereShown(QAction* command)
{
    // A menu shows its commands' tips only when told to; the menu bar shows
    // none of its own.
    for (QObject* o : command->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->setToolTipsVisible(true);
            watchClicks(menu);
        } else if (auto* bar = qobject_cast<QMenuBar*>(o)) {
            watchClicks(bar);
        } else if (auto* button = qobject_cast<QToolButton*>(o)) {
            watchClicks(button);
        }
    }
}

} // namespace

QString missingRightText(const QString& right)
{
    return QStringLiteral("لا توجد لديك صلاحية \"%1\"").arg(right.trimmed());
}

QString administratorOnlyText(int fromLevel)
{
    if (fromLevel <= 0)
        return QStringLiteral("هذا العمل لمدير النظام فقط");
    return QStringLiteral("هذا العمل لمدير النظام من المستوى %1 فما فوق فقط").arg(fromLevel);
}

void enableCommand(QAction* command, bool enabled)
{
    if (!command)
        return;
    if (!command->property(kMissingRight).toString().isEmpty())
        tipFor(command, QString());
    command->setEnabled(enabled);
}

void enableByRight(QWidget* command, bool granted, const QString& right)
{
    if (!command)
        return;
    command->setEnabled(granted);
    tipFor(command, granted ? QString() : missingRightText(right));
    watchClicks(command);
}

void enableByRight(QAction* command, bool granted, const QString& right)
{
    if (!command)
        return;
    command->setEnabled(granted);
    tipFor(command, granted ? QString() : missingRightText(right));
    watchWhereShown(command);
}

void enableAs(QAction* command, const QAction* greyedBy)
{
    if (!command)
        return;
    const QString missing = greyedBy ? greyedBy->property(kMissingRight).toString() : QString();
    if (missing.isEmpty()) {
        enableCommand(command, !greyedBy);
        return;
    }
    command->setEnabled(false);
    tipFor(command, missing);
    watchWhereShown(command);
}

} // namespace vui
