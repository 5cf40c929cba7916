#include "vouchers/core/ReceiptSave.h"
#include "vouchers/core/ReceiptRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherRowParts.h"

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Audit.h"
#include "shell/core/CheckGate.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"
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
// document number: its bank. With `gated`, inside the save's transaction:
// the cheque's gate row is taken first (core::checkGateStatement) and held
// to the commit, so that a receipt of the same cheque saved at the same
// moment on another workstation is either committed and found here, or
// waits there and then finds this one. Both go in one statement, the
// transaction's first read: at REPEATABLE READ too its plain read sees
// every receipt committed before the gate was taken.
std::optional<QString> chequeUsed(const core::Context& ctx, const QString& chequeNo, bool gated)
{
    vdb::Query q(ctx.company());
    const QString look = QStringLiteral("SELECT Bank FROM receipt WHERE chequeno = :x1 AND xstatus <> :x2 LIMIT 1");
    if (gated)
        q.setSql(QStringLiteral("BEGIN NOT ATOMIC ") +
                 core::checkGateStatement(q, QStringLiteral("cheque"), {chequeNo.trimmed()}) + QStringLiteral("; ") +
                 look + QStringLiteral("; END"));
    else
        q.setSql(look);
    q.bind(QStringLiteral("x1"), chequeNo.trimmed()).bind(QStringLiteral("x2"), QStringLiteral("VO"));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asString();
}

ReceiptResult chequeRefusal(const QString& bank)
{
    ReceiptResult r = refuse("يوجد صك بنفس الرقم على مصرف - ", {}, core::Severity::Warning);
    r.message += bank;
    return r;
}

} // namespace

