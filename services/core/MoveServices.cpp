/*
 * Moves a picked set of services from the customers they were listed under to one new customer,
 * optionally giving them a new date. The picks live in a scratch table whose agentid column
 * records the customer shown at picking time, and that number is the snapshot the move later
 * compares with the locked rows. Listing, picking and unpicking build up the table; moveServices
 * then checks the request and answers with a question, and a yes to it runs move(). That runs one
 * transaction: lock and read everything, refuse if one service fails a check, then rewrite ledger,
 * service, cashier and journal rows, write the trace and empty the picks. The scratch table must
 * exist before picks are read or written, so ensurePickedTable comes first.
 */
#include "services/core/MoveServices.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "services/core/ModifyService.h"
#include "services/core/ServiceJournal.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"
#include "shell/core/ScratchTables.h"
#include "shell/core/Text.h"

#include <QHash>

#include <stdexcept>

namespace services {

namespace {

// A table name cannot be bound as a parameter, so the statements here that put one in their text
// pass it through this check first. A rejected name throws instead of giving a refusal Outcome,
// and does so before the SQL reaches the database.
QString safe(const QString& table)
{
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("not a table name: \"" + table.toStdString() + '"');
    return table;
}

// Reads by column position: key, date, carrier, document number, status, customer number. The
// selects of listServices and pickedServices both follow this order, so a column added or moved in
// one must change in the other and here. The query must already be open.
QList<ListedService> readListed(vdb::Query& q)
{
    QList<ListedService> list;
    for (; !q.eof(); q.next())
        list.append({q.field(0).asInt64(), q.field(1).asDate(), q.field(2).asInteger(), q.field(3).asString(),
                     q.field(4).asString(), q.field(5).asInteger()});
    return list;
}

// A picked service as it is now, its rows locked.
struct Held {
    qint64 sn = 0;
    // The account is the one on the service row before the move, trimmed. It stays the old one
    // after the row is rewritten, and moveJournalLine finds the customer's lines by it.
    QString docno, status, account;
    qint64 seqsn = 0;
    int oldAgent = 0;  // the customer it stood on when it was listed
    bool moved = false;  // it no longer stands on that customer
    QList<qint64> cashierItems;  // its cashier rows' keys, locked
    // Either flag refuses the whole move. They are gathered over all of the service's cashier and
    // customer-ledger rows, so one marked row is enough.
    bool invoiced = false, settled = false;
};

// Locks the picked services with their cashier and ledger rows and reports how each stands now. It
// decides nothing itself: move() turns the flags into refusals. A pick whose foreigntrans row is
// gone drops out in the inner join, so the result can be shorter than the pick list, or empty.
QList<Held> lockPicked(const core::Context& ctx, const QString& table)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT a.sn, a.docno, a.status, a.clientglaccno, a.seqsn, p.agentid FROM `%1` p "
                            "INNER JOIN foreigntrans a ON a.sn = p.sn ORDER BY p.sn FOR UPDATE")
                 .arg(safe(table)));
    q.open();
    QList<Held> held;
    for (; !q.eof(); q.next()) {
        Held h;
        h.sn = q.field(0).asInt64();
        h.docno = q.field(1).asString();
        h.status = q.field(2).asString();
        h.account = q.field(3).asString().trimmed();
        h.seqsn = q.field(4).asInt64();
        h.oldAgent = q.field(5).asInteger();
        held << h;
    }
    q.close();
    // The service row names its customer by account: the account of the
    // customer it was listed under, read under the locks held.
    for (Held& h : held) {
        const std::optional<lookups::Party> listed = lookups::customerNumbered(ctx, QString::number(h.oldAgent), false);
        // A customer that can no longer be found counts as moved too, since there is no account to
        // compare with. Example: a service picked under customer 12, whose row now carries the
        // account of customer 15, differs from 12's account and is marked moved.
        h.moved = !listed || listed->account.trimmed() != h.account;
    }
    // Every service's cashier rows, then every one's ledger rows by their
    // keys: the order a sale of the services takes them in
    // (ledger/core/LedgerRows.cpp). The cashier rows of all of them at once,
    // ascending; each service's are then read again under the locks held.
    QList<qint64> usns;
    for (const Held& h : held)
        usns << h.sn;
    lockCashierItems(ctx, usns);
    for (Held& h : held) {
        const CashierItems items = lockCashierItems(ctx, h.sn);
        h.cashierItems = items.keys;
        h.invoiced = items.invoiced;
    }
    const QList<qint64> rows =
        usns.isEmpty() ? QList<qint64>{}
                       : ledger::lockRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofServices(usns));
    // A service need not have ledger rows, and an IN list with nothing in it is not valid SQL.
    if (!rows.isEmpty()) {
        QStringList keys;
        for (qint64 k : rows)
            keys << QString::number(k);
        q.setSql(QStringLiteral("SELECT usn, compromise, applyx, IFNULL(agentid, 0) FROM agentmove WHERE sn IN (%1) "
                                "ORDER BY sn FOR UPDATE")
                     .arg(keys.join(QLatin1Char(','))));
        q.open();
        for (; !q.eof(); q.next())
            for (Held& h : held)
                if (h.sn == q.field(0).asInt64()) {
                    // A row counts as settled by its settlement number or by a non-zero applyx.
                    // The flags are only ever raised, so a later unsettled row of the same service
                    // does not clear them.
                    h.settled = h.settled || isSettled(q.field(1).asString()) || q.field(2).asInteger() != 0;
                    // The ledger must agree with the pick as well as the service row does. Picked
                    // under 12 with a ledger row on 15 means moved; a NULL agentid reads as 0 and
                    // so also differs from 12.
                    h.moved = h.moved || q.field(3).asInt64() != h.oldAgent;
                }
        q.close();
    }
    return held;
}

