#include "ledger/core/JournalEntry.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"

#include <QList>
#include <QVariant>

#include <stdexcept>

namespace journal {

namespace {

constexpr int kManualEntryCode = 19;  // srvcode of a manual entry's ledger rows
const QString kStatusGL = QStringLiteral("GL");

using money::Amount;
using money::Rate;

// Table names are written into the SQL text.
const QString& safe(const QString& table)
{
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("unsafe scratch table name: \"" + table.toStdString() + '"');
    return table;
}

void bindKey(vdb::Query& q, const EntryKey& key)
{
    q.bind(QStringLiteral("n"), key.entityNo);
    q.bind(QStringLiteral("m"), key.mon);
    q.bind(QStringLiteral("y"), key.yr);
}

// Amounts are read with every decimal their columns keep: a line is written
// back as it was, and the balance is decided on the exact sums.
Amount amountOf(const vdb::Field& f) { return Amount::of(f, money::kMaxPlaces); }

Totals readTotals(const core::Context& ctx, const QString& table)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(madeen), 0), COALESCE(SUM(daeen), 0) FROM ") + safe(table));
    q.open();
    Totals t;
    t.lines = q.field(0).asInteger();
    t.debit = amountOf(q.field(1));
    t.credit = amountOf(q.field(2));
    return t;
}

Refusal check(const Totals& t, bool modification)
{
    if (!t.balanced())
        return Refusal::Unbalanced;
    if (t.lines == 0)
        return Refusal::Empty;
    if (modification && t.debit.isZero())
        return Refusal::NoDebit;
    return Refusal::None;
}

Outcome refuse(Refusal why, bool modification, const QString& document = {})
{
    QString message;
    switch (why) {
    case Refusal::None: break;
    case Refusal::Unbalanced: message = QStringLiteral("الجانب الدائن لا يساوي الجانب المدين"); break;
    case Refusal::Empty: message = QStringLiteral("لم يتم تسجيل اي بيانات "); break;
    case Refusal::NoDebit:
        message = modification ? QStringLiteral("يجب تحديد القيد") : QStringLiteral("لم يتم تسجيل اي بيانات ");
        break;
    case Refusal::OtherDocument: message = otherDocumentMessage(document); break;
    case Refusal::NoCasaRight: message = noCasaRightMessage(); break;
    case Refusal::NoAccount:
    case Refusal::UnknownAccount:
    case Refusal::CurrencyMismatch:
    case Refusal::NoRate:
    case Refusal::Settled: break;  // the posting layer's own text
    }
    Outcome r = Outcome::refuse(why, message, QString(), core::Severity::Error);
    r.numbers.document = document;
    return r;
}

// The posting layer's refusal as the entry's.
Outcome refusedPosting(const core::Outcome<>& p)
{
    Outcome r = Outcome::refusedAs(p);
    switch (p.reasonAs<ledger::PostingRefusal>()) {
    case ledger::PostingRefusal::Unbalanced: r.reason = int(Refusal::Unbalanced); break;
    case ledger::PostingRefusal::NoAccount: r.reason = int(Refusal::NoAccount); break;
    case ledger::PostingRefusal::UnknownAccount: r.reason = int(Refusal::UnknownAccount); break;
    case ledger::PostingRefusal::CurrencyMismatch: r.reason = int(Refusal::CurrencyMismatch); break;
    case ledger::PostingRefusal::NoRate: r.reason = int(Refusal::NoRate); break;
    case ledger::PostingRefusal::Settled: r.reason = int(Refusal::Settled); break;
    case ledger::PostingRefusal::None: break;
    }
    return r;
}

// The columns every scratch read starts with, and the line they make.
const QString kScratchColumns = QStringLiteral(
    "AccNo, madeen, daeen, moredesc, docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen");
