// The person file over a real company database: its save procedure as the
// program calls it, the pictures kept byte for byte when a person is opened
// and saved again, the checks of the save, and the defaults stored where no
// entry of a list was chosen.
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/PersonInfo.h"
#include "refdata/core/Persons.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/Locks.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/Dates.h"

namespace {

class PersonsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("prs")); }

    void SetUp() override
    {
        db->reset();
        exec("delete from uxindx_countries where Countryid <> 1");
        exec("delete from uxindx_titles where titleid <> 1");
        exec(QString::fromUtf8("insert into uxindx_countries (Countryid, InterCode, Countryname, CountryEname, Code2,"
                               " Code3, Nation, Status) values (20, '218', 'ليبيا', 'Libya', 'LY', 'LBY', 'ليبي', 1),"
                               " (21, '20', 'مصر', 'Egypt', 'EG', 'EGY', 'مصري', 1),"
                               " (22, '1', 'ملغاة', 'Gone', 'GG', 'GGG', 'ملغى', 0)"));
        exec(QString::fromUtf8("insert into uxindx_titles (titleid, titleName, titleEName, Status)"
                               " values (5, 'السيد', 'Mr', 1)"));
        FormTest::SetUp();
        files = std::make_unique<vui::FileDialogRecorder>();
    }
    void TearDown() override
    {
        files.reset();
        deleteForms(PersonInfo);
        FormTest::TearDown();
    }

    // A picture file of the given format; its bytes are what must be stored.
    QString pictureFile(const char* name, const char* format, Qt::GlobalColor colour)
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The stored picture's bytes (read as hex: the test's reads are text).
    static QByteArray stored(const char* column)
    {
        return QByteArray::fromHex(
            value(QStringLiteral("select hex(%1) from uxpassphototemp").arg(QLatin1String(column))).toByteArray());
    }

    // A test trigger that holds each save's first write of a person (its
    // row in uxtemppersons) while a holder's transaction locks the row of
    // `testhold`, for the life of the object.
    struct HeldPersonWrites {
        HeldPersonWrites()
        {
            exec("create table testhold (id int primary key) engine=innodb");
            exec("insert into testhold values (1)");
            exec("create trigger testhold_person before insert on uxtemppersons for each row begin "
                 "declare v int; select id into v from testhold where id = 1 lock in share mode; end");
        }
        ~HeldPersonWrites()
        {
            exec("drop trigger if exists testhold_person");
            exec("drop table if exists testhold");
        }
        HeldPersonWrites(const HeldPersonWrites&) = delete;
        HeldPersonWrites& operator=(const HeldPersonWrites&) = delete;
    };

    // Runs `save` (answering its person's id) on `stations` workstations at
    // once, each held at its first write of a person (HeldPersonWrites)
    // until every one is seen waiting there; answers each one's failure (""
    // when none) and puts each one's id in `ids`.
    static std::vector<std::string> savedAtOnceWhenAllWait(int stations, std::vector<int>& ids,
                                                            const std::function<int(const core::Context&, int)>& save)
    {
        vdb::Connection holder;
        vtest::configure(holder, db->name());
        holder.startTransaction();
        holder.execute(QStringLiteral("select id from testhold where id = 1 for update"));
        ids.assign(size_t(stations), 0);
        std::vector<std::atomic<quint64>> sessions(static_cast<size_t>(stations));
        std::vector<std::atomic<bool>> done(static_cast<size_t>(stations));
        std::vector<std::string> failures;
        std::thread all([&] {
            failures = vtest::atOnce(db->name(), stations, [&](const core::Context& c, int w) {
                sessions[size_t(w)] = vtest::sessionId(c.company());
                ids[size_t(w)] = save(c, w);
                done[size_t(w)] = true;
            });
        });
        for (int w = 0; w < stations; ++w)
            EXPECT_TRUE(vtest::waitUntilLockWait(sessions[size_t(w)], done[size_t(w)])) << w;
        holder.rollback();
        all.join();
        return failures;
    }

    QTemporaryDir dir;
    std::unique_ptr<vui::FileDialogRecorder> files;
};

TEST_F(PersonsTest, ProcedureDeclaresTheParametersTheSaveBinds)
{
    // The call passes its values in this order; a procedure declared in
    // another order would store them in the wrong columns.
    const QStringList declared = rows(QStringLiteral(
        "select parameter_name from information_schema.parameters where specific_schema = database()"
        " and specific_name = 'uxsp_InserttempPersons2' order by ordinal_position"));
    EXPECT_EQ(declared, persons::saveParameters());
}

