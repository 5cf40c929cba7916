/*
 * Lays out the settlement letter as a document report, from the data it is given and without
 * reading the ledger. The heading, row and closing functions each hold their own copy of that
 * data, so they do not depend on the caller's object. One flag set drives both the new letter and
 * the reprint: copy changes the title and the foot, while oneColumn and secondSum decide what
 * stands in the last column.
 */
#include "settlements/SettlementLetter.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/ListReport.h"

namespace settlements {

using money::Amount;

vrep::Report settlementLetter(const SettlementLetterData& l)
{
    // The lines as the grid shows them, the sums grouped.
    const QString lineMask = QStringLiteral("0.000");
    const QString mask = QStringLiteral("###,###,##0.000");
    vrep::DocumentFrame f;
    f.title = (l.copy ? QStringLiteral("نسخة من تسوية ") : QStringLiteral("نموذج تسوية ")) + l.number;
    f.letterhead.office = l.office;
    f.heading = [l](vrep::Band& b) {
        vrep::Style title;
        title.size = 14;
        title.bold = true;
        title.align = Qt::AlignHCenter;
        b.paragraph((l.copy ? QStringLiteral("نسخة من تسوية ") : QStringLiteral("نموذج تسوية ")) + vrep::ltr(l.number),
                    title);
        vrep::Style v;
        v.size = 11;
        v.bold = true;
        b.paragraph(QStringLiteral("التاريخ   ") + vrep::ltr(l.date.toString(QStringLiteral("dd/MM/yyyy"))), v);
        b.paragraph(QStringLiteral("الســادة   ") + l.addressee, v);
        b.paragraph(QStringLiteral("حساب رقم   ") + vrep::ltr(l.account), v);
        // A copy leaves the currency out even when one is given.
        if (!l.copy && !l.currency.isEmpty())
            b.paragraph(QStringLiteral("نوع العملة   ") + l.currency, v);
        b.paragraph(QStringLiteral("بعد التحيــــــة          ،،،"), v);
        b.paragraph(QStringLiteral("نفيدكم علماً بأنه تم تسوية حسابكم طرفنا على النحو التالي"), v);
    };
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {28, Qt::AlignHCenter}, {22, Qt::AlignHCenter},
                              {70, Qt::AlignLeading, true}, {25, Qt::AlignLeft}, {25, Qt::AlignLeft}};
    // oneColumn blanks the second heading, its figures and its sum. With secondSum false the
    // heading stays, and only the figures and the sum are blank.
    f.headings = {"ر.م", "رقم المستند", "تاريخ الاصدار", "البيـــــــــــــــــــــــــــــــــــان",
                  vrep::Cell(l.firstHeading), vrep::Cell(l.oneColumn ? QString() : l.secondHeading)};
    f.rowCount = static_cast<int>(l.lines.size());
    f.row = [l, lineMask](int r) {
        const LetterLine& x = l.lines[r];
        return QList<vrep::Cell>{QString::number(r + 1), vrep::ltr(x.docno),
                                 vrep::ltr(x.date.toString(QStringLiteral("dd/MM/yyyy"))), x.description,
                                 vrep::ltr(x.first.format(lineMask)),
                                 l.oneColumn || !l.secondSum ? QString() : vrep::ltr(x.second.format(lineMask))};
    };
    // The closing row reuses the body's columns, so that the sums stand under their amounts.
    const vrep::Columns columns = f.columns;
    f.closing = [l, mask, columns](vrep::Band& b) {
        Amount first, second;
        for (const LetterLine& x : l.lines) {
            first += x.first;
            second += x.second;
        }
        // The empty cell spans the first four columns (row number, document, date and
        // description), which leaves columns five and six for the two sums.
        b.row(columns,
              {vrep::Cell(QString(), 4), vrep::ltr(first.format(mask)),
               l.oneColumn || !l.secondSum ? QString() : vrep::ltr(second.format(mask))},
              vrep::totalStyle());
        vrep::Style v;
        v.size = 11;
        v.bold = true;
        b.paragraph(QStringLiteral("ولكم منا جزيل الشكر"), v);
        vrep::Style sign = v;
        sign.align = Qt::AlignHCenter;
        b.paragraph(QStringLiteral("الادارة المالية"), sign);
        b.paragraph(QStringLiteral("...................................."), sign);
        if (l.copy) {
            b.paragraph(l.operatorName, sign);
            // Without a valid time the foot of the copy ends at the operator's name.
            if (l.printedAt.isValid())
                b.paragraph(vrep::ltr(l.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm"))), sign);
        }
    };
    return vrep::documentReport(f);
}

} // namespace settlements
