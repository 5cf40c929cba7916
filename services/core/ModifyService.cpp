#include "services/core/ModifyService.h"

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"
#include "services/core/ServiceRowsShared.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/Numbers.h"
#include "refdata/core/Lookups.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <stdexcept>

namespace services {

using money::Amount;
using money::Rate;

namespace {

void step(const char* name) { core::faultPoint(name); }

const QString kNull = QStringLiteral("\u0001NULL");

QString text(const QMap<QString, QString>& row, const QString& key)
{
    const QString v = row.value(key);
    return v == kNull ? QString() : v;
}

// ---------------------------------------------------------------- reading

// Appends every column of the first row of `sql` to `image` as
// "prefix.column" (lower case); false when there is no row.
// The columns of the current row of `q` as "prefix.column" (lower case):
// the one mapping of a stored row into a service's image.
void putRow(const vdb::Query& q, const QString& prefix, QMap<QString, QString>& image)
{
    for (int i = 0; i < q.fieldCount(); ++i) {
        const vdb::Field f = q.field(i);
        image.insert(prefix + QLatin1Char('.') + q.fieldName(i).toLower(), f.isNull() ? kNull : f.asString());
    }
}

bool readInto(const core::Context& ctx, const QString& sql, qint64 key, const QString& prefix,
              QMap<QString, QString>& image)
{
    vdb::Query q(ctx.company());
    q.setSql(sql);
    q.bind(QStringLiteral("k"), key);
    q.open();
    if (q.eof())
        return false;
    putRow(q, prefix, image);
    return true;
}

// The service's own rows: the register, its taxes and its route (what the
// form edits), the register's row locked when `lock`. Empty when there is
// no service. The taxes and the route are read plainly: every save that
// writes them holds the register's row first (a change, a cancel, the
// services report's posting), so once it is held they stand as committed,
// and the read, the transaction's first plain one, sees them so also at
// REPEATABLE READ. A locking read along the service's index held there the
// gap past its rows, where every new service puts its own, and a new
// service holding its numbers waited there while the change waited for
// them.
QMap<QString, QString> readImage(const core::Context& ctx, qint64 sn, bool lock)
{
    QMap<QString, QString> image;
    if (!readInto(ctx, QStringLiteral("SELECT * FROM foreigntrans WHERE sn = :k") +
                           (lock ? QStringLiteral(" FOR UPDATE") : QString()),
                  sn, QStringLiteral("foreigntrans"), image))
        return {};
    readInto(ctx, QStringLiteral("SELECT * FROM foretax WHERE usn = :k ORDER BY sn LIMIT 1"), sn,
             QStringLiteral("foretax"), image);
    readInto(ctx, QStringLiteral("SELECT * FROM foredetails WHERE usn = :k ORDER BY sn LIMIT 1"), sn,
             QStringLiteral("foredetails"), image);
    return image;
}

// A ledger row of the service as the checks read it.
struct LedgerRow {
    bool found = false;
    Amount debit, credit, amount;
    QString xcurr, compromise;
    Rate xrate;
};

// The ledger columns the checks read (of the table aliased `t`), from
// column `first` of `q` on.
const char* const kLedgerColumns = "t.Debit, t.Credit, t.amount, t.xcurr, t.compromise, t.xrate";

LedgerRow ledgerRowOf(const vdb::Query& q, int first)
{
    LedgerRow r;
    r.found = true;
    r.debit = Amount::of(q.field(first));
    r.credit = Amount::of(q.field(first + 1));
    r.amount = Amount::of(q.field(first + 2));
    r.xcurr = q.field(first + 3).asString().trimmed();
    r.compromise = q.field(first + 4).asString().trimmed();
    r.xrate = Rate::of(q.field(first + 5));
    return r;
}

LedgerRow readLedgerRow(const core::Context& ctx, const char* table, qint64 sn, bool lock)
{
    if (sn <= 0)
        return {};
    vdb::Query q(ctx.company());
    if (lock) {
        // Locked by its key (found, locked, found again): a locking read
        // along the service's index held its entries against a save marking
        // the service's rows by their keys.
        const QList<qint64> keys = ledger::lockFoundKeys(
            ctx.company(), QLatin1String(table),
            QStringLiteral("SELECT sn FROM %1 WHERE usn = %2 ORDER BY sn LIMIT 1").arg(QLatin1String(table)).arg(sn));
        if (keys.isEmpty())
            return {};
        q.setSql(QStringLiteral("SELECT %2 FROM %1 t WHERE t.sn = :k").arg(QLatin1String(table),
                                                                          QLatin1String(kLedgerColumns)));
        q.bind(QStringLiteral("k"), keys.first());
    } else {
        q.setSql(QStringLiteral("SELECT %2 FROM %1 t WHERE t.usn = :k ORDER BY t.sn LIMIT 1")
                     .arg(QLatin1String(table), QLatin1String(kLedgerColumns)));
        q.bind(QStringLiteral("k"), sn);
    }
    q.open();
    return q.eof() ? LedgerRow{} : ledgerRowOf(q, 0);
}

QString lookUp(const core::Context& ctx, const QString& sql, const QVariant& key, int column = 0)
{
    vdb::Query q(ctx.company());
    q.setSql(sql);
    q.bind(QStringLiteral("k"), key);
    q.open();
    return q.eof() ? QString() : q.field(column).asString().trimmed();
}

// The first service of the list (the air ticket), which needs a carrier.
int firstServiceCode(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT servcode FROM services WHERE catag = 1 ORDER BY sn, servcode LIMIT 1"));
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

// The customer whose account `account` is: its number and name; none when
// the account is no customer's.
std::optional<std::pair<QString, QString>> customerOf(const core::Context& ctx, const QString& account)
{
    const auto customer = lookups::customerOfAccount(ctx.company(), account);
    if (!customer)
        return std::nullopt;
    return std::make_pair(customer->number, customer->name);
}

// ---------------------------------------------------------------- pricing

// What is written and priced: a void carries no amounts (the form clears
// every amount and tax box when the status becomes a void).
ServiceFields effective(const core::Context& ctx, const ServiceFields& given)
{
    ServiceFields f = given;
    f.pricing.places = ctx.places;
    f.pricing.modifyForm = true;
    // A refund typed with a negative base or taxes is the same refund: both
    // are taken by their size, as it is priced, and written with its sign.
    if (f.pricing.isRefund()) {
        f.pricing.baseFare = f.pricing.baseFare.abs();
        f.pricing.taxes = f.pricing.taxes.abs();
    }
    if (f.pricing.isVoid()) {
        PricingInput& in = f.pricing;
        in.baseFare = in.taxes = in.vendorFixed = in.saleExtra = in.saleDiscount = Amount();
        in.vendorCommission.value = in.vendorDiscount.value = in.customerExtra.value = in.customerDiscount.value =
            Amount();
        f.taxes = Taxes{};
    }
    return f;
}

NewService asNewService(const ServiceFields& f)
{
    NewService s;
    s.settings = f.settings;
    s.vendorCode = f.vendorCode;
    s.vendorAccount = f.vendorAccount;
    s.customerNo = f.customerNo;
    s.customerName = f.customerName;
    s.customerAccount = f.customerAccount;
    s.serviceName = f.serviceName;
    s.serviceCode = f.serviceCode;
    s.carrier = f.carrier.trimmed() == QLatin1String("0") ? QString() : f.carrier;
    s.docno = f.docno;
    s.paxAge = f.paxAge;
    s.paxName = f.paxName;
    s.date = f.date;
    s.from = f.from;
    s.to = f.to;
    s.description = f.description;
    s.refno = f.refno;
    s.remarks = f.remarks;
    s.staffSign = f.staffSign;
    s.exchangedTicket = f.exchangedTicket;
    s.payType = f.payType;
    s.pricing = f.pricing;
    s.taxes = f.taxes;
    s.route = f.route;
    s.issueType = f.issueType;
    s.bookingClass = f.bookingClass;
    s.flight = f.flight;
    s.medium = f.medium;
    return s;
}

// ---------------------------------------------------------------- checks

ModifyOutcome warn(const char* message, ModifyBox focus)
{
    return ModifyOutcome::refuse(QString::fromUtf8(message), boxName(focus), core::Severity::Warning);
}

ModifyOutcome error(const char* message, bool quiet = false)
{
    return ModifyOutcome::refuse(quiet ? ModifyRefusal::SettledParty : ModifyRefusal::None,
                                 QString::fromUtf8(message), QString(), core::Severity::Error);
}

const char* const kCustomerAmount = "تم تغيير القيمة المستحقة على العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
const char* const kCustomerChanged = "تم تغيير العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
const char* const kVendorChanged = "تم تغيير المزود في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
const char* const kVendorAmount = "تم تغيير القيمة المستحقة للمزود في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
const char* const kSettledStatus = "لا يمكن تغيير حالة تذكرة مسواة";

bool sameText(const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); }

// A settled ledger row keeps the amount, the currency and (in the local
// currency) the local amount it was settled on.
bool movementChanged(const core::Context& ctx, const LedgerRow& row, const QString& currency, const Amount& due,
                     const Amount& dueLocal)
{
    if (!rows::sameCurrency(row.xcurr, currency))
        return true;
    if (row.amount.abs() != due.abs())
        return true;
    return rows::sameCurrency(currency, ctx.localCurrency) && (row.debit + row.credit).abs() != dueLocal.abs();
}

// The checks, in their order, against the ledger rows as read.
std::optional<ModifyOutcome> check(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& given,
                                  const Pricing& p, const LedgerRow& customer, const LedgerRow& vendor)
{
    if (loaded.sn <= 0)
        return error("لا يمكن تعديل معاملة برقم مرجعي يساوي صفر");
    const ServiceFields f = effective(ctx, given);
    const QString& status = f.pricing.status;
    // What the registration accepts without a price or a total (a void, an
    // exchange) can be corrected without them too.
    const bool needsPrice = status != kVoid && status != kExchange;
    const ServiceFields& old = loaded.fields;
    // A date changed is the clerk's, and held to the documents' reach; the
    // date the service was loaded with stays its own.
    if (f.date != old.date)
        if (const std::optional<core::Outcome<>> far =
                core::documentDateRefusal(ctx, f.date, boxName(ModifyBox::Date)))
            return ModifyOutcome::refusedAs(*far);
    // A changed party must be one of the parties: its number and name are
    // then written from its own record, whatever the boxes held.
    if (rows::blank(f.customerName) || rows::blank(f.customerAccount) ||
        (!sameText(f.customerAccount, old.customerAccount) && !customerOf(ctx, f.customerAccount)))
        return warn("يجب تحديد العميل", ModifyBox::Customer);
    if (rows::blank(f.vendorAccount) ||
        (!sameText(f.vendorAccount, old.vendorAccount) && !ledger::isVendorAccount(ctx, f.vendorAccount.trimmed())))
        return warn("يجب تحديد المزود", ModifyBox::Vendor);
    if (rows::blank(f.serviceName) || f.serviceCode <= 0)
        return warn("يجب تحديد نوع الخدمة", ModifyBox::Service);
    const QString carrier = f.carrier.trimmed() == QLatin1String("0") ? QString() : f.carrier.trimmed();
    if (carrier.isEmpty() && f.serviceCode == firstServiceCode(ctx))
        return warn("يجب تحديد رقم شركة الخطوط النافلة", ModifyBox::Carrier);
    if (rows::blank(f.docno))
        return warn("يجب تحديد رقم المستند", ModifyBox::DocNo);
    if (!isServiceStatus(status))
        return warn("يجب تحديد حالة الخدمة", ModifyBox::Status);
    if (rows::blank(f.paxAge))
        return warn("يجب تحديد الفئة العمرية", ModifyBox::PaxAge);
    if (rows::blank(f.paxName))
        return warn("يجب تحديد اسم الشخص", ModifyBox::PaxName);
    if (rows::blank(f.pricing.purchaseCurrency))
        return warn("يجب تحديد نوع العملة", ModifyBox::Currency);
    if (rows::blank(f.pricing.saleCurrency))
        return warn("يجب تحديد نوع العملة", ModifyBox::SaleCurrency);
    // The price is the base fare.
    if (needsPrice && f.pricing.baseFare.isZero())
        return warn("يجب تحديد السعر", ModifyBox::BaseFare);
    if (needsPrice && p.netDue.isZero())
        return warn("يجب تحديد الاجمالي", ModifyBox::NetDue);
    // Without the local rates the ledgers' local columns would be zero.
    if (!f.pricing.isVoid() && f.pricing.purchaseRate.isZero())
        return warn("يجب تحديد سعر صرف عملة الشراء للعملة المحلية", ModifyBox::PurchaseRate);
    if (!f.pricing.isVoid() && f.pricing.saleLocalRate.isZero())
        return warn("يجب تحديد سعر صرف عملة البيع  للعملة المحلية", ModifyBox::SaleLocalRate);

    const bool customerSettled = customer.found && isSettled(customer.compromise);
    const bool vendorSettled = vendor.found && isSettled(vendor.compromise);
    if (customerSettled && movementChanged(ctx, customer, f.pricing.saleCurrency, p.netDue, p.netDueLocal))
        return error(kCustomerAmount);
    if (customerSettled && !sameText(f.customerAccount, old.customerAccount))
        return error(kCustomerChanged, true);
    if (vendorSettled && !sameText(f.vendorAccount, old.vendorAccount))
        return error(kVendorChanged, true);
    if (vendorSettled && movementChanged(ctx, vendor, f.pricing.purchaseCurrency, p.vendorDue, p.vendorDueLocal))
        return error(kVendorAmount);
    // A status change turns a sale into a refund (or back) on both ledgers.
    if ((vendorSettled || customerSettled) && !sameText(status, old.pricing.status))
        return error(kSettledStatus);
    return std::nullopt;
}

// ---------------------------------------------------------------- field audit

QString dmyOrEmpty(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

struct AuditedField {
    const char* label;
    // The value as the form shows it.
    std::function<QString(const ServiceFields&, int places)> shown;
    // Amounts compare as numbers: "100" and "100.000" are no change.
    std::function<Amount(const ServiceFields&)> amount;
};

const QList<AuditedField>& auditedFields()
{
    auto t = [](QString ServiceFields::*m) {
        return [m](const ServiceFields& f, int) { return (f.*m).trimmed(); };
    };
    auto d = [](QDate ServiceFields::*m) { return [m](const ServiceFields& f, int) { return dmyOrEmpty(f.*m); }; };
    using Get = std::function<Amount(const ServiceFields&)>;
    auto a = [](Get get) {
        return AuditedField{nullptr, [get](const ServiceFields& f, int places) { return get(f).rounded(places).toString(); },
                            get};
    };
    auto with = [](const char* label, AuditedField f) {
        f.label = label;
        return f;
    };
    static const QList<AuditedField> fields{
        {"تعديل المزود", t(&ServiceFields::vendorAccount), {}},
        {"تعديل العميل", t(&ServiceFields::customerAccount), {}},
        {"تعديل TR", [](const ServiceFields& f, int) { return QString::number(f.tr); }, {}},
        {"تعديل التاريخ", d(&ServiceFields::date), {}},
        {"تعديل نوع الخدمة", t(&ServiceFields::serviceName), {}},
        {"تعديل ر.المستند", t(&ServiceFields::docno), {}},
        {"تعديل ش.الناقلة",
         [](const ServiceFields& f, int) {
             const QString c = f.carrier.trimmed();
             return c.isEmpty() ? QStringLiteral("0") : c;
         },
         {}},
        {"تعديل الحالة", [](const ServiceFields& f, int) { return f.pricing.status.trimmed(); }, {}},
        {"تعديل العمر", t(&ServiceFields::paxAge), {}},
        {"تعديل الاسم", t(&ServiceFields::paxName), {}},
        {"تعديل من تاريخ", d(&ServiceFields::from), {}},
        {"تعديل الى تاريخ", d(&ServiceFields::to), {}},
        {"تعديل البيان", t(&ServiceFields::description), {}},
        {"تعديل رقم الحجز", t(&ServiceFields::refno), {}},
        {"تعديل الملاحظات", t(&ServiceFields::remarks), {}},
        {"تعديل رمز الموظف", t(&ServiceFields::staffSign), {}},
        {"تعديل عملة المزود", [](const ServiceFields& f, int) { return f.pricing.purchaseCurrency.trimmed(); }, {}},
        with("تعديل الاساسي", a([](const ServiceFields& f) { return f.pricing.baseFare; })),
        with("تعديل الضرائب", a([](const ServiceFields& f) { return f.pricing.taxes; })),
        with("تعديل ع.مزود", a([](const ServiceFields& f) { return f.pricing.vendorCommission.value; })),
        {"تعديل نوع ع.المزود", [](const ServiceFields& f, int) { return captionOf(f.pricing.vendorCommission.mode); }, {}},
        with("تعديل ت.من المزود", a([](const ServiceFields& f) { return f.pricing.vendorDiscount.value; })),
        {"تعديل نوع ت.المزود", [](const ServiceFields& f, int) { return captionOf(f.pricing.vendorDiscount.mode); }, {}},
        with("تعديل مبلغ ثابت", a([](const ServiceFields& f) { return f.pricing.vendorFixed; })),
        with("تعديل اضافي عميل", a([](const ServiceFields& f) { return f.pricing.customerExtra.value; })),
        {"تعديل نوع اضافي عميل", [](const ServiceFields& f, int) { return captionOf(f.pricing.customerExtra.mode); }, {}},
        with("تعديل ت. للعميل", a([](const ServiceFields& f) { return f.pricing.customerDiscount.value; })),
        {"تعديل نوع ت. عميل", [](const ServiceFields& f, int) { return captionOf(f.pricing.customerDiscount.mode); }, {}},
        {"تعديل عملة بيع", [](const ServiceFields& f, int) { return f.pricing.saleCurrency.trimmed(); }, {}},
        {"تعديل سعر صرف", [](const ServiceFields& f, int) { return f.pricing.saleRate.toString(); }, {}},
        with("تعديل اضافي عملة بيع", a([](const ServiceFields& f) { return f.pricing.saleExtra; })),
        with("تعديل تخفيض عملة بيع", a([](const ServiceFields& f) { return f.pricing.saleDiscount; })),
    };
    return fields;
}

// One audit row per changed field: the old document number, "old => new",
// the service's key; kept with the service's operation serial so that the
// service's audit view shows its modifications after its registration.
QStringList writeFieldAudit(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& now)
{
    QStringList written;
    const int places = ctx.places;
    for (const AuditedField& field : auditedFields()) {
        const bool changed = field.amount ? field.amount(loaded.fields) != field.amount(now)
                                          : field.shown(loaded.fields, places) != field.shown(now, places);
        if (!changed)
            continue;
        const QString label = QString::fromUtf8(field.label);
        core::WriteTrace(ctx, label, loaded.fields.docno.trimmed(),
                         field.shown(loaded.fields, places) + QStringLiteral(" => ") + field.shown(now, places),
                         QString::number(loaded.sn), QString::number(loaded.seqsn));
        written << label;
    }
    return written;
}

// ---------------------------------------------------------------- the re-post

// The journal entry of the service with operation serial `seqsn` and the
// key and account of its first line (the customer's), its lines locked;
// none when it has none.
struct ServiceEntry {
    ledger::EntryKey key;
    qint64 customerLine = 0;
    QString customerAccount;
    bool emptied = true;  // every line zero: the service left the journal
};
std::optional<ServiceEntry> serviceEntry(const core::Context& ctx, qint64 seqsn)
{
    // Found by a plain read under the service's row (held, and the lines
    // written under it alone), then locked by their keys: a locking read
    // along the serial's index held, at REPEATABLE READ, the gap past the
    // lines, where the next document's lines go.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM details WHERE seqsn = :seq ORDER BY sn"));
    q.bind(QStringLiteral("seq"), seqsn);
    q.open();
    QList<qint64> keys;
    for (; !q.eof(); q.next())
        keys << q.field(0).asInt64();
    q.close();
    if (keys.isEmpty())
        return std::nullopt;
    q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr, sn, AccNo, madeen <> 0 OR daeen <> 0 OR xmadeen <> 0 OR "
                            "xdaeen <> 0 OR amount <> 0 FROM details FORCE INDEX (PRIMARY) WHERE sn IN (%1) ORDER BY sn "
                            "FOR UPDATE")
                 .arg(ledger::keyList(keys)));
    q.clearParams();
    q.open();
    if (q.eof())
        return std::nullopt;
    ServiceEntry e{{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()},
                   q.field(3).asInt64(),
                   q.field(4).asString().trimmed()};
    for (; !q.eof(); q.next())
        e.emptied = e.emptied && q.field(5).asInteger() == 0;
    return e;
}

// The keys of the journal lines of the service with operation serial
// `seqsn` in the entry `key` (locked by serviceEntry).
QList<qint64> serviceLines(const core::Context& ctx, qint64 seqsn, const ledger::EntryKey& key)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM details WHERE seqsn = :seq AND EntityNo = :n AND Mon = :m AND Yr = :y "
                            "ORDER BY sn"));
    q.bind(QStringLiteral("seq"), seqsn).bind(QStringLiteral("n"), key.entityNo);
    q.bind(QStringLiteral("m"), key.mon).bind(QStringLiteral("y"), key.yr);
    q.open();
    QList<qint64> sns;
    for (; !q.eof(); q.next())
        sns << q.field(0).asInt64();
    return sns;
}

