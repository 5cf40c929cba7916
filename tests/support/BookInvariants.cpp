#include "support/BookInvariants.h"

#include "platform/db/Db.h"
#include "statements/core/Balances.h"
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"

#include <map>
#include <utility>

namespace vtest {

namespace {

struct Rule {
    const char* name;
    const char* sql;
};

// The operations of customer-ledger rows whose figure or currency a clerk
// typed over at the statement for correction (its audit row names the
// line's key): such a line no longer stands as its document's entry wrote
// it, by the clerk's hand, and the rules that hold a document's ledger rows
// to its entry and its rows by invoices leave its document out.
#define VT_TYPED_OVER                                                                                               \
    "(SELECT a.seqsn FROM agentmove a JOIN traceop t ON t.usn = a.sn AND t.Operation IN "                          \
    "('تعديل في كشف حساب Debit', 'تعديل في كشف حساب xcurr'))"

// An invoice header's value: its total, or what was charged for a cash
// sale saved with its total left 0.
#define VT_INVOICE_VALUE(i) "CASE WHEN " i ".total = 0 AND " i ".paid <> 0 THEN " i ".amount ELSE " i ".total END"
// Like is compared with like, in a row's own currency: a customer-ledger
// row's credit as its statement counts it (the local columns in the local
// currency, its own columns in any other), a row by invoices' credit as its
// signed amount in its currency (a voucher's and a note's debit and credit
// hold the local value, a paid refund's and an invoice's their own).
#define VT_OWN_CREDIT(a) "IF(" a ".xcurr = :local, " a ".Credit - " a ".Debit, " a ".xcredit - " a ".xdebit)"
#define VT_INV_CREDIT(i) "(-" i ".amount)"
// The invoice line in the ledger by invoices of a document that pays or
// is paid at once (a paid refund's returns invoice, a cash sale's): it
// stands for the services' own customer-ledger rows, under their serials.
#define VT_RETURNS_LINE(i) "(" i ".optype = 1 AND " i ".description IN ('فاتورة مرتجعات', 'فاتورة مبيعات نقدية'))"
// A paid refund's payment row (code 5 in the customer ledger, `p`): the
// returns invoice stands beside it by invoices, under its serial. A
// payment voucher of the payments list has none.
#define VT_PAID_REFUND(p)                                                                                          \
    "(" p ".srvcode = 5 AND " p ".Debit <> 0 AND EXISTS (SELECT 1 FROM invmovement i WHERE i.seqsn = " p ".seqsn " \
    "AND i.description = 'فاتورة مرتجعات'))"
// The settlement a customer-ledger row `p` stands in is one the statement
// made (its last audit row names the number and the customer), not one
// that the row's own document wrote: a paid refund's payment released by
// an undone settlement is an open debit of its customer, which his
// statement may settle with any lines that cancel it out.
#define VT_STATEMENT_SETTLED(p)                                                                                    \
    "EXISTS (SELECT 1 FROM traceop t WHERE t.Operation = 'تسوية' AND t.details = " p ".compromise AND t.more2 = " \
    "CAST(" p ".agentid AS CHAR))"

// Each query answers the rows that break its rule, the documents first;
// `:local` is the company's currency, `:petty` the heading of its custody
// accounts.
const Rule kRules[] = {
    {"each journal entry balances",
     "SELECT CONCAT('entry ', Yr, '/', Mon, '/', EntityNo), GROUP_CONCAT(DISTINCT docno), SUM(madeen), SUM(daeen) "
     "FROM details GROUP BY Yr, Mon, EntityNo HAVING SUM(madeen) <> SUM(daeen)"},
    // An operation's customer-ledger rows in the local currency move the
    // customers' accounts in the journal by as much, when it wrote journal
    // lines at all (a sale in another currency writes none).
    {"journal and customer ledger agree per document",
     "SELECT CONCAT('operation ', m.seqsn), m.docs, m.net, COALESCE(j.net, 0) FROM "
     "(SELECT seqsn, GROUP_CONCAT(DISTINCT Docno) docs, SUM(Debit - Credit) net FROM agentmove "
     " WHERE seqsn <> 0 AND xcurr = :local AND rfstatus <> 1 AND seqsn NOT IN " VT_TYPED_OVER " GROUP BY seqsn) m "
     "LEFT JOIN (SELECT d.seqsn, SUM(d.madeen - d.daeen) net FROM details d "
     " WHERE d.AccNo IN (SELECT GenAccNo FROM agencies) GROUP BY d.seqsn) j ON j.seqsn = m.seqsn "
     "WHERE EXISTS (SELECT 1 FROM details x WHERE x.seqsn = m.seqsn) AND m.net <> COALESCE(j.net, 0)"},
    // A service's entry books its margin on the vendor's account too, so
    // only the vendor's other documents (payments, notes, openings) are
    // compared.
    {"journal and vendor ledger agree per document",
     "SELECT CONCAT('operation ', m.seqsn), m.docs, m.net, COALESCE(j.net, 0) FROM "
     "(SELECT seqsn, GROUP_CONCAT(DISTINCT Docno) docs, SUM(Debit - Credit) net FROM vendorstatment "
     " WHERE seqsn <> 0 AND usn = 0 AND xcurr = :local GROUP BY seqsn) m "
     "LEFT JOIN (SELECT d.seqsn, SUM(d.madeen - d.daeen) net FROM details d "
     " WHERE d.AccNo IN (SELECT GLaccno FROM vendors) GROUP BY d.seqsn) j ON j.seqsn = m.seqsn "
     "WHERE EXISTS (SELECT 1 FROM details x WHERE x.seqsn = m.seqsn) AND m.net <> COALESCE(j.net, 0)"},
    // A receipt's payment stands in the ledger by invoices (its payment
    // line) as it stands in the customer ledger, also after a change or a
    // void.
    {"each receipt stands alike in the customer ledger and the ledger by invoices",
     "SELECT CONCAT('receipt ', r.fracc, '-', r.xcurr, '-', r.receiptno), r.xstatus, "
     "(SELECT COALESCE(SUM(" VT_OWN_CREDIT("a") "), 0) FROM agentmove a WHERE a.seqsn = r.seqsn AND a.srvcode = 4) "
     "ledger, (SELECT COALESCE(SUM(" VT_INV_CREDIT("i") "), 0) FROM invmovement i WHERE i.seqsn = r.seqsn AND "
     "i.optype = 2) byinvoices FROM receipt r WHERE r.srvcode <> 22 AND r.seqsn <> 0 AND r.seqsn NOT IN " VT_TYPED_OVER
     " HAVING ledger <> byinvoices"},
    // A line counts as its statement in its currency counts it: the local
    // columns in the local currency (a manual entry's line has no others),
    // its own columns in any other.
    {"every customer settlement nets to zero in each currency",
     "SELECT CONCAT('settlement ', compromise), xcurr, GROUP_CONCAT(CONCAT(sn, ':', Docno) ORDER BY sn), "
     "SUM(IF(xcurr = :local, Credit + extracomm - Debit, xcredit + extracomm - xdebit)) net FROM agentmove "
     "WHERE applyx = 1 GROUP BY compromise, xcurr HAVING net <> 0"},
    {"every customer settlement stays within one customer",
     "SELECT CONCAT('settlement ', compromise), GROUP_CONCAT(DISTINCT agentid), "
     "GROUP_CONCAT(CONCAT(sn, ':', Docno) ORDER BY sn) FROM agentmove WHERE applyx = 1 GROUP BY compromise "
     "HAVING COUNT(DISTINCT agentid) > 1"},
    {"every vendor settlement nets to zero in each currency",
     "SELECT CONCAT('settlement ', compromise), xcurr, GROUP_CONCAT(CONCAT(sn, ':', Docno) ORDER BY sn), "
     "SUM(IF(xcurr = :local, Credit - Debit, xcredit - xdebit)) net FROM vendorstatment WHERE applied = 1 "
     "GROUP BY compromise, xcurr HAVING net <> 0"},
    // A vendor's voucher in the local currency (a refund the airline pays
    // back on a receipt, a payment on his account) stands in his ledger at
    // its own figure, as his credit or his debit, through every change; a
    // void leaves nothing of it there (a voucher moved to another box
    // voids its former row and keeps its serial: that row is left out).
    {"each vendor's voucher stands in his ledger at its figure",
     "SELECT CONCAT('receipt ', r.fracc, '-', r.xcurr, '-', r.receiptno), r.xstatus, IF(r.xstatus <=> 'VO', 0, "
     "r.xmoney) figure, (SELECT COALESCE(SUM(v.Credit - v.Debit), 0) FROM vendorstatment v WHERE v.seqsn = r.seqsn "
     "AND v.vendorid = r.glaccno) ledger FROM receipt r WHERE r.srvcode <> 22 AND r.seqsn <> 0 AND r.xcurr = :local "
     "AND r.toxcurr = :local AND r.glaccno IN (SELECT GLaccno FROM vendors) AND (NOT (r.xstatus <=> 'VO') OR NOT "
     "EXISTS (SELECT 1 FROM receipt o WHERE o.seqsn = r.seqsn AND o.sn <> r.sn AND NOT (o.xstatus <=> 'VO'))) "
     "HAVING ledger <> figure "
     "UNION ALL SELECT CONCAT('payment ', p.fracc, '-', p.xcurr, '-', p.returnno), p.xstatus, IF(p.xstatus <=> "
     "'VO', 0, p.xmoney) figure, (SELECT COALESCE(SUM(v.Debit - v.Credit), 0) FROM vendorstatment v WHERE v.seqsn "
     "= p.seqsn AND v.vendorid = p.glaccno) ledger FROM paidout p WHERE NOT (p.srvcode <=> 22) AND p.seqsn <> 0 AND "
     "p.xcurr = :local AND p.toxcurr = :local AND p.glaccno IN (SELECT GLaccno FROM vendors) AND (NOT (p.xstatus "
     "<=> 'VO') OR NOT EXISTS (SELECT 1 FROM paidout o WHERE o.seqsn = p.seqsn AND o.sn <> p.sn AND NOT (o.xstatus "
     "<=> 'VO'))) HAVING ledger <> figure"},
    {"every vendor settlement stays within one vendor",
     "SELECT CONCAT('settlement ', compromise), GROUP_CONCAT(DISTINCT vendorid), "
     "GROUP_CONCAT(CONCAT(sn, ':', Docno) ORDER BY sn) FROM vendorstatment WHERE applied = 1 GROUP BY compromise "
     "HAVING COUNT(DISTINCT vendorid) > 1"},
    // A settlement by invoices whose lines did not cancel out carries their
    // difference forward as one open line of the customer (its remarks name
    // the settlement's number); the settled lines net to what that line
    // carries, in their one currency. Settling the carried line later
    // under a number of its own leaves it carrying the first one's.
    {"every settlement by invoices nets to zero in each currency, its carried difference counted",
     "SELECT CONCAT('settlement by invoices ', m.compromise), m.xcurr, "
     "GROUP_CONCAT(CONCAT(m.sn, ':', m.Docno) ORDER BY m.sn), SUM(m.Credit - m.Debit) - COALESCE((SELECT "
     "SUM(c.Credit - c.Debit) FROM invmovement c WHERE c.paxname = 'فرق تسوية' AND c.Remarks = "
     "CONCAT('تسوية رقم# ', LPAD(m.compromise, 6, '0')) AND c.xcurr <=> m.xcurr), 0) net FROM invmovement m "
     "WHERE m.applyx = 1 GROUP BY m.compromise, m.xcurr HAVING net <> 0"},
    {"every settlement by invoices stays within one customer",
     "SELECT CONCAT('settlement by invoices ', compromise), GROUP_CONCAT(DISTINCT agencyid), "
     "GROUP_CONCAT(CONCAT(sn, ':', Docno) ORDER BY sn) FROM invmovement WHERE applyx = 1 GROUP BY compromise "
     "HAVING COUNT(DISTINCT agencyid) > 1"},
    {"each receipt number is given once per box",
     "SELECT CONCAT('receipt ', fracc, '-', xcurr, '-', receiptno), COUNT(*), GROUP_CONCAT(srvcode) FROM receipt "
     "GROUP BY officeid, xcurr, fracc, receiptno HAVING COUNT(*) > 1"},
    {"each payment number is given once per box",
     "SELECT CONCAT('payment ', fracc, '-', xcurr, '-', returnno), COUNT(*) FROM paidout "
     "GROUP BY officeid, xcurr, fracc, returnno HAVING COUNT(*) > 1"},
    // A hotel invoice's service charge is a second header under its
    // number, on the customer's number in dinars.
    {"each invoice number is given to one customer",
     "SELECT CONCAT('invoice ', invno), GROUP_CONCAT(DISTINCT custid) FROM invoices WHERE NOT (invsign <=> 'L' AND "
     "Srvcode <=> 3) GROUP BY invno HAVING COUNT(DISTINCT custid) > 1"},
    // An invoice's own row by invoices (of its operation and customer)
    // charges what its header says, also after a change; a voided one
    // charges nothing.
    {"each invoice's own row by invoices charges its header's value",
     "SELECT CONCAT('invoice ', i.invno, ' of customer ', i.custid), MAX(" VT_INVOICE_VALUE("i") "), "
     "IFNULL(SUM(m.Debit - m.Credit), 'no row') FROM invoices i LEFT JOIN invmovement m ON m.seqsn = i.seqsn AND "
     "m.optype = 1 AND m.agencyid = i.custid WHERE i.seqsn <> 0 AND NOT (i.invsign <=> 'L' AND i.Srvcode <=> 3) "
     "GROUP BY i.sn HAVING SUM(m.Debit - m.Credit) IS NULL OR SUM(m.Debit - m.Credit) <> MAX(IF(i.Description <=> "
     "'VOID', 0, " VT_INVOICE_VALUE("i") "))"},
    // A hotel invoice charges the customer its lines less their discount
    // in its currency; their service charge stands on its second header,
    // billed to his number in dinars, and on no other.
    {"each hotel invoice charges its lines less their discount, its service charge apart",
     "SELECT CONCAT('hotel invoice ', f.invno), f.total, t.billed, IFNULL(l.total, 'no charge header') FROM invoices f "
     "JOIN (SELECT invno, SUM(amount + srvsmony) billed FROM invdetails WHERE status <> 0 GROUP BY invno) t ON "
     "t.invno = f.invno LEFT JOIN invoices l ON l.invno = f.invno AND l.invsign = 'L' WHERE f.invsign = 'F' AND "
     "f.Srvcode = 3 AND NOT (f.Description <=> 'VOID') AND (ABS(f.total - (t.billed - ROUND(t.billed * f.DiscPrcn / "
     "100, 3))) >= 0.01 OR l.sn IS NULL OR ABS(l.total - ROUND(t.billed * f.sprcn / 100, 3)) >= 0.01)"},
    {"each note number is given once",
     "SELECT CONCAT(xtype, ' note ', crddbtno), COUNT(*) FROM crdbtlist GROUP BY xtype, crddbtno HAVING COUNT(*) > 1"},
    {"each journal entry number is given to one operation",
     "SELECT CONCAT('entry ', Yr, '/', Mon, '/', EntityNo), GROUP_CONCAT(DISTINCT seqsn), GROUP_CONCAT(DISTINCT docno) "
     "FROM details WHERE seqsn <> 0 GROUP BY Yr, Mon, EntityNo HAVING COUNT(DISTINCT seqsn) > 1"},
    // A paid refund settles the refund's row with its payment: while that
    // settlement stands, the refunds it holds owe at least what was paid
    // (a refund taken by another settlement since leaves the payment with
    // none). An undone settlement releases both, and is no payment; the
    // payment settled again on the statement afterwards (with a receipt, a
    // note...) is a settlement of the statement's, held to zero by the
    // settlements' rules.
    {"no refund is paid twice or above what it owes",
     "SELECT CONCAT('paid refund ', p.Docno, ' settlement ', p.compromise), p.Debit, "
     "(SELECT COALESCE(SUM(r.Credit + r.extracomm), 0) FROM agentmove r WHERE r.applyx = 1 AND r.compromise = "
     "p.compromise AND r.agentid = p.agentid AND r.Status = 'RF') owed FROM agentmove p "
     "WHERE p.applyx = 1 AND " VT_PAID_REFUND("p") " AND NOT " VT_STATEMENT_SETTLED("p") " HAVING owed < p.Debit"},
    {"every claim line's ledger row exists",
     "SELECT CONCAT('claim ', f.requestno), f.movesn, f.tktno, f.agentid FROM finalrequest f WHERE f.movesn <> 0 "
     "AND NOT EXISTS (SELECT 1 FROM agentmove a WHERE a.sn = f.movesn AND a.agentid = f.agentid)"},
    {"every claimed invoice stands",
     "SELECT CONCAT('invoice claim ', c.requestno), c.invoiceno, c.agentid FROM invrequests c WHERE NOT EXISTS "
     "(SELECT 1 FROM invoices i WHERE i.invno = c.invoiceno AND NOT (i.Description <=> 'VOID'))"},
    // A customer is asked once for a row: one claim of services holds a
    // ledger row, one claim of invoices an invoice, and a ticket on an
    // invoice that a claim of invoices holds is on no claim of services.
    {"no row stands on two claims",
     "SELECT CONCAT('ledger row ', movesn), GROUP_CONCAT(DISTINCT requestno ORDER BY requestno) FROM finalrequest "
     "WHERE movesn <> 0 GROUP BY movesn HAVING COUNT(DISTINCT requestno) > 1 "
     "UNION ALL SELECT CONCAT('invoice ', invoiceno, ' of customer ', agentid), "
     "GROUP_CONCAT(DISTINCT requestno ORDER BY requestno) FROM invrequests GROUP BY invoiceno, agentid "
     "HAVING COUNT(DISTINCT requestno) > 1 "
     "UNION ALL SELECT CONCAT('ledger row ', f.movesn, ' on invoice ', d.invno), "
     "CONCAT('services ', f.requestno, ', invoices ', r.requestno) FROM finalrequest f "
     "JOIN agentmove a ON a.sn = f.movesn JOIN invdetails d ON d.usn = a.usn AND a.usn > 0 AND d.status <> 0 "
     "JOIN invrequests r ON r.invoiceno = d.invno AND r.agentid <=> a.agentid"},
    // What a claim asks is what the ledger holds: each line's figure is its
    // row's debit less credit, in the claim's customer's account, and the
    // row carries the claimed mark the other documents read.
    {"every claim line asks what its row holds",
     "SELECT CONCAT('claim ', f.requestno), f.movesn, f.tktno, f.grandtot, a.Debit - a.Credit, a.xcurr, "
     "a.agentid, f.agentid, a.requested FROM finalrequest f JOIN agentmove a ON a.sn = f.movesn "
     "WHERE f.movesn <> 0 AND (f.grandtot <> a.Debit - a.Credit OR NOT (a.agentid <=> f.agentid) "
     "OR a.requested = 0)"},
    {"every claimed invoice carries its claimed mark",
     "SELECT CONCAT('invoice claim ', r.requestno), r.invoiceno, r.agentid FROM invrequests r JOIN invoices i "
     "ON i.invno = r.invoiceno AND i.custid <=> r.agentid WHERE i.requested = 0"},
    // A party's opening balance in a currency is one: a second save for the
    // same party (customer, vendor or other account) and currency rewrites
    // the first, its ledger row or voucher and its one journal entry.
    {"one opening per party, account and currency",
     "SELECT CONCAT('customer ', agentid, ' opening in ', xcurr), COUNT(*), GROUP_CONCAT(sn ORDER BY sn) FROM agentmove "
     "WHERE srvcode = 22 GROUP BY agentid, xcurr HAVING COUNT(*) > 1 "
     "UNION ALL SELECT CONCAT('vendor ', vendorid, ' opening in ', xcurr), COUNT(*), GROUP_CONCAT(sn ORDER BY sn) "
     "FROM vendorstatment WHERE srvstype = 22 GROUP BY vendorid, xcurr HAVING COUNT(*) > 1 "
     "UNION ALL SELECT CONCAT('account ', fracc, ' opening in ', xcurr), COUNT(*), GROUP_CONCAT(v ORDER BY v) FROM "
     "(SELECT fracc, xcurr, CONCAT('receipt ', receiptno) v FROM receipt WHERE srvcode = 22 AND receiptno >= 99999 "
     "AND NOT (xstatus <=> 'VO') UNION ALL SELECT fracc, xcurr, CONCAT('payment ', returnno) FROM paidout WHERE "
     "srvcode = 22 AND returnno >= 99999 AND NOT (xstatus <=> 'VO')) o GROUP BY fracc, xcurr HAVING COUNT(*) > 1 "
     "UNION ALL SELECT CONCAT('opening ', seqsn, ' of account ', MIN(AccNo)), COUNT(DISTINCT Yr, Mon, EntityNo), "
     "GROUP_CONCAT(DISTINCT CONCAT(Yr, '/', Mon, '/', EntityNo)) FROM details WHERE srvcode = 22 AND docno = AccNo "
     "GROUP BY seqsn HAVING COUNT(DISTINCT Yr, Mon, EntityNo) > 1 "
     "UNION ALL SELECT CONCAT('opening entry ', d.Yr, '/', d.Mon, '/', d.EntityNo, ' of account ', d.AccNo), "
     "d.seqsn, 'no opening row or voucher holds its serial' FROM details d WHERE d.srvcode = 22 AND d.docno = d.AccNo "
     "AND NOT EXISTS (SELECT 1 FROM agentmove a WHERE a.seqsn = d.seqsn AND a.srvcode = 22) AND NOT EXISTS (SELECT 1 "
     "FROM vendorstatment v WHERE v.seqsn = d.seqsn AND v.srvstype = 22) AND NOT EXISTS (SELECT 1 FROM receipt r "
     "WHERE r.seqsn = d.seqsn AND r.srvcode = 22 AND NOT (r.xstatus <=> 'VO')) AND NOT EXISTS (SELECT 1 FROM paidout "
     "p WHERE p.seqsn = d.seqsn AND p.srvcode = 22 AND NOT (p.xstatus <=> 'VO'))"},
    // A ticket (carrier, number, status) is registered once, whoever
    // registers it (the registration form, a sales report's import), and
    // each service is posted once: one customer-ledger row, one
    // vendor-ledger row, one cashier item.
    {"every ticket is registered and posted once",
     "SELECT CONCAT('ticket ', carrier, '-', docno, ' ', status), COUNT(*), GROUP_CONCAT(sn ORDER BY sn) FROM "
     "foreigntrans WHERE TRIM(IFNULL(carrier, '')) <> '' AND TRIM(IFNULL(docno, '')) <> '' GROUP BY carrier, docno, "
     "status, srvscode HAVING COUNT(*) > 1 "
     "UNION ALL SELECT CONCAT('service ', usn, ' in the customer ledger'), COUNT(*), GROUP_CONCAT(sn ORDER BY sn) "
     "FROM agentmove WHERE usn > 0 AND srvcode = 1 GROUP BY usn HAVING COUNT(*) > 1 "
     "UNION ALL SELECT CONCAT('service ', usn, ' in the vendor ledger'), COUNT(*), GROUP_CONCAT(sn ORDER BY sn) "
     "FROM vendorstatment WHERE usn > 0 AND srvstype = 1 GROUP BY usn HAVING COUNT(*) > 1 "
     "UNION ALL SELECT CONCAT('service ', usn, ' in the cashier file'), COUNT(*), GROUP_CONCAT(sn ORDER BY sn) "
     "FROM cashier WHERE usn > 0 GROUP BY usn, servcode, status HAVING COUNT(*) > 1"},
    // A payment to a customer (a paid refund's included: its payment line
    // by invoices, beside the returns invoice it settles) stands in the
    // ledger by invoices as in the customer ledger, also after a change or
    // a void; with the receipts' rule above, each customer's statement by
    // invoices moves as his customer ledger for every voucher of his.
    {"each payment stands alike in the customer ledger and the ledger by invoices",
     "SELECT CONCAT('payment ', p.fracc, '-', p.xcurr, '-', p.returnno), p.xstatus, "
     "(SELECT COALESCE(SUM(-(" VT_OWN_CREDIT("a") ")), 0) FROM agentmove a WHERE a.seqsn = p.seqsn) ledger, "
     "(SELECT COALESCE(SUM(-" VT_INV_CREDIT("i") "), 0) FROM invmovement i WHERE i.seqsn = p.seqsn AND NOT "
     VT_RETURNS_LINE("i") ") byinvoices FROM paidout p WHERE NOT (p.srvcode <=> 22) AND "
     "p.seqsn <> 0 AND p.seqsn NOT IN " VT_TYPED_OVER " HAVING ledger <> byinvoices"},
    // Every document that writes rows in both books (a voucher, also when
    // its rows by invoices are missing; a note, a paid refund's or a cash
    // sale's payment, an opening...) moves each customer's statement by
    // invoices as his customer ledger, in each currency.
    {"each customer's statement by invoices equals his customer ledger for every document in both",
     "SELECT CONCAT('customer ', v.c, ' in ', v.x, ' operation ', v.s), GROUP_CONCAT(DISTINCT v.d), SUM(v.l) ledger, "
     "SUM(v.b) byinvoices FROM (SELECT a.agentid c, a.xcurr x, a.seqsn s, a.Docno d, " VT_OWN_CREDIT("a") " l, 0 b "
     "FROM agentmove a UNION ALL SELECT CAST(i.agencyid AS SIGNED), i.xcurr, i.seqsn, i.Docno, 0, " VT_INV_CREDIT("i") " "
     "FROM invmovement i WHERE NOT " VT_RETURNS_LINE("i") ") v WHERE v.s <> 0 AND (v.s IN (SELECT a.seqsn FROM "
     "agentmove a JOIN invmovement i ON i.seqsn = a.seqsn WHERE NOT " VT_RETURNS_LINE("i") ") OR v.s IN (SELECT seqsn "
     "FROM receipt WHERE NOT (srvcode <=> 22)) OR v.s IN (SELECT seqsn FROM paidout WHERE NOT (srvcode <=> 22))) AND "
     "v.s NOT IN " VT_TYPED_OVER " GROUP BY v.c, v.x, v.s HAVING SUM(v.l) <> SUM(v.b)"},
    // A cheque is received once, on whichever workstation, box or branch:
    // one live receipt holds its number (a voided one gives it back).
    {"each cheque is received once",
     "SELECT CONCAT('cheque ', TRIM(chequeno)), COUNT(*), GROUP_CONCAT(CONCAT(officeid, '/', fracc, '-', xcurr, '-', "
     "receiptno) ORDER BY sn) FROM receipt WHERE TRIM(IFNULL(chequeno, '')) <> '' AND NOT (xstatus <=> 'VO') "
     "GROUP BY TRIM(chequeno) HAVING COUNT(*) > 1"},
    // A custody's movements (what a payment handed out, what a settlement
    // spent) move its account in the journal by as much, per document, in
    // the local currency: also after the payment's change or void.
    {"each custody movement stands in the custody account's journal",
     "SELECT CONCAT('operation ', m.seqsn), m.pids, m.net, COALESCE(j.net, 0) FROM (SELECT seqsn, "
     "GROUP_CONCAT(DISTINCT pid) pids, SUM(pcredit - pdebit) net FROM pettydetails WHERE seqsn <> 0 AND xcurr = :local "
     "GROUP BY seqsn) m LEFT JOIN (SELECT seqsn, SUM(madeen - daeen) net FROM details WHERE AccNo LIKE "
     "CONCAT(:petty, '%') AND seqsn <> 0 GROUP BY seqsn) j ON j.seqsn = m.seqsn WHERE m.net <> COALESCE(j.net, 0)"},
    // A custody is spent from under the number it was handed out under:
    // each custody's spending stands beside a funding movement of its own
    // (a voided one included), also after its payment took a record's
    // number.
    {"every custody spent from was handed out",
     "SELECT CONCAT('custody ', pid), SUM(pdebit), GROUP_CONCAT(settleno ORDER BY sn) FROM pettydetails WHERE "
     "TRIM(IFNULL(pid, '')) <> '' GROUP BY pid HAVING SUM(settleno IS NULL) = 0"},
    // An entry is numbered within its month: its lines stand in the year
    // and month of their date, across a year's end too.
    {"each journal line stands in its date's year and month",
     "SELECT CONCAT('entry ', Yr, '/', Mon, '/', EntityNo), GROUP_CONCAT(DISTINCT docno), GROUP_CONCAT(DISTINCT xdate) "
     "FROM details WHERE xdate IS NOT NULL AND (CAST(Yr AS UNSIGNED) <> YEAR(xdate) OR CAST(Mon AS UNSIGNED) <> "
     "MONTH(xdate)) GROUP BY Yr, Mon, EntityNo"},
    // A refund's cashier item is marked paid while the payment that paid
    // it stands (its row in the customer's ledger, under the serial the
    // item was stamped with; an item a cash sale counted, the sale's
    // invoice and a live receipt of it, in whichever box it stands now;
    // an item stamped before serials, a live voucher of a paid refund
    // under the number it was stamped with), and a refund
    // that a paid refund's own settlement holds with its payment is marked
    // paid in the cashier file: a voided payment unpays its refunds, so that
    // they may be paid again. (A refund the statement settles with a
    // payment voucher, or with a paid refund's payment released by an
    // undone settlement, is taken as credit there, and no refund road pays
    // it again; the cashier file does not follow the statement.)
    {"the cashier file's paid marks stand as the ledger's",
     "SELECT CONCAT('refund item ', c.sn, ' of service ', c.usn), c.paid, c.receiptno, 'paid, no payment stands' "
     "FROM cashier c WHERE c.status = 2 AND c.usn > 0 AND COALESCE(c.paid, 0) <> 0 AND IF(c.paidseqsn > 0, "
     "NOT EXISTS (SELECT 1 FROM agentmove m WHERE m.seqsn = c.paidseqsn AND m.srvcode IN (5, 23) AND m.Debit <> 0), "
     "IF(c.invno <> 0, NOT EXISTS (SELECT 1 FROM invoices i JOIN receipt r ON r.docno = LPAD(i.invno, GREATEST(6, "
     "CHAR_LENGTH(i.invno)), '0') AND NOT (r.xstatus <=> 'VO') JOIN agentmove m ON m.seqsn = r.seqsn AND m.srvcode = 4 "
     "AND m.Credit <> 0 WHERE i.invno = c.invno AND NOT (i.Description <=> 'VOID')), "
     "NOT EXISTS (SELECT 1 FROM paidout p JOIN agentmove m ON m.seqsn = p.seqsn AND m.srvcode = 5 AND m.Debit <> 0 "
     "WHERE p.returnno = CAST(c.receiptno AS UNSIGNED) AND NOT (p.xstatus <=> 'VO')))) "
     "UNION ALL SELECT CONCAT('refund row ', r.sn, ' of service ', r.usn), r.compromise, c.sn, "
     "'settled by a payment, not paid in the cashier file' FROM agentmove r JOIN cashier c ON c.usn = r.usn AND "
     "c.status = 2 WHERE r.Status = 'RF' AND r.usn > 0 AND r.applyx = 1 AND COALESCE(c.paid, 0) = 0 AND EXISTS "
     "(SELECT 1 FROM agentmove p WHERE p.compromise = r.compromise AND p.applyx = 1 AND " VT_PAID_REFUND("p") " AND "
     "NOT " VT_STATEMENT_SETTLED("p") ")"},
    // An invoice marks the cashier items of the services it bills, and
    // only those: each item marked with an invoice stands on a live line of
    // it, each live line of a service has its item marked with its invoice
    // (a voided invoice releases its items), and a refund paid out by a
    // payment (a paid refund's, on account too) is billed on no invoice.
    // (A live hotel invoice marks the services picked while it was built
    // without making them lines of it.)
    {"each invoice marks the cashier items it bills and bills no refund paid out",
     "SELECT CONCAT('cashier item ', c.sn, ' of service ', c.usn), c.invno, 'marked with an invoice whose live "
     "lines do not bill it' FROM cashier c WHERE c.usn > 0 AND c.invno <> 0 AND NOT EXISTS (SELECT 1 FROM invdetails "
     "d WHERE d.invno = c.invno AND d.usn = c.usn AND d.status <> 0 AND EXISTS (SELECT 1 FROM invoices i WHERE "
     "i.invno = d.invno AND NOT (i.Description <=> 'VOID'))) AND NOT EXISTS (SELECT 1 FROM invoices h WHERE h.invno "
     "= c.invno AND h.invsign = 'F' AND h.Srvcode = 3 AND NOT (h.Description <=> 'VOID')) "
     "UNION ALL SELECT CONCAT('invoice ', d.invno, ' line ', d.sn), d.usn, 'its service has no item marked with it' "
     "FROM invdetails d WHERE d.usn > 0 AND d.status <> 0 AND EXISTS (SELECT 1 FROM invoices i WHERE i.invno = "
     "d.invno AND NOT (i.Description <=> 'VOID')) AND NOT EXISTS (SELECT 1 FROM cashier c WHERE c.usn = d.usn AND "
     "c.invno = d.invno) "
     "UNION ALL SELECT CONCAT('refund item ', c.sn, ' of service ', c.usn), d.invno, 'paid out and billed again' "
     "FROM cashier c JOIN invdetails d ON d.usn = c.usn AND d.status <> 0 WHERE c.status = 2 AND c.usn > 0 AND "
     "(c.paidseqsn > 0 OR COALESCE(c.paidout, 0) <> 0) AND EXISTS (SELECT 1 FROM invoices i WHERE i.invno = d.invno "
     "AND NOT (i.Description <=> 'VOID'))"},
    // Each document's journal lines on a party's account move it as the
    // document's rows in that party's ledger do, account by account: a
    // row moved to another party with its line left on the first one's
    // account nets to zero over all parties but not per account. Compared
    // in the local currency, for documents whose party rows all are in it
    // (a sale in another currency writes no journal line); a vendor's
    // service rows, which book the margin on his account too, are left
    // out with their documents.
    {"each document's journal lines on a party's account equal its rows in that party's ledger",
     "SELECT CONCAT('operation ', k.s, ' account ', k.acc), SUM(k.l) ledger, SUM(k.j) journal FROM ("
     "SELECT a.seqsn s, g.GenAccNo acc, a.Debit - a.Credit l, 0 j FROM agentmove a JOIN agencies g ON g.AgencyID = "
     "a.agentid WHERE a.seqsn <> 0 AND a.rfstatus <> 1 "
     "UNION ALL SELECT d.seqsn, d.AccNo, 0, d.madeen - d.daeen FROM details d JOIN agencies g ON g.GenAccNo = d.AccNo "
     "WHERE d.seqsn <> 0) k WHERE k.s IN (SELECT seqsn FROM details) AND (k.s IN (SELECT seqsn FROM agentmove) OR "
     "k.s IN (SELECT seqsn FROM receipt) OR k.s IN (SELECT seqsn FROM paidout)) AND k.s NOT IN (SELECT seqsn FROM "
     "agentmove WHERE xcurr <> :local OR rfstatus = 1) AND k.s NOT IN " VT_TYPED_OVER " GROUP BY k.s, k.acc "
     "HAVING SUM(k.l) <> SUM(k.j) "
     "UNION ALL SELECT CONCAT('operation ', k.s, ' account ', k.acc), SUM(k.l), SUM(k.j) FROM ("
     "SELECT v.seqsn s, v.vendorid acc, v.Debit - v.Credit l, 0 j FROM vendorstatment v WHERE v.seqsn <> 0 "
     "UNION ALL SELECT d.seqsn, d.AccNo, 0, d.madeen - d.daeen FROM details d JOIN vendors w ON w.GLaccno = d.AccNo "
     "WHERE d.seqsn <> 0) k WHERE k.s IN (SELECT seqsn FROM details) AND (k.s IN (SELECT seqsn FROM vendorstatment) "
     "OR k.s IN (SELECT seqsn FROM paidout) OR k.s IN (SELECT seqsn FROM receipt)) AND k.s NOT IN (SELECT seqsn FROM "
     "vendorstatment WHERE xcurr <> :local OR usn <> 0) GROUP BY k.s, k.acc HAVING SUM(k.l) <> SUM(k.j)"},
    // A refund request's tickets stand under its header, for the customer
    // and the day it names.
    {"each refund request's lines stand under its header, of its customer and day",
     "SELECT CONCAT('refund request ', r.rfid, ' line ', r.sn), r.agentid, r.xdate FROM rfrequest r WHERE NOT EXISTS "
     "(SELECT 1 FROM rflist l WHERE l.rfid = r.rfid AND l.agentid <=> r.agentid AND l.xdate <=> r.xdate)"},
    // A ticket request asks one airline for one customer's tickets.
    {"each ticket request asks one vendor for one customer",
     "SELECT CONCAT('ticket request ', tr), GROUP_CONCAT(DISTINCT vendorid), GROUP_CONCAT(DISTINCT agencyid) FROM "
     "tktrequest GROUP BY tr HAVING COUNT(DISTINCT vendorid) > 1 OR COUNT(DISTINCT agencyid) > 1"},
};
#undef VT_INVOICE_VALUE
#undef VT_TYPED_OVER
#undef VT_OWN_CREDIT
#undef VT_INV_CREDIT
#undef VT_RETURNS_LINE
#undef VT_PAID_REFUND
#undef VT_STATEMENT_SETTLED

QStringList offending(const core::Context& ctx, const QString& sql)
{
    QStringList out;
    vdb::Query q(ctx.company());
    q.setSql(sql);
    if (sql.contains(QLatin1String(":local")))
        q.bind(QStringLiteral("local"), ctx.localCurrency);
    if (sql.contains(QLatin1String(":petty")))
        q.bind(QStringLiteral("petty"), ctx.settings.GenPettyCashCode.trimmed());
    q.open();
    const int columns = q.fieldCount();
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << q.field(i).asString();
        out << row.join(QStringLiteral(" | "));
    }
    return out;
}

// Each customer's statement of all lines, in each currency it has lines
// in, closes at its balance in the balance list up to the same day.
QStringList statementsAgainstBalances(const core::Context& ctx)
{
    QStringList out;
    const QDate from(2000, 1, 1), to(2100, 12, 31);
    QStringList currencies;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT DISTINCT xcurr FROM agentmove WHERE xcurr <> '' ORDER BY xcurr"));
        q.open();
        for (; !q.eof(); q.next())
            currencies << q.field(0).asString();
    }
    for (const QString& currency : currencies) {
        statements::BalanceQuery b;
        b.currency = currency;
        b.to = to;
        b.condition = statements::BalanceCondition::Any;
        b.allParties = true;
        const auto listed = statements::customerBalances(ctx, b);
        if (!listed.saved()) {
            out << QStringLiteral("balance list in %1 refused: %2").arg(currency, listed.message);
            continue;
        }
        for (const statements::PartyBalance& row : listed.numbers) {
            statements::Request r;
            r.party = QString::number(row.party);
            r.currency = currency;
            r.from = from;
            r.to = to;
            r.amounts = statements::amountsFor(ctx, currency);
            const auto s = statements::computed(ctx, statements::customerLedger(), r);
            if (!s.saved()) {
                out << QStringLiteral("customer %1 %2 | statement refused: %3").arg(r.party, currency, s.message);
                continue;
            }
            if (s.numbers.closing() != row.balance)
                out << QStringLiteral("customer %1 %2 | statement %3 | balance list %4")
                           .arg(r.party, currency, s.numbers.closing().toString(), row.balance.toString());
        }
    }
    return out;
}

