/*
 * Ticket issue requests are gathered line by line in a scratch table, then stored in `tktrequest`
 * under one drawn number. An added line passes its form checks first and is then compared with the
 * first line gathered, so one request keeps to one vendor and one customer. Saving copies the
 * lines and empties the scratch table; reloading copies a stored request back into it. The methods
 * share no state but that table, whose name comes from the context's scratch suffix, and it must
 * exist before lines are added, read, saved or reloaded.
 */
#include "tickets/core/TicketRequests.h"

#include "ledger/core/LedgerRows.h"
#include "platform/db/Db.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Numbers.h"
#include "shell/core/ScratchTables.h"
#include "shell/core/Text.h"

#include <stdexcept>

namespace tickets {

namespace {

// The ", " between the names matters: readLines replaces it to put the table alias before each
// column, and reads the ten points by position.
const QString kRouteColumns = QStringLiteral("R1, R2, R3, R4, R5, R6, R7, R8, R9, R10");

// The columns a saved request and the scratch table share.
const QString kLineColumns =
    QStringLiteral("Service, xdate, vendorid, carrierid, pnr, agencyid, paxname, usersign, ") + kRouteColumns;

QString scratchOf(const core::Context& ctx)
{
    return core::scratchTableName(QStringLiteral("temptktrequest"), ctx.scratchSuffix);
}

// A code typed into a box, as the whole number the tables keep; none for an
// empty or non-numeric text.
std::optional<qint64> wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Eighteen digits always fit in a qint64, so the conversion below cannot overflow. Leading
    // zeros are lost: "065" becomes 65.
    if (t.isEmpty() || !vtext::isDigits(t) || t.size() > 18)
        return std::nullopt;
    return t.toLongLong();
}

// The lines of `table` with the names of their vendor, customer and
// carrier. Left joins: a line whose party has left its list still shows.
QList<RequestLine> readLines(vdb::Connection& conn, const QString& table)
{
    vdb::Query q(conn);
    // The text ends in "t." for R1, and the replace turns ", R2" into ", t.R2" and so on. The
    // fields below are read by position, so a column added here shifts the numbers after it.
    q.add(QStringLiteral("SELECT t.sn, t.xdate, t.vendorid, v.code, v.vendorName, t.carrierid, a.code, a.name,"
                         " t.pnr, t.agencyid, c.agencyid, c.agency, t.paxname, t.usersign, t.") +
          QString(kRouteColumns).replace(QStringLiteral(", "), QStringLiteral(", t.")));
    q.add(QStringLiteral("FROM `%1` t").arg(table));
    // The request keeps accounts as numbers and the lists are matched as text, hence the casts. A
    // join must find one row at most: two vendors with the same account would return the line
    // twice.
    q.add(QStringLiteral("LEFT JOIN vendors v ON v.GLaccno = CAST(t.vendorid AS CHAR)"));
    q.add(QStringLiteral("LEFT JOIN agencies c ON c.GenAccNo = CAST(t.agencyid AS CHAR)"));
    q.add(QStringLiteral("LEFT JOIN airlines a ON a.CompID = t.carrierid"));
    q.add(QStringLiteral("ORDER BY t.sn"));
    q.open();
    QList<RequestLine> lines;
    for (; !q.eof(); q.next()) {
        RequestLine l;
        l.sn = q.field(0).asInt64();
        l.date = q.field(1).asDate();
        l.vendorAccount = q.field(2).asString();
        l.vendorCode = q.field(3).asString();
        l.vendorName = q.field(4).asString();
        l.carrierNo = q.field(5).asString();
        l.carrierCode = q.field(6).asString();
        l.carrierName = q.field(7).asString();
        l.pnr = q.field(8).asString();
        l.customerAccount = q.field(9).asString();
        // The request's own agencyid column holds the customer's account; the customer's number is
        // found through the join, from the list row with that account.
        l.customerNo = q.field(10).asString();
        l.customerName = q.field(11).asString();
        l.paxName = q.field(12).asString();
        l.userSign = q.field(13).asString();
        // Fields 14 to 23 are R1 to R10, empty points included, so a point keeps its place in the
        // list.
        for (int k = 0; k < 10; ++k)
            l.route.append(q.field(14 + k).asString());
        lines.append(l);
    }
    return lines;
}

// Points are joined with nothing between them: "TIP", "" and "IST" give "TIPIST". A route of blank
// points gives an empty text, which is how addRequestLine finds a missing route.
QString joined(const QStringList& route)
{
    return route.join(QString()).trimmed();
}

} // namespace

