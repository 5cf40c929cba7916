#include "settlements/core/Notes.h"

#include "ledger/core/HeldDocument.h"
#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"
#include "refdata/core/Lookups.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

#include <algorithm>
#include <optional>

namespace settlements {

using money::Amount;
using money::Rate;

namespace {

using Refused = core::Outcome<SavedNote>;

// The variables of a new note's statement: its number, drawn there, and
// the description its row by invoices carries.
inline const QString kDrawnNote = QStringLiteral("vNote");
inline const QString kDrawnDescription = QStringLiteral("vNoteText");

QString u(const char* text) { return QString::fromUtf8(text); }

bool isCredit(NoteKind kind) { return kind == NoteKind::Credit; }

ledger::MovementKind movementKind(NoteKind kind)
{
    return isCredit(kind) ? ledger::MovementKind::CreditNote : ledger::MovementKind::DebitNote;
}

// The vendor-ledger status of a note.
QString vendorStatus(NoteKind kind) { return isCredit(kind) ? QStringLiteral("CN") : QStringLiteral("DN"); }

// What a refusal of the boxes carries.
struct Check {
    QString message;
    QString focus;
};

template <class Result>
Result refusal(NoteRefusal why, const QString& message, const QString& focus = {},
               core::Severity severity = core::Severity::Warning)
{
    return Result::refuse(why, message, focus, severity);
}

// The places of a currency the list has (as lookups::currencyPlaces gives
// them); none for a code the list lacks, which a note refuses.
std::optional<int> listedCurrencyPlaces(const core::Context& ctx, const QString& currency)
{
    const std::optional<lookups::Currency> known = lookups::currency(ctx.company(), currency.trimmed());
    if (!known)
        return std::nullopt;
    return lookups::currencyPlaces(ctx, *known);
}

// Whether the party's number and account are a party of its kind: a
// customer and its account, a vendor and its account, or a cash or bank
// account of the chart.
bool partyKnown(const core::Context& ctx, const NoteInput& in)
{
    const QString no = in.partyNo.trimmed();
    const QString account = in.partyAccount.trimmed();
    if (no.isEmpty() || account.isEmpty())
        return false;
    std::optional<lookups::Party> party;
    switch (in.party) {
    case NoteParty::Customer:
        party = lookups::customerNumbered(ctx, no, false);
        return party && party->account == account;
    case NoteParty::Vendor:
        party = lookups::vendorNumbered(ctx.company(), no);
        return party && party->account == account;
    case NoteParty::CashBox:
        return no == account && core::CasaBoxOf(ctx, account).has_value();
    }
    return false;
}

// The first of the boxes every action needs filled (the number, the party,
// the amount, the statement) that is empty.
std::optional<Check> emptyBox(const NoteInput& in, bool issuing)
{
    if (in.number.trimmed().isEmpty())
        return Check{u("يجب تحديد رقم الاشعار"), QStringLiteral("L1")};
    if (in.partyName.trimmed().isEmpty())
        return Check{issuing && !isCredit(in.kind) ? u("يجب  تحديد جهة ") : u("يجب  تحديد جهة المستفيدة"),
                     QStringLiteral("EE1")};
    if (in.amountText.trimmed().isEmpty())
        return Check{u("يجب  تحديد المبلغ القيمة"), QStringLiteral("EE4")};
    if (in.statement.trimmed().isEmpty())
        return Check{u("يجب  تحديد البيــان"), QStringLiteral("EE5")};
    return std::nullopt;
}

// A box that failed its check: an error box, the cursor on the box.
template <class R>
R checkRefusal(const Check& check)
{
    return refusal<R>(NoteRefusal::Check, check.message, check.focus, core::Severity::Error);
}

// A note saved or modified: its completion text in a confirmation box.
template <class Numbers>
core::Outcome<Numbers> confirmed(Numbers numbers, const QString& text)
{
    auto r = core::Outcome<Numbers>::done(std::move(numbers), text);
    r.severity = core::Severity::Confirmation;
    return r;
}

bool isLocalCurrency(const core::Context& ctx, const QString& currency)
{
    return currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

// What the boxes give once they pass their checks: the amount at the
// currency's places and the currency's rate to the local one.
struct Checked {
    Amount amount;
    Rate rate = Rate::one();
};

// The checks of the boxes, in the forms' order; with the amount and rate
// when they pass. A note in a foreign currency goes to the local columns at
// the currency's rate: none is refused rather than taken as 1.
std::optional<Check> checkBoxes(const core::Context& ctx, const NoteInput& in, bool issuing, Checked& checked)
{
    if (auto empty = emptyBox(in, issuing))
        return empty;
    // Both kinds of note: a row without its currency belongs to no
    // currency's statement.
    if (in.currency.trimmed().isEmpty())
        return Check{u("يجب تحديد عملة كشف الحساب المراد التسوية فيه"), QStringLiteral("XE7")};
    const std::optional<int> places = listedCurrencyPlaces(ctx, in.currency);
    if (!places)
        return Check{u("هذه العملة غير موجودة"), QStringLiteral("XE7")};
    const std::optional<Amount> typed =
        Amount::parse(in.amountText.trimmed(), *places, money::ParseOptions{true, false});
    if (!typed || typed->isNegative())
        return Check{u("يجب  تحديد المبلغ القيمة"), QStringLiteral("EE4")};
    if (in.party == NoteParty::CashBox && !isCredit(in.kind))
        return Check{u("لا يوجد اشعار مدين للخزينة"), QStringLiteral("EE1")};
    if (!partyKnown(ctx, in))
        return Check{u("هذا الرقم غير موجود"), QStringLiteral("EE1")};
    const Rate rate = isLocalCurrency(ctx, in.currency) ? Rate::one()
                                                        : core::GetExchangeRate(ctx, in.currency.trimmed(),
                                                                                ctx.localCurrency.trimmed());
    if (!rate.isPositive())
        return Check{u("لا يوجد سعر صرف لهذه العملة الى العملة المحلية"), QStringLiteral("XE7")};
    checked = {*typed, rate};
    return std::nullopt;
}

// ---------------------------------------------------------------- the rows of a note

// One note's values as its rows carry them.
struct Values {
    NoteKind kind{};
    qint64 partyNo = 0;
    QString account{};
    QDate date{};
    QString docno{};
    Amount amount{};
    QString currency{};
    QString statement{};
    qint64 seqsn = 0;
    Rate rate = Rate::one();  // the currency's rate to the local one
    Amount local{};           // the amount in the local currency
};

Values valuesOf(const core::Context& ctx, NoteKind kind, const NoteInput& in, const Checked& checked,
                const QString& docno, qint64 seqsn)
{
    Values v{kind,      in.partyNo.trimmed().toLongLong(), in.partyAccount.trimmed(), in.date, docno, checked.amount,
             in.currency.trimmed().toUpper(), in.statement.trimmed(), seqsn};
    v.rate = checked.rate;
    v.local = checked.amount.times(checked.rate, money::kMaxPlaces).rounded(ctx.places);
    return v;
}

ledger::CustomerRow customerRow(const Values& v)
{
    const bool credit = isCredit(v.kind);
    const Amount zero = Amount::fromInt(0, v.amount.places());
    const Amount localZero = Amount::fromInt(0, v.local.places());
    ledger::CustomerRow r;
    r.agentId = v.partyNo;
    r.accno = v.account;
    r.xdate = v.date;
    r.docno = v.docno;
    r.debit = credit ? localZero : v.local;
    r.credit = credit ? v.local : localZero;
    r.xdebit = credit ? zero : v.amount;
    r.xcredit = credit ? v.amount : zero;
    r.grandtot = credit ? -v.amount : v.amount;
    r.signedAmount = r.grandtot;
    r.remarks = QStringLiteral("0");
    // A debit note brought down to nothing is shown as void.
    r.status = !credit && v.amount.isZero() ? QStringLiteral("VO") : QStringLiteral("NW");
    r.paxname = v.statement;
    r.srvcode = noteCode(v.kind);
    r.xcurr = v.currency;
    r.xrate = v.rate;
    r.airlineid = QString();
    r.seqsn = v.seqsn;
    return r;
}

QString movementDescription(NoteKind kind, const QString& docno)
{
    return isCredit(kind) ? docno : u(" اشعار مدين رقم ") + docno;
}

ledger::MovementRow movementRow(const core::Context& ctx, const Values& v)
{
    const bool credit = isCredit(v.kind);
    const Amount zero = Amount::fromInt(0, v.local.places());
    ledger::MovementRow m;
    m.agencyId = QString::number(v.partyNo);
    m.accno = v.account;
    m.xdate = v.date;
    m.docno = v.docno;
    m.debit = credit ? zero : v.local;
    m.credit = credit ? v.local : zero;
    m.remarks = v.statement;
    m.paxname = v.statement;
    m.description = movementDescription(v.kind, v.docno);
    m.opid = QString::number(ctx.operatorNo());
    m.kind = movementKind(v.kind);
    m.xcurr = v.currency;
    m.xrate = v.rate;
    m.amount = credit ? -v.amount : v.amount;
    m.seqsn = v.seqsn;
    return m;
}

ledger::VendorRow vendorRow(const Values& v)
{
    const bool credit = isCredit(v.kind);
    const Amount zero = Amount::fromInt(0, v.amount.places());
    const Amount localZero = Amount::fromInt(0, v.local.places());
    ledger::VendorRow r;
    r.vendorId = v.account.toLongLong();
    r.agentId = r.vendorId;
    r.srvstype = noteCode(v.kind);
    r.xdate = v.date;
    r.docno = v.docno;
    r.invoiceno = 0;
    r.status = vendorStatus(v.kind);
    r.debit = credit ? localZero : v.local;
    r.credit = credit ? v.local : localZero;
    r.xdebit = credit ? zero : v.amount;
    r.xcredit = credit ? v.amount : zero;
    r.description = v.statement;
    r.xcurr = v.currency;
    r.xrate = v.rate;
    // In the note's currency: what the agency owes the vendor rises with a
    // credit note and falls with a debit note.
    r.amount = credit ? v.amount : -v.amount;
    r.seqsn = v.seqsn;
    return r;
}

// The note's register row under `registerNumber` (a number, or the
// variable of the statement that draws it); its serial is the statement's.
vdb::Insert registerRow(const core::Context& ctx, const NoteInput& in, const Values& v, const QVariant& registerNumber)
{
    core::faultPoint("crdbtlist");
    const bool cashBox = in.party == NoteParty::CashBox;
    vdb::Insert ins(QStringLiteral("crdbtlist"));
    ins.set(QStringLiteral("crddbtno"), registerNumber)
        .set(QStringLiteral("XDate"), v.date)
        .set(QStringLiteral("agentid"), v.partyNo)
        .set(QStringLiteral("amount"), v.amount.toVariant())
        .set(QStringLiteral("xtype"), typeText(v.kind))
        .set(QStringLiteral("description"),
             cashBox ? v.statement + QStringLiteral(" - ") + v.statement : v.statement)
        .set(QStringLiteral("usersign"), ctx.userSign)
        .set(QStringLiteral("acctype"), in.party == NoteParty::Customer ? 1 : 2)
        .set(QStringLiteral("GLAccno"), v.account)
        .set(QStringLiteral("xcurr"), v.currency)
        .set(QStringLiteral("branchid"), ctx.officeId)
        .set(QStringLiteral("seqsn"), vouchers::drawnValue(ledger::kDrawnSerial));
    return ins;
}

// The opening balance of a cash or bank account as a receipt row, with the
// serial of the statement that writes it.
vdb::Insert cashBoxReceipt(const core::Context& ctx, const Values& v)
{
    core::ReceiptRow r;
    r.receiptno = 0;
    r.xdate = v.date;
    r.duedate = v.date;
    r.docno = QStringLiteral("Client");
    r.name = v.statement;
    r.description = u("رصيد افتتاحي للخزينة");
    r.xmoney = v.amount;
    r.amount = v.amount;
    r.fracc = r.toacc = r.glaccno = v.account;
    r.xcurr = r.toxcurr = v.currency;
    r.xrate = Rate::one();
    r.servcode = QStringLiteral("4");
    r.entry = 0;
    return core::receiptInsert(ctx, r).replace(QStringLiteral("seqsn"), vouchers::drawnValue(ledger::kDrawnSerial));
}

// ---------------------------------------------------------------- a saved note's rows

// The rows of a note as they are stored now, read without locks under its
// held register row inside an action (lockRows locks them): by the note's
// serial, and where a ledger has none under it, the row written before
// notes carried a serial, by the number, the party, the code and the side.
// Several such rows (two notes under one number, from before the numbers
// were kept apart) are told apart by the note's date; where that leaves
// more than one, the note's row is not certain and the action is refused
// (`ambiguous`) rather than made on one of them.
struct NoteRows {
    QList<qint64> customer, movement, vendor;
    QList<qint64> olderCustomer, olderVendor;  // those of them without a serial
    QString customerSettlement;                // "" when not settled
    QString movementSettlement, vendorSettlement;
    bool ambiguous = false;
};

bool settledMark(const QString& compromise)
{
    const QString c = compromise.trimmed();
    return !c.isEmpty() && c != QLatin1String("0");
}

// A ledger row a lookup found: its key, its settlement and its date.
struct FoundRow {
    qint64 sn = 0;
    QString compromise;
    QDate date;
};

// Runs `sql` (its columns the key, the settlement and the date; a read that
// locks nothing) with the parameters `bind` gives.
template <class Bind>
QList<FoundRow> selectRows(const core::Context& ctx, const QString& sql, Bind bind)
{
    vdb::Query q(ctx.company());
    q.setSql(sql);
    bind(q);
    q.open();
    QList<FoundRow> found;
    for (; !q.eof(); q.next())
        found.append({q.field(0).asInt64(), q.field(1).asString(), q.field(2).asDate()});
    return found;
}

// The one of the rows written before serials that is the note's: the only
// one found, or the only one of them of the note's date. None: no row, or
// (`ambiguous` set) more than one that could be the note's.
std::optional<FoundRow> olderRowOf(const QList<FoundRow>& found, const QDate& date, bool& ambiguous)
{
    if (found.size() == 1)
        return found.first();
    std::optional<FoundRow> dated;
    for (const FoundRow& r : found) {
        if (r.date != date)
            continue;
        if (dated) {
            dated.reset();
            break;
        }
        dated = r;
    }
    if (!dated && !found.isEmpty())
        ambiguous = true;
    return dated;
}

// The first settlement of the rows `sns` of `table`, read with their locks,
// taken by their keys: the read sees them as they stand.
QString heldSettlement(const core::Context& ctx, const char* table, const QList<qint64>& sns)
{
    if (sns.isEmpty())
        return {};
    QStringList keys;
    for (qint64 sn : sns)
        keys << QString::number(sn);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT compromise FROM %1 WHERE sn IN (%2) ORDER BY sn FOR UPDATE")
                 .arg(QLatin1String(table), keys.join(QLatin1Char(','))));
    q.open();
    for (; !q.eof(); q.next())
        if (settledMark(q.field(0).asString()))
            return q.field(0).asString().trimmed();
    return {};
}

NoteRows readRows(const core::Context& ctx, const LoadedNote& n)
{
    NoteRows rows;
    const QString docno = n.docno();
    const int code = noteCode(n.kind);
    // The side a note's row leaves empty (also once it is cancelled).
    const QString emptySide = isCredit(n.kind) ? QStringLiteral(" AND Debit = 0") : QStringLiteral(" AND Credit = 0");
    const bool serial = n.seqsn > 0;
    auto bySerial = [&](vdb::Query& q) {
        q.bind(QStringLiteral("s"), n.seqsn).bind(QStringLiteral("c"), code).bind(QStringLiteral("d"), docno);
    };
    // The rows of the note's serial, or else its one row written before
    // serials; each handed to `take`, told whether it is an older one.
    const auto found = [&](const QList<FoundRow>& bySerialRows, const auto& olderRows, const auto& take) {
        if (!bySerialRows.isEmpty()) {
            for (const FoundRow& r : bySerialRows)
                take(r, false);
            return;
        }
        if (const std::optional<FoundRow> older = olderRowOf(olderRows(), n.date, rows.ambiguous))
            take(*older, true);
    };

    if (n.party == NoteParty::Customer) {
        const QList<FoundRow> customerBySerial =
            serial ? selectRows(ctx,
                                QStringLiteral("SELECT sn, compromise, XDate FROM agentmove WHERE seqsn = :s "
                                               "AND srvcode = :c AND Docno = :d ORDER BY sn"),
                                bySerial)
                   : QList<FoundRow>();
        found(
            customerBySerial,
            [&] {
                return selectRows(ctx,
                                  QStringLiteral("SELECT sn, compromise, XDate FROM agentmove WHERE IFNULL(seqsn, 0) = 0 "
                                                 "AND agentid = :a AND srvcode = :c AND Docno = :d") +
                                      emptySide + QStringLiteral(" ORDER BY sn"),
                                  [&](vdb::Query& q) {
                                      q.bind(QStringLiteral("a"), n.partyNo).bind(QStringLiteral("c"), code);
                                      q.bind(QStringLiteral("d"), docno);
                                  });
            },
            [&rows](const FoundRow& r, bool older) {
                rows.customer << r.sn;
                if (older)
                    rows.olderCustomer << r.sn;
                if (settledMark(r.compromise) && rows.customerSettlement.isEmpty())
                    rows.customerSettlement = r.compromise.trimmed();
            });

        const int kind = int(movementKind(n.kind));
        const QList<FoundRow> movementBySerial =
            serial ? selectRows(ctx,
                                QStringLiteral("SELECT sn, compromise, XDate FROM invmovement WHERE seqsn = :s "
                                               "AND optype = :k AND Docno = :d ORDER BY sn"),
                                [&](vdb::Query& q) {
                                    q.bind(QStringLiteral("s"), n.seqsn).bind(QStringLiteral("k"), kind);
                                    q.bind(QStringLiteral("d"), docno);
                                })
                   : QList<FoundRow>();
        found(
            movementBySerial,
            [&] {
                return selectRows(ctx,
                                  QStringLiteral("SELECT sn, compromise, XDate FROM invmovement WHERE seqsn = 0 "
                                                 "AND agencyid = :a AND optype = :k AND Docno = :d") +
                                      emptySide + QStringLiteral(" ORDER BY sn"),
                                  [&](vdb::Query& q) {
                                      q.bind(QStringLiteral("a"), QString::number(n.partyNo))
                                          .bind(QStringLiteral("k"), kind);
                                      q.bind(QStringLiteral("d"), docno);
                                  });
            },
            [&rows](const FoundRow& r, bool) {
                rows.movement << r.sn;
                if (settledMark(r.compromise) && rows.movementSettlement.isEmpty())
                    rows.movementSettlement = r.compromise.trimmed();
            });
        return rows;
    }

    const QList<FoundRow> vendorBySerial =
        serial ? selectRows(ctx,
                            QStringLiteral("SELECT sn, compromise, XDate FROM vendorstatment WHERE seqsn = :s "
                                           "AND srvstype = :c AND Docno = :d ORDER BY sn"),
                            bySerial)
               : QList<FoundRow>();
    found(
        vendorBySerial,
        [&] {
            return selectRows(ctx,
                              QStringLiteral("SELECT sn, compromise, XDate FROM vendorstatment WHERE IFNULL(seqsn, 0) = 0 "
                                             "AND vendorid = :v AND srvstype = :c AND Docno = :d AND status = :st "
                                             "ORDER BY sn"),
                              [&](vdb::Query& q) {
                                  q.bind(QStringLiteral("v"), n.account.trimmed().toLongLong())
                                      .bind(QStringLiteral("c"), code);
                                  q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("st"), vendorStatus(n.kind));
                              });
        },
        [&rows](const FoundRow& r, bool older) {
            rows.vendor << r.sn;
            if (older)
                rows.olderVendor << r.sn;
            if (settledMark(r.compromise) && rows.vendorSettlement.isEmpty())
                rows.vendorSettlement = r.compromise.trimmed();
        });
    return rows;
}

// The rows of a note, found under its register row (locked first: every
// save of the note's rows waits on it) by reads that lock nothing, then
// locked by their keys, ascending, and their settlement marks read again
// under the locks. A customer's rows are locked with every other row of the
// settlements they are in, at once (ledger::settlementRows), as a release
// and every other save that releases or settles them take them: locked
// first along the serial's index and the settlement's other rows after, a
// cancel held its own row while it waited for a row that the cancel of
// another note of the same settlement, holding that row, waited to take
// its row after. Then the rows by invoices, then the vendor's.
NoteRows lockRows(const core::Context& ctx, const LoadedNote& n)
{
    NoteRows rows = readRows(ctx, n);
    if (!rows.customer.isEmpty()) {
        ledger::settlementRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofRows(rows.customer));
        rows.customerSettlement = heldSettlement(ctx, "agentmove", rows.customer);
    }
    rows.movementSettlement = heldSettlement(ctx, "invmovement", rows.movement);
    rows.vendorSettlement = heldSettlement(ctx, "vendorstatment", rows.vendor);
    return rows;
}

