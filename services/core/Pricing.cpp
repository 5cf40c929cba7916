/*
 * Turns the box texts of a sold service into exact amounts and rates, works out from them what
 * vendor and customer owe, and reads default commissions from the company database. Texts pass
 * through readBoxes into a PricingInput, which price() maps to a Pricing without touching the
 * database or keeping state between calls. readBoxes fills only amounts, rates and modes, so the
 * caller sets status, currencies, places and the form flag itself before pricing. The commission
 * lookups stand apart: proposeCommissions asks for a carrier rate first, then falls back on the
 * vendor's and customer's rates, and nothing here feeds its proposal into price().
 */
#include "services/core/Pricing.h"

#include "platform/db/Db.h"

#include <QHash>

#include <algorithm>

namespace services {

using money::Amount;
using money::Rate;

namespace {

constexpr int kExact = money::kMaxPlaces;

// Passes the unit count on as it stands, with no conversion for the places of `a`, so it relies on
// units() counting in the same step whatever those places are.
Amount exact(const Amount& a) { return Amount::fromUnits(a.units(), kExact); }
Amount zeroAt(int places) { return Amount::fromInt(0, places); }

// The amount of a "="/"%" box: a percentage is of the base fare alone.
Amount amountOf(const Entered& e, const Amount& baseFare)
{
    // The percentage's units are ten-thousandths, hence the divisor of 100 x 10000: 5% is 50000
    // units, and a fare of 200 x 50000 / 1000000 gives 10. The divisor must change if kMaxPlaces
    // ever stops being 4.
    if (e.mode == Mode::Percent)
        return exact(baseFare).scaled(exact(e.value).units(), 100LL * 10000);
    return exact(e.value);
}

// Case and outer blanks do not make two currencies, and two empty codes count as the same one. An
// empty code against a filled one counts as different, which lets price() apply the sale-currency
// extra and discount.
bool sameCurrency(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

Mode modeOfCaption(const QString& caption)
{
    return caption.trimmed() == QLatin1String("%") ? Mode::Percent : Mode::Fixed;
}

QString captionOf(Mode mode) { return mode == Mode::Percent ? QStringLiteral("%") : QStringLiteral("="); }

bool isServiceStatus(const QString& status)
{
    // The match is exact: "nw", " NW" and the empty status are not accepted, although price()
    // handles an empty status as a sale.
    return status == kSale || status == kExchange || status == kVoid || status == kRefund || status == kModification;
}

bool amountTooLarge(const QString& text)
{
    // Counts the digits before the point only, past the leading zeros; signs and commas are
    // stepped over. "0,012,345.678" counts 5. isDigit() also accepts Arabic-Indic digits, so the
    // text can be measured before latinDigits has converted it.
    int digits = 0;
    bool leading = true;
    for (const QChar c : text.trimmed()) {
        if (c == u'.')
            break;
        if (c == u'0' && leading)
            continue;
        if (c.isDigit()) {
            leading = false;
            ++digits;
        }
    }
    return digits >= 14;
}

namespace {

// The Arabic-Indic digits of `text` as the digits 0-9; nothing else changes.
QString latinDigits(const QString& text)
{
    // Works on a copy, so the caller's text stays as typed for a refusal message. Each digit keeps
    // its distance from its block's zero: U+0663 is 3 past U+0660 and becomes '3'.
    QString t = text;
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        // Arabic-Indic (٠..٩) and Eastern Arabic-Indic (۰..۹) digits, as an
        // Arabic keyboard or a pasted text gives them.
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return t;
}

} // namespace

std::optional<Amount> readAmount(const QString& text, int places)
{
    // Size is tested before parsing, and badAmountMessage repeats the same test first, so the
    // reason shown matches the reason for the refusal. Keep the two in step.
    if (amountTooLarge(text))
        return std::nullopt;
    money::ParseOptions o;
    o.emptyIsZero = true;
    o.allowGrouping = true;
    return Amount::parse(latinDigits(text).trimmed(), places, o);
}

QString badAmountMessage(const QString& caption, const QString& text)
{
    if (amountTooLarge(text))
        return QStringLiteral("المبلغ في خانة \"%1\" اكبر من المسموح به").arg(caption.trimmed());
    // Both values go in through one arg() call, which replaces the markers in a single pass. With
    // two chained calls, a typed text containing "%2" would itself be filled with the caption.
    return QStringLiteral("'%1' قيمة غير صحيحة في خانة \"%2\"").arg(text, caption.trimmed());
}

QString amountBoxText(Mode mode, const QString& entry, const QString& computed, EmptyEntry empty)
{
    if (mode != Mode::Fixed)
        return computed;
    // The condition reads as (blank and Computed) ? computed : entry. Trimming serves only the
    // test; an entry that is shown keeps its blanks.
    return entry.trimmed().isEmpty() && empty == EmptyEntry::Computed ? computed : entry;
}

QString boxCaption(const QString& box)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("CE1"), QStringLiteral("اساسي مزود")},
        {QStringLiteral("AdvEdit1"), QStringLiteral("اجمالي المعاملة")},
        {QStringLiteral("CE14"), QStringLiteral("ضرائب مزود")},
        {QStringLiteral("CE2"), QStringLiteral("عمولة للمزود")},
        {QStringLiteral("CE13"), QStringLiteral("تخفيض من المزود")},
        {QStringLiteral("AMZ"), QStringLiteral("م. ثابت للمزود")},
        {QStringLiteral("CE4"), QStringLiteral("م. اضافي على العميل")},
        {QStringLiteral("CE5"), QStringLiteral("تخفيض للعميل")},
        {QStringLiteral("CE15"), QStringLiteral("اضافي على العميل")},
        {QStringLiteral("CE16"), QStringLiteral("تخفيض للعميل بعملة البيع")},
        {QStringLiteral("Edit4"), QStringLiteral("سعر التحويل")},
        {QStringLiteral("Prate"), QStringLiteral("سعر صرف عملة الشراء")},
        {QStringLiteral("Srate"), QStringLiteral("سعر صرف عملة البيع")},
        {QStringLiteral("EE4"), QStringLiteral("سقف المديونية")},
        {QStringLiteral("xe1"), QStringLiteral("WV")}, {QStringLiteral("xe2"), QStringLiteral("YR")},
        {QStringLiteral("xe3"), QStringLiteral("YQ")}, {QStringLiteral("xe4"), QStringLiteral("XT")},
        {QStringLiteral("xe5"), QStringLiteral("LY")}, {QStringLiteral("xe7"), QStringLiteral("CP")},
        {QStringLiteral("xe77"), QStringLiteral("PE")},
    };
    // The name doubles as the default, so an unlisted box such as "xe6" comes back as "xe6" and a
    // message still names something.
    return captions.value(box, box);
}

