/*
 * Builds the printed journal voucher and sends it to paper. readLines turns the scratch table into
 * finished texts, voucherReport hangs them on a document frame through heading, row and closing
 * callbacks, and printVoucher renders that frame. Drawing therefore runs no query and does no
 * arithmetic. The column widths, the headings and the cells of each row are matched by position
 * alone, so a change to one needs the same change in the others.
 */
#include "ledger/GLEntryPrint.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "shell/core/Money.h"

#include <stdexcept>

namespace glprint {

namespace {

const QString kDots = QStringLiteral("..............................................");

} // namespace

// Reading order, from the right: debit, credit, account name, line
// explanation, document number, account number; 190 mm across the page.
const vrep::Columns& entryColumns()
{
    // Static, because callers get a reference that must outlive the call. The widths add up to the
    // page: 27 + 27 + 48 + 44 + 22 + 22 = 190.
    static const vrep::Columns cols{{27, vrep::AlignAmount},
                                    {27, vrep::AlignAmount},
                                    {48, Qt::AlignLeading, true},
                                    {44, Qt::AlignLeading, true},
                                    {22, Qt::AlignHCenter},
                                    {22, Qt::AlignHCenter}};
    return cols;
}

QList<vrep::Cell> entryHeadings()
{
    return {QStringLiteral("منـــــــــــــه"), QStringLiteral("لـــــــــــــــه"), QStringLiteral("اسم الحساب"),
            QStringLiteral("البيـــــــــــان"), QStringLiteral("رقم المستند"), QStringLiteral("الرقم بالدليل")};
}

void entryClosing(vrep::Band& b, const QString& debitTotal, const QString& creditTotal, const QString& explanation)
{
    vrep::Style total = vrep::ruledStyle();
    total.bold = true;
    // Just two cells are given, which puts the totals under the first two columns, debit and
    // credit.
    b.row(entryColumns(), {vrep::ltr(debitTotal), vrep::ltr(creditTotal)}, total);
    b.space(4);
    b.paragraph(QStringLiteral("شرح القيد : ") + explanation, {.wrap = true});
    b.space(12);
    // These widths also fill the 190 mm: 63 + 64 + 63. The dotted lines below use the same
    // columns, so each stands under its caption.
    const vrep::Columns signatures{{63, Qt::AlignHCenter}, {64, Qt::AlignHCenter}, {63, Qt::AlignHCenter}};
    b.row(signatures, {QStringLiteral("اعـــــــــداد"), QStringLiteral("مراجعـــــــــة"),
                       QStringLiteral("اعتمــــــــــاد")},
          {.bold = true});
    b.space(8);
    b.row(signatures, {kDots, kDots, kDots});
}

QString entryLabel(qint64 entityNo, const QDate& date)
{
    // Two is a minimum width, not a limit: entry 5 in March gives "05 / 03", entry 123 gives "123
    // / 03".
    return QStringLiteral("%1").arg(entityNo, 2, 10, QLatin1Char('0')) + QStringLiteral(" / ") +
           date.toString(QStringLiteral("MM"));
}

QList<VoucherLine> readLines(vdb::Connection& company, const QString& scratchTable, int places)
{
    if (!vdb::isSafeName(scratchTable))
        throw std::invalid_argument("unsafe scratch table name");
    // Read as stored (four decimals) and written at the company's places.
    const int kept = qBound(0, places, money::kMaxPlaces);
    // The table name enters the SQL through arg(), since a name cannot be a bound parameter; hence
    // the check at the top of the method.
    vdb::Query q(company);
    q.setSql(QStringLiteral("SELECT t.madeen, t.daeen, a.aname, t.moredesc, t.docno, t.AccNo"
                            " FROM %1 t JOIN acclist a ON a.ano = t.AccNo ORDER BY t.sn")
                 .arg(scratchTable));
    q.open();
    QList<VoucherLine> lines;
    for (; !q.eof(); q.next())
        lines << VoucherLine{money::Amount::of(q.field(0)).rounded(kept).toString(),
                             money::Amount::of(q.field(1)).rounded(kept).toString(), q.field(2).asString(),
                             q.field(3).asString(), q.field(4).asString(), q.field(5).asString()};
    return lines;
}

vrep::Report voucherReport(const Voucher& v)
{
    vrep::DocumentFrame f;
    f.title = QStringLiteral("قيد يومية رقم ") + entryLabel(v.entityNo, v.date);
    // The logo stretched to its frame over the office's name.
    f.letterhead = {.logo = v.logo, .logoMode = Qt::IgnoreAspectRatio, .office = v.officeName};
    f.footer = v.officeFooter;
    // The callbacks hold their own copies of the voucher, so they do not depend on how long the
    // caller's object lives.
    f.heading = [v](vrep::Band& b) {
        b.paragraph(QStringLiteral("قيد يومية رقم ") + vrep::ltr(entryLabel(v.entityNo, v.date)),
                    {.size = 13, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("تاريخ القيد ") + vrep::ltr(vui::formatDate(v.date)),
                    {.align = Qt::AlignHCenter});
        b.space(3);
    };
    f.columns = entryColumns();
    f.headings = entryHeadings();
    f.rowCount = int(v.lines.size());
    f.row = [v](int row) -> QList<vrep::Cell> {
        const VoucherLine& l = v.lines.at(row);
        return {vrep::ltr(l.debit), vrep::ltr(l.credit), l.accountName, l.explanation, l.docNo, l.accNo};
    };
    f.closing = [v](vrep::Band& b) { entryClosing(b, v.debitTotal, v.creditTotal, v.explanation); };
    return vrep::documentReport(f);
}

void printVoucher(const Voucher& voucher)
{
    // Rendered once: the preview shows the very document that printDirect could not print.
    const vrep::Document doc = vrep::render(voucherReport(voucher));
    if (!vrep::printDirect(doc))
        vrep::preview(doc);
}

} // namespace glprint
