#include "vouchers/core/ReceiptChange.h"

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/ReceiptRows.h"
#include "vouchers/core/VoucherChanges.h"
#include "vouchers/core/VoucherNumbers.h"

#include <utility>

namespace vouchers {

using money::Amount;
using money::Rate;

namespace {

using namespace changes;

bool same(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
QString u(const char* text) { return QString::fromUtf8(text); }

// Why a modification releases a settlement, in its audit row.
const char* const kReleasedBy = "بسبب الغاء ايصال قبض";

// A modified receipt's row carries the receipts' code whatever its party.
const QString kModifiedServcode = QStringLiteral("4");

// ---------------------------------------------------------------- the voucher's rows

// What is stored of a voucher now. Read with `lock` inside a modification
// or a void: the rows stay locked until it ends, so the tests below decide
// on what no other workstation can change any more.
// The party's ledger row (customer or vendor) as the load finds it, and the
// journal lines.
struct Stored : StoredRow, StoredLedgerRow, StoredJournal {
    // The customer's rows of the voucher's document whatever their serial:
    // a second one (a twin written under another serial, or none) would
    // keep its credit when the voucher's own row is zeroed.
    int documentRows = 0;
    // The customer's row of the ledger by invoices.
    std::optional<qint64> movementSn;
};

// The `receipt` row's values a modification under its own number writes
// again: the shared ones, its document and service codes, its due date, a
// customer's bank account (none for another party) and its held flag.
ColumnValues rewrittenReceipt(const core::Context& ctx, const receiptrows::Plan& p, const SavedReceipt& s)
{
    const core::ReceiptRow r = receiptrows::receiptRowOf(p, s, s.entry.entityNo);
    const QVariant clientBank = r.clientbankaccno.isValid() ? r.clientbankaccno : QVariant(QMetaType::fromType<QString>());
    return rewrittenValues(ctx, r, r.entry) + ColumnValues{{QStringLiteral("docno"), r.docno},
                                                           {QStringLiteral("servcode"), r.servcode},
                                                           {QStringLiteral("duedate"), r.duedate},
                                                           {QStringLiteral("clientbankaccno"), clientBank},
                                                           {QStringLiteral("chqflg"), r.chqflg}};
}

// How a receipt's rows are written: by the new receipt's own builders.
const RowBuilders<receiptrows::Plan, SavedReceipt> kReceiptRows{
    &receiptrows::addPosting,      &receiptrows::receiptInsert,    &receiptrows::writeMovement,
    &receiptrows::movementInsert, &receiptrows::rewriteMovement, &rewrittenReceipt, &SavedReceipt::receiptNo,
    &receiptrows::movementRow};


// The journal lines of the voucher: by its serial, or for a voucher saved
// before serials by its document in its branch and box currency.
QString journalWhere(vdb::Query& q, const LoadedReceipt& l)
{
    q.bind(QStringLiteral("jd"), l.key.docno());
    if (l.seqsn > 0) {
        q.bind(QStringLiteral("js"), l.seqsn);
        return QStringLiteral(" WHERE srvcode = 4 AND docno = :jd AND seqsn = :js");
    }
    q.bind(QStringLiteral("jb"), l.key.officeId).bind(QStringLiteral("jc"), l.key.currency);
    return QStringLiteral(" WHERE srvcode = 4 AND docno = :jd AND costcenter = :jb AND xcurr = :jc");
}

// The customer's ledger row: the customer, the voucher's branch, the
// receipts' code, the document, the credit side and the account currency,
// and the serial when the voucher has one (`bySerial`).
QString customerWhere(vdb::Query& q, const LoadedReceipt& l, bool bySerial = true)
{
    q.bind(QStringLiteral("ca"), l.shown.voucher.partyCode.trimmed().toLongLong());
    q.bind(QStringLiteral("cb"), l.key.officeId).bind(QStringLiteral("cd"), l.key.docno());
    q.bind(QStringLiteral("cx"), l.accountCurrency);
    QString where = QStringLiteral(" WHERE agentid = :ca AND GenOfficeID = :cb AND srvcode = 4 AND Docno = :cd "
                                   "AND Debit = 0 AND xcurr = :cx");
    if (bySerial && l.seqsn > 0) {
        q.bind(QStringLiteral("cs"), l.seqsn);
        where += QStringLiteral(" AND seqsn = :cs");
    }
    return where;
}

// The vendor's ledger row, in the voucher's own branch.
QString vendorWhere(vdb::Query& q, const LoadedReceipt& l)
{
    q.bind(QStringLiteral("va"), l.shown.voucher.partyAccount.trimmed().toLongLong());
    q.bind(QStringLiteral("vb"), l.key.officeId).bind(QStringLiteral("vd"), l.key.docno());
    q.bind(QStringLiteral("vx"), l.accountCurrency);
    QString where = QStringLiteral(" WHERE vendorid = :va AND srvstype = 4 AND Docno = :vd AND officeid = :vb "
                                   "AND xcurr = :vx");
    if (l.seqsn > 0) {
        q.bind(QStringLiteral("vs"), l.seqsn);
        where += QStringLiteral(" AND seqsn = :vs");
    }
    return where;
}

// The party whose ledger holds the voucher's row: a customer by his number,
// a vendor by his account.
QString ledgerParty(const LoadedReceipt& l)
{
    const NewReceipt& n = l.shown.voucher;
    return (n.kind == PartyKind::Vendor ? n.partyAccount : n.partyCode).trimmed();
}

// What is said of a voucher without its party's ledger row: that it is
// missing, or in whose ledger it stands instead.
QString ledgerRowMissing(const Stored& s, const LoadedReceipt& l)
{
    const PartyKind kind = l.shown.voucher.kind;
    return s.elsewhere.isEmpty() ? partyRowMissing(kind) : ledgerRowElsewhereMessage(kind, s.elsewhere, ledgerParty(l));
}

Stored readStored(const core::Context& ctx, const LoadedReceipt& l, bool lock)
{
    Stored s;
    static_cast<StoredRow&>(s) = readVoucherRow(ctx, kReceiptTable, l.sn, l.key.number, l.key.officeId,
                                                l.key.currency, l.key.cashAccount, lock);
    if (!s.found)
        return s;
    // A voucher voided already (by its void, or by its move to another box
    // or number, which voids its row there) is refused for that alone: its
    // rows are left unlocked. A void from a form loaded before the move
    // took its old rows and then the rows the moved voucher shares with
    // them (its row by invoices, by its serial), while the void of the
    // voucher as it stands held those and went on to the old rows of its
    // serial: the two met in a circle.
    if (lock && s.voided)
        return s;
    // Its party as its row names it now, under the row's lock: a voucher
    // another workstation gave another party since the form loaded it has
    // its rows under that party, not under the one the form shows.
    s.partyMoved = partyMovedSince(s, l.partyNumber, l.shown.voucher.partyAccount);
    s.changed = changedSince(s, l.stamp);
    if (s.partyMoved || s.changed)
        return s;
    const PartyKind kind = l.shown.voucher.kind;
    const QString ledgerTable =
        kind == PartyKind::Customer ? QStringLiteral("agentmove") : QStringLiteral("vendorstatment");
    // Locked in the order every writer of a voucher takes its rows in (its
    // own row, its journal lines, then its ledger rows, as a posting's void
    // and rewrite take them): the journal lines, then in each ledger, the
    // customers' first, the party's rows (the customer's whatever their
    // serial), every row of the voucher's serial (those a move left behind
    // in another box or party, which a void's guard reads with the rest)
    // and their settlements' rows, by their keys (lockPartyRows). The reads
    // below then see rows no other save can change any more. Taken the
    // other way round, a change or void holding the receipt's ledger rows
    // waited for its journal lines while a writer holding those lines waited
    // for the same ledger rows (a void's guard reads them after the lines):
    // the two met in a circle.
    if (lock) {
        vdb::Query find(ctx.company());
        find.setSql(QStringLiteral("SELECT sn FROM details") + journalWhere(find, l));
        lockJournalLines(ctx, find);
        for (const PartyKind ledger : {PartyKind::Customer, PartyKind::Vendor}) {
            const bool customers = ledger == PartyKind::Customer;
            const QString table = customers ? QStringLiteral("agentmove") : QStringLiteral("vendorstatment");
            QStringList finds;
            vdb::Query rows(ctx.company());
            if (kind == ledger)
                finds << QStringLiteral("SELECT sn FROM ") + table +
                             (customers ? customerWhere(rows, l, false) : vendorWhere(rows, l));
            if (l.seqsn > 0) {
                finds << QStringLiteral("SELECT sn FROM ") + table +
                             (customers ? QStringLiteral(" WHERE srvcode = 4 AND seqsn = :ss")
                                        : QStringLiteral(" WHERE srvstype = 4 AND seqsn = :ss"));
                rows.bind(QStringLiteral("ss"), l.seqsn);
            } else {
                // Without a serial its kind is told by the rows of its
                // document in its branch and account currency (the kind's
                // check reads them again under the lock): taken here, in
                // this ledger's turn. A vendor's receipt that held its
                // vendor's rows first and took the customers' ones only in
                // that check met a writer taking them the other way.
                finds << QStringLiteral("SELECT sn FROM ") + table +
                             (customers ? QStringLiteral(" WHERE srvcode = 4 AND Docno = :kd AND GenOfficeID = :kb "
                                                         "AND xcurr = :kx")
                                        : QStringLiteral(" WHERE srvstype = 4 AND Docno = :kd AND officeid = :kb "
                                                         "AND xcurr = :kx"));
                rows.bind(QStringLiteral("kd"), l.key.docno()).bind(QStringLiteral("kb"), l.key.officeId);
                rows.bind(QStringLiteral("kx"), l.accountCurrency);
            }
            rows.setSql(finds.join(QStringLiteral(" UNION ")));
            lockPartyRows(ctx, ledger, rows);
        }
    }
    if (kind != PartyKind::Other) {
        vdb::Query q(ctx.company());
        const QString where = kind == PartyKind::Customer ? customerWhere(q, l) : vendorWhere(q, l);
        q.setSql(QStringLiteral("SELECT sn, compromise, xcurr, Credit, amount FROM ") + ledgerTable + where +
                 QStringLiteral(" ORDER BY sn"));
        static_cast<StoredLedgerRow&>(s) = readLedgerRow(q);
        if (!s.ledgerSn) {
            // Read without the lock, the voucher may have been given another
            // party, its rows with it, between the read of its own row and
            // that of its ledger row: its own row, read again, tells.
            if (!lock && partyMovedSince(readVoucherRow(ctx, kReceiptTable, l.sn, l.key.number, l.key.officeId,
                                                        l.key.currency, l.key.cashAccount, false),
                                         l.partyNumber, l.shown.voucher.partyAccount)) {
                s.partyMoved = true;
                return s;
            }
            s.elsewhere = ledgerRowElsewhere(ctx, kReceiptTable, kind, l.key.docno(), l.seqsn, l.key.officeId,
                                             l.accountCurrency, ledgerParty(l).toLongLong());
        }
    }
    if (kind == PartyKind::Customer) {
        vdb::Query q(ctx.company());
        const QString where = customerWhere(q, l, false);
        q.setSql(QStringLiteral("SELECT sn FROM agentmove") + where + QStringLiteral(" ORDER BY sn"));
        q.open();
        s.documentRows = q.recordCount();
    }
    {
        vdb::Query q(ctx.company());
        const QString where = journalWhere(q, l);
        q.setSql(QStringLiteral("SELECT ") + journalColumns(kReceiptTable) + QStringLiteral(" FROM details") + where +
                 QStringLiteral(" ORDER BY sn"));
        static_cast<StoredJournal&>(s) = readJournal(q, l.key.cashAccount);
    }
    if (kind == PartyKind::Customer)
        s.movementSn = readMovementRow(ctx, kReceiptTable, l.key.docno(), l.seqsn, l.shown.voucher.partyCode, lock);
    return s;
}

// The refusals that depend on what is stored: gone, locked, settled and
// changed, tagged and changed. `voiding` picks the void's messages and rules.
std::optional<core::Outcome<>> storedRefusal(const Stored& s, const LoadedReceipt& l, const ReceiptBoxes& now, bool voiding)
{
    if (!s.found)
        return refusal(ReceiptRefusal::NotFound, u("لا يوجد ايصال قبض بهذا الرقم للفرع ونفس خزينة العملة المحددة"));
    // A voided voucher stays as its void left it: voided once, never
    // brought back by a modification.
    if (s.voided)
        return refusal(ReceiptRefusal::Voided, voiding ? voidedAlready() : voidedUnchangeable());
    // A form loaded before another workstation changed the voucher's party
    // is not saved over it.
    if (s.partyMoved)
        return refusal(ReceiptRefusal::Changed, partyMovedRefusal(s, voiding));
    if (s.casaClosed)
        return refusal(ReceiptRefusal::Locked,
                       voiding ? u("هذا الايصال مقفل لايمكن حذفه") : u("هذا الايصال مقفل لايمكن تعديله"));
    // Nor over any other value another workstation changed since.
    if (s.changed)
        return refusal(ReceiptRefusal::Changed, changedRefusal(voiding));
    const NewReceipt& n = now.voucher;
    // A settled voucher keeps what the settlement was made on: its amount,
    // branch, box currency and account currency (a void also its box).
    if (settledBy(s.compromise)) {
        const bool changed = n.amount != l.xmoney || now.branch != l.key.officeId ||
                             !same(n.boxCurrency, l.key.currency) || !same(n.accountCurrency, l.accountCurrency) ||
                             (voiding && !same(n.cashAccount, l.key.cashAccount));
        if (changed)
            return refusal(ReceiptRefusal::Settled,
                           voiding ? u("لا يمكن الغاء ايصال سبق تسويته") : u("لا يمكن تعديل ايصال سبق تسويته"));
    }
    if (settledBy(s.tag)) {
        if (voiding)
            return refusal(ReceiptRefusal::Tagged, u("لا يمكن الغاء ايصال سبق وسمه"));
        const bool changed = !same(n.cashAccount, l.key.cashAccount) || n.date != l.shown.voucher.date ||
                             now.branch != l.key.officeId || !same(n.boxCurrency, l.key.currency) ||
                             n.chequeNo != l.chequeNo;
        if (changed)
            return refusal(ReceiptRefusal::Tagged, u("لا يمكن تعديل ايصال سبق وسمه "));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- writing

// The loaded voucher's rows as stored.
FormerRows formerOf(const LoadedReceipt& l, const Stored& s)
{
    return formerRowsOf(kReceiptTable, l.key.docno(), l.seqsn, l.shown.voucher.date, l.shown.voucher.kind, s);
}

std::optional<core::Outcome<>> checkBoxes(const core::Context& ctx, const LoadedReceipt& l, const ReceiptBoxes& now)
{
    const NewReceipt& n = now.voucher;
    using R = ReceiptRefusal;
    if (n.proposedNo.trimmed().isEmpty())
        return refusal(R::Check, u("يجب تحديد رقم الايصال"), box::Number, core::Severity::Warning);
    if (blank(n.partyName))
        return refusal(R::Check, u("يجب  تحديد جهة الدفع"), box::PartyCode, core::Severity::Warning);
    if (n.cashAccountName.isEmpty())
        return refusal(R::Check, u("يجب  تحديد الحساب المستلم للقيمة"), box::CashAccount, core::Severity::Warning);
    if (n.amountText.trimmed().isEmpty())
        return refusal(R::Check, u("يجب  تحديد المبلغ المدفوع"), box::Amount, core::Severity::Warning);
    if (n.paymentType == -1)
        return refusal(R::Check, u("يجب  تحديد طريقة الدفع"), {}, core::Severity::Warning);
    if (blank(n.statement))
        return refusal(R::Check, u("يجب  تحديد البيــان"), box::Statement, core::Severity::Warning);
    if (n.paymentType == 1 && blank(n.chequeNo))
        return refusal(R::Check, u("يجب  تحديد رقم الصك"), box::Cheque, core::Severity::Warning);
    if (n.paymentType == 1 && blank(n.bank))
        return refusal(R::Check, u("يجب  تحديد اسم المصرف"), box::Bank, core::Severity::Warning);
    if (n.rate.isZero())
        return refusal(R::Check, u("سعر الصرف يجب ان لا يساوي صفر"), box::Rate, core::Severity::Error);
    if (l.key.number <= 0)
        return refusal(R::Check, u("رقم الايصال تم ادخاله بصورة غير صحيحة"), {}, core::Severity::Warning);
    if (l.key.currency.isEmpty())
        return refusal(R::Check, u("نوع العملة تم ادخاله بصورة غير صحيحة"), {}, core::Severity::Warning);
    if (l.key.cashAccount.isEmpty())
        return refusal(R::Check, u("رقم الخزينة تم ادخاله بصورة غير صحيحة"), {}, core::Severity::Warning);
    if (l.key.officeId <= 0)
        return refusal(R::Check, u("رقم الفرع تم ادخاله بصورة غير صحيحة"), {}, core::Severity::Warning);
    if (n.boxCurrency.isEmpty())
        return refusal(R::Check, u("يجب  تحديد نوع العملة"), QStringLiteral("XE7"), core::Severity::Warning);
    // The administrator alone may leave a due date before the voucher's.
    if (!ctx.rights.IsVantoroAdmin && n.dueDate < n.date)
        return refusal(R::Check, u("تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض"), box::PartyCode,
                       core::Severity::Error);
    return std::nullopt;
}

// The plan and numbers of a voucher written anew under a new number (the
// number itself the last statement draws).
receiptrows::Plan renumberedPlan(const LoadedReceipt& loaded, const NewReceipt& voucher, const CurrencyCase& values)
{
    return {voucher, values, voucher.date, loaded.chqflg, loaded.shown.documentNo, loaded.userSign, kModifiedServcode};
}
SavedReceipt renumberedNumbers(const LoadedReceipt& loaded, const NewReceipt& voucher, const CurrencyCase& values)
{
    return numbersOf(kReceiptRows, 0, loaded.seqsn, QString(), voucher.date, values.localValue);
}

// A voucher moved to another box, branch or currency, inside the
// modification's transaction once its former rows are voided and a
// settlement it no longer keeps is released (`modified.released`): written anew
// under the new box's number. The number, a serial for a voucher that had
// none and the month's entry number are drawn in the statement that writes
// its rows (and commits the modification), so that their counter rows are
// held for that statement and the commit only; the rows and audit rows name
// them by the statement's variables. `keep`: its new ledger row takes the
// settlement the voucher keeps.
ModifiedReceipt writeRenumbered(const core::Context& ctx, const LoadedReceipt& loaded, const ReceiptBoxes& now,
                                const Stored& stored, const CurrencyCase& values, bool keep, ModifiedReceipt modified,
                                std::optional<qint64> settledByInvoices)
{
    using vouchers::drawnValue;
    const NewReceipt& voucher = now.voucher;
    const QString box = voucher.cashAccount.trimmed();
    const QString mon = ledger::monthOf(voucher.date), yr = ledger::yearOf(voucher.date);
    core::faultPoint("numbers");
    ledger::DrawingStatement last;
    const bool drawSerial = loaded.seqsn <= 0;
    const int at = drawSerial ? drawVoucherNumbers(ctx, last, core::NumberSequence::Receipt, voucher.boxCurrency, box)
                              : drawBoxNumber(ctx, last, core::NumberSequence::Receipt, voucher.boxCurrency, box, loaded.seqsn);
    renumberedTexts(ctx, last, QStringLiteral(" دفعة نقدية ايصال "));
    if (keep)
        changes::keepSettlementInLast(ctx, last, stored.compromise, loaded.shown.voucher.kind);

    const SavedReceipt saved = renumberedNumbers(loaded, voucher, values);
    const receiptrows::Plan plan = renumberedPlan(loaded, voucher, values);
    ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), kReceiptService, voucher.date});
    posting.keyDrawnInStatement();
    addRenumberedRows(ctx, posting, last, kReceiptTable, kReceiptRows, plan, saved, voucher.kind, voucher.cashAccount,
                      stored.cashTag, stored.cashReconcil, settledByInvoices);
    core::faultPoint("traceop");
    const QVariant docno = drawnValue(ledger::kDrawnDocno);
    modified.auditedFields = renumberedAudit(
        ctx, last, core::traceRow(ctx, u("قبض تعديل"), docno, voucher.partyCode, voucher.amountText, QStringLiteral("0")),
        modified.released, stored.compromise, u(kReleasedBy), docno, auditedValues(loaded.shown), auditedValues(now));

    writeRenumberedEntry<core::Outcome<ModifiedReceipt>>(ctx, posting, last, kReceiptTable, at, box, loaded.seqsn, mon, yr,
                                                         ReceiptRefusal::Check)
        .into(modified, &ModifiedReceipt::receiptNo);
    return modified;
}

core::Outcome<ModifiedReceipt> modify(const core::Context& ctx, const LoadedReceipt& loaded, const ReceiptBoxes& now,
                                      bool withoutLedgerRow)
{
    using Result = core::Outcome<ModifiedReceipt>;
    const NewReceipt& voucher = now.voucher;
    // The right on the box the receipt stands in, and on the one the form
    // gives it: a receipt is neither changed in a box the clerk may only
    // view nor moved out of it into one of his.
    if (!core::HasCasaRight(ctx, operatorNo(ctx), loaded.key.cashAccount.trimmed(), QStringLiteral("R")) ||
        !core::HasCasaRight(ctx, operatorNo(ctx), voucher.cashAccount.trimmed(), QStringLiteral("R")))
        return Result::refuse(ReceiptRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    if (!voucher.date.isValid() || !voucher.dueDate.isValid())
        throw std::invalid_argument("a receipt needs its date and due date");
    const Stored before = readStored(ctx, loaded, false);
    if (!before.found || before.voided || before.partyMoved || before.casaClosed || before.changed)
        return core::Outcome<ModifiedReceipt>::refusedAs(*storedRefusal(before, loaded, now, false));
    if (now.branch != ctx.officeId)
        return Result::refuse(ReceiptRefusal::OtherBranch, u("لا يمكن تعديل ايصال في فرع غير الذي تم تسجيل الدخول به"),
                              {}, core::Severity::Error);
    if (const std::optional<core::Outcome<>> r = checkBoxes(ctx, loaded, now))
        return core::Outcome<ModifiedReceipt>::refusedAs(*r);
    // A date changed is the clerk's, and held to the documents' reach; the
    // date the voucher was loaded with stays its own.
    if (voucher.date != loaded.shown.voucher.date)
        if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, voucher.date, box::Date))
            return core::Outcome<ModifiedReceipt>::refusedAs(*far);
    if (const std::optional<core::Outcome<>> tooLong =
            textsTooLong(ctx, QStringLiteral("receipt"), voucher.kind, receiptTexts(voucher)))
        return Result::refuse(ReceiptRefusal::Check, tooLong->message, tooLong->focus, tooLong->severity);
    const std::optional<CurrencyCase> values = receiptrows::valuesOf(ctx, voucher);
    if (!values)
        return Result::refuse(ReceiptRefusal::NoRate,
                              u("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية، لا يمكن تسجيل الايصال"), box::Rate,
                              core::Severity::Error);
    if (const std::optional<AmountRefusal> wrong =
            amountRefusal(voucher.boxCurrency, voucher.accountCurrency, voucher.amount, voucher.rate, voucher.equivalent, *values,
                          u("يجب  تحديد المبلغ المدفوع")))
        return Result::refuse(ReceiptRefusal::Check, wrong->message, wrong->focus, core::Severity::Error);
    if (const std::optional<core::Outcome<>> r = storedRefusal(before, loaded, now, false))
        return core::Outcome<ModifiedReceipt>::refusedAs(*r);
    const PartyKind was = loaded.shown.voucher.kind;
    // A row in another party's ledger is not offered to be written again.
    if (was != PartyKind::Other && !before.ledgerSn && !before.elsewhere.isEmpty())
        return Result::refuse(ReceiptRefusal::NoLedgerRow, ledgerRowMissing(before, loaded), {}, core::Severity::Error);
    if (was != PartyKind::Other && !before.ledgerSn && !withoutLedgerRow) {
        const core::Context* c = &ctx;
        return Result::ask(partyRowMissing(was),
                           [c, loaded = loaded, boxes = now](bool yes) {
                               if (!yes)
                                   return Result::refuse(ReceiptRefusal::Declined, QString());
                               return modify(*c, loaded, boxes, true);
                           });
    }