QString plainNumber(const Amount& a)
{
    QString t = a.rounded(money::kMaxPlaces).toString();
    // Zeros are cut only behind a point; without this test "100" would shrink to "1". "2.5000"
    // becomes "2.5", and "7.0000" becomes "7." and then "7".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A negative zero can only be recognised once its decimals are gone: "-0.0000" has become "-0"
    // by now.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

std::optional<Rate> readRate(const QString& text)
{
    const QString t = latinDigits(text).trimmed();
    // An empty rate is a value and not a failure, so readBoxes writes this zero over whatever the
    // input held, including the rate of one that saleRate starts with.
    if (t.isEmpty())
        return Rate();
    money::ParseOptions o;
    o.allowGrouping = true;
    return Rate::parse(t, o);
}

QString readBoxes(const BoxTexts& b, PricingInput& in)
{
    // Each row binds a text to the field it fills, so a new box needs only a new row. Row order
    // matters: it decides which bad box is reported, and the amounts come before the rates.
    const struct {
        const QString& text;
        Amount& target;
        const char* box;
    } amounts[] = {
        {b.baseFare, in.baseFare, "CE1"},
        {b.taxes, in.taxes, "CE14"},
        {b.vendorCommission, in.vendorCommission.value, "CE2"},
        {b.vendorDiscount, in.vendorDiscount.value, "CE13"},
        {b.vendorFixed, in.vendorFixed, "AMZ"},
        {b.customerExtra, in.customerExtra.value, "CE4"},
        {b.customerDiscount, in.customerDiscount.value, "CE5"},
        {b.saleExtra, in.saleExtra, "CE15"},
        {b.saleDiscount, in.saleDiscount, "CE16"},
    };
    // Reading goes on after a bad box, and only the first name is kept. With a non-empty result
    // the input is therefore partly updated: good boxes are new, bad ones hold their earlier
    // values. Callers must look at the result before pricing.
    QString bad;
    for (const auto& a : amounts) {
        const std::optional<Amount> v = readAmount(a.text, kExact);
        if (v)
            a.target = *v;
        else if (bad.isEmpty())
            bad = QLatin1String(a.box);
    }
    const struct {
        const QString& text;
        Rate& target;
        const char* box;
    } rates[] = {
        {b.saleRate, in.saleRate, "Edit4"},
        {b.purchaseRate, in.purchaseRate, "Prate"},
        {b.saleLocalRate, in.saleLocalRate, "Srate"},
    };
    for (const auto& r : rates) {
        const std::optional<Rate> v = readRate(r.text);
        if (v)
            r.target = *v;
        else if (bad.isEmpty())
            bad = QLatin1String(r.box);
    }
    // The modes are set even when a box was refused, because a caption has no failing case.
    in.vendorCommission.mode = modeOfCaption(b.vendorCommissionMode);
    in.vendorDiscount.mode = modeOfCaption(b.vendorDiscountMode);
    in.customerExtra.mode = modeOfCaption(b.customerExtraMode);
    in.customerDiscount.mode = modeOfCaption(b.customerDiscountMode);
    return bad;
}

namespace {

// An amount times a rate as a box shows it: at four places first, as every
// amount is kept, then at the company's. Rounding the product once to the
// company's places loses the carry of the fourth decimal (605 x 0.208333 is
// 126.041465: 126.0415 kept, 126.042 shown, not 126.041).
Amount shownProduct(const Amount& amount, const money::Rate& rate, int places)
{
    return amount.times(rate, money::kMaxPlaces).rounded(places);
}

} // namespace

Pricing price(const PricingInput& in)
{
    Pricing p;
    // Places outside 0 to kMaxPlaces are pulled to the nearer end, and the clamped figure is what
    // the result reports and what the roundings below use.
    p.places = std::clamp(in.places, 0, money::kMaxPlaces);
    const int places = p.places;
    p.saleRate = in.saleRate;
    p.purchaseRate = in.purchaseRate;
    p.saleLocalRate = in.saleLocalRate;

    const Amount zero = zeroAt(places);
    // A refund's fare and taxes are taken by their size: typed negative, as
    // the money going back, they are the same refund, and a sign mixed
    // between them would take the taxes off the fare.
    const Amount base = exact(in.isRefund() ? in.baseFare.abs() : in.baseFare);
    const Amount taxes = exact(in.isRefund() ? in.taxes.abs() : in.taxes);
    const Amount fixed = exact(in.vendorFixed);
    // A percentage uses the fare after its sign was dropped, so 5% of a refund typed as -100 is 5,
    // not -5. The fixed amount and the four entries themselves keep the sign they were typed with.
    p.vendorCommission = amountOf(in.vendorCommission, base);
    p.vendorDiscount = amountOf(in.vendorDiscount, base);
    p.customerExtra = amountOf(in.customerExtra, base);
    p.customerDiscount = amountOf(in.customerDiscount, base);
    // The rounded copies are for the boxes and the local amounts; the sums below use the exact
    // values. At two places, 5% of 10.10 shows 0.51 but enters the sums as 0.5050.
    p.vendorCommissionBox = p.vendorCommission.rounded(places);
    p.vendorDiscountBox = p.vendorDiscount.rounded(places);
    p.customerExtraBox = p.customerExtra.rounded(places);
    p.customerDiscountBox = p.customerDiscount.rounded(places);

    // Due to the vendor, the same for every status.
    const Amount vendorDue = base + taxes + p.vendorCommission - p.vendorDiscount + fixed;
    // Due from the customer. The vendor's discount and the fixed amount
    // cancel out of a sale; a refund gives the customer's discount back and
    // keeps the agency's extra.
    Amount customerDue;
    // Fare 100, taxes 20, vendor discount 5, fixed 2, customer extra 10 and customer discount 3
    // make vendorDue 117. A sale then gives 117 + 10 - 3 + 5 - 2 = 127. A refund gives 117 - 10 +
    // 3 - 2 = 108, or 112 on the modify form, where the fixed amount is added.
    if (in.isRefund())
        customerDue = vendorDue - p.customerExtra + p.customerDiscount + (in.modifyForm ? fixed : -fixed);
    else
        customerDue = vendorDue + p.customerExtra - p.customerDiscount + p.vendorDiscount - fixed;
    p.vendorDue = vendorDue.rounded(places);
    p.customerDue = customerDue.rounded(places);

    // The sale-currency extra and discount exist only when the customer is
    // billed in another currency than the vendor's.
    const bool twoCurrencies = !sameCurrency(in.purchaseCurrency, in.saleCurrency);
    p.saleExtra = twoCurrencies ? in.saleExtra.rounded(places) : zero;
    p.saleDiscount = twoCurrencies ? in.saleDiscount.rounded(places) : zero;

    // The product at four places, then at the company's (shownProduct),
    // then the sale-currency amounts, which are already at its decimals.
    const Amount converted = shownProduct(customerDue, in.saleRate, places);
    // The conversion starts from the unrounded customerDue, not from the figure in the box: at two
    // places and a rate of 100, 10.0050 converts to 1000.50, while the shown 10.01 would give
    // 1001.00. A refund swaps the signs of extra and discount, as it does in customerDue.
    p.netDue = in.isRefund() ? converted - p.saleExtra + p.saleDiscount : converted + p.saleExtra - p.saleDiscount;

    // Local amounts from what the boxes show, so that a ledger row's local
    // and own-currency columns agree with its rate.
    p.vendorDueLocal = shownProduct(p.vendorDue, in.purchaseRate, places);
    p.saleExtraLocal = shownProduct(p.saleExtra, in.saleLocalRate, places);
    p.saleDiscountLocal = shownProduct(p.saleDiscount, in.saleLocalRate, places);
    // These two are purchase-currency amounts and so take purchaseRate, unlike the sale extra and
    // discount above, which take saleLocalRate.
    p.customerExtraLocal = shownProduct(p.customerExtraBox, in.purchaseRate, places);
    p.customerDiscountLocal = shownProduct(p.customerDiscountBox, in.purchaseRate, places);
    p.netDueLocal = shownProduct(p.netDue, in.saleLocalRate, places);
    return p;
}

Amount taxTotal(const Taxes& t, const QString& status, int places, bool modifyForm)
{
    // With five taxes adding up to 100, cp 10 and penalty 5, a sale totals 115, a refund 95 and a
    // refund on the modify form 85. The absolute values there make taxes stored as negatives give
    // the same 85.
    const bool refund = status == kRefund;
    Amount total;
    if (refund && modifyForm)
        total = t.wv.abs() + t.yr.abs() + t.yq.abs() + t.xt.abs() + t.ly.abs() - t.cp - t.penalty;
    else if (refund)
        total = t.wv + t.yr + t.yq + t.xt + t.ly - t.cp + t.penalty;
    else
        total = t.wv + t.yr + t.yq + t.xt + t.ly + t.cp + t.penalty;
    return total.rounded(places);
}

std::optional<Amount> taxesFromTotal(const QString& status, const Amount& total, const Amount& baseFare,
                                     const Amount& taxes)
{
    // Taxes already entered win over the typed total, so a later change of the total does not move
    // them. With none entered, a total of 120 on a fare of 100 gives taxes of 20.
    if (status == kRefund || total.isZero() || !taxes.isZero() || baseFare.isZero())
        return std::nullopt;
    return total - baseFare;
}

std::optional<Amount> carrierCommission(const core::Context& ctx, const QString& vendorAccount,
                                        const QString& carrier)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT VendorComm FROM extspcomm WHERE vendorid = :x1 AND airlineid = :x2 LIMIT 1"));
    q.bind(QStringLiteral("x1"), vendorAccount.trimmed()).bind(QStringLiteral("x2"), carrier.trimmed());
    q.open();
    // No row and a row holding 0 are different answers: the first lets proposeCommissions fall
    // back on the vendor's rates, the second is a special commission of zero and still wins.
    if (q.eof())
        return std::nullopt;
    return Amount::of(q.field(0), ctx.places);
}

