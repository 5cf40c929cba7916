// Opening balances of customers, vendors and any other account of the chart:
// the balance an account starts the books with, in one currency.
//
// An opening balance is a journal entry of two lines with the service code
// 22: the opened account on the side of the balance and the offset account
// (the company's opening-balances account, openbalset) on the other, so the
// journal stays balanced. Beside it a customer gets one customer-ledger row,
// a vendor one vendor-ledger row, and another account one voucher row
// numbered 99999 (a receipt for a debit, a payment for a credit; in a box
// whose own vouchers already hold 99999, the number after its largest). The
// entry's lines and that row share one operation serial (`seqsn`), by which
// a later save for the same party (customer, vendor, account) and currency
// finds and rewrites them in place (the ledger row keeps its key and its
// settlement marks; a settled row's amount is not changed): two customers
// on one ledger account keep an entry each. A new entry's number is drawn by
// the statement that writes it. Amounts in a foreign currency are kept as typed in the
// currency columns (`amount`, and `xdebit`/`xcredit` on the balance's side)
// and at the rate in the local ones; a customer's credit stores `amount`
// negative.
//
// Every save runs in one transaction: all of its rows or none. It locks the
// party's own row first (the customer's, the vendor's, the account's in the
// chart): saves of one party's opening at the same moment take their turn,
// and the later one rewrites what the earlier wrote.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>

namespace openbal {

inline constexpr int kOpeningCode = 22;
inline constexpr int kVoucherNo = 99999;

enum class Party { Customer, Vendor, Other };

struct Input {
    Party party = Party::Customer;
    // The customer number, the vendor code, or the account number.
    QString partyNo;
    QDate date;
    QString xcurr;
    // Local currency per unit of xcurr; ignored (1) for the local currency.
    money::Rate rate;
    // The amount as typed (no sign).
    QString amountText;
    ledger::Side side = ledger::Side::Debit;
    QString description;
    // The account on the other side of the entry.
    QString offsetAccno;
};

enum class Refusal {
    None,
    NoParty,        // no party chosen, or one that is not on file
    NoAccount,      // the customer or vendor has no usable ledger account
    NoAmount,       // empty or not a number
    NoCurrency,
    NoRate,         // a foreign currency without a positive rate
    NoOffset,       // no offset account, one that is not in the chart, or a customer's or vendor's
    OffsetIsAccount, // the offset account is the account being opened
    PartyAccount,   // another account that is a customer's or a vendor's: its window keeps the ledger row too
    Settled,        // the earlier opening's ledger row is settled and its amount would change
    NoCasaRight     // a cash box or bank account the operator may not see, or not receive into (a
                    // debit) or pay out of (a credit)
};

// The operator's message for a refusal (the vendor window names the vendor).
QString message(Refusal refusal, Party party);

// What a saved opening balance gives back (core::Outcome::numbers). A
// refusal carries the Refusal as its reason, message(), and the box to
// focus.
struct Saved {
    ledger::EntryKey key;   // the entry as saved
    QString accno;          // the opened account
    money::Amount amount;   // in xcurr
    money::Amount local;    // in the local currency
    bool rewritten = false; // an earlier opening of the party and currency was rewritten
};

// Checks and saves, through the posting layer, with its audit row (the
// window's caption, "ارصدة افتتاحية عملاء", "… مزودين" or "… حسابات اخرى":
// the opened account, the side, the amount and currency, the serial); a
// refusal writes nothing.
// An opening of a cash box or bank account (an account under the settings'
// GenCashAcc or GenBankAcc) writes that box's voucher: it is refused to an
// operator who may not see the box (core::MaySeeCasa), and, as every voucher
// of a box, to one who does not hold the box's receipt right for a debit or
// its payment right for a credit (ledger::mayMoveBoxLines, which also asks
// them of an offset account that is a box); an opening entered again that
// takes away the earlier opening of the other kind asks that kind's right
// too.
core::Outcome<Saved> save(const core::Context& ctx, const Input& input);

// The rate of xcurr in the local currency from the rate table; one for the
// local currency, zero when the table has none.
money::Rate rateOf(const core::Context& ctx, const QString& xcurr);

// The offset account recorded for the company; empty when none is.
QString offsetAccount(const core::Context& ctx);

} // namespace openbal
