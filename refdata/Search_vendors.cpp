/*
 * Searches the vendors by name or account number and passes the picked row on. Each search reloads
 * the grid, and an empty box lists all vendors. The row is offered to pickedByCaller first; only
 * when that returns false does PLACE decide the form and boxes, by way of targetOf and boxesFor. A
 * new code needs a case in both.
 */
#include "refdata/Search_vendors.h"

#include "platform/db/Db.h"
#include "platform/ui/Grid.h"
#include "shell/MF.h"

#include <QLineEdit>

#include <stdexcept>

vui::FormRef<TSearch_vendors> Search_vendors;

TSearch_vendors::TSearch_vendors(QWidget* parent)
    : PickListForm(QStringLiteral("بحث عن مزود"), {QStringLiteral("الاسم"), QStringLiteral("الرقم")}, parent)
{
    setObjectName(QStringLiteral("Search_vendors"));
    // Captions are set by column name here, so the names must match those selected in search,
    // while the column order does not matter.
    DBG->queryModel()->setCaption(QStringLiteral("code"), QStringLiteral("الرقم"));
    DBG->queryModel()->setCaption(QStringLiteral("vendorname"), QStringLiteral("الأسم"));
    DBG->queryModel()->setCaption(QStringLiteral("glaccno"), QStringLiteral("رقم الحساب"));
}

TSearch_vendors::~TSearch_vendors() = default;

void TSearch_vendors::search()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("Select Cast(code as Signed) as code, vendorname, glaccno From vendors"));
    const QString text = E1->text();
    if (!text.isEmpty()) {
        // "الرقم" searches the account number, which is what the vendor's
        // statements and services are kept by.
        q.add(itemIndex() == 1 ? QStringLiteral("where glaccno Like :X1") : QStringLiteral("where vendorname Like :X1"));
        q.bind(QStringLiteral("X1"), vdb::likeContaining(text));
    }
    // The order follows the cast value, so 9 comes before 10, with or without a search text.
    q.add(QStringLiteral("Order By code"));
    DBG->reload(q);
}

QString TSearch_vendors::targetOf(int place)
{
    switch (place) {
    case 1: return QStringLiteral("VendorStatement");
    case 2: return QStringLiteral("ModifyUnitedform");
    case 3: return QStringLiteral("UnitedNewAWS");
    default: return QString();
    }
}

QList<PickBox> TSearch_vendors::boxesFor(int place, const QString& code, const QString& name, const QString& account)
{
    switch (place) {
    case 1: return {{"CB11", code}, {"CB22", name}, {"CB33", account}};
    case 2: return {{"CB33", account}, {"CB22", name}, {"CB11", code}};
    case 3: return {{"CB1", code}, {"CB2", name}, {"cbbvendglaccno", account}};
    default: return {};
    }
}

void TSearch_vendors::DBGDblClick()
{
    auto value = [this](const char* column) { return DBG->currentValue(QLatin1String(column)).toString(); };
    if (DBG->currentRow() >= 0 && pickedByCaller(value("code"), value("vendorname"), value("glaccno")))
        return;
    const QString variable = targetOf(PLACE);
    // A code without a form, such as 0, and a grid without a current row both end here with
    // nothing delivered.
    if (variable.isEmpty() || DBG->currentRow() < 0)
        return;
    deliver(variable, boxesFor(PLACE, value("code"), value("vendorname"), value("glaccno")));
}

// Code 1 is the one targetOf maps to VendorStatement; under other codes this handler does nothing.
void TSearch_vendors::DBGKeyEnter()
{
    // The vendor statements pick with Enter as with a double-click.
    if (PLACE == 1)
        DBGDblClick();
}