// The customer line of the service's journal entry goes to the new account,
// its amounts, key and entry number kept.
void moveJournalLine(const core::Context& ctx, const Held& h, const ServiceJournal& journal, const QString& newAccount)
{
    // Without an entry there is nothing to rewrite. An empty old account has to stop here too,
    // because it would match lines whose own account is blank and put them on the new customer.
    if (!journal.found() || h.account.isEmpty())
        return;
    QList<ledger::JournalLine> lines = ledger::documentLines(ctx, journal.key, journal.entry);
    bool moved = false;
    // Every line on the old account changes, not just the first, so an entry with two lines on the
    // customer moves both. Both sides are compared trimmed.
    for (ledger::JournalLine& l : lines)
        if (l.accno.trimmed() == h.account) {
            l.accno = newAccount;
            moved = true;
        }
    // An entry that has no line on the old account is left unwritten.
    if (!moved)
        return;
    // The posting is given all the lines of the entry, the unchanged ones included, because the
    // entry is rewritten as a whole.
    ledger::Posting posting(ctx, journal.key);
    for (const ledger::JournalLine& l : lines)
        posting.add(l);
    const auto written = posting.rewrite(journal.entry, journal.entry, ledger::Dropped::Zero, false);
    // The refusal rolls back the whole transaction, including services moved earlier in the same
    // run.
    if (written.refused())
        core::rollBackWith(MoveOutcome::refusedAs(written));
}

