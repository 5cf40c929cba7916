// The cashier-file picker as an invoice form opens it: its filter boxes,
// the add that appends to the workstation's scratch table and tells the
// opener through its handler, the picker that stays open for further adds,
// the hand marks, and the picker closing with its opener.
#include "invoicing/NewInvoice.h"
#include "invoicing/Searchcashier.h"

#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>
#include <QColor>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <memory>

using invoicing::AfterPick;
using invoicing::CashierPick;

namespace {

// Opens the cashier-file picker over a small set of three March services and follows a pick from
// the listed rows to the scratch table and the opener's handler. Most tests use a bare widget as
// opener and collect the handler's calls in a list; one goes through the real invoice builder
// instead. A test sets the dates, lists with B1Click, selects rows and then adds with
// BitBtn1Click, in that order, since selection works on the rows already listed. The services are
// written once for the suite, and their invoiced marks are cleared before each test.
class SearchcashierFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("scf"));
        // Customer 13 has a service but no row here, and number 99 has neither, which gives the
        // customer filter a number it cannot find.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011001')"));
        // Dates and amounts are chosen to fix the listing order: 2222 is a day earlier, and of the
        // two on 5 March the one owing 300 comes before the one owing 100.
        item(1, "2025-03-05", 12, "شركة النخيل", "1111", "100", "VIP group");
        item(2, "2025-03-04", 12, "شركة النخيل", "2222", "50", "normal");
        item(3, "2025-03-05", 13, "شركة الواحة", "3333", "300", "the vip desk");
        db->keepRows();
    }
    void SetUp() override
    {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
        db->reset();
        // Listed services are shared by the tests and one test marks a row by hand, so the marks
        // are put back to zero here.
        exec(QStringLiteral("UPDATE cashier SET invstatus = 0"));
        opener = std::make_unique<QWidget>();
        picks.clear();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(SearchCashier, NewInvoice);
        // Does nothing when a test has already destroyed the opener itself.
        opener.reset();
        FormTest::TearDown();
    }

    // Writes one service as two rows tied by the same number, sn in foreigntrans and usn in
    // cashier; the remarks stand only in the first. The fixed carrier 114 is why document 1111 is
    // listed as 114-1111.
    static void item(int usn, const char* date, int custid, const char* agent, const char* docno, const char* due,
                     const char* remarks)
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (sn, xdate, docno, remarks) VALUES (%1, '%2', '%3', '%4')")
                 .arg(usn)
                 .arg(QLatin1String(date), QLatin1String(docno), QString::fromUtf8(remarks)));
        // The single arg calls fill %1 to %3 in turn and the last call fills the rest; %6 appears
        // three times, so total, amount and due are equal.
        exec(QStringLiteral("INSERT INTO cashier (usn, xdate, custid, agentname, servcode, airlineid, docno, total, "
                            "amount, dueamount, xcurr, genofficeid, status, docstatus) VALUES (%1, '%2', %3, '%4', 1, "
                            "114, '%5', %6, %6, %6, 'LYD', 1, 1, 'NW')")
                 .arg(usn)
                 .arg(QLatin1String(date))
                 .arg(custid)
                 .arg(QString::fromUtf8(agent), QLatin1String(docno), QLatin1String(due)));
    }

    TSearchcashier* openPicker(AfterPick after = AfterPick::Close)
    {
        TSearchcashier* f = invoicing::openCashierPicker(
            opener.get(), QStringLiteral("LYD"), [this](const CashierPick& p) { picks << p; }, after);
        // The range has to cover 4 and 5 March, the dates of the seeded services.
        f->DTP1->setDate(QDate(2025, 3, 1));
        f->DTP2->setDate(QDate(2025, 3, 31));
        return f;
    }
    static QStringList docs(const TSearchcashier* f)
    {
        QStringList out;
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            out << f->DBGrid1->text(r, QStringLiteral("fulldoc"));
        return out;
    }
    // Needs at least one row, since the first is read without a check. Making it current may
    // select it too, so the selection is cleared before the wanted rows are added; clearing leaves
    // the current row as it is, and the pick reports that row separately.
    static void select(TSearchcashier* f, std::initializer_list<int> rows)
    {
        f->DBGrid1->setCurrentRow(*rows.begin());
        f->DBGrid1->clearSelection();
        for (int r : rows)
            f->DBGrid1->selectionModel()->select(f->DBGrid1->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<QWidget> opener;
    // Gains one entry per call of the handler, so its size tells how many adds went through.
    QList<CashierPick> picks;
};

TEST_F(SearchcashierFormTest, TheRemarksFilterListsItsServicesByDateThenLargestDue)
{
    TSearchcashier* f = openPicker();
    EXPECT_EQ(f->cbbE8->currentText(), "LYD");
    f->B1Click();
    EXPECT_EQ(docs(f), (QStringList{"114-2222", "114-3333", "114-1111"}));
    f->chk1->setChecked(true);
    f->edt1->setText(QStringLiteral("VIP"));
    f->B1Click();
    // The filter ignores case and matches inside the text: VIP finds both "VIP group" and "the vip
    // desk", but not "normal".
    EXPECT_EQ(docs(f), (QStringList{"114-3333", "114-1111"}));
    // A customer filter applies once its name is found.
    f->chk1->setChecked(false);
    f->CB2->setChecked(true);
    f->E3->setText(QStringLiteral("99"));
    // No agency has number 99, so although the filter is ticked the next listing still shows all
    // three services.
    f->E3Exit();
    f->B1Click();
    EXPECT_EQ(docs(f).size(), 3);
    f->E3->setText(QStringLiteral("12"));
    f->E3Exit();
    EXPECT_EQ(f->E4->text(), "شركة النخيل");
    f->B1Click();
    EXPECT_EQ(docs(f), (QStringList{"114-2222", "114-1111"}));
}

TEST_F(SearchcashierFormTest, AnAddTellsTheOpenerWhatWasAppendedAndCloses)
{
    // A guarded pointer, because the picker is expected to be destroyed by its own add; a plain
    // pointer would dangle when checked.
    QPointer<TSearchcashier> f = openPicker();
    f->B1Click();
    // Rows 0 and 2 are 2222 and 1111, both of customer 12; row 1 between them belongs to customer
    // 13.
    select(f, {0, 2});
    f->BitBtn1Click();
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].appended.rows, 2);
    EXPECT_EQ(picks[0].appended.custid, 12);
    EXPECT_EQ(picks[0].current.custid, 12);
    EXPECT_EQ(picks[0].current.agentname, "شركة النخيل");
    // The lines are appended in the order listed, not by service number: 2222 of service 2 comes
    // first.
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, custid, usn FROM tempinv01 ORDER BY id")),
              (QStringList{"2222|12|2", "1111|12|1"}));
    EXPECT_TRUE(vtest::freed(f));
}

