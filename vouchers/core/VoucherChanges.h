// What the modification and the void of saved receipts and payments share:
// their refusals, the settlement rules and the messages of a missing ledger
// row.
#pragma once

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QDate>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace vouchers::changes {

// What tells a receipt's rows from a payment's: its own table, the column
// of its number there, and the service code its journal and ledger rows
// carry.
struct VoucherTable {
    QString table;         // "receipt" or "paidout"
    QString numberColumn;  // "receiptno" or "returnno"
    int service = 0;       // kReceiptService or kPaymentService
    // The box's side of the journal: a receipt debits the box (and credits
    // its party, whose ledger rows then have no debit), a payment credits it.
    bool cashDebited = false;
};
inline const VoucherTable kReceiptTable{QStringLiteral("receipt"), QStringLiteral("receiptno"), kReceiptService, true};
inline const VoucherTable kPaidoutTable{QStringLiteral("paidout"), QStringLiteral("returnno"), kPaymentService, false};

// The column of a party's ledger row that a voucher's rows leave zero: a
// receipt's party is credited ("Debit"), a payment's debited ("Credit").
inline QString partyZeroSide(const VoucherTable& t) { return t.cashDebited ? QStringLiteral("Debit") : QStringLiteral("Credit"); }

// Values by column name.
using ColumnValues = QList<std::pair<QString, QVariant>>;

// The values of the columns both kinds' own rows share that a modification
// under its own number writes again, from the row a new voucher with the
// same values takes (its entry number `entry`); the rest (its key, time of
// entry, lock, status) stay.
ColumnValues rewrittenValues(const core::Context& ctx, const core::VoucherRow& row, const QVariant& entry);

// How a kind of voucher writes its rows, from its plan (`Plan`, what the
// boxes hold) and its numbers (`Saved`): the row builders its save uses, so
// that a modified voucher looks exactly like one saved with its new values.
template <class Plan, class Saved>
struct RowBuilders {
    void (*addPosting)(const core::Context&, ledger::Posting&, const Plan&, const Saved&);
    vdb::Insert (*ownRow)(const core::Context&, const Plan&, const Saved&, const QVariant& entry);
    void (*writeMovement)(const core::Context&, const Plan&, const Saved&);
    vdb::Insert (*movementInsert)(const core::Context&, const Plan&, const Saved&, bool serialDrawn);
    void (*rewriteMovement)(const core::Context&, qint64 sn, const Plan&, const Saved&, bool serialDrawn);
    // The values of its own row a modification under its own number writes
    // again, by column (rewrittenValues and the kind's own).
    ColumnValues (*rewritten)(const core::Context&, const Plan&, const Saved&);
    qint64 Saved::*number;  // the voucher's own number among its numbers
    // Its row by invoices as values.
    ledger::MovementRow (*movementRow)(const core::Context&, const Plan&, const Saved&);
};

// The numbers a voucher's rows are written under: its own `number`, its
// serial, its document number, its date and what its journal lines carry.
template <class Plan, class Saved>
Saved numbersOf(const RowBuilders<Plan, Saved>& rows, qint64 number, qint64 seqsn, const QString& docno,
                const QDate& date, const money::Amount& localValue)
{
    Saved saved;
    saved.*rows.number = number;
    saved.seqsn = seqsn;
    saved.docno = docno;
    saved.date = date;
    saved.localValue = localValue;
    return saved;
}

// The voucher's own row `sn` written again with `values`.
void rewriteVoucherRow(const core::Context& ctx, const VoucherTable& t, qint64 sn, const ColumnValues& values);

// The name of a payment method (`paymethods.Pname` of its PType); empty
// when there is none.
QString paymentMethodName(const core::Context& ctx, int ptype);

// The statement that puts right the own row `sn` with the entry number the
// last statement draws, and with the serial it draws (`withSerial`).
QString ownNumbersInLast(const VoucherTable& t, qint64 sn, bool withSerial);

// Opens `q` on the voucher's own row under its key (the latest, should the
// key name more than one), its `columns` selected.
void selectVoucherRow(vdb::Query& q, const VoucherTable& t, const QString& columns, qint64 number, int officeId,
                      const QString& currency, const QString& cashAccount);

// What is stored of a voucher's party's ledger row (the customer's or the
// vendor's): the rows found, the first of them and its settlement.
struct StoredLedgerRow {
    int ledgerRows = 0;
    std::optional<qint64> ledgerSn;
    QString compromise;
    QString ledgerCurrency;
    money::Amount ledgerCredit, ledgerAmount;
    // With no row under the voucher's party: the party whose ledger holds
    // its row (ledgerRowElsewhere); empty: none does.
    QString elsewhere;
};
// Opens `q`, which selects sn, compromise, xcurr, Credit and amount of the
// party's ledger rows, and reads them.
StoredLedgerRow readLedgerRow(vdb::Query& q);

// The marks and entry of a voucher's journal lines as stored.
struct StoredJournal {
    int journalLines = 0;
    std::optional<ledger::EntryKey> entry;
    QString tag;                        // a tag on any of its lines; empty: none
    int cashTag = 0, cashReconcil = 0;  // the marks of the box's line
};
// Opens `q`, which selects EntityNo, Mon, Yr, tag1x, reconcil, AccNo and the
// box's side (local, then foreign) of the voucher's journal lines, and
// reads them: the box's line is the one of `cashAccount` with an amount on
// that side.
StoredJournal readJournal(vdb::Query& q, const QString& cashAccount);
// The columns readJournal reads, for the voucher's kind.
QString journalColumns(const VoucherTable& t);

// Inside a modification or a void, after the voucher's own row is locked:
// the party's ledger rows `find` finds (a SELECT of their keys, sn, that
// locks nothing, its values bound) and every other row of the settlements
// they are in, locked by their keys in ascending order
// (ledger::settlementRows). A release of the settlement later in the same
// save then finds them all held, and two vouchers of one settlement changed
// at once never each hold one row while waiting for the other's; a locking
// read along the party's index held that index's entries against saves
// locking the same rows by their keys.
void lockPartyRows(const core::Context& ctx, PartyKind kind, vdb::Query& find);
// The same for the voucher's journal lines `find` finds (sn of `details`),
// without whatever other lines a scan of the document's index passes.
void lockJournalLines(const core::Context& ctx, vdb::Query& find);

// A customer's row of the ledger by invoices of the voucher's document
// `docno`: by the serial, whatever document the row carries (a cash sale's
// payment row carries the invoice's number; an invoice of the same document
// number carries its own serial); a row written before serials by the document, the customer
// `agencyId`, the vouchers' kind and the party's side. `lock` locks it by
// its key, found by a read that locks nothing (ledger::lockFoundKeys).
std::optional<qint64> readMovementRow(const core::Context& ctx, const VoucherTable& t, const QString& docno,
                                      qint64 seqsn, const QString& agencyId, bool lock);

// What is stored of a voucher's own row now.
struct StoredRow {
    bool found = false;
    qint64 sn = 0;
    bool casaClosed = false;
    bool voided = false;  // status "VO"
    // Its party as its own row names it now: the party's number (`toacc`)
    // and account (`glaccno`), trimmed.
    QString partyNumber, partyAccount;
    // Its row names another party than the one the form was loaded with
    // (partyMovedSince): the rest of what is stored was not read.
    bool partyMoved = false;
    // What its own row holds now, as one value (rowStampSql).
    QString stamp;
    // Another value of its own row than the form was loaded with
    // (changedSince): the rest of what is stored was not read.
    bool changed = false;
};
// The expression, over the voucher's own row of `t`, that gives one value
// for every column a form shows or a modification writes back (its date,
// texts, amounts, rates, party, way of payment, entry, status, and a
// receipt's held cheque mark): selected with the row when a form loads it
// and again under the lock of its change or void, equal while no other
// workstation changed any of them.
QString rowStampSql(const VoucherTable& t);
// The voucher's own row `sn` under its key (branch, box currency, box and
// number); read with `lock` inside a modification or a void, so that it
// stays locked until that ends.
StoredRow readVoucherRow(const core::Context& ctx, const VoucherTable& t, qint64 sn, qint64 number, int officeId,
                         const QString& currency, const QString& cashAccount, bool lock);

// Whether the voucher's own row as stored (`s`) names another party than
// the one its form was loaded with (the row's `toacc` and `glaccno` then:
// `number`, `account`): another workstation changed its party since. Its
// rows stand on the party it names now; a change from that form would look
// for them under the former one, find none, and write them there again.
bool partyMovedSince(const StoredRow& s, const QString& number, const QString& account);
// Whether the voucher's own row as stored (`s`) holds other values than
// the ones its form was loaded with (`stamp`, of rowStampSql): another
// workstation changed it since (its amount, box date, text, cheque mark…).
// A change from that form would write its own values back over that
// change; a void would void what the clerk never saw.
bool changedSince(const StoredRow& s, const QString& stamp);
// The refusal of a change or a void (`voiding`) from a form loaded before
// another workstation changed the voucher.
QString changedRefusal(bool voiding);
// The refusal of a change from a form loaded before another workstation
// changed the voucher's party, naming the party it has now (`voiding`: a
// void's words).
QString partyMovedRefusal(const StoredRow& s, bool voiding);

// The party whose ledger holds the voucher's live row (of its kind's code
// and its party's side, by its document `docno` in the branch `officeId`
// and its serial `seqsn`, or for a voucher saved before serials its
// account currency) when the party the voucher names (`party`: a customer's
// number, a vendor's account) holds none: a row moved apart from its
// voucher. Empty when no other party's ledger holds one. Such a row is
// never written again for the voucher's own party beside it.
QString ledgerRowElsewhere(const core::Context& ctx, const VoucherTable& t, PartyKind kind, const QString& docno,
                           qint64 seqsn, int officeId, const QString& accountCurrency, qint64 party);
// The words for it: the voucher's row stands in the ledger of `elsewhere`,
// not of its own party `party`.
QString ledgerRowElsewhereMessage(PartyKind kind, const QString& elsewhere, const QString& party);

// The statement that wrote a voucher's rows refused: the change ends there
// with its message, its transaction rolled back whole.
template <class Result, class Why>
void rollBackIfRefused(const core::Outcome<ledger::Written>& written, Why why)
{
    if (written.refused())
        core::rollBackWith(Result::refuse(why, written.message, {}, core::Severity::Error));
}

// The entry a voucher's rows were written under: `entry`, or when the
// statement that wrote them answered none (saved, its answer lost, and no
// note on the token) the entry its rows of serial `seqsn` carry.
ledger::EntryKey entryOrKept(const core::Context& ctx, const VoucherTable& t, const ledger::EntryKey& entry,
                             qint64 seqsn, const QString& mon, const QString& yr);

// The own row of a voucher written anew under a drawn number, `row`, sent
// with the last statement under the box's number and the serial it draws,
// and a customer's row by invoices (`movement`) under the drawn document
// number and its text (kMovedText), settled under `settledByInvoices` when
// it takes the place of a settled row (carriedByInvoices).
void renumberedRows(ledger::DrawingStatement& last, const VoucherTable& t, vdb::Insert row, PartyKind kind,
                    const std::function<vdb::Insert()>& movement,
                    std::optional<qint64> settledByInvoices = std::nullopt);

// A voucher written anew under a new number (moved to another box, box
// currency or branch): its customer's row by invoices `former`, voided under
// the old number, leaves the settlement by invoices it is in, whose number
// is answered for the row written anew (now a customer's, from `plan` and
// `saved`) to take in the last statement (renumberedRows). The settlement
// goes with the voucher as its settlement in the customer ledger does, and
// nets as it did. Refused (ledger::leaveSettlementForRowAnew) when the row
// written anew would post another customer, amount or currency; none when
// the former row is in no settlement or the voucher is no customer's now
// (then the void of its former row refuses a settled one).
template <class Plan, class Saved>
std::optional<qint64> carriedByInvoices(const core::Context& ctx, const RowBuilders<Plan, Saved>& rows,
                                        std::optional<qint64> former, PartyKind now, const Plan& plan,
                                        const Saved& saved)
{
    if (!former || now != PartyKind::Customer)
        return std::nullopt;
    const ledger::MovementRow m = rows.movementRow(ctx, plan, saved);
    return ledger::leaveSettlementForRowAnew(ctx, *former,
                                             {m.agencyId, m.debit.rounded(ctx.places), m.credit.rounded(ctx.places),
                                              m.amount.rounded(money::kMaxPlaces), m.xcurr});
}

// A refusal of a change of a saved voucher (an error unless told
// otherwise), carried into the change's own Outcome by refusedAs.
template <class Why>
core::Outcome<> refusal(Why why, const QString& message, const QString& focus = {},
                        core::Severity severity = core::Severity::Error)
{
    return core::Outcome<>::refuse(why, message, focus, severity);
}
// The same found inside the change's transaction: the change ends there,
// its transaction rolled back whole (core::saveInTransaction<Result>).
template <class Result, class Why>
[[noreturn]] void rollBack(Why why, const QString& message, const QString& focus = {},
                           core::Severity severity = core::Severity::Error)
{
    core::rollBackWith(Result::refuse(why, message, focus, severity));
}

// A settlement number that names a settlement ("0" and empty name none).
bool settledBy(const QString& compromise);

// One statement with its values bound.
void exec(const core::Context& ctx, const QString& sql, const QList<std::pair<QString, QVariant>>& values);

// Every customer-ledger row of the customer with that settlement number
// becomes unsettled, in whichever branch it stands.
void releaseCustomerSettlement(const core::Context& ctx, const QString& agentId, const QString& compromise);
// Every vendor-ledger row with that settlement number becomes unsettled.
void releaseVendorSettlement(const core::Context& ctx, const QString& compromise);

// The party kind a saved voucher's own ledger rows show: a customer's row
// or a vendor's row of its document (`serviceCode` 4 a receipt, 5 a
// payment) in its branch `officeId`, by its serial, or for a voucher saved
// before serials by its account currency. None when it has neither (another
// account's voucher, or one that lost its row). What the voucher posted
// decides, not the head its account number begins with, which a company
// may leave unset or outgrow. `lock` reads the rows for update.
std::optional<PartyKind> kindOfLedgerRows(const core::Context& ctx, int serviceCode, const QString& docno,
                                          qint64 seqsn, int officeId, const QString& accountCurrency,
                                          bool lock = false);
// The number and name a loaded voucher shows for its party of `kind`: the
// customer or the vendor that owns its account, or another account by its
// own number and name; none when no such party has the account.
std::optional<lookups::Party> partyOfAccount(const core::Context& ctx, PartyKind kind, const QString& account);

// The kind of a voucher that has no ledger row: a customer's when a
// customer owns the account, a vendor's when a vendor does, otherwise
// another account.
PartyKind kindOfAccountOwner(const core::Context& ctx, const QString& account);
// The refusal's message for a voucher whose ledger rows, read under lock,
// show another kind than the one it was loaded with (rows written or moved
// on another workstation since); none while they agree or it has none.
std::optional<QString> kindChangedSinceLoad(const core::Context& ctx, int serviceCode, const QString& docno,
                                            qint64 seqsn, int officeId, const QString& accountCurrency,
                                            PartyKind loaded);

// Inside a change's transaction, on the voucher's rows read again under
// lock: the refusal its kind's rules found there (`refused`), or, when its
// ledger rows show another party kind than the one it was loaded with
// (`loaded`), a refusal `why` that says so; either ends the change.
template <class Result, class Why, class Key>
void refuseChangedSinceLoad(const core::Context& ctx, const VoucherTable& t, const std::optional<core::Outcome<>>& refused,
                            const Key& key, qint64 seqsn, const QString& accountCurrency, PartyKind loaded, Why why)
{
    if (refused)
        core::rollBackWith(Result::refusedAs(*refused));
    if (const std::optional<QString> moved =
            kindChangedSinceLoad(ctx, t.service, key.docno(), seqsn, key.officeId, accountCurrency, loaded))
        core::rollBackWith(Result::refuse(why, *moved, {}, core::Severity::Error));
}

// The rows of a voucher as it was, found when it is voided or modified.
struct FormerRows {
    ledger::DocumentKey key;                // its document, serial (null: none), code and date
    std::optional<ledger::EntryKey> entry;  // its journal entry; none: it has no lines
    bool customer = false;                  // its ledger row is the customer's, otherwise the vendor's
    std::optional<qint64> ledgerSn;         // its ledger row
    std::optional<qint64> movementSn;       // a customer's row of the ledger by invoices
};

// The former rows of a voucher modified under its own number that keep
// their key and are rewritten in place (their serial and settlement marks
// stay): its party's ledger row while the party kind stays and the voucher
// has the serial its rows are found by, and its row by invoices while the
// party is still a customer. Each row kept leaves `former`, so that
// removeFormerRows takes only the rows the voucher writes anew.
struct KeptRows {
    std::optional<qint64> ledger;    // the party's ledger row
    std::optional<qint64> movement;  // the row by invoices
};
KeptRows keepInPlace(FormerRows& former, bool sameNumber, bool serial, PartyKind was, PartyKind now);

// Whether a modified voucher stays in its box, box currency and branch:
// then it keeps its number.
template <class Key>
bool sameVoucherKey(const Key& key, const QString& cashAccount, const QString& boxCurrency, int branch)
{
    const auto same = [](const QString& a, const QString& b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    return same(cashAccount, key.cashAccount) && same(boxCurrency, key.currency) && branch == key.officeId;
}

// Where a modified voucher is written: under its own number while it keeps
// its box, box currency and branch (`sameKey`); then in place, its journal
// lines keeping their rows and marks, when it has a serial and lines
// (`inPlace`; one without is written anew). Its former rows (`former`, of
// its voucher as stored) less those kept in place (keepInPlace).
struct Placement {
    bool sameKey = false;
    bool inPlace = false;
    FormerRows former;
    KeptRows kept;
};
template <class Key>
Placement placementOf(const Key& key, qint64 seqsn, FormerRows former, const QString& cashAccount,
                      const QString& boxCurrency, int branch, PartyKind was, PartyKind now)
{
    Placement placed;
    placed.sameKey = sameVoucherKey(key, cashAccount, boxCurrency, branch);
    placed.inPlace = placed.sameKey && seqsn > 0 && former.entry.has_value();
    placed.former = std::move(former);
    placed.kept = keepInPlace(placed.former, placed.sameKey, seqsn > 0, was, now);
    return placed;
}

// The audit row of a settlement a modification releases, `releasedBy` its
// reason, under the voucher's document `docno`.
inline const QString kReleasedText = QStringLiteral("الغاء تسوية");
void traceRelease(const core::Context& ctx, const QString& compromise, const QString& releasedBy,
                  const QString& docno);

// The party's ledger row that `posting` holds, taken out of it and written
// over the voucher's former row `sn` in place (rewriteCustomerRows or
// rewriteVendorRows): its key, serial, writer and settlement marks stay.
// `partyChanged`: the row moves to the posting's party.
void rewritePartyRow(const core::Context& ctx, ledger::Posting& posting, qint64 sn, bool partyChanged);

// Whether a voucher modified still names the party it was loaded with.
template <class Was, class Now>
bool sameParty(const Was& was, const Now& now)
{
    const auto same = [](const QString& a, const QString& b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    return was.kind == now.kind && same(was.partyCode, now.partyCode) && same(was.partyAccount, now.partyAccount);
}

// The marks of a voucher's rows a modification leaves behind voided: the
// journal lines' description and note, the customer's row's passenger
// name, the vendor's row's description, all `mark`, and status "VO"; the
// customer's row's grand total zeroed with its amounts.
ledger::VoidMarks leftBehind(const QString& mark);

// A voucher voided, or left behind under its old number by a modification
// that writes it under a new one: every row of it zeroed in place with
// `marks`, found by its key (its ledger row by its own key when it is
// older than operation serials); its row by invoices zeroed with status
// "VO", and `movementRemark` as description when not empty. Its
// settlement is the caller's to release first; a settlement by invoices is
// undone on its own screen (ledger::voidMovements refuses its row), or
// carried first to the row a move writes anew (carriedByInvoices).
void voidFormerRows(const core::Context& ctx, const FormerRows& former, const ledger::VoidMarks& marks,
                    const QString& movementRemark);

// A voucher written again under its own number: the ledger row and row by
// invoices `former` still names (those keepInPlace did not keep) are
// removed (the modification writes them anew; a row a settlement by
// invoices holds is refused, ledger::removeMovements), and its journal
// lines zeroed with `marks` unless the posting rewrites them in place
// (`inPlace`).
void removeFormerRows(const core::Context& ctx, const FormerRows& former, bool inPlace,
                      const ledger::VoidMarks& marks);

// The operator number as the cash-box rights keep it ("0001").
QString operatorNo(const core::Context& ctx);

// The audit rows of a modification's changed boxes: one row per value that
// differs between `was` (as loaded) and `now` (the 24 audited values of a
// voucher, in the order of the rows; the rate and the two amounts, items 11
// to 13, compare as numbers), each with `docno` as its details, the loaded
// value and the new one, and the operation serial "0". Returns the rows
// written.
int writeFieldAudit(const core::Context& ctx, const QString& docno, const QStringList& was, const QStringList& now);
// The same rows as one insert not yet sent (empty when no value differs),
// `docno` a text or a vdb::Variable of the statement it is sent in.
vdb::Insert fieldAuditRows(const core::Context& ctx, const QVariant& docno, const QStringList& was,
                           const QStringList& now);

// A void done: its completion `message` shown in a confirmation box.
core::Outcome<> voidDone(const QString& message);

// A voided voucher voided again, or modified.
QString voidedAlready();
QString voidedUnchangeable();

// The line feed and carriage return of two-line messages.
inline const QString kLines = QStringLiteral("\n\r");

QString customerMissing();  // #16077
QString vendorMissing();    // #16079

// A loaded voucher whose party's ledger row is missing (its `ledgerMissing`
// says so): asks whether to write the row again from what the voucher
// holds. No answers the voucher as loaded; Yes answers what `writeAgain`
// does (the row written, the voucher loaded again with it).
QString writeAgainQuestion();
template <class Loaded>
core::Outcome<Loaded> askToWriteAgain(const Loaded& loaded, std::function<core::Outcome<Loaded>()> writeAgain)
{
    return core::Outcome<Loaded>::ask(loaded.ledgerMissing + kLines + writeAgainQuestion(),
                                      [loaded, writeAgain = std::move(writeAgain)](bool yes) {
                                          return yes ? writeAgain() : core::Outcome<Loaded>::done(loaded);
                                      });
}

// The party's ledger rows that `posting` holds (its journal lines are left
// alone), written again for a voucher that lost them: in the voucher's own
// branch `officeId`, with the audit row `operation` (details the document
// number, then `more1`, `more2` and the voucher's serial). Inside the
// caller's transaction, which has read the voucher again under lock. The
// rows are checked as the voucher posted them, beside its journal lines
// (each row's local value at the voucher's rate to the local currency); a
// refusal writes nothing and is answered, never thrown.
core::Outcome<> writePartyRowsAgain(const core::Context& ctx, ledger::Posting& posting, int officeId,
                                    const QString& operation, const QString& more1, const QString& more2);

// A voucher's journal lines written anew: the box's line (the box account
// `cashAccount` on the box's side, a receipt's debit or a payment's credit)
// carries the marks its former line had, its tag and reconciliation.
void carryCashMarks(ledger::Posting& posting, const QString& cashAccount, bool debit, int tag, int reconcil);

// The settlement `compromise` a modified voucher keeps while its party row
// `formerRow` (of the ledger of the party kind `was`) is written anew,
// under a new number or under its own when the row is not rewritten in
// place: the former row may go only once no settlement holds it, so the
// settlement is released whole and its other rows are marked again at once
// under the same number; the row written anew takes it too (keepSettlement
// or keepSettlementInLast). The settlement nets at the commit as it did:
// the row written anew posts what the former one did.
void liftKeptSettlement(const core::Context& ctx, PartyKind was, qint64 formerRow, const QString& compromise);

// The settlement `compromise` a voucher's party row keeps when the row is
// written anew by the last statement `last`: the statement marks the rows it
// writes (the customer's or the vendor's) settled under it.
void keepSettlementInLast(const core::Context& ctx, ledger::DrawingStatement& last, const QString& compromise,
                          PartyKind was);
// The settlement `compromise` a modified voucher's party row keeps: marked
// now on the rows written in place under the document's key `own` (the
// customer's narrowed to `party`), or by the last statement on rows it
// writes anew.
void keepSettlement(const core::Context& ctx, ledger::DrawingStatement& last, bool inPlace,
                    const ledger::DocumentKey& own, PartyKind was, qint64 party, const QString& compromise);

// The message of a party's ledger row that is missing (customerMissing or
// vendorMissing by `kind`).
QString partyRowMissing(PartyKind kind);

// The voucher's own row `sn` left behind voided: no amount, status "VO".
void voidVoucherRow(const core::Context& ctx, const VoucherTable& t, qint64 sn);

// The loaded voucher's rows as stored (`stored` a voucher's read rows: its
// entry, its ledger row and its row by invoices).
template <class Stored>
FormerRows formerRowsOf(const VoucherTable& t, const QString& docno, qint64 seqsn, const QDate& date, PartyKind kind,
                        const Stored& stored)
{
    return {{docno, seqsn > 0 ? QVariant(seqsn) : QVariant(), t.service, date},
            stored.entry,
            kind == PartyKind::Customer,
            stored.ledgerSn,
            stored.movementSn};
}

// The row by invoices of a voucher modified under its own number, by the
// kind's row builders: the kept row rewritten in place (its serial put
// right by the last statement when that draws one), or for a customer's
// voucher without one a row written now in place, or by the last
// statement when the voucher is written anew.
struct MovementWriters {
    std::function<void(qint64 sn)> rewrite;  // the kept row rewritten
    std::function<void()> write;             // a row written now
    std::function<vdb::Insert()> insert;     // a row sent with the last statement
};
void writeOwnMovement(ledger::DrawingStatement& last, std::optional<qint64> kept, PartyKind now, bool inPlace,
                      bool drawSerial, const MovementWriters& writers);

// Every row of the settlement `compromise` the party of kind `was` took
// part in released, whichever branch or document wrote it.
void releaseSettlement(const core::Context& ctx, PartyKind was, const QString& agentId, const QString& compromise);

// The serial of a voucher written anew by the last statement: drawn by it
// for a voucher saved before serials (`seqsn` 0), otherwise its own; the
// journal and the party ledgers' rows take it from the statement.
void serialInLast(ledger::DrawingStatement& last, qint64 seqsn);

// The row by invoices `movementSn` kept in place takes the serial the last
// statement draws.
void movementSerialInLast(ledger::DrawingStatement& last, qint64 movementSn);

// A voucher written anew under a new number: the statement's text of its
// row by invoices (`movedPrefix` and the number, named kMovedText) and its
// document number cut for the audit row (kTracedDocno).
inline const QString kMovedText = QStringLiteral("vMove");
inline const QString kTracedDocno = QStringLiteral("vDoc25");
void renumberedTexts(const core::Context& ctx, ledger::DrawingStatement& last, const QString& movedPrefix);

// The audit rows of a voucher written anew under a new number, sent with
// the last statement: `traces`, after the release of its settlement
// `compromise` (`releasedBy` its reason) when `released`, then the rows of
// its changed boxes. Returns how many rows of changed boxes there are.
int renumberedAudit(const core::Context& ctx, ledger::DrawingStatement& last, vdb::Insert traces, bool released,
                    const QString& compromise, const QString& releasedBy, const QVariant& docno,
                    const QStringList& was, const QStringList& now);

// The settlement a modified voucher's party row keeps (keepSettlement).
struct KeptSettlement {
    PartyKind was = PartyKind::Other;  // the party kind whose rows were settled
    qint64 party = 0;                  // the customer, as a number
    QString compromise;
};

// A voucher modified under its own number, once its journal lines are
// written: its own row `sn` written again, its row by invoices (the row
// kept in place, `keptMovement`, or a customer's new one; writeOwnMovement)
// unless its rows by invoices are others it keeps as they are
// (`ownMovement` false: a paid refund's voucher, whose rows there are its
// returns invoice and the payment of it), and the settlement it keeps
// (`keep`) put on its rows written anew or in place.
template <class Plan, class Saved>
void writeOwnRows(const core::Context& ctx, ledger::DrawingStatement& last, const VoucherTable& t,
                  const RowBuilders<Plan, Saved>& rows, const Plan& plan, const Saved& saved, qint64 sn,
                  std::optional<qint64> keptMovement, PartyKind now, bool inPlace,
                  const std::optional<KeptSettlement>& keep, bool ownMovement = true)
{
    const bool drawSerial = saved.seqsn <= 0;
    rewriteVoucherRow(ctx, t, sn, rows.rewritten(ctx, plan, saved));
    if (ownMovement)
        writeOwnMovement(last, keptMovement, now, inPlace, drawSerial,
                         {[&](qint64 kept) { rows.rewriteMovement(ctx, kept, plan, saved, drawSerial); },
                          [&] { rows.writeMovement(ctx, plan, saved); },
                          [&] { return rows.movementInsert(ctx, plan, saved, true); }});
    // A row written anew takes the settlement it keeps.
    if (keep)
        keepSettlement(ctx, last, inPlace, {saved.docno, saved.seqsn, t.service, saved.date}, keep->was, keep->party,
                       keep->compromise);
}

// A voucher written anew under a new number: its journal lines and party
// rows added to `posting` (whose key the last statement draws), the box's
// line with the marks its former line had (`cashTag`, `cashReconcil`), and
// its own row and a customer's row by invoices sent with the last
// statement under the numbers it draws (renumberedRows).
template <class Plan, class Saved>
void addRenumberedRows(const core::Context& ctx, ledger::Posting& posting, ledger::DrawingStatement& last,
                       const VoucherTable& t, const RowBuilders<Plan, Saved>& rows, const Plan& plan,
                       const Saved& saved, PartyKind now, const QString& cashAccount, int cashTag, int cashReconcil,
                       std::optional<qint64> settledByInvoices = std::nullopt)
{
    rows.addPosting(ctx, posting, plan, saved);
    carryCashMarks(posting, cashAccount, t.cashDebited, cashTag, cashReconcil);
    renumberedRows(last, t, rows.ownRow(ctx, plan, saved, drawnValue(ledger::kDrawnEntry)), now,
                   [&] { return rows.movementInsert(ctx, plan, saved, true); }, settledByInvoices);
}

// What a voucher written anew under a new number was written under, from
// the answer of the last statement (`written`; drawVoucherNumbers or
// drawBoxNumber put its numbers at `at`): its number and document number
// in the box `box`, and its entry (entryOrKept, by the serial it drew or
// kept, `seqsn`).
struct Renumbered {
    qint64 number = 0;
    QString docno;
    ledger::EntryKey entry;
    QList<qint64> drawn;  // every number the statement drew
    // What a modification answers of it: `numberField` its number.
    template <class Modified>
    void into(Modified& modified, qint64 Modified::*numberField) const
    {
        modified.*numberField = number;
        modified.docno = docno;
        modified.entry = entry;
        modified.renumbered = true;
    }
};
Renumbered renumberedAs(const core::Context& ctx, const VoucherTable& t, const ledger::Written& written, int at,
                        const QString& box, qint64 seqsn, const QString& mon, const QString& yr);
// The last statement of a voucher written anew under a new number sent
// with its journal lines (`posting`), committing the modification when the
// connection may; what it refuses ends the change (reason `why`).
template <class Result, class Why>
Renumbered writeRenumberedEntry(const core::Context& ctx, ledger::Posting& posting, ledger::DrawingStatement& last,
                                const VoucherTable& t, int at, const QString& box, qint64 seqsn, const QString& mon,
                                const QString& yr, Why why)
{
    const core::Outcome<ledger::Written> written =
        posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
    rollBackIfRefused<Result>(written, why);
    return renumberedAs(ctx, t, written.numbers, at, box, seqsn, mon, yr);
}

// The party's ledger rows of a loaded voucher that lost them, written again
// from what the voucher holds, in one transaction: when `stillMissing`
// (which reads the voucher again under lock: another workstation may have
// written them, given the voucher another party or changed it since the
// rows to write were read from it) says so, the rows `add`
// puts into a posting under the voucher's key `key` (writePartyRowsAgain,
// with its audit row). A row that stands under another party than the
// voucher's is not missing: it is never written again beside it.
template <class Stored>
bool partyRowsMissing(const Stored& stored)
{
    return stored.found && !stored.voided && !stored.partyMoved && !stored.changed && !stored.ledgerSn &&
           stored.elsewhere.isEmpty();
}
// Answers writePartyRowsAgain's refusal with nothing written.
core::Outcome<> writeMissingPartyRows(const core::Context& ctx, const std::function<bool()>& stillMissing,
                                      const ledger::DocumentKey& key, const std::function<void(ledger::Posting&)>& add,
                                      int officeId, const QString& operation, const QString& more1,
                                      const QString& more2);

// The 24 audited values of a voucher (writeFieldAudit) from what its form
// shows: `v` its voucher's boxes, `b` the boxes of its modify form, with
// its `number`, the person paid or paying, and a receipt's cheque account
// and due date (a payment has neither).
template <class Voucher, class Boxes>
QStringList auditedValuesOf(const Voucher& v, const Boxes& b, const QString& number, const QString& person,
                            const QString& chequeAccount, const QString& dueDate)
{
    return {kindWord(v.kind),    QString::number(b.branch), v.cashAccount, v.boxCurrency,   number,
            b.documentNo,        v.date.toString(QStringLiteral("dd/MM/yyyy")),  v.partyCode,
            v.accountCurrency,   person,                    b.rateText,    v.amountText,    b.equivalentText,
            v.paymentName,       v.bank,                    v.chequeNo,    chequeAccount,   dueDate,
            v.statement,         b.entryNo,                 b.userSign,    b.compromise,
            b.tagged ? QStringLiteral("1") : QStringLiteral("0"), b.tag};
}

} // namespace vouchers::changes
