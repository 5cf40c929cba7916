/*
 * Offers a searchable list and carries the chosen row back to whoever asked for it. Typing in E1
 * and showing the form run search, and a double click or Enter in the grid goes to the pick
 * handlers. A pick leaves in one of two ways: pickedByCaller hands it to the onPick callback, or
 * deliver has writePick fill named boxes of another open form. Either way PLACE is set to 0 and
 * the form closes once the pick is accepted.
 */
#include "shell/PickList.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/FormTable.h"
#include "shell/MF.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

// A form that is not open is an ordinary outcome and gives false; a box name that the form lacks
// is a programming error and throws.
bool writePick(const QString& variable, const QList<PickBox>& boxes)
{
    QWidget* form = formVariable(variable);
    if (!form)
        return false;
    // All boxes are looked up before any is written, so a wrong name in the third entry leaves the
    // first two boxes unchanged.
    QList<QWidget*> targets;
    for (const PickBox& b : boxes) {
        QWidget* w = form->findChild<QWidget*>(b.box);
        if (!w)
            throw std::logic_error(("the form " + variable + " has no box " + b.box).toStdString());
        targets.append(w);
    }
    for (int i = 0; i < boxes.size(); ++i) {
        const PickBox& b = boxes[i];
        QWidget* w = targets[i];
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A combo that is not editable can only select, whatever way was asked for. findText
            // gives -1 for a value not in the list, which clears the selection instead of keeping
            // the old one.
            if (b.way == PickBox::Way::SelectEntry || !combo->isEditable())
                combo->setCurrentIndex(combo->findText(b.value, Qt::MatchExactly));
            else
                combo->setEditText(b.value);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // Of several equal entries the first is taken; with none, row -1 leaves no current
            // row.
            const QList<QListWidgetItem*> hits = list->findItems(b.value, Qt::MatchExactly);
            list->setCurrentRow(hits.isEmpty() ? -1 : list->row(hits.first()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(b.value);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(b.value);
        } else {
            throw std::logic_error(("the box " + b.box + " of " + variable + " takes no text").toStdString());
        }
    }
    return true;
}

PickListForm::PickListForm(const QString& caption, const QStringList& items, QWidget* parent) : vui::Form(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    top->addWidget(E1, 1);

    RG = new QGroupBox(QStringLiteral("بحث بواسطة "), this);
    RG->setObjectName(QStringLiteral("RG"));
    auto* rgLayout = new QHBoxLayout(RG);
    for (const QString& item : items) {
        auto* rb = new QRadioButton(item, RG);
        rgLayout->addWidget(rb);
        RGItems.append(rb);
        // Changing the choice toggles two buttons, one off and one on; reacting only to the one
        // switched on makes it a single radioChanged.
        vui::connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radioChanged();
        });
    }
    // first() needs at least one entry in `items`. The toggled handlers are already connected, so
    // this check reaches radioChanged before DBG is created.
    RGItems.first()->setChecked(true);
    top->addWidget(RG);

    DBG = new vui::Grid(this);
    DBG->setObjectName(QStringLiteral("DBG"));
    layout->addWidget(DBG, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    BitBtn1 = new QPushButton(QStringLiteral("خروج"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { Close(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(Qt::Key_Escape);
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    vui::connect(E1, &QLineEdit::textChanged, this, [this] { search(); });
    vui::onDblClick(DBG, [this] { DBGDblClick(); });
    vui::onEnter(DBG, [this] { DBGKeyEnter(); });
}

PickListForm::~PickListForm() = default;

int PickListForm::itemIndex() const
{
    for (int i = 0; i < RGItems.size(); ++i)
        if (RGItems[i]->isChecked())
            return i;
    return -1;
}

// An index outside the list is ignored and the choice stays. Setting the index already chosen
// emits no toggled signal, so radioChanged does not run.
void PickListForm::setItemIndex(int index)
{
    if (index >= 0 && index < RGItems.size())
        RGItems[index]->setChecked(true);
}

void PickListForm::FormShow()
{
    // Searching here fills the list for the text E1 already holds, without waiting for the first
    // key.
    TMF::Guarded([this] { search(); });
    E1->setFocus();
    Convert_To_Arabic(E1);
}

bool PickListForm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

// False means that no callback was set and nothing was done, so the pick still has to be delivered
// another way.
bool PickListForm::pickedByCaller(const QString& number, const QString& name, const QString& account)
{
    if (!onPick)
        return false;
    // The callback is copied so that calling it after Close does not depend on the form's member.
    // Closing first means that a window opened by the callback does not appear over this list.
    const auto take = onPick;
    PLACE = 0;
    Close();
    take(number, name, account);
    return true;
}

void PickListForm::deliver(const QString& variable, const QList<PickBox>& boxes)
{
    // When the receiving form is gone, the list stays open and PLACE keeps its value; both change
    // only after the boxes have been written.
    if (!writePick(variable, boxes)) {
        vui::messageDlg(QStringLiteral("النموذج الذي يستقبل الاختيار غير مفتوح"), vui::MsgType::Warning, vui::mbOK);
        return;
    }
    PLACE = 0;
    Close();
}
