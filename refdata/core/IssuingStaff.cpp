/*
 * Keeps the ticket-issuing staff in `operators` and their agent signs at the carriers in
 * `videcom`. Staff rows are written over the `ops` connection and links over the company
 * connection, so the two kinds of write never share a transaction here. A number and a sign
 * together identify a staff member: adding and editing both look for the pair first and leave the
 * final word to the table's unique key. Additions and real changes of staff are audited, while the
 * link functions write no audit row themselves.
 */
#include "refdata/core/IssuingStaff.h"

#include "shell/core/Audit.h"
#include "shell/core/ColumnTexts.h"

#include <QHash>
#include <QRegularExpression>

#include <stdexcept>

namespace staff {

// Pads a short number with zeros, so "7" becomes "0007". Anything that is not one to four digits,
// such as "12a" or an empty text, is returned untouched for the caller's own check to refuse.
QString fourDigits(const QString& number)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    const QString t = number.trimmed();
    if (!digits.match(t).hasMatch())
        return number;
    return t.rightJustified(4, QLatin1Char('0'));
}

// The number must already have its four digits: "7" raises here, as this function does not call
// fourDigits itself.
AddResult addStaff(vdb::Connection& ops, const core::Context& ctx, const NewStaff& s)
{
    static const QRegularExpression number(QStringLiteral("^\\d{4}$"));
    // Either case is accepted because the sign is stored in capitals: "ab" is looked up, written
    // and audited as "AB".
    static const QRegularExpression sign(QStringLiteral("^[A-Za-z]{2}$"));
    if (!number.match(s.userid).hasMatch())
        throw std::invalid_argument("a staff number is four digits");
    if (!sign.match(s.usersign).hasMatch())
        throw std::invalid_argument("a staff sign is two letters");
    const QString upper = s.usersign.toUpper();
    try {
        const AddResult result = vdb::runInTransaction(ops, [&] {
            vdb::Query q(ops);
            // Both parts must match for a duplicate, so two members may share a sign under
            // different numbers.
            q.setSql(QStringLiteral("select id from operators where userid = :x1 and usersign = :x2 for update"));
            q.bind(QStringLiteral("x1"), s.userid);
            q.bind(QStringLiteral("x2"), upper);
            q.open();
            if (!q.isEmpty())
                return AddResult::Duplicate;
            q.close();
            q.setSql(QStringLiteral("insert into operators (userid, usersign, username, officeID)"
                                    " values (:x1, :x2, :x3, :x4)"));
            // Only the two new parameters are bound; `:x1` and `:x2` keep the number and the sign
            // bound for the select above.
            q.bind(QStringLiteral("x3"), s.username.trimmed());
            q.bind(QStringLiteral("x4"), s.officeId);
            q.exec();
            return AddResult::Added;
        });
        // Follows the transaction, so a duplicate leaves no audit row. It is written through the
        // operator context, not over `ops`.
        if (result == AddResult::Added)
            core::WriteTrace(ctx, QStringLiteral("اضافة موظف اصدار"), upper, QString::number(s.officeId),
                             s.username.trimmed(), QStringLiteral("0"));
        return result;
    } catch (const vdb::DbError& e) {
        if (!vdb::isDuplicateKey(e) || ops.inTransaction())
            throw;
        // The key refused a pair that the read above had not seen, so the answer is the same as if
        // it had.
        return AddResult::Duplicate;
    }
}

// The list that editStaff checks a column against. A name on it ends up in the text of SQL
// statements, so only real columns of `operators` belong here.
const QStringList& editableColumns()
{
    static const QStringList columns{QStringLiteral("userid"), QStringLiteral("usersign"),
                                     QStringLiteral("username"), QStringLiteral("officeID"),
                                     QStringLiteral("vrsyl"), QStringLiteral("vrsuz")};
    return columns;
}

QString columnCaption(const QString& column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("userid"), QStringLiteral("رقم الموظف")},
        {QStringLiteral("usersign"), QStringLiteral("رمز الموظف")},
        {QStringLiteral("username"), QStringLiteral("اسم الموظف")},
        {QStringLiteral("officeid"), QStringLiteral("الفرع")},
        {QStringLiteral("vrsyl"), QStringLiteral("رمز VRS YL")},
        {QStringLiteral("vrsuz"), QStringLiteral("رمز VRS UZ")},
    };
    // The keys are in lower case and the name is lowered to match, so "officeID" finds its
    // caption. A column without a caption is shown under its own name.
    return captions.value(column.toLower(), column);
}