// The register row again, locked: what another workstation did to the
// note since the form loaded it counts.
struct RegisterState {
    bool found = false;
    bool cancelled = false;
    // Its party, its serial or any value the form shows (date, amount,
    // currency, statement) is no longer the one the form was loaded with:
    // another workstation modified the note since. Its rows are found by
    // the serial, or before serials by the party; a modification from that
    // form would write its own values back over the other's.
    bool changed = false;
};

RegisterState lockRegister(const core::Context& ctx, const LoadedNote& n)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT cancelled, agentid, TRIM(IFNULL(GLAccno, '')), IFNULL(seqsn, 0), XDate, amount, "
                            "description, TRIM(IFNULL(xcurr, '')) FROM crdbtlist "
                            "WHERE sn = :sn AND crddbtno = :n AND xtype = :t FOR UPDATE"));
    q.bind(QStringLiteral("sn"), n.registerSn).bind(QStringLiteral("n"), n.number);
    q.bind(QStringLiteral("t"), typeText(n.kind));
    q.open();
    if (q.eof())
        return {};
    // The amount as the load shows it: positive, at its currency's places.
    const QString currency = q.field(7).asString();
    const std::optional<int> places = listedCurrencyPlaces(ctx, currency);
    const auto shown = [&](const Amount& a) { return places ? a.abs().rounded(*places) : a.abs(); };
    const bool changed = q.field(1).asInt64() != n.partyNo || q.field(2).asString() != n.account.trimmed() ||
                         q.field(3).asInt64() != n.seqsn || q.field(4).asDate() != n.date ||
                         shown(Amount::of(q.field(5))) != shown(n.amount) || q.field(6).asString() != n.statement ||
                         currency != n.currency.trimmed();
    return {true, q.field(0).asInteger() != 0, changed};
}

