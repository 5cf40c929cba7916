#include "shell/core/VoucherRows.h"

#include "shell/core/FaultHook.h"

#include <QDateTime>
#include <QTime>

namespace core {

namespace {

QString timeNow(const Context& ctx) { return ctx.workstationNow().time().toString(QStringLiteral("HH:mm:ss")); }

} // namespace

vdb::Insert receiptInsert(const Context& ctx, const ReceiptRow& r)
{
    faultPoint("receipt");
    vdb::Insert ins(QStringLiteral("receipt"));
    ins.set(QStringLiteral("receiptno"), r.receiptno);
    if (r.srvcode != 0)
        ins.set(QStringLiteral("srvcode"), r.srvcode);
    ins.set(QStringLiteral("servcode"), r.servcode)
        .set(QStringLiteral("xdate"), r.xdate)
        .set(QStringLiteral("duedate"), r.duedate)
        .set(QStringLiteral("xtime"), timeNow(ctx))
        .set(QStringLiteral("docno"), r.docno)
        .set(QStringLiteral("name"), r.name)
        .set(QStringLiteral("description"), r.description)
        .set(QStringLiteral("xmoney"), r.xmoney.toVariant())
        .set(QStringLiteral("amount"), r.amount.toVariant())
        .set(QStringLiteral("PType"), r.ptype)
        .set(QStringLiteral("bank"), r.bank)
        .set(QStringLiteral("chequeno"), r.chequeno);
    if (r.clientbankaccno.isValid())
        ins.set(QStringLiteral("clientbankaccno"), r.clientbankaccno);
    ins.set(QStringLiteral("fracc"), r.fracc)
        .set(QStringLiteral("toacc"), r.toacc)
        .set(QStringLiteral("glaccno"), r.glaccno)
        .set(QStringLiteral("opid"), r.opid)
        .set(QStringLiteral("compid"), ctx.compId)
        .set(QStringLiteral("officeid"), ctx.officeId)
        .set(QStringLiteral("usersign"), r.usersign.isEmpty() ? ctx.userSign : r.usersign)
        .set(QStringLiteral("invoce_no"), r.entry)
        .set(QStringLiteral("xcurr"), r.xcurr)
        .set(QStringLiteral("toxcurr"), r.toxcurr)
        .set(QStringLiteral("xrate"), r.xrate.toVariant())
        .set(QStringLiteral("chqflg"), r.chqflg)
        .set(QStringLiteral("seqsn"), r.seqsn)
        .set(QStringLiteral("xstatus"), QStringLiteral("NW"));
    return ins;
}

vdb::Insert paidoutInsert(const Context& ctx, const PaidoutRow& r)
{
    faultPoint("paidout");
    vdb::Insert ins(QStringLiteral("paidout"));
    ins.set(QStringLiteral("returnno"), r.returnno);
    if (r.srvcode != 0)
        ins.set(QStringLiteral("srvcode"), r.srvcode);
    ins.set(QStringLiteral("xdate"), r.xdate)
        .set(QStringLiteral("xtime"), timeNow(ctx))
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
        .set(QStringLiteral("officeid"), r.officeid != 0 ? r.officeid : ctx.officeId)
        .set(QStringLiteral("usersign"), r.usersign.isEmpty() ? ctx.userSign : r.usersign)
        .set(QStringLiteral("cvstatus"), r.cvstatus)
        .set(QStringLiteral("status"), r.status);
    if (r.entry.isValid())
        ins.set(QStringLiteral("invoce_no"), r.entry);
    ins.set(QStringLiteral("xcurr"), r.xcurr)
        .set(QStringLiteral("toxcurr"), r.toxcurr)
        .set(QStringLiteral("xrate"), r.xrate.toVariant())
        .set(QStringLiteral("seqsn"), r.seqsn)
        .set(QStringLiteral("xstatus"), QStringLiteral("NW"));
    return ins;
}

} // namespace core
