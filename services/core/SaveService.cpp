#include "services/core/SaveService.h"

#include "services/core/ServiceRowsShared.h"
#include "services/core/TicketGate.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Numbers.h"
#include "shell/core/Text.h"

#include <stdexcept>

namespace services {

using money::Amount;
using money::Rate;

namespace {

void step(const char* name) { core::faultPoint(name); }

using core::Severity;

SaveOutcome refuse(Severity severity, const QString& message, Box focus = Box::None)
{
    return SaveOutcome::refuse(message, boxName(focus), severity);
}

SaveOutcome warn(const char* message, Box focus) { return refuse(Severity::Warning, QString::fromUtf8(message), focus); }

using rows::blank;

QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

std::optional<SaveOutcome> checkGiven(const NewService& s, const Pricing& p);

// Whether an amount fits the amount columns (DECIMAL(18,4)): at most 14
// whole digits.
bool fitsColumn(const Amount& a)
{
    static const Amount limit = Amount::fromInt(100000000000000LL);
    return a.abs() < limit;
}

// The checks of the form, in their order. A void is priced as the boxes
// stand, so that its own check finds what it would still charge.
std::optional<SaveOutcome> check(const NewService& s, const Pricing& p)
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
    if (status == kVoid && !p.netDue.isZero())
        return warn("في حالة الالغاء يجب ان يكون اجمالي المعاملة يساوي صفر", Box::NetDue);
    if (s.pricing.purchaseRate.isZero())
        return warn("يجب تحديد سعر صرف عملة الشراء للعملة المحلية", Box::None);
    if (s.pricing.saleLocalRate.isZero())
        return warn("يجب تحديد سعر صرف عملة البيع  للعملة المحلية", Box::None);
    if (s.pricing.purchaseCurrency.trimmed() == s.pricing.saleCurrency.trimmed() && s.pricing.saleRate != Rate::one())
        return warn("يجب ان يكون سعر الصرف يساوي 1 في حال تشابه عملة الشراء والبيع", Box::SaleRate);
    return checkGiven(s, p);
}

// Longest texts and largest amounts the columns hold, and the box each comes
// from: what another caller than the form hands over is refused with a
// message rather than cut or turned down by the server in English.
std::optional<SaveOutcome> checkGiven(const NewService& s, const Pricing& p)
{
    if (blank(s.pricing.saleCurrency))
        return warn("يجب تحديد عملة البيع", Box::Currency);
    // A sale's only: a refund's base is taken by its size.
    if (s.pricing.baseFare.isNegative())
        return warn("لا يمكن ان يكون السعر سالبا", Box::BaseFare);
    const struct {
        const QString& text;
        int longest;
        const char* box;
        Box focus;
    } texts[] = {
        {s.docno, 20, "رقم المستند", Box::DocNo},
        {s.paxName, 75, "اسم الشخص", Box::PaxName},
        {s.refno, 20, "رقم الحجز", Box::None},
        {s.exchangedTicket, 20, "رقم التذكرة المستبدلة", Box::None},
        {s.description, 200, "البيان", Box::None},
        {s.remarks, 200, "الملاحظات", Box::None},
        {s.staffSign, 50, "رمز الموظف", Box::StaffSign},
        {s.customerName, 100, "اسم العميل", Box::Customer},
        {s.bookingClass, 5, "درجة الحجز", Box::None},
        {s.carrier, 3, "الناقل", Box::Carrier},
        {s.paxAge, 3, "الفئة العمرية", Box::PaxAge},
        // The journal's description carries it after "اثبات مبيعات ".
        {s.serviceName, 255 - 13, "نوع الخدمة", Box::Service},
    };
    for (const auto& t : texts)
        if (t.text.trimmed().size() > t.longest)
            return refuse(Severity::Warning,
                          QStringLiteral("النص في خانة %1 أطول من %2 حرفا").arg(QString::fromUtf8(t.box)).arg(t.longest),
                          t.focus);
    const PricingInput& in = s.pricing;
    const struct {
        Amount amount;
        const char* box;
        Box focus;
    } amounts[] = {
        {in.baseFare, "السعر", Box::BaseFare},
        {in.taxes, "الضرائب", Box::None},
        {in.vendorCommission.value, "عمولة المزود", Box::None},
        {in.vendorDiscount.value, "التخفيض من المزود", Box::None},
        {in.vendorFixed, "المبلغ الثابت للمزود", Box::None},
        {in.customerExtra.value, "الاضافي على العميل", Box::None},
        {in.customerDiscount.value, "التخفيض للعميل", Box::None},
        {in.saleExtra, "الاضافي بعملة البيع", Box::None},
        {in.saleDiscount, "التخفيض بعملة البيع", Box::None},
        // What the entered amounts come to, in either currency.
        {p.netDue, "صافي المستحق", Box::NetDue},
        {p.netDueLocal, "صافي المستحق", Box::NetDue},
        {p.vendorDue, "المستحق للمزود", Box::None},
        {p.vendorDueLocal, "المستحق للمزود", Box::None},
        {p.customerDiscountLocal, "التخفيض للعميل", Box::None},
    };
    for (const auto& a : amounts)
        if (!fitsColumn(a.amount))
            return refuse(Severity::Warning,
                          QStringLiteral("المبلغ في خانة %1 أكبر مما يمكن حفظه").arg(QString::fromUtf8(a.box)),
                          a.focus);
    return std::nullopt;
}

// A registration of the same service code, document, status and carrier
// (the issue form: vendor). Looked for once the ticket's gate row is held
// (lockTicketNumbers): a rival save of the same ticket holds it until it
// ends, so every registration of it is committed by now, and a plain read
// sees it. A plain read locks nothing: at REPEATABLE READ a locking one
// held the index's gap past the ticket, where the other saves of new
// tickets insert theirs, and saves of different tickets of one carrier
// each waited there for another's look. It is the transaction's first
// plain read, which at REPEATABLE READ fixes the transaction's view: taken
// after the customer's lock where the debt is tested (see debtOf).
std::optional<SaveOutcome> duplicate(const core::Context& ctx, const NewService& s, const QString& carrier)
{
    vdb::Query q(ctx.company());
    // The registration form tells services apart by carrier, the issue form
    // by vendor.
    q.setSql(QStringLiteral("SELECT xdate, clientglaccno, vendglaccno FROM foreigntrans "
                            "WHERE docno = :doc AND status = :st AND %1 = :car AND srvscode = :code LIMIT 1")
                 .arg(s.issueForm ? QStringLiteral("vendglaccno") : QStringLiteral("carrier")));
    q.bind(QStringLiteral("doc"), s.docno.trimmed());
    q.bind(QStringLiteral("st"), s.pricing.status);
    q.bind(QStringLiteral("car"), s.issueForm ? s.vendorAccount.trimmed() : carrier);
    q.bind(QStringLiteral("code"), QString::number(s.serviceCode));
    q.open();
    if (q.eof())
        return std::nullopt;
    return refuse(Severity::Error,
                  QStringLiteral("توجد خدمة  سابقة بنفس الرقم بتاريخ ") + dmy(q.field(0).asDate()) +
                      QStringLiteral(" علي حساب الجهة رقم ") + q.field(1).asString() + QStringLiteral("\r\n") +
                      QStringLiteral(" من المزود رقم ") + q.field(2).asString());
}

// The parties, currencies and accounts the service names, all looked up in
// one statement: each must be in its table. One round trip for all of them
// rather than the shared lookups' one each, as every save of the service
// forms runs it.
// `accounts` gets what the read found of each account, which the posting
// then need not ask the chart again.
std::optional<SaveOutcome> checkReferences(const core::Context& ctx, const NewService& s, const rows::Plan& pl,
                                           QHash<QString, ledger::AccountFacts>& facts)
{
    bool customerIsNumber = false, vendorIsNumber = false;
    s.customerNo.trimmed().toLongLong(&customerIsNumber);
    s.vendorAccount.trimmed().toLongLong(&vendorIsNumber);
    if (!customerIsNumber)
        return warn("رقم العميل غير صحيح", Box::Customer);
    if (!vendorIsNumber)
        return warn("رقم حساب المزود غير صحيح", Box::Vendor);
    QStringList accounts{s.customerAccount.trimmed(), s.vendorAccount.trimmed()};
    if (pl.journal && !pl.p.customerDiscountLocal.isZero())
        accounts << s.settings.discountAccount.trimmed();
    if (pl.refund && pl.refundsAccount)
        accounts << s.settings.refundsAccount.trimmed();
    vdb::Query q(ctx.company());
    QString sql = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM currnsz WHERE xcurr = :sc), (SELECT COUNT(*) FROM currnsz WHERE xcurr = :pc), "
        "(SELECT COUNT(*) FROM agencies WHERE agencyid = :cn), (SELECT COUNT(*) FROM vendors WHERE GLaccno = :va)");
    for (int k = 0; k < accounts.size(); ++k) {
        sql += QStringLiteral(", (SELECT COUNT(*) FROM acclist WHERE ano = :a%1)").arg(k);
        q.bind(QStringLiteral("a%1").arg(k), accounts[k]);
    }
    q.setSql(sql);
    q.bind(QStringLiteral("sc"), s.pricing.saleCurrency.trimmed());
    q.bind(QStringLiteral("pc"), s.pricing.purchaseCurrency.trimmed());
    q.bind(QStringLiteral("cn"), vtext::partyNumber(s.customerNo));
    q.bind(QStringLiteral("va"), s.vendorAccount.trimmed());
    q.open();
    if (q.field(0).asInteger() == 0)
        return warn("عملة البيع غير موجودة في قائمة العملات", Box::Currency);
    if (q.field(1).asInteger() == 0)
        return warn("عملة الشراء غير موجودة في قائمة العملات", Box::Currency);
    if (q.field(2).asInteger() == 0)
        return warn("العميل غير موجود في قائمة العملاء", Box::Customer);
    if (q.field(3).asInteger() == 0)
        return warn("المزود غير موجود في قائمة المزودين", Box::Vendor);
    for (int k = 0; k < accounts.size(); ++k) {
        if (q.field(4 + k).asInteger() == 0)
            return refuse(Severity::Warning,
                          QStringLiteral("الحساب ") + accounts[k] + QStringLiteral(" غير موجود في دليل الحسابات"),
                          k == 0 ? Box::Customer : k == 1 ? Box::Vendor : Box::None);
        facts[accounts[k]].inChart = true;
    }
    return std::nullopt;
}

