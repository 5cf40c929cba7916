// A party's statement: the lines of one party's ledger in one currency over
// a period, with the opening balance before it, each line's running balance
// and the period's totals, all taken from the same rows and the same line
// value, so that the closing figure is always the balance after the last
// line and the opening of a period is the closing of the day before it.
//
// What tells one statement from another is a Descriptor: the ledger table
// and its columns (party, service code, branch, airline, settled mark,
// stored balance), the conditions every counted line meets, the value a line
// counts in the local currency, in its own currency and as a signed amount,
// the condition of each of the three views, and the texts a window shows
// beside the figures. The customer and the vendor statement are two
// descriptors (statements/core/Ledgers.h); a later variant is one more
// descriptor, or one of these with a text column or a condition added.
//
// The balances run through ledger::runBalances from the opening, which is
// the sum of the same rows before the period: the same figure as a run from
// the party's first line ever, in date and key order. Amounts are kept as
// stored (four decimals); a window shows them at the currency's places.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace statements {

using money::Amount;
using money::Rate;

// The three views of a statement: every line, the lines not settled yet,
// the settled lines.
enum class View { All = 0, Unsettled = 1, Settled = 2 };

// Which figures a line counts.
enum class Amounts {
    Local,    // the local-currency columns
    Foreign,  // the columns in the line's own currency
    Signed,   // the signed amount in the line's currency
};

// What a line counts, as SQL over the ledger row `a`: its credit side and
// its debit side (the balance grows with the credit); `shownCredit` is what
// the credit column shows when it differs (empty: the counted credit).
struct LineValue {
    QString credit;
    QString debit;
    QString shownCredit;
};

// A text a window shows beside the figures, by name, as SQL over the
// ledger row `a`, the service `s` and the descriptor's joins.
struct TextColumn {
    QString name;
    QString sql;
};

struct Descriptor {
    QString table;          // the ledger: "agentmove"
    QString party;          // the party's column: "agentid"
    QString service;        // the posting code: "srvcode"
    QString branch;         // "GenOfficeID"
    QString airline;        // "airlineid"
    QString settled;        // the settled mark: "applyx"
    QString stored;         // the stored running balance: "Balance"
    bool textParty = false; // the party's column is a text: compared with a text, so that its index serves
    // Conditions every line of every view meets ("not (a.RFstatus <=> 1)").
    QStringList exclusions;
    LineValue local, foreign, signedAmount;
    // The condition of each view, by View; empty: none.
    std::array<QString, 3> views;
    QList<TextColumn> texts;
    // Joins the texts need, after the ledger `a` and its service `s` (a
    // left join each, so that no line is ever lost to a missing row).
    QStringList joins;

    const LineValue& value(Amounts amounts) const;
    // The index of a text column; -1 when the descriptor has none.
    int textIndex(const QString& name) const;
    // What every counted line of a view meets: the exclusions, then the
    // view's own condition when it has one. A list that must agree with the
    // statements (balances, movements) takes its rows by these.
    QStringList conditions(View view) const;
};

// The filters of a statement. They choose the statement's rows: the
// opening, the lines and the totals all count only the rows they let
// through, so the closing is still the last line's balance.
struct Filters {
    QList<int> services;        // posting codes; empty: every code
    std::optional<int> branch;  // none: every branch
    QString airline;            // the airline's number; empty: every airline
};

struct Request {
    QString party;     // the customer's number, the vendor's account
    QString currency;  // the lines of this currency
    QDate from, to;    // both days included
    View view = View::All;
    Filters filters;
    Amounts amounts = Amounts::Local;
};

// The figures a line counts and the ones it shows.
struct Line {
    qint64 sn = 0;
    QDate date;
    int service = 0;
    QString serviceName;  // empty when the code is not in `services`
    QString status;
    bool settled = false;
    Amount debit, credit;  // as counted
    Amount shownCredit;    // as the credit column shows it
    Amount amount;         // signed, in the line's currency
    Rate rate;
    Amount stored;         // the stored running balance
    Amount balance;        // the statement's balance after the line
    QStringList texts;     // by the descriptor's text columns
};

struct Statement {
    QVector<Line> lines;  // in date and key order
    qint64 party = 0;     // the party whose lines these are, as read
    Amounts amounts = Amounts::Local;  // what the lines count (the request's)
    Amount opening;
    Amount debit, credit;  // the period's totals of the lines
    // The stored statement: the stored balance of the last line in date
    // order (0 without lines).
    Amount lastStored;
    QList<TextColumn> texts;

    Amount closing() const { return opening + credit - debit; }
    Amount movement() const { return credit - debit; }
    // A text of a line by its column's name; empty when there is no such column.
    QString text(int row, const QString& name) const;
};

// The amounts of a statement in `currency`: the local columns for the local
// currency, the line's own columns for any other.
Amounts amountsFor(const core::Context& ctx, const QString& currency);

// The refusals of a statement before anything is read.
inline const char* const kNoCurrency = "يجب تحديد نوع العملة";

// The computed statement: the opening is the sum of the rows before the
// period, each line's balance runs from it. Refused, with nothing read,
// without a currency; refused with no message without a party.
core::Outcome<Statement> computed(const core::Context& ctx, const Descriptor& d, const Request& r);

// The statement over the stored balances: each line shows the balance the
// ledger keeps on it, the opening is the stored balance of the last earlier
// row in date and key order; with signed amounts (no stored balance in the
// line's currency) the opening is the sum of the earlier amounts and the
// balances run from it as in computed(). The totals and the closing are
// taken from the lines in date order, whatever order a window then shows.
core::Outcome<Statement> stored(const core::Context& ctx, const Descriptor& d, const Request& r);

// Puts the lines in the order of one column (a figure, the date, the key,
// the code or a text column), keeping date order among equals; an unknown
// column leaves them as they are. The statement's figures do not change.
void sortLines(Statement& s, const QString& column);

} // namespace statements
