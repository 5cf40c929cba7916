// The services report's imports of a sales report on screen: the button
// that imports a vendor's tickets and posts them (vendor check, question,
// summary, the report listed again, the postings), the Egyptian report's
// items on their own installations only (their postings ask nothing), and
// the lines that could not be registered offered as a workbook; the
// consolidator's daily report on its installation and day, and the staff
// report's import that its window calls.
#include "reports/StaffImport.h"
#include "reports/UnitedRep.h"
#include "reports/UnitedRep8.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/FileDialogs.h"
#include "reports/core/SalesImport.h"
#include "reports/core/ServicePosting.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The fifteen headings of the vendor's sheet, in the order `line` fills its cells. Tests rely on
// the positions: the fare is at index 10 counted from 0, and the route is last, so cutting the
// list to 14 removes just the route.
const QStringList kHeadings = {"Vendor", "Client", "Pax", "PNR", "Class", "Ticket#", "IssueDate", "Flt#",
                               "Flight Date", "Status", "Fare", "Tax", "Comm", "Agent ID", "Route"};

// One sheet line: vendor code, ticket text, staff code.
QVariantList line(const QString& vendor, const QString& ticket, const QString& staff = QStringLiteral("AB12"))
{
    // The fixed cells suit the seeded rows: customer 501 exists, and 10 March 2025 lies in the
    // period `openReport` sets, so an imported ticket also appears in the report. Fare is 100, tax
    // 20 and commission 7.
    return {vendor, QStringLiteral("501"), QStringLiteral("ALI/MR"), QStringLiteral("ABC123"), QStringLiteral("EY"),
            ticket, QDate(2025, 3, 10), QStringLiteral("123"), QDate(2025, 3, 10), QStringLiteral("ETKT"),
            QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("7"), staff, QStringLiteral("TIP-IST")};
}

// The tests write real workbooks into a temporary folder, queue their paths as the file dialog's
// answers, run an import on the window and then read the boxes and the tables. Reference rows are
// seeded once and kept, while services and postings start empty in each test. Two writers serve
// the two kinds of sheet: `workbook` for the one with named headings, `fixedWorkbook` for those of
// fixed columns.
class UnitedRepImportsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("unitedimp"));
        // Vendor 75 is the one the good lines name. There is no vendor 76, which is how tests make
        // a line that cannot be registered.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, agentcomm) VALUES (75, 'Ajniha', "
                            "'2101075', 3)"));
        // Customer 501 is the client on the sheet lines. The account of the cash customer,
        // 1201999, is what the window holds in `GLNoFT` after an import.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('501', 'Customer 501', "
                            "'1201501'), ('998899', 'Cash customer', '1201999')"));
        // Ties the staff code AB12, the default in `line`, to carrier 075 and the sign AB.
        exec(QStringLiteral("INSERT INTO videcom (id, carrierid, operator, CarrierCode, UserSign, bid) VALUES "
                            "(1, 75, 'AB12', '075', 'AB', 2)"));
        // IGNORE because the service may already be in the table, and a duplicate must not stop
        // the suite.
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES "
                            "(1, 'تذاكر طيران', 1, 1)"));
        db->keepRows();
        dir = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        // Deleting the object removes the folder with every workbook written into it.
        delete dir;
        FormTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
        MF->OperatorLevel = 3;
        // 0 is none of the installations the tests use, so an item bound to one stays idle until
        // the test sets its number.
        MF->GenCompID = 0;
    }
    void TearDown() override
    {
        deleteForms(UnitedRep, UnitedRep8);
        MF->GenCompID = 0;
        // The staff report test signs in as XY. The main window is shared, so the sign goes back
        // to AH here, and the installation with it.
        MF->GenUserSign = QStringLiteral("AH");
        FormTest::TearDown();
    }

    // Sets the period but does not run the report, so rows seen after an import were listed by the
    // import command itself.
    static TUnitedRep* openReport()
    {
        for (const char* item : {"AA4", "R2"})
            MF->setMenuItemEnabled(QLatin1String(item), true);
        MF->MenuItemClick(QStringLiteral("R2"));
        EXPECT_FALSE(UnitedRep.isNull());
        TUnitedRep* f = UnitedRep;
        f->DTP1->setDate(QDate(2025, 3, 1));
        f->DTP2->setDate(QDate(2025, 3, 31));
        return f;
    }
    static QString workbook(const QList<QVariantList>& lines)
    {
        // The counter gives each call its own file, so a later workbook cannot overwrite one that
        // a test means to import twice.
        static int n = 0;
        vsheet::ExportOptions o;
        o.path = dir->filePath(QStringLiteral("report%1.xlsx").arg(++n));
        o.headings = kHeadings;
        // Headings stand in row 2 and the lines begin in row 3.
        o.headingRow = 2;
        o.firstRow = 3;
        // Keeps the written workbook from being opened on the machine running the tests.
        o.open = false;
        return vsheet::exportRows(QVector<QVariantList>(lines.begin(), lines.end()), o).path;
    }
    // A sheet of fixed columns whose rows start at `firstRow`.
    static QString fixedWorkbook(int firstRow, const QList<QVariantList>& rows)
    {
        static int n = 0;
        vsheet::ExportOptions o;
        o.path = dir->filePath(QStringLiteral("fixed%1.xlsx").arg(++n));
        // The headings are fillers, C1, C2 and so on, as these sheets are read by position. Their
        // number comes from the first row, so `rows` must not be empty.
        for (int c = 1; c <= rows.first().size(); ++c)
            o.headings << QStringLiteral("C%1").arg(c);
        // The heading sits just above the data: rows from 6 put it in row 5. `firstRow` must
        // therefore be at least 2.
        o.headingRow = firstRow - 1;
        o.firstRow = firstRow;
        o.open = false;
        return vsheet::exportRows(QVector<QVariantList>(rows.begin(), rows.end()), o).path;
    }
    // Looks for the text anywhere in the boxes shown since the last clear, so clear them first
    // when a text from an earlier step would also match.
    bool shown(const QString& text) const { return boxes->texts().join(QLatin1Char('\n')).contains(text); }

    // Shared by the whole suite: created with the seeded rows and deleted after the last test.
    static QTemporaryDir* dir;
};
QTemporaryDir* UnitedRepImportsTest::dir = nullptr;

