/*
 * Turns one service and its pricing into the values of its rows: the service row, the cashier
 * item, the tax and route details, the customer and vendor ledger rows and the journal lines.
 * prepare() has to run first, because the row builders read the status, carrier, flags and rounded
 * amounts it puts in the plan. The builders only compute and touch no database; insertRow and
 * updateRow at the end send the column lists they return. Refunds are told apart by sign in some
 * rows and by the debit or credit side in others, so a change to one builder has to be weighed
 * against the rest.
 */
#include "services/core/ServiceRowsShared.h"

#include "platform/db/Db.h"

namespace services::rows {

using money::Amount;

namespace {

Amount shown(const Amount& a, int places) { return a.rounded(places); }

// An invalid date becomes a null that still carries the date type, so an empty period is bound as
// NULL instead of as an invalid date.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }

} // namespace

// Text made only of spaces counts as blank, so such a carrier or refunds customer is treated as
// not given.
bool blank(const QString& s) { return s.trimmed().isEmpty(); }

QString noDiscountAccountMessage()
{
    return QStringLiteral("لا يوجد حساب للخصم المسموح به في بيانات الشركة، ولا يمكن تسجيل خصم للعميل");
}

bool sameCurrency(const QString& a, const QString& b)
{
    // Case and outer spaces do not matter: "usd " equals "USD". Two blank codes also compare as
    // equal.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Text that is not a whole number gives 0 without an error: " 120 " gives 120, "12-3" gives 0.
// Account numbers pass through here as well as customer numbers.
qint64 number(const QString& s) { return s.trimmed().toLongLong(); }

// The plan holds references to the service, pricing and context, so all three must outlive it.
// `modify` is not set here: the caller sets it before the service columns are built.
void prepare(Plan& pl)
{
    const NewService& s = pl.s;
    pl.status = s.pricing.status;
    pl.refund = s.pricing.isRefund();
    // The "0" lets number(pl.carrier) give 0 for a service without a carrier. journalDocno and
    // vendorRow read s.carrier instead, so there a missing carrier stays empty.
    pl.carrier = blank(s.carrier) ? QStringLiteral("0") : s.carrier.trimmed();
    pl.refundsAccount = !blank(s.settings.refundsCustomer);
    // journalLines does not test this flag itself; it builds sale lines for whatever plan it is
    // given, so the caller has to look at the flag first.
    pl.journal = !pl.refund && sameCurrency(s.pricing.saleCurrency, pl.ctx.localCurrency);
    // Rounded once here, so that the service row and the tax row of one service carry the same
    // base fare figure.
    pl.base = s.pricing.baseFare.rounded(pl.ctx.places);
    pl.taxes = s.pricing.taxes.rounded(pl.ctx.places);
    pl.fixed = s.pricing.vendorFixed;
}

// Builds the service row. On a refund the purchase side, the customer's discount and the due are
// stored negated, so a base fare of 500 is written as -500, while the customer's extra and the
// entered vendor discount keep their sign. The search reads these amount columns back through ABS,
// which is why the stored sign can follow the kind of service.
Columns serviceColumns(const Plan& pl)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const int places = ctx.places;
    const bool rf = pl.refund;
    // Flips the sign for a refund only; a sale's amounts pass through unchanged.
    auto neg = [rf](const Amount& a) { return rf ? -a : a; };
    const PricingInput& in = s.pricing;
    const bool isVoid = in.isVoid();
    // On a void the values typed by the user are written as 0, while the amounts worked out from
    // them still come from the pricing as it computed them.
    auto entered = [&](const Entered& e) { return isVoid ? Amount::fromInt(0) : e.value; };
    // A new refund leaves these to the table's defaults; a modified one keeps
    // what it was priced with.
    const bool dropRefundExtras = rf && !pl.modify;
    return {
        {QStringLiteral("xdate"), s.date},
        {QStringLiteral("vendglaccno"), s.vendorAccount.trimmed()},
        {QStringLiteral("clientglaccno"),
         rf && pl.refundsAccount ? s.settings.refundsAccount.trimmed() : s.customerAccount.trimmed()},
        {QStringLiteral("srvscode"), QString::number(s.serviceCode)},
        {QStringLiteral("docno"), s.docno.trimmed()},
        {QStringLiteral("status"), pl.status},
        {QStringLiteral("paxage"), s.paxAge},
        {QStringLiteral("Paxname"), s.paxName},
        {QStringLiteral("xfrom"), dateOrNull(s.from)},
        {QStringLiteral("xto"), dateOrNull(s.to)},
        {QStringLiteral("remarks"), s.remarks},
        {QStringLiteral("xcurr"), in.purchaseCurrency.trimmed()},
        {QStringLiteral("xrate"), (rf ? p.saleRate : p.purchaseRate).toVariant()},
        {QStringLiteral("fcrvendprice"), neg(pl.base).toVariant()},
        {QStringLiteral("fcvendctype"), kindOf(in.vendorCommission.mode)},
        {QStringLiteral("fcvendcvalue"), neg(entered(in.vendorCommission)).toVariant()},
        {QStringLiteral("fcvendcamount"), neg(p.vendorCommission).toVariant()},
        {QStringLiteral("fccompctype"), kindOf(in.customerExtra.mode)},
        {QStringLiteral("fccompcvalue"), entered(in.customerExtra).toVariant()},
        {QStringLiteral("fccompcamount"), p.customerExtra.toVariant()},
        {QStringLiteral("fcagentdtype"), kindOf(in.customerDiscount.mode)},
        {QStringLiteral("fcagentdvalue"), neg(entered(in.customerDiscount)).toVariant()},
        {QStringLiteral("fcagentdamount"), neg(p.customerDiscount).toVariant()},
        {QStringLiteral("lccompcamount"), p.saleExtraLocal.toVariant()},
        {QStringLiteral("lcagentdamount"), neg(p.saleDiscountLocal).toVariant()},
        {QStringLiteral("clientdue"), (rf ? -p.netDueLocal : p.netDue).toVariant()},
        {QStringLiteral("description"), s.description},
        {QStringLiteral("usersign"), rf && !pl.modify ? ctx.userSign : s.staffSign},
        {QStringLiteral("refno"), s.refno},
        {QStringLiteral("vendtax"), neg(pl.taxes).toVariant()},
        {QStringLiteral("vdiscount"), entered(in.vendorDiscount).toVariant()},
        {QStringLiteral("vdiscountype"), kindOf(in.vendorDiscount.mode)},
        {QStringLiteral("vdisvalue"), neg(p.vendorDiscount).toVariant()},
        {QStringLiteral("carrier"), pl.carrier},
        {QStringLiteral("salecurr"), in.saleCurrency.trimmed()},
        {QStringLiteral("salexrate"), p.saleLocalRate.toVariant()},
        {QStringLiteral("saleaddamount"), (dropRefundExtras ? Amount() : p.saleExtra).toVariant()},
        {QStringLiteral("saledisamount"), (dropRefundExtras ? Amount() : p.saleDiscount).toVariant()},
        {QStringLiteral("fcvndfix"), (dropRefundExtras ? Amount() : shown(pl.fixed, places)).toVariant()},
        {QStringLiteral("evrate"), p.saleRate.toVariant()},
        {QStringLiteral("exchangetkt"), s.exchangedTicket},
        {QStringLiteral("paytype"), s.payType},
    };
}

// Builds the cashier item. For a refund held on the refunds customer only custid changes to that
// customer; genaccno and agentname still name the service's own customer, which keeps the origin
// of the item readable.
Columns cashierColumns(const Plan& pl)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const bool rf = pl.refund;
    // A refund's total is never positive, whatever sign the pricing gave: a net due of 80 or of
    // -80 both give -80. The amount column below only flips the sign, so for -80 it holds 80.
    const QVariant total = (rf ? -p.netDue.abs() : p.netDueLocal).toVariant();
    return {
        {QStringLiteral("xdate"), s.date},
        // The refunds-holding customer by its number, as every other item
        // names its customer: the file's filter by customer finds it.
        {QStringLiteral("custid"),
         rf && pl.refundsAccount ? number(s.settings.refundsCustomer) : number(s.customerNo)},
        {QStringLiteral("servcode"), rf ? 1 : s.serviceCode},
        {QStringLiteral("airlineid"), number(pl.carrier)},
        {QStringLiteral("docno"), s.docno.trimmed()},
        {QStringLiteral("paxname"), s.paxName},
        {QStringLiteral("total"), total},
        {QStringLiteral("grandtot"), total},
        {QStringLiteral("dueamount"), total},
        {QStringLiteral("genaccno"), s.customerAccount.trimmed()},
        {QStringLiteral("status"), rf ? 2 : 1},
        {QStringLiteral("agentname"), s.customerName},
        {QStringLiteral("description"), s.description},
        {QStringLiteral("remarks"), s.remarks},
        {QStringLiteral("docstatus"), pl.status},
        {QStringLiteral("xcurr"), s.pricing.saleCurrency.trimmed()},
        {QStringLiteral("xrate"), p.saleLocalRate.toVariant()},
        {QStringLiteral("amount"), (rf ? -p.netDue : p.netDue).toVariant()},
        {QStringLiteral("vendorglaccno"), s.vendorAccount.trimmed()},
    };
}

