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
// the account belongs to and whether it is a vendor's.
inline void bareVoucherChecks(BareClient& b, const char* right, int k = 0)
{
    b.value(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM casarights) OR EXISTS (SELECT 1 FROM casarights "
                           "WHERE userid = '0001' AND casaid = '%1' AND %2 <> 0)")
                .arg(kBox, QLatin1String(right)));
    b.read(QStringLiteral("SELECT a.ano, a.aname, g.agencyid, v.GLaccno IS NOT NULL FROM acclist a LEFT JOIN agencies "
                          "g ON g.GenAccNo = a.ano LEFT JOIN vendors v ON v.GLaccno = a.ano WHERE a.ano IN ('%1', '%2')")
               .arg(kBox, customerAccount(k))
               .toUtf8());
}
// The box's next receipt (or payment) number drawn into `var` of a bare
// save's statement by the routine the program calls: the counter stepped,
// then the top of the box's index read with a lock.
inline QString boxNumberCall(const QString& var, bool receipt)
{
    return QStringLiteral("CALL spDrawBoxNo('%1', 1, 'LYD', '%2', %3)")
        .arg(receipt ? QStringLiteral("Receipt") : QStringLiteral("Paidout"), kBox, var);
}
// The month's journal entry number drawn into `var`, as the program draws it.
inline QString entryCall(const QString& var) { return QStringLiteral("CALL spDrawEntry('03', '2025', %1)").arg(var); }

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

// The save's token, written last as the program writes it: its note names
// the numbers drawn (`numbers`), which a save whose answer was lost reads
// back.
inline QString savedToken(const QString& numbers)
{
    return QStringLiteral("INSERT INTO savetokens (token, savedat, note) VALUES (UUID(), UTC_TIMESTAMP(), "
                          "CONCAT_WS(' ', %1))")
        .arg(numbers);
}

// The first statements of a bare voucher's save: its transaction, the
// serial into @vtSeq, the box's number into @vtNo, the month's entry into
// @vtEntry, and the voucher's document number into @vtDoc.
inline BareBlock voucherStart(bool receipt)
{
    BareBlock b;
    b.add(QStringLiteral("START TRANSACTION"));
    b.add(QStringLiteral("CALL spStepGenUSN(@vtSeq)"));
    b.add(boxNumberCall(QStringLiteral("@vtNo"), receipt));
    b.add(entryCall(QStringLiteral("@vtEntry")));
    b.add(QStringLiteral("SET @vtDoc = CONCAT('%1-', %2)").arg(kBox, sixOf(QStringLiteral("@vtNo"))));
    return b;
}


// A bare save's text for customer `k` (the first customer's number, account
// and name written in it replaced by customer k's).
inline QString forCustomer(QString sql, int k)
{
    if (k == 0)
        return sql;
    const QString no = QString::number(customerNo(k));
    sql.replace(QStringLiteral("'113011001'"), QLatin1Char('\'') + customerAccount(k) + QLatin1Char('\''));
    sql.replace(QStringLiteral("12, '%1'").arg(customerName(0)), no + QStringLiteral(", '") + customerName(k) + QLatin1Char('\''));
    sql.replace(QStringLiteral("'%1'").arg(customerName(0)), QLatin1Char('\'') + customerName(k) + QLatin1Char('\''));
    sql.replace(QStringLiteral("'12'"), QLatin1Char('\'') + no + QLatin1Char('\''));
    sql.replace(QStringLiteral("(12, "), QLatin1Char('(') + no + QStringLiteral(", "));
    sql.replace(QStringLiteral("custid = 12"), QStringLiteral("custid = ") + no);
    sql.replace(QStringLiteral("agentid = 12"), QStringLiteral("agentid = ") + no);
    sql.replace(QStringLiteral("لعميل 12"), QStringLiteral("لعميل ") + no);
    return sql;
}

