/*
 * Keeps special commission percentages in two tables: spcomm, one row for each pair of vendor and
 * customer account, and vendorspcomm, one for each airline, vendor, issue type and ticket status.
 * An addition locks and looks for its key, then inserts, all in one transaction; a key already
 * there gives Duplicate and leaves the stored percentage as it was. A removal reads the row under
 * a lock, writes its old values to the audit trail and then deletes it, or returns false when
 * there is none. The remaining functions turn typed text into an amount, an amount into audit
 * text, and check a ticket status.
 */
#include "refdata/core/SpecialCommissions.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/Text.h"

#include <QRegularExpression>

#include <stdexcept>

namespace spcomm {

std::optional<money::Amount> parsePercent(const QString& text)
{
    // Only what the commission boxes let through: digits and one point.
    // At most six whole digits: what the percentage columns hold.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,6}(\\.\\d*)?|\\.\\d+)$"));
    // Trimmed before the match, since the pattern allows no blanks. "12", "12." and ".5" pass;
    // ".", "-3" and the seven digits of "1234567" do not.
    const QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    return money::Amount::parse(t, kPercentPlaces);
}

// Drops the zeros that say nothing after the point: "12.500" becomes "12.5%" and "10.000" becomes
// "10%".
QString percentText(const money::Amount& commission)
{
    QString text = commission.toString();
    // Zeros may be cut only behind a point; without this test "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // Once all decimals are gone the point is left at the end and goes too.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text + QLatin1Char('%');
}

// Compares exactly, case included: "nw" is refused, so callers pass the status in upper case and
// without blanks.
bool isTicketStatus(const QString& status)
{
    return status == QLatin1String("NW") || status == QLatin1String("VO") || status == QLatin1String("EX") ||
           status == QLatin1String("RF");
}

AddResult addCustomer(const core::Context& ctx, const CustomerCommission& c)
{
    if (c.vendorAccount.trimmed().isEmpty() || c.agencyAccount.trimmed().isEmpty())
        throw std::invalid_argument("a special commission needs a vendor and a customer account");
    vdb::Connection& company = ctx.company();
    try {
        return vdb::runInTransaction(company, [&] {
            vdb::Query q(company);
            // Only whether a row exists matters, not its sn. The lock on a row found holds until
            // the transaction ends.
            q.setSql(QStringLiteral("select sn from spcomm where Vglaccno = :x1 and Agencygl = :x2 for update"));
            q.bind(QStringLiteral("x1"), c.vendorAccount);
            q.bind(QStringLiteral("x2"), c.agencyAccount);
            q.open();
            if (!q.isEmpty())
                return AddResult::Duplicate;
            q.close();
            // The insert gives x1 to x6 anew, so the values of the select are dropped first. The
            // other functions here keep theirs on purpose.
            q.clearParams();
            q.setSql(QStringLiteral("insert into spcomm (Vglaccno, Agencygl, Airlineid, AgencyID, AgencyName, AgencyComm)"
                                    " values (:x1, :x2, :x3, :x4, :x5, :x6)"));
            q.bind(QStringLiteral("x1"), c.vendorAccount);
            q.bind(QStringLiteral("x2"), c.agencyAccount);
            // A blank vendor code goes in as null; converting it would store 0, which reads like a
            // number.
            q.bind(QStringLiteral("x3"), c.vendorCode.trimmed().isEmpty() ? QVariant() : QVariant(c.vendorCode.toLongLong()));
            // The customer's number in the one form every table keeps it in.
            q.bind(QStringLiteral("x4"), vtext::partyNumber(c.agencyId));
            q.bind(QStringLiteral("x5"), c.agencyName);
            q.bind(QStringLiteral("x6"), c.commission.toVariant());
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("عمولة خاصة"), c.agencyId + QLatin1Char(' ') + c.agencyName,
                             c.vendorCode + QLatin1Char(' ') + c.vendorName, percentText(c.commission),
                             QStringLiteral("0"));
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // The key is the last guard when another workstation saved the pair
        // at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::Duplicate;
    }
}

// The two accounts name the row, as in addCustomer. They are compared as passed, without trimming,
// just as addCustomer binds them.
bool removeCustomer(const core::Context& ctx, const QString& vendorAccount, const QString& agencyAccount)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        q.setSql(QStringLiteral("select Airlineid, AgencyID, AgencyName, AgencyComm from spcomm"
                                " where Vglaccno = :x1 and Agencygl = :x2 for update"));
        q.bind(QStringLiteral("x1"), vendorAccount);
        q.bind(QStringLiteral("x2"), agencyAccount);
        q.open();
        if (q.isEmpty())
            return false;
        // Written while the query is still open, because customer, airline and percentage are read
        // straight from its row. The audit thus shows what was stored, not what the caller
        // believed.
        core::WriteTrace(ctx, QStringLiteral("حذف عمولة خاصة "),
                         q.field(QStringLiteral("AgencyID")).asString() + QLatin1Char('-') +
                             q.field(QStringLiteral("AgencyName")).asString(),
                         q.field(QStringLiteral("Airlineid")).asString(),
                         percentText(money::Amount::of(q.field(QStringLiteral("AgencyComm")), kPercentPlaces)), QStringLiteral("0"));
        q.close();
        // The new statement uses the same x1 and x2, which stay bound from the select. Clearing
        // the parameters here would leave the delete without its key.
        q.setSql(QStringLiteral("delete from spcomm where Vglaccno = :x1 and Agencygl = :x2"));
        q.exec();
        return true;
    });
}

