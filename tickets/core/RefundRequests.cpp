/*
 * Takes in tickets that customers hand in for refund and keeps them as numbered requests. Tickets
 * gather first in a scratch table named with the context's suffix; that table, not memory, carries
 * the list from one call to the next, so it has to exist before a ticket is added. Saving turns
 * the list into one rflist row and one rfrequest row per ticket under a freshly drawn number, and
 * empties the scratch table; reloading copies a saved request back into it. A ticket is checked
 * against saved requests both when added and again when saved. The statement and the cancellation
 * work on the saved rfrequest rows directly.
 */
#include "tickets/core/RefundRequests.h"

#include "ledger/core/LedgerRows.h"
#include "platform/clock/DocumentDates.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/ScratchTables.h"
#include "shell/core/Text.h"

#include <stdexcept>

namespace tickets {

namespace {

// The columns a saved line and the scratch table share.
const QString kTicketColumns = QStringLiteral("airlineid, tktno, paxname, issuedate, routex, remarks, pnr");

// Written into both paxname and routex of a cancelled line, and compared again to recognise one.
// Changing the text would make lines cancelled earlier look live.
const QString kVoid = QStringLiteral("VOID");

// The functions here take the table's name from this one place, so that adding, saving and
// reloading meet in the same table for the same context.
QString scratchOf(const core::Context& ctx)
{
    return core::scratchTableName(QStringLiteral("temprfrequest"), ctx.scratchSuffix);
}

// A number typed into a box; none for an empty or non-numeric text.
std::optional<int> wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Nine digits reach 999999999 at most, which fits an int (2147483647), so toInt cannot
    // overflow. A ten-digit text is refused like one that is no number.
    if (t.isEmpty() || !vtext::isDigits(t) || t.size() > 9)
        return std::nullopt;
    return t.toInt();
}

// Runs a prepared query and reads its rows by position: sn first, then the columns in the order of
// kTicketColumns. A column added to or moved in that list shifts the indexes here.
QList<RfTicketLine> readTickets(vdb::Query& q)
{
    q.open();
    QList<RfTicketLine> lines;
    for (; !q.eof(); q.next()) {
        RfTicketLine l;
        l.sn = q.field(0).asInt64();
        l.airlineId = q.field(1).asInteger();
        l.ticketNo = q.field(2).asString();
        l.paxName = q.field(3).asString();
        l.issueDate = q.field(4).asDate();
        l.route = q.field(5).asString();
        l.remarks = q.field(6).asString();
        l.pnr = q.field(7).asString();
        lines.append(l);
    }
    q.close();
    return lines;
}

// Lines come back by sn, the same order in which the save copies them into rfrequest.
QList<RfTicketLine> scratchTickets(vdb::Connection& conn, const QString& table)
{
    vdb::Query q(conn);
    q.add(QStringLiteral("SELECT sn, %1 FROM `%2` ORDER BY sn").arg(kTicketColumns, table));
    return readTickets(q);
}

// " / name-count" for each airline of the scratch table's tickets that
// `names` (a query of code and name) knows, by airline number.
QString summaryOf(vdb::Connection& conn, const QString& table, const QString& names)
{
    vdb::Query q(conn);
    q.add(QStringLiteral("SELECT n.name, COUNT(*) FROM `%1` t").arg(table));
    // An inner join: a ticket whose airline `names` lacks drops out of the text, and when none is
    // known the text is empty. `names` must give one name per code, or a ticket would be counted
    // once under each name.
    q.add(QStringLiteral("JOIN (%1) n ON n.code = t.airlineid").arg(names));
    q.add(QStringLiteral("GROUP BY t.airlineid, n.name ORDER BY t.airlineid"));
    q.open();
    QString summary;
    // Three tickets of airline A and one of airline B, A having the lower number, give " / A-3 /
    // B-1".
    for (; !q.eof(); q.next())
        summary += QStringLiteral(" / ") + q.field(0).asString() + QLatin1Char('-') + q.field(1).asString();
    return summary;
}

// A line of the list kept whole: a box may not hold more than its column.
QString fit(const QString& text, int length) { return core::leftChars(text.trimmed(), length); }

// The refusal of a ticket (`which`: "this ticket", or the ticket named)
// received already with a saved request: its day, number and person.
QString receivedBeforeText(const QString& which, const QDate& day, qint64 rfid, const QString& name)
{
    return which + QStringLiteral(" تم استلامها سابقاً لغرض الترجيع بتاريخ ") +
           day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" رقم الطلب ") + QString::number(rfid) +
           QStringLiteral(" من السيد ") + QStringLiteral("\n\r") + name;
}

