// A payment voucher that hands money to Salem's custody (an account under
// the petty-cash heading) out of a box of one currency, paid in cash: the
// voucher the custody tests save, with its number, date, box, custody
// account, amount and statement.
#pragma once

#include "shell/core/Money.h"
#include "vouchers/core/PaidoutSave.h"

#include <QDate>
#include <QString>

namespace vtest {

inline vouchers::NewPayment custodyPayment(const QString& number, const QDate& date, const QString& box,
                                           const QString& custody, const char* amount, const QString& statement)
{
    vouchers::NewPayment n;
    n.kind = vouchers::PartyKind::Other;
    n.proposedNo = number;
    n.date = date;
    n.cashAccount = box;
    n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
    n.partyCode = n.partyAccount = custody;
    n.partyName = QStringLiteral("عهدة سالم");
    n.payee = QStringLiteral("سالم");
    n.amountText = QString::fromLatin1(amount);
    n.amount = n.equivalent = *money::Amount::parse(n.amountText, money::kMaxPlaces);
    n.rate = money::Rate::one();
    n.paymentType = 0;
    n.statement = statement;
    return n;
}

} // namespace vtest
