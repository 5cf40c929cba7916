/*
 * Sets up the vendors' opening-balance window by handing the shared form its captions, object
 * names and party kind, then supplies what differs for vendors: the pick lists and the message for
 * each side.
 */
#include "ledger/OpenBalancevendors.h"

#include "platform/db/Db.h"
#include "shell/MF.h"

#include <QComboBox>

vui::FormRef<TOpenBalancevendors> OpenBalancevendors;

TOpenBalancevendors::TOpenBalancevendors(QWidget* parent)
    : OpenBalanceForm(openbal::Party::Vendor,
                      {QStringLiteral("رصيد افتتاحي مزودين"), QStringLiteral("OpenBalancevendors"),
                       QStringLiteral("رقم المزود"), QStringLiteral("edt1"), QStringLiteral("btnModifyMadeen"),
                       QStringLiteral("تسجيل / تعديل مدين"), QStringLiteral("btnModifyDaeen"),
                       QStringLiteral("تسجيل / تعديل دائن"), true, false},
                      parent)
{
    // The base form has already made the box and both buttons; these are second names for the same
    // widgets.
    edt1 = description;
    btnModifyMadeen = debitButton;
    btnModifyDaeen = creditButton;
}

void TOpenBalancevendors::fillParties()
{
    // One row adds one item to each of the three boxes, so the same index means the same vendor in
    // them.
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select Cast(code as signed) as code,  vendorname, glaccno from vendors Order By code"));
    q.open();
    for (; !q.eof(); q.next()) {
        EE1->addItem(q.field(0).asString());
        EE2->addItem(q.field(1).asString());
        EE3->addItem(q.field(2).asString());
    }
}

QString TOpenBalancevendors::doneMessage(ledger::Side side) const
{
    return side == ledger::Side::Debit ? QStringLiteral("تم ضبط الرصيد الافتتاحي لهذا المزود  بنجاح")
                                       : QStringLiteral("تم ضبط الرصيد الافتتاحي لهذا المزود بنجاح");
}
