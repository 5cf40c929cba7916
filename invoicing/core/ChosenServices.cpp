/*
 * Reads the workstation's scratch table of chosen services, sums its lines, turns them into
 * invoice rows and empties it. Whole-row reads share one SELECT, and a single pass over its answer
 * yields the listed lines, the services named, their customers and the count of rows naming no
 * service. The table's name is checked before it is put into SQL text, and a missing table is made
 * only while no transaction is open. The insert and the delete can each be had as a statement, so
 * that a save can send them inside a larger one.
 */
#include "invoicing/core/ChosenServices.h"

#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"

#include <algorithm>
#include <stdexcept>

namespace invoicing {

QString chosenTableName(const core::Context& ctx)
{
    // The name comes from the workstation's configuration and goes into
    // the SQL text.
    const QString table = ctx.tempProforma;
    // A table name cannot be bound as a parameter, so it is checked here. Throwing means that
    // callers never get an empty name to test for.
    if (table.isEmpty() || !vdb::isSafeName(table))
        throw std::invalid_argument("unsafe scratch table name: \"" + table.toStdString() + '"');
    return table;
}

QString chosenTable(const core::Context& ctx)
{
    const QString table = chosenTableName(ctx);
    // Inside a transaction a missing table is not made, so it shows up as the database error of
    // the next statement that uses it.
    if (!ctx.company().inTransaction())
        ctx.company().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE temproforma").arg(table));
    return table;
}

namespace {

// What the server holds equal to '' (its collations pad with spaces).
bool blankInSql(const QString& text)
{
    // An empty text and one of spaces only are both blank; a tab or any other character makes the
    // text count as filled.
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

namespace {

// Every row of the scratch table, each with whether its service code is
// known: the lists are taken from it (chosenReadOf).
QString chosenRowsSql(const QString& table)
{
    // chosenReadOf takes the fields by position, from 0 for a.id to 19 for the signed usn, so a
    // column added or moved here must be matched there. The left join keeps rows of an unknown
    // service code, which field 18 tells apart.
    return QStringLiteral("SELECT a.id, a.xdate, a.srvcode, b.servname, a.custid, a.custname, a.docno, "
                          "CONCAT(IFNULL(a.airlineid, ''), '-', IFNULL(a.docno, '')) AS fulldoc, a.amount, a.opid, "
                          "a.description, a.paxname, a.remarks, a.airlineid, a.tr, a.status, a.usn, a.seqsn, "
                          "b.servcode IS NOT NULL, CAST(IFNULL(a.usn, 0) AS SIGNED) "
                          "FROM `%1` a LEFT JOIN services b ON b.servcode = a.srvcode ORDER BY a.id")
        .arg(table);
}

// Expects an opened query on chosenRowsSql and runs it to its end. The filter limits the lines
// alone: with rows of usn 7 (unknown code), 0 and 7 (known code, with a document), services is
// {7}, withoutService is 1, and the first row is not listed.
ChosenRead chosenReadOf(vdb::Query& q, ChosenFilter filter)
{
    ChosenRead read;
    for (; !q.eof(); q.next()) {
        const qint64 usn = q.field(19).asInt64();
        if (usn > 0 && !read.parties.contains(q.field(4).asInt64()))
            read.parties << q.field(4).asInt64();
        if (usn <= 0)
            ++read.withoutService;
        else if (!read.services.contains(usn)) {
            read.services << usn;
            // Rows come by id, so this is the amount on the service's lowest id. A later row does
            // not replace it, even when the first amount was NULL.
            read.firstAmounts.insert(usn, q.field(8).isNull() ? std::nullopt
                                                              : std::optional(money::Amount::of(q.field(8))));
        }
        const QString docno = q.field(6).asString();
        if (!q.field(18).asBoolean() || (filter == ChosenFilter::WithDocument && blankInSql(docno)))
            continue;
        ChosenService c;
        c.id = q.field(0).asInt64();
        c.xdate = q.field(1).asDate();
        c.srvcode = q.field(2).asInteger();
        c.servname = q.field(3).asString();
        c.custid = q.field(4).asInteger();
        c.custname = q.field(5).asString();
        c.docno = docno;
        c.fulldoc = q.field(7).asString();
        c.amount = money::Amount::of(q.field(8));
        c.opid = q.field(9).asString();
        c.description = q.field(10).asString();
        c.paxname = q.field(11).asString();
        c.remarks = q.field(12).asString();
        c.airlineid = q.field(13).asString();
        c.tr = q.field(14).asString();
        c.status = q.field(15).asString();
        c.usn = q.field(16).asInt64();
        c.seqsn = q.field(17).asInt64();
        read.lines.append(c);
    }
    // Matches the ascending order of servicesListedIn; until here the services stand in the order
    // of their rows.
    std::sort(read.services.begin(), read.services.end());
    return read;
}

ChosenRead readChosenFrom(const core::Context& ctx, const QString& table, ChosenFilter filter)
{
    vdb::Query q(ctx.company());
    q.setSql(chosenRowsSql(table));
    q.open();
    return chosenReadOf(q, filter);
}

constexpr unsigned kNoSuchTable = 1146;

} // namespace

// The context is held by reference and must outlive this object. No table is made here.
ChosenReadAhead::ChosenReadAhead(const core::Context& ctx) : ctx_(ctx)
{
    // A name unfit for SQL text is refused by take(), where the save reads.
    if (ctx.tempProforma.isEmpty() || !vdb::isSafeName(ctx.tempProforma))
        return;
    query_ = std::make_unique<vdb::Query>(ctx.company());
    query_->setSql(chosenRowsSql(ctx.tempProforma));
    query_->sendWithNextRead();
}

ChosenReadAhead::~ChosenReadAhead() = default;

ChosenRead ChosenReadAhead::take(ChosenFilter filter)
{
    // No query means that the constructor found the name unfit, and readChosen then throws for it.
    if (!query_)
        return readChosen(ctx_, filter);
    try {
        query_->open();
        return chosenReadOf(*query_, filter);
    } catch (const vdb::DbError& e) {
        // Only a missing table outside a transaction falls through to be made and read again; any
        // other error goes on to the caller.
        if (e.code() != kNoSuchTable || ctx_.company().inTransaction())
            throw;
    }
    return readChosenFrom(ctx_, chosenTable(ctx_), filter);
}

ChosenRead readChosen(const core::Context& ctx, ChosenFilter filter)
{
    // The table is read as it is, and made only when the workstation has
    // none yet (the server's "no such table"), so that a save does not ask
    // for it each time.
    try {
        return readChosenFrom(ctx, chosenTableName(ctx), filter);
    } catch (const vdb::DbError& e) {
        if (e.code() != kNoSuchTable || ctx.company().inTransaction())
            throw;
    }
    return readChosenFrom(ctx, chosenTable(ctx), filter);
}

QList<ChosenService> chosenServices(const core::Context& ctx, ChosenFilter filter)
{
    return readChosen(ctx, filter).lines;
}

money::Amount sumOf(const QList<ChosenService>& lines, int places)
{
    money::Amount t = money::Amount::fromInt(0, places);
    // Each amount is rounded before it is added, as chosenLinesInsert rounds each line it writes.
    // At two places 1.004 + 1.004 gives 2.00, where rounding the sum would give 2.01.
    for (const ChosenService& c : lines)
        t += c.amount.rounded(places);
    return t;
}

int chosenWithoutService(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // A NULL usn counts as no service, the same rule as field 19 in chosenReadOf.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE IFNULL(usn, 0) <= 0").arg(chosenTable(ctx)));
    q.open();
    return q.field(0).asInteger();
}

QList<qint64> servicesListedIn(const core::Context& ctx, const QString& table)
{
    // This name comes from the caller and not from the context, so it gets its own check. The
    // table is not made when it is missing.
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("unsafe scratch table name: \"" + table.toStdString() + '"');
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT DISTINCT CAST(usn AS SIGNED) FROM `%1` WHERE CAST(usn AS SIGNED) > 0 ORDER BY 1")
                 .arg(table));
    q.open();
    QList<qint64> usns;
    for (; !q.eof(); q.next())
        usns << q.field(0).asInt64();
    return usns;
}

QString clearChosenStatement(const core::Context& ctx)
{
    core::faultPoint("scratch");
    // DELETE can be rolled back with the save, whereas TRUNCATE would commit the transaction in
    // MySQL.
    return QStringLiteral("DELETE FROM `%1`").arg(chosenTable(ctx));
}

void clearChosen(const core::Context& ctx) { ctx.company().execute(clearChosenStatement(ctx)); }

// Builds one row per line without running it. The operator and company columns come from the
// context of the save, not from the scratch row. A caller that does not have the number yet can
// pass 0 and replace the column, as saveCreditInvoice does.
vdb::Insert chosenLinesInsert(const core::Context& ctx, const QList<ChosenService>& lines, qint64 invno)
{
    core::faultPoint("invdetails");
    vdb::Insert ins(QStringLiteral("invdetails"));
    for (const ChosenService& c : lines) {
        ins.row();
        // A line without a day keeps none, as the scratch row had none.
        ins.set(QStringLiteral("xdate"), c.xdate.isValid() ? QVariant(c.xdate) : QVariant(QMetaType::fromType<QDate>()))
            .set(QStringLiteral("srvcode"), c.srvcode)
            .set(QStringLiteral("invno"), invno)
            .set(QStringLiteral("custid"), c.custid)
            .set(QStringLiteral("custname"), c.custname)
            .set(QStringLiteral("docno"), c.docno)
            .set(QStringLiteral("amount"), c.amount.rounded(ctx.places).toVariant())
            .set(QStringLiteral("opid"), ctx.userSign)
            .set(QStringLiteral("gencompid"), ctx.compId)
            .set(QStringLiteral("description"), c.description)
            .set(QStringLiteral("paxname"), c.paxname)
            .set(QStringLiteral("remarks"), c.remarks)
            .set(QStringLiteral("airlineid"), c.airlineid)
            .set(QStringLiteral("tr"), c.tr)
            .set(QStringLiteral("usn"), c.usn)
            .set(QStringLiteral("seqsn"), c.seqsn);
    }
    return ins;
}

void writeChosenLines(const core::Context& ctx, const QList<ChosenService>& lines, qint64 invno)
{
    vdb::Insert ins = chosenLinesInsert(ctx, lines, invno);
    // No lines means an insert without rows, so nothing is sent.
    if (!ins.isEmpty())
        ins.exec(ctx.company());
}

} // namespace invoicing