// First turns the value into the form the column stores, refusing what does not fit, and only then
// opens a transaction to lock the row, check the pair, update and audit. Refusals are returned as
// outcomes that carry the column's name.
core::Outcome<> editStaff(vdb::Connection& ops, const core::Context& ctx, int id, const QString& column,
                          const QVariant& value)
{
    using R = core::Outcome<>;
    const QString name = core::editableColumn(editableColumns(), column, "a staff member");
    const auto refused = [&](EditResult result) {
        return R::refuse(result, editRefusalText(result), name, core::Severity::Error);
    };
    QVariant stored = value;
    if (name == QLatin1String("userid")) {
        static const QRegularExpression number(QStringLiteral("^\\d{4}$"));
        // Short numbers are padded before the test, so typing 7 stores "0007"; what fourDigits
        // could not pad fails the four-digit pattern.
        const QString n = fourDigits(value.toString());
        if (!number.match(n).hasMatch())
            return refused(EditResult::BadNumber);
        stored = n;
    } else if (name == QLatin1String("usersign")) {
        static const QRegularExpression sign(QStringLiteral("^[A-Z]{2}$"));
        // Raised to capitals first, which is why the pattern needs to accept capitals only.
        const QString s = value.toString().trimmed().toUpper();
        if (!sign.match(s).hasMatch())
            return refused(EditResult::BadSign);
        stored = s;
    } else if (name != QLatin1String("username") && value.toString().trimmed().isEmpty()) {
        // The staff name is excepted: when emptied it stays an empty text instead of becoming
        // null.
        stored = QVariant(QMetaType::fromType<QString>());  // an emptied branch or sign is no value
    } else if (name != QLatin1String("officeID")) {
        // A text longer than its column is refused in words, not by the
        // server's error part-way.
        if (std::optional<R> tooLong = core::textTooLong(
                ops, {{stored.toString(), columnCaption(name), name, {QStringLiteral("operators.") + name}}})) {
            // The shared length check knows nothing of EditResult, so its reason is replaced by
            // the one this function's callers look for.
            tooLong->reason = static_cast<int>(EditResult::TooLong);
            return *tooLong;
        }
    }
    try {
        return vdb::runInTransaction(ops, [&]() -> R {
            vdb::Query q(ops);
            // The old value is read as text whatever the column's type, with null as an empty
            // text, so that it can be compared with the new value below.
            q.setSql(QStringLiteral("select userid, usersign, IFNULL(CAST(`%1` AS CHAR), '') from operators"
                                    " where id = :id for update")
                         .arg(name));
            q.bind(QStringLiteral("id"), id);
            q.open();
            if (q.eof())
                return refused(EditResult::NoSuchStaff);
            const QString userid = q.field(0).asString();
            const QString usersign = q.field(1).asString();
            const QString old = q.field(2).asString();
            q.close();
            if (name == QLatin1String("userid") || name == QLatin1String("usersign")) {
                // The number and the sign together name one staff member.
                vdb::Query pair(ops);
                // A plain read for the message; the table's key decides.
                pair.setSql(QStringLiteral("select id from operators where userid = :u and usersign = :s"
                                           " and id <> :id"));
                // The edited half comes from the new value and the other from the locked row:
                // changing 0012 AB to number 0015 looks for 0015 AB. The member's own row is left
                // out by its id.
                pair.bind(QStringLiteral("u"), name == QLatin1String("userid") ? stored.toString() : userid);
                pair.bind(QStringLiteral("s"), name == QLatin1String("usersign") ? stored.toString() : usersign);
                pair.bind(QStringLiteral("id"), id);
                pair.open();
                if (!pair.eof())
                    return refused(EditResult::Duplicate);
            }
            vdb::Query w(ops);
            w.setSql(QStringLiteral("update operators set `%1` = :v where id = :id").arg(name));
            w.bind(QStringLiteral("v"), stored);
            w.bind(QStringLiteral("id"), id);
            w.exec();
            // Null becomes an empty text, matching how the old value was read; clearing a branch
            // that was already empty therefore counts as no change.
            const QString now = stored.isNull() ? QString() : stored.toString();
            // Only a real change is audited, and over `ops`, the connection whose transaction
            // holds the update. The number and sign in the row are those from before the edit.
            if (old != now)
                core::WriteTraceVia(ops, ctx.connection ? ctx.connection->database : QString(), ctx,
                                    QStringLiteral("تعديل موظف اصدار"), userid + u' ' + usersign + u' ' + name,
                                    old, now);
            return R::done({});
        });
    } catch (const vdb::DbError& e) {
        // The table's key is the last guard against a pair another
        // workstation wrote at the same moment.
        if (!vdb::isDuplicateKey(e) || ops.inTransaction())
            throw;
        return refused(EditResult::Duplicate);
    }
}