// Inside a request's save, behind the requests' gate: the refusal of the
// first gathered ticket that a saved request other than `reprinted` holds
// already (by its airline and the beginning of its number, as a ticket is
// looked for when it is gathered), none when none is. The lines are read
// with a shared lock, so that a line another workstation committed after
// the reading transaction began is found too.
std::optional<QString> firstReceivedBefore(vdb::Connection& conn, const QList<RfTicketLine>& gathered,
                                           qint64 reprinted)
{
    // With no tickets the condition would end in "AND ()", which is not valid SQL.
    if (gathered.isEmpty())
        return std::nullopt;
    vdb::Query q(conn);
    QStringList any;
    // Each ticket gets its own pair of parameters: two tickets give "(r.airlineid = :a0 AND
    // r.tktno LIKE :t0) OR (r.airlineid = :a1 AND r.tktno LIKE :t1)". Airline and number stay
    // paired, so one ticket's number cannot match under another ticket's airline.
    for (qsizetype i = 0; i < gathered.size(); ++i) {
        any << QStringLiteral("(r.airlineid = :a%1 AND r.tktno LIKE :t%1)").arg(i);
        q.bind(QStringLiteral("a%1").arg(i), gathered[i].airlineId);
        q.bind(QStringLiteral("t%1").arg(i), vdb::likeBeginning(gathered[i].ticketNo));
    }
    // A reloaded request finds its own saved lines in rfrequest; leaving out its number keeps them
    // from refusing it.
    q.bind(QStringLiteral("reprinted"), reprinted);
    q.add(QStringLiteral("SELECT r.sn, r.airlineid, r.tktno, r.xdate, r.rfid, l.name FROM rfrequest r"
                         " JOIN rflist l ON l.rfid = r.rfid WHERE r.rfid <> :reprinted AND (%1) LOCK IN SHARE MODE")
              .arg(any.join(QStringLiteral(" OR "))));
    q.open();
    // The first saved, of all the ones found.
    std::optional<qint64> first;
    QString text;
    // The query has no order, so the lowest sn is picked here: rows 8, 5, 9 take 8, replace it by
    // 5 and pass over 9.
    for (; !q.eof(); q.next()) {
        if (first && *first < q.field(0).asInt64())
            continue;
        first = q.field(0).asInt64();
        text = receivedBeforeText(QStringLiteral("التذكرة %1-%2")
                                      .arg(q.field(1).asString().trimmed(), q.field(2).asString().trimmed()),
                                  q.field(3).asDate(), q.field(4).asInt64(), q.field(5).asString());
    }
    if (!first)
        return std::nullopt;
    return text;
}

} // namespace

QString refundScratchTable(const core::Context& ctx) { return scratchOf(ctx); }

// The functions below use the table without making it, so this call comes before them.
void ensureRefundScratch(const core::Context& ctx)
{
    core::ensureScratchTable(ctx.company(), QStringLiteral("temprfrequest"), ctx.scratchSuffix);
}

