// A registered refund as the service save leaves it, for the tests of the
// refund windows and their core: the refund service row (status "RF", its
// due negative), the customer-ledger row (credit positive, awaiting
// approval unless told), the cashier item (status 2, amounts negative) and
// the refund's journal entry under the service's operation serial: the
// customer's account credited with the refund, the vendor's debited. The
// accounts of every customer and the vendor's are put in the chart.
#pragma once

#include "shell/core/Money.h"

#include <QString>

#include <functional>
#include <tuple>

namespace vtest {

struct RefundRows {
    int usn = 0;
    const char* docno = "1234567890";
    const char* credit = "100";
    int rfstatus = 1;
    int agent = 12;
    const char* commission = "0";  // the service's company commission
    const char* amount = nullptr;  // the ledger row's amount; none: minus the credit
    bool journal = true;           // with its journal entry
    const char* currency = "LYD";  // the refund's own currency: `credit` is in it
    const char* rate = "1";        // its rate to the local currency
};

// The vendor account of the fixture's refunds.
inline QString refundVendorAccount() { return QStringLiteral("221001148"); }
// The operation serial of the fixture's refund `usn`.
inline qint64 refundSerial(int usn) { return 70000 + usn; }

inline void insertRefund(const std::function<void(const QString&)>& exec, const RefundRows& r)
{
    const QString docno = QString::fromLatin1(r.docno), own = QString::fromLatin1(r.credit);
    const QString currency = QString::fromLatin1(r.currency), rate = QString::fromLatin1(r.rate);
    // The local columns hold the refund at its rate.
    const QString credit = money::Amount::fromDecimalText(own).times(*money::Rate::parse(rate), 3).toString();
    const QString customerAccount = QStringLiteral("1130110%1").arg(r.agent);
    const qint64 seqsn = r.journal ? refundSerial(r.usn) : 0;
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, xdate, docno, status, Paxname, xcurr, clientdue, fccompcamount, "
                        "fccompcvalue, fccompctype, clientglaccno, vendglaccno, srvscode, carrier, salecurr, seqsn) "
                        "VALUES (%1, '2025-03-10', '%2', 'RF', 'DOE/J', '%8', -%3, %4, %4, 1, '%5', '%6', '1', '148', "
                        "'%8', %7)")
             .arg(r.usn)
             .arg(docno, credit, QString::fromLatin1(r.commission), customerAccount, refundVendorAccount())
             .arg(seqsn)
             .arg(currency));
    if (r.journal) {
        exec(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) SELECT GenAccNo, Agency, 6 FROM agencies"));
        exec(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) VALUES ('%1', 'عميل', 6), "
                            "('%2', 'الخطوط', 6)")
                 .arg(customerAccount, refundVendorAccount()));
        for (const auto& [account, debit, credit2] :
             {std::tuple{customerAccount, QStringLiteral("0"), credit}, std::tuple{refundVendorAccount(), credit,
                                                                                   QStringLiteral("0")}})
            exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, docno, "
                                "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, seqsn) VALUES "
                                "(%1, '03', '2025', '2025-03-10', '%2', %3, %4, 'ترجيع', '148-%5', 1, 1, 'LYD', 1, "
                                "%6, %3, %4, 'LYD', %7)")
                     .arg(r.usn)
                     .arg(account, debit, credit2, docno, credit)
                     .arg(seqsn));
    }
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Credit, xcredit, Status, paxname, "
                        "routex, airlineid, srvcode, xcurr, amount, xrate, usn, rfstatus) VALUES (%1, '1130110%1', "
                        "'2025-03-10', '%2', %3, %7, 'RF', 'DOE/J', 'TIP-IST', '148', 1, '%8', %4, %9, %5, %6)")
             .arg(r.agent)
             .arg(docno, credit, r.amount ? QString::fromLatin1(r.amount) : QLatin1Char('-') + own)
             .arg(r.usn)
             .arg(r.rfstatus)
             .arg(own, currency, rate));
    // The item is in the refund's own currency.
    exec(QStringLiteral("INSERT INTO cashier (usn, xdate, custid, agentname, airlineid, docno, total, grandtot, "
                        "dueamount, amount, xcurr, xrate, status, docstatus, invstatus, genaccno) VALUES (%1, "
                        "'2025-03-10', %2, 'النخيل', 148, '%3', -%4, -%4, -%4, -%4, '%5', %6, 2, 'RF', 0, '1130110%2')")
             .arg(r.usn)
             .arg(r.agent)
             .arg(docno, own, currency, rate));
}

} // namespace vtest
