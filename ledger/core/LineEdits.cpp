#include "ledger/core/LineEdits.h"

#include "ledger/core/Posting.h"
#include "ledger/core/Settlements.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/Money.h"
#include "shell/core/SaveRun.h"

#include <QDate>
#include <QHash>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

namespace ledger {

namespace {

enum class Kind { Date, Text, Money, Rate, Whole, Mark };

struct FieldSpec {
    CustomerColumn column;  // as the posting layer names it
    Kind kind;
    int width;  // the longest text the column keeps; 0: no limit checked here
};

FieldSpec specOf(LineField f)
{
    using C = CustomerColumn;
    switch (f) {
    case LineField::Date: return {C::Date, Kind::Date, 0};
    case LineField::TR: return {C::TR, Kind::Whole, 0};
    case LineField::Currency: return {C::Currency, Kind::Text, 3};
    case LineField::Document: return {C::Reference, Kind::Text, 0};
    case LineField::Description: return {C::Passenger, Kind::Text, 0};
    case LineField::Amount: return {C::Amount, Kind::Money, 0};
    case LineField::Rate: return {C::Rate, Kind::Rate, 0};
    case LineField::Debit: return {C::Debit, Kind::Money, 0};
    case LineField::Balance: return {C::Balance, Kind::Money, 0};
    case LineField::FormerCustomer: return {C::FormerCustomer, Kind::Whole, 0};
    case LineField::Settlement: return {C::Settlement, Kind::Text, 0};
    case LineField::Remarks: return {C::Remarks, Kind::Text, 0};
    case LineField::Settled: return {C::Settled, Kind::Mark, 0};
    case LineField::Corrected: return {C::Corrected, Kind::Mark, 0};
    }
    throw std::invalid_argument("not a correctable customer-ledger column");
}

// The change that writes `value` (read by valueOf) into the column.
CustomerChange changeOf(const FieldSpec& s, const QVariant& value)
{
    CustomerChange c;
    switch (s.kind) {
    case Kind::Date: return c.set(s.column, value.toDate());
    case Kind::Text: return c.set(s.column, value.toString());
    case Kind::Money: return c.set(s.column, money::Amount::of(value));
    case Kind::Rate: return c.set(s.column, money::Rate::of(value));
    case Kind::Mark: return c.set(s.column, value.toInt());
    case Kind::Whole:
        // The former customer is kept as text, the TR number as a number.
        if (s.column == CustomerColumn::FormerCustomer)
            return c.set(s.column, QString::number(value.toLongLong()));
        return c.setNumber(s.column, value.toLongLong());
    }
    return c;
}

// The typed text as the column's value; none when it does not read as one.
std::optional<QVariant> valueOf(const FieldSpec& s, const QString& typed, int places)
{
    const QString t = typed.trimmed();
    switch (s.kind) {
    case Kind::Text:
        if (s.width > 0 && t.size() > s.width)
            return std::nullopt;
        return QVariant(s.width > 0 ? t.toUpper() : typed);
    case Kind::Date: {
        for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "yyyy/MM/dd"}) {
            const QDate d = QDate::fromString(t, QLatin1String(format));
            if (d.isValid())
                return QVariant(d);
        }
        return std::nullopt;
    }
    case Kind::Money: {
        const auto a = money::Amount::parse(t, places, {true, true});
        return a ? std::optional<QVariant>(a->toVariant()) : std::nullopt;
    }
    case Kind::Rate: {
        const auto r = money::Rate::parse(t, {true, true});
        return r ? std::optional<QVariant>(r->toVariant()) : std::nullopt;
    }
    case Kind::Whole: {
        if (t.isEmpty())
            return QVariant(0);
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    case Kind::Mark: {
        const QString m = t.toLower();
        if (m == QLatin1String("1") || m == QLatin1String("true"))
            return QVariant(1);
        if (m == QLatin1String("0") || m == QLatin1String("false") || m.isEmpty())
            return QVariant(0);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

QString fieldColumn(LineField field) { return columnName(specOf(field).column); }

core::Outcome<> mayCorrectLines(const core::Context& ctx)
{
    using R = core::Outcome<>;
    if (ctx.operatorLevel < 3)
        return R::refuse(QString::fromUtf8(kNoLevel), {}, core::Severity::Error);
    if (!ctx.rights.GenDeleteRecord)
        return R::refuse(QString::fromUtf8(kNoRight), {}, core::Severity::Error);
    return R::done({});
}

namespace {

template <class R>
std::optional<R> rightsRefusal(const core::Context& ctx)
{
    const core::Outcome<> may = mayCorrectLines(ctx);
    if (may.refused())
        return R::refusedAs(may);
    return std::nullopt;
}

// The column of line `sn` as text, and the line's document; locked. None
// when the line is not there.
std::optional<std::pair<QString, QString>> storedText(const core::Context& ctx, qint64 sn, const QString& column)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT IFNULL(CAST(`%1` AS CHAR), ''), TRIM(IFNULL(Docno, '')) FROM agentmove "
                            "WHERE sn = :sn FOR UPDATE")
                 .arg(column));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    if (q.eof())
        return std::nullopt;
    return std::pair{q.field(0).asString(), q.field(1).asString()};
}

// What a line is checked against the statement that showed it by, and
// whether it carries a settlement.
struct StoredLine {
    qint64 party = 0;
    QString docno;
    money::Amount amount;
    bool settled = false;
    QString settlement;
};

// Line `sn` as it is stored; read under the lock already held on it.
StoredLine storedLine(const core::Context& ctx, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT IFNULL(agentid, 0), TRIM(IFNULL(Docno, '')), IFNULL(amount, 0) FROM agentmove "
                            "WHERE sn = :sn FOR UPDATE"));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    return {q.field(0).asInt64(), q.field(1).asString(), money::Amount::of(q.field(2)), false, QString()};
}

