#include "services/core/SaveService.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"

#include <stdexcept>

namespace services {

using money::Amount;
using money::Rate;

namespace {

SaveFaultHook& faultHook()
{
    static SaveFaultHook hook;
    return hook;
}

void step(const char* name)
{
    if (faultHook())
        faultHook()(QLatin1String(name));
}

// A refusal found inside the transaction: rolls it back.
struct Refused {
    SaveResult result;
};

SaveResult refuse(SaveResult::Outcome outcome, const QString& message, Box focus = Box::None)
{
    SaveResult r;
    r.outcome = outcome;
    r.message = message;
    r.focus = focus;
    return r;
}

SaveResult warn(const char* message, Box focus) { return refuse(SaveResult::Outcome::Warning, QString::fromUtf8(message), focus); }

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

bool sameCurrency(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The shortest decimal text of an amount: "1250.5", "100", "-3".
QString shortest(const Amount& a)
{
    QString t = a.rounded(money::kMaxPlaces).toString();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

qint64 number(const QString& s) { return s.trimmed().toLongLong(); }

// The checks of the form, in their order. The pricing of a void is zero
// whatever is typed, so the void's own check prices the boxes as a sale.
std::optional<SaveResult> check(const NewService& s, const Pricing& p)
{
    const QString& status = s.pricing.status;
    const bool voidOrExchange = status == kVoid || status == kExchange;
    if (blank(s.vendorAccount))
        return warn("يجب تحديد المزود", Box::Vendor);
    if (blank(s.customerAccount))
        return warn("يجب تحديد العميل", Box::Customer);
    if (blank(s.serviceName))
        return warn("يجب تحديد نوع الخدمة", Box::Service);
    if (s.airTicket && blank(s.carrier))
        return warn("يجب تحديد رقم شركة الخطوط النافلة", Box::Carrier);
    if (blank(s.docno))
        return warn("يجب تحديد رقم المستند", Box::DocNo);
    if (!isServiceStatus(status))
        return warn("يجب تحديد حالة الخدمة", Box::Status);
    if (blank(s.paxAge))
        return warn("يجب تحديد الفئة العمرية", Box::PaxAge);
    if (blank(s.paxName))
        return warn("يجب تحديد اسم الشخص", Box::PaxName);
    if (blank(s.pricing.purchaseCurrency))
        return warn("يجب تحديد نوع العملة", Box::Currency);
    // The price is the base fare: a service without one (a refund of taxes
    // only included) is refused.
    if (!voidOrExchange && s.pricing.baseFare.isZero())
        return warn("يجب تحديد السعر", Box::BaseFare);
    if (!voidOrExchange && p.netDue.isZero())
        return warn("يجب تحديد صافي المستحق", Box::NetDue);
    if (blank(s.staffSign))
        return warn("يجب ادخال رمز الموظف", Box::StaffSign);
    if (s.pricing.saleRate.isZero())
        return warn("يجب تحديد سعر الصرف", Box::SaleRate);
    if (status == kVoid) {
        PricingInput asSale = s.pricing;
        asSale.status = kSale;
        if (!price(asSale).netDue.isZero())
            return warn("في حالة الالغاء يجب ان يكون اجمالي المعاملة يساوي صفر", Box::NetDue);
    }
    if (s.pricing.purchaseRate.isZero())
        return warn("يجب تحديد سعر صرف عملة الشراء للعملة المحلية", Box::None);
    if (s.pricing.saleLocalRate.isZero())
        return warn("يجب تحديد سعر صرف عملة البيع  للعملة المحلية", Box::None);
    if (s.pricing.purchaseCurrency.trimmed() == s.pricing.saleCurrency.trimmed() && s.pricing.saleRate != Rate::one())
        return warn("يجب ان يكون سعر الصرف يساوي 1 في حال تشابه عملة الشراء والبيع", Box::SaleRate);
    return std::nullopt;
}

// A registration of the same service code, document, status and carrier.
// `besides`: the row this save has just written, which a locking read looks
// past; it waits for a rival save of the same service still under way and
// then sees it.
std::optional<SaveResult> duplicate(const core::Context& ctx, const NewService& s, const QString& carrier,
                                    qint64 besides = 0)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT xdate, clientglaccno, vendglaccno FROM foreigntrans "
                            "WHERE docno = :doc AND status = :st AND carrier = :car AND srvscode = :code") +
             (besides ? QStringLiteral(" AND sn <> :sn FOR UPDATE") : QStringLiteral(" LIMIT 1")));
    if (besides)
        q.bind(QStringLiteral("sn"), besides);
    q.bind(QStringLiteral("doc"), s.docno.trimmed());
    q.bind(QStringLiteral("st"), s.pricing.status);
    q.bind(QStringLiteral("car"), carrier);
    q.bind(QStringLiteral("code"), QString::number(s.serviceCode));
    q.open();
    if (q.eof())
        return std::nullopt;
    return refuse(SaveResult::Outcome::Error,
                  QStringLiteral("توجد خدمة  سابقة بنفس الرقم بتاريخ ") + dmy(q.field(0).asDate()) +
                      QStringLiteral(" علي حساب الجهة رقم ") + q.field(1).asString() + QStringLiteral("\r\n") +
                      QStringLiteral(" من المزود رقم ") + q.field(2).asString());
}

// The customer's debt in the local currency, before this service.
Amount debtOf(const core::Context& ctx, const QString& account)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COALESCE(SUM(credit), 0) + COALESCE(SUM(extracomm), 0) - COALESCE(SUM(Debit), 0) "
                            "FROM agentmove WHERE GenAccno = :x1 AND xcurr = :x2"));
    q.bind(QStringLiteral("x1"), account.trimmed()).bind(QStringLiteral("x2"), ctx.localCurrency);
    q.open();
    return -Amount::of(q.field(0), money::kMaxPlaces);
}

