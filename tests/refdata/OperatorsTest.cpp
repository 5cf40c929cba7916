// The operator forms over a real operators database: adding an operator with
// its rights row and audit row, the refusals of the add, the password change
// at each level, deletion by number, and the operator list's views.
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/Chg_pass.h"
#include "refdata/Del_user.h"
#include "refdata/New_user.h"
#include "refdata/OperatorList.h"
#include "refdata/UserSigns.h"
#include "refdata/core/Operators.h"
#include "shell/Lookups.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/Passwords.h"
#include "support/FormTesting.h"
#include "support/PasswordWaits.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

namespace {

using vtest::TempDatabase;

// The box texts are compared whole, character for character, and several tests share these five; a
// form that words its message differently fails every test that expects it.
const QString kAdded = QStringLiteral("تم اضافة هذا المشغل بنجاح");
const QString kMismatch = QStringLiteral("كلمة المرور والتأكيد غير متطابقتين");
const QString kWrongOld = QStringLiteral("كلمة المرور غير صحيحة");
const QString kChanged = QStringLiteral("تم تغيير كلمة المرور بنجاح");
const QString kBadMobile = QStringLiteral("رقم الهاتف النقال غير صحيح");

// The tests share one temporary database, made once for the suite. Each test is put back to the
// same four operators by SetUp, so a test may delete, rename or regrade them freely. What SetUp
// does not put back is MF->OperatorIDNo: a test that changes it sets it to 0001 again at its end.
class OperatorsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("opr")); }

    void SetUp() override
    {
        seedOperators();
        // A test before this one may have left MF at a lower level. Level 4 is the highest, so
        // unless a test lowers it the forms run with nothing refused for the level.
        MF->OperatorLevel = 4;
        MF->GenxDataBase = db->name();
        // The waits after wrong passwords are recorded and pass at once.
        waits.clear();
        // The recorder is given the address of the fixture's own list. It appends the seconds of
        // each wait asked for, in order, and so tests with a 64-second wait finish at once.
        vtest::recordPasswordWaits(db->name(), &waits);
        FormTest::SetUp();
    }
    // Static and free of form state, so the table-driven tests can also call it inside their loops
    // to start each case from the same rows.
    static void seedOperators()
    {
        // The reset must come before the inserts, which reuse the same numbers each time. The
        // loops that call this also count on the audit table being empty afterwards: they expect
        // exactly the rows of their own case in traceop.
        db->reset();
        // Two branches are enough to tell a choice from the default: the new-operator form starts
        // on branch 1, and the sample entry picks branch 2 by its name.
        exec(QString::fromUtf8("insert into branches (bid, bname) values (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        // The reserved administrator, and two operators who share a name.
        exec(QString::fromUtf8(
            "insert into login (userid, username, password50, userlevel, usersign, skinname) values"
            " ('0000', 'مدير فانتورو', '%1', 4, 'VX', 'Golden'),"
            " ('0001', 'مشغل الاختبار', '%2', 4, 'AH', 'Golden'),"
            " ('0002', 'سالم علي', '%3', 2, 'SA', 'Golden'),"
            " ('0003', 'سالم علي', '%4', 3, 'SB', 'Golden')")
                 .arg(SHA1Hex("admin"), SHA1Hex("test"), SHA1Hex("old2"), SHA1Hex("old3")));
        // 0000 gets no rights row, hence four login rows but three userights rows in the counts
        // below. A7 is set to 1 so that a right copied from an existing row into a new one would
        // show up.
        for (const char* id : {"0001", "0002", "0003"})
            exec(QStringLiteral("insert into userights (userid, xdatabase, A7) values ('%1', '%2', 1)")
                     .arg(QLatin1String(id), db->name()));
    }
    void TearDown() override
    {
        // Forms that a failed or finished test left open are deleted first, while the database and
        // the session they use are still there.
        deleteForms(New_user, Chg_pass, Del_user, OperatorList);
        // Takes the recorder away again: it holds a pointer to this fixture's list, which is gone
        // once the fixture is destroyed.
        passwords::setWait({});
        FormTest::TearDown();
    }
    // Seconds of each wait asked for before a password check, oldest first. A check with no wait
    // due adds nothing.
    QList<int> waits;

    // ---- the new-operator form
    static TNew_user* openNewUser() { return open(New_user); }
    // One complete set of box contents that the add accepts. The refusal cases start from it and
    // spoil one or two fields, so the refusal can come from nothing else. The sign is in lower
    // case to show that it is stored in upper case.
    struct Entry {
        QString userid = QStringLiteral("0007");
        QString sign = QStringLiteral("km");
        QString name = QStringLiteral("كريم محمود");
        QString tel = QStringLiteral("0912345678");
        QString email = QStringLiteral("karim@example.ly");
        QString mailPass = QStringLiteral("مرور-البريد");
        // Arabic letters, Arabic digits and a Latin letter together, so the password check is
        // tried on text outside ASCII.
        QString password = QStringLiteral("سر-٢٠٢٥x");
        QString confirm = QStringLiteral("سر-٢٠٢٥x");
        QString branchName = QStringLiteral("فرع بنغازي");
    };
    // The texts are set, not typed, so the key filters of the boxes do not run and a value such as
    // the sign K1 reaches the add itself. The branch is chosen by name and the form finds the
    // number; a name not in the list gives index -1, no choice.
    static void fill(TNew_user* f, const Entry& e)
    {
        f->edtUserID->setText(e.userid);
        f->edtUserSign->setText(e.sign);
        f->cmbBranchName->setCurrentIndex(f->cmbBranchName->findText(e.branchName));
        f->edtUserName->setText(e.name);
        f->edtTel->setText(e.tel);
        f->edtEmail->setText(e.email);
        f->edtEmailPass->setText(e.mailPass);
        f->edtPassword->setText(e.password);
        f->edtConfirm->setText(e.confirm);
    }
};

// Digests computed apart from the program, over the Windows-1256 bytes the
// agency's workstations always hashed.
TEST(SHA1HexTest, DigestOfTheArabicCodePageBytes)
{
    // The Latin texts have the same bytes in UTF-8 and in Windows-1256, so they check the hash
    // alone. The Arabic text is the one whose digest changes if the text is encoded in anything
    // but Windows-1256.
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"Pass 1", "efa11f2da55ea3f4f6d62eacd1c7d80b75ae8008"},
        {"كلمة السر", "9d7bb34b3ecd7b2eed12037794a3d59d56238c65"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SHA1Hex(QString::fromUtf8(c.text)), QLatin1String(c.digest)) << c.text;
}

// The stale rows set A7 and A99 to 1 in two databases. At the end one row is left under 0007, with
// every right 0, so the add has to clear the number's old rows in all databases before it inserts
// its own; otherwise the new operator would inherit rights.
TEST_F(OperatorsTest, AddWritesTheOperatorItsBareRightsRowAndOneAuditRow)
{
    // Rights rows left under the number by an operator deleted long ago.
    exec(QStringLiteral("insert into userights (userid, xdatabase, A7, A99) values ('0007', '%1', 1, 1),"
                        " ('0007', 'qorv_other', 1, 1)")
             .arg(db->name()));
    TNew_user* f = openNewUser();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("اضافة مشغل للنظام"));
    EXPECT_EQ(f->cmbBranchID->currentText(), "1");  // the first branch is pre-set
    EXPECT_EQ(f->cmbBranchName->currentText(), QStringLiteral("الفرع الرئيسي"));
    // The grid never offers the reserved administrator.
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    EXPECT_EQ(f->DBGrid1->value(0, "userid").toString(), "0001");

    Entry e;
    fill(f, e);
    EXPECT_EQ(f->cmbBranchID->currentText(), "2");  // the name chose the number
    // A real click, so the button's connection to the add is tested along with the add.
    QTest::mouseClick(f->btnAdd, Qt::LeftButton);

    ASSERT_EQ(boxes->texts(), QStringList{kAdded});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    // The rows are read over a connection of the test's own, which sees what the add has committed
    // and not what is still open on the form's connection. The same connection is needed below to
    // open the sealed mail password.
    vdb::Connection c;
    vtest::configure(c, db->name());
    vdb::Query q(c);
    q.add("select * from login where userid = '0007'");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("username").asString(), e.name);
    // The salted digest alone: no unsalted one is written.
    EXPECT_TRUE(q.field("password50").isNull());
    EXPECT_TRUE(passwords::slowHashMatches(e.password, q.field("passhash").asString()));
    // A new operator starts at level 0, the lowest of the range 0 to 4; together with the empty
    // rights row he can be granted things only by a later, separate change.
    EXPECT_EQ(q.field("userlevel").asInteger(), 0);
    EXPECT_EQ(q.field("usersign").asString(), "KM");
    EXPECT_EQ(q.field("SkinDir").asString(), "D:\\Skins");
    EXPECT_EQ(q.field("skinname").asString(), "Golden");
    // The number of the branch chosen by name, not the 1 the form had pre-set.
    EXPECT_EQ(q.field("officeid").asInteger(), 2);
    EXPECT_EQ(q.field("tel").asString(), e.tel);
    EXPECT_EQ(q.field("email").asString(), e.email);
    EXPECT_EQ(q.field("pcname").asString(), GetPCName());
    // The mail password sealed: neither as typed nor merely scrambled.
    const QString emailpass = q.field("emailpass").asString();
    EXPECT_TRUE(mailsecrets::isSealed(emailpass)) << emailpass.toStdString();
    EXPECT_NE(emailpass, e.mailPass);
    EXPECT_NE(emailpass, ScrambleText(e.mailPass, ScrambleSeed));
    EXPECT_EQ(mailsecrets::open(c, emailpass), std::optional<QString>(e.mailPass));
    EXPECT_TRUE(q.field("vrsyl").isNull());
    EXPECT_TRUE(q.field("vrsuz").isNull());

    // One rights row, for the current database, granting nothing.
    q.clear();
    q.add("select * from userights where userid = '0007'");
    q.open();
    // Asserted, because the fields below are read from the current row, and a second row would go
    // unread.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("xdatabase").asString(), db->name());
    // The rights columns are found by their capital A rather than listed, so a right added to the
    // table later is checked too. userid and xdatabase do not match.
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.fieldName(i).startsWith('A')) {
            EXPECT_EQ(q.field(i).asInteger(), 0) << q.fieldName(i).toStdString();
        }

    // Exactly one row, so the four reads that follow can do without a where clause.
    EXPECT_EQ(count("select count(*) from traceop"), 1);
    EXPECT_EQ(value("select Operation from traceop").toString(), QStringLiteral("اضافة مشغل"));
    EXPECT_EQ(value("select details from traceop").toString(), e.name);
    EXPECT_EQ(value("select more1 from traceop").toString(), "0007");
    EXPECT_EQ(value("select more2 from traceop").toString(), "KM");

    // The boxes are emptied, the name box has the focus, the grid shows the new row.
    for (QLineEdit* box : {f->edtUserID, f->edtUserSign, f->edtUserName, f->edtTel, f->edtEmail, f->edtEmailPass,
                           f->edtPassword, f->edtConfirm})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(f->edtUserName->hasFocus());
    // The three operators shown at the start and the new one; the reserved administrator is still
    // left out.
    EXPECT_EQ(f->DBGrid1->rowCount(), 4);
}

