/*
 * Runs small editors for lookup lists, with a grid above text boxes and buttons for save, delete
 * and close. PersonLookupForm holds the common flow and reaches the boxes through virtual methods
 * such as fromBoxes, fillBoxes and clearBoxes, which NameLookupForm supplies for one or two names.
 * GenServid carries the state between clicks: 0 means a save adds, another value is the entry
 * picked by double click, which a save changes and a delete removes. Entry 1 can be neither
 * changed nor deleted.
 */
#include "refdata/PersonLookupForm.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

PersonLookupForm::PersonLookupForm(QWidget* parent, const QString& name, const QString& title,
                                   personlookups::Kind kind, Texts texts)
    : RefListForm(parent, name, title, "the person lookup editor"), kind_(kind), texts_(std::move(texts))
{
}

void PersonLookupForm::addGridWithCaptions(const QStringList& captions)
{
    // The id is read for the pick, not shown.
    DBGrid1 = addGrid(QStringList{QString()} + captions);
    vui::onDblClick(DBGrid1->viewport(), [this] { DBGrid1DblClick(); });
}

void PersonLookupForm::addButtons()
{
    B1 = button("B1", QStringLiteral("حفظ"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    addButtonRow({B1, B3, B4});
    std::tie(PopupMenu1, Esc1) = addCloseMenu("Esc1");
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
}

void PersonLookupForm::openGrid()
{
    reloadGrid(DBGrid1, listSql(changedSinceShow_));
    // Column 0 holds the id that the grid has no caption for, and it is hidden again after every
    // reload.
    DBGrid1->setColumnHidden(0, true);
}

void PersonLookupForm::FormShow()
{
    // Both fields are reset before the base class runs, so whatever it calls already sees a form
    // with nothing picked.
    GenServid = 0;
    changedSinceShow_ = false;
    RefListForm::FormShow();
    focusFirst();
}

void PersonLookupForm::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    const int id = DBGrid1->value(row, personlookups::idColumn(kind_)).toInt();
    if (id == 1) {
        reflist::showError(personlookups::rowOneRefused());
        return;
    }
    // Reached only for an entry that may be edited. A refused pick leaves the boxes and the
    // earlier GenServid as they were.
    fillBoxes(row);
    GenServid = id;
}

void PersonLookupForm::B1Click()
{
    personlookups::Entry entry = fromBoxes();
    if (const int missing = personlookups::requiredMissing(kind_, entry)) {
        // The result counts from 1, with 0 for nothing missing: a 2 picks the message at index 1
        // and puts the cursor in required box 2.
        reflist::showError(texts_.missing.value(missing - 1));
        requiredBox(missing)->setFocus();
        return;
    }
    if (GenServid == 1) {
        reflist::showError(personlookups::rowOneRefused());
        return;
    }
    if (GenServid == 0) {
        personlookups::add(MF->context(), kind_, entry);
        clearBoxes(After::Add);
        reflist::showDone(texts_.added);
    } else {
        entry.id = GenServid;
        switch (personlookups::change(MF->context(), kind_, entry)) {
        case personlookups::Result::RowOne:
            reflist::showError(personlookups::rowOneRefused());
            return;
        case personlookups::Result::Missing:
            // Taken off the list meanwhile by another workstation.
            reflist::showError(QStringLiteral("هذا البيان غير موجود"));
            // The boxes keep their text while the id goes back to 0, so pressing save again adds
            // the text as a new entry.
            GenServid = 0;
            changedSinceShow_ = true;
            openGrid();
            return;
        case personlookups::Result::Done:
            break;
        }
        clearBoxes(After::Change);
        reflist::showDone(texts_.changed);
    }
    GenServid = 0;
    changedSinceShow_ = true;
    requiredBox(1)->setFocus();
    openGrid();
}

void PersonLookupForm::B3Click()
{
    if (GenServid == 0)
        return;
    if (GenServid == 1) {
        reflist::showError(personlookups::rowOneRefused());
        return;
    }
    if (vui::messageDlg(texts_.question, vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    const personlookups::Result result = personlookups::remove(MF->context(), kind_, GenServid);
    // Cleared whatever the result, but only after remove has used it. The grid is reread in either
    // case, while the boxes are emptied only if the entry was really deleted.
    GenServid = 0;
    changedSinceShow_ = true;
    openGrid();
    if (result == personlookups::Result::Done) {
        clearBoxes(After::Delete);
        reflist::showDone(texts_.deleted);
    }
    requiredBox(1)->setFocus();
}

void PersonLookupForm::B4Click() { Close(); }

NameLookupForm::NameLookupForm(QWidget* parent, const Shape& shape, Texts texts)
    : PersonLookupForm(parent, QLatin1String(shape.formName), shape.title, shape.kind, std::move(texts)), shape_(shape)
{
    QStringList headings{shape.arabicHeading};
    if (shape.englishBox)
        headings << shape.englishHeading;
    addGridWithCaptions(headings);
    QGridLayout* boxes = addBoxes();
    E2 = lineEdit("E2", 75);
    addLabelled(boxes, 0, shape.arabicCaption, E2);
    if (shape.englishBox) {
        english_ = lineEdit(shape.englishBox, 75);
        addLabelled(boxes, 1, shape.englishCaption, english_);
    }
    // B1 has to exist before enterMovesOn takes it as the last stop after the boxes.
    addButtons();
    reflist::arabicBox(E2);
    if (english_) {
        if (shape.englishKeyboard)
            reflist::englishBox(english_);
        reflist::enterMovesOn({E2, english_, B1});
    }
}

personlookups::Entry NameLookupForm::fromBoxes() const
{
    personlookups::Entry e;
    e.name = E2->text();
    if (english_)
        e.ename = english_->text();
    return e;
}

void NameLookupForm::fillBoxes(int row)
{
    E2->setText(DBGrid1->value(row, shape_.arabicColumn).toString());
    if (english_)
        english_->setText(DBGrid1->value(row, shape_.englishColumn).toString());
}

QWidget* NameLookupForm::requiredBox(int) const { return E2; }

void NameLookupForm::clearBoxes(After after)
{
    E2->clear();
    // After a change the English name stays in its box unless the shape asks for it to be cleared;
    // after an add or a delete it always goes.
    if (english_ && (after != After::Change || shape_.clearEnglishOnChange))
        english_->clear();
}

void NameLookupForm::focusFirst()
{
    if (shape_.focusOnShow)
        E2->setFocus();
}
