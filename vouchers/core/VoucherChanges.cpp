#include "vouchers/core/VoucherChanges.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Money.h"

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

void dropPartyRows(const core::Context& ctx, bool remove, bool customer, std::optional<qint64> ledgerSn,
                   std::optional<qint64> movementSn, const QString& mark, bool markMovement)
{
    if (ledgerSn) {
        core::faultPoint(customer ? "agentmove" : "vendorstatment");
        const QString table = customer ? QStringLiteral("agentmove") : QStringLiteral("vendorstatment");
        if (remove)
            exec(ctx, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE sn = :sn"),
                 {{QStringLiteral("sn"), *ledgerSn}});
        else
            exec(ctx,
                 QStringLiteral("UPDATE ") + table +
                     QStringLiteral(" SET Debit = 0, Credit = 0, xdebit = 0, xcredit = 0, amount = 0, ") +
                     (customer ? QStringLiteral("paxname") : QStringLiteral("Description")) +
                     QStringLiteral(" = :m, ") + (customer ? QStringLiteral("Status") : QStringLiteral("status")) +
                     QStringLiteral(" = 'VO' WHERE sn = :sn"),
                 {{QStringLiteral("m"), mark}, {QStringLiteral("sn"), *ledgerSn}});
    }
    if (movementSn) {
        core::faultPoint("invmovement");
        if (remove)
            exec(ctx, QStringLiteral("DELETE FROM invmovement WHERE sn = :sn"), {{QStringLiteral("sn"), *movementSn}});
        else
            exec(ctx,
                 QStringLiteral("UPDATE invmovement SET Credit = 0, Debit = 0, amount = 0, xstatus = 'VO'") +
                     (markMovement ? QStringLiteral(", description = :m") : QString()) +
                     QStringLiteral(" WHERE sn = :sn"),
                 markMovement ? QList<std::pair<QString, QVariant>>{{QStringLiteral("m"), mark},
                                                                    {QStringLiteral("sn"), *movementSn}}
                              : QList<std::pair<QString, QVariant>>{{QStringLiteral("sn"), *movementSn}});
    }
}

QString operatorNo(const core::Context& ctx) { return QStringLiteral("%1").arg(ctx.operatorNo(), 4, 10, QLatin1Char('0')); }

namespace {

bool sameNumber(const QString& a, const QString& b, bool rate)
{
    const QString x = QString(a).remove(QLatin1Char(',')).trimmed(), y = QString(b).remove(QLatin1Char(',')).trimmed();
    if (rate) {
        const auto p = money::Rate::parse(x), q = money::Rate::parse(y);
        if (p && q)
            return *p == *q;
    } else {
        const auto p = money::Amount::parse(x, money::kMaxPlaces), q = money::Amount::parse(y, money::kMaxPlaces);
        if (p && q)
            return *p == *q;
    }
    return x == y;
}

const char* const kAuditOperations[24] = {
    "تعديل نوع الايصال",     "تعديل الفرع",          "تعديل الخزينة",         "تعديل عملة الخزينة ",
    "تعديل رقم الايصال ",    "تعديل رقم المستند ",    "تعديل تاريخ الايصال ",   "تعديل حساب الجهة ",
    "تعديل عملة الحساب ",    "تعديل اسم الشخص ",     "تعديل سعر الصرف ",      "تعديل المبلغ المستلم ",
    "تعديل المبلغ مايعادل",  "تعديل طريقة السداد ",  "تعديل اسم المصرف ",     "تعديل رقم الصك ",
    "تعديل رقم حساب الصك ", "تعديل تاريخ الاستحقاق ", "تعديل البيان ",        "تعديل رقم القيد ",
    "تعديل رمز الموظف ",     "تعديل رقم التسوية ",    "تعديل الوسم ",          "تعديل رقم الوسم ",
};

} // namespace

int writeFieldAudit(const core::Context& ctx, const QString& docno, const QStringList& q, const QStringList& w)
{
    int written = 0;
    for (int k = 0; k < 24 && k < q.size() && k < w.size(); ++k) {
        const bool numeric = k >= 10 && k <= 12;
        if (numeric ? sameNumber(q[k], w[k], k == 10) : q[k] == w[k])
            continue;
        core::WriteTrace(ctx, QString::fromUtf8(kAuditOperations[k]), docno, q[k], w[k], QStringLiteral("0"));
        ++written;
    }
    return written;
}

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