TEST_F(UnitedRepImportsTest, ImportButtonChecksTheVendorImportsListsAndPosts)
{
    TUnitedRep* f = openReport();
    // Takes the place of the file dialog: it hands out the queued paths and records each request,
    // so an empty `asked` proves that no file was asked for.
    vui::FileDialogRecorder files;
    f->SpeedButton1->click();
    // The vendor check comes before both the question and the file dialog.
    EXPECT_EQ(boxes->texts(), QStringList{reports::salesimport::noVendorMessage()});
    EXPECT_TRUE(files.asked().isEmpty());

    f->CHB5->setChecked(true);
    f->CB22->setCurrentIndex(f->CB22->findText(QStringLiteral("Ajniha")));
    // Choosing the vendor's name must bring its account into `CB33`; without it the import below
    // would start from another vendor.
    ASSERT_EQ(f->CB33->currentText(), QStringLiteral("2101075"));
    // Answered No: nothing is read.
    boxes->clear();
    // The question comes before the file dialog, so No ends the command with no file asked for.
    boxes->answer(vui::mrNo);
    f->SpeedButton1->click();
    EXPECT_TRUE(files.asked().isEmpty());

    // Two lines with different ticket numbers and an existing vendor, so both register and none is
    // left over.
    files.answer(workbook({line("75", "075-1234567890-1"), line("75", "075-1234567891-1")}));
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->SpeedButton1->click();
    ASSERT_EQ(files.asked().size(), 1);
    EXPECT_TRUE(shown(QStringLiteral("Total Tickets 2"))) << boxes->texts().join('\n').toStdString();
    EXPECT_TRUE(shown(QStringLiteral("تم جمع البيانات بنجاح")));
    EXPECT_TRUE(shown(QStringLiteral("تم الانتهاء من استيراد جميع البيانات بنجاح")));
    EXPECT_EQ(f->GLNoFT, QStringLiteral("1201999"));
    // The button and the progress bar must be back at rest once the import is over.
    EXPECT_TRUE(f->SpeedButton1->isEnabled());
    EXPECT_FALSE(f->pb1->isVisible());
    // The report lists the two services, each posted once.
    EXPECT_EQ(f->rows().size(), 2);
    // Each of the two tickets gives one row in each of these three tables.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vendorstatment")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier")), 2);
    f->grab().save(QStringLiteral("/tmp/unitedrep-imports.png"));

    // The same file again: one log line per ticket, nothing new.
    files.answer(files.asked().first().answer);
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->SpeedButton1->click();
    // Shows how the ticket text is cut: 075-1234567890-1 gives carrier 075 and number 1234567890,
    // and the last part is not in the log line.
    EXPECT_TRUE(shown(reports::salesimport::duplicateLine("NW", "075", "1234567890")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 2);
    // The second run also goes through the posting step, so this shows that services already
    // posted are not posted again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 2);

    // Below level 3 the command says so before anything is read.
    MF->OperatorLevel = 2;
    boxes->clear();
    f->SpeedButton1->click();
    // Still 2, from the two imports above: the level is checked before the file dialog opens.
    EXPECT_EQ(files.asked().size(), 2);
    EXPECT_TRUE(shown(reports::posting::levelMessage()));
}

TEST_F(UnitedRepImportsTest, ImportButtonThatRegistersNothingSaysSoAndWhy)
{
    TUnitedRep* f = openReport();
    f->CHB5->setChecked(true);
    f->CB22->setCurrentIndex(f->CB22->findText(QStringLiteral("Ajniha")));
    QList<QVariantList> lines;
    // Eight tickets, 9000000000 to 9000000007, all naming vendor 76. The vendor chosen on the
    // window is valid, so it is the vendor code on each line that fails.
    for (int i = 0; i < 8; ++i)
        lines << line("76", QStringLiteral("075-900000000%1-1").arg(i));
    vui::FileDialogRecorder files;
    files.answer(workbook(lines));
    boxes->answer(vui::mrYes);
    f->SpeedButton1->click();
    ASSERT_EQ(files.asked().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 0);
    // Neither success text may appear when no line was registered, even though the file itself was
    // read to its end.
    EXPECT_FALSE(shown(QStringLiteral("تم جمع البيانات بنجاح"))) << boxes->texts().join('\n').toStdString();
    EXPECT_FALSE(shown(QStringLiteral("تم الانتهاء من استيراد جميع البيانات بنجاح")));
    // The last box says nothing was registered, and why.
    ASSERT_FALSE(boxes->boxes().isEmpty());
    // The last box is what the operator is left with, so the outcome and its reason must both be
    // in it.
    const vui::ShownBox& end = boxes->boxes().last();
    EXPECT_TRUE(end.text.startsWith(reports::salesimport::nothingRegisteredMessage())) << end.text.toStdString();
    EXPECT_TRUE(end.text.contains(QStringLiteral("لا يوجد مزود بهذا الرقم")));
}

// An import that registered some lines and left others does not end by
// calling the whole file imported.
TEST_F(UnitedRepImportsTest, ImportButtonThatLeftLinesSaysSoAtTheEnd)
{
    TUnitedRep* f = openReport();
    f->CHB5->setChecked(true);
    f->CB22->setCurrentIndex(f->CB22->findText(QStringLiteral("Ajniha")));
    vui::FileDialogRecorder files;
    // One good line and one for the missing vendor 76: one service is registered and one line is
    // left, which is the 1 in the closing text.
    files.answer(workbook({line("75", "075-1234567890-1"), line("76", "075-1234567891-1")}));
    // Answers are used in the order they are queued: this one starts the import, the next one
    // agrees to the export.
    boxes->answer(vui::mrYes);  // import
    boxes->answer(vui::mrYes);  // and export the line left
    f->SpeedButton1->click();
    ASSERT_EQ(files.asked().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 1);
    EXPECT_FALSE(shown(QStringLiteral("تم الانتهاء من استيراد جميع البيانات بنجاح")))
        << boxes->texts().join('\n').toStdString();
    ASSERT_FALSE(boxes->boxes().isEmpty());
    const vui::ShownBox& end = boxes->boxes().last();
    EXPECT_EQ(end.text, QStringLiteral("تم الانتهاء من الاستيراد، وبقيت 1 من اسطر الملف لم تسجل"));
    // A partial import ends as a warning, so it differs from full success in kind as well as in
    // words.
    EXPECT_EQ(end.type, vui::MsgType::Warning);
}

TEST_F(UnitedRepImportsTest, LinesBelowTheTableAreToldAsTheSheetIsRead)
{
    TUnitedRep* f = openReport();
    QVariantList totals = line("", "");
    // Index 10 is the fare. With the vendor and ticket empty, this makes a line like the totals
    // under a table.
    totals[10] = QStringLiteral("200");
    vui::FileDialogRecorder files;
    files.answer(workbook({line("75", "075-1234567890-1"), totals}));
    // The extra line does not fail the command: it still returns true and registers the real
    // ticket above it.
    EXPECT_TRUE(f->N9Click());
    ASSERT_EQ(boxes->boxes().size(), 2) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(boxes->boxes().first().text, reports::salesimport::extraRowsMessage());
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
    // The totals line is not counted as a ticket, so the summary says 1 and not 2.
    EXPECT_TRUE(boxes->boxes().last().text.contains(QStringLiteral("Total Tickets 1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 1);
}

TEST_F(UnitedRepImportsTest, EgyptianItemsRunOnTheirInstallationsAndPostWithoutAsking)
{
    // The sheets below carry the staff code 0001AH, this operator's `userid` followed by the sign,
    // and the service must be registered under AH.
    exec(QStringLiteral("INSERT INTO operators (userid, usersign, officeID) VALUES ('0001', 'AH', 4)"));
    struct Case {
        int installation;
        const char* item;
        const char* ticket;
    };
    // Each case has its own ticket number, because the database is not reset between the two turns
    // and a repeated ticket would be a duplicate.
    for (const Case& c : {Case{130, "N19", "0751000000001"}, Case{653, "h1", "0751000000002"}}) {
        SCOPED_TRACE(c.item);
        TUnitedRep* f = openReport();
        QAction* item = QString::fromLatin1(c.item) == QLatin1String("N19") ? f->N19 : f->h1;
        vui::FileDialogRecorder files;
        // Each item is first tried on the other item's installation, which shows that the two are
        // not interchangeable: N19 on 653, h1 on 130.
        MF->GenCompID = c.installation == 130 ? 653 : 130;
        item->trigger();
        EXPECT_TRUE(files.asked().isEmpty());
        EXPECT_EQ(f->MSWhoCallMe, 1);

        MF->GenCompID = c.installation;
        files.answer(workbook({line("75", QString::fromLatin1(c.ticket), QStringLiteral("0001AH"))}));
        item->trigger();
        ASSERT_EQ(files.asked().size(), 1);
        // The mark goes from 1 to 2 only when the import runs; the refused attempt above left it
        // at 1.
        EXPECT_EQ(f->MSWhoCallMe, 2);
        EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(carrier, '|', usersign) FROM foreigntrans WHERE docno = '%1'")
                            .arg(QString::fromLatin1(c.ticket)))
                      .toString(),
                  QStringLiteral("75|AH"));
        // Joined to the ticket because in the second turn the table already holds the first turn's
        // posting.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove a JOIN foreigntrans s ON s.sn = a.usn "
                                       "WHERE s.docno = '%1'")
                            .arg(QString::fromLatin1(c.ticket))),
                  1);
        // Only the summary: the posting asked nothing.
        EXPECT_EQ(boxes->boxes().size(), 1);
        // The next turn counts boxes from zero and expects a new window with its mark at 1, so
        // both are cleared away here.
        boxes->clear();
        deleteForms(UnitedRep);
    }
}

