// The settlement of a petty-cash custody: what its holder spent, gathered
// line by line (at most five) in the workstation's table "temppetty" + its
// suffix, then saved as one settlement under the next number of
// `multipettysn`.
//
// A custody is money handed out on an account under the petty-cash heading
// (GenPettyCashCode) by a payment voucher, which writes its funding
// movement (`pettydetails.pcredit`) under the number of the custody's
// record (`petty.pettyid`, drawn for it: the voucher's number is no
// custody's, two branches paying out of one box give the same); a custody
// an older release handed out is known by the voucher's document number
// ("110101-000010"), which the update left to one custody alone. The number
// (`pid`) is always compared as text. Its balance is what was paid in less
// what was spent, over all its movements.
//
// A save is one transaction: one spending movement per line
// (`pettydetails.pdebit`, the settlement's number in `settleno`), one
// journal entry through the posting layer under the settlement's operation
// serial and code 20 (one debit line per spent-to account and currency,
// one credit line per custody account, each in its own currency at its
// rate to the local one), a customer-ledger row for each line on a "113"
// account and a vendor-ledger row for each line on a "211" account (each
// with its own line's amount and text), the audit row, and the scratch
// lines it saved taken out. A line on a "113" account that is no
// customer's is refused, naming the account, before anything is written.
// The voucher is printed after the commit from what was saved
// (settlementVoucher), so a failed print leaves the settlement saved and
// printable again.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace custody {

// The code the settlement's journal lines and ledger rows carry (srvcode,
// srvstype), and its operation-serial kind.
inline constexpr int kSettlementCode = 20;
// The most lines one settlement takes.
inline constexpr int kMaxLines = 5;

// ---- the workstation's lines

// "temppetty" + the workstation suffix; std::invalid_argument for a suffix
// that is not letters and digits.
QString scratchTable(const core::Context& ctx);
// Makes the table from its template when it is missing (outside a
// transaction).
void ensureScratch(const core::Context& ctx);

// The boxes a refusal puts the focus on.
namespace box {
inline const QString CustodyName = QStringLiteral("Edit2");
inline const QString Date = QStringLiteral("dtp1");
inline const QString Amount = QStringLiteral("E3");
inline const QString Currency = QStringLiteral("XE7");
inline const QString Account = QStringLiteral("EE1");
} // namespace box

// A line as the form gathers it.
struct LineInput {
    QString custody;             // ComboBox1: the custody number (may be empty)
    QString custodyAccount;      // Edit22
    QString custodyAccountName;  // Edit2
    QDate date;                  // dtp1
    QString amountText;          // E3 as typed
    money::Amount amount;        // E3, in `currency`
    QString currency;            // XE7
    money::Rate rate;            // Edit8: currency -> local currency
    QString account;             // EE1: spent to
    QString accountName;         // EE2
    QString description;         // e5
    QString docno;               // Edit1
};

// A line of the workstation's table.
struct Line {
    qint64 sn = 0;
    QString custody, custodyAccount;
    QDate date;
    money::Amount amount;  // as typed, in `currency`
    QString currency;
    money::Rate rate;      // to the local currency (1 for the local currency)
    money::Amount local;   // amount at its rate, at the company's places
    QString account, accountName, description, docno;
};

// Checks the line (in the form's order: the custody account, the amount,
// the spent-to account, five lines at most; then a foreign currency needs
// its rate) and adds it. A line in the local currency is kept at rate 1.
core::Outcome<> addLine(const core::Context& ctx, const LineInput& line);
// The lines in the order they were added.
QList<Line> lines(const core::Context& ctx);
// What the lines come to in the local currency.
money::Amount total(const core::Context& ctx, const QList<Line>& lines);
void clearLines(const core::Context& ctx);

// ---- custodies

struct Account {
    QString number, name;
};
// The custody accounts: accounts of the chart under the petty-cash heading,
// longer than three characters.
QList<Account> custodyAccounts(const core::Context& ctx);
// The custodies held on `account`, in the order they were first moved.
QStringList custodiesOf(const core::Context& ctx, const QString& account);
// What is left of the custody `pid` on `account`: paid in less spent over
// all its movements; none when it has no movement on that account.
std::optional<money::Amount> custodyBalance(const core::Context& ctx, const QString& pid, const QString& account);

// ---- the save

struct Settlement {
    QDate date;         // dtp1: the entry's date
    QList<Line> lines;  // as read from the workstation's table (their sn)
};

struct Saved {
    qint64 number = 0;  // multipettysn
    qint64 seqsn = 0;
    ledger::EntryKey entry;
    money::Amount total;  // local currency
};
using SaveResult = core::Outcome<Saved>;

// Saves the settlement (see the top of this file). No lines: refused with
// no message, nothing written and no number taken. The custodies the lines
// name are held from the start of the save to its commit; a named custody
// with no movement under its number (renumbered meanwhile by its payment's
// modification) is refused naming it, nothing written. A database error
// propagates with nothing written.
SaveResult saveSettlement(const core::Context& ctx, const Settlement& settlement);

// ---- the voucher

struct VoucherLine {  // a line of the journal entry as printed
    money::Amount debit, credit;
    QString accountName, description, docno, account;
};

struct SettledLine {  // a movement the settlement wrote
    QString account, accountName, description, docno;
    money::Amount amount;  // in the local currency
    QString custodyAccount;
};

struct Voucher {
    qint64 number = 0;
    QDate date;  // the entry's date
    QString custodyAccount, custodyAccountName;  // of the last line
    QList<SettledLine> lines;
    money::Amount total;
    QString reference;  // "5 / 03 / 2025"
    QList<VoucherLine> journal;
    QString words;      // the value in words, in the local currency

    bool single() const { return lines.size() == 1; }
    // The voucher's fields as they print: pay to, for, value, spent from.
    QString payTo() const;
    QString forWhat() const;
    money::Amount value() const;
    QString spentFrom() const;
};

// The settlement saved under `number`, as its voucher prints; none when no
// settlement has that number.
std::optional<Voucher> settlementVoucher(const core::Context& ctx, qint64 number);

} // namespace custody
