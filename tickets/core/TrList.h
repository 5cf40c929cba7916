// The TR printouts of a period, as the issue form registered them in
// `trlist`: one row per printout with the number of tickets on it.
#pragma once

#include "shell/core/Context.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace tickets {

struct TrPrintout {
    QDate date;
    QString trNo;
    int tickets = 0;      // tktcount
    QString serviceType, userSign, vendor, customer;
};

// The printouts dated `from` to `to` (both included), by date and number;
// writes the audit row of the list shown.
QVector<TrPrintout> trPrintouts(const core::Context& ctx, const QDate& from, const QDate& to);

// The audit row of a list shown ("عرض") or printed ("طباعة").
void traceTrList(const core::Context& ctx, const QString& operation);

} // namespace tickets
