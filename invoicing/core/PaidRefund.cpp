#include "invoicing/core/PaidRefund.h"

#include "invoicing/core/ChosenServices.h"
#include "invoicing/core/InvoiceRecords.h"
#include "invoicing/core/RefundOwed.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

#include <QHash>

#include <optional>
#include <stdexcept>

namespace invoicing {

using money::Amount;

QString refundTable(const core::Context& ctx)
{
    const QString table = ctx.tempurProforma;
    if (table.isEmpty() || !vdb::isSafeName(table))
        throw std::invalid_argument("unsafe scratch table name: \"" + table.toStdString() + '"');
    if (!ctx.company().inTransaction())
        ctx.company().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE tempurchproforma").arg(table));
    return table;
}

QList<RefundLine> refundLines(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT a.id, a.sn, a.xdate, a.srvcode, b.servname, a.airlineid, a.docno, a.paxname, "
                            "a.description, a.amount, a.opid, a.extstatus, a.usn, a.custid "
                            "FROM `%1` a JOIN services b ON b.servcode = a.srvcode ORDER BY a.id")
                 .arg(refundTable(ctx)));
    q.open();
    QList<RefundLine> out;
    for (; !q.eof(); q.next()) {
        RefundLine l;
        l.id = q.field(0).asInt64();
        l.sn = q.field(1).asInt64();
        l.xdate = q.field(2).asDate();
        l.srvcode = q.field(3).asInteger();
        l.servname = q.field(4).asString();
        l.airlineid = q.field(5).asString();
        l.docno = q.field(6).asString();
        l.paxname = q.field(7).asString();
        l.description = q.field(8).asString();
        l.amount = Amount::of(q.field(9));
        l.opid = q.field(10).asString();
        l.extstatus = q.field(11).asInteger();
        l.usn = q.field(12).asString().trimmed().toLongLong();
        l.custid = q.field(13).asInt64();
        out.append(l);
    }
    return out;
}

SettlementRoad settlementRoad(const QString& text)
{
    if (text == QStringLiteral("نقداً"))
        return SettlementRoad::Cash;
    if (text == QStringLiteral("في الحساب"))
        return SettlementRoad::OnAccount;
    return SettlementRoad::Unknown;
}

