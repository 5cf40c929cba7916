// The demo company as scripts/run makes it: its few weeks of documents are
// all saved by the program's own saves, seeding happens once, and every list,
// statement and report of the menus shows rows on its first Show with its
// default filters. The day it is made is the first of a month, when a window
// whose period starts on the month's first day sees only that day's
// documents.
#include "demo/core/DemoCompany.h"
#include "demo/core/SalesReportSample.h"
#include "platform/sheet/Sheet.h"
#include "reports/core/SalesImport.h"
#include "invoicing/Cashier1.h"
#include "invoicing/GLproforma.h"
#include "platform/report/Output.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RowGrid.h"
#include "reports/UnitedRep.h"
#include "services/Search1Unitedform.h"
#include "services/UnitedNewAWS.h"
#include "shell/Authenitication.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/MenuTree.h"
#include "shell/core/CompanySettings.h"
#include "support/DemoBooks.h"
#include "support/FormTesting.h"
#include "support/Logins.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"
#include "vouchers/GLreceipt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QHeaderView>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include <memory>

using vtest::TempDatabase;

namespace {

const QDate madeOn(2026, 6, 1);

class DemoCompanyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vclock::setOverride(QDateTime(madeOn, QTime(8, 0), QTimeZone::utc()));
        // Named like a company database, so that the search across the
        // companies offers it.
        db = vtest::demoBooks(QStringLiteral("qorvdemo"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx = clerk(*company);
        report = new demo::SeedReport(demo::seedCompany(ctx, madeOn));
        // The seeding leaves the clock to the workstation; the windows open
        // later on the day the company was made.
        vclock::setOverride(QDateTime(madeOn, QTime(15, 0), QTimeZone::utc()));
    }
    static void TearDownTestSuite()
    {
        delete report;
        delete company;
        delete db;
        vclock::clearOverride();
    }

    // The counter clerk 0001 of the demo operators on its workstation, as
    // the demo tool saves under him.
    static core::Context clerk(vdb::Connection& c) { return vtest::demoClerk(c); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    static int count(const QString& sql) { return vtest::value(db->name(), sql).toInt(); }

    static TempDatabase* db;
    static vdb::Connection* company;
    static core::Context ctx;
    static demo::SeedReport* report;
};

TempDatabase* DemoCompanyTest::db = nullptr;
vdb::Connection* DemoCompanyTest::company = nullptr;
core::Context DemoCompanyTest::ctx;
demo::SeedReport* DemoCompanyTest::report = nullptr;

TEST_F(DemoCompanyTest, EveryDocumentIsSavedByTheProgramWithBalancedEntriesOverTheWeeksBeforeTheDay)
{
    EXPECT_EQ(report->refused, QStringList{}) << report->refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(report->skipped);
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr FROM details GROUP BY EntityNo, Mon, Yr "
                                  "HAVING SUM(madeen) <> SUM(daeen)")),
              QStringList{});
    // What the demo is there to show, each at least once.
    const struct {
        const char* what;
        const char* sql;
    } kinds[] = {
        {"a sale in dinars", "SELECT COUNT(*) FROM foreigntrans WHERE xcurr = 'LYD' AND status = 'NW'"},
        {"a sale in dollars", "SELECT COUNT(*) FROM foreigntrans WHERE xcurr = 'USD' AND status = 'NW'"},
        {"a refund", "SELECT COUNT(*) FROM foreigntrans WHERE status = 'RF'"},
        {"a void", "SELECT COUNT(*) FROM foreigntrans WHERE status = 'VO'"},
        {"a credit invoice and a cash sale", "SELECT COUNT(DISTINCT paid) - 1 FROM invoices"},
        {"a receipt in a box", "SELECT COUNT(*) FROM receipt WHERE fracc LIKE '111%'"},
        {"a receipt in a bank", "SELECT COUNT(*) FROM receipt WHERE fracc LIKE '112%'"},
        {"a payment", "SELECT COUNT(*) FROM paidout"},
        {"a cheque held", "SELECT COUNT(*) FROM receipt WHERE chqflg = 1"},
        {"a settlement", "SELECT COUNT(*) FROM agentmove WHERE applyx = 1"},
        {"a debit note", "SELECT COUNT(*) FROM crdbtlist WHERE xtype = 'Debit'"},
        {"a credit note", "SELECT COUNT(*) FROM crdbtlist WHERE xtype = 'Credit'"},
        {"a claim", "SELECT COUNT(*) FROM finalrequest"},
        {"a bank fee", "SELECT COUNT(*) FROM bankfees"},
        {"a custody settlement", "SELECT COUNT(*) FROM multipettysn"},
    };
    for (const auto& k : kinds)
        EXPECT_GT(count(QString::fromLatin1(k.sql)), 0) << k.what;
    // Dated over the three weeks up to the day it was made, that day included.
    EXPECT_EQ(rows(QStringLiteral("SELECT MIN(XDate) >= '2026-05-11', MAX(XDate) FROM details")),
              QStringList{QStringLiteral("1|2026-06-01")});
}

