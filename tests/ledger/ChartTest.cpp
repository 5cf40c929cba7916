// The chart of accounts over a real company database: the numbering of new
// sub-accounts on every level of charts 5 and 6 levels deep, the refusals,
// renames and deletes, the tree and its search, the picks into the boxes
// of the form a caller code names, the print, and the spreadsheet export and
// import.
#include "ledger/AccountPick.h"
#include "ledger/Analysis_Acc_Move2.h"
#include "ledger/Chart.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "shell/PickList.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <map>


namespace {

// An empty name makes load() write a default name built from the number, an empty xcurr is stored
// as NULL, and the numbering test turns level 0 into NULL. The tests build rows from brace lists,
// so the order of the fields is part of every table below.
struct Row {
    QString ano;
    int level;
    QString name;
    QString xcurr;
};

// Accounts `prefix`+from .. `prefix`+to, each sequence part `width` digits wide.
QList<Row> range(const QString& prefix, int from, int to, int width, int level)
{
    // range("1", 1, 3, 1, 2) gives 11, 12 and 13 on level 2, and range("1101", 1, 12, 2, 4) gives
    // 110101 to 110112. The width is a minimum that pads with zeros and does not cut, so `to` has
    // to fit in `width` digits or the numbers grow too long for their level.
    QList<Row> rows;
    for (int i = from; i <= to; ++i)
        rows.append({prefix + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')), level,
                     QStringLiteral("حساب %1").arg(i), QString()});
    return rows;
}

// A form that receives picks: line edits and combo boxes by name; the combo
// boxes whose names end in "curr" or are "cbb2" are lists of currencies.
class Receiver : public vui::Form {
public:
    // The order of the tests decides the kind of box: EE names come first, except EE2 and EE7,
    // which fall through to the last branch and become line edits. The object name matters most,
    // since text() and index() below look the boxes up by it.
    explicit Receiver(const QStringList& boxes)
    {
        for (const QString& name : boxes) {
            if (name.startsWith(QLatin1String("EE")) && name != QLatin1String("EE2") && name != QLatin1String("EE7")) {
                auto* c = new QComboBox(this);
                c->setEditable(true);
                c->setObjectName(name);
            } else if (name.endsWith(QLatin1String("curr")) || name == QLatin1String("cbb2")) {
                auto* c = new QComboBox(this);
                // The list is not editable and starts on LYD, so the index tells what a pick did:
                // 0 is the untouched start, 1 is USD and -1 means that nothing is selected. GBP is
                // left out, and a test case depends on that.
                c->addItems({"LYD", "USD", "EUR"});
                c->setCurrentIndex(0);
                c->setObjectName(name);
            } else {
                auto* e = new QLineEdit(this);
                e->setObjectName(name);
            }
        }
    }
    QString text(const QString& name) const
    {
        // Combo boxes are tried before line edits. A name with neither gives a marker text, so a
        // wrong name in a table fails a comparison with both an expected value and an empty one.
        if (auto* c = findChild<QComboBox*>(name))
            return c->currentText();
        if (auto* e = findChild<QLineEdit*>(name))
            return e->text();
        return QStringLiteral("<no box>");
    }
    // The name must be that of a combo box made by the constructor, because the result of the
    // lookup is used without a test.
    int index(const QString& name) const { return findChild<QComboBox*>(name)->currentIndex(); }
};

// One database and one connection serve the whole suite, while the chart form, the receivers and
// the temporary folder belong to a single test. Each test therefore loads its own accounts, and
// whatever it opens is closed again in TearDown before the base class finishes.
class ChartTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("chart"));
        // startSuite has to come first, because the connection is configured with the name of the
        // database that the suite runs on.
        conn = new vdb::Connection;
        vtest::configure(*conn, db->name());
        // The form's export button is pressed in these tests, and a workbook should not be opened
        // in a spreadsheet program on the machine that runs them.
        vsheet::setOpenAfterExport(false);
        db->keepRows();
    }
    static void TearDownTestSuite()
    {
        // The connection was configured on the suite's database, so it goes before the base class
        // takes the suite down. The pointer is cleared because it is static and outlives the
        // fixture objects.
        delete conn;
        conn = nullptr;
        FormTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test writes workbooks to
        // a folder that could not be created.
        ASSERT_TRUE(files.isValid());
        db->reset();
        // The tests count on these three currencies in the order of sn: the form's list holds
        // three entries with USD second. GBP is missing, though the sample chart has an account in
        // it.
        exec("insert into currnsz (xcurr, sn, name) values ('LYD', 1, 'دينار'), ('USD', 2, 'دولار'), ('EUR', 3, 'يورو')");
        // Group 8 has status 0 and stays out of the form's list, which leaves 7 at index 0 and 9
        // at index 1. The tests select groups by these positions.
        exec("insert into acctypeindx (acctypeid, acctypename, status) values (7, 'نقدية', 1), (8, 'قديمة', 0),"
             " (9, 'مصارف', 1)");
        // MF is global and outlives the test. Some tests raise IsVantoroAdmin or change
        // OperatorLevel and do not put them back, so every value that the tests depend on is set
        // anew here.
        MF->GenAccLevel = 6;
        MF->IsVantoroAdmin = false;
        MF->OperatorLevel = 4;
        MF->PrnOfficeName = QStringLiteral("شركة السفر والسياحة");
        MF->PrnOfficeFooter = QStringLiteral("طرابلس - شارع الجمهورية");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        closeForms();
        FormTest::TearDown();
    }
    // The chart form and the receivers, closed; the recorder stays.
    void closeForms()
    {
        // The form is held by a QPointer, so this part is skipped when the form has already been
        // deleted or was not opened at all.
        if (form) {
            form->setFreeOnClose(true);
            delete form.data();
        }
        // Deleting a receiver turns its QPointer to null while its entry stays in the map. The
        // registered getters read that map, so they answer null until the next loop takes them
        // away. The map is cleared last because its keys are the names to unregister.
        for (auto& [name, r] : receivers)
            delete r.data();
        for (auto& [name, r] : receivers)
            unregisterFormVariable(name);
        receivers.clear();
        // Objects released with deleteLater would wait for an event loop that may not run before
        // the next form opens. Sending the deferred deletes here ends them now, so that none is
        // left over for the next test or the next case of a loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    static QVariant value(const QString& sql) { return vtest::value(db->name(), sql); }
    static void load(const QList<Row>& rows)
    {
        // The whole chart is replaced, so a test or a case of a loop that calls load() again
        // starts from exactly the given rows. The other columns, such as acctype and accgroup, are
        // not written here; tests that need them set them with an update afterwards.
        exec("delete from acclist");
        for (const Row& r : rows) {
            vdb::Query q(*conn);
            q.add("insert into acclist (ano, aname, acclevel, xcurr) values (:a, :n, :l, :c)");
            q.bind("a", r.ano);
            q.bind("n", r.name.isEmpty() ? QStringLiteral("حساب ") + r.ano : r.name);
            q.bind("l", r.level);
            // A null QString variant binds as SQL NULL, which is different from an empty text. The
            // import test that reads every column shows NULL as a dash and would notice the
            // difference.
            q.bind("c", r.xcurr.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(r.xcurr));
            q.exec();
        }
    }
    // Every account as "ano|name|level", by number.
    static QStringList chartRows()
    {
        // This list is the snapshot the tests compare before and after a call that must not write.
        // It holds number, name and level but no currency or group, so tests about those columns
        // read them separately. The numbers sort as text: 111011002 comes before 112, and 112
        // before 2.
        QStringList out;
        vdb::Query q(*conn);
        q.add("select ano, aname, acclevel from acclist order by ano");
        q.open();
        for (; !q.eof(); q.next())
            out << q.field(0).asString() + '|' + q.field(1).asString() + '|' + q.field(2).asString();
        return out;
    }

    // A small chart of depth 6 with two accounts on the deepest level.
    static QList<Row> sampleChart()
    {
        // The rows stand in the text order of their numbers, and tests rely on positions: index 5
        // is 111011001. The search test also needs its word to occur in exactly three names, those
        // of 111011, 111011001 and 111011002.
        return {
            {"1", 1, "الأصول", ""},
            {"11", 2, "الأصول المتداولة", ""},
            {"111", 3, "النقدية", ""},
            {"11101", 4, "الخزائن", ""},
            {"111011", 5, "الخزينة الرئيسية", ""},
            {"111011001", 6, "خزينة الدولار", "USD"},
            {"111011002", 6, "خزينة الجنيه", "GBP"},
            {"112", 3, "المصارف", ""},
            {"2", 1, "الخصوم", ""},
            {"21", 2, "الخصوم المتداولة", ""},
        };
    }

    // A workbook in the import's own layout (level, number, name from row 2),
    // written into the test's folder; its path.
    QString levelSheet(const QString& name, const QVector<QVariantList>& rows)
    {
        // The first element of `rows` lands on sheet row 2, under the headings. A row number in an
        // expected message is therefore the index plus 2: the second account of a list is reported
        // as row 3.
        vsheet::ExportOptions o;
        o.path = files.filePath(name);
        o.headingRow = 1;
        o.headings = {"level", "number", "name"};
        o.firstRow = 2;
        // The number column is written as text, so an account number reaches the sheet as the
        // digits given and not as a numeric value.
        o.kinds = {vsheet::ColumnKind::Auto, vsheet::ColumnKind::Text, vsheet::ColumnKind::Text};
        vsheet::exportRows(rows, o);
        return o.path;
    }

    // The code is set before the form is shown; 0 means that nobody asked for a pick. The call
    // overwrites `form`, so a test that opens a second form must call closeForms() first, or the
    // earlier one is no longer tracked.
    void openForm(int callerId = 0)
    {
        form = new TtvAcc_Chart;
        form->CallerID = callerId;
        form->showEmbedded();
    }
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value. A
    // missing account is reported here and null is returned. Changes through the form rebuild the
    // tree, so call this again after an add, update or delete instead of keeping the pointer.
    QTreeWidgetItem* node(const QString& ano)
    {
        QTreeWidgetItem* n = form->nodeOf(ano);
        EXPECT_NE(n, nullptr) << ano.toStdString();
        return n;
    }
    // The getter looks the receiver up at each call and does not hold the pointer itself. Once a
    // test deletes the receiver, the getter answers null, which is how a closed form is simulated.
    // It captures the fixture, so closeForms() has to unregister it before the fixture goes.
    Receiver* receiver(const QString& variable, const QStringList& boxes)
    {
        auto* r = new Receiver(boxes);
        receivers[variable] = r;
        registerFormVariable(variable, [this, variable]() -> QWidget* { return receivers[variable].data(); });
        return r;
    }

    // Static because SetUpTestSuite and the static helpers use it without a fixture object.
    static vdb::Connection* conn;
    QTemporaryDir files;
    QPointer<TtvAcc_Chart> form;
    // Keyed by the name of the form variable that the pick looks for. The QPointer values turn
    // null when a receiver is deleted, so closeForms() can delete every entry without knowing
    // which ones a test has already removed.
    std::map<QString, QPointer<Receiver>> receivers;
};
vdb::Connection* ChartTest::conn = nullptr;

