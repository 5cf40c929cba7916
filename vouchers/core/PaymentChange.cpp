#include "vouchers/core/PaymentChange.h"

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/PaymentRows.h"
#include "vouchers/core/VoucherChanges.h"
#include "vouchers/core/VoucherNumbers.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vouchers {

using money::Amount;
using money::Rate;

namespace {

using namespace changes;

QString u(const char* text) { return QString::fromUtf8(text); }


bool same(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// What is stored of a payment now, read with `lock` inside a void: its
// journal lines and its party's ledger row (the customer's or the vendor's).
struct Stored : StoredRow, StoredLedgerRow, StoredJournal {
    std::optional<qint64> movementSn;  // the customer's row in the ledger by invoices
    // A paid refund's voucher: the returns invoice and its payment, the rows
    // by invoices the paid refund wrote under the voucher's serial.
    QList<qint64> refundRows;
    QList<qint64> custody;             // its custody movements
    // Under `lock`: every movement of the custodies its movements stand
    // under, locked, with the custody each stood under then.
    QList<paymentrows::CustodyRow> custodyRows;
    QList<qint64> custodies;           // its custodies (petty.pettyid)
    money::Amount spent;               // what was spent from the custody it handed out
};

// The records (petty) of the custodies the payment of serial `seqsn`
// handed out, by their numbers ascending. Under `lock` each is found by a
// read that locks nothing and locked by its key, then read again under its
// lock (one given another serial since is left out); no other record comes
// under the serial meanwhile, as only a save of the payment, which holds its
// row, writes one. A locking read along the serial's index held, at
// REPEATABLE READ (a server that logs by statement), the gap past the
// serial's records until the change ended, where a neighbouring payment's
// change writes its custody's record: that change waited for this one.
QList<qint64> custodyRecords(const core::Context& ctx, qint64 seqsn, bool lock)
{
    QList<qint64> found;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT pettyid FROM petty WHERE seqsn = :s ORDER BY pettyid"));
        q.bind(QStringLiteral("s"), seqsn);
        q.open();
        for (; !q.eof(); q.next())
            found << q.field(0).asInt64();
    }
    if (!lock)
        return found;
    QList<qint64> held;
    for (const qint64 id : std::as_const(found)) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT seqsn FROM petty WHERE pettyid = :k FOR UPDATE"));
        q.bind(QStringLiteral("k"), id);
        q.open();
        if (!q.eof() && q.field(0).asInt64() == seqsn)
            held << id;
    }
    return held;
}

// The rows by invoices a paid refund wrote under the voucher's serial `l`
// for its customer: the returns invoice and the payment of it, both of the
// invoices' kind. None for any other payment, whose row is of the vouchers'
// kind. Under `lock` they are found, locked by their keys and found again.
QList<qint64> paidRefundRows(const core::Context& ctx, const LoadedPayment& l, bool lock)
{
    if (l.seqsn <= 0 || l.shown.kind != PartyKind::Customer)
        return {};
    vdb::Query q(ctx.company());
    q.setSql(
        QStringLiteral("SELECT sn FROM invmovement WHERE seqsn = :s AND optype = :k AND agencyid = :a ORDER BY sn"));
    q.bind(QStringLiteral("s"), l.seqsn).bind(QStringLiteral("k"), int(ledger::MovementKind::Invoice));
    q.bind(QStringLiteral("a"), l.partyNumber.trimmed());
    if (lock)
        return ledger::lockFoundKeys(ctx.company(), QStringLiteral("invmovement"), q.expandedSql());
    QList<qint64> rows;
    q.open();
    for (; !q.eof(); q.next())
        rows << q.field(0).asInt64();
    return rows;
}

// The cashier items of the refunds a paid refund's voucher `l` paid, locked
// by their keys until the void ends: those stamped with its operation
// serial, and (items paid before the serial was stamped) those of its
// customer's refunds that its settlement holds and that carry its number.
// Found by a read that locks nothing and locked before the voucher's own
// rows, as every save takes a service's cashier row before its ledger
// rows. None for a voucher that paid no refund.
QList<qint64> lockPaidRefundItems(const core::Context& ctx, const LoadedPayment& l)
{
    if (paidRefundRows(ctx, l, false).isEmpty())
        return {};
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "SELECT c.sn FROM cashier c WHERE c.paidseqsn = :s AND c.status = 2 UNION "
        "SELECT c.sn FROM agentmove p JOIN agentmove r ON r.compromise = p.compromise AND r.agentid = p.agentid "
        "AND r.sn <> p.sn AND r.usn > 0 JOIN cashier c ON c.usn = r.usn AND c.status = 2 AND c.receiptno = :n "
        "AND c.paidseqsn = 0 "
        "WHERE p.agentid = :a AND p.srvcode = 5 AND p.Docno = :d AND p.seqsn = :s AND p.Credit = 0 "
        "AND TRIM(IFNULL(p.compromise, '')) NOT IN ('', '0')"));
    q.bind(QStringLiteral("n"), core::sixDigits(l.key.number));
    q.bind(QStringLiteral("a"), l.partyNumber.trimmed().toLongLong());
    q.bind(QStringLiteral("d"), l.key.docno()).bind(QStringLiteral("s"), l.seqsn);
    return ledger::lockFoundKeys(ctx.company(), QStringLiteral("cashier"), q.expandedSql());
}

// The party whose ledger holds the voucher's row: a customer by the number
// its row names, a vendor by his account.
QString ledgerParty(const LoadedPayment& l)
{
    return (l.shown.kind == PartyKind::Vendor ? l.shown.partyAccount : l.partyNumber).trimmed();
}

// What is said of a voucher without its party's ledger row: that it is
// missing, or in whose ledger it stands instead.
QString ledgerRowMissing(const QString& elsewhere, const LoadedPayment& l)
{
    return elsewhere.isEmpty() ? partyRowMissing(l.shown.kind)
                               : ledgerRowElsewhereMessage(l.shown.kind, elsewhere, ledgerParty(l));
}

