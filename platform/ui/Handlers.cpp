#include "Handlers.h"
#include <QRegularExpressionValidator>
#include <QRegularExpression>
#include <QLineEdit>

#include "Form.h"
#include "Guard.h"
#include "Internal.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace vui {

namespace {

// The form a box belongs to: the outermost form around it inside its frame
// or window (a form shown inside another is part of it), or the window
// itself outside any form.
QWidget* formOf(QWidget* box)
{
    QWidget* form = nullptr;
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w))
            break;
        if (qobject_cast<Form*>(w))
            form = w;
        if (w->isWindow())
            return form ? form : w;
    }
    return form ? form : box->window();
}

// Each handler is a small watcher owned by its box, so it goes with the box.
//
// A box is left when the focus moves to another widget of its own form. The
// focus taken by anything outside the form (the frame around an embedded
// form when its title bar or close box is pressed, another form, the main
// window) is no exit: the box is still the form's current box, and its exit
// runs once the focus comes back to another box of the form. Otherwise a
// check that shows a box (a required currency) would run on every press of
// the close box, lose the press to its message, and have the frame put the
// focus back into the box: the form could never be closed.
class ExitWatcher : public QObject {
public:
    ExitWatcher(QWidget* box, std::function<void()> handler)
        : QObject(box), box_(box), handler_(std::move(handler)), inside_(box->hasFocus())
    {
        // A form removes its exit handlers by this name before its boxes go.
        setObjectName(QStringLiteral("vui_exit_watcher"));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            inside_ = true;
            stopWaiting();
        } else if (event->type() == QEvent::Hide) {
            // A form that closes or is minimised takes its boxes out of view
            // before the focus leaves them: no exit.
            hidden_ = true;
            stopWaiting();
        } else if (event->type() == QEvent::Show) {
            hidden_ = false;
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            if (!inside_)
                return false;
            if (hidden_) {
                inside_ = false;
                return false;
            }
            if (QWidget* now = QApplication::focusWidget(); now && !insideForm(now)) {
                waitForReturn();
                return false;
            }
            inside_ = false;
            handler_();
        }
        return false;
    }

private:
    bool insideForm(const QWidget* w) const
    {
        const QWidget* form = formOf(box_);
        return w && (w == form || form->isAncestorOf(w));
    }

    // Watches where the focus goes next while it is outside the form.
    void waitForReturn()
    {
        if (waiting_)
            return;
        waiting_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!insideForm(now))
                return;
            stopWaiting();
            if (now == box_ || box_->isAncestorOf(now) || !inside_)
                return;  // back in the box itself: no exit
            inside_ = false;
            handler_();
        });
    }
    void stopWaiting()
    {
        if (waiting_)
            disconnect(waiting_);
        waiting_ = {};
    }

    QWidget* box_;
    std::function<void()> handler_;
    bool inside_;
    bool hidden_ = false;
    QMetaObject::Connection waiting_;
};