// One form stays open for all the cases and the tables are not seeded again in between, so a row
// written by one refused add would also fail the counts of the cases after it.
TEST_F(OperatorsTest, AddRefusalsShowTheirMessageAndWriteNothing)
{
    const QString warning = QStringLiteral("W:");
    struct Case {
        const char* what;
        // Applied to a fresh Entry for each case, so no change carries over to the next one.
        std::function<void(Entry&)> change;
        QStringList expected;  // "W:" marks a warning, anything else is an error
    };
    // Two cases fix the order of the checks. 0000 with a nine-digit mobile gives the
    // reserved-number message, so that check comes before the mobile; 0000 with a differing
    // confirmation gives the mismatch, so the passwords come before both. An empty required box is
    // refused without any message, and the sign sa is found equal to the stored SA.
    const QList<Case> cases = {
        {"an empty required box", [](Entry& e) { e.email.clear(); }, {}},
        {"a short number", [](Entry& e) { e.userid = "12"; }, {QStringLiteral("يجب ان يكون رقم المشغل مكون من 4 ارقام")}},
        {"a short sign", [](Entry& e) { e.sign = "K"; }, {QStringLiteral("يجب ان يكون رمز المشغل مكون من حرفين")}},
        {"a sign that is not letters", [](Entry& e) { e.sign = "K1"; }, {QStringLiteral("يجب ان يكون رمز المشغل مكون من حرفين")}},
        {"a confirmation that differs", [](Entry& e) { e.confirm = "other"; }, {warning + kMismatch}},
        {"the reserved number, before the mobile", [](Entry& e) { e.userid = "0000"; e.tel = "091234567"; },
         {QStringLiteral("هذا الرقم محجوز لمدير النظام")}},
        {"the reserved number, after the passwords", [](Entry& e) { e.userid = "0000"; e.confirm = "x"; },
         {warning + kMismatch}},
        {"a number in use", [](Entry& e) { e.userid = "0002"; }, {QStringLiteral("يوجد مشغل بنفس الرقم")}},
        {"a mobile of 9 digits", [](Entry& e) { e.tel = "091234567"; }, {kBadMobile}},
        {"a sign in use, typed in lower case", [](Entry& e) { e.sign = "sa"; }, {QStringLiteral("يوجد مشغل بنفس الرمز")}},
        {"no branch", [](Entry& e) { e.branchName.clear(); }, {warning + QStringLiteral("يجب تحديد الفرع")}},
    };
    TNew_user* f = openNewUser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry e;
        c.change(e);
        // Back to the first branch, so that choosing the second by name in fill is a change again;
        // a combo box signals nothing when the index it is given is the one it already has.
        f->cmbBranchID->setCurrentIndex(0);
        fill(f, e);
        // The number box is editable and can keep its text without a chosen item, so for the case
        // without a branch both its index and its text are cleared.
        if (e.branchName.isEmpty()) {
            f->cmbBranchID->setCurrentIndex(-1);
            f->cmbBranchID->setEditText(QString());
        }
        // Cleared after the filling, so that only the boxes raised by the add are compared.
        boxes->clear();
        f->btnAddClick();
        QStringList shown;
        for (const vui::ShownBox& b : boxes->boxes())
            shown << (b.type == vui::MsgType::Warning ? warning + b.text : b.text);
        EXPECT_EQ(shown, c.expected);
        // The list above marks warnings but lets any other kind through as an error; this catches
        // a refusal shown as a confirmation or a question.
        for (const vui::ShownBox& b : boxes->boxes())
            EXPECT_TRUE(b.type == vui::MsgType::Warning || b.type == vui::MsgType::Error);
        // The seeded counts: four operators, three rights rows because 0000 has none, and an empty
        // audit table.
        EXPECT_EQ(count("select count(*) from login"), 4);
        EXPECT_EQ(count("select count(*) from userights"), 3);
        EXPECT_EQ(count("select count(*) from traceop"), 0);
    }
    // A differing confirmation empties both boxes and sends the focus back.
    Entry e;
    e.confirm = "other";
    fill(f, e);
    f->btnAddClick();
    EXPECT_TRUE(f->edtPassword->text().isEmpty());
    EXPECT_TRUE(f->edtConfirm->text().isEmpty());
    EXPECT_TRUE(f->edtPassword->hasFocus());
}

TEST_F(OperatorsTest, AddWritesTheLoginAndRightsRowsTogetherOrNeither)
{
    // The login row refused, or the audit row that follows it: the add
    // writes nothing.
    TNew_user* f = openNewUser();
    // A trigger that refuses the insert makes the add fail at a known step. With traceop the login
    // row has already gone in when the failure comes, so the case passes only if the whole add
    // runs in one transaction that is rolled back.
    for (const char* table : {"login", "traceop"}) {
        SCOPED_TRACE(table);
        boxes->clear();
        exec(QStringLiteral("create trigger add_refuse before insert on %1 for each row"
                            " signal sqlstate '45000' set message_text = 'refused'")
                 .arg(QLatin1String(table)));
        // The form is the same one in both rounds, so the boxes are filled again before each
        // click.
        fill(f, Entry());
        QTest::mouseClick(f->btnAdd, Qt::LeftButton);
        // Dropped before the checks, so that the second round can create a trigger of the same
        // name.
        exec("drop trigger add_refuse");

        // 1644 is the number MySQL gives to an error raised with signal. The box shows this number
        // in the program's own words; the trigger's text, refused, does not reach the clerk.
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")});
        EXPECT_EQ(count("select count(*) from userights where userid = '0007'"), 0);
        EXPECT_EQ(count("select count(*) from login where userid = '0007'"), 0);
        EXPECT_EQ(count("select count(*) from traceop"), 0);
        // MF's connection is shared, so a transaction left open here would take in whatever is
        // written over it next.
        EXPECT_FALSE(MF->MyConnection2.inTransaction());
    }
}

TEST_F(OperatorsTest, AddRefusesANumberOrSignTakenSinceTheFormChecked)
{
    // What the save itself finds, whatever the form tested before.
    operators::NewOperator op;
    // 0002 is in use while the sign zz is free, so the answer must be about the number.
    op.userid = "0002";
    op.usersign = "zz";
    op.username = "x";
    op.password = "p";
    EXPECT_EQ(operators::addOperator(MF->MyConnection2, op, db->name()), operators::AddResult::NumberTaken);
    // Now the number is free and the sign is not: sb is the SB of 0003, which shows that the save
    // compares signs without regard to case.
    op.userid = "0009";
    op.usersign = "sb";
    EXPECT_EQ(operators::addOperator(MF->MyConnection2, op, db->name()), operators::AddResult::SignTaken);
    EXPECT_EQ(count("select count(*) from login"), 4);
    EXPECT_EQ(count("select count(*) from userights"), 3);
    // The sign is still the taken sb, yet the call throws instead of answering SignTaken: the
    // reserved number is looked at first. It is an exception and not a result because a caller
    // must not get this far with 0000.
    op.userid = "0000";
    EXPECT_THROW(operators::addOperator(MF->MyConnection2, op, db->name()), std::invalid_argument);
    // A mail password longer than a clerk may type, whatever the box let through.
    op.userid = "0009";
    op.usersign = "zz";
    // One character over the limit, with a free number and a free sign, so that nothing else can
    // be the reason.
    op.emailpass = QString(mailsecrets::kTypedPasswordMax + 1, QLatin1Char('m'));
    EXPECT_THROW(operators::addOperator(MF->MyConnection2, op, db->name()), std::invalid_argument);
    EXPECT_EQ(count("select count(*) from login"), 4);
}

TEST_F(OperatorsTest, NewOperatorsMailPasswordIsHeldToWhatAClerkMayType)
{
    TNew_user* f = openNewUser();
    // The box stops typing at the limit by itself; mailPasswordTooLong and the throw in
    // addOperator are there for a text that arrives any other way.
    EXPECT_EQ(f->edtEmailPass->maxLength(), mailsecrets::kTypedPasswordMax);
    // One character too many, 51, since the message names 50 as the limit. The outcome also names
    // the box that is to get the focus.
    const std::optional<core::Outcome<>> refused =
        operators::mailPasswordTooLong(QString(mailsecrets::kTypedPasswordMax + 1, QChar(0x0633)));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, QStringLiteral("كلمة المرور البريد اطول من 50 حرفاً"));
    EXPECT_EQ(refused->focus, "edtEmailPass");
    // The widest a clerk may type, of characters of three bytes, is stored
    // sealed and opens whole.
    Entry e;
    // The limit counts characters, not bytes: 50 euro signs make 150 bytes in UTF-8 and must still
    // be accepted. Sealing makes the text longer still, and the column has to hold all of it, or
    // it would not open again.
    e.mailPass = QString(mailsecrets::kTypedPasswordMax, QChar(0x20AC));
    EXPECT_FALSE(operators::mailPasswordTooLong(e.mailPass).has_value());
    fill(f, e);
    f->btnAddClick();
    ASSERT_EQ(boxes->texts(), QStringList{kAdded});
    vdb::Connection c;
    vtest::configure(c, db->name());
    const QString stored = value("select emailpass from login where userid = '0007'").toString();
    EXPECT_TRUE(mailsecrets::isSealed(stored));
    EXPECT_EQ(mailsecrets::open(c, stored), std::optional<QString>(e.mailPass));
}

