#include "invoicing/core/CashboxPayment.h"

namespace invoicing {

std::optional<PaymentGap> paymentGap(const CashboxPayment& p)
{
    if (p.amountText.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد المبلغ المدفوع"), QStringLiteral("EE4")};
    if (p.paymentType == -1)
        return PaymentGap{QStringLiteral("يجب  تحديد طريقة الدفع"), {}};
    if (p.statement.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد البيــان"), QStringLiteral("EE5")};
    if (p.paymentType == 1 && p.chequeNo.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد رقم الصك"), QStringLiteral("EE9")};
    if (p.paymentType == 1 && p.bank.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد اسم المصرف"), QStringLiteral("EE8")};
    return std::nullopt;
}

} // namespace invoicing
