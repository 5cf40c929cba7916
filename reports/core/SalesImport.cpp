#include "reports/core/SalesImport.h"

#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "refdata/core/Lookups.h"
#include "services/core/TicketGate.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace reports::salesimport {

namespace {

using money::Amount;

// ---------------------------------------------------------------- the header

enum Field {
    Vendor, Client, Pax, Pnr, Class, Ticket, IssueDate, FlightNo, FlightDate, Status, Fare, Tax, Comm, Staff,
    Route, Curr, SrvCode, FieldCount
};

struct FieldNames {
    Field field;
    QStringList names;
};

const QList<FieldNames>& fieldNames()
{
    static const QList<FieldNames> names = {
        {Vendor, {QStringLiteral("Vendor")}},
        {Client, {QStringLiteral("Client")}},
        {Pax, {QStringLiteral("Passenger Name"), QStringLiteral("Pax")}},
        {Pnr, {QStringLiteral("PNR"), QStringLiteral("Ref")}},
        {Class, {QStringLiteral("Class")}},
        {Ticket, {QStringLiteral("Ticket#"), QStringLiteral("DocNo")}},
        {IssueDate, {QStringLiteral("Date of Issue Local"), QStringLiteral("IssueDate")}},
        {FlightNo, {QStringLiteral("Flt#")}},
        {FlightDate, {QStringLiteral("Flight Date")}},
        {Status, {QStringLiteral("Status")}},
        {Fare, {QStringLiteral("Face-Value"), QStringLiteral("Fare")}},
        {Tax, {QStringLiteral("Total Tax"), QStringLiteral("Tax")}},
        {Comm, {QStringLiteral("Comm."), QStringLiteral("Comm")}},
        {Staff, {QStringLiteral("Agent ID"), QStringLiteral("UserSign")}},
        {Route, {QStringLiteral("Route")}},
        {Curr, {QStringLiteral("Curr")}},
        {SrvCode, {QStringLiteral("SrvCode")}},
    };
    return names;
}

// The columns the Cut layout cannot do without, in the order they are
// checked, with the message of each.
struct Required {
    Field field;
    QString message;
};
const QList<Required>& required()
{
    static const QList<Required> list = {
        {Vendor, QStringLiteral("عمود رقم المزود غير صحيح")},
        {Client, QStringLiteral("عمود رقم العميل غير صحيح")},
        {Pax, QStringLiteral("عمود اسم المسافر غير صحيح")},
        {Pnr, QStringLiteral("عمود PNR  غير صحيح")},
        {Class, QStringLiteral("عمود Class  غير صحيح")},
        {Ticket, QStringLiteral("عمود   غير DocNo صحيح")},
        {IssueDate, QStringLiteral("عمود  تاريخ الاصدار غير صحيح")},
        {FlightDate, QStringLiteral("عمود تاريخ الرحلة  غير صحيح")},
        {Status, QStringLiteral("عمود حالة التذكرة  غير صحيح")},
        {Fare, QStringLiteral("عمود السعر الاساسي  غير صحيح")},
        {Tax, QStringLiteral("عمود الضرائب   غير صحيح")},
        {Comm, QStringLiteral("عمود العمولة غير صحيح")},
        {Staff, QStringLiteral("عمود اسم موظف الاصدار غير صحيح")},
        {Route, QStringLiteral("عمود مسار الرحلة غير صحيح")},
    };
    return list;
}

constexpr int kHeaderRow = 2;
constexpr int kFirstDataRow = 3;
constexpr int kSearchedColumns = 35;

// The column of each field (0: none); the rightmost naming column wins.
QVector<int> headerColumns(const vsheet::Sheet& sheet)
{
    QVector<int> at(FieldCount, 0);
    const int last = std::min(kSearchedColumns, sheet.columnCount());
    for (int c = 1; c <= last; ++c) {
        const QString head = sheet.cell(kHeaderRow, c).text.toUpper();
        if (head.isEmpty())
            continue;
        for (const FieldNames& f : fieldNames())
            for (const QString& n : f.names)
                if (head == n.toUpper())
                    at[f.field] = c;
    }
    return at;
}

// ---------------------------------------------------------------- look-ups

// Staff, vendors and customers, each asked of the server once per run.
class Lookups {
public:
    explicit Lookups(const core::Context& ctx) : ctx_(ctx) {}

    struct Staff {
        QString sign, branch;
        bool found = false;
    };

    // By agent id and carrier in `videcom`.
    Staff agent(const QString& agentId, const QString& carrier)
    {
        const QString key = agentId + QChar(1) + carrier;
        auto it = agents_.find(key);
        if (it != agents_.end())
            return *it;
        vdb::Query q(ctx_.company());
        q.setSql(QStringLiteral("SELECT BID, usersign FROM videcom WHERE operator = :operator AND CarrierCode = :carrier "
                                "LIMIT 1"));
        q.bind(QStringLiteral("operator"), agentId).bind(QStringLiteral("carrier"), carrier);
        q.open();
        Staff s{kUnknownSign, QStringLiteral("0"), false};
        if (!q.eof())
            s = {q.field(1).asString(), q.field(0).isNull() ? QStringLiteral("0") : q.field(0).asString(), true};
        return *agents_.insert(key, s);
    }

    // By user number (four characters) and sign among the operators, then
    // the sign-ins.
    Staff user(const QString& staff)
    {
        auto it = users_.find(staff);
        if (it != users_.end())
            return *it;
        const QString userId = staff.left(4), sign = staff.mid(4, 2);
        Staff s{kUnknownSign, QStringLiteral("0"), false};
        for (const char* table : {"operators", "login"}) {
            vdb::Query q(ctx_.operators());
            q.setSql(QStringLiteral("SELECT usersign, Officeid FROM %1 WHERE userid = :userid AND usersign = :usersign "
                                    "LIMIT 1")
                         .arg(QLatin1String(table)));
            q.bind(QStringLiteral("userid"), userId).bind(QStringLiteral("usersign"), sign);
            q.open();
            if (!q.eof()) {
                s = {q.field(0).asString(), q.field(1).isNull() ? QStringLiteral("0") : q.field(1).asString(), true};
                break;
            }
        }
        return *users_.insert(staff, s);
    }

    // By the reservation-system code among the operators, then the sign-ins.
    Staff byCode(const QString& code)
    {
        auto it = codes_.find(code);
        if (it != codes_.end())
            return *it;
        Staff s{kUnknownSign, QStringLiteral("0"), false};
        for (const char* table : {"operators", "login"}) {
            vdb::Query q(ctx_.operators());
            q.setSql(QStringLiteral("SELECT usersign FROM %1 WHERE vrsyl = :code LIMIT 1").arg(QLatin1String(table)));
            q.bind(QStringLiteral("code"), code);
            q.open();
            if (!q.eof()) {
                s = {q.field(0).asString(), QString(), true};
                break;
            }
        }
        return *codes_.insert(code, s);
    }

    // The vendor's account by its code; empty when none has it.
    QString vendorAccount(const QString& code)
    {
        auto it = vendors_.find(code);
        if (it != vendors_.end())
            return *it;
        const std::optional<lookups::Party> vendor = lookups::vendorNumbered(ctx_.company(), code);
        return *vendors_.insert(code, vendor ? vendor->account : QString());
    }

