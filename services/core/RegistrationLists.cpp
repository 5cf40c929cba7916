/*
 * Feeds the service registration form: lists and fixed choices for its boxes, look-ups for the box
 * the operator has just left, and the claim of a TR number. The reading functions keep nothing
 * between calls; each opens its own query, on the company connection or, for staff signs, on the
 * operators connection. A look-up that finds nothing answers with an empty optional or empty text,
 * not an error. Only claimTrNumber writes, so the number openingLists proposes stays open to other
 * workstations until it is claimed.
 */
#include "services/core/RegistrationLists.h"

#include "ledger/core/LedgerRows.h"
#include "refdata/core/Lookups.h"

#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"

#include <algorithm>
#include <stdexcept>

namespace registration {

namespace {

// The installation whose operators all type the sale rate.
constexpr int kRateTypingInstallation = 82;

} // namespace

QList<ListItem> paymentTypes(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // A row whose status is NULL is left out as well, since in SQL a comparison with NULL is not
    // true.
    q.setSql(QStringLiteral("select payid, payname from paytypes where status <> :x1 order by payid"));
    q.bind(QStringLiteral("x1"), 0);
    q.open();
    QList<ListItem> items;
    for (; !q.eof(); q.next())
        items.append({q.field(QStringLiteral("payid")).asString(), q.field(QStringLiteral("payname")).asString()});
    return items;
}

QStringList currencies(const core::Context& ctx)
{
    return lookups::currencyCodes(ctx.company());
}

QList<ListItem> services(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // servcode breaks ties, so that the air ticket stays first when two
    // services share a list position.
    q.setSql(QStringLiteral("select servcode, servname from services where catag = :x1 order by sn, servcode"));
    q.bind(QStringLiteral("x1"), 1);
    q.open();
    QList<ListItem> items;
    for (; !q.eof(); q.next())
        items.append({q.field(QStringLiteral("servcode")).asString(), q.field(QStringLiteral("servname")).asString()});
    return items;
}

QStringList issuingSigns(vdb::Connection& operators, const QString& staffDatabase)
{
    const QString db = staffDatabase.trimmed();
    // A table's database cannot be bound as a parameter, so the name goes into the SQL text and
    // has to be checked before that. Here a bad name throws; issuingSign answers the same case
    // with empty text.
    if (!db.isEmpty() && !vdb::isSafeName(db))
        throw std::invalid_argument("not a database name: " + staffDatabase.toStdString());
    vdb::Query q(operators);
    // With "staff" the table becomes `staff`.alloperators; with an empty name the prefix vanishes
    // and plain alloperators remains.
    q.setSql(QStringLiteral("select usersign from %1alloperators order by usersign")
                 .arg(db.isEmpty() ? QString() : QLatin1Char('`') + db + QStringLiteral("`.")));
    q.open();
    QStringList signs;
    for (; !q.eof(); q.next())
        signs.append(q.field(QStringLiteral("usersign")).asString());
    return signs;
}

QString proposedTrNumber(const core::Context& ctx)
{
    return core::sixDigits(core::nextNumber(ctx, core::NumberSequence::TR));
}

bool saleRateEditable(bool canModifyRate, int compId)
{
    // Either condition is enough: installation 82 gets true even when canModifyRate is false.
    return canModifyRate || compId == kRateTypingInstallation;
}

QStringList issueTypes()
{
    return {QStringLiteral("International"), QStringLiteral("Domestic")};
}

QStringList statuses()
{
    return {QStringLiteral("NW"), QStringLiteral("VO"), QStringLiteral("EX"), QStringLiteral("RF"), QStringLiteral("MD")};
}

QStringList ageGroups()
{
    return {QStringLiteral("ADT"), QStringLiteral("CHD"), QStringLiteral("INF")};
}

QStringList ticketMedia()
{
    return {QStringLiteral("الكترونية"), QStringLiteral("ورقية")};
}

QStringList bookingClasses()
{
    // "A", where the form starts, is at index 3, so the first entry is not the default.
    return {QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("J"), QStringLiteral("A"), QStringLiteral("D"),
            QStringLiteral("Z"), QStringLiteral("Y"), QStringLiteral("B")};
}

OpeningLists openingLists(const core::Context& ctx, vdb::Connection& operators, const QString& staffDatabase,
                          bool canModifyRate)
{
    // The parts do not depend on one another, but an exception from one, such as issuingSigns on a
    // bad database name, leaves the caller with no lists at all.
    OpeningLists lists;
    lists.trNumber = proposedTrNumber(ctx);
    lists.paymentTypes = paymentTypes(ctx);
    lists.currencies = currencies(ctx);
    lists.services = services(ctx);
    lists.issuingSigns = issuingSigns(operators, staffDatabase);
    lists.saleRateEditable = saleRateEditable(canModifyRate, ctx.compId);
    return lists;
}

std::optional<FoundCustomer> customerByNumber(const core::Context& ctx, const QString& number)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select Agency, GenAccNo, maxdebit from agencies"
                         " where AgencyID = :x1 and agencyid <> '998899' and agencyid <> '778877'"
                         " and comp_Status <> 1"));
    // Special customers are not offered to the lower operator levels.
    if (ctx.operatorLevel < 2)
        q.add(QStringLiteral(" and isnotclient <> 1"));
    q.bind(QStringLiteral("x1"), vtext::partyNumber(number));
    q.open();
    if (q.eof())
        return std::nullopt;
    // Fields are read by position, so this order must follow the select list: Agency, GenAccNo,
    // maxdebit.
    return FoundCustomer{q.field(0).asString(), q.field(1).asString(), money::Amount::of(q.field(2), ctx.places)};
}

