// The developer forms: the ledger repair replaces exactly the customer's
// receipt rows (by their row numbers) and never another row, posts bookings
// once however often it runs, and refuses non-administrators; the test
// bench's table check; both reached only through hidden administrator items.
#include "platform/win/Win.h"
#include "shell/Form1.h"
#include "shell/core/QueryConsole.h"
#include "ledger/Form14.h"
#include "shell/MF.h"
#include "shell/MenuTree.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Presses the buttons of the ledger repair form and of the test bench and compares the ledger, the
// audit table and the message boxes with what is expected. Receipts of one customer and hotel
// reservations are the two sources; agentmove is the ledger both are posted into. SetUp seeds two
// agencies and sets the administrator flag before a test opens the repair form by its menu item,
// and TearDown deletes both forms and clears the flag. Tests that use the bench also remove the
// ini file that holds its options.
class RepairFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rep"));
        // Tables of the service subsystems that the repair reads.
        exec("CREATE TABLE IF NOT EXISTS reservations (sn INT AUTO_INCREMENT PRIMARY KEY, custid BIGINT, xdate DATE, "
             "voucher VARCHAR(20), lydamount DECIMAL(18,4), hotelname VARCHAR(50), opid INT, gencompid INT, "
             "guestname VARCHAR(50), reservcoid VARCHAR(20))");
        db->keepRows();
    }

    void SetUp() override
    {
        FormTest::SetUp();
        db->reset();
        // The first id is stored with a leading zero while the tests type 101, so the customer has
        // to be matched by number and not by text.
        exec("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('0101', 'شركة السفر', '1201001'), "
             "('102', 'وكالة', '1201002')");
        MF->IsVantoroAdmin = true;
    }

    void TearDown() override
    {
        deleteForms(Form14, Form1);
        MF->IsVantoroAdmin = false;
        FormTest::TearDown();
    }

    // Gives null when the menu item opened nothing.
    static TForm14* openRepair()
    {
        MF->MenuItemClick(QStringLiteral("J16"));
        return Form14.data();
    }

    static constexpr const char* BenchKey = "bench-key-of-this-installation";
    // The bench is answered like the query console: challenge on screen, server's day and key,
    // with the bench's own boxes.
    static QString benchAnswer(TForm1* f)
    {
        return console::expectedResponse(f->edtChallenge->text(), MF->GetServerDateTime().date(), BenchKey);
    }
    // Works the answer out again before the click, so a challenge renewed since the last run does
    // no harm.
    static void check(TForm1* f)
    {
        f->edtResponse->setText(benchAnswer(f));
        f->btnCheck->click();
    }

    // One text per row, fields joined by a bar. Docno sorts as text, so 10 comes before 8.
    QStringList ledger()
    {
        return rows("select agentid, Docno, Debit, Credit, ifnull(srvcode, '-'), paxname from agentmove "
                    "order by agentid, Docno, srvcode");
    }
};

