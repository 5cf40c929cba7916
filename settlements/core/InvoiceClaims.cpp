#include "settlements/core/InvoiceClaims.h"

#include "invoicing/core/InvoiceRecords.h"
#include "platform/db/Db.h"
#include "settlements/core/ClaimTables.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"

#include <QMultiHash>

#include <optional>
#include <utility>

namespace claims {

namespace {

const QString kBase = QStringLiteral("tempinvrequest");

QString scratchOf(const core::Context& ctx) { return core::scratchTableName(kBase, ctx.scratchSuffix); }

// The invoice's number, date, customer, figures and description, columns 1
// to 7 of the row: an invoice listed and a claim's line read alike.
template <class Row>
void readInvoiceFigures(const vdb::Query& q, Row& x)
{
    x.invno = q.field(1).asInt64();
    x.date = q.field(2).asDate();
    x.customer = q.field(3).asInt64();
    x.amount = Amount::of(q.field(4));
    x.services = Amount::of(q.field(5));
    x.total = Amount::of(q.field(6));
    x.description = q.field(7).asString();
}

QList<InvoiceClaimLine> readLines(vdb::Connection& conn, const QString& table, bool locking = false)
{
    vdb::Query q(conn);
    q.setSql(QStringLiteral("SELECT id, invno, xdate, custid, amount, srvsmony, total, description FROM `%1` "
                            "ORDER BY id%2")
                 .arg(table, locking ? QStringLiteral(" FOR UPDATE") : QString()));
    q.open();
    QList<InvoiceClaimLine> lines;
    for (; !q.eof(); q.next()) {
        InvoiceClaimLine l;
        l.id = q.field(0).asInt64();
        readInvoiceFigures(q, l);
        lines.append(l);
    }
    return lines;
}

using Saved = core::Outcome<SavedInvoiceClaim>;

// The claim's rows in `invrequests` under `number` (a number, or the
// variable of the statement that draws it), one per invoice.
vdb::Insert claimRows(const QVariant& number, const InvoiceClaimHeader& h, const QList<InvoiceClaimLine>& lines)
{
    vdb::Insert ins(QStringLiteral("invrequests"));
    for (const InvoiceClaimLine& l : lines)
        ins.row()
            .set(QStringLiteral("requestno"), number)
            .set(QStringLiteral("requestdate"), dateValue(h.date))
            .set(QStringLiteral("agentid"), h.customer)
            .set(QStringLiteral("invoiceno"), l.invno)
            .set(QStringLiteral("amount"), l.amount.toVariant())
            .set(QStringLiteral("remarks"), h.remarks)
            .set(QStringLiteral("invxdate"), dateValue(l.date))
            .set(QStringLiteral("srvsmony"), l.services.toVariant())
            .set(QStringLiteral("total"), l.total.toVariant());
    return ins;
}

// The first of the claim's invoices already on another claim, named by
// its number (firstClaimed), or with a service that a claim of services
// holds, named with that claim (serviceClaimHolding).
std::optional<Saved> claimedElsewhere(vdb::Connection& conn, qint64 customer, const QList<InvoiceClaimLine>& lines,
                                      qint64 modified = 0, const QList<qint64>& leaving = {})
{
    QList<qint64> numbers;
    for (const InvoiceClaimLine& l : lines)
        numbers << l.invno;
    const ClaimedMark mark = invoiceClaimMark();
    const std::optional<qint64> invno = firstClaimed(
        conn, mark, numbers, modified, [customer](vdb::Query& q) { q.bind(QStringLiteral("customer"), customer); },
        leaving);
    if (invno)
        return Saved::refuse(QStringLiteral("تم اضافة هذه الفاتورة لمطالبة سابقة ") + QString::number(*invno), {},
                             core::Severity::Error);
    if (const std::optional<QString> held = serviceClaimHolding(conn, customer, numbers))
        return Saved::refuse(*held, {}, core::Severity::Error);
    // An invoice voided since it was chosen (its void waits for this lock,
    // or this save for its commit) is asked of no one.
    if (const std::optional<qint64> gone =
            firstGone(conn, mark, QStringLiteral("a.custid = :customer AND NOT (a.Description <=> 'VOID')"), numbers,
                      [customer](vdb::Query& q) { q.bind(QStringLiteral("customer"), customer); }))
        return Saved::refuse(
            QStringLiteral("الفاتورة رقم %1 ملغاة او ليست لهذا العميل، لم يتم حفظ المطالبة").arg(*gone), {},
            core::Severity::Error);
    return std::nullopt;
}

// After claimedElsewhere, the invoices locked: the first line whose invoice
// holds another amount or value than the line asks (what the claim form
// listed when the invoice was chosen, or what its claim asked when it was
// loaded), refused naming it. Another workstation may modify an invoice
// between the choice and the save; a claim asks the customer for what the
// invoice holds, never a figure a list showed before.
std::optional<Saved> changedSinceChosen(vdb::Connection& conn, qint64 customer, const QList<InvoiceClaimLine>& lines)
{
    QStringList numbers;
    for (const InvoiceClaimLine& l : lines)
        numbers << QString::number(l.invno);
    vdb::Query q(conn);
    // Along the numbers' index alone, as the claim locked them (firstClaimed).
    q.setSql(QStringLiteral("SELECT a.invno, a.amount, %1 FROM invoices a FORCE INDEX (ix_invoices_invno) "
                            "WHERE a.custid = :c AND a.invno IN (%2) AND NOT (a.Description <=> 'VOID') "
                            "ORDER BY a.sn FOR UPDATE")
                 .arg(invoicing::invoiceValueSql(QStringLiteral("a")), numbers.join(QLatin1Char(','))));
    q.bind(QStringLiteral("c"), customer);
    q.open();
    // An invoice may have two headers under its number (a hotel invoice's
    // service charge on the same customer): a line holds while one of them
    // holds its figures.
    QMultiHash<qint64, std::pair<Amount, Amount>> holds;
    for (; !q.eof(); q.next())
        holds.insert(q.field(0).asInt64(), {Amount::of(q.field(1)), Amount::of(q.field(2))});
    for (const InvoiceClaimLine& l : lines) {
        const QList<std::pair<Amount, Amount>> now = holds.values(l.invno);
        if (!now.isEmpty() && !now.contains(std::pair{l.amount, l.total}))
            return Saved::refuse(QStringLiteral("تغيرت قيمة الفاتورة رقم %1 بعد اختيارها، لم يتم الحفظ").arg(l.invno), {},
                                 core::Severity::Error);
    }
    return std::nullopt;
}

// Marks the claim's invoices claimed: those of the claim's customer under
// the claim's invoice numbers, found along the numbers' index (where the
// claim locked them, firstClaimed) by a read that locks nothing and
// written by their keys. An update choosing them by the customer read his
// invoices along another index (or the whole table) and waited at any of
// them another claim held, holding the numbers that claim was going on
// to: another customer's claim of the same invoice numbers met it in a
// circle.
void markInvoices(vdb::Connection& conn, qint64 customer, const QList<InvoiceClaimLine>& lines)
{
    QStringList numbers;
    for (const InvoiceClaimLine& l : lines)
        numbers << QString::number(l.invno);
    vdb::Query find(conn);
    find.setSql(QStringLiteral("SELECT a.sn FROM invoices a FORCE INDEX (ix_invoices_invno) WHERE a.custid = :c "
                               "AND a.invno IN (%1) ORDER BY a.sn")
                    .arg(numbers.join(QLatin1Char(','))));
    find.bind(QStringLiteral("c"), customer);
    find.open();
    QStringList keys;
    for (; !find.eof(); find.next())
        keys << QString::number(find.field(0).asInt64());
    find.close();
    if (keys.isEmpty())
        return;
    vdb::Query q(conn);
    q.setSql(QStringLiteral("UPDATE invoices SET requested = 1 WHERE sn IN (%1)").arg(keys.join(QLatin1Char(','))));
    q.exec();
}

void removeScratchRows(vdb::Connection& conn, const QString& table, const QList<InvoiceClaimLine>& lines)
{
    QList<qint64> ids;
    for (const auto& l : lines)
        ids << l.id;
    deleteScratchRows(conn, table, ids);
}

// The refusals a save and a modification share, before anything is read.
std::optional<Saved> headerRefusal(const InvoiceClaimHeader& h)
{
    if (h.customer == 0)
        return Saved::refuse(QStringLiteral("يجب تحديد رقم الجهة بصورة صحيحة"), QStringLiteral("CB2"),
                             core::Severity::Error);
    return std::nullopt;
}

} // namespace

QString invoiceClaimTable(const core::Context& ctx) { return scratchOf(ctx); }

void ensureInvoiceClaimTable(const core::Context& ctx)
{
    core::ensureScratchTable(ctx.company(), kBase, ctx.scratchSuffix);
}

QList<InvoiceRow> customerInvoices(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT sn, invno, XDate, custid, amount, sprcn * amount / 100, %1, Description, "
                         "requested FROM invoices i")
              .arg(invoicing::invoiceValueSql(QStringLiteral("i"))));
    q.add(QStringLiteral("WHERE XDate >= :d1 AND XDate <= :d2 AND custid = :c ORDER BY XDate, invno"));
    q.bind(QStringLiteral("d1"), from).bind(QStringLiteral("d2"), to).bind(QStringLiteral("c"), customer);
    q.open();
    QList<InvoiceRow> rows;
    for (; !q.eof(); q.next()) {
        InvoiceRow r;
        r.sn = q.field(0).asInt64();
        readInvoiceFigures(q, r);
        r.requested = q.field(8).asInteger() == 1;
        rows.append(r);
    }
    return rows;
}