ledger::JournalLine scratchLine(const core::Context& ctx, const vdb::Query& q, const Posting& p)
{
    ledger::JournalLine l;
    l.xdate = p.date;
    l.description = p.explanation;
    l.accno = q.field(0).asString();
    l.debit = amountOf(q.field(1));
    l.credit = amountOf(q.field(2));
    l.moredesc = q.field(3).asString();
    l.docno = q.field(4).asString();
    l.costcenter = q.field(5).asVariant();
    l.xcurr = q.field(6).asString();
    l.xrate = Rate::of(q.field(7));
    l.amount = amountOf(q.field(8));
    l.xdebit = amountOf(q.field(9));
    l.xcredit = amountOf(q.field(10));
    l.glxcurr = ctx.localCurrency;
    return l;
}

// The scratch lines as journal lines of the entry `key`, in their order. The
// modification scratch also holds the columns the form does not show.
QList<ledger::JournalLine> readLines(const core::Context& ctx, const QString& table, const EntryKey& key,
                                     const Posting& p, bool modification)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT ") + kScratchColumns +
             (modification ? QStringLiteral(", detailsn, srvcode, Glxcurr, chqflg, seqsn, reconcil, tag1x")
                           : QString()) +
             QStringLiteral(" FROM ") + safe(table) + QStringLiteral(" ORDER BY sn"));
    q.open();
    QList<ledger::JournalLine> lines;
    for (; !q.eof(); q.next()) {
        ledger::JournalLine l = scratchLine(ctx, q, p);
        l.key = key;
        if (modification) {
            if (!q.field(11).isNull())
                l.sn = q.field(11).asInt64();
            l.srvcode = q.field(12).asVariant();
            if (!q.field(13).isNull())
                l.glxcurr = q.field(13).asString();
            l.chqflg = q.field(14).asInteger();
            l.seqsn = q.field(15).asVariant();
            l.reconcil = q.field(16).asInteger();
            l.tag1x = q.field(17).asInteger();
        }
        lines << l;
    }
    return lines;
}

// The new-entry scratch's lines taken out of it (the save empties it), in
// one statement: the save's first, which also carries the transaction's
// start. The transaction's rollback puts them back when the save is refused
// or fails. Their accounts' facts are read after, once per account, by the
// posting's one read (a look-up per line costs more than that round trip
// from a few lines on).
QList<ledger::JournalLine> takeLines(const core::Context& ctx, const QString& table, const Posting& p)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("DELETE FROM ") + safe(table) + QStringLiteral(" ORDER BY sn RETURNING ") + kScratchColumns);
    q.open();
    QList<ledger::JournalLine> lines;
    for (; !q.eof(); q.next())
        lines << scratchLine(ctx, q, p);
    return lines;
}

// One customer-ledger row and one vendor-ledger row per line on a
// customer's or a vendor's account; whose account it is comes from the
// posting's one read of its accounts. No key: the entry's number is drawn
// in the statement that writes the rows, and they take its reference.
void addLedgerRows(ledger::Posting& posting, const std::optional<EntryKey>& key, const Posting& p)
{
    const QString ref = key ? reference(*key) : QString();
    const QHash<QString, ledger::AccountFacts>& facts = posting.accounts();
    for (const ledger::JournalLine& l : posting.lines()) {
        const QString accno = l.accno.trimmed();
        if (accno.isEmpty() || !facts.value(accno).vendor)
            continue;
        ledger::VendorRow v;
        v.vendorId = accno.toLongLong();
        v.srvstype = kManualEntryCode;
        v.xdate = p.date;
        v.docno = ref;
        v.drawnReference = !key;
        v.status = kStatusGL;
        v.debit = l.debit;
        v.credit = l.credit;
        v.description = p.explanation;
        v.xcurr = l.xcurr;
        v.xrate = l.xrate;
        v.amount = l.amount;
        posting.add(v);
    }
    for (const ledger::JournalLine& l : posting.lines()) {
        const QString accno = l.accno.trimmed();
        const std::optional<qint64> agency = accno.isEmpty() ? std::nullopt : facts.value(accno).customer;
        if (!agency)
            continue;
        ledger::CustomerRow c;
        c.agentId = *agency;
        c.accno = accno;
        c.xdate = p.date;
        c.docno = ref;
        c.drawnReference = !key;
        c.orderno = l.docno;
        c.debit = l.debit;
        c.credit = l.credit;
        c.remarks = p.explanation;
        c.status = kStatusGL;
        c.paxname = l.moredesc;
        c.srvcode = kManualEntryCode;
        c.xcurr = l.xcurr;
        c.amount = l.amount;
        c.xrate = l.xrate;
        posting.add(c);
    }
}

