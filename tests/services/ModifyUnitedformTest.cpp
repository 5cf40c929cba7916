// The modify-service form over a small company with the worked sale saved
// by the real saving routine: opening from the menu with its lists, the
// filters (the status filter a value, never statement text), the service
// shown box by box and priced the same as it was saved, a refund shown with
// positive amounts, the reset that only clears the screen, the pick-lists,
// the currency, rate, void and route rules, and what the form hands its
// backend when a change is posted.
#include "shell/core/FaultHook.h"
#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "shell/FormTable.h"
#include "support/TestDb.h"
#include "tests/services/ModifyUnitedformFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <stdexcept>

namespace {

using services::ModifyValues;

// A search that finds nothing tells this alone; the filter cases expect no count message of 0
// beside it.
const QString kNotFound = QStringLiteral("لم يتم العثور على اي معاملة وفق شروط البحث المحددة");
// Document number of the worked sale. A refund made from the same worked ticket carries it too, so
// a search by it finds both when both are stored.
const QString kDocNo = QStringLiteral("1482345678901");

// Entries in list order, so comparing the result with a QStringList checks the order as well as
// the contents.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// An expected amount for comparing by value. The parse result is dereferenced without a check, so
// pass only literals that parse.
money::Amount amount(const char* text)
{
    return *money::Amount::parse(QString::fromLatin1(text), money::kMaxPlaces);
}

// Each test starts from a freshly loaded company and opens the form through its menu item.
// ModifyFormSaveTest derives from this class and so shares its suite set-up, openForm and findDoc.
class ModifyFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("modf")); }

    // The company and the operator's settings are in place before the base SetUp and before a form
    // exists, because the form fills its lists and opens or closes its customer boxes from them.
    void SetUp() override
    {
        modtest::loadCompany(*db, &FormTest::exec);
        // With 35 the customer boxes are open even at level 1; with 80 they depend on the level,
        // as CustomerBoxesFollowInstallationAndLevel shows.
        MF->GenCompID = 35;
        // The journal debits the customer's discount to this account, and a save of the worked
        // sale fails while it is empty. RefusalsKeepOrDropTheChange clears it for that purpose and
        // sets it back.
        MF->allowediscountAccNo = QStringLiteral("412011001");
        // High enough for customer 13, the one marked isnotclient, to be offered in the lists.
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // A test that used the pick-lists leaves them open, so they are deleted together with the
        // form before the base fixture tears down.
        deleteForms(ModifyUnitedform, Search_Agency, Search_vendors);
        FormTest::TearDown();
    }

    // Opens the form the way the operator does, through the menu, so the menu items are enabled
    // before the click. A form that fails to open is only recorded as a failure here and a null
    // pointer is returned; tests that cannot go on without it assert on the result.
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
        // An open form is reused, with whatever its other filters and settings hold. Only the
        // document filter is set here, so a test that calls this twice keeps the rest of its
        // filter panel.
        TModifyUnitedform* f = ModifyUnitedform ? ModifyUnitedform.data() : openForm();
        f->CHB2->setChecked(true);
        f->Edit8->setText(docNo);
        f->BB1Click();
        return f;
    }

};

// What the lists hold and in which order right after opening, with the company of the fixture and
// no service loaded.
TEST_F(ModifyFormTest, OpensFromTheMenuWithItsLists)
{
    TModifyUnitedform* f = openForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("تعديل خدمة"));
    EXPECT_EQ(f->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(items(f->E2), (QStringList{QStringLiteral("تذاكر طيران"), QStringLiteral("حجز فنادق"),
                                         QStringLiteral("تأشيرات")}));
    // Service codes come in the order of the services' own sequence, 1, 3, 13. Sorted as text, 13
    // would stand before 3.
    EXPECT_EQ(items(f->E22), (QStringList{"1", "3", "13"}));
    EXPECT_EQ(items(f->ComboBox3), items(f->E22));
    // Currencies follow their sn, so EUR comes last although it is first by the alphabet.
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
    // The type loaded with status 0 is in this list as well as the two with status 1.
    EXPECT_EQ(items(f->dblkcbbclientglaccno),
              (QStringList{QStringLiteral("نقدا"), QStringLiteral("آجل"), QStringLiteral("صك")}));
    EXPECT_EQ(items(f->CE2Type).size(), 2);
    EXPECT_TRUE(items(f->CE2Type).contains("%"));
    // The closing date of the search starts at the server's date, not the workstation's. It limits
    // a search without any tick, so this value decides what a plain search can find.
    EXPECT_EQ(f->DTP22->date(), MF->GetServerDateTime().date());
    EXPECT_FALSE(f->PageControl1->isVisible());
    EXPECT_TRUE(f->Prate->isHidden());
    // A GenUSN of 0 means that no service is shown; a search that finds nothing and the reset
    // return to it.
    EXPECT_EQ(f->GenUSN, 0);
    EXPECT_FALSE(f->modified());
}

// A list that opened on its first entry would look like part of a loaded service. Both the index
// and the text are checked, because an editable list can hold text while its index is -1.
TEST_F(ModifyFormTest, TheServiceBoxesStayEmptyUntilAServiceIsLoaded)
{
    TModifyUnitedform* f = openForm();
    for (QComboBox* box : {f->CB1, f->CB2, f->CB3, f->EE1, f->EE2, f->EE3, f->E2, f->E22, f->dblkcbbclientglaccno,
                           f->dblkcbbBName, f->dbcbbBID, f->E8, f->XE8, f->DBlookcb1, f->DBlookcb2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_TRUE(box->currentText().isEmpty());
    }
    // Found and then cleared: empty again.
    modtest::sell(modtest::worked());
    // The search fills the boxes first, so the emptiness checked after BB2Click is the work of the
    // reset and not left over from opening.
    findDoc();
    EXPECT_EQ(f->CB1->currentText(), "7");
    f->BB2Click();
    EXPECT_TRUE(f->CB1->currentText().isEmpty());
    EXPECT_TRUE(f->dblkcbbBName->currentText().isEmpty());
}

// The limits are read from the live schema, not written down here, so widening or narrowing a
// column without changing its box makes this test fail.
TEST_F(ModifyFormTest, TextBoxesKeepToTheirColumns)
{
    TModifyUnitedform* f = openForm();
    // Pairs a box with the column it is stored in. A new text box on the form needs a row here to
    // be covered.
    const struct {
        QWidget* box;
        const char* table;
        const char* column;
    } columns[] = {
        {f->CB3, "foreigntrans", "vendglaccno"}, {f->EE3, "foreigntrans", "clientglaccno"},
        {f->Edit3, "foreigntrans", "carrier"},   {f->E3, "foreigntrans", "docno"},
        {f->E6, "foreigntrans", "Paxname"},      {f->E9, "foreigntrans", "description"},
        {f->E10, "foreigntrans", "refno"},       {f->dbedtrefno, "foreigntrans", "exchangetkt"},
        {f->E7, "foreigntrans", "remarks"},      {f->DBEdit1, "foreigntrans", "usersign"},
        {f->DBEdit2, "foreigntrans", "opid"},    {f->E8, "foreigntrans", "xcurr"},
        {f->XE8, "foreigntrans", "salecurr"},    {f->xcb2, "foredetails", "flightno"},
        {f->xcb4, "foredetails", "tktclass"},    {f->mr[0], "foredetails", "r1"},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        // character_maximum_length counts characters, not bytes, so it can be compared with
        // maxLength for Arabic text too.
        const int length = count(QStringLiteral("select character_maximum_length from information_schema.columns"
                                                " where table_schema = database() and table_name = '%1'"
                                                " and column_name = '%2'")
                                     .arg(QLatin1String(c.table), QLatin1String(c.column)));
        // A misspelt table or column, or one that is not text, has no length and stops here
        // instead of passing as a limit of 0.
        ASSERT_GT(length, 0);
        const QLineEdit* line = qobject_cast<QLineEdit*>(c.box);
        // A list is limited through its line editor. A list that is not editable has none, and the
        // check after this one fails for it.
        if (auto* combo = qobject_cast<QComboBox*>(c.box))
            line = combo->lineEdit();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->maxLength(), length);
    }
}