// A sequence given without gaps: each number from 1 to the largest one
// given (within its scope) stands on a document or in the sequence's number
// table (which only grows), or waits in the number pool to be given (given
// back by a save that rolled back, or drawn ahead by a save still running).
// A month's journal entry numbers are not among them: a manual entry is
// deleted with its number, and an entry whose document moves to another
// month (an opening balance saved again on a later day, a voucher whose
// date moves) takes a number of that month and leaves its old one unused.
struct Numbered {
    const char* name;
    const char* table;      // the numbers given, one row per number (or more)
    const char* number;     // their column
    const char* scope;      // the columns that number apart; "" company-wide
    const char* scopeText;  // the pool's scope of a number of scope `%1` (a prefix), NULL: no pool
    const char* pool;       // the pool's name of the sequence
    const char* also;       // a condition on the rows `%1` (a prefix) that are numbered; "" all
};

const Numbered kNumbered[] = {
    {"TR", "trsn", "trsn", "", "''", "TR", ""},
    {"invoice", "invno", "invno", "", "''", "Invoice", ""},
    {"customer settlement", "compromisn", "sn", "", "''", "Compromise", ""},
    {"settlement by invoices", "invcompromisn", "sn", "", "''", "InvCompromise", ""},
    {"vendor settlement", "vendorcompromsn", "sn", "", "''", "VendorCompromise", ""},
    {"credit note", "creditnotesn", "sn", "", "''", "CreditNote", ""},
    {"debit note", "debitnotesn", "sn", "", "''", "DebitNote", ""},
    {"paid refund invoice", "purchno", "invno", "", "''", "Purchase", ""},
    {"proforma invoice", "proformainvno", "invno", "", "''", "Proforma", ""},
    {"refund request", "rfsn", "rfsn", "", "''", "Refund", ""},
    {"ticket request TR", "extrsn", "trsn", "", "''", "ExtTR", ""},
    {"petty settlement", "multipettysn", "sn", "", "''", "MultiPetty", ""},
    {"custody", "petty", "pettyid", "", "''", "Petty", ""},
    {"claim of services", "requestsn", "Invoce_No", "", "''", "Claim", ""},
    {"claim of invoices", "invrequestsn", "Invoce_No", "", "''", "InvoiceClaim", ""},
    {"invoice of a customer", "invoices", "subinvno", "custid", "CAST(%1custid AS CHAR)", "SubInvoice", ""},
    // Vouchers are voided, never deleted; a voucher moved to another box
    // leaves its old number voided. A box's opening voucher stands outside
    // its numbering.
    {"receipt of a box", "receipt", "receiptno", "officeid, xcurr, fracc", nullptr, "", "NOT (%1srvcode <=> 22)"},
    {"payment of a box", "paidout", "returnno", "officeid, xcurr, fracc", nullptr, "", "NOT (%1srvcode <=> 22)"},
};