CommissionRates commissionRates(const core::Context& ctx, const QString& vendorAccount,
                                const QString& customerAccount)
{
    CommissionRates r;
    // Set beforehand so that an account without a vendor row yields zero rates instead of a
    // failure.
    r.office = r.agent = r.domestic = r.domesticAgent = zeroAt(kExact);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT officecomm, agentcomm, domcomm, domagentcomm FROM vendors WHERE GLaccno = :x1 "
                            "LIMIT 1"));
    q.bind(QStringLiteral("x1"), vendorAccount.trimmed());
    q.open();
    if (!q.eof()) {
        r.office = Amount::of(q.field(0));
        r.agent = Amount::of(q.field(1));
        r.domestic = Amount::of(q.field(2));
        r.domesticAgent = Amount::of(q.field(3));
    }
    // One query object serves three statements, so it is closed and its parameters dropped before
    // each new text is set.
    q.close();
    q.clearParams();

    q.setSql(QStringLiteral("SELECT nocomm FROM agencies WHERE GenAccNo = :x1 LIMIT 1"));
    q.bind(QStringLiteral("x1"), customerAccount.trimmed());
    q.open();
    // The eof() test must come first: it keeps field(0) from being read without a row, and makes
    // an unknown customer one without commission.
    r.noCommission = q.eof() || q.field(0).asInteger() != 0;
    q.close();
    q.clearParams();
    // A customer without commission skips this lookup, and `special` stays unset.
    if (!r.noCommission) {
        q.setSql(QStringLiteral("SELECT AgencyComm FROM spcomm WHERE Vglaccno = :x1 AND Agencygl = :x2 LIMIT 1"));
        q.bind(QStringLiteral("x1"), vendorAccount.trimmed()).bind(QStringLiteral("x2"), customerAccount.trimmed());
        q.open();
        if (!q.eof())
            r.special = Amount::of(q.field(0));
    }
    return r;
}

