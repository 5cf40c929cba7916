// The journal's self-checks: entries whose debit and credit differ, entries
// of a single line, and receipt or payment vouchers that left no journal
// line. Read only.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace entrychecks {

using money::Amount;

// A period of entry dates; none: every date.
struct Period {
    QDate from, to;
};

struct Entry {
    int entityNo = 0;
    QString mon, yr;
    QDate xdate;         // the earliest date among the entry's lines
    QString docno;       // of the entry's first line
    int lines = 0;
    Amount debit, credit;
    Amount diff() const { return credit - debit; }
};

// Entries (one number, month and year) of the lines in `currency` whose
// debit and credit differ: in the local currency judged on the local
// amounts, in any other on the line's own amounts. The sums take every line
// of the entry; the period picks entries by their date. By month, then
// entry number.
QVector<Entry> unbalancedEntries(const core::Context& ctx, const QString& currency,
                                 const std::optional<Period>& period);

// Entries of the lines in `currency` that have a single line, with their
// local amounts.
QVector<Entry> oneSidedEntries(const core::Context& ctx, const QString& currency,
                               const std::optional<Period>& period);

// A voucher that left no journal line: none carries its operation serial.
// A voucher without a serial has none by definition and is listed too.
// Only the vouchers of the boxes the operator may see (core::SeenCasasOnly).
struct Voucher {
    QString fracc;
    int number = 0;
    QDate xdate;
};

QVector<Voucher> receiptsWithoutEntry(const core::Context& ctx, const QDate& from, const QDate& to);
QVector<Voucher> paymentsWithoutEntry(const core::Context& ctx, const QDate& from, const QDate& to);

} // namespace entrychecks