Stored readStored(const core::Context& ctx, const LoadedPayment& l, bool lock)
{
    Stored s;
    const QString docno = l.key.docno();
    const bool serial = l.seqsn > 0;
    static_cast<StoredRow&>(s) = readVoucherRow(ctx, kPaidoutTable, l.sn, l.key.number, l.key.officeId,
                                                l.key.currency, l.key.cashAccount.trimmed(), lock);
    if (!s.found)
        return s;
    // A voucher voided already (by its void, or by its move to another box
    // or number) is refused for that alone, its rows left unlocked, as a
    // receipt's: a void from a form loaded before the move held its old
    // rows while it waited for those the moved voucher shares with them.
    if (lock && s.voided)
        return s;
    // Its party as its row names it now, under the row's lock: a voucher
    // another workstation gave another party since the form loaded it has
    // its rows under that party, not under the one the form shows.
    s.partyMoved = partyMovedSince(s, l.partyNumber, l.shown.partyAccount);
    s.changed = changedSince(s, l.stamp);
    if (s.partyMoved || s.changed)
        return s;
    {
        const auto where = [&](vdb::Query& q) {
            q.bind(QStringLiteral("d"), docno);
            if (serial)
                q.bind(QStringLiteral("s"), l.seqsn);
            else
                q.bind(QStringLiteral("b"), l.key.officeId);
            return QStringLiteral(" FROM details WHERE srvcode = 5 AND docno = :d AND ") +
                   (serial ? QStringLiteral("seqsn = :s") : QStringLiteral("costcenter = :b"));
        };
        if (lock) {
            vdb::Query find(ctx.company());
            find.setSql(QStringLiteral("SELECT sn") + where(find));
            lockJournalLines(ctx, find);
        }
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT ") + journalColumns(kPaidoutTable) + where(q) + QStringLiteral(" ORDER BY sn"));
        static_cast<StoredJournal&>(s) = readJournal(q, l.key.cashAccount);
    }
    const PartyKind kind = l.shown.kind;
    // The party's row, the payment's rows by which its kind is told, and
    // every row of its serial (those a move left behind in another box or
    // party, which a void's guard reads with the rest): locked after its
    // journal lines, as every writer of a voucher takes them, in each ledger
    // (the customers' first) by their keys, with their settlements' rows
    // (lockPartyRows), not by a locking read along an index, which holds
    // that index's entries against saves locking the same rows by their
    // keys. Every later read or lock of them (the kind's check, the void's
    // guard) then finds them held: a void that took the rows of its serial
    // only in its guard, after its journal lines and custody rows, and a
    // vendor's payment that took the customers' rows after the vendors',
    // each met another writer of the same rows taking them the other way.
    const auto partyWhere = [&](vdb::Query& q) {
        if (kind == PartyKind::Customer) {
            q.bind(QStringLiteral("a"), l.partyNumber.toLongLong());
        } else {
            q.bind(QStringLiteral("a"), l.shown.partyAccount.toLongLong());
            q.bind(QStringLiteral("x"), l.accountCurrency);
        }
        q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("b"), l.key.officeId);
        if (serial)
            q.bind(QStringLiteral("s"), l.seqsn);
        return (kind == PartyKind::Customer
                    ? QStringLiteral(" FROM agentmove WHERE agentid = :a AND srvcode = 5 AND Docno = :d AND "
                                     "Credit = 0 AND GenOfficeID = :b")
                    : QStringLiteral(" FROM vendorstatment WHERE vendorid = :a AND srvstype = 5 AND Docno = :d AND "
                                     "officeid = :b AND xcurr = :x")) +
               (serial ? QStringLiteral(" AND seqsn = :s") : QString());
    };
    if (lock) {
        for (const PartyKind ledger : {PartyKind::Customer, PartyKind::Vendor}) {
            const bool customers = ledger == PartyKind::Customer;
            vdb::Query rows(ctx.company());
            QStringList finds;
            if (kind == ledger)
                finds << QStringLiteral("SELECT sn") + partyWhere(rows);
            if (serial) {
                finds << (customers ? QStringLiteral("SELECT sn FROM agentmove WHERE srvcode = 5 AND seqsn = :ss")
                                    : QStringLiteral("SELECT sn FROM vendorstatment WHERE srvstype = 5 AND seqsn = :ss"));
                rows.bind(QStringLiteral("ss"), l.seqsn);
            } else {
                // Without a serial its kind is told by the rows of its
                // document in its branch and account currency.
                finds << (customers ? QStringLiteral("SELECT sn FROM agentmove WHERE srvcode = 5 AND Docno = :kd AND "
                                                     "GenOfficeID = :kb AND xcurr = :kx")
                                    : QStringLiteral("SELECT sn FROM vendorstatment WHERE srvstype = 5 AND Docno = :kd "
                                                     "AND officeid = :kb AND xcurr = :kx"));
                rows.bind(QStringLiteral("kd"), docno).bind(QStringLiteral("kb"), l.key.officeId);
                rows.bind(QStringLiteral("kx"), l.accountCurrency);
            }
            rows.setSql(finds.join(QStringLiteral(" UNION ")));
            lockPartyRows(ctx, ledger, rows);
        }
    }
    if (kind != PartyKind::Other) {
        // The party's row, read as it stands, which no other save can
        // change any more under the lock.
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn, compromise, xcurr, Credit, amount") + partyWhere(q) +
                 QStringLiteral(" ORDER BY sn"));
        static_cast<StoredLedgerRow&>(s) = readLedgerRow(q);
        if (!s.ledgerSn) {
            // Read without the lock, the voucher may have been given another
            // party, its rows with it, between the read of its own row and
            // that of its ledger row: its own row, read again, tells.
            if (!lock && partyMovedSince(readVoucherRow(ctx, kPaidoutTable, l.sn, l.key.number, l.key.officeId,
                                                        l.key.currency, l.key.cashAccount.trimmed(), false),
                                         l.partyNumber, l.shown.partyAccount)) {
                s.partyMoved = true;
                return s;
            }
            s.elsewhere = ledgerRowElsewhere(ctx, kPaidoutTable, kind, docno, l.seqsn, l.key.officeId,
                                             l.accountCurrency, ledgerParty(l).toLongLong());
        }
    }
    if (kind == PartyKind::Customer) {
        s.movementSn = readMovementRow(ctx, kPaidoutTable, docno, l.seqsn, l.partyNumber, lock);
        s.refundRows = paidRefundRows(ctx, l, lock);
    }
    if (serial) {
        // Its custody movements, with every row of the custodies they stand
        // under, in the order every save takes a custody's rows in, before
        // any number is drawn: its change gives a custody an older release
        // knew by the voucher's number its record's number, taking every row
        // under that number along (the update left each such number to one
        // custody alone), and a save holding one of those rows while it
        // waited for the custody counter met it waiting for that row in a
        // circle.
        if (lock)
            s.custodyRows = paymentrows::lockCustodyRows(ctx, {}, l.seqsn);
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn FROM pettydetails WHERE seqsn = :s ORDER BY sn"));
        q.bind(QStringLiteral("s"), l.seqsn);
        q.open();
        for (; !q.eof(); q.next())
            s.custody << q.field(0).asInt64();
        q.close();
        s.custodies = custodyRecords(ctx, l.seqsn, lock);
        // What was spent under the number its movements hand out: read
        // after its movements are held, as a settlement holds them before
        // it spends, so that no spending comes in after the read.
        if (!s.custody.isEmpty()) {
            q.setSql(QStringLiteral("SELECT COALESCE(SUM(d.pdebit), 0) FROM pettydetails d WHERE d.pid <> '' AND "
                                    "d.pid IN (SELECT h.pid FROM pettydetails h WHERE h.sn IN (%1))")
                         .arg(ledger::keyList(s.custody)));
            q.open();
            s.spent = Amount::of(q.field(0));
        }
    }
    return s;
}

// The `paidout` row's values a modification under its own number writes
// again: the shared ones and its party kind, as a number and as text.
ColumnValues rewrittenPaidout(const core::Context& ctx, const paymentrows::Plan& p, const SavedPayment& s)
{
    const core::PaidoutRow r = paymentrows::paidoutRowOf(p, s, s.entry.entityNo);
    return rewrittenValues(ctx, r, r.entry) +
           ColumnValues{{QStringLiteral("cvstatus"), r.cvstatus}, {QStringLiteral("status"), r.status}};
}

// How a payment's rows are written: by the new payment's own builders.
const RowBuilders<paymentrows::Plan, SavedPayment> kPaymentRows{
    &paymentrows::addPosting,      &paymentrows::paidoutRowInsert, &paymentrows::writeMovement,
    &paymentrows::movementInsert, &paymentrows::rewriteMovement,  &rewrittenPaidout, &SavedPayment::returnNo,
    &paymentrows::movementRow};

