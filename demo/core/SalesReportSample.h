// An airline's sales report as the services report's import reads it by
// header (the headings in row 2, the tickets from row 3): the headings the
// import looks for, and the demo's sample of one day, which scripts/run
// writes beside the configuration so that a newcomer can import it.
#pragma once

#include "platform/sheet/Sheet.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace demo {

// The report's headings, in their columns (A to O).
const QStringList& salesReportHeadings();

// The columns that hold a day (the issue and the flight dates).
bool salesReportDateColumn(int column);

// The sample report of `day`: three tickets of the demo's Libyan Airlines
// (vendor 148) sold to its customers 1 and 2, numbered after the day so
// that each day's sample registers anew; one list row a ticket, in the
// headings' columns.
QVector<QVariantList> sampleSalesReportRows(const QDate& day);

// How the sample is written to `path`: the headings in row 2, the tickets
// from row 3, the days as dates and every other cell as text, opened by
// nothing.
vsheet::ExportOptions sampleSalesReportOptions(const QString& path);

} // namespace demo