// Works in two passes over the held services: the first only checks, the second writes. One
// service that fails a check therefore stops the move for all of them before a row is changed.
MoveOutcome move(const core::Context& ctx, const QString& table, const MoveTarget& target, const CustomerChoice& to)
{
    return core::saveInTransaction<MoveOutcome>(
        ctx.company(), [&]() -> MoveOutcome {
            const QList<Held> held = lockPicked(ctx, table);
            // moveServices has already looked for picks, but without locks and before the operator
            // answered. Picks or services may have gone in the meantime.
            if (held.isEmpty())
                core::rollBackWith(MoveOutcome::refuse(QStringLiteral("لم يتم تحديد اي تذكرة للتغيير"),
                                                       QStringLiteral("ComboBox1")));
            // Filled in the checking pass and used again in the writing pass, so each service's
            // entry is looked up once.
            QHash<qint64, ServiceJournal> journals;
            for (const Held& h : held) {
                if (h.moved)
                    core::rollBackWith(MoveOutcome::refuse(
                        QStringLiteral("تم تغيير جهة الخدمة ") + h.docno +
                            QStringLiteral(" من مستخدم آخر بعد عرض القائمة، لم يتم تبديل الجهة. اعد عرض القائمة"),
                        QString(), core::Severity::Error));
                if (h.invoiced)
                    core::rollBackWith(MoveOutcome::refuse(QStringLiteral("الخدمة ") + h.docno +
                                                               QStringLiteral(" مفوترة للعميل لا يمكن تغيير جهتها"),
                                                           QString(), core::Severity::Error));
                if (h.settled)
                    core::rollBackWith(MoveOutcome::refuse(QStringLiteral("الخدمة ") + h.docno +
                                                               QStringLiteral(" مسواة في حساب العميل لا يمكن تغيير جهتها"),
                                                           QString(), core::Severity::Error));
                // The journal keeps the sale on the old customer unless its
                // lines move with it.
                journals[h.sn] = findServiceJournal(ctx, h.sn);
                // A lost entry refuses the move. One that is neither lost nor found lets it go on,
                // and moveJournalLine then leaves the journal alone.
                if (journals[h.sn].lost())
                    core::rollBackWith(
                        MoveOutcome::refuse(lostJournalMessage(h.docno), QString(), core::Severity::Error));
            }
            for (const Held& h : held) {
                ledger::moveCustomerRows(ctx, ledger::RowSelection::ofService(h.sn),
                                         {to.number.toLongLong(), to.account, QString::number(h.oldAgent), target.date});

                core::faultPoint("foreigntrans");
                vdb::Query q(ctx.company());
                // The date clause and the binding of d below hang on the same condition and must
                // stay together. Without a target date the service keeps its own xdate.
                q.setSql(QStringLiteral("UPDATE foreigntrans SET clientglaccno = :acc") +
                         (target.date ? QStringLiteral(", xdate = :d") : QString()) +
                         QStringLiteral(" WHERE sn = :k"));
                q.clearParams();
                q.bind(QStringLiteral("acc"), to.account).bind(QStringLiteral("k"), h.sn);
                if (target.date)
                    q.bind(QStringLiteral("d"), *target.date);
                q.exec();

                // By the keys locked above: along the service's index the
                // write held, at REPEATABLE READ, the gap past its rows.
                core::faultPoint("cashier");
                // A service without cashier rows skips the update, as the key list would be empty.
                if (!h.cashierItems.isEmpty()) {
                    q.setSql(QStringLiteral("UPDATE cashier SET custid = :n, genaccno = :acc, agentname = :name") +
                             (target.date ? QStringLiteral(", xdate = :d") : QString()) +
                             QStringLiteral(" WHERE sn IN (%1)").arg(ledger::keyList(h.cashierItems)));
                    // The query object is the one used for the service row above, so its
                    // parameters are dropped before the new ones are bound.
                    q.clearParams();
                    q.bind(QStringLiteral("n"), to.number).bind(QStringLiteral("acc"), to.account);
                    q.bind(QStringLiteral("name"), to.name);
                    if (target.date)
                        q.bind(QStringLiteral("d"), *target.date);
                    q.exec();
                }

                moveJournalLine(ctx, h, journals.value(h.sn), to.account);

                core::faultPoint("traceop");
                // One trace per service, with the old and new customer numbers as text. A move
                // from 12 to 15 records "Old= 12" and "New= 15" with the service's status and key.
                core::WriteTrace(ctx, QStringLiteral("تعديل جهة خدمة ") + h.docno, h.status,
                                 QStringLiteral("Old= ") + QString::number(h.oldAgent),
                                 QStringLiteral("New= ") + to.number, QString::number(h.sn));
            }
            // Reached only when every service has been written; a refusal above leaves the picks
            // for another try.
            clearPicked(ctx, table);
            Moved m;
            // Counts the services actually held and moved, which leaves out picks whose service
            // row no longer exists.
            m.services = int(held.size());
            MoveOutcome done = MoveOutcome::done(m, QStringLiteral("تم تبديل الجهة  هذه  بنجاح"));
            done.severity = core::Severity::Confirmation;
            return done;
        });
}

} // namespace

std::optional<CustomerChoice> customerNumbered(const core::Context& ctx, const QString& number)
{
    const std::optional<lookups::Party> customer = lookups::customerNumbered(ctx, number);
    // A customer without an account is treated like an unknown number, because the move writes the
    // account into the service, ledger, cashier and journal rows.
    if (!customer || customer->account.isEmpty())
        return std::nullopt;
    return CustomerChoice{customer->number, customer->name, customer->account};
}

QString pickedTableName(const QString& suffix) { return core::scratchTableName(QStringLiteral("temptktft"), suffix); }

