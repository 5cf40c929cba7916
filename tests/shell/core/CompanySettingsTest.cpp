// The company settings read once at login: the `geninfo` row and the chart
// defaults of the chart's depth, on the context the window-free code takes.
#include "shell/core/CompanySettings.h"
#include "shell/core/Context.h"
#include "support/Printing.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace {

// Takes one company from an empty geninfo table to a filled context. The same connection serves as
// both arguments of readCompanySettings because the temporary database is created as Both.
TEST(CompanySettings, ReadOnceFromTheRowWithTheChartDefaults)
{
    // The read comes before any insert, so a missing geninfo row must give an empty optional
    // rather than default settings.
    vtest::TempDatabase db(vtest::TempDatabase::Both, QStringLiteral("cset"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    EXPECT_FALSE(core::readCompanySettings(c, c).has_value());

    // Two columns are not passed on as stored: the underscores of C:_Air_Files come back as
    // backslashes, and currdecimal 2 becomes the format text "0.00".
    vtest::exec(db.name(), QString::fromUtf8(
        "insert into geninfo (genCompID, compname, footer, at1, et4, af1, currsymbole, CurrName, currdecimal,"
        " airfilepath, RFAccFT) values (7, 'شركة', 'تذييل', 'سطر عربي', 'English line', 'Noto Sans Arabic', 'USD',"
        " 'دولار', 2, 'C:_Air_Files', '113011099')"));
    // The deepest acclevel here, 6, becomes GenAccLevel. Neither 113 nor 211 is among these
    // accounts, so the client and vendor codes expected below come from the depth, not from a
    // lookup.
    vtest::exec(db.name(), QStringLiteral("insert into acclist (ano, aname, acclevel) values ('1', 'a', 1), ('11', 'b', 2),"
                                          " ('111', 'c', 3), ('11101', 'd', 4), ('111011', 'e', 5), ('111011001', 'f', 6)"));
    const std::optional<core::CompanySettings> s = core::readCompanySettings(c, c);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->GenCompID, 7);
    EXPECT_EQ(s->PrnOfficeName, QStringLiteral("شركة"));
    EXPECT_EQ(s->PrnOfficeFooter, QStringLiteral("تذييل"));
    EXPECT_EQ(s->GenAT1, QStringLiteral("سطر عربي"));
    EXPECT_EQ(s->GenET4, "English line");
    EXPECT_EQ(s->GenAF1, "Noto Sans Arabic");
    EXPECT_EQ(s->GenAirFilePath, "C:\\Air\\Files");
    EXPECT_EQ(s->GenRFAccNo, "113011099");
    EXPECT_EQ(s->GenxCurr, "USD");
    EXPECT_EQ(s->GenDecimalplaces, "0.00");
    EXPECT_EQ(s->GenAccLevel, 6);
    EXPECT_EQ(s->GenClientCode, "113");
    EXPECT_EQ(s->GenVendorCode, "211");

    // The context carries them, with the fields every posting reads.
    core::Context ctx;
    // setSettings also fills the context's own fields from the settings: compId 7, the currency,
    // and places 2 out of the "0.00" format.
    ctx.setSettings(*s);
    EXPECT_EQ(ctx.compId, 7);
    EXPECT_EQ(ctx.localCurrency, "USD");
    EXPECT_EQ(ctx.places, 2);
    EXPECT_EQ(ctx.settings.GenAT1, QStringLiteral("سطر عربي"));
    // Until operatorsConnection is set, operators() throws instead of handing back a null
    // connection; afterwards it returns that same object, hence the comparison of addresses.
    EXPECT_THROW(ctx.operators(), std::logic_error);
    ctx.operatorsConnection = &c;
    EXPECT_EQ(&ctx.operators(), &c);
}

// The discount account of a six-level chart is the level-4 account 51001;
// a company whose chart holds the "5101" earlier releases named, and not
// 51001, keeps posting its discounts there.
TEST(CompanySettings, ASixLevelChartKeepsTheDiscountAccountItHolds)
{
    vtest::TempDatabase db(vtest::TempDatabase::Both, QStringLiteral("cdisc"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    vtest::exec(db.name(), QStringLiteral("insert into geninfo (genCompID, compname) values (7, 'x')"));
    vtest::exec(db.name(), QStringLiteral("insert into acclist (ano, aname, acclevel) values ('1', 'a', 1), ('11', 'b', 2),"
                                          " ('111', 'c', 3), ('11101', 'd', 4), ('111011', 'e', 5), ('111011001', 'f', 6)"));
    // When both accounts exist, 51001 wins; 5101 is taken if it stands alone.
    const struct {
        QStringList held;
        const char* discount;
    } cases[] = {
        {{}, "51001"},
        {{"5101"}, "5101"},
        {{"51001"}, "51001"},
        {{"5101", "51001"}, "51001"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.held.join(',').toStdString());
        // The cases share one database, so what the previous case inserted has to go first. The
        // six base accounts stay, which keeps the depth at 6.
        vtest::exec(db.name(), QStringLiteral("delete from acclist where ano in ('5101', '51001')"));
        // The level follows the number's length: 5101 goes in at level 3, 51001 at level 4.
        for (const QString& ano : k.held)
            vtest::exec(db.name(), QStringLiteral("insert into acclist (ano, aname, acclevel) values ('%1', 'd', %2)")
                                       .arg(ano)
                                       .arg(ano.size() == 4 ? 3 : 4));
        const std::optional<core::CompanySettings> s = core::readCompanySettings(c, c);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->allowediscountAccNo, QLatin1String(k.discount));
    }
}

TEST(CompanySettings, ChartDefaultsFollowTheDepth)
{
    core::CompanySettings s;
    s.setChartDefaults(5);
    EXPECT_EQ(s.GenClientCode, "1103");
    EXPECT_EQ(s.GenCashAcc, "1101");
    EXPECT_EQ(s.MaxAccNoLength, 9);
    // The same object is reused on purpose: depth 4 must clear what depth 5 filled in, leaving an
    // empty client code and length 0.
    s.setChartDefaults(4);
    EXPECT_TRUE(s.GenClientCode.isEmpty());
    EXPECT_EQ(s.MaxAccNoLength, 0);
}

} // namespace