QString editRefusalText(EditResult result)
{
    switch (result) {
    case EditResult::Edited:
        break;
    case EditResult::NoSuchStaff:
        return QStringLiteral("هذا الموظف غير موجود");
    case EditResult::BadNumber:
        return QStringLiteral("يجب ان يتكون رقم المشغل من 4 ارقام");
    case EditResult::BadSign:
        return QStringLiteral("يجب ان يتكون رمز المشغل من حرفين");
    case EditResult::Duplicate:
        return QStringLiteral("يوجد موظف اصدار  بنفس الرقم والرمز");
    case EditResult::TooLong:
        return QStringLiteral("النص اطول مما يتسع له الحقل");
    }
    // Reached for Edited, which has no refusal to explain.
    return {};
}

// Links a staff member to an agent sign at a carrier. Missing ids or a blank sign raise before any
// row is locked.
LinkResult addLink(vdb::Connection& company, const VidecomLink& link)
{
    if (link.staffId <= 0)
        throw std::invalid_argument("a VIDECOM link needs a staff member");
    if (link.carrierId <= 0)
        throw std::invalid_argument("a VIDECOM link needs a carrier");
    const QString agent = link.agentSign.trimmed();
    if (agent.isEmpty())
        throw std::invalid_argument("a VIDECOM link needs the agent sign");
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        // The carrier's own row first: two workstations adding a sign to one
        // carrier take their turn here, and the later one finds the earlier
        // one's link below (a locking read of links that are not there yet
        // holds nothing, and both were added).
        q.add(QStringLiteral("select id from airlines where id = :c for update"));
        q.bind(QStringLiteral("c"), link.carrierId);
        q.open();
        // The query serves only to take the lock, so its row is not looked at.
        q.close();
        q.clear();
        q.clearParams();
        q.add(QStringLiteral("select sn from videcom where operator = :x1"));
        // A link counts for the carrier by its id or by its code. The staff member is not part of
        // the condition, so a sign held by someone else at that carrier is a duplicate too.
        q.add(QStringLiteral("and (carrierid = :x2 or CarrierCode = :x3) for update"));
        q.bind(QStringLiteral("x1"), agent);
        q.bind(QStringLiteral("x2"), link.carrierId);
        q.bind(QStringLiteral("x3"), link.carrierCode.trimmed());
        q.open();
        if (!q.isEmpty())
            return LinkResult::Duplicate;
        q.clear();
        q.add(QStringLiteral("insert into videcom (id, carrierid, operator, CarrierCode, UserSign, bid)"
                             " values (:x1, :x2, :x3, :x4, :x5, :x6)"));
        // Every parameter is bound anew because the names change meaning: `:x1` was the agent sign
        // in the select and is the staff member here.
        q.bind(QStringLiteral("x1"), link.staffId);
        q.bind(QStringLiteral("x2"), link.carrierId);
        q.bind(QStringLiteral("x3"), agent);
        q.bind(QStringLiteral("x4"), link.carrierCode.trimmed());
        q.bind(QStringLiteral("x5"), link.userSign);
        q.bind(QStringLiteral("x6"), link.branch);
        q.exec();
        return LinkResult::Added;
    });
}

// In `videcom` the column `id` holds the staff member, as addLink writes it, and `sn` numbers the
// row. A member with several signs at one carrier therefore loses all of them in this one call.
int removeLinks(vdb::Connection& company, int staffId, int carrierId)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("delete from videcom where id = :x1 and carrierid = :x2"));
    q.bind(QStringLiteral("x1"), staffId);
    q.bind(QStringLiteral("x2"), carrierId);
    return static_cast<int>(q.exec());
}

} // namespace staff
