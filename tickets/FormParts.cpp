/*
 * Helpers shared by windows: closing a form by menu or Esc, and handling combo boxes that hold
 * different fields of the same records. fillLists loads such boxes so that index i is one record
 * in all, keepInStep holds them on one index, and pickTyped and emptyLists set or clear them
 * together.
 */
#include "tickets/FormParts.h"

#include "platform/db/Db.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

namespace tickets {

QMenu* closeMenu(vui::Form* form, QAction*& closeItem)
{
    auto* menu = new QMenu(form);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    closeItem = menu->addAction(QStringLiteral("اغلاق"));
    closeItem->setObjectName(QStringLiteral("Esc1"));
    closeItem->setShortcut(QKeySequence(Qt::Key_Escape));
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(form, &QWidget::customContextMenuRequested, form,
                 [form, menu](const QPoint& pos) { menu->popup(form->mapToGlobal(pos)); });
    vui::connect(closeItem, &QAction::triggered, form, [form] { form->Close(); });
    return menu;
}

bool closeOnEsc(vui::Form* form, const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    form->Close();
    return true;
}

void keepInStep(const QList<QComboBox*>& lists)
{
    // Moving another list raises its own currentIndexChanged, which would come back here. The
    // flag, shared by the handlers of all the lists and kept alive by them, stops that after the
    // first.
    auto moving = std::make_shared<bool>(false);
    for (QComboBox* from : lists)
        vui::connect(from, &QComboBox::currentIndexChanged, from, [from, lists, moving] {
            if (*moving)
                return;
            *moving = true;
            for (QComboBox* other : lists)
                if (other != from)
                    other->setCurrentIndex(from->currentIndex());
            *moving = false;
        });
}

// Column i of the query goes to lists[i], so the query needs its columns in the order of the
// lists. The lists end with nothing selected, and that last step raises no signal.
void fillLists(const QList<QComboBox*>& lists, vdb::Query& q)
{
    for (QComboBox* l : lists) {
        QSignalBlocker block(l);
        l->clear();
    }
    for (; !q.eof(); q.next())
        for (int i = 0; i < lists.size(); ++i)
            lists[i]->addItem(q.field(i).asString());
    for (QComboBox* l : lists) {
        QSignalBlocker block(l);
        l->setCurrentIndex(-1);
    }
}

void emptyLists(const QList<QComboBox*>& lists)
{
    for (QComboBox* l : lists) {
        QSignalBlocker block(l);
        l->setCurrentIndex(-1);
        l->setEditText(QString());
    }
}

// Finds the typed text regardless of case, so " abc " picks "ABC". Empty text counts as success
// and moves nothing. Unknown text empties the twins and returns false.
bool pickTyped(QComboBox* box, const QList<QComboBox*>& twins)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty())
        return true;
    const int at = box->findText(text, Qt::MatchFixedString);
    if (at < 0) {
        emptyLists(twins);
        return false;
    }
    box->setCurrentIndex(at);
    for (QComboBox* t : twins)
        if (t->currentIndex() != at)
            t->setCurrentIndex(at);
    return true;
}

} // namespace tickets
