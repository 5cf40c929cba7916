#include "Form.h"

#include <algorithm>

#include "Application.h"
#include "Guard.h"
#include "Scrolling.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCloseEvent>
#include <QEventLoop>
#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>

namespace vui {

namespace {

QPointer<MainArea> mainArea_;
// Forms inside ShowModal(), innermost last.
QList<QPointer<Form>> modalForms_;

// The frame of an embedded form. It tells the form whether it is being
// destroyed itself, so that a form freed by its opener removes its empty
// frame while a frame that frees its form is left alone.
class FormFrame : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;
    ~FormFrame() override { dying = true; }
    bool dying = false;
};

// Holds a form taller or wider than the room it is shown in, so the form
// keeps the room its boxes need and scrolls instead of being squeezed: inside
// its frame of the main area, or as a window of its own for a form shown
// modally that the screen cannot hold. It speaks for the form as the form
// would: closing asks the form, the form's caption and icon are its own, and
// a window of its own goes when the form is put away. A box or button that
// takes the focus out of sight (an Enter chain ending on a button below the
// fold) is scrolled into view.
class FormScroll : public FocusScroll {
public:
    explicit FormScroll(Form* form, QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : FocusScroll(parent)
    {
        if (flags)
            setWindowFlags(flags);
        setLayoutDirection(form->layoutDirection());
        setWindowTitle(form->windowTitle());
        setWindowIcon(form->windowIcon());
        // Tab walks the form's boxes; the area around them takes no focus,
        // neither as the form opens nor on the way round.
        setFocusPolicy(Qt::NoFocus);
        setWidget(form);
        form->installEventFilter(this);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget* form = widget();
        event->setAccepted(!form || form->close());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget()) {
            if (event->type() == QEvent::WindowTitleChange)
                setWindowTitle(widget()->windowTitle());
            else if (event->type() == QEvent::WindowIconChange)
                setWindowIcon(widget()->windowIcon());
            else if (event->type() == QEvent::Hide && isWindow() && widget()->isHidden())
                hide();  // closed or hidden by code: its window goes with it
        }
        return FocusScroll::eventFilter(watched, event);
    }
};

// The form a frame of the main area holds, directly or inside its scroll.
Form* formIn(const QMdiSubWindow* frame)
{
    QWidget* inside = frame->widget();
    if (auto* scroll = qobject_cast<QScrollArea*>(inside))
        inside = scroll->widget();
    return qobject_cast<Form*>(inside);
}

// Grows a form's frame to the room its boxes need, as far as the area
// allows, keeping its leading edge where it was: the opening step fills the
// lists, and a drop-down box widens to its longest item only then.
void growToNeed(QMdiSubWindow* frame)
{
    auto* area = frame ? frame->mdiArea() : nullptr;
    if (!area || frame->isMaximized() || frame->isMinimized())
        return;
    const QRect room = area->viewport()->rect();
    const QRect was = frame->geometry();
    const QSize now = was.size().expandedTo(frame->minimumSizeHint()).boundedTo(room.size());
    if (now == was.size())
        return;
    frame->resize(now);
    const int x = area->layoutDirection() == Qt::RightToLeft ? was.right() + 1 - now.width() : was.left();
    frame->move(std::clamp(x, 0, std::max(0, room.width() - now.width())),
                std::clamp(was.top(), 0, std::max(0, room.height() - now.height())));
}

// The room a window of the program has on its screen: the screen less the
// desktop's panels and the frame the window manager puts around a window
// (as the main window wears it).
QRect screenRoom(const Form* form)
{
    const QWidget* anchor = form->parentWidget() ? form->parentWidget()->window()
                            : mainArea_                ? mainArea_->window()
                                                       : nullptr;
    QScreen* screen = anchor ? anchor->screen() : form->screen();
    if (!screen)
        return {};
    QRect room = screen->availableGeometry();
    if (anchor && anchor->isVisible()) {
        const QRect inner = anchor->geometry();
        const QRect outer = anchor->frameGeometry();
        room = room.marginsRemoved(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                            outer.right() - inner.right(), outer.bottom() - inner.bottom()));
    }
    return room;
}

