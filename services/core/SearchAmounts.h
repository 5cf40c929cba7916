// The amounts the service search shows for the service it stands on,
// worked out again from what the service row and its tax row hold: the
// vendor's taxes, the four commissions and discounts, what is due to the
// vendor, what the customer owes in the purchase currency and the net due in
// the sale currency. A refund's amounts come in as absolute values (the
// search reads them so); its taxes and penalties as stored.
#pragma once

#include "shell/core/Money.h"

#include <QString>

namespace services {

// A commission or discount as stored: its value and whether its kind is the
// fixed-amount one ("=" in `discountypes`); any other kind, an unknown one
// included, is a percentage of the base.
struct KindedValue {
    money::Amount value;
    bool fixed = false;
};

struct StoredAmounts {
    QString status;                    // "RF" takes the refund formulas
    money::Amount base;                // B: fcrvendprice
    money::Amount wv, yr, yq, xt, libya;
    money::Amount cp, penalty;         // refund and exchange penalties
    KindedValue vendorCommission;      // VC: fcvendcvalue / fcvendctype
    KindedValue vendorDiscount;        // VD: vdiscount / vdiscountype
    KindedValue customerExtra;         // CX: fccompcvalue / fccompctype
    KindedValue customerDiscount;      // CD: fcagentdvalue / fcagentdtype
    money::Amount vendorFixed;         // F: fcvndfix
    money::Rate saleRate;              // R: evrate
    money::Amount saleExtra;           // SA: saleaddamount
    money::Amount saleDiscount;        // SD: saledisamount
};

// Each at four decimals.
struct SearchAmounts {
    money::Amount taxes;               // T
    money::Amount vendorCommission;    // VCa
    money::Amount vendorDiscount;      // VDa
    money::Amount customerExtra;       // CXa
    money::Amount customerDiscount;    // CDa
    money::Amount dueToVendor;         // V
    money::Amount dueFromCustomer;     // C, purchase currency
    money::Amount netDue;              // N, sale currency
};

SearchAmounts searchAmounts(const StoredAmounts& s);

} // namespace services
