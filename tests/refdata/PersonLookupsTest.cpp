// The five lookup editors of the person file over a real company database:
// the row with id 1 refused by the forms, the routines and the procedures
// alike; add, pick, change and delete with their audit rows; the checks of
// the required boxes.
#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/NewEduLevel.h"
#include "refdata/NewMaritalStatus.h"
#include "refdata/NewNation.h"
#include "refdata/NewSponser.h"
#include "refdata/NewTitle.h"
#include "refdata/core/PersonLookups.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

using personlookups::Kind;

// The same text is expected from three layers: the forms' message boxes, and the errors raised by
// the stored procedures when they are called directly. A change of wording in one layer therefore
// fails RowOneNeverChanges.
const QString kRowOne = QStringLiteral("لا يمكن حذف او تعديل البيان رقم 1، من اساسيات البرنامج");

// One row of the table that drives RowOneNeverChanges and AddPickChangeDelete, so the five editors
// go through the same steps and differ only in this data.
struct Editor {
    const char* what;
    Kind kind;
    // Called inside each test's loop, so building the list of editors opens no form. It returns
    // the common base type, which lets the tests work on any of the five.
    std::function<PersonLookupForm*()> open;
    // Whether the grid shows the row with id 1. Where it does not, the row cannot be picked and
    // that part of the test is skipped.
    bool listsRowOne;
    QString added, changed, question, deleted;
    // Expected auditRows() lines, fields joined by '|'. They repeat the values typed by fill() and
    // the edits made in AddPickChangeDelete, so those must be changed together.
    QString auditAdd, auditChange, auditDelete;
};

class PersonLookupsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("plk")); }

    // Leaves each lookup table with nothing but its row 1. The tests count on this: RequiredBoxes
    // expects exactly one country and one title after the refused saves.
    void SetUp() override
    {
        db->reset();
        for (Kind k : {Kind::Countries, Kind::Relations, Kind::Education, Kind::Titles, Kind::MaritalStatus})
            exec(QStringLiteral("delete from %1 where %2 <> 1")
                     .arg(personlookups::table(k), personlookups::idColumn(k)));
        FormTest::SetUp();
    }
    // The forms go before the base class tears down its part. Deleting all five is needed because
    // the loops open each of them and only close them.
    void TearDown() override
    {
        deleteForms(NewNation, NewSponser, NewEduLevel, NewTitle, NewMaritalStatus);
        FormTest::TearDown();
    }

    // The initializers follow the field order of Editor. The change texts carry an "E" for
    // education and marital status only, matching the English box that AddPickChangeDelete fills
    // for those two kinds.
    static QList<Editor> editors()
    {
        return {
            {"countries", Kind::Countries, [] { return open(NewNation); }, true,
             QStringLiteral("تم اضافة هذه الجنسية  بنجاح"), QStringLiteral("تم تعديل هذه الجنسية  بنجاح"),
             QStringLiteral("هل ترغب فعلاً في حذف هذه الجنسية"), QStringLiteral("تم الغاء هذه الجنسية  بنجاح"),
             QStringLiteral("اضافة دولة وجنسية|218|ليبيا|ليبي|0"), QStringLiteral("تعديل جنسية|218|ليبيا2|ليبي|0"),
             QStringLiteral("حذف جنسية|218|ليبيا2|ليبي|0")},
            {"kinship", Kind::Relations, [] { return open(NewSponser); }, true,
             QStringLiteral("تم اضافة هذه الصلة  بنجاح"), QStringLiteral("تم تعديل هذه الصلة  بنجاح"),
             QStringLiteral("هل ترغب فعلاً في حذف هذه الصلة"), QStringLiteral("تم الغاء هذه الصلة  بنجاح"),
             QStringLiteral("اضافة صلة قرابة|ابن|||0"), QStringLiteral("تعديل صلة قرابة|ابن2|||0"),
             QStringLiteral("حذف صلة قرابة|ابن2|||0")},
            {"education", Kind::Education, [] { return open(NewEduLevel); }, true,
             QStringLiteral("تم اضافة هذا المستوى التعليمي  بنجاح"), QStringLiteral("تم تعديل هذا المستوى التعليمي بنجاح"),
             QStringLiteral("هل ترغب فعلاً في حذف هذا المستوى التعليمي"), QStringLiteral("تم الغاء هذا المستوى التعليمي بنجاح"),
             QStringLiteral("اضافة المستوى التعليمي|جامعي|||0"), QStringLiteral("تعديل المستوى التعليمي|جامعي2|E||0"),
             QStringLiteral("حذف مستوى التعليمي|جامعي2|E||0")},
            {"titles", Kind::Titles, [] { return open(NewTitle); }, false,
             QStringLiteral("تم اضافة هذه الصفة  بنجاح"), QStringLiteral("تم تعديل هذه الصفة  بنجاح"),
             QStringLiteral("هل ترغب فعلاً في حذف هذه الصفة"), QStringLiteral("تم الغاء هذه الصفة  بنجاح"),
             QStringLiteral("اضافة صفة|السيد|||0"), QStringLiteral("تعديل صفة|السيد2|||0"),
             QStringLiteral("حذف صفة|السيد2|||0")},
            {"marital", Kind::MaritalStatus, [] { return open(NewMaritalStatus); }, false,
             QStringLiteral("تم اضافة هذه الحالة  بنجاح"), QStringLiteral("تم تعديل هذه الحالة الاجتماعية بنجاح"),
             QStringLiteral("هل ترغب فعلاً في حذف هذه الحالة الاجتماعية"), QStringLiteral("تم الغاء هذه الحالة الاجتماعية بنجاح"),
             QStringLiteral("اضافة حالة اجتماعية|متزوج|||0"), QStringLiteral("تعديل حالة اجتماعية|متزوج2|E||0"),
             QStringLiteral("حذف حالة اجتماعية|متزوج2|E||0")},
        };
    }

    static QLineEdit* box(PersonLookupForm* f, const char* name) { return vtest::child<QLineEdit>(f, name); }

    // The Arabic name box (the country's name box for countries).
    static QLineEdit* nameBox(PersonLookupForm* f, Kind k) { return box(f, k == Kind::Countries ? "edtCountry" : "E2"); }
    // Kinship has no English name box, so callers must check for null before using the result.
    static QLineEdit* englishBox(PersonLookupForm* f, Kind k)
    {
        switch (k) {
        case Kind::Countries: return box(f, "edtCountryEn");
        case Kind::Education:
        case Kind::MaritalStatus: return box(f, "edt2");
        case Kind::Titles: return box(f, "edt1");
        case Kind::Relations: return nullptr;
        }
        return nullptr;
    }
    // Fills enough for a save to pass the required-box checks: a country needs its code and nation
    // besides its name. The letter codes are typed in small letters on purpose, since
    // AddPickChangeDelete later expects "ly" to be stored as "LY". The English name is left alone.
    static void fill(PersonLookupForm* f, Kind k, const QString& name)
    {
        nameBox(f, k)->setText(name);
        if (k == Kind::Countries) {
            box(f, "edtCode")->setText("218");
            box(f, "edtalpha2")->setText("ly");
            box(f, "edtalpha3")->setText("lby");
            box(f, "edtNation")->setText(QStringLiteral("ليبي"));
        }
    }
    // The name each kind is first saved under. It must equal the name inside that kind's auditAdd
    // text, and with "2" appended the one in auditChange and auditDelete.
    static QString firstName(Kind k)
    {
        switch (k) {
        case Kind::Countries: return QStringLiteral("ليبيا");
        case Kind::Relations: return QStringLiteral("ابن");
        case Kind::Education: return QStringLiteral("جامعي");
        case Kind::Titles: return QStringLiteral("السيد");
        case Kind::MaritalStatus: return QStringLiteral("متزوج");
        }
        return {};
    }
    // Reads the row straight from the table, so it also sees rows the grid no longer lists: 1 is a
    // row in use, 0 a deleted one. The first arg call fills %1 and %2 together, the second puts
    // the id in %3.
    static int statusOf(Kind k, int id)
    {
        return count(QStringLiteral("select Status from %1 where %2 = %3")
                         .arg(personlookups::table(k), personlookups::idColumn(k))
                         .arg(id));
    }
};

