// A saved payment voucher opened again: loaded by its key for the payment
// modify form (vouchers/Modifypaidout.h) and the payment reprint form,
// modified under its own number or a new one, or voided. Window-free: the
// form shows what comes back, keeps the loaded voucher as the snapshot a
// change compares with, gathers its boxes into PaymentBoxes and shows the
// Outcome (a refusal with the box to focus, a question to answer, or done).
//
// The voucher's rows are found by its key: the journal lines by its
// document number and operation serial (never by the entry number alone,
// which another document may share), the vendor's ledger row in the
// voucher's own branch, its custody and custody movement by its serial.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "vouchers/core/VoucherBoxes.h"
#include "vouchers/core/VoucherPostings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace vouchers {

// A payment is its branch, its box currency, its box and its number.
struct PaymentKey {
    int officeId = 0;
    QString currency;      // paidout.xcurr
    QString cashAccount;   // paidout.fracc
    qint64 number = 0;     // paidout.returnno
    // The document number of its journal and ledger rows: "box-000009".
    QString docno() const;
};

// What the payment modify form shows of a voucher.
struct PaymentBoxes {
    PartyKind kind = PartyKind::Customer;  // RB1, RB2, RB3
    int branch = 0;            // ComboBox4
    QString number;            // L1, six digits
    QDate date;                // DTP1
    QString cashAccount;       // EE6
    QString cashAccountName;   // EE7
    QString boxCurrency;       // XE7
    QString partyCode;         // EE1
    QString partyName;         // EE2
    QString partyAccount;      // EE0
    QString accountCurrency;   // XE5
    QString payee;             // Edit5
    QString amountText;        // EE4 as shown
    money::Amount amount;      // EE4
    QString rateText;          // Edit8 as shown
    money::Rate rate;          // Edit8
    QString equivalentText;    // Edit9 as shown
    money::Amount equivalent;  // Edit9
    int paymentType = -1;      // cbb1
    QString paymentName;       // cbb2
    QString bank;              // EE8
    QString chequeNo;          // EE9
    QString statement;         // EE5
    QString documentNo;        // Edit2: paidout.docno
    QString entryNo;           // Edit3: the entry of its journal lines
    QString userSign;          // Edit4
    QString compromise;        // edtCompromise: a vendor's settlement
    bool tagged = false;       // chk2
    QString tag;               // edttag
};

struct LoadedPayment {
    PaymentKey key;
    PaymentBoxes shown;
    qint64 sn = 0;             // paidout.sn
    qint64 seqsn = 0;
    QString accountCurrency;   // paidout.toxcurr
    QString partyNumber;       // paidout.toacc
    QString stamp;             // the paidout row's values as loaded (changes::rowStampSql)
    QString userSign;
    bool casaClosed = false;
    QString status;            // paidout.xstatus
    money::Amount xmoney;
    std::optional<ledger::EntryKey> entry;  // the entry of its journal lines; none without lines
    QString ledgerMissing;     // loaded without its vendor row (a reprint): the message that says so
    bool voided = false;       // voided (status "VO"): shown with its void mark, neither voided nor modified again
};

enum class PaymentRefusal {
    None,
    NoBranch,
    NotFound,
    NoLedgerRow,
    NoRight,
    Locked,       // the cash-box period lock
    Check,        // a box is empty
    Settled,
    Tagged,
    MissingRow,   // a row of the voucher was not found inside the void
    Declined,     // the operator answered No
    NoRate,       // no rate, or none from the box currency to the local one
    Voided,       // the voucher is void already
    CustodySpent, // its custody was spent from
    Changed,      // another workstation changed the voucher (its party or any value) since it was loaded
};

