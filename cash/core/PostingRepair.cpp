#include "cash/core/PostingRepair.h"

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/VoucherChanges.h"

#include <optional>

namespace cash {

namespace {

using R = core::Outcome<>;

enum class Which { Customer, Vendor, Journal };

// The voucher behind a line, read after its row is locked, with the rows
// its own save writes.
struct Voucher {
    bool receipt = true;
    QString docno;
    int branch = 0;
    qint64 seqsn = 0;
    QString accountCurrency;   // the currency of its party's ledger row
    vouchers::PartyKind kind = vouchers::PartyKind::Other;
    QDate date;
    bool voided = false;
    std::optional<ledger::Posting> posting;
};

// Locks the voucher's row (so that a second repair of it waits here), then
// loads it. None when the line names no voucher. `vendorAccount`: the view
// takes the line's account for a vendor's (its head is one the view counts
// as the vendors'), so a voucher the loader counts as no party's is
// posted as the vendor's.
std::optional<Voucher> lockVoucher(const core::Context& ctx, const MovementLine& line, bool vendorAccount)
{
    {
        vdb::Query q(ctx.company());
        q.setSql(line.receipt ? QStringLiteral("SELECT sn FROM receipt WHERE officeid = :b AND xcurr = :c AND "
                                               "receiptno = :n AND fracc = :f ORDER BY sn DESC LIMIT 1 FOR UPDATE")
                              : QStringLiteral("SELECT sn FROM paidout WHERE officeid = :b AND xcurr = :c AND "
                                               "returnno = :n AND fracc = :f ORDER BY sn DESC LIMIT 1 FOR UPDATE"));
        q.bind(QStringLiteral("b"), line.branchId).bind(QStringLiteral("c"), line.currency);
        q.bind(QStringLiteral("n"), line.docNo).bind(QStringLiteral("f"), line.casaId.trimmed());
        q.open();
        if (q.eof())
            return std::nullopt;
    }
    Voucher v;
    v.receipt = line.receipt;
    v.branch = line.branchId;
    bool priced = false;
    if (line.receipt) {
        const auto r = vouchers::loadReceipt(ctx, {line.branchId, line.currency, line.casaId.trimmed(), line.docNo},
                                             {}, true);
        if (!r.saved())
            return std::nullopt;
        vouchers::LoadedReceipt l = r.numbers;
        if (vendorAccount && l.shown.voucher.kind == vouchers::PartyKind::Other)
            l.shown.voucher.kind = vouchers::PartyKind::Vendor;
        v.docno = l.key.docno();
        v.seqsn = l.seqsn;
        v.accountCurrency = l.accountCurrency.trimmed();
        v.kind = l.shown.voucher.kind;
        v.date = l.shown.voucher.date;
        v.voided = l.voided;
        v.posting.emplace(ctx, vouchers::receiptPostingKey(l));
        priced = vouchers::addReceiptPosting(ctx, l, *v.posting);
    } else {
        const auto r = vouchers::loadPayment(ctx, {line.branchId, line.currency, line.casaId.trimmed(), line.docNo},
                                             true);
        if (!r.saved())
            return std::nullopt;
        vouchers::LoadedPayment l = r.numbers;
        if (vendorAccount && l.shown.kind == vouchers::PartyKind::Other)
            l.shown.kind = vouchers::PartyKind::Vendor;
        v.docno = l.key.docno();
        v.seqsn = l.seqsn;
        v.accountCurrency = l.accountCurrency.trimmed();
        v.kind = l.shown.kind;
        v.date = l.shown.date;
        v.voided = l.voided;
        v.posting.emplace(ctx, vouchers::paymentPostingKey(l));
        priced = vouchers::addPaymentPosting(ctx, l, *v.posting);
    }
    if (!priced)
        v.posting.reset();
    return v;
}

// The voucher's own rows: by its serial (rows written before serials, or by
// an older repair without one, by the document alone, in `currency` when
// given). Two vouchers of a box in two currencies may share a number.
QString serialCondition(const Voucher& v, bool currency)
{
    const QString older = currency ? QStringLiteral("(COALESCE(seqsn, 0) = 0 AND xcurr = :x)")
                                   : QStringLiteral("COALESCE(seqsn, 0) = 0");
    if (v.seqsn <= 0)
        return currency ? QStringLiteral(" AND xcurr = :x") : QString();
    return QStringLiteral(" AND (seqsn = :s OR ") + older + QStringLiteral(")");
}
void bindSerial(vdb::Query& q, const Voucher& v, bool currency)
{
    if (currency)
        q.bind(QStringLiteral("x"), v.accountCurrency);
    if (v.seqsn > 0)
        q.bind(QStringLiteral("s"), v.seqsn);
}

// The rows a repair of `which` would write, already there: the message that
// says so; none when there are none. A locking read: it sees what another
// repair committed while this one waited for the voucher.
std::optional<QString> existing(const core::Context& ctx, const Voucher& v, Which which)
{
    const QString side = v.receipt ? QStringLiteral(" AND Debit = 0") : QStringLiteral(" AND Credit = 0");
    vdb::Query q(ctx.company());
    switch (which) {
    case Which::Customer:
        q.setSql(QStringLiteral("SELECT sn FROM agentmove WHERE srvcode = :k AND GenOfficeID = :b AND docno = :d") +
                 side + serialCondition(v, true) + QStringLiteral(" LIMIT 1 FOR UPDATE"));
        break;
    case Which::Vendor:
        q.setSql(QStringLiteral("SELECT sn FROM vendorstatment WHERE srvstype = :k AND officeid = :b AND docno = :d") +
                 side + serialCondition(v, true) + QStringLiteral(" LIMIT 1 FOR UPDATE"));
        break;
    case Which::Journal:
        // Receipts and payments alike in the voucher's own branch: another
        // branch's entry under the same number is not this voucher's.
        q.setSql(QStringLiteral("SELECT EntityNo, Mon FROM details WHERE srvcode = :k AND docno = :d AND "
                                "costcenter = :b") +
                 serialCondition(v, false) + QStringLiteral(" ORDER BY sn LIMIT 1 FOR UPDATE"));
        break;
    }
    q.bind(QStringLiteral("k"), v.receipt ? 4 : 5);
    q.bind(QStringLiteral("d"), v.docno).bind(QStringLiteral("b"), v.branch);
    bindSerial(q, v, which != Which::Journal);
    q.open();
    if (q.eof())
        return std::nullopt;
    switch (which) {
    case Which::Customer:
        return customerExists();
    case Which::Vendor:
        return vendorExists();
    case Which::Journal:
        return journalExists(q.field(0).asInt64(), q.field(1).asString());
    }
    return std::nullopt;
}

QString transferRefusal(const MovementLine& line)
{
    return QStringLiteral("هذه الحركة تحويل وارد من ايصال الصرف رقم %1، قيودها ترحل مع ايصال الصرف في الخزينة "
                          "التي صرفته")
        .arg(core::sixDigits(line.docNo));
}

bool vendorHead(const MovementLine& line, RepairView view)
{
    const QString head = line.account.trimmed().left(3);
    return head == QLatin1String("211") || (view == RepairView::Movement && head == QLatin1String("210"));
}

// One repair, in its own transaction.
R repair(const core::Context& ctx, const MovementLine& line, Which which)
{
    return core::saveInTransaction<R>(ctx.company(), [&] {
        std::optional<Voucher> v = lockVoucher(ctx, line, which == Which::Vendor);
        if (!v)
            core::rollBackWith(R::refuse(RepairRefusal::NotFound,
                                         QStringLiteral("لا يوجد ايصال بهذا الرقم للفرع ونفس خزينة العملة المحددة"),
                                         {}, core::Severity::Error));
        const vouchers::PartyKind wanted = which == Which::Customer ? vouchers::PartyKind::Customer
                                                                    : vouchers::PartyKind::Vendor;
        if (which != Which::Journal && v->kind != wanted)
            core::rollBackWith(R::refuse(RepairRefusal::NotApplicable, QString()));
        if (v->voided)
            core::rollBackWith(R::refuse(RepairRefusal::Voided, vouchers::changes::voidedAlready(), {},
                                         core::Severity::Error));
        if (const std::optional<QString> found = existing(ctx, *v, which))
            core::rollBackWith(R::refuse(RepairRefusal::Exists, *found, {}, core::Severity::Error));
        if (!v->posting)
            core::rollBackWith(R::refuse(RepairRefusal::NoRate,
                                         QStringLiteral("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية"), {},
                                         core::Severity::Error));
        ledger::Posting& posting = *v->posting;
        const QString operation = v->receipt ? QStringLiteral("اعادة كتابة ايصال قبض في كشف الحساب")
                                             : QStringLiteral("اعادة كتابة ايصال صرف في كشف الحساب");
        const QString amount = (v->receipt ? line.receipts : line.payments).toString();
        switch (which) {
        case Which::Customer:
            posting.takeVendorRows();
            if (const core::Outcome<> written =
                    vouchers::changes::writePartyRowsAgain(ctx, posting, v->branch, operation, line.agencyId, amount);
                written.refused())
                core::rollBackWith(R::refusedAs(written));
            break;
        case Which::Vendor:
            posting.takeCustomerRows();
            if (const core::Outcome<> written =
                    vouchers::changes::writePartyRowsAgain(ctx, posting, v->branch, operation, line.account, amount);
                written.refused())
                core::rollBackWith(R::refusedAs(written));
            break;
        case Which::Journal: {
            posting.takeCustomerRows();
            posting.takeVendorRows();
            // The entry of the voucher's month, drawn in the statement that
            // writes its lines; both lines take the voucher's date.
            const auto written = posting.writeDrawingEntry(ledger::monthOf(v->date), ledger::yearOf(v->date));
            if (written.refused())
                core::rollBackWith(R::refusedAs(written));
            // The entry the repair made, beside the voucher and its amount.
            core::WriteTrace(ctx, journalOperation(v->receipt), v->docno, ledger::reference(written.numbers.entry),
                             amount, v->seqsn > 0 ? QString::number(v->seqsn) : QString());
            break;
        }
        }
        return R::done({});
    });
}

bool gateOpen(const core::Context& ctx) { return ctx.operatorLevel >= 3; }

R gate() { return R::refuse(RepairRefusal::Gate, QString()); }

R asked(const core::Context& ctx, const MovementLine& line, Which which)
{
    const core::Context* c = &ctx;
    return R::ask(repairQuestion(), [c, line, which](bool yes) {
        return yes ? repair(*c, line, which) : R::refuse(RepairRefusal::Declined, QString());
    });
}

} // namespace

QString repairQuestion() { return QStringLiteral("هل ترغب فعلاً في ترحيل هذا الايصال"); }

QString journalOperation(bool receipt)
{
    return receipt ? QStringLiteral("ترحيل ايصال قبض للحسابات العامة") : QStringLiteral("ترحيل ايصال صرف للحسابات العامة");
}

QString fillOperation() { return QStringLiteral("تعبئة حساب ايصالات القبض الفارغ"); }
QString fillQuestion() { return QStringLiteral("هل ترغب في اجراء هذه العملية"); }

QString customerExists()
{
    return QStringLiteral("هذا الايصال  موجود في كشف حساب الجهة ") + vouchers::changes::kLines +
           QStringLiteral(" #16077    Exist In Agent move");
}

QString vendorExists()
{
    return QStringLiteral("هذا الايصال  موجود في كشف حساب المزود ") + vouchers::changes::kLines +
           QStringLiteral(" #16077    Exist In Agent move");
}

QString journalExists(qint64 entityNo, const QString& mon)
{
    return QStringLiteral("هذا الايصال  موجود في القيود اليومية ") + vouchers::changes::kLines +
           QStringLiteral(" #16077    Exist In Journal ") + QString::number(entityNo) + QStringLiteral(" / ") + mon;
}

core::Outcome<> postCustomerRow(const core::Context& ctx, const MovementLine& line)
{
    if (!gateOpen(ctx))
        return gate();
    // An incoming transfer's number is the paying box's voucher, not this
    // box's: the line has no customer.
    if (line.incomingTransfer())
        return R::ask(repairQuestion(), [](bool) { return R::refuse(RepairRefusal::NotApplicable, QString()); });
    return asked(ctx, line, Which::Customer);
}

core::Outcome<> postVendorRow(const core::Context& ctx, const MovementLine& line, RepairView view)
{
    if (!gateOpen(ctx))
        return gate();
    const bool amount = !line.receipts.isZero() || !line.payments.isZero();
    if (line.incomingTransfer() || !vendorHead(line, view) || !amount) {
        // Asked all the same: the view has always asked before it looks.
        return R::ask(repairQuestion(), [](bool) { return R::refuse(RepairRefusal::NotApplicable, QString()); });
    }
    return asked(ctx, line, Which::Vendor);
}

core::Outcome<> postJournal(const core::Context& ctx, const MovementLine& line)
{
    if (!gateOpen(ctx))
        return gate();
    if (line.incomingTransfer())
        return R::refuse(RepairRefusal::Transfer, transferRefusal(line), {}, core::Severity::Error);
    return asked(ctx, line, Which::Journal);
}

core::Outcome<JournalRun> postAllJournals(const core::Context& ctx, const QVector<MovementLine>& lines)
{
    using Run = core::Outcome<JournalRun>;
    if (!gateOpen(ctx) || !ctx.rights.IsVantoroAdmin)
        return Run::refuse(RepairRefusal::Gate, QString());
    JournalRun run;
    for (const MovementLine& line : lines) {
        if (line.incomingTransfer())
            continue;
        if (line.receipt ? line.receipts.isZero() : line.payments.isZero())
            continue;
        const R r = repair(ctx, line, Which::Journal);
        if (r.saved())
            ++run.posted;
        else if (!r.message.isEmpty())
            run.found.append(r.message);
    }
    return Run::done(run);
}

core::Outcome<> fillEmptyAccounts(const core::Context& ctx)
{
    if (!gateOpen(ctx))
        return gate();
    const core::Context* c = &ctx;
    return R::ask(fillQuestion(), [c](bool yes) {
        if (!yes)
            return R::refuse(RepairRefusal::Declined, QString());
        return core::saveInTransaction<R>(c->company(), [&] {
            vdb::Query q(c->company());
            // Only a customer's voucher names a customer in toacc: a
            // vendor's code or another account's number of the same digits
            // is no customer's, and his account is not theirs.
            q.setSql(QStringLiteral("UPDATE receipt a INNER JOIN agencies b ON b.agencyid = ") +
                     vtext::partyNumberSql(QStringLiteral("a.toacc")) +
                     QStringLiteral(" SET a.glaccno = b.genaccno WHERE a.glaccno = :x1 AND TRIM(a.servcode) = '4'"));
            q.bind(QStringLiteral("x1"), QString(QLatin1String("")));
            const quint64 filled = q.exec();
            core::WriteTrace(*c, fillOperation(), QString::number(filled));
            return R::done({}, QStringLiteral("Ok"));
        });
    });
}

} // namespace cash
