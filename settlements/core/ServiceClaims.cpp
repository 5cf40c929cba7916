#include "settlements/core/ServiceClaims.h"

#include "ledger/core/KeptChoices.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "settlements/core/ClaimTables.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"

#include <QHash>

#include <optional>
#include <stdexcept>

namespace claims {

namespace {

const QString kBase = QStringLiteral("temprequest");
// The claim lines' index of their claim numbers (sql/company/89-claims.sql).
const QString kClaimNumberIndex = QStringLiteral("ix_finalrequest_no");

QString scratchOf(const core::Context& ctx) { return core::scratchTableName(kBase, ctx.scratchSuffix); }

QList<ClaimLine> readClaimLines(vdb::Connection& conn, const QString& table, bool locking = false)
{
    vdb::Query q(conn);
    // The locking read takes the chosen lines alone: joined to the kinds of
    // service, it locked the kinds' rows too, shared by every workstation and
    // taken in the order of each one's lines, which met in circles.
    if (locking) {
        q.setSql(QStringLiteral("SELECT t.id FROM `%1` t ORDER BY t.id FOR UPDATE").arg(table));
        q.open();
        q.close();
    }
    q.setSql(QStringLiteral("SELECT t.id, t.sn, s.servname, t.srvcode, t.airlineid, t.tktno, t.paxname, t.routex, "
                            "t.status, t.remarks, t.issuedate, t.grandtot "
                            "FROM `%1` t LEFT JOIN services s ON s.servcode = t.srvcode ORDER BY t.id")
                 .arg(table));
    q.open();
    QList<ClaimLine> lines;
    for (; !q.eof(); q.next()) {
        ClaimLine l;
        l.id = q.field(0).asInt64();
        l.sn = q.field(1).asInt64();
        l.serviceName = q.field(2).asString();
        l.srvcode = q.field(3).asInteger();
        l.airlineId = q.field(4).asString();
        l.tktno = q.field(5).asString();
        l.paxname = q.field(6).asString();
        l.route = q.field(7).asString();
        l.status = q.field(8).asString();
        l.remarks = q.field(9).asString();
        l.issueDate = q.field(10).asDate();
        l.grandtot = Amount::of(q.field(11));
        lines.append(l);
    }
    return lines;
}

// The scratch rows of one document, bound on `q`: its carrier (none for a
// service without one), its number and its service. A ticket number alone
// is no document: two carriers issue the same numbers.
QString sameDocumentSql(vdb::Query& q, const QString& airlineId, const QString& docno, int srvcode)
{
    q.bind(QStringLiteral("da"), airlineId.trimmed());
    q.bind(QStringLiteral("dd"), docno);
    q.bind(QStringLiteral("dc"), srvcode);
    return QStringLiteral("TRIM(IFNULL(airlineid, '')) = :da AND tktno <=> :dd AND IFNULL(srvcode, 0) = :dc");
}

using Saved = core::Outcome<SavedClaim>;

Saved refuseEmpty()
{
    return Saved::refuse(QStringLiteral("لم يتم  اختيار التذاكر المراد ادرجها في المطالبة بصورة صحيحة"), {},
                         core::Severity::Error);
}

// The claim's rows in `finalrequest` under `number` (a number, or the
// variable of the statement that draws it), one per line.
vdb::Insert claimRows(const QVariant& number, const QDate& date, const ClaimHeader& h, const QList<ClaimLine>& lines,
                      bool keepLineRemarks)
{
    vdb::Insert ins(QStringLiteral("finalrequest"));
    for (const ClaimLine& l : lines) {
        ins.row()
            .set(QStringLiteral("requestno"), number)
            .set(QStringLiteral("requestdate"), dateValue(date))
            .set(QStringLiteral("agentid"), h.customer)
            .set(QStringLiteral("airlineid"), l.airlineId)
            .set(QStringLiteral("tktno"), l.tktno)
            .set(QStringLiteral("issuedate"), dateValue(l.issueDate))
            .set(QStringLiteral("paxname"), l.paxname)
            .set(QStringLiteral("routex"), l.route)
            .set(QStringLiteral("grandtot"), l.grandtot.toVariant())
            .set(QStringLiteral("xname"), h.printedName)
            .set(QStringLiteral("status"), l.status)
            // A modification keeps each line's own remarks: a line added
            // since the load has none, and never takes another line's.
            .set(QStringLiteral("remarks"), (keepLineRemarks ? l.remarks : h.remarks).left(75))
            .set(QStringLiteral("srvcode"), l.srvcode)
            .set(QStringLiteral("movesn"), l.sn);
    }
    return ins;
}

// The first of the claim's lines whose ledger row is gone or is no longer
// the customer's since the line was chosen, refused naming its document.
std::optional<Saved> lineGone(vdb::Connection& conn, const QList<ClaimLine>& lines, qint64 customer)
{
    QList<qint64> keys;
    for (const ClaimLine& l : lines)
        keys << l.sn;
    const std::optional<qint64> sn = firstGone(conn, serviceClaimMark(), QStringLiteral("a.agentid = :customer"), keys,
                                               [customer](vdb::Query& q) { q.bind(QStringLiteral("customer"), customer); });
    if (!sn)
        return std::nullopt;
    for (const ClaimLine& l : lines)
        if (l.sn == *sn)
            return Saved::refuse(QStringLiteral("الحركة %1 لم تعد في حساب العميل منذ اختيارها، لم يتم حفظ المطالبة")
                                     .arg(l.tktno.trimmed()),
                                 {}, core::Severity::Error);
    return std::nullopt;
}

// The first of the claim's ledger lines already on another claim, named
// by its carrier and ticket (firstClaimed), or on an invoice that a claim of
// invoices holds, named with that claim (invoiceClaimHolding); then lineGone.
std::optional<Saved> claimedElsewhere(vdb::Connection& conn, qint64 customer, const QList<ClaimLine>& lines,
                                      qint64 modified = 0, const QList<qint64>& leaving = {})
{
    QList<qint64> keys;
    for (const ClaimLine& l : lines)
        keys << l.sn;
    if (const std::optional<QString> held = invoiceClaimHolding(conn, keys))
        return Saved::refuse(*held, {}, core::Severity::Error);
    const std::optional<qint64> sn = firstClaimed(conn, serviceClaimMark(), keys, modified, {}, leaving);
    if (!sn)
        return lineGone(conn, lines, customer);
    // A ticket is named by its carrier and number; any other line (a note,
    // a service without a carrier) is no ticket, and is named by its
    // document alone.
    for (const ClaimLine& l : lines)
        if (l.sn == *sn)
            return Saved::refuse(l.airlineId.trimmed().isEmpty()
                                     ? QStringLiteral("تم اضافة هذه الحركة لمطالبة سابقة ") + l.tktno.trimmed()
                                     : QStringLiteral("تم اضافة هذه التذكرة لمطالبة سابقة ") + l.airlineId.trimmed() +
                                           QLatin1Char('-') + l.tktno.trimmed(),
                                 {}, core::Severity::Error);
    return lineGone(conn, lines, customer);
}

// After claimedElsewhere, the rows locked: the first line whose row changed
// since it was chosen (its amount, currency, settlement or a sale that
// settled it, its customer, its approval: what the workstation kept of it
// when the line was added, or when a saved claim was loaded), or whose row
// holds another figure than the line asks, refused naming what changed. A
// claim asks for what the ledger holds, never a figure a list showed before.
std::optional<Saved> changedSinceChosen(const core::Context& ctx, const QString& holder, const QList<ClaimLine>& lines)
{
    QList<qint64> keys;
    for (const ClaimLine& l : lines)
        if (l.sn > 0)
            keys << l.sn;
    if (keys.isEmpty())
        return std::nullopt;
    if (const std::optional<core::Outcome<>> changed =
            ledger::unchangedRowsRefusal(ctx, ledger::keptChosenRows(ctx, holder, keys)))
        return Saved::refuse(changed->message, {}, core::Severity::Error);
    QStringList list;
    for (qint64 k : keys)
        list << QString::number(k);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, Debit - Credit FROM agentmove WHERE sn IN (%1) ORDER BY sn FOR UPDATE")
                 .arg(list.join(QLatin1Char(','))));
    q.open();
    QHash<qint64, Amount> asks;
    for (; !q.eof(); q.next())
        asks.insert(q.field(0).asInt64(), Amount::of(q.field(1)));
    for (const ClaimLine& l : lines) {
        const auto now = asks.constFind(l.sn);
        if (now != asks.constEnd() && *now != l.grandtot)
            return Saved::refuse(
                QStringLiteral("تغيرت قيمة او عملة الحركة %1 بعد اختيارها، لم يتم الحفظ").arg(l.tktno.trimmed()), {},
                core::Severity::Error);
    }
    return std::nullopt;
}

// Marks the claim's ledger lines claimed, each by its own key and only
// when it is the claim's customer's.
void markClaimed(const core::Context& ctx, qint64 customer, const QList<ClaimLine>& lines)
{
    QList<qint64> keys;
    for (const ClaimLine& l : lines)
        if (l.sn > 0)
            keys.append(l.sn);
    if (keys.isEmpty())
        return;
    ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows(keys).onlyOf(customer),
                               ledger::CustomerChange().set(ledger::CustomerColumn::Claimed, 1));
}

