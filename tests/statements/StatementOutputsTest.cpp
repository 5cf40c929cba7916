// The statements' outputs: the covering letter and the file names of a
// mailed statement, the statement PDF in the day's folder with its figures
// computed from the ledger (never from the stored balances), the mail
// against a local SMTP server carrying exactly the file its own action
// wrote, the summary by registration number, the English statement's
// previous balance, and the deletion of a vendor-ledger line.
#include "platform/clock/Clock.h"
#include "platform/mail/Mail.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/PickList.h"
#include "statements/Comp_Rep.h"
#include "statements/StatementPrints.h"
#include "statements/VendorStatement.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/SmtpSink.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

// Takes day, month, year, so D(1, 2) is 1 February 2026 and not 2 January.
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

const QString kName = QStringLiteral("شركة النور للسياحة");

// A file that cannot be opened comes back as an empty array with no failure of its own, so it is
// the caller's comparison that reports it.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StatementOutputsTest : public vtest::FormTest {
protected:
    // Runs once for the whole suite. Agencies 15 and 17 and the vendor with account 2101001 are
    // entered before keepRows(), and the tests use them without inserting them again. Agency 17 is
    // named "A/B" because a slash may not reach a file name.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("stmo"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 3)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, tel1, Email) VALUES "
                            "('15', '") + kName + QStringLiteral("', '1130015', '0912345678', 'client@nour.ly'), "
                            "('17', 'A/B', '1130017', '', 'ab@x.ly')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (1, 'الخطوط الليبية', '2101001')"));
        db->keepRows();
    }
    // Each test starts with the clock held at 10 March 2026, 09:05:30 UTC. The expected names rest
    // on it: "20260310" for the day's folder and "0905" inside a file name. GenDecimalplaces gives
    // the three decimals seen in figures such as "-70.000".
    void SetUp() override
    {
        ASSERT_TRUE(desktop.isValid());
        db->reset();
        MF->GenDecimalplaces = QStringLiteral("0.000");
        MF->GenURL = QStringLiteral("https://agency.example.ly/pay?c=15");
        MF->GenET1 = QStringLiteral("Nour Travel");
        MF->GenET2 = QStringLiteral("Tripoli");
        MF->GenET3 = QStringLiteral("Tel 021");
        MF->GenET4 = QStringLiteral("info@nour.ly");
        vclock::setOverride(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 30), QTimeZone::utc()));
        vmail::setDefaultTimeouts({3000, 3000, 20000});
        FormTest::SetUp();
    }
    // The forms go first, while the mail timeouts and the clock are still the test's own. Both
    // overrides are set through free functions and not held by the fixture, so they have to be
    // undone here or they would reach into later tests.
    void TearDown() override
    {
        deleteForms(Comp_Rep, VendorStatement);
        vmail::setDefaultTimeouts({});
        vclock::clearOverride();
        FormTest::TearDown();
    }

    // The worked case of the customer statement: 1 Jan debit 100, 10 Jan
    // credit 30, 5 Feb debit 50, a held receipt of 20 on 6 Feb; every stored
    // balance 0, as new postings leave them. A settlement write-off (code 8)
    // in February that a statement PDF leaves out.
    static void workedCase()
    {
        exec(QStringLiteral(
            "INSERT INTO agentmove (sn, XDate, Debit, Credit, xcurr, Status, agentid, srvcode, Docno, chqflg, Balance) "
            "VALUES (1, '2026-01-01', 100, 0, 'LYD', 'NW', 15, 1, 'D1', 0, 0), "
            "(2, '2026-01-10', 0, 30, 'LYD', 'NW', 15, 1, 'D2', 0, 0), "
            "(3, '2026-02-05', 50, 0, 'LYD', 'NW', 15, 1, 'D3', 0, 0), "
            "(4, '2026-02-06', 0, 20, 'LYD', 'NW', 15, 1, 'D4', 1, 0), "
            "(5, '2026-02-07', 0, 5, 'LYD', 'NW', 15, 8, 'D5', 0, 0)"));
    }

    // The accepted request from which the refusal cases are made by changing one field. The period
    // is February only, so the January lines can show up only inside the opening balance.
    static statements::CustomerStatementPdf request(const QString& currency = QStringLiteral("LYD"))
    {
        statements::CustomerStatementPdf r;
        r.party = {QStringLiteral("15"), kName, QStringLiteral("1130015"), QStringLiteral("0912345678"),
                   QStringLiteral("client@nour.ly"), {}};
        r.currency = currency;
        r.from = D(1, 2);
        r.to = D(28, 2);
        r.userSign = QStringLiteral("AH");
        return r;
    }

    // Spelled out by hand from the fixed clock, not taken from the code under test; the first test
    // compares statementDayFolder() with it.
    QString dayFolder() const { return QDir(desktop.path()).filePath(QStringLiteral("VantoroPDF/20260310")); }

    // Opens the window on February for agency 15, with its PDFs sent to the test's own folder. The
    // pick is checked with EXPECT because an ASSERT can only be used in a function returning void.
    // A caller that needs another period changes DTP1 afterwards.
    TComp_Rep* customerForm()
    {
        TComp_Rep* f = open(Comp_Rep);
        f->desktopFolder = desktop.path();
        f->DTP1->setDate(D(1, 2));
        f->DTP2->setDate(D(28, 2));
        EXPECT_TRUE(writePick(QStringLiteral("Comp_Rep"),
                              {{QStringLiteral("CB2"), QStringLiteral("15")}, {QStringLiteral("CB1"), kName}}));
        return f;
    }

    // Sets a server without login: no password and wAuthType 0. A test that needs a login must set
    // wAuthType and wpassword after this call, since it overwrites both.
    static void mailServer(int port)
    {
        MF->wserver = QStringLiteral("127.0.0.1");
        MF->wport = QString::number(port);
        MF->wuser = QStringLiteral("accounts@agency.ly");
        MF->wpassword.clear();
        MF->wName.clear();
        MF->wAuthType = 0;
        MF->WUseTLS = 0;
    }
    // Waits for the senders, then delivers what they queued to this thread. Deferred deletions are
    // asked for by type, as the plain sendPostedEvents() leaves them pending outside an event
    // loop. A failed ASSERT here returns from settle() only; the test that called it goes on.
    static void settle()
    {
        ASSERT_TRUE(TSender::WaitForAll(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new fixture object is made for each test, so each starts with an empty folder. This is
    // what lets a test take an empty file list as proof that nothing was written.
    QTemporaryDir desktop;
};

TEST_F(StatementOutputsTest, CoveringLetterReportNameAndFileNames)
{
    const QString letter = statements::coveringLetter(QStringLiteral("Acme"), MF->context().settings);
    EXPECT_TRUE(letter.startsWith(QStringLiteral("السادة :Acme\r\nبعد التحية،،،")));
    // Compared as bytes, so the letter's CRLF line ends and its UTF-8 text must match the stored
    // file exactly.
    const QByteArray golden = fileBytes(QStringLiteral(VANTORO_TEST_DATA_DIR "/statement-letter/acme.txt"));
    EXPECT_EQ(letter.toUtf8(), golden);
    // The report puts the name before the number, "Acme-15"; the file names below put the number
    // first.
    EXPECT_EQ(statements::reportPartyName(QStringLiteral("15"), QStringLiteral("Acme")), QStringLiteral("Acme-15"));

    // Whatever the name, the file stays a file of the day's folder.
    const struct {
        // Each character that a path or file system may treat specially becomes one underscore:
        // the six between c and d in the fifth case come from ? " < > | and the backslash. Dots
        // inside a name stay, but leading ones are dropped, so "../../x" ends as "_.._x". For ".."
        // nothing would be left, and a single underscore stands in. Arabic letters and the space
        // pass unchanged.
        const char* name;
        const char* file;
    } cases[] = {{"A/B", "15-0905-A_B.pdf"},
                 {"A/../B", "15-0905-A_.._B.pdf"},
                 {"../../x", "15-0905-_.._x.pdf"},
                 {"..", "15-0905-_.pdf"},
                 {"a:b*c?\"<>|\\d", "15-0905-a_b_c______d.pdf"},
                 {"شركة النور", "15-0905-شركة النور.pdf"}};
    const QString folder = statements::statementDayFolder(desktop.path(), D(10, 3));
    EXPECT_EQ(folder, dayFolder());
    for (const auto& c : cases) {
        const QString file = statements::statementFileName(QStringLiteral("15"), QString::fromUtf8(c.name), QTime(9, 5));
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.name;
        // A separator left in the name would make the parent of the joined path differ from the
        // day's folder, which the comparison of the names alone does not say.
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(file)).absolutePath(), folder) << c.name;
    }

    // The report carries the company's web address as its QR code.
    const statements::StatementPrint p =
        statements::customerStatementPrint(MF->context(), request(), statements::Statement{}, {});
    EXPECT_EQ(p.qrText, MF->GenURL);
    EXPECT_FALSE(vrep::qrModules(p.qrText).isNull());
}