// ---------------------------------------------------------------- numbering

struct NumberCase {
    const char* what;
    // Handed to the numbering as it is and not derived from the rows, so a case can load a chart
    // of one shape and ask for another depth, as the one with depth 4 does.
    int depth;
    QList<Row> chart;
    QString parent;
    QString expected;  // the new number; empty when refused
    // The status expected from the proposal. Proposed also stands for a successful add, which then
    // answers Added; any other status is expected from both calls.
    chart::AddStatus status;
};

// Each case asks for a proposal, which must write nothing, and then really adds with the same
// arguments, so the two cannot drift apart. The new number is the highest sub-account plus one and
// gaps are not filled: with 11101 and 11150 under 111 the answer is 11151, though 11102 is free.
TEST_F(ChartTest, NumbersEveryLevelOfBothDepthsAndRefusesWhatLeavesTheParentsRange)
{
    using S = chart::AddStatus;
    // One account per level, each the parent of the next. The lengths give the room under each
    // parent: 1, 2, 3, 5, 6 and 9 digits are steps of 1, 1, 2, 1 and 3 digits, so 9, 9, 99, 9 and
    // 999 sub-accounts.
    const QList<Row> six = {{"1", 1, "", ""}, {"11", 2, "", ""}, {"111", 3, "", ""}, {"11101", 4, "", ""},
                            {"111011", 5, "", ""}, {"111011001", 6, "", ""}};
    // At depth 5 the lengths 1, 2, 4, 6 and 9 are steps of 1, 2, 2 and 3 digits, so a parent has
    // room for 9, 99, 99 and 999 sub-accounts. The first number under 11 is thus 1101 and not 111.
    const QList<Row> five = {{"1", 1, "", ""}, {"11", 2, "", ""}, {"1101", 3, "", ""}, {"110101", 4, "", ""},
                             {"110101001", 5, "", ""}};
    // upTo(six, 3) leaves 1, 11 and 111, so that 111 exists and has no sub-account yet.
    auto upTo = [](const QList<Row>& chain, int levels) { return chain.mid(0, levels); };
    // The first list is taken by value, so the shared chains stay unchanged from case to case.
    // Repeats are not removed; the cases append numbers that lie below the point where the chain
    // was cut.
    auto with = [](QList<Row> rows, const QList<Row>& more) {
        rows.append(more);
        return rows;
    };
    // The refusals at a full range guard against plain counting: 119 plus one is 120, which
    // belongs to 12, and 111019 plus one is 111020, which belongs to 11102. A range counts as full
    // when its highest number is taken, even if that is the single sub-account, as with 11199
    // under 111.
    const QList<NumberCase> cases = {
        // depth 6: 1, 2, 3, 5, 6, 9 digits
        {"6: first under level 1", 6, upTo(six, 1), "1", "11", S::Proposed},
        {"6: middle under level 1", 6, with(upTo(six, 1), range("1", 1, 3, 1, 2)), "1", "14", S::Proposed},
        {"6: last under level 1", 6, with(upTo(six, 1), range("1", 1, 8, 1, 2)), "1", "19", S::Proposed},
        {"6: level 1 full", 6, with(upTo(six, 1), range("1", 1, 9, 1, 2)), "1", "", S::RangeFull},
        {"6: level 1 full at 9", 6, with({{"9", 1, "", ""}}, range("9", 1, 9, 1, 2)), "9", "", S::RangeFull},
        {"6: first under level 2", 6, upTo(six, 2), "11", "111", S::Proposed},
        {"6: middle under level 2", 6, with(upTo(six, 2), range("11", 1, 4, 1, 3)), "11", "115", S::Proposed},
        {"6: last under level 2", 6, with(upTo(six, 2), range("11", 1, 8, 1, 3)), "11", "119", S::Proposed},
        {"6: tenth under level 2 is not the neighbour's 120", 6,
         with(with(upTo(six, 2), range("11", 1, 9, 1, 3)), {{"12", 2, "", ""}}), "11", "", S::RangeFull},
        {"6: first under level 3", 6, upTo(six, 3), "111", "11101", S::Proposed},
        {"6: middle under level 3", 6, with(upTo(six, 3), {{"11101", 4, "", ""}, {"11150", 4, "", ""}}), "111",
         "11151", S::Proposed},
        {"6: last under level 3", 6, with(upTo(six, 3), {{"11198", 4, "", ""}}), "111", "11199", S::Proposed},
        {"6: level 3 full", 6, with(upTo(six, 3), {{"11199", 4, "", ""}}), "111", "", S::RangeFull},
        {"6: first under level 4", 6, upTo(six, 4), "11101", "111011", S::Proposed},
        {"6: middle under level 4", 6, with(upTo(six, 4), range("11101", 1, 5, 1, 5)), "11101", "111016",
         S::Proposed},
        {"6: last under level 4", 6, with(upTo(six, 4), {{"111018", 5, "", ""}}), "11101", "111019", S::Proposed},
        {"6: level 4 full, not 111020", 6, with(upTo(six, 4), {{"111019", 5, "", ""}}), "11101", "", S::RangeFull},
        {"6: first under level 5", 6, upTo(six, 5), "111011", "111011001", S::Proposed},
        {"6: middle under level 5", 6, with(upTo(six, 5), {{"111011042", 6, "", ""}}), "111011", "111011043",
         S::Proposed},
        {"6: hundredth under level 5", 6, with(upTo(six, 5), {{"111011099", 6, "", ""}}), "111011", "111011100",
         S::Proposed},
        {"6: last under level 5", 6, with(upTo(six, 5), {{"111011998", 6, "", ""}}), "111011", "111011999",
         S::Proposed},
        {"6: level 5 full", 6, with(upTo(six, 5), {{"111011999", 6, "", ""}}), "111011", "", S::RangeFull},
        {"6: under the deepest level", 6, six, "111011001", "", S::DeepestLevel},
        // depth 5: 1, 2, 4, 6, 9 digits
        {"5: first under level 1", 5, upTo(five, 1), "1", "11", S::Proposed},
        {"5: middle under level 1", 5, with(upTo(five, 1), {{"11", 2, "", ""}, {"15", 2, "", ""}}), "1", "16",
         S::Proposed},
        {"5: last under level 1", 5, with(upTo(five, 1), range("1", 1, 8, 1, 2)), "1", "19", S::Proposed},
        {"5: level 1 full", 5, with(upTo(five, 1), range("1", 1, 9, 1, 2)), "1", "", S::RangeFull},
        {"5: first under level 2", 5, upTo(five, 2), "11", "1101", S::Proposed},
        {"5: middle under level 2", 5, with(upTo(five, 2), {{"1101", 3, "", ""}, {"1107", 3, "", ""}}), "11",
         "1108", S::Proposed},
        {"5: last under level 2", 5, with(upTo(five, 2), {{"1198", 3, "", ""}}), "11", "1199", S::Proposed},
        {"5: level 2 full", 5, with(upTo(five, 2), {{"1199", 3, "", ""}}), "11", "", S::RangeFull},
        {"5: first under level 3", 5, upTo(five, 3), "1101", "110101", S::Proposed},
        {"5: middle under level 3", 5, with(upTo(five, 3), range("1101", 1, 12, 2, 4)), "1101", "110113",
         S::Proposed},
        {"5: last under level 3", 5, with(upTo(five, 3), {{"110198", 4, "", ""}}), "1101", "110199", S::Proposed},
        {"5: level 3 full", 5, with(upTo(five, 3), {{"110199", 4, "", ""}}), "1101", "", S::RangeFull},
        {"5: first under level 4", 5, upTo(five, 4), "110101", "110101001", S::Proposed},
        {"5: middle under level 4", 5, with(upTo(five, 4), {{"110101500", 5, "", ""}}), "110101", "110101501",
         S::Proposed},
        {"5: last under level 4", 5, with(upTo(five, 4), {{"110101998", 5, "", ""}}), "110101", "110101999",
         S::Proposed},
        {"5: level 4 full", 5, with(upTo(five, 4), {{"110101999", 5, "", ""}}), "110101", "", S::RangeFull},
        {"5: under the deepest level", 5, five, "110101001", "", S::DeepestLevel},
        // the sub-accounts are the numbers one step longer, stored with a level or not
        {"grandchildren do not count", 6, with(upTo(six, 2), {{"111", 3, "", ""}, {"11105", 4, "", ""}}), "11",
         "112", S::Proposed},
        {"an account written without a level counts", 6,
         with(upTo(six, 3), {{"11101", 4, "", ""}, {"11102", 0, "", ""}}), "111", "11103", S::Proposed},
        {"other depths are not numbered", 4, upTo(six, 2), "11", "", S::UnknownDepth},
        {"a parent no longer there", 6, upTo(six, 2), "12", "", S::ParentMissing},
    };

    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Row> rows = c.chart;
        load(rows);
        // The rows carry the level as a plain int, so 0 stands for an account stored without one.
        // The update has to run before the snapshot below, or the comparison would see a change
        // that the numbering did not make.
        exec("update acclist set acclevel = null where acclevel = 0");
        const QStringList before = chartRows();

        // The proposal is checked for status, number and an unchanged chart; the add below depends
        // on the chart still being as it was loaded.
        const chart::AddResult proposal = chart::nextNumber(*conn, c.parent, c.depth);
        EXPECT_EQ(proposal.status, c.status);
        EXPECT_EQ(proposal.ano, c.expected);
        EXPECT_EQ(chartRows(), before);

        const chart::AddResult added =
            chart::addSubAccount(*conn, c.parent, c.depth, {QStringLiteral("حساب جديد"), {}, {}, {}, {}});
        if (c.status == S::Proposed) {
            EXPECT_EQ(added.status, S::Added);
            EXPECT_EQ(added.ano, c.expected);
            // The stored level is compared with the level of the proposal, so the add has to write
            // what was proposed and not work out a level of its own.
            EXPECT_EQ(value(QStringLiteral("select acclevel from acclist where ano = '%1'").arg(c.expected)).toInt(),
                      proposal.acclevel);
            EXPECT_EQ(chartRows().size(), before.size() + 1);
        } else {
            // A refused add must give the same reason as the proposal and leave the rows alone.
            EXPECT_EQ(added.status, c.status);
            EXPECT_EQ(chartRows(), before);
        }
    }
}

