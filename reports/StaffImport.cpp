/*
 * Builds the options of the staff layout, with the vendor's account and the placeholder
 * customer's, and lets runSalesImport run the read of the picked workbook.
 */
#include "reports/StaffImport.h"

#include "platform/ui/FileDialogs.h"
#include "reports/ImportWindow.h"
#include "shell/ReportWindow.h"

namespace reports {

core::Outcome<salesimport::ImportSummary> runStaffImport(QWidget* parent, const QString& vendorAccount,
                                                         QProgressBar* bar)
{
    using Result = core::Outcome<salesimport::ImportSummary>;
    const QString path = vui::openFileName(parent, QStringLiteral("استيراد تذاكر الاجنحة من ملف اكسل"));
    if (path.isEmpty())
        return Result::refuse(QString());
    const core::Context& ctx = reportui::context();
    salesimport::ImportOptions o = salesimport::ImportOptions::of(salesimport::Layout::Staff);
    o.vendorAccount = vendorAccount;
    o.unknownCustomerAccount = salesimport::placeholderCustomerAccount(ctx);
    // The lambda holds `ctx` and `path` by reference, so it must have run before this function
    // returns. It reads with the options handed to it.
    return runSalesImport(bar, o, [&](const salesimport::ImportOptions& options) {
        return salesimport::importFile(ctx, path, options);
    });
}

} // namespace reports
