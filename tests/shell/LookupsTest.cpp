// The account combo pair on the main window, and the workstation helpers.
// The database lookups themselves are tested on a context in
// tests/shell/core/DbLookupsTest.cpp.
#include "platform/win/Win.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>

using vtest::TempDatabase;

namespace {

class LookupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("look"));
        mw = new vtest::MainWindow(db->name());
        db->keepRows();
    }
    static void TearDownTestSuite()
    {
        delete mw;
        delete db;
    }
    void SetUp() override
    {
        db->reset();
    }
    static void exec(const QString& sql) { MF->MyConnection1.execute(sql); }

    static TempDatabase* db;
    static vtest::MainWindow* mw;
};
TempDatabase* LookupsTest::db = nullptr;
vtest::MainWindow* LookupsTest::mw = nullptr;

// The names the forms call run on the main window's context and leave its
// shared queries as they found them.
TEST_F(LookupsTest, FormNamesRunOnTheMainWindowsContext)
{
    exec(QStringLiteral("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD','LYD',4.851234)"));
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values ('111001','الخزينة الرئيسية',6)"));
    EXPECT_TRUE(HasCasaRight("0001", "111001", "V"));
    EXPECT_EQ(GetExchangeRate("USD", "LYD"), money::Rate::fromMicros(4851234));
    EXPECT_EQ(GetAccountName("111001"), QString::fromUtf8("الخزينة الرئيسية"));
    EXPECT_FALSE(MF->MyQuery1.active());
    EXPECT_FALSE(MF->MyQuery6.active());
}

TEST_F(LookupsTest, AccountCombosPairNumbersWithNames)
{
    exec(QString::fromUtf8("insert into acclist (ano, aname, acclevel) values"
                           " ('1','الاصول',1),('111','الخزائن',3),('111001','الخزينة الرئيسية',6),"
                           " ('112001','مصرف الجمهورية',6),('113001','عميل نقدي',6)"));
    QComboBox codes, names;
    codes.addItems({"old1", "old2"});
    names.addItem("stale");
    int signals_ = 0;
    QObject::connect(&codes, &QComboBox::currentIndexChanged, [&] { ++signals_; });
    QObject::connect(&names, &QComboBox::currentIndexChanged, [&] { ++signals_; });
    FillAccountCombos(&codes, &names);

    ASSERT_EQ(codes.count(), 3);
    ASSERT_EQ(names.count(), 3);
    for (int i = 0; i < codes.count(); ++i)
        EXPECT_EQ(GetAccountName(codes.itemText(i)), names.itemText(i)) << i;
    QStringList numbers;
    for (int i = 0; i < codes.count(); ++i)
        numbers << codes.itemText(i);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"111001", "112001", "113001"}));
    EXPECT_EQ(codes.currentIndex(), -1);
    EXPECT_EQ(names.currentIndex(), -1);
    EXPECT_EQ(signals_, 0);
    EXPECT_TRUE(MF->MyQuery1.active());  // left open on the accounts
    MF->MyQuery1.close();
}

TEST_F(LookupsTest, ScrambleTextRoundTrips)
{
    const QStringList texts = {"", "a", "P@ssw0rd!", "mail.pass 2025", QString::fromUtf8("كلمة سر عربية"),
                               QString::fromUtf8("mixed ضصث 123 éü"), QString::fromUtf8("emoji 😀 end")};
    for (const QString& t : texts) {
        const QString once = ScrambleText(t, ScrambleSeed);
        EXPECT_EQ(once.size(), t.size());
        if (t.size() > 3) {
            EXPECT_NE(once, t) << t.toStdString();
        }
        EXPECT_EQ(ScrambleText(once, ScrambleSeed), t) << t.toStdString();
        if (!t.isEmpty()) {
            EXPECT_NE(ScrambleText(once, ScrambleSeed + 1), t) << t.toStdString();
        }
    }
    // Latin-1 text stays Latin-1: every scrambled code is below 256.
    for (const QChar c : ScrambleText("secret", ScrambleSeed))
        EXPECT_LT(c.unicode(), 256);
    // The same seed gives the same stream every time.
    EXPECT_EQ(ScrambleText("abcdef", 12345), ScrambleText("abcdef", 12345));
}

TEST_F(LookupsTest, ScrambledPasswordSurvivesTheDatabase)
{
    // The scrambled text is stored in a text column and read back by the
    // operator forms; control characters and trailing blanks must survive.
    const QString password = QString::fromUtf8("pass كلمة 9 ");
    const QString stored = ScrambleText(password, ScrambleSeed);
    MF->MyConnection1.execute("create temporary table scr (v varchar(100)) default charset=utf8mb4");
    vdb::Query q(MF->MyConnection1);
    q.add("insert into scr values (:v)").bind("v", stored);
    q.exec();
    q.clear();
    q.add("select v from scr");
    q.open();
    EXPECT_EQ(ScrambleText(q.field("v").asString(), ScrambleSeed), password);
    q.close();
    MF->MyConnection1.execute("drop temporary table scr");
}

TEST(FloatToStr3, ThreeDecimalsWithAPoint)
{
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.500"},
        {12.5, "12.500"},
        {1234.5678, "1234.568"},
        {0.0, "0.000"},
        {-0.0, "0.000"},
        {1.0, "1.000"},
        {-2.25, "-2.250"},
        {1.0005, "1.001"},      // 1.000499999... in binary, 1.0005 as typed
        {2.0005, "2.001"},
        {1.0004999, "1.000"},
        {-1.0005, "-1.001"},    // half away from zero
        {0.0005, "0.001"},
        {-0.0004, "0.000"},     // no sign on zero
        {999.9995, "1000.000"}, // the carry runs into the whole part
        {9.9999, "10.000"},
        {1e-9, "0.000"},
        {123456789012.345, "123456789012.345"},
        {1e20, "100000000000000000000.000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr3(value), QString::fromLatin1(text)) << value;
    // The workstation's number format does not matter.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr3(1234.5678), "1234.568");
    QLocale::setDefault(previous);
}

TEST_F(LookupsTest, KeyboardLanguageOfABox)
{
    QLineEdit box;
    Convert_To_Arabic(&box);
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::Arabic);
    EXPECT_EQ(box.locale().language(), QLocale::Arabic);
    Convert_To_English(&box);
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::English);
    EXPECT_EQ(box.locale().language(), QLocale::English);
    // Without a box only the requested layout is recorded.
    Convert_To_Arabic();
    EXPECT_EQ(vwin::currentKeyboardLayout(), vwin::KeyboardLayout::Arabic);
    Convert_To_English();
}

} // namespace
