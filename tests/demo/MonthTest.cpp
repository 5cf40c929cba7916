// The books hold together across documents: on the demo company, its weeks
// of documents and then a short month of four workstations doing documents
// of every kind at random (demo/core/Month.h) leave every rule of
// support/BookInvariants.h holding. A refusal is one of the month's normal
// outcomes; a save that throws is a fault.
//
// VANTORO_MONTH_SEED runs another seed (to look again at one that broke).
#include "demo/core/DemoCompany.h"
#include "demo/core/Month.h"
#include "platform/clock/Clock.h"
#include "shell/core/CompanySettings.h"
#include "support/BookInvariants.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdio>
#include <memory>

namespace {

const QDate madeOn(2026, 6, 1);

quint32 monthSeed()
{
    bool ok = false;
    const uint seed = qEnvironmentVariable("VANTORO_MONTH_SEED").toUInt(&ok);
    return ok ? seed : 11u;
}

class MonthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("month"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        const QString name = db->name();
        stations = new std::vector<demo::Station>(
            demo::stations(4, [name](vdb::Connection& c) { vtest::configure(c, name); }));
        seeded = new demo::SeedReport(demo::seedCompany(stations->front().ctx, madeOn));
    }
    static void TearDownTestSuite()
    {
        delete seeded;
        delete stations;
        delete db;
        vclock::clearOverride();
    }

    static vtest::TempDatabase* db;
    static std::vector<demo::Station>* stations;
    static demo::SeedReport* seeded;
};

vtest::TempDatabase* MonthTest::db = nullptr;
std::vector<demo::Station>* MonthTest::stations = nullptr;
demo::SeedReport* MonthTest::seeded = nullptr;

TEST_F(MonthTest, TheDemoWeeksKeepTheRules)
{
    ASSERT_EQ(seeded->refused, QStringList{});
    const QString broken = vtest::brokenReport(vtest::checkBooks(stations->front().ctx));
    EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
}

TEST_F(MonthTest, AMonthOfFourWorkstationsKeepsTheRules)
{
    demo::MonthPlan plan;
    plan.seed = monthSeed();
    plan.stations = 4;
    plan.first = madeOn.addDays(1);
    plan.days = 10;
    plan.documentsPerDay = 6;
    const demo::MonthTally t = demo::runMonth(*stations, plan);
    std::printf("seed %u: %d documents\n", plan.seed, t.documents());
    for (int a = 0; a < demo::kActs; ++a)
        std::printf("  %-15s %4d saved %4d refused\n", demo::actName(demo::Act(a)), t.saved[size_t(a)],
                    t.refused[size_t(a)]);
    EXPECT_EQ(t.thrown, QStringList{}) << "seed " << plan.seed;
    // The month did documents of most kinds, not only refusals.
    int kinds = 0;
    for (int a = 0; a < demo::kActs; ++a)
        kinds += t.saved[size_t(a)] > 0;
    EXPECT_GE(kinds, demo::kActs / 2) << "seed " << plan.seed;
    const QString broken = vtest::brokenReport(vtest::checkBooks(stations->front().ctx));
    EXPECT_TRUE(broken.isEmpty()) << "seed " << plan.seed << "\n" << broken.toStdString();
}

} // namespace
