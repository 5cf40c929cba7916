// Forms: the base of every form of the program, the main window's area for
// embedded forms, and the guarded pointer a form's global variable is.
#pragma once

#include "Dialogs.h"
#include "Internal.h"

#include <QList>
#include <QMdiArea>
#include <QPointer>
#include <QWidget>

class QAction;
class QEventLoop;
class QMenu;
class QKeyEvent;
class QMdiSubWindow;

namespace vui {

class Form;

// The main window's area for embedded forms; several forms at once, each in
// a sub-window.
class MainArea : public QMdiArea {
    Q_OBJECT
public:
    explicit MainArea(QWidget* parent = nullptr);
    ~MainArea() override;
    // The embedded forms that are open, in the order they were first shown.
    QList<Form*> forms() const;
};

void setMainArea(MainArea* area);
MainArea* mainArea();

// Base of every form. A form is right to left unless it says otherwise; its
// caption is the window title.
//
// A form frees itself when it closes (like a form whose close action is to
// free), except one whose opener frees it (setFreeOnClose(false), used for
// modal pick-lists the opener reads after ShowModal). The freeing happens
// once control is back in the message loop, so code that closed the form
// may still finish; a form shown modally is freed only after ShowModal has
// returned to its opener's loop, so the opener can still read its boxes.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the form inside mainArea(), or as a window of its own when the
    // program has no main area.
    void showEmbedded();
    // Shows the form modally and returns its ModalResult.
    int ShowModal();
    // Closes the form (asking FormCloseQuery first).
    void Close();

    int modalResult() const { return modalResult_; }
    // A non-zero result closes a form shown modally.
    void setModalResult(int result);
    bool inModalLoop() const { return loop_ != nullptr; }

    void setFreeOnClose(bool free) { freeOnClose_ = free; }
    bool freeOnClose() const { return freeOnClose_; }

    // English forms (and invoices in English) run left to right.
    void setLeftToRight(bool leftToRight = true);

    // The sub-window when the form is embedded.
    QMdiSubWindow* subWindow() const;

protected:
    // Handlers a form overrides; they run like the program's own handlers.
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormCloseQuery(bool& canClose) { Q_UNUSED(canClose); }
    // allowFree comes in as freeOnClose(); false keeps the form (hidden).
    virtual void FormClose(bool& allowFree) { Q_UNUSED(allowFree); }
    // Sees every key of the form before the box that has the focus (F2, Esc
    // and other shortcut keys); true drops the key.
    virtual bool FormKeyDown(QKeyEvent* event)
    {
        Q_UNUSED(event);
        return false;
    }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A key neither FormKeyDown nor the focused box used runs the form's
    // own item with that short cut (its context menu's "اغلاق" on Esc, a
    // hidden item's key), before the main window's items with the same key
    // see it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class MainArea;
    friend class KeyPreview;
    friend void detail::closeModalForms();

    bool runCloseHandlers(bool force);
    void hideFrame();
    void scheduleFree();

    int modalResult_ = mrNone;
    bool freeOnClose_ = true;
    bool closedInLoop_ = false;
    bool freeAfterModal_ = false;
    QEventLoop* loop_ = nullptr;
    QPointer<QMdiSubWindow> subWindow_;
};

// The form's context menu with its one item "اغلاق" (short cut Esc, object
// name "Esc1"), which closes the form: Esc in the form runs it (through
// Form::keyPressEvent, or the form's own FormKeyDown) before the main
// window's exit item sees the key.
struct CloseMenu {
    QMenu* menu;
    QAction* item;
};
CloseMenu addCloseMenu(Form* form);

// A form's global variable: null once the form is freed.
template <class T>
using FormRef = QPointer<T>;

} // namespace vui