// The rows of one customer receipt of 250 LYD from a customer (12, the first), as the
// program writes them, after the same checks, in one statement that opens
// and commits the transaction (the program's way, and a plain client's
// fastest): the serial, the box's number and the month's entry drawn, then
// the two journal lines, the customer's ledger row, the voucher, its
// ledger-by-invoices row, its two audit rows and the save's token; the
// numbers drawn answered, as the program reads them back.
inline void bareReceipt(BareClient& b, int k = 0)
{
    bareVoucherChecks(b, "xreceipt", k);
    BareBlock s = voucherStart(true);
    s.add(voucherLines(QStringLiteral("@vtEntry"), QStringLiteral("@vtDoc"), QStringLiteral("@vtSeq"), 4,
                              kBox, QStringLiteral("113011001"), QStringLiteral("250.000"),
                              QStringLiteral("دفعة على الحساب"), QStringLiteral("سالم")));
    s.add(kCustomerRowInsert + QStringLiteral(
              "(12, '113011001', '2025-03-10', @vtDoc, '', "
              "'0.0000', '0.0000', '0.000', '250.000', 0, '0', 1, 1, 1, 'NW', '', '', '0.0000', '-250.000', "
              "'دفعة على الحساب سالم', 'نقدا  ', '', '0.0000', 4, 0, 'LYD', '-250.000', '1.000000', '0.000', "
              "'250.000', 0, @vtSeq, NULL, 0, 0, 0, NULL)"));
    s.add(QStringLiteral(
        "INSERT INTO receipt (receiptno, xdate, xtime, docno, name, description, xmoney, PType, bank, chequeno, "
        "fracc, toacc, opid, compid, officeid, usersign, invoce_no, xcurr, xrate, servcode, glaccno, amount, "
        "duedate, toxcurr, clientbankaccno, chqflg, seqsn, xstatus) VALUES (@vtNo, '2025-03-10', '12:00:00', "
        "'Client', 'سالم', 'دفعة على الحساب', '250.000', 0, '', '', '111011001', '12', 0, 1, 1, 'BN', @vtEntry, "
        "'LYD', '1.000000', '4', '113011001', '250.000', '2025-03-10', 'LYD', '', 0, @vtSeq, 'NW')"));
    s.add(QStringLiteral(
              "INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, paxname, "
              "description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES ('12', '113011001', "
              "'2025-03-10', @vtDoc, '0.000', '250.000', 0, 'دفعة على الحساب', 'سالم', CONCAT(' دفعة نقدية ايصال ', %1), "
              "'0001', 1, 1, 2, 'LYD', '1.000000', '-250.0000', @vtSeq)")
              .arg(sixOf(QStringLiteral("@vtNo"))));
    const QString trace = QStringLiteral("('BN', '2025-03-10', '12:00:00', 'استلام نقدية', CONCAT(%1, ' '), 'BENCH', '12', "
                                         "'250.000', '1', @vtSeq)")
                              .arg(sixOf(QStringLiteral("@vtNo")));
    s.add(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ") +
          trace + QStringLiteral(", ") + trace);
    s.add(savedToken(QStringLiteral("@vtEntry, @vtSeq, @vtNo")));
    s.add(QStringLiteral("SELECT @vtEntry, @vtSeq, @vtNo"));
    s.add(QStringLiteral("COMMIT"));
    b.run(forCustomer(s.text(), k));
}

