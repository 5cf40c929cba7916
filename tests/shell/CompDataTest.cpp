// The company data form over a real operators database: boxes typed into,
// the navigator, the IATA key filter, the font dialogs, the pictures and
// what closing the form copies into the main window.
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "shell/CompData.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/QtApp.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


namespace {

// Drives the company data form as an operator would, with keys and clicks on its boxes and
// buttons, and checks the result in the database, in the recorded message boxes and in the main
// window's fields. Each test starts from one seeded geninfo row and a new form that has read it;
// what a post, a font Apply or a picture upload did is then read back with SQL. The main window MF
// and the database are shared by the tests, so the tests that change the operator's level or
// rights set them back at their end. File questions are answered by a recorder, whose answer has
// to be queued before the upload is started.
class CompDataTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("comp")); }

    // The order matters: the row must be stored and the main window's fields set before the form
    // is built, because the form reads the row as it opens. If an assertion fails here the test
    // body is skipped but TearDown still runs, with no form.
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        db->reset();
        // Columns left out of the insert, such as RFAccFT and ef4, stay NULL, and tests rely on
        // that. The air file path is stored with an underscore where the path has a backslash.
        exec(QString::fromUtf8(
            "insert into geninfo (id, genCompID, compname, compename, footer, at1, af1, ef1, iataid, url,"
            " airfilepath, trprint, onhold, currsymbole, CurrName, currdecimal)"
            " values (1, 35, 'شركة السفر', 'Travel Co', 'تذييل', 'السطر الاول', 'Arial', 'Tahoma', '1234',"
            " 'www.x.ly', 'C:_Air', 1, 0, 'LYD', 'دينار', 3)"));
        // The main window starts with the same name as the row, so a test can tell whether closing
        // the form copied a new one or left it alone.
        MF->PrnOfficeName = QString::fromUtf8("شركة السفر");
        MF->GenxCurr = QStringLiteral("LYD");
        FormTest::SetUp();
        form = new TCompData;
        form->showEmbedded();
    }
    // The form may already be gone, freed by its own closing or never built; the guarded pointer
    // is then null and there is nothing to delete.
    void TearDown() override
    {
        if (form) {
            form->setFreeOnClose(true);
            delete form.data();
        }
        FormTest::TearDown();
    }

    // Reads the first column of the first row on a connection of its own, so it sees what was
    // committed and not what the program's connection still holds open. No row gives an empty
    // array, the same as an empty value.
    static QByteArray bytes(const QString& sql)
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        vdb::Query q(c);
        q.add(sql);
        q.open();
        return q.eof() ? QByteArray() : q.field(0).asBytes();
    }

    static void type(QWidget* box, const QString& text) { vtest::type(box, text); }
    // Empties the box with the Delete key instead of setting its text, so the form receives the
    // change as an edit by the operator and goes into editing.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        type(box, text);
    }

    // The name and the content are independent, which lets a test give a picture a misleading name
    // or put plain text in a .png. The file is closed when the function returns, so its bytes are
    // on disk before the form opens it.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    static QByteArray picture(const char* format, QColor color) { return vtest::encodedPicture(format, color); }
    void answerFile(const QString& path)
    {
        fileAnswers.answer(path);
    }

    QTemporaryDir files;
    vui::FileDialogRecorder fileAnswers;
    // Becomes null by itself when the form is deleted, which is how the closing tests see whether
    // the form was freed or only hidden.
    QPointer<TCompData> form;
};

