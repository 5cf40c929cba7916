/*
 * Builds and runs the SQL by which a claim of services or of invoices locks, checks, numbers and
 * rewrites its rows. A ClaimedMark supplies the table, key and index names, so one set of
 * functions serves both kinds. A save first locks the rows it wants and looks for another claim on
 * them, then checks that they still stand; a modification goes on to lock the claim's number and
 * the rows its lines name before those lines are deleted. The locks are all that two workstations
 * share, so these calls belong inside one transaction and must keep that order, with rows locked
 * in ascending key order.
 */
#include "settlements/core/ClaimTables.h"

#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/SaveRun.h"

#include <QSet>
#include <QStringList>

#include <stdexcept>

namespace claims {

// The null variant keeps the QDate type, so an invalid date is still passed on as a date column's
// value.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }

// The table name goes into the statement's text between backticks, so it has to be a name the
// program built itself. Unlike keyList, the ids are taken as they stand, zero included.
void deleteScratchRows(vdb::Connection& conn, const QString& table, const QList<qint64>& ids)
{
    // An empty list would give "IN ()", which the server rejects as a syntax error.
    if (ids.isEmpty())
        return;
    QStringList keys;
    for (qint64 id : ids)
        keys << QString::number(id);
    conn.execute(QStringLiteral("DELETE FROM `%1` WHERE id IN (%2)").arg(table, keys.join(QLatin1Char(','))));
}

namespace {

// The keys (> 0) as a list for IN.
// The invoices' index of their numbers (sql/company/60-invoicing.sql).
const QString kInvoiceNumberIndex = QStringLiteral("ix_invoices_invno");

// The index hint of a locking read of the mark's table by its key.
QString alongKey(const ClaimedMark& mark)
{
    // The leading space lets the hint be appended directly behind the alias `a` in the statements
    // below; a mark without an index adds nothing.
    return mark.keyIndex.isEmpty() ? QString() : QStringLiteral(" FORCE INDEX (%1)").arg(mark.keyIndex);
}

// Zero and negative keys are dropped, so {0, 7, 9} gives "7,9" and {0} gives an empty text.
// Callers test the text rather than the list before they build an IN from it.
QString keyList(const QList<qint64>& keys)
{
    QStringList list;
    for (qint64 k : keys)
        if (k > 0)
            list << QString::number(k);
    return list.join(QLatin1Char(','));
}

} // namespace

// `also` is empty here, so firstClaimed needs no `bind` for this mark.
ClaimedMark serviceClaimMark()
{
    return {QStringLiteral("agentmove"), QStringLiteral("sn"), QStringLiteral("finalrequest"), QStringLiteral("movesn"),
            QString(), ledger::claimLineSql(QStringLiteral("a."), QStringLiteral(":claimno")), QStringLiteral("PRIMARY")};
}

ClaimedMark invoiceClaimMark()
{
    // The null-safe <=> also matches an invoice and a claim line that both lack a customer, which
    // = would miss. The customer is compared because a line names the invoice only by its number.
    // With 0 bound as :claimno for a new claim, a line under any other number counts.
    return {QStringLiteral("invoices"), QStringLiteral("invno"), QStringLiteral("invrequests"),
            QStringLiteral("invoiceno"), QStringLiteral("a.custid = :customer"),
            QStringLiteral("EXISTS (SELECT 1 FROM invrequests r WHERE r.invoiceno = a.invno AND r.agentid <=> a.custid "
                           "AND r.requestno <> :claimno)"),
            kInvoiceNumberIndex};
}

// One locking read covers both lists. With `keys` {5, 9} and `leaving` {5, 7}, rows 5, 7 and 9 are
// read in that order, and 7 yields 0 whatever its mark says. The result is the lowest claimed key,
// not the first in the order of `keys`.
std::optional<qint64> firstClaimed(vdb::Connection& conn, const ClaimedMark& mark, const QList<qint64>& keys,
                                   qint64 modified, const std::function<void(vdb::Query&)>& bind,
                                   const QList<qint64>& leaving)
{
    const QString list = keyList(keys);
    // With no usable key nothing is locked, the rows of `leaving` included.
    if (list.isEmpty())
        return std::nullopt;
    // A row both kept and named by the claim now is already in `keys`. Leaving it out here means a
    // modification that drops no line uses the simpler statement below.
    QList<qint64> onlyLeaving;
    for (qint64 k : leaving)
        if (!keys.contains(k))
            onlyLeaving << k;
    const QString left = keyList(onlyLeaving);
    // Excuses only the mark: while claim 12 is modified, a row marked `requested` passes if a line
    // of claim 12 names it. A line of another claim still counts through `mark.lines`, which is
    // joined with OR outside this condition.
    const QString own = modified > 0 ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.requestno = :claimno "
                                                      "AND c.%2 = a.%3)")
                                           .arg(mark.claimTable, mark.claimKey, mark.key)
                                     : QString();
    vdb::Query q(conn);
    // The rows leaving the claim are only locked: CASE keeps their claim
    // from being looked at.
    const QString claimed = QStringLiteral("(a.requested <> 0%1)%2")
                                .arg(own, mark.lines.isEmpty() ? QString() : QStringLiteral(" OR ") + mark.lines);
    const QString chosen = QStringLiteral("a.%1 IN (%2)%3")
                               .arg(mark.key, list, mark.also.isEmpty() ? QString() : QStringLiteral(" AND ") + mark.also);
    // Both forms return the key in column 0 and the claimed flag in column 1, which the loop below
    // relies on. The brackets around %5 keep an AND from `also` apart from the OR that adds the
    // leaving rows.
    q.setSql(left.isEmpty()
                 ? QStringLiteral("SELECT a.%1, %2 FROM %3 a%4 WHERE %5 ORDER BY a.%1 FOR UPDATE")
                       .arg(mark.key, claimed, mark.table, alongKey(mark), chosen)
                 : QStringLiteral("SELECT a.%1, CASE WHEN %5 THEN %2 ELSE 0 END FROM %3 a%4 WHERE (%5) OR a.%1 IN (%6) "
                                  "ORDER BY a.%1 FOR UPDATE")
                       .arg(mark.key, claimed, mark.table, alongKey(mark), chosen, left));
    // :claimno is in the text only through `own` or `mark.lines`, so it is bound under the same
    // two conditions. A new claim binds 0.
    if (modified > 0 || !mark.lines.isEmpty())
        q.bind(QStringLiteral("claimno"), modified);
    if (bind)
        bind(q);
    q.open();
    for (; !q.eof(); q.next())
        if (q.field(1).asBoolean())
            return q.field(0).asInt64();
    return std::nullopt;
}

