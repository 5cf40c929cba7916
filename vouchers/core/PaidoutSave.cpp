#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherRowParts.h"

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "platform/db/ToldError.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"
#include "shell/core/VoucherRows.h"

#include <QSet>

#include <optional>
#include <stdexcept>

namespace vouchers {

using money::Amount;
using money::Rate;

namespace paymentrows {

namespace {

constexpr int kPayment = 5;  // the payment's service code

ledger::JournalLine line(const core::Context& ctx, const Plan& p, const SavedPayment& s, bool cash)
{
    const NewPayment& n = p.n;
    // The payee is debited, the box credited. The customer's lines are in
    // the account currency; the others in the journal currency. Each
    // carries that currency's amount (unsigned) and its rate to the local
    // one.
    ledger::JournalLine l = rowparts::lineOf(
        ctx, n, s, n.payee, p.date, p.branch, kPayment, false, cash, p.values.localValue.abs(),
        n.kind == PartyKind::Customer ? n.accountCurrency : p.journalCurrency, p.values);
    l.amount = l.amount.abs();
    return l;
}

// What a payment's party rows are built with: its payee debited, in the
// voucher's branch.
rowparts::PartySide sideOf(const Plan& p)
{
    return {p.n.payee, p.date, kPayment, QStringLiteral("PM"), false, p.values.localValue, std::nullopt, p.branch};
}

} // namespace

ledger::MovementRow movementRow(const core::Context& ctx, const Plan& p, const SavedPayment& s)
{
    return rowparts::movementOf(ctx, p.n, s, sideOf(p), QStringLiteral(" صرف نقدية ايصال ") + core::sixDigits(s.returnNo));
}

std::optional<Plan> planOf(const core::Context& ctx, const NewPayment& n, const QDate& date, int branch,
                           const QString& userSign, bool keptRate)
{
    const bool boxLocal = sameCurrency(n.boxCurrency, ctx.localCurrency),
               accountLocal = sameCurrency(n.accountCurrency, ctx.localCurrency);
    // A voucher at its own rate is in its own currency throughout: its
    // equivalent at rate 1, valued at the rate it keeps.
    keptRate = keptRate && !boxLocal && !accountLocal && sameCurrency(n.boxCurrency, n.accountCurrency);
    const Rate boxToLocal = keptRate ? n.rate
                            : boxLocal || accountLocal
                                ? Rate()
                                : core::GetExchangeRate(ctx, n.boxCurrency.trimmed(), ctx.localCurrency);
    std::optional<CurrencyCase> values =
        keptRate ? currencyCase(n.boxCurrency, n.accountCurrency, ctx.localCurrency, n.equivalent, Rate::one(),
                                n.equivalent, boxToLocal, ctx.places)
                 : currencyCase(n.boxCurrency, n.accountCurrency, ctx.localCurrency, n.amount, n.rate, n.equivalent,
                                boxToLocal, ctx.places);
    if (!values)
        return std::nullopt;
    Plan p{n, *values, boxLocal && !accountLocal ? n.accountCurrency.trimmed() : n.boxCurrency.trimmed(), date, 0, {},
           false, keptRate};
    p.branch = branch > 0 ? branch : ctx.officeId;
    p.userSign = userSign.isEmpty() ? ctx.userSign : userSign;
    p.custody = n.kind == PartyKind::Other && !ctx.settings.GenPettyCashCode.isEmpty() &&
                n.partyAccount.trimmed().left(3) == ctx.settings.GenPettyCashCode.left(3);
    return p;
}

void addPosting(const core::Context& ctx, ledger::Posting& posting, const Plan& p, const SavedPayment& s)
{
    rowparts::addVoucherPosting(ctx, posting, p.n, s, sideOf(p), [&](bool cash) { return line(ctx, p, s, cash); });
}

core::PaidoutRow paidoutRowOf(const Plan& p, const SavedPayment& s, const QVariant& entry)
{
    const NewPayment& n = p.n;
    static const char* const statuses[] = {"CLN", "VND", "GLP"};
    const int k = int(n.kind);
    core::PaidoutRow r;
    rowparts::setVoucherValues(r, n, n.payee, p.date, p.userSign, s.seqsn);
    r.returnno = s.returnNo;
    r.docno = QStringLiteral("0");
    // A customer's number in the one form the customers' list keeps it in.
    r.toacc = n.kind == PartyKind::Customer ? vtext::partyNumber(n.partyCode) : n.partyCode.trimmed();
    r.officeid = p.branch;
    r.cvstatus = k;
    r.status = QLatin1String(statuses[k]);
    r.entry = entry;
    r.xcurr = n.boxCurrency.trimmed();
    r.toxcurr = n.accountCurrency.trimmed();
    // A paid refund's voucher at its own rate keeps the local value there.
    if (p.keptRate)
        r.xmoney = p.values.localValue;
    return r;
}

vdb::Insert paidoutRowInsert(const core::Context& ctx, const Plan& p, const SavedPayment& s, const QVariant& entry)
{
    return core::paidoutInsert(ctx, paidoutRowOf(p, s, entry));
}

vdb::Insert movementInsert(const core::Context& ctx, const Plan& p, const SavedPayment& s, bool serialDrawn)
{
    return rowparts::movementInsertOf(ctx, movementRow(ctx, p, s), serialDrawn);
}

void writeMovement(const core::Context& ctx, const Plan& p, const SavedPayment& s)
{
    movementInsert(ctx, p, s, false).exec(ctx.company());
}

void rewriteMovement(const core::Context& ctx, qint64 sn, const Plan& p, const SavedPayment& s, bool serialDrawn)
{
    rowparts::rewriteMovementOf(ctx, sn, movementRow(ctx, p, s), serialDrawn);
}

vdb::Insert custodyInsert(const core::Context&, const Plan& p, const SavedPayment& s, const QString& pid,
                          const QString& docno)
{
    const NewPayment& n = p.n;
    core::faultPoint("pettydetails");
    return vdb::Insert(QStringLiteral("pettydetails"))
        .set(QStringLiteral("pid"), pid)
        .set(QStringLiteral("pcredit"), n.equivalent.toVariant())
        .set(QStringLiteral("balance"), n.equivalent.toVariant())
        .set(QStringLiteral("description"), n.statement)
        .set(QStringLiteral("xdate"), p.date)
        .set(QStringLiteral("docno"), docno)
        .set(QStringLiteral("Frmacc"), n.partyAccount.trimmed())
        .set(QStringLiteral("toacc"), n.cashAccount.trimmed())
        .set(QStringLiteral("xcurr"), n.accountCurrency.trimmed())
        .set(QStringLiteral("officeid"), p.branch)
        .set(QStringLiteral("applied"), 0)
        .set(QStringLiteral("seqsn"), s.seqsn);
}

void writeCustody(const core::Context& ctx, const Plan& p, const SavedPayment& s, const QString& pid,
                  const QString& docno)
{
    custodyInsert(ctx, p, s, pid, docno).exec(ctx.company());
}

ledger::DrawingStatement::Draw custodyNumberDraw(const core::Context& ctx)
{
    return {kDrawnCustody, QStringLiteral("BIGINT"),
            core::drawStatement(ctx, core::NumberSequence::Petty, core::NumberScope(), kDrawnCustody)};
}

vdb::Insert custodyRecordInsert(const Plan& p, const QVariant& pettyId, const QVariant& docno, const QVariant& seqsn)
{
    const NewPayment& n = p.n;
    core::faultPoint("petty");
    return vdb::Insert(QStringLiteral("petty"))
        .set(QStringLiteral("pettyid"), pettyId)
        .set(QStringLiteral("amount"), n.equivalent.toVariant())
        .set(QStringLiteral("description"), n.statement)
        .set(QStringLiteral("xdate"), p.date)
        .set(QStringLiteral("docno"), docno)
        .set(QStringLiteral("Frmacc"), n.partyAccount)
        .set(QStringLiteral("toacc"), n.cashAccount)
        .set(QStringLiteral("seqsn"), seqsn);
}

QList<CustodyRow> lockCustodyRows(const core::Context& ctx, const QStringList& pids, qint64 seqsn)
{
    vdb::Connection& db = ctx.company();
    QStringList custodies;
    for (const QString& pid : pids)
        if (!pid.trimmed().isEmpty())
            custodies << db.quote(pid.trimmed());
    if (custodies.isEmpty() && seqsn <= 0)
        return {};
    // One read finds the serial's movements and every row of their
    // custodies, so that it sees them as one commit left them: a custody
    // given another number between two reads showed the serial's rows
    // under the old number and nothing under it any more.
    QStringList which;
    if (!custodies.isEmpty())
        which << QStringLiteral("pid IN (%1)").arg(custodies.join(QLatin1Char(',')));
    if (seqsn > 0)
        which << QStringLiteral("seqsn = %1").arg(seqsn)
              << QStringLiteral("pid IN (SELECT pid FROM pettydetails WHERE seqsn = %1 AND pid <> '')").arg(seqsn);
    const QString find = QStringLiteral("SELECT sn FROM pettydetails WHERE ") + which.join(QStringLiteral(" OR ")) +
                         QStringLiteral(" ORDER BY pid, pdebit <> 0, sn");
    QList<CustodyRow> held;
    QSet<qint64> locked;
    // At REPEATABLE READ a read that locks nothing shows the transaction's
    // first view: the rows are found again with their locks there.
    std::optional<bool> readsCommitted;
    for (bool again = false;; again = true) {
        QList<qint64> fresh;
        {
            vdb::Query q(db);
            q.setSql(find + (again && !readsCommitted.value_or(true) ? QStringLiteral(" FOR UPDATE") : QString()));
            q.open();
            for (; !q.eof(); q.next())
                if (!locked.contains(q.field(0).asInt64()))
                    fresh << q.field(0).asInt64();
        }
        if (fresh.isEmpty())
            return held;
        for (qint64 sn : std::as_const(fresh)) {
            vdb::Query q(db);
            q.setSql(QStringLiteral("SELECT sn, pid, @@SESSION.tx_isolation = 'READ-COMMITTED' FROM pettydetails "
                                    "WHERE sn = :k FOR UPDATE"));
            q.bind(QStringLiteral("k"), sn);
            q.open();
            locked.insert(sn);
            if (q.eof())
                continue;
            held << CustodyRow{sn, q.field(1).asString()};
            readsCommitted = q.field(2).asInteger() != 0;
        }
    }
}

} // namespace paymentrows

namespace {

constexpr int kPayment = 5;  // the payment's service code and serial kind

PaymentResult refuse(const char* message, const QString& focus = {}, core::Severity severity = core::Severity::Error)
{
    return PaymentResult::refuse(QString::fromUtf8(message), focus, severity);
}

// The first check of the form's chain that fails, in its order (a box of
// blanks only is as empty as an empty one).
std::optional<PaymentResult> check(const NewPayment& n)
{
    if (const std::optional<EmptyBox> empty = firstEmptyBox(n, "يجب  تحديد المبلغ المصروف", "يجب  تحديد نوع الصرف"))
        return PaymentResult::refuse(empty->message, empty->focus, core::Severity::Error);
    return std::nullopt;
}

// The audit row, its details the voucher's number and its serial as the
// statement draws them.
vdb::Insert traceInsert(const core::Context& ctx, const QString& more1, const QString& cashAccount)
{
    core::faultPoint("traceop");
    return core::traceRow(ctx, QStringLiteral("ايصال دفع"), drawnValue(kDrawnSixDigits), more1, cashAccount,
                          drawnValue(ledger::kDrawnSerial));
}

// The code the operator is told when the server refuses one of the
// payment's writes, by the payee kind, in the order the writes were always
// made: the voucher row, the party's ledger row, the row by invoices, the
// payee's journal line, the box's line; a custody's movement has its
// payee line's code. Both journal lines go in one insert, the payee's
// first: its refusal is told with the payee line's code. 0: a write without
// a code of its own (the entry number's draw, the audit rows), told as any
// database error.
int writeCode(const ledger::DrawnStep& step, PartyKind kind, int movement, int custody)
{
    using W = ledger::DrawnStep::Write;
    const int payeeLine = kind == PartyKind::Customer ? 4 : kind == PartyKind::Vendor ? 3 : 2;
    switch (step.write) {
    case W::More:
        if (step.more == 0)
            return 1;
        if (step.more == movement)
            return 3;
        // The custody's record and its movement.
        if (custody >= 0 && (step.more == custody || step.more == custody + 1))
            return 2;
        return 0;
    case W::Customers:
    case W::Vendors:
        return 2;
    case W::Journal:
        return payeeLine;
    case W::Draw:
    case W::After:
    case W::First:
        return 0;
    }
    return 0;
}

// The number of the custody the save drew: the last number its statement
// drew, or, when the statement's answer was lost with the connection, the
// record that the payment's serial names.
qint64 custodyOf(const core::Context& ctx, const QList<qint64>& drawn, qint64 seqsn)
{
    if (!drawn.isEmpty())
        return drawn.last();
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT pettyid FROM petty WHERE seqsn = :s ORDER BY pettyid LIMIT 1"));
    q.bind(QStringLiteral("s"), seqsn);
    q.open();
    return q.eof() ? 0 : q.field(0).asInt64();
}

} // namespace

namespace {

// A customer of that number is in the customers' list.
bool customerExists(const core::Context& ctx, const QString& code)
{
    if (code.trimmed().isEmpty())
        return false;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM agencies WHERE AgencyID = :a LIMIT 1"));
    q.bind(QStringLiteral("a"), vtext::partyNumber(code));
    q.open();
    return !q.eof();
}

} // namespace

std::optional<core::Outcome<>> paymentrows::paymentAmountRefusal(const core::Context& ctx, const paymentrows::Plan& p)
{
    const NewPayment& n = p.n;
    if (n.kind == PartyKind::Customer && !customerExists(ctx, n.partyCode))
        return core::Outcome<>::refuse(QStringLiteral("هذا الرقم غير موجود"), paymentBox::PartyCode,
                                       core::Severity::Error);
    // A voucher at its own rate is checked in its own currency: its
    // equivalent, at rate 1 (its amount is the local value).
    if (const std::optional<AmountRefusal> wrong =
            amountRefusal(n.boxCurrency, n.accountCurrency, p.keptRate ? n.equivalent : n.amount,
                          p.keptRate ? Rate::one() : n.rate, n.equivalent, p.values,
                          QStringLiteral("يجب  تحديد المبلغ المصروف")))
        return core::Outcome<>::refuse(wrong->message, wrong->focus, core::Severity::Error);
    return std::nullopt;
}

bool paidoutNumberExists(const core::Context& ctx, qint64 number, const QString& currency, const QString& cashAccount)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT returnno FROM paidout WHERE returnno = :n AND officeid = :b AND xcurr = :c AND "
                            "fracc = :f LIMIT 1"));
    q.bind(QStringLiteral("n"), number).bind(QStringLiteral("b"), ctx.officeId);
    q.bind(QStringLiteral("c"), currency.trimmed()).bind(QStringLiteral("f"), cashAccount.trimmed());
    q.open();
    return !q.eof();
}