namespace {

// The variables of the statement that draws the save's numbers and writes
// its rows: the purchase number and its six digits, the settlement number's
// six digits, the box's voucher number and its six digits, and the payment
// row's description.
const QString kInvoiceNo = QStringLiteral("vInv");
const QString kInvoice6 = QStringLiteral("vInv6");
const QString kSettlementNo = QStringLiteral("vComp");
const QString kSettlement6 = QStringLiteral("vComp6");
const QString kBoxNo = QStringLiteral("vBox");
const QString kBoxNo6 = QStringLiteral("vBox6");
const QString kPaidText = QStringLiteral("vPaid");
const QString kPaxText = QStringLiteral("vPax");

using vouchers::drawnValue;
using vouchers::sixDigitsOf;

PaidRefundResult refuse(const char* message, const QString& focus = {})
{
    return PaidRefundResult::refuse(QString::fromUtf8(message), focus, core::Severity::Error);
}

std::optional<PaidRefundResult> check(const PaidRefund& r)
{
    if (r.paymentName.trimmed().isEmpty())
        return refuse("يجب  تحديد طريقة الدفع");
    if (r.proposedNo.trimmed().isEmpty())
        return refuse("يجب تحديد رقم الايصال", QStringLiteral("L1"));
    if (r.partyName.isEmpty())
        return refuse("يجب  تحديد جهة الدفع", QStringLiteral("EE1"));
    if (const std::optional<PaymentGap> gap = paymentGap(r))
        return PaidRefundResult::refuse(gap->message, gap->focus, core::Severity::Error);
    if (r.cashAccountName.trimmed().isEmpty())
        return refuse("يجب  تحديد في حساب ", QStringLiteral("EE6"));
    return std::nullopt;
}

bool isVendorAccount(const core::Context& ctx, const QString& account)
{
    const int prefix = ctx.settings.GenAccLevel == 5 ? 4 : 3;
    return !ctx.settings.GenVendorCode.isEmpty() && account.trimmed().left(prefix) == ctx.settings.GenVendorCode;
}

// The party's account is the party's own: the payment's row in the
// customer ledger goes to the party's number and its journal line to the
// account, so a pair that names two customers (a refunds-account holder
// with the real customer's account) would book one payment on two
// customers. The refusal when the account is not the customer's, none
// when it is (or when the account is a vendor's).
std::optional<PaidRefundResult> accountOfAnotherParty(const core::Context& ctx, const PaidRefund& r, bool vendor)
{
    if (vendor)
        return std::nullopt;
    const std::optional<lookups::Party> party =
        lookups::customerNumbered(ctx, QString::number(r.partyId), false);
    if (party && party->account.trimmed() == r.partyAccount.trimmed())
        return std::nullopt;
    return PaidRefundResult::refuse(QStringLiteral("الحساب %1 ليس حساب الجهة رقم %2، لا يمكن سداد الترجيع")
                                        .arg(r.partyAccount.trimmed())
                                        .arg(r.partyId),
                                    QStringLiteral("EE1"), core::Severity::Error);
}

struct Plan {
    const PaidRefund& r;
    QString table;
    QString box;
    QDate date;
    Amount amount;     // positive, in the invoice's currency
    Amount local;      // positive, in the local currency
    int extstatus = 0;
};

// Inside the save's transaction, before anything is written or drawn: the
// chosen refunds' cashier rows, found by a read that locks nothing and
// locked by their keys, ascending, until the save ends (their keys, `items`),
// and the first of them already paid (invoiced, or with a payment
// recorded), named by its carrier and document. Two cashiers choosing one
// refund at once: the second waits here for the first's save and then
// finds it paid, so the customer is paid once. A locking read along the
// service index took the rows in their services' order, which is not
// their keys' when two stations wrote them at once, while a void of the
// voucher that paid them takes them by their keys: each held one and
// waited for the other.
std::optional<QString> firstPaidRefund(const core::Context& ctx, const QList<RefundLine>& lines, QString& items)
{
    QStringList ids;
    for (const RefundLine& l : lines)
        ids << QString::number(l.usn);
    const QList<qint64> keys = ledger::lockFoundKeys(
        ctx.company(), QStringLiteral("cashier"),
        QStringLiteral("SELECT sn FROM cashier WHERE usn IN (%1) AND status = 2").arg(ids.join(QLatin1Char(','))));
    items = keys.isEmpty() ? QStringLiteral("0") : ledger::keyList(keys);
    vdb::Query q(ctx.company());
    // An item an invoice marks is taken whatever its colour shows: a cash
    // sale that counted the refund, its receipt voided, still bills it.
    q.setSql(QStringLiteral("SELECT airlineid, docno, invstatus <> 0 OR invno <> 0 OR COALESCE(paid, 0) <> 0 OR "
                            "COALESCE(paidout, 0) <> 0 FROM cashier WHERE sn IN (%1) ORDER BY sn")
                 .arg(items));
    q.open();
    for (; !q.eof(); q.next())
        if (q.field(2).asBoolean())
            return q.field(0).asString().trimmed() + QLatin1Char('-') + q.field(1).asString().trimmed();
    return std::nullopt;
}

// Inside the save, with the cashier rows held: the chosen refunds'
// customer-ledger rows locked until the save ends, and why the first that
// another customer or document holds now is not paid: a refund moved to
// another customer since it was chosen is that customer's to be paid, one
// taken as credit in a settlement of the customer's statement is paid
// already. The refusal names the customer or the settlement.
std::optional<QString> firstHeldRefund(const core::Context& ctx, const QList<RefundLine>& lines)
{
    QHash<qint64, QList<qint64>> byCustomer;
    for (const RefundLine& l : lines)
        byCustomer[l.custid] << l.usn;
    for (auto c = byCustomer.cbegin(); c != byCustomer.cend(); ++c)
        if (const std::optional<QString> held = firstHeldService(ctx, c.value(), c.key()))
            return held;
    return std::nullopt;
}

// The chosen refunds' own rows in the customer ledger (status RF), found
// by a read that locks nothing and locked by their keys: firstHeldRefund
// holds them already, and a locking read along the service index (or a
// scan) waited for rows another save held, another refund's on a second
// workstation paying it, while that one waited here for this one's.
QString refundRowKeys(const core::Context& ctx, const QList<RefundLine>& lines)
{
    QStringList ids;
    for (const RefundLine& l : lines)
        ids << QString::number(l.usn);
    const QList<qint64> keys = ledger::lockFoundRows(
        ctx.company(), ledger::RowLedger::Customer,
        QStringLiteral("SELECT sn FROM agentmove WHERE usn IN (%1) AND Status = 'RF'").arg(ids.join(QLatin1Char(','))));
    return keys.isEmpty() ? QStringLiteral("0") : ledger::keyList(keys);
}

// Then each chosen refund's ledger rows (`keys`, refundRowKeys) read as they are now,
// and the first refund whose approval was withdrawn since it was chosen, or
// which was approved again at another amount (a commission taken on another
// workstation), named by its carrier and document; nothing is paid for it.
// The roads that choose a refund show it at its rows' credit with their
// extra commission, in the local or in its own currency, some with the
// service's commission beside it: the chosen line is one of those figures,
// or the approval moved.
std::optional<QString> firstChangedRefund(const core::Context& ctx, const QList<RefundLine>& lines,
                                          const QString& keys)
{
    struct Held {
        bool awaiting = false;
        Amount local, own, commission;
    };
    QHash<qint64, Held> held;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT usn, rfstatus, Credit + extracomm, MonyComm, %1 FROM agentmove "
                            "WHERE sn IN (%2) ORDER BY sn FOR UPDATE")
                 .arg(refundOwedColumns(), keys));
    q.open();
    for (; !q.eof(); q.next()) {
        Held& h = held[q.field(0).asInt64()];
        h.awaiting = h.awaiting || q.field(1).asInteger() == 1;
        h.local += Amount::of(q.field(2));
        h.own += refundOwedOf(ctx, q, 4).own;
        h.commission += Amount::of(q.field(3));
    }
    for (const RefundLine& l : lines) {
        const auto h = held.constFind(l.usn);
        if (h == held.constEnd())
            continue;
        const Amount chosen = l.amount.abs();
        bool same = false;
        for (const Amount& figure : {h->local, h->own, h->local + h->commission, h->own + h->commission})
            same = same || figure.abs() == chosen;
        if (h->awaiting || !same)
            return l.airlineid.trimmed() + QLatin1Char('-') + l.docno.trimmed();
    }
    return std::nullopt;
}

