/*
 * Translates between the texts of the registration form's boxes and the typed values of the
 * service engines, in both directions. Going in, pricingInputOf() reads the price boxes into a
 * PricingInput, which priceBoxes() has priced and newServiceOf() builds on for a save. Going out,
 * resultsOf(), soldValuesOf() and proposalOf() write engine values back as box texts, and
 * readPaste() does the same for a pasted ticket through ticketOf(). A refusal travels as an
 * Outcome that can name the box to focus, so callers test it before touching the values. Display
 * format and rounding places both come from zeroText().
 */
#include "services/RegistrationValues.h"

#include <QHash>

#include "platform/db/Db.h"
#include "services/core/Pricing.h"
#include "services/core/RegistrationLists.h"
#include "services/core/SaveService.h"
#include "services/core/SoldTicket.h"
#include "services/core/TicketPaste.h"
#include "services/core/TicketReaders.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "refdata/core/Lookups.h"

#include <stdexcept>

namespace services {

namespace {

int places()
{
    return amountPlaces();
}

} // namespace

// Derived from the format text instead of being kept separately, so the places used for rounding
// cannot drift from the places shown.
int amountPlaces()
{
    return money::placesOf(zeroText());
}

QString zeroText()
{
    // MF may still be null, for instance before the main window exists; that case and an unset
    // format both end in "0.000".
    const QString format = MF ? MF->GenDecimalplaces : QString();
    return format.isEmpty() ? QStringLiteral("0.000") : format;
}

QString routeText(const std::array<QString, 12>& points)
{
    // The paste writes the same text: one routine for both.
    return tickets::routeText(QStringList(points.begin(), points.end()));
}

// Lenient on purpose of display: the same entry that counts as zero here is refused by
// newServiceOf() when the service is saved.
QString taxTotalText(const TaxBreakdown& taxes, const QString& status)
{
    // An entry that is no number (a lone ".") counts as nothing.
    auto read = [](const QString& text) { return readAmount(text).value_or(money::Amount()); };
    // Filled by position with seven values of one type, so a swapped pair would still compile. The
    // order wv, yr, yq, xt, ly, cp, pe must stay that of Taxes, and newServiceOf() relies on it
    // too.
    const Taxes t{read(taxes.wv), read(taxes.yr), read(taxes.yq), read(taxes.xt),
                  read(taxes.ly), read(taxes.cp), read(taxes.pe)};
    return services::taxTotal(t, status.trimmed().toUpper(), places()).format(zeroText());
}

namespace {

// The engine's reader takes the mode as the button's text, so the flag is turned back into "%" or
// "=".
QString caption(const PercentOrFixed& entry)
{
    return entry.percent ? QStringLiteral("%") : QStringLiteral("=");
}

// A box whose text is no amount: an error naming it, the focus on it.
core::Outcome<> badBox(const QString& message, const QString& box)
{
    return core::Outcome<>::refuse(message, box, core::Severity::Error);
}


// The pricing input of the boxes; a box whose text is no number is named
// in the refusal and nothing is priced.
} // namespace

// On refusal `in` is already partly filled (places, status and currencies are set before the boxes
// are read), so a caller must drop it.
core::Outcome<> pricingInputOf(const RegistrationValues& v, PricingInput& in)
{
    in.places = places();
    in.status = v.status.trimmed().toUpper();
    in.purchaseCurrency = v.purchaseCurrency.trimmed();
    in.saleCurrency = v.saleCurrency.trimmed();
    BoxTexts b;
    b.baseFare = v.baseFare;
    b.taxes = v.vendorTaxes;
    b.vendorCommission = v.vendorCommission.value;
    b.vendorDiscount = v.vendorDiscount.value;
    b.vendorFixed = v.vendorFixed;
    // The form's "company extra" is the engine's "customer extra"; resultsOf() makes the same
    // change of name on the way back.
    b.customerExtra = v.companyExtra.value;
    b.customerDiscount = v.customerDiscount.value;
    b.saleExtra = v.saleExtra;
    b.saleDiscount = v.saleDiscount;
    // Three different rates follow: purchase to sale, purchase to local and sale to local. All are
    // plain texts, so the compiler would not notice a mix-up.
    b.saleRate = v.saleRate;
    b.purchaseRate = v.purchaseToLocal;
    b.saleLocalRate = v.saleToLocal;
    b.vendorCommissionMode = caption(v.vendorCommission);
    b.vendorDiscountMode = caption(v.vendorDiscount);
    b.customerExtraMode = caption(v.companyExtra);
    b.customerDiscountMode = caption(v.customerDiscount);
    // Returns the name of a box that could not be read, or an empty text when all were read.
    const QString bad = readBoxes(b, in);
    if (!bad.isEmpty()) {
        // Finds the typed text for the message. The keys must match the names readBoxes() returns:
        // for "CE2" the message quotes the vendor commission as typed and the focus goes to CE2,
        // while a name absent from this table would quote an empty text.
        const QHash<QString, QString> texts = {
            {QStringLiteral("CE1"), b.baseFare},          {QStringLiteral("CE14"), b.taxes},
            {QStringLiteral("CE2"), b.vendorCommission},  {QStringLiteral("CE13"), b.vendorDiscount},
            {QStringLiteral("AMZ"), b.vendorFixed},       {QStringLiteral("CE4"), b.customerExtra},
            {QStringLiteral("CE5"), b.customerDiscount},  {QStringLiteral("CE15"), b.saleExtra},
            {QStringLiteral("CE16"), b.saleDiscount},     {QStringLiteral("Edit4"), b.saleRate},
            {QStringLiteral("Prate"), b.purchaseRate},    {QStringLiteral("Srate"), b.saleLocalRate},
        };
        return badBox(badAmountMessage(boxCaption(bad), texts.value(bad)), bad);
    }
    return core::Outcome<>::done({});
}

namespace {

QString shown(const money::Amount& a)
{
    // Rounds explicitly before formatting, to the places of the very format used for the text.
    return a.rounded(places()).format(zeroText());
}

} // namespace

PriceResults resultsOf(const Pricing& p)
{
    PriceResults r;
    r.vendorCommissionAmount = shown(p.vendorCommissionBox);
    r.vendorDiscountAmount = shown(p.vendorDiscountBox);
    r.companyExtraAmount = shown(p.customerExtraBox);
    r.customerDiscountAmount = shown(p.customerDiscountBox);
    r.dueToVendor = shown(p.vendorDue);
    r.dueFromCustomer = shown(p.customerDue);
    r.netDue = shown(p.netDue);
    r.dueToVendorLocal = shown(p.vendorDueLocal);
    r.saleExtraLocal = shown(p.saleExtraLocal);
    r.saleDiscountLocal = shown(p.saleDiscountLocal);
    r.netDueLocal = shown(p.netDueLocal);
    r.companyExtraLocal = shown(p.customerExtraLocal);
    r.customerDiscountLocal = shown(p.customerDiscountLocal);
    return r;
}

namespace {

// An amount box of the form that is not part of the pricing input.
std::optional<money::Amount> amountBox(const QString& text, const char* box, std::optional<core::Outcome<>>& refused)
{
    // Comes back empty for an unreadable text even if an earlier box was already refused, so
    // `refused` must be tested before the result is dereferenced.
    const auto a = readAmount(text);
    // Only the first refusal is kept, so the operator is sent to the first bad box in reading
    // order.
    if (!a && !refused)
        refused = badBox(badAmountMessage(boxCaption(QString::fromLatin1(box)), text), QString::fromLatin1(box));
    return a;
}

} // namespace

// The paste fills the form through the names of its boxes; the form takes
// them as one PastedTicket.
PastedTicket ticketOf(const QList<tickets::BoxFill>& boxes)
{
    PastedTicket t;
    // Box names not listed below are ignored, and when a name occurs twice the later text wins.
    for (const tickets::BoxFill& b : boxes) {
        const QString& n = b.box;
        if (n.startsWith(QLatin1String("xR"))) {
            // "xR12" gives 12 and fills route[11]. A suffix that is no number gives 0, which the
            // range test drops together with anything above 12, so the array is not overrun.
            const int k = n.mid(2).toInt();
            if (k >= 1 && k <= 12)
                t.route[k - 1] = b.text;
        } else if (n == QLatin1String("dtp1")) {
            t.issueDate = b.text;
        } else if (n == QLatin1String("cbbstatus")) {
            t.status = b.text;
        } else if (n == QLatin1String("edtcarrier")) {
            t.carrier = b.text;
        } else if (n == QLatin1String("edtdocno")) {
            t.ticketNo = b.text;
        } else if (n == QLatin1String("edtrefno")) {
            t.bookingRef = b.text;
        } else if (n == QLatin1String("cbbpaxgae")) {
            t.paxAge = b.text;
        } else if (n == QLatin1String("edtPaxname")) {
            t.paxName = b.text;
        } else if (n == QLatin1String("cbbusersign")) {
            t.staffSign = b.text;
        } else if (n == QLatin1String("CE1")) {
            t.fare = b.text;
        } else if (n == QLatin1String("cbbxcurr")) {
            t.fareCurrency = b.text;
        } else if (n == QLatin1String("AdvEdit1")) {
            t.totalPrice = b.text;
        }
    }
    return t;
}

core::Outcome<PriceResults> priceBoxes(const RegistrationValues& values)
{
    using Result = core::Outcome<PriceResults>;
    PricingInput in;
    if (const core::Outcome<> read = pricingInputOf(values, in); read.refused())
        return Result::refusedAs(read);
    // The conversion to texts is inside the try as well, so an overflow while rounding a result is
    // refused like one in the pricing. The exception names no box, so the focus goes to the base
    // fare.
    try {
        return Result::done(resultsOf(services::price(in)));
    } catch (const std::overflow_error&) {
        return Result::refuse(QStringLiteral("المبلغ اكبر من المسموح به"), QStringLiteral("CE1"), core::Severity::Error);
    }
}

ServiceSettings serviceSettings()
{
    // Needs the main window's context; there is no fallback here as there is in zeroText().
    const core::CompanySettings& company = mainContext().settings;
    ServiceSettings settings;
    settings.discountAccount = company.allowediscountAccNo;
    settings.refundsCustomer = company.GenRFAccNo;
    settings.refundsAccount = company.GenRFAccNoGL;
    // The connection is tested only for a hosted server; with any other server the && stops first
    // and the flag stays false.
    settings.noConnection = mainWindow().IsVudServer && !IsInternetConnected();
    return settings;
}

core::Outcome<> newServiceOf(const RegistrationValues& v, NewService& s)
{
    // The price boxes are read first, so a bad price is reported ahead of a bad tax or debit
    // limit.
    if (core::Outcome<> read = pricingInputOf(v, s.pricing); read.refused())
        return read;
    std::optional<core::Outcome<>> refused;
    const auto limit = amountBox(v.debitLimit, "EE4", refused);
    // Declarators are evaluated from left to right, so xe1 is reported before xe2 and so on. The
    // total box xe6 is not read.
    const auto wv = amountBox(v.taxes.wv, "xe1", refused), yr = amountBox(v.taxes.yr, "xe2", refused),
               yq = amountBox(v.taxes.yq, "xe3", refused), xt = amountBox(v.taxes.xt, "xe4", refused),
               ly = amountBox(v.taxes.ly, "xe5", refused), cp = amountBox(v.taxes.cp, "xe7", refused),
               pe = amountBox(v.taxes.pe, "xe77", refused);
    // This return is what makes the dereferences of limit and the seven taxes below valid. Up to
    // here only s.pricing has been written.
    if (refused)
        return *refused;

    s.vendorCode = v.vendorNo;
    s.vendorAccount = v.vendorAccount;
    s.customerNo = v.customerNo;
    s.customerName = v.customerName;
    s.customerAccount = v.customerAccount;
    s.debitLimit = *limit;
    s.serviceName = v.serviceName;
    // A code that is empty or not a number becomes 0.
    s.serviceCode = v.serviceCode.trimmed().toInt();
    // Relies on the air ticket being first in the service list; -1, nothing chosen, gives false.
    s.airTicket = v.serviceIndex == 0;
    s.carrier = v.carrier;
    s.docno = v.docNo;
    s.paxAge = v.paxAge;
    s.paxName = v.paxName;
    s.date = v.date;
    s.from = v.from;
    s.to = v.to;
    s.description = v.description;
    s.refno = v.refNo;
    s.remarks = v.remarks;
    s.staffSign = v.staffSign;
    s.exchangedTicket = v.exchangedTicket;
    // The register keeps the payment type's payid (the hidden twin list),
    // never its position in the list.
    s.payType = v.payTypeId.trimmed().toInt();
    s.taxes = {*wv, *yr, *yq, *xt, *ly, *cp, *pe};
    s.route = QStringList(v.route.begin(), v.route.end());
    s.issueType = v.issueType;
    s.bookingClass = v.bookingClass;
    s.flight = v.flight;
    // indexOf() answers -1 for a text not in the list, and qMax turns that into 0, the first
    // medium.
    s.medium = qMax(0, registration::ticketMedia().indexOf(v.ticketMedium));
    return core::Outcome<>::done({});
}

core::Outcome<PastedTicket> readPaste(vdb::Connection& operators, const QString& text)
{
    using Result = core::Outcome<PastedTicket>;
    const tickets::TicketReading reading = tickets::readTicketText(text);
    if (!reading)
        return Result::refuse(tickets::kUnreadableMessage + reading.problem);
    // Valid only after the test above; a failed reading is refused with its problem.
    const tickets::TicketFields& f = *reading.fields;
    // A text can be readable and still lack what the paste needs, which is refused separately with
    // the reason.
    if (const QString why = tickets::missingForPaste(f); !why.isEmpty())
        return Result::refuse(tickets::kUnreadableMessage + why);
    // The operators' database is asked only once the text has been accepted.
    const QString sign = tickets::staffSignForAgent(operators, f.xagentname);
    PastedTicket ticket = ticketOf(tickets::pasteBoxes(f, places(), sign));
    // Set apart from the rest because ticketOf() has no box for the IATA number; the form finds
    // the vendor by it.
    ticket.iataNo = f.xIATANo;
    return Result::done(ticket);
}

SoldService soldValuesOf(const core::Context& ctx, const SoldTicket& s)
{
    const QString zero = zeroText();
    auto amount = [&](const money::Amount& a) { return a.format(zero); };
    SoldService sold;
    RegistrationValues& v = sold.values;
    v.customerAccount = s.customerAccount;
    v.paxAge = s.paxAge;
    v.paxName = s.paxName;
    v.refNo = s.refNo;
    v.remarks = s.remarks;
    v.staffSign = s.staffSign;
    v.route = s.route;
    v.baseFare = amount(s.baseFare);
    v.vendorTaxes = amount(s.vendorTaxes);
    // A history record supplies a single tax figure, so it goes whole into xt and the total: a tax
    // of 45 shows as xt 45 and total 45, with the other entries empty. The description is rebuilt
    // from the route. No vendor account is set, so the vendor look-up below is skipped.
    if (s.from == SoldTicket::From::History) {
        sold.from = SoldService::From::History;
        v.taxes.xt = v.vendorTaxes;
        v.taxes.total = v.vendorTaxes;
        v.description = routeText(v.route);
    } else {
        sold.from = SoldService::From::Register;
        v.vendorAccount = s.vendorAccount;
        v.serviceCode = s.serviceCode;
        v.from = s.from_;
        v.to = s.to;
        v.description = s.description;
        v.purchaseCurrency = s.purchaseCurrency;
        v.vendorDiscount = {amount(s.vendorDiscount), s.vendorDiscountPercent};
        v.results.vendorDiscountAmount = amount(s.vendorDiscountAmount);
        v.companyExtra = {amount(s.companyExtra), s.companyExtraPercent};
        v.results.companyExtraAmount = amount(s.companyExtraAmount);
        v.saleCurrency = s.saleCurrency;
        // A rate is written with its own toString(), not in the company's amount format, whose
        // places are meant for amounts.
        v.saleRate = s.saleRate.toString();
        v.results.netDue = amount(s.netDue);
        v.taxes.wv = amount(s.wv);
        v.taxes.yr = amount(s.yr);
        v.taxes.yq = amount(s.yq);
        v.taxes.xt = amount(s.xt);
        v.taxes.ly = amount(s.ly);
    }
    // The sold service carries accounts only; number and name are looked up from them. When
    // nothing is found they stay empty and the account is kept. The customer below is treated the
    // same way.
    if (!v.vendorAccount.isEmpty())
        if (const auto vendor = lookups::vendorOfAccount(ctx.company(), v.vendorAccount)) {
            v.vendorNo = vendor->number;
            v.vendorName = vendor->name;
        }
    if (!v.customerAccount.isEmpty())
        if (const auto customer = lookups::customerOfAccount(ctx.company(), v.customerAccount)) {
            v.customerNo = customer->number;
            v.customerName = customer->name;
        }
    return sold;
}

ProposedCommissions proposedCommissions(const core::Context& ctx, const RegistrationValues& values,
                                        ProposedCommissions::Moment moment)
{
    // Only this step needs the context; proposalOf() then turns the engine's answer into box
    // texts. Issue type 1 is Domestic.
    return proposalOf(services::proposeCommissions(ctx, values.vendorAccount, values.carrier, values.customerAccount,
                                                   values.issueType == 1),
                      values, moment);
}

ProposedCommissions proposalOf(const CommissionProposal& p, const RegistrationValues& values,
                               ProposedCommissions::Moment moment)
{
    // Starts with no proposal for either box and reprice true, so a box not assigned below is left
    // as the operator has it.
    ProposedCommissions out;
    if (moment == ProposedCommissions::Moment::Pasted) {
        // A pasted ticket has no customer yet: the customer's discount is a
        // fixed amount, and the vendor's discount is the carrier's special
        // commission or nothing (the vendor's own rates wait for the
        // operator to enter the vendor).
        out.customerDiscount = PercentOrFixed{values.customerDiscount.value, false};
        // With customerProposed set, the engine's answer is not a carrier special, so the vendor's
        // box becomes a fixed zero. Otherwise a special commission of 5 is entered as 5 with "%",
        // whatever mode the button showed.
        if (p.customerProposed)
            out.vendorDiscount = PercentOrFixed{zeroText(), false};
        else
            out.vendorDiscount = PercentOrFixed{p.vendorDiscount.rounded(places()).format(zeroText()), true};
        return out;
    }
    // A mode the proposal leaves open keeps the button as it stands.
    const bool vendorPercent =
        p.vendorDiscountMode ? *p.vendorDiscountMode == Mode::Percent : values.vendorDiscount.percent;
    // The customer's discount is not assigned on this path, so that box stays untouched.
    if (!p.customerProposed) {
        // The carrier's special commission, in the company format.
        out.vendorDiscount = PercentOrFixed{p.vendorDiscount.rounded(places()).format(zeroText()), vendorPercent};
        // Found on leaving the carrier it stands alone: the amounts follow
        // at the next pricing.
        out.reprice = moment != ProposedCommissions::Moment::CarrierLeft;
        return out;
    }
    // The ordinary rates of vendor and customer: both boxes are filled, as plain numbers and not
    // in the company format, and the amounts are priced again at once since reprice is still true.
    out.vendorDiscount = PercentOrFixed{plainNumber(p.vendorDiscount), vendorPercent};
    out.customerDiscount =
        PercentOrFixed{plainNumber(p.customerDiscount.value), p.customerDiscount.mode == Mode::Percent};
    return out;
}

} // namespace services