QString rowsMissingMessage(const LoadedNote& n)
{
    return u("لم يتم العثور على قيود الاشعار رقم ") + n.docno() + u(" في كشوف الحسابات، ولم يتم اي تغيير");
}

QString rowsAmbiguousMessage(const LoadedNote& n)
{
    return u("يوجد في كشوف الحسابات اكثر من قيد قديم يطابق الاشعار رقم ") + n.docno() +
           u(" ولا يمكن تحديد قيده، ولم يتم اي تغيير");
}

QString cancelledMessage() { return u("هذا الاشعار ملغي، ويمكن عرضه وطباعته فقط"); }

QString changedMessage(bool cancelling)
{
    return u("تم تعديل هذا الاشعار من مستخدم آخر بعد عرضه، ") +
           (cancelling ? u("لم يتم الغاء الاشعار. اعرض الاشعار من جديد ثم أعد الالغاء")
                       : u("لم يتم حفظ التعديل. اعرض الاشعار من جديد ثم أعد التعديل"));
}

// The settlement that holds one of the note's rows; empty: none.
QString settlementOf(const NoteRows& rows)
{
    for (const QString& s : {rows.customerSettlement, rows.movementSettlement, rows.vendorSettlement})
        if (!s.isEmpty())
            return s;
    return {};
}

