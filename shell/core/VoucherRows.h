// The rows of the cash-box vouchers, `receipt` and `paidout`. Every writer
// of a voucher row goes through here: the receipt and payment vouchers
// (and their modifications), the cash sale, the paid refund and the opening
// balance of a cash-box, bank or other account.
//
// Each writer takes the row's values and answers the insert not yet sent,
// so a caller may send it alone or put it into a compound statement of its
// own. The context gives what every voucher row takes from it: the
// workstation's time, the company, the branch (a payment may name another)
// and the operator's sign (unless the row names the writer's).
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace core {

// What a receipt and a payment row both carry.
struct VoucherRow {
    int srvcode = 0;            // 0: left to the column (an opening balance gives 22)
    QDate xdate;
    QString docno;
    QString name, description;
    money::Amount xmoney, amount;
    int ptype = 0;
    QString bank, chequeno;
    QString fracc, toacc, glaccno;
    int opid = 0;
    QString usersign;           // empty: the context's operator
    QString xcurr, toxcurr;
    money::Rate xrate;
    qint64 seqsn = 0;
};

struct ReceiptRow : VoucherRow {
    qint64 receiptno = 0;
    QString servcode;           // the party kind's code as text
    QDate duedate;
    QVariant clientbankaccno;   // not valid: left to the column
    QVariant entry;             // invoce_no: a number, or the vdb::Variable of the statement that draws it
    int chqflg = 0;             // a cheque held until the bank confirms it
};

// The `receipt` row, status "NW". Runs the fault point "receipt" first.
vdb::Insert receiptInsert(const Context& ctx, const ReceiptRow& row);

// The condition that a `receipt` row (named `alias`) is a voucher of the
// customer whose number the parameter `param` binds: a customer's voucher
// (servcode 4) whose party number (toacc) is his, compared as numbers
// ("0101" is customer 101). An account in toacc is another account's
// voucher and a vendor's code a vendor's, whatever its digits.
QString customerReceiptCondition(const QString& alias, const QString& param);

struct PaidoutRow : VoucherRow {
    qint64 returnno = 0;
    int officeid = 0;           // 0: the context's branch
    int cvstatus = 0;           // the party kind: 0 customer, 1 vendor, 2 other
    QString status;             // the party kind as text: "CLN", "VND", "GLP"
    QVariant entry;             // invoce_no; not valid: left to the column
};

// The `paidout` row, status "NW". Runs the fault point "paidout" first.
vdb::Insert paidoutInsert(const Context& ctx, const PaidoutRow& row);

// The date a new receipt, payment or cash sale keeps: the one chosen, for
// the administrator; anyone else's keeps the server's day, whatever his form
// held. The forms show that day in their date box.
QDate keptVoucherDate(const Context& ctx, const QDate& chosen);

} // namespace core
