/*
 * Lets the user keep the list of phone-book groups: the handlers check what was typed, hand the
 * change to the phonebook functions and then read the grid afresh from telcatagory. The number,
 * name and grid row are read when a button is pressed, while the colour waits in GenColor between
 * the colour dialog and the next add or change. After a successful change groupsChanged is called,
 * if set, so that other lists can follow. Changing and deleting go by the grid's current row, not
 * by the number box.
 */
#include "refdata/Add_Catagory.h"

#include "platform/ui/ColorDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "refdata/core/PhoneBook.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_Catagory> Add_Catagory;

TAdd_Catagory::TAdd_Catagory(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_Catagory"), QStringLiteral("اضافة  مجموعة لدليل الهاتف"),
                  "the phone book's group editor")
{
    DBGrid1 = addGrid({QStringLiteral("رقم المجموعة"), QStringLiteral("اسم المجموعة"), QStringLiteral("لون المجموعة")});
    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 9);
    E2 = lineEdit("E2", 50);
    addLabelled(boxes, 0, QStringLiteral("رقم المجموعة"), E1);
    addLabelled(boxes, 1, QStringLiteral("اسم المجموعة"), E2);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("اللون"));
    B1 = button("B1", QStringLiteral("جديد"));
    B2 = button("B2", QStringLiteral("تعديل"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    addButtonRow({SpeedButton1, B1, B2, B3, B4});
    std::tie(PopupMenu1, Close1) = addCloseMenu("Close1");

    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::enterMovesOn({E1, E2, B1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

TAdd_Catagory::~TAdd_Catagory() = default;

void TAdd_Catagory::openGrid()
{
    // B2Click and B3Click look the number up under the column name CatID, so that name must stay
    // in the select.
    reloadGrid(DBGrid1, QStringLiteral("select CatID, Catagory, Color from telcatagory order by CatID"));
}

void TAdd_Catagory::FormShow()
{
    E1->clear();
    E2->clear();
    E1->setFocus();
    // 16777215 is 0xFFFFFF, white, so a colour picked during an earlier showing does not carry
    // over.
    GenColor = 16777215;
    RefListForm::FormShow();
}

void TAdd_Catagory::B1Click()
{
    // toInt reports failure through isNumber for empty text or letters, which tells a typed 0 from
    // no number. The box holds nine characters, so the largest entry, 999999999, fits in an int.
    bool isNumber = false;
    const int catId = E1->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        reflist::showError(QStringLiteral("يجب ادخال رقم المجموعة بصورة صحيحة"));
        E1->setFocus();
        return;
    }
    if (E2->text().trimmed().isEmpty()) {
        reflist::showError(QStringLiteral("يجب ادخال اسم المجموعة"));
        E2->setFocus();
        return;
    }
    // A taken number leaves both boxes as typed, so only the number needs correcting.
    if (phonebook::addGroup(MF->context(), {catId, E2->text(), GenColor}) == phonebook::GroupAddResult::NumberTaken) {
        reflist::showError(QStringLiteral("توجد مجموعة سابقة بنفس الرقم"));
        E1->setFocus();
        return;
    }
    reflist::showDone(QStringLiteral("تم اضافة المجموعة بنجاح"));
    E1->clear();
    E2->clear();
    openGrid();
    // groupsChanged may be empty, and calling an empty std::function throws, hence the test.
    if (groupsChanged)
        groupsChanged();
}

void TAdd_Catagory::B2Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || E2->text().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب اختيار المجموعة من القائمة وادخال اسمها"), vui::MsgType::Information,
                        vui::mbOK);
        return;
    }
    const int catId = DBGrid1->value(row, QStringLiteral("CatID")).toInt();
    // When changeGroup returns false, the grid is read again but no success message appears and
    // groupsChanged does not run.
    if (!phonebook::changeGroup(MF->MyConnection1, {catId, E2->text(), GenColor})) {
        openGrid();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تمت عملية التعديل"));
    if (groupsChanged)
        groupsChanged();
}

void TAdd_Catagory::B3Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من إجراء عملية الحذف"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    const int catId = DBGrid1->value(row, QStringLiteral("CatID")).toInt();
    const phonebook::GroupDeleteResult result = phonebook::removeGroup(MF->MyConnection1, catId);
    if (result == phonebook::GroupDeleteResult::HasContacts) {
        reflist::showError(QStringLiteral("لا يمكن حذف مجموعة تحتوي على اسماء، يجب حذف اسمائها او نقلها اولاً"));
        return;
    }
    openGrid();
    // Any result but HasContacts refreshes the grid, yet the listener is told only when a group
    // was really deleted.
    if (result == phonebook::GroupDeleteResult::Deleted && groupsChanged)
        groupsChanged();
}

void TAdd_Catagory::B4Click() { Close(); }

void TAdd_Catagory::SpeedButton1Click()
{
    // A cancelled dialog keeps the colour chosen before.
    if (const std::optional<QColor> chosen = vui::chooseColor(this, vui::fromStoredColor(GenColor)))
        GenColor = vui::storedColor(*chosen);
}