// The totals of lines already read: the same exact sums as readTotals,
// without reading the scratch twice.
Totals totalsOf(const QList<ledger::JournalLine>& lines)
{
    Totals t;
    t.debit = Amount::fromInt(0, money::kMaxPlaces);
    t.credit = t.debit;
    for (const ledger::JournalLine& l : lines) {
        t.debit += l.debit;
        t.credit += l.credit;
    }
    t.lines = int(lines.size());
    return t;
}

// A manual entry's lines: no document number of their own, no service code,
// no operation serial.
ledger::Posting manualPosting(const core::Context& ctx, const QList<ledger::JournalLine>& lines, const Posting& p)
{
    ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), QVariant(), p.date});
    for (const ledger::JournalLine& l : lines)
        posting.add(l);
    return posting;
}

// The rows an entry wrote in the ledgers, found by its reference: the
// vendor rows of its status, the customer rows of its status and code.
void deleteLedgerRows(const core::Context& ctx, const EntryKey& key)
{
    const auto rows = ledger::RowSelection::ofReference(reference(key), kStatusGL);
    ledger::removeVendorRows(ctx, rows);
    ledger::removeCustomerRows(ctx, rows.writtenBy(kManualEntryCode));
}

// The refusal of deleting the entry's ledger rows when one is settled,
// those rows locked; none when none is.
std::optional<core::Outcome<>> settledEntryRows(const core::Context& ctx, const EntryKey& key)
{
    const auto rows = ledger::RowSelection::ofReference(reference(key), kStatusGL);
    return ledger::settledRowsRefusal(ctx, rows.writtenBy(kManualEntryCode), rows);
}

// The entry's lines as they stand (their accounts and sides), read inside
// the action's transaction after the lines were locked.
QList<ledger::JournalLine> storedLines(const core::Context& ctx, const EntryKey& key)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT AccNo, madeen, daeen FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y"));
    bindKey(q, key);
    q.open();
    QList<ledger::JournalLine> lines;
    for (; !q.eof(); q.next()) {
        ledger::JournalLine l;
        l.accno = q.field(0).asString();
        l.debit = amountOf(q.field(1));
        l.credit = amountOf(q.field(2));
        lines << l;
    }
    return lines;
}

void emptyTable(const core::Context& ctx, const QString& table)
{
    // DELETE, not TRUNCATE: TRUNCATE is DDL and would end the transaction.
    ctx.company().execute(QStringLiteral("DELETE FROM ") + safe(table));
}

// The entry form's date box.
const QString kDateBox = QStringLiteral("E8");

void checkPosting(const Posting& p)
{
    if (!p.date.isValid())
        throw std::invalid_argument("a journal entry needs a date");
}

} // namespace

// ---------------------------------------------------------------- scratch

Scratch scratchNames(const QString& suffix)
{
    return Scratch{core::scratchTableName(QStringLiteral("tempdetails"), suffix),
                   core::scratchTableName(QStringLiteral("tempmodidetails"), suffix)};
}

void ensureScratchTables(vdb::Connection& company, const Scratch& scratch)
{
    if (company.inTransaction())
        throw std::logic_error("scratch tables are made outside a transaction");
    const std::pair<QString, QString> tables[] = {{scratch.lines, QStringLiteral("tempdetails")},
                                                  {scratch.modify, QStringLiteral("tempmodidetails")}};
    for (const auto& [name, templ] : tables) {
        if (name.compare(templ, Qt::CaseInsensitive) == 0)
            continue;
        company.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE `%2`").arg(safe(name), templ));
    }
}

