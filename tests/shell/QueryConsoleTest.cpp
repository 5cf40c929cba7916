// The maintenance query console: opened only for an administrator above
// level 2, runs a statement only for the right answer to the challenge shown
// now, writes an audit row for every statement it runs, and its viewer
// lists a table's rows by number and dates.
#include "platform/ui/Grid.h"
#include "shell/Form12.h"
#include "shell/MF.h"
#include "shell/core/QueryConsole.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Drives the console through its own widgets and checks the outcome in the database, the message
// boxes and the audit rows. The fixture opens the form by its menu item, works out the response
// from the challenge on screen, the server's date and this key, then fills in the statement and
// clicks. Rights and key are set before the form is opened, because MF and the environment outlive
// a single test; TearDown takes the flag and the key back. Some tests call the console functions
// directly, without the form.
const QByteArray Key = "support-key-of-this-installation";

class QueryConsoleTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("qc")); }

    void SetUp() override
    {
        FormTest::SetUp();
        qputenv("VANTORO_CONSOLE_KEY", Key);
        db->reset();
        MF->IsVantoroAdmin = true;
        MF->OperatorLevel = 4;
    }

    void TearDown() override
    {
        deleteForms(Form12);
        qunsetenv("VANTORO_CONSOLE_KEY");
        MF->IsVantoroAdmin = false;
        FormTest::TearDown();
    }

    // Gives null when the menu item opened nothing, which is how the access test recognises a
    // refusal.
    static TForm12* openConsole()
    {
        MF->MenuItemClick(QStringLiteral("J15"));
        return Form12.data();
    }

    // Reads the challenge shown at the moment of the call, so a result kept from before a
    // challenge change no longer fits. The day is the server's, not the local clock's.
    static QString answer(TForm12* f)
    {
        return console::expectedResponse(f->edtcode->text(), MF->GetServerDateTime().date(), Key);
    }

    static void runWith(TForm12* f, const QString& statement, const QString& response)
    {
        f->Memo1->setPlainText(statement);
        f->edtResult->setText(response);
        f->BitBtn1->click();
    }
};

TEST_F(QueryConsoleTest, OpensOnlyForAnAdministratorAboveLevelTwo)
{
    struct Case {
        bool admin;
        int level;
        bool opens;
    };
    // Level 4 without the flag and level 2 with it are both refused; level 3 with the flag is the
    // lowest that opens.
    for (const Case c : {Case{false, 4, false}, Case{true, 2, false}, Case{true, 3, true}}) {
        SCOPED_TRACE(testing::Message() << c.admin << "/" << c.level);
        MF->IsVantoroAdmin = c.admin;
        MF->OperatorLevel = c.level;
        EXPECT_EQ(openConsole() != nullptr, c.opens);
        // Without this, a form left by one case could pass for one opened by the next.
        deleteForms(Form12);
    }
}

TEST_F(QueryConsoleTest, TheChallengeIsFiveDigitsAndTheAnswerDependsOnItTheDayAndTheKey)
{
    TForm12* f = openConsole();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(QRegularExpression("^[0-9]{5}$").match(f->edtcode->text()).hasMatch());
    EXPECT_TRUE(f->edtcode->isReadOnly());

    const QDate day(2025, 3, 15);
    const QString r = console::expectedResponse("12345", day, Key);
    // One to six digits without leading zeros, or a single 0: 482913 fits, 007 does not. The
    // number therefore survives toInt and back, which the wrong-answer test relies on.
    EXPECT_TRUE(QRegularExpression("^(0|[1-9][0-9]{0,5})$").match(r).hasMatch()) << r.toStdString();
    EXPECT_EQ(console::expectedResponse("12345", day, Key), r);
    // From here one input changes at a time: the challenge, the day, then the key.
    EXPECT_NE(console::expectedResponse("12346", day, Key), r);
    EXPECT_NE(console::expectedResponse("12345", day.addDays(1), Key), r);
    EXPECT_NE(console::expectedResponse("12345", day, "another key"), r);
    EXPECT_TRUE(console::expectedResponse("12345", day, QByteArray()).isEmpty());
    // With no key the expected response is empty, so a plain comparison would accept an empty
    // answer; the match has to refuse that case itself.
    EXPECT_FALSE(console::responseMatches("12345", "", day, QByteArray()));
}