// Joins the airports of a ticket's history into one route. AAA, BBB, CCC and nine blanks join to
// "AAA-BBB-CCC" and nine dashes; removing the dashes in pairs leaves "AAA-BBB-CCC-", 12
// characters, and the last is cut off. With two airports ten dashes follow, the pairs use them up
// and "AAA-BBB", 7 characters, stays as it is.
QString historyRoute(const QStringList& points)
{
    // Padding to exactly 12 points fixes the number of dashes at 11, whatever the caller passes;
    // points beyond the twelfth are dropped.
    QStringList all = points.mid(0, 12);
    while (all.size() < 12)
        all.append(QString());
    QString route = all.join(QLatin1Char('-')).replace(QStringLiteral("--"), QString());
    // The length tells whether a dash is left over. Codes of three letters with a dash between
    // them make 4n - 1 characters, an odd number, so an even length means one trailing dash. The
    // test rests on three-letter codes.
    if (route.size() % 2 == 0)
        route.chop(1);
    // Twelve blank points leave 11 dashes, of which five pairs go and one remains; its length is
    // odd, so it was not cut above and is turned into an empty route here.
    return route == QStringLiteral("-") ? QString() : route;
}

// Looks for the ticket among the sales first and turns to the ticket history only when they have
// none. It just reads, to offer the ticket's details; adding the ticket is a separate call. The
// number must match in full here, while the checks for a ticket received before compare its
// beginning.
std::optional<RfKnownTicket> findRefundTicket(const core::Context& ctx, const QString& airlineNo,
                                              const QString& ticketNo)
{
    const QString airline = airlineNo.trimmed();
    const QString ticket = ticketNo.trimmed();
    if (airline.isEmpty() || ticket.isEmpty())
        return std::nullopt;
    vdb::Connection& conn = ctx.company();
    // Both sources give these first: passenger, booking, customer's and
    // vendor's accounts, and the vendor of that account (the first of that
    // account, active or not).
    auto open = [&](vdb::Query& q, const QString& from, const QString& columns, const QString& vendorAccount,
                    const QString& rest, const QString& where) {
        // The three `columns` take fields 0 to 2, the vendor's code and name 3 and 4, the vendor
        // account 5, and `rest` starts at 6. `known` and the reads after it count on these
        // positions, so `columns` must hold exactly three.
        q.add(QStringLiteral("SELECT %1, v.code, v.vendorName, %2, %3 FROM %4").arg(columns, vendorAccount, rest, from));
        // An account may belong to several vendors; taking the lowest code joins the ticket to one
        // of them. The left joins keep a ticket whose account has no vendor, with those fields
        // null.
        q.add(QStringLiteral("LEFT JOIN (SELECT GLaccno, MIN(code) AS code FROM vendors GROUP BY GLaccno) va"
                             " ON va.GLaccno = %1").arg(vendorAccount));
        q.add(QStringLiteral("LEFT JOIN vendors v ON v.GLaccno = va.GLaccno AND v.code = va.code"));
        q.add(where);
        // Both callers' conditions have to name :tkt and :airline, since the parameters are bound
        // here for either source.
        q.bind(QStringLiteral("tkt"), ticket);
        q.bind(QStringLiteral("airline"), airline);
        q.open();
    };
    auto known = [](const vdb::Query& q, RfKnownTicket::From from) {
        RfKnownTicket t;
        t.from = from;
        t.paxName = q.field(0).asString();
        t.pnr = q.field(1).asString();
        t.customerAccount = q.field(2).asString();
        t.vendorCode = q.field(3).asString();
        t.vendorName = q.field(4).asString();
        t.vendorAccount = q.field(5).asString();
        return t;
    };

    vdb::Query sale(conn);
    // A row of status RF is the refund itself, not the sale, and is passed over. IFNULL keeps rows
    // without a status: NULL <> 'RF' is not true in SQL and would drop them.
    open(sale, QStringLiteral("foreigntrans f"), QStringLiteral("f.paxname, f.refno, f.clientglaccno"),
         QStringLiteral("f.vendglaccno"), QStringLiteral("f.description"),
         QStringLiteral("WHERE f.docno = :tkt AND f.carrier = :airline AND IFNULL(f.status, '') <> 'RF'"
                        " ORDER BY f.sn LIMIT 1"));
    if (!sale.eof()) {
        RfKnownTicket t = known(sale, RfKnownTicket::From::Sales);
        t.route = sale.field(6).asString();
        return t;
    }
    sale.close();

    vdb::Query history(conn);
    open(history, QStringLiteral("tkthistory h"), QStringLiteral("h.paxname, h.pnr, h.clientglaccno"),
         QStringLiteral("h.vendorgl"),
         QStringLiteral("h.remarks, h.frx, h.tox1, h.tox2, h.tox3, h.tox4, h.tox5, h.tox6, h.tox7, h.tox8, h.tox9,"
                        " h.tox10, h.tox11"),
         QStringLiteral("WHERE h.airlineid = :airline AND h.tktstatus IN ('NW', 'EX') AND h.tktno = :tkt"
                        " ORDER BY h.sn LIMIT 1"));
    if (history.eof())
        return std::nullopt;
    RfKnownTicket t = known(history, RfKnownTicket::From::History);
    t.remarks = history.field(6).asString();
    QStringList points;
    // Field 6 is the remarks; frx is field 7 and tox1 to tox11 are fields 8 to 18, which makes the
    // twelve points historyRoute expects.
    for (int k = 7; k < 19; ++k)
        points.append(history.field(k).asString());
    t.route = historyRoute(points);
    return t;
}