    // The customer's account by its number; "0" when none has it.
    QString customerAccount(const QString& number)
    {
        auto it = customers_.find(number);
        if (it != customers_.end())
            return *it;
        const std::optional<lookups::Party> customer = lookups::customerNumbered(ctx_, number, false);
        return *customers_.insert(number, customer ? customer->account : QStringLiteral("0"));
    }

private:
    const core::Context& ctx_;
    QHash<QString, Staff> agents_, users_, codes_;
    QHash<QString, QString> vendors_, customers_;
};

// ---------------------------------------------------------------- cells

// The issue date of a cell: a date cell, or a text in the workstation's
// short date, day first, with four digits of year or two ("15/3/24"). A
// two-digit year is taken within fifty years of `thisYear` either side, as
// the workstation reads a typed date: "24" is 2024, "80" 1980 in 2026.
std::optional<QDate> issueDate(const vsheet::Cell& cell, int thisYear)
{
    if (cell.kind == vsheet::Cell::Kind::Date && cell.date.isValid())
        return cell.date;
    const QString text = cell.valueText().trimmed();
    const QString day = text.section(QLatin1Char(' '), 0, 0);
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd-MM-yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(day, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    static const QRegularExpression shortYear(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2})$"));
    const QRegularExpressionMatch m = shortYear.match(day);
    if (m.hasMatch()) {
        const int base = thisYear - 50;
        int year = m.captured(4).toInt() + base / 100 * 100;
        if (year < base)
            year += 100;
        const QDate d(year, m.captured(3).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Whether a cell the row reads holds a formula whose result the file does
// not keep: its value is unknown, and taking it for nothing would register
// a tax or a commission of 0.
bool unreadCell(const vsheet::Sheet& sheet, int row, const QList<int>& columns)
{
    for (int c : columns)
        if (c > 0 && sheet.cell(row, c).formulaWithoutValue)
            return true;
    return false;
}

QString unreadReason()
{
    return QStringLiteral("خلية محسوبة بمعادلة لم تحفظ قيمتها في الملف، يجب فتح الملف وحفظه في برنامج الجداول "
                          "ثم اعادة الاستيراد");
}

std::optional<Amount> amountOf(const vsheet::Cell& cell, int places)
{
    money::ParseOptions options;
    options.allowGrouping = true;
    options.emptyIsZero = true;
    return Amount::parse(cell.valueText().trimmed(), places, options);
}

Amount amountText(const QString& text, int places) { return Amount::fromDecimalText(text, places); }

QString ticketNo(Layout layout, const QString& ticket)
{
    return layout == Layout::Cut ? ticket.mid(4, std::max<int>(0, int(ticket.size()) - 6)) : ticket;
}

// The message of the first column the Cut layout needs and the sheet lacks;
// empty when none is missing. A sheet without data rows is not checked: it
// yields no ticket anyway.
QString missingColumn(const vsheet::Sheet& sheet, const QVector<int>& col)
{
    if (sheet.rowCount() < kFirstDataRow)
        return {};
    for (const Required& req : required())
        if (col[req.field] == 0)
            return req.message;
    return {};
}

// Draws the next TR number and records it in `trsn`, inside the caller's
// transaction.
qint64 drawTr(vdb::Connection& c)
{
    vdb::Query draw(c);
    draw.setSql(QStringLiteral("CALL spDrawTR(@vtxTr)"));
    draw.exec();
    vdb::Query read(c);
    read.setSql(QStringLiteral("SELECT @vtxTr"));
    read.open();
    return read.field(0).asInt64();
}

QString cellText(const vsheet::Sheet& sheet, int row, int column)
{
    return column > 0 ? sheet.cell(row, column).valueText() : QString();
}

QString reasonText(const char* why) { return QString::fromUtf8(why); }

} // namespace

QString mapStatus(Layout layout, const QString& cell)
{
    if (cell == QLatin1String("REFUND"))
        return QStringLiteral("RF");
    if (cell == QLatin1String("VOID"))
        return QStringLiteral("VO");
    if (cell == QLatin1String("ETKT"))
        return QStringLiteral("NW");
    if (cell == QLatin1String("TKTT"))
        return layout == Layout::Cut ? QStringLiteral("EX") : QStringLiteral("NW");
    return QStringLiteral("EX");
}

QString duplicateLine(const QString& status, const QString& carrier, const QString& docno)
{
    return QStringLiteral("Import From Excel Error, Duplicate Ticket ==> ") + status + QLatin1Char(' ') + carrier +
           QLatin1Char('-') + docno;
}

vsheet::ExportResult exportUnmatched(const QList<Unmatched>& unmatched, const QString& path)
{
    QVector<QVariantList> rows;
    for (const Unmatched& u : unmatched)
        rows << QVariantList{u.line, u.ticket, u.reason};
    vsheet::ExportOptions o;
    o.path = path;
    o.title = QStringLiteral("Unmatched");
    o.headings = {QStringLiteral("السطر"), QStringLiteral("التذكرة"), QStringLiteral("السبب")};
    o.open = path.isEmpty();
    return vsheet::exportRows(rows, o);
}

int linesLeft(const ImportSummary& s) { return int(s.unmatched.size()) + s.blankTickets; }

QString noTicketMessage() { return QStringLiteral("لا توجد في الملف تذاكر يمكن استيرادها"); }
QString tooManyMessage() { return QStringLiteral("لا يمكن استيراد اكثر من 99 تذكرة في مرة واحدة"); }

QStringList routeCodes(const QString& joined)
{
    QStringList codes;
    const int length = int(joined.size());
    for (int k = 1; k <= 8; ++k)
        codes << (length > 4 * k - 3 ? joined.mid(4 * k - 4, 3) : QString());
    return codes;
}

namespace {

// Tells the operator at once what the run meets line by line (the notices
// of ImportOptions); the summary lists it again.
void tell(const ImportOptions& o, const QString& text, core::Severity severity)
{
    if (o.notice)
        o.notice(text, severity);
}

ReadResult readByHeader(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportOptions& options)
{
    const Layout layout = options.layout;
    const int thisYear = ctx.workstationNow().date().year();
    ReadResult r;
    const QVector<int> col = headerColumns(sheet);
    const QList<int> readColumns(col.begin(), col.end());
    if (layout == Layout::Cut) {
        r.refusal = missingColumn(sheet, col);
        if (!r.refusal.isEmpty())
            return r;
    }
    Lookups look(ctx);
    // To the sheet's last used row: a row count taken for the last row number
    // would drop the last lines of a sheet whose first row is empty.
    for (int row = kFirstDataRow; row <= sheet.rowCount(); ++row) {
        auto text = [&](Field f) { return cellText(sheet, row, col[f]); };
        const QString ticket = text(Ticket);
        const QString docno = ticketNo(layout, ticket.trimmed()).trimmed();
        const bool noTicket = ticket.trimmed().isEmpty() || docno.isEmpty();
        // A line whose cells include a formula of unknown value stops there;
        // a totals line below the table (its sums unknown too) has no ticket.
        if (unreadCell(sheet, row, noTicket ? QList<int>{col[Ticket]} : readColumns)) {
            r.unmatched.append({row, ticket, unreadReason()});
            continue;
        }
        if (noTicket) {
            // A totals row or a blank line below the table: no service. The
            // Cut layout tells the operator at once that the sheet has extra
            // lines to delete, and goes on.
            ++r.blankTickets;
            if (layout == Layout::Cut)
                tell(options, extraRowsMessage(), core::Severity::Error);
            continue;
        }
        const std::optional<QDate> date =
            col[IssueDate] ? issueDate(sheet.cell(row, col[IssueDate]), thisYear) : std::nullopt;
        if (!date) {
            r.unmatched.append({row, ticket, reasonText("تاريخ الاصدار غير صحيح")});
            continue;
        }
        std::optional<Amount> amounts[3];
        const Field money[3] = {Fare, Tax, Comm};
        bool bad = false;
        for (int i = 0; i < 3; ++i) {
            amounts[i] = col[money[i]] ? amountOf(sheet.cell(row, col[money[i]]), ctx.places)
                                       : std::optional<Amount>(ctx.zero());
            bad = bad || !amounts[i];
        }
        if (bad) {
            r.unmatched.append({row, ticket, reasonText("مبلغ غير صحيح في السعر او الضرائب او العمولة")});
            continue;
        }

        WorkLine w;
        w.line = row;
        w.docno = docno;
        w.carrier = layout == Layout::Cut ? ticket.trimmed().left(3) : text(Vendor).trimmed();
        w.paxname = text(Pax);
        w.pnr = text(Pnr);
        w.tktclass = text(Class).mid(1, 1);
        w.xdate = date->toString(QStringLiteral("dd/MM/yyyy"));
        w.flightno = text(FlightNo);
        w.sheetStatus = text(Status);
        w.status = mapStatus(layout, w.sheetStatus);
        w.xcurr = col[Curr] ? text(Curr) : QStringLiteral("LYD");
        w.fare = amounts[0]->toString();
        w.tax = amounts[1]->toString();
        w.comm = amounts[2]->toString();
        w.routex = text(Route);
        w.srvcode = col[SrvCode] ? text(SrvCode).trimmed() : QStringLiteral("1");

        const QString staff = text(Staff);
        Lookups::Staff who;
        if (layout == Layout::Cut) {
            who = look.agent(staff, w.carrier);
        } else {
            who = look.user(staff);
            if (!who.found) {
                // The line goes on under the unknown sign; the operator is
                // warned for each such line.
                tell(options, unknownStaffMessage(), core::Severity::Warning);
                if (!r.warnings.contains(unknownStaffMessage()))
                    r.warnings << unknownStaffMessage();
            }
        }
        w.opid = who.sign;
        w.bid = who.branch;

        const QString vendorCode = text(Vendor).trimmed();
        w.vendorid = look.vendorAccount(vendorCode.isEmpty() ? kPlaceholderParty : vendorCode);
        const QString client = text(Client).trimmed();
        w.ft = client.isEmpty() ? kPlaceholderParty : client;
        w.mapFt = w.ft;
        w.clientid = look.customerAccount(w.ft);
        r.lines.append(w);
    }
    return r;
}

// The consolidator's fixed columns.
namespace fcm {
constexpr int kFirstRow = 6;
constexpr int Customer = 2, Carrier = 5, Ticket = 6, Total = 7, Tax = 8, Pax = 13, Status = 15, Pnr = 16,
              Route = 17, Comm = 18;
} // namespace fcm

// The consolidator's report: every row from row 6 a service sold in euros
// on the report's day to the row's customer, bought from the form's vendor;
// the fare is the total less the taxes, and the taxes carry 5 more.
ReadResult readConsolidator(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportOptions& o)
{
    ReadResult r;
    Lookups look(ctx);
    const QString day = o.issueDay.toString(QStringLiteral("dd/MM/yyyy"));
    const QString placeholderAccount = [&] {
        const QString a = look.customerAccount(kPlaceholderParty);
        return a == QLatin1String("0") ? QString() : a;
    }();
    const QList<int> readColumns{fcm::Customer, fcm::Carrier, fcm::Ticket, fcm::Total, fcm::Tax,
                                 fcm::Pax,      fcm::Status,  fcm::Pnr,    fcm::Route, fcm::Comm};
    for (int row = fcm::kFirstRow; row <= sheet.rowCount(); ++row) {
        auto text = [&](int column) { return cellText(sheet, row, column); };
        const QString ticket = text(fcm::Ticket).trimmed();
        if (unreadCell(sheet, row, ticket.isEmpty() ? QList<int>{fcm::Ticket} : readColumns)) {
            r.unmatched.append({row, ticket, unreadReason()});
            continue;
        }
        if (ticket.isEmpty()) {
            // A totals row or a blank line below the table: no service.
            ++r.blankTickets;
            continue;
        }
        const std::optional<Amount> total = amountOf(sheet.cell(row, fcm::Total), ctx.places);
        const std::optional<Amount> tax = amountOf(sheet.cell(row, fcm::Tax), ctx.places);
        const std::optional<Amount> comm = amountOf(sheet.cell(row, fcm::Comm), ctx.places);
        if (!total || !tax || !comm) {
            r.unmatched.append({row, ticket, reasonText("مبلغ غير صحيح في السعر او الضرائب او العمولة")});
            continue;
        }
        const QString vendor =
            !o.vendorAccount.trimmed().isEmpty() ? o.vendorAccount.trimmed() : look.vendorAccount(kPlaceholderParty);
        if (vendor.isEmpty()) {
            // Told for each such line, which is not imported; the others are.
            tell(o, noVendorDeterminedMessage(), core::Severity::Error);
            r.unmatched.append({row, ticket, noVendorDeterminedMessage()});
            continue;
        }
        WorkLine w;
        w.line = row;
        w.docno = ticket;
        w.carrier = text(fcm::Carrier).trimmed();
        w.paxname = text(fcm::Pax);
        w.pnr = text(fcm::Pnr);
        w.tktclass = QStringLiteral("Y");
        w.xdate = day;
        w.flightno = QStringLiteral("000");
        w.sheetStatus = text(fcm::Status);
        w.status = consolidatorStatus(w.sheetStatus);
        w.xcurr = QStringLiteral("EUR");
        w.fare = (*total - *tax).rounded(2).toString();
        w.tax = (*tax + Amount::fromInt(5, ctx.places)).rounded(2).toString();
        w.comm = comm->toString();
        w.routex = text(fcm::Route);
        w.opid = kUnknownSign;
        w.bid = QStringLiteral("0");
        w.vendorid = vendor;
        const QString client = text(fcm::Customer).trimmed();
        w.ft = client.isEmpty() ? kPlaceholderParty : client;
        // A customer number no customer has sells to the placeholder customer.
        const QString account = look.customerAccount(w.ft);
        w.clientid = account == QLatin1String("0") ? placeholderAccount : account;
        r.lines.append(w);
    }
    return r;
}

// The staff report's fifteen fixed columns.
namespace staff {
constexpr int kFirstRow = 3;
constexpr int Customer = 2, Pax = 3, Pnr = 4, Class = 5, Ticket = 6, IssueDate = 7, FlightNo = 8, Status = 10,
              Fare = 11, Tax = 12, Comm = 13, Staff = 14, Route = 15;
} // namespace staff

// The staff report: every row from row 3 a coupon line of an airline's
// ticket, the issuing staff found by reservation-system code, sold in the
// local currency and bought from the form's vendor.
ReadResult readStaffReport(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportOptions& o)
{
    ReadResult r;
    Lookups look(ctx);
    const QString vendor =
        !o.vendorAccount.trimmed().isEmpty() ? o.vendorAccount.trimmed() : look.vendorAccount(kPlaceholderParty);
    const int thisYear = ctx.workstationNow().date().year();
    const QList<int> readColumns{staff::Customer, staff::Pax,  staff::Pnr, staff::Class, staff::Ticket,
                                 staff::IssueDate, staff::FlightNo, staff::Status, staff::Fare, staff::Tax,
                                 staff::Comm,     staff::Staff, staff::Route};
    for (int row = staff::kFirstRow; row <= sheet.rowCount(); ++row) {
        auto text = [&](int column) { return cellText(sheet, row, column); };
        const QString ticket = text(staff::Ticket).trimmed();
        const QString docno = ticketNo(Layout::Cut, ticket).trimmed();
        if (unreadCell(sheet, row, docno.isEmpty() ? QList<int>{staff::Ticket} : readColumns)) {
            r.unmatched.append({row, ticket, unreadReason()});
            continue;
        }
        if (docno.isEmpty()) {
            // A totals line below the table: told at once, then skipped.
            ++r.blankTickets;
            tell(o, extraRowsMessage(), core::Severity::Error);
            continue;
        }
        const std::optional<QDate> date = issueDate(sheet.cell(row, staff::IssueDate), thisYear);
        if (!date) {
            r.unmatched.append({row, ticket, reasonText("تاريخ الاصدار غير صحيح")});
            continue;
        }
        const std::optional<Amount> fare = amountOf(sheet.cell(row, staff::Fare), ctx.places);
        const std::optional<Amount> tax = amountOf(sheet.cell(row, staff::Tax), ctx.places);
        const std::optional<Amount> comm = amountOf(sheet.cell(row, staff::Comm), ctx.places);
        if (!fare || !tax || !comm) {
            r.unmatched.append({row, ticket, reasonText("مبلغ غير صحيح في السعر او الضرائب او العمولة")});
            continue;
        }
        WorkLine w;
        w.line = row;
        w.docno = docno;
        w.carrier = ticket.left(3);
        w.paxname = text(staff::Pax);
        w.pnr = text(staff::Pnr);
        w.tktclass = text(staff::Class).mid(1, 1);
        w.xdate = date->toString(QStringLiteral("dd/MM/yyyy"));
        w.flightno = text(staff::FlightNo);
        w.sheetStatus = text(staff::Status);
        w.status = mapStatus(Layout::Cut, w.sheetStatus);
        w.xcurr = ctx.localCurrency;
        w.fare = fare->toString();
        w.tax = tax->toString();
        w.comm = comm->toString();
        w.routex = text(staff::Route);
        const Lookups::Staff who = look.byCode(text(staff::Staff));
        if (!who.found) {
            tell(o, unknownStaffMessage(), core::Severity::Warning);
            if (!r.warnings.contains(unknownStaffMessage()))
                r.warnings << unknownStaffMessage();
        }
        w.opid = who.sign;
        w.vendorid = vendor;
        const QString client = text(staff::Customer).trimmed();
        w.ft = client.isEmpty() ? kPlaceholderParty : client;
        // The ticket-to-customer map keeps the customer cell as the sheet
        // has it.
        w.mapFt = text(staff::Customer);
        w.clientid = look.customerAccount(w.ft);
        r.lines.append(w);
    }
    return r;
}

// A ticket registered from some of its coupon lines would keep amounts
// short of the sheet's, and the duplicate check would then refuse the sheet
// once mended: a line that cannot be read stops every line of its ticket,
// each listed with the line that stopped it.
void stopWholeTickets(ReadResult& r, Layout layout)
{
    const Layout numbering = layout == Layout::Staff ? Layout::Cut : layout;
    QHash<QString, const Unmatched*> stopped;
    for (const Unmatched& u : r.unmatched) {
        const QString docno = ticketNo(numbering, u.ticket.trimmed()).trimmed();
        if (!docno.isEmpty() && !stopped.contains(docno))
            stopped.insert(docno, &u);
    }
    if (stopped.isEmpty())
        return;
    QList<Unmatched> alsoStopped;
    for (auto it = r.lines.begin(); it != r.lines.end();) {
        const auto by = stopped.constFind(it->docno);
        if (by == stopped.constEnd()) {
            ++it;
            continue;
        }
        const Unmatched& cause = **by;
        alsoStopped.append({it->line, cause.ticket,
                            QStringLiteral("سطر آخر من التذكرة (السطر %1) لم يقرأ: ").arg(cause.line) + cause.reason});
        it = r.lines.erase(it);
    }
    r.unmatched += alsoStopped;
    std::sort(r.unmatched.begin(), r.unmatched.end(),
              [](const Unmatched& a, const Unmatched& b) { return a.line < b.line; });
}

} // namespace

ReadResult readSheet(const core::Context& ctx, const vsheet::Sheet& sheet, const ImportOptions& options)
{
    ReadResult r;
    switch (options.layout) {
    case Layout::Consolidator:
        r = readConsolidator(ctx, sheet, options);
        break;
    case Layout::Staff:
        r = readStaffReport(ctx, sheet, options);
        break;
    default:
        r = readByHeader(ctx, sheet, options);
        break;
    }
    if (options.groupLines)
        stopWholeTickets(r, options.layout);
    return r;
}

QString consolidatorStatus(const QString& word)
{
    if (word == QLatin1String("RFND"))
        return QStringLiteral("RF");
    if (word == QLatin1String("CANX"))
        return QStringLiteral("VO");
    if (word == QLatin1String("TKTT"))
        return QStringLiteral("NW");
    return QStringLiteral("EX");
}

QString noVendorDeterminedMessage() { return QStringLiteral("لم يتمكن البرنامج من تحديد المزود بصورة صحيحة"); }

QString extraRowsMessage()
{
    return QStringLiteral("يوجد خطـأ في ملف الاكسل، لا يمكن الاستمرار يجب مسح اسطر اضافية اسفل جدول الاكسل");
}

QString unknownStaffMessage()
{
    return QStringLiteral("رمز موظف الاصدار الموجود بملف الاكسل غير موجود في موظفي اصدار فانتورو، ربما لا يتمكن "
                          "البرنامج من  عملية الاستيراد");
}

ImportOptions ImportOptions::of(Layout layout)
{
    ImportOptions o;
    o.layout = layout;
    if (layout == Layout::Consolidator) {
        o.groupLines = false;
        o.ticketMap = false;
        o.routeCodes = false;
        o.fareOnTaxRow = false;
        o.serviceCode = QStringLiteral("1");
        o.pricing = Pricing::Consolidator;
    } else if (layout == Layout::Staff) {
        o.routeCodes = false;
        o.fareOnTaxRow = false;
        o.officeColumn = false;
        o.logDuplicates = false;
        o.serviceCode = QStringLiteral("1");
    }
    return o;
}

namespace {

// One ticket: the lines of one carrier, document number and status.
struct TicketRow {
    QString vendorid, clientid, docno, pnr, status, paxname, carrier, opid, bid, srvcode, salecurr, routex;
    QDate date;
    Amount fare, tax, comm;
    int firstLine = 0;
    QString ticketText;
    int gateShare = 0;  // the ticket gate's row its number falls in
};

// A random key of 32 hexadecimal digits.
QString newRunKey() { return QUuid::createUuid().toString(QUuid::Id128); }

// The ticket-to-customer map applied to the lines: every line takes the
// account of its own customer number (the placeholder account for a number
// no customer has), and every line of a ticket that the sheet calls "VOID"
// keeps no amounts. Worked out here, from the accounts the reader looked up
// once per customer, so the lines are final before they are grouped (and
// written as work rows).
void applyMap(QList<WorkLine>& lines, QStringList& glaccnos, const QString& unknownCustomerAccount)
{
    // The sheet's status is compared trimmed and in capitals: "void" or
    // "VOID " is still a void, never an exchange that keeps its amounts.
    QSet<QString> voided;
    for (const WorkLine& w : lines)
        if (w.sheetStatus.trimmed().toUpper() == QLatin1String("VOID"))
            voided.insert(w.docno);
    glaccnos.clear();
    glaccnos.reserve(lines.size());
    for (WorkLine& w : lines) {
        // The reader's "0": no customer has the number.
        const QString account = w.clientid == QLatin1String("0") ? unknownCustomerAccount : w.clientid;
        glaccnos << account;
        w.clientid = account;
        if (voided.contains(w.docno)) {
            w.fare = w.tax = w.comm = QStringLiteral("0");
            w.status = QStringLiteral("VO");
        }
    }
}

// The run's lines into `templw` and the map into `lwtempft` for a run that
// keeps them, in multi-row inserts of a thousand lines. The columns the import leaves at their
// constant values ("1" for the rate, "0" for the amounts it does not fill,
// no remarks) take them from the tables' defaults.
void writeWorkLines(const core::Context& ctx, const QString& runKey, const QList<WorkLine>& lines,
                    const QStringList& glaccnos, bool withMap)
{
    constexpr int kChunk = 1000;
    vdb::runInTransaction(ctx.company(), [&] {
        for (int from = 0; from < lines.size(); from += kChunk) {
            vdb::Insert lw(QStringLiteral("templw")), ft(QStringLiteral("lwtempft"));
            for (int i = from; i < std::min<int>(from + kChunk, int(lines.size())); ++i) {
                const WorkLine& w = lines[i];
                lw.row();
                lw.set(QStringLiteral("runkey"), runKey)
                    .set(QStringLiteral("line"), w.line)
                    .set(QStringLiteral("paxname"), w.paxname)
                    .set(QStringLiteral("pnr"), w.pnr)
                    .set(QStringLiteral("tktclass"), w.tktclass)
                    .set(QStringLiteral("docno"), w.docno)
                    .set(QStringLiteral("xdate"), w.xdate)
                    .set(QStringLiteral("flightno"), w.flightno)
                    .set(QStringLiteral("flightdate"), w.xdate)
                    .set(QStringLiteral("status"), w.status)
                    .set(QStringLiteral("xcurr"), w.xcurr)
                    .set(QStringLiteral("fare"), w.fare)
                    .set(QStringLiteral("tax"), w.tax)
                    .set(QStringLiteral("salecurr"), w.xcurr)
                    .set(QStringLiteral("opid"), w.opid)
                    .set(QStringLiteral("vendorid"), w.vendorid)
                    .set(QStringLiteral("ft"), w.ft)
                    .set(QStringLiteral("carrier"), w.carrier)
                    .set(QStringLiteral("routex"), w.routex)
                    .set(QStringLiteral("comm"), w.comm)
                    .set(QStringLiteral("clientid"), w.clientid)
                    .set(QStringLiteral("bid"), w.bid)
                    .set(QStringLiteral("SrvCode"), w.srvcode);
                if (!withMap)
                    continue;
                ft.row();
                ft.set(QStringLiteral("runkey"), runKey)
                    .set(QStringLiteral("line"), w.line)
                    .set(QStringLiteral("docno"), w.docno)
                    .set(QStringLiteral("ft"), w.mapFt)
                    .set(QStringLiteral("status"), w.sheetStatus)
                    .set(QStringLiteral("glaccno"), glaccnos[i]);
            }
            lw.exec(ctx.company());
            if (withMap)
                ft.exec(ctx.company());
        }
        return 0;
    });
}

// The run's lines grouped into tickets, in the order their first lines
// stand in the sheet (the reader keeps them in that order).
QList<TicketRow> groupTickets(const core::Context& ctx, const QList<WorkLine>& lines, const ImportOptions& options)
{
    QList<TicketRow> tickets;
    QHash<QString, int> at;
    at.reserve(lines.size());
    for (const WorkLine& w : lines) {
        const QString key = options.groupLines ? w.carrier + QChar(1) + w.docno + QChar(1) + w.status
                                               : QString::number(w.line);
        auto it = at.find(key);
        if (it == at.end()) {
            TicketRow t;
            t.vendorid = w.vendorid;
            t.clientid = w.clientid;
            t.docno = w.docno;
            t.pnr = w.pnr;
            t.status = w.status;
            t.paxname = w.paxname;
            t.date = QDate::fromString(w.xdate, QStringLiteral("dd/MM/yyyy"));
            t.carrier = w.carrier;
            t.opid = w.opid;
            t.bid = w.bid;
            t.srvcode = options.serviceCode.isEmpty() ? w.srvcode : options.serviceCode;
            t.salecurr = w.xcurr;
            t.routex = w.routex;
            t.fare = amountText(w.fare, ctx.places);
            t.tax = amountText(w.tax, ctx.places);
            t.comm = amountText(w.comm, ctx.places);
            t.firstLine = w.line;
            t.ticketText = w.carrier + QLatin1Char('-') + w.docno;
            at.insert(key, int(tickets.size()));
            tickets.append(t);
        } else {
            TicketRow& t = tickets[*it];
            t.routex += QLatin1Char(',') + w.routex;
            t.fare += amountText(w.fare, ctx.places);
            t.tax += amountText(w.tax, ctx.places);
            t.comm += amountText(w.comm, ctx.places);
        }
    }
    return tickets;
}

// The commission percent of each ticket, from the vendor's rate, the
// customer's no-commission flag and the special commission of the pair.
class Commissions {
public:
    explicit Commissions(const core::Context& ctx) : ctx_(ctx) {}

    money::Rate percent(const TicketRow& t)
    {
        if (t.comm.isZero())
            return {};
        if (noComm(t.clientid))
            return {};
        const QString key = t.vendorid + QChar(1) + t.clientid + QChar(1) + t.carrier;
        auto it = special_.find(key);
        if (it == special_.end()) {
            vdb::Query q(ctx_.company());
            q.setSql(QStringLiteral("SELECT AgencyComm FROM spcomm WHERE Vglaccno = :v AND Agencygl = :c "
                                    "AND Airlineid = :a LIMIT 1"));
            q.bind(QStringLiteral("v"), t.vendorid).bind(QStringLiteral("c"), t.clientid);
            bool whole = false;
            const qint64 airline = t.carrier.toLongLong(&whole);
            q.bind(QStringLiteral("a"), whole ? QVariant(airline) : QVariant(-1));
            q.open();
            std::optional<money::Rate> r;
            if (!q.eof())
                r = money::Rate::of(q.field(0));
            it = special_.insert(key, r);
        }
        return it->has_value() ? **it : vendorRate(t.vendorid);
    }

private:
    bool noComm(const QString& account)
    {
        auto it = noComm_.find(account);
        if (it != noComm_.end())
            return *it;
        vdb::Query q(ctx_.company());
        q.setSql(QStringLiteral("SELECT nocomm FROM agencies WHERE GenAccNo = :a LIMIT 1"));
        q.bind(QStringLiteral("a"), account);
        q.open();
        return *noComm_.insert(account, !q.eof() && q.field(0).asBoolean());
    }
    money::Rate vendorRate(const QString& account)
    {
        auto it = vendor_.find(account);
        if (it != vendor_.end())
            return *it;
        vdb::Query q(ctx_.company());
        q.setSql(QStringLiteral("SELECT agentcomm FROM vendors WHERE GLaccno = :a LIMIT 1"));
        q.bind(QStringLiteral("a"), account);
        q.open();
        return *vendor_.insert(account, q.eof() ? money::Rate() : money::Rate::of(q.field(0)));
    }

    const core::Context& ctx_;
    QHash<QString, bool> noComm_;
    QHash<QString, money::Rate> vendor_;
    QHash<QString, std::optional<money::Rate>> special_;
};

// The amounts a ticket is registered with.
struct Priced {
    money::Rate percent;
    Amount commission, clientdue;
    int commissionType = 1;
};

Priced price(const TicketRow& t, const money::Rate& percent, Pricing pricing)
{
    Priced p;
    // The consolidator's commission is an extra the customer pays, given
    // back with a refund.
    const Amount extra = pricing == Pricing::Consolidator ? t.comm : Amount::fromInt(0, t.fare.places());
    if (t.status == QLatin1String("RF")) {
        const Amount penalty = t.fare.scaled(5, 100).rounded(2);
        p.clientdue = (t.fare + t.tax - extra - penalty).rounded(2);
        p.commissionType = 0;
        return p;
    }
    p.percent = percent;
    p.commission = t.fare.scaled(percent.micros(), 100LL * 1000000).rounded(2);
    p.clientdue = (t.fare + t.tax + extra - p.commission).rounded(2);
    return p;
}

// The invoice numbers of type 'Inv' in `year` and the operation serials of
// `count` services, each a block drawn by the company's own routine (so the
// import numbers and locks as every other save does, and knows nothing of
// how its counters step), in one statement, the invoice counter first as a
// service save takes it. The first number of each block is given back.
struct BatchNumbers {
    qint64 firstInvoice = 0, firstSerial = 0;
};
BatchNumbers stepCounters(vdb::Connection& c, int year, int count)
{
    vdb::Query q(c);
    q.setExpandedSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vInv INT; DECLARE vSeq BIGINT; ") +
                     core::invoiceBlockStatement(c, QStringLiteral("Inv"), year, count, QStringLiteral("vInv")) +
                     QStringLiteral("; ") + core::serialBlockStatement(QStringLiteral("vSeq"), count) +
                     QStringLiteral("; SELECT vInv, vSeq; END"));
    q.open();
    return {q.field(0).asInt64(), q.field(1).asInt64()};
}

struct BatchResult {
    qint64 tr = 0;
    QList<qint64> usns;
    QStringList duplicates;
};

BatchResult registerBatch(const core::Context& ctx, const QList<TicketRow>& tickets, const QList<Priced>& prices,
                          qint64 tr, const ImportOptions& options)
{
    vdb::Connection& c = ctx.company();
    BatchResult out;
    core::faultPoint("salesbatch");
    // The gate rows of the batch's ticket numbers first, before any
    // counter: another workstation registering one of these tickets (an
    // import of the same report, a registration form) holds its row until
    // it ends, so once they are held every registration of these tickets
    // is committed. Then which of them are registered already, in the same
    // statement (the one that starts the transaction), by a plain read: a
    // locking look held, at REPEATABLE READ, the gaps beside each number,
    // where other saves insert their own new tickets.
    QStringList docnos;
    QSet<QString> seen;
    QList<int> shares;
    for (const TicketRow& t : tickets)
        if (!seen.contains(t.docno)) {
            seen.insert(t.docno);
            docnos << t.docno;
            shares << t.gateShare;
        }
    QSet<QString> registered;
    {
        vdb::Query q(c);
        // By document number, the first column of the register's index; the
        // carrier and status are compared here.
        QStringList names;
        for (const QString& docno : docnos) {
            q.bind(QStringLiteral("d%1").arg(names.size()), docno);
            names << QStringLiteral(":d%1").arg(names.size());
        }
        q.setSql(QStringLiteral("BEGIN NOT ATOMIC %1; SELECT carrier, status, docno FROM foreigntrans "
                                "WHERE docno IN (%2); END")
                     .arg(services::lockTicketSharesSql(shares), names.join(QStringLiteral(", "))));
        q.open();
        for (; !q.eof(); q.next())
            registered.insert(q.field(0).asString() + QChar(1) + q.field(1).asString() + QChar(1) +
                              q.field(2).asString());
    }
    core::faultPoint("numbers");
    out.tr = tr;

    QList<int> fresh;
    QSet<QString> inBatch;
    for (int i = 0; i < tickets.size(); ++i) {
        const TicketRow& t = tickets[i];
        const QString key = t.carrier + QChar(1) + t.status + QChar(1) + t.docno;
        if (registered.contains(key) || inBatch.contains(key)) {
            out.duplicates << duplicateLine(t.status, t.carrier, t.docno);
            continue;
        }
        inBatch.insert(key);
        fresh << i;
    }
    if (fresh.isEmpty())
        return out;

    const int n = int(fresh.size());
    const BatchNumbers numbers = stepCounters(c, ctx.workstationNow().date().year(), n);
    const qint64 firstSerial = numbers.firstSerial, firstInvoice = numbers.firstInvoice;
    // The run's TR number after the invoice numbers and the serials, in
    // the order a registration's statement draws them: a batch holding the
    // TR counter while it waited for the invoice counter, which such a
    // statement held while it waited for the TR counter, was a deadlock. A
    // batch of duplicates alone draws none (the run claims its number at
    // its end when no batch drew it).
    if (tr == 0)
        tr = drawTr(c);
    out.tr = tr;

    core::faultPoint("foreigntrans");
    vdb::Insert services(QStringLiteral("foreigntrans"));
    const QVariant one = QStringLiteral("1");
    for (int k = 0; k < n; ++k) {
        const TicketRow& t = tickets[fresh[k]];
        const Priced& p = prices[fresh[k]];
        services.row();
        services.set(QStringLiteral("tr"), tr)
            .set(QStringLiteral("xdate"), t.date)
            .set(QStringLiteral("vendglaccno"), t.vendorid)
            .set(QStringLiteral("clientglaccno"), t.clientid)
            .set(QStringLiteral("srvscode"), t.srvcode)
            .set(QStringLiteral("docno"), t.docno)
            .set(QStringLiteral("status"), t.status)
            .set(QStringLiteral("paxage"), QStringLiteral("ADT"))
            .set(QStringLiteral("Paxname"), t.paxname)
            .set(QStringLiteral("xfrom"), t.date)
            .set(QStringLiteral("xto"), t.date)
            .set(QStringLiteral("remarks"), QString())
            .set(QStringLiteral("xcurr"), t.salecurr)
            .set(QStringLiteral("xrate"), one)
            .set(QStringLiteral("fcrvendprice"), t.fare.toVariant())
            .set(QStringLiteral("fcagentdtype"), p.commissionType)
            .set(QStringLiteral("fcagentdvalue"), p.percent.toVariant())
            .set(QStringLiteral("fcagentdamount"), p.commission.toVariant())
            .set(QStringLiteral("clientdue"), p.clientdue.toVariant())
            .set(QStringLiteral("description"), t.routex)
            .set(QStringLiteral("usersign"), t.opid)
            .set(QStringLiteral("refno"), t.pnr)
            .set(QStringLiteral("vendtax"), t.tax.toVariant());
        // The airline's commission is a discount from the vendor; the
        // consolidator's an extra on the customer.
        const QVariant zero = QStringLiteral("0");
        const bool extra = options.pricing == Pricing::Consolidator;
        services.set(QStringLiteral("vdiscount"), extra ? zero : t.comm.toVariant())
            .set(QStringLiteral("vdiscountype"), 0)
            .set(QStringLiteral("vdisvalue"), extra ? zero : t.comm.toVariant())
            .set(QStringLiteral("fccompcvalue"), extra ? t.comm.toVariant() : zero)
            .set(QStringLiteral("fccompcamount"), extra ? t.comm.toVariant() : zero)
            .set(QStringLiteral("carrier"), t.carrier)
            .set(QStringLiteral("salecurr"), t.salecurr)
            .set(QStringLiteral("salexrate"), one)
            .set(QStringLiteral("isair"), 2)
            .set(QStringLiteral("evrate"), one)
            .set(QStringLiteral("invno"), firstInvoice + k)
            .set(QStringLiteral("invType"), 1)
            .set(QStringLiteral("invstatus"), 1)
            .set(QStringLiteral("js"), 0)
            .set(QStringLiteral("opid"), ctx.userSign)
            .set(QStringLiteral("paytype"), 0)
            .set(QStringLiteral("seqsn"), firstSerial + k);
        if (options.officeColumn)
            services.set(QStringLiteral("officeid"), t.bid.toInt());
    }
    // The tax and segment rows are made by the server from the services
    // just written (their keys, carrier, number, status and amounts), in
    // the services' order, and the keys are read back by serial, all in the
    // statement that writes the services.
    core::faultPoint("foretax");
    core::faultPoint("foredetails");
    const QString batchRows = QStringLiteral("FROM foreigntrans WHERE seqsn BETWEEN %1 AND %2 ORDER BY seqsn")
                                  .arg(firstSerial)
                                  .arg(firstSerial + n - 1);
    QString taxes = QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, xt, seqsn%1) "
                                   "SELECT sn, carrier, docno, status, IF(status = 'VO', -ABS(vendtax), ABS(vendtax)), "
                                   "seqsn%2 ")
                        .arg(options.fareOnTaxRow ? QStringLiteral(", fare") : QString(),
                             options.fareOnTaxRow ? QStringLiteral(", ABS(fcrvendprice)") : QString()) +
                    batchRows;
    // The route codes r1..r8 as routeCodes() cuts them from the joined
    // route text (the service's description).
    QString routeColumns, routeValues;
    if (options.routeCodes)
        for (int i = 1; i <= 8; ++i) {
            routeColumns += QStringLiteral(", r%1").arg(i);
            routeValues += QStringLiteral(", IF(CHAR_LENGTH(description) > %1, SUBSTRING(description, %1, 3), '')")
                               .arg(4 * i - 3);
        }
    const QString segments = QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status, tktype, papertkt, "
                                            "seqsn%1) SELECT sn, carrier, docno, status, 0, 0, seqsn%2 ")
                                 .arg(routeColumns, routeValues) +
                             batchRows;
    QHash<qint64, qint64> usnOfSerial;
    {
        vdb::Query q(c);
        q.setExpandedSql(QStringLiteral("BEGIN NOT ATOMIC ") + services.expandedSql(c) + QStringLiteral(";\n") +
                         taxes + QStringLiteral(";\n") + segments + QStringLiteral(";\nSELECT sn, seqsn ") +
                         batchRows + QStringLiteral(";\nEND"));
        q.open();
        for (; !q.eof(); q.next())
            usnOfSerial.insert(q.field(1).asInt64(), q.field(0).asInt64());
    }
    if (usnOfSerial.size() != n)
        throw std::runtime_error("the services just written could not be read back");
    for (int k = 0; k < n; ++k)
        out.usns << usnOfSerial.value(firstSerial + k);
    return out;
}

} // namespace

