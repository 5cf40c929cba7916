// The lists the service registration form offers when it opens: payment
// types, currencies, the sellable services, the issuing staff signs, the
// TR number it proposes and its fixed choices. Window-free: each function
// reads its table afresh and returns the rows, so opening the form again
// gives the same lists and a form only copies them into its boxes.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace registration {

// One entry of a pick list: what the record keeps and what the box shows.
struct ListItem {
    QString value;
    QString text;
    friend bool operator==(const ListItem&, const ListItem&) = default;
};

// Payment types that are offered (`status` not 0), in `payid` order: the
// names for cbb1, the ids for the hidden cbb2 at the same index.
QList<ListItem> paymentTypes(const core::Context& ctx);

// Every currency code in the order of `currnsz.sn`: the purchase and the
// sale currency lists (cbbxcurr, cbbsalecurr) both take it.
QStringList currencies(const core::Context& ctx);

// The services offered on the registration form (category 1) in `sn`
// order: names for E2, codes for the hidden cbbsrvscode. The first is the
// air ticket, which the ticket paste and the route panel belong to.
QList<ListItem> services(const core::Context& ctx);

// The issuing signs of the installation (cbbusersign): `alloperators` of
// the shared staff database `staffDatabase` (GenVTXDataBase), read on the
// operators connection; an empty name reads the connection's own
// database. A name that is not a plain database name raises
// std::invalid_argument rather than being pasted into the statement.
QStringList issuingSigns(vdb::Connection& operators, const QString& staffDatabase);

// The TR number the form shows while the service is prepared (edttr), six
// digits. Not claimed: the save draws the number it keeps.
QString proposedTrNumber(const core::Context& ctx);

// The sale rate box Edit4 starts at "1.000000"; it may be typed into by an
// operator allowed to change rates, and by everyone in installation 82.
inline const QString kStartRate = QStringLiteral("1.000000");
bool saleRateEditable(bool canModifyRate, int compId);

// The fixed choices of the form.
QStringList issueTypes();     // xcb3: "International" (index 0), "Domestic"
QStringList statuses();       // cbbstatus: "NW", "VO", "EX", "RF", "MD"
QStringList ageGroups();      // cbbpaxgae: "ADT", "CHD", "INF"
QStringList ticketMedia();    // xcb1: electronic (index 0), paper
QStringList bookingClasses(); // xcb4; the form starts at "A"

// Everything the form loads when it opens, in one call.
struct OpeningLists {
    QString trNumber;
    QList<ListItem> paymentTypes;
    QStringList currencies;
    QList<ListItem> services;
    QStringList issuingSigns;
    bool saleRateEditable = false;
};
OpeningLists openingLists(const core::Context& ctx, vdb::Connection& operators, const QString& staffDatabase,
                          bool canModifyRate);

// ---- the look-ups of the boxes the operator leaves

// The customer the customer box (EE1) finds by its number: open (not
// suspended), never one of the two internal accounts, and a special
// customer only for an operator of level 2 and up (ctx.operatorLevel).
struct FoundCustomer {
    QString name;                // agencies.Agency
    QString account;             // GenAccNo
    money::Amount debitLimit;    // maxdebit, at ctx.places
};
std::optional<FoundCustomer> customerByNumber(const core::Context& ctx, const QString& number);
// The debit limit of the customer owning `account` (a customer picked from
// the list); none when the account is no customer's.
std::optional<money::Amount> debitLimitOfAccount(const core::Context& ctx, const QString& account);

// The active vendor of that number (the vendor box CB1). The number column
// is numeric: any text other than digits finds nothing, instead of the
// server reading it as 0.
struct FoundVendor {
    QString name;     // vendorname
    QString account;  // glaccno
    QString code;
};
std::optional<FoundVendor> activeVendor(const core::Context& ctx, const QString& code);

// The sign among the issuing staff (`alloperators` of `staffDatabase`, as
// issuingSigns reads them) equal to `sign` in any case; empty when none is.
QString issuingSign(vdb::Connection& operators, const QString& staffDatabase, const QString& sign);

// Claims the TR number shown (edttr) and writes its audit row ("TR",
// "Increase TR", the number, "0", the operation serial of the last save),
// as one transaction (retried on a conflict). Refused, with nothing
// written, for a text that is no number and for a number already claimed.
core::Outcome<> claimTrNumber(const core::Context& ctx, const QString& trNo, qint64 lastSeqSn);

} // namespace registration
