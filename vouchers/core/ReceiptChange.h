// A saved receipt voucher opened again: loaded by its key, modified under
// its own number or a new one, or voided. Window-free: the receipt modify
// form (vouchers/GLModifyRecepit.h) loads a voucher here, shows what comes
// back, gathers its boxes into ReceiptBoxes and hands them with the loaded
// voucher to modifyReceipt or voidReceipt; it shows the Outcome (a refusal
// with the box to focus, a question to answer, or done).
//
// A voucher's rows are found by its key, never by its document number
// alone (a box keeps one numbering per currency, so two vouchers of a box
// may share "box-000016"): the journal lines, the customer-ledger, the
// vendor-ledger and the ledger-by-invoices rows by the voucher's operation
// serial and its document number; rows written before vouchers carried a
// serial by the document, the party, the branch and the side.
//
// A modification or a void is one transaction. It reads the voucher's rows
// again inside it, locking them: a voucher locked by the cash-box period
// lock, settled or tagged on another workstation after the form loaded it
// is refused on what is stored now, not on what the form shows. A voucher
// whose box, currency and branch stay keeps its number, its operation serial
// and its journal entry (a new entry number of the new month when its date
// moves to another month); otherwise its rows stay voided and it is written
// under a number drawn in the transaction. The journal goes through the
// posting layer, and `receipt.invoce_no` always carries the entry number
// the voucher's lines carry.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "vouchers/core/ReceiptSave.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace vouchers {

// A voucher is its branch, its box currency, its box and its number.
struct ReceiptKey {
    int officeId = 0;
    QString currency;      // the box currency (receipt.xcurr)
    QString cashAccount;   // the box (receipt.fracc)
    qint64 number = 0;     // receipt.receiptno
    // The document number of its journal and ledger rows: "box-000016".
    QString docno() const;
};

// What the modify form shows of a voucher, and what it gathers again for a
// modification: the new voucher's boxes and those a saved voucher adds.
struct ReceiptBoxes {
    NewReceipt voucher;       // proposedNo is L1
    int branch = 0;           // ComboBox4
    QString rateText;         // Edit8 as shown
    QString equivalentText;   // Edit9 as shown
    QString documentNo;       // Edit2: receipt.docno
    QString entryNo;          // Edit3: receipt.invoce_no
    QString userSign;         // Edit4: who entered the voucher
    QString compromise;       // edtCompromise: the settlement of its ledger row
    bool tagged = false;      // chk2
    QString tag;              // edttag
};

// The 24 values a modification compares, one audit row per changed one,
// in the order of the audit rows.
QStringList auditedValues(const ReceiptBoxes& boxes);

// A loaded voucher: what the form shows, and what was stored.
struct LoadedReceipt {
    ReceiptKey key;
    ReceiptBoxes shown;
    qint64 sn = 0;              // receipt.sn
    qint64 seqsn = 0;           // the operation serial; 0 for a voucher saved before serials
    QString accountCurrency;    // receipt.toxcurr
    QString partyNumber;        // receipt.toacc, trimmed
    QString stamp;              // the receipt row's values as loaded (changes::rowStampSql)
    QString userSign;           // receipt.usersign
    QString chequeNo;
    int chqflg = 0;
    bool casaClosed = false;
    QString status;             // receipt.xstatus
    money::Amount xmoney;       // the amount as stored, in the box currency
    QString compromise;         // the settlement of the party's ledger row; "0" or empty: none
    QString ledgerMissing;      // loaded without its ledger row: the message that says so
    bool voided = false;        // voided (status "VO"): shown with its void mark, neither voided nor modified again
};

// Why a load, a modification or a void is refused (Outcome::reason).
enum class ReceiptRefusal {
    None,
    NotFound,          // no voucher under the key
    NoLedgerRow,       // the party's ledger row is missing
    NoRight,
    Locked,            // the cash-box period lock
    OtherBranch,
    Settled,
    Tagged,
    Check,             // a box is empty or wrong
    DoubleLedgerRow,
    MissingRow,        // a row of the voucher was not found inside the void
    NoRate,
    Declined,          // the operator answered No
    Voided,            // the voucher is void already
    Changed,           // another workstation changed the voucher (its party or any value) since it was loaded
};

// Loads the voucher `key` (the receipt row, the party from its account, the
// settlement of its ledger row, the tag of its journal line), its amounts at
// the places of their own currencies. Refused when the operator may not
// see the key's box (core::MaySeeCasa) and when there is no voucher under
// the key (the message names `branchName`). A customer's or vendor's
// live voucher without its ledger row asks whether to write the row again
// from what the voucher holds: Yes writes it (with an audit row) and loads
// the voucher with it, No loads it as it is; either way `ledgerMissing`
// says when the row is still missing. With `withoutLedgerRow` (a reprint)
// nothing is asked. A row that stands in another party's ledger is never
// offered to be written again: the voucher loads with `ledgerMissing`
// naming that party.
core::Outcome<LoadedReceipt> loadReceipt(const core::Context& ctx, const ReceiptKey& key,
                                         const QString& branchName = {}, bool withoutLedgerRow = false);

// What a modification did.
struct ModifiedReceipt : ModifiedVoucher {
    qint64 receiptNo = 0;
    bool released = false;     // the settlement was released
};

// Modifies the loaded voucher to what `now` shows: refused, asked (a
// customer's or vendor's voucher without its ledger row asks whether to go
// on; the answer No writes nothing), or done. Under its own number its rows
// are rewritten in place by their key (keys, serial and marks kept); a
// settlement that the voucher no longer posts (another party, account
// currency or amount) is released. Moved to another box, box currency or
// branch, its row by invoices written under the new number takes the
// settlement by invoices the former row was in (carriedByInvoices),
// refused when it would post another customer, amount or currency there.
// A voucher whose own row, read under lock, names another party or holds
// another value than it was loaded with (another workstation changed it
// since) is refused (reason Changed) with nothing written; so is its void.
core::Outcome<ModifiedReceipt> modifyReceipt(const core::Context& ctx, const LoadedReceipt& loaded,
                                             const ReceiptBoxes& now);

// A voided voucher is neither modified nor voided again: both are refused
// (reason Voided) with nothing written.
//
// Voids the loaded voucher. The checks run on `now` (what the form shows)
// and on the rows as stored; then the confirmation is asked. Done only when
// every row of the voucher was found and zeroed; otherwise nothing changes
// and the refusal names the missing row.
core::Outcome<> voidReceipt(const core::Context& ctx, const LoadedReceipt& loaded, const ReceiptBoxes& now);

// The confirmation the form shows after a void.
QString voidedMessage();

// The rows the voucher's own save writes for the loaded voucher `l` (its
// two journal lines and its party's ledger row, at its own rates, with its
// serial and held flag), added to `posting`, which carries the voucher's
// key (receiptPostingKey). False, with nothing added, when both currencies
// are foreign and no rate from the box currency to the local one is known.
ledger::DocumentKey receiptPostingKey(const LoadedReceipt& l);
bool addReceiptPosting(const core::Context& ctx, const LoadedReceipt& l, ledger::Posting& posting);

} // namespace vouchers