TEST_F(PersonsTest, ScriptsRunAgainOnAFilledDatabase)
{
    persons::Person p;
    p.firstName = "Ali";
    p.lastName = "Salem";
    p.nationid = 20;
    p.pictures[persons::Page2] = {QByteArray("\x00\xff\x10", 3), persons::Png};
    const int id = persons::save(MF->context(), 7, p);
    vtest::loadScript(db->name(), QStringLiteral("company/29-persons.sql"));
    vtest::loadScript(db->name(), QStringLiteral("company/91-persons-procedures.sql"));
    const std::optional<persons::Person> back = persons::load(MF->MyConnection1, id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->nationid, 20);
    EXPECT_EQ(back->pictures[persons::Page2].bytes, QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(back->pictures[persons::Page2].type, persons::Png);
    EXPECT_TRUE(back->pictures[persons::Face].isEmpty());
    EXPECT_EQ(rows("select GenderName from uxindx_gender order by Genderid"),
              (QStringList{"-", QStringLiteral("ذكر"), QStringLiteral("أنثى")}));
    EXPECT_EQ(count("select count(*) from uxindx_countries"), 4);
    EXPECT_NE(persons::save(MF->context(), 7, p), id);
}

TEST_F(PersonsTest, TheHiddenIdListsAreNeverShown)
{
    TPersonInfo* f = open(PersonInfo);
    ASSERT_TRUE(f->isVisible());
    for (QComboBox* ids : {f->cbbTitleid, f->cbbxGender, f->cbbxnation, f->cbbxBCountry, f->cbbxMaritals,
                           f->cbbxeducation, f->cbbxrelationid, f->cbbxpasstype, f->cbbxpassissuecountry})
        EXPECT_FALSE(ids->isVisible()) << ids->objectName().toStdString();
    EXPECT_TRUE(f->cbbNation->isVisibleTo(f));
}

TEST_F(PersonsTest, PicturesSurviveOpeningAndSavingAgain)
{
    const QString face = pictureFile("face.png", "PNG", Qt::red);
    const QString page = pictureFile("page.jpg", "JPG", Qt::blue);
    TPersonInfo* f = open(PersonInfo);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ملف جديد"));
    // Row 1 and rows off the lists are not offered.
    EXPECT_EQ(f->cbbNation->count(), 2);
    EXPECT_EQ(f->cbbTitleName->count(), 1);

    f->edtaname->setText(QStringLiteral("محمد"));
    f->edtsurname->setText(QStringLiteral("الهادي"));
    f->edtEname->setText("Mohamed");
    f->edtpassno->setText("ab12345");
    f->cbbNation->setCurrentIndex(f->cbbNation->findText(QStringLiteral("مصري")));
    files->answer(face);
    f->loadButton[persons::Face]->click();
    files->answer(page);
    f->loadButton[persons::Page1]->click();
    EXPECT_EQ(f->label[persons::Face]->text(), "face.png");
    EXPECT_EQ(f->typ[persons::Page1], persons::Jpeg);

    f->btn2Click();
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافة هذه البيانات بنجاح")});
    EXPECT_EQ(count("select count(*) from uxtemppersons"), 1);
    EXPECT_EQ(rows("select a.userid, a.Nationid, a.Titleid, a.paxageid, a.Sponserid, a.Commid, b.PPNo,"
                   " c.facetype, c.page1type, c.page2type, c.page5type"
                   " from uxtemppersons a join uxpassportemp b using (personid) join uxpassphototemp c using (personid)"),
              QStringList{"1|21|1|2|0|1|AB12345|1|0|9|9"});
    EXPECT_EQ(stored("face1"), bytesOf(face));
    EXPECT_EQ(stored("page1"), bytesOf(page));
    EXPECT_TRUE(value("select page2 from uxpassphototemp").isNull());
    // Ready for the next member of the family: names kept, passport and
    // pictures emptied.
    EXPECT_EQ(f->edtaname->text(), QStringLiteral("محمد"));
    EXPECT_TRUE(f->edtpassno->text().isEmpty());
    EXPECT_TRUE(f->edtpassno2->text().isEmpty());
    EXPECT_TRUE(f->stream[persons::Face].isNull());
    EXPECT_EQ(f->typ[persons::Face], persons::NoPicture);
    EXPECT_EQ(f->dtpassissuedate->date(), QDate(1999, 1, 1));
    EXPECT_EQ(f->dtp1BD->date(), QDate(2050, 1, 1));
    ASSERT_EQ(f->dbgrd1->rowCount(), 1);

    // Open the person and save at once: the stored pictures stay, and the
    // passport number keeps it one person.
    boxes->clear();
    f->edtaname->clear();
    f->dbgrd1->setCurrentRow(0);
    boxes->answer(vui::mrNo);
    f->dbgrd1DblClick();
    EXPECT_TRUE(f->edtaname->text().isEmpty());
    f->dbgrd1DblClick();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلا في تعديل هذا البيان"),
                                           QStringLiteral("هل ترغب فعلا في تعديل هذا البيان")}));
    EXPECT_EQ(f->edtaname->text(), QStringLiteral("محمد"));
    EXPECT_EQ(f->edtpassno2->text(), "AB12345");
    EXPECT_EQ(f->cbbNation->currentText(), QStringLiteral("مصري"));
    EXPECT_EQ(f->cbbxnation->currentText(), "21");
    EXPECT_FALSE(f->frame[persons::Face]->pixmap().isNull());

    boxes->clear();
    f->edtTEL1->setText("0912345678");
    f->btn2Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافة هذه البيانات بنجاح")});
    EXPECT_EQ(count("select count(*) from uxtemppersons"), 1);
    EXPECT_EQ(count("select count(*) from uxpassphototemp"), 1);
    EXPECT_EQ(rows("select tel1 from uxtemppersons"), QStringList{"0912345678"});
    EXPECT_EQ(stored("face1"), bytesOf(face));
    EXPECT_EQ(stored("page1"), bytesOf(page));
    EXPECT_EQ(rows("select facetype, page1type from uxpassphototemp"), QStringList{"1|0"});

    // Open again and clear the face: that picture alone goes.
    f->dbgrd1->setCurrentRow(0);
    f->dbgrd1DblClick();
    f->clearButton[persons::Face]->click();
    f->btn2Click();
    EXPECT_TRUE(value("select face1 from uxpassphototemp").isNull());
    EXPECT_EQ(stored("page1"), bytesOf(page));
    EXPECT_EQ(rows("select facetype, page1type from uxpassphototemp"), QStringList{"9|0"});
}

