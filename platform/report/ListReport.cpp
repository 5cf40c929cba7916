/*
 * Holds the table styles shared by the reports and builds the plain list report. The heading and
 * total styles start from ruledStyle, so a change to its borders reaches them too. listReport only
 * stores closures in the Report: `row` is called when a line is drawn, so whatever it refers to
 * must live as long as the report.
 */
#include "platform/report/ListReport.h"

#include <QColor>

namespace vrep {

Style ruledStyle() { return {.borders = BoxBorder}; }

Style headingStyle()
{
    Style s = ruledStyle();
    s.bold = true;
    s.fill = QColor(220, 220, 220);
    s.align = Qt::AlignHCenter;
    return s;
}

Style totalStyle()
{
    Style s = ruledStyle();
    s.bold = true;
    return s;
}

QString printedAt(const QDateTime& when, const QString& dateCaption, const QString& dateFormat,
                  const QString& timeCaption)
{
    // Only the values go through ltr(), not the captions. The time has a fixed 24-hour form, such
    // as 14:05:09, while the caller chooses the date's.
    return dateCaption + QStringLiteral(": ") + ltr(when.toString(dateFormat)) + QStringLiteral("    ")
           + timeCaption + QStringLiteral(": ") + ltr(when.toString(QStringLiteral("hh:mm:ss")));
}

Report listReport(const ListFrame& frame, int rowCount, std::function<QList<Cell>(int row)> row)
{
    Report report;
    report.title = frame.title;
    report.rowCount = rowCount;
    report.pageHeader = [office = frame.office, title = frame.title, lines = frame.lines](Band& b, const PageInfo&) {
        b.paragraph(office, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(title, {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        for (const HeaderLine& line : lines)
            b.paragraph(line.text, line.centred ? Style{.align = Qt::AlignHCenter} : Style{});
        b.space(2);
    };
    if (!frame.headings.isEmpty()) {
        // Captures the same columns as the detail below, which keeps the headings aligned with
        // their cells.
        report.columnHeader = [columns = frame.columns, headings = frame.headings](Band& b, const PageInfo&) {
            b.row(columns, headings, headingStyle());
        };
    }
    // An empty function leaves the report without detail rows. The test has to precede the move
    // into the closure, which may empty the parameter.
    if (row) {
        report.detail = [columns = frame.columns, row = std::move(row)](Band& b, int r) {
            b.row(columns, row(r), ruledStyle());
        };
    }
    report.pageFooter = [](Band& b, const PageInfo&) {
        b.pageNumber(QRectF(0, 0, 0, 0), QStringLiteral("صفحة %1"), {.align = Qt::AlignHCenter});
    };
    return report;
}

} // namespace vrep