QString numberGapsSql(const Numbered& n)
{
    const QString table = QLatin1String(n.table), number = QLatin1String(n.number);
    QStringList scope;
    for (const QString& c : QString::fromLatin1(n.scope).split(QLatin1Char(','), Qt::SkipEmptyParts))
        scope << c.trimmed();
    const auto of = [](const QString& sql, const char* prefix) {
        return QString(sql).replace(QLatin1String("%1"), QLatin1String(prefix));
    };
    const QString also = QString::fromLatin1(n.also);
    QString match = QStringLiteral("t.%1 = s.seq").arg(number);
    QString scopeShown = QStringLiteral("''");
    QStringList shown;
    for (const QString& c : scope) {
        match += QStringLiteral(" AND t.%1 <=> b.%1").arg(c);
        shown << QStringLiteral("b.") + c;
    }
    if (!shown.isEmpty())
        scopeShown = QStringLiteral("CONCAT_WS('/', %1)").arg(shown.join(QStringLiteral(", ")));
    if (!also.isEmpty())
        match += QStringLiteral(" AND ") + of(also, "t.");
    QString sql = QStringLiteral("SELECT CONCAT('%1 ', %2, ' no. ', s.seq) FROM (SELECT %3MAX(%4) hi FROM %5 %6 %7) b "
                                 "JOIN seq_1_to_10000000 s ON s.seq <= b.hi WHERE NOT EXISTS (SELECT 1 FROM %5 t "
                                 "WHERE %8)")
                      .arg(QString::fromUtf8(n.name), scopeShown,
                           scope.isEmpty() ? QString() : scope.join(QStringLiteral(", ")) + QStringLiteral(", "), number,
                           table, also.isEmpty() ? QString() : QStringLiteral("WHERE ") + of(also, ""),
                           scope.isEmpty() ? QString() : QStringLiteral("GROUP BY ") + scope.join(QStringLiteral(", ")),
                           match);
    if (n.scopeText)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM numberpool p WHERE p.seq = '%1' AND p.scope = %2 AND "
                              "p.no = s.seq)")
                   .arg(QLatin1String(n.pool), of(QString::fromLatin1(n.scopeText), "b."));
    return sql + QStringLiteral(" ORDER BY 1");
}

QStringList numberGaps(const core::Context& ctx)
{
    QStringList out;
    for (const Numbered& n : kNumbered)
        out << offending(ctx, numberGapsSql(n));
    return out;
}

} // namespace

QList<BrokenRule> checkBooks(const core::Context& ctx)
{
    QList<BrokenRule> out;
    for (const Rule& r : kRules)
        out << BrokenRule{QString::fromUtf8(r.name), offending(ctx, QString::fromUtf8(r.sql))};
    out << BrokenRule{QStringLiteral("numbers are given without gaps"), numberGaps(ctx)};
    out << BrokenRule{QStringLiteral("each customer's statement closes at its balance-list row"),
                      statementsAgainstBalances(ctx)};
    return out;
}

QString brokenReport(const QList<BrokenRule>& rules, int rowsEach)
{
    QString out;
    for (const BrokenRule& r : rules) {
        if (r.rows.isEmpty())
            continue;
        out += QStringLiteral("%1: %2 rows\n").arg(r.rule).arg(r.rows.size());
        for (int i = 0; i < r.rows.size() && i < rowsEach; ++i)
            out += QStringLiteral("    ") + r.rows[i] + QLatin1Char('\n');
    }
    return out;
}

} // namespace vtest
