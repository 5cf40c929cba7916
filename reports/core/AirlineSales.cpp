/*
 * Builds and runs the queries behind an airline's sales reports: ticket details, a period summary
 * and a tax analysis. Each report checks its request and refuses before reading anything, then
 * lets a query builder write and bind the statement, reads the rows by column position, and leaves
 * an audit trace before returning. The column order in a builder and the field indexes in its
 * reader must therefore change together. Details and analysis negate refunds in the SQL. The
 * summary instead fetches its sums as stored, and summarySheet or variantSheet later turn them
 * into issued, refund and balance cells without touching the database.
 */
#include "reports/core/AirlineSales.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Audit.h"

namespace reports {

namespace {

using money::Amount;

// Used with = for the refund half and with <> for the rest. In SQL a null status meets neither
// test, so such a service appears in neither half.
const QString kRefund = QStringLiteral("RF");

QString currencyRefusal() { return QStringLiteral("يجب تحديد العملة"); }
QString airlineRefusal() { return QStringLiteral("يجب تحديد اسم شركة الخطوط بشكل صحيح"); }

// The period, both days included, bound as every report binds it.
void bindPeriod(vdb::Query& q, const QDate& from, const QDate& to)
{
    // The builders write :D1 and :D2 in every half of their unions but bind them once, after the
    // whole text has been added.
    q.bind(QStringLiteral("D1"), from);
    q.bind(QStringLiteral("D2"), to);
}

// The segment and tax rows of the service `a`.
void addCompanions(vdb::Query& q)
{
    // Left joins keep a service that has no segment or tax row, with nulls in those columns. The
    // reports rely on at most one row of each per service: a second segment row would repeat the
    // ticket and count its amounts twice.
    q.add(QStringLiteral("FROM foreigntrans a"));
    q.add(QStringLiteral(" LEFT JOIN foredetails b ON a.sn = b.usn"));
    q.add(QStringLiteral(" LEFT JOIN foretax c ON a.sn = c.usn"));
}

// The route of the segment row: null (empty) when any segment is.
const QString kRoute = QStringLiteral(
    "CONCAT(b.r1, b.r2, b.r3, b.r4, b.r5, b.r6, b.r7, b.r8, b.r9, b.r10, b.r11, b.r12)");

} // namespace

// Day-first text for the audit trace only; the queries bind the dates themselves. An invalid date
// gives an empty string.
QString auditDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// ---------------------------------------------------------------- airline boxes

std::optional<AirlineVendor> vendorOfCode(const core::Context& ctx, const QString& code)
{
    // An unknown code is an ordinary result here: the caller gets nullopt and decides what to
    // show.
    const std::optional<lookups::Party> vendor = lookups::vendorNumbered(ctx.company(), code);
    if (!vendor)
        return std::nullopt;
    return AirlineVendor{vendor->number, vendor->name, vendor->account};
}

QVector<AirlineVendor> airlineVendors(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // The cast turns a code held as text, such as 007, into 7. The ordering uses the stored
    // column, not the cast value.
    q.add(QStringLiteral("SELECT CAST(code AS SIGNED), vendorname, glaccno FROM vendors ORDER BY code"));
    q.open();
    QVector<AirlineVendor> list;
    for (; !q.eof(); q.next())
        list.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    return list;
}

// ---------------------------------------------------------------- details

QString refundHeading(RefundChoice choice)
{
    switch (choice) {
    case RefundChoice::WithoutRefunds:
        return QStringLiteral("بدون التذاكر المرجعة");
    case RefundChoice::RefundsOnly:
        return QStringLiteral("التذاكر المرجعة فقط");
    // Leaves the switch for the last return, so the function always yields a heading. Without a
    // default label the compiler can point out a choice added later.
    case RefundChoice::AllTickets:
        break;
    }
    return QStringLiteral("لجميـع التذاكر");
}

DetailsTotals totalsOf(const QVector<SalesLine>& lines)
{
    // Refund lines arrive already negated, so plain addition nets them: a sale of 100 and a refund
    // of -100 give 0. The commission rate (comm) is a percentage and is not totalled. An empty
    // list gives the starting totals.
    DetailsTotals t;
    for (const SalesLine& l : lines) {
        t.fare += l.fare;
        t.commAmount += l.commAmount;
        t.totax += l.totax;
        t.grandtot += l.grandtot;
    }
    return t;
}

// Writes a union of two selects, refunds first and every other status second, because their
// amounts follow different formulas. Both halves must give the same twelve columns in the same
// order, since salesDetails reads them by index.
void detailsQuery(vdb::Query& q, const DetailsRequest& r)
{
    // The conditions both halves share after their status.
    auto conditions = [&] {
        // Runs once per half, each time right after a WHERE, so every piece starts with AND.
        q.add(QStringLiteral(" AND a.xdate >= :D1 AND a.xdate <= :D2 AND a.xcurr = :x33"));
        addKindClause(q, r.kind);
        // An empty account means every vendor, and the condition is left out altogether.
        if (!r.vendorAccount.isEmpty())
            q.add(QStringLiteral(" AND a.vendglaccno = :X1"));
        // A refund choice leaves one half empty: the sales, or the refunds.
        if (r.refunds == RefundChoice::WithoutRefunds)
            q.add(QStringLiteral(" AND a.status <> :xx8"));
        else if (r.refunds == RefundChoice::RefundsOnly)
            q.add(QStringLiteral(" AND a.status = :xx8"));
        addStaffClause(q, r.staff);
    };
    // Refunds: the fare with its penalty, the five taxes alone, and a total
    // without the CP amount and the penalty, each negated.
    q.add(QStringLiteral("SELECT a.sn, a.docno, a.paxname, ") + kRoute + QStringLiteral(" AS routex,"));
    // Example: fare 100, penalty 10, five taxes of 20 together, CP 5 and a rate of 5 give fare
    // -110, commission -5, taxes -20 and total -(100 + 20 - 5 - 10) = -105. A null in one of the
    // added columns makes that result null.
    q.add(QStringLiteral(" a.xdate, a.status, a.paxage, (c.fare + c.penalty) * -1 AS fare, a.vdiscount * -1 AS Comm,"));
    q.add(QStringLiteral(" (c.fare * (a.vdiscount / 100)) * -1 AS commamount,"));
    q.add(QStringLiteral(" (c.wv + c.yr + c.yq + c.libya + c.xt) * -1 AS totax,"));
    q.add(QStringLiteral(" (c.fare + c.wv + c.yr + c.yq + c.libya + c.xt - c.cp - c.penalty) * -1 AS grandtot"));
    addCompanions(q);
    q.add(QStringLiteral("WHERE a.status = :x0"));
    conditions();
    q.add(QStringLiteral("UNION ALL"));
    // Every other status: the penalty counted in the fare, the taxes and the
    // total, the CP amount taken off the taxes and the total.
    q.add(QStringLiteral("SELECT a.sn, a.docno, a.paxname, ") + kRoute + QStringLiteral(" AS routex,"));
    // The same figures give fare 110, commission 5, taxes 20 + 10 - 5 = 25 and total 125. The
    // penalty sits in both the fare and the taxes, so these two columns add up to 135, not to the
    // total. The commission is taken on the bare fare and is not deducted from the total.
    q.add(QStringLiteral(" a.xdate, a.status, a.paxage, (c.fare + c.penalty) AS fare, a.vdiscount AS Comm,"));
    q.add(QStringLiteral(" (c.fare * (a.vdiscount / 100)) AS commamount,"));
    q.add(QStringLiteral(" (c.wv + c.yr + c.yq + c.libya + c.xt + c.penalty - c.cp) AS totax,"));
    q.add(QStringLiteral(" (c.fare + c.wv + c.yr + c.yq + c.libya + c.xt + c.penalty - c.cp) AS grandtot"));
    addCompanions(q);
    q.add(QStringLiteral("WHERE a.status <> :x0"));
    conditions();
    // Placed after the union, this sorts both halves together, so refunds stand among the sales of
    // their day. The number breaks ties to keep the order stable.
    q.add(QStringLiteral("ORDER BY xdate, docno, sn"));
    q.bind(QStringLiteral("x0"), kRefund);
    q.bind(QStringLiteral("x33"), r.currency);
    bindPeriod(q, r.from, r.to);
    // The vendor and refund parameters exist in the text only under these same tests. Keep the
    // tests here and in the conditions above in step, or a name is bound that the text lacks, or
    // the reverse.
    if (!r.vendorAccount.isEmpty())
        q.bind(QStringLiteral("X1"), r.vendorAccount);
    if (r.refunds != RefundChoice::AllTickets)
        q.bind(QStringLiteral("xx8"), kRefund);
}

core::Outcome<QVector<SalesLine>> salesDetails(const core::Context& ctx, const DetailsRequest& r)
{
    using Result = core::Outcome<QVector<SalesLine>>;
    // A currency is required because the query filters on one and the totals add plain amounts.
    if (r.currency.trimmed().isEmpty())
        return Result::refuse(currencyRefusal(), QStringLiteral("cbbE7"), core::Severity::Error);
    if (r.staff.wantsSigns())
        return Result::refuse(signsRefusal(), QString(), core::Severity::Error);

    vdb::Query q(ctx.company());
    detailsQuery(q, r);
    q.open();

    QVector<SalesLine> lines;
    lines.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        SalesLine l;
        // Reading starts at column 1; column 0, the service number, is there only for the sort.
        l.docno = q.field(1).asString();
        l.paxname = q.field(2).asString();
        l.route = q.field(3).asString();
        l.date = q.field(4).asDate();
        l.status = q.field(5).asString();
        l.paxage = q.field(6).asString();
        // Column 7 is fare plus penalty, null when the left join found no tax row. The raw field
        // is tested so that a ticket without amounts can be told from one whose amounts are zero.
        l.taxed = !q.field(7).isNull();
        l.fare = Amount::of(q.field(7));
        l.comm = Amount::of(q.field(8));
        l.commAmount = Amount::of(q.field(9));
        l.totax = Amount::of(q.field(10));
        l.grandtot = Amount::of(q.field(11));
        lines.append(l);
    }
    // Reached only after the rows are read, and also when there were none; a refused request
    // leaves no trace.
    core::WriteTrace(ctx, QStringLiteral("تقرير مبيعات"), r.airlineText, auditDate(r.from), auditDate(r.to),
                     QStringLiteral("0"));
    return Result::done(std::move(lines));
}