// Follows one sale through three states: a fixed extra typed, the sale rate emptied and refused,
// the rate typed again and saved. The boxes are read after calOp, which does the pricing that
// leaving a box would start.
TEST_F(ModifyFormTest, TheRateAndFixedAmountsShownAreTheOnesSaved)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    // A fixed extra shows in its amount box as typed.
    f->CE4->setText("20");
    // setText does not price by itself; the computed boxes are brought up to date by this call.
    f->calOp();
    // The worked sale's extra is of the fixed kind, so 20 is an amount. It comes back as typed,
    // without the decimals that stored amounts are shown with.
    EXPECT_EQ(f->Edit1->text(), "20");
    // An emptied sale rate is a rate of 0, as on the registration form: the
    // due shows 0 and the save is refused for it, not priced at a rate of 1
    // nobody typed.
    f->CE1->setText(QStringLiteral("1100"));
    // Emptied after the fare was changed, so there is a change to post and the refusal comes from
    // the due, not from having nothing to save.
    f->Edit4->clear();
    f->calOp();
    EXPECT_TRUE(f->Edit4->text().isEmpty());
    EXPECT_EQ(f->CE17->text(), "0.000");
    // Drops the count message of the search, so that the refusal must be the only message.
    boxes->clear();
    f->nbPost->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد الاجمالي")});
    // The rate typed is the one priced and saved.
    f->Edit4->setText(QStringLiteral("1"));
    // Prices again at the typed rate of 1, which brings the due back from 0 and lets the post
    // through.
    f->calOp();
    f->nbPost->click();
    // Looks for the message among several, because the refusal told just before is still in the
    // list.
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("تم التعديل بنجاح22")));
    // The request handed over by the last post stays readable after the form has loaded the
    // service again.
    const services::ModifyValues& e = f->lastPost().edited;
    EXPECT_EQ(e.saleRate, money::Rate::one());
    EXPECT_EQ(e.customerExtra.value, amount("20"));
    // 1100 + 250.5 + 20 - 2 % of 1100, at the rate shown.
    EXPECT_EQ(e.netDue, amount("1348.5"));
}

// Installation 80 closes the customer boxes at level 3 and opens them at level 4; installation 35
// leaves them open even at level 1.
TEST_F(ModifyFormTest, CustomerBoxesFollowInstallationAndLevel)
{
    const struct {
        int compId, level;
        bool enabled;
    } cases[] = {{80, 3, false}, {80, 4, true}, {35, 1, true}};
    for (const auto& c : cases) {
        // Makes one number of the pair for the failure text: 80 at level 3 reads 803, 35 at level
        // 1 reads 351.
        SCOPED_TRACE(c.compId * 10 + c.level);
        MF->GenCompID = c.compId;
        MF->OperatorLevel = c.level;
        TModifyUnitedform* f = openForm();
        for (QComboBox* box : {f->EE1, f->EE2, f->EE3})
            EXPECT_EQ(box->isEnabled(), c.enabled);
        // The next case must open a new form under its own settings rather than get this one back.
        delete f;
    }
}

TEST_F(ModifyFormTest, ShowsTheWorkedSaleAsItWasSaved)
{
    const qint64 usn = modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور على عدد 1 معاملة")});
    EXPECT_EQ(f->GenUSN, usn);
    // Percentages and the amounts made from them are both listed: 7 % of 1000.125 is 70.00875,
    // shown as 70.009, and the vendor's due is 1000.125 + 250.5 - 70.00875, shown as 1180.616.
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
        // Takes the text from a line or a list. The table may hold only these two kinds of box, as
        // the second cast is used without a check.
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
    // Reads the values back out of the boxes, so a value that is shown well but gathered badly is
    // caught before any post.
    const ModifyValues v = f->gather();
    // The payid of the second payment type; its position in the list is 1.
    EXPECT_EQ(v.payType, 2);
    EXPECT_EQ(v.netDue, amount("1245.623"));
    // Kind 1 is a percentage and kind 0 a fixed amount, matching the % and = shown in the kind
    // lists above.
    EXPECT_EQ(v.vendorDiscount.kind, 1);
    EXPECT_EQ(v.customerExtra.kind, 0);
}

