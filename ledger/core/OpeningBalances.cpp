#include "ledger/core/OpeningBalances.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/SaveRun.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/VoucherRows.h"

#include <QList>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <tuple>

namespace openbal {

namespace {

using money::Amount;
using money::Rate;
using ledger::EntryKey;
using ledger::Side;

const QString kOpenBalance = QStringLiteral("Open Balance");

bool isLocal(const core::Context& ctx, const QString& xcurr)
{
    return xcurr.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

// The party's own ledger account: the customer's or vendor's, or the
// account itself (on file when `facts`, the chart's facts read with the
// offset's, have it in the chart). Empty when the party is not on file.
struct PartyAccount {
    bool found = false;
    QString accno;
    qint64 number = 0;  // customer number or vendor code
    qint64 customerRow = 0;  // the customer's row (agencies.sn)
};

PartyAccount partyAccount(const core::Context& ctx, Party party, const QString& no,
                          const QHash<QString, ledger::AccountFacts>& facts)
{
    PartyAccount p;
    vdb::Query q(ctx.company());
    bool ok = false;
    switch (party) {
    case Party::Customer:
        p.number = no.trimmed().toLongLong(&ok);
        if (!ok)
            return p;
        q.setSql(QStringLiteral("SELECT GenAccNo, sn FROM agencies WHERE CAST(agencyid AS SIGNED) = :n"));
        q.bind(QStringLiteral("n"), p.number);
        break;
    case Party::Vendor: {
        p.number = no.trimmed().toLongLong(&ok);
        if (!ok)
            return p;
        const std::optional<lookups::Party> vendor = lookups::vendorNumbered(ctx.company(), p.number);
        p.found = vendor.has_value();
        p.accno = vendor ? vendor->account : QString();
        return p;
    }
    case Party::Other:
        p.accno = no.trimmed();
        p.found = !p.accno.isEmpty() && facts.value(p.accno).inChart;
        return p;
    }
    q.open();
    if (q.eof())
        return p;
    p.found = true;
    p.accno = q.field(0).asString().trimmed();
    p.customerRow = q.field(1).asInt64();
    return p;
}

// One opening per party and currency: the party's own row, which exists
// before any opening of it does, locked first of all (the customer's, the
// vendor's, the account's row of the chart), so that a second save of the
// same party waits here for the first and then finds what it wrote and
// rewrites it. A locking read of the opening's own rows holds nothing while
// there are none, and two first saves both wrote a new opening. False when
// the party's row went meanwhile.
bool lockParty(const core::Context& ctx, Party party, const PartyAccount& p)
{
    vdb::Query q(ctx.company());
    switch (party) {
    case Party::Customer:
        q.setSql(QStringLiteral("SELECT sn FROM agencies WHERE sn = :k FOR UPDATE"));
        q.bind(QStringLiteral("k"), p.customerRow);
        break;
    case Party::Vendor:
        q.setSql(QStringLiteral("SELECT sn FROM vendors WHERE code = :k FOR UPDATE"));
        q.bind(QStringLiteral("k"), p.number);
        break;
    case Party::Other:
        q.setSql(QStringLiteral("SELECT ano FROM acclist WHERE ano = :k FOR UPDATE"));
        q.bind(QStringLiteral("k"), p.accno);
        break;
    }
    q.open();
    return !q.eof();
}

// What an earlier opening balance of the party in this currency left: its
// ledger (or voucher) row, locked, and the operation serial that ties it to
// its entry.
struct Former {
    bool found = false;
    qint64 seqsn = 0;
    // The customer-ledger row's columns that a rewrite keeps.
    QString accno, docno, paxname, description;
    Amount grandtot;
    std::optional<int> opid, compId, officeId;
    qint64 agentId = 0;
    // An account's opening vouchers, by their keys (locked).
    QList<qint64> receipts, payments;
    // A customer's or vendor's opening rows, by their keys (locked).
    QList<qint64> rows;
};

// The keys of the rows `find` finds (a SELECT of sn), read without a lock,
// ascending. Read under the party's lock (lockParty), which every save of
// the party's opening holds to its end, it shows every opening saved
// before: at REPEATABLE READ too, where it is the save's first plain read.
// The rows are then locked by their keys, and read as they stand: a locking
// read along the party's index held, at REPEATABLE READ, the gap past the
// party's last row, where the ledger rows of every other document of the
// party (and the first of the next party's) go, while the opening went on
// to the month's entry number that such a document held (a deadlock).
QList<qint64> plainKeys(vdb::Query& find)
{
    find.open();
    QList<qint64> keys;
    for (; !find.eof(); find.next())
        keys << find.field(0).asInt64();
    find.close();
    std::sort(keys.begin(), keys.end());
    return keys;
}

Former formerCustomerRow(const core::Context& ctx, qint64 agentId, const QString& xcurr)
{
    Former f;
    const QString where = QStringLiteral(" agentid = :id AND srvcode = :c AND xcurr = :x");
    vdb::Query find(ctx.company());
    find.setSql(QStringLiteral("SELECT sn FROM agentmove WHERE") + where);
    find.bind(QStringLiteral("id"), agentId).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), xcurr);
    const QList<qint64> keys = plainKeys(find);
    if (keys.isEmpty())
        return f;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT GenAccno, Docno, paxname, grandtot, OpID, GenCompID, GenOfficeID, seqsn, sn "
                            "FROM agentmove WHERE sn IN (%1) AND")
                 .arg(ledger::keyList(keys)) +
             where + QStringLiteral(" ORDER BY sn FOR UPDATE"));
    q.bind(QStringLiteral("id"), agentId).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), xcurr);
    q.open();
    if (q.eof())
        return f;
    f.found = true;
    f.accno = q.field(0).asString();
    f.docno = q.field(1).asString();
    f.paxname = q.field(2).asString();
    f.grandtot = Amount::of(q.field(3), ctx.places);
    auto number = [&](int k) { return q.field(k).isNull() ? std::nullopt : std::optional<int>(q.field(k).asInteger()); };
    f.opid = number(4);
    f.compId = number(5);
    f.officeId = number(6);
    f.seqsn = q.field(7).asInt64();
    for (; !q.eof(); q.next())
        f.rows << q.field(8).asInt64();
    return f;
}