QList<InvoiceClaimLine> invoiceClaimLines(const core::Context& ctx) { return readLines(ctx.company(), scratchOf(ctx)); }

InvoiceClaimTotals invoiceClaimTotals(const QList<InvoiceClaimLine>& lines, int places)
{
    InvoiceClaimTotals t{Amount::fromInt(0, places), Amount::fromInt(0, places), Amount::fromInt(0, places)};
    for (const InvoiceClaimLine& l : lines) {
        t.amount += l.amount;
        t.services += l.services;
        t.total += l.total;
    }
    t.amount = t.amount.rounded(places);
    t.services = t.services.rounded(places);
    t.total = t.total.rounded(places);
    return t;
}

core::Outcome<> addInvoiceToClaim(const core::Context& ctx, const InvoiceRow& inv)
{
    using O = core::Outcome<>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        // The invoice as stored now: on a claim by its mark or a claim's line.
        vdb::Query m(conn);
        m.setSql(QStringLiteral("SELECT %1 FROM invoices i WHERE i.sn = :sn")
                     .arg(invoicing::invoiceClaimedSql(QStringLiteral("i."))));
        m.bind(QStringLiteral("sn"), inv.sn);
        m.open();
        if (inv.requested || (!m.eof() && m.field(0).asBoolean()))
            return O::refuse(QStringLiteral("تم اضافة هذه الفاتورة لمطالبة سابقة"), {}, core::Severity::Error);
        m.close();
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT 1 FROM `%1` WHERE invno = :n LIMIT 1").arg(table));
        q.bind(QStringLiteral("n"), inv.invno);
        q.open();
        if (!q.eof())
            return O::refuse(QStringLiteral("تم اختيار هذه الفاتورة سابقاً "), {}, core::Severity::Error);
        q.close();
        vdb::Insert ins(table);
        ins.row()
            .set(QStringLiteral("invsn"), inv.sn)
            .set(QStringLiteral("xdate"), dateValue(inv.date))
            .set(QStringLiteral("invno"), inv.invno)
            .set(QStringLiteral("custid"), inv.customer)
            .set(QStringLiteral("amount"), inv.amount.toVariant())
            .set(QStringLiteral("description"), inv.description)
            .set(QStringLiteral("usersign"), ctx.userSign)
            .set(QStringLiteral("srvsmony"), inv.services.toVariant())
            .set(QStringLiteral("total"), inv.total.toVariant());
        ins.exec(conn);
        return O::done({});
    });
}

