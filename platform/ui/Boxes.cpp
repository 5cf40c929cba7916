#include "Boxes.h"

#include "Dates.h"
#include "Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace vui {

namespace {

QWidget* makeBox(QWidget* form, const BoxSpec& spec)
{
    switch (spec.kind) {
    case BoxKind::Edit: return new QLineEdit(form);
    case BoxKind::Password: {
        auto* e = new QLineEdit(form);
        e->setEchoMode(QLineEdit::Password);
        return e;
    }
    case BoxKind::Combo:
    case BoxKind::List: {
        auto* c = new QComboBox(form);
        c->setEditable(spec.kind == BoxKind::Combo);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    }
    case BoxKind::Date: return new DateEdit(form);
    case BoxKind::Check: return new QCheckBox(spec.caption, form);
    case BoxKind::Memo: return new QPlainTextEdit(form);
    case BoxKind::Button: return new QPushButton(spec.caption, form);
    case BoxKind::Label: return new QLabel(spec.caption, form);
    }
    return nullptr;
}

// A check box and a button carry their caption themselves.
bool captionBeside(BoxKind kind)
{
    return kind != BoxKind::Check && kind != BoxKind::Button && kind != BoxKind::Label;
}

bool typesText(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7f;
}

void setMaxLength(QWidget* box, int maxLength)
{
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setMaxLength(maxLength);
    else if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit())
        c->lineEdit()->setMaxLength(maxLength);
}

QString textOf(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(box))
        return c->currentText();
    return {};
}

QString selectionOf(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box))
        return e->selectedText();
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit())
        return c->lineEdit()->selectedText();
    return {};
}

// A zero amount as the forms show one: "0", "0.000", "-0.00", ",0".
bool isZeroAmount(const QString& text)
{
    bool digit = false;
    for (const QChar c : text.trimmed()) {
        if (c == u'0')
            digit = true;
        else if (c != u'.' && c != u',' && c != u'-')
            return false;
    }
    return digit;
}

// A box entered while it shows a zero amount holds no amount the operator
// typed: the first key replaces the zero, wherever a click put the cursor
// (after the zeros "100" would read 0.000100, before them 1000.000).
class ZeroAmountWatcher : public QObject {
public:
    explicit ZeroAmountWatcher(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            fresh_ = isZeroAmount(edit_->text());
            if (fresh_)
                edit_->selectAll();
            break;
        case QEvent::MouseButtonRelease:
            // The press that gave the focus placed the cursor after it was selected.
            if (fresh_ && isZeroAmount(edit_->text()) && !edit_->hasSelectedText())
                edit_->selectAll();
            break;
        case QEvent::KeyPress: {
            if (!fresh_)
                break;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
                fresh_ = false;
                break;
            }
            if (!typesText(key))
                break;  // moving keys and shortcuts keep the zero replaceable
            fresh_ = false;
            const QChar c = key->text()[0];
            if (((c >= u'0' && c <= u'9') || c == u'.') && isZeroAmount(edit_->text())
                && !edit_->isReadOnly())
                edit_->clear();
            break;
        }
        default: break;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    bool fresh_ = false;
};

} // namespace

void applyKeyFilter(QWidget* box, KeyFilter filter)
{
    switch (filter) {
    case KeyFilter::None: return;
    case KeyFilter::Digits: allowDigitsOnly(box); return;
    case KeyFilter::Decimal:
        // Pasted or dropped text passes no key filter: the validator keeps
        // out anything but an amount's characters (a sign, digits, the
        // grouping commas and one point); where the commas stand is the
        // reader's to judge, as for a typed amount.
        if (auto* edit = qobject_cast<QLineEdit*>(box); edit && !edit->validator())
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\s*-?[0-9,]*\\.?[0-9]*\\s*")), edit));
        onKeyPress(box, [box](QKeyEvent* event) {
            if (!typesText(event))
                return false;
            // A second decimal point would make the number unreadable.
            if (event->text() == QLatin1String("."))
                return textOf(box).contains(QLatin1Char('.')) && !selectionOf(box).contains(QLatin1Char('.'));
            return !isDigitKey(event);
        });
        // Installed after the key filter, so it sees each key first: the
        // filter then judges the key against the box with the zero gone.
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            new ZeroAmountWatcher(edit);
        return;
    case KeyFilter::Latin:
        onKeyPress(box, [](QKeyEvent* event) {
            if (!typesText(event))
                return false;
            const QChar c = event->text()[0];
            return !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
        });
        return;
    }
}

Boxes buildBoxes(QWidget* form, QGridLayout* grid, const QList<BoxSpec>& specs, QWidget* scope)
{
    Boxes boxes;
    for (const BoxSpec& spec : specs) {
        const QString name = QLatin1String(spec.name);
        QWidget* box = form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        if (!box) {
            box = makeBox(form, spec);
            box->setObjectName(name);
        }
        boxes.byName_.insert(name, box);

        if (spec.maxLength > 0)
            setMaxLength(box, spec.maxLength);
        if (spec.width > 0)
            box->setFixedWidth(spec.width);
        if (spec.readOnly) {
            if (auto* e = qobject_cast<QLineEdit*>(box))
                e->setReadOnly(true);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(box))
                m->setReadOnly(true);
        }
        applyKeyFilter(box, spec.filter);
        if (spec.row == kHidden)
            box->hide();
        if (spec.exit) {
            if (spec.exitWhen == ExitWhen::Changed)
                onExitChanged(box, spec.exit);
            else
                onExit(box, spec.exit);
        }

        if (grid && spec.row >= 0) {
            if (captionBeside(spec.kind) && !spec.caption.isEmpty()) {
                auto* label = new QLabel(spec.caption, form);
                label->setBuddy(box);  // the label names its box (screen readers, tests)
                grid->addWidget(label, spec.row, spec.column * 2);
            }
            grid->addWidget(box, spec.row, spec.column * 2 + 1, 1, qMax(1, spec.span * 2 - 1));
        }
    }

    // Enter: names may point forward, so the boxes are wired once all exist.
    for (const BoxSpec& spec : specs) {
        if (!spec.next)
            continue;
        const QString nextName = QLatin1String(spec.next);
        QWidget* next = boxes[nextName];
        if (!next)
            next = (scope ? scope : form)->findChild<QWidget*>(nextName);
        if (!next)
            throw std::logic_error(std::string("the box after ") + spec.name + " is missing: " + spec.next);
        onEnter(boxes[QLatin1String(spec.name)], [next] { next->setFocus(); });
    }
    return boxes;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption, QBoxLayout* row)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (row)
        row->addWidget(b);
    return b;
}

QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength)
        e->setMaxLength(maxLength);
    return e;
}

void showAllItems(QListWidget* list)
{
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * list->frameWidth();
    int across = 0, down = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QSize item = list->sizeHintForIndex(list->model()->index(i, 0));
        if (list->flow() == QListView::LeftToRight) {
            across += item.width() + 2 * list->spacing();
            down = std::max(down, item.height() + 2 * list->spacing());
        } else {
            across = std::max(across, item.width() + 2 * list->spacing());
            down += item.height() + 2 * list->spacing();
        }
    }
    list->setMinimumWidth(across + frame);
    list->setFixedHeight(down + frame);
}

} // namespace vui