CommissionProposal proposeFrom(const CommissionRates& r, bool domestic)
{
    CommissionProposal p;
    const Amount none = zeroAt(kExact);
    // The special rate replaces only the international one, even when it is 0. With agent 5,
    // special 7 and domesticAgent 3, an international service proposes 7% and a domestic one 3%.
    const Amount agent = r.noCommission ? none : r.special.value_or(r.agent);
    const Amount domAgent = r.noCommission ? none : r.domesticAgent;
    // Set even when the customer gets nothing, so the proposal is then a fixed 0 rather than no
    // proposal.
    p.customerProposed = true;
    p.customerDiscount.value = domestic ? domAgent : agent;
    p.customerDiscount.mode = p.customerDiscount.value.isZero() ? Mode::Fixed : Mode::Percent;
    p.vendorDiscount = domestic ? r.domestic : r.office;
    if (!p.vendorDiscount.isZero())
        p.vendorDiscountMode = Mode::Percent;
    return p;
}

CommissionProposal proposeCommissions(const core::Context& ctx, const QString& vendorAccount, const QString& carrier,
                                      const QString& customerAccount, bool domestic)
{
    if (const std::optional<Amount> special = carrierCommission(ctx, vendorAccount, carrier)) {
        // customerProposed keeps its default of false here, which leaves the customer's discount
        // alone. The mode becomes a percentage even for a rate of 0, unlike in proposeFrom.
        CommissionProposal p;
        p.vendorDiscount = *special;
        p.vendorDiscountMode = Mode::Percent;
        return p;
    }
    return proposeFrom(commissionRates(ctx, vendorAccount, customerAccount), domestic);
}

} // namespace services