void removeInvoiceFromClaim(const core::Context& ctx, qint64 invno)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("DELETE FROM `%1` WHERE invno = :n").arg(scratchOf(ctx)));
    q.bind(QStringLiteral("n"), invno);
    q.exec();
}

void clearInvoiceClaim(const core::Context& ctx)
{
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(scratchOf(ctx)));
}

namespace {

// The date claim `number` was saved with; none when it has no line.
QDate claimDate(vdb::Connection& conn, qint64 number)
{
    vdb::Query q(conn);
    q.setSql(QStringLiteral("SELECT requestdate FROM invrequests WHERE requestno = :n ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("n"), number);
    q.open();
    return q.eof() ? QDate() : q.field(0).asDate();
}

} // namespace

core::Outcome<SavedInvoiceClaim> saveInvoiceClaim(const core::Context& ctx, const InvoiceClaimHeader& header)
{
    if (auto r = headerRefusal(header))
        return *r;
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, header.date, QStringLiteral("DTP3")))
        return Saved::refusedAs(*far);
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return core::saveInTransaction<Saved>(conn, [&]() -> Saved {
        const QList<InvoiceClaimLine> lines = readLines(conn, table, true);
        if (lines.isEmpty())
            return Saved::refuse(QStringLiteral("لم يتم  اختيار التذاكر المراد ادرجها في المطالبة بصورة صحيحة"), {},
                                 core::Severity::Error);
        if (std::optional<Saved> claimed = claimedElsewhere(conn, header.customer, lines))
            core::rollBackWith(*claimed);
        if (std::optional<Saved> changed = changedSinceChosen(conn, header.customer, lines))
            core::rollBackWith(*changed);
        markInvoices(conn, header.customer, lines);
        removeScratchRows(conn, table, lines);
        const std::optional<qint64> number =
            writeNumberedClaim(ctx, core::NumberSequence::InvoiceClaim, QStringLiteral("invrequests"),
                               [&](const QVariant& no) { return claimRows(no, header, lines); });
        if (!number)
            core::rollBackWith(Saved::refuse(QStringLiteral("توجد مطالبة سابقة بنفس الرقم"), {}, core::Severity::Error));
        core::WriteTrace(ctx, QStringLiteral("اعداد مطالبة بالفواتير"), QString::number(*number),
                         QString::number(header.customer), QString::number(lines.size()));
        Saved done = Saved::done({*number}, QStringLiteral("تم اعداد المطالبة بنجاح"));
        done.severity = core::Severity::Confirmation;
        return done;
    });
}