// Empties the scratch rows the claim was made of, and no row added since.
void removeScratchRows(vdb::Connection& conn, const QString& table, const QList<ClaimLine>& lines)
{
    QList<qint64> ids;
    for (const auto& l : lines)
        ids << l.id;
    deleteScratchRows(conn, table, ids);
}

} // namespace

QString serviceClaimTable(const core::Context& ctx) { return scratchOf(ctx); }

void ensureServiceClaimTable(const core::Context& ctx)
{
    core::ensureScratchTable(ctx.company(), kBase, ctx.scratchSuffix);
}

const QList<ServiceChoice>& serviceChoices()
{
    static const QList<ServiceChoice> choices = {
        {QStringLiteral("اصدار تذاكر"), 1},  {QStringLiteral("تأمين صحي"), 2},  {QStringLiteral("حجز فندقي"), 3},
        {QStringLiteral("ايجار سيارات"), 12}, {QStringLiteral("تأشيرات"), 13},
    };
    return choices;
}

QList<LedgerLine> customerLedgerLines(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to,
                                      std::optional<int> service)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT sn, airlineid, Docno, Status, Debit - Credit, paxname, XDate, routex, requested, "
                         "srvcode FROM agentmove"));
    q.add(QStringLiteral("WHERE XDate >= :d1 AND XDate <= :d2 AND NOT (Status <=> 'VO') AND agentid = :c"));
    q.add(QStringLiteral("AND NOT (srvcode <=> 4) AND NOT (srvcode <=> 5)"));
    if (service)
        q.add(QStringLiteral("AND srvcode = :s")).bind(QStringLiteral("s"), *service);
    q.add(QStringLiteral("ORDER BY XDate, sn"));
    q.bind(QStringLiteral("d1"), from).bind(QStringLiteral("d2"), to).bind(QStringLiteral("c"), customer);
    q.open();
    QList<LedgerLine> lines;
    for (; !q.eof(); q.next()) {
        LedgerLine l;
        l.sn = q.field(0).asInt64();
        l.airlineId = q.field(1).asString();
        l.docno = q.field(2).asString();
        l.status = q.field(3).asString();
        l.grandtot = Amount::of(q.field(4));
        l.paxname = q.field(5).asString();
        l.issueDate = q.field(6).asDate();
        l.route = q.field(7).asString();
        l.requested = q.field(8).asInteger() == 1;
        l.srvcode = q.field(9).asInteger();
        lines.append(l);
    }
    return lines;
}