// Taxes and fare are written with the sign they have in the plan, also for a refund, unlike the
// service row, which negates its tax and fare.
Columns taxColumns(const Plan& pl)
{
    const NewService& s = pl.s;
    const int places = pl.ctx.places;
    return {
        {QStringLiteral("airlineid"), pl.carrier},
        {QStringLiteral("docno"), s.docno.trimmed()},
        {QStringLiteral("Status"), pl.status},
        {QStringLiteral("wv"), shown(s.taxes.wv, places).toVariant()},
        {QStringLiteral("yr"), shown(s.taxes.yr, places).toVariant()},
        {QStringLiteral("yq"), shown(s.taxes.yq, places).toVariant()},
        {QStringLiteral("xt"), shown(s.taxes.xt, places).toVariant()},
        {QStringLiteral("libya"), shown(s.taxes.ly, places).toVariant()},
        {QStringLiteral("cp"), shown(s.taxes.cp, places).toVariant()},
        {QStringLiteral("penalty"), shown(s.taxes.penalty, places).toVariant()},
        {QStringLiteral("fare"), pl.base.toVariant()},
    };
}

Columns routeColumns(const Plan& pl)
{
    const NewService& s = pl.s;
    Columns c{
        {QStringLiteral("airlineid"), pl.carrier},
        {QStringLiteral("docno"), s.docno.trimmed()},
        {QStringLiteral("Status"), pl.status},
    };
    // All twelve columns are written whatever the length of the route: value() gives an empty
    // string past the end. With three points r4 to r12 are written empty, so an update leaves no
    // stop of a longer, earlier route behind. Codes are cut to three characters.
    for (int k = 1; k <= 12; ++k)
        c.append({QStringLiteral("r%1").arg(k), s.route.value(k - 1).trimmed().left(3)});
    // A negative issue type or medium is stored as 0, and the flight number below is cut to ten
    // characters.
    c.append({QStringLiteral("tktype"), s.issueType < 0 ? 0 : s.issueType});
    c.append({QStringLiteral("tktclass"), s.bookingClass});
    c.append({QStringLiteral("flightno"), s.flight.left(10)});
    c.append({QStringLiteral("papertkt"), s.medium < 0 ? 0 : s.medium});
    return c;
}

