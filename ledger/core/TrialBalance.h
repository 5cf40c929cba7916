// The trial balance with totals and balances, and the balance sheet of the
// three-character accounts, as plain functions over the company database.
//
// A cash box's or bank account's lines are its movement: both leave out
// the lines of a box the operator may not see (core::SeenCasaAccountsOnly),
// from its own row and from every account above it, as the account ledger
// does.
//
// Both are answered by one statement each, straight from the journal: no
// work table is filled, so two workstations running them at once each get
// their own figures and never see the other's rows. Sums come back as the
// server's exact decimals and are netted here as money::Amount.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace trialbal {

using money::Amount;

// Opening-balance lines carry this service code; they count before every
// period whatever their date.
inline constexpr int kOpeningCode = 22;

struct Request {
    int level = 1;          // the chart level whose accounts are listed
    QString currency;       // the lines and accounts of this currency
    QString prefix;         // accounts whose number begins with it; blank: all
    bool byDate = true;     // without it there is no period: every line is movement
    QDate from, to;
};

struct Row {
    QString accNo, accName;
    Amount prevDebit, prevCredit;  // the previous balance, netted to one side
    Amount debit, credit;          // the movement of the period
    Amount balDebit, balCredit;    // the closing balance, netted to one side
    bool operator==(const Row&) const = default;
};

struct Totals {
    Amount prevDebit, prevCredit, debit, credit, balDebit, balCredit;
};

struct TrialBalance {
    QVector<Row> rows;  // by account number
    Totals totals;
};

enum class Refusal { None, NoCurrency };

struct Result {
    Refusal refusal = Refusal::None;
    TrialBalance balance;
};

// The operator's message for a refusal.
QString message(Refusal refusal);

// Nets the sums of one account: the previous balance (opening plus the lines
// before the period) to one side, then the closing balance (previous plus
// the period) to one side. Exposed for its table of cases.
Row net(const QString& accNo, const QString& accName, const Amount& openDebit, const Amount& openCredit,
        const Amount& beforeDebit, const Amount& beforeCredit, const Amount& debit, const Amount& credit);

// Every account of the level, currency and prefix whose six figures are not
// all zero; a level-n account sums every line whose account number begins
// with its own. An empty currency is refused and reads nothing.
Result run(const core::Context& ctx, const Request& request);

// The deepest level of the chart (at least 1): the levels a trial balance
// can be asked for.
int chartDepth(const core::Context& ctx);

// Whether two totals print alike at `places` decimals (what the total boxes
// show): the check of a pair of totals.
bool agree(const Amount& a, const Amount& b, int places = 3);

// ---------------------------------------------------------------- balance sheet

struct SheetRow {
    QString accNo, accName;
    Amount debit, credit;         // the lines of the period, every currency
    Amount balDebit, balCredit;   // the difference, on its side
    bool operator==(const SheetRow&) const = default;
};

struct BalanceSheet {
    QVector<SheetRow> rows;  // by account number
    Amount debit, credit, balDebit, balCredit;
};

// The three-character accounts with at least one line dated from `from` to
// `to`, with the period's debit and credit of every account below them.
BalanceSheet balanceSheet(const core::Context& ctx, const QDate& from, const QDate& to);

// The statements the two reports run, for the benchmark to time against;
// `seenLines` is a further condition on the journal's lines (" AND ...").
QString trialBalanceSql(bool byDate, bool withPrefix, const QString& seenLines = {});
QString balanceSheetSql(const QString& seenLines = {});

} // namespace trialbal
