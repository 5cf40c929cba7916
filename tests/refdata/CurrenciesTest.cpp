// The currency and rate forms over a real company database: adding a
// currency and its refusals, editing one without ever losing it, adding a
// pair with its reverse and history in one unit, updating a rate, and the
// refusal of rates that cannot be right.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "refdata/core/Currencies.h"
#include "refdata/VendorCurrency.h"
#include "refdata/XChange.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using vtest::pickRow;

// The trailing space belongs to the text, as the messages are compared whole.
const QString kBadEntry = QStringLiteral("ادخال غير صحيح ");
const QString kSnTaken = QStringLiteral("توجد عملة سابقة بنفس التسلسل");
const QString kCodeTaken = QStringLiteral("توجد عملة سابقة بنفس الرمز");
// Shown both for a new currency and for an edited one that replaces its former values.
const QString kCurrencyAdded = QStringLiteral("تم اضافة الجهة بنجاح");
const QString kTakeOut = QStringLiteral("هل ترغب فعلاً في تعديل هذه العملة");
const QString kPairExists = QStringLiteral("هذه العملة موجودة مسبقاً، يمكنك تحديث السعر");
const QString kPairAdded = QStringLiteral("تم اضافة العملة بنجاح");
const QString kSameNotOne = QStringLiteral("يجب ان يكون سعر الصرف يساوي 1 في حال تشابه العملتين");
const QString kNotPositive = QStringLiteral("يجب ان يكون سعر الصرف اكبر من صفر");
const QString kBadRate = QStringLiteral("سعر الصرف غير صحيح");

using Micros = qint64;
using money::Rate;

