/*
 * Creates the named input widgets of a voucher form and wires how they move together. The makers
 * parent each widget to the form, which then owns it. Lists wired with follow() share one flag per
 * form, and code that fills or empties such lists raises that flag first if the others are to stay
 * put.
 */
#include "vouchers/VoucherBoxes.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace vouchers::formboxes {

QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QToolButton* tool(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void moveOnEnter(QWidget* from, QWidget* to)
{
    vui::onEnter(from, [to] {
        if (vui::canFocus(to))
            to->setFocus();
    });
}

void follow(QComboBox* from, const QList<QComboBox*>& others, bool& syncing)
{
    // The flag is captured by reference, so it has to outlive the connection.
    vui::connect(from, &QComboBox::currentIndexChanged, from, [from, others, &syncing] {
        if (syncing)
            return;
        syncing = true;
        for (QComboBox* o : others)
            o->setCurrentIndex(from->currentIndex());
        syncing = false;
    });
}

void emptyAll(std::initializer_list<QComboBox*> boxes)
{
    for (QComboBox* b : boxes) {
        b->setCurrentIndex(-1);
        // Clearing the index alone leaves typed text in a box whose index is already -1, so the
        // text is emptied too.
        b->setEditText(QString());
    }
}

bool inList(const QComboBox* box) { return box->findText(box->currentText(), Qt::MatchExactly) >= 0; }

} // namespace vouchers::formboxes