qint64 addLine(const core::Context& ctx, const QString& table, const LineInput& line, const QString& glxcurr)
{
    const ledger::JournalLine l = ledger::JournalLine::posted(line.side, line.local, line.amount);
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("INSERT INTO ") + safe(table) +
          QStringLiteral(" (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
                         "costcenter, xcurr, xrate, amount, xmadeen, xdaeen") +
          (glxcurr.isEmpty() ? QString() : QStringLiteral(", Glxcurr")) + QLatin1Char(')'));
    q.add(QStringLiteral("VALUES (:no, :mon, :yr, :xdate, :acc, :madeen, :daeen, '', :moredesc, :docno, :cc, "
                         ":xcurr, :xrate, :amount, :xmadeen, :xdaeen") +
          (glxcurr.isEmpty() ? QString() : QStringLiteral(", :gl")) + QLatin1Char(')'));
    q.bind(QStringLiteral("no"), line.entityNo);
    q.bind(QStringLiteral("mon"), monthOf(line.date));
    q.bind(QStringLiteral("yr"), yearOf(line.date));
    q.bind(QStringLiteral("xdate"), line.date);
    q.bind(QStringLiteral("acc"), line.accno);
    q.bind(QStringLiteral("madeen"), l.debit.toVariant());
    q.bind(QStringLiteral("daeen"), l.credit.toVariant());
    q.bind(QStringLiteral("moredesc"), line.moredesc);
    q.bind(QStringLiteral("docno"), line.docno);
    q.bind(QStringLiteral("cc"), line.costcenter);
    q.bind(QStringLiteral("xcurr"), line.xcurr);
    q.bind(QStringLiteral("xrate"), line.rate.toVariant());
    q.bind(QStringLiteral("amount"), l.amount.toVariant());
    q.bind(QStringLiteral("xmadeen"), l.xdebit.toVariant());
    q.bind(QStringLiteral("xdaeen"), l.xcredit.toVariant());
    if (!glxcurr.isEmpty())
        q.bind(QStringLiteral("gl"), glxcurr);
    q.exec();
    return qint64(q.lastInsertId());
}

void removeLine(const core::Context& ctx, const QString& table, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("DELETE FROM ") + safe(table) + QStringLiteral(" WHERE sn = :x1"));
    q.bind(QStringLiteral("x1"), sn);
    q.exec();
}

void clearLines(const core::Context& ctx, const QString& table) { emptyTable(ctx, table); }

Totals totals(const core::Context& ctx, const QString& table) { return readTotals(ctx, table); }

// ---------------------------------------------------------------- save

Outcome saveNewEntry(const core::Context& ctx, const QString& scratch, const Posting& posting)
{
    checkPosting(posting);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, posting.date, kDateBox))
        return Outcome::refusedAs(*far);
    const QString& t = safe(scratch);
    return core::saveInTransaction<Outcome>(ctx.company(), [&]() -> Outcome {
        const QList<ledger::JournalLine> lines = takeLines(ctx, t, posting);
        const Totals sums = totalsOf(lines);
        if (const Refusal why = check(sums, false); why != Refusal::None)
            core::rollBackWith(refuse(why, false));
        if (!ledger::mayMoveBoxLines(ctx, lines))
            core::rollBackWith(refuse(Refusal::NoCasaRight, false));
        const QString mon = monthOf(posting.date), yr = yearOf(posting.date);
        // Everything that does not need the entry's number comes before
        // it is drawn; the number is drawn in the statement that writes
        // the rows and the audit row, so the month's counter row stays
        // locked for that statement and the commit only (another
        // workstation's save waits on it meanwhile, and on a cluster a
        // save on another node aborts this one while it is held).
        ledger::Posting entry = manualPosting(ctx, lines, posting);
        if (auto refusal = entry.check())
            core::rollBackWith(refusedPosting(*refusal));
        Saved r;
        r.lines = sums.lines;
        addLedgerRows(entry, std::nullopt, posting);
        // The writing statement also commits the save when the
        // transaction is the save's own and the number it draws is noted
        // on the save's token, so that an answer lost on the way still
        // tells the operator which entry was saved.
        vdb::Connection& company = ctx.company();
        const bool commit = company.mayCommitInStatement() && company.savesNotes();
        const auto written = entry.writeDrawingEntry(
            mon, yr,
            {core::traceRow(ctx, QStringLiteral("Insert MJ"),
                            QVariant::fromValue(vdb::Variable{ledger::kDrawnReference}), posting.explanation,
                            QString(), QStringLiteral("0"))},
            commit);
        if (!written.saved())
            core::rollBackWith(refusedPosting(core::Outcome<>::refusedAs(written)));
        r.key = written.numbers.entry;
        r.ledgerRows = true;
        return Outcome::done(r);
    });
}

