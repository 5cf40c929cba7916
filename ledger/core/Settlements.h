// Settlements of party-ledger lines: a group of one party's lines whose
// debits and credits cancel out is stamped with one settlement number and
// marked settled, so that statements can list open items apart from settled
// ones, undo the settlement by its number and reprint it.
//
// The customer ledger (`agentmove`: flag `applyx`, number `compromise`,
// series `compromisn`), the vendor ledger (`vendorstatment`: flag
// `applied`, series `vendorcompromsn`) and the customer ledger by invoices
// (`invmovement`: flag `applyx`, series `invcompromisn`) are settled alike. A settlement is
// one transaction: the handed rows are read with a lock and refused when one
// is already settled or missing, or of another party than the settlement's
// (a row moved since it was handed), their difference is computed from the
// ledger rows themselves (never from figures a window was given), the number
// is drawn from the series inside the transaction, the rows are marked and
// the audit rows written. Two workstations settling overlapping lines thus
// take turns, and the second finds the lines settled and writes nothing.
//
// What a line counts is the caller's: the same line value its statement
// shows (statements/core), passed as SQL over the ledger row `a`, so that a
// settled group also shows balanced in the statement.
#pragma once

#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ledger {

enum class SettlementBook { Customer, Vendor, Invoice };

// What a line counts, as SQL over the ledger row `a`: the credit side and
// the debit side; the difference of a group is credit less debit.
struct SettlementValue {
    QString credit;
    QString debit;
};

struct SettlementLine {
    qint64 sn = 0;   // the ledger row's key
    QString docno;   // the document as the statement shows it (audit rows)
};

struct SettleRequest {
    SettlementBook book = SettlementBook::Customer;
    QList<SettlementLine> lines;
    SettlementValue value;
    QString partyNo;     // customer number / vendor code
    QString partyName;
    // Vendor lines: the account of the vendor whose statement handed them
    // (the key of his ledger rows), for a code that names no vendor.
    QString partyAccount;
    // The number the form showed; refused when the ledger already holds it.
    QString shownNumber;
    // A scratch table emptied with the save (the form's selection); empty: none.
    QString scratchTable;
    // The rows as the form was handed them (chosenRows), when it keeps
    // them: the save refuses one that changed since (unchangedRowsCheck).
    QList<ChosenRow> chosen;
};

struct SettlementTotals {
    money::Amount debit, credit;
    money::Amount difference() const { return credit - debit; }
};

struct Settled {
    QString number;      // six digits
    qint64 serial = 0;   // the operation serial of the audit rows (customer ledger); 0: none
    SettlementTotals totals;
    qint64 carriedLine = 0;  // the key of the line that carries the difference; 0: none
};

// ---- the lines a statement hands to a settlement form, through the
// workstation's scratch table ("tempcompromise" or "tempvendcompromise" and
// the workstation's suffix). The figures are for the form to show; the save
// counts the ledger rows themselves.
struct HandedLine {
    qint64 sn = 0;
    QString description;
    QString docno;            // as the statement shows it
    money::Amount debit, credit;
    QDate xdate;
    qint64 usn = 0, seqsn = 0;  // customer lines
    QString status;             // vendor lines
    qint64 vendorId = 0;        // vendor lines
};

// The workstation's scratch table of the book, made when missing.
QString settlementScratch(const core::Context& ctx, SettlementBook book);
// Empties the table and writes the lines, in their order.
void handLines(const core::Context& ctx, SettlementBook book, const QList<HandedLine>& lines);
// The lines in the table, in the order they were written.
QList<HandedLine> handedLines(const core::Context& ctx, SettlementBook book);

// Messages the save and the undo answer with.
inline const char* const kSettleNotZero = "لإجراء هذه العملية يجب ان يكون الفرق يساوي 0.000";
inline const char* const kSettleEmpty = "لم يتم اختيار أي تذكرة في هذه الفاتورة";
inline const char* const kSettleEmptyCarry = "لم يتم اختيار أي فاتورة للتسوية";
inline const char* const kSettleNumberUsed = "يوجد تسوية سابقة بنفس الرقم ";
inline const char* const kNoLevel = "لا يوجد لديك مستوى صلاحية لإجراء هذه العملية";
inline const char* const kNotSettled = "هذه التذكرة غير مسواة اصلاً";
inline const char* const kDifferenceQuestion = "يوجد فرق تسوية بقيمة ";

// The number a settlement form proposes: the series' next number, six
// digits; a plain read.
QString proposedSettlementNo(const core::Context& ctx, SettlementBook book);
// Whether some ledger row already carries `number`.
bool settlementNumberUsed(const core::Context& ctx, SettlementBook book, const QString& number);
// Discards the shown number: claims it in the series with the audit row
// "تخطي رقم تسوية"; answers the next proposed number.
core::Outcome<QString> skipSettlementNo(const core::Context& ctx, SettlementBook book, const QString& shownNumber,
                                        const QString& partyNo);

