#include "ledger/core/LedgerRows.h"

#include <algorithm>

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"

#include <QStringBuilder>

#include <stdexcept>

namespace ledger {

namespace {

QVariant text(const money::Amount& a) { return a.toVariant(); }

QVariant orNull(const QVariant& v, QMetaType type)
{
    return v.isValid() ? v : QVariant(type);
}

} // namespace

// Written by hand: every save asks for its month and year, and a date's
// formatter goes through the calendar and the locale.
QString monthOf(const QDate& date)
{
    if (!date.isValid())
        return QString();
    const int m = date.month();
    const char text[2] = {char('0' + m / 10), char('0' + m % 10)};
    return QString::fromLatin1(text, 2);
}

QString yearOf(const QDate& date)
{
    const int y = date.year();
    if (!date.isValid() || y < 1 || y > 9999)
        return date.toString(QStringLiteral("yyyy"));
    const char text[4] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10)};
    return QString::fromLatin1(text, 4);
}

EntryKey EntryKey::of(qint64 entityNo, const QDate& date) { return {entityNo, monthOf(date), yearOf(date)}; }

QString reference(const EntryKey& key)
{
    return QString::number(key.entityNo) + QStringLiteral(" / ") + key.mon + QStringLiteral(" / ") + key.yr;
}

JournalLine JournalLine::posted(Side side, const money::Amount& local, const money::Amount& amount)
{
    JournalLine l;
    const bool debit = side == Side::Debit;
    const money::Amount noLocal = money::Amount::fromInt(0, local.places());
    const money::Amount noAmount = money::Amount::fromInt(0, amount.places());
    l.debit = debit ? local : noLocal;
    l.credit = debit ? noLocal : local;
    l.amount = amount;
    l.xdebit = debit ? amount : noAmount;
    l.xcredit = debit ? noAmount : amount;
    return l;
}

namespace {

// One journal line as a row of `details`: every column once, beside its
// value; `drawn`: under the entry the statement draws.
void journalRow(vdb::Insert& ins, const JournalLine& l, bool drawn = false)
{
    ins.row();
    // NULL lets the table give the line a new key.
    ins.set(QStringLiteral("sn"), l.sn ? QVariant(*l.sn) : QVariant(QMetaType::fromType<qint64>()))
        .set(QStringLiteral("EntityNo"),
             drawn ? QVariant::fromValue(vdb::Variable{kDrawnEntry}) : QVariant(l.key.entityNo))
        .set(QStringLiteral("Mon"), l.key.mon)
        .set(QStringLiteral("Yr"), l.key.yr)
        .set(QStringLiteral("xdate"), l.xdate)
        .set(QStringLiteral("AccNo"), l.accno)
        .set(QStringLiteral("madeen"), text(l.debit))
        .set(QStringLiteral("daeen"), text(l.credit))
        .set(QStringLiteral("description"), l.description)
        .set(QStringLiteral("moredesc"), l.moredesc)
        .set(QStringLiteral("docno"), l.docno)
        .set(QStringLiteral("costcenter"), orNull(l.costcenter, QMetaType::fromType<int>()))
        .set(QStringLiteral("srvcode"), orNull(l.srvcode, QMetaType::fromType<int>()))
        .set(QStringLiteral("xcurr"), l.xcurr)
        .set(QStringLiteral("xrate"), l.xrate.toVariant())
        .set(QStringLiteral("amount"), text(l.amount))
        .set(QStringLiteral("xmadeen"), text(l.xdebit))
        .set(QStringLiteral("xdaeen"), text(l.xcredit))
        .set(QStringLiteral("glxcurr"), l.glxcurr)
        .set(QStringLiteral("chqflg"), l.chqflg)
        .set(QStringLiteral("seqsn"), orNull(l.seqsn, QMetaType::fromType<qint64>()))
        .set(QStringLiteral("reconcil"), l.reconcil)
        .set(QStringLiteral("tag1x"), l.tag1x);
}

} // namespace

money::Amount storedAmount(const core::Context& ctx, const CustomerRow& r)
{
    if (r.signedAmount)
        return *r.signedAmount;
    const bool foreign = r.xcurr.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) != 0;
    return foreign && !r.credit.isZero() ? -r.amount : r.amount;
}