// The issue form's parties are chart accounts: the customer whose account
// is the customer account (its number goes on the ledger and cashier rows,
// its debt limit is tested) and the vendor whose account is the vendor
// account. An account of neither is refused with its number.
std::optional<SaveOutcome> partiesOfAccounts(const core::Context& ctx, NewService& s)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT AgencyID, maxdebit FROM agencies WHERE GenAccNo = :a ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("a"), s.customerAccount.trimmed());
    q.open();
    if (q.eof())
        return refuse(Severity::Warning,
                      QStringLiteral("الحساب ") + s.customerAccount.trimmed() + QStringLiteral(" لا يخص أي عميل"),
                      Box::Customer);
    s.customerNo = q.field(0).asString();
    s.debitLimit = q.field(1).isNull() ? Amount() : Amount::of(q.field(1), money::kMaxPlaces);
    const std::optional<lookups::Party> vendor = lookups::vendorOfAccount(ctx.company(), s.vendorAccount);
    if (!vendor)
        return refuse(Severity::Warning,
                      QStringLiteral("الحساب ") + s.vendorAccount.trimmed() + QStringLiteral(" لا يخص أي مزود"),
                      Box::Vendor);
    s.vendorCode = vendor->number;
    return std::nullopt;
}

// Locks the customer's row until the save ends: saves for one customer with
// a debt limit test the limit one after another, each against the debt as
// the one before left it; saves for other customers do not wait.
void lockCustomer(const core::Context& ctx, const QString& account)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM agencies WHERE GenAccNo = :a FOR UPDATE"));
    q.bind(QStringLiteral("a"), account.trimmed());
    q.open();
}

