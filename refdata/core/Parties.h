// Customers (`agencies`) and vendors (`vendors`), each with its own ledger
// account in the chart (`acclist`): the reads and writes of the two party
// forms and their pick-lists, as plain functions over a connection to the
// company database, so that they run and are tested without a window.
//
// A save writes the account, the party and their audit rows in one unit of
// work: it writes all of them or none, so a refused or failed save can
// simply be repeated. The saves take the operator context, whose connection
// they write on and whose operator signs their audit rows.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include <optional>

namespace parties {

// Where the chart keeps a party's own account.
struct ChartPlace {
    int accLevel = 0;  // the deepest level of the chart (GenAccLevel)
    int compId = 0;    // installation number of the station (GenCompID)
};

// A customer or vendor type: an account one level above the parties'
// accounts, under the customers' or the vendors' branch of the chart.
struct AccountType {
    QString ano;
    QString aname;
};
QList<AccountType> accountTypes(vdb::Connection& company, const QString& branchCode, int accLevel);

// The next free account of a type: the type's number followed by three
// digits, 001 for the first. `full` when 999 is taken: the next number
// would belong to the following type, so none is proposed.
struct AccountProposal {
    QString account;
    bool full = false;
};
AccountProposal proposeAccount(vdb::Connection& company, const QString& typeNo, int accLevel);

// The customer number proposed for a new customer of the type: the type's
// largest number plus 1, leaving out customers marked "TIPLYxxxx"; for the
// first customer of a type, characters 6 to 9 of its account.
QString proposeCustomerNumber(vdb::Connection& company, const QString& typeNo, const QString& account);
// The vendor number proposed: the largest of all vendors plus 1, leaving out
// vendors marked "VTX"; for the first vendor, characters 6 to 9 of its account.
QString proposeVendorNumber(vdb::Connection& company, const QString& account);

// Why a write was refused; nothing was written.
enum class Refusal {
    None,
    NotFound,          // the row was deleted meanwhile
    AccountOfAnother,  // another party of the same kind owns the account
    NumberTaken,       // another party of the same kind has the number
    AccountInChart,    // a new customer account that the chart holds already
    HasLedgerRows,     // the party's own ledger has rows
    HasJournalLines,   // the party's account has journal lines
    AccountNotDigits,  // an account number with anything but digits
    // An account outside the customers' heading of the chart (the vendors'
    // for a vendor): a cash box, a bank or an expense taken for a party's
    // own account would post the party's debts into it.
    AccountOutsideHeading,
};

// Whether `account` lies under `heading` (the chart's customers' or vendors'
// branch, GenClientCode or GenVendorCode): it begins with it and is longer.
// Nothing lies under an empty heading.
bool underHeading(const QString& account, const QString& heading);
// The refusal of an account outside its heading, naming both.
QString outsideHeading(const QString& account, const QString& heading, bool vendors);

struct SaveOutcome {
    Refusal refusal = Refusal::None;
    int sn = 0;                   // the row written
    bool accountCreated = false;  // the chart got the account in this save
};

// ---------------------------------------------------------------- customers

struct Customer {
    QString agencyid;  // customer number
    QString agency;    // name
    QString ename, name, tel1, tel2, fax, email, site, notes;
    QString maxdebit = QStringLiteral("0");  // decimal text
    bool comp_status = false;  // inactive
    bool nocomm = false;       // without commission
    bool isnotclient = false;  // special (VIP) account
    QString GenAccNo;          // the customer's account
    QString iatano = QStringLiteral("0");
    QString amadeusid = QStringLiteral("0");
    QString custype, xcurr, LYDAgencyID;
    int groupid = 0;
};

std::optional<Customer> loadCustomer(vdb::Connection& company, int sn);

// Adds the customer with its account at the chart's deepest level. Refused
// when the account is not under the customers' heading (ctx's
// GenClientCode), when another customer has the number or the account, or
// when the chart holds the account already.
SaveOutcome addCustomer(const core::Context& ctx, const Customer& customer, const ChartPlace& place);
// Writes every column but `sn` of the customer `sn`, with the same refusals
// as an add, leaving the customer's own row out of them (the account it
// holds already is not asked to be under the heading again); an account the
// chart lacks is created as an add creates it, one it holds is renamed.
SaveOutcome modifyCustomer(const core::Context& ctx, int sn, const Customer& customer, const ChartPlace& place);
// Deletes the customer `sn` unless its ledger (`agentmove`) or its account's
// journal lines (`details`) have rows, with its audit row ("حذف عميل"), on
// ctx's connection in one transaction. The account stays in the chart.
// The ledger is read under locks, so a document posting to the customer
// while the delete runs either ends first and refuses the delete, or waits.
Refusal deleteCustomer(const core::Context& ctx, int sn);

// ---------------------------------------------------------------- vendors

struct Vendor {
    QString code;  // vendor number: digits only
    QString unicode, vendorName;
    QString GLaccno;  // the vendor's account
    QString vendortype;
    // percentages as decimal texts
    QString officecomm = QStringLiteral("0"), agentcomm = QStringLiteral("0"), domcomm = QStringLiteral("0"),
            domagentcomm = QStringLiteral("0"), cashprcnt = QStringLiteral("0");
    QString casaNo;
    bool inactive = false;
    QString tel1, tel2, fax, website, email, contactperson;
    QString iatano = QStringLiteral("0");
    QString amadeusid = QStringLiteral("0");
};

std::optional<Vendor> loadVendor(vdb::Connection& company, int sn);

// Adds the vendor, always active. An account missing from the chart is
// created at its deepest level; an existing one is used as it is. Refused
// when the account is not under the vendors' heading (ctx's GenVendorCode)
// or another vendor has the number or the account. A vendor number that
// is not digits raises std::invalid_argument.
SaveOutcome addVendor(const core::Context& ctx, const Vendor& vendor, const ChartPlace& place);
// Writes every column but `sn` of the vendor `sn` (the inactive flag too),
// with the refusals of an add, leaving the vendor's own row out of them.
SaveOutcome modifyVendor(const core::Context& ctx, int sn, const Vendor& vendor, const ChartPlace& place);
// Deletes the vendor `sn` unless its ledger (`vendorstatment`) or its
// account's journal lines have rows, with its audit row ("حذف مزود"), as
// deleteCustomer does. The account stays in the chart.
Refusal deleteVendor(const core::Context& ctx, int sn);

// ---------------------------------------------------------------- imports

// What an import did: either every row was written (`rows` of them), or
// nothing was, and `failedRow` (the sheet's row number) and `reason` say
// where and why.
struct ImportOutcome {
    int rows = 0;
    int failedRow = 0;
    QString reason;
    QString serverText;  // a write the server refused: its own words, for the log
    bool ok() const { return failedRow == 0; }
};

// Customers from row 3 of the sheet on: B number, C name, D account,
// E telephone, F type; stored in the local currency "LYD", active, without
// commission, for the context's installation. Blank rows are skipped. Every
// row is checked before the first is written (an account under the
// customers' heading that no other customer has, a number no other has),
// and all are written in one transaction with one audit row
// (core::WriteImportTrace: "agencies" or "vendors" and the count).
// `progress` (when given) hears how many of the rows have been checked and
// then written, so that the form can show it instead of a frozen window.
// The sheet comes as its cells' texts, rows[0] being row 1 (the windowed
// side reads the workbook: refdata/PartyImport.h).
using ImportProgress = std::function<void(int done, int total)>;
using Cells = QVector<QStringList>;
ImportOutcome importCustomers(const core::Context& ctx, const Cells& sheet, const ImportProgress& progress = {});
// Vendors from row 3 on: B number, C name, D account, E telephone, F type;
// each account under the vendors' heading.
ImportOutcome importVendors(const core::Context& ctx, const Cells& sheet, const ImportProgress& progress = {});

// ---------------------------------------------------------------- texts

// A decimal text (digits with at most one point) rewritten with the
// decimals of a format such as "0.000", rounded half away from zero on the
// text itself; nullopt for anything else. A format without a point gives a
// whole number; an empty format leaves the text as it is.
std::optional<QString> formatDecimal(const QString& text, const QString& format);
// True for a text of digits only (not empty).
using vtext::isDigits;

} // namespace parties
