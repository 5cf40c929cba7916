/*
 * Unwraps a sheet into its texts and hands them, with the context and progress callback, to the
 * importer overloads that work on texts.
 */
#include "refdata/PartyImport.h"

#include "platform/sheet/Sheet.h"

namespace parties {

ImportOutcome importCustomers(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportProgress& progress)
{
    return importCustomers(ctx, sheet.texts(), progress);
}

ImportOutcome importVendors(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportProgress& progress)
{
    return importVendors(ctx, sheet.texts(), progress);
}

} // namespace parties