// Works by absence: it selects the rows that still meet `stands`, and a key that does not come
// back is gone, whether its row was deleted or merely changed. `mark.also` is not applied, so a
// limit such as the customer has to be written into `stands`.
std::optional<qint64> firstGone(vdb::Connection& conn, const ClaimedMark& mark, const QString& stands,
                                const QList<qint64>& keys, const std::function<void(vdb::Query&)>& bind)
{
    const QString list = keyList(keys);
    if (list.isEmpty())
        return std::nullopt;
    vdb::Query q(conn);
    q.setSql(QStringLiteral("SELECT a.%1 FROM %2 a%5 WHERE a.%1 IN (%3) AND (%4) ORDER BY a.%1 FOR UPDATE")
                 .arg(mark.key, mark.table, list, stands, alongKey(mark)));
    if (bind)
        bind(q);
    q.open();
    // A number carried by several rows stands as long as one of them meets the condition.
    QSet<qint64> standing;
    for (; !q.eof(); q.next())
        standing.insert(q.field(0).asInt64());
    // Goes through the caller's order, so if 9 and 5 are both gone and `keys` is {9, 5}, 9 is
    // reported. Keys of zero or less were never asked for and would otherwise look gone.
    for (qint64 k : keys)
        if (k > 0 && !standing.contains(k))
            return k;
    return std::nullopt;
}

QList<qint64> claimedRowsOf(vdb::Connection& conn, const ClaimedMark& mark, const QString& numberIndex,
                            qint64 number)
{
    vdb::Query q(conn);
    // Two lines may name the same row, hence DISTINCT; the > 0 test leaves out lines that name no
    // row. The index must exist on the claim table, since the server refuses a FORCE INDEX it does
    // not know.
    q.setSql(QStringLiteral("SELECT DISTINCT %1 FROM %2 FORCE INDEX (%3) WHERE requestno = :n AND %1 > 0 ORDER BY %1")
                 .arg(mark.claimKey, mark.claimTable, numberIndex));
    q.bind(QStringLiteral("n"), number);
    q.open();
    QList<qint64> keys;
    for (; !q.eof(); q.next())
        keys << q.field(0).asInt64();
    return keys;
}