TEST_F(OperatorsTest, NewOperatorBoxesFilterKeysAndCheckOnLeaving)
{
    TNew_user* f = openNewUser();
    f->edtUserID->setFocus();
    // Typed key by key, so the filter sees each one: of 1, a, 2, -, 3, 4 the four digits stay.
    QTest::keyClicks(f->edtUserID, "1a2-34");
    EXPECT_EQ(f->edtUserID->text(), "1234");
    QTest::keyClick(f->edtUserID, Qt::Key_Return);
    EXPECT_TRUE(f->edtUserSign->hasFocus());
    QTest::keyClicks(f->edtUserSign, "k1");
    // QTest's keyClicks reduces each character to Latin-1, which has no Arabic letters, so this
    // one is typed through the test library's own helper. The sign takes Latin letters only: k, 1,
    // ب, m leave km.
    vtest::type(f->edtUserSign, QStringLiteral("ب"));
    QTest::keyClicks(f->edtUserSign, "m");
    EXPECT_EQ(f->edtUserSign->text(), "km");
    QTest::keyClick(f->edtUserSign, Qt::Key_Return);  // leaving upper-cases the sign
    EXPECT_EQ(f->edtUserSign->text(), "KM");
    EXPECT_TRUE(f->cmbBranchID->hasFocus());

    // A branch that is not in the list empties its box.
    f->cmbBranchID->setEditText("9");
    f->edtUserName->setFocus();
    // The first box of the whole test: the keys dropped from the number and sign boxes above were
    // dropped without a word. Branch 9 is not one of the two seeded.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الاختيار غير موجود")});
    EXPECT_EQ(f->cmbBranchID->currentText(), "");
    boxes->clear();
    // Now the other way round: a name typed in full, not picked from the list, sets the number box
    // to 2 when the focus leaves.
    f->cmbBranchName->setFocus();
    f->cmbBranchName->setEditText(QStringLiteral("فرع بنغازي"));
    f->edtUserName->setFocus();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(f->cmbBranchID->currentText(), "2");

    // The mobile number: 9 digits are refused on leaving, 10 are not.
    f->edtTel->setFocus();
    // The x is dropped, which leaves 091234567, nine digits and one short of a mobile number.
    QTest::keyClicks(f->edtTel, "09123x4567");
    EXPECT_EQ(f->edtTel->text(), "091234567");
    f->edtEmail->setFocus();
    EXPECT_EQ(boxes->texts(), QStringList{kBadMobile});
    f->edtTel->setFocus();
    // The refusal left the nine digits in the box, so one more key makes ten.
    QTest::keyClicks(f->edtTel, "8");
    f->edtEmail->setFocus();
    // Still the one box from the nine digits; the ten-digit number added none.
    EXPECT_EQ(boxes->texts().size(), 1);

    // A space is refused in the passwords.
    f->edtPassword->setFocus();
    // Unlike the filters above, the password boxes say why the key was refused. The letters around
    // the space are kept.
    QTest::keyClicks(f->edtPassword, "a b");
    EXPECT_EQ(f->edtPassword->text(), "ab");
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("الفراغ غير مقبول"));
    QTest::keyClick(f->edtPassword, Qt::Key_Return);
    EXPECT_TRUE(f->edtConfirm->hasFocus());
}

TEST_F(OperatorsTest, DoubleClickGivesTheRowsOperatorAnotherDatabase)
{
    // Both databases are made before the form is opened, because its list of databases is looked
    // at right after opening.
    TempDatabase other(TempDatabase::Company, QStringLiteral("qoropr"));
    // Named like a company but not made by the company scripts (no version
    // stamp): anyone with the right to make a database could have made it.
    TempDatabase foreign(TempDatabase::Empty, QStringLiteral("qoroprx"));
    TNew_user* f = openNewUser();
    const int i = f->cmbDatabase->findText(other.name());
    // Without an index the rest of the test would choose no database and prove nothing.
    ASSERT_GE(i, 0);
    EXPECT_EQ(f->cmbDatabase->findText(db->name()), -1);  // not a company database name
    EXPECT_EQ(f->cmbDatabase->findText(foreign.name()), -1);

    // Without a chosen database a double-click asks nothing.
    f->DBGrid1->setCurrentRow(1);
    f->DBGrid1DblClick();
    EXPECT_TRUE(boxes->texts().isEmpty());

    f->cmbDatabase->setCurrentIndex(i);
    f->edtUserID->setText("0003");  // the row decides, not the number box
    // One prepared answer serves one question. The first double-click gets this No and writes
    // nothing; the second finds no prepared answer, gets the recorder's default, which agrees, and
    // writes the row. The other tests use answer in the same way.
    boxes->answer(vui::mrNo);
    f->DBGrid1DblClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from userights where xdatabase = '%1'").arg(other.name())), 0);
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب في اضافة هذا المشغل لقاعدة البيانات المحددة"),
                                           QStringLiteral("هل ترغب في اضافة هذا المشغل لقاعدة البيانات المحددة")}));
    // 0002 from the grid's current row, although the number box holds 0003.
    EXPECT_EQ(value(QStringLiteral("select userid from userights where xdatabase = '%1'").arg(other.name())).toString(),
              "0002");
    // This reads the value of A7, not a number of rows. 0002 has A7 set in the current database,
    // so a 0 here shows that his rights are not carried over to the other one.
    EXPECT_EQ(count(QStringLiteral("select A7 from userights where xdatabase = '%1'").arg(other.name())), 0);
    // A rights row written is audited, as every write of the rights.
    EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1) from traceop"
                   " where Operation = 'اضافة مشغل لقاعدة بيانات'"),
              QStringList{QStringLiteral("اضافة مشغل لقاعدة بيانات|0002|") + other.name()});

    boxes->clear();
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("هذا المشغل مضاف لقاعدة البيانات المحددة من قبل"));
    // A second row for the same operator and database would leave two sets of rights for one
    // login, so the repeat must add none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from userights where xdatabase = '%1'").arg(other.name())), 1);
}

// Setting a value through the model is what the grid's cell editor does in the end, so the tests
// can edit a cell without opening an editor. The write goes to the table at once; no save step
// follows.
TEST_F(OperatorsTest, GridEditsWhatItShouldAndCtrlDeleteRemovesTheOperatorWithItsRights)
{
    TNew_user* f = openNewUser();
    vui::QueryModel* m = f->DBGrid1->queryModel();
    // The two columns that identify the row stay read-only; the number is also what ties the login
    // row to the rights rows.
    EXPECT_FALSE(m->flags(m->index(0, m->columnIndex("userid"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, m->columnIndex("id"))) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->setData(m->index(1, m->columnIndex("userlevel")), "3"));
    EXPECT_EQ(count("select userlevel from login where userid = '0002'"), 3);
    // Another operator's sign is refused by the table.
    EXPECT_FALSE(m->setData(m->index(1, m->columnIndex("usersign")), "SB"));
    EXPECT_EQ(value("select usersign from login where userid = '0002'").toString(), "SA");
    boxes->clear();

    f->DBGrid1->setFocus();
    f->DBGrid1->setCurrentRow(1);
    // The cancelled question leaves the row; the second Ctrl+Delete is answered by the default and
    // deletes it.
    boxes->answer(vui::mrCancel);
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from login"), 4);
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), (QStringList{"Delete record?", "Delete record?"}));
    EXPECT_EQ(count("select count(*) from login where userid = '0002'"), 0);
    // The rights go with the operator, so nothing is left for a later operator under the same
    // number.
    EXPECT_EQ(count("select count(*) from userights where userid = '0002'"), 0);
    EXPECT_EQ(count("select count(*) from login where userid = '0003'"), 1);
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
}