// Where a form shown modally is shown: the form itself as a window, or, when
// its boxes need more room than the screen has, a scrolling window of its own
// that fits the screen. Once the form's loop is over the form comes back out
// with its own parent and window flags, so that its opener reads and frees
// it as always.
class ModalRoom {
public:
    explicit ModalRoom(Form* form) : form_(form), parent_(form->parentWidget()), flags_(form->windowFlags())
    {
        const QRect room = screenRoom(form);
        if (room.isEmpty())
            return;
        QSize least = form->minimumSizeHint();
        if (!least.isValid())  // boxes placed without a layout: the size it was given
            least = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize(0, 0);
        least = least.expandedTo(form->minimumSize());
        if (least.width() <= room.width() && least.height() <= room.height()) {
            // It fits. A size it was given past the screen is brought inside;
            // one it was not given is the size its boxes want as far as the
            // screen allows, where a window would take two thirds of it.
            if (form->testAttribute(Qt::WA_Resized)) {
                if (form->width() > room.width() || form->height() > room.height())
                    form->resize(form->size().boundedTo(room.size()).expandedTo(least));
            } else if (const QSize want = form->sizeHint().expandedTo(least);
                       want.width() > room.width() * 2 / 3 || want.height() > room.height() * 2 / 3) {
                form->resize(want.boundedTo(room.size()));
            }
            return;
        }
        const Qt::WindowFlags flags =
            form->isWindow() ? flags_ : (flags_ & ~Qt::WindowType_Mask) | Qt::Dialog;
        host_ = new FormScroll(form, parent_, flags);
        const int bar = host_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, host_);
        QSize want = form->sizeHint().expandedTo(least);
        if (want.height() > room.height())
            want.rwidth() += bar;
        if (want.width() > room.width())
            want.rheight() += bar;
        QRect placed(QPoint(), want.boundedTo(room.size()));
        placed.moveCenter(room.center());
        host_->setGeometry(placed);
    }
    ~ModalRoom()
    {
        if (!host_)
            return;
        if (form_ && host_->widget() == form_) {
            host_->takeWidget();
            form_->setParent(parent_, flags_);
        }
        delete host_.data();
    }
    ModalRoom(const ModalRoom&) = delete;
    ModalRoom& operator=(const ModalRoom&) = delete;

    QWidget* window() const { return host_ ? static_cast<QWidget*>(host_.data()) : form_.data(); }

    // Once shown, with the window manager's frame known: the window, frame
    // and all, inside the screen's room; a scrolling window shrinks to it.
    void settle() const
    {
        QWidget* w = window();
        QScreen* screen = w ? w->screen() : nullptr;
        if (!screen)
            return;
        const QRect room = screen->availableGeometry();
        const QRect frame = w->frameGeometry();
        if (room.contains(frame))
            return;
        const QRect inner = w->geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
        if (host_)
            w->resize(inner.size().boundedTo(room.size().shrunkBy(margins)));
        const QSize outer = w->size().grownBy(margins);
        w->move(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
                std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    }

private:
    QPointer<Form> form_;
    QPointer<QWidget> parent_;
    Qt::WindowFlags flags_;
    QPointer<FormScroll> host_;
};

} // namespace

// Gives each form its keys before the box that has the focus. Qt offers an
// event first to the box and then to each parent in turn; the form must see
// it once, at the first delivery.
class KeyPreview : public QObject {
public:
    using QObject::QObject;

    static void install()
    {
        static KeyPreview* preview = nullptr;
        if (!preview && qApp) {
            preview = new KeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            lastEvent_ = nullptr;
            // While a box of a form has the focus, the form and its box get
            // every key first, before any shortcut of the main window: a
            // key they leave unused travels up to the main window, which
            // runs its own shortcut then (TMF::keyPressEvent).
            if (watched->isWidgetType() && insideForm(static_cast<QWidget*>(watched))) {
                event->accept();
                // The open list of a drop-down box takes Enter and Esc at
                // this very event: it must still see it.
                return !inPopup(static_cast<QWidget*>(watched));
            }
            return false;
        }
        if (event->type() == QEvent::KeyRelease) {
            lastEvent_ = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event == lastEvent_ && lastReceiver_ && widget->isAncestorOf(lastReceiver_))
            return false;  // the same key passed on to a parent
        lastEvent_ = event;
        lastReceiver_ = widget;

        for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto* form = qobject_cast<Form*>(w);
            if (!form)
                continue;
            if (!form->isEnabled())
                return false;
            // A key whose handler failed is dropped.
            bool drop = true;
            auto* key = static_cast<QKeyEvent*>(event);
            runGuarded([&] { drop = form->FormKeyDown(key); }, form);
            if (drop)
                return true;
            // The Enter chains of the forms end on buttons ("عرض", "حفظ"):
            // Enter on a focused button presses it, as Space does.
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (button && button->isEnabled() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
                && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) {
                button->click();
                return true;
            }
            return false;
        }
        return false;
    }

