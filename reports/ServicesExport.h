// How the services report's rows go to a workbook: one worksheet "Sheet1",
// the 38 headings in row 5, one row per service from row 6, amounts and
// rates as numbers, dates as dates.
#pragma once

#include "platform/sheet/Sheet.h"
#include "reports/core/ServicesReport.h"

namespace reports {

inline vsheet::ExportOptions servicesExportOptions()
{
    vsheet::ExportOptions options;
    options.title = QStringLiteral("ServicesReport");
    options.sheetName = QStringLiteral("Sheet1");
    options.headings = servicesExportHeadings();
    options.headingRow = 5;
    options.firstRow = 6;
    for (int i = 0; i < options.headings.size(); ++i)
        switch (servicesExportKind(i)) {
        case ExportKind::Number: options.kinds << vsheet::ColumnKind::Number; break;
        case ExportKind::Date: options.kinds << vsheet::ColumnKind::Date; break;
        case ExportKind::Text: options.kinds << vsheet::ColumnKind::Text; break;
        }
    return options;
}

} // namespace reports
