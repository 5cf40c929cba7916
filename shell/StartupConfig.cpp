/*
 * Turns the bytes of a start-up configuration file into settings in two steps: SplitConfigLines
 * cuts the text into a fixed number of lines, and the parser for that file's layout then picks
 * each setting by its line's position. The parsers only work on the lines handed to them and
 * report an empty required setting through `complete` and `problem`.
 */
#include "shell/StartupConfig.h"

#include "shell/MF.h"

namespace {

QString portOrDefault(const QString& line)
{
    return line.trimmed().isEmpty() ? QStringLiteral("3306") : line;
}

} // namespace

QStringList SplitConfigLines(const QByteArray& text, int count)
{
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    QStringList lines;
    qsizetype start = 0;
    // With a count of 3, "a\r\n\r\nb" gives "a", an empty line and "b": the LF after a CR is
    // skipped, so the pair ends one line, not two.
    for (qsizetype i = 0; i < all.size() && lines.size() < count; ++i) {
        if (all[i] != u'\r' && all[i] != u'\n')
            continue;
        lines.append(all.mid(start, i - start));
        if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end is still pending after the loop.
    if (start < all.size() && lines.size() < count)
        lines.append(all.mid(start));
    while (lines.size() < count)
        lines.append(QString());
    return lines;
}

ConfigSettings ParseKrmConfig(const QStringList& lines)
{
    // Padding to six entries keeps l[0] to l[5] valid for a shorter list: four lines gain two
    // empty ones.
    QStringList l = lines + QStringList(qMax(0, 6 - int(lines.size())), QString());
    for (QString& line : l)
        line = line.trimmed();
    ConfigSettings s;
    s.clientName = l[0];
    s.tempFileNo = l[1];
    s.server = l[2];
    s.companyDatabase = l[3];
    s.operatorsDatabase = l[3];
    s.staffDatabase = l[3];
    s.user = l[4];
    s.port = portOrDefault(l[5]);
    QStringList missing;
    if (s.server.isEmpty())
        missing << QStringLiteral("server (line 3)");
    if (s.companyDatabase.isEmpty())
        missing << QStringLiteral("database (line 4)");
    if (s.user.isEmpty())
        missing << QStringLiteral("user (line 5)");
    s.complete = missing.isEmpty();
    if (!s.complete)
        s.problem = QStringLiteral("no ") + missing.join(QStringLiteral(", no "));
    return s;
}

ConfigSettings ParseVantoroConfig(const QStringList& lines, const QDate& today)
{
    QStringList l = lines + QStringList(qMax(0, 6 - int(lines.size())), QString());
    for (QString& line : l)
        line = line.trimmed();
    ConfigSettings s;
    s.server = l[0];
    s.hostedServer = l[0].left(2) == QLatin1String("41");
    s.user = l[1];
    s.tempFileNo = l[2];
    s.port = portOrDefault(l[4]);
    if (l[5].isEmpty()) {
        s.companyDatabase = QStringLiteral("qorvantoro") + today.toString(QStringLiteral("yy"));
        s.operatorsDatabase = QStringLiteral("vtx");
    } else {
        s.companyDatabase = l[5];
        s.operatorsDatabase = OperatorsDatabaseFor(l[5]);
    }
    s.staffDatabase = QStringLiteral("vtx");
    QStringList missing;
    if (s.server.isEmpty())
        missing << QStringLiteral("server (line 1)");
    if (s.user.isEmpty())
        missing << QStringLiteral("user (line 2)");
    s.complete = missing.isEmpty();
    if (!s.complete)
        s.problem = QStringLiteral("no ") + missing.join(QStringLiteral(", no "));
    return s;
}