// ---------------------------------------------------------------- summary

void summaryQuery(vdb::Query& q, const SummaryRequest& r)
{
    // The four sums in one statement, one row each: the issued services
    // (every status but a refund), the exchanges, the refunds, the voids.
    auto where = [&](const char* status, bool withKind) {
        // The four parts differ only in status and in whether the kind filter applies. The vendor
        // condition is always present, unlike in detailsQuery, because a summary is for one
        // airline.
        q.add(QStringLiteral("WHERE a.xdate >= :D1 AND a.xdate <= :D2 AND a.xcurr = :x33 AND a.vendglaccno = :X1"));
        q.add(QLatin1String(status));
        if (withKind)
            addKindClause(q, r.kind);
        addStaffClause(q, r.staff);
    };
    // Fills columns 1 to 10, with the exchange amount alone in column 11, so every part needs
    // NULLs to reach twelve columns. COUNT(c.fare) skips services without a tax row.
    const QString sums = QStringLiteral(
        " COUNT(c.fare), SUM(c.fare), SUM(c.wv), SUM(c.yr), SUM(c.yq), SUM(c.libya), SUM(c.xt), SUM(c.cp),"
        " SUM(c.penalty), SUM((a.vdiscount * c.fare) / 100),");
    // Exchanges and voids are not refunds, so they are inside these sums as well as in their own
    // parts.
    q.add(QStringLiteral("SELECT 1 AS part,") + sums + QStringLiteral(" NULL"));
    addCompanions(q);
    where(" AND a.status <> :rf", true);
    q.add(QStringLiteral("UNION ALL"));
    q.add(QStringLiteral("SELECT 2, COUNT(c.fare), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"));
    q.add(QStringLiteral(" SUM(c.fare + c.wv + c.yr + c.yq + c.libya + c.xt + c.penalty + c.cp)"));
    addCompanions(q);
    where(" AND a.status = :ex", true);
    q.add(QStringLiteral("UNION ALL"));
    q.add(QStringLiteral("SELECT 3,") + sums + QStringLiteral(" NULL"));
    addCompanions(q);
    where(" AND a.status = :rf", true);
    q.add(QStringLiteral("UNION ALL"));
    // Voids are counted whatever their kind.
    q.add(QStringLiteral("SELECT 4, COUNT(a.sn), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"));
    // Without the joins, a void counts once even if it has no tax row.
    q.add(QStringLiteral("FROM foreigntrans a"));
    where(" AND a.status = :vo", false);
    bindPeriod(q, r.from, r.to);
    q.bind(QStringLiteral("x33"), r.currency);
    q.bind(QStringLiteral("X1"), r.vendorAccount);
    q.bind(QStringLiteral("rf"), kRefund);
    q.bind(QStringLiteral("ex"), QStringLiteral("EX"));
    q.bind(QStringLiteral("vo"), QStringLiteral("VO"));
}

