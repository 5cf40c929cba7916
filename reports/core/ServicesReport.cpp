/*
 * Lists registered services for a period with amounts computed by the database, then totals them,
 * lays them out for export and fills the report's choices. A filter becomes SQL text plus named
 * parameters in buildServicesQuery; servicesReport runs that and copies each record into a
 * ServiceRow. Totals and export work on those rows alone and never query again. The selected field
 * names tie the parts together: the SQL, the list of sortable fields and the look-up of positions
 * must agree on them. In the same way the export's heading table and its row writer must keep one
 * column order.
 */
#include "reports/core/ServicesReport.h"

#include "platform/db/Db.h"
#include "platform/db/SharedTexts.h"
#include "shell/core/Lookups.h"

#include <QMap>

#include <stdexcept>

namespace reports {

using money::Amount;
using money::Rate;

namespace {

// The service's tax total from its tax row; a service without one has no
// taxes, so every amount that adds them is still computed.
const QString kTax = QStringLiteral("IFNULL(f.wv + f.yr + f.yq + f.libya + f.xt - f.cp + f.penalty, 0)");

} // namespace

// The customer's due of a service as one SQL expression over alias `a`, with the caller's tax
// expression put in. Outside refunds, price 100, tax 20, fccompcamount 10, fcagentdamount 4,
// evrate 2, addition 3 and reduction 1 give (120 + 10 - 4) * 2 + 3 - 1 = 254. With status RF the
// tax is taken off, and vdisvalue too unless `staff` is set: with vdisvalue 5 the same figures
// give 164, or 174 for staff. `staff` changes nothing for other statuses.
QString clientDueSql(const QString& tax, bool staff)
{
    // The minus sign is put straight before the tax text, so `tax` must be a single operand such
    // as a function call or a bracketed sum. A bare `x + y` would become `-x + y` and negate only
    // its first term.
    const QString plus = QStringLiteral("(") + tax + QLatin1Char(')');
    const QString minus = QStringLiteral("(-") + tax + QLatin1Char(')');
    // `text` is taken by value because replace() edits in place; the template passed in stays
    // usable for the other sign.
    auto t = [](QString text, const QString& taxes) { return text.replace(QStringLiteral("{T}"), taxes); };
    const QString net = QStringLiteral("(a.fcrvendprice + a.fcvendcamount + {T} - a.vdisvalue)");
    return QStringLiteral("IF(a.status = 'RF', %1, %2)")
        .arg(t(QStringLiteral("(") + (staff ? QStringLiteral("(a.fcrvendprice + a.fcvendcamount + {T})") : net)
                   + QStringLiteral(" + ABS(a.fccompcamount) - a.fcagentdamount) * a.evrate "
                                    "+ a.saleaddamount - a.saledisamount"),
               minus),
             t(QStringLiteral("((a.fcrvendprice + a.fcvendcamount + {T}) + a.fccompcamount - a.fcagentdamount) "
                              "* a.evrate + a.saleaddamount - a.saledisamount"),
               plus));
}

namespace {

// A field computed one way for refunds and another for every other status.
QString byStatus(const QString& refund, const QString& other, const QString& alias)
{
    // The three-argument arg() fills all places in one pass, so nothing inside a formula already
    // put in is taken for a place marker.
    return QStringLiteral("IF(a.status = 'RF', %1, %2) AS %3").arg(refund, other, alias);
}

// The computed fields, in the order of the result. Every column is the
// service row's stored one.
QString computedFields(bool staff)
{
    // The tax enters twice, once added and once taken off, since refunds reverse its sign. Both
    // forms rest on alias `f`, the tax row, so this text only works in a query that joins it under
    // that name.
    const QString plus = QStringLiteral("(") + kTax + QLatin1Char(')');
    const QString minus = QStringLiteral("(-") + kTax + QLatin1Char(')');
    auto t = [](QString text, const QString& tax) { return text.replace(QStringLiteral("{T}"), tax); };
    // Still holds the {T} marker, so that one formula serves both signs. Whatever is built from it
    // has to pass through t() before it joins the list, or the marker would reach the server as
    // invalid SQL.
    const QString net = QStringLiteral("(a.fcrvendprice + a.fcvendcamount + {T} - a.vdisvalue)");
    QStringList f;
    // Where a formula adds a.vdisvalue after `net`, it cancels the subtraction inside it. For
    // fcagentdue with price 100, tax 20, vdisvalue 5, fccompcamount 10 and fcagentdamount 4, `net`
    // is 115 and the result 115 + 5 + 10 - 4 = 126. A refund with the same figures has net 75 and
    // keeps the subtraction, giving 75 + 10 - 4 = 81.
    f << byStatus(t(QStringLiteral("(a.fcrvendprice + {T})"), minus), t(QStringLiteral("(a.fcrvendprice + {T})"), plus),
                  QStringLiteral("basic"))
      << byStatus(minus, plus, QStringLiteral("vendortax"))
      << byStatus(t(net + QStringLiteral(" + ABS(a.fccompcamount) - a.fcagentdamount"), minus),
                  t(net + QStringLiteral(" + a.vdisvalue + ABS(a.fccompcamount) - a.fcagentdamount"), plus),
                  QStringLiteral("fcagentdue"))
      << t(QStringLiteral("((") + net + QStringLiteral(" + a.vdisvalue + ABS(a.fccompcamount)) * a.xrate + "
                                                       "a.lccompcamount) AS GT"),
           plus)
      << byStatus(t(QStringLiteral("(a.fcrvendprice + a.fcvendcamount + {T} + a.fcvndfix - a.vdisvalue)"), minus),
                  t(QStringLiteral("(a.fcrvendprice + a.fcvendcamount + {T} + a.fcvndfix - a.vdisvalue)"), plus),
                  QStringLiteral("vendue"))
      << byStatus(t(net + QStringLiteral(" * a.evrate"), minus), t(net + QStringLiteral(" * a.evrate"), plus),
                  QStringLiteral("localvendue"))
      << QStringLiteral("(a.fcrvendprice + a.fcvendcamount + ABS(a.fccompcamount) - a.fcagentdamount) AS Totcurr")
      << QStringLiteral("a.fcvendctype, a.fcvendcvalue, a.fccompctype, a.fccompcvalue, a.fcagentdtype, "
                        "a.fcagentdvalue, a.fcagentdamount, a.lccompcamount")
      << byStatus(QStringLiteral("(ABS(a.fccompcamount) * a.xrate + a.lccompcamount + a.saleaddamount)"),
                  QStringLiteral("((a.vdisvalue + ABS(a.fccompcamount)) * a.xrate + a.lccompcamount)"),
                  QStringLiteral("income"))
      << QStringLiteral("(a.fcagentdamount * a.xrate + a.lcagentdamount) AS TotAgentComm")
      << byStatus(QStringLiteral("ABS(a.fccompcamount)"), QStringLiteral("a.fccompcamount"),
                  QStringLiteral("fccompcamount"))
      << clientDueSql(kTax, staff) + QStringLiteral(" AS clientdue")
      << t(QStringLiteral("(") + net + QStringLiteral(" + a.vdisvalue + ABS(a.fccompcamount)) AS fcGrandTot"), plus);
    // The joined text has no comma at either end; the caller supplies the ones around it.
    return f.join(QStringLiteral(", "));
}

// The result's fields a sort may name, in the result's order (without the
// ones a filter adds).
const QStringList kFields = {
    "flightno",      "refno",         "agencyid",      "agency",       "code",          "sn",
    "seqsn",         "tr",            "xdate",         "vendglaccno",  "clientglaccno", "srvscode",
    "carrier",       "docno",         "status",        "paxage",       "Paxname",       "xfrom",
    "vendtax",       "xto",           "remarks",       "xcurr",        "xrate",         "saledisamount",
    "saleaddamount", "fcvendcamount", "fcrvendprice",  "fcvndfix",     "vdiscount",     "vdisvalue",
    "basic",         "vendortax",     "fcagentdue",    "GT",           "vendue",        "localvendue",
    "Totcurr",       "fcvendctype",   "fcvendcvalue",  "fccompctype",  "fccompcvalue",  "fcagentdtype",
    "fcagentdvalue", "fcagentdamount", "lccompcamount", "income",      "TotAgentComm",  "fccompcamount",
    "clientdue",     "fcGrandTot",    "salexrate",     "evrate",       "salecurr",      "lcagentdamount",
    "usersign",      "description",   "officeid",      "vendorname",   "cashprcnt",     "servname",
};

// Ignores case and outer spaces but returns the list's own spelling, so " PAXNAME " gives
// "Paxname". Column names cannot be bound as parameters, and this is what lets the sort field go
// into the SQL text: what is written there comes from the list and not from the caller.
std::optional<QString> fieldOf(const QStringList& fields, const QString& name)
{
    for (const QString& f : fields)
        if (f.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

// The conditions here must match those under which buildServicesQuery selects the extra columns. A
// field offered here but not selected would pass the check and then fail on the server as an
// unknown column.
QStringList fieldsOf(const ServicesFilter& f)
{
    QStringList fields = kFields;
    if (f.withInvoiceNo)
        fields << QStringLiteral("invno");
    if (f.withSettlementMarks)
        fields << QStringLiteral("applyx") << QStringLiteral("vapplyx");
    return fields;
}

} // namespace

// The text is set before the values are bound. The names in `params` carry no colon, while the
// text has them as `:name`.
void ServicesQuery::bindTo(vdb::Query& q) const
{
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
}

// Lets a caller test a sort field beforehand: an unknown name gives an empty result here, whereas
// buildServicesQuery throws on it. The answer depends on the filter, since "invno" is a field only
// when the invoice number was asked for.
std::optional<QString> sortField(const ServicesFilter& filter, const QString& name)
{
    return fieldOf(fieldsOf(filter), name);
}

// Only composes text and parameters; no database is touched. Filter values travel as parameters
// and the sort field is checked against the known names. A text or list left empty, or an optional
// left unset, adds no condition, so the bare filter is just the period. Throws
// std::invalid_argument for an unknown sort field.
ServicesQuery buildServicesQuery(const ServicesFilter& filter)
{
    ServicesQuery out;
    QString sql = QStringLiteral(
        "SELECT g.flightno, a.refno, c.agencyid AS agencyid, c.agency, d.code, a.sn, a.seqsn, a.tr, a.xdate, "
        "a.vendglaccno, a.clientglaccno, a.srvscode, a.carrier, a.docno, a.status, a.paxage, ");
    // The invoice number of the service's live invoice line, read beside the
    // row so that a service on two lines is still one row.
    if (filter.withInvoiceNo)
        sql += QStringLiteral("(SELECT MAX(j.invno) FROM invdetails j WHERE j.usn = a.sn AND j.status = 1) AS invno, ");
    // The pieces of the select list are glued together as they stand, so each piece must bring its
    // own separating comma.
    sql += QStringLiteral("a.Paxname, a.xfrom, a.vendtax, a.xto, a.remarks, a.xcurr, a.xrate, a.saledisamount, "
                          "a.saleaddamount, a.fcvendcamount, a.fcrvendprice, a.fcvndfix, a.vdiscount, a.vdisvalue, ");
    // An own sign does two things: here it switches the customer's due to the staff formula, and
    // further down it limits the rows to that sign.
    sql += computedFields(filter.ownSign.has_value());
    sql += QStringLiteral(", a.salexrate, a.evrate, a.salecurr, a.lcagentdamount, a.usersign, a.description, "
                          "a.officeid, d.vendorname, d.cashprcnt, e.servname");
    // The settlement marks of the service's ledger rows: any row settled.
    if (filter.withSettlementMarks)
        sql += QStringLiteral(", (SELECT MAX(h.applyx) FROM agentmove h WHERE h.usn = a.sn) AS applyx, "
                              "(SELECT MAX(i.applied) FROM vendorstatment i WHERE i.usn = a.sn) AS vapplyx");
    // The ledger rows are never joined: a service with two rows in one
    // ledger would be listed, totalled, posted and invoiced twice.
    sql += QStringLiteral(" FROM foreigntrans a"
                          " JOIN vendors d ON a.vendglaccno = d.glaccno"
                          " JOIN agencies c ON a.clientglaccno = c.genaccno"
                          " JOIN services e ON a.srvscode = e.servcode"
                          " LEFT JOIN foretax f ON a.sn = f.usn"
                          " LEFT JOIN foredetails g ON a.sn = g.usn"
                          " WHERE a.xdate >= :d1 AND a.xdate <= :d2");
    // Both ends of the period belong to it, and both are bound on every run because their
    // placeholders are part of the fixed text. The plain joins above leave out a service whose
    // vendor, customer account or service code has no match; the left joins keep one without a tax
    // or details row.
    out.params.append({QStringLiteral("d1"), filter.from});
    out.params.append({QStringLiteral("d2"), filter.to});
    // `name` must be the placeholder used in `clause`, without its colon, and must be unique
    // within the query. Starting with AND is right because the period already opened the WHERE.
    auto add = [&](const QString& clause, const QString& name, const QVariant& value) {
        sql += QStringLiteral(" AND ") + clause;
        out.params.append({name, value});
    };
    // Two statuses with prefix "st" become `AND a.status IN (:st0, :st1)` with parameters st0 and
    // st1. An empty list means no restriction and returns early, as `IN ()` is not valid SQL. Each
    // list needs a prefix of its own, or the parameters of two lists would collide.
    auto addList = [&](const QString& column, const QString& prefix, const QStringList& items) {
        if (items.isEmpty())
            return;
        QStringList names;
        for (int i = 0; i < items.size(); ++i) {
            names << QStringLiteral(":%1%2").arg(prefix).arg(i);
            out.params.append({prefix + QString::number(i), items[i]});
        }
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + u')';
    };
    // Any other issue kind adds no condition, so both values of isair are listed.
    if (filter.issue == IssueKind::Office)
        sql += QStringLiteral(" AND a.isair = 1");
    else if (filter.issue == IssueKind::Registration)
        sql += QStringLiteral(" AND a.isair = 0");
    if (filter.vendorCurrency)
        add(QStringLiteral("UPPER(a.xcurr) = :vcurr"), QStringLiteral("vcurr"), filter.vendorCurrency->toUpper());
    if (!filter.docno.isEmpty())
        add(QStringLiteral("a.docno = :docno"), QStringLiteral("docno"), filter.docno);
    if (!filter.customerAccount.isEmpty())
        add(QStringLiteral("a.clientglaccno = :cust"), QStringLiteral("cust"), filter.customerAccount);
    if (!filter.vendorAccount.isEmpty())
        add(QStringLiteral("a.vendglaccno = :vend"), QStringLiteral("vend"), filter.vendorAccount);
    if (!filter.paxName.isEmpty())
        add(QStringLiteral("a.Paxname = :pax"), QStringLiteral("pax"), filter.paxName);
    // Tested for being set and not for its value, so a code of 0 still filters.
    if (filter.serviceCode)
        add(QStringLiteral("a.srvscode = :srv"), QStringLiteral("srv"), *filter.serviceCode);
    addList(QStringLiteral("a.status"), QStringLiteral("st"), filter.statuses);
    addList(QStringLiteral("a.usersign"), QStringLiteral("sg"), filter.staffSigns);
    // Applies together with the list of staff signs, not instead of it: when that list is given
    // and lacks the own sign, the report is empty.
    if (filter.ownSign)
        add(QStringLiteral("a.usersign = :x99"), QStringLiteral("x99"), *filter.ownSign);
    if (!filter.carrier.isEmpty())
        add(QStringLiteral("a.carrier = :carrier"), QStringLiteral("carrier"), filter.carrier);
    if (!filter.saleCurrency.isEmpty())
        add(QStringLiteral("a.salecurr = :scurr"), QStringLiteral("scurr"), filter.saleCurrency.toUpper());
    // The details row is left-joined, so a service without one has NULL here and drops out as soon
    // as a ticket type is chosen.
    if (filter.ticketType)
        add(QStringLiteral("g.tktype = :tktype"), QStringLiteral("tktype"), *filter.ticketType);
    if (filter.branch)
        add(QStringLiteral("a.officeid = :branch"), QStringLiteral("branch"), *filter.branch);
    addList(QStringLiteral("a.paxage"), QStringLiteral("ag"), filter.ages);
    if (!filter.bookingRef.isEmpty())
        add(QStringLiteral("a.refno = :refno"), QStringLiteral("refno"), filter.bookingRef);
    if (!filter.descriptionStart.isEmpty())
        add(QStringLiteral("a.description LIKE :descr"), QStringLiteral("descr"),
            vdb::likeBeginning(filter.descriptionStart));
    // The settlement marks are tested on the ledger rows that carry the
    // service's key, never joined; a service without a row in a ledger
    // matches no choice. Each test is a look-up of the service's rows in
    // the ledger's (usn, mark) index: the server would otherwise read the
    // whole index of both ledgers to answer an EXISTS for a period.
    if (filter.settlement != Settlement::All) {
        // The inner comparison is 1 or 0 for each ledger row, so MAX is 1 when at least one row
        // carries the mark, 0 when none does and NULL without rows; only the first equals 1. A
        // service with one settled and one open row therefore matches both the settled and the
        // unsettled test.
        auto customer = [](const char* flag) {
            return QStringLiteral("(SELECT MAX(h.applyx = :%1) FROM agentmove h WHERE h.usn = a.sn) = 1")
                .arg(QLatin1String(flag));
        };
        auto vendor = [](const char* flag) {
            return QStringLiteral("(SELECT MAX(i.applied = :%1) FROM vendorstatment i WHERE i.usn = a.sn) = 1")
                .arg(QLatin1String(flag));
        };
        // Every choice other than All tests both ledgers. ByCustomer asks for a settled customer
        // row and an unsettled vendor row, ByVendor for the reverse and BothSides for two settled
        // ones; whatever remains asks for unsettled rows on both sides.
        const bool byCustomer = filter.settlement == Settlement::ByCustomer || filter.settlement == Settlement::BothSides;
        const bool byVendor = filter.settlement == Settlement::ByVendor || filter.settlement == Settlement::BothSides;
        sql += QStringLiteral(" AND ") + customer(byCustomer ? "xtrue" : "xfalse") + QStringLiteral(" AND ")
               + vendor(byVendor ? "xtrue" : "xfalse");
        // A value is bound only if its placeholder is in the text. ByCustomer uses both; BothSides
        // uses `:xtrue` twice, which still takes one entry.
        if (byCustomer || byVendor)
            out.params.append({QStringLiteral("xtrue"), 1});
        if (!byCustomer || !byVendor)
            out.params.append({QStringLiteral("xfalse"), 0});
    }
    // The service key closes either order, so services with equal TR numbers or equal sort values
    // come out in the same order on every run.
    if (filter.orderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY a.tr, a.sn");
    } else {
        // The name returned is a column or alias of the result, so computed fields such as
        // `clientdue` can be sorted by as well.
        const std::optional<QString> field = sortField(filter, filter.orderBy);
        if (!field)
            throw std::invalid_argument("the services report has no field " + filter.orderBy.toStdString());
        sql += QStringLiteral(" ORDER BY `%1`, a.sn").arg(*field);
    }
    out.sql = sql;
    return out;
}

namespace {

// The field is read and the amount built at the same number of places; the two must change
// together. Minor units read at 3 places but built at 2 would turn 1.500 into 15.00.
Amount amountOf(const vdb::Field& f) { return Amount::fromMinor(f.asMinor(money::kMaxPlaces), money::kMaxPlaces); }
// The places read here must be those that fromMicros counts in, or each rate would be off by a
// power of ten.
Rate rateOf(const vdb::Field& f) { return Rate::fromMicros(f.asMinor(money::kRatePlaces)); }

// Where each field stands in the result, found once per run.
struct Positions {
    // Keeps a reference to the query, so it must not outlive it, and can look names up only once
    // the query is open and has fields.
    explicit Positions(const vdb::Query& q) : q(q) {}
    int operator()(const char* name) const { return q.fieldIndex(QLatin1String(name)); }
    const vdb::Query& q;
};

// One holder for each kind of text that tends to recur from row to row, kept for a single run.
// Related fields go through the same one: both account numbers use `account`, and the customer's
// and vendor's names and codes use `party`. Values that tend to differ by service, such as docno,
// refno and paxname, are read directly.
struct RepeatedTexts {
    vdb::SharedTexts account, party, service, carrier, status, age, currency, staff, description, remarks, flight;
};

} // namespace

// Replaces the contents of `rows` with the services the filter selects, in the order of the query.
void servicesReport(const core::Context& ctx, const ServicesFilter& filter, QList<ServiceRow>& rows)
{
    vdb::Query q(ctx.company());
    buildServicesQuery(filter).bindTo(q);
    q.open();
    // Cleared only after the query was built and opened, so an exception from an unknown sort
    // field leaves the caller's earlier rows in place.
    rows.clear();
    rows.reserve(q.recordCount());
    const Positions at(q);
    // Each name must match a selected column or alias. Three of them, invno, applyx and vapplyx,
    // are in the result only when the filter asks for them; their positions are then tested for
    // being negative before use. The others are always selected and are read without a test.
    const int flightno = at("flightno"), refno = at("refno"), agencyid = at("agencyid"), agency = at("agency"),
              code = at("code"), sn = at("sn"), seqsn = at("seqsn"), tr = at("tr"), xdate = at("xdate"),
              vendglaccno = at("vendglaccno"), clientglaccno = at("clientglaccno"), srvscode = at("srvscode"),
              carrier = at("carrier"), docno = at("docno"), status = at("status"), paxage = at("paxage"),
              invno = at("invno"), paxname = at("Paxname"), xfrom = at("xfrom"), vendtax = at("vendtax"),
              xto = at("xto"), remarks = at("remarks"), xcurr = at("xcurr"), xrate = at("xrate"),
              saledisamount = at("saledisamount"), saleaddamount = at("saleaddamount"),
              fcvendcamount = at("fcvendcamount"), fcrvendprice = at("fcrvendprice"), fcvndfix = at("fcvndfix"),
              vdiscount = at("vdiscount"), vdisvalue = at("vdisvalue"), basic = at("basic"),
              vendortax = at("vendortax"), fcagentdue = at("fcagentdue"), gt = at("GT"), vendue = at("vendue"),
              localvendue = at("localvendue"), totcurr = at("Totcurr"), fcvendctype = at("fcvendctype"),
              fcvendcvalue = at("fcvendcvalue"), fccompctype = at("fccompctype"), fccompcvalue = at("fccompcvalue"),
              fcagentdtype = at("fcagentdtype"), fcagentdvalue = at("fcagentdvalue"),
              fcagentdamount = at("fcagentdamount"), lccompcamount = at("lccompcamount"), income = at("income"),
              totAgentComm = at("TotAgentComm"), fccompcamount = at("fccompcamount"), clientdue = at("clientdue"),
              fcGrandTot = at("fcGrandTot"), salexrate = at("salexrate"), evrate = at("evrate"),
              salecurr = at("salecurr"), lcagentdamount = at("lcagentdamount"), usersign = at("usersign"),
              description = at("description"), officeid = at("officeid"), vendorname = at("vendorname"),
              cashprcnt = at("cashprcnt"), servname = at("servname"), applyx = at("applyx"),
              vapplyx = at("vapplyx");
    RepeatedTexts t;
    for (; !q.eof(); q.next()) {
        // The reference holds only until the next row is appended, so the row is filled completely
        // within this pass.
        ServiceRow& r = rows.emplaceBack();
        r.flightno = t.flight(q.field(flightno));
        r.refno = q.field(refno).asString();
        r.agencyid = t.party(q.field(agencyid));
        r.agency = t.party(q.field(agency));
        r.code = t.party(q.field(code));
        r.sn = q.field(sn).asInt64();
        r.seqsn = q.field(seqsn).asInt64();
        r.tr = q.field(tr).asInt64();
        r.xdate = q.field(xdate).asDate();
        r.vendglaccno = t.account(q.field(vendglaccno));
        r.clientglaccno = t.account(q.field(clientglaccno));
        r.srvscode = t.service(q.field(srvscode));
        r.carrier = t.carrier(q.field(carrier));
        r.docno = q.field(docno).asString();
        r.status = t.status(q.field(status));
        r.paxage = t.age(q.field(paxage));
        // Without the column the row keeps its initial invoice number.
        if (invno >= 0)
            r.invno = q.field(invno).asInt64();
        r.paxname = q.field(paxname).asString();
        r.xfrom = q.field(xfrom).asDate();
        r.vendtax = amountOf(q.field(vendtax));
        r.xto = q.field(xto).asDate();
        r.remarks = t.remarks(q.field(remarks));
        r.xcurr = t.currency(q.field(xcurr));
        r.xrate = rateOf(q.field(xrate));
        r.saledisamount = amountOf(q.field(saledisamount));
        r.saleaddamount = amountOf(q.field(saleaddamount));
        r.fcvendcamount = amountOf(q.field(fcvendcamount));
        r.fcrvendprice = amountOf(q.field(fcrvendprice));
        r.fcvndfix = amountOf(q.field(fcvndfix));
        r.vdiscount = amountOf(q.field(vdiscount));
        r.vdisvalue = amountOf(q.field(vdisvalue));
        r.basic = amountOf(q.field(basic));
        r.vendortax = amountOf(q.field(vendortax));
        r.fcagentdue = amountOf(q.field(fcagentdue));
        r.gt = amountOf(q.field(gt));
        r.vendue = amountOf(q.field(vendue));
        r.localvendue = amountOf(q.field(localvendue));
        r.totcurr = amountOf(q.field(totcurr));
        r.fcvendctype = q.field(fcvendctype).asInteger();
        r.fcvendcvalue = amountOf(q.field(fcvendcvalue));
        r.fccompctype = q.field(fccompctype).asInteger();
        r.fccompcvalue = amountOf(q.field(fccompcvalue));
        r.fcagentdtype = q.field(fcagentdtype).asInteger();
        r.fcagentdvalue = amountOf(q.field(fcagentdvalue));
        r.fcagentdamount = amountOf(q.field(fcagentdamount));
        r.lccompcamount = amountOf(q.field(lccompcamount));
        r.income = amountOf(q.field(income));
        r.totAgentComm = amountOf(q.field(totAgentComm));
        r.fccompcamount = amountOf(q.field(fccompcamount));
        r.clientdue = amountOf(q.field(clientdue));
        r.fcGrandTot = amountOf(q.field(fcGrandTot));
        r.salexrate = rateOf(q.field(salexrate));
        r.evrate = rateOf(q.field(evrate));
        r.salecurr = t.currency(q.field(salecurr));
        r.lcagentdamount = amountOf(q.field(lcagentdamount));
        r.usersign = t.staff(q.field(usersign));
        r.description = t.description(q.field(description));
        r.officeid = q.field(officeid).asInteger();
        r.vendorname = t.party(q.field(vendorname));
        r.cashprcnt = amountOf(q.field(cashprcnt));
        r.servname = t.service(q.field(servname));
        // MAX gives NULL for a service without rows in that ledger. The mark then keeps its
        // initial value instead of being set to false, which would claim an unsettled row that
        // does not exist.
        if (applyx >= 0 && !q.field(applyx).isNull())
            r.applyx = q.field(applyx).asInteger() != 0;
        if (vapplyx >= 0 && !q.field(vapplyx).isNull())
            r.vapplyx = q.field(vapplyx).asInteger() != 0;
    }
}

QList<ServiceRow> servicesReport(const core::Context& ctx, const ServicesFilter& filter)
{
    QList<ServiceRow> rows;
    servicesReport(ctx, filter, rows);
    return rows;
}

// Sums the rows by pair of vendor currency and sale currency, so that amounts of different
// currencies are never added together.
QList<ServicesTotals> servicesTotals(const QList<ServiceRow>& rows)
{
    // An ordered map, so the totals come out sorted by vendor currency and then by sale currency,
    // whatever the order of the rows.
    QMap<std::pair<QString, QString>, ServicesTotals> byCurrency;
    for (const ServiceRow& r : rows) {
        // Trimmed and upper-cased so that "usd " and "USD" fall into one group; the totals show
        // this cleaned form.
        const std::pair<QString, QString> key{r.xcurr.trimmed().toUpper(), r.salecurr.trimmed().toUpper()};
        // The first row of a pair creates its entry here, and later rows add to the same one.
        ServicesTotals& t = byCurrency[key];
        t.vendorCurrency = key.first;
        t.saleCurrency = key.second;
        ++t.rows;
        t.fcagentdue += r.fcagentdue;
        t.vendue += r.vendue;
        t.income += r.income;
        t.clientdue += r.clientdue;
        t.localvendue += r.localvendue;
        t.totAgentComm += r.totAgentComm;
    }
    QList<ServicesTotals> out = byCurrency.values();
    // With no rows the result is a single blank total, so a caller can count on at least one
    // entry.
    if (out.isEmpty())
        out.append(ServicesTotals{});
    return out;
}

// ---------------------------------------------------------------- export

namespace {

struct ExportColumn {
    const char* heading;
    ExportKind kind;
};

// The order here is the column order of the export, and servicesExportRows must append its values
// in exactly this order. Columns are known by position and not by heading: the 21st and the 26th
// share one heading, the first holding fcagentdue and the second clientdue, which is converted at
// evrate.
const ExportColumn kExport[] = {
    {"طلب الاصدار", ExportKind::Text},
    {"التاريخ", ExportKind::Date},
    {"العميل", ExportKind::Text},
    {"المزود", ExportKind::Text},
    {"الخدمة", ExportKind::Text},
    {"الناقل", ExportKind::Text},
    {"ر.المستند", ExportKind::Text},
    {"الحالة", ExportKind::Text},
    {"رقم الحجز", ExportKind::Text},
    {"اساسي مزود", ExportKind::Number},
    {"الضرائب", ExportKind::Number},
    {"اجمالي المعاملة", ExportKind::Number},
    {"اضافي للمزود", ExportKind::Number},
    {"عمولة من المزود%", ExportKind::Number},
    {"عمولة من المزود=", ExportKind::Number},
    {"المستحق للمزود", ExportKind::Number},
    {"المستحق للمزود عملة محلية", ExportKind::Number},
    {"اضافي على العميل", ExportKind::Number},
    {"عمولة للعميل%", ExportKind::Number},
    {"عمولة للعميل=", ExportKind::Number},
    {"المستحق على العميل", ExportKind::Number},
    {"العملة", ExportKind::Text},
    {"سعر الصرف", ExportKind::Number},
    {"اضافي بالعملة المحلية", ExportKind::Number},
    {"تخفيض بالعملة المحلية", ExportKind::Number},
    {"المستحق على العميل", ExportKind::Number},
    {"رمز الموظف", ExportKind::Text},
    {"العمر", ExportKind::Text},
    {"المسافر", ExportKind::Text},
    {"البيان", ExportKind::Text},
    {"ملاحظات", ExportKind::Text},
    {"اسم العميل", ExportKind::Text},
    {"اسم المزود", ExportKind::Text},
    {"رقم العميل", ExportKind::Text},
    {"رقم المزود", ExportKind::Text},
    {"رقم الرحلة", ExportKind::Text},
    {"من تاريخ", ExportKind::Date},
    {"الى تاريخ", ExportKind::Date},
};
constexpr int kExportColumns = int(std::size(kExport));
// Guards the number of headings only. The compiler does not notice when a value is missing or out
// of place in servicesExportRows, so a column added or moved here has to be changed there too.
static_assert(kExportColumns == 38);

} // namespace

QStringList servicesExportHeadings()
{
    QStringList out;
    for (const ExportColumn& c : kExport)
        out << QString::fromUtf8(c.heading);
    return out;
}

// An index outside the table, such as -1 or 38, counts as text.
ExportKind servicesExportKind(int index)
{
    return index >= 0 && index < kExportColumns ? kExport[index].kind : ExportKind::Text;
}

// Gives one list of cells per service, in the order of kExport. `places` is the number of decimals
// for amounts. Numbers are handed over as text, so a writer needs servicesExportKind to tell which
// cells are numeric.
QVector<QVariantList> servicesExportRows(const QList<ServiceRow>& rows, int places)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    // An invalid date becomes an empty value, which leaves its cell without a date.
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    // Amounts with the company's decimals and percents with two, as the
    // grid shows them: the workbook's number keeps as many as its text has.
    auto amount = [places](const Amount& a) { return a.rounded(places).toString(); };
    // Percents keep two decimals whatever `places` is.
    auto percent = [](const Amount& a) { return a.rounded(2).toString(); };
    for (const ServiceRow& r : rows) {
        QVariantList v;
        v.reserve(kExportColumns);
        // Must stay in step with kExport, position by position. The exchange rate is the one
        // number written without rounding, since cutting it to the amounts' decimals would change
        // what it converts to.
        v << QString::number(r.tr) << date(r.xdate) << r.agencyid << r.code << r.servname << r.carrier << r.docno
          << r.status << r.refno << amount(r.fcrvendprice) << amount(r.vendortax) << amount(r.basic)
          << amount(r.fcvendcamount) << percent(r.vdiscount) << amount(r.vdisvalue) << amount(r.vendue)
          << amount(r.localvendue) << amount(r.fccompcamount) << percent(r.fcagentdvalue)
          << amount(r.fcagentdamount) << amount(r.fcagentdue) << r.xcurr << r.evrate.toString()
          << amount(r.saleaddamount) << amount(r.saledisamount) << amount(r.clientdue) << r.usersign
          << r.paxage << r.paxname << r.description << r.remarks << r.agency << r.vendorname << r.clientglaccno
          << r.vendglaccno << r.flightno << date(r.xfrom) << date(r.xto);
        out.append(std::move(v));
    }
    return out;
}

// ---------------------------------------------------------------- lists

ServicesReportLists servicesReportLists(const core::Context& ctx)
{
    // Reads from two databases: vendors, services and currencies come from the company's, branches
    // and staff signs from the operators'.
    ServicesReportLists out;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT CAST(code AS SIGNED) AS code, vendorname, glaccno, cashprcnt, casaNo FROM vendors "
                            "ORDER BY glaccno"));
    // Fields are read by position, and the last two change places: casaNo is field 4 but goes into
    // the entry before cashprcnt, field 3. The cast makes the code a number, so "007" is listed as
    // 7.
    q.open();
    for (; !q.eof(); q.next())
        out.vendors.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                            q.field(4).asString(), amountOf(q.field(3))});
    // The same query object runs the next statement, so it is closed before its text is replaced.
    q.close();
    // Only services of category 1 are offered as choices. The report's own query has no such
    // condition and can still list services of other categories.
    q.setSql(QStringLiteral("SELECT servcode, servname FROM services WHERE catag = 1 ORDER BY sn, servcode"));
    q.open();
    for (; !q.eof(); q.next())
        out.services.append({q.field(0).asInteger(), q.field(1).asString()});
    q.close();
    out.currencies = lookups::currencyCodes(ctx.company());
    for (const lookups::Branch& b : lookups::branches(ctx.operators()))
        out.branches.append({b.bid, b.bname});
    vdb::Query s(ctx.operators());
    // DISTINCT works on the upper-cased sign, so signs that differ only in case appear once.
    s.setSql(QStringLiteral("SELECT DISTINCT UPPER(usersign) AS usersign FROM operators ORDER BY 1"));
    s.open();
    for (; !s.eof(); s.next())
        out.staffSigns << s.field(0).asString();
    return out;
}

// Finds a customer's name and account by number. An unknown number and a customer hidden from the
// operator's level give the same empty result, so the caller cannot tell them apart. Below level 2
// a NULL in isnotclient hides the customer as well, because comparing NULL with 1 is not true.
std::optional<CustomerFound> customerByNumber(const core::Context& ctx, qint64 number)
{
    vdb::Query q(ctx.company());
    QString sql = QStringLiteral("SELECT agency, genaccno FROM agencies WHERE agencyid = :x1");
    // Customers kept apart as not clients stay out of sight below level 2.
    if (ctx.operatorLevel < 2)
        sql += QStringLiteral(" AND isnotclient <> 1");
    q.setSql(sql);
    q.bind(QStringLiteral("x1"), number);
    q.open();
    // Tested before any field is read, as there is no record to read from when nothing matched.
    if (q.eof())
        return std::nullopt;
    return CustomerFound{q.field(0).asString(), q.field(1).asString()};
}

} // namespace reports