bool rowsComplete(const LoadedNote& n, const NoteRows& rows)
{
    if (n.party == NoteParty::Customer)
        return !rows.customer.isEmpty() && !rows.movement.isEmpty();
    return !rows.vendor.isEmpty();
}

// The note's register row and ledger rows read again under lock inside an
// action; an action on a note gone, cancelled meanwhile or without its rows
// leaves with its refusal.
template <class R>
NoteRows lockedRows(const core::Context& ctx, const LoadedNote& note, bool cancelling)
{
    const RegisterState state = lockRegister(ctx, note);
    if (!state.found)
        core::rollBackWith(
            refusal<R>(NoteRefusal::NotFound, rowsMissingMessage(note), QStringLiteral("L1"), core::Severity::Error));
    if (state.cancelled)
        core::rollBackWith(
            refusal<R>(NoteRefusal::Cancelled, cancelledMessage(), QStringLiteral("L1"), core::Severity::Error));
    // A form loaded before another workstation gave the note another party
    // would look for its rows under the former one, or write it back there
    // over the other's change.
    if (state.changed)
        core::rollBackWith(refusal<R>(NoteRefusal::Changed, changedMessage(cancelling), QStringLiteral("L1"),
                                      core::Severity::Error));
    NoteRows rows = lockRows(ctx, note);
    if (rows.ambiguous)
        core::rollBackWith(refusal<R>(NoteRefusal::RowsAmbiguous, rowsAmbiguousMessage(note), QStringLiteral("L1"),
                                      core::Severity::Error));
    if (!rowsComplete(note, rows))
        core::rollBackWith(refusal<R>(NoteRefusal::RowsMissing, rowsMissingMessage(note), QStringLiteral("L1"),
                                      core::Severity::Error));
    return rows;
}

} // namespace

