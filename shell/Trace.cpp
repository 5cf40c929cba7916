/*
 * Gives the forms the audit and row-writing functions of core without their having to pass an
 * operator context. Each function here makes one call to its namesake in core, with the main
 * window's context put in front and the other arguments in the same order. Nothing is checked,
 * converted or caught on the way, so an exception from core reaches the caller.
 */
#include "shell/Trace.h"

#include "shell/MF.h"
#include "shell/core/Audit.h"
#include "shell/core/RowWriters.h"

#include <stdexcept>

namespace {

// The context is asked for again at every call and not stored here, so a write uses what
// mainContext() returns at that moment.
const core::Context& ctx()
{
    return mainContext();
}

} // namespace

void WriteTrace(const QString& Operation, const QString& Details, const QString& More1,
                const QString& More2, const QString& USN)
{
    core::WriteTrace(ctx(), Operation, Details, More1, More2, USN);
}

// srvcode, invno and custid are neighbouring ints, and the texts after the amount are all QString:
// two of them swapped would still compile, so check the order against core when changing either
// list.
void AddInvDetail(const QDateTime& xdate, int srvcode, int invno, int custid, const QString& custname,
                  const QString& docno, const money::Amount& amount, const QString& description,
                  const QString& paxname, const QString& remarks, const QString& airlineid,
                  const QString& tr, const QString& usn, const QString& seqsn)
{
    core::AddInvDetail(ctx(), xdate, srvcode, invno, custid, custname, docno, amount, description, paxname,
                       remarks, airlineid, tr, usn, seqsn);
}

// Here `sn` stands after xmoney and `usn` is a text, unlike in AddTempProforma, so an argument
// list cannot be copied from one to the other.
void AddTempurProforma(const QDateTime& xdate, int srvcode, int invno, int custid,
                       const QString& custname, const QString& docno, const money::Amount& amount,
                       const QString& opid, const QString& description, const QString& paxname,
                       const QString& tktno, int extstatus, const QString& xcurr, const money::Rate& xrate,
                       const money::Amount& xmoney, int sn, const QString& airlineid, const QString& usn)
{
    core::AddTempurProforma(ctx(), xdate, srvcode, invno, custid, custname, docno, amount, opid, description,
                            paxname, tktno, extstatus, xcurr, xrate, xmoney, sn, airlineid, usn);
}

// `sn` comes second here, directly before three more ints, and usn and seqsn are 64-bit numbers,
// where AddInvDetail takes both as texts.
void AddTempProforma(const QDateTime& xdate, int sn, int srvcode, int invno, int custid,
                     const QString& custname, const QString& docno, const money::Amount& amount,
                     const QString& opid, const QString& description, const QString& paxname,
                     const QString& tktno, const QString& remarks, const QString& airlineid,
                     const QString& tr, const QString& status, const QString& xcurr, const money::Rate& xrate,
                     const money::Amount& xmoney, qint64 usn, qint64 seqsn)
{
    core::AddTempProforma(ctx(), xdate, sn, srvcode, invno, custid, custname, docno, amount, opid, description,
                          paxname, tktno, remarks, airlineid, tr, status, xcurr, xrate, xmoney, usn, seqsn);
}

// The amount paid goes before the amount due; both have the same type, so the compiler does not
// notice them reversed.
void UpdateCashierPayment(const money::Amount& paid, const money::Amount& dueamount, const QString& cashierid,
                          int receiptno, const QDateTime& cashdate, int sn)
{
    core::UpdateCashierPayment(ctx(), paid, dueamount, cashierid, receiptno, cashdate, sn);
}

void AddCancelledVoucher(int DOCNO, const QString& RecType) { core::AddCancelledVoucher(ctx(), DOCNO, RecType); }

// Six texts in a row follow the date, told apart by position alone.
void AddTRList(const QDateTime& xdate, const QString& trno, const QString& servtype,
               const QString& usersign, const QString& vendor, const QString& customer,
               const QString& servcode)
{
    core::AddTRList(ctx(), xdate, trno, servtype, usersign, vendor, customer, servcode);
}