// The refusals that depend on what is stored: gone, locked, settled and
// changed, a tagged voucher's date changed.
std::optional<core::Outcome<>> storedRefusal(const Stored& s, const LoadedPayment& l, const PaymentBoxes& now,
                                     bool voiding = true)
{
    if (!s.found)
        return refusal(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"));
    // A voided voucher stays as its void left it: voided once, never
    // brought back by a modification.
    if (s.voided)
        return refusal(PaymentRefusal::Voided,
                       voiding ? voidedAlready() : voidedUnchangeable());
    // A form loaded before another workstation changed the voucher's party
    // is not saved over it.
    if (s.partyMoved)
        return refusal(PaymentRefusal::Changed, partyMovedRefusal(s, voiding));
    if (s.casaClosed)
        return refusal(PaymentRefusal::Locked,
                       voiding ? u("هذا الايصال مقفل لايمكن الغاءه") : u("هذا الايصال مقفل لايمكن تعديله"));
    // Nor over any other value another workstation changed since.
    if (s.changed)
        return refusal(PaymentRefusal::Changed, changedRefusal(voiding));
    if (settledBy(s.compromise)) {
        // The amount as loaded is the one shown: `xmoney` at the places of
        // the box currency (a paid refund's voucher holds the local value
        // there).
        const bool changed = now.amount != l.shown.amount || now.branch != l.key.officeId ||
                             !same(now.boxCurrency, l.key.currency) || !same(now.accountCurrency, l.accountCurrency) ||
                             !same(now.cashAccount, l.key.cashAccount);
        if (changed)
            return refusal(PaymentRefusal::Settled, u("لا يمكن تعديل ايصال سبق تسويته"));
    }
    if (settledBy(s.tag) && now.date != l.shown.date)
        return refusal(PaymentRefusal::Tagged, u("لا يمكن تعديل تاريخ ايصال سبق وسمه "));
    return std::nullopt;
}

// A paid refund's voucher is modified in its texts, date and way of
// payment alone: its returns invoice and the payment of it in the ledger by
// invoices, its settlement of the refunds and their cashier items stand on
// its customer, amount, box and number. A refund paid to another customer,
// at another amount or from another box is voided and paid again.
std::optional<core::Outcome<>> paidRefundChangeRefusal(const Stored& s, const LoadedPayment& l, const PaymentBoxes& now)
{
    if (s.refundRows.isEmpty())
        return std::nullopt;
    // A voucher written on one customer's number and another customer's
    // account: its rows stand on the number, a modification would write
    // them again on the account's owner beside them. It can be voided.
    if (l.shown.kind == PartyKind::Customer && !same(l.partyNumber, l.shown.partyCode))
        return refusal(PaymentRefusal::Settled,
                       u("هذا الايصال سداد ترجيع مسجل على الجهة %1 بحساب جهة اخرى %2، لا يمكن تعديله، "
                         "يمكن الغاؤه ثم سداد الترجيع من جديد")
                           .arg(l.partyNumber.trimmed(), l.shown.partyAccount.trimmed()));
    // Its amount as shown is the local value the paid refund wrote (its
    // `xmoney`), its equivalent the amount in its own currency, its rate
    // that currency's to the local one: each compared with its own.
    const bool changed = !sameVoucherKey(l.key, now.cashAccount, now.boxCurrency, now.branch) ||
                         !sameParty(l.shown, now) || !same(now.accountCurrency, l.accountCurrency) ||
                         now.amount != l.shown.amount || now.equivalent != l.shown.equivalent ||
                         now.rate != l.shown.rate;
    if (!changed)
        return std::nullopt;
    return refusal(PaymentRefusal::Settled,
                   u("هذا الايصال سداد ترجيع بفاتورة مرتجعات، لا يمكن تغيير جهته او مبلغه او عملته او خزينته، "
                     "يمكن الغاؤه ثم سداد الترجيع من جديد"));
}

// A custody spent from stands on the voucher that handed it out: the
// voucher is not voided, and a modification keeps it paying the same
// custody account in the same currency at no less than was spent, so that
// no spending is left without the money it was spent from. `now` is none
// for a void.
std::optional<core::Outcome<>> spentCustodyRefusal(const Stored& s, const LoadedPayment& l,
                                                   const std::optional<paymentrows::Plan>& now)
{
    if (s.spent.isZero())
        return std::nullopt;
    if (!now)
        return refusal(PaymentRefusal::CustodySpent, u("تم الصرف من العهدة التي سلمها هذا الايصال، لا يمكن الغاؤه"));
    const bool kept = now->custody && same(now->n.partyAccount, l.shown.partyAccount) &&
                      same(now->n.accountCurrency, l.accountCurrency) && now->n.equivalent >= s.spent;
    if (kept)
        return std::nullopt;
    return refusal(PaymentRefusal::CustodySpent,
                   u("تم الصرف من العهدة التي سلمها هذا الايصال، لا يمكن تغيير حسابها او عملتها او جعل مبلغها "
                     "اقل مما صرف منها"),
                   paymentBox::Amount);
}

std::optional<core::Outcome<>> checkBoxes(const PaymentBoxes& b)
{
    using R = PaymentRefusal;
    const auto warn = core::Severity::Warning;
    if (b.number.trimmed().isEmpty())
        return refusal(R::Check, u("يجب تحديد رقم الايصال"), QStringLiteral("L1"), warn);
    if (blank(b.partyName))
        return refusal(R::Check, u("يجب  تحديد جهة الدفع"), QStringLiteral("EE1"), warn);
    if (b.amountText.trimmed().isEmpty())
        return refusal(R::Check, u("يجب  تحديد المبلغ المصروف"), QStringLiteral("EE4"), warn);
    if (b.paymentType == -1)
        return refusal(R::Check, u("يجب  تحديد نوع الصرف"), {}, warn);
    if (blank(b.statement))
        return refusal(R::Check, u("يجب  تحديد البيــان"), QStringLiteral("EE5"), warn);
    if (b.paymentType == 1 && blank(b.chequeNo))
        return refusal(R::Check, u("يجب  تحديد رقم الصك"), QStringLiteral("EE9"), warn);
    if (b.paymentType == 1 && blank(b.bank))
        return refusal(R::Check, u("يجب  تحديد اسم المصرف"), QStringLiteral("EE8"), warn);
    if (b.branch <= 0)
        return refusal(R::Check, u("يجب تحديد الفرع بصورة صحيحة"), QStringLiteral("ComboBox4"), warn);
    return std::nullopt;
}

// Asks each question in turn; every Yes goes on, the first No ends it all.
template <class Numbers = core::NoNumbers>
core::Outcome<Numbers> askInTurn(QStringList questions, std::function<core::Outcome<Numbers>()> then)
{
    if (questions.isEmpty())
        return then();
    const QString first = questions.takeFirst();
    return core::Outcome<Numbers>::ask(first, [questions, then](bool yes) {
        if (!yes)
            return core::Outcome<Numbers>::refuse(PaymentRefusal::Declined, QString());
        return askInTurn<Numbers>(questions, then);
    });
}

// The questions of a changed box currency, box or branch.
QStringList keyQuestions(const LoadedPayment& l, const PaymentBoxes& now)
{
    QStringList questions;
    if (!same(now.boxCurrency, l.key.currency))
        questions << u("هل ترغب فعلاً في تغيير عملة هذا الايصال");
    if (!same(now.cashAccount, l.key.cashAccount))
        questions << u("هل ترغب فعلاً في تغيير خزينة هذا الايصال");
    if (now.branch != l.key.officeId)
        questions << u("هل ترغب فعلاً في تغيير الفرع لهذا الايصال");
    return questions;
}

QString noRate() { return u("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية، لا يمكن تسجيل الايصال"); }

// The custody movements `movements` and the custodies `custodies` hold
// nothing any more.
void zeroCustody(const core::Context& ctx, const QList<qint64>& movements, const QList<qint64>& custodies)
{
    for (qint64 sn : movements) {
        core::faultPoint("pettydetails");
        exec(ctx, QStringLiteral("UPDATE pettydetails SET pcredit = 0, balance = 0 WHERE sn = :sn"),
             {{QStringLiteral("sn"), sn}});
    }
    for (qint64 id : custodies) {
        core::faultPoint("petty");
        exec(ctx, QStringLiteral("UPDATE petty SET amount = 0 WHERE pettyid = :p"), {{QStringLiteral("p"), id}});
    }
}

// The loaded voucher's rows as stored.
FormerRows formerOf(const LoadedPayment& l, const Stored& s)
{
    return formerRowsOf(kPaidoutTable, l.key.docno(), l.seqsn, l.shown.date, l.shown.kind, s);
}

core::Outcome<> performVoid(const core::Context& ctx, const LoadedPayment& l, const PaymentBoxes& now)
{
    using Result = core::Outcome<>;
    const PartyKind kind = l.shown.kind;
    return core::saveInTransaction<Result>(ctx.company(), [&] {
        const QList<qint64> refundItems = lockPaidRefundItems(ctx, l);
        const Stored s = readStored(ctx, l, true);
        refuseChangedSinceLoad<Result>(ctx, kPaidoutTable, storedRefusal(s, l, now), l.key, l.seqsn,
                                       l.accountCurrency, kind, PaymentRefusal::Check);
        if (const std::optional<core::Outcome<>> r = spentCustodyRefusal(s, l, std::nullopt))
            core::rollBackWith(Result::refusedAs(*r));
        if (s.journalLines == 0 || !s.entry)
            rollBack<Result>(PaymentRefusal::MissingRow, u("قيد هذا الايصال غير موجود في اليومية") + kLines +
                                                         u(" Not Exist In details"));
        if (kind != PartyKind::Other && !s.ledgerSn)
            rollBack<Result>(PaymentRefusal::MissingRow, ledgerRowMissing(s.elsewhere, l));
        if (kind == PartyKind::Customer && !s.movementSn && s.refundRows.isEmpty())
            rollBack<Result>(PaymentRefusal::MissingRow, u("هذا الايصال غير موجود في كشف حساب الجهة بالفواتير") +
                                                         kLines + u(" Not Exist In invmovement"));

        core::faultPoint("traceop");
        core::WriteTrace(ctx, u("حذف ايصال دفع"), l.shown.number, QString(), QStringLiteral("0"),
                         QString::number(l.seqsn));
        core::faultPoint("paidout");
        voidVoucherRow(ctx, kPaidoutTable, s.sn);
        // The settlement is released before its rows are zeroed.
        if (kind != PartyKind::Other && settledBy(s.compromise))
            releaseSettlement(ctx, kind, l.partyNumber, s.compromise);
        // The customer's row "VOID" with status "VO", the vendor's "VOID"
        // with its status kept.
        voidFormerRows(ctx, formerOf(l, s),
                       {QStringLiteral("VOID"), QStringLiteral("VO"), u("قيد ايصال دفع ملغي رقم  ") + l.shown.number,
                        {}, {}, ledger::LedgerMarks{QStringLiteral("VOID"), std::nullopt}, true},
                       QStringLiteral("VOID"));
        // A paid refund's voucher takes its returns invoice and the payment
        // of it out of the ledger by invoices, and its refunds' cashier
        // items are due again: with its settlement released, the refunds
        // are owed to the customer and may be paid once more.
        if (!s.refundRows.isEmpty()) {
            ledger::voidMovements(ctx, s.refundRows, {QStringLiteral("VO"), QStringLiteral("VOID"), {}});
            if (!refundItems.isEmpty()) {
                core::faultPoint("cashier");
                ctx.company().execute(QStringLiteral("UPDATE cashier SET invstatus = 0, paid = 0, dueamount = total, "
                                                     "receiptno = '', paidseqsn = 0 WHERE sn IN (%1)")
                                          .arg(ledger::keyList(refundItems)));
            }
        }
        // The custody no longer holds money that was never handed out.
        zeroCustody(ctx, s.custody, s.custodies);
        return voidDone(paymentVoidedMessage());
    });
}

// The boxes of a payment as the payment's rows are written from them.
NewPayment paymentOf(const PaymentBoxes& b)
{
    NewPayment n;
    n.kind = b.kind;
    n.proposedNo = b.number;
    n.date = b.date;
    n.cashAccount = b.cashAccount.trimmed();
    n.boxCurrency = b.boxCurrency.trimmed();
    n.partyCode = b.partyCode.trimmed();
    n.partyName = b.partyName;
    n.partyAccount = b.partyAccount.trimmed();
    n.accountCurrency = b.accountCurrency.trimmed();
    n.payee = b.payee;
    n.amountText = b.amountText;
    n.amount = b.amount;
    n.rate = b.rate;
    n.equivalent = b.equivalent;
    n.paymentType = b.paymentType;
    n.paymentName = b.paymentName;
    n.bank = b.bank;
    n.chequeNo = b.chequeNo;
    n.statement = b.statement;
    return n;
}

// The voucher's custody after a modification: the custody it already holds
// (the first; any other one a former modification added is emptied) takes
// the new amount, or a custody is drawn for a voucher that had none; its
// one movement is rewritten in place (what was settled of it stays settled),
// any other emptied. A voucher that no longer pays a custody empties them.
// With `last`, the voucher's number and a new custody's number are those
// the statement that ends the save draws (a new custody is always drawn
// so): the custody's writes go with that statement, naming them by its
// variables, so that the counter rows are not held before it; the custody's
// number is then not known here (0 returned).
qint64 rewriteCustody(const core::Context& ctx, const paymentrows::Plan& p, const SavedPayment& saved,
                      const Stored& s, ledger::DrawingStatement* last = nullptr)
{
    if (!p.custody) {
        zeroCustody(ctx, s.custody, s.custodies);
        return 0;
    }
    const NewPayment& n = p.n;
    core::faultPoint("petty");
    const QString pettyVariable = paymentrows::kDrawnCustody;
    const bool drawnPetty = last && s.custodies.isEmpty();
    if (drawnPetty)
        last->draws << paymentrows::custodyNumberDraw(ctx);
    if (!last && s.custodies.isEmpty())
        throw std::logic_error("a new custody's number is drawn by the statement that ends the save");
    const qint64 pettyId = drawnPetty ? 0 : s.custodies.first();
    const QString number = core::sixDigits(saved.returnNo);
    const QVariant numberValue = last ? drawnValue(kDrawnSixDigits) : QVariant(number);
    const QVariant pid = drawnPetty ? drawnValue(pettyVariable) : QVariant(QString::number(pettyId));
    // An update, run now or sent with the last statement, where `:d` is the
    // voucher's number in six digits.
    const auto update = [&](QString sql, QList<std::pair<QString, QVariant>> values) {
        if (!last) {
            values << std::pair<QString, QVariant>{QStringLiteral("d"), number};
            exec(ctx, sql, values);
            return;
        }
        vdb::Query q(ctx.company());
        q.setSql(sql.replace(QStringLiteral(":d"), kDrawnSixDigits));
        for (const auto& [name, value] : values)
            q.bind(name, value);
        last->after << q.expandedSql();
    };
    if (s.custodies.isEmpty()) {
        vdb::Insert petty = paymentrows::custodyRecordInsert(
            p, drawnPetty ? pid : QVariant(pettyId), numberValue,
            last && saved.seqsn <= 0 ? drawnValue(ledger::kDrawnSerial) : QVariant(saved.seqsn));
        if (last)
            last->more << petty;
        else
            petty.exec(ctx.company());
    } else {
        update(QStringLiteral("UPDATE petty SET amount = :a, description = :t, xdate = :x, docno = :d, Frmacc = :f, "
                              "toacc = :c WHERE pettyid = :p"),
               {{QStringLiteral("a"), n.equivalent.toVariant()},
                {QStringLiteral("t"), n.statement},
                {QStringLiteral("x"), p.date},
                {QStringLiteral("f"), n.partyAccount},
                {QStringLiteral("c"), n.cashAccount},
                {QStringLiteral("p"), pettyId}});
    }
    // The custody's movement keeps the voucher's bare number, as the custody does.
    if (s.custody.isEmpty()) {
        if (!last) {
            paymentrows::writeCustody(ctx, p, saved, QString::number(pettyId), number);
        } else {
            vdb::Insert movement = paymentrows::custodyInsert(ctx, p, saved, QString(), QString())
                                       .replace(QStringLiteral("pid"), pid)
                                       .replace(QStringLiteral("docno"), numberValue);
            if (saved.seqsn <= 0)
                movement.replace(QStringLiteral("seqsn"), drawnValue(ledger::kDrawnSerial));
            last->more << movement;
        }
    } else {
        core::faultPoint("pettydetails");
        // A custody known so far by the voucher's number takes its record's
        // number: what was spent of it under the former one goes along, so
        // that the custody stays whole (its spending is never left on a
        // number nothing was handed out under).
        // The rows go by their keys, locked with the voucher's before any
        // number was drawn (readStored).
        if (drawnPetty) {
            QString was;
            QList<qint64> along;
            for (const paymentrows::CustodyRow& r : s.custodyRows)
                if (r.sn == s.custody.first())
                    was = r.pid.trimmed();
            for (const paymentrows::CustodyRow& r : s.custodyRows)
                if (r.sn != s.custody.first() && !was.isEmpty() && same(r.pid, was))
                    along << r.sn;
            std::sort(along.begin(), along.end());
            if (!along.isEmpty())
                update(QStringLiteral("UPDATE pettydetails SET pid = ") + pettyVariable +
                           QStringLiteral(" WHERE sn IN (%1) AND pid = :w").arg(ledger::keyList(along)),
                       {{QStringLiteral("w"), was}});
        }
        // The balance is set first: it reads the amount handed out before.
        QList<std::pair<QString, QVariant>> values{{QStringLiteral("a"), n.equivalent.toVariant()}};
        if (!drawnPetty)
            values << std::pair<QString, QVariant>{QStringLiteral("p"), QString::number(pettyId)};
        update(QStringLiteral("UPDATE pettydetails SET balance = :a - (pcredit - balance), pcredit = :a, pid = ") +
                   (drawnPetty ? pettyVariable : QStringLiteral(":p")) +
                   QStringLiteral(", description = :t, xdate = :x, docno = :d, Frmacc = :f, toacc = :c, xcurr = :y, "
                              "officeid = :b WHERE sn = :sn"),
               values + QList<std::pair<QString, QVariant>>{
                {QStringLiteral("t"), n.statement},
                {QStringLiteral("x"), p.date},
                {QStringLiteral("f"), n.partyAccount},
                {QStringLiteral("c"), n.cashAccount},
                {QStringLiteral("y"), n.accountCurrency},
                {QStringLiteral("b"), p.branch},
                {QStringLiteral("sn"), s.custody.first()}});
    }
    zeroCustody(ctx, s.custody.mid(1), s.custodies.mid(1));
    return pettyId;
}

// A voucher moved to another box, branch or currency, inside the
// modification's transaction once its former rows are voided and a
// settlement it no longer keeps is released (`released`): written anew
// under the new box's number. It keeps its entry (one without journal
// lines takes a number of its date's month). The box's number, a serial
// for a voucher that had none, a custody's number for one that had none
// and a missing entry's number are drawn in the statement that writes its
// rows (and commits the modification), so that their counter rows are held
// for that statement and the commit only; the rows and audit rows name them
// by the statement's variables. `keep`: its new ledger row takes the
// settlement the voucher keeps.
ModifiedPayment writeRenumbered(const core::Context& ctx, const LoadedPayment& loaded, const PaymentBoxes& now,
                                const Stored& stored, const paymentrows::Plan& plan, bool keep, bool released,
                                std::optional<qint64> settledByInvoices)
{
    using Result = core::Outcome<ModifiedPayment>;
    const NewPayment& voucher = plan.n;
    const QString box = voucher.cashAccount.trimmed();
    core::faultPoint("numbers");
    ledger::DrawingStatement last;
    const bool drawSerial = loaded.seqsn <= 0;
    const int at = drawSerial
                       ? drawVoucherNumbers(ctx, last, core::NumberSequence::Paidout, voucher.boxCurrency, box, now.branch)
                       : drawBoxNumber(ctx, last, core::NumberSequence::Paidout, voucher.boxCurrency, box, loaded.seqsn,
                                       now.branch);
    renumberedTexts(ctx, last, QStringLiteral(" صرف نقدية ايصال "));
    // The voucher keeps its entry, also when its date moves.
    const QString mon = stored.entry ? stored.entry->mon : ledger::monthOf(voucher.date);
    const QString yr = stored.entry ? stored.entry->yr : ledger::yearOf(voucher.date);
    if (stored.entry) {
        last.entry = false;
        last.keptEntry = stored.entry->entityNo;
    }
    const PartyKind was = loaded.shown.kind;
    if (keep)
        changes::keepSettlementInLast(ctx, last, stored.compromise, was);

    SavedPayment saved = numbersOf(kPaymentRows, 0, loaded.seqsn, QString(), voucher.date, plan.values.localValue);
    saved.custody = plan.custody;
    ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), kPaymentService, voucher.date});
    posting.keyDrawnInStatement();
    addRenumberedRows(ctx, posting, last, kPaidoutTable, kPaymentRows, plan, saved, voucher.kind, voucher.cashAccount,
                      stored.cashTag, stored.cashReconcil, settledByInvoices);
    ModifiedPayment modified;
    modified.pettyId = rewriteCustody(ctx, plan, saved, stored, &last);
    core::faultPoint("traceop");
    const QString seqsnText = QString::number(loaded.seqsn);
    modified.auditedFields = renumberedAudit(
        ctx, last, core::traceRow(ctx, u("تعديل ايصال صرف"), loaded.key.docno(), QString(), QStringLiteral("0"), seqsnText),
        released, stored.compromise, u("بسبب تعديل ايصال صرف"), loaded.key.docno(), auditedValues(loaded.shown), auditedValues(now));

    const Renumbered renumbered = writeRenumberedEntry<Result>(ctx, posting, last, kPaidoutTable, at, box, loaded.seqsn,
                                                               mon, yr, PaymentRefusal::Check);
    renumbered.into(modified, &ModifiedPayment::returnNo);
    // A custody drawn by the statement has the last number it drew.
    if (modified.pettyId == 0 && plan.custody && stored.custodies.isEmpty())
        modified.pettyId = renumbered.drawn.isEmpty() ? 0 : renumbered.drawn.last();
    return modified;
}

