/*
 * Reads registered services, and the lists to choose from, out of the database for the
 * modify-service form. The search by criteria and the load of a single service run the same select
 * text with different conditions and turn each row into ModifyValues through one reader, so both
 * give the same fields. The select list and that reader are tied by column name: an alias changed
 * in one must be changed in the other. The connections and the operator's level come from the main
 * window, which has to exist before a query is made.
 */
#include "services/ModifyServiceBackend.h"

#include "platform/db/Db.h"
#include "services/core/Pricing.h"
#include "shell/MF.h"

#include <stdexcept>

namespace services {

ModifyBackend::~ModifyBackend() = default;

namespace {

// Turns a missing main window into a logic_error instead of a null dereference. The methods that
// query take their connection through this function, so the check comes before any database work.
TMF& mainWindow()
{
    if (!MF)
        throw std::logic_error("the modify-service form needs the main window");
    return *MF;
}

// Compares with '0' to '9' directly, so Arabic-Indic digits, signs and blanks fail as well, where
// QChar::isDigit would accept the former. "12" passes, "12a" and the empty text do not.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The select list and joins of the service query. Amounts come back as
// absolute values (a refund is stored negative and shown positive); the
// settlement numbers are read by sub-select so that a service with two
// ledger rows of one kind still shows once.
const char* const kSelect =
    "select a.paytype, a.exchangetkt, a.officeid, a.sn, a.xdate, a.docno, a.status, a.paxage, a.paxname,"
    " a.srvscode, a.xfrom, a.xto, a.carrier, a.remarks, a.refno, a.description, a.vendglaccno, a.clientglaccno,"
    " a.xrate, a.xcurr, a.salecurr, a.salexrate, a.seqsn, a.vdiscountype, a.tr, a.usersign, a.fcvendctype,"
    " a.fccompctype, a.fcagentdtype, a.evrate, a.opid,"
    " abs(a.fcvndfix) as fcvndfix, abs(a.saledisamount) as saledisamount, abs(a.saleaddamount) as saleaddamount,"
    " abs(a.vdisvalue) as vdisvalue, abs(a.vdiscount) as vdiscount, abs(a.vendtax) as vendtax,"
    " abs(a.fcagentdvalue) as fcagentdvalue, abs(a.fcrvendprice) as fcrvendprice,"
    " abs(a.fcvendcvalue) as fcvendcvalue, abs(a.fcvendcamount) as fcvendcamount,"
    " abs(a.fccompcvalue) as fccompcvalue, abs(a.fccompcamount) as fccompcamount,"
    " abs(a.fcagentdamount) as fcagentdamount, abs(a.lccompcamount) as lccompcamount,"
    " abs(a.clientdue) as clientdue, abs(a.lcagentdamount) as lcagentdamount,"
    " k.payname, b.vendorname, b.code, c.agency, c.agencyid, d.servName,"
    " e.r1, e.r2, e.r3, e.r4, e.r5, e.r6, e.r7, e.r8, e.r9, e.r10, e.r11, e.r12, e.tktype, e.tktclass,"
    " e.flightno, e.papertkt,"
    " f.wv, f.yr, f.yq, f.xt, f.cp, f.libya, f.penalty,"
    " (select g.compromise from vendorstatment g where g.usn = a.sn order by g.sn limit 1) as vendcompro,"
    " (select h.compromise from agentmove h where h.usn = a.sn order by h.sn limit 1) as Agentcompro"
    " from foreigntrans a"
    " inner join vendors b on a.vendglaccno = b.glaccno"
    " inner join agencies c on a.clientglaccno = c.genaccno"
    " inner join services d on a.srvscode = d.servcode"
    // A payment type that no longer exists must not hide the service.
    " left join paytypes k on a.paytype = k.payid"
    " left join foredetails e on e.sn = (select min(e2.sn) from foredetails e2 where e2.usn = a.sn)"
    " left join foretax f on f.sn = (select min(f2.sn) from foretax f2 where f2.usn = a.sn)";

money::Amount amountOf(const vdb::Query& q, const char* column)
{
    return money::Amount::of(q.field(QLatin1String(column)));
}

QString text(const vdb::Query& q, const char* column)
{
    return q.field(QLatin1String(column)).asString();
}

// Reads the row the query stands on without moving it, so the caller must have ruled out eof
// first. Columns from paytypes, foredetails and foretax are null when the left join found no row,
// and a service without segment or tax rows still passes through here.
ModifyValues readRow(const vdb::Query& q)
{
    ModifyValues v;
    // This is foreigntrans.sn, the number that the segment, tax and ledger rows carry as usn and
    // that load takes to find the service again.
    v.usn = q.field(QStringLiteral("sn")).asInt64();
    v.seqsn = q.field(QStringLiteral("seqsn")).asInt64();
    v.tr = text(q, "tr");
    v.date = q.field(QStringLiteral("xdate")).asDate();
    v.vendorAccount = text(q, "vendglaccno");
    v.vendorCode = text(q, "code");
    v.vendorName = text(q, "vendorname");
    v.customerAccount = text(q, "clientglaccno");
    v.customerNo = text(q, "agencyid");
    v.customerName = text(q, "agency");
    v.serviceCode = text(q, "srvscode");
    v.serviceName = text(q, "servName");
    v.carrier = text(q, "carrier");
    v.docNo = text(q, "docno");
    v.status = text(q, "status");
    v.paxAge = text(q, "paxage");
    v.paxName = text(q, "paxname");
    v.from = q.field(QStringLiteral("xfrom")).asDate();
    v.to = q.field(QStringLiteral("xto")).asDate();
    v.description = text(q, "description");
    v.refNo = text(q, "refno");
    v.exchangedTicket = text(q, "exchangetkt");
    v.remarks = text(q, "remarks");
    v.staffSign = text(q, "usersign");
    v.operatorId = text(q, "opid");
    v.payType = q.field(QStringLiteral("paytype")).asInteger();
    v.payTypeName = text(q, "payname");
    v.officeId = q.field(QStringLiteral("officeid")).asInteger();

    v.purchaseCurrency = text(q, "xcurr");
    v.baseFare = amountOf(q, "fcrvendprice");
    v.vendorTaxes = amountOf(q, "vendtax");
    // Commission, discount and extra each come as the entered value with its type, followed by the
    // stored amount in a field of its own. Nothing is recalculated here: the amounts are the
    // stored ones, without their sign.
    v.vendorCommission = {amountOf(q, "fcvendcvalue"), q.field(QStringLiteral("fcvendctype")).asInteger()};
    v.vendorCommissionAmount = amountOf(q, "fcvendcamount");
    v.vendorDiscount = {amountOf(q, "vdiscount"), q.field(QStringLiteral("vdiscountype")).asInteger()};
    v.vendorDiscountAmount = amountOf(q, "vdisvalue");
    v.vendorFixed = amountOf(q, "fcvndfix");
    v.customerExtra = {amountOf(q, "fccompcvalue"), q.field(QStringLiteral("fccompctype")).asInteger()};
    v.customerExtraAmount = amountOf(q, "fccompcamount");
    v.customerDiscount = {amountOf(q, "fcagentdvalue"), q.field(QStringLiteral("fcagentdtype")).asInteger()};
    v.customerDiscountAmount = amountOf(q, "fcagentdamount");
    v.saleCurrency = text(q, "salecurr");
    // Three rate columns are easy to mix up: evrate fills saleRate, xrate fills purchaseRate and
    // salexrate fills saleLocalRate.
    v.saleRate = money::Rate::of(q.field(QStringLiteral("evrate")));
    v.saleExtra = amountOf(q, "saleaddamount");
    v.saleDiscount = amountOf(q, "saledisamount");
    v.netDue = amountOf(q, "clientdue");
    v.purchaseRate = money::Rate::of(q.field(QStringLiteral("xrate")));
    v.saleLocalRate = money::Rate::of(q.field(QStringLiteral("salexrate")));
    v.saleExtraLocal = amountOf(q, "lccompcamount");
    v.saleDiscountLocal = amountOf(q, "lcagentdamount");

    // The columns count from 1 and the array from 0: i = 0 reads r1 and i = 11 reads r12.
    for (int i = 0; i < 12; ++i)
        v.route[i] = q.field(QStringLiteral("r%1").arg(i + 1)).asString();
    v.flight = text(q, "flightno");
    v.bookingClass = text(q, "tktclass");
    v.ticketMedium = q.field(QStringLiteral("papertkt")).asInteger();
    v.issueType = q.field(QStringLiteral("tktype")).asInteger();
    // Filled by position, and the order differs from the select list: libya comes before cp here.
    // Swapping two entries would compile and put the amounts under the wrong tax.
    v.taxes = {amountOf(q, "wv"), amountOf(q, "yr"), amountOf(q, "yq"),     amountOf(q, "xt"),
               amountOf(q, "libya"), amountOf(q, "cp"), amountOf(q, "penalty")};

    // With several ledger rows for one service, these are the compromise values of the row with
    // the lowest sn, as the sub-selects of the statement pick them.
    v.vendorSettlement = text(q, "vendcompro");
    v.customerSettlement = text(q, "Agentcompro");
    return v;
}

// The statement must yield at least two columns, which become the two parts of an item; further
// ones are ignored. The order is that of the statement, so callers put their own order by into it.
QList<LookupItem> pairs(vdb::Connection& connection, const QString& sql)
{
    vdb::Query q(connection);
    q.add(sql);
    q.open();
    QList<LookupItem> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString()});
    return out;
}

} // namespace

