#include "invoicing/FinalInvoicePrint.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "shell/core/Numbers.h"

namespace invoicing {

namespace {

const QString kDots = QStringLiteral("..............................");

vrep::Columns lineColumns(bool withRemarks)
{
    vrep::Columns c{{10, Qt::AlignHCenter}, {32, Qt::AlignHCenter}, {22, Qt::AlignHCenter},
                    {40, Qt::AlignLeading, true}, {withRemarks ? 40.0 : 60.0, Qt::AlignLeading, true},
                    {26, Qt::AlignTrailing}};
    if (withRemarks)
        c.add({20, Qt::AlignLeading, true});
    return c;
}

} // namespace

FinalInvoice finalInvoice(const core::Context& ctx, const QStringList& logoFiles)
{
    const core::CompanySettings& s = ctx.settings;
    FinalInvoice f;
    f.arabicLines = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    f.arabicFonts = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    f.englishLines = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    f.englishFonts = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    f.footer = s.PrnOfficeFooter;
    f.logo = vrep::logoFile(logoFiles);
    f.preparer = ctx.userSign;
    return f;
}

QString invoiceFigure(const money::Amount& amount) { return amount.format(QStringLiteral("###,###,##0.000")); }

QString invoiceNumberText(qint64 invno, qint64 subinvno)
{
    QString t = core::sixDigits(invno);
    if (subinvno != 0)
        t += QStringLiteral(" / ") + QString::number(subinvno);
    return t;
}

vrep::Report finalInvoiceReport(const FinalInvoice& v)
{
    static const double sizes[] = {16, 12, 8, 6};
    vrep::DocumentFrame f;
    f.title = QStringLiteral("فاتورة نهائية ") + v.number;
    for (int i = 0; i < 4; ++i) {
        f.letterhead.arabic.append({v.arabicLines.value(i), v.arabicFonts.value(i), sizes[i], i < 2});
        f.letterhead.english.append({v.englishLines.value(i), v.englishFonts.value(i), sizes[i], i < 2});
    }
    f.letterhead.logo = v.logo;
    f.footer = v.footer;
    f.heading = [v](vrep::Band& b) {
        b.paragraph(QStringLiteral("فاتورة نهائية ") + vrep::ltr(v.number),
                    {.size = 15, .bold = true, .align = Qt::AlignHCenter});
        const vrep::Columns two{{35, Qt::AlignLeading}, {155, Qt::AlignLeading}};
        const vrep::Style bold{.bold = true};
        b.row(two, {QStringLiteral("تاريخ الفاتورة"), vrep::ltr(vui::formatDate(v.date))}, bold);
        b.row(two, {QStringLiteral("الســادة"), v.addressee}, bold);
        b.row(two, {QStringLiteral("حساب رقم"), v.account}, bold);
        b.row(two, {v.currencyCaption, v.currency}, bold);
        for (const auto& [caption, value] : v.moreHeading)
            b.row(two, {caption, vrep::ltr(value)}, bold);
        b.space(2);
        b.paragraph(QStringLiteral("بعد التحيــــــة") + QStringLiteral("   ") + QStringLiteral("،،،"), bold);
        b.paragraph(v.opening);
        b.space(2);
    };
    f.columns = lineColumns(v.withRemarks);
    f.headings = {QStringLiteral("ر.م"), QStringLiteral("رقم المستند"), QStringLiteral("تاريخ الاصدار"),
                  QStringLiteral("الاســــــم"), QStringLiteral("البيـــــــــــــــــــــــــــــــــــان"),
                  QStringLiteral("القيمة")};
    if (v.withRemarks)
        f.headings.append(QStringLiteral("ملاحظات"));
    f.rowCount = int(v.lines.size());
    f.row = [v](int row) -> QList<vrep::Cell> {
        const ChosenService& l = v.lines.at(row);
        QList<vrep::Cell> cells{QString::number(row + 1), vrep::ltr(v.fullDocument ? l.fulldoc : l.docno),
                                vrep::ltr(vui::formatDate(l.xdate)), l.paxname, l.description,
                                vrep::ltr(invoiceFigure(l.amount))};
        if (v.withRemarks)
            cells.append(l.remarks);
        return cells;
    };
    f.closing = [v](vrep::Band& b) {
        const vrep::Columns sums{{120, Qt::AlignLeading}, {60, Qt::AlignTrailing}};
        const vrep::Style bold{.bold = true, .borders = vrep::BottomBorder};
        b.space(2);
        for (const auto& [caption, figure] : v.totals)
            b.row(sums, {caption, vrep::ltr(figure)}, bold);
        if (!v.wordsCaption.isEmpty())
            vrep::amountInWords(b, v.wordsCaption, v.words);
        b.space(4);
        for (const QString& line : v.closing)
            b.paragraph(line, {.wrap = true});
        b.space(10);
        const vrep::Columns signatures{{95, Qt::AlignHCenter}, {95, Qt::AlignHCenter}};
        b.row(signatures, {QStringLiteral("المدير المالي"), QStringLiteral("اعداد") + QLatin1Char(' ') + v.preparer},
              {.bold = true});
        b.space(6);
        b.row(signatures, {kDots, kDots});
    };
    return vrep::documentReport(f);
}

bool printFinalInvoice(const FinalInvoice& invoice)
{
    return vrep::printDirect(vrep::render(finalInvoiceReport(invoice)));
}

} // namespace invoicing