// Runs each filter on two sales that differ in document number, passenger and date, so a count of
// 2, 1 or 0 tells whether the filter was ignored, selected or excluded. A ticked filter with
// nothing in its box is ignored, a passenger name must match in full, and a currency matches in
// small letters.
TEST_F(ModifyFormTest, FiltersSelectTheServicesAndTheStatusIsAValue)
{
    modtest::sell(modtest::worked());
    // Dated 2 April against 10 March for the first sale, which is what lets the two date cases
    // find exactly one each.
    services::NewService other = modtest::worked();
    other.docno = QStringLiteral("1482345678902");
    other.paxName = QStringLiteral("OMAR/ALI MR");
    other.date = QDate(2025, 4, 2);
    modtest::sell(other);
    TModifyUnitedform* f = openForm();

    // Joined into a statement between quotes, this would close the list of statuses and add a
    // condition true for every row, and both sales would be found. As a value it equals no status
    // and finds none.
    const QString injected = QStringLiteral("NW') or ('1'='1");
    // Each case changes the filter panel after it has been cleared, then one search is run and its
    // row count compared.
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
             // The first entry of the status list is NW, the status both sales have.
             f->CheckListEdit1->item(0)->setCheckState(Qt::Checked);
         }, 2},
        {"status RF", [](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             // The fourth entry is RF. No refund is stored here, so ticking it finds nothing.
             f->CheckListEdit1->item(3)->setCheckState(Qt::Checked);
         }, 0},
        {"caller status", [](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             // With GenFlag at 1 the search takes its status from GenStatusin1 instead of the
             // ticks. Nothing is ticked in this case, and the next one finds no row with the same
             // ticks, so the caller's text is what decides.
             f->GenFlag = 1;
             f->GenStatusin1 = "NW";
         }, 2},
        {"caller status with a quote", [injected](TModifyUnitedform* f) {
             f->CheckBox1->setChecked(true);
             f->GenFlag = 1;
             // The caller's text goes the same way as a ticked status and is compared as one
             // value, quotes included.
             f->GenStatusin1 = injected;
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one form, so everything a case can set is put back before the next: the
        // boxes, the ticks, the caller's flag and the closing date.
        f->BB2Click();
        for (QCheckBox* box : f->findChildren<QCheckBox*>())
            box->setChecked(false);
        for (int i = 0; i < f->CheckListEdit1->count(); ++i)
            f->CheckListEdit1->item(i)->setCheckState(Qt::Unchecked);
        f->GenFlag = 0;
        // The "to date" case moves this back to March, and since the date applies without a tick,
        // leaving it there would hide the April sale from the cases after it.
        f->DTP22->setDate(MF->GetServerDateTime().date());
        c.set(f);
        // Cleared after the case has set its filters, so the list holds only what the search
        // itself tells.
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
    // The filter itself: statuses are values, whatever they hold.
    auto find = [](const services::ModifyCriteria& c) {
        return services::loadServices(MF->context(), *services::filterOf(c));
    };
    services::ModifyCriteria c;
    // Today's date on the server, so both sales of 2025 lie inside the period and only the
    // statuses decide.
    c.to = MF->GetServerDateTime().date();
    c.statuses = {injected, QStringLiteral("x' or 1=1 -- ")};
    EXPECT_TRUE(find(c).isEmpty());
    c.statuses = {QStringLiteral("NW"), injected};
    // A real status beside an odd one still finds its own two sales, and no more than those.
    EXPECT_EQ(find(c).size(), 2);
    EXPECT_EQ(count("select count(*) from foreigntrans"), 2);
}

// A service must appear in the search once, whether its side tables hold no matching row or
// several. A plain join would drop it in the first case and repeat it in the second.
TEST_F(ModifyFormTest, AServiceIsFoundOnceWhateverItsSideRows)
{
    const qint64 usn = modtest::sell(modtest::worked());
    // A payment type that no longer exists, a second customer-ledger row
    // and a second segment row do not hide or repeat the service.
    exec("update foreigntrans set paytype = 99");
    // The added row carries a settlement number, 5, while the sale's own row has none. The empty
    // settlement box checked below therefore proves that the sale's own row was taken.
    exec(QStringLiteral("insert into agentmove (usn, compromise, Docno) values (%1, '5', 'x')").arg(usn));
    // The same check for the segments: CAI in the first route box would mean that the added row
    // was shown.
    exec(QStringLiteral("insert into foredetails (usn, r1) values (%1, 'CAI')").arg(usn));
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    // A payment type that is no longer in the list leaves the list without a choice instead of
    // falling back to an entry the service does not have.
    EXPECT_EQ(f->dblkcbbclientglaccno->currentIndex(), -1);
    // The first of each: the sale's own rows.
    EXPECT_EQ(f->mr[0]->text(), "TIP");
    EXPECT_TRUE(f->DBEdit4->text().isEmpty());

    // A vendor, customer or service kind that has left its list hides
    // nothing either: the service is found with its boxes empty.
    exec("update foreigntrans set vendglaccno = '211019999', clientglaccno = '113019998', srvscode = '77'");
    // The document filter from findDoc is still set, so the same service is searched again after
    // the update.
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 1);
    EXPECT_EQ(f->GenUSN, usn);
    EXPECT_EQ(f->CB1->currentIndex(), -1);
    EXPECT_EQ(f->EE1->currentIndex(), -1);
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
}

// WhoCallMe and IsDisplayed both silence a search, in different ways. WhoCallMe at 1 keeps a miss
// quiet, while IsDisplayed at 1 keeps the count quiet and is set back to 0 by the load, so it has
// to be set again for the next quiet load.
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
    // Makes the status written to GenStatusin1 count. Without either quiet setting the caller
    // still gets the usual count message.
    f->GenFlag = 1;
    f->BB1Click();
    EXPECT_EQ(f->rowCount(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور على عدد 1 معاملة")});
    boxes->clear();
    f->WhoCallMe = 1;
    // No refund is stored, so this search misses. The empty message list shows that the not-found
    // text was held back.
    f->GenStatusin1 = QStringLiteral("RF");
    f->BB1Click();
    EXPECT_EQ(f->rowCount(), 0);
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Taken back by hand, so that the silence of the next search can come only from IsDisplayed.
    f->WhoCallMe = 0;
    f->GenStatusin1 = QStringLiteral("NW");
    f->IsDisplayed = 1;
    f->BB1Click();
    EXPECT_EQ(f->rowCount(), 1);
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Used up by the one load; a search after this would tell its count again.
    EXPECT_EQ(f->IsDisplayed, 0);
}

// Refund amounts are stored negative and shown positive. The status alone tells a refund on the
// screen, and the post puts the signs back.
TEST_F(ModifyFormTest, ARefundIsShownWithPositiveAmounts)
{
    modtest::sell(modtest::worked());
    modtest::sell(modtest::worked(services::kRefund));
    TModifyUnitedform* f = openForm();
    // The sale and the refund share a document number, so the status filter is what brings up the
    // refund alone.
    f->CheckBox1->setChecked(true);
    f->CheckListEdit1->item(3)->setCheckState(Qt::Checked);
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 1);
    EXPECT_EQ(f->E4->currentText(), "RF");
    EXPECT_EQ(f->CE1->text(), "1000.125");
    EXPECT_EQ(f->CE33->text(), "70.009");
    EXPECT_FALSE(f->CE17->text().startsWith('-'));
    // The gathered values are positive as well as the texts, so pricing works on the same figures
    // that are shown.
    EXPECT_FALSE(f->shownValues().netDue.isNegative());
    EXPECT_TRUE(f->shownValues().isRefund());
}

// The reset empties the screen while an unsaved change is on it. The change must be dropped
// without a question and without reaching a table.
TEST_F(ModifyFormTest, ResetClearsTheScreenAndWritesNothing)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    const QStringList before = modtest::dump(&FormTest::rows);
    // Left unsaved on purpose: the later search must bring back the stored name, not this one.
    f->E6->setText(QStringLiteral("CHANGED/NAME"));
    f->BB2Click();

    for (QLineEdit* box : {f->Edit8, f->Edit5, f->Edit6, f->Edit7, f->Edit9, f->Edit10, f->Edit11, f->E1, f->E3,
                           f->E6, f->E9, f->E7, f->Edit4, f->DBEdit3, f->DBEdit4})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    // Amount boxes are cleared to a shown zero with three decimals, not to an empty text as the
    // others are.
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
    // The usn is still the 0 of a request never filled, so neither the call nor the buttons built
    // one.
    EXPECT_EQ(f->lastPost().stored.usn, 0);  // nothing was handed on
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);
    // The next search finds the service as it is stored.
    f->CHB2->setChecked(true);
    f->Edit8->setText(kDocNo);
    f->BB1Click();
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
}

