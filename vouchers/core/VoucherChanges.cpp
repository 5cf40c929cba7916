#include "vouchers/core/VoucherChanges.h"

#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"

namespace vouchers::changes {

bool settledBy(const QString& compromise)
{
    const QString c = compromise.trimmed();
    return !c.isEmpty() && c != QLatin1String("0");
}

void exec(const core::Context& ctx, const QString& sql, const QList<std::pair<QString, QVariant>>& values)
{
    vdb::Query q(ctx.company());
    q.setSql(sql);
    for (const auto& [name, value] : values)
        q.bind(name, value);
    q.exec();
}

void releaseCustomerSettlement(const core::Context& ctx, const QString& agentId, const QString& compromise,
                               std::optional<int> branch)
{
    core::faultPoint("agentmove");
    QList<std::pair<QString, QVariant>> values{{QStringLiteral("a"), agentId.trimmed().toLongLong()},
                                                {QStringLiteral("c"), compromise}};
    QString sql = QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = '0' WHERE agentid = :a AND compromise = :c");
    if (branch) {
        sql += QStringLiteral(" AND GenOfficeID = :b");
        values.append({QStringLiteral("b"), *branch});
    }
    exec(ctx, sql, values);
}

void releaseVendorSettlement(const core::Context& ctx, const QString& compromise)
{
    core::faultPoint("vendorstatment");
    exec(ctx, QStringLiteral("UPDATE vendorstatment SET compromise = '0', applied = 0 WHERE compromise = :c"),
         {{QStringLiteral("c"), compromise}});
}

QString operatorNo(const core::Context& ctx) { return QStringLiteral("%1").arg(ctx.operatorNo(), 4, 10, QLatin1Char('0')); }

QString customerMissing()
{
    return QStringLiteral("هذا الايصال غير موجود في كشف حساب الجهة ") + kLines +
           QStringLiteral(" #16077    Not Exist In Agent move");
}

QString vendorMissing()
{
    return QStringLiteral("هذا الايصال غير موجود في كشف حساب المزود ") + kLines +
           QStringLiteral(" #16079    Not Exist In Vendor Statment");
}

} // namespace vouchers::changes
