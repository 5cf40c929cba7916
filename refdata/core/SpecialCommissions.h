// Special commissions: a customer's own percentage on a vendor's sales
// (`spcomm`) and a vendor's own percentage on an airline's tickets of one
// issue type and status (`vendorspcomm`). The writes of their two forms, as
// plain functions over the operator context.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QString>

#include <optional>

namespace spcomm {

// Percentages keep three decimals, as the vendors' own rates do.
inline constexpr int kPercentPlaces = 3;

// A percentage as typed: up to six whole digits with at most one decimal
// point, rounded to three places; nullopt for anything else (an empty text
// included).
std::optional<money::Amount> parsePercent(const QString& text);

struct CustomerCommission {
    QString vendorAccount;   // vendors.GLaccno
    QString vendorCode;      // vendors.code
    QString vendorName;
    QString agencyAccount;   // agencies.GenAccNo
    QString agencyId;        // agencies.agencyid
    QString agencyName;
    money::Amount commission;
};

enum class AddResult { Added, Duplicate };
// One row per vendor account and customer account: a second is refused
// whatever its percentage. Audit row "عمولة خاصة": customer number and
// name, vendor code and name, the percentage with "%". Empty accounts raise
// std::invalid_argument.
AddResult addCustomer(const core::Context& ctx, const CustomerCommission& c);

// Deletes the customer's row on the vendor, after its audit row "حذف عمولة
// خاصة ", in one transaction; false when there was none.
bool removeCustomer(const core::Context& ctx, const QString& vendorAccount, const QString& agencyAccount);

struct VendorCommission {
    int airline = 0;          // airlines.CompID
    qint64 vendorAccount = 0; // vendors.GLaccno as a number
    money::Amount commission;
    int tktype = 0;           // 0 international, 1 domestic
    QString status;           // NW, VO, EX or RF
};

bool isTicketStatus(const QString& status);

// One row per airline, vendor, issue type and status. A status not of the
// four, an issue type other than 0 or 1, or a missing airline or vendor
// raise std::invalid_argument. No audit row.
AddResult addVendor(const core::Context& ctx, const VendorCommission& c);

// Deletes that rate after its audit row "حذف عمولة خاصة من مزود", in one
// transaction; false when there was none.
bool removeVendor(const core::Context& ctx, const VendorCommission& key);

// The percentage as the audit rows and prints show it: "2.5%".
QString percentText(const money::Amount& commission);

} // namespace spcomm