TEST_F(ChartTest, AddWritesTheBoxesAndTellsEveryRefusalInArabic)
{
    load({{"1", 1, "الأصول", ""}, {"2", 1, "الخصوم", ""}, {"21", 2, "", ""}, {"211", 3, "", ""}});
    // The blanks around the name must be gone when it is stored, and the empty group must be
    // stored as -1. The update in the next test turns an empty group into 0 instead, so the two
    // paths have different defaults.
    chart::AccountValues v{QStringLiteral("  مزود جديد "), "USD", "", "New vendor", "مزود"};
    const chart::AddResult r = chart::addSubAccount(*conn, "211", 6, v);
    ASSERT_EQ(r.status, chart::AddStatus::Added);
    // 211 is on level 3 of a chart of depth 6, where the next level has five digits. Its first
    // sub-account is therefore 21101, on level 4.
    EXPECT_EQ(r.ano, "21101");
    EXPECT_EQ(r.message(), QStringLiteral("تم اضافةالحساب بنجاح"));
    const auto d = chart::find(*conn, "21101");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->aname, QStringLiteral("مزود جديد"));
    EXPECT_EQ(d->acclevel, 4);
    EXPECT_EQ(d->xcurr, "USD");
    EXPECT_EQ(d->accgroup, "-1");
    EXPECT_EQ(d->accName_En, "New vendor");
    EXPECT_EQ(d->accShortn, QStringLiteral("مزود"));
    // acctype: 1 for an even first digit, 0 for an odd one.
    EXPECT_EQ(value("select acctype from acclist where ano = '21101'").toInt(), 1);
    // This account starts with an odd digit and names a group, so it covers the other side of both
    // rules checked above: acctype 0, and the group stored as given.
    ASSERT_EQ(chart::addSubAccount(*conn, "1", 6, {"x", "", "9", "", ""}).status, chart::AddStatus::Added);
    EXPECT_EQ(value("select acctype from acclist where ano = '11'").toInt(), 0);
    EXPECT_EQ(value("select accgroup from acclist where ano = '11'").toString(), "9");

    // A name of blanks counts as no name, in line with the trimming seen above.
    EXPECT_EQ(chart::addSubAccount(*conn, "1", 6, {"   ", "", "", "", ""}).status, chart::AddStatus::NoName);
    using S = chart::AddStatus;
    const struct {
        S status;
        QString text;
    } refusals[] = {
        {S::NoName, "يجب تحديد اسم الحساب"},
        {S::DeepestLevel, "لايمكن اضافة حساب فرعي  في هذا المستوى"},
        {S::NumberTaken, "يوجد حساب بنفس الرقم"},
        {S::RangeFull, "لا يمكن اضافة حساب جديد: اكتملت ارقام الحسابات الفرعية للحساب 11 (لا يتسع لاكثر من 9 حساب فرعي)"},
        {S::ParentMissing, "لا يمكن اضافة حساب جديد: الحساب 11 لم يعد موجودا في الدليل"},
        {S::UnknownDepth, "لا يمكن اضافة حساب جديد: ترقيم الحسابات معرف لدليل من 5 او 6 مستويات فقط"},
    };
    // The results are filled by hand, so each text can be checked without bringing about its
    // refusal. Parent and capacity are set for all of them, but only the texts for a full range
    // and for a missing parent mention them.
    for (const auto& r2 : refusals) {
        chart::AddResult result;
        result.status = r2.status;
        result.parent = "11";
        result.capacity = 9;
        EXPECT_EQ(result.message(), r2.text);
    }
    // insertAccount takes the number from its caller instead of working it out, so this is where a
    // number already in use can be met.
    EXPECT_EQ(chart::insertAccount(*conn, "21101", 4, {"x", "", "", "", ""}), chart::AddStatus::NumberTaken);
    // Four accounts were loaded and two were added, 21101 and 11. The blank name and the taken
    // number must have left no row behind.
    EXPECT_EQ(value("select count(*) from acclist").toInt(), 6);
}