// What is still due on the cashier item once its total changes: what
// payment or invoicing took off stays taken off; an invoiced item stays as
// the invoice left it. A due never crosses zero to the other side.
Amount newDue(const Amount& newTotal, const Amount& oldTotal, const Amount& oldDue, bool invoiced)
{
    if (invoiced)
        return oldDue;
    const Amount settled = oldTotal - oldDue;
    Amount due = newTotal - settled;
    if (due.sign() != 0 && due.sign() != newTotal.sign())
        due = Amount::fromInt(0, due.places());
    return due;
}

ModifyOutcome repost(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& given)
{
    // The service as it is now, locked: another workstation's change since
    // the load is not overwritten.
    const QMap<QString, QString> now = readImage(ctx, loaded.sn, true);
    if (now.isEmpty())
        core::rollBackWith(changedElsewhere(true));
    if (now != loaded.row)
        core::rollBackWith(changedElsewhere(false));
    // The service's cashier item before its ledger rows, in the order every
    // save takes them (ledger/core/LedgerRows.cpp), by its key: a sale of the
    // service locks the item first and then its ledger rows.
    const QList<qint64> cashierItems = lockCashierItems(ctx, loaded.sn).keys;
    const LedgerRow customer = readLedgerRow(ctx, "agentmove", loaded.sn, true);
    const LedgerRow vendor = readLedgerRow(ctx, "vendorstatment", loaded.sn, true);
    ServiceFields f = effective(ctx, given);
    const Pricing p = price(f.pricing);
    if (std::optional<ModifyOutcome> refused = check(ctx, loaded, given, p, customer, vendor))
        core::rollBackWith(*refused);
    if (!sameText(f.customerAccount, loaded.fields.customerAccount)) {
        const auto party = customerOf(ctx, f.customerAccount);
        f.customerNo = party->first;
        f.customerName = party->second;
    }

    const NewService s = asNewService(f);
    rows::Plan pl(s, p, ctx);
    rows::prepare(pl);
    pl.modify = true;
    // The parties are those shown: a refund stays booked where it was.
    pl.refundsAccount = false;
    const bool customerChanged = !sameText(f.customerAccount, loaded.fields.customerAccount);
    const bool refundChanged = loaded.fields.pricing.isRefund() != f.pricing.isRefund();

    // The service row.
    step("foreigntrans");
    rows::Columns service = rows::serviceColumns(pl);
    service.append({QStringLiteral("tr"), f.tr});
    if (f.officeId)
        service.append({QStringLiteral("officeid"), *f.officeId});
    rows::updateRow(ctx, QStringLiteral("foreigntrans"), QStringLiteral("sn"), loaded.sn, service);

    // The cashier item.
    step("cashier");
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT total, dueamount, invstatus FROM cashier WHERE usn = :k ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("k"), loaded.sn);
        q.open();
        if (!q.eof()) {
            const Amount oldTotal = Amount::of(q.field(0)), oldDue = Amount::of(q.field(1));
            const bool invoiced = q.field(2).asInteger() != 0;
            q.close();
            rows::Columns cashier;
            for (const auto& c : rows::cashierColumns(pl)) {
                const QString& name = c.first;
                if (!customerChanged &&
                    (name == QLatin1String("custid") || name == QLatin1String("genaccno") ||
                     name == QLatin1String("agentname")))
                    continue;
                if (name == QLatin1String("dueamount"))
                    cashier.append({name, newDue(Amount::of(c.second), oldTotal, oldDue, invoiced).toVariant()});
                else
                    cashier.append(c);
            }
            cashier.append({QStringLiteral("tr"), f.tr});
            if (f.officeId)
                cashier.append({QStringLiteral("genofficeid"), *f.officeId});
            // By the items' keys, locked above: an UPDATE along the service's
            // index would wait there for a sale that holds that index's entry
            // and waits for the item.
            for (qint64 item : cashierItems)
                rows::updateRow(ctx, QStringLiteral("cashier"), QStringLiteral("sn"), item, cashier);
        }
    }

    // The ledger rows, rewritten in place: their keys and settlement marks
    // stay. The route text of the customer's row is the description; the
    // commission lives in the journal, not on the row.
    const ledger::RowSelection own = ledger::RowSelection::ofService(loaded.sn);
    ledger::CustomerRow c = rows::customerRow(pl, loaded.sn);
    c.tr = int(f.tr);
    c.routex = f.description.trimmed().left(100);
    c.monyComm = ctx.zero();
    c.officeId = f.officeId;
    ledger::rewriteCustomerRows(ctx, own, c, {customerChanged, refundChanged});
    ledger::VendorRow v = rows::vendorRow(pl, loaded.sn);
    v.tr = int(f.tr);
    v.officeId = f.officeId;
    ledger::rewriteVendorRows(ctx, own, v, {customerChanged, false});

    // The taxes and the route by the keys read with the service (a write
    // along the service's index held its gap, as a locking read did).
    step("foretax");
    if (const qint64 key = now.value(QStringLiteral("foretax.sn")).toLongLong(); key > 0)
        rows::updateRow(ctx, QStringLiteral("foretax"), QStringLiteral("sn"), key, rows::taxColumns(pl));
    step("foredetails");
    if (const qint64 key = now.value(QStringLiteral("foredetails.sn")).toLongLong(); key > 0)
        rows::updateRow(ctx, QStringLiteral("foredetails"), QStringLiteral("sn"), key, rows::routeColumns(pl));

    // The audit rows of the changed boxes, before the journal: a new entry
    // number is drawn by the statement that ends the save.
    step("traceop");
    Modified r;
    r.audited = writeFieldAudit(ctx, loaded, f);
    r.pricing = p;
    const ModifyOutcome done = ModifyOutcome::done(r, f.pricing.isRefund() ? QStringLiteral("تم التعديل بنجاح33")
                                                                           : QStringLiteral("تم التعديل بنجاح22"));

    // The journal entry follows the service through its posting, under its
    // number while the month stays, under a new number of the new month
    // otherwise. Each line whose account and side stay keeps its row, its
    // number and its reconciliation marks, and is updated in place only
    // where what it carries changed; nothing changed, nothing is written.
    // A new number is drawn by the last statement of the save, which
    // commits it where it may: the month's counter row is held for that
    // statement and the commit only.
    if (loaded.seqsn > 0) {
        if (pl.journal && !p.customerDiscountLocal.isZero() && rows::blank(f.settings.discountAccount)) {
            core::rollBackWith(
                ModifyOutcome::refuse(rows::noDiscountAccountMessage(), QString(), core::Severity::Error));
        }
        ledger::Posting posting(ctx, {QString(), loaded.seqsn, loaded.fields.serviceCode, f.date});
        if (pl.journal)
            for (const ledger::JournalLine& l : rows::journalLines(pl, loaded.seqsn))
                posting.add(l);
        const QString mon = ledger::monthOf(f.date), yr = ledger::yearOf(f.date);
        vdb::Connection& company = ctx.company();
        const bool commit = company.mayCommitInStatement();
        const auto refused = [](const core::Outcome<ledger::Written>& posted) {
            if (posted.refused())
                core::rollBackWith(ModifyOutcome::refuse(posted.message, QString(), core::Severity::Error));
        };
        if (const std::optional<ServiceEntry> was = serviceEntry(ctx, loaded.seqsn)) {
            // A service moved to another customer keeps its customer line,
            // in place on the new account; the posting drops the old
            // account's marks.
            const bool moved = pl.journal && !was->emptied && !posting.lines().isEmpty() &&
                               posting.lines().first().accno != was->customerAccount;
            if (moved)
                posting.lines().first().sn = was->customerLine;
            const ledger::EntryKey& key = was->key;
            // A line the entry no longer has (the customer's discount taken
            // off, the margin turned to a loss) stays in it with its key and
            // marks, zeroed; so do all of them when the service leaves the
            // journal (sold abroad, refunded). A service that comes back to
            // the journal is posted under a new number of its month, and its
            // zeroed lines go with it, keeping their keys and marks: the
            // lines are rewritten under the number they have, then moved.
            const bool sameEntry = !pl.journal || (!was->emptied && key.mon == mon && key.yr == yr);
            refused(posting.rewrite(key, key, ledger::Dropped::Zero));
            if (!sameEntry) {
                const QList<qint64> lines = serviceLines(ctx, loaded.seqsn, key);
                if (!lines.isEmpty())
                    ledger::moveEntryDrawing(ctx, ledger::LineSelection::ofLines(lines), mon, yr, {}, {}, {},
                                             commit);
            }
        } else if (pl.journal) {
            refused(posting.writeDrawingEntry(mon, yr, QList<vdb::Insert>{}, commit));
        }
    }
    return done;
}