Outcome saveModifiedEntry(const core::Context& ctx, const QString& scratch, const EntryKey& loaded,
                          const Posting& posting, bool loadedHadLines)
{
    checkPosting(posting);
    if (!loaded.valid())
        throw std::invalid_argument("no journal entry is loaded for modification");
    // A date moved out of the entry's month is the clerk's, and held to the
    // documents' reach; an entry of an older book stays open to correction
    // within its own month.
    const bool ownMonth = monthOf(posting.date) == loaded.mon && yearOf(posting.date) == loaded.yr;
    if (!ownMonth)
        if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, posting.date, kDateBox))
            return Outcome::refusedAs(*far);
    const QString& t = safe(scratch);
    // A refusal found after the former rows were taken off rolls the whole
    // modification back: the entry stays as it was.
    return core::saveInTransaction<Outcome>(ctx.company(), [&]() -> Outcome {
        const QList<ledger::JournalLine> lines = readLines(ctx, t, EntryKey{}, posting, true);
        const Totals sums = totalsOf(lines);
        if (const Refusal why = check(sums, true); why != Refusal::None)
            core::rollBackWith(refuse(why, true));

        // The old lines stay locked until the modification is committed, so
        // that a second workstation's modification of the same entry waits.
        int oldLines = 0;
        if (loadedHadLines) {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y "
                                    "FOR UPDATE"));
            bindKey(q, loaded);
            q.open();
            oldLines = q.field(0).asInteger();
        }
        const QString document = oldLines > 0 ? writingDocument(ctx, loaded) : QString();
        if (!document.isEmpty())
            core::rollBackWith(refuse(Refusal::OtherDocument, true, document));
        // The box lines the entry takes away ask the same rights as those
        // it writes.
        if (!ledger::mayMoveBoxLines(ctx, lines) ||
            (oldLines > 0 && !ledger::mayMoveBoxLines(ctx, storedLines(ctx, loaded))))
            core::rollBackWith(refuse(Refusal::NoCasaRight, true));

        // Lines loaded from `details` keep their row key with every column
        // the form does not show; lines added on the form are new lines.
        // The posting checks them as it writes them: a line kept as its row
        // holds it is not asked again to agree with its currency (an entry
        // written before that was checked stays open to a change of its
        // description), and a refusal rolls back the ledger rows taken off
        // below.
        ledger::Posting entry = manualPosting(ctx, lines, posting);

        const QString mon = monthOf(posting.date), yr = yearOf(posting.date);
        Saved r;
        r.previous = loaded;
        r.lines = sums.lines;
        r.ledgerRows = true;
        emptyTable(ctx, t);
        const QList<vdb::Insert> trace{core::traceRow(ctx, QStringLiteral("Modify MJ"), reference(loaded), QString(),
                                                      QString(), QStringLiteral("0"))};
        // A new number is drawn by the statement that ends the save, as a new
        // entry's is (see saveNewEntry).
        vdb::Connection& company = ctx.company();
        const bool commit = company.mayCommitInStatement() && company.savesNotes();
        if (oldLines == 0) {
            addLedgerRows(entry, std::nullopt, posting);
            const auto written = entry.writeDrawingEntry(mon, yr, trace, commit);
            if (!written.saved())
                core::rollBackWith(refusedPosting(core::Outcome<>::refusedAs(written)));
            r.key = written.numbers.entry;
            return Outcome::done(r);
        }
        // The entry's lines and its ledger rows are rewritten in place, under
        // its number as it was: lines and rows keep their keys, and a ledger
        // row keeps its settlement marks (a change of the explanation leaves
        // a settlement whole; a changed amount on a settled row is refused).
        addLedgerRows(entry, loaded, posting);
        const QList<ledger::CustomerRow> customers = entry.takeCustomerRows();
        const QList<ledger::VendorRow> vendors = entry.takeVendorRows();
        const auto written = entry.rewrite(loaded, loaded, ledger::Dropped::Remove, false);
        if (!written.saved())
            core::rollBackWith(refusedPosting(core::Outcome<>::refusedAs(written)));
        ledger::RowRewrite what;
        what.order = true;
        const auto vendorRows = ledger::RowSelection::ofReference(reference(loaded), kStatusGL);
        const auto customerRows = vendorRows.writtenBy(kManualEntryCode);
        if (auto refusal = ledger::rewriteLedgerRows(ctx, customerRows, customers, vendorRows, vendors, what))
            core::rollBackWith(refusedPosting(*refusal));
        // Only the last entry of its month keeps its number when it keeps its
        // month: decided by the statement that ends the save, under the
        // month's counter row, so no save takes a number past it meanwhile
        // and the counter row is held for that statement and the commit only.
        r.key = ledger::moveEntryDrawing(ctx, ledger::DocumentKey{QString(), QVariant(), QVariant(), posting.date},
                                         loaded, mon, yr, customerRows, vendorRows, trace, commit, true);
        return Outcome::done(r);
    });
}