private:
    // A box's own pop-up (the open list of a drop-down box) counts as part
    // of the box's form: Esc there closes the list, and must not reach a
    // shortcut of the main window, which owns the pop-up's window.
    static bool insideForm(QWidget* widget)
    {
        for (QWidget* w = widget; w; w = w->isWindow() && w->windowType() != Qt::Popup ? nullptr : w->parentWidget())
            if (qobject_cast<Form*>(w))
                return true;
        return false;
    }
    static bool inPopup(QWidget* widget)
    {
        const QWidget* window = widget->window();
        return window && window->windowType() == Qt::Popup;
    }
    const QEvent* lastEvent_ = nullptr;  // compared only, never read
    QPointer<QWidget> lastReceiver_;
};

// ---------------------------------------------------------------- main area

MainArea::MainArea(QWidget* parent) : QMdiArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* frame) {
        if (!frame)
            return;
        if (auto* form = formIn(frame))
            runGuarded([form] { form->FormActivate(); }, form);
    });
}

MainArea::~MainArea()
{
    if (mainArea_ == this)
        mainArea_ = nullptr;
}

QList<Form*> MainArea::forms() const
{
    QList<Form*> out;
    const QList<QMdiSubWindow*> frames = subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* frame : frames) {
        auto* form = formIn(frame);
        if (form && frame->isVisible())
            out << form;
    }
    return out;
}

void setMainArea(MainArea* area) { mainArea_ = area; }

MainArea* mainArea() { return mainArea_; }

// ---------------------------------------------------------------- form

namespace {
// Set while the form is open: from the show that ran its opening step to
// the close that put it away. Minimising, maximising and restoring its
// frame hide and show the form again without either.
const char* const kOpened = "vui_opened";
} // namespace

Form::Form(QWidget* parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    KeyPreview::install();
}

Form::~Form()
{
    // The boxes are destroyed after this, and a focused box that goes loses
    // its focus: its exit handler must not run into the form's own members,
    // which are gone by then.
    const QList<QObject*> watchers = findChildren<QObject*>(QStringLiteral("vui_exit_watcher"));
    for (QObject* w : watchers)
        delete w;
    if (loop_)
        loop_->exit();
    modalForms_.removeAll(QPointer<Form>(this));
    modalForms_.removeAll(QPointer<Form>());
    auto* frame = static_cast<FormFrame*>(subWindow_.data());
    if (frame && !frame->dying)
        frame->deleteLater();
}

void Form::setLeftToRight(bool leftToRight)
{
    setLayoutDirection(leftToRight ? Qt::LeftToRight : Qt::RightToLeft);
}

QMdiSubWindow* Form::subWindow() const { return subWindow_; }

void Form::showEmbedded()
{
    MainArea* area = mainArea();
    if (!area) {
        show();
        raise();
        activateWindow();
        return;
    }
    if (!subWindow_) {
        // The size the form was given (or its natural size) is the size of
        // its inside, not of the frame around it.
        const QSize inside = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
        auto* frame = new FormFrame;
        // The form, not the frame, decides whether it is freed on close.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->setWidget(this);
        area->addSubWindow(frame);
        subWindow_ = frame;
        const QRect room = area->viewport()->rect();
        QSize outer = inside.grownBy(frame->contentsMargins()).expandedTo(frame->minimumSizeHint());
        const QSize least = frame->minimumSizeHint();
        if (least.height() > room.height() || least.width() > room.width()) {
            // Too large for the area: the form scrolls inside its frame rather
            // than being squeezed below the room its boxes need. The frame
            // is widened by the scroll bar so that the bar does not take its
            // width from the form (which, right to left, would hide the
            // form's leading edge behind a second scroll bar).
            frame->setWidget(nullptr);
            auto* scroll = new FormScroll(this);
            frame->setWidget(scroll);
            const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
            outer += QSize(bar, 0);
        }
        // The form opens wholly inside the area, at its leading edge (the
        // right one in a right-to-left window).
        frame->resize(outer.boundedTo(room.size()));
        // The frame may keep a minimum wider than the area; its real width counts.
        const int x = area->layoutDirection() == Qt::RightToLeft ? room.width() - frame->width() : 0;
        frame->move(std::max(0, x), 0);
    }
    subWindow_->show();
    show();
    area->setActiveSubWindow(subWindow_);
}