core::Outcome<ModifiedPayment> performModify(const core::Context& ctx, const LoadedPayment& loaded, const PaymentBoxes& now,
                                             bool withoutLedgerRow)
{
    using Result = core::Outcome<ModifiedPayment>;
    const NewPayment voucher = paymentOf(now);
    const PartyKind was = loaded.shown.kind;
    return core::saveInTransaction<Result>(ctx.company(), [&] {
        const Stored stored = readStored(ctx, loaded, true);
        refuseChangedSinceLoad<Result>(ctx, kPaidoutTable, storedRefusal(stored, loaded, now, false), loaded.key, loaded.seqsn,
                                       loaded.accountCurrency, was, PaymentRefusal::Check);
        if (const std::optional<core::Outcome<>> r = paidRefundChangeRefusal(stored, loaded, now))
            core::rollBackWith(Result::refusedAs(*r));
        // A row in another party's ledger is never written again beside it.
        if (was != PartyKind::Other && !stored.ledgerSn &&
            (!stored.elsewhere.isEmpty() || (voucher.kind == was && !withoutLedgerRow)))
            rollBack<Result>(PaymentRefusal::NoLedgerRow, ledgerRowMissing(stored.elsewhere, loaded));
        const QString seqsnText = QString::number(loaded.seqsn);
        core::faultPoint("traceop");
        core::WriteTrace(ctx, u("طلب تعديل ايصال صرف"),
                         QStringLiteral("Branch:") + QString::number(now.branch) + QStringLiteral(" CasaNo:") +
                             voucher.cashAccount + QStringLiteral("Curr: ") + voucher.boxCurrency +
                             QStringLiteral("PaidoutNo:") + now.number,
                         now.amountText, ctx.userSign, seqsnText);

        // Under its own number the voucher's `paidout` row, its party's
        // ledger row and its row by invoices keep their keys (keepInPlace).
        // A paid refund's voucher keeps its rows by invoices as they are,
        // its returns invoice and the payment of it: it writes no row of a
        // payment beside them, and one an earlier modification wrote there
        // goes.
        Placement placed = placementOf(loaded.key, loaded.seqsn, formerOf(loaded, stored), voucher.cashAccount,
                                       voucher.boxCurrency, now.branch, was, voucher.kind);
        const bool paidRefund = !stored.refundRows.isEmpty();
        if (paidRefund && placed.kept.movement)
            placed.former.movementSn = std::exchange(placed.kept.movement, std::nullopt);
        const bool sameKey = placed.sameKey, inPlace = placed.inPlace;
        const FormerRows& former = placed.former;
        const KeptRows& kept = placed.kept;

        // Refused before anything is written or drawn.
        // A paid refund's voucher keeps the rate it was paid at.
        const std::optional<paymentrows::Plan> planned =
            paymentrows::planOf(ctx, voucher, voucher.date, now.branch, loaded.userSign, paidRefund);
        if (!planned)
            rollBack<Result>(PaymentRefusal::NoRate, noRate(), paymentBox::Rate);
        const paymentrows::Plan& plan = *planned;
        if (const std::optional<core::Outcome<>> wrong = paymentrows::paymentAmountRefusal(ctx, plan))
            rollBack<Result>(PaymentRefusal::Check, wrong->message, wrong->focus, wrong->severity);
        if (const std::optional<core::Outcome<>> r = spentCustodyRefusal(stored, loaded, planned))
            core::rollBackWith(Result::refusedAs(*r));

        // Written anew under another number, its row by invoices takes its
        // settlement by invoices with it, before the former row is voided.
        const std::optional<qint64> settledByInvoices =
            sameKey ? std::nullopt
                    : carriedByInvoices(ctx, kPaymentRows, former.movementSn, voucher.kind, plan,
                                        numbersOf(kPaymentRows, 0, loaded.seqsn, QString(), voucher.date,
                                                  plan.values.localValue));

        core::faultPoint("paidout");
        if (!sameKey)
            voidVoucherRow(ctx, kPaidoutTable, stored.sn);
        core::WriteTrace(ctx, QStringLiteral("Modify"), QStringLiteral("Modify Paidout Form"),
                         now.number + QStringLiteral(" Office =>") + QString::number(now.branch), ctx.userSign,
                         seqsnText);

        // The settlement stays on the voucher while it still posts what
        // was settled: the same party, account currency and amount in it.
        // Otherwise every row of the settlement is released, before the
        // voucher's own row (which keeps its marks in place) moves to
        // another party. Either way before a former row that carries it
        // goes: a settlement kept on a row written anew (a voucher without
        // the serial its row is rewritten by) is carried over to it.
        const bool settled = settledBy(stored.compromise) && was != PartyKind::Other;
        const bool keep = settled && sameParty(loaded.shown, voucher) && same(stored.ledgerCurrency, voucher.accountCurrency) &&
                          voucher.equivalent == stored.ledgerAmount.abs();
        if (settled && !keep)
            releaseSettlement(ctx, was, loaded.partyNumber, stored.compromise);
        else if (keep && !kept.ledger)
            liftKeptSettlement(ctx, was, *stored.ledgerSn, stored.compromise);

        // The rows of the voucher as it was: removed, or kept voided
        // under the old number.
        const ledger::VoidMarks left = leftBehind(QStringLiteral("Void receipt"));
        if (sameKey)
            removeFormerRows(ctx, former, inPlace, left);
        else
            voidFormerRows(ctx, former, left, left.journalRemark);
        if (!sameKey)
            return Result::done(
                writeRenumbered(ctx, loaded, now, stored, plan, keep, settled && !keep, settledByInvoices));

        // Under its own number. The voucher keeps its entry, also when its
        // date moves. A number it lacks (an entry number for a voucher
        // without journal lines, of its date's month; a serial for one
        // saved before serials existed; a custody's number for one that
        // now pays a custody) is drawn by the statement that ends the save,
        // so that its counter row is held for that statement and the commit
        // only: the rows that name it are written with it, or put right by it.
        core::faultPoint("numbers");
        const bool drawSerial = loaded.seqsn <= 0;
        SavedPayment saved = numbersOf(kPaymentRows, loaded.key.number, loaded.seqsn,
                                       voucher.cashAccount + QLatin1Char('-') + core::sixDigits(loaded.key.number),
                                       voucher.date, plan.values.localValue);
        saved.entry = stored.entry ? *stored.entry : ledger::EntryKey{0, ledger::monthOf(voucher.date), ledger::yearOf(voucher.date)};
        saved.custody = plan.custody;
        if (settled && !keep)
            traceRelease(ctx, stored.compromise, u("بسبب تعديل ايصال صرف"), saved.docno);

        ledger::DrawingStatement last;
        last.texts << ledger::DrawingStatement::Text{kDrawnSixDigits,
                                                     ctx.company().quote(core::sixDigits(saved.returnNo))};
        if (!inPlace) {
            serialInLast(last, loaded.seqsn);
            if (stored.entry) {
                last.entry = false;
                last.keptEntry = stored.entry->entityNo;
            }
        }

        ledger::Posting posting(ctx, ledger::DocumentKey{saved.docno, saved.seqsn, kPaymentService, voucher.date});
        paymentrows::addPosting(ctx, posting, plan, saved);
        if (!inPlace)
            carryCashMarks(posting, voucher.cashAccount, false, stored.cashTag, stored.cashReconcil);
        if (kept.ledger)
            rewritePartyRow(ctx, posting, *kept.ledger, !sameParty(loaded.shown, voucher));
        if (inPlace) {
            const core::Outcome<ledger::Written> written = posting.rewrite(*stored.entry, saved.entry);
            rollBackIfRefused<Result>(written, PaymentRefusal::Check);
        }
        if (!inPlace)
            last.after << ownNumbersInLast(kPaidoutTable, stored.sn, true);
        writeOwnRows(ctx, last, kPaidoutTable, kPaymentRows, plan, saved, stored.sn, kept.movement, voucher.kind, inPlace,
                     keep ? std::optional<KeptSettlement>(KeptSettlement{was, voucher.partyCode.toLongLong(),
                                                                         stored.compromise})
                          : std::nullopt,
                     !paidRefund);

        ModifiedPayment modified;
        // A custody drawn for the voucher, or a voucher written anew, goes
        // with the last statement.
        const bool newCustody = plan.custody && stored.custodies.isEmpty();
        const bool drawing = !inPlace || newCustody;
        modified.pettyId = rewriteCustody(ctx, plan, saved, stored, drawing ? &last : nullptr);
        core::faultPoint("traceop");
        core::WriteTrace(ctx, u("تعديل ايصال صرف"), loaded.key.docno(), QString(), QStringLiteral("0"), seqsnText);
        modified.auditedFields = writeFieldAudit(ctx, loaded.key.docno(), auditedValues(loaded.shown), auditedValues(now));
        modified.returnNo = saved.returnNo;
        modified.renumbered = false;
        modified.entry = saved.entry;
        modified.docno = saved.docno;
        if (!drawing)
            return Result::done(modified);

        const bool commit = ctx.company().mayCommitInStatement();
        QList<qint64> drawn;
        if (inPlace) {
            // Only the custody's number: no entry is drawn.
            last.entry = false;
            drawn = ledger::writeDocumentRowsDrawing(ctx, saved.entry.mon, saved.entry.yr, {}, {}, {}, last, commit)
                        .drawn;
        } else {
            const core::Outcome<ledger::Written> written =
                posting.writeDrawingEntry(saved.entry.mon, saved.entry.yr, last, commit);
            rollBackIfRefused<Result>(written, PaymentRefusal::Check);
            drawn = written.numbers.drawn;
            modified.entry = written.numbers.entry;
            const qint64 serial = drawSerial ? drawn.value(0) : loaded.seqsn;
            modified.entry = entryOrKept(ctx, kPaidoutTable, modified.entry, serial, saved.entry.mon, saved.entry.yr);
        }
        if (newCustody)
            modified.pettyId = drawn.isEmpty() ? 0 : drawn.last();
        return Result::done(modified);
    });
}