TEST_F(UnitedRepImportsTest, UnmatchedLinesAreShownAndOfferedAsAWorkbook)
{
    TUnitedRep* f = openReport();
    vui::FileDialogRecorder files;
    files.answer(workbook({line("75", "075-1234567890-1"), line("76", "075-1234567891-1")}));
    const QDir out(vsheet::exportFolder());
    // The export folder is not the suite's temporary one and may hold workbooks from earlier runs,
    // so the test compares counts before and after.
    const int before = int(out.entryList({QStringLiteral("Unmatched*")}, QDir::Files).size());
    // Answers the question in the summary box, which offers the lines left over as a workbook.
    boxes->answer(vui::mrYes);
    EXPECT_TRUE(f->N9Click());
    // The summary's question, then where the workbook went.
    ASSERT_EQ(boxes->boxes().size(), 2);
    const vui::ShownBox& box = boxes->boxes().first();
    // Sorting by time puts the newest file first, so `written.first()` is the workbook just
    // exported.
    const QStringList written = out.entryList({QStringLiteral("Unmatched*")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(boxes->boxes().last().text.contains(written.first())) << boxes->boxes().last().text.toStdString();
    EXPECT_EQ(box.buttons, vui::mbYesNo);
    EXPECT_TRUE(box.text.contains(QStringLiteral("لا يوجد مزود بهذا الرقم"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("075-1234567891")));
    EXPECT_EQ(int(out.entryList({QStringLiteral("Unmatched*")}, QDir::Files).size()), before + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 1);
    // N9 alone posts nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 0);

    // A sheet the reader refuses: its message, and the command that ran it ends.
    QList<QVariantList> noRoute = {line("75", "075-1234567892-1")};
    // The route is the last cell. Its heading is dropped as well below, so the column is truly
    // absent and not merely empty.
    noRoute.first().removeLast();
    vsheet::ExportOptions o;
    // Written directly because `workbook` puts in all fifteen headings.
    o.path = dir->filePath(QStringLiteral("noroute.xlsx"));
    o.headings = kHeadings.mid(0, 14);
    o.headingRow = 2;
    o.firstRow = 3;
    o.open = false;
    files.answer(vsheet::exportRows(QVector<QVariantList>(noRoute.begin(), noRoute.end()), o).path);
    boxes->clear();
    // False tells the calling command to stop, unlike the sheet above, where one line failed but
    // the read went through.
    EXPECT_FALSE(f->N9Click());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("عمود مسار الرحلة غير صحيح")});
}

TEST_F(UnitedRepImportsTest, ConsolidatorReportOnItsInstallationForOneDay)
{
    exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, agentcomm) VALUES (88, 'Consolidator', "
                        "'2101088', 0)"));
    TUnitedRep* f = openReport();
    // Nineteen cells, indexes 0 to 18, with only those set below filled. The row has no date, so
    // the day has to come from the window.
    QVariantList row(19);
    row[1] = QStringLiteral("501");
    row[4] = QStringLiteral("75");
    row[5] = QStringLiteral("7100000001");
    row[6] = QStringLiteral("300");
    row[7] = QStringLiteral("20");
    row[14] = QStringLiteral("TKTT");
    row[17] = QStringLiteral("0");
    vui::FileDialogRecorder files;
    MF->GenCompID = 130;
    f->I1->trigger();
    EXPECT_TRUE(files.asked().isEmpty());

    // The right installation now, but the period is still the whole of March, so the command
    // refuses before asking for a file.
    MF->GenCompID = 156;
    f->I1->trigger();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يمكن استيراد بيانات اكثر من يوم واحد في نفس العملية")});
    EXPECT_TRUE(files.asked().isEmpty());

    // From and to on the same day satisfy the one-day rule, and that day becomes the date of the
    // service.
    f->DTP1->setDate(QDate(2025, 3, 12));
    f->DTP2->setDate(QDate(2025, 3, 12));
    f->CB22->setCurrentIndex(f->CB22->findText(QStringLiteral("Consolidator")));
    // This sheet's rows begin at 6, with the filler headings in row 5.
    files.answer(fixedWorkbook(6, {row}));
    boxes->clear();
    f->I1->trigger();
    ASSERT_EQ(files.asked().size(), 1);
    EXPECT_TRUE(shown(QStringLiteral("Total Tickets 1")));
    // The date comes from the window's period and the account 2101088 from the vendor chosen
    // there; no cell in the row gives either, nor the currency EUR.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(xdate, '|', vendglaccno, '|', xcurr, '|', clientdue) FROM "
                                   "foreigntrans"))
                  .toString(),
              QStringLiteral("2025-03-12|2101088|EUR|305.0000"));
    // After its last row the run says "Ok".
    ASSERT_FALSE(boxes->boxes().isEmpty());
    EXPECT_EQ(boxes->boxes().last().text, QStringLiteral("Ok"));
}

