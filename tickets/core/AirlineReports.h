// The two carrier reports over the sold-service register: the commission
// correction (services whose vendor commission differs from the commission
// recorded to check it against) and the one-page settlement of a carrier
// for a period (fares, refunds, commissions and taxes by ticket type, and
// what is to be paid to the carrier's account).
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace tickets {

struct CommissionFault {
    QDate date;
    QString carrier, ticket, status, paxName, route, userSign;
    money::Amount correct;   // vdiscount
    money::Amount recorded;  // fmcomm, the wrong one
    money::Amount difference() const { return correct - recorded; }
};

// The services dated `from` to `to` (both included), not voided, whose
// recorded commission is there and differs from the vendor commission; of
// one airline when `airline` is given. By date and ticket.
QVector<CommissionFault> commissionFaults(const core::Context& ctx, const QDate& from, const QDate& to,
                                          const std::optional<QString>& airline = std::nullopt);

// The sums of one ticket type, sales or refunds (refunds as positive amounts).
struct CarrierSums {
    money::Amount fare, commission, wv, yq, yr, cp, penalty, libya, xt;
};

struct CarrierSettlement {
    CarrierSums sales[2], refunds[2];  // by ticket type 0 and 1
    money::Amount chequeCharge;

    money::Amount netOfRefunds(int type) const { return sales[type].fare - refunds[type].fare; }
    money::Amount commission(int type) const { return sales[type].commission - refunds[type].commission; }
    money::Amount netOfCommission(int type) const { return netOfRefunds(type) - commission(type); }
    // "المبلغ المستحق": what the fares come to after refunds and commission.
    money::Amount due() const { return netOfCommission(0) + netOfCommission(1); }
    CarrierSums salesTotal() const;
    CarrierSums refundsTotal() const;
    // The amount to be paid to the carrier's account.
    money::Amount payable() const;
};

// The settlement of the vendor whose account is `vendorAccount` over the
// services dated `from` to `to` (both included). A service's commission is
// its vendor commission itself when that was entered as an amount, else
// that percentage of its fare.
CarrierSettlement carrierSettlement(const core::Context& ctx, const QString& vendorAccount, const QDate& from,
                                    const QDate& to);

// The vendors a settlement can be made for: those still active, by code.
struct SettlementVendor {
    QString code, name, account;  // vendors.code, vendorname, glaccno
};
QVector<SettlementVendor> settlementVendors(const core::Context& ctx);

} // namespace tickets
