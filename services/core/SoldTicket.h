// A ticket sold before, found by its number when a service form is given a
// status other than a new sale (an exchange, a refund, a void): the first
// sale registered under that document with its taxes and route, or, for a
// ticket sold before the program kept its services, its row in the ticket
// history (`tkthistory`), which the program only reads.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace services {

struct SoldTicket {
    enum class From { Register, History };
    From from = From::Register;

    // From both sources.
    QString customerAccount, paxAge, paxName, refNo, remarks, staffSign;
    std::array<QString, 12> route;
    money::Amount baseFare, vendorTaxes;   // the history's fare and tax
    QString description;                  // the history gives none: empty

    // From a registered sale only.
    QString vendorAccount, serviceCode, purchaseCurrency, saleCurrency;
    QDate from_, to;
    money::Amount vendorDiscount;          // the value entered
    bool vendorDiscountPercent = false;
    money::Amount vendorDiscountAmount;
    money::Amount companyExtra;            // the value entered
    bool companyExtraPercent = false;
    money::Amount companyExtraAmount;
    money::Rate saleRate;                  // evrate
    money::Amount netDue;                  // clientdue
    money::Amount wv, yr, yq, xt, ly;
};

// The first sale (status "NW") of document `docNo` with its taxes and
// route, of carrier `carrier` when `sameCarrier` (an empty carrier is the
// "0" of a service without one); without one, the history's
// row of that carrier and number issued or exchanged ("NW", "EX"). None for
// an empty number and when neither has the ticket. Amounts at `places`.
std::optional<SoldTicket> findSoldTicket(const core::Context& ctx, const QString& docNo, const QString& carrier,
                                         bool sameCarrier, int places);

} // namespace services