TEST_F(StatementOutputsTest, PdfTakesItsFiguresFromTheLedgerNotTheStoredBalances)
{
    workedCase();
    const auto o = statements::exportCustomerStatementPdf(MF->context(), request(), desktop.path());
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    // Despite its name, numbers holds the full path of the written PDF.
    EXPECT_EQ(o.numbers, QDir(dayFolder()).filePath(QStringLiteral("15-0905-") + kName + QStringLiteral(".pdf")));
    // Spaces are removed from the extracted text, so any expected text that has spaces, such as
    // the party name below, must go through withoutSpaces() too.
    const QString text = vtest::withoutSpaces(vtest::pdfText(o.numbers));
    EXPECT_TRUE(text.contains(QStringLiteral("-70.000"))) << "the opening";
    EXPECT_TRUE(text.contains(QStringLiteral("-120.000"))) << "the last balance";
    // -115 would be the -120 above plus the 5 of the write-off.
    EXPECT_FALSE(text.contains(QStringLiteral("-115.000"))) << "the write-off (code 8) is left out";
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(kName))) << text.toStdString();
    // The statement and its day's folder are the operator's alone.
    EXPECT_EQ(QFileInfo(o.numbers).permissions() & QFileDevice::Permissions(0x0777), QFileDevice::Permissions(0x0600));
    // The mask 0x0777 keeps Qt's user, group and other bits and drops its separate owner bits,
    // which would upset an exact comparison. 0x0600 is read and write for the user; the folder's
    // 0x0700 adds the execute bit, without which it could not be entered.
    EXPECT_EQ(QFileInfo(dayFolder()).permissions() & QFileDevice::Permissions(0x0777),
              QFileDevice::Permissions(0x0700));

    // No PDF for another currency or another view: nothing written.
    statements::CustomerStatementPdf usd = request(QStringLiteral("USD"));
    // Each of the two requests differs from the accepted one in a single field, so a refusal can
    // be put down to that field.
    statements::CustomerStatementPdf unsettled = request();
    unsettled.view = statements::View::Unsettled;
    for (const auto& r : {usd, unsettled}) {
        // The PDF saved above must go first, otherwise the empty file list below could not show
        // that the refused export wrote nothing. On the second pass there is nothing left to
        // remove.
        QFile::remove(o.numbers);
        const auto refused = statements::exportCustomerStatementPdf(MF->context(), r, desktop.path());
        EXPECT_TRUE(refused.refused());
        EXPECT_FALSE(refused.message.isEmpty());
        EXPECT_TRUE(QDir(dayFolder()).entryList(QDir::Files).isEmpty());
    }

    // A customer named "A/B" gets a file inside the day folder.
    statements::CustomerStatementPdf ab = request();
    // The ledger holds no line for agency 17, and its statement is still expected to be saved.
    ab.party.number = QStringLiteral("17");
    ab.party.name = QStringLiteral("A/B");
    const auto written = statements::exportCustomerStatementPdf(MF->context(), ab, desktop.path());
    ASSERT_TRUE(written.saved());
    EXPECT_EQ(written.numbers, QDir(dayFolder()).filePath(QStringLiteral("17-0905-A_B.pdf")));
    EXPECT_TRUE(QFile::exists(written.numbers));
}