QString RequestLine::routeText() const { return joined(route); }

QString requestScratchTable(const core::Context& ctx) { return scratchOf(ctx); }

void ensureRequestScratch(const core::Context& ctx)
{
    core::ensureScratchTable(ctx.company(), QStringLiteral("temptktrequest"), ctx.scratchSuffix);
}

// The first check that fails decides the message and, except for the route, the box named with it.
// These checks come before the transaction, so input they refuse never touches the scratch table.
core::Outcome<> addRequestLine(const core::Context& ctx, const RequestLineInput& in)
{
    using O = core::Outcome<>;
    if (const std::optional<O> far = core::documentDateRefusal(ctx, in.date, QStringLiteral("DTP1")))
        return *far;
    if (in.carrierNo.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد الشركة الناقلة"), QStringLiteral("T444"), core::Severity::Error);
    if (in.pnr.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد رقم الحجز"), QStringLiteral("Edit11"), core::Severity::Error);
    if (in.customerNo.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديدرقم الجهة"), QStringLiteral("EE1"), core::Severity::Error);
    if (in.paxName.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد الاسم"), QStringLiteral("Edit9"), core::Severity::Error);
    if (joined(in.route).isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد المسار"), {}, core::Severity::Error);

    // The codes are stored as numbers: a box left empty or holding text is
    // refused here rather than ending the addition with a conversion error.
    const std::optional<qint64> vendor = wholeNumber(in.vendorAccount);
    if (!vendor)
        return O::refuse(QStringLiteral("يجب تحديد المزود"), QStringLiteral("ComboBox3"), core::Severity::Error);
    const std::optional<qint64> carrier = wholeNumber(in.carrierNo);
    // An empty carrier was refused above, so what fails here is a text such as "AB" or a number
    // that is too long; hence the different message.
    if (!carrier)
        return O::refuse(QStringLiteral("هذا الرمز غير موجود"), QStringLiteral("T444"), core::Severity::Error);
    // The customer's number was only checked for being filled; the account is what is stored and
    // compared, so it needs its own check.
    const std::optional<qint64> customer = wholeNumber(in.customerAccount);
    if (!customer)
        return O::refuse(QStringLiteral("يجب تحديدرقم الجهة"), QStringLiteral("EE1"), core::Severity::Error);

    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        // One request is for one vendor and one customer.
        vdb::Query first(conn);
        // Comparing with the first line is enough, as the lines added after it passed the same
        // test. The lock keeps that line unchanged until the insert commits; an empty table
        // accepts any vendor and customer.
        first.add(QStringLiteral("SELECT vendorid, agencyid FROM `%1` ORDER BY sn LIMIT 1 FOR UPDATE").arg(table));
        first.open();
        if (!first.eof()) {
            if (first.field(0).asInt64() != *vendor)
                return O::refuse(QStringLiteral("لا يمكن انشاء طلب اصدار من مزودين مختلفين"), {},
                                 core::Severity::Error);
            if (first.field(1).asInt64() != *customer)
                return O::refuse(QStringLiteral("لا يمكن انشاء طلب اصدار لزبائن  مختلفين"), {},
                                 core::Severity::Error);
        }
        first.close();
        vdb::Insert row(table);
        // Long texts are cut, not refused: the booking reference to 6 characters and the passenger
        // name to 45.
        row.row()
            .set(QStringLiteral("Service"), QStringLiteral("Ticketing"))
            .set(QStringLiteral("xdate"), in.date)
            .set(QStringLiteral("vendorid"), *vendor)
            .set(QStringLiteral("carrierid"), *carrier)
            .set(QStringLiteral("pnr"), in.pnr.trimmed().left(6))
            .set(QStringLiteral("agencyid"), *customer)
            .set(QStringLiteral("paxname"), in.paxName.trimmed().left(45))
            .set(QStringLiteral("usersign"), ctx.userSign);
        // value(k) gives an empty string past the end of the list, so a route of fewer than ten
        // points is accepted.
        for (int k = 0; k < 10; ++k)
            row.set(QStringLiteral("R%1").arg(k + 1), in.route.value(k).trimmed().left(3));
        // Thirty characters hold ten points of three letters. This column is not among
        // kLineColumns, so saving and reloading do not copy it; routeText builds the text from the
        // points.
        row.set(QStringLiteral("route"), joined(in.route).left(30));
        row.exec(conn);
        return O::done({}, QStringLiteral("تمت الاضافة بنجاح"));
    });
}

QList<RequestLine> requestLines(const core::Context& ctx) { return readLines(ctx.company(), scratchOf(ctx)); }

// A line that is already gone deletes nothing and raises no refusal.
void removeRequestLine(const core::Context& ctx, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("DELETE FROM `%1` WHERE sn = :sn").arg(scratchOf(ctx)));
    q.bind(QStringLiteral("sn"), sn);
    q.exec();
}

void clearRequestLines(const core::Context& ctx)
{
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(scratchOf(ctx)));
}

core::Outcome<SavedRequest> saveRequest(const core::Context& ctx)
{
    using O = core::Outcome<SavedRequest>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        // Holds the gathered lines so that those read for the caller are the same ones copied and
        // deleted below.
        conn.execute(QStringLiteral("SELECT sn FROM `%1` FOR UPDATE").arg(table));
        SavedRequest saved;
        saved.lines = readLines(conn, table);
        // Refused before the number is drawn, so an empty request uses none up.
        if (saved.lines.isEmpty())
            return O::refuse(QStringLiteral("لم يتم اضافة اي تذكرة"), {}, core::Severity::Error);
        // The number is drawn by the statement that writes the request's
        // rows and commits: a second workstation saving now waits on its
        // counter row for that statement only, and takes the next number.
        const QString drawn = QStringLiteral("vRequest");
        ledger::DrawingStatement last;
        last.draws << ledger::DrawingStatement::Draw{
            drawn, QStringLiteral("BIGINT"), core::drawStatement(ctx, core::NumberSequence::ExtTR, {}, drawn)};
        // Each gathered line becomes a row with the same number in `tr`: three tickets give three
        // rows. This must stay ahead of the delete, which removes its source.
        last.after << QStringLiteral("INSERT INTO tktrequest (%1, tr) SELECT %1, %2 FROM `%3` ORDER BY sn")
                          .arg(kLineColumns, drawn, table);
        last.after << QStringLiteral("DELETE FROM `%1`").arg(table);
        saved.tr = ledger::writeNumberedRows(ctx, last).value(0);
        return O::done(saved, QStringLiteral("تم حفظ طلب الاصدار بنجاح"));
    });
}

