// The migration of an agency's chart of accounts, its customers and the work
// table `a0` from spreadsheets. The form reads the workbook (the sheet layer)
// and hands its cells here as texts; every row is checked before anything is
// written, and the rows are written in one transaction, so a file with one
// bad row changes nothing and the operator is told which row it is.
#pragma once

#include "shell/core/Context.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace migration {

// A worksheet's cells as the program stores them: cells[0] is row 1 and
// cells[r][0] its column A. Rows may be shorter than others.
using Cells = QVector<QStringList>;

// The first data row of each layout; the rows above hold headings.
inline constexpr int ChartFirstRow = 3;
inline constexpr int CustomersFirstRow = 5;
inline constexpr int WorkTableFirstRow = 3;

// The customer type and the "no commission" mark every imported customer gets.
inline const QString ImportedCustomerType = QStringLiteral("1132");

struct Outcome {
    int written = 0;   // rows written
    int row = 0;       // the spreadsheet row of the failure; 0 when none or not a row's fault
    QString error;     // empty when everything was written
    // The database server's own text when it refused a write: for the log,
    // never shown (the clerk reads `error`, the program's own words).
    QString serverText;
    bool ok() const { return error.isEmpty(); }
    // The error with its row, as the form shows it.
    QString message() const;
};

// ---------------------------------------------------------------- chart

// Digits of an account number on `level` of a chart `depth` (5 or 6) levels
// deep, as the chart numbers its sub-accounts; 0 for any other level.
int chartNumberLength(int depth, int level);

struct ChartRow {
    int row = 0;  // spreadsheet row
    QString ano;
    QString aname;
    int level = 0;
};

struct ChartCheck {
    QVector<ChartRow> rows;
    int depth = 0;
    Outcome outcome;  // ok, or the first problem
};

// From row 3: number in column A, name in B. The file carries no levels:
// each account gets the level its number's length stands for. Lengths of 3
// or 5 digits make a chart of six levels, 4 digits one of five; a file that
// tells neither takes `currentDepth` (the chart now in the database) when it
// is 5 or 6, else six. Every number is digits only and unique, every name
// given, and every account below level 1 has its parent in the file, so the
// program can go on numbering the chart after the import.
ChartCheck checkChart(const Cells& cells, int currentDepth);
// Checks, then replaces every account of the chart with the file's, each
// with its level and the installation number, plus one audit row. An
// account that journal lines, a customer or a vendor use and that the file
// lacks refuses the whole import, naming each such account and its users
// (chart::replaceChart, the chart form's import's rule as well).
Outcome importChart(const core::Context& ctx, const Cells& cells, int currentDepth);

// ---------------------------------------------------------------- customers

struct CustomerRow {
    int row = 0;
    QString agencyid, agency, name, email, tel1;
};
struct CustomersCheck {
    QVector<CustomerRow> rows;
    Outcome outcome;
};
// From row 5: number, name, representative, e-mail, telephone.
CustomersCheck checkCustomers(const Cells& cells);
// Adds the customers to those already there. A number already in use by a
// customer is refused with its row. Imported customers have no ledger
// account yet (NULL: the account column is unique, so "none" cannot be a
// shared 0), take no commission and are active.
Outcome importCustomers(const core::Context& ctx, const Cells& cells);

// ---------------------------------------------------------------- a0

struct WorkRow {
    int row = 0;
    QString status, cvStatus, receiptno, agencyid;
    QDate xdate;  // invalid: none given
};
struct WorkCheck {
    QVector<WorkRow> rows;
    Outcome outcome;
};
// From row 3: status, CVStatus, receipt number, customer number, date
// (dd/mm/yyyy, as a date cell reads, or yyyy-mm-dd).
WorkCheck checkWorkTable(const Cells& cells);
// Replaces the rows of `a0`.
Outcome importWorkTable(const core::Context& ctx, const Cells& cells);

} // namespace migration