TEST_F(RepairFormsTest, ReceiptsArePostedAgainReplacingOnlyTheirOwnRows)
{
    // Receipts 5 and 6 name the customer as 0101 and 101, and both must be posted; 7 belongs to
    // the other agency and must not appear in the ledger.
    exec("INSERT INTO receipt (receiptno, toacc, servcode, xdate, xmoney, name) VALUES "
         "(5, '0101', '4', '2025-03-01', 100, 'علي'), (6, '101', '4', '2025-03-02', 50.5, 'سالم'), "
         "(7, '102', '4', '2025-03-03', 70, 'other')");
    // An opening balance's voucher, with its own ledger row.
    exec("INSERT INTO receipt (receiptno, toacc, xdate, xmoney, name, srvcode) VALUES "
         "(99999, '1201001', '2025-01-01', 400, 'رصيد مرحل', 22)");
    exec("INSERT INTO agentmove (agentid, Docno, Debit, srvcode, paxname) VALUES (101, '1201001', 400, 22, 'opening')");
    // Just the first of these rows is to be replaced. The sale shares number 6 with a receipt but
    // has another srvcode, and the last row shares number 5 but belongs to customer 102, so a
    // match on the number alone would remove too much.
    exec("INSERT INTO agentmove (agentid, Docno, Credit, srvcode, paxname) VALUES "
         "(101, '5', 100, 4, 'old receipt row'), "
         "(101, '900', 30, 14, 'credit note'), "
         "(101, '6', 0, 1, 'a sale'), "
         "(102, '5', 80, 4, 'another customer')");
    // Five ledger rows become six: the row of receipt 5 is replaced and takes its name from the
    // receipt, receipt 6 gains a row, and the other four stay as they were. Voucher 99999 is not
    // posted again.
    const QStringList expected = {"101|5|0.0000|100.0000|4|علي",           "101|6|0.0000|50.5000|4|سالم",
                                  "101|6|0.0000|0.0000|1|a sale",         "101|900|0.0000|30.0000|14|credit note",
                                  "102|5|0.0000|80.0000|4|another customer",
                                  "101|1201001|400.0000|0.0000|22|opening"};
    TForm14* f = openRepair();
    ASSERT_NE(f, nullptr);
    f->Edit4->setText("101");
    // Called by hand, since setText does not move the focus; it looks up the agency's name for the
    // typed number.
    f->Edit4Exit();
    EXPECT_EQ(f->Edit5->text(), "شركة السفر");
    f->Button1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"OK"});
    QStringList after = ledger();
    // Both lists are sorted because the expected one is not written in the query's order.
    after.sort();
    QStringList want = expected;
    want.sort();
    EXPECT_EQ(after, want);

    // Once more: still one row per voucher.
    f->Button1->click();
    after = ledger();
    after.sort();
    EXPECT_EQ(after, want);
    // One audit row for each of the two runs.
    EXPECT_EQ(count("select count(*) from traceop"), 2);
}

TEST_F(RepairFormsTest, ReceiptsArePostedInTheirOwnCurrencyAndRate)
{
    // Receipt 8 is posted as 200 x 4.85 = 970 in Credit, with 200 kept in xcredit. Receipt 10 has
    // neither currency nor rate and is taken as LYD at 1, so its 40 stays 40.
    exec("INSERT INTO receipt (receiptno, toacc, servcode, xdate, xmoney, name, xcurr, xrate) VALUES "
         "(8, '101', '4', '2025-03-04', 200, 'دولار', 'USD', 4.85), "
         "(9, '101', '4', '2025-03-05', 60, 'دينار', 'LYD', 1), "
         "(10, '101', '4', '2025-03-06', 40, 'بلا عملة', NULL, NULL)");
    TForm14* f = openRepair();
    ASSERT_NE(f, nullptr);
    f->Edit4->setText("101");
    f->Edit4Exit();
    f->Button1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"OK"});
    EXPECT_EQ(rows("select Docno, Credit, xcurr, amount, xrate, xcredit from agentmove order by Docno"),
              (QStringList{"10|40.0000|LYD|40.0000|1.000000|40.0000", "8|970.0000|USD|-200.0000|4.850000|200.0000",
                           "9|60.0000|LYD|60.0000|1.000000|60.0000"}));

    // A foreign voucher without a rate: refused, and the ledger stays.
    boxes->clear();
    // Taken before the faulty receipt is added. The three rows posted above must survive, so the
    // refusal may not leave the old rows deleted.
    const QStringList before = ledger();
    exec("INSERT INTO receipt (receiptno, toacc, servcode, xdate, xmoney, name, xcurr) VALUES "
         "(11, '101', '4', '2025-03-07', 10, 'يورو', 'EUR')");
    f->Button1->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    // The message has to name the receipt at fault, so that it can be found and given a rate.
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("ايصال القبض رقم 11"))) << boxes->texts()[0].toStdString();
    EXPECT_EQ(ledger(), before);
}