TEST_F(ChartTest, UpdateAndDeleteKeepWhatTheyMust)
{
    load(sampleChart());
    // The account gets values in the columns that load() leaves out, so that a value kept by the
    // rename can be told from one that was empty all along.
    exec("update acclist set accName_En = 'Dollar box', accShortn = 'دولار', accgroup = '7'"
         " where ano = '111011001'");
    // A rename alone keeps the other values.
    ASSERT_TRUE(chart::updateAccount(*conn, "111011001", {"خزينة الدولار الامريكي", "", "", "", ""}, false));
    // The flag false made the update write the name alone; the empty strings given for the other
    // four values must not have reached the row.
    auto d = chart::find(*conn, "111011001");
    EXPECT_EQ(d->aname, QStringLiteral("خزينة الدولار الامريكي"));
    EXPECT_EQ(d->accName_En, "Dollar box");
    EXPECT_EQ(d->xcurr, "USD");
    EXPECT_EQ(d->accgroup, "7");
    // All values: an empty group becomes "0"; number and level stay.
    ASSERT_TRUE(chart::updateAccount(*conn, "111011001", {"خزينة", "EUR", "", "USD box", ""}, true));
    // With the flag true the same kind of empty value is written: the short name is now empty,
    // where the rename had left it alone.
    d = chart::find(*conn, "111011001");
    EXPECT_EQ(d->xcurr, "EUR");
    EXPECT_EQ(d->accgroup, "0");
    EXPECT_EQ(d->accName_En, "USD box");
    EXPECT_EQ(d->accShortn, "");
    EXPECT_EQ(d->acclevel, 6);
    // An unknown number is reported through the return value and not by an exception.
    EXPECT_FALSE(chart::updateAccount(*conn, "999", {"x", "", "", "", ""}, true));

    // One ledger row on 111011002 is enough to block its deletion. Its neighbour 111011001 has
    // none and is deleted at the end.
    exec("insert into details (EntityNo, Mon, Yr, AccNo, madeen) values (1, '01', '2025', '111011002', 10)");
    // Leaves held by a customer, a vendor, or only by ledger rows.
    for (const char* ano : {"111011003", "111011004", "111011005", "111011006"})
        exec(QStringLiteral("insert into acclist (ano, aname, acclevel) values ('%1', 'x', 6)").arg(ano));
    exec("insert into agencies (agencyid, agency, GenAccNo) values ('3001', 'زبون', '111011003')");
    exec("insert into vendors (code, GLaccno) values (77, '111011004')");
    exec("insert into agentmove (GenAccno) values ('111011005')");
    // Here the account number itself stands in vendorid. It is not the code of a vendor, so the
    // refusal expected for 111011006 speaks of movements and not of an owner.
    exec("insert into vendorstatment (vendorid) values (111011006)");
    using D = chart::DeleteStatus;
    // Account 1 also has sub-accounts, yet the expected answer is the one about its level, so the
    // order of the checks is part of what is tested. 11101 is refused because 111011 lies below
    // it.
    const struct {
        QString ano;
        D status;
        QString text;
    } cases[] = {
        {"1", D::TopLevel, "لايمكن حذف حساب في هذا المستوى"},
        {"111011002", D::HasMovements, "توجد حركة سابقة على هذا الحساب ، لذلك لا يمكن حذفه"},
        {"11101", D::HasSubAccounts, "لا يمكن حذف حساب له حسابات فرعية"},
        {"404", D::NotFound, "الحساب لم يعد موجودا في الدليل"},
        {"111011003", D::OwnedByCustomer, "هذا الحساب حساب زبون ، لذلك لا يمكن حذفه"},
        {"111011004", D::OwnedByVendor, "هذا الحساب حساب مورد ، لذلك لا يمكن حذفه"},
        {"111011005", D::HasMovements, "توجد حركة سابقة على هذا الحساب ، لذلك لا يمكن حذفه"},
        {"111011006", D::HasMovements, "توجد حركة سابقة على هذا الحساب ، لذلك لا يمكن حذفه"},
    };
    const QStringList before = chartRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ano.toStdString());
        EXPECT_EQ(chart::checkDelete(*conn, c.ano, 6), c.status);
        // The check and the deletion must give the same answer. A refusal from one that the other
        // lets through would show here or in the row comparison after the loop.
        EXPECT_EQ(chart::deleteAccount(*conn, c.ano, 6), c.status);
        EXPECT_EQ(chart::message(c.status), c.text);
    }
    EXPECT_EQ(chartRows(), before);
    // 112 is on level 3 and has no sub-accounts: deletion does not ask for the deepest level, just
    // for an account with nothing under it and nothing attached to it.
    EXPECT_EQ(chart::deleteAccount(*conn, "112", 6), D::Deleted);
    EXPECT_EQ(chart::deleteAccount(*conn, "111011001", 6), D::Deleted);
    EXPECT_EQ(chartRows().size(), before.size() - 2);
}

// ---------------------------------------------------------------- the form

TEST_F(ChartTest, TreeShowsLevelsColoursAndShowsDownToALevel)
{
    QList<Row> rows = sampleChart();
    rows.append({"3101", 3, "حساب يتيم", ""});  // no level-2 account above it
    load(rows);
    openForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("شجرة الحسابات"));
    EXPECT_EQ(form->pgc1->tabText(0), QStringLiteral("عرض الشجرة"));
    EXPECT_EQ(form->pgc1->tabText(1), QStringLiteral("عرض الدليل"));
    // The three roots are 1, 2 and 3101. An account whose parent is missing is shown at the top
    // instead of being dropped from the tree.
    ASSERT_EQ(form->tv1->topLevelItemCount(), 3);
    EXPECT_EQ(form->tv1->topLevelItem(0)->text(0), QStringLiteral("الأصول <== 1"));
    EXPECT_EQ(form->tv1->topLevelItem(2)->text(0), QStringLiteral("حساب يتيم <== 3101"));
    QTreeWidgetItem* box = node("111011001");
    EXPECT_EQ(box->parent(), node("111011"));
    EXPECT_EQ(node("112")->parent(), node("11"));
    EXPECT_EQ(node("21")->parent(), node("2"));
    // One account for each of the six levels, since the colour depends on the level.
    const struct {
        const char* ano;
        QColor colour;
    } colours[] = {{"1", Qt::red},
                   {"11", Qt::blue},
                   {"111", Qt::black},
                   {"11101", QColor(128, 0, 0)},
                   {"111011", QColor(50, 205, 50)},
                   {"111011001", Qt::magenta}};
    for (const auto& c : colours) {
        EXPECT_EQ(node(c.ano)->foreground(0).color(), c.colour) << c.ano;
        EXPECT_FALSE(node(c.ano)->icon(0).isNull()) << c.ano;
    }
    EXPECT_FALSE(form->chk1->isChecked());
    for (QTreeWidgetItem* n : form->nodes())
        EXPECT_FALSE(n->isExpanded());

    // Showing down to level 3 means opening levels 1 and 2. The accounts on level 3 become visible
    // but stay closed themselves.
    form->se1->setValue(3);
    QTest::mouseClick(form->btn2, Qt::LeftButton);
    EXPECT_TRUE(node("1")->isExpanded());
    EXPECT_TRUE(node("11")->isExpanded());
    EXPECT_FALSE(node("111")->isExpanded());  // level 4 stays hidden
    form->chk1->setChecked(true);
    for (QTreeWidgetItem* n : form->nodes())
        EXPECT_TRUE(n->childCount() == 0 || n->isExpanded());
    EXPECT_EQ(form->SelectedNode, node("1"));
    form->chk1->setChecked(false);
    EXPECT_FALSE(node("1")->isExpanded());

    // A click shows the account; the list page lists every account by number.
    form->SelectNode(node("111011002"));
    EXPECT_EQ(form->lbledtaccno->text(), "111011002");
    EXPECT_EQ(form->lbledtaccname->text(), QStringLiteral("خزينة الجنيه"));
    EXPECT_EQ(form->lbledtacclevel->text(), "6");
    form->pgc1->setCurrentIndex(1);
    // The list page has a row for every account, including the one without a parent.
    ASSERT_EQ(form->dbgrd1->rowCount(), rows.size());
    EXPECT_EQ(form->dbgrd1->value(0, "ano").toString(), "1");
    EXPECT_EQ(form->dbgrd1->queryModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("مستوى الحساب"));
    EXPECT_TRUE(form->dbgrd1->isColumnHidden(3));
    // The currencies and the active groups, in step.
    EXPECT_EQ(form->cbbxcurr->count(), 3);
    EXPECT_EQ(form->cbbxcurr->itemText(1), "USD");
    ASSERT_EQ(form->cbbgroupName->count(), 2);
    // Index 1 is group 9 and not 8, because the inactive group is left out. The two boxes must
    // hold the names and the numbers at the same positions, or a name would be saved with the
    // number of another group.
    form->cbbgroupName->setCurrentIndex(1);
    EXPECT_EQ(form->cbbgroupID->currentText(), "9");
}

// Each call goes on from where the last one stopped. The order is that of the tree, so the parent
// 111011 is found before its two children; 11101 is passed over because its name has a different
// form of the word.
TEST_F(ChartTest, SearchFindsEachMatchInTurnThenSaysSo)
{
    load(sampleChart());
    openForm();
    form->lbledtSrch->setText(QStringLiteral("خزينة"));
    form->FindInTree();
    EXPECT_EQ(form->SelectedNode, node("111011"));
    EXPECT_TRUE(node("11101")->isExpanded());  // the match is made visible
    form->FindInTree();
    EXPECT_EQ(form->SelectedNode, node("111011001"));
    form->FindInTree();
    EXPECT_EQ(form->SelectedNode, node("111011002"));
    EXPECT_TRUE(boxes->texts().isEmpty());
    // The fourth call finds nothing after the third match and says so instead of quietly starting
    // again at the first.
    form->FindInTree();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم يتم العثور على اي بيانات")});
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Confirmation);
    // Numbers are found too, and leaving the search box starts again from the top.
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    form->lbledtSrch->setFocus();
    // Moving the focus out of the search box resets the index. That takes real focus events, hence
    // the wait for an active window before it.
    form->tv1->setFocus();
    EXPECT_EQ(form->SearchIndex, 0);
    form->lbledtSrch->setText("112");
    form->FindInTree();
    EXPECT_EQ(form->SelectedNode, node("112"));
}

