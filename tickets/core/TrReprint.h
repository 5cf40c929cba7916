// The issue record (TR) of a registered service, read again for its reprint:
// the service found by its TR number with the names of its vendor, customer
// and service. Services of the issue form and of the registration form
// alike are found.
#pragma once

#include "shell/core/Context.h"

#include <QString>

#include <optional>

namespace tickets {

// Texts as the database gives them.
struct TrService {
    QString tr, carrier, docno, xdate, paxname, clientdue, xfrom, xto;
    QString vendorAccount, customerAccount, userSign, description, remarks;
    QString vendorName, vendorCode;
    QString customerName, customerNo;
    QString serviceName;

    // "12 - ALFA - 1201012": the customer's number, name and account.
    QString beneficiaryLine() const;
    // "148 - XYZ AIR - 2101005": the vendor's code, name and account.
    QString vendorLine() const;
};

// The first service whose TR is `tr`; none when no service has it, or when
// its vendor, customer or service is no longer in its list.
std::optional<TrService> trService(const core::Context& ctx, qint64 tr);

} // namespace tickets
