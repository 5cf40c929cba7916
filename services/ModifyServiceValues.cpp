/*
 * Feeds the modify-service form with lookups and carries its values to and from the core. A loaded
 * service becomes box values through valuesOf(); after the operator has edited them,
 * applyChanges() writes just the differences onto the typed fields, and replyOf() turns the core's
 * answer into what the form does next. filterOf() does the same service for a search. Nothing is
 * kept between calls here. valuesOf() and applyChanges() mirror each other, so a new editable
 * field belongs in both.
 */
#include "services/ModifyServiceValues.h"

#include "platform/db/Db.h"
#include "platform/ui/ShowOutcome.h"
#include "services/RegistrationValues.h"
#include "services/core/ModifyService.h"
#include "services/core/Pricing.h"
#include "shell/MF.h"
#include "refdata/core/Lookups.h"

#include <stdexcept>

namespace services {

namespace {

// The statement has to select the key first and the text second, and nothing is bound to it. Rows
// keep the statement's order, on which the form relies when it fills its boxes by position.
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

ModifyLists modifyLists()
{
    TMF& mf = mainWindow();
    vdb::Connection& company = mf.MyConnection1;
    ModifyLists lists;
    {
        vdb::Query q(company);
        // The order by sn counts beyond looks: the form's SpeedButton2Click() treats entry 0 of
        // this list as the service whose description is the route.
        q.add(QStringLiteral("select servcode, servName from services where catag = :x1 order by sn"));
        q.bind(QStringLiteral("x1"), 1);
        q.open();
        for (; !q.eof(); q.next())
            lists.services.append({q.field(0).asString(), q.field(1).asString()});
    }
    lists.currencies = lookups::currencyCodes(company);
    {
        vdb::Query q(company);
        q.add(QStringLiteral("select GenAccNo from agencies where agencyid <> '998899' and agencyid <> '778877'"
                             " and comp_Status <> 1"));
        // Parties that are not clients stay hidden from the lower levels.
        if (mf.OperatorLevel < 2)
            q.add(QStringLiteral(" and isnotclient <> 1"));
        // The pieces build one statement, so the ordering has to come after the optional
        // condition. The cast sorts by number: as text, 10 would stand before 9.
        q.add(QStringLiteral(" order by cast(agencyid as signed)"));
        q.open();
        for (; !q.eof(); q.next())
            lists.customerAccounts.append(q.field(0).asString());
    }
    {
        vdb::Query q(company);
        // Takes all agencies, without the conditions used above: a stored service may name a
        // customer that is not offered, and the form still finds its number and name by the
        // account.
        q.add(QStringLiteral("select cast(AgencyID as signed), Agency, GenAccNo from agencies"
                             " order by cast(AgencyID as signed)"));
        q.open();
        for (; !q.eof(); q.next())
            lists.customers.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    }
    {
        vdb::Query q(company);
        // Inactive vendors are read as well, so that the form can name the vendor of a stored
        // service. It leaves them out of CB3 and of the filter lists by the active flag.
        q.add(QStringLiteral("select cast(code as signed), vendorname, glaccno, inactive from vendors"
                             " order by cast(code as signed)"));
        q.open();
        for (; !q.eof(); q.next())
            lists.vendors.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                                  q.field(3).asInteger() == 0});
    }
    for (const lookups::Branch& b : lookups::branches(mf.MyConnection2))
        lists.branches.append({QString::number(b.bid), b.bname});
    lists.payTypes = pairs(company, QStringLiteral("select payid, payname from paytypes order by payid"));
    for (const LookupItem& kind : pairs(company, QStringLiteral("select id, name from discountypes order by id")))
        lists.discountKinds.append(kind.text);
    lists.ticketTypes = pairs(company, QStringLiteral("select tktype, name from ticketypes order by tktype"));
    lists.flightTypes = pairs(company, QStringLiteral("select id, name from flightypes order by id"));
    return lists;
}

// A criterion that is not set stays without a value. An empty result is not a filter without
// conditions: on it the form runs no search and has no rows to show.
std::optional<ServiceFilter> filterOf(const ModifyCriteria& c)
{
    ServiceFilter filter;
    filter.to = c.to;
    filter.from = c.from;
    filter.currency = c.currency;
    filter.docno = c.docNo;
    filter.customerAccount = c.customerAccount;
    filter.paxName = c.paxName;
    filter.vendorAccount = c.vendorAccount;
    if (c.serviceCode) {
        // Service codes are numbers: another text is no service's.
        bool number = false;
        // Blanks around the code are allowed: 12 with a space on each side gives 12. Text such as
        // 12a, or a number too large for an int, ends in the empty result.
        const int code = c.serviceCode->trimmed().toInt(&number);
        if (!number)
            return std::nullopt;
        filter.serviceCode = code;
    }
    filter.statuses = c.statuses;
    filter.carrier = c.carrier;
    filter.refno = c.refNo;
    return filter;
}

