// Golden files for the readers of texts (configuration files today, ticket
// texts next).
//
// Convention: each reader has a folder tests/data/<reader>/ holding, per
// case, the text exactly as it arrives, <case>.txt, beside what the reader
// must make of it, <case>.expected.json. The texts are kept byte for byte
// (tests/data/.gitattributes turns off line-ending conversion), so a case
// can hold CR LF breaks, a missing last line break or a byte order mark.
//
// One table-driven test per reader walks the folder:
//
//     TEST(KrmConfigReader, GoldenFiles)
//     {
//         for (const vtest::GoldenCase& c : vtest::goldenCases("krm-config")) {
//             SCOPED_TRACE(c.name.toStdString());
//             EXPECT_EQ(vtest::jsonText(toJson(read(c.text))), vtest::jsonText(c.expected));
//         }
//     }
//
// A new case is two new files, no code. A .txt without its .expected.json
// (or the reverse), an unreadable JSON or an empty folder fails the test
// rather than being skipped. With VANTORO_WRITE_GOLDEN=1 in the environment,
// writeExpected() rewrites the .expected.json from what the reader gave:
// read the diff before committing it.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace vtest {

struct GoldenCase {
    QString name;          // file name without ".txt"
    QString textPath;      // tests/data/<reader>/<name>.txt
    QString expectedPath;  // tests/data/<reader>/<name>.expected.json
    QByteArray text;       // the .txt's bytes, untouched
    QJsonValue expected;   // the parsed .expected.json
};

// The folder of a reader's cases.
QString goldenDir(const QString& reader);
// The reader's cases in name order. Fails the current test (and returns
// what it could read) on a lone file, a JSON error or no case at all.
QList<GoldenCase> goldenCases(const QString& reader);
// Indented JSON with sorted keys: equal values give equal texts, and a
// failure shows which field differs.
QString jsonText(const QJsonValue& value);
// Under VANTORO_WRITE_GOLDEN=1, writes `actual` as the case's expectation.
void writeExpected(const GoldenCase& c, const QJsonValue& actual);

} // namespace vtest
