// What the books of a company must look like whatever documents were saved,
// modified, voided, settled or deleted, in whatever order, on however many
// workstations: each rule holds across documents, where a test of one
// document does not look. Each rule is one query that answers the rows
// breaking it, each row naming its documents; the statements' rule compares
// each party's statement with its row of the balance list, and the numbers'
// rule looks for a number missing from each sequence given without gaps.
#pragma once

#include "shell/core/Context.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vtest {

struct BrokenRule {
    QString rule;
    QStringList rows;  // the offending rows, their columns joined by " | "
};

// Every rule with the rows that break it (an empty list: it holds), in the
// order they are checked.
QList<BrokenRule> checkBooks(const core::Context& ctx);

// The rules that broke, each with up to `rowsEach` of its rows, for a
// report; empty when every rule holds.
QString brokenReport(const QList<BrokenRule>& rules, int rowsEach = 5);

} // namespace vtest