// The footer is changed behind the form's back between its reading and its post. A post that wrote
// every column would put the old footer back.
TEST_F(CompDataTest, ShowsTheRowAndPostsOnlyTheChangedColumns)
{
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("بيانات واعدادات الشركة"));
    EXPECT_EQ(form->pages->tabText(0), QString::fromUtf8("رأس و تذييل الصفحة"));
    EXPECT_EQ(form->pages->tabText(1), QString::fromUtf8("بيانات الشركة"));
    EXPECT_EQ(form->dbedtcompname->text(), QString::fromUtf8("شركة السفر"));
    EXPECT_EQ(form->dbedtGenCompID->text(), "35");
    EXPECT_EQ(form->dbedtairfilepath->text(), "C:_Air");  // the stored text, not the path read from it
    EXPECT_FALSE(form->dbchkonhold->isChecked());
    EXPECT_EQ(form->dbedtRFAccFT->text(), "");            // NULL
    EXPECT_FALSE(form->editing());
    EXPECT_FALSE(form->navPost->isEnabled());
    // Header lines 1 and 2 are limited to 40 characters, the others to their column.
    EXPECT_EQ(form->dbedtAT1->maxLength(), 40);
    EXPECT_EQ(form->dbedtET2->maxLength(), 40);
    EXPECT_EQ(form->dbedtAT3->maxLength(), 150);
    EXPECT_EQ(form->dbedtiataid->maxLength(), 20);

    // Another workstation changes the footer after the form has read the row.
    exec(QString::fromUtf8("update geninfo set footer = 'تذييل جديد'"));

    // The edits cover a text, two number-like codes and a check box; the footer box is
    // deliberately not touched.
    retype(form->dbedtcompname, QString::fromUtf8("شركة الرحلات السعيدة"));
    EXPECT_TRUE(form->editing());
    EXPECT_TRUE(form->navPost->isEnabled());
    retype(form->dbedtGenCompID, "172");
    retype(form->dbedtRFAccFT, "113011099");
    QTest::mouseClick(form->dbchkonhold, Qt::LeftButton);
    QTest::mouseClick(form->navPost, Qt::LeftButton);

    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(value("select compname from geninfo").toString(), QString::fromUtf8("شركة الرحلات السعيدة"));
    EXPECT_EQ(value("select genCompID from geninfo").toInt(), 172);
    EXPECT_EQ(value("select RFAccFT from geninfo").toString(), "113011099");
    EXPECT_EQ(value("select onhold from geninfo").toInt(), 1);
    // Columns the form did not change keep what is stored, also a newer value.
    EXPECT_EQ(value("select footer from geninfo").toString(), QString::fromUtf8("تذييل جديد"));
    // After the post the box shows the other workstation's footer, so the form has read the row
    // again.
    EXPECT_EQ(form->dbedtfooter->text(), QString::fromUtf8("تذييل جديد"));
    EXPECT_EQ(value("select count(*) from geninfo").toInt(), 1);
}

// Runs the same edits and the same font Apply under four combinations of level and right. Level 4
// or the administrator's right is enough by itself; level 3 without the right is not.
TEST_F(CompDataTest, OnlyTheAdministratorChangesTheSettingsAndEachChangeIsAudited)
{
    const QString refused = QString::fromUtf8("بيانات الشركة يعدلها مدير النظام فقط");
    // Taken from the seeded row, whose three values (NULL, 0, Arial) are those each case puts
    // back, so it can serve as the expected result of every refused case.
    const QStringList before = rows("select RFAccFT, onhold, af1 from geninfo");
    const struct {
        const char* what;
        int level;
        bool adminRight;
        bool allowed;
    } cases[] = {
        {"a level-0 clerk", 0, false, false},
        {"level 3", 3, false, false},
        {"the administrator's right", 0, true, true},
        {"level 4", 4, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An allowed case leaves its values and audit rows behind, so both are cleared before the
        // next case; otherwise typing the same values again would be no change.
        exec("update geninfo set RFAccFT = NULL, onhold = 0, af1 = 'Arial'");
        exec("delete from traceop");
        MF->OperatorLevel = c.level;
        MF->IsVantoroAdmin = c.adminRight;
        // The old form still shows the previous case's row, so a new one is built once the row and
        // the operator's rights are in place.
        delete form.data();
        form = new TCompData;
        form->showEmbedded();
        boxes->clear();
        retype(form->dbedtRFAccFT, "113011099");
        QTest::mouseClick(form->dbchkonhold, Qt::LeftButton);
        QTest::mouseClick(form->navPost, Qt::LeftButton);
        form->fontDialog(1)->setCurrentFont(QFont("Tahoma"));
        // The system may lack Tahoma and offer another family, so the expected value is what the
        // dialog reports. It must differ from Arial, or Apply would have nothing to change.
        const QString family = form->fontDialog(1)->currentFont().family();  // what the system has
        ASSERT_NE(family, "Arial");
        form->fontApply(1);
        if (!c.allowed) {
            // Two refusals, one for the post and one for the font Apply: each path checks the
            // right for itself.
            EXPECT_EQ(boxes->texts(), (QStringList{refused, refused}));
            EXPECT_EQ(rows("select RFAccFT, onhold, af1 from geninfo"), before);
            EXPECT_EQ(count("select count(*) from traceop"), 0);
            // The refused post also ends the editing state.
            EXPECT_FALSE(form->editing());
            continue;
        }
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        // A row's columns come back joined with a bar, for example 113011099|1|Tahoma where that
        // font exists.
        EXPECT_EQ(rows("select RFAccFT, onhold, af1 from geninfo"), QStringList{"113011099|1|" + family});
        // One row per setting: the column, the old and the new value.
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1, more2) from traceop order by sn"),
                  (QStringList{QString::fromUtf8("تعديل بيانات الشركة|RFAccFT||113011099"),
                               QString::fromUtf8("تعديل بيانات الشركة|onhold|0|1"),
                               QString::fromUtf8("تعديل بيانات الشركة|af1|Arial|") + family}));
    }
    // Later tests of the suite use the same main window and expect an operator who may change the
    // settings.
    MF->OperatorLevel = 4;
    MF->IsVantoroAdmin = false;
}