QString modifyZeroText()
{
    const QString format = MF ? MF->GenDecimalplaces : QString();
    return format.isEmpty() ? QStringLiteral("0.000") : format;
}

// ---------------------------------------------------------------- mapping

namespace {

KindedAmount kinded(const Entered& e) { return {e.value, kindOf(e.mode)}; }
// Only the exact percent kind gives Percent; any other stored number becomes Fixed.
Entered entered(const KindedAmount& k) { return {k.value, k.kind == kindOf(Mode::Percent) ? Mode::Percent : Mode::Fixed}; }

} // namespace

// Entered values come from the fields, amounts already worked out from the loaded service itself.
// dueToVendor, dueFromCustomer, dueToVendorLocal and netDueLocal keep their defaults, as the
// form's pricing fills them. The form compares this result with an earlier one to see whether a
// service has changed, so the same service must give equal values each time.
ModifyValues valuesOf(const LoadedService& l)
{
    const ServiceFields& f = l.fields;
    const PricingInput& in = f.pricing;
    ModifyValues v;
    v.usn = l.sn;
    v.seqsn = l.seqsn;
    v.tr = QString::number(f.tr);
    v.date = f.date;
    v.vendorAccount = f.vendorAccount;
    v.vendorCode = f.vendorCode;
    v.vendorName = f.vendorName;
    v.customerAccount = f.customerAccount;
    v.customerNo = f.customerNo;
    v.customerName = f.customerName;
    v.serviceCode = QString::number(f.serviceCode);
    v.serviceName = f.serviceName;
    v.carrier = f.carrier;
    v.docNo = f.docno;
    v.status = in.status;
    v.paxAge = f.paxAge;
    v.paxName = f.paxName;
    v.from = f.from;
    v.to = f.to;
    v.description = f.description;
    v.refNo = f.refno;
    v.exchangedTicket = f.exchangedTicket;
    v.remarks = f.remarks;
    v.staffSign = f.staffSign;
    v.operatorId = l.opid;
    v.payType = f.payType;
    v.payTypeName = l.payName;
    // No branch is shown as 0, and applyChanges() turns 0 back into no branch.
    v.officeId = f.officeId.value_or(0);

    v.purchaseCurrency = in.purchaseCurrency;
    v.baseFare = in.baseFare;
    v.vendorTaxes = l.vendorTaxes;
    v.vendorCommission = kinded(in.vendorCommission);
    v.vendorCommissionAmount = l.vendorCommissionAmount;
    v.vendorDiscount = kinded(in.vendorDiscount);
    v.vendorDiscountAmount = l.vendorDiscountAmount;
    v.vendorFixed = in.vendorFixed;
    v.customerExtra = kinded(in.customerExtra);
    v.customerExtraAmount = l.customerExtraAmount;
    v.customerDiscount = kinded(in.customerDiscount);
    v.customerDiscountAmount = l.customerDiscountAmount;
    v.saleCurrency = in.saleCurrency;
    v.saleRate = in.saleRate;
    v.saleExtra = in.saleExtra;
    v.saleDiscount = in.saleDiscount;
    v.netDue = l.clientDue;
    v.purchaseRate = in.purchaseRate;
    v.saleLocalRate = in.saleLocalRate;
    v.saleExtraLocal = l.saleExtraLocal;
    v.saleDiscountLocal = l.saleDiscountLocal;

    // Both sizes limit the copy: three stored points fill entries 0 to 2 and leave nine empty, and
    // points beyond the twelfth are not shown.
    for (int i = 0; i < int(v.route.size()) && i < f.route.size(); ++i)
        v.route[size_t(i)] = f.route[i];
    v.flight = f.flight;
    v.bookingClass = f.bookingClass;
    v.ticketMedium = f.medium;
    v.issueType = f.issueType;
    // Filled by position, so the order has to match the declaration of TaxValues.
    v.taxes = {f.taxes.wv, f.taxes.yr, f.taxes.yq, f.taxes.xt, f.taxes.ly, f.taxes.cp, f.taxes.penalty};

    v.vendorSettlement = l.vendorSettlement;
    v.customerSettlement = l.customerSettlement;
    return v;
}

