#include "ledger/core/Posting.h"

#include "ledger/core/HeldDocument.h"
#include "ledger/core/KeptChoices.h"
#include "ledger/core/RowSigns.h"
#include "ledger/core/HeldRows.h"

#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"

#include <QScopeGuard>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

#include <stdexcept>
#include <thread>

namespace ledger {

namespace {

using money::Amount;
using money::Rate;

QVariant nullInt() { return QVariant(QMetaType::fromType<qint64>()); }
bool isSet(const QVariant& v) { return v.isValid() && !v.isNull(); }

// A line's side, from its local amounts and then its currency ones; a line
// of zeros has none and matches only another line of zeros.
enum class LineSide { Debit, Credit, None };
LineSide sideOf(const JournalLine& l)
{
    if (!l.debit.isZero() || !l.xdebit.isZero())
        return LineSide::Debit;
    if (!l.credit.isZero() || !l.xcredit.isZero())
        return LineSide::Credit;
    return LineSide::None;
}

// Whether a line's debit and credit in its own currency hold its amount on
// the side of its local value: the statements in a currency sum those
// columns, the ledgers by amount the amount, and the two must tell one story.
bool ownSidesAgree(const JournalLine& l)
{
    if (!l.xdebit.isZero() && !l.xcredit.isZero())
        return false;
    if (l.xdebit.abs() + l.xcredit.abs() != l.amount.abs())
        return false;
    if (!l.debit.isZero() && l.credit.isZero() && !l.xcredit.isZero())
        return false;
    if (!l.credit.isZero() && l.debit.isZero() && !l.xdebit.isZero())
        return false;
    return true;
}

// A line's own-currency debit and credit written again from its amount on
// the side of its local value; a local-currency line's rate is one and its
// amount its local value. For a line a rewrite keeps as its row holds it,
// which the currency check does not ask again.
void restateOwnSides(JournalLine& l, const QString& localCurrency, int localPlaces)
{
    const QString currency = l.xcurr.trimmed();
    if (currency.isEmpty() || currency.compare(localCurrency.trimmed(), Qt::CaseInsensitive) == 0) {
        const Amount local = l.debit - l.credit;
        if (!local.isZero()) {
            l.xrate = Rate::one();
            const Amount value = local.abs().rounded(localPlaces);
            l.amount = l.amount.isNegative() ? -value : value;
        }
    }
    const Amount none = Amount::fromInt(0, l.amount.places());
    // The side of its local value; a line of no local value (a zero line, or
    // one of an amount too small to show locally) keeps its own side.
    LineSide side = LineSide::None;
    if (!l.debit.isZero() && !l.credit.isZero())
        return;  // both sides: no one side to put the amount on
    if (!l.debit.isZero() || (l.credit.isZero() && !l.xdebit.isZero()))
        side = LineSide::Debit;
    else if (!l.credit.isZero() || !l.xcredit.isZero())
        side = LineSide::Credit;
    if (side == LineSide::None && !l.amount.isZero())
        return;
    l.xdebit = side == LineSide::Debit ? l.amount.abs() : none;
    l.xcredit = side == LineSide::Credit ? l.amount.abs() : none;
}

// NULL, an empty text and a missing value are one for the comparison of a
// carried column; numbers compare as their text.
QString carried(const QVariant& v) { return isSet(v) ? v.toString().trimmed() : QString(); }

// Whether the line writes anything the stored line does not hold.
bool differs(const JournalLine& a, const JournalLine& b)
{
    return !(a.key == b.key && a.xdate == b.xdate && a.accno.trimmed() == b.accno.trimmed() && a.debit == b.debit &&
             a.credit == b.credit && a.description == b.description && a.moredesc == b.moredesc &&
             a.docno == b.docno && carried(a.costcenter) == carried(b.costcenter) &&
             carried(a.srvcode) == carried(b.srvcode) && a.xcurr.trimmed() == b.xcurr.trimmed() &&
             a.xrate == b.xrate && a.amount == b.amount && a.xdebit == b.xdebit && a.xcredit == b.xcredit &&
             a.glxcurr.trimmed() == b.glxcurr.trimmed() && a.chqflg == b.chqflg && carried(a.seqsn) == carried(b.seqsn));
}

// The entry's former lines of the document, locked until the transaction
// ends. Locked along the entry's key alone: a look through the document's
// number or serial would pass (and wait on) its lines in other entries,
// whose saves in turn wait on the index records this one has taken.
QList<JournalLine> formerLines(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, xdate, AccNo, madeen, daeen, description, moredesc, docno, costcenter, "
                            "srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x "
                            "FROM details FORCE INDEX (ix_details_entry) "
                            "WHERE EntityNo = :n AND Mon = :m AND Yr = :y AND srvcode <=> :c "
                            "AND seqsn <=> :s") +
             (key.docno.isEmpty() ? QString() : QStringLiteral(" AND docno = :d")) +
             QStringLiteral(" ORDER BY sn FOR UPDATE"));
    q.bind(QStringLiteral("n"), entry.entityNo).bind(QStringLiteral("m"), entry.mon).bind(QStringLiteral("y"), entry.yr);
    q.bind(QStringLiteral("c"), isSet(key.srvcode) ? key.srvcode : nullInt());
    q.bind(QStringLiteral("s"), isSet(key.seqsn) ? key.seqsn : nullInt());
    if (!key.docno.isEmpty())
        q.bind(QStringLiteral("d"), key.docno);
    q.open();
    QList<JournalLine> lines;
    auto amount = [&](int k) { return Amount::of(q.field(k), money::kMaxPlaces); };
    for (; !q.eof(); q.next()) {
        JournalLine l;
        l.sn = q.field(0).asInt64();
        l.key = entry;
        l.xdate = q.field(1).asDate();
        l.accno = q.field(2).asString();
        l.debit = amount(3);
        l.credit = amount(4);
        l.description = q.field(5).asString();
        l.moredesc = q.field(6).asString();
        l.docno = q.field(7).asString();
        l.costcenter = q.field(8).asVariant();
        l.srvcode = q.field(9).asVariant();
        l.xcurr = q.field(10).asString();
        l.xrate = Rate::of(q.field(11));
        l.amount = amount(12);
        l.xdebit = amount(13);
        l.xcredit = amount(14);
        l.glxcurr = q.field(15).asString();
        l.chqflg = q.field(16).asInteger();
        l.seqsn = q.field(17).asVariant();
        l.reconcil = q.field(18).asInteger();
        l.tag1x = q.field(19).asInteger();
        lines << l;
    }
    return lines;
}

// `moved`: the line kept its row but left its account; a reconciliation
// mark or tag belonged to the old account's statement and goes with it.
void updateLine(const core::Context& ctx, const JournalLine& l, bool moved)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE details SET EntityNo = :n, Mon = :m, Yr = :y, xdate = :xdate, AccNo = :acc, "
                            "madeen = :madeen, daeen = :daeen, description = :descr, moredesc = :more, docno = :docno, "
                            "costcenter = :cc, srvcode = :srv, xcurr = :xcurr, xrate = :xrate, amount = :amount, "
                            "xmadeen = :xmadeen, xdaeen = :xdaeen, glxcurr = :gl, chqflg = :chq, seqsn = :seqsn") +
             (moved ? QStringLiteral(", reconcil = 0, tag1x = 0") : QString()) + QStringLiteral(" WHERE sn = :sn"));
    q.bind(QStringLiteral("n"), l.key.entityNo).bind(QStringLiteral("m"), l.key.mon).bind(QStringLiteral("y"), l.key.yr);
    q.bind(QStringLiteral("xdate"), l.xdate).bind(QStringLiteral("acc"), l.accno);
    q.bind(QStringLiteral("madeen"), l.debit.toVariant()).bind(QStringLiteral("daeen"), l.credit.toVariant());
    q.bind(QStringLiteral("descr"), l.description).bind(QStringLiteral("more"), l.moredesc);
    q.bind(QStringLiteral("docno"), l.docno);
    q.bind(QStringLiteral("cc"), isSet(l.costcenter) ? l.costcenter : nullInt());
    q.bind(QStringLiteral("srv"), isSet(l.srvcode) ? l.srvcode : nullInt());
    q.bind(QStringLiteral("xcurr"), l.xcurr).bind(QStringLiteral("xrate"), l.xrate.toVariant());
    q.bind(QStringLiteral("amount"), l.amount.toVariant());
    q.bind(QStringLiteral("xmadeen"), l.xdebit.toVariant()).bind(QStringLiteral("xdaeen"), l.xcredit.toVariant());
    q.bind(QStringLiteral("gl"), l.glxcurr).bind(QStringLiteral("chq"), l.chqflg);
    q.bind(QStringLiteral("seqsn"), isSet(l.seqsn) ? l.seqsn : nullInt());
    q.bind(QStringLiteral("sn"), *l.sn);
    q.exec();
}