void lockClaimNumber(vdb::Connection& conn, const QString& numberTable, qint64 number)
{
    // A table name cannot be bound as a parameter, so it is checked before it enters the text.
    if (!vdb::isSafeName(numberTable))
        throw std::invalid_argument("lockClaimNumber: a table's plain name");
    // Locks the number's row if it is there and tells whether it was. It runs once before the
    // insert and once after it.
    const auto locked = [&] {
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT Invoce_No FROM %1 WHERE Invoce_No = :n FOR UPDATE").arg(numberTable));
        q.bind(QStringLiteral("n"), number);
        q.open();
        return !q.eof();
    };
    if (locked())
        return;
    // 1062 is the server's duplicate-key error. The handler swallows it, so losing the race to
    // another workstation does not fail the save.
    conn.execute(QStringLiteral("BEGIN NOT ATOMIC DECLARE CONTINUE HANDLER FOR 1062 BEGIN END; "
                                "INSERT INTO %1 (Invoce_No) VALUES (%2); END")
                     .arg(numberTable)
                     .arg(number));
    // After a swallowed duplicate the row is the other workstation's, so it is read again to take
    // its lock. Without a row there is nothing for two modifications to meet on, and the save must
    // not go on.
    if (!locked())
        throw std::runtime_error("the claim's number could not be recorded");
}

// `held` is taken by value because it grows with each round. With {5, 9} held and lines naming 5,
// 9 and 12, the first round locks 12 and the second finds nothing new and returns.
void lockClaimedRows(vdb::Connection& conn, const ClaimedMark& mark, const QString& numberIndex, qint64 number,
                     QList<qint64> held)
{
    for (;;) {
        QList<qint64> unheld;
        for (qint64 row : claimedRowsOf(conn, mark, numberIndex, number))
            if (!held.contains(row))
                unheld << row;
        if (unheld.isEmpty())
            return;
        conn.execute(QStringLiteral("SELECT a.%1 FROM %2 a%3 WHERE a.%1 IN (%4) ORDER BY a.%1 FOR UPDATE")
                         .arg(mark.key, mark.table, alongKey(mark), keyList(unheld)));
        // Added even if the mark's table has no such row; otherwise a line naming a missing row
        // would keep the loop running for ever.
        held << unheld;
    }
}

// `sn` here is the claim line's own key in the claim table, not `mark.key`, which names a row of
// the marked table.
void deleteClaimLines(vdb::Connection& conn, const ClaimedMark& mark, const QString& numberIndex, qint64 number)
{
    vdb::Query q(conn);
    q.setSql(QStringLiteral("SELECT sn FROM %1 FORCE INDEX (%2) WHERE requestno = :n ORDER BY sn FOR UPDATE")
                 .arg(mark.claimTable, numberIndex));
    q.bind(QStringLiteral("n"), number);
    q.open();
    QList<qint64> keys;
    for (; !q.eof(); q.next())
        keys << q.field(0).asInt64();
    // The keys are gathered and the read closed before the deletes start on the same connection.
    q.close();
    // One line at a time by its key: a delete over a list of keys read on
    // to the key past the list's last and waited for it, the first line of
    // the next claim.
    vdb::Query del(conn);
    del.setSql(QStringLiteral("DELETE FROM %1 WHERE sn = :k").arg(mark.claimTable));
    for (qint64 k : std::as_const(keys)) {
        del.bind(QStringLiteral("k"), k);
        del.exec();
    }
}

namespace {

// A ticket as the clerk knows it: its carrier and document number.
QString ticketName(const QString& airline, const QString& docno)
{
    // Carrier " 77 " with document "1234" gives "77-1234"; a blank carrier gives "1234" without
    // the dash.
    return airline.trimmed().isEmpty() ? docno.trimmed() : airline.trimmed() + QLatin1Char('-') + docno.trimmed();
}

} // namespace

qint64 serviceClaimOf(vdb::Connection& conn, qint64 ledgerSn)
{
    vdb::Query q(conn);
    q.setSql(QStringLiteral("SELECT %1 FROM agentmove a WHERE a.sn = :sn")
                 .arg(ledger::rowClaimSql(QStringLiteral("a."))));
    q.bind(QStringLiteral("sn"), ledgerSn);
    q.open();
    // A missing ledger line and a line without a claim number both give 0. serviceClaimHolding
    // then words its refusal without a number.
    return q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt64();
}

