#include "shell/core/Audit.h"

#include "platform/db/Db.h"

#include <QTime>

namespace core {

QString leftChars(const QString& s, int n)
{
    int units = 0;
    for (int chars = 0; units < s.size() && chars < n; ++chars) {
        const bool pair = s[units].isHighSurrogate() && units + 1 < s.size() && s[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return s.left(units);
}

qint64 WriteTrace(const Context& ctx, const QString& Operation, const QString& Details, const QString& More1,
                const QString& More2, const QString& USN)
{
    const QString usn = USN.isEmpty() ? QStringLiteral("0") : USN;
    // One reading of the clock: two readings could put the new day's time
    // beside the old day's date at midnight.
    const QDateTime now = ctx.serverNow();
    const QTime second(now.time().hour(), now.time().minute(), now.time().second());
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, "
                            "GenCompID, usn) VALUES (:op, :d, :t, :oper, :det, :pc, :m1, :m2, :comp, :usn)"));
    q.bind(QStringLiteral("op"), ctx.userSign);
    q.bind(QStringLiteral("d"), now.date());
    q.bind(QStringLiteral("t"), second);
    q.bind(QStringLiteral("oper"), leftChars(Operation, 45));
    q.bind(QStringLiteral("det"), leftChars(Details, 45));
    q.bind(QStringLiteral("pc"), ctx.pcName);
    q.bind(QStringLiteral("m1"), leftChars(More1, 25));
    q.bind(QStringLiteral("m2"), leftChars(More2, 25));
    q.bind(QStringLiteral("comp"), QString::number(ctx.compId));
    q.bind(QStringLiteral("usn"), usn);
    q.exec();
    return qint64(q.lastInsertId());
}

} // namespace core
