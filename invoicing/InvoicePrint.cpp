/*
 * Turns one InvoicePrintData into a printable invoice. invoicePrintData copies the company's
 * settings first, the caller adds the invoice itself, and then arabicInvoice, englishInvoice or
 * taxInvoice fills a document frame (letterhead, heading, columns, rows, closing) and passes it to
 * vrep::documentReport. The frame's callbacks each hold their own copy of the data, so later
 * changes to the caller's object do not reach a report already built. The invoice totals are only
 * formatted here, not added up. The two left-to-right invoices share englishFrame and differ in
 * name, footer and closing.
 */
#include "invoicing/InvoicePrint.h"

#include "platform/report/DocumentReport.h"
#include "shell/core/AmountText.h"

namespace invoicing {

using money::Amount;

namespace {

// Figures set through here follow the given number of places, while sumFigure keeps three decimals
// whatever the company's setting.
QString figure(const Amount& a, int places) { return money::shown(a, places, money::Shown::Plain); }
// The sum of the lines as the invoices have always printed it.
QString sumFigure(const Amount& a) { return a.format(QStringLiteral("###,###,##0.000")); }
// A percentage as typed: "5%", "12.5%".
QString percent(const Amount& p)
{
    QString t = p.toString();
    // Zeros are cut only behind a decimal point: "12.500" becomes "12.5" and "5.000" becomes "5."
    // and then "5", while "10" has no point and must not shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t + QLatin1Char('%');
}

// With `arabic` the two languages go to their own sides; without it the English lines take the
// place of the Arabic ones and the English side stays empty. Without a heading the default
// letterhead comes back, with neither lines nor logo.
vrep::Letterhead letterhead(const InvoicePrintData& d, bool arabic, bool logo)
{
    static const double sizes[] = {16, 12, 8, 6};
    vrep::Letterhead lh;
    if (!d.withHeading)
        return lh;
    for (int i = 0; i < 4; ++i) {
        // value(i) gives an empty string past the end of a list, so a list shorter than four
        // prints blank lines instead of failing.
        const vrep::LetterLine english{d.englishLines.value(i), d.englishFonts.value(i), sizes[i], i < 3};
        if (arabic) {
            lh.arabic.append({d.arabicLines.value(i), d.arabicFonts.value(i), sizes[i], i > 0});
            lh.english.append(english);
        } else {
            // An English invoice reads from the left: its lines stand at the reading start.
            lh.arabic.append(english);
        }
    }
    if (logo)
        lh.logo = d.logo;
    lh.logoHeight = 25;
    return lh;
}

// The bank block in a fixed-width face, one line per row, empty ones kept.
void bankBlock(vrep::Band& b, const QStringList& bank)
{
    // Returning before the space keeps an invoice without bank details from getting an empty gap
    // above what follows.
    if (bank.isEmpty())
        return;
    b.space(2);
    // AlignAbsolute keeps the block on the left even in the right-to-left invoice, where a plain
    // AlignLeft would be mirrored.
    vrep::Style mono{.size = 9, .family = QStringLiteral("Courier New"), .align = Qt::AlignLeft | Qt::AlignAbsolute};
    // The band's height is read again for each line, so each one starts where the line before it
    // ended. An empty line is printed as a single space so that it still takes up a row.
    for (const QString& line : bank)
        b.text(QRectF(0, b.height(), 110, 0), line.isEmpty() ? QStringLiteral(" ") : line, mono);
}

void signature(vrep::Band& b, const QString& caption)
{
    b.space(6);
    b.text(QRectF(0, b.height(), 30, 7), caption, {.bold = true});
    // The caption has already made the band 7 taller, so the dotted line goes back up by 7 to
    // stand beside it rather than below it.
    b.text(QRectF(30, b.height() - 7, 60, 7), QStringLiteral("................................"));
}

// A caption and its value at the summary's side.
void totalRow(vrep::Band& b, const QString& caption, const QString& rate, const QString& value, bool ltr)
{
    const double w = b.width();
    // Taken once, before any text is added: the three cells must share this top edge, and reading
    // the height again after the first one would set the next lower.
    const double y = b.height();
    vrep::Style cap{.bold = true};
    vrep::Style val{.bold = true, .align = vrep::AlignAmount, .borders = vrep::BoxBorder};
    b.text(QRectF(w - 95, y, 40, 7), caption, cap);
    // In a right-to-left invoice the rate and the value are wrapped as left-to-right text so that
    // signs such as "%" keep their place beside the digits. The English invoices pass `ltr` and
    // need no wrapping.
    b.text(QRectF(w - 55, y, 20, 7), ltr ? rate : vrep::ltr(rate), cap);
    b.text(QRectF(w - 35, y, 35, 7), ltr ? value : vrep::ltr(value), val);
    // The row is 7 high and the next starts at 7.5, which leaves a small gap between the boxed
    // values. Setting the height outright makes the step the same for each row.
    b.setHeight(y + 7.5);
}

} // namespace

// Fills only what belongs to the company. Number, date, customer, lines, figures, totals, amount
// in words and bank block are left at their defaults for the caller to set before a layout is
// built.
InvoicePrintData invoicePrintData(const core::Context& ctx, bool withHeading)
{
    const core::CompanySettings& s = ctx.settings;
    InvoicePrintData d;
    d.arabicLines = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    d.arabicFonts = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    d.englishLines = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    d.englishFonts = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    d.officeFooter = s.PrnOfficeFooter;
    d.withHeading = withHeading;
    if (withHeading)
        d.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    d.places = ctx.places;
    return d;
}

vrep::Letterhead invoiceLetterhead(const InvoicePrintData& data) { return letterhead(data, true, true); }

QString invoiceNumberText(const QString& number, const QString& subNumber)
{
    bool ok = false;
    const int sub = subNumber.trimmed().toInt(&ok);
    // The running number is tested as a number but appended as the text it came in, so "0007"
    // gives "000123 / 0007" with its zeros. "0000", an empty text or one that is not a number
    // leaves the invoice number alone.
    return ok && sub != 0 ? number + QStringLiteral(" / ") + subNumber : number;
}

vrep::Report arabicInvoice(const InvoicePrintData& d, ArabicLayout layout, bool large)
{
    vrep::DocumentFrame f;
    // The report's title takes the number alone; the printed heading below takes numberText, which
    // may also carry the running number.
    f.title = d.title + QLatin1Char(' ') + d.number;
    f.letterhead = letterhead(d, true, layout != ArabicLayout::Services);
    f.footer = d.officeFooter;
    // A proforma takes this wording in all three layouts, while savedWording counts only in the
    // Remarks layout.
    const bool shortWording = d.proforma || (d.savedWording && layout == ArabicLayout::Remarks);
    f.heading = [d, shortWording](vrep::Band& b) {
        const double w = b.width();
        b.rule(0.4);
        // y is moved down by hand from row to row, and the setHeight at the end closes the band
        // under the last one. A row added here needs its own step in y, or it prints over its
        // neighbour.
        double y = b.height() + 1;
        vrep::Style title{.size = 14, .bold = true, .align = Qt::AlignHCenter, .borders = vrep::BoxBorder};
        // Without the left-to-right wrapping, "000123 / 0007" inside Arabic text could be shown
        // with its two numbers swapped.
        b.text(QRectF(w / 2 - 35, y, 70, 8), d.title + QLatin1Char(' ') + vrep::ltr(d.numberText), title);
        b.text(QRectF(0, y, 28, 7), QStringLiteral("تاريخ الفاتورة"), {.bold = true});
        b.text(QRectF(28, y, 30, 7), vrep::ltr(d.date.toString(QStringLiteral("dd/MM/yyyy"))));
        y += 10;
        b.text(QRectF(0, y, 28, 7), QStringLiteral("الســادة"), {.bold = true});
        b.text(QRectF(28, y, 100, 7), d.addressee, {.borders = vrep::BottomBorder});
        b.text(QRectF(w - 45, y, 25, 7), QStringLiteral("بعد التحيــــــة"), {.bold = true});
        b.text(QRectF(w - 20, y, 20, 7), QStringLiteral("،،،"), {.bold = true});
        y += 8;
        b.text(QRectF(0, y, 28, 7), QStringLiteral("حساب رقم"), {.bold = true});
        b.text(QRectF(28, y, 100, 7), d.custNo + QStringLiteral(" - ") + d.custName, {.borders = vrep::BottomBorder});
        if (!d.proforma) {
            b.text(QRectF(w - 50, y, 28, 7), QStringLiteral("عملة الفاتورة"), {.bold = true});
            b.text(QRectF(w - 22, y, 22, 7), d.currency);
        }
        y += 9;
        b.text(QRectF(0, y, w, 7),
               shortWording ? QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المبية ادناه")
                          : QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المبينة ادناه"),
               {.bold = true});
        b.setHeight(y + 9);
    };
    // The five columns common to all layouts add up to 152, and each layout adds 48 more (22 + 26,
    // 3 x 16, or 12 + 18 + 18), so the proportions rest on a total of 200 before fitted(190).
    vrep::Columns cols{{10, Qt::AlignHCenter}, {32}, {22, Qt::AlignHCenter}, {38}, {50, Qt::AlignLeading, true}};
    QList<vrep::Cell> heads{"ر.م", "رقم المستند", "تاريخ الاصدار", "الاســــــم", "البيـــــــــــــــــــــــــــــــــــان"};
    switch (layout) {
    case ArabicLayout::Remarks:
        cols.add({22, vrep::AlignAmount}).add({26, Qt::AlignLeading, true});
        heads << vrep::Cell("القيمة") << vrep::Cell("ملاحظات");
        break;
    case ArabicLayout::Services:
        cols.add({16, vrep::AlignAmount}).add({16, vrep::AlignAmount}).add({16, vrep::AlignAmount});
        heads << vrep::Cell("القيمة") << vrep::Cell("خدمات") << vrep::Cell("الاجمالي");
        break;
    case ArabicLayout::QtyPrice:
        cols.add({12, vrep::AlignAmount}).add({18, vrep::AlignAmount}).add({18, vrep::AlignAmount});
        heads << vrep::Cell("الكمية") << vrep::Cell("السعر") << vrep::Cell("الاجمالي");
        break;
    }
    f.columns = cols.fitted(190);
    f.headings = heads;
    f.rowCount = int(d.lines.size());
    f.row = [d, layout](int r) {
        const ScratchLine& l = d.lines.at(r);
        QList<vrep::Cell> cells{QString::number(r + 1), vrep::ltr(l.fulldoc()),
                                vrep::ltr(l.xdate.toString(QStringLiteral("dd/MM/yyyy"))), l.paxname, l.description};
        // This switch must add the same cells in the same order as the columns and headings chosen
        // above: two for Remarks, three for the other layouts.
        switch (layout) {
        case ArabicLayout::Remarks:
            // The single value column shows the line's total(), the figure that the Services
            // layout puts last, not the amount it puts first.
            cells << vrep::ltr(figure(l.total(), d.places)) << l.remarks;
            break;
        case ArabicLayout::Services:
            cells << vrep::ltr(figure(l.amount, d.places)) << vrep::ltr(figure(l.srvsmony, d.places))
                  << vrep::ltr(figure(l.total(), d.places));
            break;
        case ArabicLayout::QtyPrice:
            // A line with quantity 0 leaves quantity and price blank and shows only its total. The
            // price has three decimals whatever d.places says.
            cells << (l.qty ? QString::number(l.qty) : QString())
                  << (l.qty ? vrep::ltr(figure(l.price, 3)) : QString()) << vrep::ltr(figure(l.total(), d.places));
            break;
        }
        return cells;
    };
    f.closing = [d](vrep::Band& b) {
        b.space(2);
        const BuilderTotals& t = d.totals;
        totalRow(b, QStringLiteral("مجموع الفاتورة"), QString(), sumFigure(t.sum), false);
        // The services row is printed even when it is zero; the discount row appears only when
        // there is a discount.
        totalRow(b, QStringLiteral("نسبة خدمات"), percent(d.figures.services), figure(t.services, d.places), false);
        if (!t.discount.isZero())
            totalRow(b, QStringLiteral("تخفيض"), percent(d.figures.discount), figure(t.discount, d.places), false);
        totalRow(b, QStringLiteral("الاجمالي"), QString(), figure(t.grand, d.places), false);
        // The words arrive ready-made and are not compared with the grand total above, so the
        // caller must derive them from the same total.
        vrep::amountInWords(b, QStringLiteral("اجمالي الفاتورة "), d.arabicWords);
        bankBlock(b, d.bank);
        if (d.proforma) {
            b.space(4);
            b.paragraph(QStringLiteral("ولكم منا جزيل الشكر"), {.bold = true, .align = Qt::AlignHCenter});
            b.paragraph(QStringLiteral("الادارة المالية"), {.bold = true, .align = Qt::AlignTrailing});
        } else {
            signature(b, QStringLiteral("اعداد"));
        }
    };
    vrep::Report r = vrep::documentReport(f);
    // Only the base font size tells the large print from the normal one; columns and content are
    // the same.
    r.fontSize = large ? 11 : 9;
    return r;
}

namespace {

// Leaves footer and closing unset: each caller must supply both before building the report. The
// name is a parameter because the callers treat an empty addressee differently.
vrep::DocumentFrame englishFrame(const InvoicePrintData& d, const QString& name)
{
    vrep::DocumentFrame f;
    f.title = QStringLiteral("INVOICE ") + d.number;
    f.leftToRight = true;
    f.letterhead = letterhead(d, false, true);
    f.heading = [d, name](vrep::Band& b) {
        const double w = b.width();
        b.rule(0.4);
        double y = b.height() + 1;
        b.text(QRectF(w / 2 - 30, y, 60, 8), QStringLiteral("INVOICE"),
               {.size = 16, .bold = true, .align = Qt::AlignHCenter});
        b.text(QRectF(0, y, 15, 7), QStringLiteral("Date"), {.bold = true});
        b.text(QRectF(15, y, 30, 7), d.date.toString(QStringLiteral("dd/MM/yyyy")));
        y += 8;
        b.text(QRectF(w / 2 - 30, y, 60, 7), d.numberText, {.bold = true, .align = Qt::AlignHCenter});
        b.text(QRectF(w - 40, y, 12, 7), QStringLiteral("Curr"), {.bold = true});
        b.text(QRectF(w - 28, y, 28, 7), d.currency);
        y += 9;
        b.text(QRectF(0, y, 30, 7), QStringLiteral("Bill To:"), {.bold = true});
        y += 7;
        b.text(QRectF(0, y, 20, 7), QStringLiteral("Name:"), {.bold = true});
        b.text(QRectF(20, y, 120, 7), name, {.borders = vrep::BottomBorder});
        y += 8;
        b.text(QRectF(0, y, 20, 7), QStringLiteral("Acc. No#"), {.bold = true});
        b.text(QRectF(20, y, 120, 7), d.custNo + QStringLiteral(" - ") + d.custName, {.borders = vrep::BottomBorder});
        b.setHeight(y + 10);
    };
    // These widths already add up to 190, so widening one column takes room from the others.
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {32}, {22, Qt::AlignHCenter}, {38}, {44, Qt::AlignLeading, true},
                              {22, vrep::AlignAmount}, {22, Qt::AlignLeading, true}}
                    .fitted(190);
    f.headings = {"Sn", "Doc No.", "Date", "Passenger Name", "Description", "Amount", "Remarks"};
    f.rowCount = int(d.lines.size());
    f.row = [d](int r) {
        const ScratchLine& l = d.lines.at(r);
        return QList<vrep::Cell>{QString::number(r + 1),
                                 l.fulldoc(),
                                 l.xdate.toString(QStringLiteral("dd/MM/yyyy")),
                                 l.paxname,
                                 l.description,
                                 figure(l.total(), d.places),
                                 l.remarks};
    };
    return f;
}

} // namespace

