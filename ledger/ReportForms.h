// What the general ledger's report and check windows (trial balance,
// balance sheet, movement lists, unbalanced entries, consistency checks)
// build alike: buttons, the currency box, the three-decimal figures and the
// colours of a pair of totals that must agree.
#pragma once

#include "ledger/Analysis_Acc_Move.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace vui {
class DateEdit;
}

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
vui::DateEdit* dateBox(QWidget* form, const char* name);

// "###,###,##0.000" and "###,###,###.000", whatever the company keeps.
QString money3(const money::Amount& value);
QString money3NoZero(const money::Amount& value);

// A pair of totals that must agree: both lime with blue text, or both red
// with yellow text.
void showPair(QLineEdit* a, QLineEdit* b, bool agree);
// The two totals written "###,###,##0.000" and coloured by whether they agree.
void showPair(QLineEdit* a, QLineEdit* b, const money::Amount& x, const money::Amount& y);

// A grid column of `member` of each of `rows` (which the form keeps),
// written "###,###,##0.000".
template <class Row>
ledgerui::GridModel::Column amountColumn(const QString& name, const QString& caption, const QVector<Row>& rows,
                                         money::Amount Row::*member)
{
    return {name, caption, [&rows, member](int r) { return money3(rows[r].*member); }, true};
}

// The row at the top of a report window, added to `layout`: each field
// after its label, then the buttons, the rest of the row empty.
void addTopRow(QWidget* form, QVBoxLayout* layout, const QList<std::pair<QString, QWidget*>>& fields,
               const QList<QPushButton*>& buttons);
// Total boxes side by side, each under its heading, and `side` (when given)
// after the last box; added to `layout`.
void addTotals(QWidget* form, QVBoxLayout* layout, const QList<std::pair<QString, QLineEdit*>>& boxes,
               QLabel* side = nullptr);
// The debit, credit and balance boxes under "مجموع المدين", "مجموع الدائن"
// and "الرصيد", with the balance's side after them.
void addBalanceTotals(QWidget* form, QVBoxLayout* layout, QLineEdit* debit, QLineEdit* credit, QLineEdit* balance,
                      QLabel* side);
// The grid with `count` rows, standing on the first when there is one.
void showRows(ledgerui::Grid* grid, qsizetype count);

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

// What the journal-list windows (the movement, the day book, the year book)
// hold alike: the show, print and close buttons, the grid of lines and the
// totals with the balance's side.
struct JournalListParts {
    QPushButton *B1 = nullptr, *B3 = nullptr, *B4 = nullptr;
    ledgerui::Grid* DBGrid2 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QLabel* lblSide = nullptr;  // "مدين" / "دائن" beside the balance

    const journallists::List& list() const { return list_; }

protected:
    // B1 "عرض", B3 "طباعة", what `beforeClose` makes, B4 "اغلاق", the grid
    // and the total boxes, made in that order (their tab order).
    void makeParts(QWidget* form, const std::function<void()>& beforeClose = {});
    // The fields after their labels and the buttons at the top, the grid
    // below, the totals at the bottom.
    void layOut(QWidget* form, const QList<std::pair<QString, QWidget*>>& fields, const QList<QPushButton*>& buttons);

    journallists::List list_;
};

// The list's totals in the boxes, each written by `format`, the balance
// being the credit less the debit, on the side it falls.
void showCreditBalance(const JournalListParts& parts, QString (*format)(const money::Amount&));

// The heading lines of a movement report: the printing date and time, and
// the operator when `withOperator`.
QString printedLine(bool withOperator);

// The day book's print (also the year book's): landscape, a running line
// number, the entry, date, amounts, account and texts of every line, and
// the two totals as the boxes show them.
vrep::Report dayBookReport(const QString& title, const journallists::List& list, const QString& debit,
                           const QString& credit);

} // namespace reportui
