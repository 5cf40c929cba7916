#include "reports/ServicesReportPrint.h"

#include "platform/report/ListReport.h"
#include "shell/core/AmountText.h"

namespace reports {

using money::Amount;

namespace {

// The period's dates; the lines show theirs as the report's grid does.
const QString kDay = QStringLiteral("dd/MM/yyyy");
const QString kLineDay = QStringLiteral("dd/MM/yy");
const QString kTotalMask = QStringLiteral("###,###,###,##0.000");

// The columns of a line, in reading order.
vrep::Columns lineColumns()
{
    const vrep::Column amount{11, vrep::AlignAmount};
    const vrep::Column centred{8, Qt::AlignHCenter};
    return vrep::Columns{{6, Qt::AlignHCenter},   // line number
                         {9, Qt::AlignHCenter},   // tr
                         {13, Qt::AlignHCenter},  // date
                         {10, Qt::AlignHCenter},  // customer
                         {9, Qt::AlignHCenter},   // vendor
                         {14},                    // service
                         {9, Qt::AlignHCenter},   // carrier
                         {18, Qt::AlignHCenter},  // document
                         {9, Qt::AlignHCenter},   // status
                         amount,                  // base fare
                         amount,                  // taxes
                         amount,                  // total
                         amount,                  // extra to the vendor
                         {7, vrep::AlignAmount},  // vendor commission %
                         amount,                  // vendor commission
                         amount,                  // due to the vendor
                         amount,                  // the same in the sale currency
                         amount,                  // extra on the customer
                         {7, vrep::AlignAmount},  // customer commission %
                         amount,                  // customer commission
                         amount,                  // due from the customer
                         centred,                 // currency
                         {12, vrep::AlignAmount}, // rate
                         amount,                  // extra in local currency
                         amount,                  // discount in local currency
                         {12, vrep::AlignAmount}, // due from the customer
                         centred}                 // sign
        .fitted(277);
}

// A column title of several words on two lines, broken between words at
// the space nearest its middle: a narrow column then shrinks the longest
// word to fit rather than cut it in two ("المستح" / "ق").
QString twoLines(const QString& title)
{
    const QString t = title.trimmed();
    int best = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - t.size() / 2) < std::abs(best - t.size() / 2)))
            best = i;
    return best < 0 ? t : t.left(best).trimmed() + QLatin1Char('\n') + t.mid(best + 1).trimmed();
}

QList<vrep::Cell> headings()
{
    return {"ر.م",          "طلب اصدار",      "التاريخ",           "العميل",          "المزود",
            "الخدمة",       "الناقل",          "رقم المستند",       "الحالة",          "اساسي المزود",
            "الضرائب",      "اجمالي المعاملة", "اضافي للمزود",      "%",               "ع. من المزود",
            {"المستحق للمزود", 2},               "اضافي علي العميل",  "%",               "عمولة للعميل",
            "المستحق على العميل",                "العملة",            "سعر الصرف",       "مبلغ اضافي",
            "تخفيض اضافي",  "المستحق على العميل", "Sign"};
}

} // namespace

