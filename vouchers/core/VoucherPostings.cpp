/*
 * Works out what a voucher posts in its box, account and local currencies, and holds the checks
 * its amounts and texts must pass before a save. currencyCase turns the form's amounts and rates
 * into a CurrencyCase, whose `in` then gives each journal line its amount and rate. amountRefusal
 * takes that same result, so the case has to be worked out first. Rates are divided in whole
 * millionths, with no floating point.
 */
#include "vouchers/core/VoucherPostings.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/ColumnTexts.h"

namespace vouchers {

using money::Amount;
using money::Rate;

bool sameCurrency(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

Rate storedVoucherRate(const QString& boxCurrency, const QString& accountCurrency, const Rate& stored)
{
    return sameCurrency(boxCurrency, accountCurrency) ? Rate::one() : stored;
}

namespace {

// num ÷ den as a rate (num already in millionths), rounded half away from
// zero. `den` is not zero.
Rate quotient(__int128 num, __int128 den)
{
    // Division truncates toward zero and the remainder takes the sign of `num`, which is why its
    // size is compared below.
    __int128 q = num / den;
    const __int128 r = num % den;
    // Half or more moves one step away from zero: -5 ÷ 2 gives q = -2 and r = -1, then -3. The
    // direction comes from the operands because q may be 0 and carry no sign, as in -1 ÷ 2.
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
    // The extra million keeps the result in millionths, and 128 bits keep the product from
    // overflowing. With B to L at 4.5 and B to A at 0.9: 4500000 × 1000000 ÷ 900000 = 5000000, a
    // rate of 5.
    return quotient(__int128(boxToLocal.micros()) * 1000000, boxToAccount.micros());
}

} // namespace

std::optional<CurrencyCase> currencyCase(const QString& boxCurr, const QString& accountCurr, const QString& local,
                                         const Amount& amount, const Rate& rate, const Amount& equivalent,
                                         const Rate& boxToLocal, int places)
{
    // These two answers alone choose the case; whether box and account share a foreign currency
    // makes no difference, and such a voucher is case 4.
    const bool boxLocal = sameCurrency(boxCurr, local), accountLocal = sameCurrency(accountCurr, local);
    CurrencyCase c;
    // Each amount keeps the places of its own currency: only an amount in
    // the local currency takes the company's.
    c.boxAmount = boxLocal ? amount.rounded(places) : amount;
    c.accountAmount = accountLocal ? equivalent.rounded(places) : equivalent;
    if (boxLocal) {
        c.number = accountLocal ? 1 : 2;
        c.localValue = c.boxAmount;
        // In case 2 a form rate of 0.2 from L to A becomes 5 from A to L. A zero rate stays zero
        // instead of being inverted.
        c.boxRate = Rate::one();
        // The form's rate runs from L to A: the line in A takes its inverse.
        c.accountRate = accountLocal ? Rate::one() : rate.isZero() ? Rate() : rate.reciprocal();
    } else if (accountLocal) {
        c.number = 3;
        // The account is in L here, so the equivalent is already the local value and the form's
        // rate from B to A is the rate from B to L.
        c.localValue = c.accountAmount;
        c.boxRate = rate;
        c.accountRate = Rate::one();
    } else {
        c.number = 4;
        // Without a rate to L the amount would post as zero, so the caller gets no case at all.
        if (boxToLocal.isZero())
            return std::nullopt;
        // The value comes from the box amount, not the equivalent, and is cut to the company's
        // places only after multiplying: 100 at 4.5 gives 450.
        c.localValue = amount.times(boxToLocal, money::kMaxPlaces).rounded(places);
        c.boxRate = boxToLocal;
        c.accountRate = through(boxToLocal, rate);
    }
    return c;
}

CurrencyCase::Line CurrencyCase::in(const QString& currency, const QString& box) const
{
    // The box is tested first, so it wins when both currencies are the same. Any other currency
    // gets the account's pair unchecked, so callers pass only B or A.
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
    // Reached by Other through the break, and by a value outside the enum.
    return QStringLiteral("حسابات اخرى");
}

QString savedMessage() { return QStringLiteral("تمت عملية تسجيل الإيصال المالي"); }

namespace {

// Whether an amount fits the amount columns (DECIMAL(18,4)): at most 14
// whole digits.
bool fitsColumn(const Amount& a)
{
    // The limit is 10^14 and is itself refused: 99999999999999.9999 still fits. The sign is left
    // aside.
    static const Amount limit = Amount::fromInt(100000000000000LL);
    return a.abs() < limit;
}

QString tooLarge(const char* box)
{
    return QStringLiteral("المبلغ في خانة %1 أكبر مما يمكن حفظه").arg(QString::fromUtf8(box));
}

} // namespace

std::optional<AmountRefusal> amountRefusal(const QString& boxCurrency, const QString& accountCurrency,
                                           const Amount& amount, const Rate& rate, const Amount& equivalent,
                                           const CurrencyCase& values, const QString& noAmount)
{
    const QString amountBox = QStringLiteral("EE4"), rateBox = QStringLiteral("Edit8"),
                  equivalentBox = QStringLiteral("Edit9");
    // Size is tested before sign, so a huge negative amount is reported as too large, not as
    // missing.
    if (!fitsColumn(amount))
        return AmountRefusal{tooLarge("المبلغ"), amountBox};
    if (amount.sign() <= 0)
        return AmountRefusal{noAmount, amountBox};
    // The local value is checked too, since an amount that fits can outgrow the column once
    // multiplied: 50000000000000 at 3 does.
    if (!fitsColumn(equivalent) || !fitsColumn(values.localValue))
        return AmountRefusal{tooLarge("مايعادل"), equivalentBox};
    if (equivalent.sign() <= 0)
        return AmountRefusal{noAmount, equivalentBox};
    // Compared exactly, with no tolerance for rounding. The focus goes to the rate even when only
    // the equivalent differs.
    if (sameCurrency(boxCurrency, accountCurrency) && (rate != Rate::one() || equivalent != amount))
        return AmountRefusal{
            QStringLiteral("عملة الخزينة وعملة الحساب واحدة: سعر الصرف يجب ان يساوي 1 والمبلغ المعادل يساوي المبلغ"),
            rateBox};
    return std::nullopt;
}

// An empty part still adds its blank, so "A", "" and "B" join with two blanks between. The cut
// counts UTF-16 units.
QString joinedText(const QStringList& parts, int width) { return parts.join(QLatin1Char(' ')).left(width); }

std::optional<core::Outcome<>> textsTooLong(const core::Context& ctx, const QString& table, PartyKind kind,
                                            const VoucherTexts& texts, const QStringList& statementAlso,
                                            const QStringList& personAlso)
{
    // Each text is listed with every column it goes to. The customer ledger's joined texts are
    // absent because joinedText already cuts them to width.
    QStringList statement{table + QStringLiteral(".description"), QStringLiteral("details.description")};
    QStringList person{table + QStringLiteral(".name"), QStringLiteral("details.moredesc")};
    if (kind == PartyKind::Customer) {
        statement << QStringLiteral("invmovement.Remarks");
        person << QStringLiteral("invmovement.paxname");
    } else if (kind == PartyKind::Vendor) {
        // The vendor's row takes the statement but not the person, so `person` gains no column
        // here.
        statement << QStringLiteral("vendorstatment.Description");
    }
    return core::textTooLong(ctx, {{texts.statement, QStringLiteral("البيان"), QStringLiteral("EE5"),
                                    statement + statementAlso},
                                   {texts.person, QStringLiteral("اسم الشخص"), QStringLiteral("Edit5"),
                                    person + personAlso},
                                   {texts.bank, QStringLiteral("اسم المصرف"), QStringLiteral("EE8"),
                                    {table + QStringLiteral(".bank")}},
                                   {texts.cheque, QStringLiteral("رقم الصك"), QStringLiteral("EE9"),
                                    {table + QStringLiteral(".chequeno")}},
                                   {texts.clientBank, QStringLiteral("رقم حساب العميل"), QStringLiteral("Edit3"),
                                    {table + QStringLiteral(".clientbankaccno")}}});
}

// Multiplying by a million before dividing leaves the rate in millionths: 3 into 2 gives 0.666667,
// and 200 into 50 gives 0.25.
Rate rateOf(const Amount& amount, const Amount& equivalent)
{
    // Exact: both amounts are in the same units.
    return quotient(__int128(equivalent.units()) * 1000000, amount.units());
}

} // namespace vouchers
