// What the modify-service form's tests share: a small company (services,
// currencies, customers, vendors, branches, payment types), the worked sale
// saved through the real saving routine; the form posts through the real
// modification routine.
#pragma once

#include "services/ModifyUnitedform.h"
#include "services/core/SaveService.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/WorkedSale.h"

namespace modtest {

inline const QDate kSaleDate(2025, 3, 10);

// Customers 12 (ordinary), 13 (not a client), 998899 (the refunds
// account, never offered); vendors 7 (active) and 8 (inactive).
inline void loadCompany(vtest::TempDatabase& db, void (*exec)(const QString&))
{
    db.reset();
    // The company's own payment types, not the new company's.
    exec(QStringLiteral("delete from paytypes"));
    exec(QStringLiteral("insert ignore into services (servcode, servname, catag, sn) values"
                        " (13, 'تأشيرات', 1, 3), (3, 'حجز فنادق', 1, 2)"));
    exec("insert into currnsz (xcurr, sn, name) values ('LYD', 1, 'dinar'), ('USD', 2, 'dollar'), ('EUR', 3, 'euro')");
    exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.850000), ('LYD', 'LYD', 1)");
    exec(QStringLiteral("insert into paytypes (payid, payname, status) values (1, 'نقدا', 1), (2, 'آجل', 1),"
                        " (3, 'صك', 0)"));
    exec(QStringLiteral("insert into branches (bid, bname) values (1, 'الفرع الرئيسي'), (2, 'فرع مصراتة')"));
    exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit, comp_status, isnotclient) values"
                        " ('12', 'شركة النخيل', '113011001', 0, 0, 0),"
                        " ('13', 'جهة خاصة', '113011002', 0, 0, 1),"
                        " ('998899', 'حساب الترجيع', '113019999', 0, 0, 0)"));
    exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno, inactive) values"
                        " (7, 'LIBYAN AIRLINES', '211011001', 0), (8, 'OLD VENDOR', '211011002', 1)"));
    vtest::seedWorkedSaleReferences(exec);
}

// The worked ticket (support/WorkedSale.h), its description the route.
inline services::NewService worked(const QString& status = services::kSale)
{
    services::NewService s = vtest::workedSale(status);
    s.description = QStringLiteral("TIP-IST-TIP");
    return s;
}

// Saves through the real routine; the service's sn.
inline qint64 sell(const services::NewService& s)
{
    const services::SaveOutcome r = services::saveNewService(MF->context(), s);
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    return r.numbers.usn;
}

// Every row of the tables a modification may touch, for before/after
// comparisons.
inline QStringList dump(QStringList (*rows)(const QString&))
{
    QStringList all;
    for (const char* table : {"foreigntrans", "foretax", "foredetails", "cashier", "agentmove", "vendorstatment",
                              "details", "traceop", "trsn"})
        all << QLatin1String(table) << rows(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
    return all;
}

} // namespace modtest