core::Outcome<ImportSummary> importSheet(const core::Context& ctx, const vsheet::Sheet& sheet,
                                         const ImportOptions& options)
{
    using Result = core::Outcome<ImportSummary>;
    ReadResult read = readSheet(ctx, sheet, options);
    if (!read.refusal.isEmpty())
        return Result::refuse(read.refusal, {}, core::Severity::Error);

    ImportSummary s;
    s.runKey = newRunKey();
    s.lines = int(read.lines.size());
    s.blankTickets = read.blankTickets;
    s.unmatched = read.unmatched;
    s.warnings = read.warnings;

    QStringList glaccnos;
    if (options.ticketMap)
        applyMap(read.lines, glaccnos, options.unknownCustomerAccount);
    // The work rows are written only for whoever asked to read them: the
    // run groups its lines as they are.
    if (options.keepWorkRows)
        writeWorkLines(ctx, s.runKey, read.lines, glaccnos, options.ticketMap);
    QList<TicketRow> all = groupTickets(ctx, read.lines, options);
    s.tickets = int(all.size());
    // Lines the reader could not take are listed even when no ticket is
    // left; a sheet with neither says it holds no ticket. Nothing is
    // registered and no number is drawn either way.
    if (all.isEmpty() && s.unmatched.isEmpty())
        return Result::refuse(noTicketMessage(), {}, core::Severity::Warning);
    if (all.isEmpty())
        return Result::done(s);
    if (s.tickets > options.maxTickets)
        return Result::refuse(tooManyMessage(), {}, core::Severity::Error);

    // A ticket without a vendor, a service code or a customer account would
    // be a service no report lists or posts: it is listed instead.
    QList<TicketRow> tickets;
    for (const TicketRow& t : all) {
        const char* why = nullptr;
        if (t.vendorid.trimmed().isEmpty())
            why = "لا يوجد مزود بهذا الرقم";
        else if (t.srvcode.trimmed().isEmpty())
            why = "رمز الخدمة فارغ";
        else if (t.clientid.trimmed().isEmpty())
            why = "لا يوجد حساب للعميل";
        else if (!t.date.isValid())
            why = "تاريخ الاصدار غير صحيح";
        if (why)
            s.unmatched.append({t.firstLine, t.ticketText, QString::fromUtf8(why)});
        else
            tickets.append(t);
    }

    // Each ticket's share of the ticket gate, worked out by the server for
    // the whole run at once.
    {
        QStringList numbers;
        numbers.reserve(tickets.size());
        for (const TicketRow& t : tickets)
            numbers << t.docno;
        const QList<int> shares = services::ticketShares(ctx.company(), numbers);
        for (int i = 0; i < tickets.size(); ++i)
            tickets[i].gateShare = shares[i];
    }

    Commissions comm(ctx);
    QList<Priced> prices;
    for (const TicketRow& t : tickets)
        prices << price(t, comm.percent(t), options.pricing);

    const int batch = std::max(1, options.batchSize);
    int done = 0;
    for (int from = 0; from < tickets.size(); from += batch) {
        const int count = std::min<int>(batch, int(tickets.size()) - from);
        const QList<TicketRow> part = tickets.mid(from, count);
        const QList<Priced> partPrices = prices.mid(from, count);
        try {
            const BatchResult b = vdb::runInTransaction(ctx.company(),
                                                        [&] { return registerBatch(ctx, part, partPrices, s.tr, options); });
            s.tr = b.tr;
            s.usns << b.usns;
            s.registered += int(b.usns.size());
            s.duplicates += int(b.duplicates.size());
            if (options.logDuplicates)
                for (const QString& line : b.duplicates) {
                    s.logLines << line;
                    if (options.log)
                        options.log(line);
                }
        } catch (const std::exception& e) {
            // The operator reads the program's words; the server's own text
            // goes to the log for whoever looks into it.
            s.failure = batchFailedMessage();
            s.failureDetail = QString::fromUtf8(e.what());
            break;
        }
        done += count;
        if (options.progress)
            options.progress(done, int(tickets.size()));
    }
    // A run whose every ticket was unmatched still claims its number, as a
    // run of duplicates does.
    if (s.tr == 0 && s.failure.isEmpty()) {
        s.tr = vdb::runInTransaction(ctx.company(), [&] { return drawTr(ctx.company()); });
    }
    return Result::done(s);
}