vrep::Report servicesReportPrint(const QList<ServiceRow>& rows, const ServicesPrintHead& head)
{
    const vrep::Columns columns = lineColumns();
    vrep::Report r;
    r.title = QStringLiteral("تقرير حركة الخدمات");
    r.setLandscape();
    r.margins = {10, 8, 10, 8};
    r.fontSize = 6.5;
    r.rowCount = int(rows.size());
    const QString period = QStringLiteral("عن  الفترة من ") + vrep::ltr(head.from.toString(kDay))
                           + QStringLiteral(" الى ") + QStringLiteral(" ") + vrep::ltr(head.to.toString(kDay));
    const QString printed =
        vrep::printedAt(head.printedAt, head.printedCaption, kDay, QStringLiteral("الوقت"));
    r.pageHeader = [head, title = r.title, period, printed](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(head.office, {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(title, {.size = 11, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(period, {.size = 8, .align = Qt::AlignHCenter});
        const double top = b.height();
        const double half = b.width() / 2;
        b.text(QRectF(0, top, half, 0), printed, {.size = 7});
        b.text(QRectF(0, top + 4, half, 0), head.operatorName, {.size = 7});
        b.pageNumber(QRectF(half, top, half, 4), vrep::ltr(QStringLiteral("Page %1 / %2")),
                     {.size = 7, .align = Qt::AlignTrailing});
        b.setHeight(top + 9);
    };
    r.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        vrep::Style group = vrep::headingStyle();
        // Titles break between words only, then shrink to their column.
        const vrep::Style heading = vrep::headingStyle();
        QList<vrep::Cell> groups(9);
        groups << vrep::Cell(QStringLiteral("عملة المزود"), 12, group)
               << vrep::Cell(QStringLiteral("بالعملة المحلية"), 5, group);
        b.row(columns, groups);
        QList<vrep::Cell> titles = headings();
        for (vrep::Cell& t : titles)
            t.text = twoLines(t.text);
        b.row(columns, titles, heading);
    };
    const int places = head.places;
    r.detail = [rows, columns, places](vrep::Band& b, int i) {
        const ServiceRow& s = rows[i];
        // The grid's formats: the company's amount format ("0.000", no
        // separators), percents "0.00", dates "dd/mm/yy".
        auto amount = [places](const Amount& v) { return vrep::ltr(money::shown(v, places, money::Shown::Plain)); };
        auto two = [](const Amount& v) { return vrep::ltr(money::shown(v, 2, money::Shown::Plain)); };
        b.row(columns,
              {QString::number(i + 1), QString::number(s.tr), vrep::ltr(s.xdate.toString(kLineDay)), s.agencyid, s.code,
               s.servname, s.carrier, vrep::ltr(s.docno), s.status, amount(s.fcrvendprice), amount(s.vendortax),
               amount(s.basic), amount(s.fcvendcamount), two(s.vdiscount), amount(s.vdisvalue), amount(s.vendue),
               amount(s.localvendue), amount(s.fccompcamount), two(s.fcagentdvalue), amount(s.fcagentdamount),
               amount(s.fcagentdue), s.xcurr, vrep::ltr(s.evrate.toString()), amount(s.saleaddamount),
               amount(s.saledisamount), amount(s.clientdue), s.usersign},
              vrep::ruledStyle());
    };
    // The sums, one line per currency: amounts due in one currency are never
    // added to those of another.
    if (!head.totals)
        return r;
    const QList<ServicesTotals> totals = servicesTotals(rows);
    r.summary = [totals](vrep::Band& b) {
        b.space(3);
        const vrep::Column amount{28, vrep::AlignAmount};
        const vrep::Columns sums =
            vrep::Columns{{25, Qt::AlignHCenter}, amount, amount, amount, amount, amount, amount, amount, amount}
                .fitted(277);
        vrep::Style heading = vrep::headingStyle();
        heading.wrap = true;
        b.row(sums,
              {"العملة", "المستحق علي العميل بالعملة", "اجمالي المستحق للمزود بالعملة", "اجمالي الايراد",
               "المستحق علي العميل بعملة البيع", "المستحق للمزود بعملة البيع", "مجموع التخفيضات الممنوحة",
               "صافي الايراد حسب العملة ", "صافي الايراد"},
              heading);
        auto shown = [](const Amount& v) { return vrep::ltr(v.format(kTotalMask)); };
        for (const ServicesTotals& t : totals) {
            const QString currency = t.vendorCurrency == t.saleCurrency
                                         ? t.vendorCurrency
                                         : t.vendorCurrency + QStringLiteral(" / ") + t.saleCurrency;
            b.row(sums,
                  {vrep::ltr(currency), shown(t.fcagentdue), shown(t.vendue), shown(t.income), shown(t.clientdue),
                   shown(t.localvendue), shown(t.totAgentComm), shown(t.netByCurrency()), shown(t.netIncome())},
                  vrep::totalStyle());
        }
    };
    return r;
}

} // namespace reports