core::Outcome<LoadedInvoiceClaim> loadInvoiceClaim(const core::Context& ctx, qint64 number)
{
    using O = core::Outcome<LoadedInvoiceClaim>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        conn.execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        vdb::Query q(conn);
        q.add(QStringLiteral("SELECT a.requestdate, a.agentid, b.Agency, a.remarks"));
        q.add(QStringLiteral("FROM invrequests a LEFT JOIN agencies b ON b.AgencyID = a.agentid"));
        q.add(QStringLiteral("WHERE a.requestno = :n ORDER BY a.sn"));
        q.bind(QStringLiteral("n"), number);
        q.open();
        if (q.eof())
            return O::refuse(QStringLiteral("لا توجد مطالية بهذا الرقم"), QStringLiteral("E1"), core::Severity::Error);
        LoadedInvoiceClaim c;
        c.number = number;
        c.date = q.field(0).asDate();
        for (; !q.eof(); q.next()) {
            c.customer = q.field(1).asInt64();
            c.customerName = q.field(2).asString();
            c.remarks = q.field(3).asString();
        }
        q.close();
        vdb::Query copy(conn);
        copy.setSql(QStringLiteral("INSERT INTO `%1` (invsn, invno, xdate, custid, amount, usersign, srvsmony, total) "
                                   "SELECT 0, invoiceno, invxdate, agentid, amount, :u, srvsmony, total "
                                   "FROM invrequests WHERE requestno = :n ORDER BY sn")
                        .arg(table));
        copy.bind(QStringLiteral("n"), number).bind(QStringLiteral("u"), ctx.userSign);
        copy.exec();
        c.lines = readLines(conn, table);
        return O::done(c);
    });
}

core::Outcome<SavedInvoiceClaim> modifyInvoiceClaim(const core::Context& ctx, qint64 loaded,
                                                    const InvoiceClaimHeader& header)
{
    if (loaded <= 0)
        return Saved::refuse(QStringLiteral("يجب عرض المطالبة المراد تعديلها اولاً"), QStringLiteral("E1"),
                             core::Severity::Error);
    if (auto r = headerRefusal(header))
        return *r;
    // The claim is written again with the date shown: a date beyond every
    // document's reach is refused unless it is the claim's own, as saved.
    const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, header.date, QStringLiteral("DTP3"));
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return core::saveInTransaction<Saved>(conn, [&]() -> Saved {
        if (far && claimDate(conn, loaded) != header.date)
            return Saved::refusedAs(*far);
        const QList<InvoiceClaimLine> lines = readLines(conn, table, true);
        if (lines.isEmpty())
            return Saved::refuse(QStringLiteral("لم يتم  اختيار الفواتير المراد ادرجها في المطالبة بصورة صحيحة"), {},
                                 core::Severity::Error);
        // The invoices it takes off are locked with those it keeps, before
        // their lines, as a claim's mark is cleared (clearInvoiceClaimedMark).
        const ClaimedMark mark = invoiceClaimMark();
        const QString numberIndex = QStringLiteral("ix_invrequests_no");
        const QList<qint64> leaving = claimedRowsOf(conn, mark, numberIndex, loaded);
        if (std::optional<Saved> claimed = claimedElsewhere(conn, header.customer, lines, loaded, leaving))
            core::rollBackWith(*claimed);
        if (std::optional<Saved> changed = changedSinceChosen(conn, header.customer, lines))
            core::rollBackWith(*changed);
        // Then the claim's number, which two modifications of the claim meet
        // on, and the invoices of any line it did not know of.
        QList<qint64> held = leaving;
        for (const InvoiceClaimLine& l : lines)
            held << l.invno;
        lockClaimNumber(conn, QStringLiteral("invrequestsn"), loaded);
        lockClaimedRows(conn, mark, numberIndex, loaded, held);
        deleteClaimLines(conn, mark, numberIndex, loaded);
        claimRows(loaded, header, lines).exec(conn);
        markInvoices(conn, header.customer, lines);
        removeScratchRows(conn, table, lines);
        core::WriteTrace(ctx, QStringLiteral("تعديل مطالبة بالفواتير"), QString::number(loaded),
                         QString::number(header.customer), QString::number(lines.size()));
        return Saved::done({loaded}, QStringLiteral("تم تعديل المطالبة بنجاح"));
    });
}