// Needs no database. A rate is held as a whole number of millionths, so 0.2 is 200000, and the
// comparisons here are exact.
TEST(RateTextTest, ParsingRoundsHalfAwayFromZeroOnTheDecimalText)
{
    // "places" is the number of decimals kept, while "expected" stays in millionths: "0.12345" at
    // 4 places becomes 0.1235, that is 123500. Outer spaces are ignored and a missing whole part
    // or fraction is allowed, but at least one digit is needed. Twelve whole digits are the most
    // accepted. nullopt means the text is no rate at all, which differs from a rate of 0 or below
    // that checkRate refuses later.
    const struct {
        const char* text;
        int places;
        std::optional<Micros> expected;
    } cases[] = {
        {"0.2", 6, 200000},
        {"5", 6, 5000000},
        {" 5. ", 6, 5000000},
        {".5", 4, 500000},
        {"007.25", 6, 7250000},
        {"0.12345", 4, 123500},      // the fifth decimal rounds the fourth up
        {"0.12344999", 4, 123400},
        {"0.1234565", 6, 123457},
        {"0.00004", 4, 0},           // rounds to nothing: refused later as 0
        {"2.5", 0, 3000000},
        {"-2.5", 0, -3000000},       // halves away from zero
        {"0.9999995", 6, 1000000},
        {"-1.5", 6, -1500000},       // recognised, so that it is refused as negative
        {"999999999999.5", 6, Micros(999999999999500000)},
        {"1000000000000", 6, std::nullopt},  // thirteen whole digits
        {"", 6, std::nullopt},
        {".", 6, std::nullopt},
        {"-", 6, std::nullopt},
        {"1.2.3", 6, std::nullopt},
        {"1,5", 6, std::nullopt},
        {"abc", 6, std::nullopt},
        {"٥", 6, std::nullopt},
        {"1e3", 6, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Rate> rate = Rate::parse(QString::fromUtf8(c.text), c.places);
        // Both sides are turned into an optional number, so one comparison covers a wrong value, a
        // text refused by mistake and a text accepted by mistake.
        EXPECT_EQ(rate ? std::optional<Micros>(rate->micros()) : std::nullopt, c.expected) << c.text;
    }

    // Millionths have no room for a seventh decimal. Asking for it is a mistake of the caller, not
    // of the operator, so it throws instead of returning nullopt.
    EXPECT_THROW(Rate::parse(QStringLiteral("1"), 7), std::invalid_argument);

    // Six decimals are printed even when they are zeros, and small values are padded: 123
    // millionths give 0.000123.
    EXPECT_EQ(Rate::fromMicros(5000000).toString(), "5.000000");
    EXPECT_EQ(Rate::fromMicros(123).toString(), "0.000123");
    EXPECT_EQ(Rate::fromMicros(-1500000).toString(), "-1.500000");

    // In millionths the reverse is 10^12 divided by the rate, rounded. For 1235 that is
    // 809716599.19, kept as 809716599. At 2000000000000 the quotient is exactly 0.5 and rounds up
    // to 1; one millionth more falls below the half and gives 0, which marks the largest rate that
    // can be kept.
    const struct {
        Micros rate;
        Micros reverse;
    } reverses[] = {
        {200000, 5000000},          // 0.2 -> 5
        {3000000, 333333},          // 3 -> 0.333333
        {1235, 809716599},          // 0.001235 -> 809.716599
        {7, 142857142857},          // 0.000007 -> 142857.142857
        {2000000000000, 1},         // 2,000,000 -> 0.0000005, rounded up
        {2000000000001, 0},         // beyond: the reverse would be 0
        {0, 0},
        {-5, 0},
    };
    for (const auto& r : reverses) {
        const Rate rate = Rate::fromMicros(r.rate);
        // The reverse is a division by the rate, so it is asked for positive rates alone.
        if (r.rate > 0) {
            EXPECT_EQ(rate.reciprocal().micros(), r.reverse) << r.rate;
        }
        // No rate of 0 or less, and none whose reverse would be 0, is kept.
        const currencies::RateResult expected = r.rate <= 0 ? currencies::RateResult::NotPositive
                                                : r.reverse == 0 ? currencies::RateResult::TooLarge
                                                                 : currencies::RateResult::Saved;
        // Two different currencies are named on purpose: a currency against itself has a rule of
        // its own, a rate of exactly 1, which would hide the limits tested here.
        EXPECT_EQ(currencies::checkRate("USD", "LYD", rate), expected) << r.rate;
    }
}

// Fixture for the currency and rate forms. Its three currencies run LYD, USD, EUR by order number
// but EUR, LYD, USD by code, so a list sorted by the wrong column is noticed.
class CurrenciesTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("cur")); }

    void SetUp() override
    {
        // Both triggers are dropped up front, because one left by a test that stopped early would
        // make later saves fail.
        exec("drop trigger if exists traceop_refuse");
        exec("drop trigger if exists ratehistory_refuse");
        db->reset();
        exec(QStringLiteral("insert into currnsz (sn, xcurr, name, xcurrx, decimalplace, xrate) values"
                            " (1, 'LYD', 'دينار', 'درهم', 3, 1), (2, 'USD', 'دولار', 'سنت', 2, 1),"
                            " (3, 'EUR', 'يورو', 'سنت', 2, 1)"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // AddPairCases fixes the clock; without this the tests after it would run at that fixed
        // time.
        vwin::clearClockOverride();
        deleteForms(VendorCurrency, XChange);
        FormTest::TearDown();
    }

    static QStringList currencyRows()
    {
        return rows("select sn, xcurr, name, xcurrx, decimalplace, xrate from currnsz order by sn");
    }
    // Sorted by the pair itself, so EUR|USD comes before USD|EUR in the expected lists, whichever
    // was written first.
    static QStringList pairRows() { return rows("select fcurr, tcurr, xrate from exchangecurr order by fcurr, tcurr"); }
    static QStringList historyRows()
    {
        // The two rate columns hold the rate and its reverse, so "LYD|USD|0.200000|5.000000|AH||"
        // is 0.2 with 5 as its reverse, signed AH, with the last two columns empty.
        return rows("select frcurr, tocurr, xrate, xrateSale, opsign, remarks, status from ratehistory order by id");
    }

    static TVendorCurrency* openCurrencies() { return open(VendorCurrency); }
    static TXChange* openRates() { return open(XChange); }
    // The order number is passed as text, so that a case can enter something that is not a number,
    // such as "4a".
    static void fillCurrency(TVendorCurrency* f, const QString& sn, const QString& code, const QString& name,
                             const QString& minor, int places)
    {
        f->Edit3->setText(sn);
        f->E1->setText(code);
        f->E2->setText(name);
        f->Edit2->setText(minor);
        f->se1->setValue(places);
    }
    // findText gives -1 for a code that is not listed, which leaves that box without a choice.
    static void choosePair(TXChange* f, const QString& from, const QString& to)
    {
        f->CB3->setCurrentIndex(f->CB3->findText(from));
        f->CB4->setCurrentIndex(f->CB4->findText(to));
    }
    // Picks the pair in the grid as a double-click does and types the rate.
    static void pickPair(TXChange* f, const QString& from, const QString& to, const QString& rate)
    {
        // The grid is reloaded first, since the callers rewrite the table behind the open form. If
        // no row matches, whichever row is current after the reload gets picked; UpdateRateCases
        // checks the chosen pair afterwards and would catch that.
        f->openGrid();
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            if (f->DBGrid1->value(r, "fcurr").toString() == from && f->DBGrid1->value(r, "tcurr").toString() == to)
                f->DBGrid1->setCurrentRow(r);
        f->DBGrid1DblClick();
        // Typed last, because picking a row fills this box with the stored rate and would
        // overwrite it.
        f->E1->setText(rate);
    }
};

TEST_F(CurrenciesTest, AddCurrencyAndItsRefusals)
{
    TVendorCurrency* f = openCurrencies();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة / تحديث العملات المستخدمة "));
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);
    EXPECT_EQ(f->DBGrid1->value(2, "xcurr").toString(), "EUR");  // ordered by sn
    EXPECT_EQ(f->se1->value(), 2);

    const QStringList before = currencyRows();
    // The cases also fix the order of the checks: order number well formed, code present, order
    // number free, code free. Input that breaks two rules reports the earlier one, so "2" with
    // "EUR" complains about the number. "focus" holds the object name of the box the operator is
    // sent back to.
    const struct {
        const char* what;
        const char* sn;
        const char* code;
        QString message;
        const char* focus;
    } refusals[] = {
        {"no order number", "", "GBP", kBadEntry, "Edit3"},
        {"an order number that is not digits", "4a", "GBP", kBadEntry, "Edit3"},
        {"no code", "4", " ", kBadEntry, "E1"},
        {"both empty: the order number first", "", "", kBadEntry, "Edit3"},
        {"an order number in use", "2", "GBP", kSnTaken, "Edit3"},
        {"an order number in use comes before a code in use", "2", "EUR", kSnTaken, "Edit3"},
        {"a code in use, typed in lower case", "4", "usd", kCodeTaken, "E1"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        fillCurrency(f, QString::fromUtf8(c.sn), QString::fromUtf8(c.code), QStringLiteral("جنيه"),
                     QStringLiteral("بنس"), 2);
        f->B1Click();
        ASSERT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_TRUE(vtest::child<QLineEdit>(f, c.focus)->hasFocus());
        // Compared inside the loop, so that a refusal that did write is reported under its own
        // case.
        EXPECT_EQ(currencyRows(), before);
        EXPECT_EQ(count("select count(*) from traceop"), 0);
    }

    boxes->clear();
    fillCurrency(f, "4", "gbp", QStringLiteral("جنيه"), QStringLiteral("بنس"), 4);
    f->B1Click();
    ASSERT_EQ(boxes->texts(), QStringList{kCurrencyAdded});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    // "gbp" is stored in capitals. The form was given no rate, and a new currency starts at 1.
    EXPECT_EQ(rows("select sn, xcurr, name, xcurrx, decimalplace, xrate from currnsz where sn = 4"),
              QStringList{QStringLiteral("4|GBP|جنيه|بنس|4|1.000000")});
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("اضافة عملة|GBP|سعر الصرف||0")});
    for (QLineEdit* box : {f->Edit3, f->E1, f->E2, f->Edit2})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(f->Edit3->hasFocus());
    EXPECT_EQ(f->DBGrid1->rowCount(), 4);
}

