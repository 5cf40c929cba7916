/*
 * Lays out a hotel invoice as a report in two forms drawn from the same HotelPrintData: a final
 * invoice in the invoice's own currency, and a charge invoice that also turns the figures into
 * local currency at the given rate. hotelFrame supplies the title, letterhead, heading and row
 * count they share; each public function adds its columns, row builder and closing block and hands
 * the frame to documentReport. The builders are callbacks holding their own copies of the data, so
 * they don't depend on the caller's object staying alive.
 */
#include "invoicing/HotelInvoicePrint.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/ListReport.h"
#include "shell/core/AmountText.h"

#include <QImage>

namespace invoicing {

using money::Amount;

namespace {

const QString kDate = QStringLiteral("dd/MM/yyyy");

// The sums as the hotel invoices have always printed them.
QString sumFigure(const Amount& a) { return a.format(QStringLiteral("###,###,##0.000")); }
QString figure(const Amount& a, int places) { return vrep::ltr(money::shown(a, places, money::Shown::Plain)); }
// A rate or percentage without the zeros of its unused places: "4.5", "10".
QString shortNumber(QString t)
{
    // Only zeros after a point may go: "4.500" becomes "4.5", and "10.000" becomes "10." and then
    // "10". Without this test a plain "10" would shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return vrep::ltr(t);
}
QString dateText(const QDate& d) { return d.isValid() ? vrep::ltr(d.toString(kDate)) : QString(); }

// A logo narrower than the box it was drawn for fills it.
vrep::Letterhead hotelLetterhead(const InvoicePrintData& d)
{
    vrep::Letterhead lh = invoiceLetterhead(d);
    if (!lh.logo.isEmpty() && QImage::fromData(lh.logo).width() < 149)
        lh.logoMode = Qt::IgnoreAspectRatio;
    return lh;
}

// What both invoices carry above their lines.
vrep::DocumentFrame hotelFrame(const HotelPrintData& data, const QString& title, const QString& currency)
{
    const InvoicePrintData& d = data.frame;
    vrep::DocumentFrame f;
    f.title = title + QLatin1Char(' ') + d.number;
    f.letterhead = hotelLetterhead(d);
    f.footer = d.officeFooter;
    const QString addressee = d.addressee.trimmed().isEmpty() ? d.custName : d.addressee;
    // Takes copies because the callback is kept in the frame and outlives this function, whose
    // locals are gone by the time it runs.
    f.heading = [d, title, currency, addressee](vrep::Band& b) {
        const double w = b.width();
        b.rule(0.4);
        // Starts below what the band already holds. The first 1, the steps of 10, 8 and 9 and the
        // last 9 add up to 37, and setHeight claims that room by hand because each text is placed
        // at a fixed rectangle. A row added here needs its own step.
        double y = b.height() + 1;
        vrep::Style boxed{.size = 14, .bold = true, .align = Qt::AlignHCenter, .borders = vrep::BoxBorder};
        // In a band 190 wide the box runs from 60 to 130, clear of the date, which ends at 58.
        b.text(QRectF(w / 2 - 35, y, 70, 8), title + QLatin1Char(' ') + vrep::ltr(d.numberText), boxed);
        b.text(QRectF(0, y, 28, 7), QStringLiteral("تاريخ الفاتورة"), {.bold = true});
        b.text(QRectF(28, y, 30, 7), dateText(d.date));
        y += 10;
        b.text(QRectF(0, y, 28, 7), QStringLiteral("الســادة"), {.bold = true});
        b.text(QRectF(28, y, 100, 7), addressee, {.borders = vrep::BottomBorder});
        b.text(QRectF(w - 45, y, 25, 7), QStringLiteral("بعد التحيــــــة"), {.bold = true});
        b.text(QRectF(w - 20, y, 20, 7), QStringLiteral("،،،"), {.bold = true});
        y += 8;
        b.text(QRectF(0, y, 28, 7), QStringLiteral("حساب رقم"), {.bold = true});
        b.text(QRectF(28, y, 100, 7), d.custNo + QStringLiteral(" - ") + d.custName, {.borders = vrep::BottomBorder});
        b.text(QRectF(w - 45, y, 23, 7), QStringLiteral("العملة"), {.bold = true});
        b.text(QRectF(w - 22, y, 22, 7), currency);
        y += 9;
        b.text(QRectF(0, y, w, 7), QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المُبينة ادناه"), {.bold = true});
        b.setHeight(y + 9);
    };
    f.rowCount = int(data.lines.size());
    return f;
}

// Column headings that break into two lines where a column is narrow.
QList<vrep::Cell> headings(const QStringList& captions)
{
    vrep::Style style = vrep::headingStyle();
    style.wrap = true;
    QList<vrep::Cell> cells;
    for (const QString& c : captions)
        cells << vrep::Cell(c, 1, style);
    return cells;
}

// A caption and its figure at the summary's side; `note` between them.
void summaryRow(vrep::Band& b, const QString& caption, const QString& note, const QString& value)
{
    // Caption, note and value take 45, 20 and 35, the last 100 of the width. Each call starts at
    // the band's present height and adds 7.5, so calls in a row stack downwards with a gap of 0.5.
    const double w = b.width();
    const double y = b.height();
    b.text(QRectF(w - 100, y, 45, 7), caption, {.bold = true});
    b.text(QRectF(w - 55, y, 20, 7), note, {.bold = true});
    b.text(QRectF(w - 35, y, 35, 7), value, {.bold = true, .align = vrep::AlignAmount, .borders = vrep::BoxBorder});
    b.setHeight(y + 7.5);
}

} // namespace

vrep::Report hotelFinalInvoice(const HotelPrintData& data)
{
    vrep::DocumentFrame f = hotelFrame(data, QStringLiteral("فاتورة نهائية"), data.frame.currency);
    // Ten columns, in the same order as the ten headings and the ten cells of f.row; a column
    // added or moved must change in all three. The widths add up to 208 before they are fitted to
    // 190.
    f.columns = vrep::Columns{{8, Qt::AlignHCenter}, {28}, {18}, {18, Qt::AlignHCenter}, {18},
                              {32, Qt::AlignLeading, true}, {30, Qt::AlignLeading, true}, {18, vrep::AlignAmount},
                              {18, vrep::AlignAmount}, {20, vrep::AlignAmount}}
                    .fitted(190);
    f.headings = headings({"ر.م", "رقم المستند", "رقم التكليف", "تاريخ التكليف", "الرقم الوظيفي", "الاســــــم",
                           "اسم الفندق", "سعر الفندق", "خدمات اضافية", "المجموع"});
    const int places = data.frame.places;
    f.row = [data, places](int r) {
        const HotelLine& l = data.lines.at(r);
        return QList<vrep::Cell>{QString::number(r + 1), vrep::ltr(l.fulldoc()), l.takleefno, dateText(l.takleefdate),
                                 l.empId, l.paxname, l.description, figure(l.amount, places),
                                 figure(l.srvsmony, places), figure(l.total(), places)};
    };
    f.closing = [data](vrep::Band& b) {
        b.space(2);
        summaryRow(b, QStringLiteral("اجمالي الفاتورة "), QString(), vrep::ltr(sumFigure(data.totals.sum)));
        // A discount is taken off this invoice: its total is what the
        // customer's ledger is charged.
        if (!data.totals.discount.isZero()) {
            summaryRow(b, QStringLiteral("تخفيض"), shortNumber(data.discountPercent.toString()) + QLatin1Char('%'),
                       figure(data.totals.discount, data.frame.places));
            summaryRow(b, QStringLiteral("الاجمالي"), QString(), figure(data.totals.foreign, data.frame.places));
        }
        if (!data.frame.remarks.trimmed().isEmpty()) {
            b.space(2);
            b.paragraph(QStringLiteral("ملاحظة") + QStringLiteral(": ") + data.frame.remarks, {.wrap = true});
        }
        b.space(4);
        b.paragraph(QStringLiteral("ولكم منا جزيل الشكر"), {.bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("الادارة المالية"), {.bold = true, .align = Qt::AlignTrailing});
    };
    vrep::Report r = vrep::documentReport(f);
    r.fontSize = 8;
    return r;
}

vrep::Report hotelChargeInvoice(const HotelPrintData& data)
{
    // The heading names the local currency, though the rows show both the foreign value and the
    // local one.
    vrep::DocumentFrame f = hotelFrame(data, QStringLiteral("فاتورة"), data.localCurrency);
    f.columns = vrep::Columns{{8, Qt::AlignHCenter}, {28}, {18, Qt::AlignHCenter}, {32, Qt::AlignLeading, true},
                              {18}, {18, Qt::AlignHCenter}, {18}, {20, vrep::AlignAmount}, {16, vrep::AlignAmount},
                              {22, vrep::AlignAmount}}
                    .fitted(190);
    f.headings = headings({"ر.م", "رقم المستند", "تاريخ الاصدار", "الاســــــم", "رقم التكليف", "تاريخ التكليف",
                           "الرقم الوظيفي", "قيمة الفندق بالعملة", "سعر الصرف", "قيمة الفندق بالدينار"});
    const int places = data.frame.places;
    // The local value is multiplied out with spare places and rounded to the invoice's places at
    // the end: 33.33 at a rate of 4.855 is 161.81715, printed as 161.82 with two places.
    f.row = [data, places](int r) {
        const HotelLine& l = data.lines.at(r);
        return QList<vrep::Cell>{QString::number(r + 1), vrep::ltr(l.fulldoc()), dateText(l.xdate), l.paxname,
                                 l.takleefno, dateText(l.takleefdate), l.empId, figure(l.total(), places),
                                 shortNumber(data.rate.toString()),
                                 figure(l.total().times(data.rate, money::kMaxPlaces).rounded(places), places)};
    };
    f.closing = [data, places](vrep::Band& b) {
        b.space(2);
        summaryRow(b, QStringLiteral("مجموع الفاتورة بالعملة"), QString(), vrep::ltr(sumFigure(data.totals.sum)));
        summaryRow(b, QStringLiteral("نسبة خدمات"), shortNumber(data.servicesPercent.toString()) + QLatin1Char('%'),
                   figure(data.totals.services, places));
        summaryRow(b, QStringLiteral("سعر الصرف"), QString(), shortNumber(data.rate.toString()));
        // Worked out from the invoice's totals and the rate, not by adding up the rounded local
        // column, so the rows need not add up to it exactly.
        summaryRow(b, QStringLiteral("اجمالي الفاتورة بالدينار "), QString(),
                   vrep::ltr(sumFigure(hotelLocalCharge(data.totals, data.rate, places))));
    };
    vrep::Report r = vrep::documentReport(f);
    r.fontSize = 8;
    return r;
}

} // namespace invoicing