// Inside the save, with the refunds' rows held: why the first chosen
// refund cannot be paid by this invoice, none when each can. A refund is
// paid in its own currency and at its own figure in it: its ledger row and
// the payment's are settled under one number, and a settlement nets in
// each of its rows' currencies only when the payment's row is in theirs.
std::optional<QString> refundInAnotherCurrency(const core::Context& ctx, const PaidRefund& r,
                                               const QList<RefundLine>& lines, const QString& keys)
{
    struct Held {
        QString currency;
        Amount own, commission;
    };
    QHash<qint64, Held> held;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT usn, MonyComm, %1 FROM agentmove WHERE sn IN (%2) ORDER BY sn FOR UPDATE")
                 .arg(refundOwedColumns(), keys));
    q.open();
    for (; !q.eof(); q.next()) {
        const RefundOwed owed = refundOwedOf(ctx, q, 2);
        Held& h = held[q.field(0).asInt64()];
        h.currency = owed.currency;
        h.own += owed.own;
        h.commission += Amount::of(q.field(1));
    }
    const QString paidIn = r.currency.trimmed();
    for (const RefundLine& l : lines) {
        const auto h = held.constFind(l.usn);
        if (h == held.constEnd())
            continue;
        const QString name = l.airlineid.trimmed() + QLatin1Char('-') + l.docno.trimmed();
        if (h->currency.compare(paidIn, Qt::CaseInsensitive) != 0)
            return QStringLiteral("لا يمكن سداد الترجيع %1 بعملة %2، يجب سداده بعملته %3")
                .arg(name, paidIn, h->currency);
        const Amount chosen = l.amount.abs();
        if (chosen != h->own.abs() && chosen != (h->own + h->commission).abs()) {
            const int places = lookups::currencyPlaces(ctx, h->currency);
            return QStringLiteral("قيمة الترجيع %1 في الفاتورة %2 لا تساوي قيمته بعملته %3 %4، يجب اختياره من جديد")
                .arg(name, chosen.rounded(places).toString(), h->own.abs().rounded(places).toString(), h->currency);
        }
    }
    return std::nullopt;
}

