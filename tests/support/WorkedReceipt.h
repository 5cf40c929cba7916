// The receipt that the tests of the saved receipt's forms share: customer 12
// (شركة النخيل, account 113011001) pays 100 LYD in cash into the main box
// 111011001 on `date`, proposed as number 16, as "دفعة على الحساب" with
// سالم as the payer. A test changes what it needs of it.
#pragma once

#include "vouchers/core/ReceiptSave.h"

#include <QDate>

namespace vtest {

inline vouchers::NewReceipt workedReceipt(const QDate& date)
{
    vouchers::NewReceipt n;
    n.kind = vouchers::PartyKind::Customer;
    n.proposedNo = QStringLiteral("000016");
    n.date = n.dueDate = date;
    n.cashAccount = QStringLiteral("111011001");
    n.cashAccountName = QStringLiteral("الخزينة الرئيسية");
    n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
    n.partyCode = QStringLiteral("12");
    n.partyName = QStringLiteral("شركة النخيل");
    n.partyAccount = QStringLiteral("113011001");
    n.payer = QStringLiteral("سالم");
    n.amountText = QStringLiteral("100");
    n.amount = n.equivalent = money::Amount::fromInt(100, 3);
    n.rate = money::Rate::one();
    n.paymentType = 0;
    n.paymentName = QStringLiteral("نقدا");
    n.statement = QStringLiteral("دفعة على الحساب");
    return n;
}

} // namespace vtest
