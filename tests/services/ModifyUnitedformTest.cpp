// The modify-service form over a small company with the worked sale saved
// by the real saving routine: opening from the menu with its lists, the
// filters (the status filter a value, never statement text), the service
// shown box by box and priced the same as it was saved, a refund shown with
// positive amounts, the reset that only clears the screen, the pick-lists,
// the currency, rate, void and route rules, and what the form hands its
// backend when a change is posted.
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "shell/FormTable.h"
#include "tests/services/ModifyUnitedformFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

using services::ModifyValues;

const QString kNotFound = QStringLiteral("لم يتم العثور على اي معاملة وفق شروط البحث المحددة");
const QString kDocNo = QStringLiteral("1482345678901");

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

money::Amount amount(const char* text)
{
    return *money::Amount::parse(QString::fromLatin1(text), money::kMaxPlaces);
}

class ModifyFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("modf")); }

    void SetUp() override
    {
        modtest::loadCompany(&FormTest::exec);
        script = modtest::Script{};
        TModifyUnitedform::setBackendFactory([this] { return std::make_unique<modtest::FakeBackend>(script); });
        MF->GenCompID = 35;
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(ModifyUnitedform, Search_Agency, Search_vendors);
        TModifyUnitedform::setBackendFactory({});
        FormTest::TearDown();
    }

    TModifyUnitedform* openForm()
    {
        for (const char* item : {"AA6", "V7", "N29"})
            MF->setMenuItemEnabled(item, true);
        MF->MenuItemClick("N29");
        EXPECT_NE(ModifyUnitedform.data(), nullptr);
        return ModifyUnitedform;
    }
    // Finds by document number, as the operator does with the filter panel.
    TModifyUnitedform* findDoc(const QString& docNo = kDocNo)
    {
        TModifyUnitedform* f = ModifyUnitedform ? ModifyUnitedform.data() : openForm();
        f->CHB2->setChecked(true);
        f->Edit8->setText(docNo);
        f->BB1Click();
        return f;
    }

    modtest::Script script;
};

TEST_F(ModifyFormTest, OpensFromTheMenuWithItsLists)
{
    TModifyUnitedform* f = openForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("تعديل خدمة"));
    EXPECT_EQ(f->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(items(f->E2), (QStringList{QStringLiteral("تذاكر طيران"), QStringLiteral("حجز فنادق"),
                                         QStringLiteral("تأشيرات")}));
    EXPECT_EQ(items(f->E22), (QStringList{"1", "3", "13"}));
    EXPECT_EQ(items(f->ComboBox3), items(f->E22));
    EXPECT_EQ(items(f->E8), (QStringList{"LYD", "USD", "EUR"}));
    EXPECT_EQ(items(f->XE8), items(f->E8));
    EXPECT_EQ(f->E8->currentText(), QString());
    // The refunds account is never offered; the special customer is, at level 4.
    EXPECT_EQ(items(f->EE3), (QStringList{"113011001", "113011002"}));
    // Active vendors in the filter and account lists; every vendor in the lookups.
    EXPECT_EQ(items(f->CB3), QStringList{"211011001"});
    EXPECT_EQ(items(f->CB33), QStringList{"211011001"});
    EXPECT_EQ(items(f->CB1), (QStringList{"7", "8"}));
    EXPECT_EQ(items(f->dblkcbbBName), (QStringList{QStringLiteral("الفرع الرئيسي"), QStringLiteral("فرع مصراتة")}));
    EXPECT_EQ(items(f->dblkcbbclientglaccno),
              (QStringList{QStringLiteral("نقدا"), QStringLiteral("آجل"), QStringLiteral("صك")}));
    EXPECT_EQ(items(f->CE2Type).size(), 2);
    EXPECT_TRUE(items(f->CE2Type).contains("%"));
    EXPECT_EQ(f->DTP22->date(), MF->GetServerDateTime().date());
    EXPECT_FALSE(f->PageControl1->isVisible());
    EXPECT_TRUE(f->Prate->isHidden());
    EXPECT_EQ(f->GenUSN, 0);
    EXPECT_FALSE(f->modified());
}