// After the questions of a changed key: the refusals of a settled or tagged
// voucher, the question of a missing ledger row, then the modification.
core::Outcome<ModifiedPayment> modifyAsked(const core::Context& ctx, const LoadedPayment& l, const PaymentBoxes& now)
{
    using Result = core::Outcome<ModifiedPayment>;
    const Stored before = readStored(ctx, l, false);
    if (const std::optional<core::Outcome<>> r = storedRefusal(before, l, now, false))
        return core::Outcome<ModifiedPayment>::refusedAs(*r);
    const PartyKind was = l.shown.kind;
    // A row in another party's ledger is not offered to be written again.
    if (was != PartyKind::Other && !before.ledgerSn && !before.elsewhere.isEmpty())
        return Result::refuse(PaymentRefusal::NoLedgerRow, ledgerRowMissing(before.elsewhere, l), {},
                              core::Severity::Error);
    // Asked only of a voucher that stays of its kind.
    if (was != PartyKind::Other && now.kind == was && !before.ledgerSn) {
        const core::Context* c = &ctx;
        return Result::ask(partyRowMissing(was),
                           [c, l, now](bool yes) {
                               if (!yes)
                                   return Result::refuse(PaymentRefusal::Declined, QString());
                               return performModify(*c, l, now, true);
                           });
    }
    return performModify(ctx, l, now, false);
}

} // namespace