void ensurePickedTable(vdb::Connection& company, const QString& table)
{
    // The plain name is the template table itself, which the statement below copies, so there is
    // nothing to create.
    if (table.compare(QLatin1String("temptktft"), Qt::CaseInsensitive) == 0)
        return;
    // LIKE copies the columns and indexes but no rows, and a table that already exists keeps its
    // picks. MySQL commits an open transaction on CREATE TABLE, so this must not be called inside
    // one.
    company.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE temptktft").arg(safe(table)));
}

QList<CustomerChoice> moveCustomers(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // Operators below level 2 do not get the agencies marked isnotclient = 1. A NULL mark is left
    // out for them as well, since NULL <> 1 is not true in SQL.
    q.setSql(QStringLiteral("SELECT CAST(AgencyID AS SIGNED) AS agencyid, Agency, GenAccNo FROM agencies") +
             (ctx.operatorLevel < 2 ? QStringLiteral(" WHERE isnotclient <> 1") : QString()) +
             QStringLiteral(" ORDER BY AgencyID"));
    q.open();
    QList<CustomerChoice> list;
    for (; !q.eof(); q.next())
        list.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString().trimmed()});
    return list;
}

QString vendorNameOfCode(const core::Context& ctx, const QString& code)
{
    // An unknown code gives an empty name, not an error.
    const std::optional<lookups::Party> vendor = lookups::vendorNumbered(ctx.company(), code);
    return vendor ? vendor->name : QString();
}

QList<ListedService> listServices(const core::Context& ctx, const MoveFilter& f)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.sn, a.xdate AS issuedate, CAST(a.carrier AS SIGNED) AS airlineid, a.docno AS tktno, "
                         "a.status AS tktstatus, CAST(b.agencyid AS SIGNED) AS agentid"));
    // The customer is found through the service's account, not through a stored number. A service
    // whose account belongs to no agency is not listed, and an account shared by two agencies
    // lists the service once for each.
    q.add(QStringLiteral("FROM foreigntrans a INNER JOIN agencies b ON a.clientglaccno = b.genaccno"));
    // Both end days are included.
    q.add(QStringLiteral("WHERE a.xdate BETWEEN :d1 AND :d2"));
    q.bind(QStringLiteral("d1"), f.from).bind(QStringLiteral("d2"), f.to);
    if (f.customerNo) {
        q.add(QStringLiteral("AND b.agencyid = :c"));
        q.bind(QStringLiteral("c"), vtext::partyNumber(*f.customerNo));
    }
    if (f.status) {
        q.add(QStringLiteral("AND a.status = :s"));
        q.bind(QStringLiteral("s"), *f.status);
    }
    if (f.carrier) {
        q.add(QStringLiteral("AND a.carrier = :k"));
        q.bind(QStringLiteral("k"), QString::number(*f.carrier));
    }
    q.add(QStringLiteral("ORDER BY a.sn"));
    q.open();
    return readListed(q);
}

QList<ListedService> pickedServices(const core::Context& ctx, const QString& table)
{
    // Shows the values copied when each service was picked, not the service as it is now. The
    // difference is noticed only in lockPicked, under the locks.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, xdate, airlineid, tktno, tktstatus, agentid FROM `%1` ORDER BY tktno, sn")
                 .arg(safe(table)));
    q.open();
    return readListed(q);
}

void clearPicked(const core::Context& ctx, const QString& table)
{
    // DELETE stays within the caller's transaction, which move() relies on; TRUNCATE would commit
    // it in MySQL.
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(safe(table)));
}

