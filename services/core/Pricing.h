// The pricing of one sold service: from the vendor's base fare, its taxes
// and the commission, discount and extra fields (each a fixed amount or a
// percentage of the base fare), what is due to the vendor, what the
// customer owes in the purchase currency, the customer's net due in the sale
// currency and the local-currency amounts the ledgers need.
//
// One routine, price(), serves the registration form and the modify form:
// each form reads its boxes into a PricingInput (readAmount / readRate /
// readBoxes turn box texts into exact money without ever failing on an
// empty or comma-grouped box), calls price() after every entry, and writes
// the Pricing it gets back into its result boxes. The save of a service
// calls the same routine on the same input, so what is stored is exactly
// what the form showed.
//
// Everything is money::Amount / money::Rate. Percentages are taken of the
// base fare alone. The four commission amounts are kept exact to four
// decimals (the finest the columns keep, as the register stores them); every
// amount a box shows is rounded once, half away from zero, to the company's
// decimals.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QString>

#include <optional>

namespace services {

// How a commission, discount or extra was entered: its button's caption
// "=" (a fixed amount, stored kind 0) or "%" (a percentage of the base
// fare, stored kind 1).
enum class Mode { Fixed = 0, Percent = 1 };
// "%" is Percent; any other caption ("=", "") is Fixed.
Mode modeOfCaption(const QString& caption);
QString captionOf(Mode mode);
// The stored kind: 1 percent, 0 fixed.
inline int kindOf(Mode mode) { return mode == Mode::Percent ? 1 : 0; }

// The statuses of a registration.
inline const QString kSale = QStringLiteral("NW");
inline const QString kExchange = QStringLiteral("EX");
inline const QString kVoid = QStringLiteral("VO");
inline const QString kRefund = QStringLiteral("RF");
inline const QString kModification = QStringLiteral("MD");
bool isServiceStatus(const QString& status);

// An amount box as typed or pasted: blanks trimmed, Arabic-Indic digits
// read as digits, an empty box reads 0,
// "," only between groups of three digits as the form shows amounts
// ("1,250.5"; "1,2,3" is no number); rounded half away from zero to
// `places`. nullopt for a text that is no number (a lone ".", letters) or
// beyond what an amount column holds (amountTooLarge); never throws.
std::optional<money::Amount> readAmount(const QString& text, int places = money::kMaxPlaces);
// The amount columns keep 14 digits before the point, and the local
// equivalents multiply by a rate: 14 digits and more are refused.
bool amountTooLarge(const QString& text);
// The refusal of an amount box the readers above refuse, naming the box by
// its caption: too large, or no number.
QString badAmountMessage(const QString& caption, const QString& text);
// What the amount box of an empty fixed entry shows: its computed zero (the
// issue form, and the modify form, which fills empty entries with zero), or
// the entry as it stands, empty (the registration form, whose clear button
// empties the entries).
enum class EmptyEntry { Computed, AsTyped };
// The text of a percent-or-fixed entry's amount box (CE22, CE33, Edit1,
// Edit2): a fixed entry shows as typed ("15" stays "15"), a percentage its
// computed amount as `computed` gives it; an empty fixed entry as `empty`
// says.
QString amountBoxText(Mode mode, const QString& entry, const QString& computed,
                      EmptyEntry empty = EmptyEntry::Computed);

// The caption of a pricing box by its name ("CE1" "اساسي مزود"), as both
// service forms show it; the name itself for a box it does not know.
QString boxCaption(const QString& box);
// An amount as a plain number without trailing zeros: "7", "2.5", "-3"
// (the commissions proposed, the figures of the debt question).
QString plainNumber(const money::Amount& amount);
// A rate box ("4.852500", "1,000.5"); empty reads 0. nullopt for no number.
std::optional<money::Rate> readRate(const QString& text);

// A value entered in a box with a "="/"%" button.
struct Entered {
    money::Amount value;  // the amount, or the percentage
    Mode mode = Mode::Fixed;
};

// What the forms gather for the pricing. Amounts in the purchase currency
// unless said otherwise; the box names are those of the registration form.
struct PricingInput {
    int places = 3;              // the company's decimals
    QString status = kSale;      // cbbstatus: NW, EX, VO, RF, MD ("" prices as a sale)
    bool modifyForm = false;     // the modify form's refund formula (fixed amount added back)

    money::Amount baseFare;      // CE1: the base of every percentage
    money::Amount taxes;         // CE14: vendor taxes (see taxTotal)
    Entered vendorCommission;    // CE2: added to what is due to the vendor
    Entered vendorDiscount;      // CE13: taken off what is due to the vendor
    money::Amount vendorFixed;   // AMZ: fixed amount for the vendor
    Entered customerExtra;       // CE4: the agency's extra charged to the customer
    Entered customerDiscount;    // CE5: discount for the customer

    QString purchaseCurrency;    // cbbxcurr
    QString saleCurrency;        // cbbsalecurr
    money::Amount saleExtra;     // CE15: extra in the sale currency
    money::Amount saleDiscount;  // CE16: discount in the sale currency
    money::Rate saleRate = money::Rate::one();  // Edit4: sale currency per purchase unit
    money::Rate purchaseRate;    // Prate: purchase currency to local
    money::Rate saleLocalRate;   // Srate: sale currency to local