TEST_F(StatementOutputsTest, TheStatementReportGroupsItsBalancesAndSumsInThousands)
{
    // Starting from an opening of 0, the balance is -12345.5 after the debit and -12345.5 +
    // 2000.25 = -10345.25 after the credit. Both are above a thousand, so the grouping shows in
    // the balances as well as in the sums.
    exec(QStringLiteral(
        "INSERT INTO agentmove (sn, XDate, Debit, Credit, xcurr, Status, agentid, srvcode, Docno, chqflg, Balance) "
        "VALUES (1, '2026-02-02', 12345.5, 0, 'LYD', 'NW', 15, 1, 'D1', 0, 0), "
        "(2, '2026-02-03', 0, 2000.25, 'LYD', 'NW', 15, 1, 'D2', 0, 0)"));
    const auto o = statements::exportCustomerStatementPdf(MF->context(), request(), desktop.path());
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    const QString text = vtest::withoutSpaces(vtest::pdfText(o.numbers));
    EXPECT_TRUE(text.contains(QStringLiteral("-12,345.500"))) << "the first balance: " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-10,345.250"))) << "the last balance and the closing";
    EXPECT_TRUE(text.contains(QStringLiteral("12,345.500"))) << "the sum of the debits";
    EXPECT_TRUE(text.contains(QStringLiteral("2,000.250"))) << "the sum of the credits";
}