QString typeText(NoteKind kind) { return isCredit(kind) ? QStringLiteral("Credit") : QStringLiteral("Debit"); }

int noteCode(NoteKind kind) { return isCredit(kind) ? 14 : 15; }

QList<PartyEntry> cashAndBankAccounts(const core::Context& ctx)
{
    QList<PartyEntry> list;
    for (const core::CasaBox& box : core::CasaBoxes(ctx, core::casaRightsUser(ctx), QStringLiteral("R")))
        list << PartyEntry{box.account.trimmed(), box.name, box.account.trimmed()};
    return list;
}

QString LoadedNote::docno() const { return core::sixDigits(number); }

QString savedMessage(NoteKind kind)
{
    return isCredit(kind) ? u("تمت عملية تسجيل اشعار دائن  بنجاح") : u("تمت عملية تسجيل اشعار مدين  بنجاح");
}

core::Outcome<SavedNote> issueNote(const core::Context& ctx, const NoteInput& in)
{
    if (const auto far = core::documentDateRefusal(ctx, in.date, QStringLiteral("DTP1")))
        return checkRefusal<Refused>(Check{far->message, far->focus});
    Checked checked;
    if (const auto check = checkBoxes(ctx, in, true, checked))
        return checkRefusal<Refused>(*check);
    const bool credit = isCredit(in.kind);
    return core::saveInTransaction<Refused>(ctx.company(), [&] {
        SavedNote s;
        using vouchers::drawnValue;
        const core::NumberSequence series = credit ? core::NumberSequence::CreditNote
                                                   : core::NumberSequence::DebitNote;
        // One statement draws the note's number, then the operation serial
        // (the order every save takes the counter rows in), and writes every
        // row, so that the counter rows are held for that statement and the
        // commit only; it commits the save too when the transaction is this
        // save's own. The rows name the numbers by its variables.
        core::faultPoint("numbers");
        ledger::DrawingStatement last;
        last.entry = false;
        last.numbersOnlyInAnswer = true;
        last.draws << ledger::DrawingStatement::Draw{kDrawnNote, QStringLiteral("BIGINT"),
                                                     core::drawStatement(ctx, series, {}, kDrawnNote)}
                   << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                     core::serialStatement(ledger::kDrawnSerial)};
        last.texts << ledger::DrawingStatement::Text{ledger::kDrawnDocno, vouchers::sixDigitsOf(kDrawnNote)}
                   << ledger::DrawingStatement::Text{
                          kDrawnDescription, credit ? ledger::kDrawnDocno
                                                    : QStringLiteral("CONCAT(%1, %2)")
                                                          .arg(ctx.company().quote(movementDescription(in.kind, {})),
                                                               ledger::kDrawnDocno)};
        const Values v = valuesOf(ctx, in.kind, in, checked, QString(), 0);
        ledger::Posting posting(ctx, {QString(), QVariant(), noteCode(in.kind), v.date});
        posting.keyDrawnInStatement();
        switch (in.party) {
        case NoteParty::Customer: {
            posting.add(customerRow(v));
            core::faultPoint("invmovement");
            ledger::MovementRow m = movementRow(ctx, v);
            m.serialDrawn = true;
            last.more << ledger::movementInsert(ctx, m)
                             .replace(QStringLiteral("Docno"), drawnValue(ledger::kDrawnDocno))
                             .replace(QStringLiteral("description"), drawnValue(kDrawnDescription));
            last.more << registerRow(ctx, in, v, drawnValue(kDrawnNote));
            break;
        }
        case NoteParty::Vendor: {
            last.more << registerRow(ctx, in, v, drawnValue(kDrawnNote));
            ledger::VendorRow row = vendorRow(v);
            // The vendor statement in a foreign currency reads this column;
            // a note in the local currency keeps it at nothing so that no
            // foreign statement counts it.
            if (isLocalCurrency(ctx, v.currency))
                row.amount = Amount::fromInt(0, v.amount.places());
            posting.add(row);
            break;
        }
        case NoteParty::CashBox:
            // The note is a receipt into the box: only for one who holds
            // the receipt right on it, read inside the save.
            if (!core::HasCasaRight(ctx, core::casaRightsUser(ctx), v.account, QStringLiteral("R")))
                core::rollBackWith(refusal<Refused>(NoteRefusal::NoBoxRight,
                                                    u("لا توجد لديك صلاحية القبض على هذه الخزينة"),
                                                    QStringLiteral("EE1"), core::Severity::Error));
            last.more << registerRow(ctx, in, v, kCashBoxNoteNumber) << cashBoxReceipt(ctx, v);
            break;
        }
        const QString more1 = credit ? in.partyAccount.trimmed() + QLatin1Char('-') + in.partyName.trimmed()
                                     : in.partyName.trimmed();
        core::faultPoint("traceop");
        last.more << core::traceRow(ctx, credit ? u("اشعار دائن") : u("اشعار مدين"), drawnValue(ledger::kDrawnDocno),
                                    more1, in.amountText.trimmed(), QStringLiteral("0"));
        const core::Outcome<ledger::Written> written = posting.writeDrawingEntry(
            ledger::monthOf(v.date), ledger::yearOf(v.date), last, ctx.company().mayCommitInStatement());
        if (written.refused())
            core::rollBackWith(Refused::refusedAs(written));
        const QList<qint64>& drawn = written.numbers.drawn;
        if (drawn.size() != last.draws.size())
            throw std::logic_error("a note's numbers are known once its statement ends");
        s.number = drawn[0];
        s.seqsn = drawn[1];
        s.docno = core::sixDigits(s.number);
        return confirmed(s, savedMessage(in.kind));
    });
}

