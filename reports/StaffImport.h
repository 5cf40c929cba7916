// The staff sales report's import of an airline's sales report in its
// fixed fifteen-column layout (data from row 3, the issuing staff found by
// reservation-system code): the tickets are registered as services of code
// "1" in the local currency under the vendor chosen on the form, coupon
// lines of one ticket as one service with their routes joined; nothing is
// posted and the report is not run again.
#pragma once

#include "reports/core/SalesImport.h"

#include <QString>

class QProgressBar;
class QWidget;

namespace reports {

// Asks for the workbook, imports it with `bar` showing the progress (none:
// no bar) and shows the summary. `vendorAccount`: the account of the vendor
// chosen on the form; empty: the placeholder vendor's. A ticket whose
// customer number matches no customer goes to the placeholder customer.
// Refused without a message when the operator cancels the question.
core::Outcome<salesimport::ImportSummary> runStaffImport(QWidget* parent, const QString& vendorAccount,
                                                         QProgressBar* bar = nullptr);

} // namespace reports