core::Outcome<> editLine(const core::Context& ctx, qint64 sn, const ShownLine* shown, LineField field,
                         const QString& text, int places)
{
    using R = core::Outcome<>;
    if (auto refused = rightsRefusal<R>(ctx))
        return *refused;
    const FieldSpec spec = specOf(field);
    const std::optional<QVariant> v = valueOf(spec, text, places);
    if (!v)
        return R::refuse(QString::fromUtf8(kBadValue), {}, core::Severity::Error);
    const QString column = columnName(spec.column);
    const CustomerChange change = changeOf(spec, *v);
    return core::saveInTransaction<R>(ctx.company(), [&] {
        // The line locked with what the change locks with it (every row of
        // its settlement, and of the one it names), at once, in key order,
        // before its value is read under lock: the line alone first held
        // one row of a settlement while the change's guard waited for the
        // others.
        lockChangedRows(ctx, RowSelection::ofRows({sn}), change);
        const auto was = storedText(ctx, sn, column);
        if (!was)
            core::rollBackWith(R::refuse(QString::fromUtf8(kLineGone), {}, core::Severity::Error));
        if (shown) {
            const StoredLine now = storedLine(ctx, sn);
            const QString changed = shownLineRefusal(*shown, now.party, now.docno, now.amount);
            if (!changed.isEmpty())
                core::rollBackWith(R::refuse(changed, {}, core::Severity::Error));
        }
        changeCustomerRows(ctx, RowSelection::ofRows({sn}), change);
        // One audit row per cell that changed: the line, the column, the
        // value it had and the one it has.
        const QString now = storedText(ctx, sn, column)->first;
        if (now != was->first)
            core::WriteTrace(ctx, QString::fromUtf8(kEditedLine) + column, was->second, was->first, now,
                             QString::number(sn));
        return R::done({});
    });
}

} // namespace

core::Outcome<> editCustomerLine(const core::Context& ctx, qint64 sn, LineField field, const QString& text, int places)
{
    return editLine(ctx, sn, nullptr, field, text, places);
}

core::Outcome<> editCustomerLine(const core::Context& ctx, qint64 sn, const ShownLine& shown, LineField field,
                                 const QString& text, int places)
{
    return editLine(ctx, sn, &shown, field, text, places);
}

core::Outcome<int> deleteCustomerLines(const core::Context& ctx, const QList<DeletedLine>& lines, const QString& details)
{
    using R = core::Outcome<int>;
    if (auto refused = rightsRefusal<R>(ctx))
        return *refused;
    if (lines.isEmpty())
        return R::done(0);
    return core::saveInTransaction<R>(ctx.company(), [&] {
        // Every line locked at once, in ascending key order whatever order
        // the screen listed them in, and read under the locks.
        QList<qint64> keys;
        for (const DeletedLine& l : lines)
            keys << l.sn;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        QHash<qint64, StoredLine> stored;
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn, applyx, compromise, IFNULL(srvcode, 0), IFNULL(agentid, 0), "
                                "TRIM(IFNULL(Docno, '')), IFNULL(amount, 0) FROM agentmove WHERE sn IN (%1) "
                                "ORDER BY sn FOR UPDATE")
                     .arg(keyList(keys)));
        q.open();
        for (; !q.eof(); q.next())
            stored.insert(q.field(0).asInt64(),
                          {q.field(4).asInt64(), q.field(5).asString(), money::Amount::of(q.field(6)),
                           carriesSettlement(q.field(1).asBoolean(), q.field(2).asString(), q.field(3).asInteger()),
                           q.field(2).asString()});
        q.close();
        for (const DeletedLine& l : lines) {
            const auto it = stored.constFind(l.sn);
            if (it == stored.constEnd())
                core::rollBackWith(R::refuse(QString::fromUtf8(kLineGone), {}, core::Severity::Error));
            if (l.shown) {
                const QString changed = shownLineRefusal(*l.shown, it->party, it->docno, it->amount);
                if (!changed.isEmpty())
                    core::rollBackWith(R::refuse(changed, {}, core::Severity::Error));
            }
            if (it->settled)
                core::rollBackWith(R::refuse(
                    QStringLiteral("هذا السجل ضمن التسوية رقم %1، يجب الغاء التسوية أولاً").arg(it->settlement), {},
                    core::Severity::Error));
        }
        int deleted = 0;
        for (qint64 sn : keys) {
            deleted += int(removeCustomerRows(ctx, RowSelection::ofRows({sn})));
            for (const DeletedLine& l : lines)
                if (l.sn == sn) {
                    core::WriteTrace(ctx, QStringLiteral("حذف من كشف حساب"), details, l.docno, QStringLiteral("0"),
                                     QString::number(sn));
                    break;
                }
        }
        return R::done(deleted);
    });
}

} // namespace ledger