core::Outcome<SummarySums> salesSummary(const core::Context& ctx, const SummaryRequest& r, SummaryRun run)
{
    using Result = core::Outcome<SummarySums>;
    const bool noCurrency = r.currency.trimmed().isEmpty();
    const bool noAirline = r.vendorName.trimmed().isEmpty();
    // When both are missing, Show reports the currency and any other run the airline. The second
    // currency test below is reached only by those other runs.
    if (run == SummaryRun::Show && noCurrency)
        return Result::refuse(currencyRefusal(), QStringLiteral("cbbE7"), core::Severity::Error);
    if (noAirline)
        return Result::refuse(airlineRefusal(), QStringLiteral("E1"), core::Severity::Error);
    if (noCurrency)
        return Result::refuse(currencyRefusal(), QStringLiteral("cbbE7"), core::Severity::Error);
    if (r.staff.wantsSigns())
        return Result::refuse(signsRefusal(), QString(), core::Severity::Error);

    vdb::Query q(ctx.company());
    summaryQuery(q, r);
    q.open();

    SummarySums s;
    for (; !q.eof(); q.next()) {
        auto at = [&q](int i) { return Amount::of(q.field(i)); };
        const int count = q.field(1).asInteger();
        // The union has no ORDER BY, so rows are recognised by their part number, not by position.
        // An aggregate without GROUP BY gives a row even when nothing matches, with count 0 and
        // null sums.
        switch (q.field(0).asInteger()) {
        case 1:
            s.issued = {at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), count};
            break;
        case 2:
            s.exchangeAmount = at(11);
            s.exchangeCount = count;
            break;
        case 3:
            // Filled by position like the issued sums, but column 9, the refunds' penalties, is
            // skipped and goes no further.
            s.refunded = {at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(10), count};
            break;
        case 4:
            s.voidCount = count;
            break;
        }
    }
    core::WriteTrace(ctx, QStringLiteral("ملخص مبيعات"), QStringLiteral("خلال فترة"), auditDate(r.from),
                     auditDate(r.to), QStringLiteral("0"));
    return Result::done(s);
}