std::optional<QString> invoiceClaimHolding(vdb::Connection& conn, const QList<qint64>& ledgerSns)
{
    const QString keys = keyList(ledgerSns);
    if (keys.isEmpty())
        return std::nullopt;
    // Every invoice that holds one of the lines' services (its live lines),
    // locked whether claimed or not: a claim of invoices saved at the same
    // moment marks it only once this save has ended. Found by a read that
    // locks nothing, then locked by their numbers in ascending order, as a
    // claim of invoices locks them (firstClaimed): a locking read through
    // the invoices' lines would lock those lines and the ledger rows too,
    // in the order of their own indexes. Found again once locked, until
    // what is found is what is locked.
    const QString find = QStringLiteral("SELECT DISTINCT d.invno FROM invdetails d JOIN agentmove a ON a.usn = d.usn "
                                        "WHERE a.sn IN (%1) AND a.usn > 0 AND d.status <> 0 ORDER BY d.invno")
                             .arg(keys);
    // Runs the same text each time, in ascending order without repeats, so two results can be
    // compared as lists.
    const auto found = [&] {
        vdb::Query f(conn);
        f.setSql(find);
        f.open();
        QList<qint64> invnos;
        for (; !f.eof(); f.next())
            invnos << f.field(0).asInt64();
        return invnos;
    };
    qint64 claimedNo = 0;
    // Ends at once when no live invoice line holds the services. Otherwise, if {40} is found and
    // {40, 52} after locking 40, the next round locks both and ends when {40, 52} is found again.
    for (QList<qint64> invnos = found(); !keyList(invnos).isEmpty();) {
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT i.invno, %2 FROM invoices i FORCE INDEX (%3) WHERE i.invno IN (%1) "
                                "ORDER BY i.invno FOR UPDATE")
                     .arg(keyList(invnos), invoicing::invoiceClaimedSql(QStringLiteral("i.")), kInvoiceNumberIndex));
        q.open();
        // Starts afresh each round, because an invoice found claimed in an earlier round may no
        // longer be among those found.
        claimedNo = 0;
        for (; !q.eof() && !claimedNo; q.next())
            if (q.field(1).asBoolean())
                claimedNo = q.field(0).asInt64();
        q.close();
        QList<qint64> again = found();
        if (again == invnos)
            break;
        invnos = std::move(again);
    }
    if (!claimedNo)
        return std::nullopt;
    const std::optional<qint64> claimed = claimedNo;
    vdb::Query t(conn);
    // Picks the lowest of the given ledger lines on that invoice to name the ticket. The inner MAX
    // gives the latest claim number for the invoice and the line's customer, or NULL when only the
    // mark says it is claimed; that reads as 0 and selects the text without a number.
    t.setSql(QStringLiteral("SELECT a.airlineid, a.Docno, "
                            "(SELECT MAX(r.requestno) FROM invrequests r WHERE r.invoiceno = :n "
                            " AND r.agentid <=> a.agentid LOCK IN SHARE MODE) "
                            "FROM agentmove a JOIN invdetails d ON d.usn = a.usn AND d.invno = :n AND d.status <> 0 "
                            "WHERE a.sn IN (%1) ORDER BY a.sn LIMIT 1")
                 .arg(keys));
    t.bind(QStringLiteral("n"), *claimed);
    t.open();
    const QString ticket = t.eof() ? QString() : ticketName(t.field(0).asString(), t.field(1).asString());
    const qint64 claim = t.eof() ? 0 : t.field(2).asInt64();
    return claim > 0 ? QStringLiteral("التذكرة %1 في الفاتورة رقم %2 المدرجة في مطالبة الفواتير رقم %3")
                           .arg(ticket)
                           .arg(*claimed)
                           .arg(claim)
                     : QStringLiteral("التذكرة %1 في الفاتورة رقم %2 المدرجة في مطالبة فواتير سابقة")
                           .arg(ticket)
                           .arg(*claimed);
}