TEST_F(PersonsTest, PassportOfAnotherPersonIsRefusedNamingItsHolder)
{
    const QString face = pictureFile("face.png", "PNG", Qt::red);
    TPersonInfo* f = open(PersonInfo);
    f->edtaname->setText(QStringLiteral("محمد"));
    f->edtsurname->setText(QStringLiteral("الهادي"));
    f->edtEname->setText("Mohamed");
    f->edtpassno->setText("AB777");
    files->answer(face);
    f->loadButton[persons::Face]->click();
    f->btn2Click();
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافة هذه البيانات بنجاح")});
    const QString before = rows("select a.personid, a.userid, a.AFirstName, a.ALastName, a.FirstName, b.PPNo,"
                                " hex(c.face1) from uxtemppersons a join uxpassportemp b using (personid)"
                                " join uxpassphototemp c using (personid)").join('\n');

    // Another person typed with the same passport number, by the form and by
    // another operator through the core: refused, naming the holder.
    boxes->clear();
    f->edtaname->setText(QStringLiteral("سالم"));
    f->edtEname->setText("Salem");
    f->edtpassno->setText("ab777");
    f->btn2->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("محمد الهادي"))) << boxes->texts()[0].toStdString();
    EXPECT_TRUE(boxes->texts()[0].contains("AB777"));
    EXPECT_EQ(f->edtpassno->text(), "ab777");

    persons::Person other;
    other.aFirstName = QStringLiteral("علي");
    other.aLastName = QStringLiteral("سالم");
    other.ppNo = "AB777";
    EXPECT_THROW(persons::save(MF->context(), 9, other), vdb::DbError);
    EXPECT_FALSE(MF->MyConnection1.inTransaction());

    EXPECT_EQ(count("select count(*) from uxtemppersons"), 1);
    EXPECT_EQ(rows("select a.personid, a.userid, a.AFirstName, a.ALastName, a.FirstName, b.PPNo,"
                   " hex(c.face1) from uxtemppersons a join uxpassportemp b using (personid)"
                   " join uxpassphototemp c using (personid)").join('\n'),
              before);

    // The holder opened from the list may correct its name and keep its
    // passport; the same names without opening are the same person too.
    boxes->clear();
    f->dbgrd1->setCurrentRow(0);
    boxes->answer(vui::mrYes);
    f->dbgrd1DblClick();
    f->edtEname->setText("Muhammad");
    f->btn2Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم اضافة هذه البيانات بنجاح"));
    EXPECT_EQ(rows("select FirstName from uxtemppersons"), QStringList{"Muhammad"});
    persons::Person same = *persons::load(MF->MyConnection1, value("select personid from uxtemppersons").toInt());
    same.personid = 0;
    same.tel1 = "0910000000";
    EXPECT_EQ(persons::save(MF->context(), 1, same), value("select personid from uxtemppersons").toInt());
    EXPECT_EQ(count("select count(*) from uxtemppersons"), 1);
}