QList<ClaimLine> serviceClaimLines(const core::Context& ctx) { return readClaimLines(ctx.company(), scratchOf(ctx)); }

Amount claimTotal(const QList<ClaimLine>& lines, int places)
{
    Amount sum = Amount::fromInt(0, places);
    for (const ClaimLine& l : lines)
        sum += l.grandtot;
    return sum.rounded(places);
}

core::Outcome<> addClaimLine(const core::Context& ctx, const LedgerLine& line)
{
    using O = core::Outcome<>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        // The row as stored now, not as the list showed it: on a claim by its
        // mark or by a claim's line.
        vdb::Query m(conn);
        m.setSql(QStringLiteral("SELECT %1 FROM agentmove a WHERE a.sn = :sn")
                     .arg(ledger::claimedRowSql(QStringLiteral("a."))));
        m.bind(QStringLiteral("sn"), line.sn);
        m.open();
        if (line.requested || (!m.eof() && m.field(0).asBoolean()))
            return O::refuse(QStringLiteral("تم اضافة هذه التذكرة لمطالبة سابقة"), {}, core::Severity::Error);
        m.close();
        // The same document in the same status: a ticket is its carrier's
        // number, and another carrier's ticket (or another service's
        // document) under the same number is another line.
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT 1 FROM `%1` WHERE %2 AND status <=> :s LIMIT 1")
                     .arg(table, sameDocumentSql(q, line.airlineId, line.docno, line.srvcode)));
        q.bind(QStringLiteral("s"), line.status);
        q.open();
        if (!q.eof())
            return O::refuse(QStringLiteral("تم اختيار هذه التذكرة سابقاً "), {}, core::Severity::Error);
        q.close();
        vdb::Insert ins(table);
        ins.row()
            .set(QStringLiteral("sn"), line.sn)
            .set(QStringLiteral("issuedate"), dateValue(line.issueDate))
            .set(QStringLiteral("airlineid"), line.airlineId)
            .set(QStringLiteral("tktno"), line.docno)
            .set(QStringLiteral("routex"), line.route)
            .set(QStringLiteral("paxname"), line.paxname)
            .set(QStringLiteral("grandtot"), line.grandtot.toVariant())
            .set(QStringLiteral("srvcode"), line.srvcode)
            .set(QStringLiteral("status"), line.status);
        ins.exec(conn);
        // What the row is now, for the save to find what changed since.
        if (line.sn > 0)
            ledger::keepChosenRows(ctx, table, {line.sn});
        return O::done({});
    });
}