// Puts one ticket on the list being gathered. The boxes are checked first, each refusal naming its
// box, and only then is the database asked whether a saved request or the list itself has the
// ticket already. Nothing is written to the saved requests here.
core::Outcome<> addRefundTicket(const core::Context& ctx, const RfTicketInput& in)
{
    using O = core::Outcome<>;
    if (in.airlineNo.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد شركة الخطوط"), QStringLiteral("T444"));
    if (in.ticketNo.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد رقم التذكرة"), QStringLiteral("E8"));
    if (in.paxName.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد اسم المسافر"), QStringLiteral("E10"));
    // A ticket handed in for its refund was issued on a day that has come.
    if (in.issueDate.isValid() && in.issueDate > ctx.serverNow().date())
        return O::refuse(vclock::futureDateRefusal(in.issueDate), QStringLiteral("E11"), core::Severity::Error);
    // The airline is stored as a number: text there is refused here rather
    // than ending the addition with a conversion error.
    const std::optional<int> airline = wholeNumber(in.airlineNo);
    if (!airline)
        return O::refuse(QStringLiteral("هذا الرقم غير موجود"), QStringLiteral("T444"), core::Severity::Error);
    // Trimmed and cut before the two searches below, so that they look for the same text that is
    // stored.
    const QString ticket = fit(in.ticketNo, 20);

    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        vdb::Query saved(conn);
        // The match is on the beginning of the saved number: typing 12345 is refused when 1234567
        // is saved for that airline, while typing 1234567 is not refused by a saved 12345. The
        // earliest such line supplies the day, request number and person of the message.
        saved.add(QStringLiteral("SELECT r.xdate, r.rfid, l.name FROM rfrequest r JOIN rflist l ON l.rfid = r.rfid"
                                 " WHERE r.airlineid = :airline AND r.tktno LIKE :tkt ORDER BY r.sn LIMIT 1"));
        saved.bind(QStringLiteral("airline"), *airline);
        saved.bind(QStringLiteral("tkt"), vdb::likeBeginning(ticket));
        saved.open();
        if (!saved.eof())
            return O::refuse(receivedBeforeText(QStringLiteral("هذه التذكرة"), saved.field(0).asDate(),
                                                saved.field(1).asInt64(), saved.field(2).asString()),
                             QStringLiteral("E8"), core::Severity::Error);
        saved.close();

        vdb::Query gathered(conn);
        // The same test on the list being gathered, whose tickets are not yet in rfrequest and so
        // escape the search above.
        gathered.add(QStringLiteral("SELECT 1 FROM `%1` WHERE airlineid = :airline AND tktno LIKE :tkt LIMIT 1"
                                    " FOR UPDATE").arg(table));
        gathered.bind(QStringLiteral("airline"), *airline);
        gathered.bind(QStringLiteral("tkt"), vdb::likeBeginning(ticket));
        gathered.open();
        if (!gathered.eof())
            return O::refuse(QStringLiteral("هذه التذكرة تم ادخالها  سابقاً لغرض الترجيع"), QStringLiteral("E8"),
                             core::Severity::Error);
        gathered.close();

        vdb::Insert row(table);
        row.row()
            .set(QStringLiteral("airlineid"), *airline)
            .set(QStringLiteral("tktno"), ticket)
            .set(QStringLiteral("paxname"), fit(in.paxName, 150))
            .set(QStringLiteral("issuedate"), in.issueDate)
            .set(QStringLiteral("routex"), fit(in.route, 200))
            .set(QStringLiteral("remarks"), fit(in.remarks, 255))
            .set(QStringLiteral("pnr"), fit(in.pnr, 20));
        row.exec(conn);
        return O::done({});
    });
}

QList<RfTicketLine> refundTickets(const core::Context& ctx) { return scratchTickets(ctx.company(), scratchOf(ctx)); }

// Empties the gathered list; requests saved already keep their lines.
void clearRefundTickets(const core::Context& ctx)
{
    ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(scratchOf(ctx)));
}

