// The balance windows driven through their handlers: the customers' list
// with its combined conditions and the statement it opens, a balance amount
// that is not a number, the debt reminder against a local mail server (one
// mail with the letter; none without an address or in another currency),
// the vendors' list and the debts above their limit.
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/MailSender.h"
#include "statements/BalanceForms.h"
#include "shell/FormTable.h"
#include "statements/Comp_Rep.h"
#include "statements/VendorStatement.h"
#include "support/FormTesting.h"
#include "support/SmtpSink.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QTemporaryDir>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// The suite's rows give three customers with different outcomes: 15 owes money and has an address,
// 16 owes money without an address, 18 has an address but is in credit. The tests expect texts
// worked out from these amounts, so a change here changes them too.
class BalanceFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("balf"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace, name, xcurrx) VALUES "
                            "('LYD', 1, 3, 'دينار', 'درهم'), ('USD', 2, 2, 'دولار', 'سنت')"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, email, maxdebit) VALUES "
                            "('15', 'شركة النور', '1130015', 'noor@x.ly', 1000), ('16', 'شركة الأفق', '1130016', '', 0),"
                            "('18', 'شركة الدائن', '1130018', 'c@x.ly', 0)"));
        // A balance is credit plus extra commission less debit: 15 stands at 100 + 5 - 1300 =
        // -1195 dinars, 16 at -400 and 18 at 70. A debt is therefore negative in the customers'
        // list.
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Debit, Credit, extracomm, xcurr, srvcode, Status) VALUES "
                            "(15, '2026-01-10', 1300, 0, 0, 'LYD', 1, 'NW'), (15, '2026-02-10', 0, 100, 5, 'LYD', 4, 'NW'),"
                            "(16, '2026-01-10', 400, 0, 0, 'LYD', 1, 'NW'), (18, '2026-01-10', 0, 70, 0, 'LYD', 4, 'NW'),"
                            "(15, '2026-01-10', 30, 0, 0, 'USD', 1, 'NW')"));
        // The dollar line was inserted with its 30 in Debit and is moved to xdebit here. MySQL
        // assigns from left to right in an UPDATE, so the copy has to stand before the zeroing;
        // the other way round xdebit would take 0.
        exec(QStringLiteral("UPDATE agentmove SET xdebit = Debit, Debit = 0 WHERE xcurr = 'USD'"));
        // The receipts fall on either side of 1 March, the limit openList sets, and 18 gets none,
        // which leaves its last payment date empty.
        exec(QStringLiteral("INSERT INTO receipt (toacc, xcurr, toxcurr, xdate, xstatus, srvcode, servcode) VALUES "
                            "('15', 'LYD', 'LYD', '2026-01-20', 'NW', 4, '4'), "
                            "('16', 'LYD', 'LYD', '2026-03-05', 'NW', 4, '4')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Comp_Rep is in the list because a double click or openCustomerStatement creates it, not
        // open(). VendorStatement is not, so the test that creates it deletes it.
        deleteForms(Comp_Madionia, VendorStatementAll, MaxDebitRep, Comp_Rep);
        FormTest::TearDown();
    }
    // Reads the cells as the grid displays them, top to bottom, so a comparison covers the order
    // of the rows and the number format too.
    static QStringList column(vui::RowGrid* g, const char* name)
    {
        QStringList out;
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->text(r, QLatin1String(name));
        return out;
    }
    // Fixes the dates so that the result does not depend on the day of the run. DTP2 lies after
    // the last movement; dtp3 has no effect until chk2 is checked, which is why the first Show
    // still lists 16, paid on 05/03.
    static TComp_Madionia* openList()
    {
        TComp_Madionia* f = open(Comp_Madionia);
        f->DTP2->setDate(QDate(2026, 3, 31));
        f->dtp3->setDate(QDate(2026, 3, 1));
        return f;
    }
};

TEST_F(BalanceFormsTest, ListCombinesItsConditionsAndOpensTheStatement)
{
    TComp_Madionia* f = openList();
    f->B1Click();
    EXPECT_EQ(column(f->DBGrid1, "AgencyID"), (QStringList{"15", "16", "18"}));
    EXPECT_EQ(column(f->DBGrid1, "Balance"), (QStringList{"-1,195.000", "-400.000", "70.000"}));
    EXPECT_EQ(column(f->DBGrid1, "LastPaymentDate"), (QStringList{"20/01/2026", "05/03/2026", ""}));

    // Last payment before 01/03 and a debit balance above 100: both apply.
    f->chk2->setChecked(true);
    // 16 owes 400, above the 100, and drops out for its payment on 05/03; 18 is in credit. That
    // leaves 15, which owes 1,195 and paid on 20/01.
    f->RG22->setChecked(true);
    f->E2->setText(QStringLiteral("100"));
    f->B1Click();
    EXPECT_EQ(column(f->DBGrid1, "AgencyID"), QStringList{"15"});
    f->resize(1100, 600);
    f->grab().save(QStringLiteral("/tmp/comp_madionia.png"));

    // A balance amount that is not a number is refused; the list stays.
    f->E2->setText(QStringLiteral("abc"));
    f->B1Click();
    // value(0) gives an empty string when no message was shown, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("قيمة الرصيد غير صحيحة"));
    EXPECT_EQ(column(f->DBGrid1, "AgencyID"), QStringList{"15"});

    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    ASSERT_TRUE(Comp_Rep);
    EXPECT_EQ(Comp_Rep->CallerCode, 1);
    EXPECT_EQ(Comp_Rep->CallerAgencyID, 15);
}

