#include "support/LedgerBook.h"

#include "support/FormTesting.h"

namespace vtest {

void buildLedgerBook(const QString& database)
{
    auto sql = [&database](const char* text) { exec(database, QString::fromUtf8(text)); };
    sql("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
        "('1', 'الاصول', 1, 'LYD'), ('11', 'الاصول المتداولة', 2, 'LYD'), "
        "('111', 'النقدية', 3, 'LYD'), ('111001', 'خزينة المكتب', 4, 'LYD'), "
        "('111002', 'خزينة الدولار', 4, 'USD'), "
        "('113', 'العملاء', 3, 'LYD'), ('113001', 'شركة النخيل', 4, 'LYD'), ('113002', 'وكالة الواحة', 4, 'LYD'), "
        "('2', 'الخصوم', 1, 'LYD'), ('21', 'الخصوم المتداولة', 2, 'LYD'), ('211', 'المزودون', 3, 'LYD'), "
        "('211001', 'الخطوط الليبية', 4, 'LYD'), "
        "('3', 'حقوق الملكية', 1, 'LYD'), ('39', 'ارصدة افتتاحية', 2, 'LYD'), ('391', 'ارصدة مرحلة', 3, 'LYD'), "
        "('391001', 'حساب الارصدة الافتتاحية', 4, 'LYD'), "
        "('4', 'الايرادات', 1, 'LYD'), ('41', 'ايرادات التشغيل', 2, 'LYD'), ('411', 'العمولات', 3, 'LYD'), "
        "('411001', 'عمولة تذاكر', 4, 'LYD')");

    // Lines in the order of their dates, so that the line keys follow them.
    // Entry numbers count from 1 in every month.
    sql("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate, "
        "amount, srvcode, seqsn, docno, description, moredesc) VALUES "
        // January 1: the cash box's opening balance (code 22).
        "(1, '01', '2025', '2025-01-05', '111001', 1000, 0, 1000, 0, 'LYD', 1, 1000, 22, NULL, 'OB', 'رصيد افتتاحي', 'خزينة'), "
        "(1, '01', '2025', '2025-01-05', '391001', 0, 1000, 0, 1000, 'LYD', 1, 1000, 22, NULL, 'OB', 'رصيد افتتاحي', 'مقابل'), "
        // January 2: a sold ticket.
        "(2, '01', '2025', '2025-01-10', '113001', 500, 0, 500, 0, 'LYD', 1, 500, 1, 501, 'T1', 'تذكرة', 'العميل'), "
        "(2, '01', '2025', '2025-01-10', '411001', 0, 100, 0, 100, 'LYD', 1, 100, 1, 501, 'T1', 'تذكرة', 'العمولة'), "
        "(2, '01', '2025', '2025-01-10', '211001', 0, 400, 0, 400, 'LYD', 1, 400, 1, 501, 'T1', 'تذكرة', 'المزود'), "
        // February 1: the customer's receipt (code 4, serial 601).
        "(1, '02', '2025', '2025-02-03', '111001', 300, 0, 300, 0, 'LYD', 1, 300, 4, 601, '111001-000001', 'قبض', 'خزينة'), "
        "(1, '02', '2025', '2025-02-03', '113001', 0, 300, 0, 300, 'LYD', 1, 300, 4, 601, '111001-000001', 'قبض', 'العميل'), "
        // February 2: the vendor paid (code 5, serial 701).
        "(2, '02', '2025', '2025-02-15', '211001', 400, 0, 400, 0, 'LYD', 1, 400, 5, 701, '111001-1234567', 'دفع', 'المزود'), "
        "(2, '02', '2025', '2025-02-15', '111001', 0, 400, 0, 400, 'LYD', 1, 400, 5, 701, '111001-1234567', 'دفع', 'خزينة'), "
        // February 3: dollars, 100 at 4.85.
        "(3, '02', '2025', '2025-02-20', '111002', 485, 0, 100, 0, 'USD', 4.85, 100, 19, NULL, 'USD1', 'دولار', 'خزينة'), "
        "(3, '02', '2025', '2025-02-20', '211001', 0, 485, 0, 100, 'USD', 4.85, 100, 19, NULL, 'USD1', 'دولار', 'المزود'), "
        // March 1: unbalanced on purpose, 0.5 more debit than credit.
        "(1, '03', '2025', '2025-03-01', '113002', 250.5, 0, 250.5, 0, 'LYD', 1, 250.5, 19, NULL, 'M1', 'يدوي', 'مدين'), "
        "(1, '03', '2025', '2025-03-01', '411001', 0, 250, 0, 250, 'LYD', 1, 250, 19, NULL, 'M1', 'يدوي', 'دائن'), "
        // April 1: balanced, but its credit line is on an account the chart lacks.
        "(1, '04', '2025', '2025-04-02', '111001', 20, 0, 20, 0, 'LYD', 1, 20, 19, NULL, 'A1', 'يدوي', 'خزينة'), "
        "(1, '04', '2025', '2025-04-02', '999001', 0, 20, 0, 20, 'LYD', 1, 20, 19, NULL, 'A1', 'يدوي', 'محذوف')");

    // The receipt has its entry and its customer-ledger row; the second
    // receipt (on a revenue account) was saved without a serial.
    sql("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus, xdate, glaccno, seqsn) VALUES "
        "(1, 1, 'LYD', '111001', 4, 'NW', '2025-02-03', '113001', 601), "
        "(2, 1, 'LYD', '111001', 4, 'NW', '2025-02-04', '411001', NULL)");
    sql("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode, xstatus, xdate, glaccno, seqsn) VALUES "
        "(1234567, 1, 'LYD', '111001', 5, 'NW', '2025-02-15', '211001', 701)");
    sql("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, srvcode, Status, Debit, Credit) VALUES "
        "(12, '113001', '2025-01-10', 'T1', 1, 'NW', 500, 0), "
        "(12, '113001', '2025-01-12', 'T2', 1, 'NW', 200, 0), "
        "(12, '113001', '2025-02-03', '111001-000001', 4, 'NW', 0, 300)");
    sql("INSERT INTO vendorstatment (vendorid, srvstype, XDate, Docno, status, Debit, Credit) VALUES "
        "(211001, 1, '2025-01-10', 'T1', 'NW', 0, 400), "
        "(211001, 5, '2025-02-15', '111001-1234567', 'NW', 400, 0)");

    // The services, with only the columns the checks read. The shipped
    // schema may already hold the table; then this creates nothing.
    sql("CREATE TABLE IF NOT EXISTS foreigntrans (sn INT NOT NULL AUTO_INCREMENT, docno VARCHAR(50) NULL, "
        "status VARCHAR(10) NULL, xdate DATE NULL, srvscode VARCHAR(10) NULL, clientglaccno VARCHAR(20) NULL, "
        "vendglaccno VARCHAR(20) NULL, PRIMARY KEY (sn)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
        "COLLATE=utf8mb4_unicode_ci");
    // T2 reached the customer ledger but not the vendor's; T3 was voided.
    sql("INSERT INTO foreigntrans (docno, status, xdate, srvscode, clientglaccno, vendglaccno) VALUES "
        "('T1', 'NW', '2025-01-10', '1', '113001', '211001'), "
        "('T2', 'NW', '2025-01-12', '1', '113001', '211001'), "
        "('T3', 'VO', '2025-01-14', '1', '113001', '211001')");
}

} // namespace vtest