// The customer's debt in the local currency, before this service. Read
// after the customer's row is locked, in a view taken after that lock too
// (at REPEATABLE READ the transaction's first plain read, the duplicate
// look, fixes it), so it sees every save for the customer committed before
// the lock was granted. A plain read before the lock would hide them.
// The rows are the customer's by his number: a database made before a
// customer's account was unique may give another customer the same account,
// whose debt is not his.
Amount debtOf(const core::Context& ctx, const QString& customerNo)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COALESCE(SUM(credit), 0) + COALESCE(SUM(extracomm), 0) - COALESCE(SUM(Debit), 0) "
                            "FROM agentmove WHERE agentid = :x1 AND xcurr = :x2"));
    q.bind(QStringLiteral("x1"), customerNo.trimmed().toLongLong()).bind(QStringLiteral("x2"), ctx.localCurrency);
    q.open();
    return -Amount::of(q.field(0), money::kMaxPlaces);
}

using rows::Plan;

qint64 insertService(const Plan& pl)
{
    const bool rf = pl.refund;
    rows::Columns c = rows::serviceColumns(pl);
    c.append({QStringLiteral("tr"), 0});
    c.append({QStringLiteral("isair"), 0});
    c.append({QStringLiteral("invno"), 0});
    c.append({QStringLiteral("invType"), rf ? 2 : 1});
    c.append({QStringLiteral("invstatus"), rf ? 2 : 1});
    c.append({QStringLiteral("js"), 0});
    c.append({QStringLiteral("opid"), rf && !pl.s.issueForm ? pl.s.staffSign : pl.ctx.userSign});
    c.append({QStringLiteral("officeid"), rf ? QVariant(QMetaType::fromType<int>()) : QVariant(pl.ctx.officeId)});
    c.append({QStringLiteral("seqsn"), 0});
    qint64 usn = 0;
    rows::insertRow(pl.ctx, QStringLiteral("foreigntrans"), c, &usn);
    return usn;
}