vrep::Report englishInvoice(const InvoicePrintData& d)
{
    // An invoice without an addressee is billed to the customer's name.
    vrep::DocumentFrame f = englishFrame(d, d.addressee.isEmpty() ? d.custName : d.addressee);
    f.footer = d.englishLines.value(2) + QLatin1Char(' ') + d.englishLines.value(3);
    f.closing = [d](vrep::Band& b) {
        b.space(2);
        const BuilderTotals& t = d.totals;
        totalRow(b, QStringLiteral("Total "), QString(), sumFigure(t.sum), true);
        // The kind decides which totals explain the grand total. A commission is shown under the
        // caption "Services" without a rate, and tax and stamp get rows only when they are not
        // zero: commission 20, tax 2 and stamp 0 give two rows between "Total" and "Total
        // invoice".
        if (d.figures.kind == BuilderKind::Services) {
            totalRow(b, QStringLiteral("Services"), percent(d.figures.services), figure(t.services, d.places), true);
            if (!t.discount.isZero())
                totalRow(b, QStringLiteral("Discount"), percent(d.figures.discount), figure(t.discount, d.places),
                         true);
        } else {
            totalRow(b, QStringLiteral("Services"), QString(), figure(t.commission, d.places), true);
            if (!t.tax.isZero())
                totalRow(b, QStringLiteral("Tax"), percent(d.figures.taxPrcn), figure(t.tax, d.places), true);
            if (!t.stamp.isZero())
                totalRow(b, QStringLiteral("Stamp"), QString(), figure(t.stamp, d.places), true);
        }
        totalRow(b, QStringLiteral("Total invoice"), QString(), figure(t.grand, d.places), true);
        vrep::amountInWords(b, QStringLiteral("Total invoice in words: "), d.englishWords);
        bankBlock(b, d.bank);
        signature(b, QStringLiteral("Prepared By:"));
    };
    return vrep::documentReport(f);
}

