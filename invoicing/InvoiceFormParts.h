// What the invoice windows share in their boxes and grid: how a box is
// made, how an amount is read from one and shown in one, the typed figures,
// the workstation's scratch rows with the ones the grid lists, the grid's
// columns over them, and the list of bank accounts an invoice may print.
#pragma once

#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/ui/RowGrid.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace invoicing::form {

const core::Context& context();

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false);
QPushButton* button(QWidget* parent, const char* name, const QString& caption);
QCheckBox* check(QWidget* parent, const char* name, const QString& caption);
// Enter in `from` moves to `to` when it can take the focus.
void moveOnEnter(QWidget* from, QWidget* to);
// Digits, Backspace, Enter and one decimal point.
void numericBox(QLineEdit* box);
// A typed figure: a numeric box; leaving it puts `emptyText` into an empty
// box, then runs `after` (the totals again).
void figureBox(QLineEdit* box, const QString& emptyText, std::function<void()> after);

// An amount at the company's places, without separators.
QString shown(const money::Amount& a);
// What a box holds as an amount (separators dropped); 0 when it is not one.
money::Amount read(const QLineEdit* box);
// Zero at the company's places ("0.000").
QString zeroText();

// The workstation's scratch rows, and among them the ones the grid lists
// (their service and customer exist). Sums and saves take every row.
class ListedLines {
public:
    void reload(const core::Context& ctx);
    void clear();
    const QList<ScratchLine>& all() const { return all_; }
    int count() const { return int(listed_.size()); }
    bool isEmpty() const { return listed_.isEmpty(); }
    // The line shown in grid row `row`.
    const ScratchLine& at(int row) const { return all_.at(listed_.at(row)); }
    bool hasRow(int row) const { return row >= 0 && row < listed_.size(); }
    QList<ScratchLine> listed() const;

private:
    QList<ScratchLine> all_;
    QList<int> listed_;
};

// Grid columns over the listed lines.
vui::RowGridModel::Column lineColumn(const ListedLines& lines, const QString& name, const QString& caption,
                                     std::function<QString(const ScratchLine&)> text);
vui::RowGridModel::Column amountColumn(const ListedLines& lines, const QString& name, const QString& caption,
                                       std::function<money::Amount(const ScratchLine&)> value);

// The head of an invoice's print from its window's boxes: the number with
// the customer's running number, the date, the addressee and the customer.
// With `nameWhenNoAddressee` an empty addressee prints the customer's name.
struct PrintedHeadBoxes {
    QLineEdit *number, *subNumber;
    QDateEdit* date;
    QLineEdit *to, *custNo, *custName;
};
void fillPrintHead(InvoicePrintData& d, const PrintedHeadBoxes& b, bool nameWhenNoAddressee);

// Fills `box` with the names of the bank accounts, none chosen; a company
// without accounts leaves the box as it was.
void listBankAccounts(QComboBox* box);
// The bank block of the account chosen in `list` while `tick` is ticked;
// nothing (the block stays as it was) otherwise.
std::optional<QStringList> chosenBankBlock(const QCheckBox* tick, const QComboBox* list);

// The customer whose number is in `custNo`: his name and account shown in
// `name` and `account` (emptied for an unknown customer). An empty box
// changes nothing and finds nobody.
std::optional<Customer> showCustomer(const QLineEdit* custNo, QLineEdit* name, QLineEdit* account);

// The head of a saved invoice's window: its number boxes and "عرض", the
// date, the customer (number, name, account), the currency, "السادة" and
// the remarks, in the rows the invoice view and the reprint share.
struct InvoiceHead {
    QWidget *number, *numberYear, *show, *date, *customer, *customerName, *account, *currency, *to, *remarks;
};
QGridLayout* invoiceHeadLayout(QWidget* parent, const InvoiceHead& boxes);
// The figures row under the lines: sum, services, their percentage, total.
QHBoxLayout* figuresLayout(QWidget* parent, QWidget* sum, QWidget* services, QWidget* percent, QWidget* total);

} // namespace invoicing::form