// b holds the values before, a those after. Where the two agree the field is not written, so a
// stored value finer than its box survives: with 100.123 both before and after, a field of
// 100.1234 stays as it is. Worked-out amounts, the operator and the settlement numbers are not
// carried over.
void applyChanges(const ModifyValues& b, const ModifyValues& a, ServiceFields& f)
{
    auto take = [](const auto& before, const auto& after, auto& field) {
        if (before != after)
            field = after;
    };
    PricingInput& in = f.pricing;
    if (b.tr != a.tr)
        f.tr = a.tr.trimmed().toLongLong();
    take(b.date, a.date, f.date);
    take(b.vendorAccount, a.vendorAccount, f.vendorAccount);
    take(b.vendorCode, a.vendorCode, f.vendorCode);
    take(b.vendorName, a.vendorName, f.vendorName);
    take(b.customerAccount, a.customerAccount, f.customerAccount);
    take(b.customerNo, a.customerNo, f.customerNo);
    take(b.customerName, a.customerName, f.customerName);
    if (b.serviceCode != a.serviceCode)
        f.serviceCode = a.serviceCode.trimmed().toInt();
    take(b.serviceName, a.serviceName, f.serviceName);
    take(b.carrier, a.carrier, f.carrier);
    take(b.docNo, a.docNo, f.docno);
    take(b.status, a.status, in.status);
    take(b.paxAge, a.paxAge, f.paxAge);
    take(b.paxName, a.paxName, f.paxName);
    take(b.from, a.from, f.from);
    take(b.to, a.to, f.to);
    take(b.description, a.description, f.description);
    take(b.refNo, a.refNo, f.refno);
    take(b.exchangedTicket, a.exchangedTicket, f.exchangedTicket);
    take(b.remarks, a.remarks, f.remarks);
    take(b.staffSign, a.staffSign, f.staffSign);
    take(b.payType, a.payType, f.payType);
    if (b.officeId != a.officeId)
        f.officeId = a.officeId > 0 ? std::optional<int>(a.officeId) : std::nullopt;

    take(b.purchaseCurrency, a.purchaseCurrency, in.purchaseCurrency);
    take(b.baseFare, a.baseFare, in.baseFare);
    take(b.vendorTaxes, a.vendorTaxes, in.taxes);
    // Value and kind are compared together: 5 percent turned into 5 fixed is a change, though the
    // number is the same.
    auto takeEntered = [](const KindedAmount& before, const KindedAmount& after, Entered& field) {
        if (before != after)
            field = entered(after);
    };
    takeEntered(b.vendorCommission, a.vendorCommission, in.vendorCommission);
    takeEntered(b.vendorDiscount, a.vendorDiscount, in.vendorDiscount);
    take(b.vendorFixed, a.vendorFixed, in.vendorFixed);
    takeEntered(b.customerExtra, a.customerExtra, in.customerExtra);
    takeEntered(b.customerDiscount, a.customerDiscount, in.customerDiscount);
    take(b.saleCurrency, a.saleCurrency, in.saleCurrency);
    take(b.saleRate, a.saleRate, in.saleRate);
    take(b.saleExtra, a.saleExtra, in.saleExtra);
    take(b.saleDiscount, a.saleDiscount, in.saleDiscount);
    take(b.purchaseRate, a.purchaseRate, in.purchaseRate);
    take(b.saleLocalRate, a.saleLocalRate, in.saleLocalRate);

    // The route is replaced as a whole. Empty points at the end are cut, but a gap inside stays so
    // that later points keep their place: AAA, an empty point, BBB and nine empty points give a
    // list of three.
    if (b.route != a.route) {
        QStringList route;
        for (const QString& point : a.route)
            route << point.trimmed();
        while (!route.isEmpty() && route.last().isEmpty())
            route.removeLast();
        f.route = route;
    }
    take(b.flight, a.flight, f.flight);
    take(b.bookingClass, a.bookingClass, f.bookingClass);
    take(b.ticketMedium, a.ticketMedium, f.medium);
    take(b.issueType, a.issueType, f.issueType);
    take(b.taxes.wv, a.taxes.wv, f.taxes.wv);
    take(b.taxes.yr, a.taxes.yr, f.taxes.yr);
    take(b.taxes.yq, a.taxes.yq, f.taxes.yq);
    take(b.taxes.xt, a.taxes.xt, f.taxes.xt);
    take(b.taxes.libya, a.taxes.libya, f.taxes.ly);
    take(b.taxes.cp, a.taxes.cp, f.taxes.cp);
    take(b.taxes.penalty, a.taxes.penalty, f.taxes.penalty);
}

// Only a refusal can set reload: after a save the form searches again by itself. An error at the
// post button sets it; the same error while moving to another row does not, unless reloads(r)
// holds.
ModifyReply replyOf(const ModifyOutcome& r, bool postButton)
{
    const bool error = r.refused() && r.severity == core::Severity::Error;
    ModifyReply reply;
    reply.outcome = r;
    reply.quiet = isQuiet(r);
    // Missing data (a warning) is corrected on the screen. A change that a
    // settled row forbids (an error) is dropped at the post button and kept
    // when the operator was moving on; a service changed elsewhere is
    // always shown again.
    reply.reload = r.refused() && (reloads(r) || (postButton && error));
    return reply;
}

} // namespace services
