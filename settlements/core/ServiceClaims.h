// Claims of services: a customer's ledger lines gathered into a numbered
// claim letter that asks for payment.
//
// The lines being prepared live in the workstation's scratch table
// ("temprequest" + its suffix), each with the key of its ledger line, and
// stay there when the form is closed. A save is one transaction: the claim
// number is drawn from `requestsn`, the lines are written to `finalrequest`,
// the ledger lines themselves (found by their own key, never by their
// document number, which another customer's line may share) are marked
// claimed, and the scratch table is emptied. A modification rewrites the
// claim that was loaded, under its own number and date, in one transaction.
// Each leaves its audit row in that transaction ("اعداد مطالبة بالخدمات",
// "تعديل مطالبة بالخدمات": the number, the customer, the count of lines), as
// does a ledger line's mark cleared ("الغاء مطالبة").
// Each line's ledger row is kept as it was when the line was chosen (or its
// claim loaded); the save and the modification read the rows again under
// lock and refuse one changed since (its amount, currency, settlement or
// sale, customer) or holding another figure than its line asks.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace claims {

using money::Amount;

// The workstation's scratch table, made from its template when missing
// (outside a transaction).
QString serviceClaimTable(const core::Context& ctx);
void ensureServiceClaimTable(const core::Context& ctx);

// The services the ledger list may be narrowed to, with their codes.
struct ServiceChoice {
    QString name;
    int code;
};
const QList<ServiceChoice>& serviceChoices();

// A line of the customer's ledger as the claim form lists it.
struct LedgerLine {
    qint64 sn = 0;
    QString airlineId, docno, status;
    Amount grandtot;  // debit less credit
    QString paxname;
    QDate issueDate;
    QString route;
    bool requested = false;
    int srvcode = 0;
};

// The customer's ledger lines of a period (voided lines, receipts and
// payments left out), narrowed to one service when given; claimed lines too.
QList<LedgerLine> customerLedgerLines(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to,
                                      std::optional<int> service = std::nullopt);

// A line of the claim being prepared.
struct ClaimLine {
    qint64 id = 0;  // the scratch row
    qint64 sn = 0;  // the ledger line's key; 0 for a line of an old claim
    QString serviceName;
    int srvcode = 0;
    QString airlineId, tktno, paxname, route, status, remarks;
    QDate issueDate;
    Amount grandtot;
};
QList<ClaimLine> serviceClaimLines(const core::Context& ctx);
Amount claimTotal(const QList<ClaimLine>& lines, int places);

// Puts a ledger line on the claim being prepared, keeping what its row is
// now; refused when it is on a claim already, or its document (its carrier,
// number and service) with the same status is already chosen. The save
// refuses a line whose row changed since.
core::Outcome<> addClaimLine(const core::Context& ctx, const LedgerLine& line);
// Takes every line of `line`'s document (its carrier, number and service,
// whatever the status) off the claim being prepared; a line without a
// document number goes alone.
void removeClaimDocument(const core::Context& ctx, const ClaimLine& line);
void clearServiceClaim(const core::Context& ctx);

struct ClaimHeader {
    QDate date;           // DTP3
    qint64 customer = 0;  // CB2
    QString printedName;  // Edit2: printed before the customer's name
    QString remarks;      // Edit3
};

struct SavedClaim {
    qint64 number = 0;
};

// Saves the lines being prepared as a new claim under the next number.
core::Outcome<SavedClaim> saveServiceClaim(const core::Context& ctx, const ClaimHeader& header);

struct LoadedClaim {
    qint64 number = 0;
    QDate date;  // the claim's own date
    qint64 customer = 0;
    QString customerName, printedName, remarks;
    QList<ClaimLine> lines;
};
// Copies saved claim `number` into the scratch table in place of what it
// held; refused when there is no such claim.
core::Outcome<LoadedClaim> loadServiceClaim(const core::Context& ctx, qint64 number);

// Writes the lines being prepared back as claim `loaded` (the number last
// loaded; 0: none, refused), keeping the claim's date (one whose lines are
// all gone takes the header's, refused beyond every document's reach) and each line's
// airline and remarks; the customer, printed name and remarks of `header`
// go on every row, the remarks only on lines that have none of their own.
core::Outcome<SavedClaim> modifyServiceClaim(const core::Context& ctx, qint64 loaded, const ClaimHeader& header);

// Takes the claimed mark off one ledger line, by its key: a line a claim's
// modification took off. Refused, naming the claim, for a line still on a
// saved claim.
core::Outcome<> clearClaimedMark(const core::Context& ctx, qint64 ledgerSn);

// The number the form proposes for the next claim.
qint64 nextServiceClaimNumber(const core::Context& ctx);

} // namespace claims
