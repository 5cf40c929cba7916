/*
 * Builds the company settings from two databases: the `geninfo` row comes from the operators
 * connection, the chart's depth and its discount account from the company's. readCompanySettings
 * runs the steps in order: the row is loaded, the depth is read, and the depth then picks the
 * default account numbers. loadCompanyRow can also refresh a struct already in use, taking only
 * part of the row.
 */
#include "shell/core/CompanySettings.h"

namespace core {

// The query must be open and standing on a row, since the fields are read from the current one by
// column name.
void CompanySettings::loadCompanyRow(const vdb::Query& q, bool onFormClose)
{
    auto text = [&](const char* column) { return q.field(QLatin1String(column)).asString(); };

    GenCompID = q.field(QStringLiteral("genCompID")).asInteger();
    PrnOfficeName = text("compname");
    GencompEName = text("compename");
    PrnOfficeFooter = text("footer");
    GenAT1 = text("at1");
    GenAT2 = text("at2");
    GenAT3 = text("at3");
    GenAT4 = text("at4");
    GenET1 = text("et1");
    GenET2 = text("et2");
    GenET3 = text("et3");
    GenET4 = text("et4");
    GenAF1 = text("af1");
    GenAF2 = text("af2");
    GenAF3 = text("af3");
    GenAF4 = text("af4");
    GenEF1 = text("ef1");
    GenEF2 = text("ef2");
    GenEF3 = text("ef3");
    GenEF4 = text("ef4");
    Geniata = text("iataid");
    Genamadeus = text("amadeusid");
    Genlogoname = text("logo");
    // Ticket-file folders are stored with '_' where the path has '\'.
    GenAirFilePath = text("airfilepath").replace(QLatin1Char('_'), QLatin1Char('\\'));
    GenAirfileFormat = text("airfileformat");
    GenAirFileSuffix = text("AirFileSuffix");
    TRPrint = q.field(QStringLiteral("trprint")).asInteger();
    GenOnHold = q.field(QStringLiteral("onhold")).asBoolean();
    // Stopping here leaves the currency, its number format, the chart accounts and the cheque
    // charge as they were loaded before.
    if (onFormClose)
        return;

    // These take effect at the next start only.
    GenURL = text("url");
    GenRFAccNo = text("RFAccFT");
    GenRFAccNoGL = text("RFAccGL");
    GenxCurr = text("currsymbole");
    if (GenxCurr.isEmpty())
        GenxCurr = QStringLiteral("LYD");
    Genxcurrname = text("CurrName");
    if (Genxcurrname.isEmpty())
        Genxcurrname = QStringLiteral("دينار");
    GenxCurrMinor = text("currMinor");
    if (GenxCurrMinor.isEmpty())
        GenxCurrMinor = QStringLiteral("درهم");
    // A stored 0 means three decimals, the same as 3, and not whole amounts; 2 gives "0.00".
    switch (q.field(QStringLiteral("currdecimal")).asInteger()) {
    case 0:
    case 3:
        GenDecimalplaces = QStringLiteral("0.000");
        break;
    case 1:
        GenDecimalplaces = QStringLiteral("0.0");
        break;
    case 2:
        GenDecimalplaces = QStringLiteral("0.00");
        break;
    case 4:
        GenDecimalplaces = QStringLiteral("0.0000");
        break;
    default:
        // Any other count, such as 5, leaves the format empty, and Context::setSettings hands that
        // on to money::placesOf.
        GenDecimalplaces.clear();
        break;
    }
    xplaces0 = QStringLiteral("0");
    xplaces1 = QStringLiteral("0.0");
    xplaces2 = QStringLiteral("0.00");
    xplaces3 = QStringLiteral("0.000");
    xplaces4 = QStringLiteral("0.0000");
    // A settings row of an older database has no such column yet.
    const int charge = q.fieldIndex(QStringLiteral("chequecharge"));
    // A missing column and a null both give 15; a charge of 0 that the company stored is kept as
    // 0.
    GenChequeCharge = charge < 0 || q.field(charge).isNull() ? money::Amount::fromInt(15)
                                                              : money::Amount::of(q.field(charge));
}

void CompanySettings::setChartDefaults(int depth)
{
    struct Defaults {
        const char *client, *vendor, *cash, *bank, *petty, *cheque, *discount;
    };
    // Each default is numbered as its chart numbers its accounts (1, 2, 3,
    // 5, 6, 9 digits on six levels; 1, 2, 4, 6, 9 on five): the discount
    // account of six levels is the level-4 account 51001, where "5101"
    // would be a number no level of the chart has, and a chart holding it
    // could neither number its sub-accounts nor be imported again.
    static const Defaults six{"113", "211", "111", "112", "115", "42002", "51001"};
    static const Defaults five{"1103", "2101", "1101", "1102", "110403", "4205", "5101"};
    // A null `d` stands for a chart of any other depth: every account below is then cleared and
    // the longest number becomes 0, so no default of an earlier chart lingers.
    const Defaults* d = depth == 6 ? &six : depth == 5 ? &five : nullptr;
    auto set = [&](QString& field, const char* value) {
        field = d ? QString::fromLatin1(value) : QString();
    };
    set(GenClientCode, d ? d->client : nullptr);
    set(GenVendorCode, d ? d->vendor : nullptr);
    set(GenCashAcc, d ? d->cash : nullptr);
    set(GenBankAcc, d ? d->bank : nullptr);
    set(GenPettyCashCode, d ? d->petty : nullptr);
    set(GenMIChequeCollect, d ? d->cheque : nullptr);
    set(allowediscountAccNo, d ? d->discount : nullptr);
    MaxAccNoLength = d ? 9 : 0;
}

void CompanySettings::setChartDefaults(vdb::Connection& company, int depth)
{
    setChartDefaults(depth);
    // On five levels "5101" is already the default, and on other depths the accounts stay cleared,
    // so only six levels need the look at the chart.
    if (depth != 6)
        return;
    vdb::Query q(company);
    q.setSql(QStringLiteral("SELECT ano FROM acclist WHERE ano IN ('5101', '51001')"));
    q.open();
    QStringList held;
    for (; !q.eof(); q.next())
        held << q.field(0).asString().trimmed();
    // The list must be exactly this one number. A chart holding both numbers, only "51001" or
    // neither keeps the "51001" set above.
    if (held == QStringList{QStringLiteral("5101")})
        allowediscountAccNo = QStringLiteral("5101");
}

std::optional<CompanySettings> readCompanySettings(vdb::Connection& operators, vdb::Connection& company)
{
    vdb::Query geninfo(operators);
    geninfo.add(QStringLiteral("Select * From geninfo"));
    geninfo.open();
    // Without a row there is nothing to load, and the chart is not read either.
    if (geninfo.isEmpty())
        return std::nullopt;
    CompanySettings s;
    s.loadCompanyRow(geninfo);
    vdb::Query depth(company);
    // An aggregate without GROUP BY returns one row even when `acclist` is empty, so the field can
    // be read without testing for the end.
    depth.add(QStringLiteral("Select max(acclevel) as maxAccLevel from acclist"));
    depth.open();
    s.GenAccLevel = depth.field(QStringLiteral("maxAccLevel")).asInteger();
    s.setChartDefaults(company, s.GenAccLevel);
    return s;
}

} // namespace core