TEST_F(ModifyFormTest, CustomerBoxesFollowInstallationAndLevel)
{
    const struct {
        int compId, level;
        bool enabled;
    } cases[] = {{80, 3, false}, {80, 4, true}, {35, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compId * 10 + c.level);
        MF->GenCompID = c.compId;
        MF->OperatorLevel = c.level;
        TModifyUnitedform* f = openForm();
        for (QComboBox* box : {f->EE1, f->EE2, f->EE3})
            EXPECT_EQ(box->isEnabled(), c.enabled);
        delete f;
    }
}

TEST_F(ModifyFormTest, ShowsTheWorkedSaleAsItWasSaved)
{
    const qint64 usn = modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور على عدد 1 معاملة")});
    EXPECT_EQ(f->GenUSN, usn);
    const struct {
        QWidget* box;
        const char* text;
    } shown[] = {
        {f->CB1, "7"}, {f->CB2, "LIBYAN AIRLINES"}, {f->CB3, "211011001"},
        {f->EE1, "12"}, {f->EE2, "شركة النخيل"}, {f->EE3, "113011001"},
        {f->E22, "1"}, {f->E2, "تذاكر طيران"}, {f->Edit3, "148"}, {f->E3, "1482345678901"},
        {f->E4, "NW"}, {f->E5, "ADT"}, {f->E6, "SALEM/ALI MR"}, {f->E9, "TIP-IST-TIP"},
        {f->E10, "X7K2LM"}, {f->E7, "ملاحظة"}, {f->DBEdit1, "MS"},
        {f->dblkcbbclientglaccno, "آجل"}, {f->E8, "LYD"}, {f->XE8, "LYD"},
        {f->CE1, "1000.125"}, {f->CE14, "250.500"}, {f->CE13, "7.000"}, {f->CE13Type, "%"},
        {f->CE33, "70.009"}, {f->CE3, "1180.616"}, {f->CE4, "15.000"}, {f->CE4Type, "="},
        {f->CE5, "2.000"}, {f->CE5Type, "%"}, {f->Edit2, "20.003"}, {f->CE17, "1245.623"},
        {f->Edit4, "1.000000"}, {f->mr[0], "TIP"}, {f->mr[1], "IST"}, {f->mr[2], "TIP"},
        {f->Mxe2, "200.000"}, {f->Mxe3, "30.500"}, {f->mxe8, "250.500"}, {f->xcb4, "Y"}, {f->xcb2, "TK640"},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.box->objectName().toStdString());
        const QString text = qobject_cast<QLineEdit*>(s.box) ? qobject_cast<QLineEdit*>(s.box)->text()
                                                             : qobject_cast<QComboBox*>(s.box)->currentText();
        EXPECT_EQ(text, QString::fromUtf8(s.text));
    }
    EXPECT_EQ(f->DTP1->date(), modtest::kSaleDate);
    EXPECT_EQ(f->DTP2->date(), QDate(2025, 3, 20));
    // Sale and purchase in one currency: the sale-currency extras are closed.
    EXPECT_FALSE(f->CE15->isEnabled());
    // The pricing on showing gives back what was saved: nothing is changed yet.
    EXPECT_FALSE(f->modified());
    const ModifyValues v = f->gather();
    EXPECT_EQ(v.payType, 2);
    EXPECT_EQ(v.netDue, amount("1245.623"));
    EXPECT_EQ(v.vendorDiscount.kind, 1);
    EXPECT_EQ(v.customerExtra.kind, 0);
}