// Clicks mail twice before waiting for either to finish. FullFileName already names the second
// file by then, so a sender that looked the name up late would attach the wrong PDF to the first
// mail.
TEST_F(StatementOutputsTest, MailCarriesExactlyTheFileItsOwnActionWrote)
{
    workedCase();
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    ASSERT_TRUE(sink.running());
    mailServer(sink.port());
    TComp_Rep* f = customerForm();

    f->BitBtn4Click();
    // Read straight after the click, because the next click replaces it.
    const QString first = f->FullFileName;
    EXPECT_EQ(boxes->texts(), QStringList());
    // One minute later on the fixed clock turns "0905" into "0906" in the file name. Within the
    // same minute both clicks would give the same name, and the test could not tell the files
    // apart.
    vclock::setOverride(QDateTime(QDate(2026, 3, 10), QTime(9, 6, 30), QTimeZone::utc()));
    f->BitBtn4Click();
    const QString second = f->FullFileName;
    settle();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QStringLiteral("15-0905-") + kName + QStringLiteral(".pdf")));
    EXPECT_TRUE(second.endsWith(QStringLiteral("15-0906-") + kName + QStringLiteral(".pdf")));
    // The window shows the year up to today, as the mail carries it.
    EXPECT_EQ(f->DTP1->date(), D(1, 1));

    const QList<QByteArray> got = sink.messages(2);
    // An ASSERT, because the loop below indexes two messages.
    ASSERT_EQ(got.size(), 2);
    // The messages are expected in the order of the clicks. Part 0 is the covering letter and part
    // 1 the PDF, whose decoded bytes must equal the file that the same click left on disk.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject mail = vtest::parseMail(got[i]);
        EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("تذكير بسداد مديونية"));
        const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2);
        EXPECT_TRUE(parts[0].toObject()[QStringLiteral("text")].toString().startsWith(QStringLiteral("السادة :") + kName));
        const QString own = i == 0 ? first : second;
        EXPECT_EQ(parts[1].toObject()[QStringLiteral("filename")].toString(), QFileInfo(own).fileName());
        EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()[QStringLiteral("data")].toString().toLatin1()),
                  fileBytes(own));
    }
    // rows() gives one string for each row, with the columns joined by "|".
    EXPECT_EQ(rows(QStringLiteral("select agencyid, rtype, status from reminder order by sn")),
              (QStringList{"15|Credit Reminder|OK", "15|Credit Reminder|OK"}));
    EXPECT_TRUE(f->mmo1.contains(TSender::MessageSentOK));

    // A USD statement has no PDF: nothing is sent, no reminder row, and the
    // file of the mail before is not sent again.
    exec(QStringLiteral("delete from reminder"));
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("USD")));
    boxes->clear();
    f->BitBtn4Click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(statements::kOnlyLocalCurrency)});
    // The refusal also clears the file name, so the PDF of the second mail is no longer at hand
    // for sending. The sink's count stays at the 2 received before.
    EXPECT_TRUE(f->FullFileName.isEmpty());
    EXPECT_EQ(sink.received(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from reminder")), 0);
}

TEST_F(StatementOutputsTest, UnreachableServerIsRecordedAsFail)
{
    workedCase();
    // A port on which nobody listens, so the connection itself fails and no server answer is
    // involved.
    mailServer(vtest::closedPort());
    TComp_Rep* f = customerForm();
    f->BitBtn4Click();
    settle();
    // The PDF is written before the mail is tried, so it stays on disk although the sending
    // failed.
    EXPECT_TRUE(QFile::exists(f->FullFileName));
    EXPECT_EQ(rows(QStringLiteral("select agencyid, status, receiverx from reminder")),
              QStringList{"15|Fail|client@nour.ly"});

    // Without an e-mail nothing is written or sent.
    exec(QStringLiteral("delete from reminder"));
    f->CB5->setEditText(QString());
    f->CB5->setCurrentIndex(-1);
    boxes->clear();
    // The address is emptied in the table before the window is opened anew, so that neither the
    // old window's CB5 nor the agency's row can still supply one.
    exec(QStringLiteral("update agencies set Email = '' where agencyid = '15'"));
    delete f;
    f = customerForm();
    f->BitBtn4Click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لايوجد بريد الكتروني صحيح للعميل ") + kName});
    EXPECT_EQ(count(QStringLiteral("select count(*) from reminder")), 0);
    // The agency was entered once for the suite, so its address is put back for the tests that
    // expect a mail to go.
    exec(QStringLiteral("update agencies set Email = 'client@nour.ly' where agencyid = '15'"));
}

// A mail that does not go is told to the clerk, naming what failed, and
// recorded as "Fail"; the window stays on the period the clerk had.
TEST_F(StatementOutputsTest, AMailTheServerDoesNotTakeIsToldAndRecordedAsFail)
{
    workedCase();
    using vtest::SmtpSink;
    // Each row breaks one stage of the sending and leaves the others working. The text for "down"
    // stops after the colon, because the port that follows it is only known at run time.
    const struct {
        const char* step;
        SmtpSink::Refuse refuse;
        bool wrongPassword;
        bool down;
        QString told;
    } cases[] = {
        {"recipient", SmtpSink::Refuse::Recipient, false, false,
         QStringLiteral("رفض خادم البريد عنوان المستلم client@nour.ly")},
        {"message", SmtpSink::Refuse::Data, false, false, QStringLiteral("رفض خادم البريد الرسالة")},
        {"login", SmtpSink::Refuse::Nothing, true, false, QStringLiteral("رفض خادم البريد اسم المستخدم أو كلمة المرور")},
        {"greeting", SmtpSink::Refuse::Greeting, false, false, QStringLiteral("رفض خادم البريد الاتصال")},
        {"down", SmtpSink::Refuse::Nothing, false, true, QStringLiteral("تعذر الاتصال بخادم البريد 127.0.0.1:")},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("delete from reminder"));
        // Stays null in the "down" case, and for that reason the count of received mails is
        // checked further down only if there is a sink.
        std::unique_ptr<SmtpSink> sink;
        if (!c.down) {
            sink = std::make_unique<SmtpSink>(SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"),
                                              QStringLiteral("pw"), c.refuse);
            ASSERT_TRUE(sink->running()) << c.step;
        }
        mailServer(c.down ? vtest::closedPort() : sink->port());
        // Set after mailServer(), which has just switched the login off and cleared the password.
        // The sink expects "pw", so "not it" fails at the login and at no later stage.
        MF->wAuthType = 1;
        MF->wpassword = c.wrongPassword ? QStringLiteral("not it") : QStringLiteral("pw");
        TComp_Rep* f = customerForm();
        boxes->clear();
        f->BitBtn4Click();
        settle();

        // Exactly one box: the clerk is told once for each failed mail. It is an ASSERT because
        // the next line takes the first box.
        ASSERT_EQ(boxes->boxes().size(), 1) << c.step << ": " << boxes->texts().join(" / ").toStdString();
        const vui::ShownBox& box = boxes->boxes()[0];
        EXPECT_EQ(box.type, vui::MsgType::Error) << c.step;
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("لم يتم ارسال البريد الى client@nour.ly"))) << c.step;
        EXPECT_TRUE(box.text.contains(c.told)) << c.step << ": " << box.text.toStdString();
        EXPECT_EQ(rows(QStringLiteral("select agencyid, status, receiverx from reminder")),
                  QStringList{"15|Fail|client@nour.ly"})
            << c.step;
        EXPECT_FALSE(f->mmo1.contains(TSender::MessageSentOK)) << c.step;
        // A mail that went moves DTP1 to 1 January, as the test of the two mails shows. Still
        // being on 1 February tells the failure apart from that.
        EXPECT_EQ(f->DTP1->date(), D(1, 2)) << c.step << ": the window is not shown as after a sent mail";
        if (sink) {
            EXPECT_EQ(sink->received(), 0) << c.step;
        }
        // The next case needs a new window with an empty mmo1 and the period of customerForm().
        delete f;
    }
}