// The rows of one payment as the program writes them, after the same
// checks (the customer's among them), in one statement that opens and
// commits the transaction: the serial, the box's number and the entry
// drawn, then the two journal lines, the customer's ledger row, the
// voucher, its ledger-by-invoices row, its two audit rows and the save's
// token; the numbers drawn answered, as the program reads them back.
inline void barePayment(BareClient& b, int k = 0)
{
    bareVoucherChecks(b, "xpaidout", k);
    b.run(forCustomer(QStringLiteral("SELECT 1 FROM agencies WHERE AgencyID = '12' LIMIT 1"), k));
    BareBlock s = voucherStart(false);
    s.add(voucherLines(QStringLiteral("@vtEntry"), QStringLiteral("@vtDoc"), QStringLiteral("@vtSeq"), 5,
                              QStringLiteral("113011001"), kBox, QStringLiteral("250.000"),
                              QStringLiteral("دفعة على الحساب"), QStringLiteral("سالم")));
    s.add(kCustomerRowInsert + QStringLiteral(
              "(12, '113011001', '2025-03-10', @vtDoc, '', "
              "'0.0000', '0.0000', '250.000', '0.000', 0, '0', 1, 1, 1, 'NW', '', '', '0.0000', '-250.000', "
              "'دفعة على الحساب سالم', 'نقدا  ', '', '0.0000', 5, 0, 'LYD', '250.000', '1.000000', '250.000', "
              "'0.000', 0, @vtSeq, NULL, 0, 0, 0, NULL)"));
    s.add(QStringLiteral(
        "INSERT INTO paidout (returnno, xdate, xtime, docno, name, description, xmoney, PType, bank, chequeno, "
        "fracc, toacc, opid, compid, officeid, usersign, cvstatus, invoce_no, status, glaccno, xcurr, xrate, "
        "amount, toxcurr, seqsn, xstatus) VALUES (@vtNo, '2025-03-10', '12:00:00', '0', 'سالم', "
        "'دفعة على الحساب', '250.000', 0, '', '', '111011001', '12', 0, 1, 1, 'BN', 0, @vtEntry, 'CLN', "
        "'113011001', 'LYD', '1.000000', '250.000', 'LYD', @vtSeq, 'NW')"));
    const QString six = sixOf(QStringLiteral("@vtNo"));
    s.add(QStringLiteral(
              "INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, paxname, "
              "description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES ('12', '113011001', "
              "'2025-03-10', @vtDoc, '250.000', '0.000', 0, 'دفعة على الحساب', 'سالم', CONCAT(' صرف نقدية ايصال ', %1), "
              "'0001', 1, 1, 2, 'LYD', '1.000000', '250.0000', @vtSeq)")
              .arg(six));
    s.add(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ('BN', '2025-03-10', '12:00:00', 'ايصال دفع', %1, 'BENCH', 'لعميل 12', "
                         "'111011001', '1', @vtSeq), ('BN', '2025-03-10', '12:00:00', 'ايصال دفع', %1, 'BENCH', "
                         "'شركة النخيل 1', '111011001', '1', @vtSeq)")
              .arg(six));
    s.add(savedToken(QStringLiteral("@vtEntry, @vtSeq, @vtNo")));
    s.add(QStringLiteral("SELECT @vtEntry, @vtSeq, @vtNo"));
    s.add(QStringLiteral("COMMIT"));
    b.run(forCustomer(s.text(), k));
}

// The scratch table a plain client keeps its chosen services in, as the
// program's workstation keeps its own.
inline QString bareChosenTable(int k) { return QStringLiteral("temproforma_bare%1").arg(k); }

// Service `usn` of customer `k` chosen by a plain client: the row the
// program's pick writes (bench::choose), into the client's own table, then
// the service's ledger rows read as the cashier file reads them to hand
// them to the sale with its choice (ledger::chosenRows).
inline void barePick(BareClient& b, qint64 usn, int k = 0)
{
    const QString service = QString::number(usn);
    b.run(forCustomer(QStringLiteral(
                          "insert into %1 (xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid, "
                          "description, paxname, tktno, airlineid, xcurr, xrate, xmoney, usn, sn, remarks, tr, status, "
                          "officeid, seqsn) values ('2025-03-10', 1, 0, 12, '%2', '%3', '300.0000', 'BN', 1, "
                          "'طرابلس - تونس', 'سالم علي', '%3', '148', 'LYD', '1.000000', '300.0000', %3, 1, '', "
                          "'000017', 'NW', 1, 7)")
                          .arg(bareChosenTable(k), customerName(0), service),
                      k));
    b.read(QStringLiteral("SELECT sn, agentid, Debit, Credit, amount, UPPER(TRIM(IFNULL(xcurr, ''))), rfstatus, "
                          "applyx <> 0, IF(TRIM(IFNULL(compromise, '')) = '0', '', TRIM(IFNULL(compromise, ''))), "
                          "(agentmove.requested <> 0 OR (EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = "
                          "agentmove.sn) OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = "
                          "agentmove.Docno AND f.agentid <=> agentmove.agentid AND f.status <=> agentmove.Status))), "
                          "TRIM(IFNULL(Docno, '')), IFNULL(usn, 0) FROM agentmove WHERE usn IN (%1) ORDER BY sn")
               .arg(service)
               .toUtf8());
}