Former formerVendorRow(const core::Context& ctx, qint64 vendorAcc, const QString& xcurr)
{
    Former f;
    const QString where = QStringLiteral(" vendorid = :id AND srvstype = :c AND xcurr = :x");
    vdb::Query find(ctx.company());
    find.setSql(QStringLiteral("SELECT sn FROM vendorstatment WHERE") + where);
    find.bind(QStringLiteral("id"), vendorAcc).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), xcurr);
    const QList<qint64> keys = plainKeys(find);
    if (keys.isEmpty())
        return f;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT Agentid, Docno, Description, officeid, seqsn, sn FROM vendorstatment "
                            "WHERE sn IN (%1) AND")
                 .arg(ledger::keyList(keys)) +
             where + QStringLiteral(" ORDER BY sn FOR UPDATE"));
    q.bind(QStringLiteral("id"), vendorAcc).bind(QStringLiteral("c"), kOpeningCode).bind(QStringLiteral("x"), xcurr);
    q.open();
    if (q.eof())
        return f;
    f.found = true;
    f.agentId = q.field(0).asInt64();
    f.docno = q.field(1).asString();
    f.description = q.field(2).asString();
    if (!q.field(3).isNull())
        f.officeId = q.field(3).asInteger();
    f.seqsn = q.field(4).asInt64();
    for (; !q.eof(); q.next())
        f.rows << q.field(5).asInt64();
    return f;
}

Former formerVoucher(const core::Context& ctx, const QString& accno, const QString& xcurr)
{
    // Found by a read that locks nothing and locked by their keys: a
    // locking read by the number reads every box's opening and waits for
    // another workstation's, and one by the box's key may read the whole
    // table when the box holds most of it. At REPEATABLE READ too the read
    // shows every opening of the account: it is the save's first plain read,
    // made once the account's row is locked (lockParty), which every save of
    // the account's opening holds to its end; found again by a locking read
    // along the number, as ledger::lockFoundKeys finds its rows there, the
    // rows held the index past 99999 of every box against the vouchers
    // saved into it, while the opening waited for its box's counter that
    // such a voucher held (a deadlock). Locked, they are read again by their
    // keys as they stand.
    Former f;
    vdb::Connection& c = ctx.company();
    const QString where = QStringLiteral(" >= %1 AND srvcode = %2 AND fracc = %3 AND xcurr = %4")
                              .arg(kVoucherNo)
                              .arg(kOpeningCode)
                              .arg(c.quote(accno), c.quote(xcurr));
    for (const auto& [table, number, sns] :
         {std::tuple{QStringLiteral("receipt"), QStringLiteral("receiptno"), &f.receipts},
          std::tuple{QStringLiteral("paidout"), QStringLiteral("returnno"), &f.payments}}) {
        vdb::Query find(c);
        find.setSql(QStringLiteral("SELECT sn FROM %1 WHERE %2").arg(table, number) + where);
        find.open();
        QList<qint64> found;
        for (; !find.eof(); find.next())
            found << find.field(0).asInt64();
        if (found.isEmpty())
            continue;
        std::sort(found.begin(), found.end());
        vdb::Query q(c);
        q.setSql(QStringLiteral("SELECT sn, seqsn FROM %1 WHERE sn IN (%2) AND %3")
                     .arg(table, ledger::keyList(found), number) +
                 where + QStringLiteral(" ORDER BY sn FOR UPDATE"));
        q.open();
        for (; !q.eof(); q.next()) {
            *sns << q.field(0).asInt64();
            f.seqsn = std::max(f.seqsn, q.field(1).asInt64());
        }
    }
    f.found = !f.receipts.isEmpty() || !f.payments.isEmpty();
    return f;
}