// The preview's mail refuses what the statement's own mail button refuses.
TEST_F(StatementOutputsTest, ThePreviewsMailRefusesWhatTheMailButtonRefuses)
{
    workedCase();
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    ASSERT_TRUE(sink.running());
    mailServer(sink.port());
    TComp_Rep* f = customerForm();

    // Nothing shown yet: nothing to mail.
    f->previewMailClick();
    // Another currency, another view: the mail button's own messages.
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("USD")));
    // btn1Click() shows the statement, and the preview's mail is tried on what was shown. So each
    // change of currency or view is followed by a new show before the mail is clicked.
    f->btn1Click();
    boxes->clear();
    f->previewMailClick();
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(statements::kOnlyLocalCurrency)});
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("LYD")));
    f->RB1->setChecked(true);
    f->btn1Click();
    boxes->clear();
    f->previewMailClick();
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(statements::kOnlyAllLines)});
    settle();
    // Covers all three attempts above together: nothing received, no reminder row, and no PDF in
    // the day's folder.
    EXPECT_EQ(sink.received(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from reminder")), 0);
    EXPECT_TRUE(QDir(dayFolder()).entryList(QDir::Files).isEmpty());

    // The statement of all lines in the local currency goes.
    f->RB2->setChecked(true);
    f->btn1Click();
    boxes->clear();
    f->previewMailClick();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList());
    EXPECT_EQ(sink.messages(1).size(), 1);
}