namespace {

// A number the writing statement draws (its variable `name`), or `value`.
QVariant drawnOr(bool drawn, const QString& name, const QVariant& value)
{
    return drawn ? QVariant::fromValue(vdb::Variable{name}) : value;
}

template <class Row>
QVariant docno(const Row& r)
{
    return r.drawnReference ? QVariant::fromValue(vdb::Variable{kDrawnReference}) : QVariant(r.docno);
}

void customerRow(vdb::Insert& ins, const core::Context& ctx, const CustomerRow& r)
{
    ins.row();
    ins.set(QStringLiteral("agentid"), r.agentId)
        .set(QStringLiteral("GenAccno"), r.accno)
        .set(QStringLiteral("XDate"), r.xdate)
        .set(QStringLiteral("Docno"), docno(r))
        .set(QStringLiteral("Orderno"), r.orderno)
        .set(QStringLiteral("PrcComm"), text(r.prcComm))
        .set(QStringLiteral("MonyComm"), text(r.monyComm))
        .set(QStringLiteral("Debit"), text(r.debit))
        .set(QStringLiteral("Credit"), text(r.credit))
        .set(QStringLiteral("Balance"), 0)
        .set(QStringLiteral("Remarks"), r.remarks)
        .set(QStringLiteral("OpID"), r.opid.value_or(ctx.operatorNo()))
        .set(QStringLiteral("GenCompID"), r.compId.value_or(ctx.compId))
        .set(QStringLiteral("GenOfficeID"), r.officeId.value_or(ctx.officeId))
        .set(QStringLiteral("Status"), r.status)
        .set(QStringLiteral("paxage"), r.paxage)
        .set(QStringLiteral("exchangetkt"), r.exchangetkt)
        .set(QStringLiteral("fare"), text(r.fare))
        .set(QStringLiteral("grandtot"), text(r.grandtot))
        .set(QStringLiteral("paxname"), r.paxname)
        .set(QStringLiteral("routex"), r.routex)
        .set(QStringLiteral("airlineid"), r.airlineid)
        .set(QStringLiteral("exchangeamount"), text(r.exchangeamount))
        .set(QStringLiteral("srvcode"), r.srvcode)
        .set(QStringLiteral("tr"), drawnOr(r.drawnNumbers, kDrawnTr, r.tr))
        .set(QStringLiteral("xcurr"), r.xcurr)
        .set(QStringLiteral("amount"), text(storedAmount(ctx, r)))
        .set(QStringLiteral("xrate"), r.xrate.toVariant())
        .set(QStringLiteral("xdebit"), text(r.xdebit))
        .set(QStringLiteral("xcredit"), text(r.xcredit))
        .set(QStringLiteral("usn"), r.usn)
        .set(QStringLiteral("seqsn"), drawnOr(r.drawnNumbers, kDrawnSerial, r.seqsn))
        .set(QStringLiteral("oldagentid"), r.oldagentid.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                                  : QVariant(r.oldagentid))
        .set(QStringLiteral("rfstatus"), r.rfstatus)
        .set(QStringLiteral("chqflg"), r.chqflg)
        .set(QStringLiteral("applyx"), r.compromise ? 1 : 0)
        .set(QStringLiteral("compromise"),
             r.compromise ? QVariant(*r.compromise) : QVariant(QMetaType::fromType<QString>()));
}

void vendorRow(vdb::Insert& ins, const core::Context& ctx, const VendorRow& r)
{
    ins.row();
    ins.set(QStringLiteral("vendorid"), r.vendorId)
        .set(QStringLiteral("Agentid"), r.agentId)
        .set(QStringLiteral("srvstype"), r.srvstype)
        .set(QStringLiteral("XDate"), r.xdate)
        .set(QStringLiteral("Docno"), docno(r))
        .set(QStringLiteral("invoiceno"), r.invoiceno)
        .set(QStringLiteral("status"), r.status)
        .set(QStringLiteral("Debit"), text(r.debit))
        .set(QStringLiteral("Credit"), text(r.credit))
        .set(QStringLiteral("Balance"), 0)
        .set(QStringLiteral("Description"), r.description)
        .set(QStringLiteral("xcurr"), r.xcurr)
        .set(QStringLiteral("xrate"), r.xrate.toVariant())
        .set(QStringLiteral("amount"), text(r.amount))
        .set(QStringLiteral("tr"), drawnOr(r.drawnNumbers, kDrawnTr, r.tr))
        .set(QStringLiteral("officeid"), r.officeId.value_or(ctx.officeId))
        .set(QStringLiteral("compromise"), r.compromise)
        // Written unsettled; a document that keeps a settlement on its
        // rewritten row sets the mark with the settlement's number.
        .set(QStringLiteral("applied"), 0)
        .set(QStringLiteral("xdebit"), text(r.xdebit))
        .set(QStringLiteral("xcredit"), text(r.xcredit))
        .set(QStringLiteral("usn"), r.usn)
        .set(QStringLiteral("seqsn"), drawnOr(r.drawnNumbers, kDrawnSerial, r.seqsn))
        .set(QStringLiteral("airlineid"),
             r.airlineid ? QVariant(*r.airlineid) : QVariant(QMetaType::fromType<QString>()))
        .set(QStringLiteral("chqflg"), r.chqflg);
}

} // namespace

