// The audit trail and the shared row writers under the names the forms call,
// on the main window's operator context. The routines themselves are in the
// core library: the audit trail in shell/core/Audit.h, the row writers in
// shell/core/RowWriters.h. They write on the company connection
// (MF->MyConnection1) and join the caller's transaction when one is open on
// that connection.
#pragma once

#include "shell/core/Money.h"

#include <QDateTime>
#include <QString>

// One audit row in `traceop` by the signed-in operator (core::WriteTrace).
void WriteTrace(const QString& Operation, const QString& Details, const QString& More1,
                const QString& More2, const QString& USN);

void AddInvDetail(const QDateTime& xdate, int srvcode, int invno, int custid, const QString& custname,
                  const QString& docno, const money::Amount& amount, const QString& description,
                  const QString& paxname, const QString& remarks, const QString& airlineid,
                  const QString& tr, const QString& usn, const QString& seqsn);

void AddTempurProforma(const QDateTime& xdate, int srvcode, int invno, int custid,
                       const QString& custname, const QString& docno, const money::Amount& amount,
                       const QString& opid, const QString& description, const QString& paxname,
                       const QString& tktno, int extstatus, const QString& xcurr, const money::Rate& xrate,
                       const money::Amount& xmoney, int sn, const QString& airlineid, const QString& usn);

void AddTempProforma(const QDateTime& xdate, int sn, int srvcode, int invno, int custid,
                     const QString& custname, const QString& docno, const money::Amount& amount,
                     const QString& opid, const QString& description, const QString& paxname,
                     const QString& tktno, const QString& remarks, const QString& airlineid,
                     const QString& tr, const QString& status, const QString& xcurr, const money::Rate& xrate,
                     const money::Amount& xmoney, qint64 usn, qint64 seqsn);

void UpdateCashierPayment(const money::Amount& paid, const money::Amount& dueamount, const QString& cashierid,
                          int receiptno, const QDateTime& cashdate, int sn);

void AddCancelledVoucher(int DOCNO, const QString& RecType);

void AddTRList(const QDateTime& xdate, const QString& trno, const QString& servtype,
               const QString& usersign, const QString& vendor, const QString& customer,
               const QString& servcode);