qint64 callNumber(const core::Context& ctx, const QString& sql, const QString& field,
                  std::initializer_list<std::pair<const char*, QVariant>> params)
{
    vdb::Query q(ctx.company());
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.bind(QLatin1String(name), value);
    q.open();
    const qint64 n = q.field(field).asInt64();
    q.close();
    return n;
}

// Everything the rows need, worked out once before the transaction.
struct Plan {
    Plan(const NewService& service, const Pricing& pricing, const core::Context& context)
        : s(service), p(pricing), ctx(context)
    {
    }
    const NewService& s;
    const Pricing& p;
    const core::Context& ctx;
    bool refund = false;
    QString status, carrier;    // carrier "0" when none
    bool refundsAccount = false;
    bool journal = false;
    Amount base, taxes, fixed;  // as the boxes show them
};

Amount shown(const Amount& a, int places) { return a.rounded(places); }

qint64 insertService(const Plan& pl)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const int places = ctx.places;
    const bool rf = pl.refund;
    auto neg = [rf](const Amount& a) { return rf ? -a : a; };
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO foreigntrans (tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, paxage, Paxname, "
        "xfrom, xto, remarks, xcurr, xrate, fcrvendprice, fcvendctype, fcvendcvalue, fcvendcamount, fccompctype, "
        "fccompcvalue, fccompcamount, fcagentdtype, fcagentdvalue, fcagentdamount, lccompcamount, lcagentdamount, "
        "clientdue, description, usersign, refno, vendtax, vdiscount, vdiscountype, vdisvalue, carrier, salecurr, "
        "salexrate, saleaddamount, saledisamount, fcvndfix, isair, evrate, invno, invType, invstatus, js, opid, "
        "officeid, seqsn, exchangetkt, paytype) VALUES (0, :xdate, :vend, :client, :code, :doc, :status, :paxage, "
        ":paxname, :xfrom, :xto, :remarks, :xcurr, :xrate, :price, :vct, :vcv, :vca, :cct, :ccv, :cca, :adt, :adv, "
        ":ada, :lcc, :lca, :due, :descr, :usersign, :refno, :vtax, :vdisc, :vdt, :vdv, :carrier, :salecurr, "
        ":salexrate, :saleadd, :saledis, :fix, 0, :evrate, 0, :itype, :itype, 0, :opid, :office, 0, :exch, :pay)"));
    q.bind(QStringLiteral("xdate"), s.date);
    q.bind(QStringLiteral("vend"), s.vendorAccount.trimmed());
    q.bind(QStringLiteral("client"), rf && pl.refundsAccount ? s.settings.refundsAccount.trimmed()
                                                           : s.customerAccount.trimmed());
    q.bind(QStringLiteral("code"), QString::number(s.serviceCode));
    q.bind(QStringLiteral("doc"), s.docno.trimmed());
    q.bind(QStringLiteral("status"), pl.status);
    q.bind(QStringLiteral("paxage"), s.paxAge);
    q.bind(QStringLiteral("paxname"), s.paxName);
    q.bind(QStringLiteral("xfrom"), s.from.isValid() ? QVariant(s.from) : QVariant(QMetaType::fromType<QDate>()));
    q.bind(QStringLiteral("xto"), s.to.isValid() ? QVariant(s.to) : QVariant(QMetaType::fromType<QDate>()));
    q.bind(QStringLiteral("remarks"), s.remarks);
    q.bind(QStringLiteral("xcurr"), s.pricing.purchaseCurrency.trimmed());
    q.bind(QStringLiteral("xrate"), (rf ? p.saleRate : p.purchaseRate).toVariant());
    q.bind(QStringLiteral("price"), neg(pl.base).toVariant());
    const PricingInput& in = s.pricing;
    const bool isVoid = in.isVoid();
    auto entered = [&](const Entered& e) { return isVoid ? Amount::fromInt(0) : e.value; };
    q.bind(QStringLiteral("vct"), kindOf(in.vendorCommission.mode));
    q.bind(QStringLiteral("vcv"), neg(entered(in.vendorCommission)).toVariant());
    q.bind(QStringLiteral("vca"), neg(p.vendorCommission).toVariant());
    q.bind(QStringLiteral("cct"), kindOf(in.customerExtra.mode));
    q.bind(QStringLiteral("ccv"), entered(in.customerExtra).toVariant());
    q.bind(QStringLiteral("cca"), p.customerExtra.toVariant());
    q.bind(QStringLiteral("adt"), kindOf(in.customerDiscount.mode));
    q.bind(QStringLiteral("adv"), neg(entered(in.customerDiscount)).toVariant());
    q.bind(QStringLiteral("ada"), neg(p.customerDiscount).toVariant());
    q.bind(QStringLiteral("lcc"), p.saleExtraLocal.toVariant());
    q.bind(QStringLiteral("lca"), neg(p.saleDiscountLocal).toVariant());
    q.bind(QStringLiteral("due"), (rf ? -p.netDueLocal : p.netDue).toVariant());
    q.bind(QStringLiteral("descr"), s.description);
    q.bind(QStringLiteral("usersign"), rf ? ctx.userSign : s.staffSign);
    q.bind(QStringLiteral("refno"), s.refno);
    q.bind(QStringLiteral("vtax"), neg(pl.taxes).toVariant());
    q.bind(QStringLiteral("vdisc"), entered(in.vendorDiscount).toVariant());
    q.bind(QStringLiteral("vdt"), kindOf(in.vendorDiscount.mode));
    q.bind(QStringLiteral("vdv"), neg(p.vendorDiscount).toVariant());
    q.bind(QStringLiteral("carrier"), pl.carrier);
    q.bind(QStringLiteral("salecurr"), in.saleCurrency.trimmed());
    q.bind(QStringLiteral("salexrate"), p.saleLocalRate.toVariant());
    // Refund rows leave these to the table's defaults.
    q.bind(QStringLiteral("saleadd"), (rf ? Amount() : p.saleExtra).toVariant());
    q.bind(QStringLiteral("saledis"), (rf ? Amount() : p.saleDiscount).toVariant());
    q.bind(QStringLiteral("fix"), (rf ? Amount() : shown(pl.fixed, places)).toVariant());
    q.bind(QStringLiteral("evrate"), p.saleRate.toVariant());
    q.bind(QStringLiteral("itype"), rf ? 2 : 1);
    q.bind(QStringLiteral("opid"), rf ? s.staffSign : ctx.userSign);
    q.bind(QStringLiteral("office"), rf ? QVariant(QMetaType::fromType<int>()) : QVariant(ctx.officeId));
    q.bind(QStringLiteral("exch"), s.exchangedTicket);
    q.bind(QStringLiteral("pay"), s.payType);
    q.exec();
    return qint64(q.lastInsertId());
}