// Builds the customer's ledger row. A sale debits the customer and a refund credits him.
ledger::CustomerRow customerRow(const Plan& pl, qint64 usn)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const bool rf = pl.refund;

    ledger::CustomerRow c;
    // Number and account switch to the refunds customer under the same condition. They have to
    // stay in step, or the row would carry one customer's number with another's account.
    c.agentId = rf && pl.refundsAccount ? number(s.settings.refundsCustomer) : number(s.customerNo);
    c.accno = rf && pl.refundsAccount ? s.settings.refundsAccount.trimmed() : s.customerAccount.trimmed();
    c.xdate = s.date;
    c.docno = s.docno.trimmed();
    c.orderno = QStringLiteral("0");
    const Amount zero = ctx.zero();
    // The side carries the direction, so the unused one is zero: a due of 120 gives debit 120 and
    // credit 0 on a sale, debit 0 and credit 120 on a refund. xdebit and xcredit repeat this with
    // the due in the sale currency.
    c.debit = rf ? zero : p.netDueLocal;
    c.credit = rf ? p.netDueLocal : zero;
    c.remarks = s.remarks;
    c.status = pl.status;
    c.paxage = s.paxAge;
    c.paxname = s.paxName;
    c.airlineid = pl.carrier;
    c.srvcode = rf ? 1 : s.serviceCode;
    c.xcurr = s.pricing.saleCurrency.trimmed();
    c.xrate = p.saleLocalRate;
    // Takes the due without flipping it for a refund; the flipped figure goes to signedAmount.
    c.amount = p.netDue;
    c.signedAmount = rf ? -p.netDue : p.netDue;
    c.xdebit = rf ? zero : p.netDue;
    c.xcredit = rf ? p.netDue : zero;
    c.usn = usn;
    // The row now names the refunds customer, so the service's own customer number is kept here;
    // otherwise the row would not say whose refund it is.
    if (rf && pl.refundsAccount)
        c.oldagentid = s.customerNo.trimmed();
    c.rfstatus = rf ? 1 : 0;
    return c;
}