TEST_F(BalanceFormsTest, ReminderMailsTheDebtorOnly)
{
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    ASSERT_TRUE(sink.running());
    MF->wserver = QStringLiteral("127.0.0.1");
    MF->wport = QString::number(sink.port());
    MF->wuser = QStringLiteral("office@x.ly");
    MF->wpassword.clear();
    MF->WUseTLS = 0;

    TComp_Madionia* f = openList();
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // The statement's PDF is written below this folder; a temporary one keeps the run off the real
    // desktop and lets the search below find the file.
    f->desktopFolder = desktop.path();
    f->B1Click();
    // 16 has no address: a message and no mail.
    f->DBGrid1->setCurrentRow(1);
    f->N4Click();
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("لايوجد بريد الكتروني صحيح للعميل شركة الأفق"));
    // 18 is in credit: no reminder.
    f->DBGrid1->setCurrentRow(2);
    f->N4Click();
    EXPECT_EQ(boxes->texts().size(), 2);
    // 15 owes 1,195.
    f->DBGrid1->setCurrentRow(0);
    f->N4Click();
    // The sending is waited for and pending events are then run, so that the outcome has reached
    // Memo1 before it is checked.
    ASSERT_TRUE(TSender::WaitForAll(30000));
    QCoreApplication::processEvents();
    const QList<QByteArray> mails = sink.messages(1);
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject mail = vtest::parseMail(mails[0]);
    EXPECT_EQ(mail.value(QStringLiteral("subject")).toString(), QStringLiteral("تذكير بسداد مديونية"));
    EXPECT_TRUE(mail.value(QStringLiteral("parts")).toArray().at(0).toObject().value(QStringLiteral("text")).toString().contains(
        QStringLiteral("قد بلغت  -1195")));
    EXPECT_TRUE(f->Memo1->toPlainText().contains(TSender::MessageSentOK));
    // The customer's statement goes with it, written into the day's folder.
    const QJsonArray parts = mail.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts.at(1).toObject().value(QStringLiteral("filename")).toString().endsWith(QStringLiteral(".pdf")));
    QDirIterator pdfs(desktop.path(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(pdfs.hasNext());

    // A USD row is refused: no mail, no reminder row.
    f->ComboBox1->setCurrentText(QStringLiteral("USD"));
    f->B1Click();
    // Customer 15 has the one dollar line, so row 0 is the customer just reminded in dinars: the
    // address is good and the refusal comes from the currency.
    ASSERT_EQ(f->rows().size(), 1);
    f->DBGrid1->setCurrentRow(0);
    boxes->clear();
    f->N4Click();
    EXPECT_EQ(boxes->texts().size(), 1);
    // Waiting first gives a mail sent by mistake the time to arrive. Both counts stay at the 1 of
    // the dinar reminder, which also shows that 16 and 18 left no reminder row.
    ASSERT_TRUE(TSender::WaitForAll(30000));
    EXPECT_EQ(sink.received(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from reminder")), 1);
}

TEST_F(BalanceFormsTest, AReminderTheServerRefusesIsToldAndRecordedAsFail)
{
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain, {}, {}, vtest::SmtpSink::Refuse::Recipient);
    ASSERT_TRUE(sink.running());
    MF->wserver = QStringLiteral("127.0.0.1");
    MF->wport = QString::number(sink.port());
    MF->wuser = QStringLiteral("office@x.ly");
    MF->wpassword.clear();
    MF->WUseTLS = 0;
    TComp_Madionia* f = openList();
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    f->desktopFolder = desktop.path();
    f->B1Click();
    f->DBGrid1->setCurrentRow(0);  // 15 owes 1,195
    boxes->clear();
    f->N4Click();
    ASSERT_TRUE(TSender::WaitForAll(30000));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(boxes->boxes().size(), 1) << boxes->texts().join(" / ").toStdString();
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_TRUE(boxes->boxes()[0].text.contains(QStringLiteral("رفض خادم البريد عنوان المستلم noor@x.ly")))
        << boxes->boxes()[0].text.toStdString();
    // A refused mail still writes its reminder row, so the number of rows in reminder is not the
    // number of mails delivered; the status tells them apart.
    EXPECT_EQ(rows(QStringLiteral("select agencyid, status from reminder")), QStringList{"15|Fail"});
    EXPECT_FALSE(f->Memo1->toPlainText().contains(TSender::MessageSentOK));
}

TEST_F(BalanceFormsTest, VendorsAndDebtsOverTheLimit)
{
    exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (7, 'مزود', 2101007)"));
    // vendorid holds the vendor's ledger account 2101007, not the code 7. Up to 31/01 the balance
    // is 1000 - 400 = 600; the 200 of 05/02 would make it 800 if the date were ignored.
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) VALUES "
                        "(2101007, '2026-01-05', 0, 1000, 'LYD', 1), (2101007, '2026-01-20', 400, 0, 'LYD', 5), "
                        "(2101007, '2026-02-05', 0, 200, 'LYD', 1)"));
    TVendorStatementAll* v = open(VendorStatementAll);
    v->chk1->setChecked(true);
    v->dtp2->setDate(QDate(2026, 1, 31));
    v->B1Click();
    EXPECT_EQ(column(v->DBGrid1, "balance"), QStringList{"600.000"});

    TMaxDebitRep* m = open(MaxDebitRep);
    m->DTP2->setDate(QDate(2026, 3, 31));
    m->B1Click();
    // 15 owes 1,195 against a limit of 1,000, an excess of 195. 16 owes 400 with maxdebit 0 and is
    // not listed, so 0 does not act as a limit.
    EXPECT_EQ(column(m->DBGrid1, "AgencyID"), QStringList{"15"});
    EXPECT_EQ(column(m->DBGrid1, "Excess"), QStringList{"195.000"});
    // The amounts of the debts list are grouped in thousands.
    EXPECT_EQ(column(m->DBGrid1, "Debt"), QStringList{"1,195.000"});
    EXPECT_EQ(column(m->DBGrid1, "maxdebit"), QStringList{"1,000.000"});
}