    return core::saveInTransaction<Result>(ctx.company(), [&] {
        const Stored stored = readStored(ctx, loaded, true);
        refuseChangedSinceLoad<Result>(ctx, kReceiptTable, storedRefusal(stored, loaded, now, false), loaded.key, loaded.seqsn,
                                       loaded.accountCurrency, was, ReceiptRefusal::Check);
        if (was != PartyKind::Other && !stored.ledgerSn && (!withoutLedgerRow || !stored.elsewhere.isEmpty()))
            rollBack<Result>(ReceiptRefusal::NoLedgerRow, ledgerRowMissing(stored, loaded));

        // Under its own number the voucher's rows keep their keys: the
        // `receipt` row, the party's ledger row while the party kind stays
        // (and the voucher has the serial its rows are found by), the row by
        // invoices while the party is a customer. The rest go and are written anew.
        const auto [sameKey, inPlace, former, kept] =
            placementOf(loaded.key, loaded.seqsn, formerOf(loaded, stored), voucher.cashAccount, voucher.boxCurrency,
                        now.branch, was, voucher.kind);

        core::faultPoint("receipt");
        if (!sameKey)
            voidVoucherRow(ctx, kReceiptTable, stored.sn);

        // The settlement stays on the voucher when it still posts what
        // was settled: the same party, account currency and amount in it
        // (the local value for a local account). Otherwise every row of
        // the settlement is released, before the voucher's own row
        // (which keeps its marks in place) moves to another party. Either
        // way before a former row that carries it goes: a settlement kept
        // on a row written anew (another box, or a voucher without the
        // serial its row is rewritten by) is carried over to it.
        ModifiedReceipt modified;
        const bool settled = settledBy(stored.compromise) && was != PartyKind::Other;
        const bool accountLocal = same(voucher.accountCurrency, ctx.localCurrency);
        const bool keep = settled && sameParty(loaded.shown.voucher, voucher) &&
                          same(stored.ledgerCurrency, voucher.accountCurrency) &&
                          (accountLocal ? voucher.equivalent == stored.ledgerCredit : voucher.equivalent == stored.ledgerAmount.abs());
        if (settled && !keep) {
            releaseSettlement(ctx, was, loaded.shown.voucher.partyCode, stored.compromise);
            modified.released = true;
        } else if (keep && !kept.ledger) {
            liftKeptSettlement(ctx, was, *stored.ledgerSn, stored.compromise);
        }

        // Written anew under another number, its row by invoices takes its
        // settlement by invoices with it, before the former row is voided.
        const std::optional<qint64> settledByInvoices =
            sameKey ? std::nullopt
                    : carriedByInvoices(ctx, kReceiptRows, former.movementSn, voucher.kind,
                                        renumberedPlan(loaded, voucher, *values),
                                        renumberedNumbers(loaded, voucher, *values));

        const ledger::VoidMarks left = leftBehind(QStringLiteral("Void Receipt"));
        if (sameKey)
            removeFormerRows(ctx, former, inPlace, left);
        else
            voidFormerRows(ctx, former, left, QString());

        const QString mon = ledger::monthOf(voucher.date), yr = ledger::yearOf(voucher.date);
        if (!sameKey)
            return Result::done(writeRenumbered(ctx, loaded, now, stored, *values, keep, modified, settledByInvoices));

        // Under its own number. A number it lacks (a serial for a voucher
        // saved before serials existed, an entry number for one without
        // lines, or of its new month for one whose date moved to another) is
        // drawn by the statement that ends the save, so that its counter row
        // is held for that statement and the commit only: the rows that name
        // it are written with it, or put right by it.
        core::faultPoint("numbers");
        const bool drawSerial = loaded.seqsn <= 0;
        SavedReceipt saved = numbersOf(kReceiptRows, loaded.key.number, loaded.seqsn,
                                       voucher.cashAccount.trimmed() + QLatin1Char('-') + core::sixDigits(loaded.key.number),
                                       voucher.date, values->localValue);
        // The entry stays while the month does; lines moved to another
        // month are rewritten under the number they have, then moved.
        const bool sameMonth = inPlace && stored.entry->mon == mon && stored.entry->yr == yr;
        saved.entry = inPlace ? *stored.entry : ledger::EntryKey{0, mon, yr};
        if (modified.released)
            traceRelease(ctx, stored.compromise, u(kReleasedBy), saved.docno);

        const receiptrows::Plan plan{voucher, *values, voucher.date, loaded.chqflg, loaded.shown.documentNo, loaded.userSign, kModifiedServcode};
        ledger::Posting posting(ctx, ledger::DocumentKey{saved.docno, saved.seqsn, kReceiptService, voucher.date});
        receiptrows::addPosting(ctx, posting, plan, saved);
        if (!inPlace)
            carryCashMarks(posting, voucher.cashAccount, true, stored.cashTag, stored.cashReconcil);
        if (kept.ledger)
            rewritePartyRow(ctx, posting, *kept.ledger, !sameParty(loaded.shown.voucher, voucher));
        // The statement that ends a save writing its lines anew.
        ledger::DrawingStatement last;
        if (inPlace) {
            const core::Outcome<ledger::Written> written = posting.rewrite(*stored.entry, *stored.entry);
            rollBackIfRefused<Result>(written, ReceiptRefusal::Check);
        } else {
            serialInLast(last, loaded.seqsn);
        }
        // The row's entry number and serial, put right by the last statement
        // when it draws them.
        const QString receiptNumbers = ownNumbersInLast(kReceiptTable, stored.sn, !inPlace);
        writeOwnRows(ctx, last, kReceiptTable, kReceiptRows, plan, saved, stored.sn, kept.movement, voucher.kind, inPlace,
                     keep ? std::optional<KeptSettlement>(KeptSettlement{was, voucher.partyCode.trimmed().toLongLong(),
                                                                         stored.compromise})
                          : std::nullopt);

        core::faultPoint("traceop");
        core::WriteTrace(ctx, u("قبض تعديل"), saved.docno, voucher.partyCode, voucher.amountText, QStringLiteral("0"));
        modified.auditedFields = writeFieldAudit(ctx, saved.docno, auditedValues(loaded.shown), auditedValues(now));
        modified.receiptNo = saved.receiptNo;
        modified.renumbered = false;
        modified.docno = saved.docno;
        modified.entry = saved.entry;
        const bool commit = ctx.company().mayCommitInStatement();
        if (inPlace && !sameMonth) {
            const ledger::DocumentKey key{saved.docno, saved.seqsn, kReceiptService, saved.date};
            QList<qint64> lines;
            for (const ledger::JournalLine& line : ledger::documentLines(ctx, key, *stored.entry))
                lines << *line.sn;
            if (lines.isEmpty()) {
                // Nothing to move: the row keeps its entry.
                return Result::done(modified);
            }
            modified.entry = ledger::moveEntryDrawing(ctx, ledger::LineSelection::ofLines(lines), mon, yr, {}, {}, {}, commit,
                                               {receiptNumbers});
        } else if (!inPlace) {
            last.after << receiptNumbers;
            const core::Outcome<ledger::Written> written = posting.writeDrawingEntry(mon, yr, last, commit);
            rollBackIfRefused<Result>(written, ReceiptRefusal::Check);
            modified.entry = written.numbers.entry;
            if (drawSerial)
                saved.seqsn = written.numbers.drawn.value(0);
        }
        modified.entry = entryOrKept(ctx, kReceiptTable, modified.entry, saved.seqsn, mon, yr);
        return Result::done(modified);
    });
}

core::Outcome<> performVoid(const core::Context& ctx, const LoadedReceipt& l, const ReceiptBoxes& now)
{
    using Result = core::Outcome<>;
    const PartyKind kind = l.shown.voucher.kind;
    return core::saveInTransaction<Result>(ctx.company(), [&] {
        // The cashier items this voucher paid, found by a read that locks
        // nothing and locked by their keys before the voucher's rows and
        // their settlements' (a service's cashier row comes before its
        // ledger rows in every save): unpaid last along the index of the
        // voucher's number, they were locked after a settlement's rows that
        // a move of their services, holding them, waited for.
        vdb::Query findPaid(ctx.company());
        // A refund item (status 2) is paid out by a payment voucher, whose
        // box and number may be this receipt's too: it is this one's only
        // when a cash sale counted it beside the customer's sales (the
        // sale's invoice marks it, which a payment never does).
        // A cash sale's receipt also finds the items its invoice (of the same
        // serial) marks paid, whatever box and number they were stamped
        // with: moved to another box, the receipt keeps its serial and its
        // invoice, not the number it had when it paid them.
        findPaid.setSql(QStringLiteral("SELECT sn FROM cashier WHERE receiptno = :d AND genofficeid = :b AND xcurr = :x "
                                       "AND (NOT (status <=> 2) OR invno <> 0)") +
                        (l.seqsn > 0 ? QStringLiteral(" UNION SELECT c.sn FROM invoices i JOIN cashier c ON c.invno = "
                                                      "i.invno AND c.invno <> 0 AND COALESCE(c.paid, 0) <> 0 WHERE "
                                                      "i.seqsn = :s AND i.paid = 1")
                                     : QString()));
        if (l.seqsn > 0)
            findPaid.bind(QStringLiteral("s"), l.seqsn);
        findPaid.bind(QStringLiteral("d"), l.key.docno());
        findPaid.bind(QStringLiteral("b"), l.key.officeId);
        findPaid.bind(QStringLiteral("x"), kind == PartyKind::Other ? l.key.currency : l.accountCurrency);
        const QList<qint64> paid = ledger::lockFoundKeys(ctx.company(), QStringLiteral("cashier"), findPaid.expandedSql());
        const Stored s = readStored(ctx, l, true);
        refuseChangedSinceLoad<Result>(ctx, kReceiptTable, storedRefusal(s, l, now, true), l.key, l.seqsn,
                                       l.accountCurrency, kind, ReceiptRefusal::Check);
        if (kind == PartyKind::Customer && s.ledgerRows == 0)
            rollBack<Result>(ReceiptRefusal::NoLedgerRow, ledgerRowMissing(s, l));
        if (kind == PartyKind::Customer && (s.ledgerRows > 1 || s.documentRows > 1))
            rollBack<Result>(ReceiptRefusal::DoubleLedgerRow, u("يوجد اكثر من ايصال في كشف حساب الجهة") + kLines +
                                                              u("   #16078 More Than One record In Agent move"));
        if (kind == PartyKind::Vendor && s.ledgerRows == 0)
            rollBack<Result>(ReceiptRefusal::NoLedgerRow, ledgerRowMissing(s, l));
        // Every row of the voucher must be there to be voided.
        if (s.journalLines == 0 || !s.entry)
            rollBack<Result>(ReceiptRefusal::MissingRow, u("قيد هذا الايصال غير موجود في اليومية") + kLines +
                                                         u(" Not Exist In details"));

        core::faultPoint("traceop");
        core::WriteTrace(ctx, u("الغاء ايصال قبض"), core::sixDigits(l.key.number), QString(), QStringLiteral("0"),
                         QStringLiteral("0"));
        core::faultPoint("receipt");
        voidVoucherRow(ctx, kReceiptTable, s.sn);
        // The settlement is released before its rows are zeroed.
        if (kind != PartyKind::Other && settledBy(s.compromise))
            releaseSettlement(ctx, kind, l.shown.voucher.partyCode, s.compromise);
        // The customer's row "VOID RECEIPT" with status "VO" (its remark
        // kept), the vendor's "VOID" with its status kept. Its row by
        // invoices goes: a voided receipt pays no invoice (a receipt that
        // lost that row is voided all the same).
        FormerRows former = formerOf(l, s);
        const std::optional<qint64> movement = std::exchange(former.movementSn, std::nullopt);
        voidFormerRows(ctx, former,
                       {std::nullopt, QStringLiteral("VO"),
                        u("قيد ايصال قبض ملغي رقم  ") + l.shown.voucher.proposedNo, {},
                        QStringLiteral("VOID RECEIPT"), ledger::LedgerMarks{QStringLiteral("VOID"), std::nullopt},
                        true},
                       QString());
        if (movement)
            ledger::removeMovements(ctx, {*movement});
        // A cashier item paid by this voucher is unpaid again.
        core::faultPoint("cashier");
        if (!paid.isEmpty()) {
            QStringList keys;
            for (qint64 k : paid)
                keys << QString::number(k);
            exec(ctx,
                 QStringLiteral("UPDATE cashier SET invstatus = 0, paid = 0, receiptno = '' WHERE sn IN (%1)")
                     .arg(keys.join(QLatin1Char(','))),
                 {});
        }
        return voidDone(voidedMessage());
    });
}

} // namespace