// Picking a currency for editing merely remembers its code. The row stays where it is until the
// save, so answering No, closing the form or a refused save cannot lose it.
TEST_F(CurrenciesTest, EditedCurrencyStaysInTheTableUntilItIsReplaced)
{
    // A rate other than the 1 a new currency gets, so the check after the save can tell a kept
    // rate from a reset one.
    exec("update currnsz set xrate = 0.5 where xcurr = 'USD'");
    TVendorCurrency* f = openCurrencies();
    pickRow(f->DBGrid1, "xcurr", "USD");

    // No: nothing is taken out.
    boxes->answer(vui::mrNo);
    f->B3Click();
    EXPECT_EQ(boxes->texts(), QStringList{kTakeOut});
    EXPECT_TRUE(f->E1->text().isEmpty());
    // An empty editing code means the next save is a plain add.
    EXPECT_TRUE(f->editingCode().isEmpty());

    boxes->clear();
    // The double-click asks the same question as the button above, and this time the default Yes
    // lets it go on.
    f->DBGrid1DblClick();  // Yes by default
    EXPECT_EQ(boxes->texts(), QStringList{kTakeOut});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Warning);
    EXPECT_EQ(f->Edit3->text(), "2");
    EXPECT_EQ(f->E1->text(), "USD");
    EXPECT_EQ(f->E2->text(), QStringLiteral("دولار"));
    EXPECT_EQ(f->Edit2->text(), QStringLiteral("سنت"));
    EXPECT_EQ(f->se1->value(), 2);
    EXPECT_EQ(f->editingCode(), "USD");
    EXPECT_FALSE(f->lblEditing->text().isEmpty());

    // Closing the form in between loses nothing.
    const QStringList before = currencyRows();
    f->Close();
    EXPECT_TRUE(vtest::freed(VendorCurrency));
    EXPECT_EQ(currencyRows(), before);
    // No audit row yet: the one for the old values is written with the save, not when the currency
    // is picked.
    EXPECT_EQ(count("select count(*) from traceop"), 0);

    // The earlier form was freed, so the pointer has to be taken again and the edit begun anew.
    f = openCurrencies();
    pickRow(f->DBGrid1, "xcurr", "USD");
    f->B3Click();
    boxes->clear();

    // Another currency's order number or code is still refused; the edited
    // currency's own are not.
    const struct {
        const char* sn;
        const char* code;
        QString message;
    } refusals[] = {{"1", "USD", kSnTaken}, {"2", "EUR", kCodeTaken}};
    for (const auto& c : refusals) {
        boxes->clear();
        f->Edit3->setText(QString::fromUtf8(c.sn));
        f->E1->setText(QString::fromUtf8(c.code));
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message}) << c.sn << c.code;
        EXPECT_EQ(currencyRows(), before);
        // A refusal keeps the edit going; if it were dropped, the next save would try to add USD a
        // second time and be refused.
        EXPECT_EQ(f->editingCode(), "USD");
    }

    boxes->clear();
    // Number, name and decimals change together, while "usd" is still the same code once in
    // capitals.
    fillCurrency(f, "7", "usd", QStringLiteral("دولار امريكي"), QStringLiteral("سنت"), 3);
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kCurrencyAdded});
    // One row, changed in place; its stored rate is kept.
    EXPECT_EQ(currencyRows(), (QStringList{QStringLiteral("1|LYD|دينار|درهم|3|1.000000"),
                                           QStringLiteral("3|EUR|يورو|سنت|2|1.000000"),
                                           QStringLiteral("7|USD|دولار امريكي|سنت|3|0.500000")}));
    // The table row is updated in place, yet the audit tells it as a removal followed by an
    // addition. The removal carries the former rate, 0.5.
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("حذف عملة|USD|0.5||0"),
                                        QStringLiteral("اضافة عملة|USD|سعر الصرف||0")}));
    EXPECT_TRUE(f->editingCode().isEmpty());
    EXPECT_TRUE(f->lblEditing->text().isEmpty());

    // A new code replaces the old one; the next add is a plain add again.
    pickRow(f->DBGrid1, "xcurr", "EUR");
    f->B3Click();
    // Just the code changes. The order number 3 stays from the pick, which is why EUX keeps its
    // place between LYD and USD in the list below.
    f->E1->setText("EUX");
    f->B1Click();
    fillCurrency(f, "9", "CHF", QStringLiteral("فرنك"), QStringLiteral("سنتيم"), 2);
    f->B1Click();
    // Four codes prove that the edit ended with its save. Had it still been on, CHF would have
    // replaced EUX and left three.
    EXPECT_EQ(rows("select xcurr from currnsz order by sn"), (QStringList{"LYD", "EUX", "USD", "CHF"}));
}

