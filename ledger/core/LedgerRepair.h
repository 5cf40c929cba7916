// Developer repairs of the customer ledger (`agentmove`): the rows of one
// customer's receipt vouchers written again, and the rows of hotel bookings
// and insurance certificates of fixed periods that never reached it. Each
// repair runs in one transaction with its audit row, and touches only the
// rows it means: a replaced row is found by its own key, never "some row".
// The repairs that write are the administrator's: anyone else is refused in
// words and nothing is written, whatever road calls them.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>

#include <optional>

namespace repair {

struct Customer {
    qint64 agencyId = 0;
    QString name;
    QString account;  // GenAccNo; empty when the customer has none
};
std::optional<Customer> findCustomer(const core::Context& ctx, qint64 agencyId);

struct Result {
    int removed = 0;  // ledger rows replaced
    int written = 0;  // ledger rows written
    int skipped = 0;  // documents already in the ledger
};

// Writes one credit row per receipt voucher of the customer (a customer's
// voucher, servcode 4, whose party number toacc is the customer's; not an
// opening balance's, not a voided one), dated with the voucher's day, under
// its document number, serial and branch, in the voucher's currency at its
// rate (the local value is the amount times the rate; a voucher without a
// currency is a local one; a foreign voucher without a rate refuses the
// whole repair with std::runtime_error). Each voucher's own rows of the
// customer are removed first, each by its row number: found by the
// voucher's serial, or for a voucher saved before serials among the
// customer's credit rows without one by its document number; where such a
// number finds more than one row, or a row another voucher found, the whole
// repair is refused (std::runtime_error). Running it twice leaves one row
// per voucher, and no other row is touched.
core::Outcome<Result> repostReceipts(const core::Context& ctx, const Customer& customer);

// The fixed periods of the booking repairs.
inline const QDate HotelFrom{2013, 2, 1}, HotelTo{2013, 2, 22};
inline const QDate InsuranceFrom{2013, 1, 1}, InsuranceTo{2013, 2, 23};
inline constexpr int HotelService = 3;
inline constexpr int InsuranceService = 2;

// Hotel bookings (`reservations`) and insurance certificates (`insurance`) of
// the fixed periods, as debit rows of their customers. A document whose row
// (customer, document number, service) is already in the ledger is skipped.
int countHotelBookings(const core::Context& ctx);
core::Outcome<Result> postHotelBookings(const core::Context& ctx);
int countInsurance(const core::Context& ctx);
core::Outcome<Result> postInsurance(const core::Context& ctx);

} // namespace repair