// Saves the gathered list as one request. The header is checked before the transaction opens;
// inside it the order is gate, lock on the list, reading, the check for tickets received before,
// and last the numbered write. The lines, summary and delivery days returned are those of the
// save, read before the list is emptied.
core::Outcome<RfSavedRequest> saveRefundRequest(const core::Context& ctx, const RfRequestHeader& h)
{
    using O = core::Outcome<RfSavedRequest>;
    // The request is dated by the day its tickets were received: a day that
    // has come, within the reach of every document's date.
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, h.date, QStringLiteral("E2")))
        return O::refusedAs(*far);
    if (h.date > ctx.serverNow().date())
        return O::refuse(vclock::futureDateRefusal(h.date), QStringLiteral("E2"), core::Severity::Error);
    if (h.customerNo.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد الجهة المرجع لها"), {}, core::Severity::Error);
    // The shown number only has to be present. It is not stored: the request gets the number drawn
    // below, which may differ if another workstation saved in the meantime.
    if (h.shownNumber.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد رقم طلب الترجيع"), {}, core::Severity::Error);
    if (h.name.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد اسم الشخص "), {}, core::Severity::Error);
    // rflist and rfrequest get the customer as a number, so text in the box is refused before the
    // transaction starts.
    const std::optional<int> customer = wholeNumber(h.customerNo);
    if (!customer)
        return O::refuse(QStringLiteral("هذا الرقم غير موجود"), QStringLiteral("EE1"), core::Severity::Error);
    // A blank box is stored as "0" rather than as empty text, and the same value goes back to the
    // caller in the saved request.
    const QString days = h.deliveryDays.trimmed().isEmpty() ? QStringLiteral("0") : fit(h.deliveryDays, 10);

    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        // A ticket is received on one request. The look when it was gathered
        // is looked again here, behind the requests' gate row (checkgate,
        // made with the schema, taken before anything else and held to the
        // end): a second workstation saving the same ticket at once waits
        // there and then finds the first one's line.
        conn.execute(QStringLiteral("UPDATE checkgate SET passes = passes + 1 WHERE gate = 'rfrequest' AND share = 0"));
        // Locks the list's rows until the end, so that the lines read and checked next are those
        // the INSERT ... SELECT copies and the DELETE removes.
        conn.execute(QStringLiteral("SELECT sn FROM `%1` FOR UPDATE").arg(table));
        RfSavedRequest saved;
        saved.lines = scratchTickets(conn, table);
        // An empty list is refused with an empty text, before a number is drawn, so it leaves no
        // request without lines.
        if (saved.lines.isEmpty())
            return O::refuse(QString());
        if (const std::optional<QString> received = firstReceivedBefore(conn, saved.lines, h.reprinted))
            return O::refuse(*received, {}, core::Severity::Error);
        // MIN(name) reduces an airline code listed under several names to one, which keeps the
        // counts of the summary right.
        saved.summary = summaryOf(conn, table,
                                  QStringLiteral("SELECT CompID AS code, MIN(name) AS name FROM airlines"
                                                 " GROUP BY CompID"));
        // Empty means that not one ticket's airline is in the airlines table; a single known
        // airline is enough to pass.
        if (saved.summary.isEmpty())
            return O::refuse(QStringLiteral("لم يتم حفظ طلب الترجيع: شركات الخطوط في التذاكر غير موجودة في قائمة"
                                            " شركات الخطوط"),
                             QStringLiteral("T444"), core::Severity::Error);
        saved.deliveryDays = days;
        // The number is drawn by the statement that writes the request's
        // rows and commits: a second workstation saving now waits on its
        // counter row for that statement only, and takes the next number.
        const QString drawn = QStringLiteral("vRefund");
        // The number is not known yet while the rows are being put together, so the header's rfid
        // is the SQL variable itself. The lines' SELECT names the same variable, which ties both
        // to one drawn number.
        const QVariant number = QVariant::fromValue(vdb::Variable{drawn});
        ledger::DrawingStatement last;
        last.draws << ledger::DrawingStatement::Draw{
            drawn, QStringLiteral("BIGINT"), core::drawStatement(ctx, core::NumberSequence::Refund, {}, drawn)};

        // From here to writeNumberedRows the header and the statements are only collected in
        // `last`; the two fault points thus fall before any of the request's rows is written.
        core::faultPoint("rflist");
        vdb::Insert header(QStringLiteral("rflist"));
        header.row()
            .set(QStringLiteral("rfid"), number)
            .set(QStringLiteral("agentid"), *customer)
            .set(QStringLiteral("xdate"), h.date)
            .set(QStringLiteral("name"), fit(h.name, 100))
            .set(QStringLiteral("tel"), fit(h.tel, 50))
            .set(QStringLiteral("idno"), fit(h.idNo, 50))
            .set(QStringLiteral("deliverydays"), days)
            .set(QStringLiteral("opsign"), ctx.userSign)
            .set(QStringLiteral("status"), 0)
            .set(QStringLiteral("rftype"), h.method)
            .set(QStringLiteral("remarks"), fit(h.remarks, 255));
        last.more << header;

        core::faultPoint("rfrequest");
        vdb::Query lines(conn);
        lines.add(QStringLiteral("INSERT INTO rfrequest (rfid, %1, opsign, status, xdate, agentid)").arg(kTicketColumns));
        lines.add(QStringLiteral("SELECT %1, %2, :sign, 0, :xdate, :agent FROM `%3` ORDER BY sn")
                      .arg(drawn, kTicketColumns, table));
        lines.bind(QStringLiteral("sign"), ctx.userSign);
        lines.bind(QStringLiteral("xdate"), h.date);
        lines.bind(QStringLiteral("agent"), *customer);
        // The statement is handed on as text, so its parameters are written out into it here. It
        // must stand before the DELETE: it copies from the scratch table, which would otherwise be
        // empty already.
        last.after << lines.expandedSql();
        last.after << QStringLiteral("DELETE FROM `%1`").arg(table);
        // This writes and commits, so whatever must stand or fall with the request has to be in
        // `last` before it. One draw was put in, and its number is the first value returned.
        saved.rfid = ledger::writeNumberedRows(ctx, last).value(0);
        return O::done(saved);
    });
}