// Tries row 1 at three depths, the form, the C++ routines and the bare procedures, so that a
// refusal in an outer layer cannot hide a missing one further in. The table contents and the audit
// are checked once at the end, after all the attempts.
TEST_F(PersonLookupsTest, RowOneNeverChanges)
{
    for (const Editor& e : editors()) {
        SCOPED_TRACE(e.what);
        boxes->clear();
        PersonLookupForm* f = e.open();
        // rowOf answers a negative number when no row matches, so the comparison turns it into
        // listed or not listed.
        EXPECT_EQ(vtest::rowOf(f->DBGrid1, personlookups::idColumn(e.kind), "1") >= 0, e.listsRowOne);
        if (e.listsRowOne) {
            // Picking it is refused and fills nothing.
            vtest::pickRow(f->DBGrid1, personlookups::idColumn(e.kind), "1");
            f->DBGrid1DblClick();
            EXPECT_EQ(boxes->texts(), QStringList{kRowOne});
            EXPECT_EQ(f->GenServid, 0);
            EXPECT_TRUE(nameBox(f, e.kind)->text().isEmpty());
        }
        // Saving or deleting while it is picked is refused.
        boxes->clear();
        // Set by hand because picking row 1 never gets this far: it is refused where the row is
        // listed and impossible where it is not. The boxes are then filled so that no required-box
        // message can come first.
        f->GenServid = 1;
        fill(f, e.kind, QStringLiteral("بديل"));
        f->B1Click();
        f->B3Click();
        // One refusal for the save and one for the delete. The exact list also proves that the
        // delete does not ask its question before refusing.
        EXPECT_EQ(boxes->texts(), (QStringList{kRowOne, kRowOne}));

        // The routines refuse it too, and so do the procedures themselves.
        personlookups::Entry entry;
        entry.id = 1;
        // Filled so that the refusal can be put down to the id and not to an empty field; add, for
        // one, throws invalid_argument for an empty title.
        entry.name = entry.nation = entry.interCode = QStringLiteral("x");
        EXPECT_EQ(personlookups::change(MF->context(), e.kind, entry), personlookups::Result::RowOne);
        EXPECT_EQ(personlookups::remove(MF->context(), e.kind, 1), personlookups::Result::RowOne);
        f->Close();
    }
    // Plain SQL that goes round the forms and the routines, leaving only the procedures' own
    // check. Marital status has one procedure for both actions, chosen by 'U' or 'D'.
    const char* const calls[] = {
        "call uxsp_InsertUpdateCountries('U', 1, '1', 'x', 'x', 'XX', 'XXX', 'x')",
        "call uxsp_DeleteNation(1)",
        "call uxsp_UpdateRelation(1, 'x')",
        "call uxsp_DeleteRelation(1)",
        "call uxsp_UpdateEducation(1, 'x', 'x')",
        "call uxsp_DeleteEducation(1)",
        "call uxsp_UpdateTitle(1, 'x', 'x')",
        "call uxsp_DeleteTitle(1)",
        "call uxsp_UpdateDeleteMaritalStatus('U', 1, 'x', 'x')",
        "call uxsp_UpdateDeleteMaritalStatus('D', 1, '', '')",
    };
    for (const char* sql : calls) {
        SCOPED_TRACE(sql);
        // Reaching ADD_FAILURE means the call was accepted. The error is searched for the text,
        // not compared whole, because what() may carry more than the procedure's message.
        try {
            exec(QString::fromLatin1(sql));
            ADD_FAILURE() << "row 1 was not refused";
        } catch (const std::exception& ex) {
            EXPECT_TRUE(QString::fromUtf8(ex.what()).contains(kRowOne)) << ex.what();
        }
    }
    for (Kind k : {Kind::Countries, Kind::Relations, Kind::Education, Kind::Titles, Kind::MaritalStatus})
        EXPECT_EQ(statusOf(k, 1), 1);
    // Both columns still hold "-", so neither the form's replacement name nor the 'x' of the
    // routine and the procedure was written.
    EXPECT_EQ(rows(QStringLiteral("select Countryname, Nation from uxindx_countries where Countryid = 1")),
              QStringList{"-|-"});
    // A refused attempt must leave no trace in the audit either.
    EXPECT_TRUE(auditRows().isEmpty());
}