// A cash sale of the service a plain client chose (barePick) as the program
// saves it, statement for statement: the chosen rows read, then one
// statement that opens the transaction, locks the chosen service and
// refuses it when sold already, draws the settlement's, the invoice's, the
// customer's sub-invoice's, the serial, the box's and the entry's numbers,
// writes the rows, marks the service paid and settled, empties the chosen
// rows, writes the save's token, answers the numbers drawn and commits.
inline void bareCashSale(BareClient& b, qint64 usn, int k = 0)
{
    bareVoucherChecks(b, "xreceipt", k);
    b.read(QStringLiteral("SELECT a.id, a.xdate, a.srvcode, b.servname, a.custid, a.custname, a.docno, "
                          "CONCAT(IFNULL(a.airlineid, ''), '-', IFNULL(a.docno, '')) AS fulldoc, a.amount, a.opid, "
                          "a.description, a.paxname, a.remarks, a.airlineid, a.tr, a.status, a.usn, a.seqsn, "
                          "b.servcode IS NOT NULL, CAST(IFNULL(a.usn, 0) AS SIGNED) "
                          "FROM `%1` a LEFT JOIN services b ON b.servcode = a.srvcode ORDER BY a.id")
               .arg(bareChosenTable(k))
               .toUtf8());
    const QString service = QString::number(usn);
    BareBlock s;
    s.add(QStringLiteral("START TRANSACTION"));
    s.add(QStringLiteral("SET @vtSold = NULL"));
    s.add(QStringLiteral("SELECT IF(invstatus <> 0 OR invno <> 0, CONCAT(TRIM(IFNULL(airlineid, '')), '-', "
                         "TRIM(IFNULL(docno, ''))), NULL) INTO @vtSold FROM cashier WHERE usn IN (%1) "
                         "ORDER BY invstatus <> 0 OR invno <> 0 DESC, sn LIMIT 1 FOR UPDATE")
              .arg(service));
    s.add(QStringLiteral("IF @vtSold IS NOT NULL THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'sold'; END IF"));
    s.add(QStringLiteral("CALL spDrawListed('Compromise', @vtComp)"));
    s.add(QStringLiteral("CALL spDrawListed('Invoice', @vtInv)"));
    s.add(QStringLiteral("CALL spDrawSubInvoiceNo(12, @vtSub)"));
    s.add(QStringLiteral("CALL spStepGenUSN(@vtSeq)"));
    s.add(boxNumberCall(QStringLiteral("@vtNo"), true));
    s.add(entryCall(QStringLiteral("@vtEntry")));
    const QString no = sixOf(QStringLiteral("@vtNo")), inv = sixOf(QStringLiteral("@vtInv"));
    s.add(QStringLiteral("SET @vtDoc = CONCAT('111011001-', %1), @vtInv6 = %2, @vtNo6 = %1").arg(no, inv));

    s.add(QStringLiteral("UPDATE cashier SET paid = 300, invno = @vtInv, invstatus = 1, dueamount = 0, cashierid = 'BN', "
                         "receiptno = @vtDoc, cashdate = '2025-03-10' WHERE usn = %1")
              .arg(service));
    s.add(QStringLiteral("INSERT INTO invdetails (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                         "gencompid, description, paxname, remarks, airlineid, tr, usn, seqsn) VALUES ('2025-03-10', 1, "
                         "@vtInv, 12, 'شركة النخيل 1', '%1', '300.000', 'BN', 1, 'طرابلس - تونس', 'سالم علي', '', '148', "
                         "'000017', %1, 7)")
              .arg(service));
    s.add(QStringLiteral("INSERT INTO receipt (receiptno, xdate, duedate, xtime, docno, name, description, xmoney, "
                         "amount, PType, bank, chequeno, fracc, toacc, glaccno, opid, compid, officeid, usersign, "
                         "invoce_no, servcode, xcurr, toxcurr, xrate, seqsn, xstatus) VALUES (@vtNo, '2025-03-10', "
                         "'2025-03-10', '12:00:00', @vtInv6, 'سالم علي', 'سداد قيمة تذكرة', '300.0000', '300.0000', 0, '', "
                         "'', '111011001', '12', '113011001', 1, 1, 1, 'BN', @vtEntry, '4', 'LYD', 'LYD', '1.000000', "
                         "@vtSeq, 'NW')"));
    s.add(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = %1 WHERE usn IN (%2) AND agentid = 12")
              .arg(sixOf(QStringLiteral("@vtComp")), service));
    s.add(voucherLines(QStringLiteral("@vtEntry"), QStringLiteral("@vtDoc"), QStringLiteral("@vtSeq"), 4,
                              kBox, QStringLiteral("113011001"), QStringLiteral("300.000"),
                              QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("سالم علي")));
    s.add(kCustomerRowInsert + QStringLiteral(
              "(12, '113011001', '2025-03-10', @vtDoc, '', "
              "'0.0000', '0.0000', '0.000', '300.000', 0, '0', 1, 1, 1, '', '', '', '0.0000', '-300.0000', "
              "'سداد قيمة تذكرة', 'نقدي  ', '', '0.0000', 4, 0, 'LYD', '-300.0000', '1.000000', '0.000', '300.0000', "
              "0, @vtSeq, NULL, 0, 0, 1, %1)")
              .arg(sixOf(QStringLiteral("@vtComp"))));
    s.add(QStringLiteral(
        "INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, paxname, "
        "description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES ('12', '113011001', "
        "'2025-03-10', @vtInv6, '300.000', '0.000', 0, 'سداد قيمة تذكرة', 'سالم علي', 'فاتورة مبيعات نقدية', "
        "'0001', 1, 1, 1, 'LYD', '1.000000', '300.0000', @vtSeq), ('12', '113011001', '2025-03-10', @vtInv6, '0.000', "
        "'300.000', 0, 'سداد قيمة تذكرة', 'سالم علي', CONCAT(' دفعة نقدية ايصال ', @vtNo6), '0001', 1, 1, 2, 'LYD', "
        "'1.000000', '-300.0000', @vtSeq)"));
    s.add(QStringLiteral(
        "INSERT INTO invoices (invno, subinvno, XDate, custid, custname, Docno, amount, total, sprcn, DiscPrcn, "
        "company, remarks, Description, OpID, GenCompID, xcurr, xrate, Commission, TaxPrcn, TaxAmount, "
        "StampPrcn, StampAmount, GrandTotal, invsign, paid, paidamount, dueamount, receiptno, Srvcode) VALUES "
        "(@vtInv, @vtSub, '2025-03-10', 12, 'شركة النخيل 1', @vtInv6, '300.000', '0.000', '0.0000', '0.0000', '', '', '', "
        "'BN', 1, 'LYD', '1.000000', '0.000', '0.0000', '0.000', '0.000', '0.000', '0.000', 'L', 1, '300.000', "
        "'0.000', @vtNo6, NULL)"));
    QStringList traces;
    for (const auto& [op, what] : {std::pair{"Start Cash Invoice", "@vtInv6"}, std::pair{"Start receipt", "@vtNo6"},
                                   std::pair{"Finish receipt", "@vtNo6"}, std::pair{"Finish Cash Invoice", "@vtInv6"}})
        traces << QStringLiteral("('BN', '2025-03-10', '12:00:00', '%1', %2, 'BENCH', 'LYD', '300.000', '1', @vtSeq)")
                      .arg(QLatin1String(op), QLatin1String(what));
    traces << QStringLiteral("('BN', '2025-03-10', '12:00:00', 'استلام نقدية', @vtNo6, 'BENCH', '300.000', '12', '1', "
                             "@vtSeq)");
    s.add(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ") +
          traces.join(QStringLiteral(", ")));
    s.add(QStringLiteral("DELETE FROM `%1`").arg(bareChosenTable(k)));
    s.add(savedToken(QStringLiteral("@vtEntry, @vtComp, @vtInv, @vtSub, @vtSeq, @vtNo")));
    s.add(QStringLiteral("SELECT @vtEntry, @vtComp, @vtInv, @vtSub, @vtSeq, @vtNo"));
    s.add(QStringLiteral("COMMIT"));
    b.run(forCustomer(s.text(), k));
}

} // namespace bench
