// The demo company's few weeks of activity: services sold in dinars and
// dollars with a refund and a void, a credit invoice and a cash sale,
// receipts and payments in a box and a bank with a cheque held for the
// bank's approval, a settlement, a debit and a credit note, a claim, a bank
// fee and the settlement of a custody. Every document is saved through the
// program's own save of its kind, with the clock set to the day it is dated
// (the weeks before `today`, some on `today` itself), so its rows are
// exactly those the program writes, and the lists, statements and reports
// opened on the demo company show rows with their default filters.
//
// It stands above every subsystem (it saves documents of all of them) and
// nothing of the program includes it: only the demo tool and the tests do.
#pragma once

#include "demo/core/DemoDocuments.h"
#include "shell/core/Context.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace demo {

// Whether the company holds any document (a journal line, a service, a
// voucher): seeding is done once, on a company that holds none.
bool holdsDocuments(const core::Context& ctx);

// Saves the demo activity on the company of `ctx`, dated relative to
// `today`, unless it already holds documents. The context is the operator's
// the documents are saved under (its settings are the company's). The
// program clock is set for each document and cleared at the end.
SeedReport seedCompany(const core::Context& ctx, const QDate& today);

} // namespace demo
