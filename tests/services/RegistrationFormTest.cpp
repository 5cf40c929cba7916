// The service registration form over a small company: opening from the menu
// and the toolbar with its lists, the customer, vendor and staff look-ups,
// the pick-lists, the boxes each service kind opens, the route panel, the TR
// counter, and what the form hands the pricing, the save, the paste and the
// sold-ticket look-up, each answered by the real routine over data arranged
// in the test's database.
#include "platform/clock/Clock.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/win/Desktop.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "services/RegistrationValues.h"
#include "services/core/TicketReaders.h"
#include "services/core/SaveService.h"
#include "services/UnitedNewAWS.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/Golden.h"
#include "tests/services/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace {

using services::RegistrationValues;

const QString kNotInList = QStringLiteral("هذا الاختيار غير موجود");

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class RegistrationFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("regf")); }

    void SetUp() override
    {
        regtest::loadCompany(*db, &FormTest::exec);
        MF->CanModifyxRate = false;
        MF->GenCompID = 35;
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(UnitedNewAWS, Search_Agency, Search_vendors);
        FormTest::TearDown();
    }

    TUnitedNewAWS* openForm()
    {
        MF->setMenuItemEnabled("AA1", true);
        MF->setMenuItemEnabled("F1", true);
        MF->MenuItemClick("F1");
        EXPECT_NE(UnitedNewAWS.data(), nullptr);
        return UnitedNewAWS;
    }
    // Chooses a service kind and leaves the box, as the operator does.
    static void chooseKind(TUnitedNewAWS* f, int index)
    {
        f->E2->setCurrentIndex(index);
        f->E2->setFocus();
        f->E2Exit();
    }
};

TEST_F(RegistrationFormTest, OpensFromMenuAndToolbarWithItsLists)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("تسجيل الخدمات"));
    EXPECT_EQ(f->layoutDirection(), Qt::RightToLeft);
    // Payment types in the order of their ids, the closed one left out.
    EXPECT_EQ(items(f->cbb1), (QStringList{QStringLiteral("نقدا"), QStringLiteral("آجل")}));
    EXPECT_EQ(items(f->cbb2), (QStringList{"1", "2"}));
    EXPECT_EQ(f->cbb1->currentIndex(), 0);
    EXPECT_EQ(items(f->cbbxcurr), (QStringList{"LYD", "USD", "EUR"}));
    EXPECT_EQ(items(f->cbbsalecurr), items(f->cbbxcurr));
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    // Services of category 1 by their order; the first is the air ticket.
    EXPECT_EQ(items(f->E2), (QStringList{QStringLiteral("تذاكر طيران"), QStringLiteral("حجز فنادق"),
                                         QStringLiteral("تأشيرات")}));
    EXPECT_EQ(items(f->cbbsrvscode), (QStringList{"1", "3", "13"}));
    EXPECT_EQ(f->E2->currentIndex(), -1);
    EXPECT_TRUE(items(f->cbbusersign).contains("AB"));
    EXPECT_TRUE(items(f->cbbusersign).contains("KM"));
    EXPECT_EQ(f->edttr->text(), "000001");
    EXPECT_TRUE(f->edttr->isReadOnly());
    EXPECT_EQ(f->Edit4->text(), "1.000000");
    EXPECT_EQ(f->CE17->text(), "0.000");
    // Both currencies open on the local one, worth one of itself.
    EXPECT_EQ(f->Prate->text(), "1.000000");
    EXPECT_EQ(f->Srate->text(), "1.000000");
    EXPECT_EQ(f->dtp1->date(), f->dtpfrom->date());
    EXPECT_FALSE(f->Panel4->isVisible());
    for (QPushButton* b : {f->CE2Btn, f->CE13Btn, f->CE4Btn, f->CE5Btn})
        EXPECT_EQ(b->text(), "=");
    // Opening shows a TR number without claiming it.
    EXPECT_EQ(count("select count(*) from trsn"), 0);
    // The hidden twins and working boxes are there but not shown.
    for (QWidget* w : std::initializer_list<QWidget*>{f->cbb2, f->cbbsrvscode, f->EE8, f->XE88, f->EE4, f->Memo1,
                                                      f->Prate, f->Srate, f->CE9, f->CE12})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

    // Showing the window again keeps what was typed.
    f->cbb1->setCurrentIndex(1);
    f->CE1->setText("250");
    f->hide();
    f->show();
    EXPECT_EQ(f->cbb1->currentIndex(), 1);
    EXPECT_EQ(f->CE1->text(), "250");

    const QPointer<TUnitedNewAWS> first(f);
    const int before = MF->area->forms().size();
    MF->ToolButtonClick("btn10");
    EXPECT_EQ(MF->area->forms().size(), before + 1);
    EXPECT_EQ(MF->area->forms().last()->metaObject()->className(), QByteArray("TUnitedNewAWS"));
    delete MF->area->forms().last();
    // The toolbar's form took the global over: the first one is freed here,
    // or it would outlive this test.
    delete first.data();
}

TEST_F(RegistrationFormTest, SaleRateIsTypedOnlyWhereAllowed)
{
    const struct {
        bool canModify;
        int compId;
        bool readOnly;
    } cases[] = {{false, 35, true}, {true, 35, false}, {false, 82, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compId);
        MF->CanModifyxRate = c.canModify;
        MF->GenCompID = c.compId;
        TUnitedNewAWS* f = openForm();
        EXPECT_EQ(f->Edit4->isReadOnly(), c.readOnly);
        delete f;
    }
}