QString batchFailedMessage()
{
    return QStringLiteral("تعذر حفظ مجموعة من التذاكر في قاعدة البيانات، لم يحفظ منها شيء");
}

QString nothingRegisteredMessage() { return QStringLiteral("لم يتم تسجيل اي تذكرة من ملف الاكسل"); }

QString nothingRegisteredText(const ImportSummary& s)
{
    constexpr int kShown = 15;
    QStringList text{nothingRegisteredMessage()};
    for (int i = 0; i < s.unmatched.size() && i < kShown; ++i) {
        const Unmatched& u = s.unmatched[i];
        text << QStringLiteral("%1  %2  %3").arg(u.line).arg(u.ticket, u.reason);
    }
    if (s.unmatched.size() > kShown)
        text << QStringLiteral("...");
    if (s.duplicates > 0)
        text << QStringLiteral("تذاكر مسجلة من قبل: %1").arg(s.duplicates);
    if (s.blankTickets > 0)
        text << QStringLiteral("اسطر بدون رقم تذكرة لم تستورد: %1").arg(s.blankTickets);
    if (!s.failure.isEmpty())
        text << s.failure;
    return text.join(QLatin1Char('\n'));
}

QString sheetRefusal(const vsheet::SheetError& e)
{
    using R = vsheet::SheetError::Reason;
    switch (e.reason()) {
    case R::CannotOpen: return QStringLiteral("لا يمكن فتح ملف الاكسل");
    case R::Empty: return QStringLiteral("ملف الاكسل فارغ");
    case R::NotWorkbook: return QStringLiteral("الملف ليس ملف اكسل (xlsx او xls)");
    case R::Encrypted: return QStringLiteral("ملف الاكسل محمي بكلمة مرور، يجب حفظه بدون كلمة مرور ثم اعادة الاستيراد");
    case R::Damaged: return QStringLiteral("ملف الاكسل تالف او غير مكتمل");
    case R::NoWorksheet: return QStringLiteral("لا توجد ورقة عمل في ملف الاكسل");
    case R::TooLarge:
        return QStringLiteral("حجم بيانات ملف الاكسل اكبر مما يمكن ان يحويه تقرير مبيعات، لا يمكن استيراده");
    case R::CannotWrite: break;
    }
    return e.message();
}