// The numbers a service's rows take from the statement that draws them.
QVariant drawn(const QString& name) { return QVariant::fromValue(vdb::Variable{name}); }

vdb::Insert cashierInsert(const Plan& pl, qint64 usn)
{
    const core::Context& ctx = pl.ctx;
    rows::Columns c = rows::cashierColumns(pl);
    c.append({QStringLiteral("xtime"), ctx.serverNow().time().toString(QStringLiteral("HH:mm:ss"))});
    c.append({QStringLiteral("officecomm"), 0});
    c.append({QStringLiteral("paidcomm"), 0});
    c.append({QStringLiteral("opid"), pl.refund || pl.s.issueForm ? ctx.userSign : pl.s.staffSign});
    c.append({QStringLiteral("cashierid"), QStringLiteral("00")});
    c.append({QStringLiteral("Gencompid"), ctx.compId});
    c.append({QStringLiteral("genofficeid"), ctx.officeId});
    c.append({QStringLiteral("extstatus"), QStringLiteral("0")});
    c.append({QStringLiteral("invstatus"), 0});
    c.append({QStringLiteral("tr"), drawn(ledger::kDrawnTr)});
    c.append({QStringLiteral("usn"), usn});
    c.append({QStringLiteral("seqsn"), drawn(ledger::kDrawnSerial)});
    return rows::rowInsert(QStringLiteral("cashier"), c);
}

vdb::Insert taxesInsert(const Plan& pl, qint64 usn)
{
    rows::Columns c = rows::taxColumns(pl);
    c.append({QStringLiteral("usn"), usn});
    c.append({QStringLiteral("seqsn"), drawn(ledger::kDrawnSerial)});
    return rows::rowInsert(QStringLiteral("foretax"), c);
}

vdb::Insert routeInsert(const Plan& pl, qint64 usn)
{
    rows::Columns c = rows::routeColumns(pl);
    c.append({QStringLiteral("usn"), usn});
    c.append({QStringLiteral("seqsn"), drawn(ledger::kDrawnSerial)});
    return rows::rowInsert(QStringLiteral("foredetails"), c);
}

} // namespace

