// The worked ticket that the tests of the service road share: base 1000.125,
// taxes 250.5 (WV 10, YR 200, YQ 30.5, XT 10), 7 % discount from the vendor,
// an extra of 15 and a 2 % discount for the customer, sold and bought in the
// local currency on 10 March 2025, paid on credit (payid 2), by vendor 7
// (account 211011001) to customer 12 (account 113011001). A test changes
// what it needs of it.
#pragma once

#include "services/core/SaveService.h"

#include <QDate>

namespace vtest {

inline const QDate kWorkedSaleDate(2025, 3, 10);

inline services::NewService workedSale(const QString& status = services::kSale)
{
    auto a = [](const char* t) { return *money::Amount::parse(QString::fromLatin1(t), money::kMaxPlaces); };
    services::NewService s;
    s.settings.discountAccount = QStringLiteral("412011001");
    s.vendorCode = QStringLiteral("7");
    s.vendorAccount = QStringLiteral("211011001");
    s.customerNo = QStringLiteral("12");
    s.customerName = QStringLiteral("شركة النخيل");
    s.customerAccount = QStringLiteral("113011001");
    s.serviceName = QStringLiteral("تذاكر طيران");
    s.serviceCode = 1;
    s.airTicket = true;
    s.carrier = QStringLiteral("148");
    s.docno = QStringLiteral("1482345678901");
    s.paxAge = QStringLiteral("ADT");
    s.paxName = QStringLiteral("SALEM/ALI MR");
    s.date = kWorkedSaleDate;
    s.from = QDate(2025, 3, 20);
    s.to = QDate(2025, 3, 27);
    s.description = QStringLiteral("طرابلس - اسطنبول");
    s.refno = QStringLiteral("X7K2LM");
    s.remarks = QStringLiteral("ملاحظة");
    s.staffSign = QStringLiteral("MS");
    s.payType = 2;
    services::PricingInput& p = s.pricing;
    p.status = status;
    p.baseFare = a("1000.125");
    p.taxes = a("250.5");
    p.vendorDiscount = {a("7"), services::Mode::Percent};
    p.customerExtra = {a("15"), services::Mode::Fixed};
    p.customerDiscount = {a("2"), services::Mode::Percent};
    p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
    p.saleRate = p.purchaseRate = p.saleLocalRate = money::Rate::one();
    s.taxes = {a("10"), a("200"), a("30.5"), a("10"), a("0"), a("0"), a("0")};
    s.route = {QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")};
    s.bookingClass = QStringLiteral("Y");
    s.flight = QStringLiteral("TK640");
    return s;
}

// What a save checks beside the parties a suite inserts: the currencies LYD
// and USD, and a chart account for every customer and vendor in the tables
// and for the discount allowed. Call it once the parties are in; `exec`
// runs one statement.
template <typename Exec>
void seedWorkedSaleReferences(Exec exec)
{
    exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, name, decimalplace) VALUES "
                        "('LYD', 1, 'دينار ليبي', 3), ('USD', 2, 'دولار امريكي', 2)"));
    exec(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) VALUES ('412011001', 'خصم مسموح به', 6)"));
    exec(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) "
                        "SELECT GenAccNo, agency, 6 FROM agencies WHERE GenAccNo IS NOT NULL"));
    exec(QStringLiteral("INSERT IGNORE INTO acclist (ano, aname, acclevel) "
                        "SELECT GLaccno, vendorName, 6 FROM vendors WHERE GLaccno IS NOT NULL"));
}

} // namespace vtest