// The saved request's number is not copied into the scratch table, so saving after a reload stores
// the lines again as a new request.
core::Outcome<QList<RequestLine>> reloadRequest(const core::Context& ctx, qint64 tr)
{
    using O = core::Outcome<QList<RequestLine>>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        vdb::Query found(conn);
        found.add(QStringLiteral("SELECT 1 FROM tktrequest WHERE tr = :tr LIMIT 1"));
        found.bind(QStringLiteral("tr"), tr);
        found.open();
        // Checked before the delete, so an unknown number leaves the gathered lines where they
        // were.
        if (found.eof())
            return O::refuse(QStringLiteral("لا يوجد طلب اصدار بهذا الرقم"), QStringLiteral("Edit1"),
                             core::Severity::Error);
        found.close();
        // A DELETE can be rolled back with the copy if that fails; in MySQL a TRUNCATE would
        // commit at once.
        conn.execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        vdb::Query copy(conn);
        copy.add(QStringLiteral("INSERT INTO `%1` (%2)").arg(table, kLineColumns));
        copy.add(QStringLiteral("SELECT %1 FROM tktrequest WHERE tr = :tr ORDER BY sn").arg(kLineColumns));
        copy.bind(QStringLiteral("tr"), tr);
        copy.exec();
        // Read back from the scratch table, so each `sn` is the one removeRequestLine expects, not
        // that of the saved row.
        return O::done(readLines(conn, table));
    });
}

// Only a proposal: saveRequest draws its own number, which can differ when another workstation
// saves in between.
qint64 nextRequestNumber(const core::Context& ctx) { return core::nextNumber(ctx, core::NumberSequence::ExtTR); }

// An account with an empty name still shows, as "1203 - ".
QString vendorLine(const RequestLine& l) { return l.vendorAccount + QStringLiteral(" - ") + l.vendorName; }
QString carrierLine(const RequestLine& l) { return l.carrierNo + QStringLiteral(" - ") + l.carrierName; }
QString customerLine(const RequestLine& l) { return l.customerAccount + QStringLiteral(" - ") + l.customerName; }

} // namespace tickets
