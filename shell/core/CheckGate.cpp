#include "shell/core/CheckGate.h"

#include <stdexcept>

namespace core {

namespace {

// Written, not only locked, in ascending order, along the key whatever the
// server's estimate: for a list of more than a couple of hundred shares it
// read the whole table instead, locking every row on its way (every gate's,
// at REPEATABLE READ until the transaction ended).
QString gateRowsSql(const QString& gate, const QString& list)
{
    if (!vdb::isSafeName(gate))
        throw std::invalid_argument("a gate is named by a plain name");
    return QStringLiteral("UPDATE checkgate FORCE INDEX (PRIMARY) SET passes = passes + 1 WHERE gate = '%1' "
                          "AND share IN (%2) ORDER BY share")
        .arg(gate, list);
}

} // namespace

QString checkGateShareSql(const QString& operand)
{
    // The value's weights under the columns' collation, trailing blanks
    // left out as a comparison leaves them: values the look takes for one
    // share one row.
    return QStringLiteral("CRC32(WEIGHT_STRING(RTRIM(CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_unicode_ci))) MOD 1024")
        .arg(operand);
}

QString checkGateStatement(vdb::Query& q, const QString& gate, const QStringList& values)
{
    QStringList shares;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("cg%1").arg(i);
        q.bind(name, values[i]);
        shares << checkGateShareSql(QLatin1Char(':') + name);
    }
    return gateRowsSql(gate, shares.join(QStringLiteral(", ")));
}

} // namespace core