TEST_F(RegistrationFormTest, CustomerBoxFindsOnlyOrdinaryCustomers)
{
    TUnitedNewAWS* f = openForm();
    const struct {
        const char* number;
        int level;
        const char* name;  // empty: not found
        const char* account;
        const char* limit;
    } cases[] = {
        {"101", 4, "شركة النخيل للسفر", "113011001", "5000.000"},
        {"998899", 4, "", "", ""},
        {"778877", 4, "", "", ""},
        {"102", 4, "", "", ""},          // a closed customer
        {"103", 1, "", "", ""},          // a special customer for a low level
        {"103", 2, "عميل خاص", "113011004", "750.500"},
        {"999", 4, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        MF->OperatorLevel = c.level;
        // The boxes of an earlier customer are emptied by a miss.
        f->EE2->setText("old");
        f->EE1->setText(c.number);
        f->EE1Exit();
        EXPECT_EQ(f->EE2->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(f->cbbclientglaccno->text(), QString::fromUtf8(c.account));
        EXPECT_EQ(f->EE4->text(), QString::fromUtf8(c.limit));
        EXPECT_EQ(f->gather().debitLimit, QString::fromUtf8(c.limit));
    }
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(RegistrationFormTest, VendorBoxFindsActiveVendorsAndKeepsTheBoxesOnAMiss)
{
    TUnitedNewAWS* f = openForm();
    const int priced = f->handed().pricings;
    f->CB1->setText("201");
    f->CB1Exit();
    EXPECT_EQ(f->CB2->text(), QStringLiteral("الخطوط الجوية الليبية"));
    EXPECT_EQ(f->cbbvendglaccno->text(), "211011001");
    for (const char* miss : {"202", "999", "2O1", ""}) {
        SCOPED_TRACE(miss);
        f->CB1->setText(miss);
        f->CB1Exit();
        EXPECT_EQ(f->CB2->text(), QStringLiteral("الخطوط الجوية الليبية"));
        EXPECT_EQ(f->cbbvendglaccno->text(), "211011001");
    }
    // Leaving the vendor box prices the form.
    EXPECT_GT(f->handed().pricings, priced);
}

TEST_F(RegistrationFormTest, DefaultCommissionsAsProposed)
{
    using M = services::ProposedCommissions::Moment;
    // Vendor 201 gives a special 7 % on carrier 148.
    exec("insert into extspcomm (vendorid, airlineid, VendorComm) values ('211011001', '148', 7)");
    TUnitedNewAWS* f = openForm();
    f->CE5->setText("9");
    f->edtcarrier->setText("148");
    const int priced = f->handed().pricings, asked = f->handed().proposals;
    f->CB1->setText("201");
    f->CB1Exit();
    ASSERT_GT(f->handed().proposals, asked);
    EXPECT_EQ(f->handed().proposalMoment, M::VendorLeft);
    EXPECT_EQ(f->CE13->text(), "7.000");
    EXPECT_EQ(f->CE13Btn->text(), "%");
    EXPECT_EQ(f->CE5->text(), "9");  // no proposal for the customer: left alone
    EXPECT_EQ(f->handed().pricings, priced + 1);

    // A special commission for the carrier stands alone: no pricing yet.
    exec("update extspcomm set VendorComm = 3.5");
    f->edtcarrierExit();
    EXPECT_EQ(f->handed().proposalMoment, M::CarrierLeft);
    EXPECT_EQ(f->CE13->text(), "3.500");
    EXPECT_EQ(f->handed().pricings, priced + 1);
    // Without one, the vendor's own rates come with the customer's discount
    // (none for no customer: a fixed 0), and the form is priced with them.
    // A proposal for the customer only ever comes with the vendor's own
    // rates, which always reprice: its boxes are read here.
    exec("delete from extspcomm");
    f->edtcarrierExit();
    EXPECT_EQ(f->CE5->text(), "0");
    EXPECT_EQ(f->CE5Btn->text(), "=");
    EXPECT_EQ(f->handed().pricings, priced + 2);
}

TEST_F(RegistrationFormTest, PickListsWriteIntoTheForm)
{
    TUnitedNewAWS* f = openForm();
    EXPECT_EQ(f->N1->text(), QStringLiteral("بحث عن مزود"));
    EXPECT_EQ(f->N3->text(), QStringLiteral("بحث عن عميل"));
    EXPECT_EQ(f->N6->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(f->Close1->shortcut(), QKeySequence(Qt::Key_Escape));

    f->N3->trigger();
    ASSERT_NE(Search_Agency.data(), nullptr);
    EXPECT_EQ(Search_Agency->PLACE, 6);
    Search_Agency->search();
    vtest::pickRow(Search_Agency->DBG, "ID", "101");
    Search_Agency->DBGDblClick();
    EXPECT_EQ(f->EE1->text(), "101");
    EXPECT_EQ(f->EE2->text(), QStringLiteral("شركة النخيل للسفر"));
    EXPECT_EQ(f->cbbclientglaccno->text(), "113011001");
    // The debit limit follows the picked customer as it follows a typed one.
    EXPECT_EQ(f->EE4->text(), "5000.000");

    f->N1->trigger();
    ASSERT_NE(Search_vendors.data(), nullptr);
    EXPECT_EQ(Search_vendors->PLACE, 3);
    Search_vendors->search();
    vtest::pickRow(Search_vendors->DBG, "code", "201");
    Search_vendors->DBGDblClick();
    EXPECT_EQ(f->CB1->text(), "201");
    EXPECT_EQ(f->CB2->text(), QStringLiteral("الخطوط الجوية الليبية"));
    EXPECT_EQ(f->cbbvendglaccno->text(), "211011001");
}

TEST_F(RegistrationFormTest, EachServiceKindOpensItsBoxes)
{
    TUnitedNewAWS* f = openForm();
    const QList<QWidget*> section = {f->edtdocno, f->cbbstatus,      f->cbbpaxgae, f->edtPaxname,
                                  f->edtcarrier, f->dtpfrom,      f->dtpto,     f->edtdescription,
                                  f->edtrefno,  f->edtremarks,    f->cbbusersign};
    const struct {
        const char* what;
        int kind;
        bool enabled, carrierReadOnly, descriptionReadOnly, paste;
        int refLimit;
        QWidget* focus;
    } cases[] = {
        {"no kind at start", -2, false, false, false, false, 20, nullptr},
        {"the air ticket", 0, true, false, true, true, 6, f->edtcarrier},
        {"a hotel", 1, true, true, false, false, 20, f->edtdocno},  // foreigntrans.refno
        {"the ticket again", 0, true, false, true, true, 6, f->edtcarrier},
        {"no kind chosen", -1, false, false, true, false, 6, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind != -2)
            chooseKind(f, c.kind);
        for (QWidget* w : section)
            EXPECT_EQ(w->isEnabled(), c.enabled) << w->objectName().toStdString();
        EXPECT_EQ(f->BB1->isEnabled(), c.paste);
        if (c.enabled) {
            EXPECT_EQ(f->edtcarrier->isReadOnly(), c.carrierReadOnly);
            EXPECT_EQ(f->edtdescription->isReadOnly(), c.descriptionReadOnly);
            EXPECT_EQ(f->edtrefno->maxLength(), c.refLimit);
            EXPECT_EQ(f->cbbsrvscode->currentIndex(), c.kind);
        }
        if (c.focus) {
            EXPECT_TRUE(c.focus->hasFocus());
        }
    }
    // Changing the kind empties what belonged to the old one.
    chooseKind(f, 0);
    f->edtcarrier->setText("148");
    f->edtdocno->setText("123");
    f->edtdescription->setText("TIP-IST");
    chooseKind(f, 2);
    EXPECT_TRUE(f->edtcarrier->text().isEmpty());
    EXPECT_TRUE(f->edtdocno->text().isEmpty());
    EXPECT_TRUE(f->edtdescription->text().isEmpty());
    EXPECT_EQ(f->gather().serviceCode, "13");
}

TEST_F(RegistrationFormTest, FieldChecksOnLeavingBoxes)
{
    TUnitedNewAWS* f = openForm();
    const struct {
        const char* what;
        QComboBox* box;
        const char* typed;
        const char* left;
        bool refused;
    } cases[] = {
        {"payment type of the list", f->cbb1, "آجل", "آجل", false},
        {"payment type not in the list", f->cbb1, "بطاقة", "", true},
        {"no payment type", f->cbb1, "", "", true},
        {"age group in lower case", f->cbbpaxgae, "chd", "CHD", false},
        {"age group not in the list", f->cbbpaxgae, "XYZ", "", true},
        {"no age group", f->cbbpaxgae, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        c.box->setEditText(QString::fromUtf8(c.typed));
        if (c.box == f->cbb1)
            f->cbb1Exit();
        else
            f->cbbpaxgaeExit();
        EXPECT_EQ(c.box->currentText(), QString::fromUtf8(c.left));
        EXPECT_EQ(boxes->texts(), c.refused ? QStringList{kNotInList} : QStringList{});
        if (c.refused) {
            EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        }
    }
    // The payment id follows the name.
    f->cbb1->setCurrentIndex(1);
    EXPECT_EQ(f->cbb2->currentText(), "2");

    chooseKind(f, 1);
    f->edtdocno->setText("  55 ");
    f->edtdocnoExit();
    EXPECT_EQ(f->edtdocno->text(), "55");
    f->cbbstatus->setEditText("ex");
    f->cbbstatusExit();
    EXPECT_EQ(f->cbbstatus->currentText(), "EX");
}

TEST_F(RegistrationFormTest, IssuingStaffSign)
{
    TUnitedNewAWS* f = openForm();
    chooseKind(f, 1);
    f->cbbusersign->setEditText("km");
    f->cbbusersignExit();
    EXPECT_EQ(f->cbbusersign->currentText(), "KM");
    EXPECT_EQ(f->cbbusersign->toolTip(), "KM");
    EXPECT_TRUE(boxes->texts().isEmpty());

    f->cbbusersign->setEditText("ZZ");
    f->cbbusersignExit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد موظف اصدار بهذا الرمز")});
    EXPECT_TRUE(f->cbbusersign->currentText().isEmpty());
    EXPECT_TRUE(f->cbbusersign->toolTip().isEmpty());

    boxes->clear();
    f->cbbusersign->setEditText("");
    f->cbbusersignExit();
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(RegistrationFormTest, TrCounterIsClaimedOnlyWhenConfirmed)
{
    TUnitedNewAWS* f = openForm();
    boxes->answer(vui::mrNo);
    f->SpeedButton1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب في زيادة عداد طلب الاصدار للرقم التالي")});
    EXPECT_EQ(count("select count(*) from trsn"), 0);
    EXPECT_EQ(f->edttr->text(), "000001");

    boxes->answer(vui::mrYes);
    f->SpeedButton1->click();
    EXPECT_EQ(rows("select trsn from trsn"), QStringList{"1"});
    EXPECT_EQ(auditRows(), QStringList{"TR|Increase TR|000001|0|0"});
    EXPECT_EQ(f->edttr->text(), "000002");
}

TEST_F(RegistrationFormTest, RouteText)
{
    using R = std::array<QString, 12>;
    const struct {
        R points;
        QString text;
    } cases[] = {
        {R{"TIP", "IST"}, "TIP-IST"},
        {R{"TIP", "IST", "CAI"}, "TIP-IST-CAI"},
        {R{}, ""},
        {R{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III", "JJJ", "KKK", "LLL"},
         "AAA-BBB-CCC-DDD-EEE-FFF-GGG-HHH-III-JJJ-KKK-LLL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::routeText(c.points), c.text) << c.text.toStdString();
}

TEST_F(RegistrationFormTest, RoutePanel)
{
    TUnitedNewAWS* f = openForm();
    chooseKind(f, 0);
    // Leaving the passenger name of a ticket opens the panel.
    f->edtPaxname->setFocus();
    f->edtPaxnameExit();
    EXPECT_TRUE(f->panelShown());
    EXPECT_EQ(f->Panel4->pos(), QPoint(8, 145));
    EXPECT_TRUE(f->xR[0]->hasFocus());

    f->xR[0]->setText("TIP");
    f->xR[1]->setText("IST");
    const struct {
        QLineEdit* box;
        const char* value;
    } taxes[] = {{f->xe1, "1"}, {f->xe2, "2"}, {f->xe3, "3"}, {f->xe4, "4"}, {f->xe5, "5"}, {f->xe7, "6"}, {f->xe77, "7"}};
    f->AdvEdit1->setText("150");
    for (const auto& t : taxes) {
        t.box->setText(t.value);
        f->taxBoxExit(t.box, true);
    }
    EXPECT_EQ(f->xe1->text(), "1.000");
    EXPECT_EQ(f->xe6->text(), "28.000");
    // Editing the breakdown drops a typed transaction total.
    EXPECT_EQ(f->AdvEdit1->text(), "0.000");
    // A refund takes the cancellation penalty off.
    f->cbbstatus->setEditText("RF");
    f->taxBoxExit(f->xe1, true);
    EXPECT_EQ(f->xe6->text(), "16.000");
    f->cbbstatus->setEditText("NW");

    const int priced = f->handed().pricings;
    f->SpeedButton2->click();
    EXPECT_FALSE(f->panelShown());
    EXPECT_EQ(f->CE14->text(), "28.000");
    EXPECT_TRUE(f->CE14->isReadOnly());
    EXPECT_EQ(f->edtdescription->text(), "TIP-IST");
    EXPECT_TRUE(f->edtdescription->isReadOnly());
    EXPECT_TRUE(f->edtdescription->hasFocus());
    ASSERT_GT(f->handed().pricings, priced);
    EXPECT_EQ(f->handed().priced.vendorTaxes, "28.000");
    EXPECT_EQ(f->handed().priced.route[1], "IST");

    // Another kind: the description is the operator's and no taxes pass.
    chooseKind(f, 1);
    f->edtdescription->setText("فندق");
    f->ShowPC();
    f->SpeedButton2->click();
    EXPECT_FALSE(f->edtdescription->isReadOnly());
    EXPECT_TRUE(f->edtdescription->text().isEmpty());
    EXPECT_EQ(f->CE14->text(), "0.000");

    // The vendor taxes open the panel with a double click; the help button
    // opens the video in the browser.
    vwin::OpenRecorder opened;
    QTest::mouseDClick(f->CE14, Qt::LeftButton);
    EXPECT_TRUE(f->panelShown());
    f->SpeedButton3->click();
    EXPECT_EQ(opened.opened().size(), 1);
}

TEST_F(RegistrationFormTest, GatheredValuesHoldWhatWasTyped)
{
    TUnitedNewAWS* f = openForm();
    f->CB1->setText("201");
    f->CB1Exit();
    f->xcb3->setCurrentIndex(1);
    f->EE1->setText("101");
    f->EE1Exit();
    f->cbb1->setCurrentIndex(1);
    f->dtp1->setDate(QDate(2026, 12, 1));
    chooseKind(f, 0);
    f->edtcarrier->setText("148");
    f->edtdocno->setText("2223334445");
    f->cbbstatus->setEditText("NW");
    f->cbbpaxgae->setEditText("ADT");
    f->edtPaxname->setText(QStringLiteral("محمد علي"));
    f->dtpfrom->setDate(QDate(2026, 12, 20));
    f->dtpto->setDate(QDate(2026, 12, 27));
    f->edt1->setText("1112223334");
    f->edtrefno->setText("ABC123");
    f->edtremarks->setText(QStringLiteral("ملاحظة"));
    f->cbbusersign->setEditText("ab");
    f->cbbusersignExit();
    f->cbbxcurr->setCurrentText("USD");
    f->CE1->setText("100");
    f->CE2->setText("10");
    f->CE2Btn->click();
    f->CE13->setText("5");
    f->AMZ->setText("3");
    f->CE4->setText("2");
    f->CE4Btn->click();
    f->CE5->setText("1");
    f->cbbsalecurr->setCurrentText("LYD");
    f->xR[0]->setText("TIP");
    f->xcb2->setText("LN123");
    f->xcb4->setCurrentText("Y");
    f->xe2->setText("12.5");

    const RegistrationValues v = f->gather();
    EXPECT_EQ(v.vendorNo, "201");
    EXPECT_EQ(v.vendorAccount, "211011001");
    EXPECT_EQ(v.issueType, 1);
    EXPECT_EQ(v.customerAccount, "113011001");
    EXPECT_EQ(v.payTypeName, QStringLiteral("آجل"));
    EXPECT_EQ(v.payTypeId, "2");
    EXPECT_EQ(v.date, QDate(2026, 12, 1));
    EXPECT_EQ(v.trNo, "000001");
    EXPECT_EQ(v.serviceIndex, 0);
    EXPECT_EQ(v.serviceCode, "1");
    EXPECT_EQ(v.carrier, "148");
    EXPECT_EQ(v.docNo, "2223334445");
    EXPECT_EQ(v.status, "NW");
    EXPECT_EQ(v.paxAge, "ADT");
    EXPECT_EQ(v.paxName, QStringLiteral("محمد علي"));
    EXPECT_EQ(v.from, QDate(2026, 12, 20));
    EXPECT_EQ(v.to, QDate(2026, 12, 27));
    EXPECT_EQ(v.exchangedTicket, "1112223334");
    EXPECT_EQ(v.refNo, "ABC123");
    EXPECT_EQ(v.remarks, QStringLiteral("ملاحظة"));
    EXPECT_EQ(v.staffSign, "AB");
    EXPECT_EQ(v.staffSignChecked, "AB");
    EXPECT_EQ(v.purchaseCurrency, "USD");
    EXPECT_EQ(v.baseFare, "100");
    EXPECT_EQ(v.vendorCommission.value, "10");
    EXPECT_TRUE(v.vendorCommission.percent);
    EXPECT_EQ(v.vendorDiscount.value, "5");
    EXPECT_FALSE(v.vendorDiscount.percent);
    EXPECT_EQ(v.vendorFixed, "3");
    EXPECT_TRUE(v.companyExtra.percent);
    EXPECT_FALSE(v.customerDiscount.percent);
    EXPECT_EQ(v.saleCurrency, "LYD");
    EXPECT_EQ(v.route[0], "TIP");
    EXPECT_EQ(v.ticketMedium, QStringLiteral("الكترونية"));
    EXPECT_EQ(v.flight, "LN123");
    EXPECT_EQ(v.bookingClass, "Y");
    EXPECT_EQ(v.taxes.yr, "12.5");
    EXPECT_EQ(v.lastSeqSn, 0);
}

TEST_F(RegistrationFormTest, CurrenciesSetTheRates)
{
    TUnitedNewAWS* f = openForm();
    f->cbbxcurr->setCurrentText("USD");
    f->cbbxcurrExit();
    EXPECT_EQ(f->Prate->text(), "4.850000");
    EXPECT_EQ(f->Srate->text(), "1.000000");  // the sale currency is still the first, LYD
    EXPECT_EQ(f->Edit4->text(), "4.850000");
    f->cbbsalecurr->setCurrentText("LYD");
    f->cbbsalecurrExit();
    EXPECT_EQ(f->Edit4->text(), "4.850000");
    EXPECT_EQ(f->Prate->text(), "4.850000");
    EXPECT_EQ(f->Srate->text(), "1.000000");
    EXPECT_TRUE(f->CE15->isEnabled());
    EXPECT_TRUE(f->CE16->isEnabled());

    // The same currency on both sides closes the sale-currency extras.
    f->cbbsalecurr->setCurrentText("USD");
    f->cbbsalecurrExit();
    EXPECT_FALSE(f->CE15->isEnabled());
    EXPECT_EQ(f->CE15->text(), "0.000");

    // A currency outside the list is refused and the first one chosen.
    f->cbbxcurr->setEditText("GBP");
    f->cbbxcurrExit();
    EXPECT_EQ(boxes->texts(), QStringList{kNotInList});
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    EXPECT_EQ(f->EE8->currentText(), "LYD");
    // Also when the first one was chosen already: the refused text does
    // not stay in the box for the save to take.
    for (QComboBox* box : {f->cbbxcurr, f->cbbsalecurr}) {
        SCOPED_TRACE(box->objectName().toStdString());
        boxes->clear();
        box->setCurrentIndex(0);
        box->setEditText("L");
        box == f->cbbxcurr ? f->cbbxcurrExit() : f->cbbsalecurrExit();
        EXPECT_EQ(boxes->texts().value(0), kNotInList);
        EXPECT_EQ(box->currentText(), "LYD");
        EXPECT_EQ(box == f->cbbxcurr ? f->gather().purchaseCurrency : f->gather().saleCurrency, "LYD");
    }
    f->cbbsalecurr->setCurrentText("USD");
    f->cbbsalecurrExit();
    f->cbbxcurr->setCurrentText("LYD");

    // A sale currency without a rate to the local currency is told.
    boxes->clear();
    f->cbbsalecurr->setCurrentText("EUR");
    exec("delete from exchangecurr where fcurr = 'EUR'");
    f->cbbsalecurrExit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد سعر صرف عملة البيع  للعملة المحلية")});
}

TEST_F(RegistrationFormTest, PricingAnswersReachTheResultBoxes)
{
    TUnitedNewAWS* f = openForm();
    // Bought and sold in dollars, at 4.85 to the local currency: a base of
    // 100 with 18 of taxes, 10 % commission to the vendor, 3 extra on the
    // customer.
    f->cbbxcurr->setCurrentText("USD");
    f->cbbxcurrExit();
    f->cbbsalecurr->setCurrentText("USD");
    f->cbbsalecurrExit();
    f->CE14->setText("18");
    f->CE4->setText("3");
    f->CE1->setText("100");
    f->CE2->setText("10");
    const int priced = f->handed().pricings;
    f->CE2Btn->click();  // a mode toggle prices at once
    ASSERT_EQ(f->handed().pricings, priced + 1);
    EXPECT_TRUE(f->handed().priced.vendorCommission.percent);
    EXPECT_EQ(f->handed().priced.baseFare, "100");
    EXPECT_EQ(f->CE3->text(), "128.000");
    EXPECT_EQ(f->CE6->text(), "131.000");
    EXPECT_EQ(f->CE17->text(), "131.000");
    EXPECT_EQ(f->CE22->text(), "10.000");
    EXPECT_EQ(f->CE12->text(), "635.350");
    EXPECT_TRUE(boxes->texts().isEmpty());

    // A refusal is told once, not at every box the operator passes.
    f->CE4->setText("3x");
    f->CE2Btn->click();
    f->CE13Btn->click();
    EXPECT_EQ(boxes->texts(),
              QStringList{services::badAmountMessage(services::boxCaption(QStringLiteral("CE4")), "3x")});
    EXPECT_EQ(f->CE3->text(), "128.000");
}

TEST_F(RegistrationFormTest, FixedEntriesShowAsTypedAndBoxesKeepToTheirColumns)
{
    TUnitedNewAWS* f = openForm();
    f->CE1->setText("2");
    f->CE4->setText("15");
    f->CE5->setText("1,000");
    f->calOp();
    EXPECT_EQ(f->Edit1->text(), "15");
    EXPECT_EQ(f->Edit2->text(), "1,000");
    f->CE5Btn->click();  // a percentage shows its computed amount: 1,000 % of 2
    EXPECT_EQ(f->Edit2->text(), "20.000");
    // The clear button empties the entries and sets them fixed: their amount
    // boxes then show them as they stand, empty, not a zero nobody typed.
    f->B2Click();
    f->CE1->setText("2");
    f->calOp();
    for (QLineEdit* box : {f->CE22, f->CE33, f->Edit1, f->Edit2})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(f->CE3->text(), "2.000");

    // Every text box holds no more than the column it is saved in.
    chooseKind(f, 1);  // a hotel: the booking reference is not the system's six characters
    const struct {
        QWidget* box;
        const char* table;
        const char* column;
    } columns[] = {
        {f->EE1, "agencies", "agencyid"},          {f->edtcarrier, "foreigntrans", "carrier"},
        {f->edtdocno, "foreigntrans", "docno"},    {f->cbbstatus, "foreigntrans", "status"},
        {f->cbbpaxgae, "foreigntrans", "paxage"},  {f->edtPaxname, "foreigntrans", "Paxname"},
        {f->edtdescription, "foreigntrans", "description"}, {f->edt1, "foreigntrans", "exchangetkt"},
        {f->edtrefno, "foreigntrans", "refno"},    {f->edtremarks, "foreigntrans", "remarks"},
        {f->cbbusersign, "foreigntrans", "usersign"}, {f->cbbxcurr, "foreigntrans", "xcurr"},
        {f->cbbsalecurr, "foreigntrans", "salecurr"}, {f->xcb2, "foredetails", "flightno"},
        {f->xR[0], "foredetails", "r1"},          {f->xR[11], "foredetails", "r12"},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        const int length = count(QStringLiteral("select character_maximum_length from information_schema.columns"
                                                " where table_schema = database() and table_name = '%1'"
                                                " and column_name = '%2'")
                                     .arg(QLatin1String(c.table), QLatin1String(c.column)));
        ASSERT_GT(length, 0);
        const QLineEdit* line = qobject_cast<QLineEdit*>(c.box);
        if (auto* combo = qobject_cast<QComboBox*>(c.box))
            line = combo->lineEdit();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->maxLength(), length);
    }
}

TEST_F(RegistrationFormTest, VoidZeroesThePricesAndOtherStatusesAskForTheSoldService)
{
    TUnitedNewAWS* f = openForm();
    chooseKind(f, 0);
    f->edtcarrier->setText("148");
    f->edtdocno->setText("2223334445");
    f->CE1->setText("100");
    f->CE17->setText("131.000");

    // Ticket 148-2223334445 was sold before to customer 101 by vendor 201.
    services::NewService sold = vtest::workedSale();
    sold.vendorCode = "201";
    sold.customerNo = "101";
    sold.customerName = QStringLiteral("شركة النخيل للسفر");
    sold.docno = "2223334445";
    sold.paxName = QStringLiteral("محمد علي");
    sold.staffSign = "AB";
    sold.pricing.baseFare = *money::Amount::parse("250", 4);
    sold.route = {"TIP"};
    ASSERT_TRUE(services::saveNewService(MF->context(), sold).saved());

    const struct {
        const char* status;
        int asked;
        const char* base;
    } cases[] = {{"NW", 0, "100"}, {"ex", 1, "250.000"}, {"VO", 1, "0.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const int asked = f->handed().soldLookups;
        f->cbbstatus->setEditText(c.status);
        f->cbbstatusExit();
        EXPECT_EQ(f->handed().soldLookups - asked, c.asked);
        EXPECT_EQ(f->CE1->text(), c.base);
    }
    EXPECT_EQ(f->handed().soldAsked.docNo, "2223334445");
    EXPECT_EQ(f->handed().soldAsked.carrier, "148");
    EXPECT_EQ(f->EE1->text(), "101");
    EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("محمد علي"));
    EXPECT_EQ(f->xR[0]->text(), "TIP");
    EXPECT_EQ(f->CE17->text(), "0.000");
    EXPECT_EQ(f->E2->currentIndex(), 0);
    EXPECT_EQ(f->edtdocno->text(), "2223334445");  // the kind was not re-chosen
    // The void is zeroed by leaving its status box, not by its pricing: what
    // is typed afterwards is priced as it stands (and its save refused).
    f->CE1->setText("100");
    f->calOp();
    EXPECT_EQ(f->CE3->text(), "100.000");
    EXPECT_EQ(f->CE17->text(), "100.000");
}

TEST_F(RegistrationFormTest, SaveHandsTheValuesAndShowsTheAnswer)
{
    TUnitedNewAWS* f = openForm();
    chooseKind(f, 1);
    f->edtdocno->setText("77");
    f->edtPaxname->setText(QStringLiteral("سالم"));

    // A refusal (no vendor yet): its message, its box, nothing else.
    f->B1->click();
    ASSERT_EQ(f->handed().saves, 1);
    EXPECT_EQ(f->handed().saved.docNo, "77");
    EXPECT_EQ(f->handed().saved.serviceCode, "3");
    EXPECT_EQ(count("select count(*) from foreigntrans"), 0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد المزود")});
    EXPECT_TRUE(f->CB1->hasFocus());
    EXPECT_TRUE(f->B1->isEnabled());

    // Saved, and the next service with the same data. The last operation
    // serial drawn was 40.
    f->CB1->setText("201");
    f->CB1Exit();
    f->EE1->setText("101");
    f->EE1Exit();
    f->cbbstatus->setEditText("NW");
    f->cbbpaxgae->setEditText("ADT");
    f->cbbusersign->setEditText("AB");
    f->cbbsalecurrExit();
    f->CE1->setText("100");
    f->calOp();
    exec("insert into genusn (id, usn) values (1, 40)");
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات")});
    EXPECT_EQ(f->GenSeqSn, 41);
    EXPECT_EQ(rows("select docno, seqsn from foreigntrans"), QStringList{"77|41"});
    EXPECT_EQ(f->edtdocno->text(), "78");
    EXPECT_TRUE(f->edtPaxname->text().isEmpty());
    EXPECT_EQ(f->E2->currentIndex(), 1);
    EXPECT_TRUE(f->edtPaxname->hasFocus());

    // F11 saves as the button does; No clears the form but for the dates
    // and the fixed vendor amount.
    boxes->clear();
    f->dtpfrom->setDate(QDate(2026, 5, 5));
    f->AMZ->setText("3");
    f->edtPaxname->setText(QStringLiteral("سالمة"));
    boxes->answer(vui::mrNo);
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    QApplication::sendEvent(f->edtPaxname, &f11);
    EXPECT_EQ(f->handed().saves, 3);
    EXPECT_EQ(f->handed().saved.lastSeqSn, 41);
    EXPECT_EQ(rows("select docno, Paxname from foreigntrans order by sn"),
              (QStringList{QStringLiteral("77|سالم"), QStringLiteral("78|سالمة")}));
    EXPECT_EQ(f->E2->currentIndex(), -1);
    EXPECT_TRUE(f->edtdocno->text().isEmpty());
    EXPECT_FALSE(f->BB1->isEnabled());
    EXPECT_FALSE(f->edtdescription->isReadOnly());
    EXPECT_FALSE(f->panelShown());
    EXPECT_EQ(f->dtpfrom->date(), QDate(2026, 5, 5));
    EXPECT_EQ(f->AMZ->text(), "3");
    EXPECT_EQ(f->Edit4->text(), "0.000");
    EXPECT_EQ(f->xe1->text(), "0.000");
    // Two services saved, each with its TR number: the third is proposed.
    EXPECT_EQ(f->edttr->text(), "000003");
    EXPECT_EQ(f->CE17->text(), "0.000");
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    EXPECT_EQ(f->cbb1->currentIndex(), 0);
    EXPECT_TRUE(f->CB1->hasFocus());
}

// A service bought and sold in dinars saves without its currency boxes
// being entered and left first: the local currency needs no rate to
// itself, and the form has no box where one could be typed.
TEST_F(RegistrationFormTest, ADinarServiceSavesWithoutItsCurrencyBoxesBeingLeft)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_EQ(f->cbbxcurr->currentText(), "LYD");
    ASSERT_EQ(f->cbbsalecurr->currentText(), "LYD");
    chooseKind(f, 1);
    f->edtdocno->setText("77");
    f->edtPaxname->setText(QStringLiteral("سالم"));
    f->CB1->setText("201");
    f->CB1Exit();
    f->EE1->setText("101");
    f->EE1Exit();
    f->cbbstatus->setEditText("NW");
    f->cbbpaxgae->setEditText("ADT");
    f->cbbusersign->setEditText("AB");
    f->CE1->setText("100");
    f->calOp();
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات")});
    EXPECT_EQ(rows("select xcurr, xrate, Salexrate from foreigntrans"), QStringList{"LYD|1.000000|1.000000"});
}

TEST_F(RegistrationFormTest, AnEmptyFormIsPricedAndRefusedByTheFirstCheck)
{
    TUnitedNewAWS* f = openForm();
    // An empty form is refused by the first check, with its box; the mode
    // toggles price without a word.
    f->B1->click();
    f->CE2Btn->click();
    f->CE4Btn->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد المزود")});
    EXPECT_EQ(count("select count(*) from foreigntrans"), 0);
    EXPECT_EQ(f->CE17->text(), "0.000");
}

// The display of ticket 148-2223334445 issued on 15 January 2024 by the
// agent of IATA number 12345678 (vendor 201): a fare of 500 euros paid as
// 2500 dinars, 2800 in all, from Tripoli to Istanbul and back.
QString ticketText(const char* iata = "12345678", const char* issued = "15JAN24", const char* equiv = "2500.000",
                   bool withTotal = true)
{
    QString text = QStringLiteral(
                       "TKT-1482223334445      RCVD-1A/E/TIPLN28AA       LOC-XYZ789\n"
                       "     OD-TIPTIP  SI-       FCPI-0  POI-TIP  DOI-%1  IOI-%2\n"
                       "   1.علي/محمد                  ADT     ST              N1\n"
                       "1   TIP LN  322 Y 20JAN 0830 OK YOWLY         O  20K\n"
                       "2   IST LN  323 Y 27JAN 0830 OK YOWLY         O  20K\n"
                       "3   TIP\n"
                       "FARE   F EUR       500.00\n"
                       "EQUIV    LYD     %3\n"
                       "TOTALTAX LYD      300.000\n")
                       .arg(QLatin1String(issued), QLatin1String(iata), QLatin1String(equiv));
    if (withTotal)
        text += QStringLiteral("TOTAL    LYD     2800.000\n");
    text += QStringLiteral("/FC 20JAN TIP LN IST1250.000LN TIP1250.000NUC2500.000END ROE1.000000\n"
                           "  ENDOS NONEND/NONREF\n");
    return text;
}

TEST_F(RegistrationFormTest, PasteFillsTheFormOnlyFromAReadableText)
{
    TUnitedNewAWS* f = openForm();
    chooseKind(f, 0);
    QApplication::clipboard()->setText("some ticket text");
    f->edtPaxname->setText(QStringLiteral("كان هنا"));

    // The reader refuses: its message, and the form as it was.
    f->BB1->click();
    EXPECT_EQ(boxes->texts(),
              QStringList{tickets::kUnreadableMessage + tickets::readTicketText(QStringLiteral("some ticket text")).problem});
    EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("كان هنا"));

    // A value does not convert: the reader refuses the text and nothing is
    // written. (The form checks the values again before it writes a box;
    // the readers hand it none that fails.)
    const struct {
        const char* what;
        QString text;
    } spoiled[] = {
        {"issue date", ticketText("12345678", "15XYZ24")},
        {"total", ticketText("12345678", "15JAN24", "2500.000", false)},
        {"fare", ticketText("12345678", "15JAN24", "2,5OO")},
    };
    for (const auto& s : spoiled) {
        SCOPED_TRACE(s.what);
        boxes->clear();
        QApplication::clipboard()->setText(s.text);
        f->BB1->click();
        EXPECT_EQ(boxes->texts().size(), 1);
        EXPECT_TRUE(boxes->texts().value(0).startsWith(tickets::kUnreadableMessage));
        EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("كان هنا"));
        EXPECT_TRUE(f->edtdocno->text().isEmpty());
    }

    boxes->clear();
    QApplication::clipboard()->setText(ticketText());
    f->BB1->click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(f->Memo1->toPlainText(), ticketText());
    EXPECT_EQ(f->E2->currentIndex(), 0);
    EXPECT_EQ(f->dtp1->date(), QDate(2024, 1, 15));
    EXPECT_EQ(f->cbbstatus->currentText(), "NW");
    EXPECT_EQ(f->edtcarrier->text(), "148");
    EXPECT_EQ(f->edtdocno->text(), "2223334445");
    EXPECT_EQ(f->edtrefno->text(), "XYZ789");
    EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("علي/محمد"));
    EXPECT_EQ(f->xR[0]->text(), "TIP");
    EXPECT_EQ(f->xR[2]->text(), "TIP");
    EXPECT_EQ(f->edtdescription->text(), "TIP-IST-TIP");
    // The equivalent amount is the base; the taxes are the rest of the total.
    EXPECT_EQ(f->CE1->text(), "2500.000");
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    // The total as the reader gives it, grouped as the form shows amounts.
    EXPECT_EQ(f->AdvEdit1->text(), "2,800.000");
    EXPECT_EQ(f->CE14->text(), "300.000");
    EXPECT_EQ(f->xe4->text(), "300.000");
    EXPECT_EQ(f->xe6->text(), "300.000");
    // The vendor by the agent's IATA number; the customer is left to the operator.
    EXPECT_EQ(f->cbbvendglaccno->text(), "211011001");
    EXPECT_EQ(f->CB1->text(), "201");
    EXPECT_TRUE(f->EE1->text().isEmpty());
    EXPECT_EQ(f->xcb3->currentIndex(), 0);
    EXPECT_TRUE(f->cbbusersign->hasFocus());
    EXPECT_FALSE(f->BB1->isEnabled());  // until the service box is passed again

    // An IATA number no vendor carries empties the vendor boxes.
    QApplication::clipboard()->setText(ticketText("00000000"));
    f->BB1->setEnabled(true);
    f->BB1->click();
    EXPECT_TRUE(f->CB1->text().isEmpty());
    EXPECT_TRUE(f->cbbvendglaccno->text().isEmpty());

    // The issuing staff member by the agent sign of a booking mail (a ticket
    // display names no agent).
    exec("update operators set vrsyl = 'TIPAG01' where usersign = 'AB'");
    for (const vtest::GoldenCase& c : vtest::goldenCases(QStringLiteral("ticket-booking-mail")))
        if (c.name == QLatin1String("arabic-passenger"))
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
    f->BB1->setEnabled(true);
    f->BB1->click();
    EXPECT_EQ(f->cbbusersign->currentText(), "AB");
}

TEST_F(RegistrationFormTest, EscapeAndTheExitButtonClose)
{
    TUnitedNewAWS* f = openForm();
    QPointer<TUnitedNewAWS> watch(f);
    f->B3->click();
    EXPECT_TRUE(vtest::freed(watch));

    f = openForm();
    watch = f;
    f->Close1->trigger();
    EXPECT_TRUE(vtest::freed(watch));
}

// ---------------------------------------------------------------- the form on the engines

// The form from an empty screen to the saved rows:
// what the operator types goes through the pricing and the save of
// services/core, and the rows are those the save itself is known to write
// for the same sale.
class RegistrationFormSaveTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("regw")); }

    void SetUp() override
    {
        regtest::loadWorkedSaleCompany(*db, &FormTest::exec);
        vclock::setOverride(QDateTime(kMarch10, QTime(10, 0, 0), QTimeZone::utc()));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(UnitedNewAWS);
        vclock::clearOverride();
        FormTest::TearDown();
    }

    TUnitedNewAWS* openForm()
    {
        MF->setMenuItemEnabled("AA1", true);
        MF->setMenuItemEnabled("F1", true);
        MF->MenuItemClick("F1");
        EXPECT_NE(UnitedNewAWS.data(), nullptr);
        return UnitedNewAWS;
    }

    static void pick(QComboBox* box, const QString& text) { regtest::pick(box, text); }
    static void typeWorkedSale(TUnitedNewAWS* f, const char* customer = "12", const char* docNo = "1482345678901")
    {
        regtest::typeWorkedSale(f, customer, docNo);
    }

    static int rowsOf(const char* table)
    {
        return count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    }

    static inline const QDate kMarch10 = regtest::kWorkedSaleDay;
};

TEST_F(RegistrationFormSaveTest, AVoidShownAsZeroSaves)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    boxes->answer(vui::mrNo);
    f->B1->click();
    ASSERT_EQ(rowsOf("foreigntrans"), 1);

    // The void of the ticket just sold: choosing the status loads it and
    // zeroes its prices; the route panel is passed again on the way.
    typeWorkedSale(f);
    pick(f->cbbstatus, "VO");
    f->cbbstatusExit();
    // The amounts are zeroed; the route panel keeps the taxes of the ticket
    // voided, and its OK leaves them out of the amounts.
    EXPECT_EQ(f->xe2->text(), "200.000");
    f->ShowPC();
    f->SpeedButton2Click();
    for (QLineEdit* box : {f->CE1, f->CE14, f->CE3, f->CE6, f->CE17})
        EXPECT_EQ(box->text(), "0.000") << box->objectName().toStdString();
    EXPECT_EQ(f->xe6->text(), "250.500");
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{services::savedQuestion()});
    EXPECT_EQ(rows(QStringLiteral("select status, fcrvendprice, vendtax, clientdue from foreigntrans"
                                  " where status = 'VO'")),
              QStringList{QStringLiteral("VO|0.0000|0.0000|0.0000")});
    // Its tax row keeps the taxes of the ticket it voids.
    EXPECT_EQ(rows(QStringLiteral("select wv, yr, yq, xt, fare from foretax where Status = 'VO'")),
              QStringList{QStringLiteral("10.0000|200.0000|30.5000|10.0000|0.0000")});
}