// Whether another customer keeps an opening balance in this currency on the
// same ledger account: then an entry without an operation serial (written
// before openings carried one) cannot be told to be this customer's.
bool accountShared(const core::Context& ctx, const QString& accno, qint64 agentId, const QString& xcurr)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM agentmove WHERE GenAccno = :a AND srvcode = :c AND xcurr = :x "
                            "AND agentid <> :id LIMIT 1"));
    q.bind(QStringLiteral("a"), accno).bind(QStringLiteral("c"), kOpeningCode);
    q.bind(QStringLiteral("x"), xcurr).bind(QStringLiteral("id"), agentId);
    q.open();
    return !q.eof();
}

// The opened account's line of the earlier entry, locked: found by the
// opening's operation serial, or, for an opening written before openings
// carried one, by account, code and currency (when `byAccount`).
struct FormerLine {
    qint64 sn = 0;
    EntryKey key;
    QVariant costcenter;
    QString moredesc;
    bool withoutSerial = false;
};

std::optional<FormerLine> formerLine(const core::Context& ctx, const QString& accno, const QString& xcurr,
                                     qint64 seqsn, bool byAccount)
{
    // Found by a plain read under the party's lock and locked by its key
    // (plainKeys): along the serial's or the account's index a locking read
    // held, at REPEATABLE READ, the gap where other documents' lines go.
    QString where;
    if (seqsn > 0)
        where = QStringLiteral(" seqsn = :s AND srvcode = :c AND AccNo = :a AND docno = :a");
    else if (byAccount)
        where = QStringLiteral(" AccNo = :a AND srvcode = :c AND xcurr = :x AND docno = :a "
                               "AND (seqsn IS NULL OR seqsn = 0)");
    else
        return std::nullopt;
    const auto bind = [&](vdb::Query& q) {
        if (seqsn > 0)
            q.bind(QStringLiteral("s"), seqsn);
        else
            q.bind(QStringLiteral("x"), xcurr);
        q.bind(QStringLiteral("a"), accno).bind(QStringLiteral("c"), kOpeningCode);
    };
    vdb::Query find(ctx.company());
    find.setSql(QStringLiteral("SELECT sn FROM details WHERE") + where + QStringLiteral(" ORDER BY sn LIMIT 1"));
    bind(find);
    const QList<qint64> first = plainKeys(find);
    if (first.isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, costcenter, moredesc FROM details WHERE sn = %1 AND")
                 .arg(first.first()) +
             where + QStringLiteral(" FOR UPDATE"));
    bind(q);
    q.open();
    if (q.eof())
        return std::nullopt;
    FormerLine l;
    l.sn = q.field(0).asInt64();
    l.key = {q.field(1).asInt64(), q.field(2).asString(), q.field(3).asString()};
    l.costcenter = q.field(4).asVariant();
    l.moredesc = q.field(5).asString();
    l.withoutSerial = seqsn <= 0;
    return l;
}

core::Outcome<Saved> refused(Refusal why, Party party)
{
    QString box;
    switch (why) {
    case Refusal::NoAmount: box = QStringLiteral("E2"); break;
    case Refusal::NoCurrency: box = QStringLiteral("ComboBox1"); break;
    case Refusal::NoRate: box = QStringLiteral("edtRate"); break;
    case Refusal::NoOffset:
    case Refusal::OffsetIsAccount: box = QStringLiteral("edtOffset"); break;
    default: box = QStringLiteral("EE1"); break;
    }
    return core::Outcome<Saved>::refuse(why, message(why, party), box, core::Severity::Error);
}

// The opening's journal lines: the opened account on the balance's side,
// the offset account on the other.
ledger::Posting entryPosting(const core::Context& ctx, const Input& in, const QString& accno, const Rate& rate,
                             const Amount& amount, const Amount& local, qint64 seqsn,
                             const std::optional<FormerLine>& former)
{
    ledger::Posting posting(ctx, ledger::DocumentKey{accno, seqsn, kOpeningCode, in.date});

    const Side other = in.side == Side::Debit ? Side::Credit : Side::Debit;
    ledger::JournalLine line = ledger::JournalLine::posted(in.side, local, amount);
    line.accno = accno;
    line.description = in.description;
    line.moredesc = former ? former->moredesc : kOpenBalance;
    line.costcenter = former ? former->costcenter : QVariant(ctx.officeId);
    line.xcurr = in.xcurr;
    line.xrate = rate;
    if (former)
        line.sn = former->sn;  // the opened account's line keeps its row on either side
    posting.add(line);

    ledger::JournalLine offset = ledger::JournalLine::posted(other, local, amount);
    offset.accno = in.offsetAccno.trimmed();
    offset.description = in.description;
    offset.moredesc = kOpenBalance;
    offset.costcenter = line.costcenter;
    offset.xcurr = in.xcurr;
    offset.xrate = rate;
    posting.add(offset);
    return posting;
}