// Brings a saved request back, header and lines, replacing whatever was being gathered. The copied
// lines get new sn values in the scratch table, because kTicketColumns leaves sn out; they are not
// the keys of the rfrequest rows that cancelRefundRequestLine takes.
core::Outcome<RfLoadedRequest> reloadRefundRequest(const core::Context& ctx, qint64 rfid)
{
    using O = core::Outcome<RfLoadedRequest>;
    const QString table = scratchOf(ctx);
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&]() -> O {
        vdb::Query found(conn);
        found.add(QStringLiteral("SELECT agentid, xdate, name, tel, idno, deliverydays, rftype, remarks FROM rflist"
                                 " WHERE rfid = :rfid"));
        found.bind(QStringLiteral("rfid"), rfid);
        found.open();
        // Refused before the scratch table is emptied, so a wrong number does not cost the
        // operator the tickets gathered so far.
        if (found.eof())
            return O::refuse(QStringLiteral("لا يوجد طلب ترجيع تذاكر بهذا الرقم"), QStringLiteral("Edit1"),
                             core::Severity::Error);
        RfLoadedRequest loaded;
        loaded.rfid = rfid;
        RfRequestHeader& h = loaded.header;
        h.customerNo = found.field(0).asString();
        h.shownNumber = core::sixDigits(rfid);
        // Carried into a later save, where it exempts this request's own lines from the check for
        // tickets received before.
        h.reprinted = rfid;
        h.date = found.field(1).asDate();
        h.name = found.field(2).asString();
        h.tel = found.field(3).asString();
        h.idNo = found.field(4).asString();
        h.deliveryDays = found.field(5).asString();
        // A request stored without a method gives -1, which keeps it apart from a stored 0.
        h.method = found.field(6).isNull() ? -1 : found.field(6).asInteger();
        h.remarks = found.field(7).asString();
        found.close();

        conn.execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        vdb::Query copy(conn);
        copy.add(QStringLiteral("INSERT INTO `%1` (%2)").arg(table, kTicketColumns));
        copy.add(QStringLiteral("SELECT %1 FROM rfrequest WHERE rfid = :rfid ORDER BY sn").arg(kTicketColumns));
        copy.bind(QStringLiteral("rfid"), rfid);
        copy.exec();
        loaded.lines = scratchTickets(conn, table);
        // The names come from the vendors by code here, where the save takes them from the
        // airlines, and an empty summary does not refuse the reload.
        loaded.summary = summaryOf(conn, table,
                                   QStringLiteral("SELECT code, MIN(vendorName) AS name FROM vendors GROUP BY code"));
        return O::done(loaded);
    });
}