// Fills the lists one query after another. Each larger query lives in its own block, so it is gone
// before the next one is opened.
ModifyLists SqlModifyBackend::loadLists()
{
    TMF& mf = mainWindow();
    vdb::Connection& company = mf.MyConnection1;
    ModifyLists lists;
    {
        vdb::Query q(company);
        // Only services of category 1 are offered, sorted by their sn and not by code.
        q.add(QStringLiteral("select servcode, servName from services where catag = :x1 order by sn"));
        q.bind(QStringLiteral("x1"), 1);
        q.open();
        for (; !q.eof(); q.next())
            lists.services.append({q.field(0).asString(), q.field(1).asString()});
    }
    {
        vdb::Query q(company);
        q.add(QStringLiteral("select xcurr from currnsz order by sn"));
        q.open();
        for (; !q.eof(); q.next())
            lists.currencies.append(q.field(0).asString());
    }
    {
        vdb::Query q(company);
        // Leaves out two fixed customer numbers and the accounts whose comp_Status is 1. In SQL a
        // comparison with null is not true, so a row with a null comp_Status is left out too.
        q.add(QStringLiteral("select GenAccNo from agencies where agencyid <> '998899' and agencyid <> '778877'"
                             " and comp_Status <> 1"));
        // Parties that are not clients stay hidden from the lower levels.
        if (mf.OperatorLevel < 2)
            q.add(QStringLiteral(" and isnotclient <> 1"));
        // Has to be added after the optional condition, which belongs to the where clause. The
        // cast sorts by number: 9 comes before 10, where a text sort would put "10" first.
        q.add(QStringLiteral(" order by cast(agencyid as signed)"));
        q.open();
        for (; !q.eof(); q.next())
            lists.customerAccounts.append(q.field(0).asString());
    }
    {
        vdb::Query q(company);
        q.add(QStringLiteral("select cast(AgencyID as signed), Agency, GenAccNo from agencies"
                             " order by cast(AgencyID as signed)"));
        q.open();
        for (; !q.eof(); q.next())
            lists.customers.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    }
    {
        vdb::Query q(company);
        // Inactive vendors stay in the list; the last part of each item is true when the inactive
        // column is 0, so the form can tell them apart.
        q.add(QStringLiteral("select cast(code as signed), vendorname, glaccno, inactive from vendors"
                             " order by cast(code as signed)"));
        q.open();
        for (; !q.eof(); q.next())
            lists.vendors.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                                  q.field(3).asInteger() == 0});
    }
    // Branches are read over MyConnection2, while the other lists come over the company
    // connection.
    lists.branches = pairs(mf.MyConnection2, QStringLiteral("select bid, bname from branches order by bid"));
    lists.payTypes = pairs(company, QStringLiteral("select payid, payname from paytypes order by payid"));
    // Only the text of each kind is kept; the ids decide the order and are then dropped.
    for (const LookupItem& kind : pairs(company, QStringLiteral("select id, name from discountypes order by id")))
        lists.discountKinds.append(kind.text);
    lists.ticketTypes = pairs(company, QStringLiteral("select tktype, name from ticketypes order by tktype"));
    lists.flightTypes = pairs(company, QStringLiteral("select id, name from flightypes order by id"));
    return lists;
}

