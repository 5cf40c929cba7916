// What the registration form's tests share: a small company (payment types,
// currencies, services of two categories, customers that the customer box
// must and must not find, vendors, issuing staff, rates) with no service
// saved yet, and the worked ticket as a clerk types it into the form. The
// form prices, saves, pastes and looks up sold tickets through the real
// routines; what it handed them is read from its handed() record and from
// the rows written.
#pragma once

#include "support/WorkedSale.h"

#include "services/UnitedNewAWS.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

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

// loadCompany's company with the parties of the worked sale (customers 12
// and 13, vendor 7, the issuing sign MS) and the main window's settings its
// save reads.
inline void loadWorkedSaleCompany(vtest::TempDatabase& db, void (*exec)(const QString&))
{
    loadCompany(db, exec);
    exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit, comp_status, isnotclient)"
                        " values ('12', 'شركة النخيل', '113011011', 0, 0, 0),"
                        " ('13', 'وكالة الواحة', '113011002', 1000, 0, 0)"));
    exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno, inactive, iatano) values"
                        " (7, 'الليبية', '211011007', 0, '76212345')"));
    exec("insert into operators (userid, usersign, username) values ('0004', 'MS', 'staff three')");
    vtest::seedWorkedSaleReferences(exec);
    MF->CanModifyxRate = false;
    MF->GenCompID = 35;
    MF->OperatorLevel = 4;
    MF->allowediscountAccNo = QStringLiteral("412011001");
    MF->GenRFAccNo.clear();
    MF->GenRFAccNoGL.clear();
    MF->IsVudServer = false;
}

// The day the worked sale is typed on.
inline const QDate kWorkedSaleDay{2025, 3, 10};

// `text` chosen in the list, or typed when the list lacks it.
inline void pick(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setEditText(text);
}

// The worked ticket typed box by box, each box left as the operator leaves
// it: base 1000.125, taxes 250.5 on the route panel, 7 % discount from the
// vendor, an extra of 15 and a 2 % discount for the customer, bought and
// sold in the local currency, paid on credit, dated kWorkedSaleDay.
inline void typeWorkedSale(TUnitedNewAWS* f, const char* customer = "12", const char* docNo = "1482345678901")
{
    f->CB1->setText("7");
    f->CB1Exit();
    f->EE1->setText(QString::fromLatin1(customer));
    f->EE1Exit();
    f->cbb1->setCurrentIndex(1);  // "آجل", payid 2, second in the list
    f->cbb1Exit();
    f->dtp1->setDate(kWorkedSaleDay);
    f->E2->setCurrentIndex(0);
    f->E2Exit();
    f->edtcarrier->setText("148");
    f->edtcarrierExit();
    f->edtdocno->setText(QString::fromLatin1(docNo));
    f->edtdocnoExit();
    pick(f->cbbstatus, "NW");
    f->cbbstatusExit();
    pick(f->cbbpaxgae, "ADT");
    f->cbbpaxgaeExit();
    f->edtPaxname->setText("SALEM/ALI MR");
    f->edtPaxnameExit();  // opens the route panel
    EXPECT_TRUE(f->panelShown());
    f->xR[0]->setText("TIP");
    f->xR[1]->setText("IST");
    f->xR[2]->setText("TIP");
    f->xcb2->setText("TK640");
    pick(f->xcb4, "Y");
    const char* taxes[] = {"10", "200", "30.5", "10"};
    QLineEdit* taxBoxes[] = {f->xe1, f->xe2, f->xe3, f->xe4};
    for (int i = 0; i < 4; ++i) {
        taxBoxes[i]->setText(QString::fromLatin1(taxes[i]));
        f->taxBoxExit(taxBoxes[i], true);
    }
    f->SpeedButton2Click();  // the tax total into the vendor taxes
    f->dtpfrom->setDate(QDate(2025, 3, 20));
    f->dtpto->setDate(QDate(2025, 3, 27));
    f->edtrefno->setText("X7K2LM");
    f->edtremarks->setText(QStringLiteral("ملاحظة"));
    pick(f->cbbusersign, "ms");
    f->cbbusersignExit();
    pick(f->cbbxcurr, "LYD");
    f->cbbxcurrExit();
    f->CE1->setText("1000.125");
    f->CE13->setText("7");
    f->CE13Btn->click();
    f->CE4->setText("15");
    f->CE5->setText("2");
    f->CE5Btn->click();
    pick(f->cbbsalecurr, "LYD");
    f->cbbsalecurrExit();
}

} // namespace regtest