// The payment pays the refunds chosen, neither more nor less, in their
// currency (refundInAnotherCurrency has found it theirs): their settlement
// nets the refunds' rows against the payment's, and the returns invoice and
// its payment net in the ledger by invoices. A part payment would leave the
// settlement netting to something else than zero and the refunds marked
// paid whole. The refusal when it does not, none when it does.
std::optional<PaidRefundResult> paidOtherThanChosen(const core::Context& ctx, const PaidRefund& r,
                                                    const QList<RefundLine>& lines)
{
    Amount due = ctx.zero();
    for (const RefundLine& l : lines)
        due += l.amount;
    const int places = lookups::currencyPlaces(ctx, r.currency.trimmed());
    if (r.amount.abs().rounded(places) == due.abs().rounded(places))
        return std::nullopt;
    return refuse("المبلغ المدفوع يجب ان يساوي قيمة الفاتورة", QStringLiteral("EE4"));
}

// The refunds' cashier rows, by the keys firstPaidRefund locked: along the
// service index the write takes the index's entries before the rows, which
// a service's delete takes the other way round.
void markRefundsInvoiced(const core::Context& ctx, const QString& items)
{
    core::faultPoint("cashier");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE cashier SET invstatus = 1 WHERE sn IN (%1)").arg(items));
    q.exec();
}

// The payment voucher's row, its numbers those the statement that writes it
// draws (the box's number, the purchase number, the serial).
vdb::Insert voucherInsert(const core::Context& ctx, const Plan& p, const SavedPaidRefund& n)
{
    const PaidRefund& r = p.r;
    core::PaidoutRow v;
    fillVoucherRow(r, v);
    v.returnno = n.voucherNo;
    v.xdate = p.date;
    v.docno = core::sixDigits(n.invno);
    v.name = r.payee;
    v.xmoney = p.local;
    v.amount = p.amount;
    v.toacc = QString::number(r.partyId);
    v.glaccno = r.partyAccount.trimmed();
    v.cvstatus = n.vendor ? 1 : 0;
    v.status = n.vendor ? QStringLiteral("VND") : QStringLiteral("CLN");
    v.seqsn = n.seqsn;
    return core::paidoutInsert(ctx, v)
        .replace(QStringLiteral("returnno"), drawnValue(kBoxNo))
        .replace(QStringLiteral("docno"), drawnValue(kInvoice6))
        .replace(QStringLiteral("seqsn"), drawnValue(ledger::kDrawnSerial));
}

// The refunds' own ledger rows settled under the settlement number the
// statement draws.
QString settleStatement(const core::Context& ctx, const Plan& p)
{
    core::faultPoint("settlement");
    return ledger::settleCustomerRowsStatement(
        ctx, ledger::RowSelection::ofServices(servicesListedIn(ctx, p.table)), vdb::Variable{kSettlement6});
}

// The payment's row in the party's ledger, of the payment vouchers' kind,
// under the voucher's document number: the voucher's modification and void
// find it there, whichever road paid the refunds.
ledger::CustomerRow ledgerRow(const core::Context& ctx, const Plan& p, const SavedPaidRefund& n)
{
    const PaidRefund& r = p.r;
    ledger::CustomerRow c;
    c.agentId = r.partyId;
    c.accno = r.partyAccount.trimmed();
    c.xdate = p.date;
    c.docno = n.docno;
    c.debit = p.local;
    c.credit = ctx.zero();
    c.remarks = QStringLiteral("0");
    c.status = QString::number(p.extstatus);
    c.paxname = QStringLiteral("ترجيع تذاكر الفاتورة ") + core::sixDigits(n.invno);
    c.airlineid = QString();
    c.srvcode = 5;
    c.xcurr = r.currency.trimmed();
    c.xrate = r.rate;
    c.signedAmount = p.amount;
    c.xdebit = p.amount;
    c.xcredit = ctx.zero();
    c.seqsn = n.seqsn;
    c.compromise = core::sixDigits(n.compromiseNo);
    c.oldagentid = r.oldAgent;
    return c;
}