void removeClaimDocument(const core::Context& ctx, const ClaimLine& line)
{
    const QString table = scratchOf(ctx);
    vdb::Query q(ctx.company());
    // A line without a document number shares no document: it goes alone.
    if (line.tktno.trimmed().isEmpty()) {
        q.setSql(QStringLiteral("DELETE FROM `%1` WHERE id = :id").arg(table));
        q.bind(QStringLiteral("id"), line.id);
    } else {
        q.setSql(QStringLiteral("DELETE FROM `%1` WHERE %2")
                     .arg(table, sameDocumentSql(q, line.airlineId, line.tktno, line.srvcode)));
    }
    q.exec();
    ledger::forgetUnlistedRows(ctx, table, table);
}

void clearServiceClaim(const core::Context& ctx)
{
    const QString table = scratchOf(ctx);
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
    ledger::forgetUnlistedRows(ctx, table, QString());
}

core::Outcome<SavedClaim> saveServiceClaim(const core::Context& ctx, const ClaimHeader& header)
{
    if (header.customer == 0)
        return Saved::refuse(QStringLiteral("يجب تحديد رقم الجهة بصورة صحيحة"), QStringLiteral("CB2"),
                             core::Severity::Error);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, header.date, QStringLiteral("DTP3")))
        return Saved::refusedAs(*far);
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return core::saveInTransaction<Saved>(conn, [&]() -> Saved {
        const QList<ClaimLine> lines = readClaimLines(conn, table, true);
        if (lines.isEmpty())
            return refuseEmpty();
        if (std::optional<Saved> claimed = claimedElsewhere(conn, header.customer, lines))
            core::rollBackWith(*claimed);
        if (std::optional<Saved> changed = changedSinceChosen(ctx, table, lines))
            core::rollBackWith(*changed);
        markClaimed(ctx, header.customer, lines);
        removeScratchRows(conn, table, lines);
        ledger::forgetUnlistedRows(ctx, table, table);
        const std::optional<qint64> number =
            writeNumberedClaim(ctx, core::NumberSequence::Claim, QStringLiteral("finalrequest"),
                               [&](const QVariant& no) { return claimRows(no, header.date, header, lines, false); });
        if (!number)
            core::rollBackWith(Saved::refuse(QStringLiteral("توجد مطالبة سابقة بنفس الرقم في ملف الحركة"), {},
                                             core::Severity::Error));
        core::WriteTrace(ctx, QStringLiteral("اعداد مطالبة بالخدمات"), QString::number(*number),
                         QString::number(header.customer), QString::number(lines.size()));
        Saved done = Saved::done({*number}, QStringLiteral("تم اعداد المطالبة بنجاح"));
        done.severity = core::Severity::Confirmation;
        return done;
    });
}

