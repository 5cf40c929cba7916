// The parts the three ledger forms (account ledger, summary account,
// main-account summary) build and run alike. The forms name their
// components the same way, so the templates here fill and wire the members
// of those names on whichever of the three forms they are given.
#pragma once

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/ReportForms.h"
#include "platform/report/Report.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>

namespace ledgerui {

// ---------------------------------------------------------------- building


// The account row (lblAccNo, E1, SpeedButton1, Edit4) and the period row
// (DTP1, DTP2, CheckBox1) in a grid at the top of a ledger form; the grid,
// for the form's own rows below.
template <class Form>
QGridLayout* addAccountAndPeriod(Form* f, QVBoxLayout* layout)
{
    auto* top = new QGridLayout;
    layout->addLayout(top);
    f->lblAccNo = new QLabel(QStringLiteral("رقم الحساب"), f);
    f->lblAccNo->setObjectName(QStringLiteral("lblAccNo"));
    f->E1 = new QLineEdit(f);
    f->E1->setObjectName(QStringLiteral("E1"));
    f->E1->setMaximumWidth(140);
    makeAccountBox(f->E1);
    f->SpeedButton1 = new QToolButton(f);
    f->SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    f->SpeedButton1->setText(QStringLiteral("..."));
    f->SpeedButton1->setFocusPolicy(Qt::NoFocus);
    f->Edit4 = new QLineEdit(f);
    f->Edit4->setObjectName(QStringLiteral("Edit4"));
    f->Edit4->setReadOnly(true);
    top->addWidget(f->lblAccNo, 0, 0);
    top->addWidget(f->E1, 0, 1);
    top->addWidget(f->SpeedButton1, 0, 2);
    top->addWidget(f->Edit4, 0, 3, 1, 3);

    f->DTP1 = new vui::DateEdit(f);
    f->DTP1->setObjectName(QStringLiteral("DTP1"));
    f->DTP2 = new vui::DateEdit(f);
    f->DTP2->setObjectName(QStringLiteral("DTP2"));
    f->CheckBox1 = new QCheckBox(QStringLiteral("حسب التاريخ"), f);
    f->CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    f->CheckBox1->setChecked(true);
    top->addWidget(new QLabel(QStringLiteral("من"), f), 1, 0);
    top->addWidget(f->DTP1, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("الى"), f), 1, 2);
    top->addWidget(f->DTP2, 1, 3);
    top->addWidget(f->CheckBox1, 1, 4);
    return top;
}

// A push button of the button row.
QPushButton* addButton(QWidget* form, QHBoxLayout* row, const char* name, const QString& caption);

// The button row: B1 "عرض", BitBtn1 "الارصدة" (on the forms with a
// balances view), B3 "طباعة", BitBtn2 "للإكسل", B4 "اغلاق".
template <class Form>
void addButtons(Form* f, QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    f->B1 = addButton(f, row, "B1", QStringLiteral("عرض"));
    if constexpr (requires { f->BitBtn1; })
        f->BitBtn1 = addButton(f, row, "BitBtn1", QStringLiteral("الارصدة"));
    f->B3 = addButton(f, row, "B3", QStringLiteral("طباعة"));
    f->BitBtn2 = addButton(f, row, "BitBtn2", QStringLiteral("للإكسل"));
    f->B4 = addButton(f, row, "B4", QStringLiteral("اغلاق"));
    row->addStretch();
    layout->addLayout(row);
}

// The two pages: the list (DBGrid2) and the balances view (DBGrid1).
template <class Form>
void addPages(Form* f, QVBoxLayout* layout)
{
    f->pages = new QStackedWidget(f);
    f->pages->setObjectName(QStringLiteral("pages"));
    f->DBGrid2 = new vui::RowGrid(f->pages);
    f->DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    f->DBGrid1 = new vui::RowGrid(f->pages);
    f->DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    f->pages->addWidget(f->DBGrid2);
    f->pages->addWidget(f->DBGrid1);
    layout->addWidget(f->pages, 1);
}

