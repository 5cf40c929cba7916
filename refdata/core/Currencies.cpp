/*
 * Reads and writes the currency list and the exchange rates through parameterised queries on a
 * company connection. Saving a currency and setting a rate follow one path: normalise or check the
 * input, open a transaction, read the rows concerned with a lock, write, and add the audit rows
 * before the transaction ends. A rate is kept in two directions, so a change to one pair also
 * reaches the reverse row, and the history gets one row for both. Refusals come back as result
 * values, while malformed input and unexpected database errors are thrown.
 */
#include "refdata/core/Currencies.h"

#include "refdata/core/Lookups.h"

#include "shell/core/Audit.h"

#include "platform/clock/Clock.h"

#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <stdexcept>

namespace currencies {

namespace {

// A rate as the audit rows show it, without trailing zeros ("0.5", "1").
QString auditRate(const money::Rate& rate)
{
    // The zeros go first and the point after them: "0.500000" becomes "0.5", and "1.000000"
    // becomes "1." and then "1". The loop relies on the text having a decimal point; without one,
    // the zeros of a whole number such as 10 would be cut as well.
    QString text = rate.toString();
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}


// With `lock` the row is read "for update", which holds it only as long as the surrounding
// transaction, so saveCurrency asks for the lock inside runInTransaction and the plain lookup does
// not. The field numbers below follow the order of the select list, so a column added to it
// belongs at the end.
std::optional<Currency> findCurrency(vdb::Connection& company, const QString& code, bool lock)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select sn, xcurr, name, xcurrx, decimalplace, xrate from currnsz where xcurr = :c"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("c"), code);
    q.open();
    if (q.eof())
        return std::nullopt;
    Currency c;
    c.sn = q.field(0).asInteger();
    c.xcurr = q.field(1).asString();
    c.name = q.field(2).asString();
    c.xcurrx = q.field(3).asString();
    c.decimalplace = q.field(4).asInteger();
    c.xrate = Rate::of(q.field(5));
    return c;
}

// Whether another currency than `except` (the one being replaced, or none)
// has the value in `column`.
bool taken(vdb::Connection& company, const QString& column, const QVariant& value, const QString& except,
           bool lock)
{
    vdb::Query q(company);
    // A column name cannot be a bound parameter, so it is put into the text; the callers pass only
    // the literals "sn" and "xcurr". The value itself is bound.
    q.add(QStringLiteral("select xcurr from currnsz where %1 = :v").arg(column));
    if (!except.isEmpty())
        q.add(QStringLiteral("and xcurr <> :e"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("v"), value);
    // The same test as for the clause above: the parameter is bound only when the statement
    // contains it.
    if (!except.isEmpty())
        q.bind(QStringLiteral("e"), except);
    q.open();
    return !q.eof();
}

bool snTaken(vdb::Connection& company, int sn, const QString& except, bool lock)
{
    return taken(company, QStringLiteral("sn"), sn, except, lock);
}

// A currency keeping its own code while being edited is not a clash, because `except` leaves its
// row out of the search.
bool codeTaken(vdb::Connection& company, const QString& code, const QString& except, bool lock)
{
    return taken(company, QStringLiteral("xcurr"), code, except, lock);
}

bool sameCurrency(const QString& from, const QString& to)
{
    // Codes compare as the tables compare them: without regard to case.
    return from.trimmed().compare(to.trimmed(), Qt::CaseInsensitive) == 0;
}

// Blank text counts as missing. This runs before checkRate, which would otherwise take two blank
// codes for the same currency.
void requireCodes(const QString& from, const QString& to)
{
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        throw std::invalid_argument("a rate needs both currencies");
}

// The pair's row number and rate, locked for the rest of the transaction.
struct LockedPair {
    // Key of the row, by which setPairRate finds it again for the update.
    int sn = 0;
    // The rate before the change, kept for the audit row.
    Rate rate;
};
std::optional<LockedPair> lockPair(vdb::Connection& company, const QString& from, const QString& to)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select sn, xrate from exchangecurr where fcurr = :f and tcurr = :t for update"));
    q.bind(QStringLiteral("f"), from);
    q.bind(QStringLiteral("t"), to);
    q.open();
    if (q.eof())
        return std::nullopt;
    return LockedPair{q.field(0).asInteger(), Rate::of(q.field(1))};
}

// One audit row per pair whose rate was set, with the rate it had (none for
// a pair added) and the rate it has: every foreign posting takes it.
void auditPair(const core::Context& ctx, const QString& operation, const QString& from, const QString& to,
               const std::optional<Rate>& before, const Rate& after)
{
    core::WriteTraceChange(ctx, operation, from + QStringLiteral(" > ") + to, before ? auditRate(*before) : QString(),
                           auditRate(after));
}

// Changes the one row that lockPair has found and locked, so the codes need no second comparison.
void setPairRate(vdb::Connection& company, int sn, const Rate& rate)
{
    vdb::Query q(company);
    q.add(QStringLiteral("update exchangecurr set xrate = :r where sn = :s"));
    // Bound as decimal text, so the rate does not pass through a binary floating-point value on
    // its way to the table.
    q.bind(QStringLiteral("r"), rate.toString());
    q.bind(QStringLiteral("s"), sn);
    q.exec();
}

// The row's `sn` is not given here but left to the table; lockPair reads it back when the pair is
// changed later.
void insertPair(vdb::Connection& company, const QString& from, const QString& to, const Rate& rate)
{
    vdb::Query q(company);
    q.add(QStringLiteral("insert into exchangecurr (fcurr, tcurr, xrate) values (:f, :t, :r)"));
    q.bind(QStringLiteral("f"), from);
    q.bind(QStringLiteral("t"), to);
    q.bind(QStringLiteral("r"), rate.toString());
    q.exec();
}

void writeHistory(vdb::Connection& company, const QString& from, const QString& to, const Rate& rate,
                  const QString& opsign)
{
    const QDateTime now = vclock::nowLocal();
    // Seconds and milliseconds are dropped: a rate set at 14:37:52 is recorded at 14:37:00.
    const QDateTime toMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
    vdb::Query q(company);
    q.add(QStringLiteral("insert into ratehistory (xdate, frcurr, tocurr, xrate, xrateSale, opsign, remarks, status)"));
    q.add(QStringLiteral("values (:d, :f, :t, :r, :s, :o, '', '')"));
    q.bind(QStringLiteral("d"), toMinute);
    q.bind(QStringLiteral("f"), from);
    q.bind(QStringLiteral("t"), to);
    q.bind(QStringLiteral("r"), rate.toString());
    // The reverse rate goes into the same row: 4 is recorded together with 0.25. The rate must not
    // be zero, which checkRate has made sure of before either caller gets here.
    q.bind(QStringLiteral("s"), rate.reciprocal().toString());
    q.bind(QStringLiteral("o"), opsign);
    q.exec();
}

} // namespace