core::Outcome<LoadedClaim> loadServiceClaim(const core::Context& ctx, qint64 number)
{
    using O = core::Outcome<LoadedClaim>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        conn.execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        // Left joins: a line whose customer or service has left its list
        // is still the claim's, and a modification must not lose it.
        vdb::Query q(conn);
        q.add(QStringLiteral("SELECT a.requestdate, a.agentid, b.Agency, a.xname, a.remarks"));
        q.add(QStringLiteral("FROM finalrequest a LEFT JOIN agencies b ON b.AgencyID = a.agentid"));
        q.add(QStringLiteral("WHERE a.requestno = :n ORDER BY a.sn"));
        q.bind(QStringLiteral("n"), number);
        q.open();
        if (q.eof())
            return O::refuse(QStringLiteral("لا توجد مطالية بهذا الرقم"), QStringLiteral("E1"), core::Severity::Error);
        LoadedClaim c;
        c.number = number;
        c.date = q.field(0).asDate();
        for (; !q.eof(); q.next()) {
            c.customer = q.field(1).asInt64();
            c.customerName = q.field(2).asString();
            c.printedName = q.field(3).asString();
            c.remarks = q.field(4).asString();
        }
        q.close();
        vdb::Query copy(conn);
        copy.setSql(QStringLiteral("INSERT INTO `%1` (sn, tktno, issuedate, paxname, routex, grandtot, status, "
                                   "remarks, srvcode, airlineid) "
                                   "SELECT movesn, tktno, issuedate, paxname, routex, grandtot, status, remarks, "
                                   "srvcode, airlineid FROM finalrequest WHERE requestno = :n ORDER BY sn")
                        .arg(table));
        copy.bind(QStringLiteral("n"), number);
        copy.exec();
        c.lines = readClaimLines(conn, table);
        // The claim's rows as they stand now: its modification refuses one
        // changed since the load.
        ledger::forgetUnlistedRows(ctx, table, QString());
        QList<qint64> keys;
        for (const ClaimLine& l : c.lines)
            if (l.sn > 0)
                keys << l.sn;
        ledger::keepChosenRows(ctx, table, keys);
        return O::done(c);
    });
}