QString PaymentKey::docno() const { return cashAccount.trimmed() + QLatin1Char('-') + core::sixDigits(number); }

namespace {
core::Outcome<LoadedPayment> writeMissingLedgerRow(const core::Context& ctx, const LoadedPayment& l);
} // namespace

core::Outcome<LoadedPayment> loadPayment(const core::Context& ctx, const PaymentKey& key, bool withoutLedgerRow)
{
    using Result = core::Outcome<LoadedPayment>;
    if (key.officeId <= 0)
        return Result::refuse(PaymentRefusal::NoBranch, u("يجب تحديد الفرع بصورة صحيحة"), QStringLiteral("ComboBox4"),
                              core::Severity::Error);
    // A box the operator may not see shows none of its vouchers, whether
    // they exist or not.
    if (!core::MaySeeCasa(ctx, key.cashAccount))
        return Result::refuse(PaymentRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    LoadedPayment l;
    l.key = key;
    PaymentBoxes& b = l.shown;
    {
        vdb::Query q(ctx.company());
        selectVoucherRow(q, kPaidoutTable,
                         QStringLiteral("sn, seqsn, xdate, docno, name, description, xmoney, PType, bank, chequeno, toacc, "
                                        "usersign, cvstatus, glaccno, xrate, amount, toxcurr, CasaClosed, xstatus, ") +
                             rowStampSql(kPaidoutTable),
                         key.number, key.officeId, key.currency, key.cashAccount);
        if (q.eof())
            return Result::refuse(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), {},
                                  core::Severity::Error);
        l.sn = q.field(0).asInt64();
        l.seqsn = q.field(1).asInt64();
        b.date = q.field(2).asDate();
        b.documentNo = q.field(3).asString();
        b.payee = q.field(4).asString();
        b.statement = q.field(5).asString();
        l.xmoney = Amount::of(q.field(6));
        b.paymentType = q.field(7).isNull() ? -1 : q.field(7).asInteger();
        b.bank = q.field(8).asString();
        b.chequeNo = q.field(9).asString();
        l.partyNumber = q.field(10).asString().trimmed();
        l.userSign = b.userSign = q.field(11).asString();
        const int cvstatus = q.field(12).asInteger();
        b.partyAccount = q.field(13).asString().trimmed();
        b.rate = Rate::of(q.field(14));
        l.accountCurrency = b.accountCurrency = q.field(16).asString().trimmed();
        // Its party kind from the ledger row it posted; a voucher without
        // one by the kind its row was saved with.
        const std::optional<PartyKind> posted =
            kindOfLedgerRows(ctx, kPaymentService, key.docno(), l.seqsn, key.officeId, l.accountCurrency);
        if (posted)
            b.kind = *posted;
        else
            b.kind = cvstatus == 1 ? PartyKind::Vendor : cvstatus == 2 ? PartyKind::Other : PartyKind::Customer;
        // The equivalent at the places of the account currency.
        b.equivalent = Amount::of(q.field(15)).rounded(currencyPlaces(ctx, l.accountCurrency));
        l.casaClosed = q.field(17).asInteger() != 0;
        l.status = q.field(18).asString();
        l.voided = l.status.trimmed() == QLatin1String("VO");
        l.stamp = q.field(19).asString();
    }
    b.branch = key.officeId;
    b.number = core::sixDigits(key.number);
    b.cashAccount = key.cashAccount.trimmed();
    b.cashAccountName = core::GetAccountName(ctx, b.cashAccount);
    b.boxCurrency = key.currency;
    b.amount = l.xmoney.rounded(currencyPlaces(ctx, key.currency));
    b.amountText = b.amount.toString();
    b.rateText = b.rate.toString();
    b.equivalentText = b.equivalent.toString();
    b.paymentName = paymentMethodName(ctx, b.paymentType);
    // The party: the customer or the vendor that owns the voucher's
    // account, or that account itself.
    b.partyCode = b.kind == PartyKind::Vendor ? QString() : l.partyNumber;
    if (const std::optional<lookups::Party> party = partyOfAccount(ctx, b.kind, b.partyAccount)) {
        b.partyCode = party->number;
        b.partyName = party->name;
    }
    // The voucher's own journal lines: its entry and its tag.
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr, tag1x FROM details WHERE srvcode = 5 AND docno = :d AND ") +
                 (l.seqsn > 0 ? QStringLiteral("seqsn = :s") : QStringLiteral("costcenter = :b")) +
                 QStringLiteral(" ORDER BY sn"));
        q.bind(QStringLiteral("d"), key.docno());
        if (l.seqsn > 0)
            q.bind(QStringLiteral("s"), l.seqsn);
        else
            q.bind(QStringLiteral("b"), key.officeId);
        q.open();
        for (; !q.eof(); q.next()) {
            if (!l.entry)
                l.entry = ledger::EntryKey{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()};
            if (q.field(3).asInteger() != 0 && b.tag.isEmpty())
                b.tag = QString::number(q.field(3).asInteger());
        }
        b.tagged = !b.tag.isEmpty();
        b.entryNo = l.entry ? QString::number(l.entry->entityNo) : QString();
    }
    // A vendor's settlement, from its row in the voucher's own branch.
    if (b.kind == PartyKind::Vendor) {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT compromise FROM vendorstatment WHERE vendorid = :v AND srvstype = 5 AND "
                                "Docno = :d AND officeid = :b AND xcurr = :x") +
                 (l.seqsn > 0 ? QStringLiteral(" AND seqsn = :s") : QString()) + QStringLiteral(" ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("v"), b.partyAccount.toLongLong()).bind(QStringLiteral("d"), key.docno());
        q.bind(QStringLiteral("b"), key.officeId).bind(QStringLiteral("x"), l.accountCurrency);
        if (l.seqsn > 0)
            q.bind(QStringLiteral("s"), l.seqsn);
        q.open();
        if (q.eof()) {
            const QString elsewhere = ledgerRowElsewhere(ctx, kPaidoutTable, b.kind, key.docno(), l.seqsn,
                                                         key.officeId, l.accountCurrency, ledgerParty(l).toLongLong());
            l.ledgerMissing = ledgerRowMissing(elsewhere, l);
            // The voucher loads either way; the operator may have its
            // missing row written again from what the voucher holds (a
            // reprint only shows it, a voided voucher has no row to keep,
            // and a row that stands in another vendor's ledger is not
            // missing).
            if (!withoutLedgerRow && !l.voided && elsewhere.isEmpty()) {
                const core::Context* c = &ctx;
                return askToWriteAgain<LoadedPayment>(l, [c, l] { return writeMissingLedgerRow(*c, l); });
            }
        } else {
            b.compromise = q.field(0).asString().trimmed();
        }
    }
    return Result::done(l);
}

