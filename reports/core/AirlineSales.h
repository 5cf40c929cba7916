// The figures of the per-airline sales reports, without a window: the sales
// details of an airline (one line per service, refunds negative), its sales
// summary (issued, exchanged, refunded, voided and the balance, with the
// analysis of the taxes and the counts) and the three printed variants of
// that summary, and the tax analysis of one vendor's tickets under one
// carrier code. Every amount is read from the server's decimal figures and
// added up on the money type; each display writes one audit row.
//
// The sale and refund halves are not figured alike, and the differences are
// the reports' own: a sale's penalty is counted in its fare, its taxes and
// its total and its CP amount taken off, a refund's taxes are the five taxes
// alone and its total leaves out its CP amount and penalty before the sign
// is turned; the summary's refund fare is net of the CP amounts.
#pragma once

#include "reports/core/TicketFilters.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace vdb {
class Query;
}

namespace reports {

// ---- the airline boxes

struct AirlineVendor {
    QString code, name, account;  // vendors.code as a number, vendorname, glaccno
};
// The vendor of a typed code, read as a number ("057" finds 57); none for
// no such vendor or a text that is no number.
std::optional<AirlineVendor> vendorOfCode(const core::Context& ctx, const QString& code);
// Every vendor, by code.
QVector<AirlineVendor> airlineVendors(const core::Context& ctx);

// ---- sales details

enum class RefundChoice {
    AllTickets,      // "كل التذاكر"
    WithoutRefunds,  // "بدون التذاكر المرجعة"
    RefundsOnly,     // "التذاكر المرجعة فقط"
};
// The refund heading of the details' print ("لجميـع التذاكر"...).
QString refundHeading(RefundChoice choice);

struct DetailsRequest {
    QDate from, to;                // both days included
    QString currency;
    QString vendorAccount;         // empty: every vendor
    TicketKind kind = TicketKind::Any;
    RefundChoice refunds = RefundChoice::AllTickets;
    StaffFilter staff;
    QString airlineText;           // the typed airline number, for the audit row
};

struct SalesLine {
    QString docno, paxname, route;  // route: empty when a segment is missing
    QDate date;
    QString status, paxage;
    bool taxed = false;             // has a tax row; without one its amounts show empty
    money::Amount fare, comm, commAmount, totax, grandtot;
};

struct DetailsTotals {
    money::Amount fare, commAmount, totax, grandtot;
};
DetailsTotals totalsOf(const QVector<SalesLine>& lines);

// The lines of the request by date and document, refunds negative; refused
// without a currency or with a choice of signs and none ticked. One audit
// row "تقرير مبيعات" per display.
core::Outcome<QVector<SalesLine>> salesDetails(const core::Context& ctx, const DetailsRequest& request);

// ---- sales summary

struct SummaryRequest {
    QDate from, to;
    QString currency;
    QString vendorName;     // must be there: the airline was found
    QString vendorAccount;  // the airline filter of every figure
    TicketKind kind = TicketKind::Any;
    StaffFilter staff;
};

// The sums the summary is figured from: the issued services (every status
// but "RF": exchanges and voids among them), the exchanges, the refunds and
// the voids (counted whatever their kind).
struct SummarySums {
    struct Issued {
        money::Amount fare, wv, yr, yq, ly, xt, cp, penalty, comm;
        int count = 0;  // services with a tax row
        money::Amount tax() const { return wv + yr + yq + ly + xt + penalty + cp; }
    } issued;
    money::Amount exchangeAmount;
    int exchangeCount = 0;
    struct Refunded {
        money::Amount fare, wv, yr, yq, ly, xt, cp, comm;
        int count = 0;
        money::Amount taxes() const { return wv + yr + yq + ly + xt; }
    } refunded;
    int voidCount = 0;
};

// The order in which a run checks its boxes: the show button asks for the
// currency first, the print variants for the airline first.
enum class SummaryRun { Show, Variant };
// The sums of the request; refused without a currency, an airline name, or
// with a choice of signs and none ticked. One audit row "ملخص مبيعات".
core::Outcome<SummarySums> salesSummary(const core::Context& ctx, const SummaryRequest& request,
                                        SummaryRun run = SummaryRun::Show);

// One row of a summary sheet: the issued, refund and balance cells.
struct SheetCells {
    money::Amount issued, refund, balance;
};
struct SummarySheet {
    SheetCells fares, tax, docAmount, commission, exchanged, cheque, remit;  // cheque: variants only
    SheetCells wv, yr, yq, ly, xt, totalTaxes, cp;                           // the analysis of taxes
    int issuedCount = 0, voidCount = 0, exchangeCount = 0, refundCount = 0;
};

// The summary sheet of the show button.
SummarySheet summarySheet(const SummarySums& s);

// The printed variants: "- 8U" adds the refunds' CP amount back to their
// fares, "+ 8U" and "CP" take it off; "CP" leaves the CP amounts out of the
// refund and balance totals of taxes. The cheque amount stands in the
// balance of its row and of the remit.
enum class PrintVariant { Minus8U, Plus8U, CP };
SummarySheet variantSheet(const SummarySums& s, PrintVariant variant, const money::Amount& cheque);

// ---- tax analysis

struct AnalysisRequest {
    QDate from, to;
    QString carrier;        // the typed carrier code, matched as text
    QString vendorName;     // empty: no vendor was found, nothing is shown
    QString vendorAccount;
    StaffFilter staff;
};

struct TaxLine {
    QString tktno, paxname, route;
    QDate issuedate;
    QString status, paxage;
    bool taxed = false;
    money::Amount fare, comm, bareFare, wv, yr, yq, ly, xt, cp, penalty, total;
    // "Net Amount" of the export: the total less the commission.
    money::Amount net() const { return total - comm; }
};

struct AnalysisTotals {
    money::Amount fare, penalty, wv, yr, yq, ly, xt, cp, comm, total;
};
AnalysisTotals totalsOf(const QVector<TaxLine>& lines);

// The lines of the vendor's services under the carrier code, refunds first
// and negated (their commission keeps its sign in the total). Without a
// vendor nothing is shown and no message given (an empty refusal); with a
// choice of signs and none ticked, refused. One audit row "تقرير مبيعات".
core::Outcome<QVector<TaxLine>> taxAnalysis(const core::Context& ctx, const AnalysisRequest& request);

// ---- the statements: each report's one statement with its values bound,
// as the reports send it (the benches send it bare as well)

void detailsQuery(vdb::Query& q, const DetailsRequest& request);
void summaryQuery(vdb::Query& q, const SummaryRequest& request);
void analysisQuery(vdb::Query& q, const AnalysisRequest& request);

// The dates of the audit rows, as the workstation writes them.
QString auditDate(const QDate& d);

} // namespace reports