// A number to show before saving. The save draws its own from the same sequence, so this one
// reserves nothing for the request.
qint64 nextRefundRequestNumber(const core::Context& ctx)
{
    return core::nextNumber(ctx, core::NumberSequence::Refund);
}

// Lists saved lines by the request's date, both end days included, not by the ticket's issue date.
// Cancelled lines are not filtered out: they appear with airline 0 and VOID, unless an airline is
// chosen, whose number they no longer carry.
QVector<RfStatementRow> refundStatement(const core::Context& ctx, const RfStatementFilter& filter)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT sn, rfid, xdate, agentid, airlineid, tktno, pnr, paxname, routex, issuedate, status,"
                         " remarks FROM rfrequest WHERE xdate BETWEEN :from AND :to"));
    q.bind(QStringLiteral("from"), filter.from);
    q.bind(QStringLiteral("to"), filter.to);
    if (filter.customer) {
        q.add(QStringLiteral("AND agentid = :agent"));
        q.bind(QStringLiteral("agent"), *filter.customer);
    }
    if (filter.airline) {
        q.add(QStringLiteral("AND airlineid = :airline"));
        q.bind(QStringLiteral("airline"), *filter.airline);
    }
    // Keeps the lines of one request together, in the order they were saved.
    q.add(QStringLiteral("ORDER BY rfid, sn"));
    q.open();
    QVector<RfStatementRow> rows;
    for (; !q.eof(); q.next()) {
        RfStatementRow r;
        r.sn = q.field(0).asInt64();
        r.rfid = q.field(1).asInt64();
        r.date = q.field(2).asDate();
        r.customer = q.field(3).asInteger();
        r.airline = q.field(4).asInteger();
        r.ticketNo = q.field(5).asString();
        r.pnr = q.field(6).asString();
        r.paxName = q.field(7).asString();
        r.route = q.field(8).asString();
        r.issueDate = q.field(9).asDate();
        r.status = q.field(10).asInteger();
        r.remarks = q.field(11).asString();
        rows.append(r);
    }
    return rows;
}