// Checks the request a post builds: the values as they were before the change, the values now in
// the boxes, and the currency settings. It then checks the reload after the save.
TEST_F(ModifyFormTest, APostHandsTheLoadedAndTheChangedValues)
{
    const qint64 usn = modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    // The search told its count; without this the exact comparison of messages below would fail.
    boxes->clear();
    f->E6->setText(QStringLiteral("SALEM/ALI MRS"));
    f->CE1->setText(QStringLiteral("1100"));
    f->calOp();  // leaving the fare box
    // Position 0 holds the type with payid 1. The worked sale has payid 2, so position and payid
    // cannot be confused in the check below.
    f->dblkcbbclientglaccno->setCurrentIndex(0);
    EXPECT_TRUE(f->modified());
    f->nbPost->click();

    // Read after the click has already saved and loaded the service again; the request still holds
    // the values from before and after the change.
    const services::ModifyRequest& r = f->lastPost();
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
    // The vendor's discount follows the new fare too: 1100 + 250.5 - 7 % of 1100, that is 1350.5 -
    // 77.
    EXPECT_EQ(r.edited.dueToVendor, amount("1273.5"));
    EXPECT_EQ(r.loaded.payType, 2);
    EXPECT_EQ(r.edited.payType, 1);  // the payid, not the list position
    EXPECT_EQ(r.edited.customerAccount, "113011001");
    EXPECT_EQ(r.edited.vendorAccount, "211011001");
    EXPECT_EQ(r.edited.route[1], "IST");
    // The taxes were not touched, yet they are sent along; an edited request is a full set of
    // values, not a list of changes.
    EXPECT_EQ(r.edited.taxes.yr, amount("200"));
    EXPECT_EQ(r.places, 3);
    EXPECT_EQ(r.localCurrency, "LYD");
    // Told, and shown again without the count message.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم التعديل بنجاح22")});
    EXPECT_EQ(f->GenUSN, usn);
    // The reload shows the service as it is now stored.
    EXPECT_EQ(rows(QStringLiteral("select paxname from foreigntrans where sn = %1").arg(usn)),
              QStringList{"SALEM/ALI MRS"});
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MRS");
    // After the reload the saved values are the new starting point, so the same boxes no longer
    // count as a change.
    EXPECT_FALSE(f->modified());

    // Posting with no change asks nothing and writes nothing.
    const QStringList saved = modtest::dump(&FormTest::rows);
    f->nbPost->click();
    EXPECT_EQ(modtest::dump(&FormTest::rows), saved);
}

// Three refusals of one service: by a missing name, by a settled customer row, and by a save that
// fails. The first and last keep the change on the screen; the second, met through the post
// button, drops it and loads the service as stored. None of them writes anything.
TEST_F(ModifyFormTest, RefusalsKeepOrDropTheChange)
{
    modtest::sell(modtest::worked());
    services::NewService other = modtest::worked();
    other.docno = QStringLiteral("1482345678902");
    modtest::sell(other);
    TModifyUnitedform* f = openForm();
    // No filter is ticked, so both sales are found and there is a next row to move to.
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 2);
    // The first service's customer row is settled.
    exec(QStringLiteral("update agentmove set compromise = '000009', applyx = 1 where Docno = '1482345678901'"));
    // Taken after the settlement update, so a later difference can come only from the form.
    const QStringList before = modtest::dump(&FormTest::rows);

    // A refusal that keeps the change: the service stays, so does the edit.
    f->E6->setText(QString());
    boxes->clear();
    // A move must not leave an unsaved change behind. As the post is refused, the form stays on
    // row 0.
    f->nbNext->click();  // moving on posts first
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم الشخص")});
    EXPECT_EQ(f->currentRow(), 0);
    EXPECT_TRUE(f->modified());
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);

    // A refusal that drops it (another customer on the settled service,
    // the name corrected meanwhile): shown again as stored, quietly.
    f->E6->setText(QStringLiteral("SALEM/ALI MRS"));
    // Only the customer is refused here. The name typed above is valid, but it goes too, because
    // the whole service is loaded again.
    f->EE3->setCurrentText(QStringLiteral("113011002"));
    boxes->clear();
    f->nbPost->click();
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("تم تغيير العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل")});
    EXPECT_FALSE(f->modified());
    EXPECT_EQ(f->E6->text(), "SALEM/ALI MR");
    EXPECT_EQ(f->EE3->currentText(), "113011001");
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);

    // A save that fails on the way to another row keeps the change as well
    // (the journal needs the discount account the company no longer names).
    MF->allowediscountAccNo.clear();
    f->E7->setText(QStringLiteral("ملاحظة جديدة"));
    boxes->clear();
    // The argument false posts as a move to another row does, not as the post button does. That
    // difference decides whether a failed save keeps the change.
    EXPECT_FALSE(f->Post(false));
    EXPECT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(f->modified());
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);
    // Put back so that the rest of the test has a company that can save.
    MF->allowediscountAccNo = QStringLiteral("412011001");

    // Unchanged, the navigator moves freely.
    f->E7->setText(QStringLiteral("ملاحظة"));
    // Typing the stored remark back clears the change: modified compares the values, it does not
    // remember that a box was touched.
    EXPECT_FALSE(f->modified());
    // With nothing to post, the move goes straight to the second sale.
    f->nbLast->click();
    EXPECT_EQ(f->currentRow(), 1);
    EXPECT_EQ(f->E3->text(), "1482345678902");
}

// ---------------------------------------------------------------- the program's own backend

// The form on the real backend: what the operator changes in the boxes is
// checked and re-posted by the window-free modification routine.
class ModifyFormSaveTest : public ModifyFormTest {
protected:
    void SetUp() override
    {
        ModifyFormTest::SetUp();
        // The journal rows expected by the tests below name this account for the customer's
        // discount.
        MF->allowediscountAccNo = QStringLiteral("412011001");
    }

    // Journal entries whose madeen and daeen sums differ, per entity, month and year; an empty
    // result means that each entry balances. A journal without rows gives an empty result as well,
    // so this proves nothing about rows that were never written.
    static QStringList unbalanced()
    {
        return rows(QStringLiteral("select EntityNo, Mon, Yr, sum(madeen) - sum(daeen) from details"
                                   " group by EntityNo, Mon, Yr having sum(madeen) <> sum(daeen)"));
    }
    // Audit rows of modifications in the order written, each as operation, document number, old =>
    // new, and usn. The pattern takes only operations that begin with the word for a modification,
    // which leaves out rows of other kinds.
    static QStringList modificationAudit()
    {
        return rows(QStringLiteral("select Operation, details, more1, more2 from traceop"
                                   " where Operation like 'تعديل%' order by sn"));
    }
};