// Each case seeds the tables again, takes the actor's place in MF, opens a new form and tries one
// cell or one deletion. Four things are then compared: whether the model accepted the value, the
// boxes shown, the login rows and the audit rows.
TEST_F(OperatorsTest, GridKeepsEachOperatorWithinHisOwnLevelSignAndBranchAndAuditsEveryChange)
{
    const QString ownLevel = QStringLiteral("لا يمكن للمشغل تغيير مستواه");
    const QString rowAbove = QStringLiteral("لا يمكن تعديل مشغل مستواه أعلى من مستواك");
    const QString levelAbove = QStringLiteral("لا يمكن منح مستوى أعلى من مستواك");
    const QString range = QStringLiteral("المستوى يجب أن يكون من 0 إلى 4");
    const QString deleteAbove = QStringLiteral("لا يمكن حذف مشغل مستواه أعلى من مستواك");
    const QString ownIdentity = QStringLiteral("لا يمكن للمشغل تغيير رمزه أو فرعه");
    const QString signTaken = QStringLiteral("هذا الرمز مستخدم لمشغل آخر");
    struct Case {
        const char* actor;
        int actorLevel;
        const char* target;
        const char* column;  // nullptr: Ctrl+Delete of the row
        const char* value;
        QString refusal;     // empty: written
        const char* audit;   // the audit row's operation, more1 and more2; nullptr: none
    };
    // Levels before each case: 0000 4, 0001 4, 0002 2, 0003 3.
    const Case cases[] = {
        {"0002", 2, "0002", "userlevel", "4", ownLevel, nullptr},
        {"0002", 2, "0003", "userlevel", "0", rowAbove, nullptr},
        {"0002", 2, "0003", "username", "x", rowAbove, nullptr},
        {"0003", 3, "0002", "userlevel", "4", levelAbove, nullptr},
        {"0003", 3, "0002", "userlevel", "3", {}, "تغيير مستوى مشغل|0002|2|3"},
        {"0003", 3, "0002", "username", "سالم", {}, "تغيير اسم مشغل|0002|سالم علي|سالم"},
        // Below the highest level an operator keeps his own sign and branch,
        // and nobody takes a colleague's sign.
        {"0002", 2, "0002", "officeid", "99", ownIdentity, nullptr},
        {"0002", 2, "0002", "usersign", "QQ", ownIdentity, nullptr},
        {"0003", 3, "0003", "usersign", "SA", ownIdentity, nullptr},
        {"0003", 3, "0002", "usersign", "SB", signTaken, nullptr},
        {"0003", 3, "0002", "usersign", "sb", signTaken, nullptr},
        {"0003", 3, "0002", "usersign", "QQ", {}, "تغيير رمز مشغل|0002|SA|QQ"},
        {"0003", 3, "0002", "officeid", "2", {}, "تغيير فرع مشغل|0002||2"},
        {"0003", 3, "0002", "empglaccno", "1101", {}, "تغيير حساب مشغل|0002||1101"},
        {"0001", 4, "0001", "officeid", "2", {}, "تغيير فرع مشغل|0001||2"},
        {"0001", 4, "0001", "usersign", "AZ", {}, "تغيير رمز مشغل|0001|AH|AZ"},
        {"0001", 4, "0002", "userlevel", "5", range, nullptr},
        {"0001", 4, "0002", "userlevel", "-1", range, nullptr},
        {"0001", 4, "0002", "userlevel", "x", range, nullptr},
        {"0001", 4, "0001", "userlevel", "3", ownLevel, nullptr},
        {"0001", 4, "0003", "userlevel", "4", {}, "تغيير مستوى مشغل|0003|3|4"},
        {"0000", 4, "0001", "userlevel", "2", {}, "تغيير مستوى مشغل|0001|4|2"},
        {"0002", 2, "0003", nullptr, nullptr, deleteAbove, nullptr},
        {"0003", 3, "0001", nullptr, nullptr, deleteAbove, nullptr},
        {"0003", 3, "0002", nullptr, nullptr, {}, "حذف مشغل|0002|سالم علي|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actor << " (" << c.actorLevel << ") " << c.target << " "
                                        << (c.column ? c.column : "delete") << " " << (c.value ? c.value : ""));
        // The actions of the case before may have changed levels or deleted 0002, and its audit
        // row must go too.
        seedOperators();
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.actorLevel;
        // Taken before the form opens and holding every column the cases edit, so a refused case
        // can be compared with the whole table and not just with the target's row.
        const QStringList before =
            rows("select userid, username, userlevel, usersign, officeid, empglaccno from login order by userid");
        TNew_user* f = openNewUser();
        vui::QueryModel* m = f->DBGrid1->queryModel();
        // The row is found by the number, as the grid has no row for 0000 and so its rows do not
        // match the order of the table.
        int row = -1;
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            if (f->DBGrid1->value(r, "userid").toString() == QLatin1String(c.target))
                row = r;
        ASSERT_GE(row, 0);
        boxes->clear();
        if (c.column) {
            const bool written = m->setData(m->index(row, m->columnIndex(c.column)), QString::fromUtf8(c.value));
            EXPECT_EQ(written, c.refusal.isEmpty());
            if (written) {
                // Read back from the database and not from the grid, which could show a value it
                // failed to store.
                EXPECT_EQ(value(QStringLiteral("select %1 from login where userid = '%2'")
                                    .arg(QLatin1String(c.column), QLatin1String(c.target)))
                              .toString(),
                          QString::fromUtf8(c.value));
            }
        } else {
            f->DBGrid1->setFocus();
            f->DBGrid1->setCurrentRow(row);
            QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(count(QStringLiteral("select count(*) from login where userid = '%1'").arg(c.target)),
                      c.refusal.isEmpty() ? 0 : 1);
        }
        // A deletion is asked about first and refused after the answer, so a refused one shows two
        // boxes, the question and then the reason.
        QStringList expectedBoxes;
        if (!c.column)
            expectedBoxes << QStringLiteral("Delete record?");
        if (!c.refusal.isEmpty())
            expectedBoxes << c.refusal;
        EXPECT_EQ(boxes->texts(), expectedBoxes);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(
                rows("select userid, username, userlevel, usersign, officeid, empglaccno from login order by userid"),
                before);
        }
        // concat_ws leaves out a NULL together with its separator. Without the coalesce an empty
        // old value would give 0002|2 instead of 0002||2, and the old and new values could not be
        // told apart.
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                       " from traceop"),
                  c.audit ? QStringList{QString::fromUtf8(c.audit)} : QStringList{});
        // The next round opens the form anew under another actor, so this one has to go first.
        deleteForms(New_user);
    }
    // SetUp puts back the level but not the number, which the next test would otherwise inherit.
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

TEST_F(OperatorsTest, PasswordChangeByLevel)
{
    // What the change is expected to end in. Both means that a wrong old password and a differing
    // confirmation are reported together, in that order, rather than the second one being held
    // back.
    enum Expect { Stored, WrongOld, Mismatch, Both };
    struct Case {
        int level;
        bool rightOld;
        bool confirmed;
        Expect expect;
        // Defaults for the usual case, operator 0001 changing the password of a level-3 operator;
        // the rows that need another actor or target give the last two values themselves.
        const char* actor = "0001";
        int targetLevel = 3;  // operator 0003
    };
    // The level goes into MF and not into the actor's login row, so 0001 can play every level
    // while his row still says 4. The target's level, in contrast, is written to the table.
    const Case cases[] = {
        // Below level 3 the old password is asked, level 1 included.
        {0, true, true, Stored},   {0, false, true, WrongOld}, {0, true, false, Mismatch}, {0, false, false, Both},
        {2, true, true, Stored},   {2, false, true, WrongOld}, {2, false, false, Both},
        {1, true, true, Stored},   {1, false, true, WrongOld}, {1, false, false, Both},
        // Level 3 and above over another operator of no higher level: not asked.
        {3, false, true, Stored},  {3, false, false, Mismatch},
        {4, false, true, Stored},  {4, true, false, Mismatch},
        // ... but asked over an operator of a higher level, and for one's own.
        {3, false, true, WrongOld, "0001", 4}, {4, true, true, Stored, "0001", 4},
        {3, false, true, WrongOld, "0003"},     {3, true, true, Stored, "0003"},
        // The reserved administrator is never asked.
        {1, false, true, Stored, "0000", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " old " << c.rightOld << " confirmed " << c.confirmed
                                        << " by " << c.actor << " over level " << c.targetLevel);
        // Undoes the case before: the unsalted old3 comes back, the salted digest goes, and the
        // failures are cleared, since a count left over would add waits and change which password
        // is right.
        exec(QStringLiteral("update login set password50 = '%1', passhash = NULL, failedlogins = 0, lastfailure = NULL,"
                            " userlevel = %2 where userid = '0003'")
                 .arg(SHA1Hex("old3"))
                 .arg(c.targetLevel));
        exec("delete from traceop");
        boxes->clear();
        MF->OperatorLevel = c.level;
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        TChg_pass* f = open(Chg_pass);
        // The second "سالم علي" is operator 0003.
        const int index = f->userIds.indexOf("0003");
        ASSERT_GE(index, 0);
        // userIds runs in step with the items of cmbUser. The name cannot identify the operator
        // here, since 0002 and 0003 have the same one, so the choice goes by the index of the
        // number.
        EXPECT_EQ(f->cmbUser->itemText(index), QStringLiteral("سالم علي"));
        f->cmbUser->setCurrentIndex(index);
        f->edtOldPass->setText(c.rightOld ? "old3" : "wrong");
        f->edtNewPass->setText("new3-pass");
        f->edtConfirm->setText(c.confirmed ? "new3-pass" : "new4-pass");
        f->btnChangeClick();

        QStringList expected;
        switch (c.expect) {
        case Stored: expected = {kChanged}; break;
        case WrongOld: expected = {kWrongOld}; break;
        case Mismatch: expected = {kMismatch}; break;
        case Both: expected = {kWrongOld, kMismatch}; break;
        }
        EXPECT_EQ(boxes->texts(), expected);
        // Whatever was refused, the old password must still be the right one; a change made
        // halfway would leave neither.
        EXPECT_EQ(passwords::check(MF->MyConnection2, "0003", c.expect == Stored ? "new3-pass" : "old3"),
                  passwords::Check::Right);
        if (c.expect == Stored) {
            // The changed password has its salted digest only.
            EXPECT_EQ(count("select count(*) from login where userid = '0003' and password50 is null"), 1);
        }
        // The other operator of the same name keeps his password.
        EXPECT_EQ(value("select password50 from login where userid = '0002'").toString(), SHA1Hex("old2"));
        // A wrong old password leaves its audit row.
        EXPECT_EQ(count("select count(*) from traceop"), c.expect == Mismatch ? 0 : 1);
        // Both writes one audit row, not two: the wrong old password is recorded, the differing
        // confirmation is not.
        if (c.expect == WrongOld || c.expect == Both) {
            EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1) from traceop"),
                      QStringList{QStringLiteral("محاولة تغيير كلمة مرور فاشلة|سالم علي|0003")});
        }
        if (c.expect == Stored) {
            // The three spaces at the end belong to the stored text, so a search or a comparison
            // without them finds nothing.
            EXPECT_EQ(value("select Operation from traceop").toString(), QStringLiteral("تغيير كلمة المرور بنجاح   "));
            EXPECT_EQ(value("select more1 from traceop").toString(), "0003");
            EXPECT_TRUE(vtest::freed(Chg_pass));  // closed and freed
        } else {
            // Only the boxes that were wrong are emptied: the old password after a wrong one, the
            // new password and its confirmation when they differ. The clerk types again just that
            // part.
            if (c.expect != Mismatch) {
                EXPECT_TRUE(f->edtOldPass->text().isEmpty());
            }
            if (c.expect == Mismatch || c.expect == Both) {
                EXPECT_TRUE(f->edtNewPass->text().isEmpty());
                EXPECT_TRUE(f->edtConfirm->text().isEmpty());
            }
            // A refused change leaves the form open, so the test deletes it before the next case
            // opens another.
            delete f;
        }
    }
    MF->OperatorIDNo = QStringLiteral("0001");
}

