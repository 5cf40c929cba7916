/*
 * Writes single rows, by insert or by one update, along two paths. Tables with fixed names get a
 * statement with named parameters, bound value by value. The workstation scratch tables, whose
 * names vary, get a list of column and value pairs: proformaFields fills the shared columns, the
 * public writer appends its own, and insertScratchRow turns the list into SQL text. That path
 * checks the table name first, runs the insert, and if the table is missing creates it and inserts
 * once more. No function here begins or commits a transaction on the company connection, and
 * errors leave as exceptions.
 */
#include "shell/core/RowWriters.h"

#include "platform/db/Db.h"
#include "shell/core/Numbers.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <stdexcept>

namespace core {

namespace {

constexpr unsigned kNoSuchTable = 1146; // ER_NO_SUCH_TABLE

// Only the day of a date-time; an invalid one is stored as NULL.
QVariant dayOf(const QDateTime& dt)
{
    // The null still carries the date type, so the column is written with NULL rather than left
    // out of the statement.
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QDate>());
    return dt.date();
}

// Drops the milliseconds: 14:05:09.730 becomes 14:05:09.
QTime toSecond(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// Reads a decimal integer, ignoring blanks around it: " 42 " gives 42. Empty text, "12a", "4.5"
// and a number beyond 64 bits all raise, with `what` naming the argument in the message.
qint64 integerText(const QString& text, const char* what)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(std::string(what) + " is not an integer: \"" + text.toStdString() + '"');
    return v;
}

// Makes a workstation's scratch table from its template. DDL commits the
// open transaction in MariaDB, so inside a transaction the table is made
// over a second connection and the caller's unit of work stays whole.
void createScratchTable(vdb::Connection& conn, const QString& table, const QString& templ)
{
    // IF NOT EXISTS lets the call pass when another session has made the table in the meantime.
    const QString ddl = QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE `%2`").arg(table, templ);
    if (!conn.inTransaction()) {
        conn.execute(ddl);
        return;
    }
    // The second connection takes the same server, login, database and character set, so the
    // unqualified table names mean the same tables there. It is local and lives only for this one
    // statement.
    vdb::Connection side;
    side.server = conn.server;
    side.port = conn.port;
    side.userName = conn.userName;
    side.password = conn.password;
    side.database = conn.database;
    side.charset = conn.charset;
    side.connectTimeout = conn.connectTimeout;
    side.execute(ddl);
}

// Runs an insert into a workstation's scratch table, making the table first
// when the workstation has none yet.
void insertIntoScratch(vdb::Query& q, const QString& table, const QString& templ)
{
    try {
        q.exec();
    } catch (const vdb::DbError& e) {
        // Only a missing table is cured here; other errors go to the caller. When the setting
        // names the template itself there is nothing to copy from, so that error goes on too.
        if (e.code() != kNoSuchTable || table.compare(templ, Qt::CaseInsensitive) == 0)
            throw;
        createScratchTable(q.connection(), table, templ);
        // Runs the same statement a second time, outside the try, so a second failure reaches the
        // caller instead of looping.
        q.exec();
    }
}

// Returns the name unchanged or raises, so insertScratchRow can call it before any SQL is put
// together.
QString scratchName(const QString& name)
{
    // The name comes from the workstation's configuration file and is
    // written into the SQL text.
    if (!vdb::isSafeName(name))
        throw std::invalid_argument("unsafe scratch table name: \"" + name.toStdString() + '"');
    return name;
}

// `column` is a bare pointer that is not copied, so it must point to text that outlives the list;
// the string literals used here do.
struct Field {
    const char* column;
    QVariant value;
};

// What a proforma line holds in both scratch tables.
struct ProformaLine {
    // Both writers fill this struct by position, and many neighbouring members are strings.
    // Reordering members here without reordering both initialisers could still compile and put
    // values into the wrong columns.
    QDateTime xdate;
    int srvcode, invno, custid;
    QString custname, docno;
    money::Amount amount;
    QString opid, description, paxname, tktno, airlineid, xcurr;
    money::Rate xrate;
    money::Amount xmoney;
    // A variant because AddTempurProforma hands over a text and AddTempProforma a 64-bit integer.
    QVariant usn;
};

// Pairs the line's values with their columns. The company number comes from the context, not from
// the line, and both money values are rounded to the context's places while the rate is passed on
// unrounded.
QList<Field> proformaFields(const Context& ctx, const ProformaLine& l)
{
    return {{"xdate", dayOf(l.xdate)},
            {"srvcode", l.srvcode},
            {"invno", l.invno},
            {"custid", l.custid},
            {"custname", l.custname},
            {"docno", l.docno},
            {"amount", l.amount.rounded(ctx.places).toVariant()},
            {"opid", l.opid},
            {"gencompid", ctx.compId},
            {"description", l.description},
            {"paxname", l.paxname},
            {"tktno", l.tktno},
            {"airlineid", l.airlineid},
            {"xcurr", l.xcurr},
            {"xrate", l.xrate.toVariant()},
            {"xmoney", l.xmoney.rounded(ctx.places).toVariant()},
            {"usn", l.usn}};
}

// Writes one row into the workstation's scratch table named by `setting`
// (made from `templ` when missing).
void insertScratchRow(const Context& ctx, const QString& setting, const QString& templ, const QList<Field>& fields)
{
    const QString table = scratchName(setting);
    vdb::Insert ins(table);
    for (const Field& f : fields)
        ins.set(QLatin1String(f.column), f.value);
    vdb::Query q(ctx.company());
    // The values are already part of this text, so no bind follows and insertIntoScratch can run
    // the query again as it stands.
    q.setExpandedSql(ins.expandedSql(ctx.company()));
    insertIntoScratch(q, table, templ);
}

} // namespace