// The end date always applies, and every other criterion that is unset or empty adds no condition.
// Those that are set are joined with "and", so each one narrows the result further. No match gives
// an empty list.
QList<ModifyValues> SqlModifyBackend::find(const ModifyCriteria& c)
{
    vdb::Query q(mainWindow().MyConnection1);
    q.add(QString::fromLatin1(kSelect));
    // The one condition that is always present; it carries the "where", so that each optional
    // condition after it can begin with "and".
    q.add(QStringLiteral("where a.xdate <= :D2"));
    q.bind(QStringLiteral("D2"), c.to);
    if (c.from) {
        q.add(QStringLiteral(" and a.xdate >= :D1"));
        q.bind(QStringLiteral("D1"), *c.from);
    }
    // Both sides are upper-cased, so "usd" finds a service stored as "Usd". The other criteria are
    // passed as they were given.
    if (c.currency) {
        q.add(QStringLiteral(" and upper(a.xcurr) = :x444"));
        q.bind(QStringLiteral("x444"), c.currency->toUpper());
    }
    if (c.docNo) {
        q.add(QStringLiteral(" and a.docno = :X2"));
        q.bind(QStringLiteral("X2"), *c.docNo);
    }
    if (c.customerAccount) {
        q.add(QStringLiteral(" and a.clientglaccno = :X3"));
        q.bind(QStringLiteral("X3"), *c.customerAccount);
    }
    if (c.paxName) {
        q.add(QStringLiteral(" and a.paxname = :X4"));
        q.bind(QStringLiteral("X4"), *c.paxName);
    }
    if (c.vendorAccount) {
        q.add(QStringLiteral(" and a.vendglaccno = :X55"));
        q.bind(QStringLiteral("X55"), *c.vendorAccount);
    }
    if (c.serviceCode) {
        q.add(QStringLiteral(" and a.srvscode = :X66"));
        q.bind(QStringLiteral("X66"), *c.serviceCode);
    }
    // Each status is its own parameter: whatever the list holds, it is
    // compared as a value and never becomes part of the statement.
    if (!c.statuses.isEmpty()) {
        QStringList names;
        // Two statuses give " and a.status in (:st1, :st2)". The names count from 1 and are built
        // in the same pass as the bindings, so placeholders and values cannot drift apart. An
        // empty list skips the block, since "in ()" is not valid SQL.
        for (int i = 0; i < c.statuses.size(); ++i) {
            const QString name = QStringLiteral("st%1").arg(i + 1);
            names << QLatin1Char(':') + name;
            q.bind(name, c.statuses[i]);
        }
        q.add(QStringLiteral(" and a.status in (%1)").arg(names.join(QStringLiteral(", "))));
    }
    if (c.carrier) {
        q.add(QStringLiteral(" and a.carrier = :x77"));
        q.bind(QStringLiteral("x77"), *c.carrier);
    }
    if (c.refNo) {
        q.add(QStringLiteral(" and a.refno = :x88"));
        q.bind(QStringLiteral("x88"), *c.refNo);
    }
    // The sn settles the order among services of one day, which the date alone would leave open.
    q.add(QStringLiteral(" order by a.xdate, a.sn"));
    q.open();
    QList<ModifyValues> rows;
    for (; !q.eof(); q.next())
        rows.append(readRow(q));
    return rows;
}

