// Small row writers that several subsystems share: invoice detail lines, the
// workstation's proforma scratch lines, the cashier payment, cancelled
// vouchers and the TR list. All of them write on the context's company
// connection and join its open transaction.
//
// Dates are stored as the day only; times to the second. Amounts are
// written at the company's places, rates with six decimals.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDateTime>
#include <QString>

namespace core {

// One invoice line in `invdetails`, written by the context's operator.
// usn and seqsn are integer texts; any other text raises std::invalid_argument.
void AddInvDetail(const Context& ctx, const QDateTime& xdate, int srvcode, int invno, int custid,
                  const QString& custname, const QString& docno, const money::Amount& amount,
                  const QString& description, const QString& paxname, const QString& remarks,
                  const QString& airlineid, const QString& tr, const QString& usn, const QString& seqsn);

// One line of the workstation's purchase-proforma scratch table
// (ctx.tempurProforma), made from the template `tempurchproforma` when the
// workstation has none yet.
void AddTempurProforma(const Context& ctx, const QDateTime& xdate, int srvcode, int invno, int custid,
                       const QString& custname, const QString& docno, const money::Amount& amount,
                       const QString& opid, const QString& description, const QString& paxname,
                       const QString& tktno, int extstatus, const QString& xcurr, const money::Rate& xrate,
                       const money::Amount& xmoney, int sn, const QString& airlineid, const QString& usn);

// One line of the workstation's proforma scratch table (ctx.tempProforma),
// made from the template `temproforma` when the workstation has none yet.
void AddTempProforma(const Context& ctx, const QDateTime& xdate, int sn, int srvcode, int invno, int custid,
                     const QString& custname, const QString& docno, const money::Amount& amount,
                     const QString& opid, const QString& description, const QString& paxname,
                     const QString& tktno, const QString& remarks, const QString& airlineid, const QString& tr,
                     const QString& status, const QString& xcurr, const money::Rate& xrate,
                     const money::Amount& xmoney, qint64 usn, qint64 seqsn);

// The payment of the cashier-file row `sn`; the receipt number is stored as
// six digits ("000057").
void UpdateCashierPayment(const Context& ctx, const money::Amount& paid, const money::Amount& dueamount,
                          const QString& cashierid, int receiptno, const QDateTime& cashdate, int sn);

// Records a cancelled voucher with the workstation's own date and time.
void AddCancelledVoucher(const Context& ctx, int DOCNO, const QString& RecType);

// One row of the TR list. trno is an integer text; any other text raises
// std::invalid_argument.
void AddTRList(const Context& ctx, const QDateTime& xdate, const QString& trno, const QString& servtype,
               const QString& usersign, const QString& vendor, const QString& customer, const QString& servcode);

} // namespace core