// The waits the check asked for, each the remaining part of the wait the
// count gives: a second or two gone by on a loaded machine between the
// failure and the next check shortens it, never lengthens it.
::testing::AssertionResult waitedAbout(const QList<int>& waits, const QList<int>& whole)
{
    bool same = waits.size() == whole.size();
    // A wait may fall short of the whole by up to 2 seconds but not below 1: for 64 the values 62
    // to 64 pass, for 2 the values 1 and 2, and for 1 just the 1. A longer wait than the whole
    // fails.
    for (qsizetype i = 0; same && i < waits.size(); ++i)
        same = waits[i] <= whole[i] && waits[i] >= std::max(1, whole[i] - 2);
    if (same)
        return ::testing::AssertionSuccess();
    // Both lists go into the message, as a bare false would not show which of the waits was off.
    QStringList w, e;
    for (int x : waits)
        w << QString::number(x);
    for (int x : whole)
        e << QString::number(x);
    return ::testing::AssertionFailure() << "waited " << w.join(QLatin1Char(',')).toStdString() << ", expected about "
                                         << e.join(QLatin1Char(',')).toStdString();
}

// Ten wrong guesses are made through the form, then the same count is looked at from a second
// connection, and last the right password is given. The waits are recorded, not waited, so the
// whole run takes no minutes.
TEST_F(OperatorsTest, WrongOldPasswordsWaitLongerOnEveryConnectionAndAreAudited)
{
    // A level-0 clerk guesses the password of operator 0003 (level 3).
    exec("delete from traceop");
    MF->OperatorLevel = 0;
    MF->OperatorIDNo = QStringLiteral("0002");
    TChg_pass* f = open(Chg_pass);
    const int target = f->userIds.indexOf("0003");
    ASSERT_GE(target, 0);
    // Every box is set again on each attempt, because a wrong old password empties its box. The
    // new password and the confirmation agree, so the old one alone decides.
    const auto attempt = [&](const QString& old) {
        f->cmbUser->setCurrentIndex(target);
        f->edtOldPass->setText(old);
        f->edtNewPass->setText("taken-over");
        f->edtConfirm->setText("taken-over");
        f->btnChangeClick();
    };
    // Ten guesses give nine waits. The wait doubles with each failure: 1 second after the first, 2
    // after the second, 32 after the sixth, and from the seventh on it stays at 64.
    for (int guess = 0; guess < 10; ++guess)
        attempt(QStringLiteral("guess-%1").arg(guess));
    EXPECT_EQ(boxes->texts(), QStringList(10, kWrongOld));
    // The first guess is checked at once, each next one later.
    EXPECT_TRUE(waitedAbout(waits, {1, 2, 4, 8, 16, 32, 64, 64, 64}));
    // One audit row for each guess. OpID is AH, the sign of 0001, because the test changes the
    // number and the level in MF and leaves the rest of the session as it was.
    EXPECT_EQ(rows("select concat_ws('|', OpID, Operation, details, more1) from traceop"),
              QStringList(10, QStringLiteral("AH|محاولة تغيير كلمة مرور فاشلة|سالم علي|0003")));
    // check compares the password without waiting or counting, so it can be used here in the
    // middle: the wait found below is still the full 64 and the count still 10.
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0003", "old3"), passwords::Check::Right);

    // The count is the operator's, kept in the database: another
    // workstation's connection waits as long, also for its login.
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.open();
    // pendingWait tells the seconds still due and does not wait them, so it adds nothing to the
    // recorded list.
    EXPECT_TRUE(waitedAbout({passwords::pendingWait(other, "0003")}, {64}));
    waits.clear();
    // checkCounted is the form's way of checking: it waits out what is due, then compares, then
    // counts the failure. That makes the count 11.
    EXPECT_EQ(passwords::checkCounted(other, "0003", "guess-10"), passwords::Check::Wrong);
    EXPECT_TRUE(waitedAbout(waits, {64}));
    EXPECT_EQ(count("select failedlogins from login where userid = '0003'"), 11);
    // Other operators are not slowed down.
    EXPECT_EQ(passwords::pendingWait(other, "0002"), 0);

    // The right one, after its wait, changes the password and clears the count.
    waits.clear();
    boxes->clear();
    // The right password gets no shorter wait than a wrong one, so the time taken gives nothing
    // away before the check. After eleven failures it is still 64.
    attempt(QStringLiteral("old3"));
    EXPECT_TRUE(waitedAbout(waits, {64}));
    EXPECT_EQ(boxes->texts(), QStringList{kChanged});
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0003", "taken-over"), passwords::Check::Right);
    // The success cleared the count in the database, so the other connection sees nothing due
    // either.
    EXPECT_EQ(passwords::pendingWait(other, "0003"), 0);
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

TEST_F(OperatorsTest, PasswordChangeListLeavesOutTheAdministratorAndNeedsEveryBox)
{
    TChg_pass* f = open(Chg_pass);
    EXPECT_EQ(f->userIds, (QStringList{"0001", "0002", "0003"}));
    f->cmbUser->setCurrentIndex(0);
    // The confirmation box is left empty on purpose; a form with an empty box does nothing, not
    // even show a message.
    f->edtNewPass->setText("n");
    f->btnChangeClick();  // no confirmation: nothing happens
    EXPECT_TRUE(boxes->texts().isEmpty());
    // An operator deleted meanwhile is reported, not "changed".
    exec("delete from login where userid = '0001'");
    // The list was read before the deletion, so index 0 still stands for 0001. The missing row
    // comes to light when the form goes to change the password.
    f->edtConfirm->setText("n");
    f->btnChangeClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا المشغل غير موجود")});
    EXPECT_EQ(count("select count(*) from traceop"), 0);
    // After the refusal the list is read again and no longer offers the deleted operator.
    EXPECT_EQ(f->userIds, (QStringList{"0002", "0003"}));
}

TEST_F(OperatorsTest, DeleteByNumberOfOneOfTwoOperatorsWithTheSameName)
{
    // A second rights row in another database, so the test can see that the deletion clears the
    // number's rights everywhere and not just in the current database.
    exec(QStringLiteral("insert into userights (userid, xdatabase) values ('0003', 'qorv_other')"));
    MF->OperatorLevel = 4;
    // The reserved administrator is in this list, unlike the one of the password change; his
    // deletion is refused when it is tried.
    TDel_user* f = open(Del_user);
    EXPECT_EQ(f->cmbUserID->count(), 4);  // every operator

    // Typing the number and leaving the box picks the name.
    f->cmbUserID->setFocus();
    // The text is set without choosing an item, as when a clerk types the number, so the form has
    // to look it up when the box loses the focus.
    f->cmbUserID->setEditText("0003");
    f->edtPassword->setFocus();
    // The name is the same for 0002 and 0003, so it proves nothing by itself. The two boxes list
    // the operators in the same order, and the index tells which of the two was picked.
    ASSERT_EQ(f->cmbUserName->currentText(), QStringLiteral("سالم علي"));
    ASSERT_EQ(f->cmbUserName->currentIndex(), f->cmbUserID->findText("0003"));

    boxes->answer(vui::mrNo);
    f->btnDeleteClick();
    EXPECT_EQ(count("select count(*) from login where userid = '0003'"), 1);
    f->btnDeleteClick();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل أنت متأكد من إجراء عملية الحذف"),
                                           QStringLiteral("هل أنت متأكد من إجراء عملية الحذف"),
                                           QStringLiteral("تم الغاء هذا المشغل بنجاح")}));
    // 0002 has the same name and must keep both his login and his rights row: the deletion goes by
    // the number.
    EXPECT_EQ(count("select count(*) from login where userid = '0003'"), 0);
    EXPECT_EQ(count("select count(*) from userights where userid = '0003'"), 0);
    EXPECT_EQ(count("select count(*) from login where userid = '0002'"), 1);
    EXPECT_EQ(count("select count(*) from userights where userid = '0002'"), 1);
    // The deletion leaves its audit row: number, name and level.
    EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1, more2) from traceop"),
              QStringList{QStringLiteral("حذف مشغل|0003|سالم علي|3")});
    // The lists are filled again without the deleted operator and nobody is chosen, so a second
    // click cannot hit the one who moved into his place.
    EXPECT_EQ(f->cmbUserID->count(), 3);
    EXPECT_EQ(f->cmbUserName->currentIndex(), -1);

    // Leaving the number box empty empties the choice; an unknown number chooses no one.
    f->cmbUserName->setCurrentIndex(1);
    // Index 0 is the administrator 0000, so index 1 is 0001. Choosing a name sets the number, as
    // the number sets the name.
    EXPECT_EQ(f->cmbUserID->currentText(), "0001");
    f->cmbUserID->setFocus();
    f->cmbUserID->setEditText("0099");
    f->edtPassword->setFocus();
    EXPECT_EQ(f->cmbUserName->currentIndex(), -1);
    boxes->clear();
    // With nobody chosen the click ends before the question.
    f->btnDeleteClick();
    EXPECT_TRUE(boxes->texts().isEmpty());
}

