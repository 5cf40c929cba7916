// A form's boxes declared as data: one line per box with its name, caption,
// kind, place in the form's grid, the box Enter moves to, what may be typed
// and how long it may be. A form with a hundred boxes is then a table, not a
// constructor of hundreds of lines; the boxes keep their object names, so
// the form's members, its tests and the pick-lists find them as before.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>

class QBoxLayout;
class QGridLayout;
class QPushButton;
class QLineEdit;
class QKeyEvent;

class QListWidget;

namespace vui {

enum class BoxKind {
    Edit,      // QLineEdit
    Password,  // QLineEdit that shows no characters
    Combo,     // QComboBox the operator may type into (no new entries)
    List,      // QComboBox that only picks
    Date,      // vui::DateEdit (Dates.h)
    Check,     // QCheckBox; the caption is its own text
    Memo,      // QPlainTextEdit
    Button,    // QPushButton; the caption is its own text
    Label,     // QLabel showing the caption
};

enum class KeyFilter {
    None,
    Digits,   // 0-9
    Decimal,  // an amount: 0-9 and one decimal point; entered showing a
              // zero amount (click, Tab, Enter), the first key replaces it
    Latin,    // the letters A-Z and a-z (IATA codes, signs)
};

// The row of a box the form keeps out of sight (an id list twinned with a
// shown list, a rate kept for the save): never placed and never shown.
inline constexpr int kHidden = -2;

// When a box's exit handler runs.
enum class ExitWhen {
    Left,     // every time the focus leaves the box
    Changed,  // only when its text differs from the text it had when entered:
              // a box the focus merely passes through keeps what it proposed
};

struct BoxSpec {
    const char* name = nullptr;       // the object name (and the form's member name)
    QString caption{};                // the label before the box; a check box's or button's text
    BoxKind kind = BoxKind::Edit;
    int row = -1;                     // the place in the grid; -1 leaves the box out of it
                                      // (the form places it), kHidden hides it
    int column = 0;                   // a column is a label cell and a box cell
    int span = 1;                     // box cells the box takes
    int width = 0;                    // fixed width in pixels; 0 lets the grid decide
    const char* next = nullptr;       // the box Enter moves to (any child of the form)
    KeyFilter filter = KeyFilter::None;
    int maxLength = 0;                // of a line box or a typed-in list; 0: no limit
    bool readOnly = false;
    std::function<void()> exit{};     // the box's exit handler (Handlers.h onExit)
    ExitWhen exitWhen = ExitWhen::Left;
};

// The boxes made (or adopted) by buildBoxes, by name.
class Boxes {
public:
    QWidget* operator[](const QString& name) const { return byName_.value(name); }
    // The box `name` as a T; throws std::logic_error when there is none of that type,
    // so a table that disagrees with the form's members fails at once.
    template <class T>
    T* get(const QString& name) const
    {
        T* box = qobject_cast<T*>(byName_.value(name));
        if (!box)
            throw std::logic_error("no box " + name.toStdString() + " of the asked type");
        return box;
    }
    int count() const { return static_cast<int>(byName_.size()); }

private:
    friend Boxes buildBoxes(QWidget*, QGridLayout*, const QList<BoxSpec>&, QWidget*);
    QHash<QString, QWidget*> byName_;
};

// Makes each box as a child of `form` with its object name; a box the form
// already has under that name (made by a base form) is adopted instead. Puts
// each box with its caption into `grid` (label at cell 2*column, box at
// 2*column+1), wires Enter to the next box and the key filter, and sets the
// maximum length, and the exit handler. A `next` that is not in the table is
// looked up under `scope` (the form itself when null: a panel of a form
// names the form); one that names no such child throws std::logic_error.
Boxes buildBoxes(QWidget* form, QGridLayout* grid, const QList<BoxSpec>& specs, QWidget* scope = nullptr);

// The key filter on a box made some other way.
void applyKeyFilter(QWidget* box, KeyFilter filter);

// A push button made outside a table, named `name` (its object name) on
// `parent`, and added to `row` when one is given.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption, QBoxLayout* row = nullptr);

// A line edit made outside a table, named `name` on `parent`, holding at most
// `maxLength` characters when one is given.
QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength = 0);

// A tick or radio box made outside a table, named `name` on `parent`.
template <class Choice>
Choice* namedChoice(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new Choice(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Sizes a short check-list (the statuses of a search) to show every item
// without a scroll bar, in the direction its items flow.
void showAllItems(QListWidget* list);

} // namespace vui