TEST_F(DemoCompanyTest, ASecondRunFindsTheDocumentsAndWritesNothing)
{
    const int lines = count(QStringLiteral("SELECT COUNT(*) FROM details"));
    const int audit = count(QStringLiteral("SELECT COUNT(*) FROM traceop"));
    ASSERT_GT(lines, 0);
    EXPECT_TRUE(demo::holdsDocuments(ctx));
    const demo::SeedReport again = demo::seedCompany(ctx, madeOn);
    EXPECT_TRUE(again.skipped);
    EXPECT_EQ(again.saved, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM details")), lines);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), audit);
}

// Menu items whose first Show cannot have rows whatever the company holds:
// the window asks first for what it is about (one party, account, custody,
// month or currency, a typed search), or shows what it finds elsewhere
// than in a grid.
const char* const needsAChoice[] = {
    "C12",  // the receipts and payments of one box: "يجب تحديدالخزينة المطلوبة"
    "C13",  // the movement of one box's currency: "يجب تحديد العملة المطلوبة"
    "N211", // the same for the period lock
    "C15", "C16", "AC6", "AC7",  // one account's ledger
    "R13", "R19", "G9", "N67", "R21", "N15", "N6",  // one party's statement
    "R18",  // one customer's refunds account
    "I10", "N48",  // a claim is prepared for one customer
    "AC4", "AC5",  // one custody's movement
    "N53",  // the journal of one month
    "l1",   // the trial balance of one currency
    "R1",   // the sales summary of one status
    "R4",   // the airline summary of one currency
    "R7", "N28",  // one carrier's reports
    "S1", "S3", "N57", "S5", "V5",  // a typed ticket, amount or invoice number
    "J15",  // the administrator's test form
};

// Lists of faults in the books: empty on the demo company, whose every row
// the program's own saves wrote.
const char* const faultLists[] = {
    "r5",   // entries that do not balance
    "N137", // receipts that contradict each other
    "R8",   // commissions recorded unlike the vendor's
};

template <std::size_t N>
bool listed(const char* const (&names)[N], const QString& name)
{
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == QLatin1String(n); }) !=
           std::end(names);
}

// The rows a window shows: its grids' rows (without a totals row), or the
// rows of any other list or tree it holds.
int shownRows(const QWidget* form)
{
    int n = 0;
    for (const QAbstractItemView* v : form->findChildren<QAbstractItemView*>()) {
        // A grid's headers read the grid's own model (its totals row too).
        if (!v->isVisibleTo(form) || !v->model() || qobject_cast<const QHeaderView*>(v))
            continue;
        if (const auto* g = qobject_cast<const vui::RowGrid*>(v))
            n += g->rowCount();
        else if (const auto* g = qobject_cast<const vui::Grid*>(v))
            n += g->rowCount();
        else
            n += v->model()->rowCount();
    }
    return n;
}

QAbstractButton* showButton(const QWidget* form)
{
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (b->text().trimmed() == QStringLiteral("عرض") && b->isVisibleTo(form) && b->isEnabled())
            return b;
    }
    return nullptr;
}

