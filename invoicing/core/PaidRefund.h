// The paid returns invoice: a customer's refund lines, chosen by the cashier
// file, the refunds account or a customer statement into the workstation's
// refund-line scratch table (ctx.tempurProforma, made LIKE
// `tempurchproforma`), paid out of a cash box or bank account ("نقداً"), or
// moved on account to one ("في الحساب"); on both roads the money leaves the
// account with a payment voucher of its list.
//
// One save, one transaction: on the cash road the refunds' cashier rows
// marked invoiced; then on both the payment voucher (`paidout`), the
// settlement (its number drawn and recorded) of the refunds' customer-ledger
// rows, the payment's row in the party's ledger (code 5, under the
// voucher's number), the returns credit and the payment in the ledger by
// invoices, the payment stamp on the refunds' cashier rows (with the
// voucher's serial), the two journal lines (party debited, box credited),
// the purchase number and the payment's audit row; the scratch table is
// emptied last. A failure anywhere leaves nothing. The voucher's void
// (vouchers::voidPayment) undoes it all: the refunds are owed and unpaid
// again. (Payments on account saved before they took a voucher booked the
// box on a customer row of code 23; the update makes each of them such a
// voucher, sql/company/99-upgrade-paid-refunds.sql, or names it where its
// rows do not tell one story.)
//
// Every row of the lines is found by the lines' service key (`usn`): the
// scratch `sn` is a cashier key from one opener and a customer-ledger key
// from the others, so it finds nothing here.
#pragma once

#include "invoicing/core/CashboxPayment.h"
#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

namespace invoicing {

// One chosen refund line as the form lists it.
struct RefundLine {
    qint64 id = 0;             // the scratch row's key
    qint64 sn = 0;             // the opener's key of the line (shown as "ر.م")
    QDate xdate;
    int srvcode = 0;
    QString servname;
    QString airlineid;
    QString docno;
    QString paxname, description;
    money::Amount amount;
    QString opid;
    int extstatus = 0;
    qint64 usn = 0;
    qint64 custid = 0;         // the customer the refund was chosen for
};

// The scratch table's name, checked; made from its template when missing
// (outside a transaction).
QString refundTable(const core::Context& ctx);
QList<RefundLine> refundLines(const core::Context& ctx);

enum class SettlementRoad { Cash, OnAccount, Unknown };
// The road of the settlement-type box's text.
SettlementRoad settlementRoad(const QString& text);

// What the form gathers (box names of that form).
// The save takes the server's day whatever the date box says; the cash
// account is EE6 (and EE88), the amount is in the invoice's currency (XE7
// or Genxcurr) at the rate of Edit8.
struct PaidRefund : CashboxPayment {
    SettlementRoad road = SettlementRoad::Cash;  // RG2
    QString proposedNo;        // L1
    int partyId = 0;           // EE1
    QString partyName;         // EE2
    QString partyAccount;      // EE0
    QString payee;             // Edit5
    QString oldAgent;          // GenOldFT
};

struct SavedPaidRefund {
    qint64 invno = 0;          // the purchase number (purchno)
    qint64 voucherNo = 0;      // the payment voucher's number in its box
    qint64 compromiseNo = 0;
    qint64 seqsn = 0;
    ledger::EntryKey entry;
    QDate date;
    QString docno;             // the box, "-", the voucher number
    money::Amount localValue;  // what the journal debits and credits
    bool vendor = false;       // the party's account is a vendor's
};

using PaidRefundResult = core::Outcome<SavedPaidRefund>;

PaidRefundResult savePaidRefund(const core::Context& ctx, const PaidRefund& refund);

} // namespace invoicing
