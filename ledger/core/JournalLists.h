// The journal movement lists: the lines of a date range, of one month (the
// day book), of one year, and the lines whose amount is above, below or
// equal to a figure, each with the name of its account and the debit and
// credit totals. Read only.
//
// A cash box's or bank account's lines are its movement: every list and
// its totals leave out the lines of a box the operator may not see
// (core::SeenCasaAccountsOnly), as the account ledger does.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace journallists {

using money::Amount;
using money::Rate;

struct Line {
    int sn = 0;
    QString mon, yr;
    int entityNo = 0;
    QDate xdate;
    QString accNo, accName;
    Amount debit, credit;
    QString moredesc, description, docno, xcurr;
    Rate xrate;
    Amount amount;
};

struct Totals {
    Amount debit, credit;
    bool operator==(const Totals&) const = default;
};

struct List {
    QVector<Line> lines;  // only lines whose account is in the chart
    Totals totals;
};

// Every line dated from `from` to `to`, by date, entry number and line;
// the totals over the same lines.
List linesBetween(const core::Context& ctx, const QDate& from, const QDate& to);

// The day book: the lines of one month (1..12) of one year, by entry number
// and line. Its totals take every line of the month, also those whose
// account is missing from the chart, so that they show a journal that
// does not add up.
List monthLines(const core::Context& ctx, int month, int year);

// Every line of one year, by entry number and line (entry numbers restart
// each month); the totals over every line of the year.
List yearLines(const core::Context& ctx, int year);

// Lines whose debit plus credit is greater than, less than or equal to an
// amount, by entry number and line; the totals over the listed lines.
enum class Compare { Greater, Less, Equal };
List linesByAmount(const core::Context& ctx, Compare compare, const Amount& amount);

} // namespace journallists