TEST_F(DemoCompanyTest, EveryListAndReportOfTheMenusShowsRowsOnItsFirstShow)
{
    vtest::MainWindow mw(db->name());
    // The demo company's settings, and the clerk logged in.
    {
        vdb::Query q(MF->MyConnection2);
        q.add(QStringLiteral("SELECT * FROM geninfo"));
        q.open();
        MF->LoadCompanySettings(q);
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->GenUserSign = QStringLiteral("AS");
    MF->show();
    MF->IsVantoroAdmin = true;

    const QStringList built = registeredForms();
    QStringList empty;
    int shown = 0;
    vui::DialogRecorder boxes;
    // A window that opens a dialog of its own on Show would wait for a
    // click: the dialog is closed and named instead.
    QStringList dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(' ') + modal->windowTitle();
            modal->close();
        }
    });
    closer.start(200);
    for (const MenuItemDef& d : menuItems()) {
        const QString form = QString::fromLatin1(d.form);
        const QString name = QString::fromLatin1(d.name);
        if (form.isEmpty() || (d.flags & (MenuModal | MenuHidden)) || !built.contains(form) ||
            listed(needsAChoice, name))
            continue;
        const QString item = QLatin1String(d.name) + QLatin1Char(' ') + QString::fromUtf8(d.caption).trimmed() +
                             QLatin1Char(' ') + form;
        boxes.clear();
        dialogs.clear();
        MF->MenuItemClick(QString::fromLatin1(d.name));
        QApplication::processEvents();
        vui::Form* opened = nullptr;
        for (vui::Form* f : MF->area->forms()) {
            if (QString::fromLatin1(f->metaObject()->className()) == form)
                opened = f;
        }
        if (opened) {
            if (QAbstractButton* show = showButton(opened)) {
                show->click();
                QApplication::processEvents();
                ++shown;
                const int rows = shownRows(opened);
                if (listed(faultLists, name))
                    EXPECT_EQ(rows, 0) << item.toStdString();
                else if (rows == 0)
                    empty << item + QStringLiteral(" | ") + (boxes.texts() + dialogs).join(QLatin1Char('|'));
            }
        }
        for (vui::Form* f : MF->area->forms())
            f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(shown, 30);
    // Every item the tables name is a menu item of a built window.
    for (const char* n : needsAChoice) {
        const MenuItemDef* d = findMenuItem(QString::fromLatin1(n));
        EXPECT_TRUE(d && built.contains(QString::fromLatin1(d->form))) << n;
    }
    EXPECT_EQ(empty, QStringList{}) << empty.join(QLatin1Char('\n')).toStdString();
}