// One new person with his passport saved on eight workstations at the same
// moment (the same names, so each save is of the same person): one person
// is made, the others find him and save him in place; none makes a second
// person of the passport. A test trigger holds each save's first write of
// a person until all eight are under way, so that each has looked for the
// passport before any has written it.
TEST_F(PersonsTest, ANewPassportSavedOnSeveralWorkstationsAtOnceIsOnePerson)
{
    constexpr int kStations = 8;
    const HeldPersonWrites held;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        persons::Person p;
        p.aFirstName = QStringLiteral("علي");
        p.aLastName = QStringLiteral("سالم");
        p.ppNo = QStringLiteral("CD9%1").arg(round);
        std::vector<int> ids;
        const std::vector<std::string> failures =
            savedAtOnceWhenAllWait(kStations, ids, [&](const core::Context& c, int) { return persons::save(c, 7, p); });
        for (int w = 0; w < kStations; ++w) {
            EXPECT_EQ(failures[size_t(w)], "");
            EXPECT_EQ(ids[size_t(w)], ids[0]);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from uxpassportemp where PPNo = '%1'").arg(p.ppNo)), 1);
    }
    EXPECT_EQ(count("select count(*) from uxtemppersons"), 3);
}

// Eight new persons, each with a passport of his own, saved on eight
// workstations at the same moment, at READ COMMITTED and at REPEATABLE READ
// (where the saves stay on a server that logs by statement): each is made
// once and none of the saves meets a conflict it must run again. The test
// trigger holds each save's first write of a person until all eight have
// looked for their passports. A locking look for a passport not yet there
// held, at REPEATABLE READ, the index's gap where all eight numbers go,
// and each save's passport then waited there for the others' looks.
TEST_F(PersonsTest, NewPassportsSavedOnSeveralWorkstationsAtOnceMeetNoConflict)
{
    constexpr int kStations = 8;
    const HeldPersonWrites held;
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
        exec("delete from uxpassphototemp");
        exec("delete from uxpassportemp");
        exec("delete from uxtemppersons");
        const long long retriedBefore = vdb::retryCount();
        std::vector<int> ids;
        const std::vector<std::string> failures = savedAtOnceWhenAllWait(kStations, ids, [&](const core::Context& c, int w) {
            if (repeatableRead)
                c.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
            persons::Person p;
            p.aFirstName = QStringLiteral("علي");
            p.aLastName = QStringLiteral("سالم %1").arg(w);
            p.ppNo = QStringLiteral("GH5%1").arg(w);
            return persons::save(c, 7, p);
        });
        for (int w = 0; w < kStations; ++w) {
            EXPECT_EQ(failures[size_t(w)], "") << w;
            EXPECT_GT(ids[size_t(w)], 0) << w;
        }
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
        EXPECT_EQ(count("select count(distinct PPNo) from uxpassportemp where PPNo like 'GH5_'"), kStations);
        EXPECT_EQ(count("select count(*) from uxtemppersons"), kStations);
    }
}

TEST_F(PersonsTest, RefusedSaveWritesNothingAndKeepsTheForm)
{
    const QString face = pictureFile("face.png", "PNG", Qt::red);
    TPersonInfo* f = open(PersonInfo);
    f->edtaname->setText(QStringLiteral("محمد"));
    f->edtsurname->setText(QStringLiteral("الهادي"));
    f->edtpassno->setText("P1");
    files->answer(face);
    f->loadButton[persons::Face]->click();
    // The picture row is the last of the three: refusing it must take the
    // person and the passport rows with it.
    exec("create trigger photo_refuse before insert on uxpassphototemp for each row"
         " signal sqlstate '45000' set message_text = 'pictures refused'");
    f->btn2->click();
    exec("drop trigger photo_refuse");
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1644)")));
    EXPECT_EQ(count("select count(*) from uxtemppersons"), 0);
    EXPECT_EQ(count("select count(*) from uxpassportemp"), 0);
    EXPECT_FALSE(MF->MyConnection1.inTransaction());
    // Everything is still there for another try.
    EXPECT_EQ(f->edtpassno->text(), "P1");
    EXPECT_EQ(f->stream[persons::Face], bytesOf(face));

    boxes->clear();
    f->btn2->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافة هذه البيانات بنجاح")});
    EXPECT_EQ(stored("face1"), bytesOf(face));
}