// Makes the audit insert fail during a replacement, then repeats the save with the same form to
// show that nothing was lost or written twice.
TEST_F(CurrenciesTest, ReplacementAndItsAuditRowsAreOneUnit)
{
    TVendorCurrency* f = openCurrencies();
    pickRow(f->DBGrid1, "xcurr", "EUR");
    f->B3Click();
    f->E2->setText(QStringLiteral("يورو اوروبي"));
    const QStringList before = currencyRows();

    exec("create trigger traceop_refuse before insert on traceop for each row"
         " signal sqlstate '45000' set message_text = 'audit refused'");
    boxes->clear();
    f->B1->click();
    // Dropped before the checks, and needed by the second attempt below, whose audit rows must get
    // through.
    exec("drop trigger traceop_refuse");

    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")});
    EXPECT_EQ(currencyRows(), before);
    // The second save has to begin a transaction of its own, so the failed one must be closed by
    // now.
    EXPECT_FALSE(MF->MyConnection1.inTransaction());
    // The boxes and the edit survive, so the operator can add again.
    EXPECT_EQ(f->editingCode(), "EUR");
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kCurrencyAdded});
    EXPECT_EQ(value("select name from currnsz where xcurr = 'EUR'").toString(), QStringLiteral("يورو اوروبي"));
    // Two rows, the removal and the addition of the second attempt. A higher count would mean that
    // the refused attempt left something behind.
    EXPECT_EQ(count("select count(*) from traceop"), 2);
}

