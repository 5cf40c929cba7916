// What many forms and postings read of the reference data, each read in one
// place: the customer and the vendor that own a ledger account; and, from
// shell/core/Lookups.h, where the login, the main window and the amount in
// words read them too, the branch list, an account's name and the currency
// list with its decimals.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lookups {

// ---- the party of a ledger account
struct Party {
    QString number{};   // agencies.AgencyID (trimmed) or vendors.code
    QString name{};     // agencies.agency or vendors.vendorName
    QString account{};  // agencies.GenAccNo or vendors.GLaccno (trimmed)
};
// The customer whose account (`agencies.GenAccNo`) it is, the first by its
// row; none when it is no customer's.
std::optional<Party> customerOfAccount(vdb::Connection& company, const QString& accno);
// The same as the operator may see customers: below level 2 a customer
// marked `isnotclient` is none.
std::optional<Party> customerOfAccountSeen(const core::Context& ctx, const QString& accno);
// The customer of that number (`agencies.AgencyID`), as the operator may
// see customers unless `asSeen` is false; none when there is none.
std::optional<Party> customerNumbered(const core::Context& ctx, const QString& number, bool asSeen = true);
// The vendor whose account (`vendors.GLaccno`) it is, the first by code;
// none when it is no vendor's.
std::optional<Party> vendorOfAccount(vdb::Connection& company, const QString& accno);
// The vendor of that code; none when there is none.
std::optional<Party> vendorNumbered(vdb::Connection& company, qint64 code);
// The vendor of a code as typed in a box; none for a text that is no whole
// number.
std::optional<Party> vendorNumbered(vdb::Connection& company, const QString& typed);

} // namespace lookups
