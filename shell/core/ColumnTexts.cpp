#include "shell/core/ColumnTexts.h"

#include "platform/db/Db.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <stdexcept>
#include <string>

namespace core {

namespace {

// The widths in characters of the columns of `tables`, as the database of
// `c` defines them, keyed "table.column" in lower case. Read once per
// database and table: a column's width changes only with the database's
// scripts, which run before the program opens it.
QHash<QString, qint64> widthsOf(vdb::Connection& c, const QSet<QString>& tables)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, qint64>> known;  // database, then "table.column"
    static QHash<QString, QSet<QString>> read;           // database, then its tables read
    const QString database = c.server + QLatin1Char(':') + QString::number(c.port) + QLatin1Char('/') + c.database;
    QStringList missing;
    {
        const QMutexLocker lock(&mutex);
        for (const QString& t : tables)
            if (!read[database].contains(t))
                missing << t;
        if (missing.isEmpty())
            return known.value(database);
    }
    vdb::Query q(c);
    QStringList names;
    for (int k = 0; k < missing.size(); ++k) {
        names << QStringLiteral(":t%1").arg(k);
        q.bind(QStringLiteral("t%1").arg(k), missing[k]);
    }
    q.setSql(QStringLiteral("SELECT LOWER(TABLE_NAME), LOWER(COLUMN_NAME), CHARACTER_MAXIMUM_LENGTH "
                            "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                            "CHARACTER_MAXIMUM_LENGTH IS NOT NULL AND LOWER(TABLE_NAME) IN (") +
             names.join(QStringLiteral(", ")) + QLatin1Char(')'));
    q.open();
    QHash<QString, qint64> found;
    for (; !q.eof(); q.next())
        found.insert(q.field(0).asString() + QLatin1Char('.') + q.field(1).asString(), q.field(2).asInt64());
    const QMutexLocker lock(&mutex);
    known[database].insert(found);
    for (const QString& t : missing)
        read[database] << t;
    return known.value(database);
}

} // namespace

std::optional<Outcome<>> textTooLong(const Context& ctx, const QList<ColumnText>& texts)
{
    return textTooLong(ctx.company(), texts);
}

std::optional<Outcome<>> textTooLong(vdb::Connection& connection, const QList<ColumnText>& texts)
{
    // An empty text fits any column: its columns are neither checked nor
    // looked up (most of a voucher's texts are empty).
    QSet<QString> tables;
    for (const ColumnText& t : texts) {
        if (t.text.isEmpty())
            continue;
        for (const QString& c : t.columns) {
            const qsizetype dot = c.indexOf(QLatin1Char('.'));
            if (dot <= 0 || !vdb::isSafeName(c.left(dot)) || !vdb::isSafeName(c.mid(dot + 1)))
                throw std::invalid_argument("textTooLong: a column is named \"table.column\"");
            tables << c.left(dot).toLower();
        }
    }
    if (tables.isEmpty())
        return std::nullopt;
    const QHash<QString, qint64> widths = widthsOf(connection, tables);
    for (const ColumnText& t : texts) {
        if (t.text.isEmpty())
            continue;
        // The columns count characters; a letter outside the basic plane is
        // one character in two UTF-16 units.
        qint64 length = t.text.size();
        for (qsizetype k = 1; k < t.text.size(); ++k)
            if (t.text[k].isLowSurrogate() && t.text[k - 1].isHighSurrogate())
                --length;
        std::optional<qint64> narrowest;
        for (const QString& c : t.columns) {
            // Most callers name their columns in lower case already.
            auto w = widths.constFind(c);
            if (w == widths.cend())
                w = widths.constFind(c.toLower());
            if (w != widths.cend() && (!narrowest || *w < *narrowest))
                narrowest = *w;
        }
        if (narrowest && length > *narrowest)
            return Outcome<>::refuse(QStringLiteral("%1 اطول من %2 حرفاً").arg(t.caption).arg(*narrowest), t.focus,
                                     Severity::Error);
    }
    return std::nullopt;
}

QString editableColumn(const QStringList& editable, const QString& column, const char* what)
{
    for (const QString& c : editable)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    throw std::invalid_argument(std::string("not an editable column of ") + what + ": " + column.toStdString());
}

} // namespace core