// One post changes the fare and the customer, and the effect is followed through the service,
// cash, customer, vendor, tax, segment and journal tables. The fare of 1100 gives a vendor
// discount of 77, a customer discount of 22, 1100 + 250.5 + 15 - 22 = 1343.5 due from the customer
// and 1100 + 250.5 - 77 = 1273.5 due to the vendor.
TEST_F(ModifyFormSaveTest, TheFareAndTheCustomerChangedInTheBoxesReachEveryTable)
{
    const qint64 sold = modtest::sell(modtest::worked());
    const QString usn = QString::number(sold);
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    boxes->clear();
    f->CE1->setText(QStringLiteral("1100"));
    f->calOp();
    // Choosing the account also moves the customer's number and name to customer 13, so the three
    // boxes cannot name different customers.
    f->EE3->setCurrentText(QStringLiteral("113011002"));
    EXPECT_EQ(f->EE1->currentText(), "13");
    EXPECT_TRUE(f->Post());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم التعديل بنجاح22")});

    EXPECT_EQ(rows(QStringLiteral("select clientglaccno, vendglaccno, fcrvendprice, vdisvalue, fcagentdamount,"
                                  " fccompcamount, clientdue, vendtax, paytype, paxname, fccompctype from foreigntrans")),
              QStringList{QStringLiteral("113011002|211011001|1100.0000|77.0000|22.0000|15.0000|1343.5000|250.5000|2|"
                                         "SALEM/ALI MR|0")});
    EXPECT_EQ(rows(QStringLiteral("select custid, genaccno, agentname, total, dueamount, usn from cashier")),
              QStringList{QStringLiteral("13|113011002|جهة خاصة|1343.5000|1343.5000|") + usn});
    EXPECT_EQ(rows(QStringLiteral("select agentid, GenAccno, Debit, Credit, amount, usn from agentmove")),
              QStringList{QStringLiteral("13|113011002|1343.5000|0.0000|1343.5000|") + usn});
    EXPECT_EQ(rows(QStringLiteral("select vendorid, Agentid, Debit, Credit, amount, usn from vendorstatment")),
              QStringList{QStringLiteral("211011001|113011002|0.0000|1273.5000|1273.5000|") + usn});
    EXPECT_EQ(rows(QStringLiteral("select fare, wv, yr, yq, xt from foretax")),
              QStringList{QStringLiteral("1100.0000|10.0000|200.0000|30.5000|10.0000")});
    EXPECT_EQ(rows(QStringLiteral("select r1, r2, r3, tktclass, flightno from foredetails")),
              QStringList{QStringLiteral("TIP|IST|TIP|Y|TK640")});
    // Both sides come to 1365.5: 1343.5 + 22 on the debit side, 1273.5 + 92 on the credit side.
    // The 92 is the customer's extra of 15 and the vendor's discount of 77 together.
    EXPECT_EQ(rows(QStringLiteral("select AccNo, madeen, daeen from details order by sn")),
              (QStringList{QStringLiteral("113011002|1343.5000|0.0000"), QStringLiteral("412011001|22.0000|0.0000"),
                           QStringLiteral("211011001|0.0000|1273.5000"), QStringLiteral("211011001|0.0000|92.0000")}));
    EXPECT_TRUE(unbalanced().isEmpty());
    // One audit row for the customer and one for the fare. The dues and discounts that follow from
    // the fare get no row of their own.
    EXPECT_EQ(modificationAudit(),
              (QStringList{QStringLiteral("تعديل العميل|1482345678901|113011001 => 113011002|") + usn,
                           QStringLiteral("تعديل الاساسي|1482345678901|1000.125 => 1100.000|") + usn}));

    // Shown again as stored, the change in place.
    EXPECT_EQ(f->GenUSN, sold);
    EXPECT_EQ(f->EE3->currentText(), "113011002");
    EXPECT_EQ(f->EE2->currentText(), QStringLiteral("جهة خاصة"));
    EXPECT_EQ(f->CE1->text(), "1100.000");
    EXPECT_EQ(f->CE17->text(), "1343.500");
    EXPECT_FALSE(f->modified());

    // A kind button is stored as its kind and audited by its caption; the
    // payment type as its payid.
    f->CE4Type->setCurrentIndex(f->CE4Type->findText("%"));
    // The box still holds 15, now read as a percentage: 165 of a fare of 1100. The due becomes
    // 1100 + 250.5 + 165 - 22 = 1493.5.
    f->calOp();
    f->dblkcbbclientglaccno->setCurrentIndex(0);
    boxes->clear();
    EXPECT_TRUE(f->Post());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم التعديل بنجاح22")});
    // 15 % of 1100 is the customer's extra now.
    EXPECT_EQ(rows(QStringLiteral("select fccompctype, fccompcamount, clientdue, paytype from foreigntrans")),
              QStringList{QStringLiteral("1|165.0000|1493.5000|1")});
    EXPECT_EQ(f->dblkcbbclientglaccno->currentText(), QStringLiteral("نقدا"));
    EXPECT_EQ(modificationAudit().last(), QStringLiteral("تعديل نوع اضافي عميل|1482345678901|= => %|") + usn);
    EXPECT_EQ(f->CE4Type->currentText(), "%");
    EXPECT_TRUE(unbalanced().isEmpty());
}