// ---------------------------------------------------------------- currencies

std::optional<Currency> find(vdb::Connection& company, const QString& code)
{
    return findCurrency(company, code.trimmed(), false);
}

QStringList codes(vdb::Connection& company)
{
    return lookups::currencyCodes(company);
}

// Works in two steps: the schema is asked which tables have one of the four currency columns, then
// each is probed for the code until the first hit. The list is read to its end and closed before
// the probes start.
bool currencyInUse(vdb::Connection& company, const QString& code)
{
    // Every table with a currency column, so that tables added later are
    // checked too.
    vdb::Query tables(company);
    tables.add(QStringLiteral("select table_name, column_name from information_schema.columns"));
    tables.add(QStringLiteral("where table_schema = database() and lower(table_name) <> 'currnsz'"));
    tables.add(QStringLiteral("and lower(column_name) in ('xcurr', 'fcurr', 'tcurr', 'glxcurr')"));
    tables.add(QStringLiteral("order by table_name, column_name"));
    tables.open();
    QList<std::pair<QString, QString>> columns;
    for (; !tables.eof(); tables.next())
        columns.append({tables.field(0).asString(), tables.field(1).asString()});
    tables.close();
    vdb::Query q(company);
    for (const auto& [table, column] : columns) {
        // Table and column names are put into the statement text, so only names that pass
        // isSafeName are used.
        if (!vdb::isSafeName(table) || !vdb::isSafeName(column))
            continue;
        q.clear();
        // One row is enough to answer the question, so the search stops at the first.
        q.add(QStringLiteral("select 1 from `%1` where `%2` = :c limit 1").arg(table, column));
        q.bind(QStringLiteral("c"), code);
        q.open();
        const bool used = !q.eof();
        q.close();
        if (used)
            return true;
    }
    return false;
}

