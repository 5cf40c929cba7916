// Registered services as the services report reads them, written straight
// into the register with their tax and segment rows: two vendors (7 on
// account 211011001, 8 on 211011002), two customers (12 on 113011001, 13 on
// 113011002) and the service kinds 1 (tickets) and 3 (hotel). A test says
// what differs from the default service (a sale of March 10, 2025, fare 100
// in LYD, no taxes, commissions or extras).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vtest {

struct ReportService {
    int sn = 0;
    QString date = QStringLiteral("2025-03-10");
    QString status = QStringLiteral("NW");
    QString vendor = QStringLiteral("211011001");
    QString customer = QStringLiteral("113011001");
    int service = 1;
    QString docno{};
    QString carrier = QStringLiteral("148");
    QString xcurr = QStringLiteral("LYD");
    QString salecurr = QStringLiteral("LYD");
    int isair = 0;
    QString sign = QStringLiteral("AH");
    QString age = QStringLiteral("ADT");
    QString pax = QStringLiteral("SALEM/ALI MR");
    QString refno = QStringLiteral("ABC123");
    QString description = QStringLiteral("طرابلس - تونس");
    int office = 1;
    int tr = 0;
    qint64 seqsn = 0;
    QString fare = QStringLiteral("100"), vendorExtra = QStringLiteral("0"), vendorCommission = QStringLiteral("0"),
            customerExtra = QStringLiteral("0"), customerCommission = QStringLiteral("0");
    QString xrate = QStringLiteral("1"), evrate = QStringLiteral("1");
    // The tax row: none when unset.
    struct Taxes {
        QString wv = QStringLiteral("0"), yq = QStringLiteral("0"), xt = QStringLiteral("0");
    };
    std::optional<Taxes> taxes = Taxes{};
    int tktype = 0;
};

// The worked sale: fare 100, taxes WV 10, YQ 20, XT 5, vendor commission
// 7, extra to the customer 3, customer commission 4, both rates 1, in
// `currency`, under operation serial 500 + sn. The report computes basic
// 135, due to the vendor 128, due from the customer 134, income 10,
// commissions 4, total 138.
inline ReportService workedReportService(int sn, const QString& currency = QStringLiteral("LYD"))
{
    ReportService s;
    s.sn = sn;
    s.xcurr = s.salecurr = currency;
    s.taxes = ReportService::Taxes{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("5")};
    s.vendorCommission = QStringLiteral("7");
    s.customerExtra = QStringLiteral("3");
    s.customerCommission = QStringLiteral("4");
    s.seqsn = 500 + sn;
    return s;
}

// The parties and service kinds every report test lists services of.
inline QStringList reportReferenceRows()
{
    return {
        QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, cashprcnt) VALUES "
                       "(7, 'الخطوط الليبية', '211011001', 2), (8, 'شركة الواحة', '211011002', 0)"),
        QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                       "('12', 'شركة النخيل', '113011001'), ('13', 'شركة الريم', '113011002')"),
        QStringLiteral("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES "
                       "(1, 'تذاكر طيران', 1, 1), (3, 'حجز فندقي', 1, 2)"),
    };
}

// The statements that register `s`.
inline QStringList reportServiceRows(const ReportService& s)
{
    const QString docno = s.docno.isEmpty() ? QStringLiteral("14800000%1").arg(s.sn, 5, 10, QLatin1Char('0')) : s.docno;
    QStringList out;
    out << QStringLiteral(
               "INSERT INTO foreigntrans (sn, tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, paxage, "
               "Paxname, xfrom, xto, remarks, xcurr, xrate, fcrvendprice, fcvendcamount, fccompcamount, "
               "fcagentdamount, vdisvalue, description, usersign, refno, carrier, salecurr, salexrate, isair, evrate, "
               "officeid, seqsn) VALUES (%1, %2, '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', '%3', '%3', '', "
               "'%11', %12, %13, %14, %15, %16, %17, '%18', '%19', '%20', '%21', '%22', %23, %24, %23, %25, %26)")
               .arg(s.sn)
               .arg(s.tr ? s.tr : s.sn)
               .arg(s.date, s.vendor, s.customer, QString::number(s.service), docno, s.status, s.age)
               .arg(s.pax, s.xcurr, s.xrate, s.fare, s.vendorExtra, s.customerExtra, s.customerCommission,
                    s.vendorCommission, s.description)
               .arg(s.sign, s.refno, s.carrier, s.salecurr, s.evrate)
               .arg(s.isair)
               .arg(s.office)
               .arg(s.seqsn);
    if (s.taxes)
        out << QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, wv, yq, xt, fare) "
                              "VALUES (%1, '%2', '%3', '%4', %5, %6, %7, %8)")
                   .arg(s.sn)
                   .arg(s.carrier, docno, s.status, s.taxes->wv, s.taxes->yq, s.taxes->xt, s.fare);
    out << QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status, tktype, flightno) "
                          "VALUES (%1, '%2', '%3', '%4', %5, 'LN%1')")
               .arg(s.sn)
               .arg(s.carrier, docno, s.status)
               .arg(s.tktype);
    return out;
}

} // namespace vtest