TEST_F(UnitedRepImportsTest, StaffImportRegistersUnderTheChosenVendor)
{
    // The staff code in the sheet, XY1, is matched with `vrsyl`, and the service is registered
    // under this operator's sign, XY.
    exec(QStringLiteral("INSERT INTO operators (userid, usersign, vrsyl) VALUES ('0031', 'XY', 'XY1')"));
    TUnitedRep* f = openReport();
    vui::FileDialogRecorder files;
    // Cancelled: nothing is shown or written.
    const auto cancelled = reports::runStaffImport(f, QStringLiteral("2101075"));
    // No path was queued, so the dialog counts as cancelled. The result is a refusal without a
    // box, which the caller can tell from a saved import.
    EXPECT_TRUE(cancelled.refused());
    EXPECT_TRUE(boxes->texts().isEmpty());

    // The row names no vendor account, so the 2101075 found on the service can only come from the
    // argument passed to the import.
    const QVariantList row = {QStringLiteral("1"), QStringLiteral("501"), QStringLiteral("ALI/MR"),
                              QStringLiteral("ABC123"), QStringLiteral("EY"), QStringLiteral("075-1234567890-1"),
                              QDate(2025, 3, 10), QStringLiteral("123"), QDate(2025, 3, 10), QStringLiteral("ETKT"),
                              QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("XY1"),
                              QStringLiteral("TIP-IST")};
    files.answer(fixedWorkbook(3, {row}));
    const auto r = reports::runStaffImport(f, QStringLiteral("2101075"), f->pb1);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Total Tickets 1")));
    // The amount due is the fare of 100 plus the tax of 20, with 0 in the commission cell: 120.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(srvscode, '|', xcurr, '|', usersign, '|', vendglaccno, '|', "
                                   "clientdue) FROM foreigntrans"))
                  .toString(),
              QStringLiteral("1|LYD|XY|2101075|120.0000"));
    // Nothing posted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 0);
}