// All four of airline, vendor, issue type and status make the key, so one vendor may have a
// percentage for NW and another for RF with the same airline. The checks run before the
// transaction, and a value out of range raises std::invalid_argument.
AddResult addVendor(const core::Context& ctx, const VendorCommission& c)
{
    if (c.airline <= 0 || c.vendorAccount <= 0)
        throw std::invalid_argument("a vendor's special commission needs an airline and a vendor");
    if (c.tktype != 0 && c.tktype != 1)
        throw std::invalid_argument("the issue type is 0 (international) or 1 (domestic)");
    if (!isTicketStatus(c.status))
        throw std::invalid_argument("the ticket status is NW, VO, EX or RF");
    vdb::Connection& company = ctx.company();
    try {
        return vdb::runInTransaction(company, [&] {
            vdb::Query q(company);
            // The names skip x3, which is kept for the commission, so that the insert below can
            // use the same numbering.
            q.setSql(QStringLiteral("select sn from vendorspcomm where Airlineid = :x1 and vendorid = :x2"
                                    " and tktype = :x4 and tktStatus = :x5 for update"));
            q.bind(QStringLiteral("x1"), c.airline);
            q.bind(QStringLiteral("x2"), c.vendorAccount);
            q.bind(QStringLiteral("x4"), c.tktype);
            q.bind(QStringLiteral("x5"), c.status);
            q.open();
            if (!q.isEmpty())
                return AddResult::Duplicate;
            q.close();
            q.setSql(QStringLiteral("insert into vendorspcomm (Airlineid, vendorid, VendorComm, tktype, tktStatus)"
                                    " values (:x1, :x2, :x3, :x4, :x5)"));
            // Only the commission is new; x1, x2, x4 and x5 are still bound from the select, so
            // there must be no clearParams() in between.
            q.bind(QStringLiteral("x3"), c.commission.toVariant());
            q.exec();
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // Two workstations can both find the key free; the later insert then fails on it and is
        // reported like a row found by the select. Other errors go on to the caller.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::Duplicate;
    }
}

// Only the four key fields of the argument are used. Its commission is ignored, and the audited
// percentage comes from the stored row.
bool removeVendor(const core::Context& ctx, const VendorCommission& key)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        q.setSql(QStringLiteral("select VendorComm from vendorspcomm where Airlineid = :x1 and vendorid = :x2"
                                " and tktype = :x4 and tktStatus = :x5 for update"));
        q.bind(QStringLiteral("x1"), key.airline);
        q.bind(QStringLiteral("x2"), key.vendorAccount);
        q.bind(QStringLiteral("x4"), key.tktype);
        q.bind(QStringLiteral("x5"), key.status);
        q.open();
        if (q.isEmpty())
            return false;
        // Has to stand before close(), as the percentage is read from the open row. Audit row and
        // delete share the transaction.
        core::WriteTrace(ctx, QStringLiteral("حذف عمولة خاصة من مزود"), QString::number(key.vendorAccount),
                         QString::number(key.airline),
                         percentText(money::Amount::of(q.field(QStringLiteral("VendorComm")), kPercentPlaces)), QStringLiteral("0"));
        q.close();
        // Runs with the four key values bound for the select, so it removes the very row that was
        // locked and audited.
        q.setSql(QStringLiteral("delete from vendorspcomm where Airlineid = :x1 and vendorid = :x2"
                                " and tktype = :x4 and tktStatus = :x5"));
        q.exec();
        return true;
    });
}

} // namespace spcomm
