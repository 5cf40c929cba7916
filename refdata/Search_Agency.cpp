/*
 * Lists the customers that match the typed text and hands the picked row to whoever opened the
 * list. Each search builds its query anew from the text, the chosen radio button and the
 * operator's level. On a double click pickedByCaller gets the row first; if it returns false,
 * PLACE selects a form and its boxes through targetOf and boxesFor, whose switches must cover the
 * same codes.
 */
#include "refdata/Search_Agency.h"

#include "platform/db/Db.h"
#include "platform/ui/Grid.h"
#include "shell/MF.h"

#include <QLineEdit>

#include <stdexcept>

vui::FormRef<TSearch_Agency> Search_Agency;

TSearch_Agency::TSearch_Agency(QWidget* parent)
    : PickListForm(QStringLiteral("بحث عن جهة"),
                   {QStringLiteral("الاسم"), QStringLiteral("الرقم"), QStringLiteral("دليل الحسابات")}, parent)
{
    setObjectName(QStringLiteral("Search_Agency"));
    // These captions go by position and must follow the select list in search: ID, name, gl, tel1,
    // tel2, email.
    DBG->queryModel()->setCaptions({QStringLiteral("الرقم"), QStringLiteral("الأسم"), QStringLiteral("رقم الحساب"),
                                    QStringLiteral("هاتف1"), QStringLiteral("هاتف2"),
                                    QStringLiteral("بريد الكتروني")});
}

TSearch_Agency::~TSearch_Agency() = default;

void TSearch_Agency::search()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("Select cast(AgencyID as signed) as ID,  Agency as name, GenAccNo as gl,tel1, tel2, email"
                         "  From agencies"));
    const bool hideSpecial = MF->OperatorLevel < 2;
    const QString text = E1->text();
    if (text.isEmpty()) {
        if (hideSpecial)
            q.add(QStringLiteral(" where  isnotclient<>1"));
    } else {
        // The indexes follow the radio captions passed by the constructor: 1 is the number, 2 the
        // account, and the name is the default.
        switch (itemIndex()) {
        case 1: q.add(QStringLiteral("where agencyid Like :X1")); break;
        case 2: q.add(QStringLiteral("where genaccno Like :X1")); break;
        default: q.add(QStringLiteral("where Agency Like :X1")); break;
        }
        q.bind(QStringLiteral("X1"), vdb::likeContaining(text));
        if (hideSpecial)
            q.add(QStringLiteral(" and isnotclient<>1"));
    }
    DBG->reload(q);
}

// QLineEdit emits no textChanged when an already empty box is cleared, so that case has to call
// search itself.
void TSearch_Agency::radioChanged()
{
    // Emptying the box reloads the whole list.
    if (E1->text().isEmpty())
        search();
    else
        E1->clear();
    E1->setFocus();
}

QString TSearch_Agency::targetOf(int place)
{
    switch (place) {
    case 4: return QStringLiteral("Comp_Rep");
    case 5:
    case 9: return QStringLiteral("ModifyUnitedform");
    case 6: return QStringLiteral("UnitedNewAWS");
    case 7: return QStringLiteral("Money_Movement");
    case 8: return QStringLiteral("UnitedRep");
    default: return QString();
    }
}

QList<PickBox> TSearch_Agency::boxesFor(int place, const QString& number, const QString& name, const QString& account)
{
    using W = PickBox::Way;
    // A box name has no fixed meaning across forms: CB1 takes the name for code 4 but the number
    // for code 8. Codes 5 and 9 share a form yet fill different boxes.
    switch (place) {
    case 4: return {{"CB2", number}, {"CB1", name}};
    case 5: return {{"EE3", account, W::SelectEntry}};
    case 6: return {{"cbbclientglaccno", account}, {"EE2", name}, {"EE1", number}};
    case 7: return {{"Edit4", account}, {"Edit5", name}};
    case 8: return {{"CB1", number}, {"CB2", name}, {"CB3", account}};
    case 9: return {{"Edit5", number}, {"Edit6", name}, {"Edit7", account}};
    default: return {};
    }
}

void TSearch_Agency::DBGDblClick()
{
    auto value = [this](const char* column) { return DBG->currentValue(QLatin1String(column)).toString(); };
    if (DBG->currentRow() >= 0 && pickedByCaller(value("ID"), value("name"), value("gl")))
        return;
    const QString variable = targetOf(PLACE);
    if (variable.isEmpty() || DBG->currentRow() < 0)
        return;
    deliver(variable, boxesFor(PLACE, value("ID"), value("name"), value("gl")));
}

void TSearch_Agency::DBGKeyEnter()
{
    // The service modification leaves the list with Enter, without a pick.
    if (PLACE == 5 || PLACE == 9) {
        // With PLACE at 0 targetOf returns an empty name, so the old code cannot direct a later
        // pick.
        PLACE = 0;
        Close();
    }
}