// Writes the opening's journal lines (and the ledger rows the posting
// carries), the last writes of the save. A new opening's entry number is
// drawn by the statement that writes it, which also commits the save when it
// may. An earlier opening of the same party and currency is rewritten in
// place (its lines keep their rows), keeping its number while the entry
// stays in its month; one moved to another month takes the next number of
// that month, drawn by the statement that moves it.
// `last`: what the statement that ends the save draws and writes besides
// (the operation serial of an opening that has none yet, the voucher row of
// another account's opening with its number), and its statements `after`,
// run last in it (the default offset's row among them); a rewrite that
// draws nothing runs them last on their own.
// An earlier entry rewritten while it has no serial carries a placeholder
// in its lines (the posting's key); that statement puts the serial it draws
// in its place, so that the serial's counter row is held for it only.
core::Outcome<ledger::Written> writeEntry(const core::Context& ctx, ledger::Posting& posting, const QDate& date,
                                          const std::optional<FormerLine>& former, ledger::DrawingStatement last)
{
    const QString mon = ledger::monthOf(date), yr = ledger::yearOf(date);
    vdb::Connection& company = ctx.company();
    const bool commit = company.mayCommitInStatement() && company.savesNotes();
    if (!former)
        return posting.writeDrawingEntry(mon, yr, last, commit);
    if (former->withoutSerial) {
        // An entry written before openings carried a serial takes this one.
        ledger::giveSerialToOlderLines(ctx, posting.key(), former->key);
    }
    // A number moved to another month would meet that month's own entries.
    const bool keep = former->key.mon == mon && former->key.yr == yr;
    auto written = posting.rewrite(former->key, keep ? EntryKey{former->key.entityNo, mon, yr} : former->key,
                                   ledger::Dropped::Remove);
    if (!written.saved())
        return written;
    if (!last.draws.isEmpty()) {
        // The statement draws the serial, or the number of a voucher only
        // (an opening of another account that has its serial).
        const bool serial = std::any_of(last.draws.cbegin(), last.draws.cend(), [](const auto& d) {
            return d.variable == ledger::kDrawnSerial;
        });
        QStringList sets;
        if (serial)
            sets << QStringLiteral("seqsn = ") + ledger::kDrawnSerial;
        if (!keep)
            sets << QStringLiteral("EntityNo = ") + ledger::kDrawnEntry << QStringLiteral("Mon = :tm, Yr = :ty");
        if (!sets.isEmpty()) {
            vdb::Query lines(company);
            lines.setSql(QStringLiteral("UPDATE details SET ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE EntityNo = :n AND Mon = :m AND Yr = :y AND srvcode = :c AND seqsn = :s"));
            if (!keep)
                lines.bind(QStringLiteral("tm"), mon).bind(QStringLiteral("ty"), yr);
            lines.bind(QStringLiteral("n"), former->key.entityNo).bind(QStringLiteral("m"), former->key.mon);
            lines.bind(QStringLiteral("y"), former->key.yr).bind(QStringLiteral("c"), kOpeningCode);
            lines.bind(QStringLiteral("s"), posting.key().seqsn);
            last.after.prepend(lines.expandedSql());
        }
        last.entry = !keep;
        const ledger::DrawnRows drawn = ledger::writeDocumentRowsDrawing(ctx, mon, yr, {}, {}, {}, last, commit);
        if (!keep)
            written.numbers.entry = {drawn.entityNo, mon, yr};
        return written;
    }
    if (keep) {
        for (const QString& sql : last.after)
            company.execute(sql);
        return written;
    }
    const ledger::RowSelection none = ledger::RowSelection::ofRows({});
    written.numbers.entry =
        ledger::moveEntryDrawing(ctx, posting.key(), former->key, mon, yr, none, none, {}, commit, false, last.after);
    return written;
}

// The side's amount in the currency columns: the value on its own side.
template <class Row>
void currencySides(Row& r, Side side, const Amount& amount, const core::Context& ctx)
{
    const Amount none = Amount::fromInt(0, amount.places());
    r.xdebit = side == Side::Debit ? amount : none;
    r.xcredit = side == Side::Credit ? amount : none;
    r.debit = side == Side::Debit ? r.debit : ctx.zero();
    r.credit = side == Side::Credit ? r.credit : ctx.zero();
}

ledger::CustomerRow customerRow(const core::Context& ctx, const Input& in, qint64 agentId, const QString& accno,
                                const Rate& rate, const Amount& amount, const Amount& local, qint64 seqsn,
                                const Former& former)
{
    ledger::CustomerRow r;
    r.agentId = agentId;
    r.accno = accno;
    r.docno = accno;
    r.remarks = QStringLiteral("0");
    r.paxname = in.description;
    r.grandtot = amount;
    if (former.found) {
        r.accno = former.accno;
        r.docno = former.docno;
        r.paxname = former.paxname;
        r.grandtot = former.grandtot;
        r.opid = former.opid;
        r.compId = former.compId;
        r.officeId = former.officeId;
    }
    r.xdate = in.date;
    r.debit = local;
    r.credit = local;
    currencySides(r, in.side, amount, ctx);
    r.srvcode = kOpeningCode;
    r.xcurr = in.xcurr;
    r.xrate = rate;
    // What the customer owes in the currency: a credit lowers it, in the
    // local currency as in a foreign one.
    r.signedAmount = in.side == Side::Credit ? -amount : amount;
    r.amount = amount;
    r.routex = kOpenBalance;
    r.airlineid = QString();
    r.seqsn = seqsn;
    return r;
}