// A refund typed with a negative base, and negative taxes, the money going
// back, is priced and saved as the same refund typed positive.
TEST_F(RegistrationFormSaveTest, ARefundTypedWithANegativeBaseSaves)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    pick(f->cbbstatus, "RF");
    f->cbbstatusExit();
    f->calOp();
    const QString positive = f->CE17->text(), vendorDue = f->CE3->text();
    f->CE1->setText("-1000.125");
    f->calOp();
    EXPECT_EQ(f->CE17->text(), positive);
    f->CE14->setText("-250.5");
    f->calOp();
    EXPECT_EQ(f->CE17->text(), positive);
    EXPECT_EQ(f->CE3->text(), vendorDue);
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{services::savedQuestion()});
    EXPECT_EQ(rows(QStringLiteral("select status, fcrvendprice, vendtax from foreigntrans")),
              QStringList{QStringLiteral("RF|-1000.1250|-250.5000")});
    EXPECT_EQ(rows(QStringLiteral("select total from cashier")), QStringList{QLatin1Char('-') + positive + "0"});
}

TEST_F(RegistrationFormSaveTest, PastedAmountsAreReadLikeTypedOnes)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    const struct {
        QLineEdit* box;
        const char* pasted;
        QString told;
    } cases[] = {
        {f->CE1, "1,2,3", QStringLiteral("'1,2,3' قيمة غير صحيحة في خانة \"اساسي مزود\"")},
        {f->CE1, "12345678901234", QStringLiteral("المبلغ في خانة \"اساسي مزود\" اكبر من المسموح به")},
        {f->CE5, "99999999999999.5", QStringLiteral("المبلغ في خانة \"تخفيض للعميل\" اكبر من المسموح به")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        const QString before = c.box->text();
        c.box->clear();
        c.box->insert(QString::fromLatin1(c.pasted));
        boxes->clear();
        f->calOp();
        EXPECT_EQ(boxes->texts(), QStringList{c.told});
        boxes->clear();
        f->B1->click();
        EXPECT_EQ(boxes->texts(), QStringList{c.told});
        EXPECT_EQ(rowsOf("foreigntrans"), 0);
        c.box->setText(before);
    }
    // Commas where the form puts them are read.
    f->CE1->setText("1,000.125");
    boxes->clear();
    f->calOp();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(f->CE17->text(), "1245.623");
}