// Takes one entry of each kind through its whole life. Each step relies on the one before: the id
// found after the add is the one picked, changed and deleted, and the three audit rows are
// compared at the end.
TEST_F(PersonLookupsTest, AddPickChangeDelete)
{
    for (const Editor& e : editors()) {
        SCOPED_TRACE(e.what);
        // The audit table is shared by the five editors, so it is emptied for each one; otherwise
        // the final comparison would also see the previous editor's rows.
        exec("delete from traceop");
        boxes->clear();
        PersonLookupForm* f = e.open();
        // Taken from the grid because the editors differ in whether they list row 1. It is the
        // length the list must return to after the delete.
        const int listed = f->DBGrid1->rowCount();

        // Delete with nothing picked does nothing and says nothing.
        f->B3Click();
        EXPECT_TRUE(boxes->texts().isEmpty());

        fill(f, e.kind, firstName(e.kind));
        // Nothing is picked in the newly opened form, so this save adds. After the change below,
        // GenServid is back at 0 and the form is ready to add again.
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{e.added});
        EXPECT_EQ(f->DBGrid1->rowCount(), listed + 1);
        EXPECT_TRUE(nameBox(f, e.kind)->text().isEmpty());
        // The highest id is the new entry's, as SetUp left only row 1 in the table.
        const int id = count(QStringLiteral("select max(%1) from %2")
                                 .arg(personlookups::idColumn(e.kind), personlookups::table(e.kind)));
        EXPECT_GT(id, 1);
        EXPECT_EQ(statusOf(e.kind, id), 1);
        const QString countSql = QStringLiteral("select count(*) from %1").arg(personlookups::table(e.kind));
        // Counts stored rows whatever their status, unlike the grid's count, so a change that
        // wrote a second row would show here.
        const int stored = count(countSql);

        // Pick it and change it: no new row.
        boxes->clear();
        vtest::pickRow(f->DBGrid1, personlookups::idColumn(e.kind), QString::number(id));
        f->DBGrid1DblClick();
        EXPECT_EQ(f->GenServid, id);
        EXPECT_EQ(nameBox(f, e.kind)->text(), firstName(e.kind));
        nameBox(f, e.kind)->setText(firstName(e.kind) + "2");
        // Countries and titles are left out because their expected audit rows are written for an
        // unchanged English name; kinship drops out through the null box.
        if (QLineEdit* en = englishBox(f, e.kind); en && e.kind != Kind::Countries && e.kind != Kind::Titles)
            en->setText("E");
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{e.changed});
        EXPECT_EQ(f->GenServid, 0);
        EXPECT_EQ(count(countSql), stored);
        // Read back through the core and not from the form, whose boxes may differ from what was
        // stored. The assertion stops the test before an empty result is dereferenced.
        const std::optional<personlookups::Entry> changed = personlookups::find(MF->MyConnection1, e.kind, id);
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(changed->name, firstName(e.kind) + "2");
        if (e.kind == Kind::Countries) {
            EXPECT_EQ(changed->code2, "LY");
        }

        // Pick it and delete it: off the list, the id kept for the persons.
        boxes->clear();
        vtest::pickRow(f->DBGrid1, personlookups::idColumn(e.kind), QString::number(id));
        f->DBGrid1DblClick();
        // The refusal is used up by the first delete, which must leave the status at 1. The second
        // delete has no answer queued and is expected to go through, hence the question twice and
        // the confirmation once.
        boxes->answer(vui::mrNo);
        f->B3Click();
        EXPECT_EQ(statusOf(e.kind, id), 1);
        f->B3Click();
        EXPECT_EQ(boxes->texts(), (QStringList{e.question, e.question, e.deleted}));
        // The row stays in the table with Status 0 while the grid shrinks back to its first
        // length.
        EXPECT_EQ(statusOf(e.kind, id), 0);
        EXPECT_EQ(f->DBGrid1->rowCount(), listed);
        EXPECT_EQ(f->GenServid, 0);

        // Exactly three rows, in order: the delete answered with no wrote nothing to the audit.
        EXPECT_EQ(auditRows(), (QStringList{e.auditAdd, e.auditChange, e.auditDelete}));
        f->Close();
    }
}

