/*
 * Adds, changes and deletes bank detail records, leaving an audit trail of the values before and
 * after. Rights, and for add and modify the text lengths, are checked before a transaction is
 * opened. Inside it an existing record is first locked and read, then written, and the copy read
 * under the lock serves as the audit's old values. The order of columns() ties the parts together:
 * statements, parameter names, captions and audit details all go by position in it.
 */
#include "refdata/core/BankDetails.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/ColumnTexts.h"

#include <optional>

namespace bankdetails {

namespace {

using R = core::Outcome<>;

// The record `id` as it stands, locked for the rest of the transaction;
// none when it is not there.
std::optional<Values> lockRecord(vdb::Connection& company, qint64 id)
{
    // The lock lasts only as long as the transaction, so the caller must already be in one, as
    // modify and remove are. The fields come back in the order of columns(), so the result can be
    // compared position by position with the values given.
    vdb::Query q(company);
    q.add(QStringLiteral("select %1 from bankdetails where id = :id for update").arg(columns().join(QStringLiteral(", "))));
    q.bind(QStringLiteral("id"), id);
    q.open();
    if (q.eof())
        return std::nullopt;
    Values v;
    for (int i = 0; i < columns().size(); ++i)
        v << q.field(i).asString();
    return v;
}

// Pads a short list with empty texts up to the length of columns(), so that values[i] stays in
// range in add and modify, and whole({}) gives a blank record for the audit to compare with. Two
// values given become nine, the last seven empty; a longer list is not cut.
Values whole(Values v)
{
    while (v.size() < columns().size())
        v << QString();
    return v;
}

// The refusal of the operator or of a value too long for its column; none
// when the record may be written.
std::optional<R> refused(const core::Context& ctx, const Values& values)
{
    if (!mayChange(ctx))
        return R::refuse(Refusal::NotAdministrator, refusal(), {}, core::Severity::Error);
    QList<core::ColumnText> texts;
    // Box names count from 1 while the columns count from 0: iban, at index 4, is reported against
    // DBEdit5.
    for (int i = 0; i < columns().size(); ++i)
        texts.append({values.value(i), captions()[i], QStringLiteral("DBEdit%1").arg(i + 1),
                      {QStringLiteral("bankdetails.") + columns()[i]}});
    if (std::optional<R> tooLong = core::textTooLong(ctx, texts)) {
        // Puts this module's own reason on the refusal, so that a caller can tell it from
        // NotAdministrator and NotFound.
        tooLong->reason = int(Refusal::TooLong);
        return tooLong;
    }
    return std::nullopt;
}

// One audit row per column whose value changed (an added record's from
// nothing, a deleted one's to nothing), the column and the record's key in
// the details; one row for a record with no value at all.
void audit(const core::Context& ctx, const QString& operation, qint64 id, const Values& before, const Values& after)
{
    bool any = false;
    for (int i = 0; i < columns().size(); ++i) {
        // An added record is compared with a blank one, so only the columns filled in get a row: a
        // record with just an account title and an IBAN writes two rows, not nine.
        if (before.value(i) == after.value(i))
            continue;
        core::WriteTraceChange(ctx, operation, columns()[i] + u' ' + QString::number(id), before.value(i),
                               after.value(i));
        any = true;
    }
    if (!any)
        core::WriteTrace(ctx, operation, QString::number(id));
}

} // namespace

const QStringList& columns()
{
    // These names go into the statements as text, because a column name cannot be bound as a
    // parameter. A column added here needs its caption at the same position in captions(), which
    // refused() reads by the same index.
    static const QStringList c = {QStringLiteral("Accname"), QStringLiteral("CompanyName"),
                                  QStringLiteral("Bankname"), QStringLiteral("Accountno"),
                                  QStringLiteral("iban"),    QStringLiteral("swift"),
                                  QStringLiteral("country"), QStringLiteral("Details1"),
                                  QStringLiteral("Details2")};
    return c;
}

const QStringList& captions()
{
    static const QStringList c = {QStringLiteral("Acc.  Title"), QStringLiteral("Company Name"),
                                  QStringLiteral("Bank Name"),   QStringLiteral("Account No"),
                                  QStringLiteral("IBAN  No"),    QStringLiteral("SWIFT Code"),
                                  QStringLiteral("Country"),     QStringLiteral("Details"),
                                  QStringLiteral("More Details")};
    return c;
}

bool mayChange(const core::Context& ctx)
{
    // The company settings' own rule.
    return ctx.operatorLevel >= 4 || ctx.rights.IsVantoroAdmin || ctx.operatorId == QLatin1String("0000");
}

QString refusal() { return QStringLiteral("البيانات المصرفية للشركة يعدلها مدير النظام فقط"); }

QString addOperation() { return QStringLiteral("اضافة بيانات مصرفية"); }
QString modifyOperation() { return QStringLiteral("تعديل البيانات المصرفية"); }
QString deleteOperation() { return QStringLiteral("حذف بيانات مصرفية"); }

core::Outcome<qint64> add(const core::Context& ctx, const Values& given)
{
    using Added = core::Outcome<qint64>;
    const Values values = whole(given);
    if (const std::optional<R> r = refused(ctx, values))
        return Added::refusedAs(*r);
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        QStringList params;
        // Placeholder and parameter are named from the same index, so the first column is bound as
        // c0 and the last as c8.
        for (int i = 0; i < columns().size(); ++i) {
            params << QStringLiteral(":c%1").arg(i);
            q.bind(QStringLiteral("c%1").arg(i), values[i]);
        }
        q.add(QStringLiteral("insert into bankdetails (%1) values (%2)")
                  .arg(columns().join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        q.exec();
        const qint64 id = qint64(q.lastInsertId());
        audit(ctx, addOperation(), id, whole({}), values);
        return Added::done(id);
    });
}

core::Outcome<> modify(const core::Context& ctx, qint64 id, const Values& given)
{
    const Values values = whole(given);
    if (const std::optional<R> r = refused(ctx, values))
        return *r;
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        const std::optional<Values> before = lockRecord(company, id);
        if (!before)
            return R::refuse(Refusal::NotFound, QStringLiteral("لم يعد هذا السجل موجودا، فقد حذف من جهاز اخر"), {},
                             core::Severity::Error);
        // Saving an unchanged record succeeds without an update or an audit row. The comparison is
        // with the values just read under the lock, so it takes in what another workstation saved
        // meanwhile.
        if (*before == values)
            return R::done({});
        vdb::Query q(company);
        QStringList sets;
        for (int i = 0; i < columns().size(); ++i) {
            sets << QStringLiteral("%1 = :c%2").arg(columns()[i]).arg(i);
            q.bind(QStringLiteral("c%1").arg(i), values[i]);
        }
        q.add(QStringLiteral("update bankdetails set %1 where id = :id").arg(sets.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("id"), id);
        q.exec();
        audit(ctx, modifyOperation(), id, *before, values);
        return R::done({});
    });
}

core::Outcome<> remove(const core::Context& ctx, qint64 id)
{
    // A deletion brings no values to measure, so the right to change is the only check made
    // beforehand.
    if (!mayChange(ctx))
        return R::refuse(Refusal::NotAdministrator, refusal(), {}, core::Severity::Error);
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        const std::optional<Values> before = lockRecord(company, id);
        // Gone already: what the operator asked for is done.
        if (!before)
            return R::done({});
        vdb::Query q(company);
        q.add(QStringLiteral("delete from bankdetails where id = :id"));
        q.bind(QStringLiteral("id"), id);
        q.exec();
        audit(ctx, deleteOperation(), id, *before, whole({}));
        return R::done({});
    });
}

} // namespace bankdetails