// Expects the invoices to be locked already. It locks the ledger lines of their services, looks
// for the first one claimed, and only then works out which invoice and which claim to name.
std::optional<QString> serviceClaimHolding(vdb::Connection& conn, qint64 customer, const QList<qint64>& invnos)
{
    const QString keys = keyList(invnos);
    if (keys.isEmpty())
        return std::nullopt;
    // The ledger lines of the invoices' services, locked (the invoices are
    // locked before, by firstClaimed): a claim of services saved at the same
    // moment has either marked them already or waits for this save.
    // Found by a read that locks nothing and locked by their keys
    // (ledger::lockFoundRows): a locking read through the invoices' lines
    // would lock those lines and the rows in the order of the services'
    // index.
    const QList<qint64> rows = ledger::lockFoundRows(
        conn, ledger::RowLedger::Customer,
        QStringLiteral("SELECT a.sn FROM agentmove a WHERE a.usn IN "
                       "(SELECT d.usn FROM invdetails d JOIN invoices i ON i.invno = d.invno AND i.custid = %2 "
                       "WHERE d.invno IN (%1) AND d.status <> 0 AND d.usn > 0)")
            .arg(keys)
            .arg(customer));
    if (rows.isEmpty())
        return std::nullopt;
    vdb::Query q(conn);
    // Reads the marks only now that the rows are locked, so a mark committed while this save
    // waited is seen.
    q.setSql(QStringLiteral("SELECT a.sn, %2, a.airlineid, a.Docno FROM agentmove a WHERE a.sn IN (%1) "
                            "ORDER BY a.sn FOR UPDATE")
                 .arg(keyList(rows), ledger::claimedRowSql(QStringLiteral("a."))));
    q.open();
    qint64 sn = 0;
    QString docno, ticket;
    // sn doubles as the stop signal: 0 means none claimed so far, and the order by sn makes the
    // lowest claimed line the one reported.
    for (; !q.eof() && sn == 0; q.next())
        if (q.field(1).asBoolean()) {
            sn = q.field(0).asInt64();
            docno = q.field(3).asString();
            ticket = ticketName(q.field(2).asString(), docno);
        }
    q.close();
    if (sn == 0)
        return std::nullopt;
    vdb::Query i(conn);
    // The search above yields a ledger line, not an invoice, so the lowest of the given invoice
    // numbers with a live line for that service is looked up for the message.
    i.setSql(QStringLiteral("SELECT d.invno FROM invdetails d JOIN agentmove a ON a.usn = d.usn AND a.sn = :sn "
                            "WHERE d.invno IN (%1) AND d.status <> 0 ORDER BY d.invno LIMIT 1")
                 .arg(keys));
    i.bind(QStringLiteral("sn"), sn);
    i.open();
    const qint64 invno = i.eof() ? 0 : i.field(0).asInt64();
    const qint64 claim = serviceClaimOf(conn, sn);
    return claim > 0 ? QStringLiteral("الفاتورة رقم %1 تشمل التذكرة %2 المدرجة في مطالبة الخدمات رقم %3")
                           .arg(invno)
                           .arg(ticket)
                           .arg(claim)
                     : QStringLiteral("الفاتورة رقم %1 تشمل التذكرة %2 المدرجة في مطالبة خدمات سابقة")
                           .arg(invno)
                           .arg(ticket);
}

std::optional<qint64> writeNumberedClaim(const core::Context& ctx, core::NumberSequence sequence,
                                         const QString& claimTable,
                                         const std::function<vdb::Insert(const QVariant& number)>& rows)
{
    // The draw, the check for a used number and the rows all refer to this one variable, so the
    // number is known to the statement before it is known here.
    const QString drawn = QStringLiteral("vClaim");
    ledger::DrawingStatement last;
    last.draws << ledger::DrawingStatement::Draw{drawn, QStringLiteral("BIGINT"),
                                                 core::drawStatement(ctx, sequence, {}, drawn)};
    // A number an older database used without recording it in the number
    // table.
    last.after << ledger::refusalWhenFound(claimTable, QStringLiteral("requestno = ") + drawn, "claim number used");
    // Must stay behind the refusal: the check has to run before the claim's own rows exist, or it
    // would find them under the number just drawn.
    last.after << rows(QVariant::fromValue(vdb::Variable{drawn})).expandedSql(ctx.company());
    try {
        return ledger::writeNumberedRows(ctx, last).value(0);
    } catch (const ledger::DrawnRowsError& e) {
        // Step 0 of `after` is the refusal added first above; a statement put in front of it would
        // shift this index. Failures at other steps are passed on to the caller.
        if (e.step() == ledger::DrawnStep{ledger::DrawnStep::Write::After, 0})
            return std::nullopt;
        throw;
    }
}

} // namespace claims