namespace {

// The balance is a sum, so a refund must come in already negated: 100 and -30 give 70.
SheetCells cells(const Amount& issued, const Amount& refund) { return {issued, refund, issued + refund}; }

// What the show button's sheet and the variants share: the refund fare net
// of the CP amounts, its taxes, document amount, commission and remit.
struct RefundFigures {
    Amount fare, tax, doc, comm, remit, penalty;
    explicit RefundFigures(const SummarySums& s)
    {
        penalty = s.refunded.cp;  // the refunds' CP amounts, positive
        // The order of these steps matters, as each uses earlier results. Refund fare 100, CP 10,
        // taxes 20 and commission 5 give fare -90, tax -20, document -110, commission -5 and remit
        // -105.
        fare = -(s.refunded.fare - penalty);
        tax = -s.refunded.taxes();
        doc = fare + tax;
        comm = -s.refunded.comm;
        remit = doc - comm;
    }
};

// Leaves the CP row and the tax totals unset, because its two callers work them out differently; a
// new caller has to fill them.
SummarySheet commonSheet(const SummarySums& s, const RefundFigures& rf)
{
    const auto& i = s.issued;
    const Amount issuedDoc = i.fare + i.tax();
    const Amount issuedRemit = issuedDoc - i.comm;
    SummarySheet sh;
    sh.fares = cells(i.fare, rf.fare);
    sh.tax = cells(i.tax(), rf.tax);
    sh.docAmount = cells(issuedDoc, rf.doc);
    sh.commission = cells(i.comm, rf.comm);
    // Shown in a row of its own and not added to the document amount or the remit, since the
    // issued sums already include the exchanges.
    sh.exchanged = {s.exchangeAmount, Amount(), s.exchangeAmount};
    sh.remit = cells(issuedRemit, rf.remit);
    sh.wv = cells(i.wv, -s.refunded.wv);
    sh.yr = cells(i.yr, -s.refunded.yr);
    sh.yq = cells(i.yq, -s.refunded.yq);
    // A refund's LY amount is carried in its XT.
    sh.ly = {i.ly, Amount(), i.ly};
    // A refund with LY 3 and XT 7 shows nothing under LY and -10 under XT, so the sum over the tax
    // rows still holds both.
    sh.xt = cells(i.xt, -(s.refunded.ly + s.refunded.xt));
    sh.issuedCount = i.count;
    sh.voidCount = s.voidCount;
    sh.exchangeCount = s.exchangeCount;
    sh.refundCount = s.refunded.count;
    return sh;
}

} // namespace