core::Outcome<SavedInvoiceClaim> skipInvoiceClaimNumber(const core::Context& ctx, qint64 number)
{
    const QString n = QString::number(number);
    return core::saveInTransaction<Saved>(ctx.company(), [&]() -> Saved {
        core::WriteTrace(ctx, QStringLiteral("تخطي "), QStringLiteral("عداد المطالبات"), n, QStringLiteral("0"), n);
        try {
            core::claimNumber(ctx, core::NumberSequence::InvoiceClaim, number);
        } catch (const vdb::DbError& e) {
            if (!vdb::isDuplicateKey(e))
                throw;
            core::rollBackWith(Saved::refuse(QStringLiteral("توجد مطالبة سابقة بنفس الرقم"), QStringLiteral("E1"),
                                             core::Severity::Error));
        }
        return Saved::done({number});
    });
}

core::Outcome<> clearInvoiceClaimedMark(const core::Context& ctx, qint64 invoiceSn)
{
    using O = core::Outcome<>;
    vdb::Connection& conn = ctx.company();
    return core::saveInTransaction<O>(conn, [&]() -> O {
        // As for a ledger line (clearClaimedMark): an invoice still on a saved
        // claim keeps its mark.
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT i.invno, %1 FROM invoices i WHERE i.sn = :sn FOR UPDATE")
                     .arg(invoicing::invoiceClaimSql(QStringLiteral("i."))));
        q.bind(QStringLiteral("sn"), invoiceSn);
        q.open();
        if (!q.eof() && !q.field(1).isNull())
            return O::refuse(QStringLiteral("الفاتورة رقم %1 مضافة الى المطالبة رقم %2، لا يمكن الغاء مطالبتها قبل "
                                            "حذفها من المطالبة")
                                 .arg(q.field(0).asString(), q.field(1).asString()),
                             {}, core::Severity::Error);
        const QString invno = q.eof() ? QString() : q.field(0).asString();
        q.close();
        vdb::Query clear(conn);
        clear.setSql(QStringLiteral("UPDATE invoices SET requested = 0 WHERE sn = :sn"));
        clear.bind(QStringLiteral("sn"), invoiceSn);
        clear.exec();
        core::WriteTrace(ctx, QStringLiteral("الغاء مطالبة فاتورة"), invno, QString::number(invoiceSn));
        return O::done({});
    });
}

qint64 nextInvoiceClaimNumber(const core::Context& ctx)
{
    return core::nextNumber(ctx, core::NumberSequence::InvoiceClaim);
}

QList<InvoiceClaimSummary> invoiceClaimsOfPeriod(const core::Context& ctx, const QDate& from, const QDate& to,
                                                 std::optional<qint64> customer)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT agentid, requestno, requestdate, COUNT(invoiceno), SUM(total) FROM invrequests"));
    q.add(QStringLiteral("WHERE requestdate >= :d1 AND requestdate <= :d2"));
    if (customer)
        q.add(QStringLiteral("AND agentid = :c")).bind(QStringLiteral("c"), *customer);
    q.add(QStringLiteral("GROUP BY agentid, requestno, requestdate ORDER BY requestdate, requestno"));
    q.bind(QStringLiteral("d1"), from).bind(QStringLiteral("d2"), to);
    q.open();
    QList<InvoiceClaimSummary> rows;
    for (; !q.eof(); q.next()) {
        InvoiceClaimSummary s;
        s.customer = q.field(0).asInt64();
        s.number = q.field(1).asInt64();
        s.date = q.field(2).asDate();
        s.invoices = q.field(3).asInteger();
        s.total = Amount::of(q.field(4));
        rows.append(s);
    }
    return rows;
}

} // namespace claims
