// The account ledgers as plain functions over the operator's context (its
// company connection): the detailed ledger of one account in one currency with its
// reconciliation marks, the balances listing with its running balance, the
// per-account sums of a main account and the lines of a main account in one
// currency, with their totals and the looks of the total boxes. The forms
// only gather their boxes, call these and show the result, so every figure
// here is tested without a window.
//
// A cash box or bank account is shown by the box rights (core::MaySeeCasa):
// its ledger is refused to an operator who may not see it, and the listings
// over a prefix leave out its lines.
//
// Money is held exactly as it is stored (four decimals, the most a company
// keeps) and rates at six; the company's places only decide how a figure is
// shown, so the totals of a 4-decimal company add up the very values the
// journal keeps. No total is ever taken from a displayed text.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

namespace accountledger {

using money::Amount;
using money::Rate;

struct Totals {
    Amount debit;
    Amount credit;
    Amount balance() const { return debit - credit; }
    void add(const Amount& d, const Amount& c)
    {
        debit += d;
        credit += c;
    }
    bool operator==(const Totals&) const = default;
};

// The looks of the total boxes: lime with blue text, or red with yellow text.
enum class Look { Lime, Red };
// A debit or credit total box: lime when the total is zero or more.
Look amountLook(const Amount& total);

// Which side the balance lies on: a balance box reads "دائن" (lime) when
// the debit does not exceed the credit, otherwise "مدين" (red).
enum class Side { Debit, Credit };
Side balanceSide(const Totals& totals);
Look balanceLook(const Totals& totals);
QString sideCaption(Side side);

// The two balance fields of a printed summary: the debit side gets the
// positive difference when the debit exceeds the credit; otherwise the
// credit side gets the balance as the balance box shows it (zero or
// negative). The other field is empty.
struct ReportBalance {
    QString debitSide;
    QString creditSide;
};
ReportBalance reportBalance(const Totals& totals, int places);

// A period; without byDate every date counts.
struct Period {
    bool byDate = true;
    QDate from;
    QDate to;
};

// The name of the account with exactly this number, at any level of the
// chart; empty when there is none: the one lookup's.
using lookups::accountName;

// ---------------------------------------------------------------- detailed ledger

enum class View { Unreconciled, Reconciled, All };

struct LedgerRequest {
    QString accNo;      // the account, exactly
    QString currency;   // the lines of this currency, in their own amounts
    Period period;
    View view = View::All;
    bool useTags = false;
    QList<int> tags;    // ticked tags, 0 to 12; a condition only when useTags and not empty
};

// Whether the request lists only lines with one of its tags.
bool tagsApply(const LedgerRequest& request);

struct LedgerLine {
    int sn = 0;
    QString mon, yr;
    int entityNo = 0;
    QDate xdate;
    QString accNo, accName;
    Amount debit;   // xMadeen
    Amount credit;  // xDaeen
    Amount balance; // running, over the listed lines up to this one
    QString moredesc, description, docno, xcurr;
    Rate xrate;
    Amount amount;
    int tag = 0;
    bool reconciled = false;
    // Of the valid receipt (service 4) or payment voucher (service 5)
    // whose document number, currency and branch the line carries.
    QString bank, chequeNo;
};

struct Ledger {
    QVector<LedgerLine> lines;   // as listed: view and tags applied
    Totals all;                  // every line of the account, currency and period
    Totals listed;               // the lines listed
    Totals reconciled;           // the lines the reconciled view lists
    Totals unreconciled;         // the lines the unreconciled view lists
    // The totals of the reconciliation state shown: the listed lines under
    // the reconciled or unreconciled view, none for "all".
    std::optional<Totals> stateTotals(View view) const;
    int indexOfSn(int sn) const;  // -1 when the line is not listed
};

// The journal lines of one account in one currency over the period, in the
// order of date, entry and line, each listed once whatever vouchers match
// it, with all their totals taken from the same rows. Refused, with
// nothing read, for a cash box or bank account the operator may not see.
core::Outcome<Ledger> loadLedger(const core::Context& ctx, const LedgerRequest& request);

// ---------------------------------------------------------------- marks

enum class MarkResult {
    Marked,
    Unmarked,
    TooManyTags,  // more than one tag ticked: nothing written
    NoTag,        // tags in use but none ticked, on an unmarked line: nothing written
    NoSuchLine,
};

// Turns the reconciled mark of the line over in one statement. With tags in
// use, a line being marked takes the ticked tag and a line being unmarked
// goes back to tag 0; without them the tag stays. A tag outside 0..12 raises
// std::invalid_argument.
MarkResult toggleMark(vdb::Connection& company, int sn, bool useTags, const QList<int>& tickedTags);

// ---------------------------------------------------------------- balances

struct BalanceLine {
    int sn = 0;
    int entityNo = 0;
    QDate xdate;
    QString accNo, accName;
    Amount debit;   // Madeen, local
    Amount credit;  // Daeen, local
    Amount balance; // running, from the first listed line; nothing brought forward
    QString description, moredesc, docno, xcurr;
    Rate xrate;
    Amount amount;
    int tag = 0;
};

struct Balances {
    QVector<BalanceLine> lines;
    Totals totals;
};

// The lines of the account `prefix` and every account below it, in local
// amounts, by date and entry. An empty `currency` takes every currency.
// The cash boxes and bank accounts the operator may not see are left out.
Balances loadBalances(const core::Context& ctx, const QString& prefix, const QString& currency,
                      const Period& period);

// ---------------------------------------------------------------- summary ledgers

struct AccountSum {
    QString accNo, accName;
    Totals totals;
};

struct AccountSums {
    QVector<AccountSum> accounts;  // by account number
    Totals totals;
};

// One row per account of `prefix` and below with its local debit and credit
// over every currency, but the cash boxes and bank accounts the operator
// may not see.
AccountSums loadAccountSums(const core::Context& ctx, const QString& prefix, const Period& period);

struct SummaryLine {
    int sn = 0;
    int entityNo = 0;
    QDate xdate;
    QString accNo, accName;
    Amount debit;
    Amount credit;
    QString description, moredesc;
};

struct Summary {
    QVector<SummaryLine> lines;
    Totals totals;
};

// Every line of `prefix` and below: in the local currency all lines of every
// currency in local amounts; in another currency only that currency's lines
// in their own amounts (an empty currency lists nothing). The lines of the
// cash boxes and bank accounts the operator may not see are left out.
Summary loadMainAccountSummary(const core::Context& ctx, const QString& prefix, const QString& currency,
                               const QString& localCurrency, const Period& period);

} // namespace accountledger