SummarySheet summarySheet(const SummarySums& s)
{
    const RefundFigures rf(s);
    SummarySheet sh = commonSheet(s, rf);
    // The issued CP row holds the penalties and the CP amounts; the refunds'
    // total of taxes leaves their CP amounts out.
    sh.cp = cells(s.issued.penalty + s.issued.cp, rf.penalty);
    // Issued taxes of 50, penalties 4 and CP 6 make 60. Refund taxes of -20 leave a balance of 40,
    // although the CP row shows the refunds' CP amounts in its own refund cell.
    sh.totalTaxes = cells(sh.wv.issued + sh.yr.issued + sh.yq.issued + sh.ly.issued + sh.xt.issued + sh.cp.issued,
                          sh.wv.refund + sh.yr.refund + sh.yq.refund + sh.ly.refund + sh.xt.refund);
    return sh;
}

SummarySheet variantSheet(const SummarySums& s, PrintVariant variant, const Amount& cheque)
{
    const RefundFigures rf(s);
    // The fare balance is already set here and must not be recomputed from the new refund cell.
    // With refund fare 100 and CP 10 the balance uses -90, while the cell shows -80 for Minus8U
    // and -100 for the other variants.
    SummarySheet sh = commonSheet(s, rf);
    // The fares' balance stays the issued fare plus the net refund fare; only
    // the refund cell differs between the variants.
    sh.fares.refund = variant == PrintVariant::Minus8U ? rf.fare + rf.penalty : rf.fare - rf.penalty;
    sh.cheque = {Amount(), Amount(), cheque};
    // The cheque enters the remit balance with the sign the caller gave it: 50 + 200 - 105 = 145.
    // The issued and refund cells keep their values.
    sh.remit.balance = cheque + sh.remit.issued + sh.remit.refund;
    // Here the issued penalties stay out of both the CP row and the tax total, unlike in
    // summarySheet.
    sh.cp = cells(s.issued.cp, rf.penalty);
    const Amount issuedFive = sh.wv.issued + sh.yr.issued + sh.yq.issued + sh.ly.issued + sh.xt.issued;
    const Amount refundFive = sh.wv.refund + sh.yr.refund + sh.yq.refund + sh.ly.refund + sh.xt.refund;
    sh.totalTaxes.issued = issuedFive + s.issued.cp;
    // With issued taxes 50 and CP 6, refund taxes -20 and CP 10, the CP variant shows 56, -20 and
    // a balance of 30, taken from the five taxes alone. The others show 56, -30 and 26.
    if (variant == PrintVariant::CP) {
        sh.totalTaxes.refund = refundFive;
        sh.totalTaxes.balance = issuedFive + refundFive;
    } else {
        sh.totalTaxes.refund = refundFive - s.refunded.cp;
        sh.totalTaxes.balance = sh.totalTaxes.issued + sh.totalTaxes.refund;
    }
    return sh;
}

// ---------------------------------------------------------------- tax analysis

AnalysisTotals totalsOf(const QVector<TaxLine>& lines)
{
    // Signs are already in the lines, as for the details; the bare fare is left out of the totals.
    AnalysisTotals t;
    for (const TaxLine& l : lines) {
        t.fare += l.fare;
        t.penalty += l.penalty;
        t.wv += l.wv;
        t.yr += l.yr;
        t.yq += l.yq;
        t.ly += l.ly;
        t.xt += l.xt;
        t.cp += l.cp;
        t.comm += l.comm;
        t.total += l.total;
    }
    return t;
}