void insertCashier(const Plan& pl, qint64 usn)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const bool rf = pl.refund;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "INSERT INTO cashier (xdate, xtime, custid, servcode, airlineid, docno, paxname, total, grandtot, dueamount, "
        "officecomm, paidcomm, opid, cashierid, Gencompid, genofficeid, genaccno, status, agentname, extstatus, "
        "description, invstatus, tr, remarks, docstatus, xcurr, xrate, amount, usn, seqsn, vendorglaccno) VALUES "
        "(:xdate, :xtime, :cust, :code, :airline, :doc, :pax, :total, :total, :total, 0, 0, :opid, '00', :comp, "
        ":office, :acc, :status, :name, '0', :descr, 0, 0, :remarks, :docstatus, :xcurr, :xrate, :amount, :usn, 0, "
        ":vend)"));
    q.bind(QStringLiteral("xdate"), s.date);
    q.bind(QStringLiteral("xtime"), ctx.serverNow().time().toString(QStringLiteral("HH:mm:ss")));
    q.bind(QStringLiteral("cust"), rf && pl.refundsAccount ? number(s.settings.refundsAccount) : number(s.customerNo));
    q.bind(QStringLiteral("code"), rf ? 1 : s.serviceCode);
    q.bind(QStringLiteral("airline"), number(pl.carrier));
    q.bind(QStringLiteral("doc"), s.docno.trimmed());
    q.bind(QStringLiteral("pax"), s.paxName);
    q.bind(QStringLiteral("total"), (rf ? -p.netDue.abs() : p.netDueLocal).toVariant());
    q.bind(QStringLiteral("opid"), rf ? ctx.userSign : s.staffSign);
    q.bind(QStringLiteral("comp"), ctx.compId);
    q.bind(QStringLiteral("office"), ctx.officeId);
    q.bind(QStringLiteral("acc"), s.customerAccount.trimmed());
    q.bind(QStringLiteral("status"), rf ? 2 : 1);
    q.bind(QStringLiteral("name"), s.customerName);
    q.bind(QStringLiteral("descr"), s.description);
    q.bind(QStringLiteral("remarks"), s.remarks);
    q.bind(QStringLiteral("docstatus"), pl.status);
    q.bind(QStringLiteral("xcurr"), s.pricing.saleCurrency.trimmed());
    q.bind(QStringLiteral("xrate"), p.saleLocalRate.toVariant());
    q.bind(QStringLiteral("amount"), (rf ? -p.netDue : p.netDue).toVariant());
    q.bind(QStringLiteral("usn"), usn);
    q.bind(QStringLiteral("vend"), s.vendorAccount.trimmed());
    q.exec();
}