TEST_F(ChartTest, AddUpdateAndDeleteThroughTheForm)
{
    load(sampleChart());
    exec("update acclist set accName_En = 'Dollar box', accShortn = 'دولار', accgroup = '7'"
         " where ano = '111011001'");
    openForm();

    // Add: name first, then a selected parent not on the deepest level.
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد اسم الحساب")});
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
    // The recorder collects every box, and the tests compare its whole list. It has to be emptied
    // after each step, or the next comparison would still hold the earlier texts.
    boxes->clear();
    // A name without a parent chosen: nothing said, nothing written.
    ASSERT_EQ(form->SelectedNode, nullptr);
    // The count is taken before the click, so the check does not depend on how many accounts the
    // sample chart has.
    const QString accounts = value(QStringLiteral("SELECT COUNT(*) FROM acclist")).toString();
    form->lbledtNewAccName->setText(QStringLiteral("خزينة اليورو"));
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM acclist")).toString(), accounts);
    form->SelectNode(node("111011001"));
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لايمكن اضافة حساب فرعي  في هذا المستوى")});
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
    boxes->clear();
    form->SelectNode(node("111011"));
    // The currency and the group are chosen after the node is selected, and the add must take them
    // from the boxes. Group index 0 is number 7.
    form->cbbxcurr->setCurrentText("EUR");
    form->cbbgroupName->setCurrentIndex(0);
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم اضافةالحساب بنجاح")});
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Confirmation);
    boxes->clear();
    // 111011001 and 111011002 exist already, so the new number under 111011 is 111011003.
    auto added = chart::find(*conn, "111011003");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->aname, QStringLiteral("خزينة اليورو"));
    EXPECT_EQ(added->xcurr, "EUR");
    EXPECT_EQ(added->accgroup, "7");
    // The tree is rebuilt, collapsed, with nothing selected.
    EXPECT_NE(form->nodeOf("111011003"), nullptr);
    EXPECT_EQ(form->SelectedNode, nullptr);
    EXPECT_FALSE(node("1")->isExpanded());

    // Rename after a plain click: only the name changes, whatever the boxes hold.
    form->SelectNode(node("111011001"));
    form->lbledtNewAccName->setText(QStringLiteral("خزينة الدولار الامريكي"));
    form->edtAccName_En->setText("must not be written");
    QTest::mouseClick(form->btnUpdate, Qt::LeftButton);
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب فعلاً في تغيير اسم الحساب الى خزينة الدولار الامريكي")});
    boxes->clear();
    auto d = chart::find(*conn, "111011001");
    EXPECT_EQ(d->aname, QStringLiteral("خزينة الدولار الامريكي"));
    EXPECT_EQ(d->accName_En, "Dollar box");
    EXPECT_EQ(d->accgroup, "7");
    EXPECT_EQ(node("111011001")->text(0), QStringLiteral("خزينة الدولار الامريكي <== 111011001"));

    // A double-click loads the account's values; the update then writes them.
    QTreeWidgetItem* n = node("111011001");
    emit form->tv1->itemDoubleClicked(n, 0);
    // The form was opened without a caller code, so the double-click loads the account into the
    // boxes instead of picking it.
    EXPECT_EQ(form->edtAccName_En->text(), "Dollar box");
    EXPECT_EQ(form->cbbxcurr->currentText(), "USD");
    EXPECT_EQ(form->edtAccNameShort->text(), QStringLiteral("دولار"));
    EXPECT_EQ(form->cbbgroupID->currentText(), "7");
    form->edtAccName_En->setText("US dollar box");
    // The answer serves the next question alone. The second click below gets the recorder's usual
    // answer, which goes through with the update.
    boxes->answer(vui::mrNo);
    QTest::mouseClick(form->btnUpdate, Qt::LeftButton);
    // After a No the row is unchanged but the boxes stay loaded, so the click that follows writes
    // all the values without another double-click.
    EXPECT_EQ(chart::find(*conn, "111011001")->accName_En, "Dollar box");
    QTest::mouseClick(form->btnUpdate, Qt::LeftButton);
    boxes->clear();
    d = chart::find(*conn, "111011001");
    EXPECT_EQ(d->accName_En, "US dollar box");
    EXPECT_EQ(d->xcurr, "USD");
    EXPECT_EQ(d->accShortn, QStringLiteral("دولار"));

    // Delete: refusals first, then the question.
    form->SelectNode(node("1"));
    // Account 1 is refused before any question is asked: the refusal is the one box recorded.
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لايمكن حذف حساب في هذا المستوى")});
    boxes->clear();
    form->SelectNode(node("111011003"));
    boxes->answer(vui::mrNo);
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب في حذف هذا الحساب")});
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Warning);
    EXPECT_TRUE(chart::find(*conn, "111011003"));
    boxes->clear();
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    // The node is still selected after the No, so the second click asks about the same account and
    // deletes it.
    EXPECT_FALSE(chart::find(*conn, "111011003"));
    EXPECT_EQ(form->nodeOf("111011003"), nullptr);

    // Every change made is audited, as the chart's accounts added by the
    // customers' and vendors' forms are; a refusal or a No writes none.
    EXPECT_EQ(rows("select Operation, details, more1, more2 from traceop where Operation = 'دليل الحسابات'"
                   " order by sn"),
              (QStringList{QStringLiteral("دليل الحسابات|اضافة حساب|111011003|خزينة اليورو"),
                           QStringLiteral("دليل الحسابات|تعديل حساب|111011001|خزينة الدولار الامريكي"),
                           QStringLiteral("دليل الحسابات|تعديل حساب|111011001|خزينة الدولار الامريكي"),
                           QStringLiteral("دليل الحسابات|حذف حساب|111011003|خزينة اليورو")}));
}