// Whether a refused change stays on the screen depends on the kind of refusal and on how the post
// was started. A missing value keeps it either way; a settled row drops it with the post button
// and keeps it on a move.
TEST_F(ModifyFormSaveTest, ARefusedCheckKeepsTheScreenAndChangesNoTable)
{
    // Marks the customer rows of both sales as settled, since it names no document. It must run
    // before the search.
    const char* const settleCustomer = "update agentmove set compromise = '000123', applyx = 1";
    const char* const customerAmount =
        "تم تغيير القيمة المستحقة على العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
    const char* const customerChanged = "تم تغيير العميل في معاملة مسواة مسبقا ، لايمكن اجراء التعديل";
    // A new fare changes the customer's due through the pricing, which is what a settled row
    // refuses.
    auto fare = [](TModifyUnitedform* f) {
        f->CE1->setText("1100");
        f->calOp();
    };
    auto customer = [](TModifyUnitedform* f) { f->EE3->setCurrentText(QStringLiteral("113011002")); };
    const struct {
        const char* name;
        const char* settle;  // run before the search
        std::function<void(TModifyUnitedform*)> change;
        bool button;  // the post button; else a move to the next row
        const char* message;
        bool kept;   // the edit stays on the screen
        // Expected as WhoCallMe at 1 after the refusal.
        bool quiet;  // the next load tells nothing
    } cases[] = {
        {"passenger", "", [](TModifyUnitedform* f) { f->E6->clear(); }, true, "يجب تحديد اسم الشخص", true, false},
        {"price", "", [](TModifyUnitedform* f) { f->CE1->setText("0"); f->calOp(); }, true, "يجب تحديد السعر", true,
         false},
        {"passenger, moving on", "", [](TModifyUnitedform* f) { f->E6->clear(); }, false, "يجب تحديد اسم الشخص", true,
         false},
        // A settled row: the post button drops the change, a move keeps it.
        {"settled customer's due", settleCustomer, fare, true, customerAmount, false, false},
        {"settled customer's due, moving on", settleCustomer, fare, false, customerAmount, true, false},
        {"settled customer changed", settleCustomer, customer, true, customerChanged, false, false},
        {"settled customer changed, moving on", settleCustomer, customer, false, customerChanged, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that settle rows leave them settled, so each case starts with a new form, a
        // reloaded company and two new sales.
        deleteForms(ModifyUnitedform);
        modtest::loadCompany(*db, &FormTest::exec);
        modtest::sell(modtest::worked());
        services::NewService other = modtest::worked();
        other.docno = QStringLiteral("1482345678902");
        modtest::sell(other);
        if (*c.settle)
            exec(QString::fromUtf8(c.settle));
        TModifyUnitedform* f = openForm();
        f->BB1Click();
        ASSERT_EQ(f->rowCount(), 2);
        // Taken once the sales, any settlement and the search are done, so the comparison at the
        // end of the case covers the refused post alone.
        const QStringList before = modtest::dump(&FormTest::rows);
        c.change(f);
        // Without a change Post and moveTo would both succeed, and the case would test no refusal.
        ASSERT_TRUE(f->modified());
        boxes->clear();
        if (c.button)
            EXPECT_FALSE(f->Post());
        else
            EXPECT_FALSE(f->moveTo(1));
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(f->modified(), c.kept);
        // A refused move leaves the form on the first sale, in the same place as a refused post.
        EXPECT_EQ(f->currentRow(), 0);
        EXPECT_EQ(f->E3->text(), kDocNo);
        // A dropped change shows the stored fare again, not the 1100 that was typed.
        if (!c.kept) {
            EXPECT_EQ(f->CE1->text(), "1000.125");
        }
        // Of these cases, only the refused change of customer on a move leaves the next load
        // quiet.
        EXPECT_EQ(f->WhoCallMe, c.quiet ? 1 : 0);
        EXPECT_EQ(modtest::dump(&FormTest::rows), before);
    }
}

// The form works on positive figures and the save turns them into a refund's signs. A sign lost or
// applied twice would show as a wrong sign in the service row or as an amount on the wrong side of
// a ledger.
TEST_F(ModifyFormSaveTest, ARefundModifiedOnTheFormKeepsItsSigns)
{
    const qint64 sold = modtest::sell(modtest::worked(services::kRefund));
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    EXPECT_EQ(f->E4->currentText(), "RF");
    f->CE1->setText(QStringLiteral("1100"));
    f->calOp();
    boxes->clear();
    EXPECT_TRUE(f->Post());
    // A refund's own completion text, and its reload tells the count again.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تم التعديل بنجاح33"),
                                           QStringLiteral("تم العثور على عدد 1 معاملة")}));
    // Due back from the vendor 1273.5; to the customer 1273.5 - 15 + 22.
    EXPECT_EQ(rows(QStringLiteral("select status, fcrvendprice, fcagentdamount, vdisvalue, clientdue, vendtax,"
                                  " fccompcamount from foreigntrans")),
              QStringList{QStringLiteral("RF|-1100.0000|-22.0000|-77.0000|-1280.5000|-250.5000|15.0000")});
    // Debit and Credit hold plain sizes on the side opposite to a sale, and only amount carries
    // the sign.
    EXPECT_EQ(rows(QStringLiteral("select Debit, Credit, amount from agentmove")),
              QStringList{QStringLiteral("0.0000|1280.5000|-1280.5000")});
    EXPECT_EQ(rows(QStringLiteral("select Debit, Credit, amount from vendorstatment")),
              QStringList{QStringLiteral("1273.5000|0.0000|-1273.5000")});
    EXPECT_EQ(modificationAudit(),
              QStringList{QStringLiteral("تعديل الاساسي|1482345678901|1000.125 => 1100.000|") +
                          QString::number(sold)});
    // Shown again with positive amounts.
    EXPECT_EQ(f->E4->currentText(), "RF");
    EXPECT_EQ(f->CE17->text(), "1280.500");
    EXPECT_FALSE(f->modified());
}

// The new fare and the taxes typed negative, as the money going back, are
// the same refund as typed positive: shown, priced and written with the
// refund's signs once.
TEST_F(ModifyFormSaveTest, ARefundTypedNegativeOnTheFormIsTheRefundOfItsSize)
{
    modtest::sell(modtest::worked(services::kRefund));
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    // The fare and the taxes are both typed negative, before one pricing.
    f->CE1->setText(QStringLiteral("-1100"));
    f->CE14->setText(QStringLiteral("-250.5"));
    f->calOp();
    // The same 1100 + 250.5 - 77 as for a refund typed positive, and shown positive.
    EXPECT_EQ(f->CE3->text(), "1273.500");
    EXPECT_EQ(f->CE17->text(), "1280.500");
    boxes->clear();
    EXPECT_TRUE(f->Post());
    EXPECT_EQ(rows(QStringLiteral("select status, fcrvendprice, clientdue, vendtax from foreigntrans")),
              QStringList{QStringLiteral("RF|-1100.0000|-1280.5000|-250.5000")});
    // A sign applied a second time would turn this into a positive total, as if the refund were a
    // sale.
    EXPECT_EQ(rows(QStringLiteral("select total from cashier")), QStringList{QStringLiteral("-1280.5000")});
    EXPECT_EQ(rows(QStringLiteral("select Debit, Credit, amount from vendorstatment")),
              QStringList{QStringLiteral("1273.5000|0.0000|-1273.5000")});
}

// A sale rate with six significant decimals: the form shows and prices it
// as stored, so the net due shown before the post is the one written (a
// four-decimal rate on screen was a few thousandths off what the save wrote).
TEST_F(ModifyFormSaveTest, AForeignCurrencyFareChangeSavesTheNetDueShown)
{
    // Bought in USD and sold in LYD. Both rates are set to the same six-decimal value, so a rate
    // cut to four decimals would change the due.
    services::NewService s = modtest::worked();
    s.pricing.purchaseCurrency = QStringLiteral("USD");
    s.pricing.saleRate = s.pricing.purchaseRate = *money::Rate::parse(QStringLiteral("4.853217"));
    const qint64 sold = modtest::sell(s);
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    EXPECT_EQ(f->Edit4->text(), "4.853217");
    const QString storedDue =
        rows(QStringLiteral("select clientdue from foreigntrans where sn = %1").arg(sold)).value(0);
    // Compared as amounts, not texts, because the box and the column can show a different number
    // of decimals.
    EXPECT_EQ(*money::Amount::parse(f->CE17->text(), money::kMaxPlaces),
              *money::Amount::parse(storedDue, money::kMaxPlaces));
    EXPECT_FALSE(f->modified());

    f->CE1->setText(QStringLiteral("1100"));
    f->calOp();
    // Kept from before the post: the reload replaces the box, and the promise is that the figure
    // seen beforehand is the one written.
    const QString shownDue = f->CE17->text();
    boxes->clear();
    EXPECT_TRUE(f->Post());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم التعديل بنجاح22")});
    const QStringList saved =
        rows(QStringLiteral("select clientdue, evrate from foreigntrans where sn = %1").arg(sold));
    ASSERT_EQ(saved.size(), 1);
    const QStringList cols = saved.first().split(QLatin1Char('|'));
    EXPECT_EQ(*money::Amount::parse(cols[0], money::kMaxPlaces), *money::Amount::parse(shownDue, money::kMaxPlaces))
        << "shown " << shownDue.toStdString() << ", saved " << cols[0].toStdString();
    // The stored rate keeps all six decimals, so the next load prices with the same number.
    EXPECT_EQ(cols[1], "4.853217");
    // Shown again as stored: the same rate and net due.
    EXPECT_EQ(f->Edit4->text(), "4.853217");
    EXPECT_EQ(f->CE17->text(), shownDue);
    EXPECT_TRUE(unbalanced().isEmpty());
}

