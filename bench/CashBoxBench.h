// What the cash-box benches share: one company with the main box 111011001
// in LYD, customers 12, 13, … (accounts 113011001, 113011002, …), sold
// services waiting in the cashier file to be sold for cash, and the
// receipt, payment and cash sale each bench saves, all dated 10 March 2025
// (the operator is an administrator, so the date chosen is kept).
#pragma once

#include "BareClient.h"
#include "BenchContext.h"
#include "invoicing/core/CashSale.h"
#include "shell/core/Numbers.h"
#include "shell/core/RowWriters.h"
#include "support/TestDb.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace bench {

inline const QDate kBoxDay(2025, 3, 10);
inline const QString kBox = QStringLiteral("111011001");

inline int customerNo(int k) { return 12 + k; }
inline QString customerAccount(int k) { return QStringLiteral("1130110%1").arg(k + 1, 2, 10, QLatin1Char('0')); }
inline QString customerName(int k) { return QStringLiteral("شركة النخيل %1").arg(k + 1); }

// The box, `customers` customers and their accounts, the air-ticket service.
inline void seedCashBox(vdb::Connection& c, int customers)
{
    c.execute(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn) VALUES ('LYD', 1)"));
    c.execute(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
    c.execute(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111011001', 'الخزينة الرئيسية', 6)"));
    for (int k = 0; k < customers; ++k) {
        c.execute(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('%1', '%2', 6)")
                      .arg(customerAccount(k), customerName(k)));
        c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('%1', '%2', '%3')")
                      .arg(customerNo(k))
                      .arg(customerName(k), customerAccount(k)));
    }
}

// Services `from` to `to` (their usn) of customer `k`, 300 LYD each, waiting
// in the cashier file with their customer-ledger rows.
inline void addServices(vdb::Connection& c, int k, qint64 from, qint64 to)
{
    c.execute(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount, xdate) "
                             "SELECT seq, seq, 148, 1, %1, 300, 300, '2025-03-10' FROM seq_%2_to_%3")
                  .arg(customerNo(k))
                  .arg(from)
                  .arg(to));
    c.execute(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Status, airlineid, srvcode, "
                             "usn) SELECT %1, '%2', seq, 300, 'NW', '148', 1, seq FROM seq_%3_to_%4")
                  .arg(customerNo(k))
                  .arg(customerAccount(k))
                  .arg(from)
                  .arg(to));
}

// The workstation's context: its own journal and invoice scratch tables.
inline core::Context boxContext(vdb::Connection& c, int workstation)
{
    core::Context ctx = contextOn(c, workstation);
    ctx.rights.IsVantoroAdmin = true;
    ctx.tempProforma = QStringLiteral("temproforma%1").arg(workstation, 2, 10, QLatin1Char('0'));
    ctx.scratchSuffix = QStringLiteral("b%1").arg(workstation);
    return ctx;
}

// Service `usn` of customer `k` chosen for a cash sale, as the cashier file
// chooses it.
inline void choose(const core::Context& ctx, int k, qint64 usn)
{
    core::AddTempProforma(ctx, QDateTime(kBoxDay, QTime(9, 0)), 1, 1, 0, customerNo(k), customerName(k),
                          QString::number(usn), money::Amount::fromInt(300), QStringLiteral("BN"),
                          QStringLiteral("طرابلس - تونس"), QStringLiteral("سالم علي"), QString::number(usn), QString(),
                          QStringLiteral("148"), QStringLiteral("000017"), QStringLiteral("NW"), QStringLiteral("LYD"),
                          money::Rate::one(), money::Amount::fromInt(300), usn, 7);
}

// 250 LYD received in cash from customer `k`.
inline vouchers::NewReceipt receiptFrom(int k)
{
    vouchers::NewReceipt n = vtest::workedReceipt(kBoxDay);
    n.proposedNo = QStringLiteral("000001");
    n.partyCode = QString::number(customerNo(k));
    n.partyName = customerName(k);
    n.partyAccount = customerAccount(k);
    n.amountText = QStringLiteral("250.000");
    n.amount = n.equivalent = money::Amount::fromInt(250, 3);
    return n;
}

// 250 LYD paid in cash to customer `k`.
inline vouchers::NewPayment paymentTo(int k)
{
    vouchers::NewPayment n;
    n.kind = vouchers::PartyKind::Customer;
    n.proposedNo = QStringLiteral("000001");
    n.date = kBoxDay;
    n.cashAccount = kBox;
    n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
    n.partyCode = QString::number(customerNo(k));
    n.partyName = customerName(k);
    n.partyAccount = customerAccount(k);
    n.payee = QStringLiteral("سالم");
    n.amountText = QStringLiteral("250.000");
    n.amount = n.equivalent = money::Amount::fromInt(250, 3);
    n.rate = money::Rate::one();
    n.paymentType = 0;
    n.paymentName = QStringLiteral("نقدا");
    n.statement = QStringLiteral("دفعة على الحساب");
    return n;
}

// The chosen 300 LYD service of customer `k` sold and paid in cash. The
// proposed receipt number is one no run reaches, so the form's check of it
// passes; the number kept is drawn.
inline invoicing::CashSale cashSaleTo(int k)
{
    invoicing::CashSale s;
    s.proposedReceiptNo = QStringLiteral("900000");
    s.date = kBoxDay;
    s.cashAccount = kBox;
    s.cashAccountName = QStringLiteral("الخزينة الرئيسية");
    s.custid = customerNo(k);
    s.custname = customerName(k);
    s.custAccount = customerAccount(k);
    s.payer = QStringLiteral("سالم علي");
    s.amountText = QStringLiteral("300.000");
    s.amount = s.equivalent = s.toBePaid = money::Amount::fromInt(300, 3);
    s.paymentType = 0;
    s.paymentName = QStringLiteral("نقدي");
    s.statement = QStringLiteral("سداد قيمة تذكرة");
    s.currency = QStringLiteral("LYD");
    s.rate = money::Rate::one();
    return s;
}

