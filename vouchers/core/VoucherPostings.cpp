#include "vouchers/core/VoucherPostings.h"

#include "platform/db/Db.h"

namespace vouchers {

using money::Amount;
using money::Rate;

bool sameCurrency(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

namespace {

// num ÷ den as a rate (num already in millionths), rounded half away from
// zero. `den` is not zero.
Rate quotient(__int128 num, __int128 den)
{
    __int128 q = num / den;
    const __int128 r = num % den;
    if (2 * (r < 0 ? -r : r) >= (den < 0 ? -den : den))
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return Rate::fromMicros(qint64(q));
}

// The rate from A to L through B: (B to L) ÷ (B to A); zero without a rate
// from B to A.
Rate through(const Rate& boxToLocal, const Rate& boxToAccount)
{
    if (boxToAccount.isZero())
        return Rate();
    return quotient(__int128(boxToLocal.micros()) * 1000000, boxToAccount.micros());
}

} // namespace

std::optional<CurrencyCase> currencyCase(const QString& boxCurr, const QString& accountCurr, const QString& local,
                                         const Amount& amount, const Rate& rate, const Amount& equivalent,
                                         const Rate& boxToLocal, int places)
{
    const bool boxLocal = sameCurrency(boxCurr, local), accountLocal = sameCurrency(accountCurr, local);
    CurrencyCase c;
    c.boxAmount = amount.rounded(places);
    c.accountAmount = equivalent.rounded(places);
    if (boxLocal) {
        c.number = accountLocal ? 1 : 2;
        c.localValue = c.boxAmount;
        c.boxRate = Rate::one();
        // The form's rate runs from L to A: the line in A takes its inverse.
        c.accountRate = accountLocal ? Rate::one() : rate.isZero() ? Rate() : rate.reciprocal();
    } else if (accountLocal) {
        c.number = 3;
        c.localValue = c.accountAmount;
        c.boxRate = rate;
        c.accountRate = Rate::one();
    } else {
        c.number = 4;
        if (boxToLocal.isZero())
            return std::nullopt;
        c.localValue = amount.times(boxToLocal, money::kMaxPlaces).rounded(places);
        c.boxRate = boxToLocal;
        c.accountRate = through(boxToLocal, rate);
    }
    return c;
}

CurrencyCase::Line CurrencyCase::in(const QString& currency, const QString& box) const
{
    if (sameCurrency(currency, box))
        return {boxAmount, boxRate};
    return {accountAmount, accountRate};
}

QString kindWord(PartyKind kind)
{
    switch (kind) {
    case PartyKind::Customer:
        return QStringLiteral("عميل");
    case PartyKind::Vendor:
        return QStringLiteral("مزود");
    case PartyKind::Other:
        break;
    }
    return QStringLiteral("حسابات اخرى");
}

QString savedMessage() { return QStringLiteral("تمت عملية تسجيل الإيصال المالي"); }

qint64 operationSerial(const core::Context& ctx, int kind)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("CALL spGetGenUSN(:p1, @pusn)"));
    q.bind(QStringLiteral("p1"), kind);
    q.open();
    const qint64 n = q.field(QStringLiteral("@pusn")).asInt64();
    q.close();
    return n;
}

Rate rateOf(const Amount& amount, const Amount& equivalent)
{
    // Exact: both amounts are in the same units.
    return quotient(__int128(equivalent.units()) * 1000000, amount.units());
}

} // namespace vouchers
