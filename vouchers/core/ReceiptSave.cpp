#include "vouchers/core/ReceiptSave.h"
#include "vouchers/core/ReceiptRows.h"
#include "vouchers/core/VoucherNumbers.h"

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Audit.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"

#include <stdexcept>

namespace vouchers {

using money::Amount;
using money::Rate;

namespace {

ReceiptResult refuse(const char* message, const QString& focus = {}, core::Severity severity = core::Severity::Error)
{
    return ReceiptResult::refuse(QString::fromUtf8(message), focus, severity);
}

// The first check of the form's chain that fails, in its order.
std::optional<ReceiptResult> check(const NewReceipt& n)
{
    if (const std::optional<EmptyBox> empty = firstEmptyBox(n, "يجب  تحديد المبلغ المدفوع", "يجب  تحديد طريقة الدفع"))
        return ReceiptResult::refuse(empty->message, empty->focus, core::Severity::Error);
    if (n.rate.isZero())
        return refuse("سعر الصرف يجب ان لا يساوي صفر", box::Rate);
    if (n.cashAccountName.isEmpty())
        return refuse("يجب  تحديد الحساب المستلم", box::CashAccountName);
    if (n.accountCurrency.isEmpty())
        return refuse("يجب  تحديد نوع العملة", box::AccountCurrency);
    if (n.boxCurrency.isEmpty())
        return refuse("يجب  تحديد نوع العملة", box::CashAccount);
    if (n.dueDate < n.date)
        return refuse("تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض", box::PartyCode);
    return std::nullopt;
}

// Another non-void receipt anywhere in the company with this cheque or
// document number: its bank.
std::optional<QString> chequeUsed(const core::Context& ctx, const QString& chequeNo)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT Bank FROM receipt WHERE chequeno = :x1 AND xstatus <> :x2 LIMIT 1"));
    q.bind(QStringLiteral("x1"), chequeNo.trimmed()).bind(QStringLiteral("x2"), QStringLiteral("VO"));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asString();
}

} // namespace