// The ticket mailbox's address in the settings obeys the mailbox row's own
// rule (level 4 or the reserved administrator): the administrator's right
// below level 4 changes the other settings but not the address, and a post
// that carries it writes nothing at all.
TEST_F(CompDataTest, TheTicketMailboxAddressNeedsTheMailboxsRule)
{
    const QString refused = QString::fromUtf8("بريد قارئ التذاكر يعدله مدير النظام فقط");
    const struct {
        const char* what;
        int level;
        const char* operatorId;
        bool allowed;
    } cases[] = {
        {"the administrator's right at level 2", 2, "0001", false},
        {"the administrator's right at level 3", 3, "0001", false},
        {"level 4", 4, "0001", true},
        {"the reserved administrator", 0, "0000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("update geninfo set emailtkt = 'tickets@agency.ly', compname = 'شركة السفر'");
        exec("delete from traceop");
        MF->OperatorLevel = c.level;
        MF->OperatorIDNo = QString::fromLatin1(c.operatorId);
        // The administrator's right is on in every case, so the general rule for the settings is
        // always met and only the mailbox rule decides the outcome.
        MF->IsVantoroAdmin = true;
        delete form.data();
        form = new TCompData;
        form->showEmbedded();
        boxes->clear();
        retype(form->dbedtcompname, QString::fromUtf8("شركة الرحلات"));
        // Despite its name this box is the one for the emailtkt column, as the checks below show.
        // The company name is changed in the same post to show that the refusal holds back both.
        retype(form->dbedturl, "thief@elsewhere.com");
        QTest::mouseClick(form->navPost, Qt::LeftButton);
        if (!c.allowed) {
            EXPECT_EQ(boxes->texts(), QStringList{refused});
            EXPECT_EQ(rows("select emailtkt, compname from geninfo"),
                      QStringList{QString::fromUtf8("tickets@agency.ly|شركة السفر")});
            EXPECT_EQ(count("select count(*) from traceop"), 0);
            // The other settings alone still go through.
            boxes->clear();
            // Typing the stored address again makes that column unchanged. The company name is not
            // typed a second time: it is still in its box from the refused post, and this post
            // stores it.
            retype(form->dbedturl, "tickets@agency.ly");
            QTest::mouseClick(form->navPost, Qt::LeftButton);
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
            EXPECT_EQ(rows("select emailtkt, compname from geninfo"),
                      QStringList{QString::fromUtf8("tickets@agency.ly|شركة الرحلات")});
            continue;
        }
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        EXPECT_EQ(value("select emailtkt from geninfo").toString(), "thief@elsewhere.com");
        // One post with two changed columns leaves two audit rows, each with its old and its new
        // value.
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1, more2) from traceop order by sn"),
                  (QStringList{QString::fromUtf8("تعديل بيانات الشركة|compname|شركة السفر|شركة الرحلات"),
                               QString::fromUtf8("تعديل بيانات الشركة|emailtkt|tickets@agency.ly|thief@elsewhere.com")}));
    }
    MF->OperatorLevel = 4;
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->IsVantoroAdmin = false;
}