TEST_F(SearchcashierFormTest, APickerThatStaysOpenRefusesTheSameServiceAndAnotherCustomer)
{
    QPointer<TSearchcashier> f = openPicker(AfterPick::StayOpen);
    f->B1Click();
    select(f, {0});
    f->BitBtn1Click();
    ASSERT_FALSE(vtest::freed(f));
    ASSERT_EQ(picks.size(), 1);

    // One answer for each of the two refusals below, queued before the adds that raise them.
    boxes->answer(vui::mrOk);
    boxes->answer(vui::mrOk);
    f->BitBtn1Click();   // the same service again
    select(f, {1});      // another customer's
    f->BitBtn1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("توجد خدمة بنفس البيانات في هذه الفاتورة 114-2222"),
                                           QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة")}));
    // Neither refusal calls the handler or appends a line; both counts stay at the one successful
    // add.
    EXPECT_EQ(picks.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempinv01")), 1);
}

TEST_F(SearchcashierFormTest, AHandMarkColoursOnlyTheCurrentRow)
{
    TSearchcashier* f = openPicker();
    f->B1Click();
    // Row 2 is document 1111, the last in the listing order.
    f->DBGrid1->setCurrentRow(2);
    f->N2Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM cashier WHERE invstatus = 1")), QStringList{"1111"});
    ASSERT_EQ(f->rows().size(), 3);
    EXPECT_TRUE(f->rows()[2].invoiced);
    EXPECT_FALSE(f->rows()[0].invoiced);
    // An invoiced item is drawn in blue on orange; the others as they are.
    const auto colour = [f](int row, int role) {
        return f->DBGrid1->model()->data(f->DBGrid1->model()->index(row, 0), role).value<QColor>();
    };
    EXPECT_EQ(colour(2, Qt::BackgroundRole), QColor(255, 163, 70));
    EXPECT_EQ(colour(2, Qt::ForegroundRole), QColor(Qt::blue));
    EXPECT_FALSE(colour(0, Qt::BackgroundRole).isValid());
    // Not taken onto an invoice by hand-marked means either.
    select(f, {2});
    boxes->answer(vui::mrOk);
    f->BitBtn1Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempinv01")), 0);
    f->N4Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE invstatus = 1")), 0);
    // Both audit rows name carrier 114 and document 1111; the refused add in between leaves none.
    EXPECT_EQ(auditRows(), (QStringList{"الغاء لون الفوترة|114|1111|0|0", "الغاء فوترة|114|1111|0|0"}));
}

TEST_F(SearchcashierFormTest, TheOrdinaryBuilderListsThePickedServicesAndTakesTheirCustomer)
{
    TNewInvoice* b = open(NewInvoice);
    // Set before the picker opens, because the builder hands this currency on to it.
    b->E8->setCurrentText(QStringLiteral("LYD"));
    b->N1Click();
    QPointer<TSearchcashier> f = SearchCashier.data();
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->cbbE8->currentText(), "LYD");
    f->DTP1->setDate(QDate(2025, 3, 1));
    f->DTP2->setDate(QDate(2025, 3, 31));
    f->B1Click();
    select(f, {0, 2});
    f->BitBtn1Click();
    EXPECT_TRUE(vtest::freed(f));
    EXPECT_EQ(b->EE1->text(), "12");
    EXPECT_EQ(b->EE2->text(), "شركة النخيل");
    // The size is asserted before the first line is read by index.
    ASSERT_EQ(b->lines().size(), 2);
    EXPECT_EQ(b->lines()[0].docno, "2222");
}

TEST_F(SearchcashierFormTest, ThePickerClosesWithItsOpener)
{
    QPointer<TSearchcashier> f = openPicker();
    // Destroying the opener is the only action here; the picker must go with it without being
    // closed.
    opener.reset();
    EXPECT_TRUE(vtest::freed(f));
}

} // namespace