namespace {

// The vendor's ledger row of a loaded voucher that has none, written from
// what the voucher holds (its number, serial, entry, branch and operator),
// then the voucher loaded again with it.
core::Outcome<LoadedPayment> writeMissingLedgerRow(const core::Context& ctx, const LoadedPayment& l)
{
    using Result = core::Outcome<LoadedPayment>;
    const NewPayment n = paymentOf(l.shown);
    if (!paymentrows::planOf(ctx, n, n.date, l.key.officeId, l.userSign))
        return Result::refuse(PaymentRefusal::NoRate, noRate(), {}, core::Severity::Error);
    const core::Outcome<> written =
        writeMissingPartyRows(ctx, [&] { return partyRowsMissing(readStored(ctx, l, true)); }, paymentPostingKey(l),
                              [&](ledger::Posting& posting) { addPaymentPosting(ctx, l, posting); }, l.key.officeId,
                              u("اعادة كتابة ايصال صرف في كشف الحساب"), n.partyCode, n.amountText);
    if (written.refused())
        return Result::refusedAs(written);
    return loadPayment(ctx, l.key, true);
}

} // namespace

ledger::DocumentKey paymentPostingKey(const LoadedPayment& l)
{
    return {l.key.docno(), l.seqsn, kPaymentService, l.shown.date};
}