core::Outcome<SavedClaim> modifyServiceClaim(const core::Context& ctx, qint64 loaded, const ClaimHeader& header)
{
    if (loaded <= 0)
        return Saved::refuse(QStringLiteral("يجب عرض المطالبة المراد تعديلها اولاً"), QStringLiteral("E1"),
                             core::Severity::Error);
    if (header.customer == 0)
        return Saved::refuse(QStringLiteral("يجب تحديد رقم الجهة بصورة صحيحة"), QStringLiteral("CB2"),
                             core::Severity::Error);
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return core::saveInTransaction<Saved>(conn, [&]() -> Saved {
        const QList<ClaimLine> lines = readClaimLines(conn, table, true);
        if (lines.isEmpty())
            return refuseEmpty();
        // The ledger rows first, then the claim's own lines: every path that
        // reads a row's claim locks the row before its line. The rows of the
        // lines it has now too, which it takes off.
        const ClaimedMark mark = serviceClaimMark();
        const QList<qint64> leaving = claimedRowsOf(conn, mark, kClaimNumberIndex, loaded);
        if (std::optional<Saved> claimed = claimedElsewhere(conn, header.customer, lines, loaded, leaving))
            core::rollBackWith(*claimed);
        QList<qint64> held = leaving;
        for (const ClaimLine& l : lines)
            held << l.sn;
        if (std::optional<Saved> changed = changedSinceChosen(ctx, table, lines))
            core::rollBackWith(*changed);
        // Then the claim's number: its lines may all be gone, and another
        // modification of it may hold none of these ledger rows.
        lockClaimNumber(conn, QStringLiteral("requestsn"), loaded);
        // Its lines are now what no one else changes: the rows of any it
        // did not know of are locked before its lines are.
        lockClaimedRows(conn, mark, kClaimNumberIndex, loaded, held);
        vdb::Query q(conn);
        // Along the claim numbers' index: in the key's order the server read
        // the table from its start, through other claims' lines.
        q.setSql(QStringLiteral("SELECT requestdate FROM finalrequest FORCE INDEX (%1) "
                                "WHERE requestno = :n ORDER BY sn LIMIT 1 FOR UPDATE")
                     .arg(kClaimNumberIndex));
        q.bind(QStringLiteral("n"), loaded);
        q.open();
        // The claim keeps the date it was made on; one whose rows are gone
        // takes the date shown, held to every document's reach.
        const bool shown = q.eof();
        const QDate date = shown ? header.date : q.field(0).asDate();
        q.close();
        const std::optional<core::Outcome<>> far =
            shown ? core::documentDateRefusal(ctx, date, QStringLiteral("DTP3")) : std::nullopt;
        if (far)
            core::rollBackWith(Saved::refusedAs(*far));
        deleteClaimLines(conn, mark, kClaimNumberIndex, loaded);
        claimRows(loaded, date, header, lines, true).exec(conn);
        markClaimed(ctx, header.customer, lines);
        removeScratchRows(conn, table, lines);
        ledger::forgetUnlistedRows(ctx, table, table);
        core::WriteTrace(ctx, QStringLiteral("تعديل مطالبة بالخدمات"), QString::number(loaded),
                         QString::number(header.customer), QString::number(lines.size()));
        return Saved::done({loaded}, QStringLiteral("تم تعديل المطالبة بنجاح"));
    });
}

core::Outcome<> clearClaimedMark(const core::Context& ctx, qint64 ledgerSn)
{
    using O = core::Outcome<>;
    vdb::Connection& conn = ctx.company();
    return core::saveInTransaction<O>(conn, [&]() -> O {
        // The row under its lock, and the claim whose line names it read as
        // the row is: a line a claim's modification took off keeps its mark
        // until it is cleared here, a line still on a saved claim keeps it.
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT TRIM(IFNULL(a.Docno, '')), %1 FROM agentmove a WHERE a.sn = :sn FOR UPDATE")
                     .arg(ledger::rowClaimSql(QStringLiteral("a."))));
        q.bind(QStringLiteral("sn"), ledgerSn);
        q.open();
        if (!q.eof() && !q.field(1).isNull())
            return O::refuse(QStringLiteral("الحركة %1 داخلة في المطالبة رقم %2، لا يمكن الغاء مطالبتها قبل رفعها من "
                                            "المطالبة")
                                 .arg(q.field(0).asString(), q.field(1).asString()),
                             {}, core::Severity::Error);
        const QString docno = q.eof() ? QString() : q.field(0).asString();
        q.close();
        ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows({ledgerSn}),
                                   ledger::CustomerChange().set(ledger::CustomerColumn::Claimed, 0));
        core::WriteTrace(ctx, QStringLiteral("الغاء مطالبة"), docno, QString::number(ledgerSn));
        return O::done({});
    });
}

qint64 nextServiceClaimNumber(const core::Context& ctx)
{
    return core::nextNumber(ctx, core::NumberSequence::Claim);
}

} // namespace claims