// The mirror of the customer's row: a sale credits the vendor with what is due to him, a refund
// debits him.
ledger::VendorRow vendorRow(const Plan& pl, qint64 usn)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const bool rf = pl.refund;
    const Amount zero = pl.ctx.zero();

    ledger::VendorRow v;
    v.vendorId = number(s.vendorAccount);
    // Holds the customer's account as a number, not his customer number as the field of the same
    // name in customerRow does. An account that is not purely numeric becomes 0.
    v.agentId = rf && pl.refundsAccount ? number(s.settings.refundsAccount) : number(s.customerAccount);
    v.srvstype = rf ? 1 : s.serviceCode;
    v.xdate = s.date;
    v.docno = s.docno.trimmed();
    v.status = pl.status;
    v.debit = rf ? p.vendorDueLocal : zero;
    v.credit = rf ? zero : p.vendorDueLocal;
    v.description = s.paxName;
    v.xcurr = s.pricing.purchaseCurrency.trimmed();
    v.xrate = p.purchaseRate;
    // Here the amount itself turns negative on a refund, while xdebit below takes the same figure
    // unflipped.
    v.amount = rf ? -p.vendorDue : p.vendorDue;
    v.xdebit = rf ? p.vendorDue : zero;
    v.xcredit = rf ? zero : p.vendorDue;
    v.usn = usn;
    v.airlineid = s.carrier.trimmed();
    return v;
}

// Carrier "12" and ticket "3456" give "12-3456"; without a carrier the key is "3456", with no "0-"
// in front. Older lines without a serial are found by this text, so changing its form would lose
// them.
QString journalDocno(const NewService& s)
{
    return blank(s.carrier) ? s.docno.trimmed() : s.carrier.trimmed() + QLatin1Char('-') + s.docno.trimmed();
}