// ---------------------------------------------------------------- loading

// The filter panel's conditions on the register, aliased `a`, from WHERE
// on; every value a parameter.
void addFilter(vdb::Query& q, const ServiceFilter& f)
{
    q.add(QStringLiteral("WHERE a.xdate <= :d2"));
    q.bind(QStringLiteral("d2"), f.to);
    auto equal = [&q](const auto& value, const char* clause, const char* param) {
        if (!value)
            return;
        q.add(QLatin1String(clause));
        q.bind(QLatin1String(param), *value);
    };
    equal(f.from, "AND a.xdate >= :d1", "d1");
    if (f.currency) {
        q.add(QStringLiteral("AND UPPER(a.xcurr) = :x444"));
        q.bind(QStringLiteral("x444"), f.currency->trimmed().toUpper());
    }
    equal(f.docno, "AND a.docno = :x2", "x2");
    equal(f.customerAccount, "AND a.clientglaccno = :x3", "x3");
    equal(f.paxName, "AND a.Paxname = :x4", "x4");
    equal(f.vendorAccount, "AND a.vendglaccno = :x55", "x55");
    if (f.serviceCode) {
        q.add(QStringLiteral("AND a.srvscode = :x66"));
        q.bind(QStringLiteral("x66"), QString::number(*f.serviceCode));
    }
    // Each ticked status is a parameter of its own; a code's quotes, as the
    // status list shows them, are not part of it.
    QStringList params;
    for (const QString& status : f.statuses) {
        QString code = status.trimmed();
        if (code.size() >= 2 && code.startsWith(QLatin1Char('\'')) && code.endsWith(QLatin1Char('\'')))
            code = code.mid(1, code.size() - 2).trimmed();
        if (code.isEmpty())
            continue;
        const QString name = QStringLiteral("st%1").arg(params.size());
        params << QLatin1Char(':') + name;
        q.bind(name, code);
    }
    if (!params.isEmpty())
        q.add(QStringLiteral("AND a.status IN (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    equal(f.carrier, "AND a.carrier = :x77", "x77");
    equal(f.refno, "AND a.refno = :x88", "x88");
}

// Runs `select` (which joins the register as `a`) over the services the
// filter finds, in `order`, calling `each` for every row.
template <typename Each>
void eachFound(const core::Context& ctx, const ServiceFilter& f, const QString& select, const QString& order,
               Each each)
{
    vdb::Query q(ctx.company());
    q.add(select);
    addFilter(q, f);
    q.add(QStringLiteral("ORDER BY ") + order);
    q.open();
    for (; !q.eof(); q.next())
        each(q);
}

// What a service shows beside its own rows: the names of its parties, kind
// and payment type, and the settlement of its ledger rows.
struct Beside {
    QString vendorCode, vendorName, customerNo, customerName, serviceName, payName;
    LedgerRow vendor, customer;
};

// The service `sn` from its image (its register, tax and route rows) and
// what is beside it: the one mapping of the single and the batch load.
LoadedService loadedOf(const core::Context& ctx, qint64 sn, QMap<QString, QString> image, const Beside& beside)
{
    LoadedService l;
    l.row = std::move(image);
    const auto& row = l.row;
    auto txt = [&](const char* key) { return text(row, QLatin1String(key)); };
    auto amount = [&](const char* key) { return Amount::fromDecimalText(txt(key)).abs(); };
    auto rate = [&](const char* key) { return Rate::fromDecimalText(txt(key)); };
    auto date = [&](const char* key) { return QDate::fromString(txt(key), Qt::ISODate); };
    auto mode = [&](const char* key) { return txt(key).trimmed().toInt() == 1 ? Mode::Percent : Mode::Fixed; };
    l.sn = sn;
    l.seqsn = txt("foreigntrans.seqsn").toLongLong();
    l.invno = txt("foreigntrans.invno").toLongLong();
    l.opid = txt("foreigntrans.opid");

    ServiceFields& f = l.fields;
    f.vendorAccount = txt("foreigntrans.vendglaccno").trimmed();
    f.customerAccount = txt("foreigntrans.clientglaccno").trimmed();
    f.tr = txt("foreigntrans.tr").toLongLong();
    f.date = date("foreigntrans.xdate");
    f.serviceCode = txt("foreigntrans.srvscode").trimmed().toInt();
    f.carrier = txt("foreigntrans.carrier").trimmed();
    f.docno = txt("foreigntrans.docno");
    f.paxAge = txt("foreigntrans.paxage");
    f.paxName = txt("foreigntrans.paxname");
    f.from = date("foreigntrans.xfrom");
    f.to = date("foreigntrans.xto");
    f.description = txt("foreigntrans.description");
    f.refno = txt("foreigntrans.refno");
    f.exchangedTicket = txt("foreigntrans.exchangetkt");
    f.remarks = txt("foreigntrans.remarks");
    f.staffSign = txt("foreigntrans.usersign");
    f.payType = txt("foreigntrans.paytype").toInt();
    if (row.value(QStringLiteral("foreigntrans.officeid")) != kNull)
        f.officeId = txt("foreigntrans.officeid").toInt();

    PricingInput& in = f.pricing;
    in.places = ctx.places;
    in.modifyForm = true;
    in.status = txt("foreigntrans.status").trimmed();
    in.baseFare = amount("foreigntrans.fcrvendprice");
    in.taxes = amount("foreigntrans.vendtax");
    in.vendorCommission = {amount("foreigntrans.fcvendcvalue"), mode("foreigntrans.fcvendctype")};
    in.vendorDiscount = {amount("foreigntrans.vdiscount"), mode("foreigntrans.vdiscountype")};
    in.vendorFixed = amount("foreigntrans.fcvndfix");
    in.customerExtra = {amount("foreigntrans.fccompcvalue"), mode("foreigntrans.fccompctype")};
    in.customerDiscount = {amount("foreigntrans.fcagentdvalue"), mode("foreigntrans.fcagentdtype")};
    in.purchaseCurrency = txt("foreigntrans.xcurr").trimmed();
    in.saleCurrency = txt("foreigntrans.salecurr").trimmed();
    in.saleExtra = amount("foreigntrans.saleaddamount");
    in.saleDiscount = amount("foreigntrans.saledisamount");
    in.saleRate = rate("foreigntrans.evrate");
    in.purchaseRate = rate("foreigntrans.xrate");
    in.saleLocalRate = rate("foreigntrans.salexrate");

    // Taxes are stored as entered; only the register's columns are shown absolute.
    auto signedAmount = [&](const char* key) { return Amount::fromDecimalText(txt(key)); };
    f.taxes = {signedAmount("foretax.wv"), signedAmount("foretax.yr"),   signedAmount("foretax.yq"),
               signedAmount("foretax.xt"), signedAmount("foretax.libya"), signedAmount("foretax.cp"),
               signedAmount("foretax.penalty")};
    for (int k = 1; k <= 12; ++k)
        f.route << text(row, QStringLiteral("foredetails.r%1").arg(k)).trimmed();
    while (!f.route.isEmpty() && f.route.last().isEmpty())
        f.route.removeLast();
    f.issueType = txt("foredetails.tktype").toInt();
    f.bookingClass = txt("foredetails.tktclass");
    f.flight = txt("foredetails.flightno");
    f.medium = txt("foredetails.papertkt").toInt();

    l.vendorCommissionAmount = amount("foreigntrans.fcvendcamount");
    l.vendorDiscountAmount = amount("foreigntrans.vdisvalue");
    l.customerExtraAmount = amount("foreigntrans.fccompcamount");
    l.customerDiscountAmount = amount("foreigntrans.fcagentdamount");
    l.saleExtraLocal = amount("foreigntrans.lccompcamount");
    l.saleDiscountLocal = amount("foreigntrans.lcagentdamount");
    l.clientDue = amount("foreigntrans.clientdue");
    l.vendorTaxes = amount("foreigntrans.vendtax");

    f.vendorCode = beside.vendorCode;
    f.vendorName = beside.vendorName;
    f.customerNo = beside.customerNo;
    f.customerName = beside.customerName;
    f.serviceName = beside.serviceName;
    l.payName = beside.payName;
    l.vendorSettlement = beside.vendor.compromise;
    l.customerSettlement = beside.customer.compromise;
    // A refund's register keeps the sale rate in `xrate`; its purchase rate
    // is the one its vendor-ledger row was written with.
    if (in.isRefund() && beside.vendor.found)
        in.purchaseRate = beside.vendor.xrate;
    return l;
}

} // namespace

// ---------------------------------------------------------------- public

bool isSettled(const QString& settlement)
{
    const QString s = settlement.trimmed();
    return !s.isEmpty() && s != QLatin1String("0");
}

CashierItems lockCashierItems(const core::Context& ctx, qint64 sn) { return lockCashierItems(ctx, QList<qint64>{sn}); }

CashierItems lockCashierItems(const core::Context& ctx, const QList<qint64>& sns)
{
    CashierItems items;
    if (sns.isEmpty())
        return items;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM cashier WHERE usn IN (%1) ORDER BY sn").arg(ledger::keyList(sns)));
    q.open();
    for (; !q.eof(); q.next())
        items.keys << q.field(0).asInt64();
    q.close();
    if (items.keys.isEmpty())
        return items;
    // An item an invoice still marks is invoiced, whatever its invoiced
    // colour shows: a cash sale's receipt voided before its invoice clears
    // the colour and leaves the invoice billing it.
    q.setSql(QStringLiteral("SELECT COALESCE(MAX(invstatus = 1 OR invno <> 0), 0) FROM cashier WHERE sn IN (%1) FOR "
                            "UPDATE")
                 .arg(ledger::keyList(items.keys)));
    q.clearParams();
    q.open();
    items.invoiced = q.field(0).asInteger() == 1;
    return items;
}

bool LoadedService::vendorSettled() const { return isSettled(vendorSettlement); }
bool LoadedService::customerSettled() const { return isSettled(customerSettlement); }

int LoadedService::signOf(const QString& column) const
{
    const QString v = text(row, QStringLiteral("foreigntrans.") + column.toLower()).trimmed();
    return v.startsWith(QLatin1Char('-')) ? -1 : 1;
}

QList<qint64> findServices(const core::Context& ctx, const ServiceFilter& f)
{
    QList<qint64> found;
    eachFound(ctx, f, QStringLiteral("SELECT a.sn FROM foreigntrans a"), QStringLiteral("a.sn"),
              [&](const vdb::Query& q) { found << q.field(0).asInt64(); });
    return found;
}

std::optional<LoadedService> loadService(const core::Context& ctx, qint64 sn)
{
    QMap<QString, QString> image = readImage(ctx, sn, false);
    if (image.isEmpty())
        return std::nullopt;
    auto txt = [&](const char* key) { return text(image, QLatin1String(key)).trimmed(); };
    const QString vendorAccount = txt("foreigntrans.vendglaccno");
    const QString customerAccount = txt("foreigntrans.clientglaccno");
    // The names beside the accounts and codes, each found on its own: a
    // service whose vendor, customer, kind or payment type has left its
    // list still loads.
    Beside b;
    if (const auto vendor = lookups::vendorOfAccount(ctx.company(), vendorAccount)) {
        b.vendorCode = vendor->number;
        b.vendorName = vendor->name;
    }
    if (const auto customer = lookups::customerOfAccount(ctx.company(), customerAccount)) {
        b.customerNo = customer->number;
        b.customerName = customer->name;
    }
    b.serviceName = lookUp(ctx, QStringLiteral("SELECT servname FROM services WHERE servcode = :k"),
                           txt("foreigntrans.srvscode").toInt());
    b.payName = lookUp(ctx, QStringLiteral("SELECT payname FROM paytypes WHERE payid = :k"),
                       text(image, QStringLiteral("foreigntrans.paytype")).toInt());
    b.vendor = readLedgerRow(ctx, "vendorstatment", sn, false);
    b.customer = readLedgerRow(ctx, "agentmove", sn, false);
    return loadedOf(ctx, sn, std::move(image), b);
}

QList<LoadedService> loadServices(const core::Context& ctx, const ServiceFilter& filter)
{
    // A fixed number of statements however many services are found: each
    // table is read once for all of them, joined on the same filter, and
    // each row is handed to the service whose key it carries.
    QList<qint64> keys;
    QHash<qint64, QMap<QString, QString>> images;
    QHash<qint64, Beside> beside;
    eachFound(ctx, filter, QStringLiteral("SELECT a.* FROM foreigntrans a"), QStringLiteral("a.sn"),
              [&](const vdb::Query& q) {
                  const qint64 sn = q.field(QStringLiteral("sn")).asInt64();
                  keys << sn;
                  putRow(q, QStringLiteral("foreigntrans"), images[sn]);
              });
    if (keys.isEmpty())
        return {};

    // The first tax and route row of each service, as the single load reads them.
    for (const char* table : {"foretax", "foredetails"}) {
        const QString name = QLatin1String(table);
        QSet<qint64> seen;
        eachFound(ctx, filter, QStringLiteral("SELECT t.* FROM %1 t JOIN foreigntrans a ON a.sn = t.usn").arg(name),
                  QStringLiteral("t.usn, t.sn"), [&](const vdb::Query& q) {
                      const qint64 usn = q.field(QStringLiteral("usn")).asInt64();
                      if (images.contains(usn) && !seen.contains(usn)) {
                          seen.insert(usn);
                          putRow(q, name, images[usn]);
                      }
                  });
    }
    for (const auto& [table, member] : {std::pair{"vendorstatment", &Beside::vendor},
                                        std::pair{"agentmove", &Beside::customer}}) {
        QSet<qint64> seen;
        eachFound(ctx, filter,
                  QStringLiteral("SELECT t.usn, %2 FROM %1 t JOIN foreigntrans a ON a.sn = t.usn")
                      .arg(QLatin1String(table), QLatin1String(kLedgerColumns)),
                  QStringLiteral("t.usn, t.sn"), [&](const vdb::Query& q) {
                      const qint64 usn = q.field(0).asInt64();
                      if (usn > 0 && images.contains(usn) && !seen.contains(usn)) {
                          seen.insert(usn);
                          beside[usn].*member = ledgerRowOf(q, 1);
                      }
                  });
    }
    // The parties by the register's account, compared by the database as
    // the single load's look-up compares them (the accounts are unique).
    eachFound(ctx, filter,
              QStringLiteral("SELECT a.sn, v.code, v.vendorName FROM foreigntrans a "
                             "JOIN vendors v ON v.GLaccno = TRIM(a.vendglaccno)"),
              QStringLiteral("a.sn"), [&](const vdb::Query& q) {
                  Beside& b = beside[q.field(0).asInt64()];
                  b.vendorCode = q.field(1).asString().trimmed();
                  b.vendorName = q.field(2).asString().trimmed();
              });
    eachFound(ctx, filter,
              QStringLiteral("SELECT a.sn, c.agencyid, c.agency FROM foreigntrans a "
                             "JOIN agencies c ON c.GenAccNo = TRIM(a.clientglaccno)"),
              QStringLiteral("a.sn"), [&](const vdb::Query& q) {
                  Beside& b = beside[q.field(0).asInt64()];
                  b.customerNo = q.field(1).asString().trimmed();
                  b.customerName = q.field(2).asString().trimmed();
              });
    // Kinds and payment types by their number, as the register's text reads
    // as a number; the few distinct ones, each a parameter.
    auto names = [&](const QString& sql, const char* column, auto toKey) {
        QHash<int, QString> found;
        QSet<int> wanted;
        for (const qint64 sn : keys)
            wanted.insert(toKey(text(images[sn], QLatin1String(column))));
        vdb::Query q(ctx.company());
        QStringList params;
        for (const int k : wanted) {
            const QString name = QStringLiteral("k%1").arg(params.size());
            params << QLatin1Char(':') + name;
            q.bind(name, k);
        }
        q.setSql(sql.arg(params.join(QStringLiteral(", "))));
        for (q.open(); !q.eof(); q.next())
            if (!found.contains(q.field(0).asInteger()))
                found.insert(q.field(0).asInteger(), q.field(1).asString().trimmed());
        return found;
    };
    const QHash<int, QString> serviceNames =
        names(QStringLiteral("SELECT servcode, servname FROM services WHERE servcode IN (%1)"),
              "foreigntrans.srvscode", [](const QString& t) { return t.trimmed().toInt(); });
    const QHash<int, QString> payNames =
        names(QStringLiteral("SELECT payid, payname FROM paytypes WHERE payid IN (%1)"), "foreigntrans.paytype",
              [](const QString& t) { return t.toInt(); });

    QList<LoadedService> found;
    found.reserve(keys.size());
    for (const qint64 sn : keys) {
        QMap<QString, QString>& image = images[sn];
        Beside& b = beside[sn];
        b.serviceName = serviceNames.value(text(image, QStringLiteral("foreigntrans.srvscode")).trimmed().toInt());
        b.payName = payNames.value(text(image, QStringLiteral("foreigntrans.paytype")).toInt());
        found << loadedOf(ctx, sn, std::move(image), b);
    }
    return found;
}

QString notFoundMessage() { return QStringLiteral("لم يتم العثور على اي معاملة وفق شروط البحث المحددة"); }

QString foundMessage(int count)
{
    return QStringLiteral("تم العثور على عدد ") + QString::number(count) + QStringLiteral(" معاملة");
}

Pricing priceModified(const core::Context& ctx, const ServiceFields& fields)
{
    return price(effective(ctx, fields).pricing);
}

Amount modifiedTaxTotal(const core::Context& ctx, const ServiceFields& fields)
{
    return taxTotal(fields.taxes, fields.pricing.status, ctx.places, true);
}

ModifyOutcome checkModification(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& changed)
{
    const LedgerRow customer = readLedgerRow(ctx, "agentmove", loaded.sn, false);
    const LedgerRow vendor = readLedgerRow(ctx, "vendorstatment", loaded.sn, false);
    const Pricing p = priceModified(ctx, changed);
    if (std::optional<ModifyOutcome> refused = check(ctx, loaded, changed, p, customer, vendor))
        return *refused;
    Modified ok;
    ok.pricing = p;
    return ModifyOutcome::done(ok);
}

ModifyOutcome saveModification(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& changed)
{
    if (loaded.sn <= 0)
        return error("لا يمكن تعديل معاملة برقم مرجعي يساوي صفر");
    if (!changed.date.isValid())
        throw std::invalid_argument("a service needs its date");
    return core::saveInTransaction<ModifyOutcome>(ctx.company(), [&] { return repost(ctx, loaded, changed); });
}

ModifyOutcome changedElsewhere(bool gone)
{
    return ModifyOutcome::refuse(ModifyRefusal::Changed,
                                 gone ? QStringLiteral("لم تعد هذه الخدمة موجودة، ربما حذفها مستخدم آخر. لم يتم حفظ التعديل")
                                      : QStringLiteral("تم تعديل هذه الخدمة من مستخدم آخر بعد عرضها، لم يتم حفظ التعديل. "
                                                       "اعرض الخدمة من جديد ثم أعد التعديل"),
                                 QString(), core::Severity::Error);
}

bool reloads(const ModifyOutcome& r)
{
    return r.saved() || (r.refused() && r.reasonAs<ModifyRefusal>() == ModifyRefusal::Changed);
}

bool isQuiet(const ModifyOutcome& r)
{
    return r.refused() && r.reasonAs<ModifyRefusal>() == ModifyRefusal::SettledParty;
}

QString boxName(ModifyBox box)
{
    switch (box) {
    case ModifyBox::None: return {};
    case ModifyBox::Customer: return QStringLiteral("EE1");
    case ModifyBox::Vendor: return QStringLiteral("CB3");
    case ModifyBox::Service: return QStringLiteral("E2");
    case ModifyBox::Carrier: return QStringLiteral("Edit3");
    case ModifyBox::DocNo: return QStringLiteral("E3");
    case ModifyBox::Status: return QStringLiteral("E4");
    case ModifyBox::PaxAge: return QStringLiteral("E5");
    case ModifyBox::PaxName: return QStringLiteral("E6");
    case ModifyBox::Currency: return QStringLiteral("E8");
    case ModifyBox::SaleCurrency: return QStringLiteral("XE8");
    case ModifyBox::BaseFare: return QStringLiteral("CE1");
    case ModifyBox::NetDue: return QStringLiteral("CE17");
    case ModifyBox::PurchaseRate: return QStringLiteral("Prate");
    case ModifyBox::SaleLocalRate: return QStringLiteral("Srate");
    case ModifyBox::Date: return QStringLiteral("DTP1");
    }
    return {};
}

QStringList fieldAuditLabels()
{
    QStringList labels;
    for (const AuditedField& f : auditedFields())
        labels << QString::fromUtf8(f.label);
    return labels;
}

} // namespace services