bool mayMoveBoxLines(const core::Context& ctx, const QList<JournalLine>& lines)
{
    const QString user = core::casaRightsUser(ctx);
    for (const JournalLine& l : lines) {
        const QString accno = l.accno.trimmed();
        if (!core::IsCasaAccount(ctx, accno))
            continue;
        if (!l.debit.isZero() && !core::HasCasaRight(ctx, user, accno, QStringLiteral("R")))
            return false;
        if (!l.credit.isZero() && !core::HasCasaRight(ctx, user, accno, QStringLiteral("P")))
            return false;
    }
    return true;
}

qint64 writeJournalLine(const core::Context& ctx, const JournalLine& l)
{
    vdb::Insert ins(QStringLiteral("details"));
    journalRow(ins, l);
    ins.exec(ctx.company());
    return l.sn ? *l.sn : qint64(ins.lastInsertId());
}

void writeCustomerRow(const core::Context& ctx, const CustomerRow& r) { writeCustomerRows(ctx, {r}); }

void writeVendorRow(const core::Context& ctx, const VendorRow& r) { writeVendorRows(ctx, {r}); }

namespace {

// Every row in one statement.
template <class Row, class Fill>
qint64 writeRows(const core::Context& ctx, const QString& table, const QList<Row>& rows, Fill fill)
{
    if (rows.isEmpty())
        return 0;
    vdb::Insert ins(table);
    for (const Row& r : rows)
        fill(ins, r);
    ins.exec(ctx.company());
    return qint64(ins.lastInsertId());
}

} // namespace

qint64 writeJournalLines(const core::Context& ctx, const QList<JournalLine>& lines)
{
    return writeRows(ctx, QStringLiteral("details"), lines,
                     [](vdb::Insert& ins, const JournalLine& l) { journalRow(ins, l); });
}

void writeCustomerRows(const core::Context& ctx, const QList<CustomerRow>& rows)
{
    writeRows(ctx, QStringLiteral("agentmove"), rows,
              [&](vdb::Insert& ins, const CustomerRow& r) { customerRow(ins, ctx, r); });
}

void writeVendorRows(const core::Context& ctx, const QList<VendorRow>& rows)
{
    writeRows(ctx, QStringLiteral("vendorstatment"), rows,
              [&](vdb::Insert& ins, const VendorRow& r) { vendorRow(ins, ctx, r); });
}

