// The pilgrimage menu's forms over a real company database: adding codes to
// the two lists with the refusals, a name typed over in the list written
// before the change is confirmed, deletes, the hotel frames filled from
// right to left, and the personal-data form's undo.
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/Um_AddHotel.h"
#include "refdata/Um_AddNation.h"
#include "refdata/Um_AddRelative.h"
#include "refdata/um_Personal_Info.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString kChanged = QStringLiteral("تمت عملية التعديل");
const QString kSure = QStringLiteral("هل انت متأكد من إجراء عملية الحذف");

// The suite starts once as "umr"; each test then resets the database and at its end deletes all
// four forms, so no test meets a form another one left open.
class PilgrimageTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("umr")); }

    void SetUp() override
    {
        // The reset comes before the base SetUp, so whatever the base prepares sits on the reset
        // database.
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The forms go first, while what the base class set up is still there for them.
        deleteForms(Um_AddNation, Um_AddRelative, Um_AddHotel, um_Personal_Info);
        FormTest::TearDown();
    }
};

TEST_F(PilgrimageTest, CodeListsAddChangeDelete)
{
    const struct {
        const char* what;
        // Kept as a function so that each form opens inside its own pass of the loop, not while
        // this table is being built.
        std::function<UmCodeListForm*()> open;
        QString table, title;
    } editors[] = {
        {"nationalities", [] { return open(Um_AddNation); }, "nations", QStringLiteral("اضافة جنسية")},
        {"kinships", [] { return open(Um_AddRelative); }, "Depts", QStringLiteral("اضافة صلة القرابة")},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.what);
        boxes->clear();
        UmCodeListForm* f = e.open();
        EXPECT_EQ(f->windowTitle(), e.title);
        // Sorted by the first column, the code, so EG is expected before LY although LY is added
        // first.
        const QString list = QStringLiteral("select * from %1 order by 1").arg(e.table);

        f->E1->setText("LY");
        f->E2->setText(QStringLiteral("ليبي"));
        f->B1Click();
        f->E1->setText("EG");
        f->E2->setText(QStringLiteral("مصري"));
        f->B1Click();
        EXPECT_TRUE(boxes->texts().isEmpty());
        EXPECT_EQ(rows(list), (QStringList{QStringLiteral("EG|مصري"), QStringLiteral("LY|ليبي")}));
        EXPECT_TRUE(f->B1->hasFocus());

        // The same code twice, or empty boxes: refused, nothing added.
        for (const char* code : {"LY", "", "  "}) {
            boxes->clear();
            // The name is always filled in, so the code alone causes the refusal: LY is taken, and
            // two blanks count as empty.
            f->E1->setText(QString::fromLatin1(code));
            f->E2->setText(QStringLiteral("اخر"));
            f->B1Click();
            EXPECT_EQ(boxes->texts().size(), 1);
            EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        }
        EXPECT_EQ(rows(list).size(), 2);

        // A name typed over in its cell is in the table when the change is
        // confirmed.
        boxes->clear();
        // The two tables name their key column differently. A row below 0 stops the test before an
        // index is built from it.
        const int row = vtest::rowOf(f->DBGrid1, QStringLiteral("%1").arg(e.table == "nations" ? "NationID" : "DeptID"), "LY");
        ASSERT_GE(row, 0);
        const QModelIndex cell = f->DBGrid1->model()->index(row, 1);
        f->DBGrid1->setCurrentIndex(cell);
        f->DBGrid1->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // The cell's editor is still open and no Enter follows, so B2Click itself has to take in
        // the pending text; otherwise the old name would stay in the table.
        editor->setText(QStringLiteral("ليبي الجنسية"));
        f->B2Click();
        EXPECT_EQ(boxes->texts(), QStringList{kChanged});
        EXPECT_EQ(rows(list), (QStringList{QStringLiteral("EG|مصري"), QStringLiteral("LY|ليبي الجنسية")}));
        // With nothing typed over it only confirms.
        boxes->clear();
        f->B2Click();
        EXPECT_EQ(boxes->texts(), QStringList{kChanged});

        // Delete the row under the cursor after a Yes.
        boxes->clear();
        f->DBGrid1->setCurrentRow(0);
        // One answer serves one box. The second B3Click has none queued, and the row it deletes
        // shows that an unanswered question counts as a Yes.
        boxes->answer(vui::mrNo);
        f->B3Click();
        EXPECT_EQ(rows(list).size(), 2);
        f->B3Click();
        EXPECT_EQ(boxes->texts(), (QStringList{kSure, kSure}));
        EXPECT_EQ(rows(list), QStringList{QStringLiteral("LY|ليبي الجنسية")});
        EXPECT_EQ(f->DBGrid1->rowCount(), 1);
        f->B4Click();
    }
}

TEST_F(PilgrimageTest, HotelFramesFillFromRightToLeft)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const QString picture = dir.filePath("hotel.png");
    // Without a real file on disk the check for a loaded pixmap further down would prove nothing.
    ASSERT_TRUE(image.save(picture));
    vui::FileDialogRecorder files;

    TUm_AddHotel* f = open(Um_AddHotel);
    // Frames 1 and 2 are still empty, so the third is refused. The empty asked() list shows that
    // this happens before any file dialog opens.
    f->img3Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحميل الصور من اليمين الى اليسار والصف الاول ثم الثاني")});
    EXPECT_TRUE(files.asked().isEmpty());
    // ximg counts from 0, so img3 belongs to ximg[2].
    EXPECT_TRUE(f->ximg[2].isEmpty());

    // A cancelled dialog leaves the frame empty, and the next frame waits.
    boxes->clear();
    // No path is queued in files, which stands for a cancelled dialog.
    f->img1Click();
    EXPECT_TRUE(f->ximg[0].isEmpty());
    files.answer(picture);
    f->img1Click();
    EXPECT_EQ(f->ximg[0], picture);
    EXPECT_FALSE(f->img[0]->pixmap().isNull());
    // Each queued path serves one dialog, so the same one is queued again; two frames may hold the
    // same picture.
    files.answer(picture);
    f->img2Click();
    EXPECT_EQ(f->ximg[1], picture);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(PilgrimageTest, PersonalDataUndoEmptiesTheForm)
{
    Tum_Personal_Info* f = open(um_Personal_Info);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("بيانات شخصيـة"));
    EXPECT_FALSE(f->TabSheet1->isVisible());
    auto* name = vtest::child<QLineEdit>(f, "edtAName");
    auto* marital = vtest::child<QComboBox>(f, "cbbMarital");
    name->setText(QStringLiteral("محمد علي"));
    // A real entry is chosen so that the -1 after the undo, Qt's value for no selection, is a
    // visible change.
    marital->setCurrentIndex(1);
    // B1Click must leave the typed text alone; only B2Click empties the form.
    f->B1Click();
    EXPECT_EQ(name->text(), QStringLiteral("محمد علي"));
    f->B2Click();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(marital->currentIndex(), -1);
    f->BitBtn3Click();
    // The global pointer is asked, not f, which points at nothing usable once the form is freed.
    EXPECT_TRUE(vtest::freed(um_Personal_Info));
}

} // namespace