ledger::JournalLine journalLine(const core::Context& ctx, const Plan& p, const SavedPaidRefund& n, bool party)
{
    const PaidRefund& r = p.r;
    ledger::JournalLine l =
        ledger::JournalLine::posted(party ? ledger::Side::Debit : ledger::Side::Credit, p.local, p.amount);
    l.key = n.entry;
    l.xdate = p.date;
    l.accno = party ? r.partyAccount.trimmed() : p.box;
    l.description = r.statement;
    l.moredesc = r.payee;
    l.docno = n.docno;
    l.costcenter = ctx.officeId;
    l.srvcode = 5;
    l.xcurr = r.currency.trimmed();
    // The refund's currency to the local one: 1 when it is the local one.
    l.xrate = r.currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0 ? money::Rate::one()
                                                                                                : r.rate;
    l.glxcurr = ctx.localCurrency;
    l.seqsn = n.seqsn;
    return l;
}

// The two rows of the ledger by invoices: the returns invoice, and the
// payment that settles it, under the purchase number and serial the
// statement draws.
QList<vdb::Insert> movementInserts(const core::Context& ctx, const Plan& p, const SavedPaidRefund& n)
{
    const PaidRefund& r = p.r;
    core::faultPoint("invmovement");
    MovementRow m;
    m.agencyId = QString::number(r.partyId);
    m.accno = r.partyAccount.trimmed();
    m.xdate = p.date;
    m.remarks = r.statement;
    m.paxname = r.payee;
    m.opid = ctx.operatorId;
    m.kind = MovementKind::Invoice;
    m.xcurr = r.currency.trimmed();
    m.xrate = r.rate;
    m.seqsn = n.seqsn;
    m.serialDrawn = true;
    m.debit = ctx.zero();
    m.credit = p.amount;
    m.amount = -p.amount;
    m.description = QStringLiteral("فاتورة مرتجعات");
    QList<vdb::Insert> rows{movementInsert(ctx, m).replace(QStringLiteral("Docno"), drawnValue(kInvoice6))};

    // The payment row carries what was paid out, which the save has found
    // equal to the refunds chosen.
    m.debit = p.amount;
    m.credit = ctx.zero();
    m.amount = p.amount;
    rows << movementInsert(ctx, m)
                .replace(QStringLiteral("Docno"), drawnValue(kInvoice6))
                .replace(QStringLiteral("description"), drawnValue(kPaidText));
    return rows;
}

// The payment stamp on the refunds' cashier rows, the keys firstPaidRefund
// locked (`items`), each with its line's amount by its service key, with the
// number and the operation serial the statement draws: the serial ties each
// item to the voucher that paid it, so that the voucher's void finds its
// items even once their settlement was undone or typed over.
QString stampStatement(const core::Context& ctx, const Plan& p, const QString& items)
{
    core::faultPoint("cashier");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE cashier a STRAIGHT_JOIN `%1` b ON b.usn = a.usn "
                            "SET a.paid = ABS(b.amount), a.dueamount = 0, a.cashierid = :sign, a.receiptno = %2, "
                            "a.cashdate = :xdate, a.paidseqsn = %3 WHERE a.sn IN (%4)")
                 .arg(p.table, kBoxNo6, ledger::kDrawnSerial, items));
    q.bind(QStringLiteral("sign"), ctx.userSign);
    q.bind(QStringLiteral("xdate"), p.date);
    return q.expandedSql();
}

} // namespace