void AddInvDetail(const Context& ctx, const QDateTime& xdate, int srvcode, int invno, int custid,
                  const QString& custname, const QString& docno, const money::Amount& amount,
                  const QString& description, const QString& paxname, const QString& remarks,
                  const QString& airlineid, const QString& tr, const QString& usn, const QString& seqsn)
{
    // Both texts are parsed before the query exists, so a bad one raises with nothing written.
    const qint64 usnNo = integerText(usn, "usn");
    const qint64 seqsnNo = integerText(seqsn, "seqsn");
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("insert into invdetails (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                         "gencompid,description,paxname,remarks,airlineid, tr, usn, seqsn) "));
    q.add(QStringLiteral("values (:X1, :X2, :X3, :X4, :x5, :x6, :x7, :x8, :x9, :x10, :x11, :x12, :x13, :x14, "
                         ":x15, :x16)"));
    q.bind(QStringLiteral("X1"), dayOf(xdate));
    q.bind(QStringLiteral("X2"), srvcode);
    q.bind(QStringLiteral("X3"), invno);
    q.bind(QStringLiteral("X4"), custid);
    q.bind(QStringLiteral("x5"), custname);
    q.bind(QStringLiteral("x6"), docno);
    q.bind(QStringLiteral("x7"), amount.rounded(ctx.places).toVariant());
    // The operator is taken from the context here, whereas the proforma writers take `opid` from
    // their caller.
    q.bind(QStringLiteral("x8"), ctx.userSign);
    q.bind(QStringLiteral("x9"), ctx.compId);
    q.bind(QStringLiteral("x10"), description);
    q.bind(QStringLiteral("x11"), paxname);
    q.bind(QStringLiteral("x12"), remarks);
    q.bind(QStringLiteral("x13"), airlineid);
    q.bind(QStringLiteral("x14"), tr);
    q.bind(QStringLiteral("x15"), usnNo);
    q.bind(QStringLiteral("x16"), seqsnNo);
    q.exec();
}

void AddTempurProforma(const Context& ctx, const QDateTime& xdate, int srvcode, int invno, int custid,
                       const QString& custname, const QString& docno, const money::Amount& amount,
                       const QString& opid, const QString& description, const QString& paxname,
                       const QString& tktno, int extstatus, const QString& xcurr, const money::Rate& xrate,
                       const money::Amount& xmoney, int sn, const QString& airlineid, const QString& usn)
{
    QList<Field> fields = proformaFields(ctx, {xdate, srvcode, invno, custid, custname, docno, amount, opid,
                                               description, paxname, tktno, airlineid, xcurr, xrate, xmoney, usn});
    // The columns only this table's writer fills; the rest come from proformaFields.
    fields << Field{"extstatus", extstatus} << Field{"sn", sn};
    insertScratchRow(ctx, ctx.tempurProforma, QStringLiteral("tempurchproforma"), fields);
}