// A pick is a duplicate when carrier, document number and status all match. With carrier 81,
// number 1234 and status NW already picked, the same ticket as RF can still be added, while a
// second NW is refused.
core::Outcome<> pickService(const core::Context& ctx, const QString& table, const ListedService& s)
{
    vdb::Query q(ctx.company());
    // A ticket is its carrier's number: another carrier's ticket of the
    // same number is another service.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE airlineid = :a AND tktno = :t AND tktstatus = :s")
                 .arg(safe(table)));
    q.bind(QStringLiteral("a"), s.carrier).bind(QStringLiteral("t"), s.docno).bind(QStringLiteral("s"), s.status);
    q.open();
    // A COUNT without grouping returns one row even for an empty table, so no end-of-data check is
    // needed.
    if (q.field(0).asInteger() > 0)
        return core::Outcome<>::refuse(alreadyPickedMessage(), QString(), core::Severity::Error);
    q.close();
    q.setSql(QStringLiteral("INSERT INTO `%1` (sn, xdate, airlineid, tktno, tktstatus, agentid) "
                            "VALUES (:sn, :d, :a, :t, :s, :g)")
                 .arg(safe(table)));
    // The values of t and s are not bound again: the insert relies on those bound for the count
    // above, so clearing the parameters in between would lose the number and the status.
    q.bind(QStringLiteral("sn"), s.sn).bind(QStringLiteral("d"), s.date).bind(QStringLiteral("a"), s.carrier);
    q.bind(QStringLiteral("g"), s.agentId);
    q.exec();
    return core::Outcome<>::done({});
}

void unpickDocument(const core::Context& ctx, const QString& table, const ListedService& picked)
{
    vdb::Query q(ctx.company());
    // Status is not part of the condition, so the NW and RF picks of one ticket are removed
    // together, although they were picked one by one.
    q.setSql(QStringLiteral("DELETE FROM `%1` WHERE airlineid = :a AND tktno = :t").arg(safe(table)));
    q.bind(QStringLiteral("a"), picked.carrier).bind(QStringLiteral("t"), picked.docno);
    q.exec();
}

QList<PickedExportRow> pickedForExport(const core::Context& ctx, const QString& table)
{
    vdb::Query q(ctx.company());
    // Takes the details from the live service row and uses the pick only to choose and order them.
    // The amount is that of the customer-ledger row with the lowest key; a service with no such
    // row is still exported, with a NULL amount.
    q.setSql(QStringLiteral("SELECT a.docno, a.Paxname, a.xdate, a.description, "
                            "(SELECT m.grandtot FROM agentmove m WHERE m.usn = a.sn ORDER BY m.sn LIMIT 1) "
                            "FROM `%1` p INNER JOIN foreigntrans a ON a.sn = p.sn ORDER BY p.tktno, p.sn")
                 .arg(safe(table)));
    q.open();
    QList<PickedExportRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asDate(), q.field(3).asString(),
                     q.field(4).asString()});
    return rows;
}

// Checks the request and returns a question without changing a row; the move happens only when the
// question is answered with yes. The checks run in order and the first that fails is the answer:
// customer given, date accepted, something picked, customer known.
MoveOutcome moveServices(const core::Context& ctx, const QString& table, const MoveTarget& target)
{
    if (target.customerNo.trimmed().isEmpty())
        return MoveOutcome::refuse(QStringLiteral("يجب تحديد اسم الجهة الجديدة"), QStringLiteral("ComboBox1"));
    // The services' new date, when one is given, is a document's.
    if (target.date)
        if (const std::optional<core::Outcome<>> far =
                core::documentDateRefusal(ctx, *target.date, QStringLiteral("DTP3")))
            return MoveOutcome::refusedAs(*far);
    if (pickedServices(ctx, table).isEmpty())
        return MoveOutcome::refuse(QStringLiteral("لم يتم تحديد اي تذكرة للتغيير"), QStringLiteral("ComboBox1"));
    const std::optional<CustomerChoice> to = customerNumbered(ctx, target.customerNo);
    if (!to)
        return MoveOutcome::refuse(QStringLiteral("هذا الرقم غير موجود"), QStringLiteral("ComboBox1"),
                                   core::Severity::Error);
    const QString question = QStringLiteral("هل ترغب فعلاً في تغيير الجهة من ") + QLatin1Char('\n') +
                             target.listedName + QLatin1Char('\n') + QStringLiteral(" الى ") + QLatin1Char('\n') +
                             to->name;
    const CustomerChoice customer = *to;
    // Everything is captured by value because the answer comes after this function has returned.
    // The new customer's number, name and account are those read before the question and are not
    // read again.
    return MoveOutcome::ask(question, [ctx, table, target, customer](bool yes) {
        // A no is a refusal with an empty message; the picks and the services stay as they were.
        if (!yes)
            return MoveOutcome::refuse(QString());
        return move(ctx, table, target, customer);
    });
}

QString alreadyPickedMessage() { return QStringLiteral("تم اختيار هذه التذكرة سابقاً "); }

} // namespace services