// Cancels one saved ticket line after a question. The line is read twice by the same lambda:
// unlocked to word the question, then locked once the answer is Yes, since another workstation may
// have cancelled it while the question stood open.
core::Outcome<> cancelRefundRequestLine(const core::Context& ctx, qint64 sn)
{
    using O = core::Outcome<>;
    if (!ctx.rights.CanVoidRFRequest)
        return O::refuse(QStringLiteral("لا يوجد لديك صلاحية لإلغاء طلب الترجيع"), {}, core::Severity::Error);
    // A line that is gone or cancelled already: nothing to ask.
    auto readLine = [sn](vdb::Connection& conn, bool lock) -> std::optional<QString> {
        vdb::Query line(conn);
        line.add(QStringLiteral("SELECT airlineid, tktno, paxname, routex FROM rfrequest WHERE sn = :sn") +
                 (lock ? QStringLiteral(" FOR UPDATE") : QString()));
        line.bind(QStringLiteral("sn"), sn);
        line.open();
        if (line.eof())
            return std::nullopt;
        const QString ticket = line.field(1).asString();
        // A cancelled line is known by the four values the update below writes together. Asking
        // for all four keeps a passenger or route that merely reads VOID from counting as
        // cancelled.
        if (line.field(0).asInteger() == 0 && ticket.isEmpty() && line.field(2).asString() == kVoid &&
            line.field(3).asString() == kVoid)
            return std::nullopt;
        return ticket;
    };
    // Read without a lock or transaction, so nothing is held while the operator decides.
    const std::optional<QString> shown = readLine(ctx.company(), false);
    if (!shown)
        return O::refuse(QString());
    // The context, the key and the reader are captured by value, because the answer may come after
    // this function has returned.
    return O::ask(QStringLiteral("هل ترغب فعلاً في الغاء  طلب ترجيع تذكرة رقم ") + *shown,
                  [ctx, sn, readLine](bool yes) -> O {
                      if (!yes)
                          return O::refuse(QString());
                      vdb::Connection& conn = ctx.company();
                      return vdb::runInTransaction(conn, [&]() -> O {
                          const std::optional<QString> ticket = readLine(conn, true);
                          // Stopping here when the line has been cancelled meanwhile prevents a
                          // second audit row, and keeps the ticket number in its remarks from
                          // being overwritten with an empty one.
                          if (!ticket)
                              return O::refuse(QString());
                          core::faultPoint("rfrequest");
                          vdb::Query blank(conn);
                          // The row stays in its request with its key, date and customer. Clearing
                          // airline and number also frees the ticket: the checks for tickets
                          // received before search by those two columns, so it can be handed in
                          // again.
                          blank.add(QStringLiteral("UPDATE rfrequest SET airlineid = 0, tktno = '', paxname = :void,"
                                                   " routex = :void, remarks = :remarks WHERE sn = :sn"));
                          blank.bind(QStringLiteral("void"), kVoid);
                          // This replaces the line's earlier remarks and leaves the ticket number
                          // readable on the row, whose own number column is now empty.
                          blank.bind(QStringLiteral("remarks"), QStringLiteral("Void RF Request tkt# ") + *ticket);
                          blank.bind(QStringLiteral("sn"), sn);
                          blank.exec();
                          core::faultPoint("traceop");
                          // Takes the number from the locked read, as the row no longer holds it,
                          // and comes before the transaction ends so that the cancellation and its
                          // audit row belong together.
                          core::WriteTrace(ctx, QStringLiteral("VOID"), QStringLiteral("RF Request tktno# "), *ticket,
                                           QString(), QStringLiteral("0"));
                          return O::done({});
                      });
                  });
}

} // namespace tickets