// True when a line of the entry is on a box or bank the operator may not
// see: such an entry is neither shown to him nor taken away by him.
static bool holdsUnseenBoxLine(const core::Context& ctx, const EntryKey& key)
{
    if (core::MaySeeEveryCasa(ctx))
        return false;
    vdb::Query seen(ctx.company());
    seen.add(QStringLiteral("SELECT 1 FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y"));
    bindKey(seen, key);
    const QString rule = core::SeenCasaAccountsCondition(ctx, seen, QStringLiteral("AccNo"));
    if (rule.isEmpty())
        return false;
    seen.add(QStringLiteral(" AND NOT (TRUE") + rule + QStringLiteral(") LIMIT 1"));
    seen.open();
    return !seen.eof();
}

LoadedEntry loadEntry(const core::Context& ctx, const QString& scratch, const EntryKey& key)
{
    const QString& t = safe(scratch);
    return vdb::runInTransaction(ctx.company(), [&] {
        emptyTable(ctx, t);
        LoadedEntry e;
        if (holdsUnseenBoxLine(ctx, key)) {
            e.unseenBox = true;
            return e;
        }
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral(
                     "INSERT INTO ") +
                 t +
                 QStringLiteral(" (EntityNo, Mon, Yr, xdate, AccNo, daeen, madeen, description, moredesc, docno, "
                                "costcenter, xcurr, xrate, amount, xmadeen, xdaeen, Glxcurr, detailsn, srvcode, "
                                "chqflg, seqsn, reconcil, tag1x) "
                                "SELECT EntityNo, Mon, Yr, xdate, AccNo, daeen, madeen, description, moredesc, "
                                "docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, sn, srvcode, "
                                "chqflg, seqsn, reconcil, tag1x "
                                "FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y ORDER BY sn"));
        bindKey(q, key);
        e.lines = int(q.exec());
        q.clearParams();
        q.setSql(QStringLiteral("SELECT description, xdate FROM ") + t + QStringLiteral(" ORDER BY sn LIMIT 1"));
        q.open();
        if (!q.eof()) {
            e.explanation = q.field(0).asString();
            e.date = q.field(1).asDate();
        }
        return e;
    });
}