TEST_F(RegistrationFormSaveTest, TheWorkedSaleFromAnEmptyScreenToItsRows)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    // What the screen shows before the save is what the save keeps.
    EXPECT_EQ(f->CE14->text(), "250.500");
    EXPECT_EQ(f->edtdescription->text(), "TIP-IST-TIP");
    EXPECT_EQ(f->CE33->text(), "70.009");
    EXPECT_EQ(f->Edit1->text(), "15");  // a fixed extra as typed
    EXPECT_EQ(f->Edit2->text(), "20.003");
    EXPECT_EQ(f->CE3->text(), "1180.616");
    EXPECT_EQ(f->CE6->text(), "1245.623");
    EXPECT_EQ(f->CE17->text(), "1245.623");
    EXPECT_EQ(f->CE12->text(), "1245.623");

    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات")});

    const QString N = "1245.6230", V = "1180.6160", D = "20.0030", M = "85.0100";
    const QString usn = value("select sn from foreigntrans").toString();
    EXPECT_EQ(f->GenSeqSn, 1);
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, paxage, Paxname, xfrom, "
                  "xto, remarks, xcurr, xrate, fcrvendprice, fcvendctype, fcvendcvalue, fcvendcamount, "
                  "fccompctype, fccompcvalue, fccompcamount, fcagentdtype, fcagentdvalue, fcagentdamount, "
                  "lccompcamount, lcagentdamount, clientdue, description, usersign, refno, vendtax, vdiscount, "
                  "vdiscountype, vdisvalue, carrier, salecurr, salexrate, saleaddamount, saledisamount, "
                  "fcvndfix, isair, evrate, invno, invType, invstatus, js, opid, officeid, seqsn, exchangetkt, "
                  "paytype FROM foreigntrans")),
              QStringList{QStringLiteral(
                              "1|2025-03-10|211011007|113011011|1|1482345678901|NW|ADT|SALEM/ALI MR|2025-03-20|"
                              "2025-03-27|ملاحظة|LYD|1.000000|1000.1250|0|0.0000|0.0000|0|15.0000|15.0000|1|"
                              "2.0000|20.0025|0.0000|0.0000|%1|TIP-IST-TIP|MS|X7K2LM|250.5000|7.0000|1|"
                              "70.0088|148|LYD|1.000000|0.0000|0.0000|0.0000|0|1.000000|1|1|1|0|AH|1|1||2")
                              .arg(N)});
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, airlineid, docno, Status, wv, yr, yq, xt, libya, cp, penalty, "
                                  "fare, seqsn FROM foretax")),
              QStringList{usn + QStringLiteral("|148|1482345678901|NW|10.0000|200.0000|30.5000|10.0000|0.0000|"
                                               "0.0000|0.0000|1000.1250|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, airlineid, docno, Status, r1, r2, r3, r4, r12, tktype, tktclass, "
                                  "flightno, papertkt, seqsn FROM foredetails")),
              QStringList{usn + QStringLiteral("|148|1482345678901|NW|TIP|IST|TIP|||0|Y|TK640|0|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT xdate, xtime, custid, servcode, airlineid, docno, paxname, total, grandtot, "
                                  "dueamount, opid, genaccno, status, agentname, description, tr, docstatus, xcurr, "
                                  "amount, usn, seqsn, vendorglaccno FROM cashier")),
              QStringList{QStringLiteral("2025-03-10|12:00:00|12|1|148|1482345678901|SALEM/ALI MR|%1|%1|%1|MS|"
                                         "113011011|1|شركة النخيل|TIP-IST-TIP|1|NW|LYD|%1|%2|1|211011007")
                              .arg(N, usn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, XDate, Docno, Debit, Credit, Status, paxage, paxname, "
                                  "airlineid, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, seqsn "
                                  "FROM agentmove")),
              QStringList{QStringLiteral("12|113011011|2025-03-10|1482345678901|%1|0.0000|NW|ADT|SALEM/ALI MR|148|1|1|"
                                         "LYD|%1|1.000000|%1|0.0000|%2|1")
                              .arg(N, usn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Agentid, srvstype, XDate, Docno, status, Debit, Credit, "
                                  "Description, xcurr, xrate, amount, tr, usn, seqsn, airlineid, xcredit "
                                  "FROM vendorstatment")),
              QStringList{QStringLiteral("211011007|113011011|1|2025-03-10|1482345678901|NW|0.0000|%1|SALEM/ALI MR|"
                                         "LYD|1.000000|%1|1|%2|1|148|%1")
                              .arg(V, usn)});
    // Customer, discount, vendor and the agency's margin: balanced.
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, moredesc, docno "
                                  "FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("1|03|2025|113011011|%1|0.0000|TIP-IST-TIP|148-1482345678901").arg(N),
                           QStringLiteral("1|03|2025|412011001|%1|0.0000|TIP-IST-TIP|148-1482345678901").arg(D),
                           QStringLiteral("1|03|2025|211011007|0.0000|%1|MS|148-1482345678901").arg(V),
                           QStringLiteral("1|03|2025|211011007|0.0000|%1|MS|148-1482345678901").arg(M)}));
    EXPECT_EQ(count("select count(*) from (select EntityNo from details group by EntityNo, Mon, Yr"
                    " having sum(madeen) <> sum(daeen)) u"),
              0);
    EXPECT_EQ(rows(QStringLiteral("SELECT OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, usn "
                                  "FROM traceop")),
              QStringList{QStringLiteral("AH|2025-03-10|12:00:00|تسجيل خدمة تذاكر طيران|1482345678901|WS-TEST|"
                                         "Vnd=7|Cust=12|35|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT trsn FROM trsn")), QStringList{QStringLiteral("1")});

    // Answered No: the screen is cleared for the next service, the dates
    // kept, the first currency and payment type chosen, a new TR number shown.
    EXPECT_TRUE(f->CB1->text().isEmpty());
    EXPECT_TRUE(f->EE1->text().isEmpty());
    EXPECT_TRUE(f->edtdocno->text().isEmpty());
    EXPECT_TRUE(f->edtPaxname->text().isEmpty());
    EXPECT_EQ(f->E2->currentIndex(), -1);
    EXPECT_EQ(f->CE1->text(), "0.000");
    EXPECT_EQ(f->CE17->text(), "0.000");
    EXPECT_TRUE(f->CE13->text().isEmpty());
    EXPECT_EQ(f->Prate->text(), "1.000000");
    EXPECT_EQ(f->Srate->text(), "1.000000");
    EXPECT_EQ(f->Edit4->text(), "0.000");
    EXPECT_EQ(f->xe1->text(), "0.000");
    // The percentages of the sale do not carry over into the next one.
    for (QPushButton* b : {f->CE2Btn, f->CE13Btn, f->CE4Btn, f->CE5Btn})
        EXPECT_EQ(b->text(), "=") << b->objectName().toStdString();
    EXPECT_EQ(f->dtp1->date(), kMarch10);
    EXPECT_EQ(f->dtpfrom->date(), QDate(2025, 3, 20));
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    EXPECT_EQ(f->cbb1->currentIndex(), 0);
    EXPECT_EQ(f->cbb2->currentText(), "1");
    EXPECT_EQ(f->edttr->text(), "000002");
    EXPECT_FALSE(f->panelShown());
}