core::Outcome<LoadedNote> loadNote(const core::Context& ctx, NoteKind kind, qint64 number)
{
    using R = core::Outcome<LoadedNote>;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, crddbtno, XDate, agentid, amount, description, usersign, acctype, GLAccno, "
                            "xcurr, seqsn, cancelled FROM crdbtlist WHERE crddbtno = :n AND xtype = :t "
                            "ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("n"), number).bind(QStringLiteral("t"), typeText(kind));
    q.open();
    if (q.eof())
        return refusal<R>(NoteRefusal::NotFound, QString());
    LoadedNote n;
    n.kind = kind;
    n.registerSn = q.field(0).asInt64();
    n.number = q.field(1).asInt64();
    n.date = q.field(2).asDate();
    n.partyNo = q.field(3).asInt64();
    n.amount = Amount::of(q.field(4)).abs();
    n.statement = q.field(5).asString();
    n.userSign = q.field(6).asString();
    n.account = q.field(8).asString().trimmed();
    n.currency = q.field(9).asString().trimmed();
    n.seqsn = q.field(10).asInt64();
    n.cancelled = q.field(11).asInteger() != 0;
    if (q.field(7).asInteger() == 1) {
        n.party = NoteParty::Customer;
    } else if (isCredit(kind) && n.number == kCashBoxNoteNumber) {
        // Every cash-box note shares the number, and its amount lives in a
        // receipt row: the voucher forms correct it, not these. The load
        // runs as the number box is left: the focus goes on where the
        // operator sent it, or every exit from the box would say it again.
        return refusal<R>(NoteRefusal::CashBox,
                          u("هذا اشعار رصيد افتتاحي لخزينة او مصرف، ولا يعدل ولا يلغى من هذه الشاشة"));
    } else {
        n.party = NoteParty::Vendor;
    }
    // Shown at the currency's places.
    if (const auto places = listedCurrencyPlaces(ctx, n.currency))
        n.amount = n.amount.rounded(*places);
    return R::done(n);
}