// The trigger makes each insert into the audit table fail. All three changes would succeed without
// it, so an error must come from the audit row, and the account change that belongs to it has to
// be undone.
TEST_F(ChartTest, AChartChangeAndItsAuditRowAreWrittenTogetherOrNeither)
{
    load(sampleChart());
    // The context goes along with each call, and with it comes the audit row that the trigger
    // refuses.
    const core::Context ctx = vtest::coreContext(*conn);
    exec("create trigger traceop_refuse before insert on traceop for each row"
         " signal sqlstate '45000' set message_text = 'trail refused'");
    const QStringList before = chartRows();
    EXPECT_THROW(chart::addAccount(*conn, "111011", 6, {"خزينة اليورو", "", "", "", ""}, &ctx), vdb::DbError);
    EXPECT_THROW(chart::updateAccount(*conn, "111011001", {"اسم اخر", "", "", "", ""}, false, &ctx), vdb::DbError);
    EXPECT_THROW(chart::deleteAccount(*conn, "112", 6, &ctx), vdb::DbError);
    // The checks above are EXPECTs, so a failure does not leave the test before the trigger is
    // dropped. The rest of the suite writes to the same audit table.
    exec("drop trigger traceop_refuse");
    EXPECT_EQ(chartRows(), before);
    // The connection is shared by the suite. A transaction left open by a failed call would take
    // in the statements that follow on it.
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(ChartTest, EnterMovesThroughTheValueBoxesToTheAddButton)
{
    load(sampleChart());
    openForm();
    MF->activateWindow();
    // A widget reports focus only in an active window, so without this wait the checks could fail
    // although the key handling works.
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    QWidget* const chain[] = {form->lbledtNewAccName, form->cbbxcurr, form->edtAccName_En, form->edtAccNameShort,
                              form->cbbgroupName, form->btnAdd};
    for (int i = 0; i + 1 < 6; ++i) {
        // The focus is set anew at each step, so one broken link does not make the ones after it
        // fail too. Six widgets give five moves.
        chain[i]->setFocus();
        QTest::keyClick(chain[i], Qt::Key_Return);
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << i;
    }
}

// ---------------------------------------------------------------- picks

struct PickCase {
    const char* what;
    // The caller code, given to the form as CallerID. Together with the view it decides which form
    // and which boxes receive the account.
    int code;
    // The way the account is picked: a double-click in the tree, a double-click in the list, or
    // the button.
    accountpick::ChartView view;
    QString ano;
    // The name under which the receiver is registered. It has to be the form that the code stands
    // for, as the pick finds its target by this name.
    QString variable;
    QList<std::pair<QString, QString>> written;  // empty: nothing picked
    int currencyIndex = -2;                      // -2: the currency list is left alone
};

// The same code can act differently by view. Code 5 sets the currency from the tree but not from
// the button; code 4 picks an account on level 4 through the button, while the tree and the list
// refuse anything above the deepest level.
TEST_F(ChartTest, PickWritesIntoTheBoxesOfTheFormTheCodeNames)
{
    using V = accountpick::ChartView;
    load(sampleChart());
    const QString usd = QStringLiteral("خزينة الدولار");
    const QList<PickCase> cases = {
        {"3 from the tree", 3, V::Tree, "111011001", "GLReceipt", {{"EE1", "111011001"}, {"EE0", "111011001"}, {"EE2", usd}}},
        {"5 from the tree selects the currency", 5, V::Tree, "111011001", "GLReceipt",
         {{"EE6", "111011001"}, {"EE7", usd}}, 1},
        {"5 from the button leaves the currency", 5, V::Button, "111011001", "GLReceipt",
         {{"EE6", "111011001"}, {"EE7", usd}}, 0},
        {"6: a currency the list lacks selects none", 6, V::Tree, "111011002", "GLPaidoutCA",
         {{"EE6", "111011002"}, {"EE7", QStringLiteral("خزينة الجنيه")}}, -1},
        {"the button picks any level", 4, V::Button, "11101", "GLPaidoutCA",
         {{"EE1", "11101"}, {"EE0", "11101"}, {"EE2", QStringLiteral("الخزائن")}}},
        {"9 from the list goes to the cash invoice", 9, V::List, "111011001", "GLproforma",
         {{"EE6", "111011001"}, {"EE7", usd}}},
        {"the tree picks only the deepest level", 3, V::Tree, "111011", "GLReceipt", {}},
        {"the list picks only the deepest level", 9, V::List, "111011", "GLproforma", {}},
        {"the list picks nothing for 10", 10, V::List, "111011001", "GLReceipt", {}},
        {"the button picks nothing for 12", 12, V::Button, "111011001", "GLModifyRecepit", {}},
        {"12 from the tree", 12, V::Tree, "111011002", "GLModifyRecepit",
         {{"EE1", "111011002"}, {"EE0", "111011002"}, {"EE2", QStringLiteral("خزينة الجنيه")}}},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The currency list stands last on purpose of the check below: the first five boxes start
        // empty, while the list starts on LYD.
        QStringList names = {"EE0", "EE1", "EE2", "EE6", "EE7", "cbbxcurr"};
        Receiver* r = receiver(c.variable, names);
        openForm(c.code);
        if (c.view == V::List) {
            form->pgc1->setCurrentIndex(1);
            // The row is found by its number, because the position in the list depends on the
            // chart that is loaded.
            for (int row = 0; row < form->dbgrd1->rowCount(); ++row)
                if (form->dbgrd1->value(row, "ano").toString() == c.ano)
                    form->dbgrd1->setCurrentRow(row);
            form->dbgrd1DblClick();
        } else {
            // The node is selected before either action, since the button has no account of its
            // own and works on the selected one.
            form->SelectNode(node(c.ano));
            if (c.view == V::Tree)
                emit form->tv1->itemDoubleClicked(node(c.ano), 0);
            else
                QTest::mouseClick(form->btn3, Qt::LeftButton);
        }
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        if (c.written.isEmpty()) {
            // No pick means that the five boxes are still empty. The form stays open with its
            // code, so another account can still be picked.
            for (const QString& b : names.mid(0, 5))
                EXPECT_EQ(r->text(b), "") << b.toStdString();
            EXPECT_EQ(form->CallerID, c.code);
            EXPECT_TRUE(form->isVisible());
        } else {
            for (const auto& [b, v] : c.written)
                EXPECT_EQ(r->text(b), v) << b.toStdString();
            // A pick uses up the code and hides the form, so a later double-click cannot write to
            // the same receiver again.
            EXPECT_EQ(form->CallerID, 0);
            EXPECT_FALSE(form->isVisible());
        }
        if (c.currencyIndex != -2) {
            // For the account in GBP the expected index is -1: a currency that the list lacks must
            // not leave LYD standing as if it belonged to the account.
            EXPECT_EQ(r->index("cbbxcurr"), c.currencyIndex);
        }
        // Several cases use the same form variable, so the receiver and its registration have to
        // go before the next one is made.
        closeForms();
        boxes->clear();
    }
}

TEST_F(ChartTest, PickIntoAClosedFormWritesNothingAndAnUnhandledCodeLoadsTheAccount)
{
    load(sampleChart());
    exec("update acclist set accName_En = 'Pound box' where ano = '111011002'");
    Receiver* r = receiver("GLReceipt", {"EE0", "EE1", "EE2"});
    // The variable stays registered, but its getter now answers null, just as it would for a form
    // that the user has closed.
    delete r;
    openForm(3);
    emit form->tv1->itemDoubleClicked(node("111011001"), 0);
    EXPECT_EQ(boxes->texts(), QStringList{accountpick::receiverClosedText()});
    EXPECT_TRUE(form->isVisible());
    // The code is kept after the failed pick, unlike after a successful one.
    EXPECT_EQ(form->CallerID, 3);
    boxes->clear();
    closeForms();

    // Code 7 is in no column: the double-click loads the account as the editor does.
    openForm(7);
    emit form->tv1->itemDoubleClicked(node("111011002"), 0);
    EXPECT_EQ(form->edtAccName_En->text(), "Pound box");
    // GBP is not among the currencies in the database, yet the form must show it for an account
    // that has it.
    EXPECT_EQ(form->cbbxcurr->currentText(), "GBP");
    EXPECT_TRUE(form->isVisible());
    // For this code the button has nothing to write to and must leave the form open without a
    // word.
    QTest::mouseClick(form->btn3, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(ChartTest, ModalPickerFillsTheSecondLedgerAndIsFreedByItsOpener)
{
    load(sampleChart());
    auto* ledger = new TAnalysis_Acc_Move2;
    Analysis_Acc_Move2 = ledger;
    QPointer<TtvAcc_Chart> shown;
    // ShowPicker does not return until the picker closes, so the steps are queued beforehand and
    // run inside its modal loop. The double-click is what ends that loop.
    QTimer::singleShot(0, [&] {
        shown = tvAcc_Chart;
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->inModalLoop());
        shown->SelectNode(shown->nodeOf("111011002"));
        emit shown->tv1->itemDoubleClicked(shown->nodeOf("111011002"), 0);
    });
    EXPECT_EQ(TtvAcc_Chart::ShowPicker(11), vui::mrOk);
    // The QPointer was set while the picker was open; null now proves that the picker has been
    // deleted and not merely hidden.
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(ledger->E1->text(), "111011002");
    EXPECT_EQ(ledger->Edit4->text(), QStringLiteral("خزينة الجنيه"));
    delete ledger;

    // An opener that knows the form only by its class name sets the code as a property.
    TtvAcc_Chart picker;
    picker.setProperty("CallerID", 10);
    // setProperty with an undeclared name would add a dynamic property and leave the member at 0.
    // Reading the member itself shows that the two are connected.
    EXPECT_EQ(picker.CallerID, 10);
}

TEST_F(ChartTest, APickerThatReturnsItsPickGivesTheOpenerTheAccountOfAnyView)
{
    load(sampleChart());
    // Code 9 from the cash sales invoice: the tree's pick comes back to the
    // opener, whatever form the code's table names for the tree.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(tvAcc_Chart && tvAcc_Chart->inModalLoop());
        tvAcc_Chart->SelectNode(tvAcc_Chart->nodeOf("111011002"));
        emit tvAcc_Chart->tv1->itemDoubleClicked(tvAcc_Chart->nodeOf("111011002"), 0);
    });
    // No receiver is registered in this test. A pick that tried to write into a form would bring
    // up a box, and the check on the texts below rules that out.
    const std::optional<accountpick::Account> picked = TtvAcc_Chart::PickAccount(9);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->number, "111011002");
    EXPECT_EQ(picked->name, QStringLiteral("خزينة الجنيه"));
    EXPECT_TRUE(boxes->texts().isEmpty());

    // Closed without a pick: nothing.
    QTimer::singleShot(0, [] { tvAcc_Chart->Close(); });
    // The caller gets an empty optional, which it can tell apart from an account with an empty
    // name.
    EXPECT_FALSE(TtvAcc_Chart::PickAccount(9));
}

// ---------------------------------------------------------------- print

TEST_F(ChartTest, PrintListsEveryAccountUnderTheOfficeHeader)
{
    load(sampleChart());
    openForm();
    // The clock is fixed so that the printed date is known. The expected text is taken through the
    // same local time, so the test does not depend on the time zone of the machine.
    vwin::setClockOverride(QDateTime(QDate(2025, 3, 15), QTime(12, 30), Qt::UTC));
    const QString printedOn = vwin::nowLocal().toString("dd/MM/yyyy");
    // The recorder must exist before the click, as it is what catches the preview and gives the
    // path of its PDF.
    vrep::OutputRecorder out;
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    // The clock goes back before the first ASSERT, so a failed check cannot leave the fixed time
    // to later tests.
    vwin::clearClockOverride();
    ASSERT_EQ(out.outputs().size(), 1);
    EXPECT_EQ(out.outputs().first().kind, vrep::Output::Preview);
    // Spaces are removed from both sides, because the spacing in text read back from a PDF need
    // not match that of the source. The expected text is also brought to the NFKC form, which
    // replaces Arabic presentation forms by the plain letters.
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs().first().pdfPath));
    auto has = [&](const QString& s) {
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(s.normalized(QString::NormalizationForm_KC))))
            << s.toStdString() << "\n" << text.toStdString();
    };
    has(MF->PrnOfficeName);
    has(QStringLiteral("دليل الحسابات"));
    has(MF->PrnOfficeFooter);
    has(QStringLiteral("رقم الحساب"));
    has(QStringLiteral("اسم الحساب"));
    has(printedOn);
    for (const Row& r : sampleChart()) {
        has(r.ano);
        has(r.name);
    }
}

// ---------------------------------------------------------------- spreadsheet