bool addPaymentPosting(const core::Context& ctx, const LoadedPayment& l, ledger::Posting& posting)
{
    const NewPayment n = paymentOf(l.shown);
    const std::optional<paymentrows::Plan> plan = paymentrows::planOf(ctx, n, n.date, l.key.officeId, l.userSign,
                                                                      !paidRefundRows(ctx, l, false).isEmpty());
    if (!plan)
        return false;
    SavedPayment saved = numbersOf(kPaymentRows, l.key.number, l.seqsn, l.key.docno(), n.date, plan->values.localValue);
    if (l.entry)
        saved.entry = *l.entry;
    paymentrows::addPosting(ctx, posting, *plan, saved);
    return true;
}

QStringList auditedValues(const PaymentBoxes& b)
{
    return auditedValuesOf(b, b, b.number, b.payee, QString(), QString());
}

core::Outcome<ModifiedPayment> modifyPayment(const core::Context& ctx, const LoadedPayment& l, const PaymentBoxes& now)
{
    using Result = core::Outcome<ModifiedPayment>;
    if (l.sn == 0)
        return Result::refuse(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), {},
                              core::Severity::Error);
    if (!now.date.isValid())
        throw std::invalid_argument("a payment needs its date");
    // The right on the box the payment stands in, and on the one the form
    // gives it: a payment is neither changed in a box the clerk may only
    // view nor moved out of it into one of his.
    if (!core::HasCasaRight(ctx, operatorNo(ctx), l.key.cashAccount.trimmed(), QStringLiteral("P")) ||
        !core::HasCasaRight(ctx, operatorNo(ctx), now.cashAccount.trimmed(), QStringLiteral("P")))
        return Result::refuse(PaymentRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    const Stored before = readStored(ctx, l, false);
    if (!before.found || before.voided || before.partyMoved || before.casaClosed || before.changed)
        return core::Outcome<ModifiedPayment>::refusedAs(*storedRefusal(before, l, now, false));
    if (const std::optional<core::Outcome<>> r = checkBoxes(now))
        return core::Outcome<ModifiedPayment>::refusedAs(*r);
    // A date changed is the clerk's, and held to the documents' reach; the
    // date the voucher was loaded with stays its own.
    if (now.date != l.shown.date)
        if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, now.date, paymentBox::Date))
            return core::Outcome<ModifiedPayment>::refusedAs(*far);
    if (const std::optional<core::Outcome<>> r = paidRefundChangeRefusal(before, l, now))
        return core::Outcome<ModifiedPayment>::refusedAs(*r);
    // Without a rate the equivalent, and with it the payee's ledgers, would
    // be nothing.
    if (now.rate.isZero())
        return Result::refuse(PaymentRefusal::NoRate, u("سعر الصرف يجب ان لا يساوي صفر"), paymentBox::Rate,
                              core::Severity::Error);
    const NewPayment asNew = paymentOf(now);
    const std::optional<paymentrows::Plan> plan =
        paymentrows::planOf(ctx, asNew, now.date, 0, {}, !before.refundRows.isEmpty());
    if (!plan)
        return Result::refuse(PaymentRefusal::NoRate, noRate(), paymentBox::Rate, core::Severity::Error);
    if (const std::optional<core::Outcome<>> wrong = paymentrows::paymentAmountRefusal(ctx, *plan))
        return Result::refuse(PaymentRefusal::Check, wrong->message, wrong->focus, wrong->severity);
    if (const std::optional<core::Outcome<>> r = spentCustodyRefusal(before, l, plan))
        return core::Outcome<ModifiedPayment>::refusedAs(*r);
    if (const std::optional<core::Outcome<>> tooLong =
            textsTooLong(ctx, QStringLiteral("paidout"), now.kind, {now.statement, now.payee, now.bank, now.chequeNo},
                         plan->custody ? QStringList{QStringLiteral("pettydetails.description")} : QStringList{}))
        return Result::refuse(PaymentRefusal::Check, tooLong->message, tooLong->focus, tooLong->severity);
    const core::Context* c = &ctx;
    const LoadedPayment loaded = l;
    const PaymentBoxes boxes = now;
    return askInTurn<ModifiedPayment>(keyQuestions(l, now),
                                      [c, loaded, boxes] { return modifyAsked(*c, loaded, boxes); });
}

QString paymentVoidedMessage() { return u("تم الغاء هذا الايصال بنجاح "); }

core::Outcome<> voidPayment(const core::Context& ctx, const LoadedPayment& l, const PaymentBoxes& now)
{
    using Result = core::Outcome<>;
    if (l.sn == 0)
        return Result::refuse(PaymentRefusal::NotFound, u("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), {},
                              core::Severity::Error);
    // The right on the box the payment stands in, whatever box the form
    // shows: the void takes the payment by its key.
    if (!core::HasCasaRight(ctx, operatorNo(ctx), l.key.cashAccount.trimmed(), QStringLiteral("P")) ||
        !core::HasCasaRight(ctx, operatorNo(ctx), now.cashAccount.trimmed(), QStringLiteral("P")))
        return Result::refuse(PaymentRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    const Stored before = readStored(ctx, l, false);
    if (!before.found || before.voided || before.partyMoved || before.casaClosed || before.changed)
        return core::Outcome<core::NoNumbers>::refusedAs(*storedRefusal(before, l, now));
    if (const std::optional<core::Outcome<>> r = spentCustodyRefusal(before, l, std::nullopt))
        return core::Outcome<core::NoNumbers>::refusedAs(*r);
    if (const std::optional<core::Outcome<>> r = checkBoxes(now))
        return core::Outcome<core::NoNumbers>::refusedAs(*r);
    // A changed key is asked about; the void still acts on the loaded one.
    const QStringList questions = keyQuestions(l, now);
    const core::Context* c = &ctx;
    const LoadedPayment loaded = l;
    const PaymentBoxes boxes = now;
    return askInTurn<core::NoNumbers>(questions, [c, loaded, boxes, before]() -> Result {
        if (const std::optional<core::Outcome<>> r = storedRefusal(before, loaded, boxes))
            return core::Outcome<core::NoNumbers>::refusedAs(*r);
        return Result::ask(u("هل أنت متأكد من إجراء عملية الغاء الايصال"), [c, loaded, boxes](bool yes) {
            if (!yes)
                return Result::refuse(PaymentRefusal::Declined, QString());
            return performVoid(*c, loaded, boxes);
        });
    });
}

} // namespace vouchers
