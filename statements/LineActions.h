// What the customer statements do with their shown lines, whatever window
// shows them: hand the chosen lines to the settlement form, undo the
// settlement of a line, delete a line, show a line's settlement, put the
// chosen lines on a new invoice, open the document behind a line. Each
// takes the window's statement and the lines by their index in it; the
// window refreshes itself where the answer says the ledger changed.
#pragma once

#include "shell/core/Context.h"
#include "statements/core/Statement.h"
#include "statements/core/StatementActions.h"
#include "statements/core/StatementLists.h"

#include <QList>
#include <QString>

class QWidget;

namespace statements {

// The chosen lines to the customer settlement form, opened by name with the
// customer and the currency (`whoCallMe` 1: the local columns, 2: the
// signed amounts; `places`: the decimals the statement shows them at, -1
// the company's). A settled line among them refuses them all, with
// nothing written. False when nothing was handed.
bool settleLines(const core::Context& ctx, const Statement& s, const QList<int>& chosen, const QString& currency,
                 const PartyEntry& customer, int whoCallMe, int places = -1);

// Undoes the settlement of the line: the operator's level, a settled line,
// the confirmation, then the core undo with its question on the carried
// difference. True when lines were released.
bool undoSettlementOf(QWidget* form, const core::Context& ctx, const Statement& s, int line,
                      const QString& customerName, int places);

// Deletes the line from the ledger after the confirmation, with its audit
// row; true when it went.
bool deleteLine(QWidget* form, const core::Context& ctx, const Statement& s, int line, const QString& customerName);

// The reprint of the line's settlement; nothing without a number.
void showSettlementOf(const Statement& s, int line);

// The chosen lines onto a new invoice of the customer (after asking when
// the workstation's invoice holds rows of another window) and the invoice
// form shown.
void invoiceLines(const core::Context& ctx, const Statement& s, const QList<int>& chosen, qint64 customer,
                  const QString& name, const QString& currency, const InvoiceHandOver& how = {});

// The document of a voucher line: its cash or bank box and its number
// ("112001-000009": box "112001", number 9).
struct VoucherDoc {
    QString box;
    qint64 number = 0;
};
VoucherDoc voucherDoc(const QString& docno);

// The debit note of a line, opened by name on its number and currency.
void openDebitNote(const QString& docno, const QString& currency, int places);

} // namespace statements