TEST_F(ChartTest, ExportThenImportGivesTheSameChart)
{
    QList<Row> rows = sampleChart();
    // Numbers with a leading zero keep it; the file must still make a chart,
    // so the account comes with its parent.
    rows.append({"0", 1, "حسابات نظامية", ""});
    rows.append({"01", 2, "حساب برقم يبدأ بصفر", ""});
    load(rows);
    const QStringList original = chartRows();
    openForm();
    form->exportPath = files.filePath("chart.xlsx");
    QTest::mouseClick(form->btnExcel, Qt::LeftButton);
    // Twelve rows: the ten of the sample chart and the two added above.
    EXPECT_EQ(form->lastExport.rows, rows.size());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(form->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    // Sorted as text, 0 and 01 come before 1. Data starts on row 2, so 01 stands on row 3, with
    // the number in column 2, the name in column 3 and the level in column 4.
    const vsheet::Sheet sheet = vsheet::readSheet(form->exportPath);
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_TRUE(sheet.cell(1, 2).isEmpty());
    EXPECT_EQ(sheet.cell(3, 2).valueText(), "01");
    EXPECT_EQ(sheet.cell(3, 3).valueText(), QStringLiteral("حساب برقم يبدأ بصفر"));
    EXPECT_EQ(sheet.cell(3, 4).valueText(), "2");
    boxes->clear();

    // A different chart is loaded between export and import, so the comparison at the end cannot
    // succeed on rows that were there all along.
    load({{"9", 1, "دليل اخر", ""}});
    // Only the administrator imports.
    vui::FileDialogRecorder fileAnswers;
    fileAnswers.answer(form->exportPath);
    QTest::mouseClick(form->btnImport, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{"Should be Vantoro admin"});
    // The refusal comes before the file dialog opens, so the queued answer is not used up. The
    // administrator's click further down takes it without a new one.
    EXPECT_TRUE(fileAnswers.asked().isEmpty());
    EXPECT_EQ(chartRows(), QStringList{QStringLiteral("9|دليل اخر|1")});
    boxes->clear();

    MF->IsVantoroAdmin = true;
    QTest::mouseClick(form->btnImport, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been Imported!"});
    // This comparison covers number, name and level, which is why the currencies are read
    // separately below.
    EXPECT_EQ(chartRows(), original);
    // Every account comes back in its own currency, those without one in none.
    EXPECT_EQ(vtest::rows(db->name(), "select ano, xcurr from acclist where xcurr is not null order by ano"),
              (QStringList{"111011001|USD", "111011002|GBP"}));
    EXPECT_NE(form->nodeOf("111011001"), nullptr);  // the tree shows the new chart
    EXPECT_EQ(form->nodeOf("9"), nullptr);

    // A sheet in the import's own layout (level in A) reads the same way.
    vsheet::ExportOptions o;
    o.path = files.filePath("levels-in-a.xlsx");
    o.headings = {"level", "number", "name"};
    o.headingRow = 1;
    o.firstRow = 2;
    o.kinds = {vsheet::ColumnKind::Number, vsheet::ColumnKind::Text, vsheet::ColumnKind::Text};
    // The blank row in the middle must be skipped and must not end the reading: 511 stands after
    // it and still arrives.
    vsheet::exportRows({{1, "5", "الايرادات"}, {2, "51", "ايرادات التذاكر"}, {}, {3, "511", "تذاكر"}}, o);
    boxes->clear();
    fileAnswers.answer(o.path);
    QTest::mouseClick(form->btnImport, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been Imported!"});
    EXPECT_EQ(chartRows(), (QStringList{QStringLiteral("5|الايرادات|1"), QStringLiteral("51|ايرادات التذاكر|2"),
                                        QStringLiteral("511|تذاكر|3")}));
}

TEST_F(ChartTest, ABadImportFileLeavesTheChartAsItWas)
{
    vui::FileDialogRecorder fileAnswers;
    load(sampleChart());
    const QStringList original = chartRows();
    MF->IsVantoroAdmin = true;
    openForm();

    // The file has the right extension but is no workbook, so the failure comes from reading it
    // and not from choosing it.
    QFile garbage(files.filePath("garbage.xlsx"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is no workbook at all");
    garbage.close();

    // The row numbers in the messages are sheet rows, so the second account is on row 3. For a
    // repeated number both rows are named, 4 and 3. A level of 7 and a missing level give the same
    // message.
    const struct {
        const char* what;
        QString path;
        QString problem;  // part of the box's text
    } cases[] = {
        {"letters in a number", levelSheet("letters.xlsx", {{1, "1", "الأصول"}, {2, "1A", "خطأ"}}), "الصف 3: رقم الحساب \"1A\""},
        {"a number too long", levelSheet("long.xlsx", {{1, "1234567890", "طويل"}}), "الصف 2: رقم الحساب \"1234567890\""},
        {"a level out of range", levelSheet("level.xlsx", {{1, "1", "الأصول"}, {7, "11", "خطأ"}}), "الصف 3: مستوى الحساب 11"},
        {"no level", levelSheet("nolevel.xlsx", {{1, "1", "الأصول"}, {"", "11", "خطأ"}}), "الصف 3: مستوى الحساب 11"},
        {"an empty name", levelSheet("name.xlsx", {{1, "1", "الأصول"}, {2, "11", ""}}), "الصف 3: اسم الحساب 11 فارغ"},
        {"a number twice", levelSheet("twice.xlsx", {{1, "1", "الأصول"}, {2, "11", "أ"}, {2, "11", "ب"}}),
         "الصف 4: رقم الحساب 11 مكرر، فقد ورد في الصف 3"},
        {"no account at all", levelSheet("empty.xlsx", {}), "لا يحتوي الملف على اي حساب"},
        {"not a workbook", garbage.fileName(), "garbage.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        fileAnswers.answer(c.path);
        QTest::mouseClick(form->btnImport, Qt::LeftButton);
        // Exactly one box is required, and with an ASSERT, since the lines below read the first
        // entry.
        ASSERT_EQ(boxes->boxes().size(), 1);
        EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
        EXPECT_TRUE(boxes->texts().first().startsWith(QStringLiteral("لم يتم استيراد الدليل، وبقي الدليل كما كان.")));
        EXPECT_TRUE(boxes->texts().first().contains(c.problem)) << boxes->texts().first().toStdString();
        EXPECT_EQ(chartRows(), original);
    }

    // A row the database refuses rolls the whole replacement back.
    EXPECT_THROW(chart::replaceChart(MF->context(), {{1, "7", "أ"}, {2, "71", "ب"}, {2, "71", "ج"}}, {}), vdb::DbError);
    // replaceChart is called directly because reading a file would already have refused the
    // repeated number. The first 71 goes in and the second fails, so the old chart can be back
    // only if the deletion and the earlier inserts were undone.
    EXPECT_EQ(chartRows(), original);
    // An empty file name does nothing at all.
    boxes->clear();
    fileAnswers.answer(QString());
    QTest::mouseClick(form->btnImport, Qt::LeftButton);
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(chartRows(), original);
}

// A level-2 holder of the administrator's right imports a chart that leaves
// out a cash box with a journal line on it: the import is refused by the
// migration import's own rule, naming the account, and the chart stays; a
// file that keeps it replaces the chart with one audit row.
TEST_F(ChartTest, AnImportWithoutAnAccountInUseIsRefusedAndAnAcceptedOneIsAudited)
{
    vui::FileDialogRecorder fileAnswers;
    load(sampleChart());
    // This one journal line puts 111011001 in use; the message further down gives the number of
    // lines along with the account.
    exec("insert into details (EntityNo, Mon, Yr, AccNo, madeen, daeen) values (1, '01', '2026', '111011001', 10, 0)");
    const QStringList original = chartRows();
    MF->IsVantoroAdmin = true;
    MF->OperatorLevel = 2;
    openForm();

    // The sheet also leaves out 112, 2 and 21. They have no ledger lines, so they are no obstacle,
    // as the accepted import below shows.
    QVector<QVariantList> withoutBox = {{1, "1", "الأصول"}, {2, "11", "متداولة"}, {3, "111", "النقدية"},
                                        {4, "11101", "الخزائن"}, {5, "111011", "الرئيسية"},
                                        {6, "111011002", "خزينة الجنيه"}};
    fileAnswers.answer(levelSheet("without-box.xlsx", withoutBox));
    QTest::mouseClick(form->btnImport, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes().first().type, vui::MsgType::Error);
    EXPECT_TRUE(boxes->texts().first().contains(QStringLiteral("111011001 (1 سطر في القيود)")))
        << boxes->texts().first().toStdString();
    EXPECT_EQ(chartRows(), original);
    // A refused import must leave no trace in the audit table either.
    EXPECT_TRUE(auditRows().isEmpty());

    boxes->clear();
    QVector<QVariantList> withBox = withoutBox;
    // The accepted file differs from the refused one by this single row, so the missing box is the
    // sole reason for the refusal.
    withBox.append({6, "111011001", "خزينة الدولار"});
    fileAnswers.answer(levelSheet("with-box.xlsx", withBox));
    QTest::mouseClick(form->btnImport, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been Imported!"});
    EXPECT_EQ(chartRows().size(), withBox.size());
    // The file has no currency column, so USD can come only from the account as it stood before
    // the import.
    EXPECT_EQ(value("select xcurr from acclist where ano = '111011001'").toString(), "USD");
    // The 7 is the number of accounts imported. It is one row for the whole import and not one per
    // account.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("Import From Excel|acclist|7||0")});
    exec("delete from details");
}

// An import through the form over a chart whose dollar box keeps its group,
// type, English and short names: an account the file keeps keeps what the
// file does not tell of it, in any layout the import reads; a new account
// takes its currency from the file, and one the file cannot give a
// currency refuses the whole file, naming it, with nothing written.
TEST_F(ChartTest, AnImportKeepsWhatItsFileDoesNotTellOfAnAccount)
{
    vui::FileDialogRecorder fileAnswers;
    MF->IsVantoroAdmin = true;
    const auto everything = [] {
        // NULL is shown as a dash, so a column that was NULL and comes back as empty text counts
        // as a change.
        return vtest::rows(db->name(),
                           "select ano, aname, acclevel, ifnull(acctype, '-'), ifnull(xcurr, '-'), ifnull(accgroup, '-'),"
                           " ifnull(accName_En, '-'), ifnull(accShortn, '-'), ifnull(GenCompID, '-')"
                           " from acclist order by ano");
    };
    const auto prepare = [&] {
        // Run before every case, because an accepted import replaces the chart and the next case
        // must not start from its result. Just one account gets the full set of values, so values
        // that end up on the wrong account would show too.
        load(sampleChart());
        exec("update acclist set acctype = 0, accgroup = '7', accName_En = 'Dollar box', accShortn = 'USD box',"
             " GenCompID = 35 where ano = '111011001'");
        exec("update acclist set acctype = 0, accgroup = '-1' where ano <> '111011001'");
    };
    // The sample chart's rows in the import's own layout, with more columns
    // when given: level, number, name, then D to H.
    const auto sampleRows = [](const QMap<QString, QVariantList>& more) {
        QVector<QVariantList> rows;
        for (const Row& r : sampleChart()) {
            QVariantList row{r.level, r.ano, r.name};
            // The extra values follow the name, so the first goes to column D. The tests use the
            // second for the currency, in column E, and the fourth for the English name, in column
            // G.
            row += more.value(r.ano);
            rows << row;
        }
        return rows;
    };
    const QStringList original{
        QStringLiteral("1|الأصول|1|0|-|-1|-|-|-"),
        QStringLiteral("11|الأصول المتداولة|2|0|-|-1|-|-|-"),
        QStringLiteral("111|النقدية|3|0|-|-1|-|-|-"),
        QStringLiteral("11101|الخزائن|4|0|-|-1|-|-|-"),
        QStringLiteral("111011|الخزينة الرئيسية|5|0|-|-1|-|-|-"),
        QStringLiteral("111011001|خزينة الدولار|6|0|USD|7|Dollar box|USD box|35"),
        QStringLiteral("111011002|خزينة الجنيه|6|0|GBP|-1|-|-|-"),
        QStringLiteral("112|المصارف|3|0|-|-1|-|-|-"),
        QStringLiteral("2|الخصوم|1|0|-|-1|-|-|-"),
        QStringLiteral("21|الخصوم المتداولة|2|0|-|-1|-|-|-"),
    };
    prepare();
    // The expected lists below are made from this one by changing single lines, so it must match
    // the prepared chart before any case runs.
    ASSERT_EQ(everything(), original);
    QStringList renamed = original;
    renamed[5] = QStringLiteral("111011001|خزينة الدولار الرئيسية|6|0|USD|7|Dollar box|USD box|35");
    // The lines keep the order of the query: 111011003 goes in after 111011002, which moves 112 to
    // index 8, and 113 then goes in at index 9, ahead of account 2.
    QStringList added = original;
    added[6] = QStringLiteral("111011002|خزينة الجنيه|6|0|EUR|-1|Euro box|-|-");
    added.insert(7, QStringLiteral("111011003|خزينة اليورو|6|0|EUR|-1|-|-|-"));
    added.insert(9, QStringLiteral("113|العملاء|3|0|-|-1|-|-|-"));

    // A blank cell keeps the old value, so 111011002 takes EUR and its English name but stays in
    // group -1. Of the new accounts, 111011003 on the deepest level needs a currency, while the
    // heading 113 on level 3 is accepted without one.
    const struct {
        const char* what;
        QVector<QVariantList> file;  // empty: the chart's own export
        QString refusal;             // part of the box's text; empty: imported
        QStringList after;           // the chart after it
    } cases[] = {
        {"the chart's own export, imported back", {}, {}, original},
        {"levels, numbers and names only, one account renamed",
         [&] {
             QVector<QVariantList> rows = sampleRows({});
             rows[5][2] = QStringLiteral("خزينة الدولار الرئيسية");
             return rows;
         }(),
         {},
         renamed},
        {"a new box in a file that tells no currency",
         [&] {
             QVector<QVariantList> rows = sampleRows({});
             rows.append({6, "111011003", "خزينة اليورو"});
             return rows;
         }(),
         QStringLiteral("لا يحدد الملف عملة الحسابات الجديدة التالية (العمود E): 111011003"),
         original},
        {"a new box with its currency, a new heading without, a kept box's values taken",
         [&] {
             QVector<QVariantList> rows = sampleRows({{"111011002", {QVariant(), "EUR", "", "Euro box", ""}}});
             rows.append({6, "111011003", "خزينة اليورو", QVariant(), "EUR"});
             rows.append({3, "113", "العملاء"});
             return rows;
         }(),
         {},
         added},
    };
    openForm();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        boxes->clear();
        QString path;
        // The export is made inside the loop, after prepare(), so that the file describes the
        // chart it is imported back into.
        if (c.file.isEmpty()) {
            vsheet::ExportOptions o;
            o.path = path = files.filePath(QStringLiteral("own%1.xlsx").arg(++n));
            ASSERT_EQ(chart::exportChart(*conn, o, 6).rows, sampleChart().size());
        } else {
            path = levelSheet(QStringLiteral("kept%1.xlsx").arg(++n), c.file);
        }
        fileAnswers.answer(path);
        QTest::mouseClick(form->btnImport, Qt::LeftButton);
        // One box in either case: the success text or the refusal, not one after the other.
        ASSERT_EQ(boxes->texts().size(), 1);
        if (c.refusal.isEmpty())
            EXPECT_EQ(boxes->texts(), QStringList{"Table has been Imported!"});
        else
            EXPECT_TRUE(boxes->texts().first().contains(c.refusal)) << boxes->texts().first().toStdString();
        // For a refused file the expected list is the original, which shows that the accounts the
        // file did describe properly were not written either.
        EXPECT_EQ(everything(), c.after);
    }
}

} // namespace

namespace {

TEST_F(ChartTest, ImportRefusesAFileThatMakesNoChartOfTheChartsDepth)
{
    // One account on each level, with the lengths 1, 2, 3, 5, 6 and 9 of a chart of depth 6.
    const QVector<QVariantList> good = {{1, "1", "الأصول"}, {2, "11", "متداولة"}, {3, "111", "النقدية"},
                                        {4, "11101", "الخزائن"}, {5, "111011", "الرئيسية"},
                                        {6, "111011001", "الدولار"}};
    // A parent may stand after its child, so parents are looked for in the whole file. A file need
    // not reach the full depth either: three levels pass on a chart of five. In the last case the
    // wrong length of 11 on level 1 is reported, and not the parent that 111 lacks.
    const struct {
        const char* what;
        QVector<QVariantList> rows;
        int depth;
        QString problem;  // empty: accepted
    } cases[] = {
        {"a chart of six levels", good, 6, {}},
        {"a parent after its child", {{2, "11", "متداولة"}, {1, "1", "الأصول"}}, 6, {}},
        {"the file's own depth when the chart has none", good, 0, {}},
        {"five levels on a five-level chart", {{1, "1", "أ"}, {2, "11", "ب"}, {3, "1101", "ج"}}, 5, {}},
        {"a level deeper than the chart", {{1, "1", "أ"}, {2, "11", "ب"}, {6, "111111111", "ج"}}, 5,
         "الصف 4: مستوى الحساب 111111111 \"6\" اعمق من مستويات الدليل (5)"},
        {"a number of the wrong length", {{1, "1", "أ"}, {2, "101", "ب"}}, 6,
         "الصف 3: رقم الحساب 101 في المستوى 2 يجب ان يتكون من 2 ارقام"},
        {"a parent missing from the file", {{1, "1", "أ"}, {3, "121", "ب"}}, 6,
         "الصف 3: الحساب الرئيسي 12 للحساب 121 غير موجود في الملف في المستوى 2"},
        {"a parent on another level", {{1, "1", "أ"}, {1, "11", "ب"}, {3, "111", "ج"}}, 6,
         "الصف 3: رقم الحساب 11 في المستوى 1 يجب ان يتكون من 1 ارقام"},
    };
    // Gives each case its own file name, as all of them are written into the same folder.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const chart::ImportCheck check =
            chart::readChartFile(levelSheet(QStringLiteral("rules%1.xlsx").arg(++n), c.rows), c.depth);
        EXPECT_EQ(check.error, c.problem);
        // The two results exclude each other: a refused file hands back no rows at all, not even
        // those before the bad one, and an accepted file has some.
        EXPECT_EQ(check.rows.isEmpty(), !c.problem.isEmpty());
    }
}

TEST_F(ChartTest, ExportWritesALevelForAccountsStoredWithoutOne)
{
    load(sampleChart());
    // The party forms may write an account without its level.
    exec("update acclist set acclevel = null where ano in ('111011001', '11101')");
    vsheet::ExportOptions o;
    o.path = files.filePath("nolevels.xlsx");
    // The accounts without a level are exported too, so the count is that of the whole chart.
    ASSERT_EQ(chart::exportChart(*conn, o, 6).rows, sampleChart().size());
    // Reading the file back applies the import's rules, so a level that was left blank or did not
    // fit the length of its number would be refused here.
    const chart::ImportCheck check = chart::readChartFile(o.path, 6);
    ASSERT_TRUE(check.ok()) << check.error.toStdString();
    QStringList levels;
    for (const chart::ImportRow& r : check.rows)
        levels << r.ano + ':' + QString::number(r.acclevel);
    // The level follows from the length of the number: at depth 6 five digits are level 4 and nine
    // digits are level 6.
    EXPECT_TRUE(levels.contains("11101:4"));
    EXPECT_TRUE(levels.contains("111011001:6"));
}

} // namespace
