// The start-up configuration readers against the golden files of
// tests/data/krm-config and tests/data/vantoro-config: each case is a file
// as an editor may have saved it, beside the settings it must give.
#include "shell/StartupConfig.h"
#include "support/Golden.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <functional>

namespace {

// The day that an empty company database line takes its year from.
const QDate kToday(2026, 3, 15);

QJsonObject toJson(const ConfigSettings& s)
{
    return QJsonObject{
        {"complete", s.complete},
        {"problem", s.problem},
        {"clientName", s.clientName},
        {"tempFileNo", s.tempFileNo},
        {"server", s.server},
        {"user", s.user},
        {"port", s.port},
        {"companyDatabase", s.companyDatabase},
        {"operatorsDatabase", s.operatorsDatabase},
        {"staffDatabase", s.staffDatabase},
        {"hostedServer", s.hostedServer},
    };
}

TEST(StartupConfig, ReadersGiveTheGoldenSettings)
{
    struct Reader {
        const char* folder;
        std::function<ConfigSettings(const QStringList&)> parse;
    };
    const Reader readers[] = {
        {"krm-config", [](const QStringList& l) { return ParseKrmConfig(l); }},
        {"vantoro-config", [](const QStringList& l) { return ParseVantoroConfig(l, kToday); }},
    };
    for (const Reader& r : readers) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(r.folder))) {
            SCOPED_TRACE(std::string(r.folder) + "/" + c.name.toStdString());
            // Both files are read as six lines, as the main window reads them.
            const QJsonObject actual = toJson(r.parse(SplitConfigLines(c.text, 6)));
            vtest::writeExpected(c, actual);
            EXPECT_EQ(vtest::jsonText(actual), vtest::jsonText(c.expected));
        }
    }
}

TEST(StartupConfig, SplitGivesExactlyTheLinesAskedFor)
{
    EXPECT_EQ(SplitConfigLines("a\r\nb\r\nc", 2), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitConfigLines("a\n", 3), (QStringList{"a", "", ""}));
    EXPECT_EQ(SplitConfigLines("a\n\n", 3), (QStringList{"a", "", ""}));
    EXPECT_EQ(SplitConfigLines("\r\n\r\nx", 3), (QStringList{"", "", "x"}));
    EXPECT_EQ(SplitConfigLines("", 0), QStringList());
    // A mark in the middle of a line is text, only the leading one is dropped.
    EXPECT_EQ(SplitConfigLines("\xEF\xBB\xBF" "a\xEF\xBB\xBF", 1), QStringList{QStringLiteral("a\uFEFF")});
}

} // namespace
