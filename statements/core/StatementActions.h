// What the customer statement's actions on its lines need besides the
// ledger's own settlement routines (ledger/core/Settlements.h): which kind
// of document a line's posting code stands for, and the lines it hands to a
// settlement.
#pragma once

#include "ledger/core/Settlements.h"
#include "shell/core/Context.h"
#include "statements/core/Statement.h"

#include <QList>

namespace statements {

// Whether the posting code is a sold service (category 1 of `services`).
bool isSoldService(const core::Context& ctx, int code);

// The statement's lines `indexes` as a settlement form receives them: the
// passenger or description, the document as shown, the counted debit and
// credit (the line value the statement's balances count), the date, the
// service and the operation serial.
QList<ledger::HandedLine> handedLines(const Statement& s, const QList<int>& indexes);

} // namespace statements