TEST_F(RepairFormsTest, AnUnknownCustomerAndANonAdministratorChangeNothing)
{
    // A receipt row of the kind the repair replaces, here to show that a refused run leaves it
    // alone.
    exec("INSERT INTO agentmove (agentid, Docno, Credit, srvcode) VALUES (101, '5', 100, 4)");
    TForm14* f = openRepair();
    // No agency has this number. Edit4Exit is not called, so the button has to check the customer
    // itself.
    f->Edit4->setText("999");
    f->Button1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديد الجهة بشكل صحيح"});

    MF->IsVantoroAdmin = false;
    // The customer is valid now, which leaves the missing flag as the reason for both refusals.
    // The form was opened while the flag was still set, so the buttons must check it again.
    f->Edit4->setText("101");
    f->Button1->click();
    f->Button2->click();
    // The first box is skipped: it belongs to the unknown customer above.
    EXPECT_EQ(boxes->texts().mid(1), (QStringList{"هذا العمل لمدير النظام فقط", "هذا العمل لمدير النظام فقط"}));
    EXPECT_EQ(ledger(), QStringList{"101|5|0.0000|100.0000|4|"});
}

TEST_F(RepairFormsTest, HotelBookingsOfThePeriodArePostedOnce)
{
    // H1 and H2 lie in February and are posted though they belong to different customers; H3, on 1
    // March, is outside the period. The test enters neither a period nor a customer.
    exec("INSERT INTO reservations (custid, xdate, voucher, lydamount, hotelname, opid, gencompid, guestname, "
         "reservcoid) VALUES (101, '2013-02-05', 'H1', 300, 'فندق', 3, 35, 'ضيف', 'R1'), "
         "(102, '2013-02-22', 'H2', 120.25, 'فندق', 3, 35, 'ضيف2', 'R2'), "
         "(101, '2013-03-01', 'H3', 999, 'خارج الفترة', 3, 35, 'x', 'R3')");
    TForm14* f = openRepair();
    f->Button2->click();
    // The first box gives the number of bookings posted.
    EXPECT_EQ(boxes->texts(), (QStringList{"2", "OK"}));
    // The second click finds both vouchers in the ledger, which must still hold two rows.
    f->Button2->click();
    EXPECT_EQ(ledger(), (QStringList{"101|H1|300.0000|0.0000|3|ضيف", "102|H2|120.2500|0.0000|3|ضيف2"}));
}

TEST_F(RepairFormsTest, TheDeveloperFormsHideBehindTheAdministratorMenu)
{
    // The repair form: a hidden item without a key in the administrator's menu.
    const MenuItemDef* d = findMenuItem("J16");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(QLatin1String(d->parent), QLatin1String("N70"));
    EXPECT_FALSE(MF->menuItem("J16")->isVisible());
    EXPECT_TRUE(QKeySequence(QLatin1String(d->shortcut)).isEmpty());
    // No menu item may name the bench's form.
    for (const MenuItemDef& item : menuItems())
        EXPECT_NE(QLatin1String(item.form), QLatin1String("TForm1")) << item.name;

    // The test bench only from the repair form, and only for an administrator.
    TForm14* f = openRepair();
    MF->IsVantoroAdmin = false;
    f->btnTestBench->click();
    EXPECT_EQ(boxes->texts(), QStringList{"هذا العمل لمدير النظام فقط"});
    MF->IsVantoroAdmin = true;
    bool shown = false;
    // Set up before the click, because the click does not return while the bench is open. The
    // timer fires in the event loop running meanwhile, notes whether the form is visible and
    // closes it; without the close the test would hang.
    QTimer::singleShot(0, [&] {
        shown = !Form1.isNull() && Form1->isVisible();
        if (Form1)
            Form1->Close();
    });
    f->btnTestBench->click();
    EXPECT_TRUE(shown);
    QFile::remove(vwin::programIniPath());
}