namespace {

using DrawnColumns = QList<DrawingStatement::Column>;

// The columns of `drawn` that belong to the insert's table take their
// variables in every row.
void putDrawn(vdb::Insert& ins, const QString& table, const DrawnColumns& drawn)
{
    for (const DrawingStatement::Column& c : drawn)
        if (c.table == table)
            ins.replace(c.column, QVariant::fromValue(vdb::Variable{c.variable}));
}

// The customer- and vendor-ledger rows as statements of a compound
// statement, each ending in "; ".
QString ledgerInserts(const core::Context& ctx, const QList<CustomerRow>& customers, const QList<VendorRow>& vendors,
                      const DrawnColumns& drawn = {})
{
    vdb::Connection& company = ctx.company();
    QString block;
    if (!customers.isEmpty()) {
        const QString table = QStringLiteral("agentmove");
        vdb::Insert ins(table);
        for (const CustomerRow& r : customers)
            customerRow(ins, ctx, r);
        putDrawn(ins, table, drawn);
        block += ins.expandedSql(company) + QStringLiteral("; ");
    }
    if (!vendors.isEmpty()) {
        const QString table = QStringLiteral("vendorstatment");
        vdb::Insert ins(table);
        for (const VendorRow& r : vendors)
            vendorRow(ins, ctx, r);
        putDrawn(ins, table, drawn);
        block += ins.expandedSql(company) + QStringLiteral("; ");
    }
    return block;
}

// Set in a drawing statement before its first write: a refused write is
// found by sending the statement again from here.
const QLatin1StringView kWritesSavepoint("vt_writes");

// The writes of a drawing statement (`block` from `from` to `end`, after
// its declarations, which end at `head`) numbered as the server reaches
// them, step k + 1 where `at[k]` begins: a handler keeps the number of the
// write the server refuses in @vStep and raises the refusal again. `tail`
// ends the statement.
QString numberedWrites(const QString& block, qsizetype head, qsizetype from, const QList<qsizetype>& at,
                       qsizetype end, QStringView tail)
{
    QString s = block.left(head);
    s += QStringLiteral("DECLARE vStep INT DEFAULT 0; DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN "
                        "SET @vStep = vStep; RESIGNAL; END; SET @vStep = 0; ");
    for (qsizetype k = 0; k < at.size(); ++k) {
        s += QStringView(block).mid(from, at[k] - from);
        s += QStringLiteral("SET vStep = ") % QString::number(k + 1) % QStringLiteral("; ");
        from = at[k];
    }
    s += QStringView(block).mid(from, end - from);
    s += tail;
    return s;
}

// The write a numbered statement stopped at (@vStep); -1 when none is told.
int numberedStep(vdb::Connection& company)
{
    vdb::Query at(company);
    at.setSql(QStringLiteral("SELECT @vStep"));
    at.open();
    return at.field(0).isNull() ? -1 : at.field(0).asInteger();
}

// A refusal of one of a drawing statement's writes by the server itself
// (its codes stay below the client library's 2000): not a conflict, which
// the save retries, nor a lost connection, after which there is no step to
// read.
bool isWriteRefusal(const vdb::DbError& e)
{
    return !dynamic_cast<const vdb::DeadlockError*>(&e) && !dynamic_cast<const vdb::NotSavedError*>(&e) &&
           e.code() != 0 && e.code() < 2000;
}

// The number of the write the server refused in a drawing statement that
// stopped with a refusal inside the saving transaction: what the statement
// wrote is undone back to its savepoint and `numbered` sent in its place.
// -1 when that cannot be told (the savepoint is gone, or the writes pass
// this time). A conflict met on the way is thrown as it comes.
int refusedStep(vdb::Connection& company, const QString& numbered)
{
    try {
        company.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kWritesSavepoint);
    } catch (const vdb::DbError& e) {
        if (!isWriteRefusal(e))
            throw;
        return -1;
    }
    try {
        vdb::Query again(company);
        again.setExpandedSql(numbered);
        again.open();
        return -1;
    } catch (const vdb::DbError& e) {
        if (!isWriteRefusal(e))
            throw;
    }
    return numberedStep(company);
}

} // namespace

QString refusalWhenFound(const QString& table, const QString& condition, const char* message)
{
    const QLatin1StringView text(message);
    if (!vdb::isSafeName(table) || text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char('\\')))
        throw std::invalid_argument("a check's table is a plain name and its message plain text");
    // A SELECT of its own is a consistent read; the same read inside IF
    // would lock.
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") % table % QStringLiteral(" WHERE ") % condition %
           QStringLiteral(") INTO @vFound; IF @vFound THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '") % text %
           QStringLiteral("'; END IF");
}

qint64 writeDocumentRows(const core::Context& ctx, const QList<JournalLine>& lines,
                         const QList<CustomerRow>& customers, const QList<VendorRow>& vendors)
{
    const bool keyed = std::any_of(lines.begin(), lines.end(), [](const JournalLine& l) { return l.sn.has_value(); });
    const int tables = int(!lines.isEmpty()) + int(!customers.isEmpty()) + int(!vendors.isEmpty());
    if (tables < 2 || keyed) {
        const qint64 first = writeJournalLines(ctx, lines);
        writeCustomerRows(ctx, customers);
        writeVendorRows(ctx, vendors);
        return first;
    }
    // One compound statement: every round trip saved here is one the
    // document's counter rows are not held for.
    vdb::Connection& company = ctx.company();
    QString block = QStringLiteral("BEGIN NOT ATOMIC DECLARE vFirst BIGINT DEFAULT 0; ");
    if (!lines.isEmpty()) {
        vdb::Insert ins(QStringLiteral("details"));
        for (const JournalLine& l : lines)
            journalRow(ins, l);
        block += ins.expandedSql(company) + QStringLiteral("; SET vFirst = LAST_INSERT_ID(); ");
    }
    block += ledgerInserts(ctx, customers, vendors);
    block += QStringLiteral("SELECT vFirst; END");
    vdb::Query q(company);
    q.setExpandedSql(block);
    q.open();
    return q.field(0).asInt64();
}