TEST_F(QueryConsoleTest, AWrongOrEmptyAnswerDoesNothingAndSaysNothing)
{
    TForm12* f = openConsole();
    const QString right = answer(f);
    // If the right answer were 482, these would be the empty text, 4821 and 483, so neither a
    // match on the beginning nor a near number may pass.
    for (const QString& wrong : {QString(), right + "1", QString::number(right.toInt() + 1)}) {
        runWith(f, "insert into receipt (receiptno) values (1)", wrong);
        EXPECT_TRUE(boxes->texts().isEmpty());
    }
    EXPECT_EQ(count("select count(*) from receipt"), 0);
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(QueryConsoleTest, EveryStatementRunWritesItsAuditRow)
{
    TForm12* f = openConsole();
    // The statement has 53 characters: the first 45 end with the space after "values", and the
    // remaining 8 go to a second row, hence 1/2 and 2/2 below.
    runWith(f, "insert into receipt (receiptno, name) values (7, 'x')", answer(f));
    EXPECT_EQ(boxes->texts(), QStringList{"Ok"});
    EXPECT_EQ(count("select count(*) from receipt"), 1);

    // The line break comes out as a space in the audit row. At 35 characters the text fits one
    // row, so its part field stays empty.
    runWith(f, "select receiptno, name\nfrom receipt", answer(f));
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->value(0, "name").toString(), "x");

    // A statement the server refuses is reported and still leaves its row.
    runWith(f, "delete from no_such_table", answer(f));
    EXPECT_TRUE(boxes->texts().last().contains("no_such_table"));

    // The rows keep the whole statement, 45 characters a row.
    EXPECT_EQ(auditRows(), (QStringList{"QueryForm|insert into receipt (receiptno, name) values |4|1/2|0",
                                        "QueryForm|(7, 'x')|4|2/2|0",
                                        "QueryForm|select receiptno, name from receipt|4||0",
                                        "QueryForm|delete from no_such_table|4||0"}));
}

TEST_F(QueryConsoleTest, ANewChallengeRefusesTheAnswerToTheOldOne)
{
    TForm12* f = openConsole();
    // Taken before the challenge changes, so that it was right for the old one.
    const QString old = answer(f);
    const QString challenge = f->edtcode->text();
    // Called directly instead of waiting for the timer to fire.
    f->Timer1Timer();
    EXPECT_NE(f->edtcode->text(), challenge);
    runWith(f, "insert into receipt (receiptno) values (1)", old);
    EXPECT_EQ(count("select count(*) from receipt"), 0);
    f->Button2->click();
    // The answer is worked out after the click, from whatever challenge stands then.
    runWith(f, "insert into receipt (receiptno) values (1)", answer(f));
    EXPECT_EQ(count("select count(*) from receipt"), 1);
}

TEST_F(QueryConsoleTest, TheFormRefusesAnOperatorWhoLostTheRight)
{
    TForm12* f = openConsole();
    const QString right = answer(f);
    // The flag goes while the form is open and a right answer is in hand, so the check has to be
    // made at the run and not just at the opening.
    MF->IsVantoroAdmin = false;
    runWith(f, "insert into receipt (receiptno) values (1)", right);
    EXPECT_EQ(boxes->texts(), QStringList{"هذا العمل لمدير النظام من المستوى 3 فما فوق فقط"});
    EXPECT_EQ(count("select count(*) from receipt"), 0);
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(QueryConsoleTest, WithoutAKeyNothingRuns)
{
    // SetUp has set the key, so it is removed before the form opens.
    qunsetenv("VANTORO_CONSOLE_KEY");
    TForm12* f = openConsole();
    runWith(f, "insert into receipt (receiptno) values (1)", "0");
    // A box appears here, unlike a wrong answer under a key, which passes in silence.
    EXPECT_EQ(boxes->texts().size(), 1);
    EXPECT_EQ(count("select count(*) from receipt"), 0);
}

TEST_F(QueryConsoleTest, TheViewerListsReceiptsOfOneNumberWithinTheDays)
{
    // Just the first row meets both conditions: b has the number but lies in April, c lies in
    // March but has number 6.
    exec("INSERT INTO receipt (receiptno, xdate, name) VALUES (5, '2025-03-10', 'a'), (5, '2025-04-10', 'b'), "
         "(6, '2025-03-11', 'c')");
    TForm12* f = openConsole();
    f->btn1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديد رقم المستند"});
    f->edt1->setText("5");
    f->btn1->click();
    // The number is asked for first and the table second, so this message needs the number already
    // filled in.
    EXPECT_EQ(boxes->texts().last(), "يجب تحديد نوع الجدول");

    f->ComboBox1->setCurrentIndex(0);
    f->dtp1->setDate(QDate(2025, 3, 1));
    f->dtp2->setDate(QDate(2025, 3, 31));
    f->btn1->click();
    EXPECT_EQ(boxes->texts().last(), "Ok");
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->value(0, "name").toString(), "a");
}