// A password asked by a form waits its turn on a window that keeps
// answering: the seconds left are counted down on it, the form's boxes and
// its action are closed meanwhile, its close button is not, and the password
// is checked when the wait is over. Closed during the wait, the form checks
// nothing: the attempt stays counted.
TEST_F(OperatorsTest, APasswordAskedByAFormWaitsOnAWindowThatKeepsAnswering)
{
    passwords::setWait({});  // the waits are waited
    // The text the countdown shows in its first second, for the 2-second wait that two failures
    // give.
    const QString two = QStringLiteral("محاولات دخول خاطئة: يتم التحقق من كلمة المرور بعد 2 ثانية");
    // The starting values are the opposite of what is expected, so a sample that was not taken
    // cannot pass for a good one.
    struct Seen {
        bool sampled = false, shown = false, actionOpen = true, boxOpen = true, closeOpen = false;
        QString text;
    };
    // The click does not return until the wait is over, so the form is looked at from a timer that
    // fires during it. That the timer fires at all shows that events are still being handled. At
    // 400 ms of 2 seconds the countdown still reads 2.
    const auto sample = [](QWidget* f, QWidget* action, QWidget* box, QWidget* close, Seen* seen) {
        // The form is the timer's context, so the timer is dropped if the form is deleted before
        // it fires.
        QTimer::singleShot(400, f, [=] {
            auto* countdown = f->findChild<QLabel*>(QStringLiteral("lblWait"));
            seen->sampled = true;
            seen->shown = countdown && countdown->isVisible();
            seen->text = countdown ? countdown->text() : QString();
            seen->actionOpen = action->isEnabled();
            seen->boxOpen = box->isEnabled();
            seen->closeOpen = close->isEnabled();
        });
    };
    const auto expectWaited = [&](const Seen& seen, qint64 ms) {
        EXPECT_TRUE(seen.sampled);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, two);
        EXPECT_FALSE(seen.actionOpen);
        EXPECT_FALSE(seen.boxOpen);
        EXPECT_TRUE(seen.closeOpen);
        // The wait runs from the last failure, so the time taken to open and fill the form comes
        // off it; 100 ms are allowed for that.
        EXPECT_GE(ms, 2000 - 100);
    };
    // Two failures make a wait of 2 seconds, long enough to be sampled and short enough to sit
    // through. now(3) keeps the milliseconds; a time cut to the second could take almost one
    // second off the wait.
    const auto twoFailures = [] {
        exec("update login set failedlogins = 2, lastfailure = now(3) where userid = '0003'");
    };

    // The old password of 0003 asked by a level-0 clerk.
    MF->OperatorLevel = 0;
    MF->OperatorIDNo = QStringLiteral("0002");
    twoFailures();
    {
        TChg_pass* f = open(Chg_pass);
        f->cmbUser->setCurrentIndex(f->userIds.indexOf("0003"));
        f->edtOldPass->setText("old3");
        f->edtNewPass->setText("new-pass-3");
        f->edtConfirm->setText("new-pass-3");
        Seen seen;
        // Set up before the click, since the click returns only after the wait.
        sample(f, f->btnChange, f->edtOldPass, f->btnClose, &seen);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f->btnChange, Qt::LeftButton);
        expectWaited(seen, clock.elapsed());
        EXPECT_EQ(boxes->texts(), QStringList{kChanged});
        // The same label and controls that were sampled during the wait are back to normal after
        // it.
        EXPECT_FALSE(f->findChild<QLabel*>(QStringLiteral("lblWait"))->isVisible());
        EXPECT_TRUE(f->btnChange->isEnabled());
        EXPECT_TRUE(f->edtOldPass->isEnabled());
        EXPECT_EQ(passwords::check(MF->MyConnection2, "0003", "new-pass-3"), passwords::Check::Right);
    }
    // Closed while it waits: nothing checked, nothing said, the attempt counted.
    twoFailures();
    boxes->clear();
    {
        TChg_pass* f = open(Chg_pass);
        f->cmbUser->setCurrentIndex(f->userIds.indexOf("0003"));
        // The right old password by now, changed by the part above. If the closed form still
        // checked it, other-pass would be stored.
        f->edtOldPass->setText("new-pass-3");
        f->edtNewPass->setText("other-pass");
        f->edtConfirm->setText("other-pass");
        // The close button is pressed in the middle of the wait, while the click on the change
        // button below has not yet returned.
        QTimer::singleShot(400, f, [f] { QTest::mouseClick(f->btnClose, Qt::LeftButton); });
        QTest::mouseClick(f->btnChange, Qt::LeftButton);
        // Qt holds back a deferred deletion until an event loop takes it up, and the test runs
        // none here, so it is carried out by hand before the form is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(vtest::freed(Chg_pass));
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        EXPECT_EQ(passwords::check(MF->MyConnection2, "0003", "new-pass-3"), passwords::Check::Right);
        // Two failures and this attempt: it is counted before the wait and not after the check.
        // Closing the form is therefore no way to try again without the count going up.
        EXPECT_EQ(count("select failedlogins from login where userid = '0003'"), 3);
    }

    // The password of a higher operator to delete him.
    MF->OperatorLevel = 2;
    MF->OperatorIDNo = QStringLiteral("0001");
    // Sets the count back from 3 to 2, as three failures would make the wait 4 seconds and not the
    // 2 that expectWaited looks for.
    twoFailures();
    boxes->clear();
    {
        TDel_user* f = open(Del_user);
        f->cmbUserName->setCurrentIndex(f->cmbUserID->findText("0003"));
        f->edtPassword->setText("new-pass-3");
        Seen seen;
        sample(f, f->btnDelete, f->edtPassword, f->btnClose, &seen);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f->btnDelete, Qt::LeftButton);
        expectWaited(seen, clock.elapsed());
        EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل أنت متأكد من إجراء عملية الحذف"),
                                               QStringLiteral("تم الغاء هذا المشغل بنجاح")}));
        EXPECT_EQ(count("select count(*) from login where userid = '0003'"), 0);
    }
    MF->OperatorLevel = 4;
}

TEST_F(OperatorsTest, DeleteOfAHigherOperatorNeedsItsPasswordAndTheAdministratorStays)
{
    // 0003 holds the salted digest alone, as every changed password does.
    ASSERT_EQ(passwords::store(MF->MyConnection2, "0003", "old3-salted"), 1);
    exec("delete from traceop");
    MF->OperatorLevel = 2;
    TDel_user* f = open(Del_user);
    f->cmbUserName->setCurrentIndex(f->cmbUserID->findText("0003"));  // level 3

    f->btnDeleteClick();  // no password: nothing
    f->edtPassword->setText("old3");  // the unsalted digest's password no longer counts
    f->btnDeleteClick();
    EXPECT_EQ(f->edtPassword->text(), "");
    EXPECT_EQ(count("select count(*) from login where userid = '0003'"), 1);
    // The wrong password is counted against 0003 and audited.
    EXPECT_EQ(count("select failedlogins from login where userid = '0003'"), 1);
    // One failure and one audit row after two clicks: the click with an empty password box is
    // neither counted nor audited.
    EXPECT_EQ(rows("select concat_ws('|', Operation, details, more1) from traceop"),
              QStringList{QStringLiteral("محاولة حذف مشغل بكلمة مرور خاطئة|سالم علي|0003")});
    f->edtPassword->setText("old3-salted");
    f->btnDeleteClick();
    const QString ask = QStringLiteral("هل أنت متأكد من إجراء عملية الحذف");
    // Three clicks make these five boxes. Without a password: the question alone. With the wrong
    // one: the question and the refusal. With the right one: the question and the success.
    EXPECT_EQ(boxes->texts(), (QStringList{ask, ask, QStringLiteral("كلمة المرور خاطئة"), ask,
                                           QStringLiteral("تم الغاء هذا المشغل بنجاح")}));
    // The one failure before the right password makes a wait of 1 second. It can be compared
    // exactly, since a wait that is due is not shorter than 1.
    EXPECT_EQ(waits, QList<int>{1});
    EXPECT_EQ(count("select count(*) from login where userid = '0003'"), 0);

    // Same level: no password needed.
    boxes->clear();
    f->cmbUserName->setCurrentIndex(f->cmbUserID->findText("0002"));
    f->btnDeleteClick();
    EXPECT_EQ(count("select count(*) from login where userid = '0002'"), 0);

    // The reserved administrator is never deleted.
    MF->OperatorLevel = 4;
    boxes->clear();
    f->cmbUserName->setCurrentIndex(f->cmbUserID->findText("0000"));
    f->btnDeleteClick();
    // No question comes first: the reserved number is refused before the clerk is asked to
    // confirm.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الرقم محجوز لمدير النظام")});
    EXPECT_EQ(count("select count(*) from login where userid = '0000'"), 1);
    // The deletion itself refuses the number too, whatever form calls it, and does so with a
    // result, where addOperator throws for the same number.
    EXPECT_EQ(operators::deleteOperator(MF->MyConnection2, "0000"), operators::DeleteResult::Reserved);
}

