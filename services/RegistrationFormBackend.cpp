#include "services/RegistrationFormBackend.h"

#include "platform/db/Db.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Numbers.h"
#include "shell/Trace.h"

#include <stdexcept>

namespace services {

RegistrationBackend::~RegistrationBackend() = default;

namespace {

TMF& mainWindow()
{
    if (!MF)
        throw std::logic_error("the registration form needs the main window");
    return *MF;
}

int places()
{
    return money::placesOf(zeroText());
}

// Lists whose table a database does not have yet stay empty instead of
// failing the whole opening of the form.
bool hasTable(vdb::Connection& connection, const QString& table)
{
    vdb::Query q(connection);
    q.add(QStringLiteral("select count(*) from information_schema.tables"
                         " where table_schema = database() and table_name = :x1"));
    q.bind(QStringLiteral("x1"), table);
    q.open();
    return q.field(0).asInteger() > 0;
}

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

QString zeroText()
{
    const QString format = MF ? MF->GenDecimalplaces : QString();
    return format.isEmpty() ? QStringLiteral("0.000") : format;
}

QString routeText(const std::array<QString, 12>& points)
{
    QString joined = QStringList(points.begin(), points.end()).join(QLatin1Char('-'));
    joined.replace(QStringLiteral("--"), QString());
    if (joined.size() % 2 == 0 && !joined.isEmpty())
        joined.chop(1);
    if (joined == QStringLiteral("-"))
        joined.clear();
    return joined;
}

QString SqlRegistrationBackend::notAvailable()
{
    return QStringLiteral("هذه العملية غير متاحة بعد");
}

RegistrationLists SqlRegistrationBackend::loadLists()
{
    TMF& mf = mainWindow();
    RegistrationLists lists;
    vdb::Connection& company = mf.MyConnection1;

    if (hasTable(company, QStringLiteral("paytypes"))) {
        vdb::Query q(company);
        q.add(QStringLiteral("select payid, payname from paytypes where status <> 0 order by payid"));
        q.open();
        for (; !q.eof(); q.next())
            lists.payTypes.append({q.field(0).asString(), q.field(1).asString()});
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
        q.add(QStringLiteral("select servcode, servName from services where catag = :x1 order by sn"));
        q.bind(QStringLiteral("x1"), 1);
        q.open();
        for (; !q.eof(); q.next())
            lists.services.append({q.field(0).asString(), q.field(1).asString()});
    }
    // The issuing staff live in the shared operators database, whose name is
    // part of the statement: it must be a plain name.
    if (vdb::isSafeName(mf.GenVTXDataBase)) {
        vdb::Query q(mf.MyConnection2);
        q.add(QStringLiteral("select usersign from %1.alloperators").arg(mf.GenVTXDataBase));
        q.open();
        for (; !q.eof(); q.next())
            lists.staffSigns.append(q.field(0).asString());
    }
    lists.trNo = nextTrNo();
    return lists;
}

QString SqlRegistrationBackend::nextTrNo()
{
    return NextTRNo();
}

Reply SqlRegistrationBackend::claimTrNo(const QString& trNo, qint64 lastSeqSn)
{
    bool isNumber = false;
    const int number = trNo.toInt(&isNumber);
    if (!isNumber)
        return {false, QStringLiteral("رقم طلب الاصدار غير صحيح"), vui::MsgType::Error, QStringLiteral("edttr")};
    vdb::Transaction t(mainWindow().MyConnection1);
    ClaimTRNo(number);
    WriteTrace(QStringLiteral("TR"), QStringLiteral("Increase TR"), trNo, QStringLiteral("0"),
               QString::number(lastSeqSn));
    t.commit();
    return {true, {}, vui::MsgType::Information, {}};
}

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
    return FoundCustomer{q.field(0).asString(), q.field(1).asString(),
                         money::Amount::of(q.field(2), places()).toString()};
}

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
    return FoundVendor{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
}

QString SqlRegistrationBackend::findStaff(const QString& sign)
{
    TMF& mf = mainWindow();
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

QString SqlRegistrationBackend::taxTotal(const TaxBreakdown& taxes, const QString& status)
{
    const int p = places();
    const money::ParseOptions lenient{true, true};
    auto read = [&](const QString& text) {
        // An entry that is no number (a lone ".") counts as nothing.
        return money::Amount::parse(text, p, lenient).value_or(money::Amount::fromInt(0, p));
    };
    money::Amount total = read(taxes.wv) + read(taxes.yr) + read(taxes.yq) + read(taxes.xt) + read(taxes.ly)
                          + read(taxes.pe);
    // A refund takes the cancellation penalty off; every other status adds it.
    if (status.trimmed().toUpper() == QStringLiteral("RF"))
        total -= read(taxes.cp);
    else
        total += read(taxes.cp);
    return total.format(zeroText());
}

PriceReply SqlRegistrationBackend::price(const RegistrationValues& values)
{
    Q_UNUSED(values);
    PriceReply r;
    r.message = notAvailable();
    return r;
}

SaveReply SqlRegistrationBackend::save(const RegistrationValues& values)
{
    Q_UNUSED(values);
    SaveReply r;
    r.message = notAvailable();
    return r;
}

PasteReply SqlRegistrationBackend::readPaste(const QString& text)
{
    Q_UNUSED(text);
    PasteReply r;
    r.message = notAvailable();
    return r;
}

std::optional<SoldService> SqlRegistrationBackend::findSold(const RegistrationValues& values)
{
    // The service register comes with the saving routine.
    Q_UNUSED(values);
    return std::nullopt;
}

std::optional<FoundVendor> SqlRegistrationBackend::vendorByIata(const QString& iataNo)
{
    vdb::Query q(mainWindow().MyConnection1);
    q.add(QStringLiteral("select vendorname, glaccno, code from vendors where iatano = :x1"));
    q.bind(QStringLiteral("x1"), iataNo);
    q.open();
    if (q.eof())
        return std::nullopt;
    return FoundVendor{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
}

std::optional<CommissionProposal> SqlRegistrationBackend::proposeCommissions(const RegistrationValues& values,
                                                                             CommissionProposal::Moment moment)
{
    // The commission rules come with the pricing engine.
    Q_UNUSED(values);
    Q_UNUSED(moment);
    return std::nullopt;
}

} // namespace services