core::Outcome<> checkFilledBoxes(const NoteInput& in)
{
    if (const auto empty = emptyBox(in, false))
        return checkRefusal<core::Outcome<>>(*empty);
    return core::Outcome<>::done({});
}

QString modifiedMessage(const LoadedNote& note)
{
    return isCredit(note.kind) ? u("تمت عملية تسجيل اشعار الاضافة بنجاح") : u("تمت عملية تعديل الاشعار المدين  بنجاح");
}

core::Outcome<LoadedNote> modifyNote(const core::Context& ctx, const LoadedNote& note, const NoteInput& now)
{
    using R = core::Outcome<LoadedNote>;
    if (note.cancelled)
        return refusal<R>(NoteRefusal::Cancelled, cancelledMessage(), QStringLiteral("L1"), core::Severity::Error);
    NoteInput in = now;
    in.kind = note.kind;
    Checked checked;
    if (const auto check = checkBoxes(ctx, in, false, checked))
        return checkRefusal<R>(*check);
    if (in.party != note.party)
        return checkRefusal<R>(Check{u("لا يمكن تغيير نوع الجهة في الاشعار"), QStringLiteral("EE1")});
    // A date changed is the clerk's, and held to the documents' reach; the
    // date the note was loaded with stays its own.
    if (in.date != note.date)
        if (const auto far = core::documentDateRefusal(ctx, in.date, QStringLiteral("DTP1")))
            return checkRefusal<R>(Check{far->message, far->focus});
    return core::saveInTransaction<R>(ctx.company(), [&] {
        const NoteRows rows = lockedRows<R>(ctx, note, false);
        const QString settlement = settlementOf(rows);
        if (!settlement.isEmpty())
            core::rollBackWith(refusal<R>(NoteRefusal::Settled,
                                          u("لا يمكن تعديل الاشعار لانه داخل في التسوية رقم ") + settlement,
                                          QStringLiteral("L1"), core::Severity::Error));
        // A note saved before notes carried a serial takes one now, for
        // the row of the ledger by invoices that needs it: drawn by the
        // last statement, which puts it on the rows and commits.
        const bool drawSerial = note.seqsn <= 0;
        const Values v = valuesOf(ctx, note.kind, in, checked, note.docno(), note.seqsn);
        if (note.party == NoteParty::Customer) {
            ledger::rewriteCustomerRows(ctx, ledger::RowSelection::ofRows(rows.customer), customerRow(v),
                                        ledger::RowRewrite{true, false, true});
            core::faultPoint("invmovement");
            ledger::MovementRow m = movementRow(ctx, v);
            m.serialDrawn = drawSerial;
            for (qint64 sn : rows.movement)
                ledger::rewriteMovement(ctx, sn, m);
        } else {
            ledger::rewriteVendorRows(ctx, ledger::RowSelection::ofRows(rows.vendor), vendorRow(v),
                                      ledger::RowRewrite{true, false, false});
        }
        core::faultPoint("crdbtlist");
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("UPDATE crdbtlist SET XDate = :d, agentid = :a, amount = :m, description = :s, "
                                "GLAccno = :g, xcurr = :c WHERE sn = :sn"));
        q.bind(QStringLiteral("d"), v.date).bind(QStringLiteral("a"), v.partyNo);
        q.bind(QStringLiteral("m"), v.amount.toVariant()).bind(QStringLiteral("s"), v.statement);
        q.bind(QStringLiteral("g"), v.account).bind(QStringLiteral("c"), v.currency);
        q.bind(QStringLiteral("sn"), note.registerSn);
        q.exec();
        const bool customer = note.party == NoteParty::Customer;
        core::WriteTrace(ctx, isCredit(note.kind) ? u("اشعار دائن ") : u("تعديل اشعار مدين "),
                         (customer ? u("عملاء - ") : u("مزودين - ")) + note.docno(), in.partyName.trimmed(),
                         in.amountText.trimmed(), QStringLiteral("0"));
        qint64 seqsn = note.seqsn;
        if (drawSerial) {
            core::faultPoint("numbers");
            ledger::DrawingStatement last;
            last.entry = false;
            last.numbersOnlyInAnswer = true;
            last.draws << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                         core::serialStatement(ledger::kDrawnSerial)};
            last.after << QStringLiteral("UPDATE crdbtlist SET seqsn = %1 WHERE sn = %2")
                              .arg(ledger::kDrawnSerial)
                              .arg(note.registerSn);
            if (!rows.movement.isEmpty()) {
                QStringList keys;
                for (qint64 sn : rows.movement)
                    keys << QString::number(sn);
                last.after << QStringLiteral("UPDATE invmovement SET seqsn = %1 WHERE sn IN (%2)")
                                  .arg(ledger::kDrawnSerial, keys.join(QLatin1Char(',')));
            }
            const ledger::DrawnRows drawn = ledger::writeDocumentRowsDrawing(
                ctx, ledger::monthOf(v.date), ledger::yearOf(v.date), {}, {}, {}, last,
                ctx.company().mayCommitInStatement());
            if (drawn.drawn.size() != 1)
                throw std::logic_error("a note's serial is known once its statement ends");
            seqsn = drawn.drawn.first();
        }
        LoadedNote after = note;
        after.date = v.date;
        after.partyNo = v.partyNo;
        after.account = v.account;
        after.amount = v.amount;
        after.currency = v.currency;
        after.statement = v.statement;
        after.seqsn = seqsn;
        return confirmed(after, modifiedMessage(note));
    });
}