// Covers the three ways out of an edit that must not store a wrong value: cancelling, a number box
// that does not convert, and an emptied box, which means no value and not zero.
TEST_F(CompDataTest, CancelAndBadNumbersWriteNothing)
{
    retype(form->dbedtcompname, QString::fromUtf8("اسم لن يحفظ"));
    QTest::mouseClick(form->navCancel, Qt::LeftButton);
    EXPECT_EQ(form->dbedtcompname->text(), QString::fromUtf8("شركة السفر"));
    EXPECT_FALSE(form->editing());

    // Letters cannot be typed into a number box; a lone sign is refused at the post.
    retype(form->dbedttrprint, "x");
    EXPECT_EQ(form->dbedttrprint->text(), "");
    // A minus sign may begin a number, so the box lets it be typed; only the conversion at the
    // post finds that no number follows.
    retype(form->dbedttrprint, "-");
    retype(form->dbedtcompname, QString::fromUtf8("اسم آخر"));
    EXPECT_FALSE(form->post());
    EXPECT_EQ(boxes->texts(), QStringList{"'-' is not a valid integer value"});
    // The form stays in editing with the operator's text, so the number can be corrected without
    // typing the rest again.
    EXPECT_TRUE(form->editing());
    EXPECT_EQ(value("select compname from geninfo").toString(), QString::fromUtf8("شركة السفر"));
    EXPECT_EQ(value("select trprint from geninfo").toInt(), 1);

    // An emptied number box stores NULL.
    form->cancel();
    // The cancel before this drops both the lone sign and the other company name, so the emptied
    // number box is the only change posted.
    form->dbedttrprint->clear();
    EXPECT_TRUE(form->post());
    EXPECT_FALSE(value("select trprint from geninfo").isValid());
}

TEST_F(CompDataTest, IataBoxTakesDigitsAndClipboardKeysOnly)
{
    QLineEdit* box = form->dbedtiataid;
    box->setFocus();
    box->clear();
    // Of these keys 1, 2 and 3 are taken. The next text adds only its 5: the Arabic-Indic digit is
    // refused like the letter, which gives 1235.
    QTest::keyClicks(box, "12a3B-");
    type(box, QString::fromUtf8("٤ب5"));
    EXPECT_EQ(box->text(), "1235");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "123");
    // From the end of 123 the cursor moves before the 3, and Delete removes it, leaving 12.
    QTest::keyClick(box, Qt::Key_Left);  // keys that type nothing still work
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "12");

    // Ctrl+A selects all; Ctrl+V pastes whatever the clipboard holds.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "12");
    // The letter is there on purpose: the filter judges typed keys, not pasted text, so 77x pasted
    // after 12 gives 1277x.
    QGuiApplication::clipboard()->setText("77x");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "1277x");
    box->selectAll();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1277x");
}