int Form::ShowModal()
{
    if (!isVisible())
        setProperty(kOpened, false);  // hidden by code since it was last shown
    modalResult_ = mrNone;
    closedInLoop_ = false;
    freeAfterModal_ = false;
    QPointer<Form> self(this);

    if (terminated()) {
        runCloseHandlers(true);
        return mrCancel;
    }

    ModalRoom room(this);
    QWidget* window = room.window();
    if (window == this && !isWindow())
        setWindowFlag(Qt::Dialog, true);
    window->setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    loop_ = &loop;
    modalForms_.append(self);
    window->show();
    room.settle();
    window->raise();
    window->activateWindow();

    for (;;) {
        if (modalResult_ == mrNone && !closedInLoop_ && !terminated() && isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (!self)
            return mrCancel;  // freed by code inside its own loop
        if (terminated()) {
            modalResult_ = mrCancel;
            if (!closedInLoop_) {
                runCloseHandlers(true);
                hide();
            }
            break;
        }
        if (closedInLoop_)
            break;
        if (modalResult_ == mrNone) {
            // Hidden by code without closing.
            modalResult_ = mrCancel;
            break;
        }
        // A result was set: the form closes unless FormCloseQuery refuses,
        // which keeps it open with no result.
        if (close())
            break;
        if (!self)
            return mrCancel;
        modalResult_ = mrNone;
    }

    loop_ = nullptr;
    modalForms_.removeAll(self);
    setWindowModality(Qt::NonModal);
    const int result = modalResult_;
    if (freeAfterModal_)
        scheduleFree();
    return result;
}

void Form::setModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && loop_)
        loop_->exit();
}

void Form::Close()
{
    if (subWindow_ && subWindow_->isVisible())
        subWindow_->close();
    else
        close();
}

bool Form::runCloseHandlers(bool force)
{
    // A close handler that fails keeps the form open, as a refusal would;
    // only the program's end closes it regardless.
    bool failed = false;
    auto guardedStep = [&](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            failed = true;
            reportError(e, describe(this));
        } catch (...) {
            failed = true;
            reportError(QStringLiteral("Unknown error"), describe(this));
        }
    };
    if (!force) {
        bool canClose = true;
        guardedStep([&] { FormCloseQuery(canClose); });
        if (!canClose || failed)
            return false;
    }
    bool allowFree = freeOnClose_;
    guardedStep([&] { FormClose(allowFree); });
    if (failed && !force)
        return false;
    if (allowFree) {
        if (loop_)
            freeAfterModal_ = true;
        else
            scheduleFree();
    }
    return true;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!runCloseHandlers(false)) {
        event->ignore();
        return;
    }
    event->accept();
    setProperty(kOpened, false);
    if (loop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        closedInLoop_ = true;
        loop_->exit();
    }
    hideFrame();
}

void Form::hideFrame()
{
    if (subWindow_ && subWindow_->isVisible())
        subWindow_->hide();
}

void Form::scheduleFree()
{
    if (subWindow_)
        subWindow_->deleteLater();  // takes the form with it
    else
        deleteLater();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || property(kOpened).toBool())
        return;
    setProperty(kOpened, true);
    // The form's exit button takes no focus, as its close box does not: a
    // press on it that moved the focus would first run the check of the box
    // being left (a required currency), whose message swallows the press.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QChar(0x0640)).remove(u'&').trimmed() == QStringLiteral("خروج"))
            b->setFocusPolicy(Qt::NoFocus);
    runGuarded([this] { FormShow(); }, this);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence pressed(event->keyCombination());
    const QList<QAction*> items = findChildren<QAction*>();
    for (QAction* item : items) {
        if (!item->isEnabled() || !item->shortcuts().contains(pressed))
            continue;
        // Only the form's own items: a form shown inside this one answers
        // its keys itself.
        QObject* owner = item->parent();
        while (owner && !qobject_cast<Form*>(owner))
            owner = owner->parent();
        if (owner != this)
            continue;
        event->accept();
        runGuarded([item] { item->trigger(); }, this);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Form::event(QEvent* event)
{
    // An embedded form hears of its activation from the main area; the
    // window's activation reaches every embedded form at once. A form shown
    // modally in a scrolling window of its own hears of that window's.
    if (event->type() == QEvent::WindowActivate) {
        auto* host = dynamic_cast<FormScroll*>(window());
        if (isWindow() || (host && host->widget() == this))
            runGuarded([this] { FormActivate(); }, this);
    }
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && subWindow_ && parentWidget() == subWindow_)
        growToNeed(subWindow_);
    return done;
}

namespace detail {

void closeModalForms()
{
    const QList<QPointer<Form>> forms = modalForms_;
    for (const QPointer<Form>& form : forms) {
        if (form && form->loop_)
            form->loop_->exit();
    }
}

} // namespace detail

CloseMenu addCloseMenu(Form* form)
{
    auto* menu = new QMenu(form);
    QAction* item = menu->addAction(QStringLiteral("اغلاق"));
    item->setObjectName(QStringLiteral("Esc1"));
    item->setShortcut(QKeySequence(Qt::Key_Escape));
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(form, &QWidget::customContextMenuRequested, menu,
                 [form, menu](const QPoint& pos) { menu->popup(form->mapToGlobal(pos)); });
    vui::connect(item, &QAction::triggered, form, [form] { form->Close(); });
    return {menu, item};
}

} // namespace vui