// The logins the README names, in its order, each after a logout as a
// new user meets them: the clerk reaches the invoices, notes and bank fees
// it says he does and receives into the box it names; the manager at the
// head office finds the general accounts and his posting of a service
// asks, not silence; the administrator finds his menu and the search
// across the companies lists the demo company. Each logs in with the
// published password and, told so, chooses his own (a published password
// is never kept: cancelling ends the login).
TEST_F(DemoCompanyTest, TheReadmesLoginsInTheirOrderEachReachWhatTheReadmeSays)
{
    vtest::MainWindow mw(db->name());
    {
        vdb::Query q(MF->MyConnection2);
        q.add(QStringLiteral("SELECT * FROM geninfo"));
        q.open();
        MF->LoadCompanySettings(q);
    }
    MF->show();
    // The demo's rights rows name its company database, which is this one.
    vtest::exec(db->name(), QStringLiteral("UPDATE userights SET xdatabase = '%1'").arg(db->name()));
    vui::DialogRecorder boxes;
    TAuthenitication::newPasswordPrompt = [] { return QStringLiteral("Own-Demo-Pass-7"); };
    const QString published =
        QStringLiteral("كلمة المرور الحالية كلمة مرور افتراضية منشورة يعرفها الجميع، يجب تغييرها بكلمة مرور جديدة");
    auto unreachable = [](std::initializer_list<const char*> items) {
        QStringList out;
        for (const char* i : items)
            if (!MF->menuItemReachable(QString::fromLatin1(i)))
                out << QString::fromLatin1(i);
        return out;
    };

    // The clerk at branch 1.
    vtest::logOutAndIn(QStringLiteral("1"), QStringLiteral("0001"), QStringLiteral("1234"));
    EXPECT_EQ(boxes.texts().value(0), published);
    EXPECT_EQ(unreachable({"F1", "C3", "C4", "C9", "N167", "C10", "C5", "C6", "C7", "N5", "N127", "C13", "R13", "R2",
                           "A5"}),
              QStringList{});
    MF->MenuItemClick(QStringLiteral("C3"));
    ASSERT_TRUE(GLReceipt);
    EXPECT_GE(GLReceipt->EE6->findText(QStringLiteral("111011001")), 0);
    GLReceipt->RB1->click();
    EXPECT_GE(GLReceipt->EE1->findText(QStringLiteral("1")), 0);
    GLReceipt->Close();

    // He registers a ticket ("جديد" → "تسجيل خدمة") for customer 1 ...
    MF->MenuItemClick(QStringLiteral("F1"));
    ASSERT_TRUE(UnitedNewAWS);
    TUnitedNewAWS* reg = UnitedNewAWS;
    reg->E2->setCurrentIndex(0);  // the air ticket
    reg->E2->setFocus();
    reg->E2Exit();
    reg->CB1->setText(QStringLiteral("148"));
    reg->CB1Exit();
    reg->EE1->setText(QStringLiteral("1"));
    reg->EE1Exit();
    reg->edtcarrier->setText(QStringLiteral("148"));
    reg->edtdocno->setText(QStringLiteral("2100000199"));
    reg->cbbstatus->setEditText(QStringLiteral("NW"));
    reg->cbbpaxgae->setEditText(QStringLiteral("ADT"));
    reg->edtPaxname->setText(QStringLiteral("SALEM/OMAR MR"));
    reg->xR[0]->setText(QStringLiteral("TIP"));
    reg->xR[1]->setText(QStringLiteral("IST"));
    reg->cbbusersign->setEditText(QStringLiteral("AS"));
    reg->cbbsalecurrExit();
    reg->CE1->setText(QStringLiteral("600"));
    reg->calOp();
    boxes.clear();
    boxes.answer(vui::mrNo);  // not the next with the same data
    reg->B1->click();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE docno LIKE '%2100000199'")), 1)
        << boxes.texts().join('|').toStdString();
    reg->Close();

    // ... and sells it for cash: the cashier file ("ملف الحركة") lists the
    // tickets not yet invoiced, "نقدي" opens the cash sale on the one
    // chosen, and its save into the box invoices and receives it.
    MF->MenuItemClick(QStringLiteral("C1"));
    auto* cashier = qobject_cast<TCashier1*>(MF->area->forms().value(0));
    ASSERT_TRUE(cashier);
    cashier->RB2->click();
    cashier->DTP1->setDate(madeOn.addDays(-30));
    cashier->BB1->click();
    int ticket = -1;
    for (int r = 0; r < cashier->list().size(); ++r)
        if (cashier->list()[r].docno.endsWith(QLatin1String("2100000199")))
            ticket = r;
    ASSERT_GE(ticket, 0) << cashier->list().size();
    const qint64 sold = cashier->list()[ticket].usn;
    // A click on its row, then "نقدي".
    const QModelIndex cell = cashier->DBGrid1->model()->index(ticket, 0);
    cashier->DBGrid1->scrollTo(cell);
    QTest::mouseClick(cashier->DBGrid1->viewport(), Qt::LeftButton, {}, cashier->DBGrid1->visualRect(cell).center());
    ASSERT_EQ(cashier->DBGrid1->selectionModel()->selectedRows().size(), 1);
    ASSERT_TRUE(cashier->B4->isEnabled()) << cashier->B4->toolTip().toStdString();
    boxes.clear();
    cashier->B4->click();
    ASSERT_TRUE(GLproforma) << boxes.texts().join('|').toStdString();
    TGLproforma* sale = GLproforma;
    sale->EE6->setCurrentIndex(sale->EE6->findText(QStringLiteral("111011001")));
    sale->EE6Exit();
    sale->cbb2->setCurrentIndex(sale->cbb2->findText(QStringLiteral("نقدا")));
    boxes.clear();
    boxes.answer(vui::mrNo);  // no invoice print
    {
        vrep::OutputRecorder printed;
        sale->B1->click();
    }
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("تمت عملية تسجيل الإيصال المالي")))
        << boxes.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices i JOIN invdetails d ON d.invno = i.invno "
                                   "WHERE i.paid = 1 AND d.usn = %1")
                        .arg(sold)),
              1);
    for (vui::Form* f : MF->area->forms())
        f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The manager at the head office.
    boxes.clear();
    vtest::logOutAndIn(QStringLiteral("99"), QStringLiteral("0002"), QStringLiteral("5678"));
    EXPECT_EQ(boxes.texts().value(0), published);
    EXPECT_EQ(MF->GenOfficeID, 99);
    EXPECT_TRUE(MF->menuItem(QStringLiteral("AA5"))->isVisible());
    EXPECT_EQ(unreachable({"AC1", "AC6", "AC7", "AC8", "l1", "N53", "R2"}), QStringList{});
    MF->MenuItemClick(QStringLiteral("R2"));
    auto* report = qobject_cast<TUnitedRep*>(MF->area->forms().value(0));
    ASSERT_TRUE(report);
    report->B1->click();
    ASSERT_GT(report->rows().size(), 0);
    report->DBGrid1->setCurrentRow(0);
    boxes.clear();
    boxes.answer(vui::mrNo);
    report->N4->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("هل ترغب فعلاً في ترحيل هذه الخدمة")});
    report->Close();

    // The administrator, after a logout too.
    boxes.clear();
    vtest::logOutAndIn(QStringLiteral("1"), QStringLiteral("0000"), QStringLiteral("admin"));
    EXPECT_EQ(boxes.texts().value(0), published);
    EXPECT_TRUE(MF->menuItem(QStringLiteral("N70"))->isVisible());
    EXPECT_EQ(unreachable({"W3", "W4", "N73", "S2"}), QStringList{});
    MF->MenuItemClick(QStringLiteral("S2"));
    auto* search = qobject_cast<TSearch1Unitedform*>(MF->area->forms().value(0));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->cbbDatabase->currentText(), db->name());
    boxes.clear();
    search->BB1->click();
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("يجب تحديد قاعدة البيانات"))) << boxes.texts().join('|').toStdString();

    TAuthenitication::newPasswordPrompt = nullptr;
    for (vui::Form* f : MF->area->forms())
        f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The sample sales report scripts/run writes for the README's first hour:
