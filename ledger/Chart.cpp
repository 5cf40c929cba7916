/*
 * Carries the chart of accounts out to a workbook and back, and lays it out for printing. Export
 * and import share one fixed sheet layout: exportLayout() states it, exportChart() puts it over
 * the caller's options, and readChartFile() hands the sheet's texts to the core's check along with
 * a depth. chartReport() stands apart from both and works on an account list the caller has
 * already read.
 */
#include "ledger/Chart.h"

#include <algorithm>

namespace chart {

vsheet::ExportOptions exportLayout()
{
    vsheet::ExportOptions o;
    o.title = QStringLiteral("acclist");
    o.sheetName = QStringLiteral("Sheet1");
    o.headingRow = 0;
    o.firstRow = 2;
    // Columns, kinds and the seven values that exportChart() puts in a row are matched by
    // position, so adding or moving one means changing all three lists alike.
    o.columns = {2, 3, 4, 5, 6, 7, 8};
    // The number is text, so that a number with a leading zero keeps it.
    o.kinds = {vsheet::ColumnKind::Text, vsheet::ColumnKind::Text, vsheet::ColumnKind::Number,
               vsheet::ColumnKind::Text, vsheet::ColumnKind::Text, vsheet::ColumnKind::Text,
               vsheet::ColumnKind::Text};
    return o;
}

vsheet::ExportResult exportChart(vdb::Connection& company, vsheet::ExportOptions options, int depth)
{
    const QList<Account> list = accounts(company);
    if (list.isEmpty())
        return {};
    // Levels 1, 3 and 5 give a depth of 5. If no account has a stored level, depth stays as it was
    // passed in.
    if (depth <= 0)
        for (const Account& a : list)
            depth = std::max(depth, a.acclevel);
    const vsheet::ExportOptions layout = exportLayout();
    // The caller's layout is overwritten so that the file can be imported again; a title he set is
    // kept.
    options.headingRow = layout.headingRow;
    options.headings.clear();
    options.firstRow = layout.firstRow;
    options.columns = layout.columns;
    options.kinds = layout.kinds;
    options.sheetName = layout.sheetName;
    if (options.title.isEmpty())
        options.title = layout.title;
    QVector<QVariantList> rows;
    rows.reserve(list.size());
    for (const Account& a : list)
    {
        const int level = levelOf(a.acclevel, a.ano, depth);
        // A level of 0 or less becomes an empty cell, not a written 0.
        rows.append({a.ano, a.aname, level > 0 ? QVariant(level) : QVariant(), a.xcurr, a.accgroup, a.accName_En,
                     a.accShortn});
    }
    return vsheet::exportRows(rows, options);
}

ImportCheck checkSheet(const vsheet::Sheet& sheet, int depth)
{
    return checkSheet(sheet.texts(), depth);
}

ImportCheck readChartFile(const QString& path, int depth)
{
    try {
        return checkSheet(vsheet::readSheet(path), depth);
    } catch (const vsheet::SheetError& e) {
        // A file that cannot be read comes back in the same form as one that fails the check, so
        // callers have one error to look at. Other exceptions pass through.
        ImportCheck check;
        check.error = e.message();
        return check;
    }
}

// ---------------------------------------------------------------- print

vrep::Report chartReport(const QList<Account>& accounts, const QString& officeName, const QString& officeFooter,
                         const QDateTime& printedAt)
{
    vrep::Report r;
    r.title = QStringLiteral("دليل الحسابات");
    r.rowCount = static_cast<int>(accounts.size());
    const vrep::Columns columns{{40, Qt::AlignLeading}, {150, Qt::AlignLeading, true}};
    // Formatted once, so that all pages carry the same time.
    const QString when = vrep::ltr(printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    r.pageHeader = [officeName, when](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(officeName, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("دليل الحسابات"), {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(when, {.size = 9, .align = Qt::AlignTrailing});
    };
    r.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        b.row(columns, {QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب")},
              {.bold = true, .borders = vrep::BottomBorder, .fill = QColor(220, 220, 220)});
    };
    // The functions hold copies because the report is drawn after chartReport() has returned; a
    // reference to the caller's list could be dead by then.
    r.detail = [accounts, columns](vrep::Band& b, int row) {
        const Account& a = accounts.at(row);
        b.row(columns, {vrep::ltr(a.ano), a.aname});
    };
    r.pageFooter = [officeFooter](vrep::Band& b, const vrep::PageInfo&) {
        b.rule();
        b.paragraph(officeFooter, {.size = 9, .align = Qt::AlignHCenter});
    };
    return r;
}

} // namespace chart