    bool isRefund() const { return status == kRefund; }
    bool isVoid() const { return status == kVoid; }
};

// The boxes as texts, for a form that reads them in one go.
struct BoxTexts {
    QString baseFare, taxes, vendorCommission, vendorDiscount, vendorFixed, customerExtra, customerDiscount;
    QString saleExtra, saleDiscount;
    QString saleRate, purchaseRate, saleLocalRate;
    // The captions of the four buttons ("=" or "%").
    QString vendorCommissionMode, vendorDiscountMode, customerExtraMode, customerDiscountMode;
};
// Fills the amounts, rates and modes of `input` from `boxes`; the first box
// whose text is no number is named in the result (its box name, "CE1"...)
// and `input` keeps that field as it was. Empty and comma-grouped boxes read
// fine. Amounts are read at four decimals (what the columns keep).
QString readBoxes(const BoxTexts& boxes, PricingInput& input);

// Every computed amount. "Box" amounts and every amount below the four exact
// ones are at the company's decimals.
struct Pricing {
    int places = 3;
    // Exact (four decimals), as the register stores them.
    money::Amount vendorCommission;      // wa2m -> fcvendcamount
    money::Amount vendorDiscount;        // wa15m -> vdisvalue
    money::Amount customerExtra;         // wa4m -> fccompcamount
    money::Amount customerDiscount;      // wa5m -> fcagentdamount
    // The same as the amount boxes show them.
    money::Amount vendorCommissionBox;   // CE22
    money::Amount vendorDiscountBox;     // CE33
    money::Amount customerExtraBox;      // Edit1
    money::Amount customerDiscountBox;   // Edit2
    // Purchase currency.
    money::Amount vendorDue;             // CE3: base + taxes + commission - discount + fixed
    money::Amount customerDue;           // CE6
    // Sale currency.
    money::Amount saleExtra;             // CE15 (0 when both currencies are one)
    money::Amount saleDiscount;          // CE16 (0 when both currencies are one)
    money::Amount netDue;                // CE17: customerDue x saleRate +/- the sale-currency extra and discount
    // Local currency.
    money::Amount vendorDueLocal;        // CE9 = CE3 x purchaseRate
    money::Amount saleExtraLocal;        // CE10 = CE15 x saleLocalRate
    money::Amount saleDiscountLocal;     // CE11 = CE16 x saleLocalRate
    money::Amount customerExtraLocal;    // CE18 = Edit1 x purchaseRate
    money::Amount customerDiscountLocal; // CE19 = Edit2 x purchaseRate
    money::Amount netDueLocal;           // CE12 = CE17 x saleLocalRate
    // The rates the amounts were computed with (VndEvalRate, ClnEvalRate).
    money::Rate saleRate, purchaseRate, saleLocalRate;
};

// Prices the service. A void is priced as the boxes stand, as a sale: its
// amounts are zeroed where the status is chosen and where it is saved, not
// here, so that the operator sees what a void would still charge. A refund
// reverses the customer's side: the agency's extra reduces the refund, the
// customer's discount is given back. Throws std::overflow_error only for
// amounts beyond what an amount column holds. A refund's base fare and
// taxes are taken by their size: typed negative, as the money going back,
// they are the same refund (its rows carry the refund's sign).
Pricing price(const PricingInput& input);

// The tax breakdown of a ticket (route-and-tax panel), purchase currency.
struct Taxes {
    money::Amount wv, yr, yq, xt, ly;  // xe1..xe5
    money::Amount cp;                  // xe7: cancellation penalty
    money::Amount penalty;             // xe77: exchange penalty
};
// The total the panel shows (xe6), at `places`: the sum of all seven; a
// refund takes the cancellation penalty off. On the modify form a refund
// totals the five taxes' absolute values less both penalties.
money::Amount taxTotal(const Taxes& taxes, const QString& status, int places, bool modifyForm = false);

// Taxes derived from a typed transaction total (AdvEdit1): total - base,
// when the status is not a refund, the total and the base are not zero and
// no taxes are entered yet; nullopt when the taxes stay as they are.
std::optional<money::Amount> taxesFromTotal(const QString& status, const money::Amount& total,
                                            const money::Amount& baseFare, const money::Amount& taxes);

// The default commissions proposed for a vendor, carrier and customer.
struct CommissionProposal {
    // The discount from the vendor (CE13) and, when set, its new mode (a
    // proposal of 0 leaves the button as it was).
    money::Amount vendorDiscount;
    std::optional<Mode> vendorDiscountMode;
    // Whether the customer's discount (CE5) is proposed at all: a special
    // commission of the vendor on the carrier leaves it untouched.
    bool customerProposed = false;
    Entered customerDiscount;
};
// What a proposal is made from: the vendor's four rates (zero for an account
// that is no vendor's), whether the customer gets no commission (a customer
// not found gets none) and its special commission on the vendor (`spcomm`),
// which replaces the international customer rate.
struct CommissionRates {
    money::Amount office, agent, domestic, domesticAgent;
    bool noCommission = true;
    std::optional<money::Amount> special;
};
CommissionRates commissionRates(const core::Context& ctx, const QString& vendorAccount,
                                const QString& customerAccount);
// The proposal from those rates: the customer's discount a percentage when
// not zero (else fixed), the vendor's a percentage when not zero (else its
// mode stays as it was); `domestic` picks the domestic rates.
CommissionProposal proposeFrom(const CommissionRates& rates, bool domestic);
// The vendor's special commission on a carrier (`extspcomm`), if any.
std::optional<money::Amount> carrierCommission(const core::Context& ctx, const QString& vendorAccount,
                                               const QString& carrier);

// A special vendor commission on the carrier (`extspcomm`) wins outright;
// otherwise the vendor's own rates, the customer's "no commission" flag (a
// customer not found gets none) and its special commission on the vendor
// (`spcomm`) make the proposal; `domestic` picks the domestic rates.
CommissionProposal proposeCommissions(const core::Context& ctx, const QString& vendorAccount, const QString& carrier,
                                      const QString& customerAccount, bool domestic);

} // namespace services