TEST_F(OperatorsTest, OperatorListViews)
{
    // The issuing staff are in a table of their own, and two of them may share a number as long as
    // their signs differ. tb is in lower case to show what the alloperators view makes of it.
    exec(QString::fromUtf8("insert into operators (userid, usersign, username, officeID) values"
                           " ('0001', 'TA', 'طارق', 1), ('0001', 'tb', 'طه', 2)"));
    TOperatorList* f = open(OperatorList);
    EXPECT_TRUE(f->rbAll->isChecked());
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);  // nothing until "عرض"

    // The values of one column from top to bottom, as the grid holds them, so that content and
    // order are compared together.
    auto column = [f](const QString& name) {
        QStringList out;
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            out << f->DBGrid1->value(r, name).toString();
        return out;
    };
    const QString op = QStringLiteral("مشغل فانتورو");
    const QString staff = QStringLiteral("موظف اصدار");

    QTest::mouseClick(f->btnShow, Qt::LeftButton);
    // The operators of the login table come first, the administrator among them, and the staff
    // follow; 0001 appears three times for three different people, which is why the optype column
    // is needed.
    EXPECT_EQ(column("userid"), (QStringList{"0000", "0001", "0002", "0003", "0001", "0001"}));
    EXPECT_EQ(column("optype"), (QStringList{op, op, op, op, staff, staff}));
    // This pointer is used again after the later clicks on the show button, which put a new query
    // into the same model.
    vui::QueryModel* m = f->DBGrid1->queryModel();
    // The full list mixes rows of two tables, and its cells are read-only here; the VRS signs are
    // edited in the view of the one table or the other.
    EXPECT_FALSE(m->flags(m->index(0, m->columnIndex("vrsyl"))) & Qt::ItemIsEditable);
    EXPECT_EQ(m->headerData(m->columnIndex("username"), Qt::Horizontal).toString(), QStringLiteral("الاسم"));

    f->rbStaff->setChecked(true);
    QTest::mouseClick(f->btnShow, Qt::LeftButton);
    EXPECT_EQ(column("usersign"), (QStringList{"TA", "tb"}));
    // Row 1 is the staff member tb, and the value goes to the operators table.
    ASSERT_TRUE(m->setData(m->index(1, m->columnIndex("vrsuz")), "UZ77"));
    EXPECT_EQ(value("select vrsuz from operators where usersign = 'tb'").toString(), "UZ77");
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(m->columnIndex("id")));

    f->rbOperators->setChecked(true);
    QTest::mouseClick(f->btnShow, Qt::LeftButton);
    // This view leaves out the administrator, whom the full list shows.
    EXPECT_EQ(column("userid"), (QStringList{"0001", "0002", "0003"}));
    EXPECT_FALSE(m->flags(m->index(0, m->columnIndex("optype"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, m->columnIndex("userid"))) & Qt::ItemIsEditable);
    // Row 2 is 0003. Here the same column is written to the login table and not to operators.
    ASSERT_TRUE(m->setData(m->index(2, m->columnIndex("vrsyl")), "YL03"));
    EXPECT_EQ(value("select vrsyl from login where userid = '0003'").toString(), "YL03");

    // Three clicks on the show button, three audit rows. Opening the form and the cell edits write
    // rows of other kinds or none, so they do not add to this count.
    EXPECT_EQ(count(QString::fromUtf8("select count(*) from traceop where Operation = 'عرض'"
                                      " and details = 'قائمة باسماء المشغلين' and more1 = '' and more2 = '0'")),
              3);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();

    // The signs the service registration accepts: every staff and operator sign, upper-cased.
    EXPECT_EQ(rows("select usersign from alloperators order by usersign"),
              (QStringList{"AH", "SA", "SB", "TA", "TB", "VX"}));
}

// The operator list's "مشغلي فانتورو" view edits the sign and the name,
// which say who did what on every audit and document row: a level-1 clerk
// renamed his manager and took the manager's sign, unaudited. Its cells
// take the operators' own rules and each change writes its audit row.
TEST_F(OperatorsTest, OperatorListKeepsEachOperatorWithinHisOwnLevelAndSignAndAuditsEveryChange)
{
    const QString rowAbove = QStringLiteral("لا يمكن تعديل مشغل مستواه أعلى من مستواك");
    const QString ownIdentity = QStringLiteral("لا يمكن للمشغل تغيير رمزه أو فرعه");
    const QString signTaken = QStringLiteral("هذا الرمز مستخدم لمشغل آخر");
    // The VRS signs follow the rule for the row's level but not the one for a man's own identity:
    // the level-1 operator 0004 may set his own vrsuz, but not his own usersign. SB is also in use
    // by 0003, yet 0004 gets the own-identity message, as that is checked first.
    struct Case {
        const char* actor;
        int actorLevel;
        const char* target;
        const char* column;
        const char* value;
        QString refusal;    // empty: written
        const char* audit;  // operation|details|more1|more2; nullptr: none
    };
    // Levels: 0001 4, 0002 2, 0003 3, 0004 1.
    const Case cases[] = {
        {"0004", 1, "0003", "usersign", "QQ", rowAbove, nullptr},
        {"0004", 1, "0003", "username", "مدير سابق", rowAbove, nullptr},
        {"0004", 1, "0003", "vrsyl", "YL03", rowAbove, nullptr},
        {"0004", 1, "0004", "usersign", "SB", ownIdentity, nullptr},
        {"0004", 1, "0004", "username", "كاتب", {}, "تغيير اسم مشغل|0004|موظف جديد|كاتب"},
        {"0004", 1, "0004", "vrsuz", "UZ04", {}, "تغيير رمز VRS UZ لمشغل|0004||UZ04"},
        {"0003", 3, "0003", "username", "سالم", {}, "تغيير اسم مشغل|0003|سالم علي|سالم"},
        {"0003", 3, "0002", "usersign", "SB", signTaken, nullptr},
        {"0003", 3, "0002", "usersign", "QQ", {}, "تغيير رمز مشغل|0002|SA|QQ"},
        {"0003", 3, "0002", "vrsyl", "YL02", {}, "تغيير رمز VRS YL لمشغل|0002||YL02"},
        {"0001", 4, "0001", "usersign", "AZ", {}, "تغيير رمز مشغل|0001|AH|AZ"},
    };
    // All the columns the cases edit, for every operator, so that a refused edit can be shown to
    // have changed no row.
    const QString login = QStringLiteral("select userid, username, usersign, coalesce(vrsyl, ''), coalesce(vrsuz, '')"
                                         " from login order by userid");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actor << " (" << c.actorLevel << ") " << c.target << " " << c.column
                                        << " " << c.value);
        seedOperators();
        // An operator of level 1, added after the seeding that each case begins with, because the
        // four seeded ones are all of level 2 or higher.
        exec(QString::fromUtf8("insert into login (userid, username, password50, userlevel, usersign, skinname)"
                               " values ('0004', 'موظف جديد', '', 1, 'KL', 'Golden')"));
        MF->OperatorIDNo = QString::fromLatin1(c.actor);
        MF->OperatorLevel = c.actorLevel;
        const QStringList before = rows(login);
        TOperatorList* f = open(OperatorList);
        f->rbOperators->setChecked(true);
        QTest::mouseClick(f->btnShow, Qt::LeftButton);
        // Cleared after the list is shown, because showing it writes an audit row of its own.
        exec("delete from traceop");
        vui::QueryModel* m = f->DBGrid1->queryModel();
        const int row = vtest::rowOf(f->DBGrid1, "userid", QLatin1String(c.target));
        ASSERT_GE(row, 0);
        boxes->clear();
        const bool written = m->setData(m->index(row, m->columnIndex(c.column)), QString::fromUtf8(c.value));
        EXPECT_EQ(written, c.refusal.isEmpty());
        // A refusal gives its one message and an accepted edit gives none; the grid does not
        // confirm what it has written.
        EXPECT_EQ(boxes->texts(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        if (written) {
            EXPECT_EQ(value(QStringLiteral("select %1 from login where userid = '%2'")
                                .arg(QLatin1String(c.column), QLatin1String(c.target)))
                          .toString(),
                      QString::fromUtf8(c.value));
        } else {
            EXPECT_EQ(rows(login), before);
        }
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                       " from traceop"),
                  c.audit ? QStringList{QString::fromUtf8(c.audit)} : QStringList{});
        deleteForms(OperatorList);
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

