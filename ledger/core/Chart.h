// The chart of accounts (`acclist` of the company database): the numbering
// of new sub-accounts, the writes of the chart form and the check and write
// of an imported chart, as plain functions over a connection to the company
// database. The workbook export and reading and the printed list are the
// windowed side's (ledger/Chart.h).
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace chart {

// ---------------------------------------------------------------- levels

// Accounts longer than this many digits are never numbered by the chart.
inline constexpr int MaxNumberLength = 9;

// Digits of an account number on `level` of a chart `depth` levels deep:
// 1, 2, 3, 5, 6, 9 for depth 6 and 1, 2, 4, 6, 9 for depth 5; 0 for any
// other depth or level.
int numberLength(int depth, int level);

// The level of an account: its stored `acclevel`, or (for an account written
// without one, as the customer and vendor forms may) the level its number's
// length stands for; 0 when neither tells.
int levelOf(int storedLevel, const QString& ano, int depth);

// A posting account is one whose number is longer than three characters.
inline bool isPostingAccount(const QString& ano) { return ano.size() > 3; }

// ---------------------------------------------------------------- reading

struct Account {
    QString ano;
    QString aname;
    int acclevel = 0;  // 0 when not stored
    QString xcurr;
    QString accgroup, accName_En, accShortn;
};

// Every account in number order (the order of the tree).
QList<Account> accounts(vdb::Connection& company);

struct AccountDetails {
    QString ano;
    QString aname;
    int acclevel = 0;
    QString xcurr;
    QString accgroup;
    QString accName_En;
    QString accShortn;
};
std::optional<AccountDetails> find(vdb::Connection& company, const QString& ano);

// ---------------------------------------------------------------- adding

// What the operator gives a new account, or the new values of one.
struct AccountValues {
    QString aname;
    QString xcurr;       // a currency code as typed; empty for none
    QString accgroup;    // a group number of acctypeindx; empty for none
    QString accName_En;
    QString accShortn;
};

enum class AddStatus {
    Added,          // the account was written
    Proposed,       // nextNumber() only: the number the add would give
    NoName,
    UnknownDepth,   // the chart is neither 5 nor 6 levels deep
    ParentMissing,  // the parent is no longer in the chart
    ParentUnknownLevel,
    DeepestLevel,   // the parent is on the chart's deepest level
    RangeFull,      // every number of the parent's range is taken
    NumberTaken,
};

struct AddResult {
    AddStatus status = AddStatus::ParentMissing;
    QString parent;
    QString ano;        // the new number, when one was computed
    int acclevel = 0;   // the new account's level
    int capacity = 0;   // sub-accounts the parent can hold
    // The box the form shows for the status (the confirmation for Added).
    QString message() const;
};

// The number the next sub-account of `parent` gets: the parent's number
// followed by a sequence part as wide as the step from the parent's level to
// the next (one digit, two, or three), one above the largest sequence part
// of the parent's sub-accounts, starting at 1. A sequence part that no
// longer fits its width is refused (RangeFull) rather than spilling into a
// neighbour's range. Status Proposed when a number was found.
AddResult nextNumber(vdb::Connection& company, const QString& parent, int depth);

// Adds a sub-account under `parent` with the next number, in one
// transaction that holds the parent's row while it numbers and writes, so
// that two workstations adding under one parent do not take one number.
// With `ctx` (whose company connection is `company`), the account added
// writes its audit row ("دليل الحسابات", "اضافة حساب": the number and the
// name) in the same transaction.
AddResult addSubAccount(vdb::Connection& company, const QString& parent, int depth, const AccountValues& values,
                        const core::Context* ctx = nullptr);

// The add as its form shows it: the account added (its confirmation the
// completion text), or the refusal as an error, on the name box when the
// name is missing. No parent chosen (an empty `parent`) is a refusal that
// says nothing and writes nothing.
core::Outcome<AddResult> addAccount(vdb::Connection& company, const QString& parent, int depth,
                                    const AccountValues& values, const core::Context* ctx = nullptr);

// Writes one account with the given number and level: `acctype` 0 for an
// odd first digit and 1 for an even one, `accgroup` "-1" when none is given.
// A number in use writes nothing (NumberTaken).
AddStatus insertAccount(vdb::Connection& company, const QString& ano, int acclevel, const AccountValues& values);

// ---------------------------------------------------------------- changing

// Renames the account; with `allValues` also writes its group ("0" when
// none), English name, short name and currency. The number and level never
// change. False when the account is no longer in the chart. With `ctx`, its
// audit row ("دليل الحسابات", "تعديل حساب": the number and the new name) in
// the same transaction.
bool updateAccount(vdb::Connection& company, const QString& ano, const AccountValues& values, bool allValues,
                   const core::Context* ctx = nullptr);

enum class DeleteStatus { Deleted, Allowed, NotFound, TopLevel, HasMovements, HasSubAccounts, OwnedByCustomer,
                          OwnedByVendor };
QString message(DeleteStatus status);

// Whether the account may be deleted: not a level-1 account, no journal line
// and no customer- or vendor-ledger row on its number, not the account of a
// customer or a vendor, no sub-account (an account whose number begins with
// its own). Allowed when nothing stands in the way.
DeleteStatus checkDelete(vdb::Connection& company, const QString& ano, int depth);
// Checks again and deletes, in one transaction; with `ctx`, its audit row
// ("دليل الحسابات", "حذف حساب": the number and the name) in it.
DeleteStatus deleteAccount(vdb::Connection& company, const QString& ano, int depth,
                           const core::Context* ctx = nullptr);

// ---------------------------------------------------------------- import

struct ImportRow {
    int acclevel = 0;
    QString ano;
    QString aname;
    // What the file tells of the account besides, each only where the file
    // has the column (nullopt where it has not; an empty text where its
    // cell is empty).
    std::optional<QString> xcurr{}, accgroup{}, accName_En{}, accShortn{};
};

// A sheet checked as a whole before anything is written. From row 2 on,
// each row holds the level in column A, the number in B and the name in C;
// a sheet whose column A is empty on every row takes the level from column
// D, where the chart's own export writes it. Columns E to H, where the chart's
// own export writes them, hold the currency, the group, the English name and
// the short name: a column that no row fills is none of the file's. Empty
// rows are skipped.
struct ImportCheck {
    QVector<ImportRow> rows;
    QString error;  // the first problem, naming its row; empty when none
    bool ok() const { return error.isEmpty(); }
};
//
// The accounts must also make a chart of `depth` levels (5 or 6; any other
// value takes the file's own deepest level when that is 5 or 6, else 6): no
// level deeper than that, every number as long as its level's number is on
// such a chart, and every account below level 1 under a parent of the level
// above that the file holds too. So nothing is emptied for a file that
// would leave a chart the program cannot number.
// The sheet comes as its cells' texts, rows[0] being row 1 (the windowed
// side reads the workbook: ledger/Chart.h).
using Cells = QVector<QStringList>;
ImportCheck checkSheet(const Cells& sheet, int depth = 0);

// ---------------------------------------------------------------- replacing the chart

// What an import writes besides what its rows tell.
struct ChartStamp {
    // A new posting account (one the chart does not hold yet, its number
    // longer than three characters) from a file without a currency column:
    // refuses the import when true (the chart form: a box would be offered
    // in a currency nobody chose for it), is written with none when false. A
    // heading is never posted to and needs none; an empty cell of the
    // currency column tells none.
    bool newNeedsCurrency = false;
    bool installation = false;  // `GenCompID`: the context's installation number
};

// The accounts that journal lines, customers or vendors use and that `kept`
// does not hold, each as its number followed by its users in brackets, in
// number order; empty when `kept` holds every account in use.
QStringList accountsInUseMissing(vdb::Connection& company, const QSet<QString>& kept);

// The one road by which a whole chart replaces the old one (the chart form's
// import and the administrator's migration import): in one transaction, the
// chart is held, the accounts in use are checked against `rows` and, when
// each is there, the accounts the rows lack are deleted, the rows are
// written and one audit row ("Import From Excel", "acclist", the count of
// accounts) is written. An account the chart holds already keeps what the
// rows do not tell of it: its currency, type, group, English and short
// names and installation number stay as stored unless its row gives a
// value (an empty cell changes nothing); it takes the row's level and name.
// A new account takes the row's values, the type the chart form gives (0
// for an odd first digit, 1 for an even one) and the group "-1" when the
// row gives none. An account in use that the rows lack, or a new account
// whose currency the rows do not tell where `stamp` needs one, refuses the
// whole import, naming each such account, and nothing is written.
// `writing`, when given, is told the index of each row before it is
// written, so that a caller can name the row a vdb::DbError (which leaves
// with the chart as it was) came from.
core::Outcome<> replaceChart(const core::Context& ctx, const QVector<ImportRow>& rows, const ChartStamp& stamp,
                             const std::function<void(int)>& writing = {});

} // namespace chart
