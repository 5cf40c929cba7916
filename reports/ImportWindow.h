// What the windows that import a sales report share: the question for the
// workbook, the run of the window-free import with a progress bar that
// keeps the window painting, and the summary shown at the end (counts, the
// tickets already registered, the lines that could not be registered, which
// the operator may take to a workbook to correct the sheet).
#pragma once

#include "reports/core/SalesImport.h"

#include <QString>

class QProgressBar;
class QWidget;

namespace reports {

// The workbook to import; empty when the operator cancels.
QString pickSalesReport(QWidget* parent);

// Runs `run` (an import of the window-free core) with `bar` showing its
// progress (none: no bar), writing each log line of a ticket already
// registered to the program's log when `options.log` is not set, and
// showing each notice of the reading in its box as it comes when
// `options.notice` is not set. A refusal is shown in its box; a run that
// went through logs the server's text of a failed batch and shows its
// summary (headed by "nothing registered" when it registered no ticket).
// Returns the outcome for the caller to go on with.
core::Outcome<salesimport::ImportSummary>
runSalesImport(QProgressBar* bar, salesimport::ImportOptions options,
               const std::function<core::Outcome<salesimport::ImportSummary>(const salesimport::ImportOptions&)>& run);

// The summary's text: tickets, registered, already registered (with their
// log lines), lines without a ticket number, lines not registered and why.
QString importSummaryText(const salesimport::ImportSummary& s);

// Shows the summary; with unmatched lines, offers them as a workbook.
void showImportSummary(const salesimport::ImportSummary& s);

} // namespace reports
