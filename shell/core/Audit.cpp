/*
 * Builds and inserts the rows of the audit trail. The writers all go through traceRow, which takes
 * operator, PC and company number from the context, stamps the server's time and cuts the texts to
 * fixed widths. WriteTrace inserts on the context's company connection, and WriteTraceChange and
 * WriteImportTrace build on it; WriteTraceVia uses a connection given by the caller and can name
 * another database.
 */
#include "shell/core/Audit.h"

#include "platform/db/Db.h"

#include <QTime>

#include <algorithm>

#include <stdexcept>

namespace core {

// Counts code points, not UTF-16 units, so a cut never splits a surrogate pair: a text of one
// emoji and "ab" cut to 2 keeps the emoji and "a", three units.
QString leftChars(const QString& s, int n)
{
    int units = 0;
    for (int chars = 0; units < s.size() && chars < n; ++chars) {
        const bool pair = s[units].isHighSurrogate() && units + 1 < s.size() && s[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return s.left(units);
}

// Details and USN may each hold a vdb::Variable instead of text; such a value goes into the row as
// it is, neither cut nor turned into a string. An empty USN is stored as "0".
vdb::Insert traceRow(const Context& ctx, const QString& Operation, const QVariant& Details, const QString& More1,
                     const QString& More2, const QVariant& USN, const QString& table)
{
    // One reading of the clock: two readings could put the new day's time
    // beside the old day's date at midnight.
    const QDateTime now = ctx.serverNow();
    const QTime second(now.time().hour(), now.time().minute(), now.time().second());
    const auto drawn = [](const QVariant& v) { return v.metaType() == QMetaType::fromType<vdb::Variable>(); };
    const bool text = !drawn(Details);
    const QString usn = drawn(USN) ? QString() : USN.toString();
    vdb::Insert ins(table);
    ins.set(QStringLiteral("OpID"), ctx.userSign)
        .set(QStringLiteral("XDate"), now.date())
        .set(QStringLiteral("XTime"), second)
        .set(QStringLiteral("Operation"), leftChars(Operation, 45))
        .set(QStringLiteral("details"), text ? QVariant(leftChars(Details.toString(), 45)) : Details)
        .set(QStringLiteral("PC"), ctx.pcName)
        .set(QStringLiteral("more1"), leftChars(More1, 25))
        .set(QStringLiteral("more2"), leftChars(More2, 25))
        .set(QStringLiteral("GenCompID"), QString::number(ctx.compId))
        .set(QStringLiteral("usn"), drawn(USN) ? USN : QVariant(usn.isEmpty() ? QStringLiteral("0") : usn));
    return ins;
}

qint64 WriteTrace(const Context& ctx, const QString& Operation, const QString& Details, const QString& More1,
                  const QString& More2, const QString& USN)
{
    vdb::Insert ins = traceRow(ctx, Operation, Details, More1, More2, USN);
    ins.exec(ctx.company());
    return qint64(ins.lastInsertId());
}

namespace {

// `s` from its `from`th character (code points), at most `n` of them.
QString midChars(const QString& s, int from, int n)
{
    const QString skipped = leftChars(s, from);
    return leftChars(s.mid(skipped.size()), n);
}

int charCount(const QString& s) { return int(s.toUcs4().size()); }

} // namespace

int WriteTraceChange(const Context& ctx, const QString& Operation, const QString& Details, const QString& before,
                     const QString& after, const QString& USN)
{
    constexpr int kWidth = 25;  // more1, more2
    const int longest = std::max(charCount(before), charCount(after));
    // Rounds up: 60 characters before and 10 after give (60 + 24) / 25 = 3 rows, the details cut
    // to 41 to fit " 1/3", and more2 empty from the second row on. Two empty texts still give one
    // row.
    const int rows = std::max(1, (longest + kWidth - 1) / kWidth);
    for (int k = 0; k < rows; ++k) {
        // The piece's number stays whole however long the details are.
        const QString piece = rows > 1 ? QStringLiteral(" %1/%2").arg(k + 1).arg(rows) : QString();
        WriteTrace(ctx, Operation, leftChars(Details, 45 - int(piece.size())) + piece,
                   midChars(before, k * kWidth, kWidth), midChars(after, k * kWidth, kWidth), USN);
    }
    return rows;
}

qint64 WriteImportTrace(const Context& ctx, const QString& table, int rows)
{
    return WriteTrace(ctx, QStringLiteral("Import From Excel"), table, QString::number(rows));
}

qint64 WriteTraceVia(vdb::Connection& writer, const QString& company, const Context& ctx,
                     const QString& Operation, const QString& Details, const QString& More1,
                     const QString& More2)
{
    QString table = QStringLiteral("traceop");
    if (!company.isEmpty() && company != writer.database) {
        // The name becomes part of the table name in the statement, so an unfit one throws before
        // anything is written. An empty name, or the writer's own database, keeps the plain table
        // name.
        if (!vdb::isSafeName(company))
            throw std::invalid_argument("not a database name: " + company.toStdString());
        table = company + QStringLiteral(".traceop");
    }
    vdb::Insert ins = traceRow(ctx, Operation, Details, More1, More2, {}, table);
    ins.exec(writer);
    return qint64(ins.lastInsertId());
}

} // namespace core