// Builds the sale entry as a balanced set: the customer and any discount on the debit side, the
// vendor on the credit side, and the margin on whichever side closes the gap. The discount account
// is used as given, so the caller must have refused a discount without one beforehand.
QList<ledger::JournalLine> journalLines(const Plan& pl, const QVariant& seqsn)
{
    QList<ledger::JournalLine> written;
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const int places = ctx.places;
    const QString docno = journalDocno(s);

    auto line = [&](ledger::Side side, const QString& accno, const Amount& amount, const QString& moredesc) {
        ledger::JournalLine l = ledger::JournalLine::posted(side, amount.rounded(places), amount.rounded(places));
        l.xdate = s.date;
        l.accno = accno.trimmed();
        l.description = QStringLiteral("اثبات مبيعات ") + s.serviceName;
        l.moredesc = moredesc;
        l.docno = docno;
        l.costcenter = ctx.officeId;
        l.srvcode = s.serviceCode;
        // Every line is in the local currency, whose rate is 1 (the sale
        // rate runs between the purchase and the sale currencies).
        l.xcurr = ctx.localCurrency;
        l.xrate = money::Rate::one();
        l.glxcurr = ctx.localCurrency;
        l.seqsn = seqsn;
        written << l;
    };
    // Every line in the local currency: the vendor's side converted at the
    // purchase rate, the margin what balances the entry.
    const Amount customer = p.netDueLocal;
    const Amount discount = p.customerDiscountLocal;
    const Amount vendor = p.vendorDueLocal;
    // Customer 110, discount 5 and vendor 100 give a margin of 15: debits 110 + 5 and credits 100
    // + 15 both make 115. Customer 90 and vendor 100 give -10, posted as a debit of 10, so both
    // sides make 100.
    const Amount margin = customer + discount - vendor;
    line(ledger::Side::Debit, s.customerAccount, customer, s.description);
    // Discount and margin lines are left out when zero; the customer's and vendor's lines are
    // written in every case.
    if (!discount.isZero())
        line(ledger::Side::Debit, s.settings.discountAccount, discount, s.description);
    line(ledger::Side::Credit, s.vendorAccount, vendor, s.staffSign);
    if (margin.isNegative())
        line(ledger::Side::Debit, s.vendorAccount, -margin, s.staffSign);
    else if (!margin.isZero())
        line(ledger::Side::Credit, s.vendorAccount, margin, s.staffSign);
    return written;
}

vdb::Insert rowInsert(const QString& table, const Columns& columns)
{
    vdb::Insert ins(table);
    for (const auto& [name, value] : columns)
        ins.set(name, value);
    return ins;
}

void insertRow(const core::Context& ctx, const QString& table, const Columns& columns, qint64* lastId)
{
    vdb::Insert ins = rowInsert(table, columns);
    ins.exec(ctx.company());
    // The new key is read only when asked for, as the pointer may be null.
    if (lastId)
        *lastId = qint64(ins.lastInsertId());
}

// Table, key column and column names go into the statement text as they are, so they must be names
// fixed in code; the values and the key are bound.
quint64 updateRow(const core::Context& ctx, const QString& table, const QString& keyColumn, qint64 key,
                  const Columns& columns)
{
    // A SET clause with nothing in it would not parse, so an empty list sends no statement.
    if (columns.isEmpty())
        return 0;
    QStringList sets;
    // Placeholders are numbered by position, c0, c1 and so on. The binding loop below uses the
    // same index, so both must walk the list in the same order.
    for (int k = 0; k < columns.size(); ++k)
        sets << QStringLiteral("%1 = :c%2").arg(columns[k].first).arg(k);
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key LIMIT 1")
                 .arg(table, sets.join(QStringLiteral(", ")), keyColumn));
    for (int k = 0; k < columns.size(); ++k)
        q.bind(QStringLiteral("c%1").arg(k), columns[k].second);
    q.bind(QStringLiteral("key"), key);
    // A result of 0 does not prove that the row is missing: by default MySQL does not count a row
    // that already held the same values.
    return q.exec();
}

} // namespace services::rows