ledger::VendorRow vendorRow(const core::Context& ctx, const Input& in, qint64 code, qint64 vendorAcc, const Rate& rate,
                            const Amount& amount, const Amount& local, qint64 seqsn, const Former& former)
{
    ledger::VendorRow r;
    r.vendorId = vendorAcc;
    r.agentId = vendorAcc;
    r.docno = QString::number(code);
    r.description = in.description;
    r.status = QStringLiteral("NW");
    if (former.found) {
        r.agentId = former.agentId;
        r.docno = former.docno;
        r.description = former.description;
        r.officeId = former.officeId;
    }
    r.srvstype = kOpeningCode;
    r.xdate = in.date;
    r.debit = local;
    r.credit = local;
    currencySides(r, in.side, amount, ctx);
    r.xcurr = in.xcurr;
    r.xrate = rate;
    // Positive on both sides, as a service gives a vendor's credit.
    r.amount = amount;
    r.seqsn = seqsn;
    return r;
}

// The variable of the statement that commits an opening of another account:
// its voucher's number (drawOpeningNumber).
const QString kDrawnVoucherNo = QStringLiteral("vOpenNo");

// The voucher's number drawn by the statement that writes it, in the box
// the voucher stands in (the branch, the currency, the account): 99999, or
// past the box's own vouchers when they already reach it. It holds the
// box's counter row as a voucher of the box does, so a receipt or payment
// drawn at the same moment is seen or steps past it: no number twice.
ledger::DrawingStatement::Draw drawOpeningNumber(const core::Context& ctx, const Input& in, const QString& accno)
{
    vdb::Connection& c = ctx.company();
    return {kDrawnVoucherNo, QStringLiteral("BIGINT"),
            QStringLiteral("CALL spDrawOpeningNo(%1, %2, %3, %4, %5)")
                .arg(c.quote(in.side == Side::Debit ? QStringLiteral("Receipt") : QStringLiteral("Paidout")))
                .arg(ctx.officeId)
                .arg(c.quote(in.xcurr.trimmed()), c.quote(accno.trimmed()), kDrawnVoucherNo)};
}

// The opening's voucher row, of the balance's kind: a new one, numbered by
// the statement that writes it (drawOpeningNumber), or, when an earlier
// opening of the account left one of that kind, that row written over by
// its key.
struct OpeningVoucher {
    vdb::Insert row;
    QString rewrite;  // the update of the earlier row; empty: `row` is inserted
};

// One voucher row of the balance's kind carrying the entry's operation
// serial (a number, or that statement's variable); the earlier ones of
// either kind for the account and currency (`former`: formerVoucher found
// and locked them; an opening's number is never below 99999) go now, by
// their keys, so the vouchers say what the journal says and their numbers
// are free again, all but one of the balance's kind, which the opening
// writes over where it stands, keeping its box and number (branch and
// number are the box's unique key: written again, a removed row stays in
// that index, marked, until it is purged, and the new one's look for a
// duplicate beside it waited for a neighbouring box's opening doing the
// same, in a circle; a row kept in place leaves the index as it was).
OpeningVoucher voucherRow(const core::Context& ctx, const Input& in, const QString& accno, const Rate& rate,
                          const Amount& amount, const QVariant& seqsn, const Former& former)
{
    const bool receipt = in.side == Side::Debit;
    const QList<qint64>& ofKind = receipt ? former.receipts : former.payments;
    const qint64 kept = ofKind.isEmpty() ? 0 : ofKind.first();
    for (const auto& [table, sns] : {std::pair{QStringLiteral("receipt"), former.receipts},
                                     std::pair{QStringLiteral("paidout"), former.payments}}) {
        QList<qint64> gone = sns;
        gone.removeAll(kept);
        if (gone.isEmpty())
            continue;
        ctx.company().execute(QStringLiteral("DELETE FROM %1 WHERE sn IN (%2)").arg(table, ledger::keyList(gone)));
    }
    auto answer = [&](vdb::Insert row, const QString& number) {
        OpeningVoucher v{std::move(row), QString()};
        if (kept != 0)
            v.rewrite = v.row.expandedUpdate(ctx.company(), QStringLiteral("sn = %1").arg(kept),
                                             {number, QStringLiteral("officeid")});
        return v;
    };

    const QString name = receipt ? QStringLiteral("رصيد مرحل") : QStringLiteral("رصيد افتتاحي");
    if (receipt) {
        core::ReceiptRow r;
        r.srvcode = kOpeningCode;
        r.servcode = QString::number(kOpeningCode);
        r.xdate = r.duedate = in.date;
        r.docno = QStringLiteral("Client");
        r.name = r.description = name;
        r.xmoney = r.amount = amount;
        r.clientbankaccno = QStringLiteral("0");
        r.fracc = r.toacc = r.glaccno = accno;
        r.entry = 0;
        r.xcurr = r.toxcurr = in.xcurr;
        r.xrate = rate;
        return answer(core::receiptInsert(ctx, r)
                          .replace(QStringLiteral("receiptno"), QVariant::fromValue(vdb::Variable{kDrawnVoucherNo}))
                          .replace(QStringLiteral("seqsn"), seqsn),
                      QStringLiteral("receiptno"));
    } else {
        core::PaidoutRow r;
        r.srvcode = kOpeningCode;
        r.xdate = in.date;
        r.docno = QStringLiteral("0");
        r.name = r.description = name;
        r.xmoney = r.amount = amount;
        r.fracc = r.toacc = r.glaccno = accno;
        r.cvstatus = 2;
        r.status = QStringLiteral("GLP");
        r.entry = 0;
        r.xcurr = r.toxcurr = in.xcurr;
        r.xrate = rate;
        return answer(core::paidoutInsert(ctx, r)
                          .replace(QStringLiteral("returnno"), QVariant::fromValue(vdb::Variable{kDrawnVoucherNo}))
                          .replace(QStringLiteral("seqsn"), seqsn),
                      QStringLiteral("returnno"));
    }
}