TEST_F(CurrenciesTest, AddPairCases)
{
    // The seconds are set to 37 on purpose: the history is expected to carry the time cut to the
    // minute. The expected text is built from the local time, so the test passes in whatever time
    // zone it runs.
    vwin::setClockOverride(QDateTime(QDate(2025, 3, 15), QTime(9, 41, 37), Qt::UTC));
    const QDateTime local = vwin::nowLocal();
    const QString minute = local.toString("yyyy-MM-dd hh:mm:00");

    // The reverse is worked out from the rounded rate: 0.12345 is first kept as 0.1235, and 1 /
    // 0.1235 gives 8.097166, where the unrounded text would give 8.100446. A pair of one currency
    // with itself has no separate reverse row. For 3000000 the reverse is about 0.00000033, which
    // rounds to 0 at six decimals, so the rate is refused.
    const struct {
        const char* what;
        const char* seed;  // pairs present before
        const char* from;
        const char* to;
        const char* rate;
        QString message;   // empty: added
        QStringList pairs;
        QStringList history;
    } cases[] = {
        {"a pair with its reverse", "", "LYD", "USD", "0.2", kPairAdded,
         {"LYD|USD|0.200000", "USD|LYD|5.000000"}, {"LYD|USD|0.200000|5.000000|AH||"}},
        {"a rate rounded to four decimals", "", "USD", "EUR", "0.12345", kPairAdded,
         {"EUR|USD|8.097166", "USD|EUR|0.123500"}, {"USD|EUR|0.123500|8.097166|AH||"}},
        {"a reverse pair already present is updated, not added again", "('USD', 'LYD', 4.8)", "LYD", "USD", "0.2",
         kPairAdded, {"LYD|USD|0.200000", "USD|LYD|5.000000"}, {"LYD|USD|0.200000|5.000000|AH||"}},
        {"a currency against itself: one row", "", "LYD", "LYD", "1", kPairAdded, {"LYD|LYD|1.000000"},
         {"LYD|LYD|1.000000|1.000000|AH||"}},
        {"a currency against itself at another rate", "", "LYD", "LYD", "2", kSameNotOne, {}, {}},
        {"an existing pair", "('LYD', 'USD', 0.21)", "LYD", "USD", "0.2", kPairExists, {"LYD|USD|0.210000"}, {}},
        {"a rate of 0", "", "LYD", "USD", "0", kNotPositive, {}, {}},
        {"a rate that rounds to 0", "", "LYD", "USD", "0.00004", kNotPositive, {}, {}},
        {"a negative rate", "", "LYD", "USD", "-3", kNotPositive, {}, {}},
        {"a rate that is not a number", "", "LYD", "USD", "3x", kBadRate, {}, {}},
        {"a rate whose reverse would be 0", "", "LYD", "USD", "3000000", kBadRate, {}, {}},
    };
    TXChange* f = openRates();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اسعار العملات"));
    ASSERT_EQ(f->CB3->count(), 3);
    EXPECT_EQ(f->CB3->itemText(1), "USD");  // ordered by sn
    // Nothing is chosen when the form opens, so a pair cannot be added by accident from a default.
    EXPECT_EQ(f->CB3->currentIndex(), -1);

    // One form serves all the cases while the tables are emptied beneath it, so a case must not
    // depend on what the boxes held before; choosePair and the rate text set all three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from exchangecurr");
        exec("delete from ratehistory");
        exec("delete from traceop");
        // Looks at the first character: an empty seed is skipped, because "values" with nothing
        // after it is not valid SQL.
        if (*c.seed)
            exec(QStringLiteral("insert into exchangecurr (fcurr, tcurr, xrate) values %1").arg(c.seed));
        boxes->clear();
        choosePair(f, c.from, c.to);
        f->E2->setText(QString::fromUtf8(c.rate));
        f->B3Click();
        ASSERT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(pairRows(), c.pairs);
        EXPECT_EQ(historyRows(), c.history);
        // Success empties the boxes and goes back to the first currency, ready for the next pair.
        // A refusal keeps the input and returns to the rate.
        if (c.message == kPairAdded) {
            EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
            EXPECT_EQ(value("select xdate from ratehistory").toDateTime().toString("yyyy-MM-dd hh:mm:ss"), minute);
            EXPECT_EQ(f->CB3->currentIndex(), -1);
            EXPECT_EQ(f->CB4->currentIndex(), -1);
            EXPECT_TRUE(f->E2->text().isEmpty());
            EXPECT_TRUE(f->CB3->hasFocus());
            // The grid has to show the reverse pair too: two rows for an ordinary pair, one for a
            // currency against itself.
            EXPECT_EQ(f->DBGrid1->rowCount(), c.pairs.size());
        } else {
            EXPECT_TRUE(f->E2->hasFocus());
            // A refused rate leaves no audit row either.
            EXPECT_EQ(count("select count(*) from traceop"), 0);
        }
    }
}

// Every foreign posting takes the rates: each pair the rate form sets, the
// reverse pair with it, leaves an audit row in the same transaction with
// the rate it had and the rate it has, signed by the operator. A rate the
// form refuses leaves none.
TEST_F(CurrenciesTest, EveryRateSetIsAuditedWithItsFormerRate)
{
    const QString added = QString::fromUtf8("اضافة سعر صرف");
    const QString changed = QString::fromUtf8("تعديل سعر صرف");
    // The former rate is empty for a pair that was not there. Rates appear without trailing zeros,
    // so 5 and not 5.000000, and a derived reverse is rounded first: 1 / 4.8 is written as
    // 0.208333. A missing reverse pair is created by an add but not by an update, hence the single
    // row for USD > EUR.
    const struct {
        const char* what;
        bool update;  // the update boxes, else the add boxes
        const char* from;
        const char* to;
        const char* rate;
        QStringList audit;  // operation, pair, before, after
    } cases[] = {
        {"a new pair and its reverse", false, "EUR", "LYD", "5", {added + "|EUR > LYD||5", added + "|LYD > EUR||0.2"}},
        {"a new pair whose reverse was there", false, "LYD", "USD", "0.25",
         {added + "|LYD > USD||0.25", changed + "|USD > LYD|5|4"}},
        {"a pair changed with its reverse", true, "USD", "LYD", "4.8",
         {changed + "|USD > LYD|5|4.8", changed + "|LYD > USD|0.2|0.208333"}},
        {"a pair changed without a reverse", true, "USD", "EUR", "0.95", {changed + "|USD > EUR|0.9|0.95"}},
        {"a refused rate", true, "USD", "LYD", "0", {}},
    };
    TXChange* f = openRates();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from exchangecurr");
        exec("delete from traceop");
        // The add cases start with USD > LYD alone. So EUR > LYD finds no reverse and adds two
        // pairs, while LYD > USD finds one at 5 and changes it to 4.
        exec(c.update ? "insert into exchangecurr (fcurr, tcurr, xrate) values ('LYD', 'USD', 0.2), ('USD', 'LYD', 5),"
                        " ('USD', 'EUR', 0.9)"
                      : "insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 5)");
        if (c.update) {
            pickPair(f, c.from, c.to, QString::fromUtf8(c.rate));
            f->B1Click();
        } else {
            choosePair(f, c.from, c.to);
            f->E2->setText(QString::fromUtf8(c.rate));
            f->B3Click();
        }
        // Sorted by the audit number, so the list also checks that the chosen pair is written
        // before its reverse.
        EXPECT_EQ(rows("select Operation, details, more1, more2 from traceop order by sn"), c.audit);
        // A refused rate has no audit row, and so no signature to compare.
        if (!c.audit.isEmpty()) {
            EXPECT_EQ(rows("select distinct OpID from traceop"), QStringList{"AH"});
        }
    }
}