TEST_F(CompDataTest, FontApplyStoresTheFamilyAndOkAloneDoesNot)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_GE(families.size(), 2);
    QString chosen;
    // Arial is left out because the row already holds it and storing it again would prove nothing.
    // The last family that passes is the one used.
    for (const QString& f : families)
        if (f != "Arial" && !QFontDatabase::isPrivateFamily(f))
            chosen = f;
    ASSERT_FALSE(chosen.isEmpty());

    // A pending edit of another box survives the refresh after Apply.
    retype(form->dbedtcompname, QString::fromUtf8("اسم قيد التعديل"));

    QString applied;
    // The double click does not return until the dialog closes, so the steps inside the dialog are
    // queued first and run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QFontDialog* dlg = form->dlgFont1;
        ASSERT_TRUE(dlg->isVisible());
        dlg->setCurrentFont(QFont(chosen));
        applied = dlg->currentFont().family();
        auto* buttons = dlg->findChild<QDialogButtonBox*>();
        buttons->button(QDialogButtonBox::Apply)->click();
        // The dialog is left by cancelling, so the family stored afterwards can only have come
        // from Apply.
        dlg->reject();
    });
    QTest::mouseDClick(form->dbedtaf1, Qt::LeftButton);
    // Also proves that the queued steps ran; otherwise the text would still be empty.
    ASSERT_EQ(applied, chosen);
    EXPECT_EQ(value("select af1 from geninfo").toString(), chosen);
    EXPECT_EQ(form->dbedtaf1->text(), chosen);
    EXPECT_EQ(form->dbedtcompname->text(), QString::fromUtf8("اسم قيد التعديل"));
    EXPECT_TRUE(form->editing());

    // The eighth dialog belongs to the fourth English line; OK alone stores nothing.
    QTimer::singleShot(0, [&] {
        QFontDialog* dlg = form->dlgFont8;
        ASSERT_TRUE(dlg->isVisible());
        dlg->setCurrentFont(QFont(chosen));
        dlg->accept();
    });
    form->fontBoxDblClick(8);
    EXPECT_FALSE(value("select ef4 from geninfo").isValid());
    EXPECT_EQ(form->dbedtef4->text(), "");
    // The dialog keeps the font accepted above, so applying now stores it in ef4, and ef1 stays as
    // seeded: the dialog's number picks the right column.
    form->fontApply(8);
    EXPECT_EQ(value("select ef4 from geninfo").toString(), chosen);
    EXPECT_EQ(value("select ef1 from geninfo").toString(), "Tahoma");
}

TEST_F(CompDataTest, LogoAndQrPicturesKeepTheirBytes)
{
    const QByteArray png = picture("PNG", Qt::red);
    // The answer is queued before the click, because the upload asks for the file at once.
    answerFile(writeFile("logo.png", png));
    QTest::mouseClick(form->btn2, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{"OK"});
    // Compared byte by byte with the file, so a picture decoded and encoded again on its way to
    // the table would fail here.
    EXPECT_EQ(bytes("select complogo from complogo"), png);

    // A second logo replaces the first; the name of the file does not matter.
    const QByteArray jpeg = picture("JPEG", Qt::blue);
    // The picture's kind is known from its content; this extension names no picture format.
    answerFile(writeFile("logo.asz", jpeg));
    QTest::mouseClick(form->btn2, Qt::LeftButton);
    EXPECT_EQ(value("select count(*) from complogo").toInt(), 1);
    EXPECT_EQ(bytes("select complogo from complogo"), jpeg);

    const QByteArray bmp = picture("BMP", Qt::green);
    answerFile(writeFile("qr.bmp", bmp));
    QTest::mouseClick(form->btn3, Qt::LeftButton);
    // The QR picture has a table of its own, so storing it must leave the logo as it was.
    EXPECT_EQ(bytes("select compqr from complogoqr"), bmp);
    EXPECT_EQ(bytes("select complogo from complogo"), jpeg);
    EXPECT_EQ(boxes->texts(), (QStringList{"OK", "OK", "OK"}));

    // Cancelling the file question does nothing.
    boxes->clear();
    // Forgets the earlier questions, so the count below is of this one alone. An empty path is how
    // the recorder gives a cancelled dialog.
    fileAnswers.clear();
    fileAnswers.answer(QString());
    MF->upload_logopic();
    EXPECT_EQ(fileAnswers.asked().size(), 1);
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(bytes("select complogo from complogo"), jpeg);
}

