// Numbers of the company's documents: TR numbers, invoice and voucher
// numbers, journal entry numbers and the other serials.
//
// Two kinds of routine live here.
//
// The readers (nextNumber, and the Next... wrappers of shell/Numbers.h)
// propose the number a form shows while the operator prepares a document:
// the largest number in use plus 1 (1 when none is used). They are plain
// reads without any lock, so two workstations may be shown the same number.
// claimNumber records a number in its number table; the table's primary
// key refuses a number that is already there (vdb::kDuplicateKey) instead
// of giving it to a second document.
//
// The number a saved document keeps is drawn inside the transaction that
// writes the document's rows, by the statement that writes them and commits
// (drawStatement, sent in ledger::DrawingStatement): the sequence's counter
// row is then held for that statement only, and no other workstation's
// save of the same sequence waits on this one's checks and writes. The
// form shows the number the save answers: it may differ from what nextNumber
// proposed. drawNumber draws it in a round trip of its own instead, and
// holds the counter row until the commit.
//
// Both call the company's stored routine of the sequence, which steps and
// locks the sequence's counter row until the transaction ends, so saves of
// the same sequence and scope on different workstations take their numbers
// one after the other; the number is max(counter, largest number in use) +
// 1. For a sequence with a number table the number is inserted there as
// well, and a number that some other writer already put there is stepped
// over. Commit keeps the number; a rollback gives it back with the lock
// released at once, so the next save from any workstation draws it without
// waiting. A deadlock or lock-wait refusal is retried by runInTransaction.
//
// Journal entries, invoice sub-numbers and voucher numbers have no number
// table (an entry is many lines of `details`), so only the counter keeps them
// apart: every save that writes such a number must draw it here.
//
// Every document's save draws a journal entry number, and most draw a TR
// or a numbered document's number, so the saves of a sequence would all
// queue on its counter row; on a cluster node the row would be held through
// each commit's round among the nodes. For every sequence but a cash box's
// voucher numbers (spDrawEntry, spDrawTR, spDrawListed, spDrawPettyNo,
// spDrawSubInvoiceNo: spDrawPooled) the counter is stepped 64 numbers at a
// time instead and the
// numbers past the one drawn wait in `numberpool`; a save takes the
// smallest one that no other save holds, without waiting, and gives it back
// if it rolls back. Only a save that steps the counter holds its row to the
// commit. A cash box's voucher numbers still come from its counter row
// alone (an opening voucher's number stands outside the box's numbering).
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QString>
#include <QVariantList>

namespace core {

// The number formatted with the mask "000000"; longer numbers are written in full.
QString sixDigits(qint64 number);

enum class NumberSequence {
    TR,               // trsn: issue records of sold services
    ExtTR,            // extrsn: issue records of ticket requests
    Refund,           // rfsn: refund requests
    Invoice,          // invno
    Proforma,         // proformainvno
    Purchase,         // purchno: paid refund invoices
    Compromise,       // compromisn: settlements of customer statements
    InvCompromise,    // invcompromisn: settlements of invoice accounts
    VendorCompromise, // vendorcompromsn
    MultiPetty,       // multipettysn
    CreditNote,       // creditnotesn
    DebitNote,        // debitnotesn
    JournalEntry,     // details.EntityNo, per month and year
    SubInvoice,       // invoices.subinvno, per customer
    Receipt,          // receipt.receiptno, per branch, currency and cash account
    Paidout,          // paidout.returnno, per branch, currency and cash account; opening
                      // balances (srvcode 22) stand outside, as for receipts
    Petty,            // petty.pettyid: custodies handed out by payment vouchers
    Claim,            // requestsn: claims of services sent to customers
    InvoiceClaim,     // invrequestsn: claims of invoices (also numbers skipped by hand)
};

// The part of a sequence that counts on its own. Sequences numbered
// company-wide take the default scope.
class NumberScope {
public:
    NumberScope() = default;
    // Month "01".."12" and four-digit year, as the journal lines store them.
    static NumberScope month(const QString& mon, const QString& yr);
    static NumberScope customer(int custid);
    static NumberScope cashAccount(int officeid, const QString& xcurr, const QString& fracc);

    enum class Kind { Whole, Month, Customer, CashAccount };
    Kind kind() const { return kind_; }
    // The values that select the scope's documents, in the order the
    // sequence's own query names them.
    const QVariantList& values() const { return values_; }
    // The scope as one text, the counter row's key.
    const QString& key() const { return key_; }

private:
    Kind kind_ = Kind::Whole;
    QVariantList values_;
    QString key_;
};

// Draws the next number of `seq` within `scope` for the document being saved
// in the open transaction of `conn` (see the top of this file). Throws
// std::logic_error outside a transaction and std::invalid_argument for a
// scope that does not fit the sequence.
qint64 drawNumber(vdb::Connection& conn, NumberSequence seq, const NumberScope& scope = {});
inline qint64 drawNumber(const Context& ctx, NumberSequence seq, const NumberScope& scope = {})
{
    return drawNumber(ctx.company(), seq, scope);
}

// The statement that draws the next number of `seq` within `scope` into
// `variable`, a BIGINT of the compound statement it is sent in (a save
// that draws its numbers in the statement that writes its rows:
// ledger::DrawingStatement), by the same stored routine drawNumber calls.
// Throws std::invalid_argument for a scope that does not fit or a variable
// that is no plain name.
QString drawStatement(const Context& ctx, NumberSequence seq, const NumberScope& scope, const QString& variable);
// The same for the program-wide operation serial.
QString serialStatement(const QString& variable);
// The statements that draw a block of `count` numbers at once, for a save
// that writes many documents of a kind in one transaction (the services of
// an import): the program-wide operation serial, and the invoice numbers
// of type `invType` in `year`. The first number of the block goes into
// `variable` (a BIGINT, or an INT for the invoice numbers); the block, that
// number and the count - 1 after it, is the caller's alone, as if drawn one
// by one, and the counter row is held until the transaction ends. Throws
// std::invalid_argument for a count below 1 or a variable that is no plain
// name.
QString serialBlockStatement(const QString& variable, int count);
QString invoiceBlockStatement(vdb::Connection& conn, const QString& invType, int year, int count,
                              const QString& variable);
// The program-wide operation serial drawn in a round trip of its own,
// inside the saving transaction: its row is then held to the commit, so a
// save draws it here only when the statement that commits cannot (it
// writes rows that need the serial before that statement). Throws
// std::logic_error outside a transaction.
qint64 drawSerial(const Context& ctx);

// The number a form proposes before the save: the largest number in use
// within the scope plus 1 (1 when none is used). A plain read, no lock.
qint64 nextNumber(const Context& ctx, NumberSequence seq, const NumberScope& scope = {});

// Records `number` in the sequence's number table; a number already there
// raises vdb::DbError (vdb::kDuplicateKey). std::invalid_argument for a sequence without a
// number table (journal entries, sub-invoices, vouchers).
void claimNumber(const Context& ctx, NumberSequence seq, qint64 number);
// The same as a statement not yet sent, for a save that sends it with its
// other rows in the statement that commits.
QString claimStatement(const Context& ctx, NumberSequence seq, qint64 number);

} // namespace core