SaveOutcome saveCurrency(const core::Context& ctx, const Currency& currency, const QString& replacing)
{
    vdb::Connection& company = ctx.company();
    Currency c = currency;
    // Normalised before the checks, so that the length is measured on what will be stored: " usd "
    // becomes "USD" and passes with three characters.
    c.xcurr = c.xcurr.trimmed().toUpper();
    if (c.xcurr.isEmpty() || c.xcurr.size() > 3)
        throw std::invalid_argument("a currency code has one to three characters");
    if (c.sn < 0 || c.sn > 999)
        throw std::invalid_argument("a currency's order number has up to three digits");
    if (c.decimalplace < 0 || c.decimalplace > 4)
        throw std::invalid_argument("a currency has 0 to 4 decimal places");
    // Brought to the same form as the new code, so the two can be compared. Empty means that
    // nothing is being replaced.
    const QString original = replacing.trimmed().toUpper();

    try {
        return vdb::runInTransaction(company, [&]() -> SaveOutcome {
            // Locking reads: a workstation saving the same number or code at
            // the same moment waits here, then sees this one's row.
            if (snTaken(company, c.sn, original, true))
                return {SaveResult::SnTaken, std::nullopt};
            if (codeTaken(company, c.xcurr, original, true))
                return {SaveResult::CodeTaken, std::nullopt};

            // Stays empty both when nothing is being replaced and when the row named has gone
            // meanwhile; either way the insert below is taken.
            std::optional<Currency> old;
            if (!original.isEmpty())
                old = findCurrency(company, original, true);
            // The usage search runs only when the code really changes. Editing the name or the
            // order number of a currency in use is therefore allowed, while renaming it is
            // refused.
            if (old && old->xcurr != c.xcurr && currencyInUse(company, old->xcurr))
                return {SaveResult::CodeInUse, std::nullopt};
            vdb::Query q(company);
            if (old) {
                // The row is changed in place, so that a currency is never
                // missing from the list while it is being edited.
                q.add(QStringLiteral("update currnsz set xcurr = :c, sn = :s, name = :n, xcurrx = :x,"));
                // `xrate` is not among the columns set, so the stored rate survives the edit. The
                // row is found by its former code, since `xcurr` itself may change in this
                // statement.
                q.add(QStringLiteral("  decimalplace = :d where xcurr = :o"));
                q.bind(QStringLiteral("o"), original);
            } else {
                q.add(QStringLiteral("insert into currnsz (xcurr, xrate, name, xcurrx, sn, decimalplace)"));
                q.add(QStringLiteral("values (:c, 1, :n, :x, :s, :d)"));
            }
            // Both statements use these five parameter names, so they are bound once for either;
            // only the update has `:o` as well.
            q.bind(QStringLiteral("c"), c.xcurr);
            q.bind(QStringLiteral("n"), c.name);
            q.bind(QStringLiteral("x"), c.xcurrx);
            q.bind(QStringLiteral("s"), c.sn);
            q.bind(QStringLiteral("d"), c.decimalplace);
            q.exec();
            const SaveOutcome outcome = old ? SaveOutcome{SaveResult::Replaced, old}
                                            : SaveOutcome{SaveResult::Added, std::nullopt};
            // A replacement leaves two audit rows, the removal first and the addition after it; a
            // plain addition leaves only the second.
            if (old)
                core::WriteTrace(ctx, QStringLiteral("حذف عملة"), old->xcurr, auditRate(old->xrate), QString(),
                                 QStringLiteral("0"));
            core::WriteTrace(ctx, QStringLiteral("اضافة عملة"), c.xcurr, QStringLiteral("سعر الصرف"), QString(),
                             QStringLiteral("0"));
            return outcome;
        });
    } catch (const vdb::DbError& e) {
        // The unique keys are the last guard when another server of a
        // cluster took the number or the code at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        // Plain reads are enough here, as they only find out which key clashed. The order is that
        // of the transaction, so the number is reported first when both are taken.
        if (snTaken(company, c.sn, original, false))
            return {SaveResult::SnTaken, std::nullopt};
        if (codeTaken(company, c.xcurr, original, false))
            return {SaveResult::CodeTaken, std::nullopt};
        // The key clashed but neither value is found now, so there is no result that fits and the
        // original error goes on.
        throw;
    }
}

// ---------------------------------------------------------------- rates