TEST_F(ModifyFormTest, FiltersSelectTheServicesAndTheStatusIsAValue)
{
    modtest::sell(modtest::worked());
    services::NewService other = modtest::worked();
    other.docno = QStringLiteral("1482345678902");
    other.paxName = QStringLiteral("OMAR/ALI MR");
    other.date = QDate(2025, 4, 2);
    modtest::sell(other);
    TModifyUnitedform* f = openForm();

    const QString injected = QStringLiteral("NW') or ('1'='1");
    const struct {
        const char* name;
        std::function<void(TModifyUnitedform*)> set;
        int found;
    } cases[] = {
        {"none", [](TModifyUnitedform*) {}, 2},
        {"doc", [](TModifyUnitedform* f) { f->CHB2->setChecked(true); f->Edit8->setText("1482345678902"); }, 1},
        {"doc ticked but empty", [](TModifyUnitedform* f) { f->CHB2->setChecked(true); }, 2},
        {"pax exact", [](TModifyUnitedform* f) { f->CHB4->setChecked(true); f->Edit9->setText("OMAR/ALI MR"); }, 1},
        {"pax prefix", [](TModifyUnitedform* f) { f->CHB4->setChecked(true); f->Edit9->setText("OMAR"); }, 0},
        {"from date", [](TModifyUnitedform* f) { f->CheckBox4->setChecked(true); f->DTP11->setDate(QDate(2025, 4, 1)); }, 1},
        {"to date", [](TModifyUnitedform* f) { f->DTP22->setDate(QDate(2025, 3, 31)); }, 1},
        {"currency", [](TModifyUnitedform* f) { f->CheckBox2->setChecked(true); f->ComboBox2->setEditText("lyd"); }, 2},
        {"other currency", [](TModifyUnitedform* f) { f->CheckBox2->setChecked(true); f->ComboBox2->setEditText("USD"); }, 0},
        {"customer", [](TModifyUnitedform* f) { f->CHB3->setChecked(true); f->Edit7->setText("113011001"); }, 2},
        {"vendor", [](TModifyUnitedform* f) { f->CHB5->setChecked(true); f->CB33->setEditText("211011001"); }, 2},
        {"service", [](TModifyUnitedform* f) { f->CHB6->setChecked(true); f->ComboBox1->setCurrentIndex(2); }, 0},
        {"carrier", [](TModifyUnitedform* f) { f->CheckBox3->setChecked(true); f->Edit10->setText("148"); }, 2},
        {"booking", [](TModifyUnitedform* f) { f->CheckBox5->setChecked(true); f->Edit11->setText("X7K2LM"); }, 2},
        {"status none ticked", [](TModifyUnitedform* f) { f->CheckBox1->setChecked(true); }, 2},
        {"status NW", [](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             f->CheckListEdit1->item(0)->setCheckState(Qt::Checked);
         }, 2},
        {"status RF", [](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             f->CheckListEdit1->item(3)->setCheckState(Qt::Checked);
         }, 0},
        {"caller status", [](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             f->GenFlag = 1;
             f->GenStatusin1 = "NW";
         }, 2},
        {"caller status with a quote", [injected](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             f->GenFlag = 1;
             f->GenStatusin1 = injected;
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f->BB2Click();
        for (QCheckBox* box : f->findChildren<QCheckBox*>())
            box->setChecked(false);
        for (int i = 0; i < f->CheckListEdit1->count(); ++i)
            f->CheckListEdit1->item(i)->setCheckState(Qt::Unchecked);
        f->GenFlag = 0;
        f->DTP22->setDate(MF->GetServerDateTime().date());
        c.set(f);
        boxes->clear();
        f->BB1Click();
        EXPECT_EQ(f->rowCount(), c.found);
        if (c.found == 0) {
            EXPECT_EQ(boxes->texts(), QStringList{kNotFound});
            EXPECT_EQ(f->GenUSN, 0);
        } else {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور على عدد %1 معاملة").arg(c.found)});
        }
    }
    // The backend itself: statuses are values, whatever they hold.
    services::SqlModifyBackend backend;
    services::ModifyCriteria c;
    c.to = MF->GetServerDateTime().date();
    c.statuses = {injected, QStringLiteral("x' or 1=1 -- ")};
    EXPECT_TRUE(backend.find(c).isEmpty());
    c.statuses = {QStringLiteral("NW"), injected};
    EXPECT_EQ(backend.find(c).size(), 2);
    EXPECT_EQ(count("select count(*) from foreigntrans"), 2);
}

TEST_F(ModifyFormTest, AServiceIsFoundOnceWhateverItsSideRows)
{
    const qint64 usn = modtest::sell(modtest::worked());
    // A payment type that no longer exists, a second customer-ledger row
    // and a second segment row do not hide or repeat the service.
    exec("update foreigntrans set paytype = 99");
    exec(QStringLiteral("insert into agentmove (usn, compromise, Docno) values (%1, '5', 'x')").arg(usn));
    exec(QStringLiteral("insert into foredetails (usn, r1) values (%1, 'CAI')").arg(usn));
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    EXPECT_EQ(f->dblkcbbclientglaccno->currentIndex(), -1);
    // The first of each: the sale's own rows.
    EXPECT_EQ(f->mr[0]->text(), "TIP");
    EXPECT_TRUE(f->DBEdit4->text().isEmpty());
}

TEST_F(ModifyFormTest, QuietLoadsAndTheCallingProtocol)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = openForm();
    // A caller opens the form on one service: no count message is owed to it
    // when it asks for quiet, and a miss stays quiet too.
    f->Edit8->setText(kDocNo);
    f->GenStatusin1 = QStringLiteral("NW");
    f->CheckBox1->setChecked(true);
    f->CHB2->setChecked(true);
    f->GenFlag = 1;
    f->BB1Click();
    EXPECT_EQ(f->rowCount(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور على عدد 1 معاملة")});
    boxes->clear();
    f->WhoCallMe = 1;
    f->GenStatusin1 = QStringLiteral("RF");
    f->BB1Click();
    EXPECT_EQ(f->rowCount(), 0);
    EXPECT_TRUE(boxes->texts().isEmpty());
    f->WhoCallMe = 0;
    f->GenStatusin1 = QStringLiteral("NW");
    f->IsDisplayed = 1;
    f->BB1Click();
    EXPECT_EQ(f->rowCount(), 1);
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(f->IsDisplayed, 0);
}

TEST_F(ModifyFormTest, ARefundIsShownWithPositiveAmounts)
{
    modtest::sell(modtest::worked());
    modtest::sell(modtest::worked(services::kRefund));
    TModifyUnitedform* f = openForm();
    f->CheckBox1->setChecked(true);
    f->CheckListEdit1->item(3)->setCheckState(Qt::Checked);
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 1);
    EXPECT_EQ(f->E4->currentText(), "RF");
    EXPECT_EQ(f->CE1->text(), "1000.125");
    EXPECT_EQ(f->CE33->text(), "70.009");
    EXPECT_FALSE(f->CE17->text().startsWith('-'));
    EXPECT_FALSE(f->shownValues().netDue.isNegative());
    EXPECT_TRUE(f->shownValues().isRefund());
}

TEST_F(ModifyFormTest, ResetClearsTheScreenAndWritesNothing)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    const QStringList before = modtest::dump(&FormTest::rows);
    f->E6->setText(QStringLiteral("CHANGED/NAME"));
    f->BB2Click();

    for (QLineEdit* box : {f->Edit8, f->Edit5, f->Edit6, f->Edit7, f->Edit9, f->Edit10, f->Edit11, f->E1, f->E3,
                           f->E6, f->E9, f->E7, f->Edit4, f->DBEdit3, f->DBEdit4})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QLineEdit* box : {f->CE1, f->CE3, f->CE6, f->CE14, f->CE17, f->mxe8})
        EXPECT_EQ(box->text(), "0.000") << box->objectName().toStdString();
    EXPECT_EQ(f->E3->text(), QString());
    EXPECT_EQ(f->GenUSN, 0);
    EXPECT_EQ(f->rowCount(), 0);
    EXPECT_FALSE(f->modified());
    // Nothing to post, nowhere to move.
    EXPECT_TRUE(f->Post());
    f->nbPost->click();
    f->nbNext->click();
    EXPECT_TRUE(script.checked.isEmpty());
    EXPECT_TRUE(script.saved.isEmpty());
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);
    // The next search finds the service as it is stored.
    f->CHB2->setChecked(true);
    f->Edit8->setText(kDocNo);
    f->BB1Click();
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
}