// A good logo is stored first, so that each refusal can be seen to leave it in place and not
// merely to store nothing.
TEST_F(CompDataTest, FilesThatAreNotAcceptedPicturesLeaveTheOldOne)
{
    const QByteArray png = picture("PNG", Qt::red);
    answerFile(writeFile("logo.png", png));
    MF->upload_logopic();
    boxes->clear();

    QByteArray gif;
    {
        QImage image(4, 4, QImage::Format_Indexed8);
        image.setColorCount(1);
        image.setColor(0, qRgb(0, 0, 0));
        image.fill(0);
        QBuffer b(&gif);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "GIF");
    }
    const QByteArray refused[] = {
        "not a picture at all",
        png.left(40),  // a PNG cut short
        gif,           // a picture, but not of the accepted kinds
        QByteArray(),
    };
    int n = 0;
    for (const QByteArray& data : refused) {
        // All of them are named .png, so only the content can be the reason for the refusal.
        answerFile(writeFile(QStringLiteral("bad%1.png").arg(++n), data));
        MF->upload_logopic();
    }
    // The fifth attempt names a file that was never written; it gets the same message as an
    // unreadable picture, hence five boxes in all.
    answerFile(files.path() + "/missing.png");
    MF->upload_logopic();
    EXPECT_EQ(boxes->boxes().size(), 5);
    for (const vui::ShownBox& box : boxes->boxes()) {
        EXPECT_EQ(box.type, vui::MsgType::Error);
        EXPECT_EQ(box.text, QString::fromUtf8("الملف المختار ليس صورة من نوع PNG او JPEG او BMP"));
    }
    EXPECT_EQ(value("select count(*) from complogo").toInt(), 1);
    EXPECT_EQ(bytes("select complogo from complogo"), png);
}

TEST_F(CompDataTest, RefusedInsertKeepsTheOldPicture)
{
    const QByteArray png = picture("PNG", Qt::red);
    answerFile(writeFile("logo.png", png));
    MF->upload_QRpic();
    boxes->clear();

    // The trigger makes the server refuse the insert while everything before it succeeds, which is
    // the moment at which the old picture could be lost.
    exec("create trigger complogoqr_refuse before insert on complogoqr for each row"
         " signal sqlstate '45000' set message_text = 'no more pictures'");
    answerFile(writeFile("new.bmp", picture("BMP", Qt::green)));
    MF->upload_QRpic();
    // Dropped before the checks, since a failed ASSERT leaves the test at once and the trigger
    // would stay on the table.
    exec("drop trigger complogoqr_refuse");

    // The operator reads the program's own message; the server's text is
    // for the log.
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_TRUE(boxes->boxes()[0].text.startsWith(QString::fromUtf8("لم يتم حفظ الصورة\n")))
        << boxes->boxes()[0].text.toStdString();
    EXPECT_FALSE(boxes->boxes()[0].text.contains("no more pictures"));
    EXPECT_EQ(value("select count(*) from complogoqr").toInt(), 1);
    EXPECT_EQ(bytes("select compqr from complogoqr"), png);
    // A transaction left open after the failure would take in whatever the main window does next
    // on this connection.
    EXPECT_FALSE(MF->MyConnection2.inTransaction());
}

TEST_F(CompDataTest, ClosingCopiesTheSettingsThatTakeEffectAtOnce)
{
    retype(form->dbedtcompname, QString::fromUtf8("شركة جديدة"));
    // Each underscore is read as a backslash when the path is copied, so this becomes
    // D:\Tickets\In in the main window.
    retype(form->dbedtairfilepath, "D:_Tickets_In");
    // This box feeds the currsymbole column, as the last check of the test shows, whatever its
    // name suggests.
    retype(form->dbedtisexzero, "USD");
    retype(form->dbedtcurrsymbole, "2");
    ASSERT_TRUE(form->post());
    form->Close();
    // A deferred delete waits for the event loop, which a test does not return to, so it is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(form.isNull());  // freed
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(MF->PrnOfficeName, QString::fromUtf8("شركة جديدة"));
    EXPECT_EQ(MF->GenAirFilePath, "D:\\Tickets\\In");
    EXPECT_EQ(MF->GenAF1, "Arial");
    // The currency takes effect at the next start.
    EXPECT_EQ(MF->GenxCurr, "LYD");
    EXPECT_EQ(MF->GenDecimalplaces, "0.000");
    EXPECT_EQ(value("select currsymbole from geninfo").toString(), "USD");
}

TEST_F(CompDataTest, ClosingWithoutARowKeepsTheFormAndTheSettings)
{
    // The form has read the row already, so the missing row is noticed only when closing reads the
    // settings again.
    exec("delete from geninfo");
    form->Close();
    // Delivers a deferred delete if closing had asked for one, so the check that the form still
    // exists means something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_FALSE(form.isNull());  // hidden, not freed
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8("لا يوجد بيانات للشركة")});
    EXPECT_EQ(MF->PrnOfficeName, QString::fromUtf8("شركة السفر"));
}

} // namespace