class KeyWatcher : public QObject {
public:
    KeyWatcher(QWidget* box, std::function<bool(QKeyEvent*)> handler)
        : QObject(box), handler_(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        return handler_(static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QKeyEvent*)> handler_;
};

class DblClickWatcher : public QObject {
public:
    DblClickWatcher(QWidget* target, QObject* owner, std::function<void()> handler)
        : QObject(owner), handler_(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

class FocusInWatcher : public QObject {
public:
    FocusInWatcher(QWidget* box, std::function<void()> handler) : QObject(box), handler_(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

class ClerkEntryWatcher : public QObject {
public:
    ClerkEntryWatcher(QWidget* box, std::function<void()> handler)
        : QObject(box), box_(box), handler_(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && enteredByClerk(box_, static_cast<QFocusEvent*>(event)))
            handler_();
        return false;
    }

private:
    QWidget* box_;
    std::function<void()> handler_;
};

class SelectOnEnterWatcher : public QObject {
public:
    explicit SelectOnEnterWatcher(QWidget* box) : QObject(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Tab selects by itself and a click only places the cursor; the focus
        // the program gives (a form showing, a load, a save) leaves the text
        // as it is, so a key pressed then does not replace what it loaded.
        if (event->type() != QEvent::FocusIn)
            return false;
        const auto* focus = static_cast<QFocusEvent*>(event);
        auto* box = static_cast<QWidget*>(watched);
        if (focus->reason() != Qt::OtherFocusReason || !enteredByClerk(box, focus))
            return false;
        QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
        if (auto* list = qobject_cast<QComboBox*>(watched))
            edit = list->lineEdit();
        if (edit)
            edit->selectAll();
        return false;
    }
};

bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Box handlers run under the error guard like the handlers of signals.
std::function<void()> underGuard(QWidget* box, std::function<void()> handler)
{
    QPointer<QWidget> owner = box;
    return [owner, handler = std::move(handler)] { runGuarded(handler, owner.data()); };
}

// A key whose handler failed is dropped: the box should not act on it either.
std::function<bool(QKeyEvent*)> underGuard(QWidget* box, std::function<bool(QKeyEvent*)> handler)
{
    QPointer<QWidget> owner = box;
    return [owner, handler = std::move(handler)](QKeyEvent* event) {
        bool drop = true;
        runGuarded([&] { drop = handler(event); }, owner.data());
        return drop;
    };
}

} // namespace

void onExit(QWidget* box, std::function<void()> handler)
{
    new ExitWatcher(box, underGuard(box, std::move(handler)));
}

namespace {

const char* const kEntered = "vui_entered";

QString boxText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return {};
}

} // namespace

void onExitChanged(QWidget* box, std::function<void()> handler)
{
    box->setProperty(kEntered, boxText(box));
    new FocusInWatcher(box, [box] { box->setProperty(kEntered, boxText(box)); });
    new ExitWatcher(box, underGuard(box, [box, handler = std::move(handler)] {
        if (boxText(box) != box->property(kEntered).toString())
            handler();
    }));
}

void markEntered(QWidget* box)
{
    box->setProperty(kEntered, boxText(box));
}

void onEnter(QWidget* box, std::function<void()> handler)
{
    new KeyWatcher(box, [handler = underGuard(box, std::move(handler))](QKeyEvent* event) {
        if (!isEnterKey(event))
            return false;
        handler();
        return true;
    });
}

void onKeyPress(QWidget* box, std::function<bool(QKeyEvent*)> handler)
{
    new KeyWatcher(box, underGuard(box, std::move(handler)));
}

void onFocusIn(QWidget* box, std::function<void()> handler)
{
    new FocusInWatcher(box, underGuard(box, std::move(handler)));
}

bool enteredByClerk(const QWidget* box, const QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return true;
    case Qt::OtherFocusReason:
        // Given by code: by the clerk's hand only while his Enter in a box
        // of the same window moves him along the boxes.
        return detail::enterWalkingIn(box->window());
    default: return false;
    }
}

void onClerkEntry(QWidget* box, std::function<void()> handler)
{
    new ClerkEntryWatcher(box, underGuard(box, std::move(handler)));
}

void selectWhenEntered(QWidget* form)
{
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // A list's own line box and a date's take the focus through them.
        QWidget* owner = edit->parentWidget();
        if (!qobject_cast<QComboBox*>(owner) && !qobject_cast<QAbstractSpinBox*>(owner))
            new SelectOnEnterWatcher(edit);
    }
    for (QComboBox* list : form->findChildren<QComboBox*>())
        if (list->lineEdit())
            new SelectOnEnterWatcher(list);
}

void onDblClick(QWidget* widget, std::function<void()> handler)
{
    // A grid or list gets its clicks on its viewport, not on itself.
    QWidget* target = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        target = area->viewport();
    new DblClickWatcher(target, widget, underGuard(widget, std::move(handler)));
}

bool isDigitKey(const QKeyEvent* event, const QString& alsoAllowed)
{
    const QString text = event->text();
    if (text.isEmpty())
        return true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;  // backspace, tab, Enter, Esc
        if ((c >= u'0' && c <= u'9') || alsoAllowed.contains(c))
            continue;
        return false;
    }
    return true;
}

void allowDigitsOnly(QWidget* box, const QString& alsoAllowed)
{
    // Pasted or dropped text passes no key filter: the box's validator
    // refuses a change that would put anything else into it.
    if (auto* edit = qobject_cast<QLineEdit*>(box); edit && !edit->validator()) {
        const QString pattern =
            QStringLiteral("[0-9") + QRegularExpression::escape(alsoAllowed).replace(u']', QStringLiteral("\\]")) +
            QStringLiteral("]*");
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    }
    onKeyPress(box, [alsoAllowed](QKeyEvent* event) {
        // Shortcuts such as Ctrl+C pass; only typed characters are checked.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        return !isDigitKey(event, alsoAllowed);
    });
}

void focusNext(QWidget* box)
{
    QWidget* window = box->window();
    for (QWidget* w = box->nextInFocusChain(); w && w != box; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool canFocus(const QWidget* box)
{
    return box && box->isEnabled() && box->isVisible() && box->focusPolicy() != Qt::NoFocus;
}

void focusBox(QWidget* form, const QString& boxName)
{
    if (!form || boxName.isEmpty())
        return;
    if (QWidget* box = form->findChild<QWidget*>(boxName); canFocus(box))
        box->setFocus();
}

} // namespace vui