PaidRefundResult savePaidRefund(const core::Context& ctx, const PaidRefund& r)
{
    if (r.road == SettlementRoad::Unknown)
        return refuse("يجب تحديد طريقة السداد: نقداً او في الحساب", QStringLiteral("RG2"));
    if (std::optional<PaidRefundResult> refused = check(r))
        return *refused;
    if (std::optional<PaidRefundResult> other = accountOfAnotherParty(ctx, r, isVendorAccount(ctx, r.partyAccount)))
        return *other;
    const QString operatorNo = core::casaRightsUser(ctx);
    if (!core::HasCasaRight(ctx, operatorNo, r.cashAccount.trimmed(), QStringLiteral("P")))
        return refuse("انت غير مخول بالعمل على هذه الخزينة او المصرف", QStringLiteral("EE6"));
    const QString table = refundTable(ctx);
    const QList<RefundLine> lines = refundLines(ctx);
    if (lines.isEmpty())
        return refuse("لم يتم اختيار أي تذكرة في هذه الفاتورة");
    for (const RefundLine& l : lines)
        if (l.usn <= 0)
            return refuse("يوجد في الفاتورة سطر لا يخص خدمة مسجلة، لا يمكن اصدار الفاتورة");
    // The refunds paid are the party's: their settlement takes his payment's
    // row beside theirs, and one settlement stays within one customer.
    for (const RefundLine& l : lines)
        if (l.custid != r.partyId)
            return PaidRefundResult::refuse(morePartiesText(ctx, r.partyId, l.custid), QStringLiteral("EE1"),
                                            core::Severity::Error);
    if (voucherNumberTaken(ctx, VoucherTable::Paidout, r.proposedNo, r))
        return refuse("رقم الايصال هذا موجود سابقاً في ايصالات الدفع", QStringLiteral("L1"));
    const bool local = r.currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
    if (!local && r.rate.isZero())
        return refuse("سعر الصرف يجب ان لا يساوي صفر", QStringLiteral("Edit8"));

    Plan p{r, table, r.cashAccount.trimmed(), ctx.serverNow().date(), r.amount.abs(), {}, lines.first().extstatus};
    p.local = local ? p.amount.rounded(ctx.places) : p.amount.times(r.rate, money::kMaxPlaces).rounded(ctx.places);
    const bool cash = r.road == SettlementRoad::Cash;
    return core::saveInTransaction<PaidRefundResult>(ctx.company(), [&] {
        QString items;
        if (const std::optional<QString> paid = firstPaidRefund(ctx, lines, items))
            core::rollBackWith(PaidRefundResult::refuse(
                QStringLiteral("تم سداد هذا الترجيع سابقاً، لا يمكن سداده مرة اخرى ") + *paid, {},
                core::Severity::Error));
        if (const std::optional<QString> held = firstHeldRefund(ctx, lines))
            core::rollBackWith(PaidRefundResult::refuse(*held, {}, core::Severity::Error));
        // The refunds' own rows, locked by their keys once for both reads.
        const QString keys = refundRowKeys(ctx, lines);
        if (const std::optional<QString> changed = firstChangedRefund(ctx, lines, keys))
            core::rollBackWith(PaidRefundResult::refuse(
                QStringLiteral("تغير اعتماد هذا الترجيع او قيمته المعتمدة بعد اختياره، يجب اختياره من جديد ") + *changed,
                {}, core::Severity::Error));
        if (const std::optional<QString> foreign = refundInAnotherCurrency(ctx, r, lines, keys))
            core::rollBackWith(PaidRefundResult::refuse(*foreign, {}, core::Severity::Error));
        if (const std::optional<PaidRefundResult> other = paidOtherThanChosen(ctx, r, lines))
            core::rollBackWith(*other);
        SavedPaidRefund n;
        n.date = p.date;
        n.localValue = p.local;
        n.vendor = isVendorAccount(ctx, r.partyAccount);
        core::faultPoint("numbers");
        const QString mon = ledger::monthOf(p.date), yr = ledger::yearOf(p.date);
        // One statement draws every number and writes every row that names
        // one, and commits the save where it may, so that the counter rows
        // are held for that statement and the commit only. It takes them in
        // the order every save takes them: the document's own number, the
        // settlement's, the operation serial with the box's voucher number,
        // the month's entry number last. The rows name the numbers by its
        // variables.
        using Draw = ledger::DrawingStatement::Draw;
        using Text = ledger::DrawingStatement::Text;
        using Column = ledger::DrawingStatement::Column;
        const QString number = QStringLiteral("BIGINT");
        ledger::DrawingStatement last;
        last.draws << Draw{kInvoiceNo, number, core::drawStatement(ctx, core::NumberSequence::Purchase, {}, kInvoiceNo)}
                   << Draw{kSettlementNo, number,
                           core::drawStatement(ctx, core::NumberSequence::Compromise, {}, kSettlementNo)};
        last.draws << Draw{ledger::kDrawnSerial, number, core::serialStatement(ledger::kDrawnSerial)}
                   << Draw{kBoxNo, number,
                           core::drawStatement(ctx, core::NumberSequence::Paidout,
                                               core::NumberScope::cashAccount(ctx.officeId, r.currency.trimmed(), p.box),
                                               kBoxNo)};
        last.texts << Text{kInvoice6, sixDigitsOf(kInvoiceNo)} << Text{kSettlement6, sixDigitsOf(kSettlementNo)}
                   << Text{kBoxNo6, sixDigitsOf(kBoxNo)}
                   << Text{ledger::kDrawnDocno,
                           QStringLiteral("CONCAT(%1, %2)").arg(ctx.company().quote(p.box + QLatin1Char('-')), kBoxNo6)}
                   << Text{kPaxText, QStringLiteral("CONCAT(%1, %2)")
                                         .arg(ctx.company().quote(QStringLiteral("ترجيع تذاكر الفاتورة ")), kInvoice6)}
                   << Text{kPaidText,
                           QStringLiteral("CONCAT(%1, %2)").arg(ctx.company().quote(QStringLiteral("ايصال دفع ")), kBoxNo6)};
        // The payment's own ledger rows carry the voucher's document number,
        // its serial, its settlement and the purchase number in their
        // passenger text.
        const QString agentmove = QStringLiteral("agentmove"), details = QStringLiteral("details");
        last.columns << Column{details, QStringLiteral("docno"), ledger::kDrawnDocno}
                     << Column{details, QStringLiteral("seqsn"), ledger::kDrawnSerial}
                     << Column{agentmove, QStringLiteral("Docno"), ledger::kDrawnDocno}
                     << Column{agentmove, QStringLiteral("seqsn"), ledger::kDrawnSerial}
                     << Column{agentmove, QStringLiteral("compromise"), kSettlement6}
                     << Column{agentmove, QStringLiteral("paxname"), kPaxText};
        last.numbersOnlyInAnswer = true;

        // On either road the money leaves the box by a payment voucher in
        // its list, whose void undoes the whole payment. The account it
        // moves to on account is the box's: its movement is the journal's
        // credit line, it is no customer's and has no customer-ledger row.
        // The cash road's returns invoice marks the refunds' items
        // invoiced; on account they are stamped paid only.
        if (cash)
            markRefundsInvoiced(ctx, items);
        last.more << voucherInsert(ctx, p, n);
        last.after << settleStatement(ctx, p);

        ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), 5, p.date});
        posting.add(ledgerRow(ctx, p, n));
        posting.add(journalLine(ctx, p, n, true));
        posting.add(journalLine(ctx, p, n, false));

        last.more << movementInserts(ctx, p, n);
        last.after << stampStatement(ctx, p, items);
        core::faultPoint("traceop");
        last.more << core::traceRow(ctx, QStringLiteral("صرف نقدية"), drawnValue(kBoxNo6), QString(),
                                    QStringLiteral("0"), drawnValue(ledger::kDrawnSerial));
        core::faultPoint("scratch");
        last.after << QStringLiteral("DELETE FROM `%1`").arg(table);

        const core::Outcome<ledger::Written> written =
            posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        if (written.refused())
            core::rollBackWith(PaidRefundResult::refusedAs(written));
        const QList<qint64>& numbers = written.numbers.drawn;
        if (numbers.size() == last.draws.size()) {
            n.invno = numbers[0];
            n.compromiseNo = numbers[1];
            n.seqsn = numbers[2];
            n.voucherNo = numbers[3];
            n.docno = p.box + QLatin1Char('-') + core::sixDigits(n.voucherNo);
        }
        n.entry = written.numbers.entry;
        return PaidRefundResult::done(n);
    });
}

} // namespace invoicing