// The offset account chosen, kept as the next opening's default: one row
// every opening writes, the last write of its save (see save()).
QString offsetStatement(const core::Context& ctx, const QString& accno)
{
    return QStringLiteral("INSERT INTO openbalset (id, offsetacc) VALUES (1, %1) "
                          "ON DUPLICATE KEY UPDATE offsetacc = VALUES(offsetacc)")
        .arg(ctx.company().quote(accno));
}

} // namespace

QString message(Refusal refusal, Party party)
{
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::NoParty:
        return party == Party::Vendor ? QStringLiteral("يجب تحديد المزود بشكل صحيح")
                                      : QStringLiteral("يجب تحديد الجهة بشكل صحيح");
    case Refusal::NoAccount:
        return party == Party::Vendor ? QStringLiteral("لا يوجد حساب عام صحيح لهذا المزود")
                                      : QStringLiteral("لا يوجد حساب عام لهذه الجهة");
    case Refusal::NoAmount: return QStringLiteral("يجب تحديد القيمة بشكل صحيح");
    case Refusal::NoCurrency: return QStringLiteral("يجب تحديد العملة بشكل صحيح");
    case Refusal::NoRate: return QStringLiteral("يجب تحديد سعر الصرف بشكل صحيح");
    case Refusal::NoOffset: return QStringLiteral("يجب تحديد حساب الارصدة الافتتاحية المقابل بشكل صحيح");
    case Refusal::OffsetIsAccount: return QStringLiteral("الحساب المقابل لا يكون الحساب نفسه");
    case Refusal::PartyAccount:
        return QStringLiteral("هذا الحساب لعميل او مزود، ويضبط رصيده الافتتاحي من شاشة العملاء او المزودين");
    case Refusal::Settled:
        return QStringLiteral("الرصيد الافتتاحي داخل في تسوية، لا يمكن تغيير مبلغه قبل الغاء التسوية");
    case Refusal::NoCasaRight: return QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    }
    return QString();
}

Rate rateOf(const core::Context& ctx, const QString& xcurr)
{
    if (isLocal(ctx, xcurr))
        return Rate::one();
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT xrate FROM exchangecurr WHERE fcurr = :f AND tcurr = :t"));
    q.bind(QStringLiteral("f"), xcurr.trimmed()).bind(QStringLiteral("t"), ctx.localCurrency.trimmed());
    q.open();
    return q.eof() ? Rate() : Rate::of(q.field(0));
}