std::optional<money::Amount> debitLimitOfAccount(const core::Context& ctx, const QString& account)
{
    vdb::Query q(ctx.company());
    // Unlike customerByNumber, this filters on neither suspension nor operator level. No row gives
    // nullopt, which differs from a limit of zero: saveNewService skips its debt test when the
    // limit is zero.
    q.add(QStringLiteral("select maxdebit from agencies where GenAccNo = :x1"));
    q.bind(QStringLiteral("x1"), account);
    q.open();
    if (q.eof())
        return std::nullopt;
    return money::Amount::of(q.field(0), ctx.places);
}

std::optional<FoundVendor> activeVendor(const core::Context& ctx, const QString& code)
{
    // The empty test is needed because all_of is true for an empty range. Only the characters 0 to
    // 9 pass, so "12a", "-5" and " 12" return here without a query.
    if (code.isEmpty() || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select vendorname, glaccno, code from vendors where code = :x1 and inactive = 0"));
    q.bind(QStringLiteral("x1"), code);
    q.open();
    if (q.eof())
        return std::nullopt;
    // The code is taken from the row rather than from the argument, so the caller gets it as the
    // table holds it.
    return FoundVendor{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
}

QString issuingSign(vdb::Connection& operators, const QString& staffDatabase, const QString& sign)
{
    const QString db = staffDatabase.trimmed();
    // The caller cannot tell a bad database name from an unknown sign: both come back empty.
    if (!db.isEmpty() && !vdb::isSafeName(db))
        return {};
    vdb::Query q(operators);
    q.setSql(QStringLiteral("select usersign from %1alloperators where upper(usersign) = :x1")
                 .arg(db.isEmpty() ? QString() : QLatin1Char('`') + db + QStringLiteral("`.")));
    // Both sides are compared in upper case, but the stored spelling is returned: "ab" finds a
    // sign kept as "AB" and yields "AB". The argument is not trimmed.
    q.bind(QStringLiteral("x1"), sign.toUpper());
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

core::Outcome<> claimTrNumber(const core::Context& ctx, const QString& trNo, qint64 lastSeqSn)
{
    bool isNumber = false;
    // Leading zeros are accepted, so the six-digit "000123" claims 123, while the audit row keeps
    // the text as typed. A value beyond the range of int fails the conversion and is refused like
    // any other text that is no number.
    const int number = trNo.toInt(&isNumber);
    if (!isNumber)
        return core::Outcome<>::refuse(QStringLiteral("رقم طلب الاصدار غير صحيح"), QStringLiteral("edttr"),
                                       core::Severity::Error);
    using R = core::Outcome<>;
    // The body may run more than once, so the statement is built inside it and each attempt starts
    // with an empty one.
    return core::saveInTransaction<R>(ctx.company(), [&] {
        // The number and its audit row in the statement that commits: the
        // number's row, which every save drawing a TR number reads past, is
        // held for that statement only.
        ledger::DrawingStatement last;
        // The audit row is expanded to SQL text so that it can travel in the same statement as the
        // claim.
        last.after << core::claimStatement(ctx, core::NumberSequence::TR, number)
                   << core::traceRow(ctx, QStringLiteral("TR"), QStringLiteral("Increase TR"), trNo,
                                     QStringLiteral("0"), QString::number(lastSeqSn))
                          .expandedSql(ctx.company());
        try {
            // A duplicate key is the sign that the number is taken; no earlier read checks for it,
            // as another workstation could claim the number between the read and the write. Other
            // database errors are rethrown to saveInTransaction, which handles the retry after a
            // conflict.
            ledger::writeNumberedRows(ctx, last);
        } catch (const vdb::DbError& e) {
            // Claimed meanwhile by another workstation: refused, and no
            // audit row tells of a claim that did not happen.
            if (!vdb::isDuplicateKey(e))
                throw;
            // This leaves the body with the refusal as its result, so the success return below is
            // reached only when the write went through.
            core::rollBackWith(R::refuse(QStringLiteral("رقم طلب الاصدار مستخدم من قبل"), QStringLiteral("edttr"),
                                         core::Severity::Error));
        }
        return R::done({});
    });
}

} // namespace registration
