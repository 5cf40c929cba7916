/*
 * Adds and removes cities. Additions come from the two boxes, removals from the grid's current
 * row, and both go through the cities functions with the context of MF before the grid is read
 * again. The code is handled as text throughout, so letters and leading zeros are kept.
 */
#include "refdata/Add_cities.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "refdata/core/Cities.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_cities> Add_cities;

TAdd_cities::TAdd_cities(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_cities"), QStringLiteral("اضافة مدينة"), "the city form")
{
    DBGrid1 = addGrid({QStringLiteral("الرمز"), QStringLiteral("اسم المدينة")});

    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 3);
    E2 = lineEdit("E2", 45);
    addLabelled(boxes, 0, QStringLiteral("رمز المدينة"), E1);
    addLabelled(boxes, 1, QStringLiteral("اسم المدينة"), E2);

    B1 = button("B1", QStringLiteral("اضافة"));
    B2 = button("B2", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    addButtonRow({B1, B2, B3});

    std::tie(PopupMenu1, Close1) = addCloseMenu("Close1");

    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::enterMovesOn({E1, E2, B1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TAdd_cities::~TAdd_cities() = default;

void TAdd_cities::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("select code, name from cities order by code"));
}

void TAdd_cities::B1Click()
{
    // Trimming comes before the empty test, so a box of spaces counts as empty. A code of "01" is
    // passed on as "01", not as 1.
    const cities::City city{E1->text().trimmed(), E2->text().trimmed()};
    if (city.code.isEmpty() || city.name.isEmpty())
        return;
    // The audit row goes into the same transaction as the city.
    const cities::AddResult result = cities::addCity(MF->context(), city);
    // A taken code keeps both boxes filled and returns the cursor to the code.
    if (result == cities::AddResult::CodeTaken) {
        reflist::showError(QStringLiteral("توجد مدينة بنفس الرقم"));
        E1->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل المدينة بنجاح"));
    E1->clear();
    E2->clear();
    E1->setFocus();
}

void TAdd_cities::B2Click()
{
    const int row = DBGrid1->currentRow();
    // The row is tested first, and || stops there, so nobody is asked to confirm when no row is
    // current.
    if (row < 0 || !reflist::sureToDelete())
        return;
    // The city of the row, not whatever the boxes hold.
    const QString code = DBGrid1->value(row, QStringLiteral("code")).toString();
    const std::optional<cities::City> removed = cities::deleteCity(MF->context(), code);
    // Runs even when deleteCity returned nothing, so the list shows the table as it now is; the
    // success message needs a deleted city.
    openGrid();
    if (removed)
        reflist::showDone(QStringLiteral("تم حذف البيان بنجاح"));
}

void TAdd_cities::B3Click()
{
    E1->clear();
    Close();
}
