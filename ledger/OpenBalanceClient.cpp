/*
 * Sets up the shared opening-balance form for customers, with an account list and no question
 * before saving, and fills its three party lists from agencies.
 */
#include "ledger/OpenBalanceClient.h"

#include "platform/db/Db.h"
#include "shell/MF.h"

#include <QComboBox>

vui::FormRef<TOpenBalanceClient> OpenBalanceClient;

TOpenBalanceClient::TOpenBalanceClient(QWidget* parent)
    : OpenBalanceForm(openbal::Party::Customer,
                      {QStringLiteral("ارصدة افتتاحية عملاء"), QStringLiteral("OpenBalanceClient"),
                       QStringLiteral("رقم العميل"), QStringLiteral("edt1"), QStringLiteral("B1"),
                       QStringLiteral("تسجيل / تعديل مدين"), QStringLiteral("B2"), QStringLiteral("تسجيل / تعديل دائن"),
                       true, false},
                      parent)
{
    // These names point at widgets the base constructor has already made; they are second names,
    // not further widgets.
    edt1 = description;
    B1 = debitButton;
    B2 = creditButton;
}

void TOpenBalanceClient::fillParties()
{
    vdb::Query q(MF->MyConnection1);
    q.add(QStringLiteral("Select Cast(AgencyID as signed) as agencyid,  Agency, GenAccNo from agencies"));
    if (MF->OperatorLevel < 2)
        q.add(QStringLiteral(" where  isnotclient<>1"));
    q.add(QStringLiteral("Order By Cast(AgencyID as signed)"));
    q.open();
    for (; !q.eof(); q.next()) {
        // Each row adds one item to all three lists, even where a field is empty, because the base
        // form matches them by index.
        EE1->addItem(q.field(0).asString());
        EE2->addItem(q.field(1).asString());
        EE3->addItem(q.field(2).asString());
    }
}