TEST_F(StatementOutputsTest, SummaryByRegistrationNumber)
{
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, refno) VALUES (1, '7001')"));
    exec(QStringLiteral(
        "INSERT INTO agentmove (sn, XDate, Debit, Credit, amount, xcurr, Status, agentid, srvcode, Docno, usn, seqsn) "
        "VALUES (1, '2026-02-02', 0, 0, 100, 'USD', 'NW', 15, 1, 'T1', 1, 0), "
        "(2, '2026-02-03', 0, 0, -20, 'USD', 'RF', 15, 1, 'T1', 1, 0), "
        "(3, '2026-02-04', 0, 0, -50, 'USD', 'NW', 15, 4, '112001-000009', 0, 55)"));
    const QList<statements::RegistrationSum> sums =
        statements::summaryByRegistration(MF->context(), QStringLiteral("15"), QStringLiteral("USD"), D(1, 2), D(28, 2));
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[0].refno, QStringLiteral("7001"));
    EXPECT_EQ(sums[0].amount, money::Amount::fromInt(80));
    EXPECT_EQ(sums[1].refno, QStringLiteral("112001-000009"));
    EXPECT_EQ(sums[1].amount, money::Amount::fromInt(-50));

    TComp_Rep* f = customerForm();
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("USD")));
    // Must exist before the click, as it is what collects the printed output.
    vrep::OutputRecorder printed;
    f->N21Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    // The total of both registrations, 80 - 50 = 30.
    EXPECT_TRUE(text.contains(QStringLiteral("30.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("112001-000009")));
    EXPECT_EQ(auditRows().constLast(), QStringLiteral("كشف حساب|") + kName + QStringLiteral("|15|USD|0"));
    // The summary only prints; the window's grid stays empty.
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);

    // In the local currency there is no summary.
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("LYD")));
    f->N21Click();
    EXPECT_EQ(printed.outputs().size(), 1);
}

TEST_F(StatementOutputsTest, EnglishStatementPrintsTheOpeningAsPreviousDue)
{
    workedCase();
    TComp_Rep* f = customerForm();
    f->btn1Click();
    // The debits of February alone. January's 100 is already part of the opening.
    ASSERT_EQ(f->L02->text(), QStringLiteral("50.000"));
    vrep::OutputRecorder printed;
    f->BitBtn6Click();
    f->BitBtn2Click();  // the Arabic statement
    ASSERT_EQ(printed.outputs().size(), 2);
    const QString english = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    // The label and the figure are matched as one string, which ties -70.000 to the previous due
    // and not to some other place on the page.
    EXPECT_TRUE(english.contains(QStringLiteral("previousDue-70.000"))) << english.toStdString();
    // The show counts the write-off (code 8) that a statement PDF leaves out.
    EXPECT_TRUE(english.contains(QStringLiteral("TotalDue:-115.000"))) << english.toStdString();
    const QString arabic = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[1].pdfPath));
    EXPECT_TRUE(arabic.contains(QStringLiteral("-70.000")));
    EXPECT_TRUE(arabic.contains(QStringLiteral("القسمالمالي")));

    // The statement report's preview and the workbook of the grid.
    f->BitBtn7Click();
    ASSERT_EQ(printed.outputs().size(), 3);
    f->N4Click();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // Rows and columns count from 1. The headings are in row 5 and the lines start in row 6, where
    // the first February line D3 shows its running balance -70 - 50 = -120.
    EXPECT_EQ(sheet.cell(5, 1).text, QStringLiteral("Sn"));
    EXPECT_EQ(sheet.cell(5, 14).text, QStringLiteral("Route"));
    EXPECT_EQ(sheet.cell(6, 4).text, QStringLiteral("D3"));
    EXPECT_EQ(sheet.cell(6, 8).text, QStringLiteral("-120.000"));
}

