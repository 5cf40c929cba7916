// What the registration form's tests share: a small company (payment types,
// currencies, services of two categories, customers that the customer box
// must and must not find, vendors, issuing staff, rates) with no service
// saved yet. The form prices, saves, pastes and looks up sold tickets
// through the real routines; what it handed them is read from its
// handed() record and from the rows written.
#pragma once

#include "support/WorkedSale.h"

#include "services/UnitedNewAWS.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

namespace regtest {

inline void loadCompany(vtest::TempDatabase& db, void (*exec)(const QString&))
{
    db.reset();
    // The company's own payment types and services, not the new company's.
    exec(QStringLiteral("delete from paytypes"));
    exec(QStringLiteral("delete from services"));
    exec(QStringLiteral("insert into paytypes (payid, payname, status) values"
                        " (2, 'آجل', 1), (1, 'نقدا', 1), (3, 'صك', 0)"));
    exec("insert into currnsz (xcurr, sn, name) values ('USD', 2, 'dollar'), ('LYD', 1, 'dinar'), ('EUR', 3, 'euro')");
    exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.850000), ('LYD', 'USD', 0.206186),"
         " ('EUR', 'LYD', 5.200000), ('LYD', 'LYD', 1), ('USD', 'USD', 1)");
    exec(QStringLiteral("insert into services (servcode, servname, catag, sn) values"
                        " (1, 'تذاكر طيران', 1, 1), (13, 'تأشيرات', 1, 3), (3, 'حجز فنادق', 1, 2),"
                        " (50, 'خدمة داخلية', 2, 4)"));
    exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit, comp_status, isnotclient) values"
                        " ('101', 'شركة النخيل للسفر', '113011001', 5000, 0, 0),"
                        " ('998899', 'حساب داخلي', '113011098', 0, 0, 0),"
                        " ('778877', 'حساب داخلي 2', '113011097', 0, 0, 0),"
                        " ('102', 'جهة موقوفة', '113011003', 0, 1, 0),"
                        " ('103', 'عميل خاص', '113011004', 750.5, 0, 1)"));
    exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno, inactive, iatano) values"
                        " (201, 'الخطوط الجوية الليبية', '211011001', 0, '12345678'),"
                        " (202, 'مزود موقوف', '211011002', 1, '0')"));
    vtest::seedWorkedSaleReferences(exec);
    exec("insert into operators (userid, usersign, username) values ('0002', 'AB', 'staff one'),"
         " ('0003', 'KM', 'staff two')");
}

} // namespace regtest