// The totals of the rows, as the save would count them (no lock).
SettlementTotals settlementTotals(const core::Context& ctx, SettlementBook book, const QList<qint64>& rows,
                                  const SettlementValue& value);

// Settles the lines under a new number (see the top of this file). Refused,
// with nothing written, for no lines, a row missing or already settled (the
// message names it), rows of two parties or of another party than the
// request's number (a vendor's: the account of the vendor his code names
// now, else `partyAccount`), a row changed since it was chosen (`chosen`), a
// difference other than exactly zero in the whole or in any one currency of
// the lines, or a shown or drawn number some row already carries.
core::Outcome<Settled> settle(const core::Context& ctx, const SettleRequest& request);

// ---- the ledger by invoices: a group that does not balance is settled all
// the same when its difference is carried forward as one open line.

// The carried line of a settlement by invoices: its texts name the number.
inline const char* const kCarriedPaxname = "فرق تسوية";
inline const char* const kCarriedRemarks = "تسوية رقم# ";
inline const char* const kCarriedDebit = "فرق مدين تسوية";
inline const char* const kCarriedCredit = "فرق دائن تسوية";
inline const char* const kCarryMixedCurrencies = "لا يمكن ترحيل فرق حركات بعملات مختلفة";

struct CarryRequest {
    SettleRequest settlement;  // the book must be SettlementBook::Invoice
    QDate date;                // the carried line's date
    QString account;           // the customer's account (GenAccno)
};

// Settles the lines of the ledger by invoices under a new number and, in
// the same transaction, writes their difference (counted from the ledger
// rows) as one open line of the customer in the lines' currency: dated
// `date`, the number in its document and in `compromise`, Debit the
// difference when the debits were larger, else Credit, optype 1, Status 1,
// with the audit row. Refused like settle(), except for the difference;
// refused with no message for a difference of zero (there is nothing to
// carry), and for lines of more than one currency. std::invalid_argument
// for another book.
core::Outcome<Settled> carryDifference(const core::Context& ctx, const CarryRequest& request);

// The carried difference of a customer settlement: credit plus debit of its
// code-9 line (0 without one).
money::Amount carriedDifference(const core::Context& ctx, const QString& number);

// Undoes settlement `number` of the book: for an operator of level 3 or
// more (level 1 for the ledger by invoices), when rows carry the number.
// The ledger by invoices asks nothing here (its statement asks first): its
// carried line of the number is deleted with the release, which is refused
// while a later settlement holds that line. The customer ledger first asks
// "يوجد فرق تسوية بقيمة " with the carried difference (at `places`): No
// changes nothing; Yes deletes the code-9 line, writes one "فك تسوية" row
// per line and releases every row of the number (flag false, number
// empty). Both ledgers write one "الغاء تسوية" row (details the party
// name). Answers the rows released.
core::Outcome<int> undoSettlement(const core::Context& ctx, SettlementBook book, const QString& number,
                                  const QString& partyName, int places);

// Deletes one ledger line by its key, for an operator above level 2 with
// the delete right, with one audit row (`operation`, `details`, `more1`,
// `more2`; the customer statement writes "حذف من كشف حساب", the customer's
// name and the document as shown; the vendor statement adds the line's
// amount). A line of a settlement is refused, naming the settlement, since
// the rest would stay marked without balancing: undo the settlement first.
core::Outcome<> deleteLedgerLine(const core::Context& ctx, SettlementBook book, qint64 sn, const QString& operation,
                                 const QString& details, const QString& more1,
                                 const QString& more2 = QStringLiteral("0"));

// A ledger line as a statement listed it: the party whose ledger showed it
// (the book's party column), its document as stored and its amount in its
// own currency (the row's `amount`; on the ledger by invoices the signed
// amount every writer keeps beside the debit and credit). A write on the line reads them again under its lock and
// refuses, with nothing written, a line that no longer stands so: another
// workstation moved it to another party, or rewrote it, since it was shown.
struct ShownLine {
    qint64 party = 0;
    QString docno;
    money::Amount amount;
};

// The refusal of a line that no longer matches `shown`, given what is
// stored now; empty when it matches. Names the party it now stands on when
// that changed.
QString shownLineRefusal(const ShownLine& shown, qint64 party, const QString& docno, const money::Amount& amount);

// deleteLedgerLine of a line as a statement showed it, in any of the three
// ledgers: refused, with nothing deleted, when the locked row
// no longer matches `shown` (shownLineRefusal).
core::Outcome<> deleteLedgerLine(const core::Context& ctx, SettlementBook book, qint64 sn, const ShownLine& shown,
                                 const QString& operation, const QString& details, const QString& more1,
                                 const QString& more2 = QStringLiteral("0"));

} // namespace ledger