// The workbooks of both statements: amounts a clerk can sum, days as days.
TEST_F(StatementOutputsTest, WorkbooksHoldAmountsAsNumbersAndDaysAsDates)
{
    workedCase();
    exec(QStringLiteral("INSERT INTO vendorstatment (sn, XDate, Debit, Credit, xcurr, Status, vendorid, srvstype, Docno) "
                        "VALUES (1, '2026-02-02', 0, 1300.25, 'LYD', 'NW', 2101001, 1, 'T123'), "
                        "(2, '2026-02-03', 100.5, 0, 'LYD', 'NW', 2101001, 1, 'T124')"));
    TComp_Rep* c = customerForm();
    // With the period starting in January, the lines of that month are rows of their own and not
    // part of the opening.
    c->DTP1->setDate(D(1, 1));
    c->btn1Click();
    c->N4Click();
    TVendorStatement* v = open(VendorStatement);
    v->DTP1->setDate(D(1, 2));
    v->DTP2->setDate(D(28, 2));
    // QComboBox emits activated only when a user picks an entry, so the test has to emit it to
    // make the window take the vendor.
    emit v->CB11->activated(0);
    v->B6Click();
    v->B4Click();

    // The customer has 4 lines out of 5, because the held receipt D4 is not listed: debits 100 +
    // 50 = 150, credits 30 + 5 = 35. The write-off of 5 is in, since the window shows it.
    const struct {
        const char* window;
        QString path;
        int dateColumn, debitColumn, creditColumn;
        int lines;
        QDate firstDay;
        double debit, credit;
    } cases[] = {
        {"customer", c->lastExport.path, 2, 6, 7, 4, D(1, 1), 150, 35},
        {"vendor", v->lastExport.path, 2, 6, 7, 2, D(2, 2), 100.5, 1300.25},
    };
    for (const auto& w : cases) {
        const vsheet::Sheet sheet = vsheet::readSheet(w.path);
        // The sheet is already in memory, so the workbook can be removed before the checks.
        QFile::remove(w.path);
        double debit = 0, credit = 0;
        for (int r = 6; r < 6 + w.lines; ++r) {
            const vsheet::Cell& day = sheet.cell(r, w.dateColumn);
            EXPECT_EQ(day.kind, vsheet::Cell::Kind::Date) << w.window << " row " << r << ": " << day.text.toStdString();
            for (int column : {w.debitColumn, w.creditColumn}) {
                const vsheet::Cell& amount = sheet.cell(r, column);
                EXPECT_EQ(amount.kind, vsheet::Cell::Kind::Number) << w.window << " row " << r << " column " << column;
            }
            debit += sheet.cell(r, w.debitColumn).number;
            credit += sheet.cell(r, w.creditColumn).number;
        }
        EXPECT_EQ(sheet.cell(6, w.dateColumn).date, w.firstDay) << w.window;
        EXPECT_DOUBLE_EQ(debit, w.debit) << w.window;
        EXPECT_DOUBLE_EQ(credit, w.credit) << w.window;
    }
}