QString offsetAccount(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT offsetacc FROM openbalset WHERE id = 1"));
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

namespace {

// The audit row's operation: the caption of the party's window.
QString auditOperation(Party party)
{
    switch (party) {
    case Party::Customer: return QStringLiteral("ارصدة افتتاحية عملاء");
    case Party::Vendor: return QStringLiteral("ارصدة افتتاحية مزودين");
    case Party::Other: break;
    }
    return QStringLiteral("ارصدة افتتاحية حسابات اخرى");
}

// Whether the operator may take away the earlier opening vouchers of a box
// (those of the other kind than the new opening's go; the one of its kind is
// written over and asks the new opening's right).
bool mayTakeAway(const core::Context& ctx, const QString& accno, const Former& former)
{
    if (!core::IsCasaAccount(ctx, accno))
        return true;
    const QString user = core::casaRightsUser(ctx);
    return (former.receipts.isEmpty() || core::HasCasaRight(ctx, user, accno.trimmed(), QStringLiteral("R"))) &&
           (former.payments.isEmpty() || core::HasCasaRight(ctx, user, accno.trimmed(), QStringLiteral("P")));
}

} // namespace

core::Outcome<Saved> save(const core::Context& ctx, const Input& in)
{
    using O = core::Outcome<Saved>;
    auto refuse = [&](Refusal why) { return refused(why, in.party); };
    if (in.partyNo.trimmed().isEmpty())
        return refuse(Refusal::NoParty);
    // The amount at its own currency's places; only its local value takes
    // the company's.
    const std::optional<Amount> amount =
        in.amountText.trimmed().startsWith(QLatin1Char('-'))
            ? std::nullopt
            : Amount::parse(in.amountText.trimmed(), ledger::currencyPlaces(ctx, in.xcurr));
    if (!amount)
        return refuse(Refusal::NoAmount);
    if (in.xcurr.trimmed().isEmpty())
        return refuse(Refusal::NoCurrency);
    const Rate rate = isLocal(ctx, in.xcurr) ? Rate::one() : in.rate;
    if (!rate.isPositive())
        return refuse(Refusal::NoRate);
    if (!in.date.isValid())
        throw std::invalid_argument("an opening balance needs a date");
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, in.date, QStringLiteral("DTP1")))
        return O::refusedAs(*far);

    const QString offset = in.offsetAccno.trimmed();
    // Both accounts' facts in one read (another account is its own party:
    // read at once). The sub-ledgers follow the journal: a customer's or
    // vendor's account is opened only with its ledger row, from its own
    // window.
    QHash<QString, ledger::AccountFacts> facts;
    if (in.party == Party::Other)
        facts = ledger::accountFacts(ctx, {in.partyNo, offset});
    const PartyAccount party = partyAccount(ctx, in.party, in.partyNo, facts);
    if (!party.found)
        return refuse(Refusal::NoParty);
    bool numeric = false;
    const qint64 vendorAcc = party.accno.toLongLong(&numeric);
    if (party.accno.isEmpty() || (in.party == Party::Vendor && !numeric))
        return refuse(Refusal::NoAccount);
    if (in.party != Party::Other)
        facts = ledger::accountFacts(ctx, {party.accno, offset});
    auto ledgerAccount = [&](const QString& accno) {
        const ledger::AccountFacts f = facts.value(accno);
        return f.customer.has_value() || f.vendor;
    };
    if (in.party == Party::Other && ledgerAccount(party.accno))
        return refuse(Refusal::PartyAccount);
    // A box's opening is a voucher of the box.
    if (in.party == Party::Other && core::IsCasaAccount(ctx, party.accno) && !core::MaySeeCasa(ctx, party.accno))
        return refuse(Refusal::NoCasaRight);
    if (offset.isEmpty() || !facts.value(offset).inChart || ledgerAccount(offset))
        return refuse(Refusal::NoOffset);
    if (offset == party.accno)
        return refuse(Refusal::OffsetIsAccount);

    Saved r;
    r.accno = party.accno;
    r.amount = *amount;
    r.local = amount->times(rate, ctx.places);
    Input input = in;
    input.xcurr = in.xcurr.trimmed();
    input.offsetAccno = offset;
    return core::saveInTransaction<O>(ctx.company(), [&]() -> O {
        if (!lockParty(ctx, input.party, party))
            core::rollBackWith(refuse(Refusal::NoParty));
        // The earlier opening of this party and currency, by its own row.
        Former former;
        switch (input.party) {
        case Party::Customer: former = formerCustomerRow(ctx, party.number, input.xcurr); break;
        case Party::Vendor: former = formerVendorRow(ctx, vendorAcc, input.xcurr); break;
        case Party::Other: former = formerVoucher(ctx, party.accno, input.xcurr); break;
        }
        // An opening written before openings carried a serial is found by its
        // account, unless another customer shares the account.
        const bool byAccount = input.party != Party::Customer ||
                               (former.found && !accountShared(ctx, party.accno, party.number, input.xcurr));
        const std::optional<FormerLine> line = formerLine(ctx, party.accno, input.xcurr, former.seqsn, byAccount);
        // An opening without a serial (a new one, or one written before
        // openings carried a serial) takes it from the statement that ends
        // the save and commits, which puts it on the rows written before
        // it: until then an earlier entry's lines, and the rows rewritten
        // with them, carry a placeholder that no serial is (the key of the
        // entry's line, negative), or 0 without an earlier entry.
        const bool fresh = former.seqsn <= 0 && !former.found && !line;
        r.rewritten = !fresh;
        const bool drawn = former.seqsn <= 0;
        const qint64 seqsn = former.seqsn > 0 ? former.seqsn : line ? -line->sn : 0;
        ledger::DrawingStatement last;
        const QVariant serial = drawn ? QVariant::fromValue(vdb::Variable{ledger::kDrawnSerial}) : QVariant(seqsn);
        if (drawn) {
            last.draws << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                         core::serialStatement(ledger::kDrawnSerial)};
            for (const char* table : {"details", "agentmove", "vendorstatment"})
                last.columns << ledger::DrawingStatement::Column{QString::fromLatin1(table), QStringLiteral("seqsn"),
                                                                 ledger::kDrawnSerial};
        }
        if (drawn && !fresh) {
            vdb::Connection& c = ctx.company();
            if (input.party == Party::Customer)
                last.after << QStringLiteral("UPDATE agentmove SET seqsn = %1 WHERE agentid = %2 AND srvcode = %3 "
                                             "AND xcurr = %4")
                                  .arg(ledger::kDrawnSerial)
                                  .arg(party.number)
                                  .arg(kOpeningCode)
                                  .arg(c.quote(input.xcurr));
            else if (input.party == Party::Vendor)
                last.after << QStringLiteral("UPDATE vendorstatment SET seqsn = %1 WHERE vendorid = %2 AND srvstype = %3 "
                                             "AND xcurr = %4")
                                  .arg(ledger::kDrawnSerial)
                                  .arg(vendorAcc)
                                  .arg(kOpeningCode)
                                  .arg(c.quote(input.xcurr));
        }
        ledger::Posting posting = entryPosting(ctx, input, party.accno, rate, r.amount, r.local, seqsn, line);
        // Both accounts' facts were read above: the check reads them again
        // no more.
        posting.know(facts);
        if (auto refusal = posting.check())
            core::rollBackWith(O::refusedAs(*refusal));
        // A box's opening is a receipt into the box or a payment out of it,
        // and asks the right a voucher of the box asks; so does the offset
        // account when it is a box, and the earlier opening of the other
        // kind that this one takes away.
        if (!ledger::mayMoveBoxLines(ctx, posting.lines()) || !mayTakeAway(ctx, party.accno, former))
            core::rollBackWith(refuse(Refusal::NoCasaRight));
        // The party's ledger row: an earlier one is rewritten in place,
        // keeping its key and its settlement marks (a settled one keeps its
        // amount: another is refused); a new one goes with the journal lines.
        const ledger::RowSelection none = ledger::RowSelection::ofRows({});
        ledger::RowRewrite what;
        what.serial = former.seqsn <= 0;  // a row written before openings carried a serial takes this one
        std::optional<core::Outcome<>> refusal;
        switch (input.party) {
        case Party::Customer: {
            const ledger::CustomerRow row =
                customerRow(ctx, input, party.number, party.accno, rate, r.amount, r.local, seqsn, former);
            if (former.found)
                refusal = ledger::rewriteLedgerRows(ctx, ledger::RowSelection::ofRows(former.rows), {row}, none, {},
                                                    what);
            else
                posting.add(row);
            break;
        }
        case Party::Vendor: {
            const ledger::VendorRow row =
                vendorRow(ctx, input, party.number, vendorAcc, rate, r.amount, r.local, seqsn, former);
            if (former.found)
                refusal = ledger::rewriteLedgerRows(ctx, none, {}, ledger::RowSelection::ofRows(former.rows), {row},
                                                    what);
            else
                posting.add(row);
            break;
        }
        case Party::Other: {
            // Numbered in the statement that commits, like every voucher;
            // one written over keeps its number and is written there too.
            OpeningVoucher v = voucherRow(ctx, input, party.accno, rate, r.amount, serial, former);
            if (v.rewrite.isEmpty()) {
                last.draws << drawOpeningNumber(ctx, input, party.accno);
                last.more << std::move(v.row);
            } else {
                last.after << v.rewrite;
            }
            break;
        }
        }
        if (refusal) {
            O settled = O::refusedAs(*refusal);
            settled.reason = int(Refusal::Settled);
            core::rollBackWith(settled);
        }
        // The offset account becomes the next opening's default with the
        // opening, in its transaction, written last of all: the one row
        // every opening writes is taken after every other row and counter
        // it takes, so no opening holding it waits for anything but its
        // commit (taken by a rewrite before its box's counter and by a
        // first opening after it, two openings met there in a circle). An
        // answer lost after the commit is told as the save's own.
        last.after << offsetStatement(ctx, offset);
        // The audit row of the opening, under the window's own name: the
        // opened account, the side and the amount in its currency. It goes
        // with the statement that draws the opening's numbers; an opening
        // entered again that draws none writes it at once, under its serial.
        core::faultPoint("traceop");
        vdb::Insert trace =
            core::traceRow(ctx, auditOperation(input.party), party.accno,
                           input.side == ledger::Side::Debit ? QStringLiteral("مدين") : QStringLiteral("دائن"),
                           input.amountText.trimmed() + QLatin1Char(' ') + input.xcurr, serial);
        if (last.draws.isEmpty() && line)
            trace.exec(ctx.company());
        else
            last.more << std::move(trace);
        const auto written = writeEntry(ctx, posting, input.date, line, last);
        if (!written.saved())
            core::rollBackWith(O::refusedAs(written));
        r.key = written.numbers.entry;
        return O::done(r);
    });
}

} // namespace openbal