// Two forms load the same sale and the first saves. The second must notice that its loaded values
// are out of date, refuse to write, and show the current row; the roles are then turned round.
TEST_F(ModifyFormSaveTest, TheSecondOfTwoFormsIsToldAndNothingIsLost)
{
    modtest::sell(modtest::worked());
    // Another workstation: its own connection and context.
    vdb::Connection second;
    vtest::configure(second, db->name());
    core::Context other = MF->context();
    other.connection = &second;

    TModifyUnitedform* first = findDoc();
    // Applies to forms constructed from here on. The first form is already open on the program's
    // own context, and nullopt right after the construction puts that default back.
    TModifyUnitedform::useContext(other);
    std::unique_ptr<TModifyUnitedform> secondForm(new TModifyUnitedform);
    TModifyUnitedform::useContext(std::nullopt);
    TModifyUnitedform* s = secondForm.get();
    // Constructed directly instead of through the menu, so it has to be shown by hand.
    s->show();
    s->CHB2->setChecked(true);
    s->Edit8->setText(kDocNo);
    s->BB1Click();
    ASSERT_EQ(s->rowCount(), 1);

    first->CE1->setText(QStringLiteral("1100"));
    first->calOp();
    EXPECT_TRUE(first->Post());

    s->E6->setText(QStringLiteral("SALEM/HUDA MRS"));
    // Includes what the first form saved, so an overwrite of its fare by the refused post would be
    // seen.
    const QStringList before = modtest::dump(&FormTest::rows);
    boxes->clear();
    EXPECT_FALSE(s->Post());
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts().first().startsWith(QStringLiteral("تم تعديل هذه الخدمة من مستخدم آخر")));
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);
    // Shown again as the first left it; the second change goes on top.
    EXPECT_EQ(s->CE1->text(), "1100.000");
    EXPECT_EQ(s->E6->text(), "SALEM/ALI MR");
    // The reload dropped the name typed before, so it is entered again. The row below has the
    // first form's fare and the second form's passenger: neither change is lost.
    s->E6->setText(QStringLiteral("SALEM/HUDA MRS"));
    EXPECT_TRUE(s->Post());
    EXPECT_EQ(rows(QStringLiteral("select fcrvendprice, Paxname, clientdue from foreigntrans")),
              QStringList{QStringLiteral("1100.0000|SALEM/HUDA MRS|1343.5000")});
    EXPECT_EQ(rows(QStringLiteral("select Debit, paxname from agentmove")),
              QStringList{QStringLiteral("1343.5000|SALEM/HUDA MRS")});
    EXPECT_TRUE(unbalanced().isEmpty());

    // The first form still shows the fare it saved: its post of a stale
    // row is refused the same way.
    first->E7->setText(QStringLiteral("ملاحظة اخرى"));
    // The first form has not searched since the second saved, so now its values are the old ones.
    boxes->clear();
    const QStringList after = modtest::dump(&FormTest::rows);
    EXPECT_FALSE(first->Post());
    EXPECT_EQ(modtest::dump(&FormTest::rows), after);
    EXPECT_EQ(first->E6->text(), "SALEM/HUDA MRS");
}

// A failure in the middle of the save must leave the tables as they were, the change on the
// screen, and the form able to save the same change again.
TEST_F(ModifyFormSaveTest, AFailedSaveKeepsTheEditAndASecondTryWrites)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    ASSERT_EQ(f->rowCount(), 1);
    const QStringList before = modtest::dump(&FormTest::rows);
    f->CE1->setText(QStringLiteral("1100"));
    f->calOp();
    // Breaks the save at the vendor ledger, one of several tables it writes. The tables compared
    // afterwards must show no trace of the steps before it.
    core::setFaultHook([](const QString& step) {
        if (step == QLatin1String("vendorstatment"))
            throw std::runtime_error("the connection was lost");
    });
    boxes->clear();
    f->nbPost->click();  // the button's guard reports the failure
    // Removed before anything else saves; with the hook in place the second try would fail at the
    // same step.
    core::setFaultHook({});
    EXPECT_EQ(modtest::dump(&FormTest::rows), before);
    EXPECT_TRUE(f->modified());
    // Still the text as typed. A reload would show 1000.125, with its three decimals.
    EXPECT_EQ(f->CE1->text(), "1100");
    // Nothing was written, so the service is still the one shown: the retry saves.
    boxes->clear();
    EXPECT_TRUE(f->Post());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم التعديل بنجاح22")});
    EXPECT_EQ(rows(QStringLiteral("select fcrvendprice, clientdue from foreigntrans")),
              QStringList{QStringLiteral("1100.0000|1343.5000")});
    // A single vendor row with the new amount: the failed try left no second one.
    EXPECT_EQ(rows(QStringLiteral("select Credit from vendorstatment")), QStringList{QStringLiteral("1273.5000")});
    EXPECT_TRUE(unbalanced().isEmpty());
}

// Checks the translation of an outcome into what the form does, without a form or a database. An
// error drops the change and loads again only when the post button was used, a warning never does,
// and a service changed elsewhere is loaded again either way.
TEST(ModifyReplies, TheCoresAnswersMapToTheForm)
{
    // The kinds of answer the core gives.
    enum class Outcome { Saved, Warning, Error, Changed };
    using services::ModifyBox;
    // The first five fields after the outcome are inputs or the expected answer of reloads(); the
    // fields from ok on are what the reply must say.
    const struct {
        Outcome outcome;
        ModifyBox focus;
        bool quiet, reload, button;
        bool ok;
        vui::MsgType type;
        const char* box;
        bool formReloads;
    } cases[] = {
        {Outcome::Saved, ModifyBox::None, false, true, true, true, vui::MsgType::Information, "", false},
        {Outcome::Warning, ModifyBox::PaxName, false, false, true, false, vui::MsgType::Warning, "E6", false},
        {Outcome::Warning, ModifyBox::Customer, false, false, false, false, vui::MsgType::Warning, "EE1", false},
        {Outcome::Error, ModifyBox::None, false, false, true, false, vui::MsgType::Error, "", true},
        {Outcome::Error, ModifyBox::None, false, false, false, false, vui::MsgType::Error, "", false},
        {Outcome::Error, ModifyBox::None, true, false, true, false, vui::MsgType::Error, "", true},
        {Outcome::Error, ModifyBox::None, true, false, false, false, vui::MsgType::Error, "", false},
        {Outcome::Changed, ModifyBox::None, false, true, false, false, vui::MsgType::Error, "", true},
    };
    for (const auto& c : cases) {
        // The distance from the start of the table, so a failure names its row, counted from 0.
        SCOPED_TRACE(int(&c - cases));
        using services::ModifyOutcome;
        using services::ModifyRefusal;
        const QString m = QStringLiteral("m");
        // The refusal for a changed party on a settled row is the one that asks for quiet; the
        // other refusals leave quiet false.
        const ModifyRefusal why = c.quiet ? ModifyRefusal::SettledParty : ModifyRefusal::None;
        const ModifyOutcome r =
            c.outcome == Outcome::Saved     ? ModifyOutcome::done({}, m)
            : c.outcome == Outcome::Warning ? ModifyOutcome::refuse(why, m, services::boxName(c.focus))
            : c.outcome == Outcome::Error
                ? ModifyOutcome::refuse(why, m, services::boxName(c.focus), core::Severity::Error)
                : ModifyOutcome::refuse(ModifyRefusal::Changed, m, QString(), core::Severity::Error);
        // A different question from reply.reload, checked below: a saved outcome answers true here
        // and still has reload false in its reply.
        EXPECT_EQ(services::reloads(r), c.reload);
        const services::ModifyReply reply = services::replyOf(r, c.button);
        EXPECT_EQ(reply.ok(), c.ok);
        // The form shows the core's own outcome: its box kind, its focus
        // and its message, unchanged.
        EXPECT_EQ(reply.outcome.saved() ? vui::MsgType::Information : vui::boxKind(reply.outcome.severity), c.type);
        EXPECT_EQ(reply.outcome.focus, QString::fromLatin1(c.box));
        EXPECT_EQ(reply.reload, c.formReloads);
        EXPECT_EQ(reply.quiet, c.quiet);
        EXPECT_EQ(reply.outcome.message, "m");
    }
}

