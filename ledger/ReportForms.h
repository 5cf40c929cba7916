// What the general ledger's report and check windows (trial balance,
// balance sheet, movement lists, unbalanced entries, consistency checks)
// add to the report windows' kit (shell/ReportWindow.h): the currency box
// and the journal-line columns, totals and print of the movement lists.
#pragma once

#include "ledger/Analysis_Acc_Move.h"
#include "shell/ReportWindow.h"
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

// An editable list of the currency codes in their order, its text empty.
QComboBox* currencyBox(QWidget* form, const char* name);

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
void setLineColumns(vui::RowGrid* grid, const journallists::List& list, const QList<LineColumn>& columns);

// What the journal-list windows (the movement, the day book, the year book)
// hold alike: the show, print and close buttons, the grid of lines and the
// totals with the balance's side.
struct JournalListParts {
    QPushButton *B1 = nullptr, *B3 = nullptr, *B4 = nullptr;
    vui::RowGrid* DBGrid2 = nullptr;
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

// The list's totals in the boxes, each shown at `places` in `style`, the
// balance being the credit less the debit, on the side it falls.
void showCreditBalance(const JournalListParts& parts, int places, money::Shown style);

// The heading lines of a movement report: the printing date and time, and
// the operator when `withOperator`.
QString printedLine(bool withOperator);

// The day book's print (also the year book's): landscape, a running line
// number, the entry, date, amounts, account and texts of every line, and
// the two totals as the boxes show them.
vrep::Report dayBookReport(const QString& title, const journallists::List& list, const QString& debit,
                           const QString& credit);

} // namespace reportui