TEST_F(CurrenciesTest, AddBoxRoundsOnLeavingAndEmptyBoxesDoNothing)
{
    TXChange* f = openRates();
    // The box needs the focus before the text is set, because the rounding happens when the focus
    // leaves it.
    f->E2->setFocus();
    f->E2->setText("0.12345");
    f->CB4->setFocus();
    // Four decimals are kept but six are shown: 0.12345 becomes 0.1235 and reads 0.123500.
    EXPECT_EQ(f->E2->text(), "0.123500");
    f->E2->setFocus();
    f->E2->clear();
    f->CB3->setFocus();
    EXPECT_EQ(f->E2->text(), "0.000000");  // an empty box reads 0, which the add refuses

    // A second decimal point cannot be typed.
    f->E2->setFocus();
    f->E2->clear();
    // Sent key by key, because the rule concerns typing; setText can still place a text such as
    // "3x", as other cases do. Of "1.5.2a" the second point and the letter are dropped.
    QTest::keyClicks(f->E2, "1.5.2a");
    EXPECT_EQ(f->E2->text(), "1.52");

    // Without both currencies and a rate the button does nothing.
    boxes->clear();
    f->E2->clear();
    choosePair(f, "LYD", "USD");
    // Both currencies but no rate; the second attempt has a rate but lacks one currency. Neither
    // may show a box.
    f->B3Click();
    f->E2->setText("0.2");
    f->CB4->setCurrentIndex(-1);
    f->B3Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(pairRows().isEmpty());
}

// Makes the history insert fail and checks that the new pair and the change to its reverse are
// both undone.
TEST_F(CurrenciesTest, PairAndReverseAndHistoryAreOneUnit)
{
    // The reverse starts at 4.8, not at the 5 that the new rate of 0.2 would give it, so a change
    // that was not undone shows.
    exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.8)");
    exec("create trigger ratehistory_refuse before insert on ratehistory for each row"
         " signal sqlstate '45000' set message_text = 'history refused'");
    TXChange* f = openRates();
    choosePair(f, "LYD", "USD");
    f->E2->setText("0.2");
    f->B3->click();
    exec("drop trigger ratehistory_refuse");

    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")});
    // A pair written outside the unit would appear as LYD|USD here, or as a reverse of 5.000000.
    EXPECT_EQ(pairRows(), QStringList{"USD|LYD|4.800000"});
    EXPECT_FALSE(MF->MyConnection1.inTransaction());
}