// "sn IN (:k0, :k1, ...)" (or another column) with its parameters bound.
QString inList(vdb::Query& q, const QList<qint64>& keys, const QString& column = QStringLiteral("sn"))
{
    QStringList names;
    for (int k = 0; k < keys.size(); ++k) {
        names << QStringLiteral(":k%1").arg(k);
        q.bind(QStringLiteral("k%1").arg(k), keys[k]);
    }
    return column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

enum class Ledger { Customer, Vendor };

const char* tableOf(Ledger ledger) { return ledger == Ledger::Customer ? "agentmove" : "vendorstatment"; }

// The condition that takes the rows `which` of the ledger's table, its
// parameters bound.
QString conditionOf(vdb::Query& q, const RowSelection& which, Ledger ledger)
{
    QStringList terms;
    switch (which.by) {
    case RowSelection::By::Services:
    case RowSelection::By::Rows:
        for (qint64 k : which.keys)
            if (k <= 0)
                throw std::invalid_argument("ledger rows are found by a key above zero");
        terms << inList(q, which.keys, which.by == RowSelection::By::Services ? QStringLiteral("usn")
                                                                             : QStringLiteral("sn"));
        break;
    case RowSelection::By::Document:
        terms << QStringLiteral("seqsn = :wseq");
        q.bind(QStringLiteral("wseq"), which.document.seqsn);
        terms << (ledger == Ledger::Customer ? QStringLiteral("srvcode <=> :wcode") : QStringLiteral("srvstype <=> :wcode"));
        q.bind(QStringLiteral("wcode"), isSet(which.document.srvcode) ? which.document.srvcode : nullInt());
        if (!which.document.docno.isEmpty()) {
            terms << QStringLiteral("Docno = :wdoc");
            q.bind(QStringLiteral("wdoc"), which.document.docno);
        }
        break;
    case RowSelection::By::Settlement:
        terms << QStringLiteral("compromise = :wset");
        q.bind(QStringLiteral("wset"), which.settlement);
        break;
    case RowSelection::By::Reference:
        if (which.reference.trimmed().isEmpty() || which.status.trimmed().isEmpty())
            throw std::invalid_argument("an entry's ledger rows are found by its reference and their status");
        terms << QStringLiteral("Docno = :wref")
              << (ledger == Ledger::Customer ? QStringLiteral("Status = :wstatus")
                                             : QStringLiteral("status = :wstatus"));
        q.bind(QStringLiteral("wref"), which.reference).bind(QStringLiteral("wstatus"), which.status);
        break;
    case RowSelection::By::Party:
        if (which.party <= 0 || which.currency.trimmed().isEmpty() || !which.code)
            throw std::invalid_argument("a party's ledger rows are found by the party, the code and the currency");
        terms << (ledger == Ledger::Customer ? QStringLiteral("agentid = :wparty")
                                             : QStringLiteral("vendorid = :wparty"))
              << QStringLiteral("xcurr = :wcurr");
        q.bind(QStringLiteral("wparty"), which.party).bind(QStringLiteral("wcurr"), which.currency);
        break;
    case RowSelection::By::Code:
        if (which.currency.trimmed().isEmpty() || !which.code)
            throw std::invalid_argument("a ledger's rows of one code are found by the code and the currency");
        terms << QStringLiteral("xcurr = :wcurr");
        q.bind(QStringLiteral("wcurr"), which.currency);
        break;
    }
    if (which.code) {
        terms << (ledger == Ledger::Customer ? QStringLiteral("srvcode = :wwriter")
                                             : QStringLiteral("srvstype = :wwriter"));
        q.bind(QStringLiteral("wwriter"), *which.code);
    }
    if (which.customer) {
        if (ledger == Ledger::Vendor)
            throw std::invalid_argument("a vendor-ledger row names no customer of its own");
        terms << QStringLiteral("agentid = :wagent");
        q.bind(QStringLiteral("wagent"), *which.customer);
    }
    if (which.branch) {
        terms << (ledger == Ledger::Customer ? QStringLiteral("GenOfficeID = :wbranch")
                                             : QStringLiteral("officeid = :wbranch"));
        q.bind(QStringLiteral("wbranch"), *which.branch);
    }
    return terms.join(QStringLiteral(" AND "));
}

// " WHERE ..." of the rows `which` of the ledger's table, its parameters bound.
QString selected(vdb::Query& q, const RowSelection& which, Ledger ledger)
{
    return QStringLiteral(" WHERE ") + conditionOf(q, which, ledger);
}

// One UPDATE of the ledger's rows `which`: `set` names its columns with
// their parameters, `bind` binds them. The statement written out with its
// values...
template <class Bind>
QString updateStatement(const core::Context& ctx, const RowSelection& which, Ledger ledger, const QString& set,
                        Bind bind)
{
    core::faultPoint(tableOf(ledger));
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(QStringLiteral("UPDATE ") + QLatin1String(tableOf(ledger)) + QStringLiteral(" SET ") + set + where);
    bind(q);
    return q.expandedSql();
}

// ... and run.
template <class Bind>
quint64 updateRows(const core::Context& ctx, const RowSelection& which, Ledger ledger, const QString& set, Bind bind)
{
    if (which.empty())
        return 0;
    return ctx.company().execute(updateStatement(ctx, which, ledger, set, bind));
}

// ---- the marks guard (see Posting.h): SQL over a ledger row, its columns
// named with the prefix `p` ("" or "a.").

const char* flagOf(Ledger ledger) { return ledger == Ledger::Customer ? "applyx" : "applied"; }
const char* partyOf(Ledger ledger) { return ledger == Ledger::Customer ? "agentid" : "vendorid"; }
const char* codeOf(Ledger ledger) { return ledger == Ledger::Customer ? "srvcode" : "srvstype"; }

// The settlement number the row carries; '' for none ("0" is none).
QString settlementSql(const QString& p = {})
{
    return QStringLiteral("IF(TRIM(IFNULL(%1compromise, '')) = '0', '', TRIM(IFNULL(%1compromise, '')))").arg(p);
}
// Whether the row carries a settlement (carriesSettlement, as SQL; the
// triggers of 98-marks-guard.sql say the same).
QString settledSql(Ledger ledger, const QString& p = {})
{
    return QStringLiteral("(%1%2 <> 0 OR (%3 <> '' AND NOT (%1%4 <=> %5)))")
        .arg(p, QLatin1String(flagOf(ledger)), settlementSql(p), QLatin1String(codeOf(ledger)))
        .arg(kCarriedDifferenceCode);
}
QString docSql(const QString& p = {}) { return QStringLiteral("TRIM(IFNULL(%1Docno, ''))").arg(p); }

// A claimed row refused, naming its claim (`claim`, SQL: rowClaimSql) with
// `onClaim` after it, or, for a row that carries the mark alone (taken off
// its claim by the claim's modification), saying so with `unnumbered`.
QString claimRefusalSql(const QString& doc, const QString& claim, const QString& onClaim, const QString& unnumbered)
{
    return QStringLiteral("CONCAT('الحركة ', %1, IFNULL(CONCAT(' داخلة في المطالبة رقم ', %2, '%3'), '%4'))")
        .arg(doc, claim, onClaim, unnumbered);
}

// Refuses the statement with the text held in @vMarked, when it holds one.
QString signalMarked()
{
    return QStringLiteral("IF @vMarked IS NOT NULL THEN BEGIN DECLARE vMarkedText VARCHAR(500) CHARACTER SET utf8mb4 "
                          "DEFAULT @vMarked; SIGNAL SQLSTATE '") +
           QLatin1String(core::kMarkedRowState) + QStringLiteral("' SET MESSAGE_TEXT = vMarkedText; END; END IF");
}

// `head` + the rows `which` of the ledger + `tail`, written out with its values.
QString overRows(const core::Context& ctx, const RowSelection& which, Ledger ledger, const QString& head,
                 const QString& tail)
{
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(head + QStringLiteral(" FROM ") + QLatin1String(tableOf(ledger)) + where + tail);
    return q.expandedSql();
}

// `head` + the rows of the ledger whose keys @vKeys holds (a JSON array in
// ascending order, lockedRefusal) + `tail`: read by their key in that order,
// so that a locking read takes them in the order every save takes rows in
// (ledger/core/LedgerRows.cpp), and no secondary index entry is locked.
QString overKeyedRows(Ledger ledger, const QString& head, const QString& tail)
{
    const QLatin1String table(tableOf(ledger));
    return head + QStringLiteral(" FROM JSON_TABLE(@vKeys, '$[*]' COLUMNS (k BIGINT PATH '$')) vk STRAIGHT_JOIN ") +
           table + QStringLiteral(" ON ") + table + QStringLiteral(".sn = vk.k") + tail;
}

// One locking read of the rows `which` whose first answer (the text of a
// refusal, or NULL) goes to @vMarked, then the refusal: every row matches
// the read, so every one is locked whatever the isolation level, and a
// refused one comes first. Rows chosen by their own keys are read by them;
// any other choice (a service's rows by its key, a settlement's by its
// number) is found first by a read that locks nothing, its keys kept in
// @vKeys, and its rows locked by their keys in ascending order: a locking
// read along another index takes them in that index's order and holds its
// entries, which met other saves taking the same rows by their keys in a
// circle. The rows are looked for again once locked, and the whole is done
// again until that look finds the rows locked (a row written into the
// choice, or moved out of it, in between is never checked as it was).
// `more` are further reads of the same rows (@vKeys) after the first.
QStringList lockedRefusal(const core::Context& ctx, const RowSelection& which, Ledger ledger, const QString& text,
                          const QStringList& more = {})
{
    if (which.by == RowSelection::By::Rows) {
        QStringList out{QStringLiteral("SET @vMarked = NULL"),
                        overRows(ctx, which, ledger, QStringLiteral("SELECT ") + text + QStringLiteral(" AS vm INTO @vMarked"),
                                 QStringLiteral(" ORDER BY vm IS NULL, sn LIMIT 1 FOR UPDATE")),
                        signalMarked()};
        if (!more.isEmpty()) {
            QList<qint64> sorted = which.keys;
            std::sort(sorted.begin(), sorted.end());
            QStringList keys;
            for (qint64 k : sorted)
                keys << QString::number(k);
            out.prepend(QStringLiteral("SET @vKeys = JSON_ARRAY(") + keys.join(QStringLiteral(", ")) +
                        QLatin1Char(')'));
            out += more;
        }
        return out;
    }
    const QString keys = overRows(ctx, which, ledger, QStringLiteral("SELECT JSON_ARRAYAGG(sn ORDER BY sn)"), {});
    return QStringList{QStringLiteral("SET @vKeys = NULL, @vAgain = NULL"),
            QStringLiteral("REPEAT SET @vMarked = NULL; SELECT (") + keys + QStringLiteral(") INTO @vKeys; ") +
                overKeyedRows(ledger, QStringLiteral("SELECT ") + text + QStringLiteral(" AS vm INTO @vMarked"),
                              QStringLiteral(" ORDER BY vm IS NULL, vk.k LIMIT 1 FOR UPDATE")) +
                QStringLiteral("; SELECT (") + keys +
                QStringLiteral(") INTO @vAgain; UNTIL @vKeys <=> @vAgain END REPEAT"),
            signalMarked()} +
           more;
}

// The checks of a settlement's marks on the rows `which` under the number
// `number` (SQL: a quoted text or a variable): none may carry another
// settlement, and all are of one party.
QStringList settleGuard(const core::Context& ctx, const RowSelection& which, Ledger ledger, const QString& number)
{
    // The party of each row, read by its key again (the rows are locked by
    // the first read).
    return lockedRefusal(
        ctx, which, ledger,
        QStringLiteral("IF(%1 AND %2 <> %3, CONCAT('الحركة ', %4, ' مسواة بالتسوية رقم ', %2, "
                       "'، لا يمكن تسويتها بتسوية اخرى قبل الغاء تلك التسوية'), NULL)")
            .arg(settledSql(ledger), settlementSql(), number, docSql()),
        {overKeyedRows(ledger,
                       QStringLiteral("SELECT IF(COUNT(DISTINCT %1) > 1, '%2', NULL) INTO @vMarked")
                           .arg(QLatin1String(partyOf(ledger)),
                                ledger == Ledger::Customer
                                    ? QStringLiteral("لا يمكن ان تجمع تسوية واحدة حركات اكثر من عميل")
                                    : QStringLiteral("لا يمكن ان تجمع تسوية واحدة حركات اكثر من مزود")),
                       QStringLiteral(" FOR UPDATE")),
         signalMarked()});
}

// The check before rows go or are zeroed: none may carry a settlement or a
// claim.
QStringList takenAwayGuard(const core::Context& ctx, const RowSelection& which, Ledger ledger)
{
    QString text = QStringLiteral("CASE WHEN %1 THEN CONCAT('الحركة ', %2, ' داخلة في التسوية رقم ', %3, "
                                  "'، لا يمكن حذفها او الغاؤها قبل الغاء التسوية')")
                       .arg(settledSql(ledger), docSql(), settlementSql());
    if (ledger == Ledger::Customer) {
        const QString row = QStringLiteral("agentmove.");
        text += QStringLiteral(" WHEN %1 THEN %2")
                    .arg(claimedRowSql(row),
                         claimRefusalSql(docSql(), rowClaimSql(row),
                                         QStringLiteral("، لا يمكن حذفها او الغاؤها قبل رفعها من المطالبة"),
                                         QStringLiteral(" معلمة كمطالب بها، لا يمكن حذفها او الغاؤها قبل الغاء مطالبتها")));
    }
    return lockedRefusal(ctx, which, ledger, text + QStringLiteral(" END"));
}

// The check before the rows `which` of the customers' ledger take a new
// movement: none that a claim holds may change what the claim asks of its
// customer (`moves`, SQL over the row: true when the change alters its debit,
// credit or currency).
QStringList claimedMovementGuard(const core::Context& ctx, const RowSelection& which, const QString& moves)
{
    const QString row = QStringLiteral("agentmove.");
    return lockedRefusal(
        ctx, which, Ledger::Customer,
        QStringLiteral("CASE WHEN (%1) AND %2 THEN %3 END")
            .arg(moves, claimedRowSql(row),
                 claimRefusalSql(docSql(), rowClaimSql(row),
                                 QStringLiteral("، لا يمكن تغيير مبلغها او عملتها قبل رفعها من المطالبة"),
                                 QStringLiteral(" معلمة كمطالب بها، لا يمكن تغيير مبلغها او عملتها قبل الغاء مطالبتها"))));
}

// The row's currency as the ledgers compare it.
QString currencySql(const QString& column) { return QStringLiteral("UPPER(TRIM(IFNULL(%1, '')))").arg(column); }

// Statements run at once in one compound statement.
void runBlock(const core::Context& ctx, const QStringList& statements)
{
    if (statements.isEmpty())
        return;
    ctx.company().execute(QStringLiteral("BEGIN NOT ATOMIC ") + statements.join(QStringLiteral("; ")) +
                          QStringLiteral("; END"));
}

// One DELETE of the ledger's rows `which`.
quint64 deleteRows(const core::Context& ctx, const RowSelection& which, Ledger ledger)
{
    if (which.empty())
        return 0;
    runBlock(ctx, takenAwayGuard(ctx, which, ledger));
    core::faultPoint(tableOf(ledger));
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(QStringLiteral("DELETE FROM ") + QLatin1String(tableOf(ledger)) + where);
    return q.exec();
}

// What a find of lockFoundIn ends each of its reads with: nothing, or the
// clause that makes it a locking read.
using FindLock = QString;
using Find = std::function<QList<qint64>(const FindLock& lock)>;

// The keys of the rows `which` of the ledger, ascending, found by a read
// that locks nothing (or, with `lock`, by a locking read).
QList<qint64> foundKeys(const core::Context& ctx, const RowSelection& which, Ledger ledger, const FindLock& lock)
{
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(QStringLiteral("SELECT sn FROM ") + QLatin1String(tableOf(ledger)) + where + QStringLiteral(" ORDER BY sn") +
             lock);
    q.open();
    QList<qint64> keys;
    for (; !q.eof(); q.next())
        keys << q.field(0).asInt64();
    return keys;
}

// The rows `find` finds (their keys ascending, by reads that lock nothing)
// locked by their keys in that order, then found again, until what is found
// is what is locked: a row written into the choice or moved out of it in
// between is locked or left, never taken as it was. A locking read along
// another index than the key (a service's, a settlement number's) takes the
// rows in that index's order and holds its entries, and met saves that
// lock the same rows by their keys in a circle. The keys locked.
// A row that joins the choice in between with a key below one already
// locked (another save put it into the same settlement meanwhile) cannot
// be taken in ascending order any more: it is taken only when no other save
// holds it (lockLateRows), asked again for a short while as the save that
// holds it ends, mostly within milliseconds; held longer, the save is
// refused as a lock conflict and run again from its start
// (vdb::runInTransaction), holding nothing. Waiting for it in the server
// while holding a greater key met a save that holds it and goes on, in key
// order, to that greater key: a circle, whose victim the server chose.
// Asked without waiting, the row never puts this save in a circle: that
// other save waits for it the while, and goes on once it gives up.
// At REPEATABLE READ (a server that logs by statement) a plain read sees
// the rows as the transaction's first plain read saw them, never a row
// committed since: the rows are found again by a locking read there
// (`find` given the clause to end its reads with), which reads the rows
// as they stand, or a save that waited for a row another save then moved
// or replaced went on with the row as it was. The session's level comes
// with the rows the lock read returns (asked on its own only when it
// returns none).
// The rows `late` (keys below one this save holds already) locked without
// waiting in the server: asked again, a few milliseconds apart, while
// another save holds one, for up to half a second; then the lock conflict
// is raised.
void lockLateRows(vdb::Connection& conn, const QString& table, const QList<qint64>& late)
{
    constexpr int kGiveUpAfterMs = 500;
    int waitedMs = 0;
    for (int pauseMs = 2;; pauseMs = std::min(2 * pauseMs, 50)) {
        try {
            vdb::Query q(conn);
            q.setSql(QStringLiteral("SELECT sn FROM ") + table + QStringLiteral(" WHERE ") + inList(q, late) +
                     QStringLiteral(" ORDER BY sn FOR UPDATE NOWAIT"));
            q.open();
            return;
        } catch (const vdb::DeadlockError& e) {
            // Refused as held (the lock wait's code), the statement alone is
            // undone: the rows held stay held, and the transaction goes on.
            // A deadlock has undone the whole transaction: never asked again.
            constexpr unsigned kHeld = 1205;
            if (e.code() != kHeld || waitedMs >= kGiveUpAfterMs)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        waitedMs += pauseMs;
    }
}

QList<qint64> lockFoundIn(vdb::Connection& conn, const QString& table, const Find& find)
{
    const QString committed = QStringLiteral("@@SESSION.tx_isolation = 'READ-COMMITTED'");
    std::optional<bool> readsCommitted;
    QList<qint64> keys = find({});
    qint64 greatestHeld = 0;
    QSet<qint64> held;
    while (!keys.isEmpty()) {
        QList<qint64> late;  // not held, below a key that is
        for (qint64 k : keys)
            if (k < greatestHeld && !held.contains(k))
                late << k;
        if (!late.isEmpty())
            lockLateRows(conn, table, late);
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT sn, ") + committed + QStringLiteral(" FROM ") + table +
                 QStringLiteral(" WHERE ") + inList(q, keys) + QStringLiteral(" ORDER BY sn FOR UPDATE"));
        q.open();
        if (!q.eof())
            readsCommitted = q.field(1).asInteger() != 0;
        q.close();
        if (!readsCommitted) {
            vdb::Query level(conn);
            level.setSql(QStringLiteral("SELECT ") + committed);
            level.open();
            readsCommitted = level.field(0).asInteger() != 0;
        }
        for (qint64 k : keys)
            held.insert(k);
        greatestHeld = std::max(greatestHeld, *std::max_element(keys.begin(), keys.end()));
        QList<qint64> found = find(*readsCommitted ? FindLock() : FindLock(QStringLiteral(" FOR UPDATE")));
        if (found == keys)
            break;
        keys = std::move(found);
    }
    return keys;
}

QList<qint64> lockFound(vdb::Connection& conn, Ledger ledger, const Find& find)
{
    return lockFoundIn(conn, QLatin1String(tableOf(ledger)), find);
}

// The rows `which` locked so (lockFound); their keys.
QList<qint64> lockedKeys(const core::Context& ctx, const RowSelection& which, Ledger ledger)
{
    if (which.empty())
        return {};
    return lockFound(ctx.company(), ledger, [&](const FindLock& lock) { return foundKeys(ctx, which, ledger, lock); });
}

// The keys of the rows `which` of the ledger and of every other row of each
// settlement they are in, read with their locks, in key order. A settlement
// is one party's rows under one number, whichever branch, document or
// serial wrote them: what takes its mark off one of its rows takes it off
// all, or the rest would stay settled netting to something else than zero
// (and a statement that lists the open items would never ask for them).
// Found by reads that lock nothing, then locked by their keys (lockFound).
QList<qint64> wholeSettlements(const core::Context& ctx, const RowSelection& which, Ledger ledger)
{
    if (which.empty())
        return {};
    const QLatin1String table(tableOf(ledger)), party(partyOf(ledger));
    const auto find = [&](const FindLock& lock) -> QList<qint64> {
        QList<qint64> keys;
        QSet<qint64> seen;
        QList<std::pair<qint64, QString>> settlements;  // the party and the number as stored
        {
            vdb::Query q(ctx.company());
            const QString where = selected(q, which, ledger);
            q.setSql(QStringLiteral("SELECT sn, ") + party + QStringLiteral(", compromise, ") + settlementSql() +
                     QStringLiteral(" FROM ") + table + where + lock);
            q.open();
            for (; !q.eof(); q.next()) {
                keys << q.field(0).asInt64();
                seen.insert(keys.last());
                const std::pair<qint64, QString> settlement{q.field(1).asInt64(), q.field(2).asString()};
                if (!q.field(3).asString().isEmpty() && !settlements.contains(settlement))
                    settlements << settlement;
            }
        }
        if (!settlements.isEmpty()) {
            vdb::Query q(ctx.company());
            QStringList terms;
            for (int k = 0; k < settlements.size(); ++k) {
                terms << QStringLiteral("(%1 = :sp%2 AND compromise = :sc%2)").arg(party).arg(k);
                q.bind(QStringLiteral("sp%1").arg(k), settlements[k].first);
                q.bind(QStringLiteral("sc%1").arg(k), settlements[k].second);
            }
            q.setSql(QStringLiteral("SELECT sn FROM ") + table + QStringLiteral(" WHERE ") +
                     terms.join(QStringLiteral(" OR ")) + lock);
            q.open();
            for (; !q.eof(); q.next())
                if (!seen.contains(q.field(0).asInt64()))
                    keys << q.field(0).asInt64();
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    return lockFound(ctx.company(), ledger, find);
}

// The settlement marks taken off the rows `which` of the ledger, each of
// their settlements whole (wholeSettlements).
quint64 releaseRows(const core::Context& ctx, const RowSelection& which, Ledger ledger)
{
    const QList<qint64> keys = wholeSettlements(ctx, which, ledger);
    return updateRows(ctx, RowSelection::ofRows(keys), ledger,
                      ledger == Ledger::Customer ? QStringLiteral("applyx = 0, compromise = '0'")
                                                 : QStringLiteral("compromise = '0', applied = 0"),
                      [](vdb::Query&) {});
}

void writeLedgerRows(const core::Context& ctx, const QList<CustomerRow>& customers, const QList<VendorRow>& vendors)
{
    if (!customers.isEmpty()) {
        core::faultPoint("agentmove");
        writeCustomerRows(ctx, customers);
    }
    if (!vendors.isEmpty()) {
        core::faultPoint("vendorstatment");
        writeVendorRows(ctx, vendors);
    }
}

} // namespace

bool lineAgrees(const Amount& amount, const Rate& rate, const Amount& local, int places)
{
    return lineAgrees(amount, rate, local, places, places);
}

bool lineAgrees(const Amount& amount, const Rate& rate, const Amount& local, int localPlaces, int amountPlaces)
{
    // In ten-billionths: an amount's units are ten-thousandths, a rate's
    // millionths. The amount is half a unit of its currency's last kept
    // decimal off at most, the local value half a unit of the company's, the
    // rate half a millionth: the product is off by the amount's error times
    // the rate, plus the rate's error times the amount, and the local value
    // by its own.
    using Wide = __int128;
    const Wide a = amount.abs().units(), r = rate.micros() < 0 ? -Wide(rate.micros()) : Wide(rate.micros());
    const Wide value = Wide(local.abs().units()) * 1000000;
    auto halfUnit = [](int places) {  // half a unit of the last kept decimal, in ten-billionths
        Wide half = 1;
        for (int k = std::clamp(places, 0, money::kMaxPlaces); k < 10; ++k)
            half *= 10;
        return half / 2;
    };
    const Wide allowed = halfUnit(localPlaces) + halfUnit(amountPlaces) * r / 1000000 + (a + 1) / 2 + 1;
    const Wide gap = a * r - value;
    return (gap < 0 ? -gap : gap) <= allowed;
}

AccountFacts accountFactsAt(const vdb::Query& q, int first)
{
    AccountFacts f;
    f.inChart = q.field(first).asInteger() == 1;
    f.name = q.field(first + 1).asString();
    if (!q.field(first + 2).isNull())
        f.customer = q.field(first + 2).asInt64();
    f.vendor = q.field(first + 3).asInteger() == 1;
    return f;
}

AccountFactsAhead::AccountFactsAhead(const core::Context& ctx, const QStringList& accnos)
{
    QStringList wanted;
    for (const QString& a : accnos) {
        const QString t = a.trimmed();
        if (!t.isEmpty() && !facts_.contains(t)) {
            facts_.insert(t, AccountFacts{});
            wanted << t;
        }
    }
    if (wanted.isEmpty())
        return;
    // One statement for every account found in the chart: its name, and
    // whose account it is among the customers and the vendors, joined on
    // their keys. A database made before a customer's account was unique may
    // give two customers one account (two rows): the account is then the
    // first one's. An account the chart lacks keeps its facts as not found.
    vdb::Connection& company = ctx.company();
    QString sql = QStringLiteral("SELECT a.ano, 1, a.aname, CAST(g.agencyid AS SIGNED), v.GLaccno IS NOT NULL "
                                 "FROM acclist a LEFT JOIN agencies g ON g.GenAccNo = a.ano "
                                 "LEFT JOIN vendors v ON v.GLaccno = a.ano WHERE a.ano IN (");
    for (int k = 0; k < wanted.size(); ++k)
        sql += (k ? QStringLiteral(", ") : QString()) + company.literal(wanted[k]);
    query_ = std::make_unique<vdb::Query>(company);
    query_->setExpandedSql(sql + QLatin1Char(')'));
    query_->sendWithNextRead();
}

QHash<QString, AccountFacts> AccountFactsAhead::take()
{
    if (!query_)
        return facts_;
    const std::unique_ptr<vdb::Query> q = std::move(query_);
    q->open();
    for (; !q->eof(); q->next()) {
        const auto it = facts_.find(q->field(0).asString().trimmed());
        if (it == facts_.end())
            continue;
        const AccountFacts f = accountFactsAt(*q, 1);
        if (!it->inChart) {
            *it = f;
            continue;
        }
        if (f.customer && (!it->customer || *f.customer < *it->customer))
            it->customer = f.customer;
        it->vendor = it->vendor || f.vendor;
    }
    return facts_;
}

QHash<QString, AccountFacts> accountFacts(const core::Context& ctx, const QStringList& accnos)
{
    return AccountFactsAhead(ctx, accnos).take();
}

Posting::Posting(const core::Context& ctx, DocumentKey key) : ctx_(ctx), key_(std::move(key)) {}

JournalLine& Posting::add(JournalLine l)
{
    if (!isSet(l.srvcode))
        l.srvcode = key_.srvcode;
    if (!isSet(l.seqsn))
        l.seqsn = key_.seqsn;
    if (l.docno.isEmpty())
        l.docno = key_.docno;
    if (!l.xdate.isValid())
        l.xdate = key_.date;
    if (l.glxcurr.isEmpty())
        l.glxcurr = ctx_.localCurrency;
    // The local value at the company's places; the amount in the line's own
    // currency at that currency's (10.125 dinars of a three-place currency
    // stay 10.125 in a two-place company).
    for (Amount* a : {&l.debit, &l.credit})
        *a = a->rounded(ctx_.places);
    const int own = placesOf(l.xcurr);
    for (Amount* a : {&l.amount, &l.xdebit, &l.xcredit})
        *a = a->rounded(own);
    lines_ << l;
    return lines_.last();
}

int Posting::placesOf(const QString& currency) const
{
    const QString code = currency.trimmed();
    if (code.isEmpty() || code.compare(ctx_.localCurrency.trimmed(), Qt::CaseInsensitive) == 0)
        return ctx_.places;
    const auto known = places_.constFind(code);
    if (known != places_.constEnd())
        return *known;
    const int places = currencyPlaces(ctx_, code);
    places_.insert(code, places);
    return places;
}

CustomerRow& Posting::add(CustomerRow row)
{
    customers_ << row;
    return customers_.last();
}

VendorRow& Posting::add(VendorRow row)
{
    vendors_ << row;
    return vendors_.last();
}

void Posting::know(const QHash<QString, AccountFacts>& facts)
{
    for (auto it = facts.begin(); it != facts.end(); ++it)
        accounts_.insert(it.key().trimmed(), it.value());
}

QStringList Posting::unknownAccounts(const QStringList& more) const
{
    QStringList missing;
    auto want = [&](const QString& a) {
        const QString t = a.trimmed();
        if (!t.isEmpty() && !accounts_.contains(t) && !missing.contains(t))
            missing << t;
    };
    for (const JournalLine& l : lines_)
        want(l.accno);
    for (const QString& a : more)
        want(a);
    return missing;
}

const QHash<QString, AccountFacts>& Posting::accounts(const QStringList& more)
{
    if (AccountFactsAhead* ahead = std::exchange(ahead_, nullptr))
        know(ahead->take());
    const QStringList missing = unknownAccounts(more);
    if (!missing.isEmpty())
        accounts_.insert(accountFacts(ctx_, missing));
    return accounts_;
}

namespace {

// A ledger row's movement in its own currency and in the local one, for
// the check that the two tell one story.
struct RowMovement {
    QString account, currency;
    Amount own, local;
    Rate xrate;
};

RowMovement movementOf(const CustomerRow& r)
{
    const Amount own = !r.xdebit.isZero() || !r.xcredit.isZero() ? r.xdebit - r.xcredit
                       : r.signedAmount                           ? *r.signedAmount
                                                                  : r.amount;
    return {r.accno.trimmed(), r.xcurr.trimmed(), own.abs(), (r.debit - r.credit).abs(), r.xrate};
}

RowMovement movementOf(const VendorRow& r)
{
    const Amount own = !r.xdebit.isZero() || !r.xcredit.isZero() ? r.xdebit - r.xcredit : r.amount;
    return {QString::number(r.vendorId), r.xcurr.trimmed(), own.abs(), (r.debit - r.credit).abs(), r.xrate};
}

} // namespace

std::optional<core::Outcome<>> Posting::check()
{
    if (auto refusal = checkBalanceAndAccounts())
        return refusal;
    return checkCurrencies();
}

std::optional<core::Outcome<>> Posting::checkBalanceAndAccounts()
{
    if (auto refusal = checkBalance())
        return refusal;
    return checkChart();
}

std::optional<core::Outcome<>> Posting::checkBalance() const
{
    // The lines as they are written: each at the company's decimals, summed.
    Amount debit = ctx_.zero(), credit = ctx_.zero();
    for (const JournalLine& l : lines_) {
        debit += l.debit.rounded(ctx_.places);
        credit += l.credit.rounded(ctx_.places);
    }
    if (debit != credit)
        return core::Outcome<>::refuse(
            PostingRefusal::Unbalanced,
            QStringLiteral("القيد غير متوازن: مجموع المدين %1 ومجموع الدائن %2")
                .arg(debit.rounded(ctx_.places).toString(), credit.rounded(ctx_.places).toString()),
            QString(), core::Severity::Error);
    for (const JournalLine& l : lines_)
        if (l.accno.trimmed().isEmpty())
            return core::Outcome<>::refuse(PostingRefusal::NoAccount,
                                           QStringLiteral("يوجد سطر في القيد بدون رقم حساب"), QString(),
                                           core::Severity::Error);
    return std::nullopt;
}

std::optional<core::Outcome<>> Posting::checkChart()
{
    const QHash<QString, AccountFacts>& facts = accounts();
    for (const JournalLine& l : lines_)
        if (!facts.value(l.accno.trimmed()).inChart)
            return core::Outcome<>::refuse(
                PostingRefusal::UnknownAccount,
                QStringLiteral("الحساب %1 غير موجود في دليل الحسابات").arg(l.accno.trimmed()), QString(),
                core::Severity::Error);
    return std::nullopt;
}

std::optional<core::Outcome<>> Posting::checkCurrencies(const QList<bool>& asStored) const
{
    // The ledger rows first: each row's amount in its own currency is its
    // local value at the rate to the local currency the document used. A
    // row's own rate may be another (a voucher's row keeps the box's rate
    // to the account's currency), so the document's is taken from its
    // journal line of the same account and currency, else from any of its
    // lines in that currency, else the row's own.
    QList<RowMovement> rows;
    for (const CustomerRow& r : customers_)
        rows << movementOf(r);
    for (const VendorRow& r : vendors_)
        rows << movementOf(r);
    for (const RowMovement& m : rows) {
        if (m.own.isZero() && m.local.isZero())
            continue;
        const bool local = m.currency.isEmpty() || m.currency.compare(ctx_.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
        Rate rate = local ? Rate::one() : m.xrate;
        bool byDocument = false, agrees = true;
        if (!local) {
            const JournalLine* byCurrency = nullptr;
            const JournalLine* byAccount = nullptr;
            const JournalLine* ofAccount = nullptr;  // the account's line in another currency
            for (const JournalLine& l : lines_) {
                if (!l.xrate.isPositive())
                    continue;
                const bool sameCurrency = l.xcurr.trimmed().compare(m.currency, Qt::CaseInsensitive) == 0;
                const bool sameAccount = l.accno.trimmed() == m.account;
                if (sameCurrency && !byCurrency)
                    byCurrency = &l;
                if (sameCurrency && sameAccount && !byAccount)
                    byAccount = &l;
                if (!sameCurrency && sameAccount && !ofAccount)
                    ofAccount = &l;
            }
            if (byAccount) {
                rate = byAccount->xrate;
            } else if (ofAccount) {
                // A document in another currency than the account's (a
                // voucher whose box is not in the account's currency): the
                // row's rate takes the document's amount to the row's, the
                // document's rate takes it to the local value.
                const QString theirs = ofAccount->xcurr.trimmed();
                byDocument = true;
                agrees = lineAgrees(ofAccount->amount.abs(), m.xrate, m.own, placesOf(m.currency), placesOf(theirs)) &&
                         lineAgrees(ofAccount->amount.abs(), ofAccount->xrate, m.local, ctx_.places, placesOf(theirs));
            } else if (byCurrency) {
                rate = byCurrency->xrate;
            }
        }
        // A row whose own rate is its rate to the local currency (a sold
        // service's, whose journal is local) agrees by that rate alone.
        if (!lineAgrees(m.own, rate, m.local, ctx_.places, placesOf(m.currency)) && (!byDocument || !agrees))
            return core::Outcome<>::refuse(
                PostingRefusal::CurrencyMismatch,
                QStringLiteral("قيمة حركة الحساب %1 بالعملة المحلية %2 لا تساوي مبلغها %3 %4 بسعر الصرف %5")
                    .arg(m.account, m.local.rounded(ctx_.places).toString(),
                         m.own.rounded(placesOf(m.currency)).toString(),
                         m.currency.isEmpty() ? ctx_.localCurrency.trimmed() : m.currency, rate.toString()),
                QString(), core::Severity::Error);
    }
    for (int i = 0; i < lines_.size(); ++i) {
        if (i < asStored.size() && asStored[i])
            continue;
        const JournalLine& l = lines_[i];
        const QString account = l.accno.trimmed();
        const QString currency = l.xcurr.trimmed();
        const bool local = currency.isEmpty() || currency.compare(ctx_.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
        if (!local && !l.xrate.isPositive())
            return core::Outcome<>::refuse(
                PostingRefusal::NoRate,
                QStringLiteral("لا يوجد سعر صرف للعملة %1 في سطر الحساب %2، لا يمكن تسجيل القيد").arg(currency, account),
                QString(), core::Severity::Error);
        // The local currency is worth one: a local line at another rate says
        // two different amounts of the same money.
        if (local && l.xrate != Rate::one() && !(l.amount.isZero() && l.debit.isZero() && l.credit.isZero()))
            return core::Outcome<>::refuse(
                PostingRefusal::CurrencyMismatch,
                QStringLiteral("سطر الحساب %1 بالعملة المحلية بسعر صرف %2، وسعر صرف العملة المحلية 1")
                    .arg(account, l.xrate.toString()),
                QString(), core::Severity::Error);
        if (!lineAgrees(l.amount, l.xrate, l.debit - l.credit, ctx_.places, placesOf(currency)))
            return core::Outcome<>::refuse(
                PostingRefusal::CurrencyMismatch,
                QStringLiteral("قيمة سطر الحساب %1 بالعملة المحلية %2 لا تساوي مبلغه %3 %4 بسعر الصرف %5")
                    .arg(account, (l.debit - l.credit).abs().toString(), l.amount.abs().toString(),
                         currency.isEmpty() ? ctx_.localCurrency.trimmed() : currency, l.xrate.toString()),
                QString(), core::Severity::Error);
        if (!ownSidesAgree(l))
            return core::Outcome<>::refuse(
                PostingRefusal::CurrencyMismatch,
                QStringLiteral("مدين ودائن سطر الحساب %1 بعملته (%2 و %3) لا يساويان مبلغه %4 %5")
                    .arg(account, l.xdebit.toString(), l.xcredit.toString(), l.amount.abs().toString(),
                         currency.isEmpty() ? ctx_.localCurrency.trimmed() : currency),
                QString(), core::Severity::Error);
    }
    return std::nullopt;
}

void Posting::breakPoints() const
{
    // The test hooks break the save at the table they name, before anything
    // of the document is sent.
    if (!lines_.isEmpty())
        core::faultPoint("details");
    if (!customers_.isEmpty())
        core::faultPoint("agentmove");
    if (!vendors_.isEmpty())
        core::faultPoint("vendorstatment");
}

void Posting::writeAll(Written& w)
{
    breakPoints();
    w.firstLine = writeDocumentRows(ctx_, lines_, customers_, vendors_);
    w.inserted = int(lines_.size());
}

core::Outcome<Written> Posting::write(const EntryKey& entry)
{
    if (auto refusal = check())
        return core::Outcome<Written>::refusedAs(*refusal);
    if (!entry.valid() && !lines_.isEmpty())
        throw std::invalid_argument("a posting's journal lines need an entry number");
    Written w;
    w.entry = entry;
    for (JournalLine& l : lines_)
        l.key = entry;
    writeAll(w);
    return core::Outcome<Written>::done(w);
}

core::Outcome<Written> Posting::writeDrawingEntry(const QString& mon, const QString& yr,
                                                  const QList<vdb::Insert>& more, bool commit)
{
    DrawingStatement statement;
    statement.more = more;
    return writeDrawingEntry(mon, yr, statement, commit);
}

core::Outcome<Written> Posting::writeDrawingEntry(const QString& mon, const QString& yr,
                                                  const DrawingStatement& statement, bool commit)
{
    if (auto refusal = checkBalance())
        return core::Outcome<Written>::refusedAs(*refusal);
    // The rest of the check wants the chart's answer, which may still be on
    // its way (know(AccountFactsAhead&)): the statement is built first and
    // checked just before it goes out.
    // Accounts not known yet are asked of the chart now, for the same.
    std::optional<AccountFactsAhead> asked;
    if (!ahead_) {
        if (const QStringList missing = unknownAccounts(); !missing.isEmpty())
            ahead_ = &asked.emplace(ctx_, missing);
    }
    const auto forget = qScopeGuard([&] {
        if (asked && ahead_ == &*asked)
            ahead_ = nullptr;
    });
    const auto beforeSending = [&] {
        std::optional<core::Outcome<>> refusal = checkChart();
        if (!refusal)
            refusal = checkCurrencies();
        if (refusal)
            core::rollBackWith(*refusal);
        breakPoints();
    };
    DrawingStatement keyed = statement;
    if (keyDrawn_)
        for (const char* table : {"details", "agentmove", "vendorstatment"}) {
            const QString t = QString::fromLatin1(table);
            keyed.columns << DrawingStatement::Column{t, QStringLiteral("docno"), kDrawnDocno}
                          << DrawingStatement::Column{t, QStringLiteral("seqsn"), kDrawnSerial};
        }
    DrawnRows drawn;
    try {
        drawn = writeDocumentRowsDrawing(ctx_, mon, yr, lines_, customers_, vendors_, keyed, commit, beforeSending);
    } catch (const core::Rollback<core::Outcome<>>& refused) {
        // Refused before anything was sent: the posting answers the
        // refusal, and its caller decides what becomes of the save.
        return core::Outcome<Written>::refusedAs(refused.result);
    }
    Written w;
    w.entry = {drawn.entityNo, mon, yr};
    w.firstLine = drawn.firstLine;
    w.drawn = drawn.drawn;
    w.inserted = int(lines_.size());
    // The rows as written.
    for (JournalLine& l : lines_)
        l.key = w.entry;
    const QString ref = reference(w.entry);
    for (CustomerRow& r : customers_)
        if (r.drawnReference)
            r.docno = ref;
    for (VendorRow& r : vendors_)
        if (r.drawnReference)
            r.docno = ref;
    return core::Outcome<Written>::done(w);
}

core::Outcome<Written> Posting::rewrite(const EntryKey& previous, const EntryKey& entry, Dropped dropped,
                                        bool byAccount)
{
    if (auto refusal = checkBalanceAndAccounts())
        return core::Outcome<Written>::refusedAs(*refusal);
    if (!entry.valid() || !previous.valid())
        throw std::invalid_argument("a rewritten posting needs the entry as it was and as it is");
    Written w;
    w.entry = entry;
    const QList<JournalLine> former = formerLines(ctx_, key_, previous);
    QList<bool> used(former.size(), false);
    QList<int> match(lines_.size(), -1);
    // A line that names its row keeps it; the others take the first former
    // line left on their account and side.
    for (int i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].sn)
            continue;
        for (int k = 0; k < former.size(); ++k)
            if (!used[k] && former[k].sn == lines_[i].sn) {
                used[k] = true;
                match[i] = k;
                break;
            }
        if (match[i] < 0)
            lines_[i].sn.reset();  // no longer this document's: a new line
    }
    for (int i = 0; byAccount && i < lines_.size(); ++i) {
        if (match[i] >= 0)
            continue;
        for (int k = 0; k < former.size(); ++k)
            if (!used[k] && former[k].accno.trimmed() == lines_[i].accno.trimmed() &&
                sideOf(former[k]) == sideOf(lines_[i])) {
                used[k] = true;
                match[i] = k;
                break;
            }
    }

    // A line kept with the amounts, currency and rate its row holds carries
    // what the books already hold (a line moved to another account, a line
    // of a document saved before the currencies were checked); every other
    // line is checked before anything is written.
    QList<bool> asStored(lines_.size(), false);
    for (int i = 0; i < lines_.size(); ++i) {
        if (match[i] < 0)
            continue;
        const JournalLine& l = lines_[i];
        const JournalLine& f = former[match[i]];
        asStored[i] = l.debit == f.debit && l.credit == f.credit && l.amount == f.amount && l.xrate == f.xrate &&
                      l.xcurr.trimmed() == f.xcurr.trimmed();
    }
    if (auto refusal = checkCurrencies(asStored))
        return core::Outcome<Written>::refusedAs(*refusal);
    for (int i = 0; i < lines_.size(); ++i)
        if (asStored[i])
            restateOwnSides(lines_[i], ctx_.localCurrency, ctx_.places);

    QList<JournalLine> added;
    bool touched = false;
    for (int i = 0; i < lines_.size(); ++i) {
        JournalLine& l = lines_[i];
        l.key = entry;
        if (match[i] < 0) {
            l.sn.reset();
            added << l;
            continue;
        }
        const JournalLine& f = former[match[i]];
        l.sn = f.sn;
        const bool moved = f.accno.trimmed() != l.accno.trimmed();
        l.reconcil = moved ? 0 : f.reconcil;
        l.tag1x = moved ? 0 : f.tag1x;
        if (differs(l, f)) {
            if (!touched)
                core::faultPoint("details");
            touched = true;
            updateLine(ctx_, l, moved);
            ++w.updated;
        }
    }
    QList<qint64> gone;
    for (int k = 0; k < former.size(); ++k)
        if (!used[k]) {
            const JournalLine& f = former[k];
            // A line already zero in the same entry has nothing left to drop.
            if (dropped == Dropped::Zero && sideOf(f) == LineSide::None && f.amount.isZero() && previous == entry)
                continue;
            gone << *f.sn;
        }
    if (!gone.isEmpty() || !added.isEmpty()) {
        if (!touched)
            core::faultPoint("details");
    }
    if (!gone.isEmpty()) {
        vdb::Query q(ctx_.company());
        if (dropped == Dropped::Remove) {
            q.setSql(QStringLiteral("DELETE FROM details WHERE ") + inList(q, gone));
        } else {
            q.bind(QStringLiteral("n"), entry.entityNo).bind(QStringLiteral("m"), entry.mon);
            q.bind(QStringLiteral("y"), entry.yr);
            q.setSql(QStringLiteral("UPDATE details SET madeen = 0, daeen = 0, xmadeen = 0, xdaeen = 0, amount = 0, "
                                    "EntityNo = :n, Mon = :m, Yr = :y WHERE ") +
                     inList(q, gone));
        }
        q.exec();
        w.dropped = int(gone.size());
    }
    if (!added.isEmpty()) {
        w.firstLine = writeJournalLines(ctx_, added);
        w.inserted = int(added.size());
    }
    writeLedgerRows(ctx_, customers_, vendors_);
    return core::Outcome<Written>::done(w);
}

QList<JournalLine> documentLines(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry)
{
    return formerLines(ctx, key, entry);
}

namespace {

// " , Remarks = :r, ..." for the marks a void gives the ledger's rows.
QString voidSet(vdb::Query& q, Ledger ledger, const VoidMarks& marks)
{
    QString set = QStringLiteral("Debit = 0, Credit = 0, xdebit = 0, xcredit = 0, amount = 0");
    const LedgerMarks own = ledger == Ledger::Vendor && marks.vendor ? *marks.vendor
                                                                     : LedgerMarks{marks.remark, marks.status};
    if (own.remark) {
        set += ledger == Ledger::Customer ? QStringLiteral(", Remarks = :r") : QStringLiteral(", Description = :r");
        q.bind(QStringLiteral("r"), *own.remark);
    }
    if (own.status) {
        set += ledger == Ledger::Customer ? QStringLiteral(", Status = :st") : QStringLiteral(", status = :st");
        q.bind(QStringLiteral("st"), *own.status);
    }
    if (ledger == Ledger::Customer && marks.zeroGrandTotal)
        set += QStringLiteral(", grandtot = 0");
    if (ledger == Ledger::Customer && !marks.paxname.isEmpty()) {
        set += QStringLiteral(", paxname = :px");
        q.bind(QStringLiteral("px"), marks.paxname);
    }
    return set;
}

} // namespace

namespace {

enum class FoundRows { Scanned, UnderHeldRow };

// voidDocument, its rows found as `found` says (HeldDocument.h).
int voidFound(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry, const VoidMarks& marks,
              const UnserialRows& older, FoundRows found)
{
    const bool serial = isSet(key.seqsn) && key.seqsn.toLongLong() != 0;
    if (!serial && !entry.valid())
        throw std::invalid_argument("a void finds its rows by the operation serial or the entry, not by the "
                                    "document number alone");
    core::faultPoint("details");
    // The document's journal lines, the condition's parameters bound on `x`.
    const auto linesOf = [&](vdb::Query& x) {
        QString where = QStringLiteral(" WHERE srvcode <=> :c");
        x.bind(QStringLiteral("c"), isSet(key.srvcode) ? key.srvcode : nullInt());
        if (serial) {
            where += QStringLiteral(" AND seqsn = :s");
            x.bind(QStringLiteral("s"), key.seqsn);
        }
        if (entry.valid()) {
            where += QStringLiteral(" AND EntityNo = :n AND Mon = :m AND Yr = :y");
            x.bind(QStringLiteral("n"), entry.entityNo).bind(QStringLiteral("m"), entry.mon);
            x.bind(QStringLiteral("y"), entry.yr);
        }
        if (!key.docno.isEmpty()) {
            where += QStringLiteral(" AND docno = :d");
            x.bind(QStringLiteral("d"), key.docno);
        }
        return where;
    };
    const bool held = found == FoundRows::UnderHeldRow;
    vdb::Query q(ctx.company());
    QString where;
    if (held) {
        // Found by a plain read, zeroed by their keys.
        vdb::Query f(ctx.company());
        const QString lines = linesOf(f);
        f.setSql(QStringLiteral("SELECT sn FROM details") + lines + QStringLiteral(" ORDER BY sn"));
        f.open();
        QList<qint64> keys;
        for (; !f.eof(); f.next())
            keys << f.field(0).asInt64();
        if (!keys.isEmpty())
            where = QStringLiteral(" WHERE sn IN (") + keyList(keys) + QLatin1Char(')');
    } else {
        where = linesOf(q);
    }
    QString remark;
    if (!marks.journalRemark.isEmpty()) {
        remark += QStringLiteral(", description = :jr");
        q.bind(QStringLiteral("jr"), marks.journalRemark);
    }
    if (!marks.journalNote.isEmpty()) {
        remark += QStringLiteral(", moredesc = :jn");
        q.bind(QStringLiteral("jn"), marks.journalNote);
    }
    int lines = 0;
    if (!where.isEmpty()) {
        // By their keys along the key alone: over a few rows the optimizer
        // would rather scan the table, locking every row and gap it passes.
        q.setSql(QStringLiteral("UPDATE details") + (held ? QStringLiteral(" FORCE INDEX (PRIMARY)") : QString()) +
                 QStringLiteral(" SET madeen = 0, daeen = 0, xmadeen = 0, xdaeen = 0, amount = 0") + remark + where);
        lines = int(q.exec());
    }
    if (serial) {
        const RowSelection document = RowSelection::ofDocument({QString(), key.seqsn, key.srvcode, key.date});
        const auto ownOf = [&](Ledger ledger) {
            return held ? RowSelection::ofRows(foundKeys(ctx, document, ledger, {})) : document;
        };
        const RowSelection customers = ownOf(Ledger::Customer), vendors = ownOf(Ledger::Vendor);
        QStringList guard;
        for (const auto& [own, ledger] : {std::pair{&customers, Ledger::Customer}, std::pair{&vendors, Ledger::Vendor}})
            if (!own->empty())
                guard += takenAwayGuard(ctx, *own, ledger);
        runBlock(ctx, guard);
        for (const auto& [own, ledger] : {std::pair{&customers, Ledger::Customer}, std::pair{&vendors, Ledger::Vendor}}) {
            vdb::Query z(ctx.company());
            const QString set = voidSet(z, ledger, marks);
            core::faultPoint(tableOf(ledger));
            if (own->empty())
                continue;
            z.setSql(QStringLiteral("UPDATE ") + QLatin1String(tableOf(ledger)) +
                     (held ? QStringLiteral(" FORCE INDEX (PRIMARY)") : QString()) + QStringLiteral(" SET ") + set +
                     selected(z, *own, ledger));
            z.exec();
        }
    }
    voidUnserialRows(ctx, older, marks);
    return lines;
}

} // namespace

int voidDocument(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry, const VoidMarks& marks,
                 const UnserialRows& older)
{
    return voidFound(ctx, key, entry, marks, older, FoundRows::Scanned);
}

int voidHeldDocument(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry, const VoidMarks& marks)
{
    return voidFound(ctx, key, entry, marks, {}, FoundRows::UnderHeldRow);
}

int voidUnserialRows(const core::Context& ctx, const UnserialRows& rows, const VoidMarks& marks)
{
    int zeroed = 0;
    for (Ledger ledger : {Ledger::Customer, Ledger::Vendor}) {
        const QList<qint64>& sns = ledger == Ledger::Customer ? rows.customer : rows.vendor;
        if (sns.isEmpty())
            continue;
        for (qint64 sn : sns)
            if (sn <= 0)
                throw std::invalid_argument("ledger rows are found by a key above zero");
        runBlock(ctx, takenAwayGuard(ctx, RowSelection::ofRows(sns), ledger));
        core::faultPoint(tableOf(ledger));
        vdb::Query z(ctx.company());
        const QString set = voidSet(z, ledger, marks);
        z.setSql(QStringLiteral("UPDATE ") + QLatin1String(tableOf(ledger)) + QStringLiteral(" SET ") + set +
                 QStringLiteral(" WHERE IFNULL(seqsn, 0) = 0 AND ") + inList(z, sns));
        zeroed += int(z.exec());
    }
    return zeroed;
}

// ---------------------------------------------------------------- a document's ledger rows

RowSelection RowSelection::ofServices(QList<qint64> usns)
{
    RowSelection s;
    s.by = By::Services;
    s.keys = std::move(usns);
    return s;
}

RowSelection RowSelection::ofDocument(const DocumentKey& key)
{
    if (!isSet(key.seqsn) || key.seqsn.toLongLong() == 0)
        throw std::invalid_argument("a document's ledger rows are found by its operation serial");
    RowSelection s;
    s.by = By::Document;
    s.document = key;
    return s;
}

RowSelection RowSelection::ofRows(QList<qint64> sns)
{
    RowSelection s;
    s.by = By::Rows;
    s.keys = std::move(sns);
    return s;
}

RowSelection RowSelection::ofSettlement(const QString& compromise)
{
    RowSelection s;
    s.by = By::Settlement;
    s.settlement = compromise;
    return s;
}

RowSelection RowSelection::ofReference(const QString& reference, const QString& status)
{
    if (reference.trimmed().isEmpty() || status.trimmed().isEmpty())
        throw std::invalid_argument("an entry's ledger rows are found by its reference and their status");
    RowSelection s;
    s.by = By::Reference;
    s.reference = reference;
    s.status = status;
    return s;
}

RowSelection RowSelection::ofParty(qint64 party, int code, const QString& currency)
{
    if (party <= 0 || currency.trimmed().isEmpty())
        throw std::invalid_argument("a party's ledger rows are found by the party, the code and the currency");
    RowSelection s;
    s.by = By::Party;
    s.party = party;
    s.code = code;
    s.currency = currency;
    return s;
}

RowSelection RowSelection::ofCode(int code, const QString& currency)
{
    if (currency.trimmed().isEmpty())
        throw std::invalid_argument("a ledger's rows of one code are found by the code and the currency");
    RowSelection s;
    s.by = By::Code;
    s.code = code;
    s.currency = currency;
    return s;
}

RowSelection RowSelection::writtenBy(int code) const
{
    RowSelection s = *this;
    s.code = code;
    return s;
}

RowSelection RowSelection::onlyOf(qint64 agentId) const
{
    RowSelection s = *this;
    s.customer = agentId;
    return s;
}

RowSelection RowSelection::inBranch(int officeId) const
{
    RowSelection s = *this;
    s.branch = officeId;
    return s;
}

bool RowSelection::empty() const
{
    switch (by) {
    case By::Document:
    case By::Reference:
    case By::Party:
    case By::Code:
        return false;
    case By::Settlement: {
        // Unsettled rows carry "0" (or nothing): not a settlement's rows.
        const QString c = settlement.trimmed();
        return c.isEmpty() || c == QLatin1String("0");
    }
    case By::Services:
    case By::Rows:
        break;
    }
    return keys.isEmpty();
}

quint64 rewriteCustomerRows(const core::Context& ctx, const RowSelection& which, const CustomerRow& r, RowRewrite what)
{
    QString set = QStringLiteral("XDate = :xdate, Docno = :ref, Debit = :debit, Credit = :credit, xdebit = :xdebit, "
                                 "xcredit = :xcredit, amount = :amount, xcurr = :xcurr, xrate = :xrate, "
                                 "Remarks = :remarks, Status = :status, paxage = :paxage, paxname = :paxname, "
                                 "airlineid = :airline, routex = :route, MonyComm = :comm, srvcode = :code, tr = :tr");
    if (what.party)
        set += QStringLiteral(", agentid = :agentid, GenAccno = :acc");
    if (what.approval)
        set += QStringLiteral(", rfstatus = :rf");
    if (what.total)
        set += QStringLiteral(", grandtot = :grand");
    if (what.order)
        set += QStringLiteral(", Orderno = :orderno");
    if (what.serial)
        set += QStringLiteral(", seqsn = :seqsn");
    if (r.officeId)
        set += QStringLiteral(", GenOfficeID = :office");
    if (which.empty())
        return 0;
    vdb::Connection& c = ctx.company();
    runBlock(ctx, claimedMovementGuard(ctx, which,
                                       QStringLiteral("Debit <> %1 OR Credit <> %2 OR %3 <> %4")
                                           .arg(r.debit.toString(), r.credit.toString(),
                                                currencySql(QStringLiteral("xcurr")),
                                                c.quote(r.xcurr.trimmed().toUpper()))));
    return updateRows(ctx, which, Ledger::Customer, set, [&](vdb::Query& q) {
        q.bind(QStringLiteral("xdate"), r.xdate).bind(QStringLiteral("ref"), r.docno);
        q.bind(QStringLiteral("debit"), r.debit.toVariant()).bind(QStringLiteral("credit"), r.credit.toVariant());
        q.bind(QStringLiteral("xdebit"), r.xdebit.toVariant()).bind(QStringLiteral("xcredit"), r.xcredit.toVariant());
        q.bind(QStringLiteral("amount"), storedAmount(ctx, r).toVariant());
        q.bind(QStringLiteral("xcurr"), r.xcurr).bind(QStringLiteral("xrate"), r.xrate.toVariant());
        q.bind(QStringLiteral("remarks"), r.remarks).bind(QStringLiteral("status"), r.status);
        q.bind(QStringLiteral("paxage"), r.paxage).bind(QStringLiteral("paxname"), r.paxname);
        q.bind(QStringLiteral("airline"), r.airlineid).bind(QStringLiteral("route"), r.routex);
        q.bind(QStringLiteral("comm"), r.monyComm.toVariant());
        q.bind(QStringLiteral("code"), r.srvcode).bind(QStringLiteral("tr"), r.tr);
        if (what.party)
            q.bind(QStringLiteral("agentid"), r.agentId).bind(QStringLiteral("acc"), r.accno);
        if (what.approval)
            q.bind(QStringLiteral("rf"), r.rfstatus);
        if (what.total)
            q.bind(QStringLiteral("grand"), r.grandtot.toVariant());
        if (what.order)
            q.bind(QStringLiteral("orderno"), r.orderno);
        if (what.serial)
            q.bind(QStringLiteral("seqsn"), r.seqsn);
        if (r.officeId)
            q.bind(QStringLiteral("office"), *r.officeId);
    });
}

quint64 rewriteVendorRows(const core::Context& ctx, const RowSelection& which, const VendorRow& r, RowRewrite what)
{
    QString set = QStringLiteral("vendorid = :vendorid, srvstype = :code, XDate = :xdate, Docno = :ref, "
                                 "status = :status, Debit = :debit, Credit = :credit, xdebit = :xdebit, "
                                 "xcredit = :xcredit, amount = :amount, xcurr = :xcurr, xrate = :xrate, "
                                 "Description = :descr, tr = :tr, airlineid = :airline");
    if (what.party)
        set += QStringLiteral(", Agentid = :agentid");
    if (what.serial)
        set += QStringLiteral(", seqsn = :seqsn");
    if (r.officeId)
        set += QStringLiteral(", officeid = :office");
    return updateRows(ctx, which, Ledger::Vendor, set, [&](vdb::Query& q) {
        q.bind(QStringLiteral("vendorid"), r.vendorId).bind(QStringLiteral("code"), r.srvstype);
        q.bind(QStringLiteral("xdate"), r.xdate).bind(QStringLiteral("ref"), r.docno);
        q.bind(QStringLiteral("status"), r.status);
        q.bind(QStringLiteral("debit"), r.debit.toVariant()).bind(QStringLiteral("credit"), r.credit.toVariant());
        q.bind(QStringLiteral("xdebit"), r.xdebit.toVariant()).bind(QStringLiteral("xcredit"), r.xcredit.toVariant());
        q.bind(QStringLiteral("amount"), r.amount.toVariant());
        q.bind(QStringLiteral("xcurr"), r.xcurr).bind(QStringLiteral("xrate"), r.xrate.toVariant());
        q.bind(QStringLiteral("descr"), r.description).bind(QStringLiteral("tr"), r.tr);
        q.bind(QStringLiteral("airline"),
               r.airlineid ? QVariant(*r.airlineid) : QVariant(QMetaType::fromType<QString>()));
        if (what.party)
            q.bind(QStringLiteral("agentid"), r.agentId);
        if (what.serial)
            q.bind(QStringLiteral("seqsn"), r.seqsn);
        if (r.officeId)
            q.bind(QStringLiteral("office"), *r.officeId);
    });
}

namespace {

// A ledger row as a rewrite matches and compares it: whose, on which side,
// with which movement, and the settlement it is in.
struct HeldRow {
    qint64 sn = 0;
    qint64 party = 0;     // agentid; a vendor row's vendorid
    QString account{};    // the account the refusal names
    Amount debit{}, credit{}, amount{};
    QString xcurr{};
    Rate xrate{};
    bool settled = false;
    QString settlement{};
    bool marked = false;  // either settlement mark, whichever is set
    LineSide side() const
    {
        return !debit.isZero() ? LineSide::Debit : !credit.isZero() ? LineSide::Credit : LineSide::None;
    }
    bool sameMovement(const HeldRow& o) const
    {
        return debit == o.debit && credit == o.credit && amount == o.amount && xrate == o.xrate &&
               xcurr.trimmed().compare(o.xcurr.trimmed(), Qt::CaseInsensitive) == 0;
    }
};

// The rows `which` of the ledger, locked until the transaction ends.
QList<HeldRow> heldRows(const core::Context& ctx, const RowSelection& which, Ledger ledger)
{
    if (which.empty())
        return {};
    if (which.by != RowSelection::By::Rows) {
        // By their keys, found first (lockedKeys), in the order every save
        // takes rows.
        const QList<qint64> keys = lockedKeys(ctx, which, ledger);
        return keys.isEmpty() ? QList<HeldRow>{} : heldRows(ctx, RowSelection::ofRows(keys), ledger);
    }
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(ledger == Ledger::Customer
                 ? QStringLiteral("SELECT sn, agentid, GenAccno, Debit, Credit, amount, xcurr, xrate, applyx, "
                                  "compromise FROM agentmove") + where + QStringLiteral(" ORDER BY sn FOR UPDATE")
                 : QStringLiteral("SELECT sn, vendorid, vendorid, Debit, Credit, amount, xcurr, xrate, applied, "
                                  "compromise FROM vendorstatment") + where + QStringLiteral(" ORDER BY sn FOR UPDATE"));
    q.open();
    QList<HeldRow> held;
    for (; !q.eof(); q.next()) {
        HeldRow h;
        h.sn = q.field(0).asInt64();
        h.party = q.field(1).asInt64();
        h.account = q.field(2).asString().trimmed();
        h.debit = Amount::of(q.field(3), money::kMaxPlaces);
        h.credit = Amount::of(q.field(4), money::kMaxPlaces);
        h.amount = Amount::of(q.field(5), money::kMaxPlaces);
        h.xcurr = q.field(6).asString();
        h.xrate = Rate::of(q.field(7));
        h.settlement = q.field(9).asString().trimmed();
        h.settled = q.field(8).asInteger() != 0 && !h.settlement.isEmpty() && h.settlement != QLatin1String("0");
        h.marked = q.field(8).asInteger() != 0 || (!h.settlement.isEmpty() && h.settlement != QLatin1String("0"));
        held << h;
    }
    return held;
}

// For each row now, the index of the former row it keeps (-1: a new row):
// the first left of its party on its side, or else of its party.
QList<int> matchRows(const QList<HeldRow>& now, const QList<HeldRow>& former)
{
    QList<int> match(now.size(), -1);
    QList<bool> used(former.size(), false);
    for (const bool sameSide : {true, false})
        for (int i = 0; i < now.size(); ++i) {
            if (match[i] >= 0)
                continue;
            for (int k = 0; k < former.size(); ++k)
                if (!used[k] && former[k].party == now[i].party && (!sameSide || former[k].side() == now[i].side())) {
                    used[k] = true;
                    match[i] = k;
                    break;
                }
        }
    return match;
}

std::optional<core::Outcome<>> settledRefusal(const HeldRow& f)
{
    return core::Outcome<>::refuse(
        PostingRefusal::Settled,
        QStringLiteral("حركة الحساب %1 داخلة في التسوية رقم %2، لا يمكن تغيير مبلغها او حذفها قبل الغاء التسوية")
            .arg(f.account, f.settlement),
        QString(), core::Severity::Error);
}

// The refusal of a rewrite that would change or take away a settled row.
std::optional<core::Outcome<>> settledChange(const QList<HeldRow>& now, const QList<HeldRow>& former,
                                             const QList<int>& match)
{
    QList<bool> kept(former.size(), false);
    for (int i = 0; i < now.size(); ++i) {
        if (match[i] < 0)
            continue;
        kept[match[i]] = true;
        const HeldRow& f = former[match[i]];
        if (f.settled && !now[i].sameMovement(f))
            return settledRefusal(f);
    }
    for (int k = 0; k < former.size(); ++k)
        if (!kept[k] && former[k].settled)
            return settledRefusal(former[k]);
    return std::nullopt;
}

} // namespace

std::optional<core::Outcome<>> settledRowsRefusal(const core::Context& ctx, const RowSelection& customers,
                                                  const RowSelection& vendors)
{
    for (const auto& [which, ledger] : {std::pair{&customers, Ledger::Customer}, std::pair{&vendors, Ledger::Vendor}})
        for (const HeldRow& h : heldRows(ctx, *which, ledger))
            if (h.marked)
                return settledRefusal(h);
    return std::nullopt;
}

std::optional<core::Outcome<>> rewriteLedgerRows(const core::Context& ctx, const RowSelection& formerCustomers,
                                                 const QList<CustomerRow>& customers,
                                                 const RowSelection& formerVendors, const QList<VendorRow>& vendors,
                                                 RowRewrite what)
{
    const QList<HeldRow> heldCustomers = heldRows(ctx, formerCustomers, Ledger::Customer);
    const QList<HeldRow> heldVendors = heldRows(ctx, formerVendors, Ledger::Vendor);
    QList<HeldRow> nowCustomers, nowVendors;
    for (const CustomerRow& r : customers)
        nowCustomers << HeldRow{0, r.agentId, r.accno, r.debit, r.credit, storedAmount(ctx, r), r.xcurr, r.xrate};
    for (const VendorRow& r : vendors)
        nowVendors << HeldRow{0, r.vendorId, QString::number(r.vendorId), r.debit, r.credit, r.amount, r.xcurr,
                              r.xrate};
    const QList<int> customerMatch = matchRows(nowCustomers, heldCustomers);
    const QList<int> vendorMatch = matchRows(nowVendors, heldVendors);
    // Everything is decided before a row is written.
    if (auto refusal = settledChange(nowCustomers, heldCustomers, customerMatch))
        return refusal;
    if (auto refusal = settledChange(nowVendors, heldVendors, vendorMatch))
        return refusal;

    auto rewrite = [&](Ledger ledger, const QList<HeldRow>& former, const QList<int>& match, auto&& rewriteOne,
                       auto&& add) {
        QList<bool> kept(former.size(), false);
        for (int i = 0; i < match.size(); ++i) {
            if (match[i] < 0)
                continue;
            kept[match[i]] = true;
            rewriteOne(i, former[match[i]].sn);
        }
        QList<qint64> gone;
        for (int k = 0; k < former.size(); ++k)
            if (!kept[k])
                gone << former[k].sn;
        deleteRows(ctx, RowSelection::ofRows(gone), ledger);
        add();
    };
    rewrite(
        Ledger::Customer, heldCustomers, customerMatch,
        [&](int i, qint64 sn) { rewriteCustomerRows(ctx, RowSelection::ofRows({sn}), customers[i], what); },
        [&] {
            QList<CustomerRow> added;
            for (int i = 0; i < customerMatch.size(); ++i)
                if (customerMatch[i] < 0)
                    added << customers[i];
            writeLedgerRows(ctx, added, {});
        });
    rewrite(
        Ledger::Vendor, heldVendors, vendorMatch,
        [&](int i, qint64 sn) { rewriteVendorRows(ctx, RowSelection::ofRows({sn}), vendors[i], what); },
        [&] {
            QList<VendorRow> added;
            for (int i = 0; i < vendorMatch.size(); ++i)
                if (vendorMatch[i] < 0)
                    added << vendors[i];
            writeLedgerRows(ctx, {}, added);
        });
    return std::nullopt;
}

EntryKey moveEntryDrawing(const core::Context& ctx, const DocumentKey& key, const EntryKey& from, const QString& mon,
                          const QString& yr, const RowSelection& customers, const RowSelection& vendors,
                          const QList<vdb::Insert>& more, bool commit, bool keepWhenLast, const QStringList& after)
{
    if (!from.valid())
        throw std::invalid_argument("an entry is moved from an entry");
    DrawingStatement statement;
    statement.more = more;
    if (keepWhenLast && from.mon == mon && from.yr == yr) {
        // The month's counter row made under its gate when an older
        // database lacks it (an insert of a key that may not be there yet
        // waited on its gap, in a circle with another save making it), then
        // the month's last number given (its counter or the largest entry
        // in use, read with their locks, less the numbers above the entry
        // still waiting in the month's pool), then the entry's own number
        // when it is that one, or the month's next. The month's top line and
        // its pool are read by the month's scope alone (the top row of the
        // scope; no + 0: compared on the row), so no read reaches another
        // scope's row.
        vdb::Connection& c = ctx.company();
        const QString scope = c.quote(yr + QLatin1Char('-') + mon);  // the month counter row's scope
        const QString m = c.quote(mon), y = c.quote(yr), n = QString::number(from.entityNo);
        statement.entry = false;
        statement.draws << DrawingStatement::Draw{
            QStringLiteral("vLastEntry"), QStringLiteral("BIGINT"),
            QStringLiteral("SELECT COUNT(*) INTO vLastEntry FROM numbercounter WHERE seq = 'JournalEntry' AND "
                           "scope = %1; "
                           "IF vLastEntry = 0 THEN CALL spCounterRow('JournalEntry', %1); END IF; "
                           "SELECT lastno INTO vLastEntry FROM numbercounter WHERE seq = 'JournalEntry' AND scope = %1 "
                           "FOR UPDATE; "
                           "SELECT GREATEST(vLastEntry, EntityNo) INTO vLastEntry FROM details "
                           "WHERE Mon = %2 AND Yr = %3 ORDER BY EntityNo DESC LIMIT 1 FOR UPDATE; "
                           "SELECT vLastEntry - COUNT(*) INTO vLastEntry FROM numberpool "
                           "WHERE seq = 'JournalEntry' AND scope = %1 AND no + 0 > %4 AND no + 0 <= vLastEntry "
                           "FOR UPDATE; "
                           "IF vLastEntry = %4 THEN SET %5 = %4; ELSE CALL spDrawEntry(%2, %3, %5); END IF")
                .arg(scope, m, y, n, kDrawnEntry)};
    }
    core::faultPoint("details");
    vdb::Query lines(ctx.company());
    lines.setSql(QStringLiteral("UPDATE details SET EntityNo = ") + kDrawnEntry +
                 QStringLiteral(", Mon = :tm, Yr = :ty WHERE EntityNo = :n AND Mon = :m AND Yr = :y "
                                "AND srvcode <=> :c AND seqsn <=> :s") +
                 (key.docno.isEmpty() ? QString() : QStringLiteral(" AND docno = :d")));
    lines.bind(QStringLiteral("tm"), mon).bind(QStringLiteral("ty"), yr);
    lines.bind(QStringLiteral("n"), from.entityNo).bind(QStringLiteral("m"), from.mon).bind(QStringLiteral("y"), from.yr);
    lines.bind(QStringLiteral("c"), isSet(key.srvcode) ? key.srvcode : nullInt());
    lines.bind(QStringLiteral("s"), isSet(key.seqsn) ? key.seqsn : nullInt());
    if (!key.docno.isEmpty())
        lines.bind(QStringLiteral("d"), key.docno);
    statement.after << lines.expandedSql();
    const auto reference = [](vdb::Query&) {};
    if (!customers.empty())
        statement.after << updateStatement(ctx, customers, Ledger::Customer,
                                           QStringLiteral("Docno = ") + kDrawnReference, reference);
    if (!vendors.empty())
        statement.after << updateStatement(ctx, vendors, Ledger::Vendor, QStringLiteral("Docno = ") + kDrawnReference,
                                           reference);
    statement.after << after;
    const DrawnRows drawn = writeDocumentRowsDrawing(ctx, mon, yr, {}, {}, {}, statement, commit);
    return EntryKey{drawn.entityNo, mon, yr};
}

quint64 settleCustomerRows(const core::Context& ctx, const RowSelection& which, const QString& compromise)
{
    if (which.empty())
        return 0;
    runBlock(ctx, settleGuard(ctx, which, Ledger::Customer, ctx.company().quote(compromise)));
    return updateRows(ctx, which, Ledger::Customer, QStringLiteral("applyx = 1, compromise = :settlement"),
                      [&](vdb::Query& q) { q.bind(QStringLiteral("settlement"), compromise); });
}

QString settleCustomerRowsStatement(const core::Context& ctx, const RowSelection& which, const QString& compromise)
{
    if (which.empty())
        return QString();
    return (settleGuard(ctx, which, Ledger::Customer, ctx.company().quote(compromise)) +
            QStringList{updateStatement(ctx, which, Ledger::Customer,
                                        QStringLiteral("applyx = 1, compromise = :settlement"),
                                        [&](vdb::Query& q) { q.bind(QStringLiteral("settlement"), compromise); })})
        .join(QStringLiteral("; "));
}

QString settleCustomerRowsStatement(const core::Context& ctx, const RowSelection& which,
                                    const vdb::Variable& compromise)
{
    if (!vdb::isSafeName(compromise.name))
        throw std::invalid_argument("a settlement number's variable is a plain name");
    if (which.empty())
        return QString();
    return (settleGuard(ctx, which, Ledger::Customer, compromise.name) +
            QStringList{updateStatement(ctx, which, Ledger::Customer,
                                        QStringLiteral("applyx = 1, compromise = ") + compromise.name,
                                        [](vdb::Query&) {})})
        .join(QStringLiteral("; "));
}

QString settleChosenRowsStatement(const core::Context& ctx, const QList<ChosenRow>& chosen,
                                  const vdb::Variable& compromise)
{
    if (!vdb::isSafeName(compromise.name))
        throw std::invalid_argument("a settlement number's variable is a plain name");
    QList<qint64> keys;
    for (const ChosenRow& r : chosen) {
        if (r.ledger != RowLedger::Customer || r.sn <= 0)
            throw std::invalid_argument("chosen rows settled so are customer rows named by their keys");
        // What the guard refuses of a row settled under another number; the
        // check before this statement holds the row as it was chosen.
        if (r.settled || !r.settlement.trimmed().isEmpty())
            return QStringList{QStringLiteral("SET @vMarked = ") +
                                   ctx.company().quote(QStringLiteral("الحركة %1 مسواة بالتسوية رقم %2، لا يمكن "
                                                                      "تسويتها بتسوية اخرى قبل الغاء تلك التسوية")
                                                           .arg(r.docno.trimmed(), r.settlement.trimmed())),
                               signalMarked()}
                .join(QStringLiteral("; "));
        keys << r.sn;
    }
    if (keys.isEmpty())
        return QString();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return updateStatement(ctx, RowSelection::ofRows(keys), Ledger::Customer,
                           QStringLiteral("applyx = 1, compromise = ") + compromise.name, [](vdb::Query&) {});
}

quint64 settleVendorRows(const core::Context& ctx, const RowSelection& which, const QString& compromise)
{
    if (which.empty())
        return 0;
    runBlock(ctx, settleGuard(ctx, which, Ledger::Vendor, ctx.company().quote(compromise)));
    return updateRows(ctx, which, Ledger::Vendor, QStringLiteral("applied = 1, compromise = :settlement"),
                      [&](vdb::Query& q) { q.bind(QStringLiteral("settlement"), compromise); });
}

quint64 releaseCustomerRows(const core::Context& ctx, const RowSelection& which)
{
    return releaseRows(ctx, which, Ledger::Customer);
}

quint64 releaseVendorRows(const core::Context& ctx, const RowSelection& which)
{
    return releaseRows(ctx, which, Ledger::Vendor);
}

QList<qint64> lockRows(const core::Context& ctx, RowLedger book, const RowSelection& which)
{
    return lockedKeys(ctx, which, book == RowLedger::Customer ? Ledger::Customer : Ledger::Vendor);
}

QList<qint64> rowsUnderHeldRow(const core::Context& ctx, RowLedger book, const RowSelection& which)
{
    if (which.empty())
        return {};
    return foundKeys(ctx, which, book == RowLedger::Customer ? Ledger::Customer : Ledger::Vendor, {});
}

namespace {

// A find's SELECT ended with `lock`; each SELECT of a UNION takes it (at
// the end of the whole it locks, and reads as it stands, the last one's
// rows alone; around the whole, as a table read from, it locks nothing).
QString lockedFind(const QString& find, const FindLock& lock)
{
    if (lock.isEmpty())
        return find;
    static const QRegularExpression joins(QStringLiteral("\\s+UNION(\\s+ALL|\\s+DISTINCT)?\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Whether `at` stands inside a quoted text (a UNION there is a value's).
    const auto quoted = [&](qsizetype at) {
        bool in = false;
        for (qsizetype k = 0; k < at; ++k) {
            if (find[k] == QLatin1Char('\\'))
                ++k;
            else if (find[k] == QLatin1Char('\''))
                in = !in;
        }
        return in;
    };
    QString out;
    qsizetype from = 0;
    for (auto m = joins.globalMatch(find); m.hasNext();) {
        const QRegularExpressionMatch join = m.next();
        if (quoted(join.capturedStart()))
            continue;
        out += QLatin1Char('(') + find.mid(from, join.capturedStart() - from) + lock + QLatin1Char(')') +
               join.captured();
        from = join.capturedEnd();
    }
    if (from == 0)
        return find + lock;
    return out + QLatin1Char('(') + find.mid(from) + lock + QLatin1Char(')');
}

} // namespace

QList<qint64> lockFoundKeys(vdb::Connection& conn, const QString& table, const QString& find)
{
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("lockFoundKeys: a table's plain name");
    return lockFoundIn(conn, table, [&](const FindLock& lock) {
        vdb::Query q(conn);
        q.setSql(lockedFind(find, lock));
        q.open();
        QList<qint64> keys;
        for (; !q.eof(); q.next())
            keys << q.field(0).asInt64();
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    });
}

QString keyList(const QList<qint64>& sns)
{
    QStringList keys;
    keys.reserve(sns.size());
    for (qint64 sn : sns)
        keys << QString::number(sn);
    return keys.join(QLatin1Char(','));
}

QList<qint64> lockFoundRows(vdb::Connection& conn, RowLedger book, const QString& find)
{
    return lockFoundKeys(conn, QLatin1String(book == RowLedger::Customer ? "agentmove" : "vendorstatment"), find);
}

QList<qint64> settlementRows(const core::Context& ctx, RowLedger book, const RowSelection& which)
{
    return wholeSettlements(ctx, which, book == RowLedger::Customer ? Ledger::Customer : Ledger::Vendor);
}

quint64 removeCustomerRows(const core::Context& ctx, const RowSelection& which)
{
    return deleteRows(ctx, which, Ledger::Customer);
}

quint64 removeVendorRows(const core::Context& ctx, const RowSelection& which)
{
    return deleteRows(ctx, which, Ledger::Vendor);
}

namespace {

// `amount` = -ABS(amount) on the rows `which` of the ledger with the status `status`.
quint64 negateAmounts(const core::Context& ctx, const RowSelection& which, Ledger ledger, const QString& status)
{
    if (which.empty())
        return 0;
    core::faultPoint(tableOf(ledger));
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(QStringLiteral("UPDATE ") + QLatin1String(tableOf(ledger)) + QStringLiteral(" SET amount = -ABS(amount)")
             + where + (ledger == Ledger::Customer ? QStringLiteral(" AND Status = :nstatus")
                                                   : QStringLiteral(" AND status = :nstatus")));
    q.bind(QStringLiteral("nstatus"), status);
    return q.exec();
}

} // namespace

quint64 negateCustomerAmounts(const core::Context& ctx, const RowSelection& which, const QString& status)
{
    return negateAmounts(ctx, which, Ledger::Customer, status);
}

quint64 negateVendorAmounts(const core::Context& ctx, const RowSelection& which, const QString& status)
{
    return negateAmounts(ctx, which, Ledger::Vendor, status);
}

quint64 moveCustomerRows(const core::Context& ctx, const RowSelection& which, const CustomerMove& to)
{
    if (to.agentId <= 0 || to.accno.trimmed().isEmpty())
        throw std::invalid_argument("rows move to a customer and its account");
    QString set = QStringLiteral("agentid = :to, GenAccno = :toacc");
    if (!to.formerCustomer.isEmpty())
        set += QStringLiteral(", oldagentid = :former");
    if (to.date)
        set += QStringLiteral(", XDate = :movedate");
    return updateRows(ctx, which, Ledger::Customer, set, [&](vdb::Query& q) {
        q.bind(QStringLiteral("to"), to.agentId).bind(QStringLiteral("toacc"), to.accno.trimmed());
        if (!to.formerCustomer.isEmpty())
            q.bind(QStringLiteral("former"), to.formerCustomer);
        if (to.date)
            q.bind(QStringLiteral("movedate"), *to.date);
    });
}

// ---------------------------------------------------------------- single columns

namespace {

struct ChangeableColumn {
    const char* name;  // the agentmove column
    CustomerChange::Kind kind;
};

// The one list of the columns a change may write, and their kinds.
ChangeableColumn changeable(CustomerColumn column)
{
    using K = CustomerChange::Kind;
    switch (column) {
    case CustomerColumn::Credit:
        return {"Credit", K::Money};
    case CustomerColumn::RefundStatus:
        return {"rfstatus", K::Mark};
    case CustomerColumn::RefundCommission:
        return {"rfcomm", K::Money};
    case CustomerColumn::ExtraCommission:
        return {"extracomm", K::Money};
    case CustomerColumn::Remarks:
        return {"Remarks", K::Text};
    case CustomerColumn::FormerCustomer:
        return {"oldagentid", K::Text};
    case CustomerColumn::Settled:
        return {"applyx", K::Mark};
    case CustomerColumn::Settlement:
        return {"compromise", K::Text};
    case CustomerColumn::Claimed:
        return {"requested", K::Mark};
    case CustomerColumn::Date:
        return {"XDate", K::Date};
    case CustomerColumn::TR:
        return {"tr", K::Number};
    case CustomerColumn::Currency:
        return {"xcurr", K::Text};
    case CustomerColumn::Reference:
        return {"Docno", K::Text};
    case CustomerColumn::Passenger:
        return {"paxname", K::Text};
    case CustomerColumn::Amount:
        return {"amount", K::Money};
    case CustomerColumn::Rate:
        return {"xrate", K::Rate};
    case CustomerColumn::Debit:
        return {"Debit", K::Money};
    case CustomerColumn::Balance:
        return {"Balance", K::Money};
    case CustomerColumn::Corrected:
        return {"adj", K::Mark};
    case CustomerColumn::ForeignCredit:
        return {"xcredit", K::Money};
    }
    throw std::invalid_argument("not a customer-ledger column a change may write");
}

} // namespace

CustomerChange& CustomerChange::set(CustomerColumn column, const money::Amount& value)
{
    items_.append({column, Kind::Money, false, value.toVariant()});
    return *this;
}

CustomerChange& CustomerChange::set(CustomerColumn column, int mark)
{
    items_.append({column, Kind::Mark, false, mark});
    return *this;
}

CustomerChange& CustomerChange::set(CustomerColumn column, const QString& text)
{
    items_.append({column, Kind::Text, false, text});
    return *this;
}

CustomerChange& CustomerChange::add(CustomerColumn column, const money::Amount& by)
{
    items_.append({column, Kind::Money, true, by.toVariant()});
    return *this;
}

CustomerChange& CustomerChange::set(CustomerColumn column, const QDate& date)
{
    items_.append({column, Kind::Date, false, date});
    return *this;
}

CustomerChange& CustomerChange::set(CustomerColumn column, const money::Rate& rate)
{
    items_.append({column, Kind::Rate, false, rate.toVariant()});
    return *this;
}

CustomerChange& CustomerChange::setNumber(CustomerColumn column, qint64 number)
{
    items_.append({column, Kind::Number, false, number});
    return *this;
}

QString columnName(CustomerColumn column) { return QLatin1String(changeable(column).name); }

namespace {

// ---- the guard of a change (changeCustomerRows): what a settlement and a
// claim hold of the rows is read before the change and after it, under
// lock, inside the caller's transaction.

// Whether the change writes a column that a settlement or a claim holds of
// a row: its marks, its movement in either currency, its currency.
bool reachesMarksOrMovement(const CustomerChange& change)
{
    for (const CustomerChange::Item& item : change.items())
        switch (item.column) {
        case CustomerColumn::Settled:
        case CustomerColumn::Settlement:
        case CustomerColumn::Debit:
        case CustomerColumn::Credit:
        case CustomerColumn::ExtraCommission:
        case CustomerColumn::ForeignCredit:
        case CustomerColumn::Amount:
        case CustomerColumn::Currency:
            return true;
        default:
            break;
        }
    return false;
}

QString noSettlement(const QString& number)
{
    const QString n = number.trimmed();
    return n == QLatin1String("0") ? QString() : n;
}

// A customer-ledger row as the guard reads it.
struct GuardedRow {
    qint64 sn = 0;
    QString party;
    QString currency;  // upper-cased
    bool flag = false;
    QString number;  // the settlement number it carries; empty for none
    int code = 0;
    Amount debit, credit, extra, xdebit, xcredit, amount;
    QString docno;
    bool requested = false;

    bool settled() const { return carriesSettlement(flag, number, code); }
    // The settlement the row belongs to; empty for none.
    QString settlement() const { return settled() ? number : QString(); }
    // The flag and the number say the same (an open carried difference
    // keeps its former settlement's number).
    bool marksAgree() const { return flag == !number.isEmpty() || (!flag && code == kCarriedDifferenceCode); }
    // What a claim asks of the row.
    Amount claimed() const { return debit - credit; }
};

const QString kGuardedColumns =
    QStringLiteral("sn, TRIM(IFNULL(agentid, '')), UPPER(TRIM(IFNULL(xcurr, ''))), applyx <> 0, %1, "
                   "IFNULL(srvcode, 0), IFNULL(Debit, 0), IFNULL(Credit, 0), extracomm, xdebit, xcredit, "
                   "IFNULL(amount, 0), %2, requested <> 0")
        .arg(settlementSql(), docSql());

GuardedRow guardedRowAt(const vdb::Query& q)
{
    GuardedRow r;
    r.sn = q.field(0).asInt64();
    r.party = q.field(1).asString();
    r.currency = q.field(2).asString();
    r.flag = q.field(3).asInteger() != 0;
    r.number = q.field(4).asString();
    r.code = q.field(5).asInteger();
    r.debit = Amount::of(q.field(6));
    r.credit = Amount::of(q.field(7));
    r.extra = Amount::of(q.field(8));
    r.xdebit = Amount::of(q.field(9));
    r.xcredit = Amount::of(q.field(10));
    r.amount = Amount::of(q.field(11));
    r.docno = q.field(12).asString();
    r.requested = q.field(13).asInteger() != 0;
    return r;
}

// The rows `which`, by key, locked to the commit.
QList<GuardedRow> guardedRows(const core::Context& ctx, const RowSelection& which)
{
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, Ledger::Customer);
    q.setSql(QStringLiteral("SELECT ") + kGuardedColumns + QStringLiteral(" FROM agentmove") + where +
             QStringLiteral(" ORDER BY sn FOR UPDATE"));
    q.open();
    QList<GuardedRow> out;
    for (; !q.eof(); q.next())
        out << guardedRowAt(q);
    return out;
}

// What the rows of one settlement net to in one currency of one party: in
// the local value, in the currency's own columns and in the signed amount.
// A settlement made in any of them nets that one to zero.
struct Net {
    Amount local, own, amount;
};

struct SettlementState {
    QSet<QString> parties;
    QMap<QString, Net> nets;  // by party and currency
};

// "compromise IN (...)" of the settlement numbers `numbers`, bound to `q`.
QString numbersIn(vdb::Query& q, const QSet<QString>& numbers)
{
    QStringList names;
    int k = 0;
    for (const QString& n : numbers) {
        names << QStringLiteral(":s%1").arg(k);
        q.bind(QStringLiteral("s%1").arg(k++), n);
    }
    return QStringLiteral("compromise IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The settlements `numbers` as their rows stand, those rows locked.
QHash<QString, SettlementState> settlementStates(const core::Context& ctx, const QSet<QString>& numbers)
{
    QHash<QString, SettlementState> out;
    if (numbers.isEmpty())
        return out;
    vdb::Query q(ctx.company());
    // By the number's index: the lock takes the settlements' rows, not the ledger.
    q.setSql(QStringLiteral("SELECT ") + kGuardedColumns +
             QStringLiteral(" FROM agentmove FORCE INDEX (ix_agentmove_compromise) WHERE ") +
             numbersIn(q, numbers) + QStringLiteral(" ORDER BY sn FOR UPDATE"));
    q.open();
    for (; !q.eof(); q.next()) {
        const GuardedRow r = guardedRowAt(q);
        if (!numbers.contains(r.settlement()))
            continue;
        SettlementState& s = out[r.settlement()];
        s.parties.insert(r.party);
        Net& n = s.nets[r.party + QLatin1Char('|') + r.currency];
        n.local += r.credit + r.extra - r.debit;
        n.own += r.xcredit + r.extra - r.xdebit;
        n.amount += r.amount;
    }
    return out;
}

// Every row the guard of a change of the rows `which` reads under lock, locked
// first by their keys in ascending order (lockFound): the rows, and every row
// of the settlements they are in or that the change names (`named`),
// whichever party's. The guard's locking reads then wait on nothing: read
// in two steps, the rows by key and then their settlements along the
// number's index, a change held one of a settlement's rows while it waited
// for the others, and met a release of the same settlement, which locks
// them all at once in key order, in a circle.
void lockGuardedRows(const core::Context& ctx, const RowSelection& which, const QSet<QString>& named)
{
    if (which.empty())
        return;
    lockFound(ctx.company(), Ledger::Customer, [&](const FindLock& lock) {
        QList<qint64> keys;
        QSet<QString> numbers = named;
        {
            vdb::Query q(ctx.company());
            const QString where = selected(q, which, Ledger::Customer);
            q.setSql(QStringLiteral("SELECT sn, ") + settlementSql() + QStringLiteral(" FROM agentmove") + where + lock);
            q.open();
            for (; !q.eof(); q.next()) {
                keys << q.field(0).asInt64();
                if (!q.field(1).asString().isEmpty())
                    numbers.insert(q.field(1).asString());
            }
        }
        if (!numbers.isEmpty()) {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT sn FROM agentmove FORCE INDEX (ix_agentmove_compromise) WHERE ") +
                     numbersIn(q, numbers) + lock);
            q.open();
            for (; !q.eof(); q.next())
                keys << q.field(0).asInt64();
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    });
}

// A claim's line that names a row: the claim's number and what it asks.
struct ClaimFigure {
    qint64 claim = 0;
    Amount asked;
};

// The claim lines that name the rows `keys`. A plain read: a claim saved
// meanwhile marks its rows, which this change holds locked, and a row marked
// claimed whose line this read does not see is taken as asking another
// figure.
QHash<qint64, QList<ClaimFigure>> claimFigures(const core::Context& ctx, const QList<qint64>& keys)
{
    QHash<qint64, QList<ClaimFigure>> out;
    vdb::Query q(ctx.company());
    const QString in = inList(q, keys, QStringLiteral("movesn"));
    q.setSql(QStringLiteral("SELECT movesn, requestno, grandtot FROM finalrequest WHERE ") + in +
             QStringLiteral(" ORDER BY requestno"));
    q.open();
    for (; !q.eof(); q.next())
        out[q.field(0).asInt64()] << ClaimFigure{q.field(1).asInt64(), Amount::of(q.field(2))};
    return out;
}

// Refuses the statement as the guard's triggers do (core::kMarkedRowState).
[[noreturn]] void refuseMarkedRow(const core::Context& ctx, const QString& text)
{
    runBlock(ctx, {QStringLiteral("SET @vMarked = ") + ctx.company().quote(text), signalMarked()});
    throw std::logic_error("the server let a refused change of a marked row through");
}

// The refusal of a change that leaves the marks of a row disagreeing.
QString marksRefusal(const GuardedRow& was, const GuardedRow& now)
{
    const QString number = now.number.isEmpty() ? was.number : now.number;
    return QStringLiteral("علامة التسوية ورقم التسوية لا يتفقان في الحركة %1 بعد هذا التعديل%2، تسوى الحركات "
                          "وتفك تسويتها بالتسوية والغائها، لم يتم الحفظ")
        .arg(now.docno, number.isEmpty() ? QString() : QStringLiteral(" (التسوية رقم %1)").arg(number));
}

// Checks, after the change, the rows as they were (`was`) and are (`now`,
// in the same order), the settlements they were or are in and the claims
// that name them; refuses the change naming the first document it breaks.
void checkChange(const core::Context& ctx, const QList<GuardedRow>& was, const QList<GuardedRow>& now,
                 const QHash<QString, SettlementState>& settlementsWere, const QSet<QString>& numbers,
                 const QHash<qint64, QList<ClaimFigure>>& claims)
{
    for (int i = 0; i < now.size(); ++i) {
        const GuardedRow& w = was[i];
        const GuardedRow& n = now[i];
        // A mark typed alone: the statements read the flag, the undo and
        // the reprint the number.
        if ((w.flag != n.flag || w.number != n.number) && !n.marksAgree())
            refuseMarkedRow(ctx, marksRefusal(w, n));
        // A claim asks for the figure its line holds, in the row's currency.
        const bool figureMoved = w.claimed() != n.claimed() || w.currency != n.currency;
        if (figureMoved && (w.requested || claims.contains(n.sn))) {
            const QList<ClaimFigure> lines = claims.value(n.sn);
            qint64 claim = lines.isEmpty() ? 0 : lines.last().claim;
            bool asksOther = lines.isEmpty() || w.currency != n.currency;
            for (const ClaimFigure& f : lines)
                if (f.asked != n.claimed()) {
                    asksOther = true;
                    claim = f.claim;
                }
            if (asksOther)
                refuseMarkedRow(ctx, QStringLiteral("الحركة %1 داخلة في %2، لا يمكن تغيير قيمتها او عملتها قبل "
                                                    "رفعها من المطالبة، لم يتم الحفظ")
                                         .arg(n.docno, claim ? QStringLiteral("المطالبة رقم %1").arg(claim)
                                                             : QStringLiteral("مطالبة")));
        }
    }
    const QHash<QString, SettlementState> settlementsAre = settlementStates(ctx, numbers);
    QStringList ordered(numbers.cbegin(), numbers.cend());
    ordered.sort();
    for (const QString& number : ordered) {
        const SettlementState b = settlementsWere.value(number);
        const SettlementState a = settlementsAre.value(number);
        // The row to name: one of the changed rows the settlement held or holds.
        QString docno = now.isEmpty() ? QString() : now.first().docno;
        for (int i = 0; i < now.size(); ++i)
            if (was[i].settlement() == number || now[i].settlement() == number) {
                docno = now[i].docno;
                break;
            }
        if (a.parties.size() > 1 && a.parties != b.parties)
            refuseMarkedRow(ctx, QStringLiteral("الحركة %1: لا يمكن ان تجمع التسوية رقم %2 حركات اكثر من عميل، "
                                                "لم يتم الحفظ")
                                     .arg(docno, number));
        QSet<QString> keys;
        for (auto it = b.nets.cbegin(); it != b.nets.cend(); ++it)
            keys.insert(it.key());
        for (auto it = a.nets.cbegin(); it != a.nets.cend(); ++it)
            keys.insert(it.key());
        QStringList sorted(keys.cbegin(), keys.cend());
        sorted.sort();
        for (const QString& key : sorted) {
            const Net nb = b.nets.value(key), na = a.nets.value(key);
            // Each sum the change moved must end at zero: one it left alone
            // stays as it was (a carried difference, a settlement in the
            // currency's own columns).
            for (const auto& [before, after] : {std::pair{nb.local, na.local}, std::pair{nb.own, na.own},
                                                std::pair{nb.amount, na.amount}})
                if (before != after && !after.isZero())
                    refuseMarkedRow(ctx, QStringLiteral("الحركة %1 داخلة في التسوية رقم %2، بعد هذا التعديل لا يساوي "
                                                        "فرق التسوية 0 في العملة %3 (الفرق %4)، لم يتم الحفظ")
                                             .arg(docno, number, key.section(QLatin1Char('|'), 1),
                                                  after.toString()));
        }
    }
}

// The settlement numbers `change` writes.
QSet<QString> namedSettlements(const CustomerChange& change)
{
    QSet<QString> named;
    for (const CustomerChange::Item& item : change.items())
        if (item.column == CustomerColumn::Settlement && !noSettlement(item.value.toString()).isEmpty())
            named.insert(noSettlement(item.value.toString()));
    return named;
}

// The change written by `write`, under the guard: refused, with the
// caller's transaction rolled back, when it would leave a settlement not
// netting to zero (in each sum it moved, in each currency of each party),
// a settlement holding rows of two customers, a row's settlement flag and
// number disagreeing, or a claim asking another figure than its row holds.
// The rows and what the guard reads with them are locked before it
// (lockGuardedRows).
template <class Write>
quint64 guardedChange(const core::Context& ctx, const RowSelection& which, const CustomerChange& change, Write write)
{
    const QSet<QString> named = namedSettlements(change);
    const QList<GuardedRow> was = guardedRows(ctx, which);
    if (was.isEmpty())
        return write();
    QList<qint64> keys;
    QSet<QString> numbers = named;
    for (const GuardedRow& r : was) {
        keys << r.sn;
        if (!r.number.isEmpty())
            numbers.insert(r.number);
    }
    const QHash<QString, SettlementState> settlementsWere = settlementStates(ctx, numbers);
    // Only a change of the figure or its currency can make a claim ask another.
    bool figure = false;
    for (const CustomerChange::Item& item : change.items())
        figure = figure || item.column == CustomerColumn::Debit || item.column == CustomerColumn::Credit ||
                 item.column == CustomerColumn::Currency;
    const QHash<qint64, QList<ClaimFigure>> claims = figure ? claimFigures(ctx, keys)
                                                            : QHash<qint64, QList<ClaimFigure>>();
    const quint64 written = write();
    const QList<GuardedRow> now = guardedRows(ctx, RowSelection::ofRows(keys));
    if (now.size() != was.size())
        throw std::logic_error("a change's rows went while they were locked");
    checkChange(ctx, was, now, settlementsWere, numbers, claims);
    return written;
}

} // namespace

quint64 changeCustomerRows(const core::Context& ctx, const RowSelection& which, const CustomerChange& change)
{
    // Everything is checked before a statement is sent: a change refused
    // part-way would leave nothing to refuse.
    QStringList set;
    QList<CustomerColumn> named;
    const auto& items = change.items();
    for (int k = 0; k < items.size(); ++k) {
        const CustomerChange::Item& item = items[k];
        const ChangeableColumn column = changeable(item.column);
        if (named.contains(item.column))
            throw std::invalid_argument("a change names each column once");
        named.append(item.column);
        if (item.kind != column.kind)
            throw std::invalid_argument("a change's value is not of its column's kind");
        if (item.kind == CustomerChange::Kind::Mark && item.value.toInt() != 0 && item.value.toInt() != 1)
            throw std::invalid_argument("a mark is 0 or 1");
        const QString name = QLatin1String(column.name);
        set << (item.add ? QStringLiteral("%1 = %1 + :v%2") : QStringLiteral("%1 = :v%2")).arg(name).arg(k);
    }
    if (set.isEmpty())
        return 0;
    // A row is one movement in two currencies: a move of its local credit
    // takes its own-currency credit and its amount with it, the two of them
    // by the same quantity the other way round (a credit lowers the
    // amount). A value an operator types into one column of a line is his.
    auto itemOf = [&](CustomerColumn c) -> const CustomerChange::Item* {
        for (const CustomerChange::Item& item : items)
            if (item.column == c)
                return &item;
        return nullptr;
    };
    if (const CustomerChange::Item* debit = itemOf(CustomerColumn::Debit); debit && debit->add)
        throw std::invalid_argument("a change does not move a row's debit");
    if (const CustomerChange::Item* credit = itemOf(CustomerColumn::Credit); credit && credit->add) {
        const CustomerChange::Item* own = itemOf(CustomerColumn::ForeignCredit);
        const CustomerChange::Item* amount = itemOf(CustomerColumn::Amount);
        if (!own || !amount || !credit->add || !own->add || !amount->add)
            throw std::invalid_argument("a change moves a row's credit with its own-currency credit and its amount");
        if (Amount::of(own->value) != -Amount::of(amount->value))
            throw std::invalid_argument("a change moves a row's own-currency credit and its amount by one quantity");
    }
    // What a claim asks of its customer is the row's debit less its credit,
    // in its currency: a change of them waits for the row to leave its claim.
    QStringList moves;
    for (const CustomerChange::Item& item : items) {
        if (item.column != CustomerColumn::Debit && item.column != CustomerColumn::Credit &&
            item.column != CustomerColumn::Currency)
            continue;
        const QString name = QLatin1String(changeable(item.column).name);
        const Amount by = item.kind == CustomerChange::Kind::Money ? Amount::of(item.value, money::kMaxPlaces) : Amount();
        if (item.add)
            moves << (by.isZero() ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
        else if (item.column == CustomerColumn::Currency)
            moves << QStringLiteral("%1 <> %2").arg(currencySql(name),
                                                   ctx.company().quote(item.value.toString().trimmed().toUpper()));
        else
            moves << QStringLiteral("%1 <> %2").arg(name, by.toString());
    }
    // A guarded change locks its rows with every row of their settlements
    // at once, in key order, before the claim's check locks the rows alone:
    // the rows first and their settlements' after held one row of a
    // settlement while it waited for the others, and met a save holding
    // those and going on to it in key order, in a circle.
    const bool guarded = !which.empty() && reachesMarksOrMovement(change);
    if (guarded)
        lockGuardedRows(ctx, which, namedSettlements(change));
    if (!moves.isEmpty() && !which.empty())
        runBlock(ctx, claimedMovementGuard(ctx, which, moves.join(QStringLiteral(" OR "))));
    const auto write = [&] {
        return updateRows(ctx, which, Ledger::Customer, set.join(QStringLiteral(", ")), [&](vdb::Query& q) {
            for (int k = 0; k < items.size(); ++k)
                q.bind(QStringLiteral("v%1").arg(k), items[k].value);
        });
    };
    if (!guarded)
        return write();
    return guardedChange(ctx, which, change, write);
}

void lockChangedRows(const core::Context& ctx, const RowSelection& which, const CustomerChange& change)
{
    if (which.empty())
        return;
    if (reachesMarksOrMovement(change))
        lockGuardedRows(ctx, which, namedSettlements(change));
    else
        lockedKeys(ctx, which, Ledger::Customer);
}

// ---------------------------------------------------------------- journal lines

LineSelection LineSelection::ofEntry(const EntryKey& key)
{
    if (!key.valid())
        throw std::invalid_argument("an entry's lines are found by its number, month and year");
    LineSelection s;
    s.by = By::Entry;
    s.entry = key;
    return s;
}

LineSelection LineSelection::ofLines(QList<qint64> sns)
{
    LineSelection s;
    s.by = By::Lines;
    s.keys = std::move(sns);
    return s;
}

LineSelection LineSelection::reconciled() const
{
    LineSelection s = *this;
    s.reconciledOnly = true;
    return s;
}

bool LineSelection::empty() const { return by == By::Lines && keys.isEmpty(); }

namespace {

// " WHERE ..." of the journal lines `which`, its parameters bound.
QString selectedLines(vdb::Query& q, const LineSelection& which)
{
    QString where;
    switch (which.by) {
    case LineSelection::By::Entry:
        if (!which.entry.valid())
            throw std::invalid_argument("an entry's lines are found by its number, month and year");
        where = QStringLiteral(" WHERE EntityNo = :wn AND Mon = :wm AND Yr = :wy");
        q.bind(QStringLiteral("wn"), which.entry.entityNo).bind(QStringLiteral("wm"), which.entry.mon);
        q.bind(QStringLiteral("wy"), which.entry.yr);
        break;
    case LineSelection::By::Lines:
        for (qint64 k : which.keys)
            if (k <= 0)
                throw std::invalid_argument("journal lines are found by a key above zero");
        where = QStringLiteral(" WHERE ") + inList(q, which.keys);
        break;
    }
    if (which.reconciledOnly)
        where += QStringLiteral(" AND reconcil <> 0");
    return where;
}

// The one list of the journal columns a change may write.
struct JournalColumnRule {
    const char* name;  // the details column
    int lowest, highest;
    bool mark;         // may be turned over
};

JournalColumnRule changeable(JournalColumn column)
{
    switch (column) {
    case JournalColumn::Reconciled:
        return {"reconcil", 0, 1, true};
    case JournalColumn::Tag:
        return {"tag1x", 0, 12, false};
    }
    throw std::invalid_argument("not a journal column a change may write");
}

} // namespace

EntryKey moveEntryDrawing(const core::Context& ctx, const LineSelection& lines, const QString& mon, const QString& yr,
                          const RowSelection& customers, const RowSelection& vendors,
                          const QList<vdb::Insert>& more, bool commit, const QStringList& after)
{
    if (lines.empty())
        throw std::invalid_argument("an entry is moved with its lines");
    DrawingStatement statement;
    statement.more = more;
    core::faultPoint("details");
    vdb::Query q(ctx.company());
    const QString where = selectedLines(q, lines);
    q.setSql(QStringLiteral("UPDATE details SET EntityNo = ") + kDrawnEntry + QStringLiteral(", Mon = :tm, Yr = :ty") +
             where);
    q.bind(QStringLiteral("tm"), mon).bind(QStringLiteral("ty"), yr);
    statement.after << q.expandedSql();
    const auto reference = [](vdb::Query&) {};
    if (!customers.empty())
        statement.after << updateStatement(ctx, customers, Ledger::Customer,
                                           QStringLiteral("Docno = ") + kDrawnReference, reference);
    if (!vendors.empty())
        statement.after << updateStatement(ctx, vendors, Ledger::Vendor, QStringLiteral("Docno = ") + kDrawnReference,
                                           reference);
    statement.after << after;
    const DrawnRows drawn = writeDocumentRowsDrawing(ctx, mon, yr, {}, {}, {}, statement, commit);
    return EntryKey{drawn.entityNo, mon, yr};
}

quint64 removeJournalLines(const core::Context& ctx, const LineSelection& which)
{
    if (which.empty())
        return 0;
    vdb::Query q(ctx.company());
    const QString where = selectedLines(q, which);
    core::faultPoint("details");
    q.setSql(QStringLiteral("DELETE FROM details") + where);
    return q.exec();
}

JournalChange& JournalChange::set(JournalColumn column, int value)
{
    items_.append({column, false, value});
    return *this;
}

JournalChange& JournalChange::toggle(JournalColumn column)
{
    items_.append({column, true, 0});
    return *this;
}

quint64 changeJournalLines(const core::Context& ctx, const LineSelection& which, const JournalChange& change)
{
    // Everything is checked before a statement is sent.
    QList<JournalColumn> named;
    bool turnsMark = false;
    for (const JournalChange::Item& item : change.items()) {
        const JournalColumnRule rule = changeable(item.column);
        if (named.contains(item.column))
            throw std::invalid_argument("a change names each column once");
        named.append(item.column);
        if (item.toggle && !rule.mark)
            throw std::invalid_argument("only a mark is turned over");
        if (!item.toggle && (item.value < rule.lowest || item.value > rule.highest))
            throw std::invalid_argument("a journal column's value is outside its range");
        if (item.toggle && item.column == JournalColumn::Reconciled)
            turnsMark = true;
    }
    if (named.isEmpty() || which.empty())
        return 0;
    vdb::Query q(ctx.company());
    // The tag first: the server assigns left to right, and a tag that goes
    // with a turned mark is decided from the mark as it was.
    QStringList set;
    for (const JournalColumn column : {JournalColumn::Tag, JournalColumn::Reconciled}) {
        for (const JournalChange::Item& item : change.items()) {
            if (item.column != column)
                continue;
            const QString name = QLatin1String(changeable(column).name);
            const QString param = QStringLiteral("v%1").arg(set.size());
            if (item.toggle) {
                set << QStringLiteral("%1 = (%1 = 0)").arg(name);
                continue;
            }
            if (column == JournalColumn::Tag && turnsMark)
                set << QStringLiteral("%1 = CASE WHEN reconcil = 0 THEN :%2 ELSE 0 END").arg(name, param);
            else
                set << QStringLiteral("%1 = :%2").arg(name, param);
            q.bind(param, item.value);
        }
    }
    const QString where = selectedLines(q, which);
    core::faultPoint("details");
    q.setSql(QStringLiteral("UPDATE details SET ") + set.join(QStringLiteral(", ")) + where);
    return q.exec();
}

quint64 giveSerialToOlderLines(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry)
{
    if (!isSet(key.seqsn) || key.seqsn.toLongLong() == 0 || !isSet(key.srvcode) || key.docno.trimmed().isEmpty() ||
        !entry.valid())
        throw std::invalid_argument("older lines take a serial by their document's code, number and entry");
    core::faultPoint("details");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE details SET seqsn = :s WHERE EntityNo = :n AND Mon = :m AND Yr = :y "
                            "AND srvcode = :c AND docno = :d AND (seqsn IS NULL OR seqsn = 0)"));
    q.bind(QStringLiteral("s"), key.seqsn).bind(QStringLiteral("n"), entry.entityNo);
    q.bind(QStringLiteral("m"), entry.mon).bind(QStringLiteral("y"), entry.yr);
    q.bind(QStringLiteral("c"), key.srvcode).bind(QStringLiteral("d"), key.docno);
    return q.exec();
}

HeldRows markHeldRows(const core::Context& ctx, const DocumentKey& key, int officeId, bool held)
{
    if (key.docno.trimmed().isEmpty() || !key.srvcode.isValid() || key.srvcode.isNull())
        throw std::invalid_argument("held rows are found by a document number and its code");
    const bool serial = key.seqsn.isValid() && !key.seqsn.isNull() && key.seqsn.toLongLong() > 0;
    // Each table's rows found by a read that locks nothing, then locked and
    // marked by their keys, ascending, as every other save of the voucher
    // takes them: an update along the document's index took them in that
    // index's order, and met a save of the same rows in a circle.
    auto mark = [&](const char* table, const char* code, const char* branch) -> quint64 {
        core::faultPoint(table);
        vdb::Query find(ctx.company());
        find.setSql(QStringLiteral("SELECT sn FROM %1 WHERE %2 = :code AND docno = :docno AND %3 = :branch")
                        .arg(QLatin1String(table), QLatin1String(code), QLatin1String(branch)) +
                    (serial ? QStringLiteral(" AND (seqsn = :seqsn OR COALESCE(seqsn, 0) = 0)") : QString()));
        find.bind(QStringLiteral("code"), key.srvcode);
        find.bind(QStringLiteral("docno"), key.docno.trimmed());
        find.bind(QStringLiteral("branch"), officeId);
        if (serial)
            find.bind(QStringLiteral("seqsn"), key.seqsn);
        const QList<qint64> keys = lockFoundKeys(ctx.company(), QLatin1String(table), find.expandedSql());
        if (keys.isEmpty())
            return 0;
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("UPDATE %1 SET chqflg = :held WHERE sn IN (%2)").arg(QLatin1String(table), keyList(keys)));
        q.bind(QStringLiteral("held"), held ? 1 : 0);
        q.exec();
        return q.rowsAffected();
    };
    // The journal lines before the ledger rows, customers' then vendors',
    // as a voucher's change or void takes them.
    HeldRows rows;
    rows.journal = mark("details", "srvcode", "costcenter");
    rows.customer = mark("agentmove", "srvcode", "GenOfficeID");
    rows.vendor = mark("vendorstatment", "srvstype", "officeid");
    return rows;
}

// ---------------------------------------------------------------- claims of services

namespace {

// The row's columns named with `p`; never bare, as the claim lines have
// columns of the same names.
QString rowPrefix(const QString& p)
{
    if (!p.endsWith(QLatin1Char('.')))
        throw std::invalid_argument("a claimed row's columns are named with their table or alias");
    return p;
}

// The lines (SQL over `f`) that name the row `p`: by its key, and a line of
// a claim saved before lines kept the key (`movesn` 0) by its document,
// status and customer, as that claim put it on.
QString ownLinesSql(const QString& p)
{
    return QStringLiteral("f.movesn = %1sn").arg(p);
}
QString olderLinesSql(const QString& p)
{
    return QStringLiteral("f.movesn = 0 AND f.tktno = %1Docno AND f.agentid <=> %1agentid AND f.status <=> %1Status")
        .arg(p);
}

} // namespace

QString claimLineSql(const QString& prefix, const QString& exceptClaim)
{
    const QString p = rowPrefix(prefix);
    const QString other = exceptClaim.isEmpty() ? QString() : QStringLiteral(" AND f.requestno <> ") + exceptClaim;
    return QStringLiteral("(EXISTS (SELECT 1 FROM finalrequest f WHERE %1%3) OR EXISTS (SELECT 1 FROM finalrequest f "
                          "WHERE %2%3))")
        .arg(ownLinesSql(p), olderLinesSql(p), other);
}

QString claimedRowSql(const QString& prefix)
{
    return QStringLiteral("(%1requested <> 0 OR %2)").arg(rowPrefix(prefix), claimLineSql(prefix));
}

QString rowClaimSql(const QString& prefix)
{
    const QString p = rowPrefix(prefix);
    return QStringLiteral("COALESCE((SELECT MAX(f.requestno) FROM finalrequest f WHERE %1 LOCK IN SHARE MODE), "
                          "(SELECT MAX(f.requestno) FROM finalrequest f WHERE %2 LOCK IN SHARE MODE))")
        .arg(ownLinesSql(p), olderLinesSql(p));
}

// ---------------------------------------------------------------- rows chosen before the save

namespace {

// A chosen row read from its query: key, party, debit, credit, amount,
// currency, approval, settled, settlement, claimed and document, in order.
ChosenRow chosenRowAt(vdb::Query& q, RowLedger book)
{
    ChosenRow r;
    r.ledger = book;
    r.sn = q.field(0).asInt64();
    r.party = q.field(1).asInt64();
    r.debit = Amount::of(q.field(2), money::kMaxPlaces);
    r.credit = Amount::of(q.field(3), money::kMaxPlaces);
    r.amount = Amount::of(q.field(4), money::kMaxPlaces);
    r.xcurr = q.field(5).asString();
    r.approval = q.field(6).asInteger();
    r.settled = q.field(7).asInteger() != 0;
    r.settlement = q.field(8).asString();
    r.claimed = q.field(9).asInteger() != 0;
    r.docno = q.field(10).asString();
    return r;
}

} // namespace

QList<ChosenRow> chosenRows(const core::Context& ctx, RowLedger book, const RowSelection& which)
{
    if (which.empty())
        return {};
    const Ledger ledger = book == RowLedger::Customer ? Ledger::Customer : Ledger::Vendor;
    vdb::Query q(ctx.company());
    const QString where = selected(q, which, ledger);
    q.setSql(QStringLiteral("SELECT sn, %1, Debit, Credit, amount, UPPER(TRIM(IFNULL(xcurr, ''))), %2, %3 <> 0, %4, %5, "
                            "%6, IFNULL(usn, 0), %8 FROM %7")
                 .arg(QLatin1String(partyOf(ledger)),
                      ledger == Ledger::Customer ? QStringLiteral("rfstatus") : QStringLiteral("0"),
                      QLatin1String(flagOf(ledger)), settlementSql(),
                      ledger == Ledger::Customer ? claimedRowSql(QStringLiteral("agentmove.")) : QStringLiteral("0"),
                      docSql(), QLatin1String(tableOf(ledger)),
                      ledger == Ledger::Customer ? QStringLiteral("IFNULL(extracomm, 0)") : QStringLiteral("NULL")) +
             where + QStringLiteral(" ORDER BY sn"));
    q.open();
    QList<ChosenRow> out;
    for (; !q.eof(); q.next()) {
        out << chosenRowAt(q, book);
        out.last().usn = q.field(11).asInt64();
        if (!q.field(12).isNull())
            out.last().extra = Amount::of(q.field(12), money::kMaxPlaces);
    }
    return out;
}

namespace {

// The rows kept for `holder` that `which` takes (the condition it writes
// into the query, its parameters bound there), as they were when kept.
template <class Bind>
QList<ChosenRow> keptRows(const core::Context& ctx, const QString& holder, Bind which)
{
    if (!vdb::isSafeName(holder))
        throw std::invalid_argument("a holder of chosen rows is a plain name");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, party, debit, credit, amount, xcurr, approval, settled, settlement, claimed, "
                            "docno, book, usn, extracomm FROM chosenrows WHERE holder = :h AND ") +
             which(q) + QStringLiteral(" ORDER BY book, sn"));
    q.bind(QStringLiteral("h"), holder);
    q.open();
    QList<ChosenRow> out;
    for (; !q.eof(); q.next()) {
        out << chosenRowAt(q, q.field(11).asInteger() == 0 ? RowLedger::Customer : RowLedger::Vendor);
        out.last().usn = q.field(12).asInt64();
        // A row kept before the commission was kept has none to compare.
        if (!q.field(13).isNull())
            out.last().extra = Amount::of(q.field(13), money::kMaxPlaces);
    }
    return out;
}

} // namespace

QList<ChosenRow> keptChosenServices(const core::Context& ctx, const QString& holder, const QList<qint64>& usns)
{
    if (usns.isEmpty())
        return {};
    return keptRows(ctx, holder, [&](vdb::Query& q) { return inList(q, usns, QStringLiteral("usn")); });
}

QList<ChosenRow> keptChosenRows(const core::Context& ctx, const QString& holder, const QList<qint64>& sns)
{
    QList<qint64> keys;
    for (qint64 sn : sns)
        if (sn > 0)
            keys << sn;
    if (keys.isEmpty())
        return {};
    // Rows kept by their own key stand under the service 0 (KeptChoices).
    return keptRows(ctx, holder,
                    [&](vdb::Query& q) { return QStringLiteral("usn = 0 AND book = 0 AND ") + inList(q, keys); });
}

namespace {

// A save that finds its chosen rows as they were chosen never names one:
// the statement that names a row gone or changed, and why, is sent only
// after the check refused the save, in the same transaction and under the
// locks the check took (namedChangedRow). Until then the rows it compares
// wait here, on the thread that built the check, under the number its
// refusal carries: the checks of the latest statements built.
struct ChangedRowsCheck {
    quint64 id = 0;
    Ledger ledger = Ledger::Customer;
    QList<ChosenRow> rows;
};
constexpr int kChecksKept = 16;
thread_local std::array<ChangedRowsCheck, kChecksKept> checksKept;
thread_local quint64 lastCheck = 0;
const QLatin1StringView kChangedMark("vantoro-chosen-changed:");
constexpr const char* kChangedRowState = "45M02";

// The statement that names the first of `rows` (the ledger's rows as
// chosen, in ascending key order) gone or changed since it was chosen, and
// why: a derived table `e` of the rows as chosen joined to the rows as they
// stand now, `a`, locked; one column, NULL when every row is as chosen.
QString changedRowSelect(vdb::Connection& c, Ledger ledger, const QList<ChosenRow>& rows)
{
    QStringList chosen;
    for (const ChosenRow& r : rows) {
        const QString settlement = r.settlement.trimmed() == QLatin1String("0") ? QString() : r.settlement.trimmed();
        chosen << QStringLiteral("SELECT %1 AS sn, %2 AS party, %3 AS d, %4 AS c, %5 AS am, %6 AS cur, %7 AS ap, "
                                 "%8 AS fl, %9 AS st, %10 AS cl, %11 AS doc, %12 AS ex")
                      .arg(QString::number(r.sn), QString::number(r.party), r.debit.toString(), r.credit.toString(),
                           r.amount.toString(), c.quote(r.xcurr.trimmed().toUpper()), QString::number(r.approval),
                           QString::number(r.settled ? 1 : 0), c.quote(settlement))
                      .arg(QString::number(r.claimed ? 1 : 0), c.quote(r.docno.trimmed()),
                           ledger == Ledger::Customer && r.extra ? r.extra->toString() : QStringLiteral("NULL"));
    }
    const QString a = QStringLiteral("a.");
    const QString settledNow = QStringLiteral("CONCAT('الحركة ', e.doc, ' تمت تسويتها بالتسوية رقم ', %1, "
                                              "' بعد اختيارها، لم يتم الحفظ')")
                                   .arg(settlementSql(a));
    QString text =
        QStringLiteral("CASE WHEN a.sn IS NULL THEN CONCAT('الحركة ', e.doc, ' (', e.sn, ') حذفت بعد اختيارها، لم يتم الحفظ') "
                       "WHEN %1 <> e.st OR (a.%2 <> 0) <> e.fl THEN IF(%3, %4, CONCAT('الحركة ', e.doc, "
                       "' فكت تسويتها رقم ', e.st, ' بعد اختيارها، لم يتم الحفظ')) ")
            .arg(settlementSql(a), QLatin1String(flagOf(ledger)), settledSql(ledger, a), settledNow);
    if (ledger == Ledger::Customer)
        text += QStringLiteral("WHEN %1 <> e.cl THEN IF(%1, CONCAT('الحركة ', e.doc, ' وضعت في المطالبة', "
                               "IFNULL(CONCAT(' رقم ', %2), ''), ' بعد اختيارها، لم يتم الحفظ'), CONCAT('الحركة ', "
                               "e.doc, ' رفعت من المطالبة بعد اختيارها، لم يتم الحفظ')) ")
                    .arg(claimedRowSql(a), rowClaimSql(a));
    text += QStringLiteral("WHEN NOT (a.%1 <=> e.party) THEN CONCAT('الحركة ', e.doc, ' نقلت الى حساب %2 ', "
                           "IFNULL(a.%1, ''), ' بعد اختيارها، لم يتم الحفظ') "
                           "WHEN a.Debit <> e.d OR a.Credit <> e.c OR a.amount <> e.am OR "
                           "UPPER(TRIM(IFNULL(a.xcurr, ''))) <> e.cur%3 THEN CONCAT('تغيرت قيمة او عملة الحركة ', "
                           "e.doc, ' بعد اختيارها، لم يتم الحفظ') ")
                .arg(QLatin1String(partyOf(ledger)),
                     ledger == Ledger::Customer ? QStringLiteral("العميل رقم") : QStringLiteral("المزود رقم"),
                     ledger == Ledger::Customer ? QStringLiteral(" OR IFNULL(a.extracomm, 0) <> e.ex")
                                                : QString());
    if (ledger == Ledger::Customer)
        text += QStringLiteral("WHEN a.rfstatus <> e.ap THEN CONCAT('تغير اعتماد الحركة ', e.doc, "
                               "' بعد اختيارها، لم يتم الحفظ') ");
    text += QStringLiteral("END");
    return QStringLiteral("SELECT ") + text + QStringLiteral(" AS vm FROM (") +
           chosen.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") e LEFT JOIN ") +
           QLatin1String(tableOf(ledger)) + QStringLiteral(" a ON a.sn = e.sn ORDER BY vm IS NULL, e.sn LIMIT 1 FOR UPDATE");
}

// The check of the rows of one ledger: the rows locked by their keys,
// ascending, and each compared with what was chosen in one plain
// aggregate; a row gone or changed refuses the save (kChangedRowState),
// named afterwards.
QStringList unchangedCheck(const core::Context& ctx, Ledger ledger, QList<ChosenRow> rows)
{
    if (rows.isEmpty())
        return {};
    // The rows are named in the order every save takes rows, ascending by
    // key (ledger/core/LedgerRows.cpp), not in the order chosen.
    std::stable_sort(rows.begin(), rows.end(), [](const ChosenRow& a, const ChosenRow& b) { return a.sn < b.sn; });
    for (const ChosenRow& r : rows)
        if (r.sn <= 0)
            throw std::invalid_argument("a chosen ledger row is named by a key above zero");
    vdb::Connection& c = ctx.company();
    const QString a = QStringLiteral("a.");
    QStringList same;
    QSet<qint64> distinct;
    // Each row's comparison in its shortest form: the server reads every
    // word of the statement on every save. A row chosen without a
    // settlement, unsettled or without a currency is compared with the
    // same result as the general form gives (settlementSql(), a flag taken
    // as a truth value, the currency in capitals), NULLs included.
    for (const ChosenRow& r : rows) {
        distinct.insert(r.sn);
        const QString settlement = r.settlement.trimmed() == QLatin1String("0") ? QString() : r.settlement.trimmed();
        const QString currency = r.xcurr.trimmed().toUpper();
        QString cond = settlement.isEmpty()
                           ? QStringLiteral("TRIM(IFNULL(a.compromise, '')) IN ('', '0')")
                           : QStringLiteral("%1 = %2").arg(settlementSql(a), c.quote(settlement));
        cond += QStringLiteral(" AND a.%1 %2 0 AND a.%3 <=> %4 AND a.Debit = %5 AND a.Credit = %6 AND a.amount = %7")
                    .arg(QLatin1String(flagOf(ledger)), r.settled ? QStringLiteral("<>") : QStringLiteral("="),
                         QLatin1String(partyOf(ledger)), QString::number(r.party), r.debit.toString(),
                         r.credit.toString(), r.amount.toString());
        cond += currency.isEmpty() ? QStringLiteral(" AND TRIM(IFNULL(a.xcurr, '')) = ''")
                                   : QStringLiteral(" AND UPPER(TRIM(IFNULL(a.xcurr, ''))) = %1").arg(c.quote(currency));
        if (ledger == Ledger::Customer)
            cond += QStringLiteral(" AND a.rfstatus = %1 AND %2 = %3")
                        .arg(QString::number(r.approval), claimedRowSql(a), QString::number(r.claimed ? 1 : 0));
        // The commission a refund's move takes off counts in the row's
        // settlement beside its credit.
        if (ledger == Ledger::Customer && r.extra)
            cond += QStringLiteral(" AND IFNULL(a.extracomm, 0) = %1").arg(r.extra->toString());
        same << QStringLiteral("WHEN %1 THEN %2").arg(QString::number(r.sn), cond);
    }
    QStringList keys;
    for (qint64 k : distinct)
        keys << QString::number(k);
    keys.sort();
    const QString n = QString::number(distinct.size());
    const quint64 id = ++lastCheck;
    checksKept[id % kChecksKept] = ChangedRowsCheck{id, ledger, rows};
    // A comparison that meets a NULL counts as unchanged, as the naming
    // statement's does: a row is refused only where that one names it.
    // One row needs no CASE: the statement reads no other.
    const QString compared = distinct.size() == 1 && rows.size() == 1
                                 ? same.front().mid(same.front().indexOf(QLatin1String(" THEN ")) + 6)
                                 : QStringLiteral("CASE a.sn ") + same.join(QLatin1Char(' ')) + QStringLiteral(" END");
    return {QStringLiteral("SELECT COUNT(*), SUM(IFNULL(%1, 1)) INTO @vFound, @vSame FROM %2 a "
                           "WHERE a.sn IN (%3) FOR UPDATE")
                .arg(compared, QLatin1String(tableOf(ledger)), keys.join(QLatin1Char(','))),
            QStringLiteral("IF NOT (@vFound <=> %1 AND @vSame <=> %1) THEN SIGNAL SQLSTATE '%2' SET MESSAGE_TEXT = "
                           "'%3%4'; END IF")
                .arg(n, QLatin1String(kChangedRowState), kChangedMark, QString::number(id))};
}

} // namespace