TEST_F(ModifyFormTest, APostHandsTheLoadedAndTheChangedValues)
{
    const qint64 usn = modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    boxes->clear();
    f->E6->setText(QStringLiteral("SALEM/ALI MRS"));
    f->CE1->setText(QStringLiteral("1100"));
    f->calOp();  // leaving the fare box
    f->dblkcbbclientglaccno->setCurrentIndex(0);
    EXPECT_TRUE(f->modified());
    f->nbPost->click();

    ASSERT_EQ(script.checked.size(), 1);
    ASSERT_EQ(script.saved.size(), 1);
    const services::ModifyRequest& r = script.saved.first();
    EXPECT_EQ(r.stored.usn, usn);
    EXPECT_EQ(r.stored.paxName, "SALEM/ALI MR");
    EXPECT_EQ(r.stored.netDue, amount("1245.623"));
    EXPECT_EQ(r.loaded.usn, usn);
    EXPECT_EQ(r.edited.usn, usn);
    EXPECT_EQ(r.loaded.paxName, "SALEM/ALI MR");
    EXPECT_EQ(r.edited.paxName, "SALEM/ALI MRS");
    EXPECT_EQ(r.loaded.baseFare, amount("1000.125"));
    EXPECT_EQ(r.edited.baseFare, amount("1100"));
    // Priced again through the one routine: 1100 + 250.5 + 15 - 2 % of 1100.
    EXPECT_EQ(r.edited.netDue, amount("1343.5"));
    EXPECT_EQ(r.edited.dueToVendor, amount("1273.5"));
    EXPECT_EQ(r.loaded.payType, 2);
    EXPECT_EQ(r.edited.payType, 1);  // the payid, not the list position
    EXPECT_EQ(r.edited.customerAccount, "113011001");
    EXPECT_EQ(r.edited.vendorAccount, "211011001");
    EXPECT_EQ(r.edited.route[1], "IST");
    EXPECT_EQ(r.edited.taxes.yr, amount("200"));
    EXPECT_EQ(r.places, 3);
    EXPECT_EQ(r.localCurrency, "LYD");
    // Told, and shown again without the count message.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم التعديل بنجاح")});
    EXPECT_EQ(f->GenUSN, usn);
    // The fake wrote nothing: the reload shows the stored service.
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
    EXPECT_FALSE(f->modified());

    // Posting with no change asks nothing.
    f->nbPost->click();
    EXPECT_EQ(script.checked.size(), 1);
}