TEST_F(RegistrationFormSaveTest, YesRegistersTheNextTicketWithTheSameData)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    boxes->answer(vui::mrYes);
    f->B1->click();
    ASSERT_EQ(rowsOf("foreigntrans"), 1);
    EXPECT_EQ(f->edtdocno->text(), "1482345678902");
    EXPECT_TRUE(f->edtPaxname->text().isEmpty());
    EXPECT_EQ(f->CE17->text(), "1245.623");
    EXPECT_EQ(f->edttr->text(), "000002");
    // The same document again is refused; the next one is saved.
    f->edtPaxname->setText("SALEM/HUDA MRS");
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(rowsOf("foreigntrans"), 2);
    EXPECT_EQ(rows("select docno, Paxname, tr from foreigntrans order by sn"),
              (QStringList{"1482345678901|SALEM/ALI MR|1", "1482345678902|SALEM/HUDA MRS|2"}));
    // The emptied form for the next service still holds the issue type and
    // the ticket medium it opened with.
    EXPECT_EQ(f->xcb3->currentText(), "International");
    EXPECT_EQ(f->xcb1->currentIndex(), 0);
    EXPECT_EQ(f->gather().issueType, 0);
}

TEST_F(RegistrationFormSaveTest, TheDebtLimitQuestionAnsweredNoThenYes)
{
    TUnitedNewAWS* f = openForm();
    // The first sale to the customer with a limit of 1000: no debt yet.
    typeWorkedSale(f, "13");
    EXPECT_EQ(f->EE4->text(), "1000.000");
    boxes->answer(vui::mrYes);
    f->B1->click();
    ASSERT_EQ(rowsOf("foreigntrans"), 1);
    const int journal = rowsOf("details"), ledger = rowsOf("agentmove");

    // The next one: asked, No saves nothing and keeps the screen.
    f->edtPaxname->setText("SALEM/HUDA MRS");
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("مديونية وكالة الواحة بلغت 1245.623 والحد الاقصى لمديونية "
                                                         "هذا العميل هو 1000 ، هل ترغب في الاستمرار")});
    EXPECT_EQ(rowsOf("foreigntrans"), 1);
    EXPECT_EQ(rowsOf("details"), journal);
    EXPECT_EQ(rowsOf("agentmove"), ledger);
    EXPECT_EQ(rowsOf("trsn"), 1);
    EXPECT_EQ(f->edtPaxname->text(), "SALEM/HUDA MRS");
    EXPECT_EQ(f->CE17->text(), "1245.623");
    EXPECT_TRUE(f->B1->isEnabled());

    // Yes saves it.
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrNo);
    f->B1->click();
    EXPECT_EQ(boxes->texts().size(), 2);
    EXPECT_EQ(boxes->texts().value(1), QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات"));
    EXPECT_EQ(rows("select docno, clientglaccno, paytype from foreigntrans order by sn"),
              (QStringList{"1482345678901|113011002|2", "1482345678902|113011002|2"}));
    EXPECT_EQ(count("select count(*) from (select EntityNo from details group by EntityNo, Mon, Yr"
                    " having sum(madeen) <> sum(daeen)) u"),
              0);
}

