// The audit trail and the small row writers that several subsystems share.
// All of them write on the company connection (MF->MyConnection1) through the
// data module's or the main window's scratch queries, so a caller must not
// expect one of those queries to stay open across a call. They join the
// caller's transaction when one is open on that connection.
//
// Dates are stored as the day only; times to the second.
#pragma once

#include <QDateTime>
#include <QString>

// One audit row in `traceop`: operator, server day and time, workstation and
// installation from the main window. Operation and Details are cut to 45
// characters, More1 and More2 to 25; an empty USN is stored as 0.
void WriteTrace(const QString& Operation, const QString& Details, const QString& More1,
                const QString& More2, const QString& USN);

// One invoice line in `invdetails`, written by the signed-in operator.
// usn and seqsn are integer texts; any other text raises std::invalid_argument.
void AddInvDetail(const QDateTime& xdate, int srvcode, int invno, int custid, const QString& custname,
                  const QString& docno, double amount, const QString& description,
                  const QString& paxname, const QString& remarks, const QString& airlineid,
                  const QString& tr, const QString& usn, const QString& seqsn);

// One line of the workstation's purchase-proforma scratch table
// (MF->GenTempurProforma), made from the template `tempurchproforma` when
// the workstation has none yet.
void AddTempurProforma(const QDateTime& xdate, int srvcode, int invno, int custid,
                       const QString& custname, const QString& docno, double amount,
                       const QString& opid, const QString& description, const QString& paxname,
                       const QString& tktno, int extstatus, const QString& xcurr, double xrate,
                       double xmoney, int sn, const QString& airlineid, const QString& usn);

// One line of the workstation's proforma scratch table (MF->GenTempProforma),
// made from the template `temproforma` when the workstation has none yet.
void AddTempProforma(const QDateTime& xdate, int sn, int srvcode, int invno, int custid,
                     const QString& custname, const QString& docno, double amount,
                     const QString& opid, const QString& description, const QString& paxname,
                     const QString& tktno, const QString& remarks, const QString& airlineid,
                     const QString& tr, const QString& status, const QString& xcurr, double xrate,
                     double xmoney, qint64 usn, qint64 seqsn);

// The payment of the cashier-file row `sn`; the receipt number is stored as
// six digits ("000057").
void UpdateCashierPayment(double paid, double dueamount, const QString& cashierid, int receiptno,
                          const QDateTime& cashdate, int sn);

// Records a cancelled voucher with the workstation's own date and time.
void AddCancelledVoucher(int DOCNO, const QString& RecType);

// One row of the TR list. trno is an integer text; any other text raises
// std::invalid_argument.
void AddTRList(const QDateTime& xdate, const QString& trno, const QString& servtype,
               const QString& usersign, const QString& vendor, const QString& customer,
               const QString& servcode);