void insertTaxes(const Plan& pl, qint64 usn)
{
    const NewService& s = pl.s;
    vdb::Query q(pl.ctx.company());
    q.setSql(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, wv, yr, yq, xt, libya, cp, penalty, "
                            "fare, seqsn) VALUES (:usn, :airline, :doc, :status, :wv, :yr, :yq, :xt, :ly, :cp, :pe, "
                            ":fare, 0)"));
    const int places = pl.ctx.places;
    q.bind(QStringLiteral("usn"), usn);
    q.bind(QStringLiteral("airline"), pl.carrier);
    q.bind(QStringLiteral("doc"), s.docno.trimmed());
    q.bind(QStringLiteral("status"), pl.status);
    q.bind(QStringLiteral("wv"), shown(s.taxes.wv, places).toVariant());
    q.bind(QStringLiteral("yr"), shown(s.taxes.yr, places).toVariant());
    q.bind(QStringLiteral("yq"), shown(s.taxes.yq, places).toVariant());
    q.bind(QStringLiteral("xt"), shown(s.taxes.xt, places).toVariant());
    q.bind(QStringLiteral("ly"), shown(s.taxes.ly, places).toVariant());
    q.bind(QStringLiteral("cp"), shown(s.taxes.cp, places).toVariant());
    q.bind(QStringLiteral("pe"), shown(s.taxes.penalty, places).toVariant());
    q.bind(QStringLiteral("fare"), pl.base.toVariant());
    q.exec();
}