TEST_F(RegistrationFormSaveTest, ARefusedSaveKeepsTheScreen)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    f->edtPaxname->clear();
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم الشخص")});
    EXPECT_EQ(boxes->boxes().value(0).type, vui::MsgType::Warning);
    EXPECT_EQ(rowsOf("foreigntrans") + rowsOf("cashier") + rowsOf("details") + rowsOf("agentmove")
                  + rowsOf("vendorstatment") + rowsOf("trsn") + rowsOf("traceop"),
              0);
    EXPECT_EQ(f->edtdocno->text(), "1482345678901");
    EXPECT_EQ(f->CE17->text(), "1245.623");
    EXPECT_EQ(f->CB1->text(), "7");
    EXPECT_TRUE(f->B1->isEnabled());

    // A text that is no number in an amount box is named, nothing saved.
    f->edtPaxname->setText("SALEM/ALI MR");
    boxes->clear();
    f->AMZ->setText("1.2.3");
    f->B1->click();
    EXPECT_EQ(boxes->texts().size(), 1);
    EXPECT_EQ(rowsOf("foreigntrans"), 0);
    EXPECT_EQ(f->AMZ->text(), "1.2.3");
}

TEST_F(RegistrationFormSaveTest, SoldTicketIsFoundInTheRegisterThenInTheHistory)
{
    TUnitedNewAWS* f = openForm();
    typeWorkedSale(f);
    boxes->answer(vui::mrNo);
    f->B1->click();
    ASSERT_EQ(rowsOf("foreigntrans"), 1);

    // Its exchange: the sold ticket comes back from the register.
    f->E2->setCurrentIndex(0);
    f->E2Exit();
    f->edtcarrier->setText("148");
    f->edtdocno->setText("1482345678901");
    pick(f->cbbstatus, "ex");
    f->cbbstatusExit();
    EXPECT_EQ(f->cbbstatus->currentText(), "EX");
    EXPECT_EQ(f->CB1->text(), "7");
    EXPECT_EQ(f->CB2->text(), QStringLiteral("الليبية"));
    EXPECT_EQ(f->EE1->text(), "12");
    EXPECT_EQ(f->cbbclientglaccno->text(), "113011011");
    EXPECT_EQ(f->edtPaxname->text(), "SALEM/ALI MR");
    EXPECT_EQ(f->CE1->text(), "1000.125");
    EXPECT_EQ(f->CE14->text(), "250.500");
    EXPECT_EQ(f->CE13->text(), "7.000");
    EXPECT_EQ(f->CE13Btn->text(), "%");
    EXPECT_EQ(f->xe3->text(), "30.500");
    EXPECT_EQ(f->xe6->text(), "250.500");
    EXPECT_EQ(f->xR[1]->text(), "IST");
    EXPECT_EQ(f->cbbusersign->currentText(), "MS");

    // A ticket known only to the history.
    exec(QStringLiteral("insert into tkthistory (clientglaccno, airlineid, tktno, pnr, tktstatus, paxname, paxage,"
                        " frx, tox1, fare, tax, remarks, issueopid) values ('113011002', '148', '1489999999999',"
                        " 'Q1W2E3', 'NW', 'محمد/علي', 'CHD', 'TIP', 'CAI', 800, 120.5, 'من الارشيف', 'KM')"));
    f->edtdocno->setText("1489999999999");
    pick(f->cbbstatus, "RF");
    f->cbbstatusExit();
    EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("محمد/علي"));
    EXPECT_EQ(f->cbbpaxgae->currentText(), "CHD");
    EXPECT_EQ(f->CE1->text(), "800.000");
    EXPECT_EQ(f->CE14->text(), "120.500");
    EXPECT_EQ(f->xe4->text(), "120.500");
    EXPECT_EQ(f->edtrefno->text(), "Q1W2E3");
    EXPECT_EQ(f->EE1->text(), "13");
    EXPECT_EQ(f->xR[1]->text(), "CAI");
    EXPECT_EQ(f->edtdescription->text(), "TIP-CAI");

    // Neither: nothing changes.
    f->edtdocno->setText("1480000000000");
    f->cbbstatusExit();
    EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("محمد/علي"));
    EXPECT_TRUE(boxes->texts().size() == 1);
}

