/*
 * Draws the one-page issue request. trReport fills the letterhead and footer from the company
 * settings and hands the page's data to body, which is called when the heading band is drawn. body
 * places everything by a running height y that starts below what the band already holds, so moving
 * or adding a part shifts all that follows it.
 */
#include "tickets/TRPrint.h"

#include "platform/report/DocumentReport.h"

namespace tickets {

// Both parts are trimmed, so " 123 " and "456 " give "123-456". The dash is put in even when a
// part is empty.
QString trDocument(const QString& carrier, const QString& docNo)
{
    return carrier.trimmed() + QLatin1Char('-') + docNo.trimmed();
}

namespace {

void body(vrep::Band& b, const TRPage& p)
{
    const double w = b.width();
    vrep::Style caption;
    caption.size = 11;
    caption.bold = true;
    // The other styles are copies of caption as it stands here, so a size or weight meant for all
    // of them has to be set before this line.
    vrep::Style value = caption;
    value.borders = vrep::BottomBorder;
    vrep::Style title = caption;
    title.size = 16;
    title.align = Qt::AlignHCenter;
    title.borders = vrep::BoxBorder;
    vrep::Style english = caption;
    english.align = Qt::AlignLeft | Qt::AlignAbsolute;

    double y = b.height() + 3;
    b.text(QRectF(w / 2 - 45, y, 90, 9), QStringLiteral("رقم طلب الاصدار ") + vrep::ltr(p.trNo), title);
    b.text(QRectF(w - 62, y + 1, 20, 7), QStringLiteral("التاريخ"), caption);
    b.text(QRectF(w - 42, y + 1, 39, 7), vrep::ltr(p.date.toString(QStringLiteral("dd/MM/yyyy"))), value);
    y += 14;

    // Two boxes a row: the right one and the left one, each with its Arabic
    // and English caption.
    auto boxed = [&](double x, double at, const QString& arabic, const QString& eng, const QString& text) {
        // Two boxes fill a row with margins of 2 and a gap of 4: at a width of 190 each is 91
        // wide, one from 2 to 93 and the other from 97 to 188. The caller moves y on by itself; a
        // box is 16 high, so a step of 19 leaves 3 free.
        const double bw = w / 2 - 4;
        vrep::Style frame;
        frame.borders = vrep::BoxBorder;
        b.frame(QRectF(x, at, bw, 16), frame);
        b.text(QRectF(x + 2, at + 1, bw / 2, 6), arabic, caption);
        b.text(QRectF(x + bw / 2, at + 1, bw / 2 - 2, 6), eng, english);
        b.text(QRectF(x + 2, at + 8, bw - 4, 7), text, value);
    };
    boxed(2, y, QStringLiteral("الجهة المستفيدة"), QStringLiteral("Beneficiary"), p.beneficiary);
    boxed(w / 2 + 2, y, QStringLiteral("الناقل و المزود"), QStringLiteral("Carrier & Vendor"), p.carrier);
    y += 19;
    boxed(2, y, QStringLiteral("نوع الخدمة"), QStringLiteral("Service Type"), p.status);
    boxed(w / 2 + 2, y, QStringLiteral("رقم الحجز"), QStringLiteral("PNR"), vrep::ltr(p.pnr));
    y += 21;

    // The passengers' table: the first row filled, eight more on dotted lines.
    vrep::Style head = caption;
    head.borders = vrep::BoxBorder;
    head.align = Qt::AlignHCenter;
    b.text(QRectF(2, y, w / 2 - 4, 7), QStringLiteral("Doc. No"), head);
    b.text(QRectF(w / 2 + 2, y, w / 2 - 4, 7), QStringLiteral("Pax Name"), head);
    y += 8;
    for (int row = 0; row < 9; ++row) {
        if (row == 0) {
            b.text(QRectF(2, y, w / 2 - 4, 7), vrep::ltr(trDocument(p.carrier, p.docNo)), caption);
            b.text(QRectF(w / 2 + 2, y, w / 2 - 4, 7), vrep::ltr(p.paxName), caption);
        }
        b.line(QPointF(2, y + 7), QPointF(w / 2 - 2, y + 7), 0.1, Qt::gray);
        b.line(QPointF(w / 2 + 2, y + 7), QPointF(w - 2, y + 7), 0.1, Qt::gray);
        y += 8;
    }
    y += 4;
    boxed(2, y, QStringLiteral("مسار الرحلة"), QStringLiteral("Flight Route"), vrep::ltr(p.route));
    y += 22;
    b.text(QRectF(w - 60, y, 25, 7), QStringLiteral("رمز الموظف"), caption);
    b.text(QRectF(w - 35, y, 33, 7), p.staff, value);
    // Ends the band 3 below the staff line, which is 7 high. It has to stay after the last change
    // to y, and anything added underneath must raise it.
    b.setHeight(y + 10);
}

} // namespace

vrep::Report trReport(const core::Context& ctx, const TRPage& page)
{
    const core::CompanySettings& s = ctx.settings;
    const QString arabic[] = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    const QString arabicFonts[] = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    const QString english[] = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    const QString englishFonts[] = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    static const double sizes[] = {16, 12, 10, 8};
    vrep::DocumentFrame f;
    f.title = QStringLiteral("طلب اصدار ") + page.trNo;
    for (int i = 0; i < 4; ++i) {
        f.letterhead.arabic.append({arabic[i], arabicFonts[i], sizes[i], i == 0});
        f.letterhead.english.append({english[i], englishFonts[i], sizes[i], i == 0});
    }
    f.letterhead.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    f.letterhead.logoHeight = 25;
    f.footer = s.PrnOfficeFooter;
    // The page is captured by value because body runs later, when the caller's page may be gone.
    f.heading = [page](vrep::Band& b) { body(b, page); };
    return vrep::documentReport(f);
}

} // namespace tickets
