/*
 * Turns a DocumentFrame into a Report whose parts are closures, run later when the report is
 * drawn. With two copies on a page, each detail row is a whole copy drawn by drawCopy. Otherwise
 * the letterhead and heading become the page header, the lines the detail rows and the closing the
 * summary, or a group footer when the document is repeated. The closures hold copies of the
 * frame's members, so the frame itself may go, but whatever its own functions refer to must live
 * until the drawing is done.
 */
#include "platform/report/DocumentReport.h"

#include "platform/report/ListReport.h"
#include "platform/win/Win.h"

#include <QFile>

#include <algorithm>

namespace vrep {

namespace {

void drawLetterhead(Band& b, const Letterhead& lh)
{
    const double top = b.height();
    // Each text column takes 38% of the width and the logo the 24% between them: a band 200 mm
    // wide gives 76, 48 and 76.
    const double side = b.width() * 0.38;
    double bottom = top;
    if (!lh.logo.isEmpty() || !lh.arabic.isEmpty() || !lh.english.isEmpty()) {
        // The logo's frame keeps its place when there is no logo.
        b.picture(QRectF(side, top, b.width() - 2 * side, lh.logoHeight), lh.logo, lh.logoMode);
        bottom = top + lh.logoHeight;
    }
    double y = top;
    for (const LetterLine& l : lh.arabic)
        if (!l.text.isEmpty())
            y = b.text(QRectF(0, y, side, 0), l.text,
                       {.size = l.size, .bold = l.bold, .family = l.font, .align = Qt::AlignHCenter});
    bottom = std::max(bottom, y);
    y = top;
    for (const LetterLine& l : lh.english)
        if (!l.text.isEmpty())
            y = b.text(QRectF(b.width() - side, y, side, 0), ltr(l.text),
                       {.size = l.size, .bold = l.bold, .family = l.font, .align = Qt::AlignHCenter});
    bottom = std::max(bottom, y);
    // The columns and the logo are placed side by side from the same top. The band is extended
    // only by what it lacks to reach the deepest of them, so that the office line starts below all
    // three.
    if (bottom > b.height())
        b.space(bottom - b.height());
    if (!lh.office.isEmpty()) {
        b.paragraph(lh.office, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
    }
}

// One whole copy in one band: letterhead, heading, lines, closing, footer.
void drawCopy(Band& b, const DocumentFrame& f, int copy)
{
    drawLetterhead(b, f.letterhead);
    // copyBody replaces only the heading; the table, closing and footer below are drawn for both
    // kinds of copy.
    if (f.copyBody)
        f.copyBody(b, copy);
    else if (f.heading)
        f.heading(b);
    if (!f.headings.isEmpty())
        b.row(f.columns, f.headings, headingStyle());
    if (f.row)
        for (int r = 0; r < f.rowCount; ++r)
            b.row(f.columns, f.row(r), ruledStyle());
    if (f.closing)
        f.closing(b);
    if (!f.footer.isEmpty()) {
        b.space(2);
        b.paragraph(f.footer, {.size = 9, .align = Qt::AlignHCenter});
    }
}

} // namespace

QByteArray logoFile(const QStringList& windowsPaths)
{
    QByteArray found;
    for (const QString& path : windowsPaths) {
        QFile f(vwin::mapPath(path));
        // There is no break, so a later file replaces an earlier one. A file that exists but
        // cannot be opened leaves the earlier bytes in place.
        if (f.exists() && f.open(QIODevice::ReadOnly))
            found = f.readAll();
    }
    return found;
}

void amountInWords(Band& band, const QString& caption, const QString& words)
{
    band.space(2);
    band.paragraph(caption + QStringLiteral(" ") + words,
                   {.bold = true, .wrap = true, .borders = BoxBorder, .padding = 2, .vpadding = 1.5});
}

Report documentReport(const DocumentFrame& frame)
{
    Report r;
    r.title = frame.title;
    r.setLandscape(frame.landscape);
    r.setLeftToRight(frame.leftToRight);
    // Any count from 2 up gives exactly two copies. This branch returns early, so `repeat` and the
    // page header, summary and page footer set further down do not apply to it.
    if (frame.copies >= 2) {
        // Each page holds the document twice, the upper copy ended by a
        // dashed line to cut along; every copy is one band of half a page.
        const QSizeF page = r.pageSize.size(QPageSize::Millimeter);
        // The page size is given upright, so on a landscape page the height is its width.
        const double height = frame.landscape ? page.width() : page.height();
        // The 1 mm taken off each half keeps rounding from pushing the lower copy to a new page.
        // A4 upright with 10 mm margins gives (297 - 20) / 2 - 1 = 137.5.
        const double half = (height - r.margins.top() - r.margins.bottom()) / 2 - 1;
        r.rowCount = 2;
        r.detail = [frame, half](Band& b, int copy) {
            drawCopy(b, frame, copy);
            // Stretches a short copy to the full half, so that the second copy starts in the lower
            // half of the page. A taller copy keeps its height.
            b.setHeight(std::max(b.height(), half));
            if (frame.boxed)
                b.frame(QRectF(0, 0, b.width(), half - 2), {.borders = BoxBorder, .borderWidth = 0.8});
            if (copy == 0)
                b.line(QPointF(0, half - 0.5), QPointF(b.width(), half - 0.5), 0.2, Qt::gray);
        };
        return r;
    }
    r.rowCount = frame.rowCount;
    r.pageHeader = [frame](Band& b, const PageInfo&) {
        drawLetterhead(b, frame.letterhead);
        if (frame.heading)
            frame.heading(b);
    };
    if (!frame.headings.isEmpty())
        r.columnHeader = [columns = frame.columns, headings = frame.headings](Band& b, const PageInfo&) {
            b.row(columns, headings, headingStyle());
        };
    if (frame.row)
        r.detail = [columns = frame.columns, row = frame.row](Band& b, int i) { b.row(columns, row(i), ruledStyle()); };
    if (frame.closing)
        r.summary = frame.closing;
    // The rows carry the copies, so n is at least 1 here, which the division and the remainder
    // below rely on.
    if (frame.repeat > 1 && frame.rowCount > 0) {
        // Copy k is rows k*n .. k*n+n-1 of one group; each group starts a
        // page and ends with the closing.
        const int n = frame.rowCount;
        r.rowCount = n * frame.repeat;
        if (r.detail)
            r.detail = [detail = r.detail, n](Band& b, int i) { detail(b, i % n); };
        Group copy;
        copy.key = [n](int i) { return QVariant(i / n); };
        copy.newPage = true;
        copy.footer = [closing = frame.closing](Band& b, int) {
            if (closing)
                closing(b);
        };
        r.groups.append(copy);
        // The group footer now draws the closing after each copy; leaving the summary set would
        // print it once more at the end.
        r.summary = nullptr;
    }
    if (!frame.footer.isEmpty())
        r.pageFooter = [footer = frame.footer](Band& b, const PageInfo&) {
            b.paragraph(footer, {.size = 9, .align = Qt::AlignHCenter});
        };
    return r;
}

} // namespace vrep
