// A registered refund as the service save leaves it, for the tests of the
// refund windows and their core: the refund service row (status "RF", its
// due negative), the customer-ledger row (credit positive, awaiting
// approval unless told) and the cashier item (status 2, amounts negative).
#pragma once

#include <QString>

#include <functional>

namespace vtest {

struct RefundRows {
    int usn = 0;
    const char* docno = "1234567890";
    const char* credit = "100";
    int rfstatus = 1;
    int agent = 12;
    const char* commission = "0";  // the service's company commission
    const char* amount = nullptr;  // the ledger row's amount; none: minus the credit
};

inline void insertRefund(const std::function<void(const QString&)>& exec, const RefundRows& r)
{
    const QString docno = QString::fromLatin1(r.docno), credit = QString::fromLatin1(r.credit);
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, xdate, docno, status, Paxname, xcurr, clientdue, fccompcamount, "
                        "fccompcvalue, fccompctype) VALUES (%1, '2025-03-10', '%2', 'RF', 'DOE/J', 'LYD', -%3, %4, %4, 1)")
             .arg(r.usn)
             .arg(docno, credit, QString::fromLatin1(r.commission)));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Credit, Status, paxname, routex, "
                        "airlineid, srvcode, xcurr, amount, xrate, usn, rfstatus) VALUES (%1, '1130110%1', "
                        "'2025-03-10', '%2', %3, 'RF', 'DOE/J', 'TIP-IST', '148', 1, 'LYD', %4, 1, %5, %6)")
             .arg(r.agent)
             .arg(docno, credit, r.amount ? QString::fromLatin1(r.amount) : QLatin1Char('-') + credit)
             .arg(r.usn)
             .arg(r.rfstatus));
    exec(QStringLiteral("INSERT INTO cashier (usn, xdate, custid, agentname, airlineid, docno, total, grandtot, "
                        "dueamount, amount, xcurr, status, docstatus, invstatus, genaccno) VALUES (%1, '2025-03-10', "
                        "%2, 'النخيل', 148, '%3', -%4, -%4, -%4, -%4, 'LYD', 2, 'RF', 0, '1130110%2')")
             .arg(r.usn)
             .arg(r.agent)
             .arg(docno, credit));
}

} // namespace vtest