QStringList unchangedRowsCheck(const core::Context& ctx, const QList<ChosenRow>& chosen)
{
    QList<ChosenRow> customers, vendors;
    for (const ChosenRow& r : chosen)
        (r.ledger == RowLedger::Customer ? customers : vendors) << r;
    return unchangedCheck(ctx, Ledger::Customer, customers) + unchangedCheck(ctx, Ledger::Vendor, vendors);
}

std::optional<vdb::DbError> namedChangedRow(vdb::Connection& company, const vdb::DbError& error)
{
    if (error.sqlState() != QLatin1String(kChangedRowState) || !error.message().startsWith(kChangedMark))
        return std::nullopt;
    bool ok = false;
    const quint64 id = error.message().mid(kChangedMark.size()).toULongLong(&ok);
    const ChangedRowsCheck& check = checksKept[id % kChecksKept];
    QString text;
    if (ok && check.id == id) {
        vdb::Query q(company);
        q.setExpandedSql(changedRowSelect(company, check.ledger, check.rows));
        q.open();
        if (!q.eof() && !q.field(0).isNull())
            text = q.field(0).asString();
    }
    // The check built on another thread, or so long before that its rows
    // are no longer kept: refused all the same, without the row's name.
    if (text.isEmpty())
        text = QStringLiteral("تغيرت حركة مختارة بعد اختيارها، لم يتم الحفظ");
    return vdb::DbError(error.code(), QLatin1String(core::kMarkedRowState), text);
}

std::optional<core::Outcome<>> unchangedRowsRefusal(const core::Context& ctx, const QList<ChosenRow>& chosen)
{
    try {
        try {
            runBlock(ctx, unchangedRowsCheck(ctx, chosen));
        } catch (const vdb::DbError& e) {
            if (std::optional<vdb::DbError> named = namedChangedRow(ctx.company(), e))
                throw *named;
            throw;
        }
    } catch (const vdb::DbError& e) {
        if (!core::isMarkedRowRefusal(e))
            throw;
        return core::Outcome<>::refuse(e.message(), QString(), core::Severity::Error);
    }
    return std::nullopt;
}

std::optional<QString> markedRowRefusal(const vdb::DbError& error)
{
    if (!core::isMarkedRowRefusal(error))
        return std::nullopt;
    return error.message();
}

bool carriesSettlement(bool flag, const QString& number, int code)
{
    const QString n = number.trimmed();
    return flag || (!n.isEmpty() && n != QLatin1String("0") && code != kCarriedDifferenceCode);
}

} // namespace ledger