void insertRoute(const Plan& pl, qint64 usn)
{
    const NewService& s = pl.s;
    vdb::Query q(pl.ctx.company());
    QString cols, vals;
    for (int k = 1; k <= 12; ++k) {
        cols += QStringLiteral(", r%1").arg(k);
        vals += QStringLiteral(", :r%1").arg(k);
    }
    q.setSql(QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status") + cols +
             QStringLiteral(", tktype, tktclass, flightno, papertkt, seqsn) VALUES (:usn, :airline, :doc, :status") +
             vals + QStringLiteral(", :tktype, :class, :flight, :paper, 0)"));
    q.bind(QStringLiteral("usn"), usn);
    q.bind(QStringLiteral("airline"), pl.carrier);
    q.bind(QStringLiteral("doc"), s.docno.trimmed());
    q.bind(QStringLiteral("status"), pl.status);
    for (int k = 1; k <= 12; ++k)
        q.bind(QStringLiteral("r%1").arg(k), s.route.value(k - 1).trimmed().left(3));
    q.bind(QStringLiteral("tktype"), s.issueType < 0 ? 0 : s.issueType);
    q.bind(QStringLiteral("class"), s.bookingClass);
    q.bind(QStringLiteral("flight"), s.flight.left(10));
    q.bind(QStringLiteral("paper"), s.medium < 0 ? 0 : s.medium);
    q.exec();
}

// Puts the numbers drawn last on the rows written before them, in one statement.
void stampNumbers(const core::Context& ctx, qint64 usn, qint64 tr, qint64 invno, qint64 seqsn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral(
        "UPDATE foreigntrans f JOIN cashier c ON c.usn = f.sn JOIN foretax t ON t.usn = f.sn "
        "JOIN foredetails d ON d.usn = f.sn "
        "SET f.tr = :tr, f.invno = :inv, f.seqsn = :seq, c.tr = :tr, c.seqsn = :seq, t.seqsn = :seq, d.seqsn = :seq "
        "WHERE f.sn = :usn"));
    q.bind(QStringLiteral("tr"), tr).bind(QStringLiteral("inv"), invno).bind(QStringLiteral("seq"), seqsn);
    q.bind(QStringLiteral("usn"), usn);
    if (q.exec() == 0)
        throw std::logic_error("the rows of the service were not found to number them");
}

void writeJournal(const Plan& pl, const ledger::EntryKey& key, qint64 seqsn)
{
    QList<ledger::JournalLine> written;
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const int places = ctx.places;
    const QString docno = blank(s.carrier) ? s.docno.trimmed() : s.carrier.trimmed() + QLatin1Char('-') + s.docno.trimmed();

    auto line = [&](ledger::Side side, const QString& accno, const Amount& amount, const QString& moredesc) {
        ledger::JournalLine l = ledger::JournalLine::posted(side, amount.rounded(places), amount.rounded(places));
        l.key = key;
        l.xdate = s.date;
        l.accno = accno.trimmed();
        l.description = QStringLiteral("اثبات مبيعات ") + s.serviceName;
        l.moredesc = moredesc;
        l.docno = docno;
        l.costcenter = ctx.officeId;
        l.srvcode = s.serviceCode;
        l.xcurr = ctx.localCurrency;
        l.xrate = p.saleLocalRate;
        l.glxcurr = ctx.localCurrency;
        l.seqsn = seqsn;
        written << l;
    };
    // Every line in the local currency: the vendor's side converted at the
    // purchase rate, the margin what balances the entry.
    const Amount customer = p.netDueLocal;
    const Amount discount = p.customerDiscountLocal;
    const Amount vendor = p.vendorDueLocal;
    const Amount margin = customer + discount - vendor;
    line(ledger::Side::Debit, s.customerAccount, customer, s.description);
    if (!discount.isZero())
        line(ledger::Side::Debit, s.settings.discountAccount, discount, s.description);
    line(ledger::Side::Credit, s.vendorAccount, vendor, s.staffSign);
    if (margin.isNegative())
        line(ledger::Side::Debit, s.vendorAccount, -margin, s.staffSign);
    else if (!margin.isZero())
        line(ledger::Side::Credit, s.vendorAccount, margin, s.staffSign);
    ledger::writeJournalLines(ctx, written);
}