PaymentResult savePayment(const core::Context& ctx, const NewPayment& n)
{
    if (!n.date.isValid())
        throw std::invalid_argument("a payment needs its date");
    // A non-administrator's voucher takes the server's date; the entry's
    // month and year follow the date the voucher keeps.
    const QDate date = core::keptVoucherDate(ctx, n.date);
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, date, paymentBox::Date))
        return PaymentResult::refusedAs(*far);

    // The chart's facts of the two accounts go to the server with the
    // check of the operator's right on the box, in one round trip, and are
    // read while the save's statement is built.
    ledger::AccountFactsAhead facts(ctx, {n.cashAccount.trimmed(), n.partyAccount.trimmed()});
    // The operator must hold the payment right on the box (the rights keep
    // the operator number in its "0000" form).
    const QString operatorNo = core::casaRightsUser(ctx);
    if (!core::HasCasaRight(ctx, operatorNo, n.cashAccount.trimmed(), QStringLiteral("P")))
        return refuse("انت غير مخول بالعمل على هذه الخزينة او المصرف", paymentBox::CashAccount);

    if (std::optional<PaymentResult> refused = check(n))
        return *refused;

    // Without a rate the equivalent, and with it the payee's ledgers, would
    // be nothing.
    if (n.rate.isZero())
        return refuse("سعر الصرف يجب ان لا يساوي صفر", paymentBox::Rate);

    const std::optional<paymentrows::Plan> plan = paymentrows::planOf(ctx, n, date);
    if (!plan)
        return refuse("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية، لا يمكن تسجيل الايصال", paymentBox::Rate);
    const paymentrows::Plan& p = *plan;
    if (const std::optional<core::Outcome<>> wrong = paymentAmountRefusal(ctx, p))
        return PaymentResult::refusedAs(*wrong);
    if (const std::optional<core::Outcome<>> tooLong =
            textsTooLong(ctx, QStringLiteral("paidout"), n.kind, {n.statement, n.payee, n.bank, n.chequeNo},
                         p.custody ? QStringList{QStringLiteral("pettydetails.description")} : QStringList{}))
        return PaymentResult::refusedAs(*tooLong);
    static const char* const payeeKinds[] = {"لعميل ", "لمزود ", "حسابات اخرى "};
    return core::saveInTransaction<PaymentResult>(ctx.company(), [&] {
        SavedPayment s;
        s.date = date;
        s.localValue = p.values.localValue;
        s.custody = p.custody;
        core::faultPoint("numbers");
        // One statement draws every number and writes every row: the
        // operation serial, the box's number and the month's entry number,
        // in that order, so that their counter rows are held for that
        // statement and the commit only. It commits the save too, when the
        // transaction is this save's own. The rows name the numbers by the
        // statement's variables.
        ledger::DrawingStatement last;
        const int at = drawVoucherNumbers(ctx, last, core::NumberSequence::Paidout, n.boxCurrency, n.cashAccount);
        last.texts << numberedText(ctx, QStringLiteral("vMove"), QStringLiteral(" صرف نقدية ايصال "));

        ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), kPayment, date});
        posting.keyDrawnInStatement();
        posting.know(facts);
        paymentrows::addPosting(ctx, posting, p, s);
        QList<vdb::Insert>& rows = last.more;
        const QVariant serial = drawnValue(ledger::kDrawnSerial), docno = drawnValue(ledger::kDrawnDocno);
        rows << paymentrows::paidoutRowInsert(ctx, p, s, drawnValue(ledger::kDrawnEntry))
                    .replace(QStringLiteral("returnno"), drawnValue(kDrawnBoxNo))
                    .replace(QStringLiteral("seqsn"), serial);
        int movement = -1, custody = -1;
        if (n.kind == PartyKind::Customer) {
            movement = int(rows.size());
            rows << paymentrows::movementInsert(ctx, p, s, true)
                        .replace(QStringLiteral("Docno"), docno)
                        .replace(QStringLiteral("description"), drawnValue(QStringLiteral("vMove")));
        }
        // The custody the voucher hands out: its record, under a number of
        // its own, and its movement under that number. The voucher's number
        // is no custody's: two branches paying out of one box give the same.
        if (p.custody) {
            last.draws << paymentrows::custodyNumberDraw(ctx);
            const QVariant pettyId = drawnValue(paymentrows::kDrawnCustody);
            custody = int(rows.size());
            rows << paymentrows::custodyRecordInsert(p, pettyId, drawnValue(kDrawnSixDigits), serial)
                 << paymentrows::custodyInsert(ctx, p, s, QString(), QString())
                        .replace(QStringLiteral("pid"), pettyId)
                        .replace(QStringLiteral("docno"), docno)
                        .replace(QStringLiteral("seqsn"), serial);
        }
        // One audit row for the postings, one for the confirmed voucher.
        rows << traceInsert(ctx, QString::fromUtf8(payeeKinds[int(n.kind)]) + n.partyCode, n.cashAccount.trimmed())
                    .append(traceInsert(ctx, n.partyName, n.cashAccount.trimmed()));
        const QString mon = ledger::monthOf(date), yr = ledger::yearOf(date);
        core::Outcome<ledger::Written> written;
        try {
            written = posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        } catch (const ledger::DrawnRowsError& e) {
            // The operator is told which write failed, by its code; the
            // server's text goes to the log with it. The save rolls back whole.
            if (const int code = writeCode(e.step(), n.kind, movement, custody))
                throw vdb::ToldError(e, QStringLiteral("حدث خطأ #%1").arg(code, 2, 10, QLatin1Char('0')));
            throw;
        }
        SavedPayment saved = rowparts::savedFrom<PaymentResult>(ctx, s, &SavedPayment::returnNo, written, at,
                                                                n.cashAccount, QStringLiteral("paidout"), mon, yr);
        if (p.custody)
            saved.pettyId = custodyOf(ctx, written.numbers.drawn, saved.seqsn);
        return PaymentResult::done(saved);
    });
}

} // namespace vouchers
