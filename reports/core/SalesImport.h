// The import of an airline's sales report: the sheet read by its header
// names, its lines grouped into tickets (as they are read: the work tables
// get them only for a run that keeps them, under a run key of its own),
// checked against the register, priced with the customer's commission and
// registered as services (`foreigntrans` with its
// `foretax` and `foredetails` rows). No journal line, no ledger row and no
// audit row: the services are posted afterwards (ServicePosting.h).
//
// Two layouts share the by-header reader:
// - Cut: the ticket text "075-1234567890-1" gives the carrier (its first
//   three characters) and the document number (without its first four and
//   its last two); the staff is found by agent id and carrier in `videcom`;
//   every column but flight number, currency and service code must be there.
// - Whole: the whole ticket text is the document number, the Vendor cell the
//   carrier; the staff cell is a user number of four characters and a sign,
//   found among the operators or the sign-ins; no column is required.
// Two more have fixed columns: the consolidator's daily report (rows from
// row 6, every row a service in euros on the report's day, bought from the
// vendor chosen on the form) and the staff report (fifteen columns from row
// 3, the staff found by reservation-system code, sold in the local
// currency). ImportOptions::of gives each its differences in the pipeline.
//
// Lines are grouped by the ticket's carrier, document number and status:
// coupon lines of one ticket that differ in passenger, booking reference or
// staff are still one ticket, their amounts summed, and the ticket takes the
// first line's customer, passenger and staff in sheet order.
//
// Registration runs in transactions of at most `batchSize` tickets, each
// whole or absent: one locking query finds the batch's tickets already
// registered, the new ones go in with one multi-row insert, and their tax
// and segment rows are made from them by the server (`usn` the service's
// key) in the same statement. Every number is drawn inside the batch's
// transaction; the run's TR number is drawn (and recorded in `trsn`) by its
// first batch, so it is claimed whenever a ticket was written, whatever
// happens to a later batch.
#pragma once

#include "platform/sheet/Sheet.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "reports/core/ServicePosting.h"

#include <QDate>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vsheet {
struct Sheet;
class SheetError;
}

namespace reports::salesimport {

enum class Layout {
    Cut,           // the Ajniha report: document number cut from the ticket text
    Whole,         // the Egyptian report: the whole ticket text
    Consolidator,  // the consolidator's daily report: fixed columns from row 6
    Staff,         // the staff report's fifteen fixed columns from row 3
};

// The placeholder customer number and vendor code of a blank cell, and the
// sign and branch of staff that cannot be found.
inline const QString kPlaceholderParty = QStringLiteral("998899");
inline const QString kUnknownSign = QStringLiteral("ZQ");

// The status code of a Status cell as the sheet has it (case-sensitive,
// untrimmed).
QString mapStatus(Layout layout, const QString& cell);

// One sheet line as the work table `templw` keeps it (texts as written).
struct WorkLine {
    int line = 0;  // the sheet's row number
    QString paxname, pnr, tktclass, docno, xdate, flightno, status, xcurr;
    QString fare, tax, comm;  // exact decimal texts
    QString opid, vendorid, ft, carrier, routex, clientid, bid, srvcode;
    QString sheetStatus;      // the Status cell unmapped (`lwtempft.status`)
    QString mapFt;            // the customer number of the map (`lwtempft.ft`)
};

// A line the import does not register, and why (shown and exportable at the
// end of the import).
struct Unmatched {
    int line = 0;
    QString ticket;  // the ticket text of the line
    QString reason;
};

struct ReadResult {
    // A refused sheet: the message of its first missing column; nothing is
    // written for it.
    QString refusal;
    QList<WorkLine> lines;
    int blankTickets = 0;  // lines without a ticket number, skipped
    QList<Unmatched> unmatched;
    QStringList warnings;  // staff codes not found (the Whole layout)
};

// How the ticket's amounts are worked out.
enum class Pricing {
    // The airline reports: the customer owes fare + tax less the commission
    // on the fare; a refund keeps back 5 % of the fare.
    Airline,
    // The consolidator: the line's commission is the company's extra on the
    // customer, owed with fare and tax; a refund also gives it back.
    Consolidator,
};

struct ImportOptions {
    Layout layout = Layout::Cut;

    // ---- what the fixed layouts take from the window
    // The vendor account chosen on the form; empty: the placeholder vendor's.
    QString vendorAccount;
    // The consolidator's report day: every ticket's issue date.
    QDate issueDay;

    // ---- how the layouts differ in the pipeline (ImportOptions::of)
    // Lines of one carrier, number and status are one ticket; otherwise
    // every line is a service of its own.
    bool groupLines = true;
    // The ticket-to-customer map (`lwtempft`) is written and applied.
    bool ticketMap = true;
    // The segment row carries the route codes; the tax row the fare; the
    // service the issuing staff's office.
    bool routeCodes = true;
    bool fareOnTaxRow = true;
    bool officeColumn = true;
    // Every ticket's service code, whatever the sheet says; empty: the sheet's.
    QString serviceCode;
    Pricing pricing = Pricing::Airline;

    // The most tickets (after grouping) one import takes; the forms pass 99.
    int maxTickets = 99;
    int batchSize = 500;
    // The customer account of a ticket whose customer number matches no
    // customer (the placeholder customer's); empty: such a ticket is not
    // registered.
    QString unknownCustomerAccount;
    // Called as tickets are done (the form's progress bar keeps the window
    // responsive), and with each log line of a ticket already registered.
    std::function<void(int done, int total)> progress;
    std::function<void(const QString& line)> log;
    // Called as the sheet is read, once for each line the operator is told
    // of at once (the summary lists them again): a line below the table
    // without a ticket number (the Cut layout and the staff report: an
    // error, the line is skipped), a staff code found among no issuing staff
    // (the Whole layout and the staff report: a warning, the line goes on
    // under the sign "ZQ"), a line whose vendor cannot be determined (the
    // consolidator: an error, the line is not imported).
    std::function<void(const QString& text, core::Severity severity)> notice;
    // Whether a ticket already registered makes a log line.
    bool logDuplicates = true;
    // Write the run's lines to the work tables under its run key and keep
    // them there after the run (tests read them); otherwise the run writes
    // no work rows.
    bool keepWorkRows = false;

