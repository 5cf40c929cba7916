/*
 * Lists the services of category 1 and adds new ones from an Arabic and an English name. B1Click
 * is the one path that writes: it calls services::add, then empties the boxes and reloads the
 * grid. Picking a row only copies its names into the boxes.
 */
#include "refdata/NewService.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/RefLists.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TNewService> NewService;

TNewService::TNewService(QWidget* parent)
    : RefListForm(parent, QStringLiteral("NewService"), QStringLiteral("اضافة خدمة"), "the services list")
{
    DBGrid1 = addGrid({QStringLiteral("الرمز"), QStringLiteral("الاسم"), QStringLiteral("Service Name")});

    QGridLayout* boxes = addBoxes();
    E2 = lineEdit("E2", 100);
    E3 = lineEdit("E3", 100);
    addLabelled(boxes, 0, QStringLiteral("اسم الخدمة"), E2);
    addLabelled(boxes, 1, QStringLiteral("Service Name"), E3);

    B1 = button("B1", QStringLiteral("حفظ"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    addButtonRow({B1, B3, B4});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    reflist::arabicBox(E2);
    reflist::enterMovesOn({E2, E3, B1});
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

TNewService::~TNewService() = default;

// The listed rows all have catag 1, so sn alone decides their order.
void TNewService::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("select Servcode, Servname, Servename from services where catag = 1"
                                       " order by catag desc, sn"));
}

void TNewService::B1Click()
{
    const QString nameAr = E2->text().trimmed();
    if (nameAr.isEmpty()) {
        reflist::showError(QStringLiteral("يجب ادخال اسم الخدمة"));
        E2->setFocus();
        return;
    }
    // The English name may stay empty; only the Arabic one is required.
    const QString nameEn = E3->text().trimmed();
    const std::optional<services::Added> added = services::add(MF->context(), nameAr, nameEn);
    // No value back means that no service was added; the boxes keep their texts.
    if (!added) {
        reflist::showError(QStringLiteral("يجب ان يكون رقم الخدمة اقل من 100"));
        return;
    }
    reflist::showDone(QStringLiteral("تم اضافة هذه الخدمة  بنجاح"));
    E2->clear();
    E3->clear();
    E2->setFocus();
    // The grid is read again so that the new service shows up in it.
    openGrid();
}

// The button does the same as a double click on the current row.
void TNewService::B3Click() { DBGrid1DblClick(); }

// Without a current row the boxes keep what they hold. The row's code is not remembered, so a save
// after this adds a service under a new code.
void TNewService::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    E2->setText(DBGrid1->value(row, QStringLiteral("Servname")).toString());
    E3->setText(DBGrid1->value(row, QStringLiteral("Servename")).toString());
}