void AddTempProforma(const Context& ctx, const QDateTime& xdate, int sn, int srvcode, int invno, int custid,
                     const QString& custname, const QString& docno, const money::Amount& amount,
                     const QString& opid, const QString& description, const QString& paxname,
                     const QString& tktno, const QString& remarks, const QString& airlineid, const QString& tr,
                     const QString& status, const QString& xcurr, const money::Rate& xrate,
                     const money::Amount& xmoney, qint64 usn, qint64 seqsn)
{
    QList<Field> fields = proformaFields(ctx, {xdate, srvcode, invno, custid, custname, docno, amount, opid,
                                               description, paxname, tktno, airlineid, xcurr, xrate, xmoney, usn});
    // Here too only the writer's own columns are added; the office comes from the context, not
    // from an argument.
    fields << Field{"sn", sn} << Field{"remarks", remarks} << Field{"tr", tr} << Field{"status", status}
           << Field{"officeid", ctx.officeId} << Field{"seqsn", seqsn};
    insertScratchRow(ctx, ctx.tempProforma, QStringLiteral("temproforma"), fields);
}

void UpdateCashierPayment(const Context& ctx, const money::Amount& paid, const money::Amount& dueamount,
                          const QString& cashierid, int receiptno, const QDateTime& cashdate, int sn)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("update cashier set paid= :x1, dueamount= :x2, cashierid= :x3, receiptno= :x5 , "
                         "cashdate= :x6 where sn= :X4 "));
    q.bind(QStringLiteral("x1"), paid.rounded(ctx.places).toVariant());
    q.bind(QStringLiteral("x2"), dueamount.rounded(ctx.places).toVariant());
    q.bind(QStringLiteral("x3"), cashierid);
    q.bind(QStringLiteral("x5"), sixDigits(receiptno));
    // An invalid date sets the column to NULL, replacing the day stored before.
    q.bind(QStringLiteral("x6"), dayOf(cashdate));
    // Values are matched by name, not by order, so the key of the WHERE clause can be bound last.
    q.bind(QStringLiteral("X4"), sn);
    q.exec();
}

void AddCancelledVoucher(const Context& ctx, int DOCNO, const QString& RecType)
{
    // The clock is read once, so the day and the time belong to the same moment. Two readings
    // around midnight could pair the old day with 00:00:00.
    const QDateTime now = ctx.workstationNow();
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("INSERT INTO Cancel_recet (DOCNO,RecType,Xdate,XTime ) VALUES (:X1, :X2, :X4, :X5)"));
    q.bind(QStringLiteral("X1"), DOCNO);
    q.bind(QStringLiteral("X2"), RecType);
    q.bind(QStringLiteral("X4"), now.date());
    q.bind(QStringLiteral("X5"), toSecond(now.time()));
    q.exec();
}

void AddTRList(const Context& ctx, const QDateTime& xdate, const QString& trno, const QString& servtype,
               const QString& usersign, const QString& vendor, const QString& customer, const QString& servcode)
{
    // Parsed first, so a text that is no integer raises before the insert is built.
    const qint64 trNo = integerText(trno, "trno");
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("insert into trlist(xdate,trno,servtype,usersign,vendor,customer,servcode) "
                         "values(:x1,:x2,:x3,:x4,:x5,:x6,:x7)"));
    q.bind(QStringLiteral("x1"), dayOf(xdate));
    q.bind(QStringLiteral("x2"), trNo);
    q.bind(QStringLiteral("x3"), servtype);
    // The sign is the caller's argument, not the context's operator.
    q.bind(QStringLiteral("x4"), usersign);
    q.bind(QStringLiteral("x5"), vendor);
    q.bind(QStringLiteral("x6"), customer);
    q.bind(QStringLiteral("x7"), servcode);
    q.exec();
}

} // namespace core