    // The options of a layout with its differences set: the consolidator's
    // euro services of code "1" line by line, without map, route codes or
    // fare on the tax row; the staff import's services of code "1" in the
    // local currency, without route codes, office, fare on the tax row or
    // log lines. The forms still give the 99-ticket limit's partner fields
    // (vendor, day, placeholder customer).
    static ImportOptions of(Layout layout);
};

// Reads the first worksheet in the options' layout, looking up staff,
// vendors and customers once each per run: the by-header layouts (header
// names in row 2, data from row 3 to the last used row), the consolidator's
// fixed columns from row 6 and the staff report's from row 3.
ReadResult readSheet(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportOptions& options);
inline ReadResult readSheet(const core::Context& ctx, const vsheet::Sheet& sheet, Layout layout)
{
    ImportOptions o;
    o.layout = layout;
    return readSheet(ctx, sheet, o);
}

// The status codes of the fixed layouts' status words.
QString consolidatorStatus(const QString& word);

// The messages of the fixed layouts: a vendor that cannot be determined, a
// staff code found among no issuing staff.
QString noVendorDeterminedMessage();
QString unknownStaffMessage();
// The message of a line below the table without a ticket number.
QString extraRowsMessage();

struct ImportSummary {
    QString runKey;
    int lines = 0;          // sheet lines read
    int tickets = 0;        // after grouping
    int registered = 0;
    int duplicates = 0;
    int blankTickets = 0;
    qint64 tr = 0;          // the run's TR number; 0 when none was drawn
    QList<qint64> usns;     // the services registered, in ticket order
    QList<Unmatched> unmatched;
    QStringList warnings;
    QStringList logLines;   // "Import From Excel Error, Duplicate Ticket ==> ..."
    QString failure;        // a batch that failed: the program's message
    QString failureDetail;  // and what the server said, for the log
};

// "لم يتم تسجيل اي تذكرة من ملف الاكسل", and the end of an import that
// registered no ticket: says so, and why (the
// lines not registered with their reasons, the tickets registered before,
// the lines without a ticket number, a failed batch).
QString nothingRegisteredMessage();
QString nothingRegisteredText(const ImportSummary& s);

// Writes the unmatched lines to a workbook (line, ticket, reason) for the
// operator to correct the sheet; returns the file written.
vsheet::ExportResult exportUnmatched(const QList<Unmatched>& unmatched, const QString& path = {});

// The sheet's lines an import left unregistered: those it could not match
// and those without a ticket number.
int linesLeft(const ImportSummary& s);

// The duplicate's log line.
QString duplicateLine(const QString& status, const QString& carrier, const QString& docno);

// The message of a sheet that yields no ticket, and of too many tickets.
QString noTicketMessage();
QString tooManyMessage();
// The message of a batch the server refused (its own text: failureDetail).
QString batchFailedMessage();

// The refusal of a workbook that cannot be read, in the operator's words:
// missing, empty, not a workbook, protected, damaged, without a worksheet,
// or unpacking to more than a sales report ever holds.
QString sheetRefusal(const vsheet::SheetError& e);

// Reads the workbook and imports it. Refused with the reader's message (a
// missing column), for a file that cannot be read, a sheet without a ticket
// or with more than maxTickets. Saved with the summary, also when a batch
// failed part-way (then `failure` says so and the batches before it stay).
core::Outcome<ImportSummary> importFile(const core::Context& ctx, const QString& path, const ImportOptions& options);
core::Outcome<ImportSummary> importSheet(const core::Context& ctx, const vsheet::Sheet& sheet,
                                         const ImportOptions& options);

// Route codes r1..r8 cut from the joined route text ("AAA-BBB,BBB-CCC").
QStringList routeCodes(const QString& joined);

// ---- import and post of one vendor's tickets

// The refusal when no vendor is chosen.
QString noVendorMessage();

// The account of the placeholder customer "998899"; empty when there is none.
QString placeholderCustomerAccount(const core::Context& ctx);

struct ImportedAndPosted {
    // The import's refusal when it registered nothing (no ticket, too many);
    // the postings ran all the same.
    QString importRefusal;
    ImportSummary import;
    posting::Posted posted;
};

// Imports the sheet in the Cut layout (the customer of an unknown customer
// number is the placeholder customer's account), then posts every service
// of the vendor account `vendorAccount` dated in [from, to] that is not yet
// posted, to both ledgers and the cashier file. Refused before anything is
// read for an operator below level 3 or without a vendor, and with the
// reader's message for a sheet it refuses. Done with the success text only
// when tickets were registered; otherwise (an error box) with what the
// sheet did not give and why.
core::Outcome<ImportedAndPosted> importAndPost(const core::Context& ctx, const vsheet::Sheet& sheet,
                                               const QString& vendorAccount, const QDate& from, const QDate& to,
                                               ImportOptions options);
core::Outcome<ImportedAndPosted> importAndPostFile(const core::Context& ctx, const QString& path,
                                                   const QString& vendorAccount, const QDate& from, const QDate& to,
                                                   ImportOptions options);

// Tests and benchmarks break a run through core::setFaultHook: "salesbatch"
// fires inside each batch's transaction before its services are written.

} // namespace reports::salesimport