namespace receiptrows {

namespace {

ledger::JournalLine line(const core::Context& ctx, const Plan& p, const SavedReceipt& s, bool cash)
{
    const NewReceipt& n = p.n;
    const Amount zero = ctx.zero();
    const Amount local = p.values.localValue;
    ledger::JournalLine l;
    l.key = s.entry;
    l.xdate = p.date;
    l.accno = cash ? n.cashAccount.trimmed() : n.partyAccount.trimmed();
    l.debit = cash ? local : zero;
    l.credit = cash ? zero : local;
    l.description = n.statement;
    l.moredesc = n.payer;
    l.docno = s.docno;
    l.costcenter = ctx.officeId;
    l.srvcode = 4;
    l.xcurr = n.boxCurrency;
    l.glxcurr = ctx.localCurrency;
    l.chqflg = p.chqflg;
    l.seqsn = s.seqsn;
    // Both lines are in the box currency, whoever pays: the box amount at
    // the rate from the box currency to the local one.
    const CurrencyCase::Line own = p.values.in(n.boxCurrency, n.boxCurrency);
    l.xrate = own.rate;
    l.amount = own.amount;
    const Amount side = own.amount.abs();
    l.xdebit = cash ? side : zero;
    l.xcredit = cash ? zero : side;
    return l;
}

} // namespace

vdb::Insert receiptInsert(const core::Context& ctx, const Plan& p, const SavedReceipt& s, const QVariant& entry)
{
    const NewReceipt& n = p.n;
    static const char* const docnos[] = {"Client", "Vendor", "Other"};
    static const char* const codes[] = {"4", "16", "0"};
    const int k = int(n.kind);
    core::ReceiptRow r;
    r.receiptno = s.receiptNo;
    r.servcode = p.servcode.isEmpty() ? QString::fromLatin1(codes[k]) : p.servcode;
    r.xdate = p.date;
    r.duedate = n.dueDate;
    r.docno = p.documentNo.isEmpty() ? QString::fromLatin1(docnos[k]) : p.documentNo;
    r.name = n.payer;
    r.description = n.statement;
    r.xmoney = n.amount;
    r.amount = n.equivalent;
    r.ptype = n.paymentType;
    r.bank = n.bank;
    r.chequeno = n.chequeNo.left(kChequeNoWidth);
    r.clientbankaccno = n.kind == PartyKind::Customer ? QVariant(n.clientBankAccount.left(kClientBankAccountWidth))
                                                      : QVariant(QMetaType::fromType<QString>());
    r.fracc = n.cashAccount.trimmed();
    r.toacc = n.kind == PartyKind::Other ? n.partyAccount.trimmed() : n.partyCode.trimmed();
    r.glaccno = n.partyAccount.trimmed();
    r.usersign = p.userSign;
    r.entry = entry;
    r.xcurr = n.boxCurrency;
    r.toxcurr = n.accountCurrency;
    r.xrate = n.rate;
    r.chqflg = p.chqflg;
    r.seqsn = s.seqsn;
    return core::receiptInsert(ctx, r);
}

void writeReceiptRow(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    receiptInsert(ctx, p, s, s.entry.entityNo).exec(ctx.company());
}

namespace {

ledger::CustomerRow customerRow(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    const NewReceipt& n = p.n;
    const Amount zero = ctx.zero();
    ledger::CustomerRow c;
    c.chqflg = p.chqflg;
    c.agentId = n.partyCode.trimmed().toLongLong();
    c.accno = n.partyAccount.trimmed();
    c.xdate = p.date;
    c.docno = s.docno;
    c.debit = zero;
    c.credit = p.values.localValue;
    c.remarks = QStringLiteral("0");
    c.status = QStringLiteral("NW");
    c.paxname = joinedText({n.statement, n.payer}, kPaxnameWidth);
    c.routex = joinedText({n.paymentName, n.chequeNo, n.bank}, kRoutexWidth);
    c.airlineid = QString();
    c.srvcode = 4;
    c.xcurr = n.accountCurrency;
    c.xrate = n.rate;
    c.signedAmount = -n.equivalent;
    c.grandtot = -n.equivalent;
    c.xdebit = zero;
    c.xcredit = n.equivalent.abs();
    c.seqsn = s.seqsn;
    return c;
}

ledger::MovementRow movementRow(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    const NewReceipt& n = p.n;
    const Amount zero = ctx.zero();
    ledger::MovementRow m;
    m.agencyId = n.partyCode.trimmed();
    m.accno = n.partyAccount.trimmed();
    m.xdate = p.date;
    m.docno = s.docno;
    m.debit = zero;
    m.credit = p.values.localValue;
    m.remarks = n.statement;
    m.opid = ctx.operatorId;
    m.paxname = n.payer;
    m.description = QStringLiteral(" دفعة نقدية ايصال ") + core::sixDigits(s.receiptNo);
    m.kind = ledger::MovementKind::Voucher;
    m.xcurr = n.accountCurrency;
    m.xrate = n.rate;
    m.amount = -n.equivalent;
    m.seqsn = s.seqsn;
    return m;
}

} // namespace

vdb::Insert movementInsert(const core::Context& ctx, const Plan& p, const SavedReceipt& s, bool serialDrawn)
{
    core::faultPoint("invmovement");
    ledger::MovementRow m = movementRow(ctx, p, s);
    m.serialDrawn = serialDrawn;
    return ledger::movementInsert(ctx, m);
}

void rewriteMovement(const core::Context& ctx, qint64 sn, const Plan& p, const SavedReceipt& s, bool serialDrawn)
{
    core::faultPoint("invmovement");
    ledger::MovementRow m = movementRow(ctx, p, s);
    m.serialDrawn = serialDrawn;
    ledger::rewriteMovement(ctx, sn, m);
}

void writeMovement(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    movementInsert(ctx, p, s, false).exec(ctx.company());
}

namespace {

ledger::VendorRow vendorRow(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    const NewReceipt& n = p.n;
    ledger::VendorRow v;
    v.chqflg = p.chqflg;
    v.vendorId = n.partyAccount.trimmed().toLongLong();
    v.agentId = v.vendorId;
    v.srvstype = 4;
    v.xdate = p.date;
    v.docno = s.docno;
    v.status = QStringLiteral("RC");
    v.debit = ctx.zero();
    // The vendor's ledger keeps its movement in the local currency; the
    // account currency's amount stands beside it.
    v.credit = p.values.localValue;
    v.description = n.statement;
    v.xcurr = n.accountCurrency;
    v.xrate = n.rate;
    v.amount = n.equivalent;
    v.xcredit = n.equivalent.abs();
    v.seqsn = s.seqsn;
    return v;
}

} // namespace

void addPosting(const core::Context& ctx, ledger::Posting& posting, const Plan& p, const SavedReceipt& s)
{
    posting.add(line(ctx, p, s, true));
    posting.add(line(ctx, p, s, false));
    if (p.n.kind == PartyKind::Customer)
        posting.add(customerRow(ctx, p, s));
    else if (p.n.kind == PartyKind::Vendor)
        posting.add(vendorRow(ctx, p, s));
}

std::optional<CurrencyCase> valuesOf(const core::Context& ctx, const NewReceipt& n)
{
    const Rate boxToLocal = sameCurrency(n.boxCurrency, ctx.localCurrency) || sameCurrency(n.accountCurrency, ctx.localCurrency)
                                ? Rate()
                                : core::GetExchangeRate(ctx, n.boxCurrency.trimmed(), ctx.localCurrency);
    return currencyCase(n.boxCurrency, n.accountCurrency, ctx.localCurrency, n.amount, n.rate, n.equivalent,
                        boxToLocal, ctx.places);
}

} // namespace receiptrows

