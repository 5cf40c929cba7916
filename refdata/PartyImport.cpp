#include "refdata/PartyImport.h"

#include "platform/sheet/Sheet.h"

namespace parties {

ImportOutcome importCustomers(vdb::Connection& company, const vsheet::Sheet& sheet, int compId,
                              const ImportProgress& progress)
{
    return importCustomers(company, sheet.texts(), compId, progress);
}

ImportOutcome importVendors(vdb::Connection& company, const vsheet::Sheet& sheet, const ImportProgress& progress)
{
    return importVendors(company, sheet.texts(), progress);
}

} // namespace parties
