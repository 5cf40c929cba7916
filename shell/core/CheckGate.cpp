#include "shell/core/CheckGate.h"

#include <stdexcept>

namespace core {

QString checkGateStatement(vdb::Query& q, const QString& gate, const QStringList& values)
{
    if (!vdb::isSafeName(gate))
        throw std::invalid_argument("a gate is named by a plain name");
    QStringList shares;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("cg%1").arg(i);
        q.bind(name, values[i]);
        // The value's weights under the columns' collation, trailing blanks
        // left out as a comparison leaves them: values the look takes for
        // one share one row.
        shares << QStringLiteral("CRC32(WEIGHT_STRING(RTRIM(CONVERT(:%1 USING utf8mb4) COLLATE utf8mb4_unicode_ci))) "
                                 "MOD 1024")
                      .arg(name);
    }
    return QStringLiteral("UPDATE checkgate SET passes = passes + 1 WHERE gate = '%1' AND share IN (%2) ORDER BY share")
        .arg(gate, shares.join(QStringLiteral(", ")));
}

} // namespace core