TEST_F(ModifyFormTest, RefusalsKeepOrDropTheChange)
{
    modtest::sell(modtest::worked());
    services::NewService other = modtest::worked();
    other.docno = QStringLiteral("1482345678902");
    modtest::sell(other);
    TModifyUnitedform* f = openForm();
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 2);
    const QStringList before = modtest::dump(&FormTest::rows);

    // A refusal that keeps the change: the service stays, so does the edit.
    script.checkReply = {false, QStringLiteral("يجب تحديد اسم الشخص"), vui::MsgType::Warning, QStringLiteral("E6"),
                         false};
    f->E6->setText(QString());
    boxes->clear();
    f->nbNext->click();  // moving on posts first
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم الشخص")});
    EXPECT_EQ(f->currentRow(), 0);
    EXPECT_TRUE(f->modified());
    EXPECT_TRUE(script.saved.isEmpty());

    // A refusal that drops it: shown again as stored, quietly.
    script.checkReply = {false, QStringLiteral("تم تغيير العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل"),
                         vui::MsgType::Error, {}, true};
    boxes->clear();
    f->nbPost->click();
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("تم تغيير العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل")});
    EXPECT_FALSE(f->modified());
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
    EXPECT_TRUE(script.saved.isEmpty());

    // A save that fails keeps the change as well.
    script.checkReply = {true, {}, vui::MsgType::Information, {}, false};
    script.saveReply = {false, QStringLiteral("هذه العملية غير متاحة بعد"), vui::MsgType::Error, {}, false};
    f->E7->setText(QStringLiteral("ملاحظة جديدة"));
    EXPECT_FALSE(f->Post());
    EXPECT_TRUE(f->modified());
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);

    // Unchanged, the navigator moves freely.
    f->E7->setText(QStringLiteral("ملاحظة"));
    EXPECT_FALSE(f->modified());
    f->nbLast->click();
    EXPECT_EQ(f->currentRow(), 1);
    EXPECT_EQ(f->E3->text(), "1482345678902");
}

