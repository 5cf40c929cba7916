/*
 * Recomputes the running balance stored on each statement line of a party in one currency, for the
 * customer, vendor and invoice ledgers. A BalanceSelection says which lines count;
 * repairStoredBalances turns it into a locking SELECT, runs the balances in memory and writes them
 * back in bulk, all in one transaction. The customer table also keeps a mark, adj, which lets an
 * incremental run go on from the last marked line instead of from zero. Customer lines with
 * srvcode 9 or RFstatus 1 are zeroed separately by clearUncountedBalances.
 */
#include "ledger/core/BalanceRepair.h"

#include "ledger/core/RunningBalance.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"

#include <QStringList>

#include <stdexcept>

namespace ledger {

using money::Amount;

namespace {

// The columns of one ledger's table as the repair reads and writes them.
struct LedgerTable {
    const char* table;
    const char* party;
    const char* code;
    const char* settled;
    // Switches on the parts of the SQL that name extracomm and adj; for the other two tables the
    // built-in SQL mentions neither column.
    bool customer;
    bool textParty;  // the party column is a text (invmovement.agencyid)
};

// The names returned are put into the SQL text as they are, so they must stay fixed literals. A
// ledger that is neither Vendor nor Invoice gets the customer table.
LedgerTable tableOf(BalanceLedger ledger)
{
    if (ledger == BalanceLedger::Vendor)
        return {"vendorstatment", "vendorid", "srvstype", "applied", false, false};
    if (ledger == BalanceLedger::Invoice)
        return {"invmovement", "agencyid", "optype", "applyx", false, true};
    return {"agentmove", "agentid", "srvcode", "applyx", true, false};
}

// Codes 4 and 5 give "4,5". An empty list gives an empty text, and IN () is not valid SQL, so
// callers test for that first.
QString codeList(const QList<int>& codes)
{
    QStringList texts;
    for (int c : codes)
        texts << QString::number(c);
    return texts.join(QLatin1Char(','));
}

// A statement's lines of the selection, in date then key order, locked.
QString selectionSql(const BalanceSelection& s, const LedgerTable& t)
{
    // An expression given by the selection wins over the extra commission. Without one, a customer
    // line with Credit 100 and extracomm 5 counts as 105 when the commission is counted, otherwise
    // as 100.
    const QString credit = !s.creditSql.isEmpty() ? s.creditSql
                           : t.customer && s.countExtraCommission ? QStringLiteral("a.Credit + a.extracomm")
                                                                  : QStringLiteral("a.Credit");
    const QString debit = s.debitSql.isEmpty() ? QStringLiteral("a.Debit") : s.debitSql;
    // repairStoredBalances reads these columns by position: 2 is the debit, 3 the credit, 4 the
    // mark and 5 the stored balance. A ledger without marks selects a constant 0, so its lines all
    // read as unmarked.
    QString sql = QStringLiteral("SELECT a.sn, a.XDate, %1, %2, %3, a.Balance FROM %4 a WHERE a.%5 = :party "
                                 "AND a.xcurr = :currency")
                      .arg(debit, credit, t.customer ? QStringLiteral("a.adj") : QStringLiteral("0"),
                           QLatin1String(t.table), QLatin1String(t.party));
    if (!s.codes.isEmpty())
        sql += QStringLiteral(" AND a.%1 IN (%2)").arg(QLatin1String(t.code), codeList(s.codes));
    // NOT IN yields null for a null code and would silently drop the line; the IS NULL test keeps
    // it in the run.
    if (!s.excludedCodes.isEmpty())
        sql += QStringLiteral(" AND (a.%1 IS NULL OR a.%1 NOT IN (%2))").arg(QLatin1String(t.code), codeList(s.excludedCodes));
    if (s.unsettledOnly)
        sql += QStringLiteral(" AND a.%1 = 0").arg(QLatin1String(t.settled));
    if (s.leaveOutHeldCheques)
        sql += QStringLiteral(" AND a.chqflg = 0");
    // The brackets keep an OR inside a condition from undoing the party and currency filters. The
    // conditions go in as raw SQL and can name the columns through the alias a.
    for (const QString& c : s.conditions)
        if (!c.trimmed().isEmpty())
            sql += QStringLiteral(" AND (%1)").arg(c);
    // sn settles the order of lines with the same date, so repeated runs give each line the same
    // balance. The locks last until the transaction ends, so no line read here can change before
    // its balance is written.
    sql += QStringLiteral(" ORDER BY a.XDate, a.sn FOR UPDATE");
    return sql;
}

struct StoredLine {
    qint64 sn = 0;
    bool marked = false;
    Amount stored;
};

// Writes the balances of `lines` (by index into `stored`) in statements of
// a few thousand lines each, every value a number the repair computed.
void writeBalances(vdb::Connection& conn, const LedgerTable& t, const QVector<RunningLine>& lines, bool mark,
                   int places)
{
    constexpr int kChunk = 5000;
    // 12000 lines go out as statements of 5000, 5000 and 2000; an empty list sends none.
    for (int from = 0; from < lines.size(); from += kChunk) {
        QString values;
        const int to = std::min<int>(from + kChunk, int(lines.size()));
        values.reserve((to - from) * 48);
        for (int i = from; i < to; ++i) {
            const QString key = QString::number(lines[i].key);
            // Rounding to the company's places happens here, as the line is written: 12.3456 is
            // stored as 12.346 with three places.
            const QString balance = lines[i].balance.rounded(places).toString();
            // A union takes its column names from the first SELECT, so only that one needs the
            // aliases sn and bal used by the join.
            if (i == from)
                values += QStringLiteral("SELECT %1 AS sn, CAST(%2 AS DECIMAL(18,4)) AS bal").arg(key, balance);
            else
                values += QStringLiteral(" UNION ALL SELECT %1, %2").arg(key, balance);
        }
        vdb::Query q(conn);
        // An incremental run marks the lines it writes. A full run on the customer table clears
        // their marks instead, so the next incremental run takes them up again.
        q.setExpandedSql(QStringLiteral("UPDATE %1 a JOIN (%2) v ON a.sn = v.sn SET a.Balance = v.bal%3")
                             .arg(QLatin1String(t.table), values,
                                  mark ? QStringLiteral(", a.adj = 1")
                                       : (t.customer ? QStringLiteral(", a.adj = 0") : QString())));
        q.exec();
    }
}

} // namespace

// A null rfstatus counts as 0, so such lines stay in the balance; lines with code 9 or any other
// status are left out.
BalanceSelection BalanceSelection::customer(qint64 agentId, const QString& currency, int places)
{
    BalanceSelection s;
    s.party = agentId;
    s.currency = currency;
    s.excludedCodes = {9};
    s.conditions = {QStringLiteral("coalesce(a.rfstatus, 0) = 0")};
    s.places = places;
    return s;
}

BalanceSelection BalanceSelection::invoices(qint64 agencyId, const QString& currency, int places)
{
    BalanceSelection s;
    s.ledger = BalanceLedger::Invoice;
    s.party = agencyId;
    s.currency = currency;
    s.countExtraCommission = false;
    s.places = places;
    return s;
}

BalanceSelection BalanceSelection::vendor(qint64 vendorAccount, const QString& currency, int places)
{
    BalanceSelection s;
    s.ledger = BalanceLedger::Vendor;
    s.party = vendorAccount;
    s.currency = currency;
    s.countExtraCommission = false;
    s.places = places;
    return s;
}

RepairedBalances repairStoredBalances(const core::Context& ctx, const BalanceSelection& s, RepairRun run)
{
    if (s.party == 0 || s.currency.trimmed().isEmpty())
        throw std::invalid_argument("a balance repair needs a party and a currency");
    // Marks are read and written only for the customer table, so an incremental run elsewhere
    // would have no point to go on from.
    if (run == RepairRun::Incremental && s.ledger != BalanceLedger::Customer)
        throw std::invalid_argument("only the customer ledger keeps marks for an incremental repair");
    const LedgerTable t = tableOf(s.ledger);
    vdb::Connection& conn = ctx.company();

    return vdb::runInTransaction(conn, [&] {
        vdb::Query q(conn);
        q.setSql(selectionSql(s, t));
        // A text column is compared with a text, so that its index serves.
        q.bind(QStringLiteral("party"), t.textParty ? QVariant(QString::number(s.party)) : QVariant(s.party))
            .bind(QStringLiteral("currency"), s.currency);
        q.open();
        QVector<RunningLine> lines;
        Amount start = Amount::fromInt(0);
        for (; !q.eof(); q.next()) {
            const bool marked = q.field(4).asInteger() == 1;
            // With a last marked balance of 100, an unmarked credit of 50 and then a debit of 20
            // are stored as 150 and 130. Marked lines are not rewritten. A full run ignores the
            // marks and starts from 0.
            if (run == RepairRun::Incremental && marked) {
                // The last marked line in date and key order is where the
                // run goes on from.
                start = Amount::of(q.field(5));
                continue;
            }
            RunningLine l;
            l.key = q.field(0).asInt64();
            l.date = q.field(1).asDate();
            l.currency = s.currency;
            // The stored balance grows with the credit: the running lines
            // carry the credit on their debit side.
            l.debit = Amount::of(q.field(3));
            l.credit = Amount::of(q.field(2));
            lines.append(l);
        }
        q.close();

        RepairedBalances r;
        // With no lines to run, the closing balance is the start: the last marked balance, or 0
        // when there was none.
        r.closing = runBalances(lines, {{s.currency, start}}).value(s.currency, start);
        // Counts the lines computed, including those whose stored balance was already right.
        r.written = int(lines.size());
        if (!lines.isEmpty()) {
            core::faultPoint(t.table);
            writeBalances(conn, t, lines, run == RepairRun::Incremental, s.places);
        }
        return r;
    });
}

// Clears adj along with the balance, so a line that later counts again is unmarked and an
// incremental run picks it up. An empty currency clears the agent's lines in every currency,
// whereas repairStoredBalances refuses one.
int clearUncountedBalances(const core::Context& ctx, qint64 agentId, const QString& currency)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("UPDATE agentmove SET Balance = 0, adj = 0 WHERE agentid = :p AND (srvcode = 9 OR RFstatus = 1)"));
    if (!currency.isEmpty()) {
        q.add(QStringLiteral(" AND xcurr = :c"));
        q.bind(QStringLiteral("c"), currency);
    }
    q.bind(QStringLiteral("p"), agentId);
    return int(q.exec());
}

} // namespace ledger