// The issuing staff's view, and the staff form's grid, check a number or a
// sign as the staff form's add checks it, and audit every change.
TEST_F(OperatorsTest, StaffGridsCheckTheNumberAndSignAndAuditEveryChange)
{
    // The wording differs a little from the new-operator form's messages for the same mistakes, so
    // the two sets cannot share their constants.
    const QString badNumber = QStringLiteral("يجب ان يتكون رقم المشغل من 4 ارقام");
    const QString badSign = QStringLiteral("يجب ان يتكون رمز المشغل من حرفين");
    const QString taken = QStringLiteral("يوجد موظف اصدار  بنفس الرقم والرمز");
    struct Case {
        const char* column;
        const char* value;
        QString refusal;
        const char* audit;
    };
    // All edits are made to row 0, the staff member 0001 TA. The value is brought to its stored
    // form first: tc becomes TC and 9 becomes 0009. tb is refused because 0001 TB exists, the pair
    // of number and sign being what must not repeat. The audit row names the person by number and
    // sign as they were before the change, then the column, the old value and the new one.
    const Case cases[] = {
        {"usersign", "T1", badSign, nullptr},
        {"usersign", "TAX", badSign, nullptr},
        {"userid", "12345", badNumber, nullptr},
        {"usersign", "tb", taken, nullptr},
        {"usersign", "tc", {}, "تعديل موظف اصدار|0001 TA usersign|TA|TC"},
        {"userid", "9", {}, "تعديل موظف اصدار|0001 TA userid|0001|0009"},
        {"username", "طارق علي", {}, "تعديل موظف اصدار|0001 TA username|طارق|طارق علي"},
        {"vrsyl", "YL7", {}, "تعديل موظف اصدار|0001 TA vrsyl||YL7"},
    };
    const QString staff = QStringLiteral("select userid, usersign, username, coalesce(vrsyl, '') from operators"
                                         " order by id");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.value);
        // Emptied and filled again in each round, since the number or the sign of the first row
        // may have been changed by the case before.
        exec("delete from operators");
        exec(QString::fromUtf8("insert into operators (userid, usersign, username, officeID) values"
                               " ('0001', 'TA', 'طارق', 1), ('0001', 'TB', 'طه', 2)"));
        // A middle level, so the edits that are accepted do not depend on the highest one.
        MF->OperatorIDNo = QStringLiteral("0002");
        MF->OperatorLevel = 2;
        const QStringList before = rows(staff);
        TOperatorList* f = open(OperatorList);
        f->rbStaff->setChecked(true);
        QTest::mouseClick(f->btnShow, Qt::LeftButton);
        // Showing the list has written its own audit row, which must not be counted with the
        // edit's.
        exec("delete from traceop");
        vui::QueryModel* m = f->DBGrid1->queryModel();
        boxes->clear();
        const bool written = m->setData(m->index(0, m->columnIndex(c.column)), QString::fromUtf8(c.value));
        EXPECT_EQ(written, c.refusal.isEmpty());
        EXPECT_EQ(boxes->texts(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        // An accepted value is not compared with what was typed, since it may have been put into
        // upper case or padded; the audit row below holds the stored form.
        if (!written) {
            EXPECT_EQ(rows(staff), before);
        }
        EXPECT_EQ(rows("select concat_ws('|', Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                       " from traceop"),
                  c.audit ? QStringList{QString::fromUtf8(c.audit)} : QStringList{});
        deleteForms(OperatorList);
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

// Texts longer than their column, typed into the operator and staff grids:
// each refused in words that name the box and the width the operators
// database gives it (the server's own error never reaches the clerk), with
// nothing written and no audit row; a text of exactly the width, letters
// outside the basic plane counted as one each, is written.
TEST_F(OperatorsTest, OverLongTextsInTheOperatorAndStaffGridsAreRefusedInWords)
{
    // The four ways to a text column: the grid of the new-operator form, the two views of the
    // operator list, and the staff form's grid. The first two write to login, the last two to
    // operators.
    enum Grid { NewUser, OperatorView, StaffView, StaffForm };
    const QString longName = QString(51, QChar(0x0645));   // login.username holds 50
    const QString staffName = QString(41, QChar(0x0645));  // operators.username holds 40
    // U+1D400 lies outside the basic plane and takes a surrogate pair, so this string has a size
    // of 100 in QString's units but 50 letters. A check that used size() would refuse it.
    QString wideLetters;  // 50 letters of two UTF-16 units each
    for (int i = 0; i < 50; ++i)
        wideLetters += QString::fromUcs4(U"\U0001D400");
    struct Case {
        const char* what;
        Grid grid;
        const char* column;
        QString value;
        QString refusal;  // empty: written
    };
    // Most values are one letter over the width: 51 for 50, 41 for 40, 21 for 20, 3 for 2. The
    // last two fit exactly and must be written, which shows that the limit itself is still
    // allowed.
    const Case cases[] = {
        {"an operator's name", NewUser, "username", longName, QStringLiteral("اسم المشغل اطول من 50 حرفاً")},
        {"an operator's sign", NewUser, "usersign", "ABC", QStringLiteral("رمز المشغل اطول من 2 حرفاً")},
        {"an operator's account", NewUser, "empglaccno", QString(21, u'1'),
         QStringLiteral("رقم دليل الحسابات اطول من 20 حرفاً")},
        {"an operator's name in the list", OperatorView, "username", longName,
         QStringLiteral("اسم المشغل اطول من 50 حرفاً")},
        {"an operator's VRS YL sign", OperatorView, "vrsyl", QString(21, u'Y'), QStringLiteral("رمز VRS YL اطول من 20 حرفاً")},
        {"an operator's VRS UZ sign", OperatorView, "vrsuz", QString(25, u'U'), QStringLiteral("رمز VRS UZ اطول من 20 حرفاً")},
        {"a staff member's name in the list", StaffView, "username", staffName,
         QStringLiteral("اسم الموظف اطول من 40 حرفاً")},
        {"a staff member's VRS YL sign", StaffView, "vrsyl", QString(21, u'Y'), QStringLiteral("رمز VRS YL اطول من 20 حرفاً")},
        {"a staff member's name in the staff form", StaffForm, "username", staffName,
         QStringLiteral("اسم الموظف اطول من 40 حرفاً")},
        {"a staff member's VRS UZ sign in the staff form", StaffForm, "vrsuz", QString(21, u'U'),
         QStringLiteral("رمز VRS UZ اطول من 20 حرفاً")},
        {"an operator's name of 50 wide letters", NewUser, "username", wideLetters, {}},
        {"a staff member's name of exactly 40 letters", StaffForm, "username", QString(40, QChar(0x0645)), {}},
    };
    // Both tables in one list, as the two share column names; a value written to the wrong one
    // would show as well.
    const QString everything = QStringLiteral(
        "select concat_ws('|', userid, username, usersign, coalesce(vrsyl, ''), coalesce(vrsuz, ''),"
        " coalesce(empglaccno, '')) from login union all select concat_ws('|', userid, username, usersign,"
        " coalesce(vrsyl, ''), coalesce(vrsuz, '')) from operators");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedOperators();
        exec(QString::fromUtf8("insert into operators (userid, usersign, username, officeID) values"
                               " ('0001', 'TA', 'طارق', 1)"));
        const QStringList before = rows(everything);
        // The switch leaves the grid to edit and the number of the row to edit in it; from there
        // on all the cases run the same steps.
        vui::Grid* grid = nullptr;
        QString key;
        switch (c.grid) {
        case NewUser:
            grid = openNewUser()->DBGrid1;
            key = QStringLiteral("0002");
            break;
        case OperatorView:
        case StaffView: {
            TOperatorList* f = open(OperatorList);
            (c.grid == OperatorView ? f->rbOperators : f->rbStaff)->setChecked(true);
            QTest::mouseClick(f->btnShow, Qt::LeftButton);
            grid = f->DBGrid1;
            key = c.grid == OperatorView ? QStringLiteral("0002") : QStringLiteral("0001");
            break;
        }
        case StaffForm:
            grid = open(UserSigns)->DBGrid1;
            key = QStringLiteral("0001");
            break;
        }
        // The two views of the operator list write an audit row when shown, so the table is
        // emptied after the switch.
        exec("delete from traceop");
        vui::QueryModel* m = grid->queryModel();
        const int row = vtest::rowOf(grid, "userid", key);
        ASSERT_GE(row, 0);
        boxes->clear();
        const bool written = m->setData(m->index(row, m->columnIndex(QLatin1String(c.column))), c.value);
        EXPECT_EQ(written, c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
            EXPECT_EQ(count("select count(*) from traceop"), 1);
        } else {
            EXPECT_EQ(boxes->texts(), QStringList{c.refusal});
            // Nothing is stored cut to the width either: a shortened name would change these rows.
            EXPECT_EQ(rows(everything), before);
            EXPECT_EQ(count("select count(*) from traceop"), 0);
        }
        // One of the three is open, depending on the case; all are named so that the loop need not
        // know which.
        deleteForms(New_user, OperatorList, UserSigns);
    }
}

TEST_F(OperatorsTest, OperatorListPrintsAndExportsWhatItShows)
{
    exec(QString::fromUtf8("insert into operators (userid, usersign, username, officeID, vrsyl) values"
                           " ('0012', 'TA', 'طارق الهادي', 1, 'YL12')"));
    // The office name is printed at the head of the page and is looked for in the text of the PDF
    // below.
    MF->PrnOfficeName = QStringLiteral("شركة السفر");
    TOperatorList* f = open(OperatorList);

    // Nothing to export before the list is shown.
    f->ExportToExcel1Click();
    EXPECT_TRUE(f->lastExport.path.isEmpty());

    f->rbStaff->setChecked(true);
    f->btnShowClick();
    f->rbOperators->setChecked(true);  // ticked, not shown: the print is of the list as shown
    // The audit row of the show button is removed, so that the next one read is the one of the
    // print.
    exec("delete from traceop");
    {
        // While this object lives it takes the report that would go to the preview window, and
        // hands over the finished PDF instead; the block ends its work before the export.
        vrep::OutputRecorder printed;
        f->btnPrintClick();
        ASSERT_EQ(printed.outputs().size(), 1);
        const vrep::Output& out = printed.outputs()[0];
        EXPECT_EQ(out.kind, vrep::Output::Preview);
        // The title is the one for issuing staff, although the operators' button is ticked: the
        // print follows the list last shown.
        EXPECT_EQ(out.title, QStringLiteral("قائمة بارقام واسماء موظفي الاصدار"));
        // Reading text back from a PDF does not keep the spaces dependably, so they are taken out
        // on both sides; for the same reason the page label is looked for as صفحة1.
        const QString text = vtest::withoutSpaces(vtest::pdfText(out.pdfPath));
        for (const QString& expected :
             {QStringLiteral("شركة السفر"), QStringLiteral("قائمة بارقام واسماء موظفي الاصدار"),
              QStringLiteral("VRS YL"), QStringLiteral("طارق الهادي"), QStringLiteral("YL12"),
              QStringLiteral("0012"), QStringLiteral("صفحة1")})
            EXPECT_TRUE(text.contains(vtest::withoutSpaces(expected.normalized(QString::NormalizationForm_KC))))
                << expected.toStdString();
    }
    EXPECT_EQ(value("select Operation from traceop").toString(), QStringLiteral("طباعة"));
    EXPECT_EQ(value("select details from traceop").toString(), QStringLiteral("قائمة باسماء المشغلين"));

    // Test mode moves Qt's writable data and settings folders away from the user's own. It holds
    // for the whole process, so it is switched off as soon as the export is done.
    QStandardPaths::setTestModeEnabled(true);
    f->ExportToExcel1Click();
    QStandardPaths::setTestModeEnabled(false);
    // The path is read from next, so an export that saved nothing has to stop the test here.
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    EXPECT_NE(f->lastExport.open, vsheet::OpenState::Opened);
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(f->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // Removed once its content is in memory and before the checks, so a failing one leaves no
    // workbook behind.
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    // The headings are in row 5 from column 2 on, and the data begins in row 6.
    EXPECT_EQ(sheet.cell(5, 2).text, "OperatorNo");
    EXPECT_EQ(sheet.cell(5, 3).text, "OperatorName");
    EXPECT_EQ(sheet.cell(5, 4).text, "OperatorSign");
    // The number 0012 arrives as the numeric value 12, without its leading zeros.
    EXPECT_EQ(sheet.cell(6, 2).number, 12);
    EXPECT_EQ(sheet.cell(6, 3).text, QStringLiteral("طارق الهادي"));
    EXPECT_EQ(sheet.cell(6, 4).text, "TA");
    // One staff member, one row: the operators whose button is ticked but whose list was not shown
    // are not exported.
    EXPECT_TRUE(sheet.cell(7, 2).isEmpty());
}

} // namespace