// The TR number and the operation serial follow (ledger::numberServiceRows).
void writeLedgers(const Plan& pl, qint64 usn)
{
    const NewService& s = pl.s;
    const Pricing& p = pl.p;
    const core::Context& ctx = pl.ctx;
    const bool rf = pl.refund;

    ledger::CustomerRow c;
    c.agentId = rf && pl.refundsAccount ? number(s.settings.refundsCustomer) : number(s.customerNo);
    c.accno = rf && pl.refundsAccount ? s.settings.refundsAccount.trimmed() : s.customerAccount.trimmed();
    c.xdate = s.date;
    c.docno = s.docno.trimmed();
    c.orderno = QStringLiteral("0");
    const Amount zero = ctx.zero();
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
    c.amount = p.netDue;
    c.signedAmount = rf ? -p.netDue : p.netDue;
    c.xdebit = rf ? zero : p.netDue;
    c.xcredit = rf ? p.netDue : zero;
    c.usn = usn;
    if (rf && pl.refundsAccount)
        c.oldagentid = s.customerNo.trimmed();
    c.rfstatus = rf ? 1 : 0;
    step("agentmove");
    ledger::writeCustomerRow(ctx, c);

    ledger::VendorRow v;
    v.vendorId = number(s.vendorAccount);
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
    v.amount = rf ? -p.vendorDue : p.vendorDue;
    v.xdebit = rf ? p.vendorDue : zero;
    v.xcredit = rf ? zero : p.vendorDue;
    v.usn = usn;
    v.airlineid = s.carrier.trimmed();
    step("vendorstatment");
    ledger::writeVendorRow(ctx, v);
}

} // namespace

void setSaveFaultHook(SaveFaultHook hook) { faultHook() = std::move(hook); }

