// The lists the service registration form offers when it opens: payment
// types, currencies, the sellable services, the issuing staff signs, the
// TR number it proposes and its fixed choices. Window-free: each function
// reads its table afresh and returns the rows, so opening the form again
// gives the same lists and a form only copies them into its boxes.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace registration