TEST_F(CurrenciesTest, UpdateRateCases)
{
    // Every case starts from the same four pairs and lists all four afterwards, so a change to a
    // pair that should stay alone is caught. Unlike the add, the update keeps six decimals:
    // 0.1234565 becomes 0.123457, and its reverse 8.099986 comes from that rounded value. USD to
    // EUR has no reverse pair, yet the history still records 1 / 0.95 as 1.052632.
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* rate;
        QString message;  // empty: updated without a message
        QStringList pairs;
        QStringList history;
    } cases[] = {
        {"the pair and its reverse", "LYD", "USD", "0.25", {},
         {"EUR|EUR|1.000000", "LYD|USD|0.250000", "USD|EUR|0.900000", "USD|LYD|4.000000"},
         {"LYD|USD|0.250000|4.000000|AH||"}},
        {"six decimals kept, the seventh rounds", "LYD", "USD", "0.1234565", {},
         {"EUR|EUR|1.000000", "LYD|USD|0.123457", "USD|EUR|0.900000", "USD|LYD|8.099986"},
         {"LYD|USD|0.123457|8.099986|AH||"}},
        {"a missing reverse pair is not created", "USD", "EUR", "0.95", {},
         {"EUR|EUR|1.000000", "LYD|USD|0.200000", "USD|EUR|0.950000", "USD|LYD|5.000000"},
         {"USD|EUR|0.950000|1.052632|AH||"}},
        {"a currency against itself at 1", "EUR", "EUR", "1.000000", {},
         {"EUR|EUR|1.000000", "LYD|USD|0.200000", "USD|EUR|0.900000", "USD|LYD|5.000000"},
         {"EUR|EUR|1.000000|1.000000|AH||"}},
        {"a currency against itself at another rate", "EUR", "EUR", "1.5", kSameNotOne,
         {"EUR|EUR|1.000000", "LYD|USD|0.200000", "USD|EUR|0.900000", "USD|LYD|5.000000"}, {}},
        {"a rate of 0", "LYD", "USD", "0", kNotPositive,
         {"EUR|EUR|1.000000", "LYD|USD|0.200000", "USD|EUR|0.900000", "USD|LYD|5.000000"}, {}},
        {"a negative rate", "LYD", "USD", "-0.2", kNotPositive,
         {"EUR|EUR|1.000000", "LYD|USD|0.200000", "USD|EUR|0.900000", "USD|LYD|5.000000"}, {}},
        {"a rate that is not a number", "LYD", "USD", "0,25", kBadRate,
         {"EUR|EUR|1.000000", "LYD|USD|0.200000", "USD|EUR|0.900000", "USD|LYD|5.000000"}, {}},
    };
    TXChange* f = openRates();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from exchangecurr");
        exec("delete from ratehistory");
        exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('LYD', 'USD', 0.2), ('USD', 'LYD', 5),"
             " ('USD', 'EUR', 0.9), ('EUR', 'EUR', 1)");
        boxes->clear();
        pickPair(f, c.from, c.to, QString::fromUtf8(c.rate));
        // Stops the test if the wrong row was picked, since the results below would then speak
        // about another pair.
        ASSERT_EQ(f->E4->text(), c.from);
        ASSERT_EQ(f->E5->text(), c.to);
        f->B1Click();
        EXPECT_EQ(boxes->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(pairRows(), c.pairs);
        EXPECT_EQ(historyRows(), c.history);
        // On success there is nothing to correct, so the focus is checked for refusals alone.
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(f->E1->hasFocus());
        }
    }
}

TEST_F(CurrenciesTest, PickingARowFillsTheUpdateBoxes)
{
    // USD is inserted first but sorts after LYD, so row 1 of the grid is the USD pair.
    exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.85), ('LYD', 'USD', 0.206186)");
    TXChange* f = openRates();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->value(0, "fcurr").toString(), "LYD");  // ordered by from-currency
    // Read from the model at row 1, fourth column, to check the text the grid shows: the rate with
    // all six decimals.
    EXPECT_EQ(f->DBGrid1->queryModel()->data(f->DBGrid1->queryModel()->index(1, 3)).toString(), "4.850000");
    f->DBGrid1->setCurrentRow(1);
    f->DBGrid1DblClick();
    // The number given by the database is not known beforehand, so it is read back and not written
    // out here.
    EXPECT_EQ(f->E3->text(), value("select sn from exchangecurr where fcurr = 'USD'").toString());
    EXPECT_EQ(f->E4->text(), "USD");
    EXPECT_EQ(f->E5->text(), "LYD");
    EXPECT_EQ(f->E1->text(), "4.850000");
    EXPECT_TRUE(f->E1->hasFocus());
    EXPECT_TRUE(f->E4->isReadOnly());

    // With a box empty the update does nothing; a pair gone meanwhile is reported.
    f->E1->clear();
    f->B1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    f->E1->setText("4.9");
    // The pair disappears after it was picked. The update then finds no row, says so, writes no
    // history and reloads the grid, which leaves the LYD pair.
    exec("delete from exchangecurr where fcurr = 'USD'");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد سعر مسجل لهذا الزوج من العملات")});
    EXPECT_EQ(count("select count(*) from ratehistory"), 0);
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
}

// Calls saveCurrency without the form. Malformed values throw invalid_argument, unlike a number or
// code in use, which the form reports to the operator as an ordinary refusal.
TEST_F(CurrenciesTest, SaveFunctionRefusesMalformedCurrencies)
{
    vdb::Connection& c = MF->MyConnection1;
    const core::Context& ctx = MF->context();
    currencies::Currency bad;
    bad.sn = 5;
    // Empty, spaces and four letters. Three letters, as in GBP below, are accepted.
    for (const char* code : {"", "  ", "ABCD"}) {
        bad.xcurr = QString::fromUtf8(code);
        EXPECT_THROW(currencies::saveCurrency(ctx, bad), std::invalid_argument) << code;
    }
    // From here one value is wrong at a time, so each throw can have a single cause; the order
    // number goes back to 5 before the decimals are spoiled.
    bad.xcurr = "GBP";
    bad.sn = 1000;
    EXPECT_THROW(currencies::saveCurrency(ctx, bad), std::invalid_argument);
    bad.sn = 5;
    // One above the 4 decimals that the form test saves with success.
    bad.decimalplace = 5;
    EXPECT_THROW(currencies::saveCurrency(ctx, bad), std::invalid_argument);
    // Still the three currencies of the set-up: the calls that threw wrote nothing.
    EXPECT_EQ(count("select count(*) from currnsz"), 3);

    // Replacing a currency that is gone adds it anew.
    bad.decimalplace = 2;
    // The last argument is the code being replaced. No currency XXX exists, so the call falls back
    // to an add and reports it as one, and does not fail for want of a row.
    const currencies::SaveOutcome out = currencies::saveCurrency(ctx, bad, "XXX");
    EXPECT_EQ(out.result, currencies::SaveResult::Added);
    // Found by a lower-case code, so the lookup ignores case just as the save does.
    EXPECT_EQ(currencies::find(c, "gbp")->sn, 5);
    EXPECT_EQ(currencies::codes(c), (QStringList{"LYD", "USD", "EUR", "GBP"}));
}

} // namespace

