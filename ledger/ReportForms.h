// What the general ledger's report and check windows (trial balance,
// balance sheet, movement lists, unbalanced entries, consistency checks)
// build alike: buttons, the currency box, the three-decimal figures and the
// colours of a pair of totals that must agree.
#pragma once

#include "ledger/Analysis_Acc_Move.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

class QComboBox;
class QPushButton;

namespace reportui {

// The company database of a report window; `form` names it in the error
// when there is no main window.
vdb::Connection& company(const char* form);
// The operator context of the main window.
const core::Context& context();

QPushButton* button(QWidget* form, const char* name, const QString& caption);
// An editable list of the currency codes in their order, its text empty.
QComboBox* currencyBox(QWidget* form, const char* name);
ledgerui::Grid* grid(QWidget* form, const char* name);

// "###,###,##0.000" and "###,###,###.000", whatever the company keeps.
QString money3(const money::Amount& value);
QString money3NoZero(const money::Amount& value);

// A pair of totals that must agree: both lime with blue text, or both red
// with yellow text.
void showPair(QLineEdit* a, QLineEdit* b, bool agree);

} // namespace reportui

#include "ledger/core/JournalLists.h"
#include "platform/report/Report.h"

namespace reportui {

// A journal line's column: its name, heading and text.
struct LineColumn {
    const char* name;
    QString caption;
    QString (*text)(const journallists::Line& line);
    bool amount = false;
};
// The line columns the movement windows pick from, by name: sn, mon, yr,
// EntityNo, XDate, AccNo, AName, Madeen, Daeen, moredesc, description,
// docno, xcurr, xrate, amount. `masked` writes the amounts "###,###,###.000"
// (zero as ".000"); otherwise "###,###,##0.000".
LineColumn lineColumn(const QString& name, const QString& caption, bool masked = true);
// Sets the grid's columns over `list` (which the form keeps).
void setLineColumns(ledgerui::Grid* grid, const journallists::List& list, const QList<LineColumn>& columns);

// The heading lines of a movement report: the printing date and time, and
// the operator when `withOperator`.
QString printedLine(bool withOperator);

// The day book's print (also the year book's): landscape, a running line
// number, the entry, date, amounts, account and texts of every line, and
// the two totals as the boxes show them.
vrep::Report dayBookReport(const QString& title, const journallists::List& list, const QString& debit,
                           const QString& credit);

} // namespace reportui
