/*
 * Turns a receipt or payment record into an insert that the caller sends, and settles the date
 * such a row keeps and the condition that finds a customer's receipts. voucherInsert lays down the
 * columns the two tables share; receiptInsert and paidoutInsert call it first and then add their
 * own, so a new shared column belongs in the helper. What a record does not give is either filled
 * from the context or left out of the insert.
 */
#include "shell/core/VoucherRows.h"

#include "shell/core/FaultHook.h"

#include <QDateTime>
#include <QTime>

namespace core {

namespace {

// The time of day to the second, written "hh:mm:ss" as the column keeps it.
QTime wholeSeconds(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// The columns both rows carry, after the voucher's number.
vdb::Insert voucherInsert(const Context& ctx, const char* table, const char* numberColumn, qint64 number,
                          const VoucherRow& r, int officeid)
{
    // Runs before the insert exists and takes the table's name as its own, so a fault raised here
    // leaves nothing half built.
    faultPoint(table);
    vdb::Insert ins(QString::fromLatin1(table));
    ins.set(QString::fromLatin1(numberColumn), number);
    if (r.srvcode != 0)
        ins.set(QStringLiteral("srvcode"), r.srvcode);
    ins.set(QStringLiteral("xdate"), r.xdate)
        .set(QStringLiteral("xtime"), wholeSeconds(ctx.workstationNow().time()))
        .set(QStringLiteral("docno"), r.docno)
        .set(QStringLiteral("name"), r.name)
        .set(QStringLiteral("description"), r.description)
        .set(QStringLiteral("xmoney"), r.xmoney.toVariant())
        .set(QStringLiteral("amount"), r.amount.toVariant())
        .set(QStringLiteral("PType"), r.ptype)
        .set(QStringLiteral("bank"), r.bank)
        .set(QStringLiteral("chequeno"), r.chequeno)
        .set(QStringLiteral("fracc"), r.fracc)
        .set(QStringLiteral("toacc"), r.toacc)
        .set(QStringLiteral("glaccno"), r.glaccno)
        .set(QStringLiteral("opid"), r.opid)
        .set(QStringLiteral("compid"), ctx.compId)
        .set(QStringLiteral("officeid"), officeid)
        .set(QStringLiteral("usersign"), r.usersign.isEmpty() ? ctx.userSign : r.usersign)
        .set(QStringLiteral("xcurr"), r.xcurr)
        .set(QStringLiteral("toxcurr"), r.toxcurr)
        .set(QStringLiteral("xrate"), r.xrate.toVariant())
        .set(QStringLiteral("seqsn"), r.seqsn)
        .set(QStringLiteral("xstatus"), QStringLiteral("NW"));
    return ins;
}

} // namespace

QString customerReceiptCondition(const QString& alias, const QString& param)
{
    // The digit test keeps mixed text away from the match: MySQL casts "12A" to 12, which would
    // otherwise pass as customer 12. `param` is given without its colon, which the pattern adds.
    return QStringLiteral("TRIM(%1.servcode) = '4' AND TRIM(%1.toacc) REGEXP '^[0-9]+$' "
                          "AND CAST(TRIM(%1.toacc) AS SIGNED) = :%2")
        .arg(alias, param);
}

vdb::Insert receiptInsert(const Context& ctx, const ReceiptRow& r)
{
    vdb::Insert ins = voucherInsert(ctx, "receipt", "receiptno", r.receiptno, r, ctx.officeId);
    ins.set(QStringLiteral("servcode"), r.servcode)
        .set(QStringLiteral("duedate"), r.duedate)
        .set(QStringLiteral("invoce_no"), r.entry)
        .set(QStringLiteral("chqflg"), r.chqflg);
    if (r.clientbankaccno.isValid())
        ins.set(QStringLiteral("clientbankaccno"), r.clientbankaccno);
    return ins;
}

vdb::Insert paidoutInsert(const Context& ctx, const PaidoutRow& r)
{
    vdb::Insert ins =
        voucherInsert(ctx, "paidout", "returnno", r.returnno, r, r.officeid != 0 ? r.officeid : ctx.officeId);
    ins.set(QStringLiteral("cvstatus"), r.cvstatus).set(QStringLiteral("status"), r.status);
    if (r.entry.isValid())
        ins.set(QStringLiteral("invoce_no"), r.entry);
    return ins;
}

QDate keptVoucherDate(const Context& ctx, const QDate& chosen)
{
    // The && binds before the ?:, so an administrator's invalid date also falls back to the
    // server's day.
    return ctx.rights.IsVantoroAdmin && chosen.isValid() ? chosen : ctx.serverNow().date();
}

} // namespace core
