// The frame the program's list reports share (the operator list, the
// customer and vendor lists, the account ledgers): on every page the
// office's name and the report's title centred at the top, the lines under
// them (print date and time, the period, the operator), the column headings
// shaded and ruled; one ruled row per line; the page number centred at the
// foot. A report adds its own rows, totals and orientation to what this
// returns.
#pragma once

#include "platform/report/Report.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace vrep {

// A line under the title.
struct HeaderLine {
    QString text;
    bool centred = false;
};

struct ListFrame {
    QString office{};               // the office's name as it prints
    QString title{};                // the report's title (also the document's name)
    QList<HeaderLine> lines{};
    Columns columns{};
    QList<Cell> headings{};         // none: the report draws its own column header
};

// The ruled cell of a list, its heading (bold, shaded, centred) and its
// totals (bold).
Style ruledStyle();
Style headingStyle();
Style totalStyle();

// "التاريخ: 15/03/2025    الوقت: 10:30:00", the date in `dateFormat`; the
// caption of the time as the report has it.
QString printedAt(const QDateTime& when, const QString& dateCaption, const QString& dateFormat,
                  const QString& timeCaption);

// The frame as a report of `rowCount` rows; `row` gives the cells of a row
// (none: the report sets its own detail band).
Report listReport(const ListFrame& frame, int rowCount = 0,
                  std::function<QList<Cell>(int row)> row = nullptr);

} // namespace vrep