DrawnRows writeDocumentRowsDrawing(const core::Context& ctx, const QString& mon, const QString& yr,
                                   const QList<JournalLine>& lines, const QList<CustomerRow>& customers,
                                   const QList<VendorRow>& vendors, const QList<vdb::Insert>& more, bool commit)
{
    DrawingStatement statement;
    statement.more = more;
    return writeDocumentRowsDrawing(ctx, mon, yr, lines, customers, vendors, statement, commit);
}

// The order every save takes its locks in, so that no two saves wait on
// each other in a circle (every transaction runs at READ COMMITTED, so a
// locking read holds the rows it finds and no gap: vdb::Connection::open):
//   1. the rows the document acts on, each locked once by the read that
//      checks it (ledger::DrawingStatement::first): the invoices a claim
//      holds (along their numbers), the cashier rows of its services (or
//      those a voucher paid; several found by their services, as a paid
//      refund's, are found by a read that locks nothing and locked by their
//      keys, ascending, as a voucher's change or void locks those it paid:
//      along the service index they came in their services' order, which
//      is not their keys' when two stations wrote them at once; an
//      invoice's check of its services' items does the same, and later
//      writes take them by those keys too: along that index a read or a
//      write takes an entry before its row, a service's delete the row
//      before its entry),
//      then their customer-ledger rows and the other
//      ledger rows it chose, by their keys in ascending order; a second save
//      of the same rows waits here, before it holds any counter. Ledger
//      rows chosen by anything but their keys (a service's, a settlement
//      number, a document's serial) are found by a read that locks nothing, locked by their keys
//      and found again until the two agree (ledger::lockRows, and the
//      guards' statements in Posting.cpp): a locking read along another
//      index takes them in that index's order and holds its entries. A
//      document that will release or check the settlements its rows are in
//      (a voucher's change or void, the guard of a change, a refund's
//      approval, a settlement's cancel, a note's change or cancel) locks
//      those settlements' rows with its own, at once: its own first and the
//      rest after would hold one row of a settlement while it waits for the
//      others (two cancels of notes of one settlement, each holding its own
//      row along the serial's index, met so). A voucher's row by invoices
//      is locked by its key after its ledger rows, found by a plain read. A row found again
//      below one already locked (moved into the choice in between) is not
//      waited for: the save runs again (ledger::lockFoundKeys). A custody's
//      movements are taken all at once, custody by custody, the rows handed
//      out first and then the spending, each by its key ascending
//      (vouchers::paymentrows::lockCustodyRows): a payment's change takes
//      every row of its custody, which it may give another number;
//   2. the counter rows, in one order: the settlement's number, the
//      document's own numbers (the invoice's, then the customer's
//      sub-number; a note's, a claim's), the operation serial (genusn),
//      the box's voucher number (past the box's vouchers, read without a
//      lock), the month's entry number. A number taken from a pool
//      (numberpool) is locked with SKIP LOCKED and never waited for; a save
//      waits only for a counter row, and only in this order. Every locking
//      read of a number's scope (its pool, the numbers in use past its
//      counter) reads that scope's rows alone, by the scope's prefix of the
//      key: a read bounded by a number reads, and waits for, the row past
//      its bound, the next scope's (another month, customer or sequence),
//      which a save at another step may hold;
//   3. the new rows, then the rows it marks (the services settled, the
//      chosen rows emptied), all in the statement that draws the numbers,
//      and the commit.
// A look for a row that must not be there (a number in use, a row another
// document wrote) locks nothing: the unique key, or the same look under the
// counter's lock, refuses it.
// A look that decides whether to write a row or rewrite the one found
// stands on a row that exists, locked first in step 1, or on a unique key:
// an opening balance on its party's own row (agencies, vendors, or the
// account's acclist row); a voucher's change on the voucher's row (its own
// row by invoices, rewritten or written anew); a repair of a voucher's
// postings on the voucher's row; a claim on its invoices; a VIDECOM agent
// sign on its carrier's airlines row; a posting of a service from the
// services report on the service's own row; the reference lists, the number
// tables and the month's entry counter on their keys (the openings'
// settings row, openbalset, which every opening writes, is the last write
// of the opening's last statement, after every counter, so no opening
// holding it waits for anything but its commit); a claim's modification on its
// number's row in requestsn (recorded first, under its key, when an older
// database left it out), after its ledger rows and before its lines; the
// daily owner reminder, in the operators database, on the contacts'
// ownerinfo rows, where it writes the day's emails rows and commits before
// any mail goes. At REPEATABLE READ a plain read
// shows the transaction's first view: ledger::lockFoundKeys finds its rows
// again by a locking read there; an opening's voucher number is drawn past
// the box's counter read with its lock (spDrawOpeningNo), which stands at
// or past every number given since that view, and a voucher's draw looks
// again with a lock, by the box's unique key, at a number from 99999 up,
// where an opening committed since that view may stand (spDrawBoxNo). A
// service's change, cancel or move holds the service's row first and then
// finds its cashier items, taxes and route by plain reads (the first of its
// transaction) and locks and writes them by their keys
// (services::lockCashierItems; a move of several services locks all their
// items at once, ascending, as a sale of them does): along the service's
// index a locking read or a write held, at REPEATABLE READ, the gap where
// new services put theirs.
// A cancel finds its ledger rows and journal lines the same way and removes
// and zeroes them by their keys (ledger::rowsUnderHeldRow,
// ledger::voidHeldDocument). A note's change or cancel holds its register
// row (crdbtlist) first and finds its rows under it by plain reads, then
// locks its customer rows with their settlements' rows, its rows by
// invoices and its vendor rows by their keys, and a cancel zeroes them by
// their keys (settlements/core/Notes.cpp).
// A look that decides whether to insert a row that may not exist yet waits
// on a row that does (checkgate, one row per share of what is looked for):
// a ticket's registration (the registration and issue forms, a sales-report
// batch) locks its numbers' 'ticket' rows before anything else, ahead of
// step 1 (services/core/TicketGate.h), and then looks for the ticket by a
// plain read (a locking one held, at REPEATABLE READ, the gaps where other
// saves insert their own new tickets); a person's save its passport's row
// first, then a plain look (uxsp_InserttempPersons2); a refund request's save the requests'
// row ('rfrequest') first, before it looks for its tickets among the
// requests saved (tickets/core/RefundRequests.cpp); a new receipt of a
// cheque its cheque's 'cheque' row first, with the look as its
// transaction's first read (vouchers/core/ReceiptSave.cpp); a counter row
// for a new scope (an
// invoice type's year, a month's entries, a box, a customer's sub-invoices)
// is made under its sequence's row, at that counter's place in step 2
// (spInvNoYear, spCounterRow), and the others wait on the gate, not on the
// row being inserted (undone, it left them each holding its gap). A
// service's posting locks the service's row before it looks for its posted
// rows.
// A document finds the rows it wrote by what it alone holds: its operation
// serial (seqsn) and its party's number, never by a document number that
// another sequence gives too (an invoice's number is a paid refund's
// purchase number, a settlement's or a note's), a name, or an account
// standing for a party. An invoice keeps its serial on its header for it
// (invoices.seqsn); a row written before serials is looked for among the
// rows without one only, and where two stand there the change is refused.
DrawnRows writeDocumentRowsDrawing(const core::Context& ctx, const QString& mon, const QString& yr,
                                   const QList<JournalLine>& lines, const QList<CustomerRow>& customers,
                                   const QList<VendorRow>& vendors, const DrawingStatement& statement, bool commit,
                                   const std::function<void()>& beforeSending)
{
    bool checked = !beforeSending;
    const auto check = [&] {
        if (!std::exchange(checked, true))
            beforeSending();
    };
    const QList<vdb::Insert>& more = statement.more;
    vdb::Connection& company = ctx.company();
    if (!company.inTransaction())
        throw std::logic_error("numbers are drawn inside the saving transaction");
    // The month is checked as the draw checks it: "3" and "03" would be two
    // months handing out the same numbers (throws).
    core::NumberScope::month(mon, yr);
    const QString m = company.quote(mon), y = company.quote(yr);
    // On a single server the statement goes out without telling its writes
    // apart: numbering each as it is reached, with a handler to keep the
    // number, costs the server as much as a small write does, on every
    // save. The places between the writes are kept instead; only when the
    // server refuses one is the statement sent again, from a savepoint
    // before its writes, with each write numbered (refusedStep).
    // On a cluster node a savepoint costs far more: it makes the commit a
    // two-phase one (the node's binary-log stand-in joins the transaction,
    // and its coordinator's log is synced at every commit), with the counter
    // rows held throughout, which halved the saves a node makes. There the
    // writes are numbered as they go, and no savepoint is set.
    const bool numberAsSent = vdb::detail::isClusterNode(company);
    QList<DrawnStep> steps{{DrawnStep::Write::Draw}};
    QList<qsizetype> stepsAt;  // where each step after the first begins in `block`
    QString block;
    block.reserve(8192);  // a document's statement, written without growing
    const auto stepTo = [&](DrawnStep step) {
        steps << step;
        stepsAt << block.size();
    };
    block += QStringLiteral("BEGIN NOT ATOMIC DECLARE ") % kDrawnEntry % QStringLiteral(", vFirst BIGINT DEFAULT 0; DECLARE ") %
             kDrawnReference % QStringLiteral(" VARCHAR(40); ");
    QStringList selected{kDrawnEntry, QStringLiteral("vFirst")};
    // The variables declared a type at a time, in the order their types
    // first come: the server reads every word of the statement on every
    // save.
    QList<std::pair<QString, QStringList>> byType;
    const auto declare = [&](const QString& variable, const QString& type) {
        for (auto& [t, names] : byType)
            if (t == type) {
                names << variable;
                return;
            }
        byType.append({type, QStringList{variable}});
    };
    for (const DrawingStatement::Draw& d : statement.draws) {
        if (!vdb::isSafeName(d.variable) || !vdb::isSafeName(d.type))
            throw std::invalid_argument("a drawn number's variable and type are plain names");
        declare(d.variable, d.type);
        selected << d.variable;
    }
    for (const DrawingStatement::Text& t : statement.texts) {
        if (!vdb::isSafeName(t.variable))
            throw std::invalid_argument("a drawn text's variable is a plain name");
        declare(t.variable, QStringLiteral("VARCHAR(255)"));
    }
    QString declared;
    for (const auto& [type, names] : byType)
        declared += QStringLiteral("DECLARE ") % names.join(QStringLiteral(", ")) % QLatin1Char(' ') % type %
                    QStringLiteral("; ");
    block += declared;
    // The numbers a document cannot find its rows without, where a lost
    // answer could not tell them (no note on the token): drawn first, in a
    // statement of their own, and only set in this one.
    QList<qint64> drawnBefore;
    if (commit && statement.numbersOnlyInAnswer && !company.savesNotes() && !statement.draws.isEmpty()) {
        check();
        QString first = QStringLiteral("BEGIN NOT ATOMIC ") + declared;
        for (const DrawingStatement::Draw& d : statement.draws)
            first += d.sql + QStringLiteral("; ");
        first += QStringLiteral("SELECT ") + selected.mid(2).join(QStringLiteral(", ")) + QStringLiteral("; END");
        vdb::Query q(company);
        q.setExpandedSql(first);
        q.open();
        for (int k = 0; k < statement.draws.size(); ++k)
            drawnBefore << q.field(k).asInt64();
    }
    const qsizetype writesFrom = block.size();
    block += QStringLiteral("SAVEPOINT ") % kWritesSavepoint % QStringLiteral("; ");
    const qsizetype savepointEnd = block.size();
    if (!statement.first.isEmpty()) {
        for (int k = 0; k < statement.first.size(); ++k) {
            stepTo({DrawnStep::Write::First, k});
            block += statement.first[k] % QStringLiteral("; ");
        }
        stepTo({DrawnStep::Write::Draw});
    }
    for (int k = 0; k < statement.draws.size(); ++k)
        block += (drawnBefore.isEmpty() ? statement.draws[k].sql
                                        : QStringLiteral("SET %1 = %2").arg(statement.draws[k].variable).arg(drawnBefore[k])) %
                 QStringLiteral("; ");
    if (statement.entry)
        block += QStringLiteral("CALL spDrawEntry(") % m % QStringLiteral(", ") % y % QStringLiteral(", ") %
                 kDrawnEntry % QStringLiteral("); ");
    else if (statement.keptEntry > 0)
        block += QStringLiteral("SET ") % kDrawnEntry % QStringLiteral(" = ") %
                 QString::number(statement.keptEntry) % QStringLiteral("; ");
    else if (!lines.isEmpty())
        throw std::invalid_argument("journal lines are written under the entry the statement draws or keeps");
    block += QStringLiteral("SET ") % kDrawnReference % QStringLiteral(" = CONCAT(") % kDrawnEntry %
             QStringLiteral(", ") % company.quote(QStringLiteral(" / ") + mon + QStringLiteral(" / ") + yr) %
             QStringLiteral("); ");
    for (const DrawingStatement::Text& t : statement.texts)
        block += QStringLiteral("SET ") % t.variable % QStringLiteral(" = ") % t.sql % QStringLiteral("; ");
    if (!lines.isEmpty()) {
        vdb::Insert ins(QStringLiteral("details"));
        for (JournalLine l : lines) {
            if (l.sn)
                throw std::invalid_argument("the lines of a drawn entry are new lines");
            l.key.mon = mon;
            l.key.yr = yr;
            journalRow(ins, l, true);
        }
        putDrawn(ins, QStringLiteral("details"), statement.columns);
        stepTo({DrawnStep::Write::Journal});
        block += ins.expandedSql(company) % QStringLiteral("; SET vFirst = LAST_INSERT_ID(); ");
    }
    if (!customers.isEmpty()) {
        stepTo({DrawnStep::Write::Customers});
        block += ledgerInserts(ctx, customers, {}, statement.columns);
    }
    if (!vendors.isEmpty()) {
        stepTo({DrawnStep::Write::Vendors});
        block += ledgerInserts(ctx, {}, vendors, statement.columns);
    }
    for (int k = 0; k < more.size(); ++k) {
        if (!more[k].isEmpty()) {
            stepTo({DrawnStep::Write::More, k});
            block += more[k].expandedSql(company) % QStringLiteral("; ");
        }
    }
    for (int k = 0; k < statement.after.size(); ++k) {
        stepTo({DrawnStep::Write::After, k});
        block += statement.after[k] % QStringLiteral("; ");
    }
    stepTo({DrawnStep::Write::More, -1});
    const qsizetype writesEnd = block.size();
    check();
    if (commit) {
        // The save's token, with the numbers drawn on it (the entry's, then
        // the document's own), where they are read back when the answer to
        // this statement is lost.
        const QStringList noted = QStringList{kDrawnEntry} + selected.mid(2);
        const QString token = company.takeSaveToken(
            noted.size() == 1 ? kDrawnEntry
                              : QStringLiteral("CONCAT_WS(' ', ") + noted.join(QStringLiteral(", ")) + QLatin1Char(')'));
        if (!token.isEmpty())
            block += token + QStringLiteral("; ");
    }
    block += QStringLiteral("SELECT ") % selected.join(QStringLiteral(", ")) % QStringLiteral("; ") %
             (commit ? QStringLiteral("COMMIT; END") : QStringLiteral("END"));
    vdb::Query q(company);
    if (numberAsSent)
        q.setExpandedSql(numberedWrites(block, writesFrom, savepointEnd, stepsAt, block.size(), {}));
    else
        q.setExpandedSql(block);
    try {
        if (commit && !q.openCommitting()) {
            DrawnRows lost{0, 0, drawnBefore, false};
            const QStringList note = company.lostSaveNote().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!note.isEmpty())
                lost.entityNo = note.first().toLongLong();
            if (note.size() == statement.draws.size() + 1) {
                lost.drawn.clear();
                for (int k = 1; k < note.size(); ++k)
                    lost.drawn << note[k].toLongLong();
            }
            return lost;
        }
        if (!commit)
            q.open();
    } catch (const vdb::DbError& e) {
        if (std::optional<vdb::DbError> named = namedChangedRow(company, e))
            throw *named;
        if (!isWriteRefusal(e))
            throw;
        const int k = numberAsSent ? numberedStep(company)
                                   : refusedStep(company, numberedWrites(block, writesFrom, writesFrom, stepsAt,
                                                                         writesEnd, u"END"));
        if (k < 0 || k >= steps.size() - 1)
            throw;
        throw DrawnRowsError(e, steps[k]);
    }
    DrawnRows drawn{q.field(0).asInt64(), q.field(1).asInt64(), {}, true};
    for (int k = 2; k < selected.size(); ++k)
        drawn.drawn << q.field(k).asInt64();
    return drawn;
}

QList<qint64> writeNumberedRows(const core::Context& ctx, DrawingStatement statement)
{
    statement.entry = false;
    statement.numbersOnlyInAnswer = true;
    core::faultPoint("numbers");
    const QDate today = ctx.workstationNow().date();
    return writeDocumentRowsDrawing(ctx, monthOf(today), yearOf(today), {}, {}, {}, statement,
                                    ctx.company().mayCommitInStatement())
        .drawn;
}

std::optional<qint64> customerOfAccount(const core::Context& ctx, const QString& accno)
{
    const auto customer = lookups::customerOfAccount(ctx.company(), accno);
    if (!customer)
        return std::nullopt;
    return customer->number.toLongLong();
}

bool isVendorAccount(const core::Context& ctx, const QString& accno)
{
    return lookups::vendorOfAccount(ctx.company(), accno).has_value();
}

} // namespace ledger