RateResult checkRate(const QString& from, const QString& to, const Rate& rate)
{
    // Must come before the reciprocal is taken below, so that no division by zero is asked for.
    if (!rate.isPositive())
        return RateResult::NotPositive;
    if (sameCurrency(from, to) && rate != Rate::one())
        return RateResult::SameCurrencyNotOne;
    // The reverse pair must keep a rate too: a stored 0 reads as "no rate".
    if (rate.reciprocal().isZero())
        return RateResult::TooLarge;
    // Means only that the rate may be saved; nothing has been written. At six decimals 1000000
    // still passes, its reverse being 0.000001, while 4000000 is refused above because 0.00000025
    // rounds to 0.
    return RateResult::Saved;
}

QString addRateOperation() { return QStringLiteral("اضافة سعر صرف"); }
QString modifyRateOperation() { return QStringLiteral("تعديل سعر صرف"); }

RateResult addPair(const core::Context& ctx, const QString& from, const QString& to, const Rate& rate)
{
    vdb::Connection& company = ctx.company();
    const QString& opsign = ctx.userSign;
    requireCodes(from, to);
    // Checked before the transaction opens, so a refused rate takes no locks.
    const RateResult check = checkRate(from, to, rate);
    if (check != RateResult::Saved)
        return check;
    const QString f = from.trimmed();
    const QString t = to.trimmed();
    try {
        return vdb::runInTransaction(company, [&] {
            if (lockPair(company, f, t))
                return RateResult::PairExists;
            insertPair(company, f, t, rate);
            auditPair(ctx, addRateOperation(), f, t, std::nullopt, rate);
            // For a currency against itself the reverse is the very row just inserted; without
            // this test it would be found and set a second time.
            if (!sameCurrency(f, t)) {
                // A pair keeps one rate: a reverse row left by an earlier
                // pair takes the new reverse rate instead of a second row.
                const Rate reverse = rate.reciprocal();
                if (const std::optional<LockedPair> was = lockPair(company, t, f)) {
                    setPairRate(company, was->sn, reverse);
                    auditPair(ctx, modifyRateOperation(), t, f, was->rate, reverse);
                } else {
                    insertPair(company, t, f, reverse);
                    auditPair(ctx, addRateOperation(), t, f, std::nullopt, reverse);
                }
            }
            // One history row covers both directions, since it carries the reverse rate too.
            writeHistory(company, f, t, rate, opsign);
            return RateResult::Saved;
        });
    } catch (const vdb::DbError& e) {
        // Another workstation added the pair at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        // The error does not say which row clashed, so the pair is looked up. Only if `from` ->
        // `to` is there now is PairExists the right answer; otherwise the error is passed on.
        vdb::Query q(company);
        q.add(QStringLiteral("select sn from exchangecurr where fcurr = :f and tcurr = :t"));
        q.bind(QStringLiteral("f"), f);
        q.bind(QStringLiteral("t"), t);
        q.open();
        if (q.eof())
            throw;
        return RateResult::PairExists;
    }
}

// Unlike addPair, this has no handling of duplicate keys: rows of `exchangecurr` are only updated
// by their `sn`, and their codes stay as they are.
RateResult updateRate(const core::Context& ctx, const QString& from, const QString& to, const Rate& rate)
{
    vdb::Connection& company = ctx.company();
    const QString& opsign = ctx.userSign;
    requireCodes(from, to);
    const RateResult check = checkRate(from, to, rate);
    if (check != RateResult::Saved)
        return check;
    const QString f = from.trimmed();
    const QString t = to.trimmed();
    return vdb::runInTransaction(company, [&] {
        // The forward pair must exist before anything is written, so NoSuchPair leaves both
        // directions and the history untouched.
        const std::optional<LockedPair> pair = lockPair(company, f, t);
        if (!pair)
            return RateResult::NoSuchPair;
        setPairRate(company, pair->sn, rate);
        auditPair(ctx, modifyRateOperation(), f, t, pair->rate, rate);
        if (!sameCurrency(f, t)) {
            if (const std::optional<LockedPair> reverse = lockPair(company, t, f)) {
                // Derived from the new rate, not from the reverse row's old one: setting 4 stores
                // 0.25 here whatever was there before.
                setPairRate(company, reverse->sn, rate.reciprocal());
                auditPair(ctx, modifyRateOperation(), t, f, reverse->rate, rate.reciprocal());
            }
        }
        writeHistory(company, f, t, rate, opsign);
        return RateResult::Saved;
    });
}

} // namespace currencies
