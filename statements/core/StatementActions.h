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
// credit (the line value the statement's balances count; a statement of
// signed amounts hands each line's amount as both), the date, the service
// and the operation serial.
// `description` names the text column the form shows as the description.
QList<ledger::HandedLine> handedLines(const Statement& s, const QList<int>& indexes,
                                      const QString& description = QStringLiteral("paxname"));
// The same for a vendor statement's lines: the description, the status and
// the vendor's account `vendor` instead of the operation serials.
QList<ledger::HandedLine> vendorHandedLines(const Statement& s, const QList<int>& indexes, qint64 vendor);

// What an invoice row takes from a statement line: its description from
// the text column `description`, and in the local currency the debit less
// the credit, or the debit alone (`debitOnly`: installation 172's
// statement, whose credit lines add nothing to an invoice).
struct InvoiceHandOver {
    QString description = QStringLiteral("triproute");
    bool debitOnly = false;
    // The text column a foreign list hands as the line's `tr` (installation
    // 172's: the registration number of the line's service); empty: `tr`.
    QString foreignTr;
};

// The lines `indexes` onto the workstation's invoice scratch table, which
// is emptied first: one row each for the new invoice of the customer, its
// amount taken as `how` says in the local currency (`local`), else the
// line's signed amount.
void handToInvoice(const core::Context& ctx, const Statement& s, const QList<int>& indexes, qint64 customer,
                   const QString& name, bool local, const InvoiceHandOver& how = {});

// Why a line cannot go onto a cash sales invoice; empty when it can.
QString cashSaleRefusal(const Line& line);
// The lines `indexes` onto the workstation's cash-invoice scratch table,
// emptied first; answers the sum of their debits.
money::Amount handToCashSale(const core::Context& ctx, const Statement& s, const QList<int>& indexes,
                             qint64 customer, const QString& name);

} // namespace statements
