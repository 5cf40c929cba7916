#include "invoicing/core/CashierSearch.h"

#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/KeptChoices.h"

#include "platform/db/Db.h"
#include "platform/db/SharedTexts.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace invoicing {

using money::Amount;

namespace {

QString refusalOfCustomers() { return QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"); }

// A service is the same service by its key; an item written before the
// cashier file kept the key is known by its kind, carrier and document.
QString serviceKey(qint64 usn, int srvcode, const QString& airlineid, const QString& docno)
{
    if (usn != 0)
        return QStringLiteral("u%1").arg(usn);
    return QStringLiteral("d%1|%2|%3").arg(srvcode).arg(airlineid.trimmed(), docno.trimmed());
}

// An amount column read straight from its decimal text.
Amount amount(const vdb::Field& f) { return Amount::fromMinor(f.asMinor(money::kMaxPlaces), money::kMaxPlaces); }

} // namespace

const QList<ServiceKind>& pickerServiceKinds()
{
    static const QList<ServiceKind> kinds{
        {1, QStringLiteral("اصـــدار تذاكــــر")}, {3, QStringLiteral("حجـــز فندقـــــي")},
        {2, QStringLiteral("تأمين صحــــــي")},   {12, QStringLiteral("ايجـــار سيارات")},
        {13, QStringLiteral("اصدار تأشيرات")},
    };
    return kinds;
}

QList<CashierRow> searchCashier(const core::Context& ctx, const CashierFilter& f)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral(
        "SELECT a.sn, a.usn, dd.remarks, a.DocStatus, a.invstatus, a.xdate, a.custid, a.agentname, a.servcode, "
        "c.servname, a.description, a.airlineid, a.docno, a.paxname, a.total, a.amount, a.dueamount, a.status, a.tr"));
    q.add(QStringLiteral("FROM cashier a JOIN services c ON a.servcode = c.servcode "
                         "LEFT JOIN foreigntrans dd ON a.usn = dd.sn"));
    q.add(QStringLiteral("WHERE a.xcurr = :XCUR AND a.xdate >= :D1 AND a.xdate <= :D2"));
    q.bind(QStringLiteral("XCUR"), f.currency.trimmed());
    q.bind(QStringLiteral("D1"), f.from);
    q.bind(QStringLiteral("D2"), f.to);
    if (!(f.allBranches && ctx.operatorLevel > 2)) {
        q.add(QStringLiteral("AND a.genofficeid = :X99"));
        q.bind(QStringLiteral("X99"), ctx.officeId);
    }
    if (f.airline) {
        q.add(QStringLiteral("AND a.airlineid = :X1"));
        q.bind(QStringLiteral("X1"), *f.airline);
    }
    if (f.customer) {
        q.add(QStringLiteral("AND a.custid = :X2"));
        q.bind(QStringLiteral("X2"), *f.customer);
    }
    if (!f.staff.trimmed().isEmpty()) {
        q.add(QStringLiteral("AND a.opid = :X3"));
        q.bind(QStringLiteral("X3"), f.staff.trimmed());
    }
    if (f.servcode) {
        q.add(QStringLiteral("AND a.servcode = :X4"));
        q.bind(QStringLiteral("X4"), *f.servcode);
    }
    if (!f.remarks.isEmpty()) {
        // The text is sought as typed: its own % and _ are no wildcards.
        QString text = f.remarks;
        text.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        q.add(QStringLiteral("AND dd.remarks LIKE :remarks ESCAPE '!'"));
        q.bind(QStringLiteral("remarks"), QLatin1Char('%') + text + QLatin1Char('%'));
    }
    q.add(QStringLiteral("ORDER BY a.xdate, a.dueamount DESC, a.sn"));
    q.open();

    QList<CashierRow> rows;
    rows.reserve(q.recordCount());
    vdb::SharedTexts status, customer, service, description, carrier;
    for (; !q.eof(); q.next()) {
        CashierRow& r = rows.emplaceBack();
        r.sn = q.field(0).asInt64();
        r.usn = q.field(1).asInt64();
        r.remarks = q.field(2).asString();
        r.docStatus = status(q.field(3));
        r.invoiced = q.field(4).asInteger() != 0;
        r.xdate = q.field(5).asDate();
        r.custid = q.field(6).asInt64();
        r.agentname = customer(q.field(7));
        r.servcode = q.field(8).asInteger();
        r.servname = service(q.field(9));
        r.description = description(q.field(10));
        r.airlineid = carrier(q.field(11));
        r.docno = q.field(12).asString();
        r.paxname = q.field(13).asString();
        r.total = amount(q.field(14));
        r.amount = amount(q.field(15));
        r.dueamount = amount(q.field(16));
        r.status = q.field(17).asInteger();
        r.tr = q.field(18).asString();
    }
    return rows;
}