// The balance lists show debit and credit at the company's places, whatever
// the currency's; a statement opened from a list keeps the list's format.
TEST_F(BalanceFormsTest, ListsShowTheCompanysPlacesAndTheStatementTheCallersFormat)
{
    // The dollar has two places in currnsz, so three places in the grids tell this format from the
    // currency's own.
    MF->GenDecimalplaces = QStringLiteral("0.000");
    exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (7, 'مزود', 2101007)"));
    // The dollar amount stands in xcredit with Credit at 0, so a list reading the local columns
    // would show zero.
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xdebit, xcredit, xcurr, srvstype) "
                        "VALUES (2101007, '2026-01-05', 0, 0, 0, 1000, 'USD', 1)"));
    TComp_Madionia* f = openList();
    f->ComboBox1->setCurrentText(QStringLiteral("USD"));
    f->B1Click();
    ASSERT_EQ(f->rows().size(), 1);
    EXPECT_EQ(column(f->DBGrid1, "Debit"), QStringList{"30.000"});
    TVendorStatementAll* v = open(VendorStatementAll);
    v->ComboBox1->setCurrentText(QStringLiteral("USD"));
    v->B1Click();
    // One format in the grid: debit and credit grouped as the balance is.
    EXPECT_EQ(column(v->DBGrid1, "Credit"), QStringList{"1,000.000"});

    // A USD statement opened by a caller in "0.000" shows three places.
    TComp_Rep* c = statements::openCustomerStatement({1, 15, QStringLiteral("USD"), 3, {}, {}, {}});
    ASSERT_TRUE(c);
    // section takes what follows the first point: "30.000" gives "000", size 3. A text without a
    // point gives an empty string and fails.
    for (QLabel* l : {c->L01, c->L02, c->L03})
        EXPECT_EQ(l->text().section(QLatin1Char('.'), 1).size(), 3) << l->objectName().toStdString() << " "
                                                                     << l->text().toStdString();
    c->DBGrid1TitleClick(0);
    EXPECT_EQ(c->L03->text().section(QLatin1Char('.'), 1).size(), 3) << c->L03->text().toStdString();

    // The vendor statement opened the same way keeps "0.000" too.
    vui::Form* form = createForm(QStringLiteral("TVendorStatement"));
    ASSERT_NE(form, nullptr);
    // The properties go in before the form is shown, as L03 is read right after without pressing
    // Show. setProperty takes an undeclared name as a dynamic property, so a misspelt one would
    // not fail here.
    form->setProperty("CallerCode", 1);
    form->setProperty("GenVendorGL", 2101007);
    form->setProperty("GenXcurr", QStringLiteral("USD"));
    form->setProperty("CasaDecimalFormat", QStringLiteral("0.000"));
    form->showEmbedded();
    ASSERT_TRUE(VendorStatement);
    EXPECT_EQ(VendorStatement->L03->text().section(QLatin1Char('.'), 1).size(), 3)
        << VendorStatement->L03->text().toStdString();
    delete VendorStatement.data();
}

} // namespace