TEST_F(RepairFormsTest, TheBenchChecksATableAndKeepsItsBoxes)
{
    // Options saved earlier would otherwise fill the boxes.
    QFile::remove(vwin::programIniPath());
    auto* f = new TForm1;
    // Set by hand, since the form was not opened through the repair form; TearDown deletes it
    // through this pointer.
    Form1 = f;
    // The last arg call fills two places at once, so a percent sign in the user name is not taken
    // for a place.
    f->mmoConnectionString->setPlainText(QStringLiteral("Server=%1;Port=%2;User=%3;Database=%4")
                                             .arg(vtest::server().host)
                                             .arg(vtest::server().port)
                                             .arg(vtest::server().user, db->name()));
    f->btnConnect->click();
    ASSERT_TRUE(f->conMain.connected()) << boxes->texts().join("\n").toStdString();
    // The table must be absent, so that the first check creates it and the second finds it.
    exec("DROP TABLE IF EXISTS benchlogo");
    f->edtTableName->setText("benchlogo");
    f->mmoSQL->setPlainText("CREATE TABLE benchlogo (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, complogo LONGBLOB)");
    // Free SQL runs only for the answer to the challenge under the console's
    // key: without it nothing runs and nothing is said.
    qputenv("VANTORO_CONSOLE_KEY", BenchKey);
    f->show();
    // One more than the right answer: well formed but wrong.
    f->edtResponse->setText(QString::number(benchAnswer(f).toInt() + 1));
    f->btnCheck->click();
    EXPECT_TRUE(f->mmoLog->toPlainText().isEmpty() || !f->mmoLog->toPlainText().contains("benchlogo"));
    EXPECT_EQ(count("select count(*) from traceop"), 0);
    // The audit text is the table name, a colon and the statement, 97 characters in all, cut into
    // 45, 45 and 7. Two runs therefore leave the six rows compared below.
    check(f);
    check(f);
    EXPECT_TRUE(f->mmoLog->toPlainText().endsWith(db->name() + ".benchlogo created\n" + db->name() +
                                                  ".benchlogo exists"))
        << f->mmoLog->toPlainText().toStdString();
    EXPECT_EQ(count("select count(*) from information_schema.tables where table_schema = database() and "
                    "table_name = 'benchlogo'"),
              1);

    // Each check that ran left audit rows with its whole statement.
    EXPECT_EQ(rows("select operation, details, more2 from traceop order by sn"),
              (QStringList{"Check And Update|benchlogo: CREATE TABLE benchlogo (id INT NOT|1/3",
                           "Check And Update| NULL AUTO_INCREMENT PRIMARY KEY, complogo LO|2/3",
                           "Check And Update|NGBLOB)|3/3",
                           "Check And Update|benchlogo: CREATE TABLE benchlogo (id INT NOT|1/3",
                           "Check And Update| NULL AUTO_INCREMENT PRIMARY KEY, complogo LO|2/3",
                           "Check And Update|NGBLOB)|3/3"}));

    // The audit trail is not the bench's to change.
    exec("DROP TABLE IF EXISTS benchlogo2");
    // A table that does not exist, so the check would have to run the statement; for an existing
    // one it could simply report that.
    f->edtTableName->setText("benchlogo2");
    f->mmoSQL->setPlainText("DROP TABLE traceop");
    check(f);
    EXPECT_EQ(boxes->texts().last(), console::auditTrailRefusal());
    EXPECT_EQ(count("select count(*) from information_schema.tables where table_schema = database() and "
                    "table_name = 'traceop'"),
              1);

    // The statement is acceptable again, so the refusal that follows comes from the name, whose
    // backquote would end a quoted identifier.
    f->mmoSQL->setPlainText("CREATE TABLE benchlogo (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, complogo LONGBLOB)");
    f->edtTableName->setText("x`; drop table agencies; --");
    check(f);
    EXPECT_EQ(boxes->texts().last(), "Invalid database or table name");
    // TearDown does not remove the key, so it is done here.
    qunsetenv("VANTORO_CONSOLE_KEY");

    // The name box still holds the odd name, so the round trip also shows that a backquote and
    // semicolons survive the ini file.
    f->SaveOptions();
    auto* again = new TForm1;
    again->LoadOptions();
    EXPECT_EQ(again->edtTableName->text(), "x`; drop table agencies; --");
    EXPECT_EQ(again->mmoConnectionString->toPlainText(), f->mmoConnectionString->toPlainText());
    // Form1 does not point to this second form, so TearDown would not delete it.
    delete again;
    exec("DROP TABLE IF EXISTS benchlogo");
    QFile::remove(vwin::programIniPath());
}

} // namespace
