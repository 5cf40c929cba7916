/*
 * Tests the payment boxes, copies them into a voucher row and looks up a typed voucher number.
 * Each function works from the CashboxPayment it is handed; only the lookup reaches the database,
 * and it only reads.
 */
#include "invoicing/core/CashboxPayment.h"

#include "platform/db/Db.h"
#include "vouchers/core/VoucherPostings.h"

namespace invoicing {

std::optional<PaymentGap> paymentGap(const CashboxPayment& p)
{
    // Only the text is tested, not the parsed amount: "0" passes here.
    if (p.amountText.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد المبلغ المدفوع"), QStringLiteral("EE4")};
    if (p.paymentType == -1)
        return PaymentGap{QStringLiteral("يجب  تحديد طريقة الدفع"), {}};
    if (p.statement.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد البيــان"), QStringLiteral("EE5")};
    // Type 1 is the cheque; other types pass with number and bank blank.
    if (p.paymentType == 1 && p.chequeNo.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد رقم الصك"), QStringLiteral("EE9")};
    if (p.paymentType == 1 && p.bank.trimmed().isEmpty())
        return PaymentGap{QStringLiteral("يجب  تحديد اسم المصرف"), QStringLiteral("EE8")};
    return std::nullopt;
}

void fillVoucherRow(const CashboxPayment& p, core::VoucherRow& row)
{
    row.description = p.statement;
    row.ptype = p.paymentType;
    row.bank = p.bank;
    // A longer cheque number keeps only its first kChequeNoWidth characters.
    row.chequeno = p.chequeNo.left(vouchers::kChequeNoWidth);
    row.fracc = p.cashAccount.trimmed();
    // Trimmed as voucherNumberTaken trims them, so both use the same box and currency text.
    row.xcurr = row.toxcurr = p.currency.trimmed();
    row.xrate = p.rate;
}

bool voucherNumberTaken(const core::Context& ctx, VoucherTable table, const QString& proposed,
                        const CashboxPayment& p)
{
    bool ok = false;
    const qint64 no = proposed.trimmed().toLongLong(&ok);
    // Blank, non-numeric or overflowing text counts as not taken, without a query; "0012" is
    // looked up as 12.
    if (!ok)
        return false;
    vdb::Query q(ctx.company());
    q.setSql(table == VoucherTable::Receipt
                 ? QStringLiteral("SELECT 1 FROM receipt WHERE receiptNo = :no AND officeid = :office AND xcurr = :cur "
                                  "AND fracc = :box LIMIT 1")
                 : QStringLiteral("SELECT 1 FROM paidout WHERE returnno = :no AND officeid = :office AND xcurr = :cur "
                                  "AND fracc = :box LIMIT 1"));
    q.bind(QStringLiteral("no"), no).bind(QStringLiteral("office"), ctx.officeId);
    q.bind(QStringLiteral("cur"), p.currency.trimmed()).bind(QStringLiteral("box"), p.cashAccount.trimmed());
    q.open();
    return !q.isEmpty();
}

} // namespace invoicing
