// What many forms and postings read of the reference data, each read in one
// place: the currency list with its decimals, the customer and the vendor
// that own a ledger account; and, from shell/core/Lookups.h, where the login
// and the main window read them too, the branch list and an account's name.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lookups {

// ---- currencies (`currnsz` of the company database), in the list's order
struct Currency {
    QString code;      // xcurr
    int decimals = 0;  // decimalplace
    QString name;      // name: the unit's word
    QString minor;     // xcurrx: the minor unit's word
};
QList<Currency> currencies(vdb::Connection& company);
// The one currency of that code; none when the list has no such code.
std::optional<Currency> currency(vdb::Connection& company, const QString& code);
// Their codes alone, for the currency boxes.
QStringList currencyCodes(vdb::Connection& company);

// ---- the party of a ledger account
struct Party {
    QString number;  // agencies.AgencyID (trimmed) or vendors.code
    QString name;    // agencies.agency or vendors.vendorName
};
// The customer whose account (`agencies.GenAccNo`) it is; none when it is
// no customer's.
std::optional<Party> customerOfAccount(vdb::Connection& company, const QString& accno);
// The vendor whose account (`vendors.GLaccno`) it is; none when it is no
// vendor's.
std::optional<Party> vendorOfAccount(vdb::Connection& company, const QString& accno);

} // namespace lookups
