/*
 * Builds the rows and the export options of a one-day sample sales report. The rows carry the
 * cells, the options say where they go on the sheet and which columns are dates, and the caller
 * hands both to the sheet export. The heading list, the date column test and the cells of a row
 * share one zero-based column order, so a column added or moved in one must change in all three.
 */
#include "demo/core/SalesReportSample.h"

#include "demo/core/DemoDocuments.h"

namespace demo {

const QStringList& salesReportHeadings()
{
    static const QStringList headings = {
        QStringLiteral("Vendor"),   QStringLiteral("Client"), QStringLiteral("Pax"),
        QStringLiteral("PNR"),      QStringLiteral("Class"),  QStringLiteral("Ticket#"),
        QStringLiteral("IssueDate"), QStringLiteral("Flt#"),  QStringLiteral("Flight Date"),
        QStringLiteral("Status"),   QStringLiteral("Fare"),   QStringLiteral("Tax"),
        QStringLiteral("Comm"),     QStringLiteral("Agent ID"), QStringLiteral("Route")};
    return headings;
}

// Counted from zero: 6 is IssueDate and 8 is Flight Date in salesReportHeadings().
bool salesReportDateColumn(int column) { return column == 6 || column == 8; }

QVector<QVariantList> sampleSalesReportRows(const QDate& day)
{
    struct Sample {
        const Party* customer;
        const char* pax;
        const char* fare;
        const char* tax;
        const char* comm;
    };
    const Sample samples[] = {{&nakheel, "SAMPLE/ALI MR", "850", "170", "25"},
                              {&waha, "SAMPLE/MONA MRS", "620", "140", "15"},
                              {&waha, "SAMPLE/OMAR MR", "1240", "210", "40"}};
    QVector<QVariantList> rows;
    int n = 0;
    for (const Sample& s : samples) {
        ++n;
        // With vendor number 148, the first ticket of 3 May gets PNR SMP05031 and ticket number
        // 148-705030001-1: the vendor, a 7, month and day, then n padded to four digits. The two
        // days go in as QDate, not as text, to suit their Date columns.
        rows.append({QString::fromLatin1(libyan.number), QString::fromLatin1(s.customer->number),
                     QString::fromLatin1(s.pax), QStringLiteral("SMP%1%2").arg(day.toString(QStringLiteral("MMdd"))).arg(n),
                     QStringLiteral("Y"),
                     QStringLiteral("%1-7%2%3-1")
                         .arg(QLatin1String(libyan.number), day.toString(QStringLiteral("MMdd")))
                         .arg(n, 4, 10, QLatin1Char('0')),
                     day, QStringLiteral("148"), day.addDays(7), QStringLiteral("ETKT"),
                     QString::fromLatin1(s.fare), QString::fromLatin1(s.tax), QString::fromLatin1(s.comm),
                     QStringLiteral("DEMO"), QStringLiteral("TIP-IST")});
    }
    return rows;
}

vsheet::ExportOptions sampleSalesReportOptions(const QString& path)
{
    vsheet::ExportOptions o;
    o.path = path;
    o.sheetName = QStringLiteral("Sales");
    o.headings = salesReportHeadings();
    o.headingRow = 2;
    o.firstRow = 3;
    o.rightToLeft = false;
    o.open = false;
    // One kind a heading, in heading order, so that kinds[c] belongs to column c.
    for (int c = 0; c < salesReportHeadings().size(); ++c)
        o.kinds << (salesReportDateColumn(c) ? vsheet::ColumnKind::Date : vsheet::ColumnKind::Text);
    return o;
}

} // namespace demo
