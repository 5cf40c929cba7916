/*
 * Edits one pilgrimage code list, chosen at construction, through a grid with live editing and two
 * boxes for a new entry. The table and column names come from the pilgrimage helpers, so the same
 * code serves each list. Adding and deleting go through those helpers and then reload the grid,
 * while a changed name is written by the grid's own editing.
 */
#include "refdata/UmCodeListForm.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>

UmCodeListForm::UmCodeListForm(QWidget* parent, const QString& name, const QString& title, pilgrimage::List list,
                               const QString& nameCaption, const QString& nameHeading)
    : RefListForm(parent, name, title, "the pilgrimage code list"), list_(list)
{
    DBGrid1 = addGrid({list == pilgrimage::List::Nations ? QStringLiteral("الرقم ") : QStringLiteral("الرمز"),
                       nameHeading});
    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 10);
    E2 = lineEdit("E2", 75);
    addLabelled(boxes, 0, QStringLiteral("الرمز"), E1);
    addLabelled(boxes, 1, nameCaption, E2);
    B1 = button("B1", QStringLiteral("جديد"));
    B2 = button("B2", QStringLiteral("تعديل"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    addButtonRow({B1, B2, B3, B4});

    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::enterMovesOn({E1, E2, B1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
}

void UmCodeListForm::openGrid()
{
    // The three names are put into the SQL as identifiers, which cannot be bound as parameters;
    // they come from the list kind, never from typed text.
    reloadGrid(DBGrid1, QStringLiteral("select %1, %2 from %3 order by %1")
                            .arg(pilgrimage::codeColumn(list_), pilgrimage::nameColumn(list_), pilgrimage::table(list_)));
    // The code column identifies the row to update, and just the name column is open to editing.
    DBGrid1->setLiveEdit(companyConnection(), pilgrimage::table(list_), pilgrimage::codeColumn(list_),
                         {pilgrimage::nameColumn(list_)});
}

void UmCodeListForm::FormShow()
{
    E1->clear();
    E2->clear();
    E1->setFocus();
    RefListForm::FormShow();
}

// Both texts must hold more than spaces; when both are blank the focus goes to the code first. A
// code already in use leaves the boxes filled, so it can be corrected without retyping the name.
void UmCodeListForm::B1Click()
{
    if (E1->text().trimmed().isEmpty() || E2->text().trimmed().isEmpty()) {
        reflist::showError(QStringLiteral("يجب ادخال الرمز والاسم"));
        (E1->text().trimmed().isEmpty() ? E1 : E2)->setFocus();
        return;
    }
    if (pilgrimage::add(companyConnection(), list_, E1->text(), E2->text()) == pilgrimage::AddResult::CodeTaken) {
        reflist::showError(QStringLiteral("هذا الرمز مستخدم من قبل"));
        E1->setFocus();
        return;
    }
    openGrid();
    B1->setFocus();
}

bool UmCodeListForm::commitOpenEdit()
{
    const QModelIndex index = DBGrid1->currentIndex();
    // For a cell being edited, indexWidget gives its open editor. Without one there is nothing to
    // write, which counts as success.
    QWidget* editor = index.isValid() ? DBGrid1->indexWidget(index) : nullptr;
    if (!editor)
        return true;
    // Read before the editor is closed, because closing disposes of it. The user property is the
    // editor's main value, the text in the case of a line edit.
    const QVariant typed = editor->metaObject()->userProperty().read(editor);
    QAbstractItemDelegate* delegate = DBGrid1->itemDelegateForIndex(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Success is judged by the result: a refused value leaves the model with the old name, which
    // then differs from the typed one.
    return DBGrid1->queryModel()->value(index.row(), index.column()).toString() == typed.toString();
}

void UmCodeListForm::B2Click()
{
    // The name being typed over is written first: the confirmation must
    // not come before the change it confirms (or instead of it).
    if (!commitOpenEdit())
        return;
    reflist::showDone(QStringLiteral("تمت عملية التعديل"));
}

// Deletes by the code of the current row, after a confirmation; any answer but yes leaves the list
// untouched.
void UmCodeListForm::B3Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من إجراء عملية الحذف"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    pilgrimage::remove(companyConnection(), list_, DBGrid1->value(row, pilgrimage::codeColumn(list_)).toString());
    openGrid();
}

void UmCodeListForm::B4Click() { Close(); }