vrep::Report taxInvoice(const InvoicePrintData& data)
{
    // This invoice always carries the company's heading.
    InvoicePrintData d = data;
    // Changed on the local copy, and before englishFrame is called, because the frame's callbacks
    // copy the data at that moment.
    d.withHeading = true;
    // The shared heading prints numberText, so overwriting it drops the customer's running number:
    // "000123 / 0007" prints as "000123".
    d.numberText = d.number;
    // Unlike englishInvoice, an empty addressee stays empty here.
    vrep::DocumentFrame f = englishFrame(d, d.addressee);
    f.footer = d.officeFooter;
    f.closing = [d](vrep::Band& b) {
        b.space(2);
        const BuilderTotals& t = d.totals;
        totalRow(b, QStringLiteral("Total "), QString(), sumFigure(t.sum), true);
        totalRow(b, QStringLiteral("Commission"), QString(), figure(t.commission, d.places), true);
        // Tax and stamp keep their rows even at zero, so this invoice shows the same five totals
        // each time.
        totalRow(b, QStringLiteral("TVA"), percent(d.figures.taxPrcn), figure(t.tax, d.places), true);
        totalRow(b, QStringLiteral("Stamp"), QString(), figure(t.stamp, d.places), true);
        totalRow(b, QStringLiteral("Total TTC"), QString(), figure(t.grand, d.places), true);
        // The invoice's own remarks are printed only in this layout; the others show just the
        // remarks of the lines.
        if (!d.remarks.isEmpty())
            b.paragraph(d.remarks, {.wrap = true});
        bankBlock(b, d.bank);
        signature(b, QStringLiteral("Prepared By:"));
    };
    return vrep::documentReport(f);
}

} // namespace invoicing
