// The boxes the voucher forms build alike: editable lists that keep to their
// entries, line boxes, the small picker buttons, parallel lists that follow
// one another's index, and the Enter chain.
#pragma once

#include <QList>

#include <initializer_list>

class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace vouchers::formboxes {

QComboBox* combo(QWidget* parent, const char* name, bool editable = true);
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0);
QToolButton* tool(QWidget* parent, const char* name);
// Enter in `from` moves the focus to `to` (when it can take it).
void moveOnEnter(QWidget* from, QWidget* to);
// A change of `from`'s index moves `others` to the same index; `syncing`
// stops the others' own followers while they move.
void follow(QComboBox* from, const QList<QComboBox*>& others, bool& syncing);
// Index -1 and no text.
void emptyAll(std::initializer_list<QComboBox*> boxes);
// Whether the box's text is one of its entries.
bool inList(const QComboBox* box);

} // namespace vouchers::formboxes