namespace {

// A code that rates, accounts, parties or journal lines still carry cannot
// change: those rows would name a currency that no longer exists. Its other
// values can.
TEST_F(CurrenciesTest, TheCodeOfACurrencyInUseStaysAndAnEditCanBeAbandoned)
{
    const QString kInUse = QStringLiteral("لا يمكن تغيير رمز عملة مستعملة في الاسعار او الحسابات او الحركات");
    // Each entry makes USD used in one table only, and its "clear" undoes that before the next. A
    // table left out of the check would therefore fail under its own name, not be covered by
    // another.
    const struct {
        const char* where;
        const char* use;    // makes USD used
        const char* clear;  // and takes it back
    } uses[] = {
        {"a rate", "insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.85)",
         "delete from exchangecurr"},
        {"an account", "insert into acclist (ano, aname, acclevel, xcurr) values ('111011009', 'x', 6, 'USD')",
         "delete from acclist"},
        {"a customer", "insert into agencies (agencyid, agency, xcurr) values ('991', 'x', 'USD')",
         "delete from agencies"},
        {"a journal line", "insert into details (EntityNo, Mon, Yr, AccNo, xcurr) values (1, '01', '2025', '1', 'USD')",
         "delete from details"},
    };
    TVendorCurrency* f = openCurrencies();
    for (const auto& u : uses) {
        SCOPED_TRACE(u.where);
        exec(QString::fromUtf8(u.use));
        // Taken anew in each round, because the first round changes the name of USD and an earlier
        // copy would no longer match.
        const QStringList before = currencyRows();
        pickRow(f->DBGrid1, "xcurr", "USD");
        f->B3Click();
        boxes->clear();
        f->E1->setText("USN");
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{kInUse});
        EXPECT_EQ(currencyRows(), before);
        // The refusal leaves the edit open, so the second save below goes on with it and needs no
        // new pick.
        EXPECT_EQ(f->editingCode(), "USD");
        // Its name may still change under the same code.
        boxes->clear();
        f->E1->setText("USD");
        f->E2->setText(QStringLiteral("دولار امريكي"));
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{kCurrencyAdded});
        EXPECT_EQ(value("select name from currnsz where xcurr = 'USD'").toString(), QStringLiteral("دولار امريكي"));
        exec(QString::fromUtf8(u.clear));
    }

    // Taken out, then abandoned: the boxes empty, the currency as it was.
    const QStringList before = currencyRows();
    pickRow(f->DBGrid1, "xcurr", "EUR");
    f->B3Click();
    EXPECT_EQ(f->editingCode(), "EUR");
    f->E2->setText(QStringLiteral("تغيير لن يحفظ"));
    // Abandons the edit through a real mouse click. The changed name was never saved, so the table
    // must equal the copy taken above.
    QTest::mouseClick(f->B5, Qt::LeftButton);
    EXPECT_TRUE(f->editingCode().isEmpty());
    EXPECT_TRUE(f->lblEditing->text().isEmpty());
    EXPECT_TRUE(f->E1->text().isEmpty());
    EXPECT_TRUE(f->E2->text().isEmpty());
    EXPECT_EQ(currencyRows(), before);
    // The next add is a plain add, not a replacement of EUR.
    fillCurrency(f, "9", "CHF", QStringLiteral("فرنك"), QStringLiteral("سنتيم"), 2);
    f->B1Click();
    // EUR is still listed beside CHF. If the abandoned edit had lingered, the save would have
    // replaced EUR and left three codes.
    EXPECT_EQ(rows("select xcurr from currnsz order by sn"), (QStringList{"LYD", "USD", "EUR", "CHF"}));
    // An unused currency's code may change.
    pickRow(f->DBGrid1, "xcurr", "CHF");
    f->B3Click();
    f->E1->setText("CHX");
    f->B1Click();
    // CHX takes the last place because it keeps the order number 9 of CHF. No rate, account,
    // customer or journal line carries CHF, so the change of code is let through.
    EXPECT_EQ(rows("select xcurr from currnsz order by sn"), (QStringList{"LYD", "USD", "EUR", "CHX"}));
}

} // namespace