namespace {

using receiptrows::Plan;

// The audit row, its details the voucher's number as the statement makes
// it (`number`).
vdb::Insert traceInsert(const core::Context& ctx, const NewReceipt& n, const QVariant& number)
{
    core::faultPoint("traceop");
    return core::traceRow(ctx, QStringLiteral("استلام نقدية"), number, n.partyCode, n.amountText,
                          drawnValue(ledger::kDrawnSerial));
}

} // namespace

VoucherTexts receiptTexts(const NewReceipt& n)
{
    return {n.statement, n.payer, n.bank, n.chequeNo,
            n.kind == PartyKind::Customer ? n.clientBankAccount : QString()};
}

ReceiptResult saveReceipt(const core::Context& ctx, const NewReceipt& n)
{
    if (!n.date.isValid() || !n.dueDate.isValid())
        throw std::invalid_argument("a receipt needs its date and due date");
    if (std::optional<ReceiptResult> refused = check(n))
        return *refused;
    if (const std::optional<core::Outcome<>> tooLong =
            textsTooLong(ctx, QStringLiteral("receipt"), n.kind, receiptTexts(n)))
        return ReceiptResult::refusedAs(*tooLong);

    // The operator must hold the receipt right on the box (the rights keep
    // the operator number in its "0000" form).
    const QString operatorNo = core::casaRightsUser(ctx);
    if (!core::HasCasaRight(ctx, operatorNo, n.cashAccount.trimmed(), QStringLiteral("R")))
        return refuse("لا توجد لديك صلاحية القبض على هذه الخزينة", box::CashAccount);

    // A non-administrator's voucher takes the server's date; the entry's
    // month and year follow the date the voucher keeps.
    const QDate date = ctx.rights.IsVantoroAdmin ? n.date : ctx.serverNow().date();
    // The due date is never before the date the voucher keeps.
    if (n.dueDate < date)
        return refuse("تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض", box::PartyCode);

    if (n.paymentType != 0) {
        if (blank(n.bank) || blank(n.chequeNo))
            return refuse("في حالة استلام اي مبلغ غير نقدي يجب تحديد اسم المصرف ورقم الصك او المستند", {},
                          core::Severity::Warning);
        if (const std::optional<QString> bank = chequeUsed(ctx, n.chequeNo)) {
            ReceiptResult r = refuse("يوجد صك بنفس الرقم على مصرف - ", {}, core::Severity::Warning);
            r.message += *bank;
            return r;
        }
    }

    const std::optional<CurrencyCase> values = receiptrows::valuesOf(ctx, n);
    if (!values)
        return refuse("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية، لا يمكن تسجيل الايصال", box::Rate);
    if (const std::optional<AmountRefusal> wrong =
            amountRefusal(n.boxCurrency, n.accountCurrency, n.amount, n.rate, n.equivalent, *values,
                          QStringLiteral("يجب  تحديد المبلغ المدفوع")))
        return ReceiptResult::refuse(wrong->message, wrong->focus, core::Severity::Error);

    Plan p{n, *values, date, n.paymentType != 0 && ctx.settings.GenOnHold ? 1 : 0, {}, {}};
    // The chart's facts of the two accounts, read before the save holds
    // any counter row.
    const QHash<QString, ledger::AccountFacts> facts =
        ledger::accountFacts(ctx, {n.cashAccount.trimmed(), n.partyAccount.trimmed()});
    return core::saveInTransaction<ReceiptResult>(ctx.company(), [&] {
        SavedReceipt s;
        s.date = date;
        s.localValue = values->localValue;
        core::faultPoint("numbers");
        // One statement draws every number and writes every row: the
        // operation serial, the box's number and the month's entry number,
        // in that order, so that their counter rows are held for that
        // statement and the commit only. It commits the save too, when the
        // transaction is this save's own. The rows name the numbers by the
        // statement's variables.
        ledger::DrawingStatement last;
        const int at = drawVoucherNumbers(ctx, last, core::NumberSequence::Receipt, n.boxCurrency, n.cashAccount);
        last.texts << numberedText(ctx, QStringLiteral("vMove"), QStringLiteral(" دفعة نقدية ايصال "));
        last.texts << ledger::DrawingStatement::Text{QStringLiteral("vTrace"),
                                                     QStringLiteral("CONCAT(%1, ' ')").arg(kDrawnSixDigits)};

        ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), 4, date});
        posting.keyDrawnInStatement();
        posting.know(facts);
        receiptrows::addPosting(ctx, posting, p, s);
        QList<vdb::Insert>& rows = last.more;
        rows << receiptrows::receiptInsert(ctx, p, s, drawnValue(ledger::kDrawnEntry))
                    .replace(QStringLiteral("receiptno"), drawnValue(kDrawnBoxNo))
                    .replace(QStringLiteral("seqsn"), drawnValue(ledger::kDrawnSerial));
        const QVariant traced = drawnValue(QStringLiteral("vTrace"));
        vdb::Insert traces = traceInsert(ctx, n, traced);
        if (n.kind == PartyKind::Customer) {
            rows << receiptrows::movementInsert(ctx, p, s, true)
                        .replace(QStringLiteral("Docno"), drawnValue(ledger::kDrawnDocno))
                        .replace(QStringLiteral("description"), drawnValue(QStringLiteral("vMove")));
            // The customer's receipt has always left its audit row twice:
            // once with its postings and once when it is confirmed.
            traces.append(traceInsert(ctx, n, traced));
        }
        rows << traces;
        const QString mon = ledger::monthOf(date), yr = ledger::yearOf(date);
        const core::Outcome<ledger::Written> written =
            posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        if (written.refused())
            core::rollBackWith(ReceiptResult::refusedAs(written));
        const DrawnVoucher drawn = drawnVoucher(written.numbers.drawn, at, n.cashAccount);
        s.seqsn = drawn.serial;
        s.receiptNo = drawn.number;
        s.docno = drawn.docno;
        s.entry = written.numbers.entry;
        if (s.entry.entityNo == 0)  // saved, its answer lost, and no note on the token
            s.entry = entryKept(ctx, QStringLiteral("receipt"), s.seqsn, mon, yr);
        return ReceiptResult::done(s);
    });
}

} // namespace vouchers
