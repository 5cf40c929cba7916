/*
 * Keeps the list of account groups: a grid shows the active ones and two boxes take the names of a
 * new one. The constructor builds the widgets and ties the buttons to their handlers. Saving and
 * deleting go through accountgroups with the main form's context, then call openGrid so that the
 * grid shows the table as it now stands, and end with empty boxes and the focus on the Arabic
 * name, ready for the next entry.
 */
#include "refdata/Add_AccType.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "refdata/core/Cities.h"
#include "shell/MF.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_AccType> Add_AccType;

TAdd_AccType::TAdd_AccType(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_AccType"), QStringLiteral("اضافة مجموعة الحسابات"),
                  "the account-group form")
{
    DBGrid1 = addGrid();
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("acctypename"), QStringLiteral("اسم مجموعة الحساب"));
    model->setCaption(QStringLiteral("acctypename_en"), QStringLiteral("Account Group"));

    QGridLayout* boxes = addBoxes();
    edtName_Ar = lineEdit("edtName_Ar", 45);
    edtName_Ar->setPlaceholderText(QStringLiteral("اسم مجموعة الحساب"));
    edtName_En = lineEdit("edtName_En", 45);
    edtName_En->setPlaceholderText(QStringLiteral("Account Group here"));
    boxes->addWidget(edtName_Ar, 0, 0);
    boxes->addWidget(edtName_En, 0, 1);

    btnSave = button("btnSave", QStringLiteral("اضافة"));
    btnDelete = button("btnDelete", QStringLiteral("حذف"));
    btnClose = button("btnClose", QStringLiteral("خروج"));
    addButtonRow({btnSave, btnDelete, btnClose});

    std::tie(PopupMenu1, Close1) = addCloseMenu("Close1");

    reflist::arabicBox(edtName_Ar);
    reflist::englishBox(edtName_En);
    // Enter goes from the Arabic name to the English one and on to the save button.
    reflist::enterMovesOn({edtName_Ar, edtName_En, btnSave});

    vui::connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    vui::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

TAdd_AccType::~TAdd_AccType() = default;

void TAdd_AccType::FormShow()
{
    // The base class goes first, so that the focus set here is the one that stays.
    RefListForm::FormShow();
    edtName_Ar->setFocus();
}

void TAdd_AccType::openGrid()
{
    // acctypeid must stay first in the select, since the column is hidden by its position, 0.
    reloadGrid(DBGrid1, QStringLiteral("select acctypeid, acctypename, acctypename_en from acctypeindx"
                                       " where status = 1 order by acctypeid"));
    // The number is the row's key for the delete, not something to read.
    DBGrid1->setColumnHidden(0, true);
}

void TAdd_AccType::btnSaveClick()
{
    const QString nameAr = edtName_Ar->text().trimmed();
    const QString nameEn = edtName_En->text().trimmed();
    // Only the Arabic name is required. Trimming comes first, so a box of spaces counts as empty;
    // the English name may be saved empty.
    if (nameAr.isEmpty())
        return;
    accountgroups::add(MF->context(), nameAr, nameEn);
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل البيان بنجاح"));
    edtName_Ar->clear();
    edtName_En->clear();
    edtName_Ar->setFocus();
}

void TAdd_AccType::btnDeleteClick()
{
    const int row = DBGrid1->currentRow();
    // The row is tested before the question, so nobody is asked to confirm a delete with no row
    // chosen.
    if (row < 0 || !reflist::sureToDelete())
        return;
    const int id = DBGrid1->value(row, QStringLiteral("acctypeid")).toInt();
    // The audit row names the group taken off the list, whatever the boxes hold.
    const std::optional<accountgroups::AccountGroup> removed = accountgroups::remove(MF->context(), id);
    // Reloaded whether or not a group was removed; the message below appears only when one was.
    openGrid();
    if (removed)
        reflist::showDone(QStringLiteral("تم حذف البيان بنجاح"));
    edtName_Ar->clear();
    edtName_En->clear();
    edtName_Ar->setFocus();
}

void TAdd_AccType::btnCloseClick() { Close(); }