namespace {
core::Outcome<LoadedReceipt> writeMissingLedgerRow(const core::Context& ctx, const LoadedReceipt& l,
                                                   const QString& branchName);
} // namespace

QString ReceiptKey::docno() const { return cashAccount.trimmed() + QLatin1Char('-') + core::sixDigits(number); }

QStringList auditedValues(const ReceiptBoxes& b)
{
    const NewReceipt& n = b.voucher;
    return auditedValuesOf(n, b, n.proposedNo, n.payer, n.clientBankAccount,
                           n.dueDate.toString(QStringLiteral("dd/MM/yyyy")));
}

QString voidedMessage() { return u("تم الغاء هذا الايصال بنجاح "); }

core::Outcome<LoadedReceipt> loadReceipt(const core::Context& ctx, const ReceiptKey& key, const QString& branchName,
                                         bool withoutLedgerRow)
{
    using Result = core::Outcome<LoadedReceipt>;
    // A box the operator may not see shows none of its vouchers, whether
    // they exist or not.
    if (!core::MaySeeCasa(ctx, key.cashAccount))
        return Result::refuse(ReceiptRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    LoadedReceipt l;
    l.key = key;
    {
        vdb::Query q(ctx.company());
        selectVoucherRow(q, kReceiptTable,
                         QStringLiteral("sn, xdate, docno, name, description, xmoney, PType, bank, chequeno, seqsn, toacc, "
                                        "usersign, invoce_no, xrate, amount, glaccno, duedate, toxcurr, clientbankaccno, "
                                        "chqflg, CasaClosed, xstatus, ") +
                             rowStampSql(kReceiptTable),
                         key.number, key.officeId, key.currency, key.cashAccount);
        if (q.eof())
            return Result::refuse(ReceiptRefusal::NotFound,
                                  u("لا يوجد ايصال قبض بهذا الرقم للفرع ونفس خزينة العملة المحددة") + kLines +
                                      branchName + kLines + u("يرجى التأكد واعادة المحاولة"),
                                  {}, core::Severity::Error);
        NewReceipt& n = l.shown.voucher;
        l.sn = q.field(0).asInt64();
        n.date = q.field(1).asDate();
        l.shown.documentNo = q.field(2).asString();
        n.payer = q.field(3).asString().trimmed();
        n.statement = q.field(4).asString();
        l.xmoney = Amount::of(q.field(5));
        n.paymentType = q.field(6).isNull() ? -1 : q.field(6).asInteger();
        n.bank = q.field(7).asString();
        n.chequeNo = l.chequeNo = q.field(8).asString();
        l.seqsn = q.field(9).asInt64();
        const QString toacc = q.field(10).asString();
        l.partyNumber = toacc.trimmed();
        l.userSign = l.shown.userSign = q.field(11).asString();
        l.shown.entryNo = q.field(12).asString();
        n.rate = Rate::of(q.field(13));
        n.partyAccount = q.field(15).asString().trimmed();
        n.dueDate = q.field(16).asDate();
        l.accountCurrency = n.accountCurrency = q.field(17).asString();
        n.clientBankAccount = q.field(18).asString();
        l.chqflg = q.field(19).asInteger();
        l.casaClosed = q.field(20).asInteger() != 0;
        l.status = q.field(21).asString();
        l.voided = l.status.trimmed() == QLatin1String("VO");
        l.stamp = q.field(22).asString();
        // Each amount at the places of its own currency: shown, and written
        // again by a modification, as it was saved.
        n.amount = l.xmoney.rounded(currencyPlaces(ctx, key.currency));
        n.amountText = n.amount.toString();
        n.equivalent = Amount::of(q.field(14)).rounded(currencyPlaces(ctx, n.accountCurrency));
        n.boxCurrency = key.currency;
        n.rate = storedVoucherRate(n.boxCurrency, n.accountCurrency, n.rate);
        n.cashAccount = key.cashAccount.trimmed();
        n.proposedNo = core::sixDigits(key.number);
        // Its party kind from the ledger row it posted; a voucher without
        // one by the owner of its account.
        const std::optional<PartyKind> posted =
            kindOfLedgerRows(ctx, kReceiptService, key.docno(), l.seqsn, key.officeId, n.accountCurrency);
        n.kind = posted ? *posted : kindOfAccountOwner(ctx, n.partyAccount);
        n.partyCode = toacc;
        if (const std::optional<lookups::Party> party = partyOfAccount(ctx, n.kind, n.partyAccount)) {
            n.partyCode = party->number;
            n.partyName = party->name;
        }
        n.cashAccountName = core::GetAccountName(ctx, n.cashAccount);
        n.paymentName = n.paymentType >= 0 ? paymentMethodName(ctx, n.paymentType) : QString();
        l.shown.branch = key.officeId;
        l.shown.rateText = n.rate.toString();
        l.shown.equivalentText = n.equivalent.toString();
    }
    const Stored s = readStored(ctx, l, false);
    // Changed by another workstation while it loaded (its party or any
    // other value): loaded again as it stands now.
    if (s.partyMoved || s.changed)
        return loadReceipt(ctx, key, branchName, withoutLedgerRow);
    const PartyKind kind = l.shown.voucher.kind;
    if (kind != PartyKind::Other) {
        l.compromise = s.compromise;
        l.shown.compromise = s.compromise;
    }
    l.shown.tagged = !s.tag.isEmpty();
    l.shown.tag = s.tag;
    if (kind != PartyKind::Other && !s.ledgerSn) {
        l.ledgerMissing = ledgerRowMissing(s, l);
        // The voucher loads either way; the operator may have its missing
        // row written again from what the voucher holds (a reprint only
        // shows it, a voided voucher has no row to keep, and a row that
        // stands in another party's ledger is not missing).
        if (!withoutLedgerRow && !l.voided && s.elsewhere.isEmpty()) {
            const core::Context* c = &ctx;
            return askToWriteAgain<LoadedReceipt>(l, [c, l, branchName] {
                return writeMissingLedgerRow(*c, l, branchName);
            });
        }
    }
    return Result::done(l);
}

namespace {

// The party's ledger row of a loaded voucher that has none, written from
// what the voucher holds (its number, serial, entry and branch), then the
// voucher loaded again with it.
core::Outcome<LoadedReceipt> writeMissingLedgerRow(const core::Context& ctx, const LoadedReceipt& l,
                                                   const QString& branchName)
{
    using Result = core::Outcome<LoadedReceipt>;
    const NewReceipt& n = l.shown.voucher;
    if (!receiptrows::valuesOf(ctx, n))
        return Result::refuse(ReceiptRefusal::NoRate,
                              u("لا يوجد سعر صرف من عملة الخزينة الى العملة المحلية، لا يمكن تسجيل الايصال"), {},
                              core::Severity::Error);
    const core::Outcome<> written =
        writeMissingPartyRows(ctx, [&] { return partyRowsMissing(readStored(ctx, l, true)); }, receiptPostingKey(l),
                              [&](ledger::Posting& posting) { addReceiptPosting(ctx, l, posting); }, l.key.officeId,
                              u("اعادة كتابة ايصال قبض في كشف الحساب"), n.partyCode, n.amountText);
    if (written.refused())
        return Result::refusedAs(written);
    return loadReceipt(ctx, l.key, branchName, true);
}

} // namespace

ledger::DocumentKey receiptPostingKey(const LoadedReceipt& l)
{
    return {l.key.docno(), l.seqsn, kReceiptService, l.shown.voucher.date};
}

bool addReceiptPosting(const core::Context& ctx, const LoadedReceipt& l, ledger::Posting& posting)
{
    const NewReceipt& n = l.shown.voucher;
    const std::optional<CurrencyCase> values = receiptrows::valuesOf(ctx, n);
    if (!values)
        return false;
    const SavedReceipt saved = numbersOf(kReceiptRows, l.key.number, l.seqsn, l.key.docno(), n.date, values->localValue);
    const receiptrows::Plan p{n, *values, n.date, l.chqflg, l.shown.documentNo, l.userSign, {}};
    receiptrows::addPosting(ctx, posting, p, saved);
    return true;
}

core::Outcome<ModifiedReceipt> modifyReceipt(const core::Context& ctx, const LoadedReceipt& loaded,
                                             const ReceiptBoxes& now)
{
    return modify(ctx, loaded, now, false);
}

core::Outcome<> voidReceipt(const core::Context& ctx, const LoadedReceipt& l, const ReceiptBoxes& now)
{
    using Result = core::Outcome<>;
    // The right on the box the receipt stands in, whatever box the form
    // shows: the void takes the receipt by its key.
    if (!core::HasCasaRight(ctx, operatorNo(ctx), l.key.cashAccount.trimmed(), QStringLiteral("R")) ||
        !core::HasCasaRight(ctx, operatorNo(ctx), now.voucher.cashAccount.trimmed(), QStringLiteral("R")))
        return Result::refuse(ReceiptRefusal::NoRight, u("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                              core::Severity::Error);
    const Stored before = readStored(ctx, l, false);
    if (const std::optional<core::Outcome<>> r = storedRefusal(before, l, now, true))
        return core::Outcome<core::NoNumbers>::refusedAs(*r);
    const core::Context* c = &ctx;
    const LoadedReceipt loaded = l;
    const ReceiptBoxes boxes = now;
    return Result::ask(u("هل أنت متأكد من إجراء عملية الغاء الايصال"), [c, loaded, boxes](bool yes) {
        if (!yes)
            return Result::refuse(ReceiptRefusal::Declined, QString());
        return performVoid(*c, loaded, boxes);
    }, core::Severity::Confirmation);
}

} // namespace vouchers