// Loads the payment `key`: the `paidout` row, the entry and tag of its own
// journal lines, its party, and a vendor's settlement from its ledger row
// in the voucher's branch. Refused without a branch, for a box the operator
// may not see (core::MaySeeCasa) and without a voucher.
// A vendor's live voucher without its ledger row asks whether to write the
// row again from what the voucher holds: Yes writes it (with an audit row)
// and loads the voucher with it, No loads it as it is; either way
// `ledgerMissing` says when the row is still missing. With
// `withoutLedgerRow` (a reprint) nothing is asked. A row that stands in
// another vendor's ledger is never offered to be written again: the voucher
// loads with `ledgerMissing` naming that vendor.
core::Outcome<LoadedPayment> loadPayment(const core::Context& ctx, const PaymentKey& key,
                                         bool withoutLedgerRow = false);

// The 24 values a modification compares, one audit row per changed one, in
// the order of the audit rows (the 17th and 18th, a receipt's cheque
// account and due date, stay empty: a payment has neither).
QStringList auditedValues(const PaymentBoxes& boxes);

// What a modification did.
struct ModifiedPayment : ModifiedVoucher {
    qint64 returnNo = 0;
    qint64 pettyId = 0;      // the custody the voucher hands out; 0 none
};

// Modifies the loaded payment to what `now` shows. Refused (no voucher
// loaded, no payment right on the box, a locked voucher, an empty box, a
// settled voucher whose amount, branch, currencies or box changed, a tagged
// voucher whose date changed, a voucher whose own row, read under lock,
// names another party than the one it was loaded with: reason Changed, as
// its void; a voucher whose ledger row stands in another party's ledger),
// asked (a changed box, box currency or
// branch; a customer's or vendor's voucher whose ledger row is missing;
// the answer No writes nothing), or done: in one transaction that reads the
// voucher's rows again under lock, the voucher is written again with its
// operation serial and journal entry, under its number while its box, box
// currency and branch stay (its rows then rewritten in place by their key,
// their marks kept), otherwise under a number drawn for the new key (the
// old rows then stay voided). A settlement that the voucher no longer
// posts (another party, account currency or amount) is released. Its journal lines are rewritten through
// the posting layer (only the voucher's own lines: its document number and
// serial); a custody payment rewrites the voucher's own custody and its
// movement instead of handing out another one; the audit rows record the
// request, the modification and each changed box. The voucher of a paid
// refund keeps its rows by invoices (the returns invoice and the payment of
// it) as they are and writes none beside them; another customer, amount,
// account currency, box, box currency or branch is refused for it (it is
// voided and the refund paid again). A voucher moved to another box takes
// a settlement by invoices of its row there along (carriedByInvoices).
core::Outcome<ModifiedPayment> modifyPayment(const core::Context& ctx, const LoadedPayment& loaded,
                                             const PaymentBoxes& now);

// A voided payment is neither modified nor voided again: both are refused
// (reason Voided) with nothing written.
//
// Voids the loaded payment: checks on `now` (what the form shows) and on the
// rows as stored, the questions of a changed key (the void always acts on
// the loaded key), the confirmation; then, in one transaction that reads the
// rows again under lock, the voucher, its journal lines, its party rows,
// its custody and its custody movement zeroed in place. Done only when
// every row of the voucher was found. A paid refund's voucher zeroes its
// rows by invoices too (the returns invoice and the payment of it), and
// the cashier items of the refunds its settlement held are due again, so
// that, with the settlement released, the refunds may be paid once more.
core::Outcome<> voidPayment(const core::Context& ctx, const LoadedPayment& loaded, const PaymentBoxes& now);

// The rows the voucher's own save writes for the loaded payment `l` (its
// two journal lines and its payee's ledger row, at its own rates, with its
// serial), added to `posting`, which carries the voucher's key
// (paymentPostingKey). False, with nothing added, when both currencies are
// foreign and no rate from the box currency to the local one is known.
ledger::DocumentKey paymentPostingKey(const LoadedPayment& l);
bool addPaymentPosting(const core::Context& ctx, const LoadedPayment& l, ledger::Posting& posting);

// The confirmation the form shows after a void.
QString paymentVoidedMessage();

} // namespace vouchers