// the manager imports it from the services report and its three tickets are
// registered and posted to their customers; the same file imported again
// registers nothing.
TEST_F(DemoCompanyTest, TheSampleSalesReportImportsAndPostsItsThreeTicketsOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sales-report-148.xlsx"));
    vsheet::exportRows(demo::sampleSalesReportRows(madeOn), demo::sampleSalesReportOptions(path));

    vdb::Connection own;
    vtest::configure(own, db->name());
    core::Context manager = clerk(own);
    manager.operatorId = QStringLiteral("0002");
    manager.operatorLevel = 3;
    manager.officeId = 99;
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans"));
    const auto first = reports::salesimport::importAndPostFile(manager, path, QStringLiteral("211011001"), madeOn,
                                                               madeOn, {});
    ASSERT_TRUE(first.saved()) << first.message.toStdString();
    EXPECT_EQ(first.numbers.import.registered, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), before + 3);
    // Posted to the customers the report names, once each.
    EXPECT_EQ(rows(QStringLiteral("SELECT a.agentid FROM foreigntrans f JOIN agentmove a ON a.usn = f.sn "
                                  "WHERE f.Paxname LIKE 'SAMPLE/%' ORDER BY f.docno")),
              (QStringList{"1", "2", "2"}));

    const auto again = reports::salesimport::importAndPostFile(manager, path, QStringLiteral("211011001"), madeOn,
                                                               madeOn, {});
    EXPECT_EQ(again.numbers.import.registered, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), before + 3);
}
