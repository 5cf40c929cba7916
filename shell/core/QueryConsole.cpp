/*
 * Runs statements typed by an operator and builds the queries of a viewer over the document
 * tables. A typed statement passes runStatement, which first refuses what changesAuditTrail
 * reports, then writes the trace, then runs it. The challenge routines stand apart: drawChallenge
 * makes a number and responseMatches compares the typed answer with the one derived from it, the
 * day and a key. The viewer routines share one numbering of items, 0 to 5.
 */
#include "shell/core/QueryConsole.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <stdexcept>

namespace console {

bool mayUse(bool isVantoroAdmin, int operatorLevel) { return isVantoroAdmin && operatorLevel > 2; }

QString drawChallenge(const QString& previous)
{
    QString challenge;
    // Draws again until the number differs from the previous one. It is kept as text, so leading
    // zeros stay.
    do {
        challenge.clear();
        for (int i = 0; i < 5; ++i)
            challenge += QChar(QLatin1Char('0' + QRandomGenerator::global()->bounded(10)));
    } while (challenge == previous);
    return challenge;
}

QString expectedResponse(const QString& challenge, const QDate& day, const QByteArray& key)
{
    // An empty result means that no answer exists; responseMatches turns it into false, even for
    // an empty typed text.
    if (key.isEmpty() || challenge.isEmpty() || !day.isValid())
        return QString();
    // The day is part of the message, so the answer to the same challenge changes with the date.
    const QByteArray message = challenge.toLatin1() + '|' + day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
    // The first four bytes, highest first. The casts to quint8 keep a byte above 127 from being
    // sign-extended over the others.
    const quint32 head = (quint32(quint8(mac[0])) << 24) | (quint32(quint8(mac[1])) << 16) |
                         (quint32(quint8(mac[2])) << 8) | quint32(quint8(mac[3]));
    // The number is not padded: a head of 1000001 gives "1", and responseMatches compares texts,
    // so "000001" would not match.
    return QString::number(head % 1000000u);
}

bool responseMatches(const QString& challenge, const QString& typed, const QDate& day, const QByteArray& key)
{
    const QString expected = expectedResponse(challenge, day, key);
    return !expected.isEmpty() && typed == expected;
}

namespace {

// The statement's first word, after blanks and plain comments. An executable
// comment ("/*!...*/", "/*M!...*/") is not skipped: its content runs.
QString firstWord(const QString& s)
{
    int i = 0;
    const int n = s.size();
    for (;;) {
        // Opening brackets are skipped too, so "(select 1)" yields "select".
        while (i < n && (s[i].isSpace() || s[i] == u'('))
            ++i;
        if (s.mid(i, 2) == QLatin1String("--") || (i < n && s[i] == u'#')) {
            while (i < n && s[i] != u'\n')
                ++i;
            continue;
        }
        if (s.mid(i, 2) == QLatin1String("/*") && s.mid(i, 3) != QLatin1String("/*!") &&
            s.mid(i, 4) != QLatin1String("/*M!")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end of the text, which leaves an empty word.
            i = end < 0 ? n : end + 2;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && (s[j].isLetter() || s[j] == u'_'))
        ++j;
    return s.mid(i, j - i).toLower();
}

} // namespace

bool changesAuditTrail(const QString& statement)
{
    static const QRegularExpression namesTrace(QStringLiteral("\\btraceop\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dropsDatabase(QStringLiteral("\\bdrop\\s+(database|schema)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const QString word = firstWord(statement);
    // These run a text kept elsewhere, so the table's name need not appear in the statement; they
    // are refused whatever they contain.
    if (word == QLatin1String("prepare") || word == QLatin1String("execute"))
        return true;
    // Dropping a database takes its tables along without naming them, so this is tested before the
    // search for the name.
    if (dropsDatabase.match(statement).hasMatch())
        return true;
    if (!namesTrace.match(statement).hasMatch())
        return false;
    // "explain analyze" runs the statement it explains.
    static const QRegularExpression runsIt(QStringLiteral("\\bexplain\\s+analy[sz]e\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QStringList reads = {QStringLiteral("select"), QStringLiteral("show"), QStringLiteral("describe"),
                                      QStringLiteral("desc"), QStringLiteral("explain")};
    // Among statements that name the table, only those starting with a listed word are let
    // through. "explain select * from traceop" gives false, "explain analyze delete from traceop"
    // gives true.
    return !reads.contains(word) || (word == QLatin1String("explain") && runsIt.match(statement).hasMatch());
}

QString logLine(const QString& sign, const QString& statement)
{
    const QString simplified = statement.simplified();
    // Only the first word, cut to 20 characters, and the length are given, so the values in the
    // statement stay out of the line. The length is that of the statement as typed, before blanks
    // are reduced.
    return QStringLiteral("QueryForm by %1: %2 (%3 characters)")
        .arg(sign, simplified.section(QLatin1Char(' '), 0, 0).left(20))
        .arg(statement.size());
}

QString auditTrailRefusal()
{
    return QStringLiteral("لا تنفذ هذه الشاشة جملة قد تغير سجل العمليات (traceop) او تحذفه");
}

void traceStatement(const core::Context& ctx, const QString& operation, const QString& statement)
{
    const QString text = statement.simplified();
    QStringList parts;
    // Each round takes off the piece just cut, so the pieces joined give the whole text again.
    // When each piece has the full 45, a text of 100 becomes 45, 45 and 10, marked 1/3 to 3/3.
    for (QString rest = text; !rest.isEmpty();) {
        const QString part = core::leftChars(rest, 45);
        parts << part;
        rest = rest.mid(part.size());
    }
    // An empty statement still leaves one trace line.
    if (parts.isEmpty())
        parts << QString();
    // One transaction for all the pieces, so a failure leaves no half-traced statement.
    vdb::runInTransaction(ctx.company(), [&] {
        for (int k = 0; k < parts.size(); ++k)
            core::WriteTrace(ctx, operation, parts[k], QString::number(ctx.operatorLevel),
                             parts.size() > 1 ? QStringLiteral("%1/%2").arg(k + 1).arg(parts.size()) : QString());
    });
}

RunResult runStatement(const core::Context& ctx, vdb::Query& query, const QString& statement)
{
    if (changesAuditTrail(statement))
        throw std::runtime_error(auditTrailRefusal().toStdString());
    // Traced before it runs: a statement that then fails has its trace already, and one whose
    // trace cannot be written does not run.
    traceStatement(ctx, QStringLiteral("QueryForm"), statement);
    query.close();
    // The caller's query object is reused, so parameters of an earlier statement are removed
    // first.
    query.clearParams();
    query.setSql(statement);
    query.open();
    RunResult r;
    r.hasRows = query.active();
    r.rows = query.rowsAffected();
    return r;
}

const QStringList& viewerItems()
{
    static const QStringList items = {QStringLiteral("قبض"),   QStringLiteral("صرف"),
                                      QStringLiteral("قيود"),  QStringLiteral("تذاكر"),
                                      QStringLiteral("ضرائب التذاكر"), QStringLiteral("مسار التذاكر")};
    return items;
}

QString viewerTable(int item)
{
    // In the order of viewerItems; a change to one list needs the same change in the other and in
    // numberFilters.
    static const char* const tables[] = {"receipt", "paidout", "details", "foreigntrans", "foretax", "foredetails"};
    return item >= 0 && item < 6 ? QString::fromLatin1(tables[item]) : QString();
}

void prepareViewer(vdb::Query& query, int item, const QString& number, const QDate& from, const QDate& to)
{
    const QString table = viewerTable(item);
    const QString no = number.trimmed();
    static const char* const numberFilters[] = {" and receiptNo= :x2", " and returnNo= :x2", " and entityno= :x2",
                                                " and docno= :x2", "", ""};
    const bool detailTable = item == 4 || item == 5;
    query.close();
    query.clearParams();
    query.clear();
    query.add(QStringLiteral("Select * from ") + table + QLatin1Char(' '));
    // The two detail tables with a number are searched by the number alone, without dates. Every
    // other case is limited by date, and a given number narrows it further, which is why their
    // entries in numberFilters are empty.
    const bool byDate = !(detailTable && !no.isEmpty());
    if (!byDate) {
        query.add(QStringLiteral("Where docno= :x2"));
    } else {
        query.add(QStringLiteral("Where xdate>= :d1 and xdate<= :d2 ") +
                  (no.isEmpty() ? QString() : QString::fromLatin1(numberFilters[item])));
        query.bind(QStringLiteral("d1"), from);
        query.bind(QStringLiteral("d2"), to);
    }
    // Bound only when a number was given, the same condition under which the text above contains
    // :x2. The query is left unopened for the caller.
    if (!no.isEmpty())
        query.bind(QStringLiteral("x2"), no);
}

} // namespace console