// A fresh company with the box and `customers` customers, and workstation
// 0's connection and context on it.
struct BoxBench {
    vtest::TempDatabase db;
    vdb::Connection c;
    core::Context ctx;
    explicit BoxBench(const QString& name, int customers = 1) : db(vtest::TempDatabase::Company, name)
    {
        vtest::configure(c, db.name());
        c.open();
        seedCashBox(c, customers);
        ctx = boxContext(c, 0);
    }
};

// What the program checks before a voucher of customer `k` on the box is
// written, by the fastest statements a plain client has, so that both sides
// do the same work: the operator's right on the box (`right`: xreceipt or
// xpaidout; a company that keeps no rights lets every operator), and the
// chart's word on the box's and the customer's accounts with the customer
// the account belongs to.
inline void bareVoucherChecks(BareClient& b, const char* right, int k = 0)
{
    b.value(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM casarights) OR EXISTS (SELECT 1 FROM casarights "
                           "WHERE userid = '0001' AND casaid = '%1' AND %2 <> 0)")
                .arg(kBox, QLatin1String(right)));
    b.read(QStringLiteral("SELECT a.ano, a.aname, g.agencyid FROM acclist a LEFT JOIN agencies g ON g.GenAccNo = a.ano "
                          "WHERE a.ano IN ('%1', '%2')")
               .arg(kBox, customerAccount(k))
               .toUtf8());
}
// The box's next receipt (or payment) number, drawn and checked as the
// program draws it, into `var` of a bare save's statement.
inline void drawBoxNumber(BareBlock& b, const QString& var, bool receipt)
{
    b.draw(var,
           counterStep(receipt ? QStringLiteral("Receipt") : QStringLiteral("Paidout"), QStringLiteral("1/LYD/") + kBox),
           receipt ? QStringLiteral("SELECT receiptNo INTO @vtUsed FROM receipt WHERE officeid = 1 AND xcurr = 'LYD' AND "
                                    "fracc = '%1' AND srvcode <> 22 ORDER BY receiptNo DESC LIMIT 1 FOR UPDATE")
                         .arg(kBox)
                   : QStringLiteral("SELECT returnno INTO @vtUsed FROM paidout WHERE officeid = 1 AND xcurr = 'LYD' AND "
                                    "fracc = '%1' AND NOT (srvcode <=> 22) ORDER BY returnno DESC LIMIT 1 FOR UPDATE")
                         .arg(kBox));
}

// A customer-ledger row with every column the program writes, the values to
// follow.
inline const QString kCustomerRowInsert = QStringLiteral(
    "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, Balance, "
    "Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, routex, airlineid, "
    "exchangeamount, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, seqsn, oldagentid, rfstatus, chqflg, "
    "applyx, compromise) VALUES ");

// A voucher's two journal lines on 10 March 2025, `debit` debited and
// `credit` credited with `amount` LYD, under the entry, document number and
// serial the SQL expressions `entry`, `doc` and `seqsn` give.
inline QString voucherLines(const QString& entry, const QString& doc, const QString& seqsn, int srvcode,
                            const QString& debit, const QString& credit, const QString& amount,
                            const QString& description, const QString& moredesc)
{
    QStringList rows;
    for (const bool debitSide : {true, false}) {
        const QString dr = debitSide ? amount : QStringLiteral("0.000");
        const QString cr = debitSide ? QStringLiteral("0.000") : amount;
        rows << QStringLiteral("(NULL, ") + entry + QStringLiteral(", '03', '2025', '2025-03-10', '") +
                    (debitSide ? debit : credit) + QStringLiteral("', '") + dr + QStringLiteral("', '") + cr +
                    QStringLiteral("', '") + description + QStringLiteral("', '") + moredesc + QStringLiteral("', ") +
                    doc + QStringLiteral(", 1, ") + QString::number(srvcode) +
                    QStringLiteral(", 'LYD', '1.000000', '") + amount + QStringLiteral("', '") + dr +
                    QStringLiteral("', '") + cr + QStringLiteral("', 'LYD', 0, ") + seqsn + QStringLiteral(", 0, 0)");
    }
    return QStringLiteral("INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, "
                          "moredesc, docno, costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, "
                          "seqsn, reconcil, tag1x) VALUES ") +
           rows.join(QStringLiteral(", "));
}

// The first statements of a bare voucher's save: its transaction, its
// token, the serial into @vtSeq, the box's number into @vtNo, the month's
// entry into @vtEntry, and the voucher's document number into @vtDoc.
inline BareBlock voucherStart(bool receipt)
{
    BareBlock b;
    b.add(QStringLiteral("START TRANSACTION"));
    b.add(QStringLiteral("INSERT INTO savetokens (token, savedat) VALUES (UUID(), UTC_TIMESTAMP())"));
    b.draw(QStringLiteral("@vtSeq"), serialStep());
    drawBoxNumber(b, QStringLiteral("@vtNo"), receipt);
    b.drawEntry(QStringLiteral("@vtEntry"));
    b.add(QStringLiteral("SET @vtDoc = CONCAT('%1-', %2)").arg(kBox, sixOf(QStringLiteral("@vtNo"))));
    return b;
}

} // namespace bench
