/*
 * Answers the registration form's requests by running lookups on the main window's connections and
 * by calling the services core. The form speaks in texts, so values are read into typed amounts on
 * the way in and written at the company's decimals on the way out. price() and save() share
 * readPricing(), so both refuse the same boxes with the same message. A refusal travels as a Reply
 * that carries the message, its severity and the box to focus. Pasted tickets, sold tickets and
 * commission proposals are likewise turned from the core's structures into the form's own.
 */
#include "services/RegistrationFormBackend.h"

#include <QHash>

#include "platform/db/Db.h"
#include "services/core/Pricing.h"
#include "services/core/RegistrationLists.h"
#include "services/core/SaveService.h"
#include "services/core/SoldTicket.h"
#include "services/core/TicketPaste.h"
#include "services/core/TicketReaders.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Numbers.h"
#include "shell/Trace.h"
#include "refdata/core/Lookups.h"

#include <stdexcept>

namespace services {

RegistrationBackend::~RegistrationBackend() = default;

namespace {

// The number of decimals is taken from the zero text, so that rounding and formatting follow one
// setting and cannot drift apart.
int places()
{
    return money::placesOf(zeroText());
}

// Accepts ASCII digits alone: "12" passes, while an empty text, "-1", "1 2" and Arabic-Indic
// digits do not. QChar::isDigit() would let the last of these through.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// Falls back to three decimals while there is no main window or its format is empty, so callers
// get a usable format in either case.
QString zeroText()
{
    const QString format = MF ? MF->GenDecimalplaces : QString();
    return format.isEmpty() ? QStringLiteral("0.000") : format;
}

QString routeText(const std::array<QString, 12>& points)
{
    // The paste writes the same text: one routine for both.
    return tickets::routeText(QStringList(points.begin(), points.end()));
}

RegistrationLists SqlRegistrationBackend::loadLists()
{
    TMF& mf = mainWindow();
    const registration::OpeningLists opening =
        registration::openingLists(mf.context(), mf.MyConnection2, mf.GenVTXDataBase, mf.CanModifyxRate);
    RegistrationLists lists;
    // The value is kept beside the text because save() works with the payment type's id, which
    // cannot be recovered from the caption.
    for (const registration::ListItem& p : opening.paymentTypes)
        lists.payTypes.append({p.value, p.text});
    lists.currencies = opening.currencies;
    for (const registration::ListItem& s : opening.services)
        lists.services.append({s.value, s.text});
    lists.staffSigns = opening.issuingSigns;
    lists.trNo = opening.trNumber;
    lists.saleRateEditable = opening.saleRateEditable;
    return lists;
}

QString SqlRegistrationBackend::nextTrNo()
{
    return registration::proposedTrNumber(mainWindow().context());
}

// Text that is no whole number, or one beyond the int range (above 2147483647), is refused before
// a transaction is opened, so a bad entry claims nothing and leaves no trace.
Reply SqlRegistrationBackend::claimTrNo(const QString& trNo, qint64 lastSeqSn)
{
    bool isNumber = false;
    const int number = trNo.toInt(&isNumber);
    if (!isNumber)
        return {false, QStringLiteral("رقم طلب الاصدار غير صحيح"), vui::MsgType::Error, QStringLiteral("edttr")};
    // The claim and its trace entry are made between opening the transaction and its commit. Keep
    // the commit last, so that the number is not committed as claimed before its trace is written.
    vdb::Transaction t(mainWindow().MyConnection1);
    ClaimTRNo(number);
    WriteTrace(QStringLiteral("TR"), QStringLiteral("Increase TR"), trNo, QStringLiteral("0"),
               QString::number(lastSeqSn));
    t.commit();
    return {true, {}, vui::MsgType::Information, {}};
}

// Finds a customer by number and gives the name, the account and the debit limit. The two numbers
// named in the query are never found, nor are customers whose comp_Status is 1. By SQL's rules a
// null comp_Status fails the <> test as well, so such a row is not found either.
std::optional<FoundCustomer> SqlRegistrationBackend::findCustomer(const QString& number)
{
    TMF& mf = mainWindow();
    vdb::Query q(mf.MyConnection1);
    q.add(QStringLiteral("select Agency, GenAccNo, maxdebit from agencies"
                         " where AgencyID = :x1 and agencyid <> '998899' and agencyid <> '778877'"
                         " and comp_Status <> 1"));
    // Special customers are not offered to the lower operator levels.
    if (mf.OperatorLevel < 2)
        q.add(QStringLiteral(" and  isnotclient<>1 "));
    q.bind(QStringLiteral("x1"), number);
    q.open();
    if (q.eof())
        return std::nullopt;
    // The fields are read by position, so the order of the select list must stay name, account,
    // limit.
    return FoundCustomer{q.field(0).asString(), q.field(1).asString(),
                         money::Amount::of(q.field(2), places()).toString()};
}

// Looks the limit up by account, without the status and operator level conditions of
// findCustomer(). An empty text means that no such account was found, which the caller can tell
// from a limit of zero.
QString SqlRegistrationBackend::debitLimitOf(const QString& account)
{
    vdb::Query q(mainWindow().MyConnection1);
    q.add(QStringLiteral("select maxdebit from agencies where GenAccNo = :x1"));
    q.bind(QStringLiteral("x1"), account);
    q.open();
    return q.eof() ? QString() : money::Amount::of(q.field(0), places()).toString();
}

std::optional<FoundVendor> SqlRegistrationBackend::findVendor(const QString& code)
{
    // The code column is a number: any other text finds nothing (instead of
    // the server reading it as 0).
    if (!allDigits(code))
        return std::nullopt;
    vdb::Query q(mainWindow().MyConnection1);
    q.add(QStringLiteral("select vendorname, glaccno, code from vendors where code = :x1 and inactive = 0"));
    q.bind(QStringLiteral("x1"), code);
    q.open();
    if (q.eof())
        return std::nullopt;
    // The code comes from the row and not from the argument, so the form gets it as it is stored.
    // Vendors marked inactive are not found.
    return FoundVendor{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
}

// Gives the sign as stored, or an empty text when there is none. Both sides are compared in
// capitals, so "ab" finds a sign stored as "Ab" and returns "Ab".
QString SqlRegistrationBackend::findStaff(const QString& sign)
{
    TMF& mf = mainWindow();
    // A database name cannot be a bound parameter and has to be put into the query text, so it
    // must pass this check first. A name that fails it finds nobody, and no query is run.
    if (!vdb::isSafeName(mf.GenVTXDataBase))
        return {};
    vdb::Query q(mf.MyConnection2);
    q.add(QStringLiteral("select usersign from %1.alloperators where upper(usersign)= :x1").arg(mf.GenVTXDataBase));
    q.bind(QStringLiteral("x1"), sign.toUpper());
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

money::Rate SqlRegistrationBackend::rate(const QString& from, const QString& to)
{
    return GetExchangeRate(from, to);
}

// Adds up the tax entries while they are being typed or changed, so it goes on where save()
// refuses: a tax that is no number is left out here, but stops the save there.
QString SqlRegistrationBackend::taxTotal(const TaxBreakdown& taxes, const QString& status)
{
    // An entry that is no number (a lone ".") counts as nothing.
    auto read = [](const QString& text) { return readAmount(text).value_or(money::Amount()); };
    // Filled by position. The order wv, yr, yq, xt, ly, cp, pe is the same as in save(), and the
    // two must change together.
    const Taxes t{read(taxes.wv), read(taxes.yr), read(taxes.yq), read(taxes.xt),
                  read(taxes.ly), read(taxes.cp), read(taxes.pe)};
    return services::taxTotal(t, status.trimmed().toUpper(), places()).format(zeroText());
}

namespace {

// Turns the form's flag into the mode symbol that the pricing boxes carry, because readBoxes()
// takes modes as captions.
QString caption(const PercentOrFixed& entry)
{
    return entry.percent ? QStringLiteral("%") : QStringLiteral("=");
}

// Leaves ok at its default. The callers return a refusal before they reach the line that sets ok
// to true.
Reply refusal(const QString& message, vui::MsgType type, const QString& box)
{
    Reply r;
    r.message = message;
    r.type = type;
    r.focusBox = box;
    return r;
}


// The pricing input of the boxes; a box whose text is no number is named
// in the refusal and nothing is priced.
std::optional<Reply> readPricing(const RegistrationValues& v, PricingInput& in)
{
    // An empty return means that every box was read and `in` is ready. After a refusal `in` may be
    // filled in part, so callers must stop there, as price() and save() do.
    in.places = places();
    in.status = v.status.trimmed().toUpper();
    in.purchaseCurrency = v.purchaseCurrency.trimmed();
    in.saleCurrency = v.saleCurrency.trimmed();
    // The values take the same shape that the pricing panel's texts() gives, so one reading
    // routine serves typed boxes and values handed over by the form.
    BoxTexts b;
    b.baseFare = v.baseFare;
    b.taxes = v.vendorTaxes;
    b.vendorCommission = v.vendorCommission.value;
    b.vendorDiscount = v.vendorDiscount.value;
    b.vendorFixed = v.vendorFixed;
    b.customerExtra = v.companyExtra.value;
    b.customerDiscount = v.customerDiscount.value;
    b.saleExtra = v.saleExtra;
    b.saleDiscount = v.saleDiscount;
    b.saleRate = v.saleRate;
    b.purchaseRate = v.purchaseToLocal;
    b.saleLocalRate = v.saleToLocal;
    b.vendorCommissionMode = caption(v.vendorCommission);
    b.vendorDiscountMode = caption(v.vendorDiscount);
    b.customerExtraMode = caption(v.companyExtra);
    b.customerDiscountMode = caption(v.customerDiscount);
    const QString bad = readBoxes(b, in);
    if (!bad.isEmpty()) {
        // readBoxes() names the offending box only, so this table leads from the name back to its
        // text. With "12x" as the base fare, the name is CE1, the message shows "12x" and the
        // focus goes to CE1. A box added to BoxTexts needs an entry here too, or its message would
        // show an empty text.
        const QHash<QString, QString> texts = {
            {QStringLiteral("CE1"), b.baseFare},          {QStringLiteral("CE14"), b.taxes},
            {QStringLiteral("CE2"), b.vendorCommission},  {QStringLiteral("CE13"), b.vendorDiscount},
            {QStringLiteral("AMZ"), b.vendorFixed},       {QStringLiteral("CE4"), b.customerExtra},
            {QStringLiteral("CE5"), b.customerDiscount},  {QStringLiteral("CE15"), b.saleExtra},
            {QStringLiteral("CE16"), b.saleDiscount},     {QStringLiteral("Edit4"), b.saleRate},
            {QStringLiteral("Prate"), b.purchaseRate},    {QStringLiteral("Srate"), b.saleLocalRate},
        };
        return refusal(badAmountMessage(boxCaption(bad), texts.value(bad)), vui::MsgType::Error, bad);
    }
    return std::nullopt;
}

QString shown(const money::Amount& a)
{
    return a.rounded(places()).format(zeroText());
}

PriceResults resultsOf(const Pricing& p)
{
    PriceResults r;
    r.vendorCommissionAmount = shown(p.vendorCommissionBox);
    r.vendorDiscountAmount = shown(p.vendorDiscountBox);
    r.companyExtraAmount = shown(p.customerExtraBox);
    r.customerDiscountAmount = shown(p.customerDiscountBox);
    r.dueToVendor = shown(p.vendorDue);
    r.dueFromCustomer = shown(p.customerDue);
    r.netDue = shown(p.netDue);
    r.dueToVendorLocal = shown(p.vendorDueLocal);
    r.saleExtraLocal = shown(p.saleExtraLocal);
    r.saleDiscountLocal = shown(p.saleDiscountLocal);
    r.netDueLocal = shown(p.netDueLocal);
    r.companyExtraLocal = shown(p.customerExtraLocal);
    r.customerDiscountLocal = shown(p.customerDiscountLocal);
    return r;
}

// An amount box of the form that is not part of the pricing input.
std::optional<money::Amount> amountBox(const QString& text, const char* box, std::optional<Reply>& refused)
{
    // The first bad box wins: a refusal is stored only while there is none yet, so later failures
    // return empty without replacing it. If xe2 and xe4 are both unreadable, the operator is sent
    // to xe2.
    const auto a = readAmount(text);
    if (!a && !refused)
        refused = refusal(badAmountMessage(boxCaption(QString::fromLatin1(box)), text), vui::MsgType::Error,
                          QString::fromLatin1(box));
    return a;
}

// The paste fills the form through the names of its boxes; the form takes
// them as one PastedTicket.
PastedTicket ticketOf(const QList<tickets::BoxFill>& boxes)
{
    PastedTicket t;
    for (const tickets::BoxFill& b : boxes) {
        const QString& n = b.box;
        // The route boxes count from 1 and the array from 0, so "xR7" fills route[6]. A suffix
        // that is no number reads as 0 and is skipped, as are numbers above 12, which would fall
        // outside the array.
        if (n.startsWith(QLatin1String("xR"))) {
            const int k = n.mid(2).toInt();
            if (k >= 1 && k <= 12)
                t.route[k - 1] = b.text;
        } else if (n == QLatin1String("dtp1")) {
            // For the date, the fare and the total, a box that the paste filled with an empty text
            // is marked as missing. A box that the paste did not name at all leaves its flag at
            // the default.
            t.issueDate = b.text;
            t.dateMissing = b.text.isEmpty();
        } else if (n == QLatin1String("cbbstatus")) {
            t.status = b.text;
        } else if (n == QLatin1String("edtcarrier")) {
            t.carrier = b.text;
        } else if (n == QLatin1String("edtdocno")) {
            t.ticketNo = b.text;
        } else if (n == QLatin1String("edtrefno")) {
            t.bookingRef = b.text;
        } else if (n == QLatin1String("cbbpaxgae")) {
            t.paxAge = b.text;
        } else if (n == QLatin1String("edtPaxname")) {
            t.paxName = b.text;
        } else if (n == QLatin1String("cbbusersign")) {
            t.staffSign = b.text;
        } else if (n == QLatin1String("CE1")) {
            t.fare = b.text;
            t.fareMissing = b.text.isEmpty();
        } else if (n == QLatin1String("cbbxcurr")) {
            t.fareCurrency = b.text;
        } else if (n == QLatin1String("AdvEdit1")) {
            t.totalPrice = b.text;
            t.totalMissing = b.text.isEmpty();
        }
    }
    return t;
}

} // namespace

// Prices the values without storing anything. The reply's ok is set last, so each early return
// hands back a refusal with no results filled in.
PriceReply SqlRegistrationBackend::price(const RegistrationValues& values)
{
    PriceReply r;
    PricingInput in;
    if (const std::optional<Reply> refused = readPricing(values, in)) {
        // Only the Reply part is assigned; the cast picks the base, since a Reply cannot be
        // assigned to the derived type as a whole.
        static_cast<Reply&>(r) = *refused;
        return r;
    }
    try {
        // The prefix reaches the core's free function, which this method would otherwise hide. An
        // amount too large for the core arrives as an overflow_error and becomes a refusal on the
        // base fare box.
        r.results = resultsOf(services::price(in));
    } catch (const std::overflow_error&) {
        static_cast<Reply&>(r) = refusal(QStringLiteral("المبلغ اكبر من المسموح به"), vui::MsgType::Error,
                                         QStringLiteral("CE1"));
        return r;
    }
    r.ok = true;
    return r;
}

ServiceSettings serviceSettings()
{
    const core::CompanySettings& company = mainContext().settings;
    ServiceSettings settings;
    settings.discountAccount = company.allowediscountAccNo;
    settings.refundsCustomer = company.GenRFAccNo;
    settings.refundsAccount = company.GenRFAccNoGL;
    // The connection is tested only when IsVudServer is set: && stops at the first false, so other
    // installations do not wait for the test.
    settings.noConnection = mainWindow().IsVudServer && !IsInternetConnected();
    return settings;
}

// Works in three steps: it reads every amount, copies the texts into a NewService, and hands that
// to saveNewService(). Nothing is stored before all the amounts have been read.
SaveReply SqlRegistrationBackend::save(const RegistrationValues& v)
{
    TMF& mf = mainWindow();
    SaveReply reply;
    NewService s;
    if (std::optional<Reply> refused = readPricing(v, s.pricing)) {
        static_cast<Reply&>(reply) = *refused;
        return reply;
    }
    std::optional<Reply> refused;
    // The boxes are read in the order they are declared, and that order decides which one is
    // reported when several are bad: the debit limit comes first, then the taxes from xe1 on.
    const auto limit = amountBox(v.debitLimit, "EE4", refused);
    const auto wv = amountBox(v.taxes.wv, "xe1", refused), yr = amountBox(v.taxes.yr, "xe2", refused),
               yq = amountBox(v.taxes.yq, "xe3", refused), xt = amountBox(v.taxes.xt, "xe4", refused),
               ly = amountBox(v.taxes.ly, "xe5", refused), cp = amountBox(v.taxes.cp, "xe7", refused),
               pe = amountBox(v.taxes.pe, "xe77", refused);
    // Past this check all eight amounts hold a value, which the dereferences below depend on. A
    // box added above is covered as long as it is given the same `refused`.
    if (refused) {
        static_cast<Reply&>(reply) = *refused;
        return reply;
    }

    s.settings = serviceSettings();
    s.vendorCode = v.vendorNo;
    s.vendorAccount = v.vendorAccount;
    s.customerNo = v.customerNo;
    s.customerName = v.customerName;
    s.customerAccount = v.customerAccount;
    s.debitLimit = *limit;
    s.serviceName = v.serviceName;
    // A code that is empty or no number becomes 0, without a refusal here.
    s.serviceCode = v.serviceCode.trimmed().toInt();
    // An air ticket is recognised by its place, the first entry of the services list, so the order
    // of that list matters to the save.
    s.airTicket = v.serviceIndex == 0;
    s.carrier = v.carrier;
    s.docno = v.docNo;
    s.paxAge = v.paxAge;
    s.paxName = v.paxName;
    s.date = v.date;
    s.from = v.from;
    s.to = v.to;
    s.description = v.description;
    s.refno = v.refNo;
    s.remarks = v.remarks;
    s.staffSign = v.staffSign;
    s.exchangedTicket = v.exchangedTicket;
    // The register keeps the payment type's payid (the hidden twin list),
    // never its position in the list.
    s.payType = v.payTypeId.trimmed().toInt();
    s.taxes = {*wv, *yr, *yq, *xt, *ly, *cp, *pe};
    s.route = QStringList(v.route.begin(), v.route.end());
    s.issueType = v.issueType;
    s.bookingClass = v.bookingClass;
    s.flight = v.flight;
    // indexOf() gives -1 for a medium that is not in the list, and qMax turns this into 0, the
    // first medium.
    s.medium = qMax(0, registration::ticketMedia().indexOf(v.ticketMedium));
    s.debtConfirmed = v.debtConfirmed;

    // Three answers are possible: saved, a question, or a refusal. No question is shown from here,
    // because the form owns the boxes on the screen.
    const SaveOutcome r = saveNewService(mf.context(), s);
    reply.message = r.message;
    reply.focusBox = r.focus;
    if (r.saved()) {
        reply.ok = true;
        reply.type = vui::MsgType::Information;
        reply.seqSn = r.numbers.seqsn;
    } else if (r.asking()) {
        // The question goes back as a warning with askDebt set and ok not set, so the service does
        // not count as saved. The operator's yes comes in through debtConfirmed on another call.
        reply.type = vui::MsgType::Warning;
        reply.askDebt = true;
    } else {
        reply.type = r.severity == core::Severity::Error ? vui::MsgType::Error : vui::MsgType::Warning;
    }
    return reply;
}

// Reads the pasted text into fields, turns these into box fills and gathers the fills into one
// ticket. A text that cannot be read gives a warning that ends with the reader's own problem text.
PasteReply SqlRegistrationBackend::readPaste(const QString& text)
{
    TMF& mf = mainWindow();
    PasteReply r;
    const tickets::TicketReading reading = tickets::readTicketText(text);
    if (!reading) {
        r.message = tickets::kUnreadableMessage + reading.problem;
        r.type = vui::MsgType::Warning;
        return r;
    }
    const tickets::TicketFields& f = *reading.fields;
    const QString sign = tickets::staffSignForAgent(mf.MyConnection2, f.xagentname);
    r.ticket = ticketOf(tickets::pasteBoxes(f, places(), sign));
    // The IATA number has no branch in ticketOf(), so it is added by hand. It must follow the
    // assignment above, which replaces the whole ticket. vendorByIata() is the lookup that takes
    // such a number.
    r.ticket.iataNo = f.xIATANo;
    r.ok = true;
    return r;
}

// Rebuilds form values from a ticket that was sold before, or returns empty when none is found.
// The part above the branch is common to both sources; the branch then fills in what each source
// has to offer.
std::optional<SoldService> SqlRegistrationBackend::findSold(const RegistrationValues& values)
{
    TMF& mf = mainWindow();
    const std::optional<SoldTicket> found = findSoldTicket(mf.context(), values.docNo, values.carrier, true, places());
    if (!found)
        return std::nullopt;
    const SoldTicket& s = *found;
    const QString zero = zeroText();
    auto amount = [&](const money::Amount& a) { return a.format(zero); };
    SoldService sold;
    RegistrationValues& v = sold.values;
    v.customerAccount = s.customerAccount;
    v.paxAge = s.paxAge;
    v.paxName = s.paxName;
    v.refNo = s.refNo;
    v.remarks = s.remarks;
    v.staffSign = s.staffSign;
    v.route = s.route;
    v.baseFare = amount(s.baseFare);
    v.vendorTaxes = amount(s.vendorTaxes);
    if (s.from == SoldTicket::From::History) {
        sold.from = SoldService::From::History;
        // A ticket from the history brings its taxes as one sum, so the whole sum goes into xt and
        // the total: taxes of 35 show as xt 35 and total 35. Its description is made from the
        // route.
        v.taxes.xt = v.vendorTaxes;
        v.taxes.total = v.vendorTaxes;
        v.description = routeText(v.route);
    } else {
        sold.from = SoldService::From::Register;
        v.vendorAccount = s.vendorAccount;
        v.serviceCode = s.serviceCode;
        v.from = s.from_;
        v.to = s.to;
        v.description = s.description;
        v.purchaseCurrency = s.purchaseCurrency;
        v.vendorDiscount = {amount(s.vendorDiscount), s.vendorDiscountPercent};
        v.results.vendorDiscountAmount = amount(s.vendorDiscountAmount);
        v.companyExtra = {amount(s.companyExtra), s.companyExtraPercent};
        v.results.companyExtraAmount = amount(s.companyExtraAmount);
        v.saleCurrency = s.saleCurrency;
        // The sale rate is written by its own toString() and not in the amount format, which would
        // tie it to the company's decimals for money.
        v.saleRate = s.saleRate.toString();
        v.results.netDue = amount(s.netDue);
        v.taxes.wv = amount(s.wv);
        v.taxes.yr = amount(s.yr);
        v.taxes.yq = amount(s.yq);
        v.taxes.xt = amount(s.xt);
        v.taxes.ly = amount(s.ly);
    }
    // Only the register branch sets a vendor account, so a ticket from the history skips this
    // lookup. When an account is not known, the number and the name stay empty while the account
    // itself is kept.
    if (!v.vendorAccount.isEmpty())
        if (const auto vendor = lookups::vendorOfAccount(mf.MyConnection1, v.vendorAccount)) {
            v.vendorNo = vendor->number;
            v.vendorName = vendor->name;
        }
    if (!v.customerAccount.isEmpty())
        if (const auto customer = lookups::customerOfAccount(mf.MyConnection1, v.customerAccount)) {
            v.customerNo = customer->number;
            v.customerName = customer->name;
        }
    return sold;
}

std::optional<FoundVendor> SqlRegistrationBackend::vendorByIata(const QString& iataNo)
{
    const std::optional<tickets::PasteVendor> v = tickets::vendorByIata(mainWindow().context(), iataNo);
    if (!v)
        return std::nullopt;
    // The order is name, account, code, as in findVendor(), so the form can treat a vendor found
    // either way alike.
    return FoundVendor{v->name, v->glAccount, v->code};
}

// Turns the core's proposal into what the form should show at the given moment. The cases are
// tested in order: a pasted ticket first, then a carrier's special commission, then the proposed
// rates of vendor and customer.
std::optional<ProposedCommissions> SqlRegistrationBackend::proposeCommissions(const RegistrationValues& values,
                                                                              ProposedCommissions::Moment moment)
{
    const CommissionProposal p = services::proposeCommissions(mainWindow().context(), values.vendorAccount,
                                                              values.carrier, values.customerAccount,
                                                              values.issueType == 1);
    ProposedCommissions out;
    if (moment == ProposedCommissions::Moment::Pasted) {
        // A pasted ticket has no customer yet: the customer's discount is a
        // fixed amount, and the vendor's discount is the carrier's special
        // commission or nothing (the vendor's own rates wait for the
        // operator to enter the vendor).
        out.customerDiscount = PercentOrFixed{values.customerDiscount.value, false};
        // customerProposed tells the two kinds of proposal apart: when it is false, vendorDiscount
        // is the carrier's special commission. When it is true, the vendor's rate is passed over
        // here and a fixed zero is shown in its place.
        if (p.customerProposed)
            out.vendorDiscount = PercentOrFixed{zeroText(), false};
        else
            out.vendorDiscount = PercentOrFixed{p.vendorDiscount.rounded(places()).format(zeroText()), true};
        return out;
    }
    // A mode the proposal leaves open keeps the button as it stands.
    const bool vendorPercent =
        p.vendorDiscountMode ? *p.vendorDiscountMode == Mode::Percent : values.vendorDiscount.percent;
    // Only the vendor's discount is proposed on this path; the customer's is not touched.
    if (!p.customerProposed) {
        // The carrier's special commission, in the company format.
        out.vendorDiscount = PercentOrFixed{p.vendorDiscount.rounded(places()).format(zeroText()), vendorPercent};
        // Found on leaving the carrier it stands alone: the amounts follow
        // at the next pricing.
        out.reprice = moment != ProposedCommissions::Moment::CarrierLeft;
        return out;
    }
    // These rates are written as plain numbers, without rounding them to the company's decimals as
    // is done for the special commission, so a rate with more decimals than the currency is not
    // cut short.
    out.vendorDiscount = PercentOrFixed{plainNumber(p.vendorDiscount), vendorPercent};
    out.customerDiscount =
        PercentOrFixed{plainNumber(p.customerDiscount.value), p.customerDiscount.mode == Mode::Percent};
    return out;
}

} // namespace services