TEST_F(QueryConsoleTest, ServiceDetailTablesWithANumberIgnoreTheDays)
{
    vdb::Query q(MF->MyConnection1);
    // Table 4 with a number filters by docno alone; table 2 below keeps both days and adds
    // entityno. The queries are prepared and their text compared, without running them.
    console::prepareViewer(q, 4, "77", QDate(2025, 1, 1), QDate(2025, 1, 2));
    EXPECT_EQ(q.expandedSql(), "Select * from foretax \nWhere docno= '77'");
    console::prepareViewer(q, 2, "9", QDate(2025, 1, 1), QDate(2025, 1, 2));
    EXPECT_TRUE(q.expandedSql().endsWith("xdate>= '2025-01-01' and xdate<= '2025-01-02'  and entityno= '9'"))
        << q.expandedSql().toStdString();
}

// The console runs no statement that could change or remove the audit
// trail; reading it stays allowed.
TEST(QueryConsoleLog, TheLogNamesTheStatementsKindNotItsText)
{
    const struct {
        const char* statement;
        const char* line;
    } cases[] = {
        {"update login set emailpass = 'S3cret' where userid = '0001'", "QueryForm by AD: update (59 characters)"},
        {"  select *\n from receipt", "QueryForm by AD: select (24 characters)"},
    };
    // The length is that of the raw text: two leading spaces, 8 for "select *", the line break and
    // 13 more make 24, while the kind is found past the spaces.
    for (const auto& c : cases) {
        const QString line = console::logLine(QStringLiteral("AD"), QString::fromUtf8(c.statement));
        EXPECT_EQ(line.toStdString(), c.line);
        EXPECT_FALSE(line.contains(QStringLiteral("S3cret")));
    }
}

TEST_F(QueryConsoleTest, StatementsThatChangeTheAuditTrailAreRefused)
{
    struct Case {
        const char* statement;
        bool refused;
    };
    const Case cases[] = {
        {"select * from traceop", false},
        {"  (select count(*) from `traceop`)", false},
        {"show create table traceop", false},
        {"explain select * from traceop", false},
        {"update receipt set name = 'traceop_x'", false},
        {"delete from traceop", true},
        {"DELETE FROM TraceOp WHERE sn > 0", true},
        {"update `traceop` set details = ''", true},
        {"truncate table traceop", true},
        {"drop table traceop", true},
        {"alter table traceop drop column details", true},
        {"rename table traceop to t2", true},
        {"insert into traceop (operation) values ('x')", true},
        {"/* x */ delete from traceop", true},
        {"/*!delete from traceop*/", true},
        {"-- a note\ndelete from x.traceop", true},
        {"explain analyze delete from traceop", true},
        {"analyze delete from traceop", true},
        {"drop database somewhere", true},
        {"prepare s from @text", true},
        {"execute s", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(console::changesAuditTrail(c.statement), c.refused) << c.statement;

    // Counting by this operation leaves out other rows that the run might add to the table.
    exec("insert into traceop (operation, details) values ('kept', 'kept')");
    TForm12* f = openConsole();
    runWith(f, "delete from traceop", answer(f));
    EXPECT_EQ(boxes->texts().last(), console::auditTrailRefusal());
    EXPECT_EQ(count("select count(*) from traceop where operation = 'kept'"), 1);
}

} // namespace