TEST_F(PersonsTest, SaveChecksAndDefaults)
{
    TPersonInfo* f = open(PersonInfo);
    const struct {
        const char* what;
        const char* aFirst;
        const char* eFirst;
        const char* aLast;
        const char* eLast;
        QString message;
        QLineEdit* TPersonInfo::*focus;
    } cases[] = {
        {"no first name", "", "", "الهادي", "Hadi", QStringLiteral("يجب ادخال الاسم بصورة صحيحة"), &TPersonInfo::edtaname},
        {"first name of blanks", "  ", "", "الهادي", "", QStringLiteral("يجب ادخال الاسم بصورة صحيحة"), &TPersonInfo::edtaname},
        {"no surname", "محمد", "", "", "", QStringLiteral("يجب ادخال البيان بصورة صحيحة"), &TPersonInfo::edtsurname},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        f->edtaname->setText(QString::fromUtf8(c.aFirst));
        f->edtEname->setText(QString::fromUtf8(c.eFirst));
        f->edtsurname->setText(QString::fromUtf8(c.aLast));
        f->edtEsurname->setText(QString::fromUtf8(c.eLast));
        f->btn2Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_TRUE((f->*c.focus)->hasFocus());
        EXPECT_EQ(count("select count(*) from uxtemppersons"), 0);
    }

    // An English first name and an Arabic surname are enough; with no list
    // chosen every lookup stores 1. A typed text that is no entry is refused
    // when the list is left and stores 1 as well.
    boxes->clear();
    f->edtaname->clear();
    f->edtEname->setText("Ali");
    f->edtsurname->setText(QStringLiteral("سالم"));
    f->edtEsurname->clear();
    f->cbbNation->setFocus();
    f->cbbNation->setEditText(QStringLiteral("مريخي"));
    f->edtBcity->setFocus();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا البيان غير موجود")});
    EXPECT_EQ(f->cbbxnation->currentIndex(), -1);
    f->btn2Click();
    EXPECT_EQ(rows("select Titleid, Genderid, Nationid, BirthCountryid, MSid, Eduid, RelationWithSponser,"
                   " b.PPType, b.PPIssueCountry, c.facetype, c.page5type from uxtemppersons"
                   " join uxpassportemp b using (personid) join uxpassphototemp c using (personid)"),
              QStringList{"1|1|1|1|1|1|1|1|1|9|9"});

    // Without a passport number every save is a new person.
    f->btn2Click();
    EXPECT_EQ(count("select count(*) from uxtemppersons"), 2);
}

TEST_F(PersonsTest, PictureFilesAndTheirTypes)
{
    EXPECT_EQ(persons::pictureTypeOf("a/b/scan.JPG"), persons::Jpeg);
    EXPECT_EQ(persons::pictureTypeOf("scan.png"), persons::Png);
    EXPECT_EQ(persons::pictureTypeOf("scan.Bmp"), persons::Bitmap);
    EXPECT_EQ(persons::pictureTypeOf("scan.jpeg"), persons::NoPicture);
    EXPECT_EQ(persons::pictureTypeOf("scan.gif"), persons::NoPicture);

    TPersonInfo* f = open(PersonInfo);
    // The first page must be a JPEG picture; the slot stays as it was.
    files->answer(pictureFile("page.png", "PNG", Qt::green));
    f->loadButton[persons::Page1]->click();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].text, "This is not a JPG file");
    EXPECT_EQ(boxes->boxes()[0].caption, "Error");
    EXPECT_TRUE(f->stream[persons::Page1].isNull());

    boxes->clear();
    files->answer(dir.filePath("missing.jpg"));
    f->loadButton[persons::Page1]->click();
    EXPECT_EQ(boxes->texts(), QStringList{"Error: FileNotFound"});

    // A cancelled dialog changes nothing; another page takes any picture.
    boxes->clear();
    f->loadButton[persons::Page2]->click();
    EXPECT_TRUE(f->stream[persons::Page2].isNull());
    files->answer(pictureFile("page.bmp", "BMP", Qt::green));
    f->loadButton[persons::Page2]->click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(f->typ[persons::Page2], persons::Bitmap);
    EXPECT_FALSE(f->stream[persons::Page2].isEmpty());
}

} // namespace