core::Outcome<ImportSummary> importFile(const core::Context& ctx, const QString& path, const ImportOptions& options)
{
    try {
        return importSheet(ctx, vsheet::readSheet(path), options);
    } catch (const vsheet::SheetError& e) {
        return core::Outcome<ImportSummary>::refuse(sheetRefusal(e), {}, core::Severity::Error);
    }
}

QString placeholderCustomerAccount(const core::Context& ctx)
{
    const std::optional<lookups::Party> placeholder = lookups::customerNumbered(ctx, kPlaceholderParty, false);
    return placeholder ? placeholder->account : QString();
}

QString noVendorMessage() { return QStringLiteral("يجب تحديد المزود وتاريخ بداية البيانات المراد استيرادها"); }

core::Outcome<ImportedAndPosted> importAndPost(const core::Context& ctx, const vsheet::Sheet& sheet,
                                               const QString& vendorAccount, const QDate& from, const QDate& to,
                                               ImportOptions options)
{
    using Result = core::Outcome<ImportedAndPosted>;
    // Posting services needs level 3 whoever starts it.
    if (ctx.operatorLevel < 3)
        return Result::refuse(posting::levelMessage(), {}, core::Severity::Error);
    if (vendorAccount.trimmed().isEmpty())
        return Result::refuse(noVendorMessage(), {}, core::Severity::Error);

    options.unknownCustomerAccount = placeholderCustomerAccount(ctx);
    options.layout = Layout::Cut;

    ImportedAndPosted out;
    // A sheet the reader refuses ends the command; a run that registers
    // nothing still posts what the vendor's period holds.
    const QString missing = missingColumn(sheet, headerColumns(sheet));
    if (!missing.isEmpty())
        return Result::refuse(missing, {}, core::Severity::Error);
    const auto imported = importSheet(ctx, sheet, options);
    if (imported.refused())
        out.importRefusal = imported.message;
    else
        out.import = imported.numbers;

    const auto posted = posting::postServices(ctx, posting::vendorServices(ctx, vendorAccount, from, to));
    if (posted.refused())
        return Result::refusedAs(posted);
    out.posted = posted.numbers;
    if (!imported.refused() && out.import.registered > 0 && out.import.failure.isEmpty())
        return Result::done(out, QStringLiteral("تم الانتهاء من استيراد جميع البيانات بنجاح"));
    // The period was posted all the same; the end says what the sheet did
    // not give, and why, rather than that everything was imported.
    QString end;
    if (imported.refused())
        end = nothingRegisteredMessage() + QLatin1Char('\n') + out.importRefusal;
    else if (out.import.registered == 0)
        end = nothingRegisteredText(out.import);
    else
        end = out.import.failure;
    Result r = Result::done(out, end);
    r.severity = core::Severity::Error;
    return r;
}

core::Outcome<ImportedAndPosted> importAndPostFile(const core::Context& ctx, const QString& path,
                                                   const QString& vendorAccount, const QDate& from, const QDate& to,
                                                   ImportOptions options)
{
    if (ctx.operatorLevel < 3)
        return core::Outcome<ImportedAndPosted>::refuse(posting::levelMessage(), {}, core::Severity::Error);
    if (vendorAccount.trimmed().isEmpty())
        return core::Outcome<ImportedAndPosted>::refuse(noVendorMessage(), {}, core::Severity::Error);
    try {
        return importAndPost(ctx, vsheet::readSheet(path), vendorAccount, from, to, std::move(options));
    } catch (const vsheet::SheetError& e) {
        return core::Outcome<ImportedAndPosted>::refuse(sheetRefusal(e), {}, core::Severity::Error);
    }
}

} // namespace reports::salesimport