namespace receiptrows {

namespace {

ledger::JournalLine line(const core::Context& ctx, const Plan& p, const SavedReceipt& s, bool cash)
{
    const NewReceipt& n = p.n;
    // Both lines are in the box currency, whoever pays: the box amount at
    // the rate from the box currency to the local one.
    ledger::JournalLine l = rowparts::lineOf(ctx, n, s, n.payer, p.date, ctx.officeId, kReceiptService, true, cash,
                                             p.values.localValue, n.boxCurrency, p.values);
    l.chqflg = p.chqflg;
    return l;
}

} // namespace

core::ReceiptRow receiptRowOf(const Plan& p, const SavedReceipt& s, const QVariant& entry)
{
    const NewReceipt& n = p.n;
    static const char* const docnos[] = {"Client", "Vendor", "Other"};
    static const char* const codes[] = {"4", "16", "0"};
    const int k = int(n.kind);
    core::ReceiptRow r;
    rowparts::setVoucherValues(r, n, n.payer, p.date, p.userSign, s.seqsn);
    r.receiptno = s.receiptNo;
    r.servcode = p.servcode.isEmpty() ? QString::fromLatin1(codes[k]) : p.servcode;
    r.duedate = n.dueDate;
    r.docno = p.documentNo.isEmpty() ? QString::fromLatin1(docnos[k]) : p.documentNo;
    r.clientbankaccno = n.kind == PartyKind::Customer ? QVariant(n.clientBankAccount.left(kClientBankAccountWidth))
                                                      : QVariant(QMetaType::fromType<QString>());
    // A customer's number in the one form the customers' list keeps it in.
    r.toacc = n.kind == PartyKind::Other      ? n.partyAccount.trimmed()
              : n.kind == PartyKind::Customer ? vtext::partyNumber(n.partyCode)
                                              : n.partyCode.trimmed();
    r.entry = entry;
    r.xcurr = n.boxCurrency;
    r.toxcurr = n.accountCurrency;
    r.chqflg = p.chqflg;
    return r;
}

vdb::Insert receiptInsert(const core::Context& ctx, const Plan& p, const SavedReceipt& s, const QVariant& entry)
{
    return core::receiptInsert(ctx, receiptRowOf(p, s, entry));
}

namespace {

// What a receipt's party rows are built with: its payer credited, its
// held cheque marked on them.
rowparts::PartySide sideOf(const Plan& p)
{
    return {p.n.payer, p.date, kReceiptService, QStringLiteral("RC"), true, p.values.localValue, p.chqflg, std::nullopt};
}

} // namespace

ledger::MovementRow movementRow(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    return rowparts::movementOf(ctx, p.n, s, sideOf(p), QStringLiteral(" دفعة نقدية ايصال ") + core::sixDigits(s.receiptNo));
}

vdb::Insert movementInsert(const core::Context& ctx, const Plan& p, const SavedReceipt& s, bool serialDrawn)
{
    return rowparts::movementInsertOf(ctx, movementRow(ctx, p, s), serialDrawn);
}

void rewriteMovement(const core::Context& ctx, qint64 sn, const Plan& p, const SavedReceipt& s, bool serialDrawn)
{
    rowparts::rewriteMovementOf(ctx, sn, movementRow(ctx, p, s), serialDrawn);
}

void writeMovement(const core::Context& ctx, const Plan& p, const SavedReceipt& s)
{
    movementInsert(ctx, p, s, false).exec(ctx.company());
}

void addPosting(const core::Context& ctx, ledger::Posting& posting, const Plan& p, const SavedReceipt& s)
{
    rowparts::addVoucherPosting(ctx, posting, p.n, s, sideOf(p), [&](bool cash) { return line(ctx, p, s, cash); });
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
    // A non-administrator's voucher takes the server's date; the entry's
    // month and year follow the date the voucher keeps.
    const QDate date = core::keptVoucherDate(ctx, n.date);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, date, box::Date))
        return ReceiptResult::refusedAs(*far);
    if (std::optional<ReceiptResult> refused = check(n))
        return *refused;
    if (const std::optional<core::Outcome<>> tooLong =
            textsTooLong(ctx, QStringLiteral("receipt"), n.kind, receiptTexts(n)))
        return ReceiptResult::refusedAs(*tooLong);

    // The chart's facts of the two accounts go to the server with the
    // check of the operator's right on the box, in one round trip, and are
    // read while the save's statement is built.
    ledger::AccountFactsAhead facts(ctx, {n.cashAccount.trimmed(), n.partyAccount.trimmed()});
    // The operator must hold the receipt right on the box (the rights keep
    // the operator number in its "0000" form).
    const QString operatorNo = core::casaRightsUser(ctx);
    if (!core::HasCasaRight(ctx, operatorNo, n.cashAccount.trimmed(), QStringLiteral("R")))
        return refuse("لا توجد لديك صلاحية القبض على هذه الخزينة", box::CashAccount);

    // The due date is never before the date the voucher keeps.
    if (n.dueDate < date)
        return refuse("تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض", box::PartyCode);

    if (n.paymentType != 0) {
        if (blank(n.bank) || blank(n.chequeNo))
            return refuse("في حالة استلام اي مبلغ غير نقدي يجب تحديد اسم المصرف ورقم الصك او المستند", {},
                          core::Severity::Warning);
        if (const std::optional<QString> bank = chequeUsed(ctx, n.chequeNo, false))
            return chequeRefusal(*bank);
    }

    const std::optional<CurrencyCase> values = receiptrows::valuesOf(ctx, n);
    if (!values)
        return refuse("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية، لا يمكن تسجيل الايصال", box::Rate);
    if (const std::optional<AmountRefusal> wrong =
            amountRefusal(n.boxCurrency, n.accountCurrency, n.amount, n.rate, n.equivalent, *values,
                          QStringLiteral("يجب  تحديد المبلغ المدفوع")))
        return ReceiptResult::refuse(wrong->message, wrong->focus, core::Severity::Error);

    Plan p{n, *values, date, n.paymentType != 0 && ctx.settings.GenOnHold ? 1 : 0, {}, {}};
    return core::saveInTransaction<ReceiptResult>(ctx.company(), [&] {
        // A cheque is received once: looked for again under its gate, first
        // of all (before any counter row is held).
        if (n.paymentType != 0) {
            if (const std::optional<QString> bank = chequeUsed(ctx, n.chequeNo, true))
                core::rollBackWith(chequeRefusal(*bank));
        }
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
        return ReceiptResult::done(rowparts::savedFrom<ReceiptResult>(ctx, s, &SavedReceipt::receiptNo, written, at,
                                                                      n.cashAccount, QStringLiteral("receipt"), mon, yr));
    });
}

} // namespace vouchers
