// Customers and vendors imported from a workbook: the sheet read by the
// spreadsheet layer, then checked and written by the window-free importer
// (refdata/core/Parties.h).
#pragma once

#include "refdata/core/Parties.h"

namespace vsheet {
struct Sheet;
}

namespace parties {

ImportOutcome importCustomers(const core::Context& ctx, const vsheet::Sheet& sheet,
                              const ImportProgress& progress = {});
ImportOutcome importVendors(const core::Context& ctx, const vsheet::Sheet& sheet,
                            const ImportProgress& progress = {});

} // namespace parties
