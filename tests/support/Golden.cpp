/*
 * Pairs each text of a reader's folder with its expected JSON and turns JSON values into a stable
 * text for comparing or storing. goldenCases walks the folder and reports problems as non-fatal
 * failures, so one bad case does not hide the others. jsonText and writeExpected share one
 * recursive writer, so a stored expectation has the same layout as the text a test compares. The
 * environment variable is read at each use, and unset or non-numeric counts as off.
 */
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

namespace vtest {

namespace {

const QString kText = QStringLiteral(".txt");
const QString kExpected = QStringLiteral(".expected.json");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The failure does not stop the caller, which gets empty bytes: an unreadable text still
        // becomes a case with empty text, while an unreadable expectation then fails to parse and
        // its case is dropped.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

// QJsonDocument has no indented text of a bare value, and QJsonObject keeps
// its keys sorted already; arrays keep their order.
void write(const QJsonValue& v, int depth, QString& out)
{
    // `pad` lines up the closing bracket with the value's own depth and `inner` indents its
    // members one level further: at depth 1 they are 2 and 4 spaces.
    const QString pad(2 * depth, QLatin1Char(' '));
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.isEmpty()) {
            out += QStringLiteral("{}");
            return;
        }
        out += QStringLiteral("{\n");
        int i = 0;
        for (auto it = o.begin(); it != o.end(); ++it, ++i) {
            // The key is escaped by writing it as a one-element array and cutting off the
            // brackets: ["name"] becomes "name", quotes kept.
            out += inner + QString::fromUtf8(QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact))
                               .mid(1).chopped(1)
                + QStringLiteral(": ");
            write(it.value(), depth + 1, out);
            // JSON allows no comma after the last member, hence the count beside the iterator.
            out += i + 1 < o.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += pad + QLatin1Char('}');
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        if (a.isEmpty()) {
            out += QStringLiteral("[]");
            return;
        }
        out += QStringLiteral("[\n");
        for (int i = 0; i < a.size(); ++i) {
            out += inner;
            write(a[i], depth + 1, out);
            out += i + 1 < a.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += pad + QLatin1Char(']');
    } else {
        // A scalar as JSON writes it, through a one-element array.
        out += QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
}

} // namespace

QString goldenDir(const QString& reader)
{
    return QStringLiteral(VANTORO_TEST_DATA_DIR) + QLatin1Char('/') + reader;
}

QList<GoldenCase> goldenCases(const QString& reader)
{
    const QDir dir(goldenDir(reader));
    QList<GoldenCase> cases;
    if (!dir.exists()) {
        ADD_FAILURE() << "no folder " << dir.path().toStdString();
        return cases;
    }
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // The set answers whether a file's partner exists without searching the list again for each
    // file.
    const QSet<QString> present(files.begin(), files.end());
    for (const QString& file : files) {
        if (file.endsWith(kExpected)) {
            const QString name = file.chopped(kExpected.size());
            // For a.expected.json the name is "a" and its partner a.txt. Cases are built from the
            // .txt files alone, so this branch only checks for a lone expectation.
            if (!present.contains(name + kText))
                ADD_FAILURE() << file.toStdString() << " has no " << (name + kText).toStdString();
            continue;
        }
        if (!file.endsWith(kText)) {
            if (file != QLatin1String("README.md"))
                ADD_FAILURE() << "not a case: " << file.toStdString();
            continue;
        }
        GoldenCase c;
        c.name = file.chopped(kText.size());
        c.textPath = dir.filePath(file);
        c.expectedPath = dir.filePath(c.name + kExpected);
        c.text = readAll(c.textPath);
        if (!present.contains(c.name + kExpected)) {
            ADD_FAILURE() << file.toStdString() << " has no " << (c.name + kExpected).toStdString();
            // When expectations are being written, a text without one stays in the list with a
            // null `expected`, so that writeExpected can create its file. The failure above still
            // stands for that run.
            if (qEnvironmentVariableIntValue("VANTORO_WRITE_GOLDEN") == 0)
                continue;
        } else {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(readAll(c.expectedPath), &error);
            if (error.error != QJsonParseError::NoError) {
                ADD_FAILURE() << c.expectedPath.toStdString() << ": " << error.errorString().toStdString()
                              << " at " << error.offset;
                // This holds when writing expectations too: a file that does not parse keeps its
                // case out of the list, so a test walking the list can't rewrite it. Deleting the
                // file lets the case through as a new one.
                continue;
            }
            // An array is taken as it is, and what remains is read as an object.
            c.expected = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        }
        cases.append(c);
    }
    if (cases.isEmpty())
        ADD_FAILURE() << "no case in " << dir.path().toStdString();
    return cases;
}

QString jsonText(const QJsonValue& value)
{
    QString out;
    write(value, 0, out);
    return out;
}

void writeExpected(const GoldenCase& c, const QJsonValue& actual)
{
    // A test can call this for each case unconditionally, since an ordinary run returns here
    // without touching the file.
    if (qEnvironmentVariableIntValue("VANTORO_WRITE_GOLDEN") == 0)
        return;
    // Truncating matters when the new text is shorter than the old, whose tail would otherwise
    // stay behind it.
    QFile f(c.expectedPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << c.expectedPath.toStdString();
        return;
    }
    // The closing line break is not part of jsonText's result; the JSON parser skips it when the
    // file is read back.
    f.write((jsonText(actual) + QLatin1Char('\n')).toUtf8());
}

} // namespace vtest