// A workbook that cannot go where it belongs is written to the temporary
// folder, and the clerk is told both folders.
TEST_F(StatementOutputsTest, AWorkbookMovedToTheTemporaryFolderIsTold)
{
    workedCase();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The program's drive "C:" a plain file: no export folder can be made
    // under it.
    QFile blocker(root.filePath(QStringLiteral("c")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The variable belongs to the whole process, so its value is kept here and put back right
    // after the export, before the first ASSERT that could leave the test early.
    const QByteArray savedRoot = qgetenv("VANTORO_ROOT");
    qputenv("VANTORO_ROOT", root.path().toUtf8());
    QString unwritable;
    // Called for its out parameter: it receives the folder that could not be used, which the
    // warning must later name.
    vsheet::exportFolder(&unwritable);

    TComp_Rep* f = customerForm();
    f->btn1Click();
    boxes->clear();
    f->N4Click();
    // qgetenv() gives an empty array for a variable that was not set, and in that case it is unset
    // again.
    if (savedRoot.isEmpty())
        qunsetenv("VANTORO_ROOT");
    else
        qputenv("VANTORO_ROOT", savedRoot);

    ASSERT_FALSE(unwritable.isEmpty()) << "the export folder must be unwritable for this test";
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    EXPECT_TRUE(QFile::exists(f->lastExport.path));
    EXPECT_EQ(QFileInfo(f->lastExport.path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    ASSERT_EQ(boxes->boxes().size(), 1) << boxes->texts().join(" / ").toStdString();
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Warning);
    EXPECT_TRUE(boxes->boxes()[0].text.contains(unwritable)) << boxes->boxes()[0].text.toStdString();
    // The box shows the path with the platform's own separators, so the expected path is converted
    // the same way.
    EXPECT_TRUE(boxes->boxes()[0].text.contains(QDir::toNativeSeparators(f->lastExport.path)));
    QFile::remove(f->lastExport.path);
}

TEST_F(StatementOutputsTest, VendorLineDeletedWithItsAuditRow)
{
    exec(QStringLiteral("INSERT INTO vendorstatment (sn, XDate, Debit, Credit, xcurr, Status, vendorid, srvstype, Docno) "
                        "VALUES (1, '2026-02-02', 0, 300, 'LYD', 'NW', 2101001, 1, 'T123'), "
                        "(2, '2026-02-03', 100, 0, 'LYD', 'NW', 2101001, 1, 'T124')"));
    // The right to delete, without which N13Click() only shows a message, as the last part of this
    // test checks.
    MF->GenDeleteRecord = true;
    TVendorStatement* f = open(VendorStatement);
    f->DTP1->setDate(D(1, 2));
    f->DTP2->setDate(D(28, 2));
    emit f->CB11->activated(0);
    // CB33 must follow the vendor chosen in CB11: 2101001 is the GLaccno of the vendor row and the
    // vendorid of both lines.
    ASSERT_EQ(f->CB33->currentText(), QStringLiteral("2101001"));
    f->B6Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    const QString before = f->L03->text();
    // Looks the line up by its document number, so the test does not depend on the order of the
    // rows in the grid.
    for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
        if (f->DBGrid1->text(r, QStringLiteral("docno")) == QLatin1String("T123"))
            f->DBGrid1->setCurrentRow(r);
    // The answer is queued before the click, because the question is asked and answered inside
    // N13Click().
    boxes->answer(vui::mrYes);
    f->N13Click();
    EXPECT_EQ(auditRows().constLast(), QStringLiteral("حذف من حساب مزود|1|T123|300|0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from vendorstatment")), 1);
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->L03->text(), before) << "the totals wait for the next show";

    // A line another workstation put on another vendor, or rewrote, since
    // the statement showed it is not deleted from where it now stands.
    const char* const changes[][2] = {
        {"UPDATE vendorstatment SET vendorid = 2101002 WHERE sn = 2",
         "تم نقل هذا السجل الى الجهة رقم 2101002 من مستخدم آخر بعد عرضه"},
        {"UPDATE vendorstatment SET Docno = 'T999' WHERE sn = 2", "تم تعديل هذا السجل من مستخدم آخر بعد عرضه"},
        {"UPDATE vendorstatment SET amount = 75 WHERE sn = 2", "تم تعديل هذا السجل من مستخدم آخر بعد عرضه"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c[0]);
        exec(QString::fromUtf8(c[0]));
        // Taken after the change and before the click, so an equal list afterwards means the
        // refused deletion left no audit row.
        const QStringList audit = auditRows();
        f->DBGrid1->setCurrentRow(0);
        // The update went straight to the table, so the grid still shows the line as it was
        // loaded. That is the stale view the deletion has to notice.
        ASSERT_EQ(f->DBGrid1->text(0, QStringLiteral("docno")), QStringLiteral("T124"));
        boxes->clear();
        boxes->answer(vui::mrYes);
        f->N13Click();
        ASSERT_FALSE(boxes->texts().isEmpty());
        // The last box is the one that counts, as the question answered with yes may come before
        // it.
        EXPECT_TRUE(boxes->texts().constLast().startsWith(QString::fromUtf8(c[1])))
            << boxes->texts().constLast().toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from vendorstatment")), 1);
        EXPECT_EQ(auditRows(), audit);
        // Puts the line back to what the grid shows, so the next refusal can only come from the
        // next change.
        exec(QStringLiteral("UPDATE vendorstatment SET vendorid = 2101001, Docno = 'T124', amount = 0 WHERE sn = 2"));
    }

    // Without the right nothing is deleted.
    MF->GenDeleteRecord = false;
    boxes->clear();
    f->N13Click();
    // The message is the only box: the right is checked before any question is asked, and no
    // answer is queued here.
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(statements::kNoLevel)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from vendorstatment")), 1);

    // The prints and the workbook.
    vrep::OutputRecorder printed;
    f->B2Click();
    f->BB2Click();
    ASSERT_EQ(printed.outputs().size(), 2);
    EXPECT_TRUE(vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath)).contains(QStringLiteral("كشفحسابمزود")));
    f->B4Click();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 2).text, QStringLiteral("Date"));
    // T124 is the first line in the workbook because T123 was deleted above.
    EXPECT_EQ(sheet.cell(6, 5).text, QStringLiteral("T124"));
}

} // namespace