// The total boxes Edit1, Edit2, Edit3 and the side label lblSide of `f`,
// made on `parent`.
template <class Parts>
void makeTotals(Parts* f, QWidget* parent)
{
    f->Edit1 = makeTotalBox(parent, "Edit1");
    f->Edit2 = makeTotalBox(parent, "Edit2");
    f->Edit3 = makeTotalBox(parent, "Edit3");
    f->lblSide = new QLabel(parent);
    f->lblSide->setObjectName(QStringLiteral("lblSide"));
}
template <class Form>
void makeTotals(Form* f)
{
    makeTotals(f, f);
}

// The total boxes under their headings "مجموع المدين", "مجموع الدائن", "الرصيد".
template <class Form>
void addHeadedTotals(Form* f, QVBoxLayout* layout)
{
    makeTotals(f);
    reportui::addBalanceTotals(f, layout, f->Edit1, f->Edit2, f->Edit3, f->lblSide);
}

// The columns of a balances view over `balances`, amounts shown at the
// company's places in `style`.
QList<vui::RowGridModel::Column> balanceColumns(const accountledger::Balances& balances, money::Shown style);

// The form's menu `name` with its entry F41 "بحث في الدليل" (F4), opened by
// a right click on the form; the entry runs `f41Click`. Its entry Esc1
// "اغلاق" (Esc) closes the form, as Esc does in the other forms, before the
// main window's "خروج" sees the key.
QAction* addSearchMenu(vui::Form* form, QMenu*& menu, const char* name, std::function<void()> f41Click);

// ---------------------------------------------------------------- handlers

// Enter in each widget moves the focus to the next one.
void chainEnter(std::initializer_list<QWidget*> widgets);

// F4 alone runs `f41Click`; true when the key was taken.
bool takeF4(QKeyEvent* event, const std::function<void()>& f41Click);

// The handlers every ledger form has: leaving E1, the buttons (BitBtn1 where
// there is one) and SpeedButton1; B4 closes the form.
template <class Form>
void connectCommon(Form* f)
{
    vui::onExit(f->E1, [f] { f->E1Exit(); });
    auto click = [f](QAbstractButton* button, auto handler) {
        vui::connect(button, &QAbstractButton::clicked, f, [f, handler] { (f->*handler)(); });
    };
    click(f->B1, &Form::B1Click);
    if constexpr (requires { f->BitBtn1; })
        click(f->BitBtn1, &Form::BitBtn1Click);
    click(f->B3, &Form::B3Click);
    click(f->BitBtn2, &Form::BitBtn2Click);
    vui::connect(f->B4, &QPushButton::clicked, f, [f] { f->Close(); });
    click(f->SpeedButton1, &Form::SpeedButton1Click);
}

// The boxes of one set of totals.
struct TotalBoxes {
    QLineEdit* debit;
    QLineEdit* credit;
    QLineEdit* balance;
    QLabel* side;
};
// The company's zero in every box, no side.
void clearTotals(const TotalBoxes& boxes);
// The totals with their looks and the side of the balance.
void showTotals(const TotalBoxes& boxes, const accountledger::Totals& totals);

// Opens the journal entry on the grid's current line, if any.
template <class Lines>
void openEntryAt(const vui::RowGrid* grid, const Lines& lines)
{
    const int row = grid->currentRow();
    if (row < 0 || row >= lines.size())
        return;
    openJournalEntry(lines[row].xdate, lines[row].entityNo);
}

// ---------------------------------------------------------------- reports and exports

// Ruled cells, and the shaded bold heading cells of a report.
vrep::Style ruled();
vrep::Style headStyle();
// The bold ruled cells of the sums at the end of a report.
vrep::Style boldRuled();
// A value that prints as the company's zero left blank, read left to right.
QString blankCell(const QString& text);

// The heading of a ledger report: "<title> - حساب <name>" for the account
// and period, printed now by the operator (when `withOperator`).
Heading reportHeading(const QString& title, const QString& name, const QString& accNo,
                      const accountledger::Period& period, bool withOperator);
// A report with the heading on every page and the page number below.
vrep::Report headedReport(const Heading& heading);

} // namespace ledgerui