core::Outcome<Appended> appendToInvoice(const core::Context& ctx, const QList<CashierRow>& chosen,
                                        InvoiceAmount which)
{
    using Result = core::Outcome<Appended>;
    if (chosen.isEmpty())
        return Result::done({});
    // One invoice, one customer: by the customer's number, since two
    // customers may share a name.
    const qint64 custid = chosen.first().custid;
    for (const CashierRow& r : chosen)
        if (r.custid != custid)
            return Result::refuse(refusalOfCustomers(), {}, core::Severity::Error);

    const QString table = scratchTable(ctx);
    return vdb::runInTransaction(ctx.company(), [&]() -> Result {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT custid, usn, srvcode, airlineid, docno FROM `%1` FOR UPDATE")
                     .arg(table));
        q.open();
        QSet<QString> held;
        for (; !q.eof(); q.next()) {
            if (!q.field(0).isNull() && q.field(0).asInt64() != custid)
                return Result::refuse(refusalOfCustomers(), {}, core::Severity::Error);
            held.insert(serviceKey(q.field(1).asInt64(), q.field(2).asInteger(), q.field(3).asString(),
                                   q.field(4).asString()));
        }
        q.close();
        // An item already on an invoice, or a refund already paid, is not
        // taken again: its state is read now, under lock, whatever the list
        // showed when it was searched. The lock is the exclusive one the
        // check of the shown figures takes next, on every chosen item in the
        // order of their keys: a shared lock raised there met the cashier
        // file's choice of the same item (or another picker's) in a circle.
        // The state is read beside the lock, not asked in the read's
        // condition: items it did not match were let go, at read committed,
        // all but the last read, which the check then held while it waited
        // for a lower one that a sale's check had taken meanwhile.
        {
            QList<qint64> sns;
            for (const CashierRow& r : chosen)
                sns << r.sn;
            vdb::Query inv(ctx.company());
            inv.setSql(QStringLiteral("SELECT airlineid, docno, invstatus <> 0 OR invno <> 0, %2 FROM cashier "
                                      "WHERE sn IN (%1) ORDER BY sn FOR UPDATE")
                           .arg(idList(sns), cashierItemTakenSql(QString())));
            inv.open();
            for (; !inv.eof(); inv.next()) {
                if (!inv.field(3).asBoolean())
                    continue;
                const QString fulldoc =
                    inv.field(0).asString().trimmed() + QLatin1Char('-') + inv.field(1).asString().trimmed();
                return Result::refuse(inv.field(2).asBoolean() ? alreadyInvoicedText(fulldoc) : paidRefundText(fulldoc),
                                      {}, core::Severity::Error);
            }
        }
        core::faultPoint("pickedheld");
        // The lines copy the figures the search showed (in its one currency).
        {
            QList<ShownCashierRow> shown;
            for (const CashierRow& r : chosen)
                shown << ShownCashierRow{r.sn, r.total, r.amount, std::nullopt, r.custid, r.fulldoc()};
            if (const std::optional<QString> changed = changedSinceShown(ctx, shown))
                return Result::refuse(*changed, {}, core::Severity::Error);
        }
        for (const CashierRow& r : chosen) {
            const QString key = serviceKey(r.usn, r.servcode, r.airlineid, r.docno);
            if (held.contains(key))
                return Result::refuse(QStringLiteral("توجد خدمة بنفس البيانات في هذه الفاتورة ") + r.fulldoc(), {},
                                      core::Severity::Error);
            // The same item chosen twice goes on once.
            held.insert(key);
        }

        core::faultPoint("tempinv");
        vdb::Insert ins(table);
        QSet<QString> written;
        for (const CashierRow& r : chosen) {
            if (written.contains(serviceKey(r.usn, r.servcode, r.airlineid, r.docno)))
                continue;
            written.insert(serviceKey(r.usn, r.servcode, r.airlineid, r.docno));
            ins.row()
                .set(QStringLiteral("xdate"), r.xdate)
                .set(QStringLiteral("srvcode"), r.servcode)
                .set(QStringLiteral("invno"), 0)
                .set(QStringLiteral("custid"), r.custid)
                .set(QStringLiteral("custname"), r.agentname)
                .set(QStringLiteral("docno"), r.docno)
                .set(QStringLiteral("amount"), (which == InvoiceAmount::Value ? r.total : r.amount).toVariant())
                .set(QStringLiteral("opid"), ctx.userSign)
                .set(QStringLiteral("gencompid"), ctx.compId)
                .set(QStringLiteral("description"), r.description)
                .set(QStringLiteral("paxname"), r.paxname)
                .set(QStringLiteral("airlineid"), r.airlineid)
                .set(QStringLiteral("tr"), r.tr)
                .set(QStringLiteral("usn"), r.usn != 0 ? QVariant(r.usn) : QVariant(QMetaType::fromType<qint64>()));
        }
        Appended a;
        a.rows = int(ins.exec(ctx.company()));
        // What their ledger rows are now, for the save to compare.
        QList<qint64> usns;
        for (const CashierRow& r : chosen)
            if (r.usn > 0 && !usns.contains(r.usn))
                usns << r.usn;
        ledger::keepChosenServices(ctx, table, usns);
        a.custid = custid;
        a.custname = chosen.first().agentname;
        return Result::done(a);
    });
}

bool markInvoiced(const core::Context& ctx, qint64 sn, bool invoiced)
{
    return vdb::runInTransaction(ctx.company(), [&] {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT airlineid, docno FROM cashier WHERE sn = :sn FOR UPDATE"));
        q.bind(QStringLiteral("sn"), sn);
        q.open();
        if (q.isEmpty())
            return false;
        const QString airlineid = q.field(0).asString(), docno = q.field(1).asString();
        q.close();
        q.setSql(QStringLiteral("UPDATE cashier SET invstatus = :x1 WHERE sn = :sn"));
        q.bind(QStringLiteral("x1"), invoiced ? 1 : 0);
        q.bind(QStringLiteral("sn"), sn);
        q.exec();
        core::faultPoint("traceop");
        core::WriteTrace(ctx, invoiced ? QStringLiteral("الغاء لون الفوترة") : QStringLiteral("الغاء فوترة"), airlineid,
                         docno, QStringLiteral("0"), QStringLiteral("0"));
        return true;
    });
}

} // namespace invoicing
