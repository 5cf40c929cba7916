// What the custody reports read: the custodies, the movements of one
// custody in detail and by spent-to account, and every custody's sums over
// a period. They only read.
//
// A custody is a distinct `pid` of the custody movements (`pettydetails`),
// whichever voucher funded it: a new payment voucher writes no custody
// record (`petty`), so the records alone would leave most custodies out.
// The description is the record's when there is one, else the funding
// movement's. `pid` holds texts such as "110101-000010" and is compared as
// text.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace custody {

struct Custody {
    QString pid;
    QString description;
};
// Every custody, in the order it was first moved.
QList<Custody> custodies(const core::Context& ctx);

// A movement of the detailed report. `debit` is what was spent, `credit`
// what was paid in.
struct Movement {
    qint64 sn = 0;
    QDate date;
    QString docno, description, account, accountName, toacc;
    money::Amount debit, credit;
};
// The movements of `pid` whose debited account is in the chart, by date.
QList<Movement> custodyMovements(const core::Context& ctx, const QString& pid);

// A movement of the summary report: the account it went to and what it spent.
struct Spending {
    qint64 sn = 0;
    QString account, accountName;
    money::Amount spent;
};
QList<Spending> custodySpending(const core::Context& ctx, const QString& pid);

// One custody in the summary of all custodies: what was paid in
// (`funded`, shown as its debit) and spent (`spent`, its credit) within the
// period, and the difference. The date, account and description are its
// custody record's, else its funding movement's.
struct CustodySummary {
    QString pid;
    QDate date;
    QString account, description;
    money::Amount spent, funded, balance;
};
// The custodies moved from `from` to `to`, both days included.
QList<CustodySummary> custodySummary(const core::Context& ctx, const QDate& from, const QDate& to);

} // namespace custody