namespace {

core::Outcome<> cancelConfirmed(const core::Context& ctx, const LoadedNote& note)
{
    using R = core::Outcome<>;
    const bool credit = isCredit(note.kind);
    return core::saveInTransaction<R>(ctx.company(), [&] {
        const NoteRows rows = lockedRows<R>(ctx, note, true);
        // A settlement of the invoice ledger or of the vendor's ledger is
        // undone on its own screen: zeroing its line here would leave the
        // settled group unbalanced.
        for (const QString& s : {rows.movementSettlement, rows.vendorSettlement})
            if (!s.isEmpty())
                core::rollBackWith(refusal<R>(NoteRefusal::Settled,
                                              u("لا يمكن الغاء الاشعار لانه داخل في التسوية رقم ") + s +
                                                  u("، يجب الغاء التسوية اولاً"),
                                              QStringLiteral("L1"), core::Severity::Error));
        const bool customer = note.party == NoteParty::Customer;
        core::WriteTrace(ctx, credit ? u("الغاء اشعار دائن") : u("الغاء اشعار مدين"),
                         customer ? u("عملاء") : u("مزودين"), note.docno(), QStringLiteral("0"), QStringLiteral("0"));
        if (customer && !rows.customerSettlement.isEmpty()) {
            core::WriteTrace(ctx, u("الغاء تسوية"), credit ? u("بسبب الغاء اشعار دائن") : u("بسبب الغاء اشعار مدين"),
                             note.docno() + QStringLiteral(" => ") + note.amount.toString(), ctx.userSign,
                             QStringLiteral("0"));
            ledger::releaseCustomerRows(ctx, ledger::RowSelection::ofRows(rows.customer));
        }
        ledger::VoidMarks marks;
        marks.vendor = ledger::LedgerMarks{QStringLiteral("VOID"), std::nullopt};
        marks.zeroGrandTotal = true;
        const ledger::UnserialRows older{rows.olderCustomer, rows.olderVendor};
        // Under the held register row its lines and rows are found by reads
        // that lock nothing and zeroed by their keys.
        if (note.seqsn > 0)
            ledger::voidHeldDocument(ctx, {note.docno(), note.seqsn, noteCode(note.kind), note.date},
                                     ledger::EntryKey{}, marks);
        ledger::voidUnserialRows(ctx, older, marks);
        ledger::voidMovements(ctx, rows.movement, {QStringLiteral("VO"), {}, {}});
        core::faultPoint("crdbtlist");
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("UPDATE crdbtlist SET amount = 0, cancelled = 1 WHERE sn = :sn"));
        q.bind(QStringLiteral("sn"), note.registerSn);
        q.exec();
        return R::done({});
    });
}

} // namespace

core::Outcome<> cancelNote(const core::Context& ctx, const LoadedNote& note)
{
    using R = core::Outcome<>;
    if (note.cancelled)
        return refusal<R>(NoteRefusal::Cancelled, cancelledMessage(), QStringLiteral("L1"), core::Severity::Error);
    return R::ask(u("هل أنت متأكد من إجراء عملية الغاء الاشعار"), [&ctx, note](bool yes) {
        if (!yes)
            return refusal<R>(NoteRefusal::Declined, QString());
        return cancelConfirmed(ctx, note);
    });
}

} // namespace settlements