QString savedQuestion() { return QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات"); }

QString boxName(Box box)
{
    switch (box) {
    case Box::None: return {};
    case Box::Vendor: return QStringLiteral("CB1");
    case Box::Customer: return QStringLiteral("EE1");
    case Box::Service: return QStringLiteral("E2");
    case Box::Carrier: return QStringLiteral("edtcarrier");
    case Box::DocNo: return QStringLiteral("edtdocno");
    case Box::Status: return QStringLiteral("cbbstatus");
    case Box::PaxAge: return QStringLiteral("cbbpaxgae");
    case Box::PaxName: return QStringLiteral("edtPaxname");
    case Box::Currency: return QStringLiteral("cbbxcurr");
    case Box::BaseFare: return QStringLiteral("CE1");
    case Box::NetDue: return QStringLiteral("CE17");
    case Box::StaffSign: return QStringLiteral("cbbusersign");
    case Box::SaleRate: return QStringLiteral("Edit4");
    case Box::Date: return QStringLiteral("dtp1");
    }
    return {};
}

SaveOutcome saveNewService(const core::Context& ctx, const NewService& given)
{
    if (!given.date.isValid())
        throw std::invalid_argument("a service needs its date");
    if (const std::optional<core::Outcome<>> far = core::documentDateRefusal(ctx, given.date, boxName(Box::Date)))
        return SaveOutcome::refusedAs(*far);

    NewService s = given;
    s.pricing.places = ctx.places;
    // A refund typed with a negative base or taxes, the money going back, is
    // the same refund: both are taken by their size, as it is priced.
    if (s.pricing.isRefund()) {
        s.pricing.baseFare = s.pricing.baseFare.abs();
        s.pricing.taxes = s.pricing.taxes.abs();
    }
    // The void step: the amounts typed for a void are cleared before
    // anything is read from them, the local ones included.
    const Pricing typed = price(s.pricing);
    if (const std::optional<SaveOutcome> refused = check(s, typed))
        return *refused;
    if (s.pricing.isVoid()) {
        PricingInput& in = s.pricing;
        in.baseFare = in.taxes = in.vendorFixed = in.saleExtra = in.saleDiscount = Amount();
        in.vendorCommission.value = in.vendorDiscount.value = in.customerExtra.value = in.customerDiscount.value =
            Amount();
    }
    if (s.issueForm)
        if (const std::optional<SaveOutcome> refused = partiesOfAccounts(ctx, s))
            return *refused;
    const Pricing p = price(s.pricing);

    Plan pl(s, p, ctx);
    rows::prepare(pl);
    if (pl.journal && !p.customerDiscountLocal.isZero() && rows::blank(s.settings.discountAccount))
        return refuse(Severity::Error, rows::noDiscountAccountMessage(), Box::None);

    // Reference data, read before the transaction: the debt read below must
    // be the transaction's first plain read (see debtOf).
    QHash<QString, ledger::AccountFacts> accounts;
    if (const std::optional<SaveOutcome> refused = checkReferences(ctx, s, pl, accounts))
        return *refused;

    return core::saveInTransaction<SaveOutcome>(
        ctx.company(), [&] {
            // The refusals that read the database, in the form's order,
            // inside the transaction (an attempt run again after a conflict
            // sees what another workstation saved meanwhile); a refusal rolls
            // the service row back. The duplicate test runs once the ticket
            // number's gate row is held, first of all: a second workstation
            // saving the same service at once waits there for the first and
            // is refused once it is saved. A save that tests the customer's
            // debt locks the customer's row before it reads anything.
            SavedService r;
            r.pricing = p;
            services::lockTicketNumbers(ctx.company(), {s.docno.trimmed()});
            const bool testsDebt = !s.debitLimit.isZero() && !pl.refund && !s.debtConfirmed;
            if (testsDebt)
                lockCustomer(ctx, s.customerAccount);
            if (const std::optional<SaveOutcome> dup = duplicate(ctx, s, pl.carrier))
                core::rollBackWith(*dup);
            step("foreigntrans");
            r.usn = insertService(pl);
            if (s.settings.noConnection)
                core::rollBackWith(refuse(Severity::Error, QStringLiteral("لا بوجد اتصال بالانترنت !!!")));
            if (testsDebt) {
                const Amount debt = debtOf(ctx, s.customerNo);
                if (debt >= s.debitLimit)
                    core::rollBackWith(SaveOutcome::ask(
                        QStringLiteral("مديونية ") + s.customerName + QStringLiteral(" بلغت ") + plainNumber(debt) +
                            QStringLiteral(" والحد الاقصى لمديونية هذا العميل هو ") + plainNumber(s.debitLimit) +
                            QStringLiteral(" ، هل ترغب في الاستمرار"),
                        [ctx, given](bool yes) {
                            // Yes: the same service saved past the limit;
                            // No: nothing is saved.
                            if (!yes)
                                return SaveOutcome::refuse(QString());
                            NewService confirmed = given;
                            confirmed.debtConfirmed = true;
                            return saveNewService(ctx, confirmed);
                        }));
            }

            // Every other row and every number in one statement, last: the
            // counter rows that serialise concurrent saves (the invoice
            // number, the operation serial, the TR number and, for a sale
            // with journal lines, the month's entry number, in that order)
            // stay locked for that statement and the commit only. When
            // nothing else is written after it, the statement commits the
            // save itself, so the rows are freed as it ends.
            const QString mon = ledger::monthOf(s.date), yr = ledger::yearOf(s.date);
            ledger::DrawingStatement numbered;
            vdb::Connection& company = ctx.company();
            const QString invType = pl.refund ? QStringLiteral("CRN") : QStringLiteral("Inv");
            numbered.draws = {
                {QStringLiteral("vInv"), QStringLiteral("INT"),
                 QStringLiteral("CALL spStepInvNo(%1, %2, vInv)")
                     .arg(company.quote(invType))
                     .arg(ctx.workstationNow().date().year())},
                {ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                 QStringLiteral("CALL spStepGenUSN(%1)").arg(ledger::kDrawnSerial)},
                {ledger::kDrawnTr, QStringLiteral("BIGINT"), QStringLiteral("CALL spDrawTR(%1)").arg(ledger::kDrawnTr)}};
            step("cashier");
            numbered.more << cashierInsert(pl, r.usn);
            step("foretax");
            numbered.more << taxesInsert(pl, r.usn);
            step("foredetails");
            numbered.more << routeInsert(pl, r.usn);
            step("traceop");
            numbered.more << core::traceRow(ctx,
                                            (pl.refund ? QStringLiteral("ترجيع خدمة ") : QStringLiteral("تسجيل خدمة ")) +
                                                s.serviceName,
                                            s.docno.trimmed(), QStringLiteral("Vnd=") + s.vendorCode.trimmed(),
                                            QStringLiteral("Cust=") + s.customerNo.trimmed(),
                                            drawn(ledger::kDrawnSerial));
            // The service row, written before the statement (its key names
            // the other rows), takes its numbers.
            numbered.after << QStringLiteral("UPDATE foreigntrans SET tr = %1, invno = vInv, seqsn = %2 WHERE sn = %3")
                                  .arg(ledger::kDrawnTr, ledger::kDrawnSerial)
                                  .arg(r.usn);
            // The service's posting: its customer- and vendor-ledger rows and,
            // for a sale in the local currency, its journal lines, checked
            // (balanced at the company's decimals, every account in the chart,
            // as read above) before anything of the statement is sent.
            ledger::Posting posting(ctx, {rows::journalDocno(s), QVariant(), s.serviceCode, s.date});
            posting.know(accounts);
            if (pl.journal)
                for (const ledger::JournalLine& l : rows::journalLines(pl, drawn(ledger::kDrawnSerial)))
                    posting.add(l);
            posting.add(rows::customerRow(pl, r.usn)).drawnNumbers = true;
            posting.add(rows::vendorRow(pl, r.usn)).drawnNumbers = true;
            numbered.entry = !posting.lines().isEmpty();

            step("numbers");
            const bool lastStatement = !s.alsoWrite && company.mayCommitInStatement();
            if (lastStatement)
                step("commit");
            const core::Outcome<ledger::Written> written = posting.writeDrawingEntry(mon, yr, numbered, lastStatement);
            if (written.refused())
                core::rollBackWith(refuse(Severity::Error, written.message));
            if (written.numbers.drawn.size() == 3) {
                r.invno = written.numbers.drawn[0];
                r.seqsn = written.numbers.drawn[1];
                r.tr = written.numbers.drawn[2];
                if (numbered.entry)
                    r.entry = written.numbers.entry;
            } else {
                // Saved, but the statement's answer was lost with the
                // connection: the numbers are read from the saved rows.
                vdb::Query saved(company);
                saved.setSql(QStringLiteral("SELECT invno, seqsn, tr FROM foreigntrans WHERE sn = :usn"));
                saved.bind(QStringLiteral("usn"), r.usn);
                saved.open();
                r.invno = saved.field(0).asInt64();
                r.seqsn = saved.field(1).asInt64();
                r.tr = saved.field(2).asInt64();
                if (numbered.entry) {
                    saved.setSql(QStringLiteral("SELECT EntityNo FROM details WHERE seqsn = :s AND Mon = :m AND "
                                                "Yr = :y LIMIT 1"));
                    saved.clearParams();
                    saved.bind(QStringLiteral("s"), r.seqsn).bind(QStringLiteral("m"), mon);
                    saved.bind(QStringLiteral("y"), yr);
                    saved.open();
                    r.entry = {saved.field(0).asInt64(), mon, yr};
                }
            }
            if (s.alsoWrite)
                s.alsoWrite(ctx, r);
            if (!lastStatement)
                step("commit");
            return SaveOutcome::done(r);
        });
}

core::Outcome<NewService> nextWithSameData(const NewService& saved)
{
    NewService next = saved;
    next.paxName.clear();
    next.debtConfirmed = false;
    bool ok = false;
    const qint64 n = saved.docno.trimmed().toLongLong(&ok);
    if (ok) {
        next.docno = QString::number(n + 1);
        return core::Outcome<NewService>::done(next);
    }
    next.docno = QStringLiteral("0");
    auto r = core::Outcome<NewService>::refuse(QStringLiteral("رقم المستند غير صحيح ")
                                               + QStringLiteral("'%1' is not a valid integer value").arg(saved.docno));
    r.numbers = next;
    return r;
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