void analysisQuery(vdb::Query& q, const AnalysisRequest& r)
{
    // Writes one half from shared text, so both keep the same columns. Each %1 becomes " * -1" for
    // refunds and nothing otherwise; the number selected first is only a sort key.
    auto half = [&](int no, bool refund) {
        // A refund's amounts are negated, its commission keeping its sign in the total.
        const QString neg = refund ? QStringLiteral(" * -1") : QString();
        q.add(QStringLiteral("SELECT %1 AS half, a.sn, a.docno AS tktno, a.paxname, ").arg(no) + kRoute +
              QStringLiteral(" AS routex,"));
        q.add(QStringLiteral(" a.xdate AS issuedate, a.status AS tktstatus, a.paxage,"));
        q.add(QStringLiteral(" (c.fare + c.penalty)%1 AS fare, (c.fare * (a.vdiscount / 100))%1 AS comm,").arg(neg));
        q.add(QStringLiteral(" c.fare%1, c.wv%1 AS wv, c.yr%1 AS yr, c.yq%1 AS yq, c.libya%1 AS lyimprint,"
                             " c.xt%1 AS xt, c.cp%1 AS cp, c.penalty%1 AS penalty,")
                  .arg(neg));
        // Fare 100, taxes 20, CP 5, penalty 10 and commission 5 give 125 + 5 = 130 for a sale and
        // -125 + 5 = -120 for a refund.
        q.add(QStringLiteral(" (c.fare + c.wv + c.yr + c.yq + c.libya + c.xt - c.cp + c.penalty)%1"
                             " + ((a.vdiscount * c.fare) / 100) AS total")
                  .arg(neg));
        addCompanions(q);
        q.add(QStringLiteral("WHERE a.vendglaccno = :Mah AND a.carrier = :x7 AND a.status %1 :x0")
                  .arg(refund ? QStringLiteral("=") : QStringLiteral("<>")));
        q.add(QStringLiteral(" AND a.xdate >= :D1 AND a.xdate <= :D2"));
        addStaffClause(q, r.staff);
    };
    half(0, true);
    q.add(QStringLiteral("UNION ALL"));
    half(1, false);
    // The refunds first, then the rest, each as the register holds them.
    q.add(QStringLiteral("ORDER BY half, sn"));
    q.bind(QStringLiteral("Mah"), r.vendorAccount);
    q.bind(QStringLiteral("x7"), r.carrier);
    q.bind(QStringLiteral("x0"), kRefund);
    bindPeriod(q, r.from, r.to);
}

core::Outcome<QVector<TaxLine>> taxAnalysis(const core::Context& ctx, const AnalysisRequest& r)
{
    using Result = core::Outcome<QVector<TaxLine>>;
    // No vendor found for the code: nothing to show, and nothing said.
    if (r.carrier.isEmpty() || r.vendorName.isEmpty())
        return Result::refuse(QString());
    if (r.staff.wantsSigns())
        return Result::refuse(signsRefusal(), QString(), core::Severity::Error);

    vdb::Query q(ctx.company());
    analysisQuery(q, r);
    q.open();

    QVector<TaxLine> lines;
    lines.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        auto at = [&q](int i) { return Amount::of(q.field(i)); };
        TaxLine l;
        // Columns 0 and 1 serve only the sort, so reading starts at 2.
        l.tktno = q.field(2).asString();
        l.paxname = q.field(3).asString();
        l.route = q.field(4).asString();
        l.issuedate = q.field(5).asDate();
        l.status = q.field(6).asString();
        l.paxage = q.field(7).asString();
        // As in the details, null here means the service has no tax row to show.
        l.taxed = !q.field(8).isNull();
        l.fare = at(8);
        l.comm = at(9);
        // The fare without its penalty: a sale with fare 100 and penalty 10 has 110 in fare and
        // 100 here.
        l.bareFare = at(10);
        l.wv = at(11);
        l.yr = at(12);
        l.yq = at(13);
        l.ly = at(14);
        l.xt = at(15);
        l.cp = at(16);
        l.penalty = at(17);
        l.total = at(18);
        lines.append(l);
    }
    core::WriteTrace(ctx, QStringLiteral("تقرير مبيعات"), QStringLiteral("خلال فترة"), auditDate(r.from),
                     auditDate(r.to), QStringLiteral("0"));
    return Result::done(std::move(lines));
}

} // namespace reports