TEST_F(RegistrationFormSaveTest, ATypedTransactionTotalGivesTheTaxesOnce)
{
    TUnitedNewAWS* f = openForm();
    pick(f->cbbsalecurr, "LYD");
    f->cbbsalecurrExit();
    f->CE1->setText("1000.125");
    f->AdvEdit1->setText("1,250.625");
    f->AdvEdit1Exit();
    EXPECT_EQ(f->CE14->text(), "250.500");
    EXPECT_EQ(f->xe4->text(), "250.500");
    EXPECT_EQ(f->xe6->text(), "250.500");
    EXPECT_EQ(f->CE3->text(), "1250.625");
    // Taxes already there stay; a refund never derives them.
    f->AdvEdit1->setText("1300");
    f->AdvEdit1Exit();
    EXPECT_EQ(f->CE14->text(), "250.500");
    f->CE14->setText("0.000");
    pick(f->cbbstatus, "RF");
    f->AdvEdit1Exit();
    EXPECT_EQ(f->CE14->text(), "0.000");
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(RegistrationFormSaveTest, DefaultCommissionsOfTheVendorCustomerAndCarrier)
{
    exec("update vendors set officecomm = 5, agentcomm = 3, domcomm = 2, domagentcomm = 1 where code = 7");
    exec("update agencies set nocomm = 0 where agencyid = '12'");
    TUnitedNewAWS* f = openForm();
    f->EE1->setText("12");
    f->EE1Exit();
    f->CB1->setText("7");
    f->CB1Exit();
    EXPECT_EQ(f->CE13->text(), "5");
    EXPECT_EQ(f->CE13Btn->text(), "%");
    EXPECT_EQ(f->CE5->text(), "3");
    EXPECT_EQ(f->CE5Btn->text(), "%");

    // A special commission on the carrier wins and leaves the customer's.
    exec("insert into extspcomm (vendorid, airlineid, VendorComm) values ('211011007', '148', 9)");
    f->E2->setCurrentIndex(0);
    f->E2Exit();
    f->CE5->setText("4");
    f->edtcarrier->setText("148");
    f->edtcarrierExit();
    EXPECT_EQ(f->CE13->text(), "9.000");
    EXPECT_EQ(f->CE13Btn->text(), "%");
    EXPECT_EQ(f->CE5->text(), "4");

    // A pasted ticket of that vendor and carrier: the special commission;
    // without one, no discount from the vendor at all, and never a
    // percentage for a customer not chosen yet.
    const QString ticket = QString::fromUtf8(vtest::goldenCases("ticket-display").value(0).text);
    ASSERT_FALSE(ticket.isEmpty());
    using M = services::ProposedCommissions::Moment;
    for (const bool special : {true, false}) {
        SCOPED_TRACE(special);
        if (!special)
            exec("delete from extspcomm");
        f->E2->setCurrentIndex(0);
        f->E2Exit();
        QApplication::clipboard()->setText(ticket);
        f->BB1Click();
        EXPECT_EQ(f->CB1->text(), "7");
        const auto pasted = services::proposedCommissions(MF->context(), f->gather(), M::Pasted);
        ASSERT_TRUE(pasted.vendorDiscount && pasted.customerDiscount);
        EXPECT_EQ(pasted.vendorDiscount->value, special ? "9.000" : "0.000");
        EXPECT_EQ(pasted.vendorDiscount->percent, special);
        EXPECT_FALSE(pasted.customerDiscount->percent);
        // The focus then leaves the vendor box, whose own proposal follows
        // (the vendor's rates when the carrier has no special commission),
        // and the form is priced with it.
        EXPECT_EQ(f->CE13->text(), special ? "9.000" : "5");
        EXPECT_EQ(f->CE13Btn->text(), "%");
        EXPECT_EQ(f->CE33->text(), special ? "135.000" : "75.000");
    }
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
}

TEST_F(RegistrationFormSaveTest, GoldenTicketTextsArePastedWholeOrNotAtAll)
{
    TUnitedNewAWS* f = openForm();
    int pasted = 0, refused = 0;
    for (const char* folder : {"ticket-display", "ticket-booking-mail", "ticket-receipt", "ticket-receipt-fr"}) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(folder))) {
            SCOPED_TRACE((QLatin1String(folder) + u'/' + c.name).toStdString());
            // A form with a service being typed.
            f->B2Click();
            f->E2->setCurrentIndex(0);
            f->E2Exit();
            f->edtPaxname->setText(QStringLiteral("كان هنا"));
            f->edtdocno->setText("1");
            boxes->clear();
            const QDate shownBefore = f->dtp1->date();
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            f->BB1Click();
            const QJsonObject expected = c.expected.toObject();
            // A mail read without its issue date, fare or total is refused
            // by the paste as a text its reader refuses is, with the reason.
            const QJsonObject fields = expected.value(QLatin1String("fields")).toObject();
            const bool incomplete = !expected.contains(QLatin1String("refused"))
                                    && (fields.value("xissuedatex").toString().isEmpty()
                                        || (fields.value("xfare").isNull() && fields.value("xEquivamount").isNull())
                                        || fields.value("xtotalprice").isNull());
            if (incomplete) {
                ++refused;
                ASSERT_EQ(boxes->texts().size(), 1);
                EXPECT_TRUE(boxes->texts()[0].startsWith(tickets::kUnreadableMessage + "the "))
                    << boxes->texts()[0].toStdString();
                EXPECT_EQ(f->dtp1->date(), shownBefore);
                EXPECT_EQ(f->AdvEdit1->text(), "0.000");
                EXPECT_TRUE(f->edtrefno->text().isEmpty());
            }
            if (incomplete || expected.contains(QLatin1String("refused"))) {
                if (!incomplete)
                    ++refused;
                EXPECT_EQ(boxes->texts().size(), 1);
                EXPECT_EQ(f->edtPaxname->text(), QStringLiteral("كان هنا"));
                EXPECT_EQ(f->edtdocno->text(), "1");
                EXPECT_EQ(f->CE1->text(), "0.000");
                continue;
            }
            ++pasted;
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
            const QJsonObject want = expected.value(QLatin1String("boxes")).toObject();
            for (auto it = want.begin(); it != want.end(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                QString text = it.value().toString();
                QWidget* box = f->findChild<QWidget*>(it.key());
                ASSERT_NE(box, nullptr);
                if (auto* combo = qobject_cast<QComboBox*>(box)) {
                    if (text.startsWith(QLatin1String("item:")))
                        text = text.mid(5);
                    EXPECT_EQ(combo->currentText().toUpper(), text.toUpper());
                } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
                    EXPECT_EQ(edit->text(), text);
                } else if (auto* date = qobject_cast<vui::DateEdit*>(box)) {
                    EXPECT_EQ(date->date(), QDate::fromString(text, "dd/MM/yyyy"));
                }
            }
            // Then priced: base and taxes due to the vendor and from the
            // customer; the vendor by the agent's IATA number.
            const auto amount = [](QLineEdit* b) { return *money::Amount::parse(b->text(), 3, {true, true}); };
            // (A void too: its amounts are zeroed when its status box is left.)
            EXPECT_EQ(amount(f->CE3), amount(f->CE1) + amount(f->CE14));
            EXPECT_EQ(f->CE6->text(), f->CE3->text());
            const bool iata = expected.value("fields").toObject().value("xIATANo").toString() == "76212345";
            EXPECT_EQ(f->CB1->text(), iata ? "7" : "");
            // The memo keeps the text (its lines; a memo has no CR).
            EXPECT_EQ(f->Memo1->toPlainText(),
                      QString::fromUtf8(c.text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'));
        }
    }
    EXPECT_GT(pasted, 10);
    EXPECT_GT(refused, 5);
}

} // namespace