QString savedQuestion() { return QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات"); }

SaveResult saveNewService(const core::Context& ctx, const NewService& given)
{
    if (!given.date.isValid())
        throw std::invalid_argument("a service needs its date");

    NewService s = given;
    s.pricing.places = ctx.places;
    // The void step: the amounts typed for a void are cleared before
    // anything is read from them, the local ones included.
    const Pricing typed = price(s.pricing);
    if (const std::optional<SaveResult> refused = check(s, typed))
        return *refused;
    if (s.pricing.isVoid()) {
        PricingInput& in = s.pricing;
        in.baseFare = in.taxes = in.vendorFixed = in.saleExtra = in.saleDiscount = Amount();
        in.vendorCommission.value = in.vendorDiscount.value = in.customerExtra.value = in.customerDiscount.value =
            Amount();
    }
    const Pricing p = price(s.pricing);

    Plan pl(s, p, ctx);
    pl.status = s.pricing.status;
    pl.refund = s.pricing.isRefund();
    pl.carrier = blank(s.carrier) ? QStringLiteral("0") : s.carrier.trimmed();
    pl.refundsAccount = !blank(s.settings.refundsCustomer);
    pl.journal = !pl.refund && sameCurrency(s.pricing.saleCurrency, ctx.localCurrency);
    pl.base = s.pricing.baseFare.rounded(ctx.places);
    pl.taxes = s.pricing.taxes.rounded(ctx.places);
    pl.fixed = s.pricing.vendorFixed;

    try {
        return vdb::runInTransaction(ctx.company(), [&] {
            // The refusals that read the database, in the form's order,
            // inside the transaction (an attempt run again after a conflict
            // sees what another workstation saved meanwhile); a refusal rolls
            // the service row back. The duplicate test runs once the service
            // row is written: a second workstation saving the same service at
            // once waits there for the first and is refused once it is saved.
            SaveResult r;
            r.pricing = p;
            step("foreigntrans");
            r.usn = insertService(pl);
            if (const std::optional<SaveResult> dup = duplicate(ctx, s, pl.carrier, r.usn))
                throw Refused{*dup};
            if (s.settings.noConnection)
                throw Refused{refuse(SaveResult::Outcome::Error, QStringLiteral("لا بوجد اتصال بالانترنت !!!"))};
            if (!s.debitLimit.isZero() && !pl.refund && !s.debtConfirmed) {
                const Amount debt = debtOf(ctx, s.customerAccount);
                if (debt >= s.debitLimit)
                    throw Refused{refuse(SaveResult::Outcome::AskDebt,
                                         QStringLiteral("مديونية ") + s.customerName + QStringLiteral(" بلغت ") +
                                             shortest(debt) + QStringLiteral("والحد الاقصى لمديونية هذا العميل هو ") +
                                             shortest(s.debitLimit) + QStringLiteral(" ، هل ترغب في الاستمرار"))};
            }

            // Every other row that can be written without a number first.
            step("cashier");
            insertCashier(pl, r.usn);
            step("foretax");
            insertTaxes(pl, r.usn);
            step("foredetails");
            insertRoute(pl, r.usn);
            writeLedgers(pl, r.usn);

            // The numbers: each counter row stays locked from its draw to the
            // commit, a few statements later.
            step("numbers");
            const int year = ctx.workstationNow().date().year();
            r.invno = callNumber(ctx, QStringLiteral("CALL spInvNo(:t, :y)"), QStringLiteral("InvNo"),
                                 {{"t", pl.refund ? QStringLiteral("CRN") : QStringLiteral("Inv")}, {"y", year}});
            r.seqsn = callNumber(ctx, QStringLiteral("CALL spGetGenUSN(:p1, @pusn)"), QStringLiteral("@pusn"),
                                 {{"p1", 1}});
            // Drawn under the counter's lock and recorded in trsn, whose key
            // refuses a number twice: no other service can carry it.
            r.tr = core::drawNumber(ctx, core::NumberSequence::TR);
            if (pl.journal) {
                const QString mon = ledger::monthOf(s.date), yr = ledger::yearOf(s.date);
                r.entry = {core::drawNumber(ctx, core::NumberSequence::JournalEntry, core::NumberScope::month(mon, yr)),
                           mon, yr};
            }
            stampNumbers(ctx, r.usn, r.tr, r.invno, r.seqsn);
            ledger::numberServiceRows(ctx, r.usn, r.tr, r.seqsn);
            if (pl.journal) {
                step("details");
                writeJournal(pl, r.entry, r.seqsn);
            }
            step("traceop");
            core::WriteTrace(ctx,
                             (pl.refund ? QStringLiteral("ترجيع خدمة ") : QStringLiteral("تسجيل خدمة ")) +
                                 s.serviceName,
                             s.docno.trimmed(), QStringLiteral("Vnd=") + s.vendorCode.trimmed(),
                             QStringLiteral("Cust=") + s.customerNo.trimmed(), QString::number(r.seqsn));
            return r;
        });
    } catch (const Refused& refused) {
        return refused.result;
    }
}

AfterSave nextWithSameData(const NewService& saved)
{
    AfterSave a;
    a.service = saved;
    a.service.paxName.clear();
    a.service.debtConfirmed = false;
    bool ok = false;
    const qint64 n = saved.docno.trimmed().toLongLong(&ok);
    if (ok) {
        a.service.docno = QString::number(n + 1);
    } else {
        a.message = QStringLiteral("رقم المستند غير صحيح ") + QStringLiteral("'%1' is not a valid integer value")
                                                                  .arg(saved.docno);
        a.service.docno = QStringLiteral("0");
    }
    return a;
}

NewService cleared(const NewService& saved)
{
    NewService c;
    c.settings = saved.settings;
    c.date = saved.date;
    c.from = saved.from;
    c.to = saved.to;
    c.pricing.places = saved.pricing.places;
    c.pricing.status.clear();
    c.pricing.vendorFixed = saved.pricing.vendorFixed;
    c.pricing.purchaseRate = c.pricing.saleLocalRate = Rate::one();
    c.pricing.saleRate = Rate();
    return c;
}

} // namespace services