// Reads one service by its sn, and only the first row is used. The statement joins vendor,
// customer and service kind with inner joins, so nullopt can also mean that the service exists
// while one of these three has no matching row. The same holds for services absent from the result
// of find.
std::optional<ModifyValues> SqlModifyBackend::load(qint64 usn)
{
    vdb::Query q(mainWindow().MyConnection1);
    q.add(QString::fromLatin1(kSelect));
    q.add(QStringLiteral("where a.sn = :x1"));
    q.bind(QStringLiteral("x1"), usn);
    q.open();
    if (q.eof())
        return std::nullopt;
    return readRow(q);
}

// Looks a customer up by number for the filter. The digit check comes first, so other text is
// answered without needing the main window or a query. For operators below level 2 a party marked
// isnotclient gives the same nullopt as an unknown number.
std::optional<FilterCustomer> SqlModifyBackend::findCustomer(const QString& number)
{
    // The customer number is a number: other text finds no one.
    if (!allDigits(number))
        return std::nullopt;
    TMF& mf = mainWindow();
    vdb::Query q(mf.MyConnection1);
    q.add(QStringLiteral("select Agency, genaccno from agencies where AgencyID = :X1"));
    if (mf.OperatorLevel < 2)
        q.add(QStringLiteral(" and isnotclient <> 1"));
    // The text holds digits only at this point, so the conversion can fail only by overflow, in
    // which case toLongLong gives 0.
    q.bind(QStringLiteral("X1"), number.toLongLong());
    q.open();
    if (q.eof())
        return std::nullopt;
    return FilterCustomer{q.field(0).asString(), q.field(1).asString()};
}

QString SqlModifyBackend::notAvailable()
{
    return QStringLiteral("هذه العملية غير متاحة بعد");
}

// The one place that accepts a missing main window: without it, or with an empty format there, the
// text is "0.000". Code that runs before the main window exists can therefore call this, unlike
// the functions that go through mainWindow.
QString modifyZeroText()
{
    const QString format = MF ? MF->GenDecimalplaces : QString();
    return format.isEmpty() ? QStringLiteral("0.000") : format;
}

ModifyReply SqlModifyBackend::check(const ModifyRequest& request)
{
    Q_UNUSED(request);
    ModifyReply r;
    r.message = notAvailable();
    return r;
}

ModifyReply SqlModifyBackend::save(const ModifyRequest& request)
{
    Q_UNUSED(request);
    ModifyReply r;
    r.message = notAvailable();
    return r;
}

} // namespace services
