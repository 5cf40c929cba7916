// Cancelling a registered service, without a window: the service and the
// rows its registration wrote beside it (its tax, route, customer-ledger,
// cashier and vendor-ledger rows, all found by its key) are deleted, and
// the lines of its journal entry are zeroed in place with a remark naming
// the cancelled service, the entry keeping its number, so the journal no
// longer carries a sale that does not exist. The audit row, the deletes and
// the journal are one transaction. A service that is settled in the
// customer's account or invoiced is refused: its settlement or invoice
// still names it.
//
// The cancel form finds the service by carrier, status and document number
// (cancelService); the refunds account cancels a service it knows by its key
// (cancelServiceByKey).
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>

#include <optional>

namespace services {

struct CancelRequest {
    QString carrier;  // edtcarrier
    QString status;   // edtstatus
    QString docno;    // edtdocno
};

struct Cancelled {
    qint64 sn = 0;
    int journalLines = 0;  // the journal lines zeroed
};
using CancelOutcome = core::Outcome<Cancelled>;

// An operator below level 3 is refused without a message; a missing box,
// with "يجب تحديد الشركة الناقلة"; otherwise the question "هل ترغب فعلاً في
// حذف هذه المعاملة", whose Yes finds the first service of the three values
// and cancels it (cancelServiceByKey) and whose No writes nothing (refused
// without a message).
CancelOutcome cancelService(const core::Context& ctx, const CancelRequest& request);

// The audit row of a cancel, for an opener that names the service its own
// way; none: "حذف خدمة " and the document number, its status and carrier.
// `operation` is also the remark of the zeroed journal lines.
struct CancelTrace {
    QString operation, details, more1, more2;
};

// Cancels the service `sn`: refused below level 3 ("لا يوجد لديك مستوى
// صلاحية لإجراء هذه العملية"), when there is none, when it is settled or
// invoiced; saved with the completion message "تم حذف هذه المعاملة  بنجاح".
CancelOutcome cancelServiceByKey(const core::Context& ctx, qint64 sn, const std::optional<CancelTrace>& trace = {});

// Tests break a cancel through core::faultPoint: "traceop", then each
// delete by its table ("foreigntrans", "foretax", "foredetails",
// "agentmove", "cashier", "vendorstatment"), then "details".

} // namespace services