TEST_F(PersonLookupsTest, RequiredBoxes)
{
    TNewNation* f = open(NewNation);
    // Each case leaves one required box empty and fills the other two, so the message can only
    // come from that box. The country case uses a single blank, which must count as empty.
    const struct {
        const char* code;
        const char* country;
        const char* nation;
        QString message;
        // A pointer to member, since the table names the box before it is applied to the open form
        // with f->*c.focus.
        QLineEdit* TNewNation::*focus;
    } cases[] = {
        {"", "ليبيا", "ليبي", QStringLiteral("يجب ادخال الرمز"), &TNewNation::edtCode},
        {"218", " ", "ليبي", QStringLiteral("يجب ادخال الدولة"), &TNewNation::edtCountry},
        {"218", "ليبيا", "", QStringLiteral("يجب ادخال الجنسية"), &TNewNation::edtNation},
    };
    for (const auto& c : cases) {
        boxes->clear();
        f->edtCode->setText(QString::fromUtf8(c.code));
        f->edtCountry->setText(QString::fromUtf8(c.country));
        f->edtNation->setText(QString::fromUtf8(c.nation));
        // Moves the focus away first, so that focus left in a box by the previous case cannot
        // satisfy the check below.
        f->B1->setFocus();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_TRUE((f->*c.focus)->hasFocus());
    }
    // Only row 1 is there: none of the refused saves reached the table.
    EXPECT_EQ(count("select count(*) from uxindx_countries"), 1);

    TNewTitle* t = open(NewTitle);
    boxes->clear();
    // Only the English name is typed, which is not enough: the Arabic name is the required one.
    t->edt1->setText("Mr");
    t->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب ادخال اسم الصفة")});
    EXPECT_EQ(count("select count(*) from uxindx_titles"), 1);
    // The core refuses an empty entry by itself, without relying on the form's check.
    EXPECT_THROW(personlookups::add(MF->context(), Kind::Titles, {}), std::invalid_argument);

    // A country deleted keeps its English name and letter codes in the boxes.
    f->edtCode->setText("20");
    f->edtCountry->setText(QStringLiteral("مصر"));
    f->edtCountryEn->setText("Egypt");
    f->edtNation->setText(QStringLiteral("مصري"));
    f->B1Click();
    // Found by its code because the new id is not known here. This also fails if the save above
    // did not list the country.
    vtest::pickRow(f->DBGrid1, "InterCode", "20");
    f->DBGrid1DblClick();
    f->B3Click();
    EXPECT_TRUE(f->edtCode->text().isEmpty());
    EXPECT_EQ(f->edtCountryEn->text(), "Egypt");
}

// The list shown on opening is wider than the one shown after a save: a row with Status 2 is in
// the first and gone from the second.
TEST_F(PersonLookupsTest, KinshipOfAnotherStatusIsListedUntilTheFirstChange)
{
    // Inserted before the form opens, so that the first list has to include it. The fixed id 7
    // lets both checks look for the same row.
    exec(QString::fromUtf8("insert into uxindx_relations (relationid, RelationName, Status) values (7, 'عم', 2)"));
    TNewSponser* f = open(NewSponser);
    EXPECT_GE(vtest::rowOf(f->DBGrid1, "relationid", "7"), 0);
    f->E2->setText(QStringLiteral("خال"));
    // Adds another kinship and never touches row 7, so its disappearance comes from the list being
    // filled again after the save.
    f->B1Click();
    EXPECT_LT(vtest::rowOf(f->DBGrid1, "relationid", "7"), 0);
}

} // namespace