DeleteResult deleteEntry(const core::Context& ctx, const EntryKey& key)
{
    if (!ctx.rights.IsVantoroAdmin) {
        DeleteResult r;
        r.notAdministrator = true;
        return r;
    }
    try {
        return vdb::runInTransaction(ctx.company(), [&] {
            DeleteResult r;
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y "
                                    "FOR UPDATE"));
            bindKey(q, key);
            q.open();
            const int lines = q.field(0).asInteger();
            q.close();
            if (lines == 0)
                return r;
            r.document = writingDocument(ctx, key);
            if (r.refused())
                return r;
            // Taking a box line away moves the box as writing it did.
            r.noCasaRight = holdsUnseenBoxLine(ctx, key) || !ledger::mayMoveBoxLines(ctx, storedLines(ctx, key));
            if (r.refused())
                return r;
            // A settled row taken away would leave its settlement unbalanced:
            // refused before anything goes, naming the settlement.
            if (const auto settled = settledEntryRows(ctx, key))
                throw vdb::DbError(1644, QLatin1String(core::kMarkedRowState), settled->message);
            r.lines = int(ledger::removeJournalLines(ctx, ledger::LineSelection::ofEntry(key)));
            deleteLedgerRows(ctx, key);
            core::WriteTrace(ctx, QStringLiteral("Delete MJ"), reference(key), QString(), QString(),
                             QStringLiteral("0"));
            return r;
        });
    } catch (const vdb::DbError& e) {
        // Rolled back whole: a row of the entry is settled or claimed.
        if (!core::isMarkedRowRefusal(e))
            throw;
        DeleteResult r;
        r.marked = e.message();
        return r;
    }
}

QString unseenBoxMessage()
{
    return QStringLiteral("في هذا القيد حركة على خزينة او مصرف غير مخول بالاطلاع عليها، فلا يعرض");
}

QString notAdministratorMessage() { return QStringLiteral("لاتوجد لديك صلاحية لحذف القيد"); }

QString noCasaRightMessage() { return QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"); }

QString otherDocumentMessage(const QString& document)
{
    return QStringLiteral("هذا القيد من %1، ولا يعدل ولا يحذف الا من شاشة ذلك المستند").arg(document);
}

QString writingDocument(const core::Context& ctx, const EntryKey& key)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT d.srvcode, d.docno, s.servname FROM details d "
                            "LEFT JOIN services s ON s.servcode = d.srvcode "
                            "WHERE d.EntityNo = :n AND d.Mon = :m AND d.Yr = :y AND d.srvcode IS NOT NULL "
                            "ORDER BY d.sn LIMIT 1"));
    bindKey(q, key);
    q.open();
    if (q.eof())
        return QString();
    const int code = q.field(0).asInteger();
    const QString docno = q.field(1).asString().trimmed();
    QString kind = q.field(2).asString().trimmed();
    if (kind.isEmpty()) {
        // The fixed codes of the documents that are no sold service.
        switch (code) {
        case 4: kind = QStringLiteral("سند قبض"); break;
        case 5: kind = QStringLiteral("سند صرف"); break;
        case 14: kind = QStringLiteral("اشعار دائن"); break;
        case 15: kind = QStringLiteral("اشعار مدين"); break;
        case 22: kind = QStringLiteral("رصيد افتتاحي"); break;
        default: kind = QStringLiteral("مستند رمزه %1").arg(code); break;
        }
    }
    return docno.isEmpty() ? kind : QStringLiteral("%1 رقم %2").arg(kind, docno);
}

bool isManualEntry(const core::Context& ctx, const EntryKey& key)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "SELECT COUNT(*) FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y AND srvcode IS NOT NULL"));
    bindKey(q, key);
    q.open();
    return q.field(0).asInt64() == 0;
}

} // namespace journal
