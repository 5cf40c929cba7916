// The chart of accounts' workbook and print: the export of the chart form,
// the reading of an imported workbook (checked and written by the core,
// ledger/core/Chart.h) and the printed list.
#pragma once

#include "ledger/core/Chart.h"
#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"

#include <QDateTime>

namespace chart {

// The chart's own sheet: no headings, one row per account from row 2, the
// number in column B, the name in C, the level in D, then the currency, the
// group, the English name and the short name (E to H), so that an account
// the file brings into another chart keeps them.
vsheet::ExportOptions exportLayout();
// Writes every account in number order, each with its level (an account
// stored without one gets the level its number's length stands for on a
// chart of `depth` levels; 0 takes the chart's deepest stored level), so
// that importing the file gives the same chart. An empty chart writes
// nothing (rows 0, no path). `options` supplies the file and whether to open it.
vsheet::ExportResult exportChart(vdb::Connection& company, vsheet::ExportOptions options = {}, int depth = 0);

// The workbook's first sheet checked as checkSheet() does.
ImportCheck checkSheet(const vsheet::Sheet& sheet, int depth = 0);
// Reads the file and checks it; a file that cannot be read gives the reason.
ImportCheck readChartFile(const QString& path, int depth = 0);

// ---------------------------------------------------------------- print

// The printed chart: A4 portrait, a page header with the office name, the
// title "دليل الحسابات" and the time of printing, the headings "رقم الحساب"
// and "اسم الحساب", one line per account and the office footer.
vrep::Report chartReport(const QList<Account>& accounts, const QString& officeName, const QString& officeFooter,
                         const QDateTime& printedAt);

} // namespace chart
