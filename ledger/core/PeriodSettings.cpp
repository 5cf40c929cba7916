/*
 * Reads and writes the fiscal-period row of a company database through the operators connection
 * handed in by the caller. A save passes two gates, the name and then the administrator's right,
 * before any transaction opens. Inside the transaction the row is written first and the audit
 * trace after it, so a failure in either undoes both. Loading has no rights check and takes no
 * lock.
 */
#include "ledger/core/PeriodSettings.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/NewDatabase.h"

#include <stdexcept>

namespace period {

std::optional<Settings> load(vdb::Connection& operators, const QString& database)
{
    vdb::Query q(operators);
    q.setSql(QStringLiteral("Select xdatabase, xFinancialYear, FrDate, ToDate, postservices, postGE, postCDnote, "
                            "postreceipt, PostPaidout, Created from periodinfo where xdatabase = :d"));
    q.bind(QStringLiteral("d"), database);
    q.open();
    if (q.eof())
        return std::nullopt;
    Settings s;
    // Fields are read by position, so this order must follow the Select list: field(5) is postGE
    // and fills journal, field(6) is postCDnote and fills notes.
    s.database = q.field(0).asString();
    s.financialYear = q.field(1).asInteger();
    s.from = q.field(2).asDate();
    s.to = q.field(3).asDate();
    s.services = q.field(4).asBoolean();
    s.journal = q.field(5).asBoolean();
    s.notes = q.field(6).asBoolean();
    s.receipts = q.field(7).asBoolean();
    s.payments = q.field(8).asBoolean();
    s.created = q.field(9).asDateTime();
    return s;
}

namespace {

Saved write(vdb::Connection& operators, const Settings& s, const QDateTime& now)
{
    vdb::Query q(operators);
    // The update branch depends on a unique key over xdatabase; without one, each save would add a
    // row.
    q.setSql(QStringLiteral(
        "INSERT INTO periodinfo (xdatabase, xFinancialYear, FrDate, ToDate, postservices, postGE, postCDnote, "
        "postreceipt, PostPaidout, Created) VALUES (:d, :y, :f, :t, :s, :g, :n, :r, :p, :c) "
        "ON DUPLICATE KEY UPDATE xFinancialYear = VALUES(xFinancialYear), FrDate = VALUES(FrDate), "
        "ToDate = VALUES(ToDate), postservices = VALUES(postservices), postGE = VALUES(postGE), "
        "postCDnote = VALUES(postCDnote), postreceipt = VALUES(postreceipt), PostPaidout = VALUES(PostPaidout), "
        "Created = VALUES(Created)"));
    q.bind(QStringLiteral("d"), s.database);
    q.bind(QStringLiteral("y"), s.financialYear);
    q.bind(QStringLiteral("f"), s.from);
    q.bind(QStringLiteral("t"), s.to);
    q.bind(QStringLiteral("s"), s.services ? 1 : 0);
    q.bind(QStringLiteral("g"), s.journal ? 1 : 0);
    q.bind(QStringLiteral("n"), s.notes ? 1 : 0);
    q.bind(QStringLiteral("r"), s.receipts ? 1 : 0);
    q.bind(QStringLiteral("p"), s.payments ? 1 : 0);
    // s.created is ignored, so settings loaded and saved again get a new time.
    q.bind(QStringLiteral("c"), now);
    // MariaDB counts an insert as 1 row and an update of an existing row as 2.
    return q.exec() == 1 ? Saved::Inserted : Saved::Updated;
}

} // namespace

QString notAdministrator() { return QStringLiteral("اقفال السنة المالية من صلاحيات مدير النظام فقط"); }

core::Outcome<Saved> save(vdb::Connection& operators, const core::Context& ctx, const Settings& s)
{
    // An empty name throws even for an operator who would be refused below.
    if (s.database.trimmed().isEmpty())
        throw std::invalid_argument("period settings need a database name");
    if (!ctx.rights.IsVantoroAdmin)
        return core::Outcome<Saved>::refuse(notAdministrator(), {}, core::Severity::Error);
    return core::Outcome<Saved>::done(vdb::runInTransaction(operators, [&] {
        const Saved saved = write(operators, s, ctx.workstationNow());
        // Built inside the lambda because a lock conflict can run it again; kept outside, the
        // digits would pile up.
        QString permissions;
        // With only services and receipts on this gives 10010, traced for 2024 as "2024 10010".
        for (const bool on : {s.services, s.journal, s.notes, s.receipts, s.payments})
            permissions += on ? u'1' : u'0';
        const QString day = QStringLiteral("dd/MM/yyyy");
        // Sent over the connection that holds the transaction; on another one the trace would
        // survive a rollback.
        core::WriteTraceVia(operators, ctx.connection ? ctx.connection->database : QString(), ctx,
                            QStringLiteral("اقفال السنة المالية"), s.database,
                            s.from.toString(day) + u'-' + s.to.toString(day),
                            QString::number(s.financialYear) + u' ' + permissions);
        return saved;
    }));
}

QStringList companyDatabases(vdb::Connection& connection) { return newdb::companyDatabases(connection); }

} // namespace period
