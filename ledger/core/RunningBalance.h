// The running balance of a ledger: an opening balance per currency, then
// each line in date, entry and key order, debit less credit, kept apart
// per currency. The account ledger, its balances listing and the
// statements all run their balances through it, so a closing balance, a
// balance list and a ledger can never disagree about the same lines.
#pragma once

#include "shell/core/Money.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>

namespace ledger {

using money::Amount;

// The balances of one run, by currency code.
class RunningBalance {
public:
    RunningBalance() = default;
    explicit RunningBalance(QMap<QString, Amount> opening) : balances_(std::move(opening)) {}

    // Posts one line and gives the balance of its currency after it.
    Amount post(const QString& currency, const Amount& debit, const Amount& credit)
    {
        Amount& b = balances_[currency];
        b += debit - credit;
        return b;
    }
    // The balance of a currency so far (its opening when nothing was posted).
    Amount balance(const QString& currency) const { return balances_.value(currency); }
    // Every currency that had an opening balance or a line, with its balance.
    const QMap<QString, Amount>& balances() const { return balances_; }

private:
    QMap<QString, Amount> balances_;
};

// One line to run: where it falls, its currency and its two sides.
struct RunningLine {
    QDate date;
    int entry = 0;
    qint64 key = 0;
    QString currency;
    Amount debit, credit;
    Amount balance;  // filled in: its currency's balance after it
};

// Puts `lines` in date, entry and key order and gives each its currency's
// balance after it, from `opening`; returns the closing balances.
QMap<QString, Amount> runBalances(QVector<RunningLine>& lines, const QMap<QString, Amount>& opening = {});

} // namespace ledger