TEST_F(UnitedRepImportsTest, StaffReportButtonImportsAndListsTheOperatorsOwn)
{
    exec(QStringLiteral("INSERT INTO operators (userid, usersign, vrsyl) VALUES ('0031', 'XY', 'XY1')"));
    // Signs in as the operator whose code is on the sheet, so the listing at the end holds the
    // services just imported.
    MF->GenUserSign = QStringLiteral("XY");
    for (const char* item : {"AA4", "N66"})
        MF->setMenuItemEnabled(QLatin1String(item), true);
    MF->MenuItemClick(QStringLiteral("N66"));
    TUnitedRep8* f = UnitedRep8;
    ASSERT_NE(f, nullptr);
    // Only the staff report's own import on its window.
    for (QAction* gone : {f->N19, f->h1, f->I1})
        EXPECT_FALSE(f->PopupMenu1->actions().contains(gone) || f->actions().contains(gone));
    // Covers 10 March, the date on the lines, for the listing after the import.
    f->DTP1->setDate(QDate(2025, 3, 1));
    f->DTP2->setDate(QDate(2025, 3, 31));
    f->CB22->setCurrentIndex(f->CB22->findText(QStringLiteral("Ajniha")));
    // Only the ticket, route and fare vary between the lines; each carries a tax of 10.
    auto row = [](const char* ticket, const char* route, const char* fare) {
        return QVariantList{QStringLiteral("1"), QStringLiteral("501"), QStringLiteral("ALI/MR"),
                            QStringLiteral("ABC123"), QStringLiteral("EY"), QString::fromLatin1(ticket),
                            QDate(2025, 3, 10), QStringLiteral("123"), QDate(2025, 3, 10), QStringLiteral("ETKT"),
                            QString::fromLatin1(fare), QStringLiteral("10"), QStringLiteral("0"),
                            QStringLiteral("XY1"), QString::fromLatin1(route)};
    };
    vui::FileDialogRecorder files;
    // Two lines with the same ticket are two legs of one journey and must become one service, not
    // a service and a duplicate.
    files.answer(fixedWorkbook(3, {row("075-1234567890-1", "TIP-IST", "60"), row("075-1234567890-1", "IST-LHR", "40")}));
    f->SpeedButton1->click();
    ASSERT_EQ(files.asked().size(), 1);
    EXPECT_TRUE(shown(QStringLiteral("Total Tickets 1")));
    // The legs are added together: fares 60 + 40 = 100, taxes 10 + 10 = 20, and the routes are
    // joined by a comma in sheet order.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(vendglaccno, '|', fcrvendprice, '|', vendtax, '|', description) "
                                   "FROM foreigntrans"))
                  .toString(),
              QStringLiteral("2101075|100.0000|20.0000|TIP-IST,IST-LHR"));
    // The operator lists it afterwards.
    f->B1Click();
    // One row for the two sheet lines, listed by the run above.
    EXPECT_EQ(f->rows().size(), 1);
    f->grab().save(QStringLiteral("/tmp/unitedrep8-import.png"));
}

} // namespace
