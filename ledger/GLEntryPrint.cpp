#include "ledger/GLEntryPrint.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/win/Win.h"
#include "shell/core/Money.h"

#include <QFile>

#include <stdexcept>

namespace glprint {

namespace {

// Reading order, from the right: debit, credit, account name, line
// explanation, document number, account number; 190 mm across the page.
const vrep::Columns& columns()
{
    static const vrep::Columns cols{{27, vrep::AlignAmount},
                                    {27, vrep::AlignAmount},
                                    {48, Qt::AlignLeading, true},
                                    {44, Qt::AlignLeading, true},
                                    {22, Qt::AlignHCenter},
                                    {22, Qt::AlignHCenter}};
    return cols;
}

const QString kDots = QStringLiteral("..............................................");

} // namespace

QString entryLabel(qint64 entityNo, const QDate& date)
{
    return QStringLiteral("%1").arg(entityNo, 2, 10, QLatin1Char('0')) + QStringLiteral(" / ") +
           date.toString(QStringLiteral("MM"));
}

QList<VoucherLine> readLines(vdb::Connection& company, const QString& scratchTable, int places)
{
    if (!vdb::isSafeName(scratchTable))
        throw std::invalid_argument("unsafe scratch table name");
    const QString p = QString::number(qBound(0, places, money::kMaxPlaces));
    vdb::Query q(company);
    q.setSql(QStringLiteral("SELECT CAST(t.madeen AS DECIMAL(18,%1)), CAST(t.daeen AS DECIMAL(18,%1)), a.aname, "
                            "t.moredesc, t.docno, t.AccNo FROM %2 t JOIN acclist a ON a.ano = t.AccNo ORDER BY t.sn")
                 .arg(p, scratchTable));
    q.open();
    QList<VoucherLine> lines;
    for (; !q.eof(); q.next())
        lines << VoucherLine{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                             q.field(3).asString(), q.field(4).asString(), q.field(5).asString()};
    return lines;
}

QByteArray companyLogo()
{
    QFile f(vwin::mapPath(QStringLiteral("C:\\logo.bmp")));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

vrep::Report voucherReport(const Voucher& v)
{
    vrep::Report r;
    r.title = QStringLiteral("قيد يومية رقم ") + entryLabel(v.entityNo, v.date);
    r.rowCount = int(v.lines.size());
    const vrep::Style ruled{.borders = vrep::BoxBorder};

    r.pageHeader = [v](vrep::Band& b, const vrep::PageInfo&) {
        // The logo's frame keeps its place when there is no logo.
        b.picture(QRectF(65, 0, 60, 20), v.logo, Qt::IgnoreAspectRatio);
        b.setHeight(22);
        b.paragraph(v.officeName, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("قيد يومية رقم ") + vrep::ltr(entryLabel(v.entityNo, v.date)),
                    {.size = 13, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("تاريخ القيد ") + vrep::ltr(vui::formatDate(v.date)),
                    {.align = Qt::AlignHCenter});
        b.space(3);
    };
    r.columnHeader = [ruled](vrep::Band& b, const vrep::PageInfo&) {
        vrep::Style head = ruled;
        head.bold = true;
        head.fill = QColor(225, 225, 225);
        head.align = Qt::AlignHCenter;
        b.row(columns(),
              {QStringLiteral("منـــــــــــــه"), QStringLiteral("لـــــــــــــــه"), QStringLiteral("اسم الحساب"),
               QStringLiteral("البيـــــــــــان"), QStringLiteral("رقم المستند"), QStringLiteral("الرقم بالدليل")},
              head);
    };
    r.detail = [v, ruled](vrep::Band& b, int row) {
        const VoucherLine& l = v.lines.at(row);
        b.row(columns(), {vrep::ltr(l.debit), vrep::ltr(l.credit), l.accountName, l.explanation, l.docNo, l.accNo},
              ruled);
    };
    r.summary = [v, ruled](vrep::Band& b) {
        vrep::Style total = ruled;
        total.bold = true;
        b.row(columns(), {vrep::ltr(v.debitTotal), vrep::ltr(v.creditTotal)}, total);
        b.space(4);
        b.paragraph(QStringLiteral("شرح القيد : ") + v.explanation, {.wrap = true});
        b.space(12);
        const vrep::Columns signatures{{63, Qt::AlignHCenter}, {64, Qt::AlignHCenter}, {63, Qt::AlignHCenter}};
        b.row(signatures, {QStringLiteral("اعـــــــــداد"), QStringLiteral("مراجعـــــــــة"),
                           QStringLiteral("اعتمــــــــــاد")},
              {.bold = true});
        b.space(8);
        b.row(signatures, {kDots, kDots, kDots});
    };
    r.pageFooter = [v](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(v.officeFooter, {.size = 9, .align = Qt::AlignHCenter});
    };
    return r;
}

void printVoucher(const Voucher& voucher)
{
    const vrep::Document doc = vrep::render(voucherReport(voucher));
    if (!vrep::printDirect(doc))
        vrep::preview(doc);
}

} // namespace glprint