TEST_F(ModifyFormTest, TheProgramsOwnBackendWritesNothingYet)
{
    TModifyUnitedform::setBackendFactory({});
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    const QStringList before = modtest::dump(&FormTest::rows);
    f->E6->setText(QStringLiteral("NEW/NAME"));
    boxes->clear();
    EXPECT_FALSE(f->Post());
    EXPECT_EQ(boxes->texts(), QStringList{services::SqlModifyBackend::notAvailable()});
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);
}

TEST_F(ModifyFormTest, PickListsWriteIntoTheFilterPanel)
{
    TModifyUnitedform* f = openForm();
    f->N2Click();
    ASSERT_NE(Search_Agency.data(), nullptr);
    EXPECT_EQ(Search_Agency->PLACE, 9);
    Search_Agency->search();
    vtest::pickRow(Search_Agency->DBG, "ID", "12");
    Search_Agency->DBGDblClick();
    EXPECT_EQ(f->Edit5->text(), "12");
    EXPECT_EQ(f->Edit6->text(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->Edit7->text(), "113011001");

    f->N1Click();
    ASSERT_NE(Search_vendors.data(), nullptr);
    EXPECT_EQ(Search_vendors->PLACE, 2);
    Search_vendors->search();
    vtest::pickRow(Search_vendors->DBG, "code", "7");
    Search_vendors->DBGDblClick();
    EXPECT_EQ(f->CB33->currentText(), "211011001");
    EXPECT_EQ(f->CB22->currentText(), "LIBYAN AIRLINES");
    EXPECT_EQ(f->CB11->currentText(), "7");

    // The customer number typed into the filter.
    const struct {
        const char* number;
        int level;
        const char* name;
        const char* account;
    } cases[] = {{"12", 4, "شركة النخيل", "113011001"}, {"13", 1, "", ""}, {"13", 2, "جهة خاصة", "113011002"},
                 {"99", 4, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        MF->OperatorLevel = c.level;
        f->Edit6->setText("old");
        f->Edit5->setText(c.number);
        f->Edit5Exit();
        EXPECT_EQ(f->Edit6->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(f->Edit7->text(), QString::fromUtf8(c.account));
    }
}

TEST_F(ModifyFormTest, StatementsAndSettlementReprintsOpenOnTheService)
{
    // Stand-ins for the statement and reprint forms: they receive the
    // opener's values as properties.
    for (const char* cls : {"TVendorStatement", "TComp_Rep", "TReprintCompromise"})
        registerForm(QLatin1String(cls), [] { return new vui::Form(); });
    modtest::sell(modtest::worked());
    exec("update agentmove set compromise = '17'");
    exec("update vendorstatment set compromise = '0'");
    TModifyUnitedform* f = findDoc();
    EXPECT_EQ(f->DBEdit4->text(), "17");
    EXPECT_EQ(f->DBEdit3->text(), "0");

    // A settlement number of 0, or none, opens nothing.
    EXPECT_EQ(f->DBEdit3DblClick(), nullptr);
    f->DBEdit3->clear();
    EXPECT_EQ(f->DBEdit3DblClick(), nullptr);
    QPointer<vui::Form> reprint = f->DBEdit4DblClick();
    ASSERT_NE(reprint.data(), nullptr);
    EXPECT_EQ(reprint->property("XTableName").toString(), "agentmove");
    EXPECT_EQ(reprint->property("Edit4").toString(), "000017");
    EXPECT_EQ(reprint->property("ComboBox2").toString(), "LYD");
    EXPECT_EQ(reprint->property("ComboBox1").toInt(), 0);
    EXPECT_EQ(reprint->property("callerID").toInt(), 1);
    delete reprint.data();

    // The statements need the report menu and the statement's own item.
    for (const char* item : {"AA4", "R19", "R13"})
        MF->setMenuItemEnabled(item, false);
    EXPECT_EQ(f->CE3DblClick(), nullptr);
    EXPECT_EQ(f->CE6DblClick(), nullptr);
    MF->setMenuItemEnabled("AA4", true);
    MF->setMenuItemEnabled("R19", true);
    QPointer<vui::Form> vendor = f->CE3DblClick();
    ASSERT_NE(vendor.data(), nullptr);
    EXPECT_EQ(vendor->property("CallerCode").toInt(), 2);
    EXPECT_EQ(vendor->property("GenVendorGL").toLongLong(), 211011001);
    EXPECT_EQ(vendor->property("CallerDate").toDate(), modtest::kSaleDate);
    EXPECT_EQ(vendor->property("GenXcurr").toString(), "LYD");
    EXPECT_EQ(f->CE6DblClick(), nullptr);
    MF->setMenuItemEnabled("R13", true);
    QPointer<vui::Form> customer = f->CE6DblClick();
    ASSERT_NE(customer.data(), nullptr);
    EXPECT_EQ(customer->property("CallerAgencyID").toLongLong(), 12);
    delete vendor.data();
    delete customer.data();
}

TEST_F(ModifyFormTest, CurrencyRateVoidAndRouteRules)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    boxes->clear();

    // A purchase currency that is not in the list.
    f->E8->setEditText("XXX");
    f->E8Exit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الاختيار غير موجود")});
    EXPECT_EQ(f->E8->currentText(), "LYD");

    // A sale in another currency opens the extras; its rate keeps four decimals.
    boxes->clear();
    f->XE8->setCurrentText("USD");
    EXPECT_TRUE(f->Edit4->text().isEmpty());  // a new sale currency empties the rate
    f->XE8Exit();
    EXPECT_TRUE(f->CE15->isEnabled());
    f->Edit4->setText("3.123456");
    f->Edit4Exit();
    EXPECT_EQ(f->Edit4->text(), "3.12350");
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Back to one currency: rate 1, extras zero and closed.
    f->XE8->setCurrentText("LYD");
    f->XE8Exit();
    EXPECT_EQ(f->Edit4->text(), "1.000000");
    EXPECT_FALSE(f->CE15->isEnabled());
    EXPECT_EQ(f->CE15->text(), "0.000");
    // A rate of 0.
    f->Edit4->setText("0");
    f->Edit4Exit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("سعر الصرف غير صحيح")});

    // The route panel.
    f->ShowPanel(false);
    EXPECT_TRUE(f->PageControl1->isVisible());
    for (QLineEdit* r : f->mr)
        r->clear();
    f->mr[0]->setText("TIP");
    f->mr[1]->setText("IST");
    f->SpeedButton2Click();
    EXPECT_FALSE(f->PageControl1->isVisible());
    EXPECT_EQ(f->E9->text(), "TIP-IST");
    EXPECT_EQ(f->CE14->text(), "250.500");

    // A void zeroes every amount and the rate, not the local rates.
    const QString prate = f->Prate->text();
    f->E4->setCurrentText("VO");
    f->E4Exit();
    for (QLineEdit* box : {f->CE1, f->CE14, f->CE3, f->CE6, f->CE17, f->Mxe2, f->mxe8})
        EXPECT_EQ(box->text(), "0.000") << box->objectName().toStdString();
    EXPECT_EQ(f->Edit4->text(), "1.000");
    EXPECT_EQ(f->Prate->text(), prate);
}

} // namespace
