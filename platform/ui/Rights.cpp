#include "platform/ui/Rights.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWidget>

namespace vui {

namespace {

// The tip a command had before a missing right took its place, and the words
// of the missing right (empty: granted).
const char* const kOwnTip = "vui_ownTip";
const char* const kOwnStatusTip = "vui_ownStatusTip";
const char* const kMissingRight = "vui_missingRight";

void say(QWidget* where, const QPoint& at, const QString& text)
{
    QToolTip::showText(at, text, where);
    // The status line of the main window takes it too.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(where, &tip);
}

// A greyed command takes no click of its own: the click says why.
class MissingRightClicks : public QObject {
public:
    explicit MissingRightClicks(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QString text;
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            const QAction* action = menu->actionAt(mouse->position().toPoint());
            if (!action || action->isEnabled())
                return false;
            text = action->property(kMissingRight).toString();
        } else if (!widget->isEnabled()) {
            text = widget->property(kMissingRight).toString();
        }
        if (text.isEmpty())
            return false;
        say(widget, mouse->globalPosition().toPoint(), text);
        return true;
    }
};

void watchClicks(QWidget* widget)
{
    if (!widget->findChild<MissingRightClicks*>(QString(), Qt::FindDirectChildrenOnly))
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

// Sets the tips of a command (a widget or an action) for a right granted or not.
template <class Command>
void tipFor(Command* command, bool granted, const QString& right)
{
    if (!command->property(kMissingRight).isValid()) {
        command->setProperty(kOwnTip, ownTip(command));
        command->setProperty(kOwnStatusTip, command->statusTip());
    }
    const QString missing = granted ? QString() : missingRightText(right);
    command->setProperty(kMissingRight, missing);
    command->setToolTip(granted ? command->property(kOwnTip).toString() : missing);
    command->setStatusTip(granted ? command->property(kOwnStatusTip).toString() : missing);
}

} // namespace

QString missingRightText(const QString& right)
{
    return QStringLiteral("لا توجد لديك صلاحية \"%1\"").arg(right.trimmed());
}

void enableByRight(QWidget* command, bool granted, const QString& right)
{
    if (!command)
        return;
    command->setEnabled(granted);
    tipFor(command, granted, right);
    watchClicks(command);
}

void enableByRight(QAction* command, bool granted, const QString& right)
{
    if (!command)
        return;
    command->setEnabled(granted);
    tipFor(command, granted, right);
    // A menu shows its commands' tips only when told to.
    for (QObject* o : command->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->setToolTipsVisible(true);
            watchClicks(menu);
        }
}

} // namespace vui