// Both pick-lists write back into the form that opened them, and a typed customer number fills the
// same boxes by a lookup.
TEST_F(ModifyFormTest, PickListsWriteIntoTheFilterPanel)
{
    TModifyUnitedform* f = openForm();
    f->N2Click();
    ASSERT_NE(Search_Agency.data(), nullptr);
    // PLACE tells the shared pick-list which opener to write to. A wrong number would send the
    // chosen row somewhere else than this filter panel.
    EXPECT_EQ(Search_Agency->PLACE, 9);
    Search_Agency->search();
    vtest::pickRow(Search_Agency->DBG, "ID", "12");
    // The choice fills the number, the name and the account together; the customer filter of the
    // search works with the account.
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
        // An old name is put there first, so an empty box afterwards proves that a failed lookup
        // clears it and does not leave another customer's name beside the number.
        f->Edit6->setText("old");
        f->Edit5->setText(c.number);
        f->Edit5Exit();
        EXPECT_EQ(f->Edit6->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(f->Edit7->text(), QString::fromUtf8(c.account));
    }
}

// Double clicks on the settlement and due boxes open other forms on the shown service. Each
// returns the form it opened, or null when there is nothing to open or the menu does not allow it.
TEST_F(ModifyFormTest, StatementsAndSettlementReprintsOpenOnTheService)
{
    // Stand-ins for the statement and reprint forms: they receive the
    // opener's values as properties.
    for (const char* cls : {"TVendorStatement", "TComp_Rep", "TReprintCompromise"})
        registerForm(QLatin1String(cls), [] { return new vui::Form(); });
    modtest::sell(modtest::worked());
    // Set before the search, as the settlement boxes show what the load read.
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
    // The settlement number is handed on padded to six digits: 17 becomes 000017.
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
    // The vendor's statement needs AA4 and R19, the customer's AA4 and R13. The items are enabled
    // step by step, so each missing one is seen to block its statement.
    MF->setMenuItemEnabled("AA4", true);
    MF->setMenuItemEnabled("R19", true);
    QPointer<vui::Form> vendor = f->CE3DblClick();
    ASSERT_NE(vendor.data(), nullptr);
    EXPECT_EQ(vendor->property("CallerCode").toInt(), 2);
    EXPECT_EQ(vendor->property("GenVendorGL").toLongLong(), 211011001);
    // The statement is opened from the date of the service, not from today.
    EXPECT_EQ(vendor->property("CallerDate").toDate(), modtest::kSaleDate);
    EXPECT_EQ(vendor->property("GenXcurr").toString(), "LYD");
    // Still refused although the report menu is open, because its own item R13 is off.
    EXPECT_EQ(f->CE6DblClick(), nullptr);
    MF->setMenuItemEnabled("R13", true);
    QPointer<vui::Form> customer = f->CE6DblClick();
    ASSERT_NE(customer.data(), nullptr);
    EXPECT_EQ(customer->property("CallerAgencyID").toLongLong(), 12);
    delete vendor.data();
    delete customer.data();
}

// One form is taken through the rules in turn, and each part starts from what the one before left.
// The exit handlers are called directly, as a window that is not active gives no reliable focus
// changes.
TEST_F(ModifyFormTest, CurrencyRateVoidAndRouteRules)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = findDoc();
    boxes->clear();

    // A purchase currency that is not in the list.
    f->E8->setEditText("XXX");
    f->E8Exit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الاختيار غير موجود")});
    // The unknown currency is replaced by the one that was there before.
    EXPECT_EQ(f->E8->currentText(), "LYD");

    // A sale in another currency opens the extras; its rate keeps six decimals.
    boxes->clear();
    f->XE8->setCurrentText("USD");
    EXPECT_TRUE(f->Edit4->text().isEmpty());  // a new sale currency empties the rate
    // The extras open when the box is left, not while the currency is being chosen.
    f->XE8Exit();
    EXPECT_TRUE(f->CE15->isEnabled());
    f->Edit4->setText("3.123456");
    f->Edit4Exit();
    EXPECT_EQ(f->Edit4->text(), "3.123456");  // shown with the six decimals it is priced with
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Back to one currency: rate 1, extras zero and closed.
    f->XE8->setCurrentText("LYD");
    // Equal currencies need no conversion, so the rate of 3.123456 is replaced by 1 and cannot
    // stay behind.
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
    // The loaded route has three points, TIP, IST, TIP. Without clearing them all, the third would
    // remain in the new route.
    for (QLineEdit* r : f->mr)
        r->clear();
    f->mr[0]->setText("TIP");
    f->mr[1]->setText("IST");
    f->SpeedButton2Click();
    EXPECT_FALSE(f->PageControl1->isVisible());
    // Closing the panel rebuilds the description from the filled boxes only, so empty ones leave
    // no trailing dashes.
    EXPECT_EQ(f->E9->text(), "TIP-IST");
    // Closing the panel also carries over the tax total, which is unchanged here: 10 + 200 + 30.5
    // + 10.
    EXPECT_EQ(f->CE14->text(), "250.500");

    // A void zeroes every amount and the rate, not the local rates.
    const QString prate = f->Prate->text();
    f->E4->setCurrentText("VO");
    f->E4Exit();
    for (QLineEdit* box : {f->CE1, f->CE14, f->CE3, f->CE6, f->CE17, f->Mxe2, f->mxe8})
        EXPECT_EQ(box->text(), "0.000") << box->objectName().toStdString();
    // Where the amounts go to 0.000, the sale rate box ends at 1.000.
    EXPECT_EQ(f->Edit4->text(), "1.000");
    EXPECT_EQ(f->Prate->text(), prate);
}

} // namespace
