// The README's first hour, followed as a newcomer follows it on the demo
// company that scripts/run makes: each step by the operator it names, in its
// order, through the windows its menus open, with the values it gives, on
// the agencies' common screen (1366x768) of a machine without a printer.
// Every document the hour names is saved: the receipt, the ticket, its
// credit invoice, the settlement of the two, the approval of the refunds,
// an opening balance, the imported sales report and the refunds paid in
// cash and on account. The values typed here are the README's, which the
// first check holds to. Runs under the virtual X server.
#include "demo/core/DemoCompany.h"
#include "demo/core/SalesReportSample.h"
#include "invoicing/Cashier1.h"
#include "invoicing/GLpurchasecash.h"
#include "invoicing/proforma_credit.h"
#include "ledger/OpenBalanceClient.h"
#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dates.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/RowGrid.h"
#include "reports/UnitedRep.h"
#include "services/UnitedNewAWS.h"
#include "settlements/SettlementForms.h"
#include "shell/Authenitication.h"
#include "shell/MF.h"
#include "statements/Comp_Rep.h"
#include "support/DemoBooks.h"
#include "support/FormTesting.h"
#include "support/Logins.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"
#include "tickets/RFConfirm.h"
#include "vouchers/GLreceipt.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <functional>

using vtest::TempDatabase;

namespace {

const QDate today(2026, 6, 1);

// The values the README's first hour gives, as it gives them.
namespace readme {
const QString box = QStringLiteral("111011001");
const QString customer = QStringLiteral("1");
const QString received = QStringLiteral("470");
const QString vendor = QStringLiteral("148");
const QString ticket = QStringLiteral("2100000201");
const QString status = QStringLiteral("NW");
const QString age = QStringLiteral("ADT");
const QString passenger = QStringLiteral("SALEM/OMAR MR");
const QString route[] = {QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")};
const QString sign = QStringLiteral("AS");
const QString fare = QStringLiteral("400");
const QString total = QStringLiteral("490");
const QString openingCustomer = QStringLiteral("2");
const QString opening = QStringLiteral("300");
const QString openingText = QStringLiteral("رصيد مرحل");
} // namespace readme

// The clerk's and the manager's passwords of their own, chosen at their
// first login.
const QString clerksOwn = QStringLiteral("Clerk-Own-Pass-1");
const QString managersOwn = QStringLiteral("Manager-Own-Pass-2");

// Where the keyboard goes: the list a box dropped, else the box with the focus.
QWidget* keyboard()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        if (auto* list = popup->findChild<QAbstractItemView*>())
            return list;
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* w = keyboard();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, modifiers);
    QApplication::processEvents();
}

// Types into where the keyboard goes, then Enter (none for an empty text).
void enter(const QString& text = {})
{
    if (!text.isEmpty()) {
        QWidget* w = keyboard();
        ASSERT_NE(w, nullptr);
        vtest::type(w, text);
    }
    press(Qt::Key_Return);
}

void click(QWidget* w, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, modifiers);
    QApplication::processEvents();
}

// A click on a tick or a choice where it takes one: its mark or its caption.
void tick(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    const QRect r =
        b->style()->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &o, b);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
    EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
}

// A click into a box, what it shows selected (Ctrl+A) and typed over, then
// Tab to the next one.
void fill(QWidget* box, const QString& text)
{
    click(box);
    press(Qt::Key_A, Qt::ControlModifier);
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    vtest::type(w, text);
    press(Qt::Key_Tab);
}

// An item chosen in a list box.
void choose(QComboBox* box, const QString& item)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    const int i = box->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    box->setCurrentIndex(i);
    QApplication::processEvents();
}

// A click on a grid's line, with Ctrl to add it to those chosen.
void clickRow(vui::RowGrid* grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_GE(row, 0);
    const QModelIndex cell = grid->model()->index(row, 0);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
    QApplication::processEvents();
}

// The first line of a grid for which `is` holds; -1 when none does.
int rowWhere(const vui::RowGrid* grid, const std::function<bool(int)>& is)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (is(r))
            return r;
    return -1;
}

// The window of that kind the main window holds; the one opened last.
template <class F>
F* opened()
{
    F* found = nullptr;
    for (vui::Form* f : MF->area->forms())
        if (auto* form = qobject_cast<F*>(f))
            found = form;
    return found;
}

void closeAll()
{
    for (vui::Form* f : MF->area->forms())
        f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString readmeFirstHour()
{
    QFile f(QStringLiteral(VANTORO_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(f.readAll());
    const qsizetype from = all.indexOf(QStringLiteral("## The first hour"));
    const qsizetype to = all.indexOf(QStringLiteral("\n## "), from + 1);
    return from < 0 ? QString() : all.mid(from, to - from);
}

class FirstHourTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vclock::setOverride(QDateTime(today, QTime(8, 0), QTimeZone::utc()));
        db = vtest::demoBooks(QStringLiteral("qorvdemo"));
        vdb::Connection company;
        vtest::configure(company, db->name());
        // The demo's documents, saved as scripts/run saves them: by the
        // clerk 0001 on a workstation of his branch.
        const core::Context clerk = vtest::demoClerk(company);
        const demo::SeedReport seeded = demo::seedCompany(clerk, today);
        ASSERT_EQ(seeded.refused, QStringList{}) << seeded.refused.join(QLatin1Char('\n')).toStdString();
        // The hour is later that day; the rights rows name the company
        // database, which is this one.
        vclock::setOverride(QDateTime(today, QTime(10, 0), QTimeZone::utc()));
        vtest::exec(db->name(), QStringLiteral("UPDATE userights SET xdatabase = '%1'").arg(db->name()));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
        vclock::clearOverride();
    }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    static QString value(const QString& sql) { return vtest::value(db->name(), sql).toString(); }

    static TempDatabase* db;
};

TempDatabase* FirstHourTest::db = nullptr;

TEST_F(FirstHourTest, TheReadmesFirstHourSavesEveryDocumentItNames)
{
    // The README gives these values as they are typed here.
    const QString hour = readmeFirstHour();
    ASSERT_FALSE(hour.isEmpty());
    for (const QString& v : {readme::box, readme::customer, readme::received, readme::vendor, readme::ticket,
                             readme::status, readme::age, readme::passenger, readme::route[0], readme::route[1],
                             readme::sign, readme::fare, readme::total, readme::openingCustomer, readme::opening,
                             readme::openingText})
        EXPECT_TRUE(hour.contains(QLatin1Char('`') + v + QLatin1Char('`'))) << v.toStdString();

    vtest::MainWindow mw(db->name());
    ASSERT_TRUE(mw.showAt(QRect(0, 0, 1366, 768), true));
    {
        vdb::Query q(MF->MyConnection2);
        q.add(QStringLiteral("SELECT * FROM geninfo"));
        q.open();
        MF->LoadCompanySettings(q);
    }
    vui::DialogRecorder boxes;
    vrep::OutputRecorder printed;
    printed.withoutPrinter();
    vui::FileDialogRecorder files;
    // A menu command of the operator logged in, on his active main window.
    auto reachable = [](const char* item) {
        EXPECT_TRUE(MF->menuItemReachable(QLatin1String(item))) << item;
        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        MF->MenuItemClick(QLatin1String(item));
        QApplication::processEvents();
    };
    auto said = [&boxes](const QString& text) { return boxes.texts().contains(text); };
    const QString threeWeeksBack = today.addDays(-21).toString(QStringLiteral("dd/MM/yyyy"));

    // ---- As the counter clerk 0001, on branch 1.
    // 1. Logged in, he chooses a password of his own.
    TAuthenitication::newPasswordPrompt = [] { return clerksOwn; };
    vtest::logOutAndIn(QStringLiteral("1"), QStringLiteral("0001"), QStringLiteral("1234"));

    // 2. A receipt of 470 from customer 1 into the box.
    reachable("C3");
    TGLreceipt* receipt = GLReceipt;
    ASSERT_NE(receipt, nullptr);
    fill(receipt->EE6, readme::box);
    EXPECT_EQ(receipt->EE7->currentText(), QStringLiteral("خزينة المكتب الرئيسي - دينار"));
    tick(receipt->RB1);
    fill(receipt->EE1, readme::customer);
    EXPECT_EQ(receipt->EE2->currentText(), QStringLiteral("شركة النخيل للسفر"));
    fill(receipt->EE4, readme::received);
    choose(receipt->cbb2, QStringLiteral("نقدا"));
    EXPECT_EQ(receipt->EE5->currentText(), QStringLiteral("سداد قيمة تذكرة"));
    boxes.clear();
    click(receipt->B1);
    EXPECT_TRUE(said(QStringLiteral("تمت عملية تسجيل الإيصال المالي"))) << boxes.texts().join('|').toStdString();
    const QStringList received =
        rows(QStringLiteral("SELECT receiptno, toacc, xmoney, description FROM receipt WHERE fracc = '111011001' "
                            "AND xdate = '2026-06-01' AND usersign = 'AS' AND xmoney = 470"));
    ASSERT_EQ(received.size(), 1) << received.join('\n').toStdString();
    EXPECT_EQ(received[0].section('|', 1), QStringLiteral("1|470.0000|سداد قيمة تذكرة"));
    const QString receiptDoc = QStringLiteral("111011001-%1").arg(received[0].section('|', 0, 0).toInt(), 6, 10,
                                                                  QLatin1Char('0'));
    closeAll();

    // 4. The ticket, walked with Enter from the vendor's box.
    reachable("F1");
    TUnitedNewAWS* reg = UnitedNewAWS;
    ASSERT_NE(reg, nullptr);
    reg->CB1->setFocus();
    enter(readme::vendor);
    EXPECT_EQ(reg->CB2->text(), QStringLiteral("الخطوط الجوية الليبية"));
    enter();  // the issue type as it shows
    enter(readme::customer);
    EXPECT_EQ(reg->EE2->text(), QStringLiteral("شركة النخيل للسفر"));
    enter();  // the payment type
    enter();  // the date: Enter drops the service's list
    enter();  // which takes its first, the air tickets
    EXPECT_EQ(reg->E2->currentText(), QStringLiteral("تذاكر طيران"));
    enter();
    vtest::type(keyboard(), readme::vendor);  // the carrier: three digits move on by themselves
    enter(readme::ticket);  // and drop the status list
    enter(readme::status);
    enter();
    enter(readme::age);
    enter(readme::passenger);  // the route panel opens
    ASSERT_TRUE(reg->panelShown());
    for (const QString& point : readme::route)
        enter(point);
    click(reg->SpeedButton2);  // the panel's "OK"
    EXPECT_EQ(reg->edtdescription->text(), QStringLiteral("TIP-IST-TIP"));
    for (int box = 0; box < 4; ++box)  // the description, exchanged ticket, booking and remarks
        enter();
    enter(readme::sign);  // in the staff signs' list
    enter();
    EXPECT_EQ(reg->cbbusersign->currentText(), readme::sign);
    enter();  // the purchase currency, LYD
    enter(readme::fare);
    enter(readme::total);
    EXPECT_EQ(reg->CE14->text(), QStringLiteral("90.000"));  // the taxes
    EXPECT_EQ(reg->CE17->text(), QStringLiteral("470.000"));  // the net due
    boxes.clear();
    boxes.answer(vui::mrNo);  // no next one with the same data
    press(Qt::Key_F11);
    EXPECT_EQ(boxes.texts().value(0),
              QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات"))
        << boxes.texts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT carrier, docno, status, clientglaccno, Paxname, clientdue FROM foreigntrans "
                                  "WHERE docno LIKE '%2100000201'")),
              QStringList{QStringLiteral("148|2100000201|NW|113011001|SALEM/OMAR MR|470.0000")});
    const QString ticketSn = value(QStringLiteral("SELECT sn FROM foreigntrans WHERE docno LIKE '%2100000201'"));
    closeAll();

    // 5. Its credit invoice from the cashier file; a refund not yet
    // approved is refused there.
    reachable("C1");
    auto* cashier = opened<TCashier1>();
    ASSERT_NE(cashier, nullptr);
    click(cashier->BB1);
    // The line of a passenger's sale ("NW") or refund ("RF").
    auto cashierRow = [&cashier](const QString& pax, const QString& status) {
        return rowWhere(cashier->DBGrid1, [&](int r) {
            return cashier->list()[r].paxname == pax && cashier->list()[r].docstatus == status;
        });
    };
    clickRow(cashier->DBGrid1, cashierRow(readme::passenger, readme::status));
    boxes.clear();
    click(cashier->B5);  // "آجل"
    Tproforma_credit* credit = proforma_credit;
    ASSERT_NE(credit, nullptr) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(credit->Edit10->text(), QStringLiteral("470.000"));
    boxes.answer(vui::mrNo);  // no print
    click(credit->B1);
    EXPECT_EQ(boxes.texts().value(0), QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"))
        << boxes.texts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT i.paid, d.amount FROM invoices i JOIN invdetails d ON d.invno = i.invno "
                                  "WHERE d.usn = %1")
                       .arg(ticketSn)),
              QStringList{QStringLiteral("0|470.0000")});
    click(cashier->BB1);
    clickRow(cashier->DBGrid1, cashierRow(QStringLiteral("NAJI/TAREK MR"), QStringLiteral("RF")));
    boxes.clear();
    click(cashier->B4);  // "نقدي"
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("لا يمكن سداد اي تذكرة غير معتمدة في كشف حساب الزبون")});
    EXPECT_EQ(GLpurchasecash.data(), nullptr);
    closeAll();

    // 6. The ticket settled against the receipt in the customer's statement.
    reachable("R13");
    auto* statement = opened<TComp_Rep>();
    ASSERT_NE(statement, nullptr);
    fill(statement->CB2, readme::customer);
    click(statement->btn1);
    vui::RowGrid* lines = statement->DBGrid1;
    clickRow(lines, rowWhere(lines, [&](int r) { return lines->text(r, QStringLiteral("docno")).endsWith(receiptDoc); }));
    clickRow(lines,
             rowWhere(lines, [&](int r) { return lines->text(r, QStringLiteral("docno")).endsWith(readme::ticket); }),
             Qt::ControlModifier);
    ASSERT_EQ(lines->selectedRowNumbers().size(), 2);
    click(statement->BB1);
    auto* settlement = opened<TtktcompromiseFr>();
    ASSERT_NE(settlement, nullptr);
    boxes.clear();
    boxes.answer(vui::mrYes);
    boxes.answer(vui::mrNo);  // no print
    click(settlement->B1);
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في اجراء عملية التسوية"),
                                          QStringLiteral("تم اجراء عملية التسوية بنجاح، هل ترغب في طباعتها")}));
    const QStringList settled = rows(QStringLiteral("SELECT docno, applyx, compromise FROM agentmove WHERE agentid = 1 "
                                                    "AND (docno = '%1' OR docno = '%2') ORDER BY docno")
                                         .arg(readme::ticket, receiptDoc));
    ASSERT_EQ(settled.size(), 2) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(settled[0].section('|', 1, 1), QStringLiteral("1")) << settled.join('\n').toStdString();
    EXPECT_EQ(settled[1].section('|', 1), settled[0].section('|', 1)) << settled.join('\n').toStdString();
    closeAll();

    // ---- As the manager 0002, at the head office.
    // 8. Logged in at branch 99, with a password of his own.
    TAuthenitication::newPasswordPrompt = [] { return managersOwn; };
    vtest::logOutAndIn(QStringLiteral("99"), QStringLiteral("0002"), QStringLiteral("5678"));
    EXPECT_TRUE(MF->menuItem(QStringLiteral("AA5"))->isVisible());

    // 9. The demo's two refunds in dinars, listed from three weeks back and
    // approved at once.
    reachable("V2");
    TRFConfirm* approval = RFConfirm;
    ASSERT_NE(approval, nullptr);
    fill(approval->DTP1, threeWeeksBack);
    click(approval->B1);
    QStringList listed;
    for (const auto& r : approval->list())
        listed << r.paxname;
    EXPECT_EQ(listed, (QStringList{QStringLiteral("KHALED/SARA MS"), QStringLiteral("NAJI/TAREK MR")}));
    boxes.clear();
    printed.clear();
    boxes.answer(vui::mrYes);
    click(approval->B3);  // "اعتماد الكل"
    EXPECT_TRUE(said(QStringLiteral("تم اعتماد هذه التذاكر بنجاح"))) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(printed.outputs().size(), 2);  // each approval's notice, in the preview
    EXPECT_EQ(rows(QStringLiteral("SELECT paxname, coalesce(RFStatus, 0) FROM agentmove WHERE Status = 'RF' "
                                  "AND xcurr = 'LYD' ORDER BY paxname")),
              (QStringList{QStringLiteral("KHALED/SARA MS|0"), QStringLiteral("NAJI/TAREK MR|0")}));
    closeAll();

    // 10. An opening balance owed by customer 2.
    reachable("N7");
    TOpenBalanceClient* openings = OpenBalanceClient;
    ASSERT_NE(openings, nullptr);
    fill(openings->EE1, readme::openingCustomer);
    EXPECT_EQ(openings->EE2->currentText(), QStringLiteral("وكالة الواحة للسياحة"));
    choose(openings->ComboBox1, QStringLiteral("LYD"));
    fill(openings->E2, readme::opening);
    fill(openings->description, readme::openingText);
    EXPECT_EQ(openings->edtOffset->text(), QStringLiteral("311011001"));
    boxes.clear();
    click(openings->B1);  // "تسجيل / تعديل مدين"
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("تم ضبط الرصيد الافتتاحي لهذه الجهة بنجاح")});
    EXPECT_EQ(rows(QStringLiteral("SELECT debit, credit FROM agentmove WHERE agentid = 2 AND srvcode = 22")),
              QStringList{QStringLiteral("300.0000|0.0000")});
    closeAll();

    // 11. The airline's sales report imported and posted.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString workbook = folder.filePath(QStringLiteral("sales-report-148.xlsx"));
    vsheet::exportRows(demo::sampleSalesReportRows(today), demo::sampleSalesReportOptions(workbook));
    reachable("R2");
    auto* services = opened<TUnitedRep>();
    ASSERT_NE(services, nullptr);
    tick(services->CHB5);
    choose(services->CB11, readme::vendor);
    EXPECT_EQ(services->CB22->currentText(), QStringLiteral("الخطوط الجوية الليبية"));
    boxes.clear();
    boxes.answer(vui::mrYes);
    files.answer(workbook);
    click(services->SpeedButton1);  // "استيراد تذاكر"
    EXPECT_TRUE(said(QStringLiteral("تم الانتهاء من استيراد جميع البيانات بنجاح"))) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT a.agentid FROM foreigntrans f JOIN agentmove a ON a.usn = f.sn "
                                  "WHERE f.Paxname LIKE 'SAMPLE/%' ORDER BY f.docno")),
              (QStringList{"1", "2", "2"}));
    closeAll();

    // ---- As the clerk 0001 again, with his own password.
    TAuthenitication::newPasswordPrompt = nullptr;
    vtest::logOutAndIn(QStringLiteral("1"), QStringLiteral("0001"), clerksOwn);

    // 13. The two approved refunds paid: in cash, then on account.
    reachable("C1");
    cashier = opened<TCashier1>();
    ASSERT_NE(cashier, nullptr);
    fill(cashier->DTP1, threeWeeksBack);
    tick(cashier->CHBStatus);
    tick(cashier->CHKRF);
    click(cashier->BB1);
    QStringList refundsListed;
    for (const auto& r : cashier->list())
        refundsListed << r.paxname + QLatin1Char(' ') + r.docstatus;
    EXPECT_EQ(refundsListed, (QStringList{QStringLiteral("KHALED/SARA MS RF"), QStringLiteral("NAJI/TAREK MR RF")}));
    const struct {
        const char* passenger;
        const char* road;
    } refunds[] = {{"NAJI/TAREK MR", "نقداً"}, {"KHALED/SARA MS", "في الحساب"}};
    for (const auto& refund : refunds) {
        SCOPED_TRACE(refund.passenger);
        clickRow(cashier->DBGrid1, cashierRow(QLatin1String(refund.passenger), QStringLiteral("RF")));
        boxes.clear();
        click(cashier->B4);  // "نقدي"
        TGLpurchasecash* paid = GLpurchasecash;
        ASSERT_NE(paid, nullptr) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(paid->RG2->currentText(), QStringLiteral("نقداً"));
        choose(paid->RG2, QString::fromUtf8(refund.road));
        fill(paid->EE6, readme::box);
        choose(paid->cbb2, QStringLiteral("نقدا"));
        boxes.answer(vui::mrNo);  // no print of the returns invoice
        click(paid->B1);
        EXPECT_TRUE(said(QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها")))
            << boxes.texts().join('|').toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT fracc, PType FROM paidout WHERE name = '%1'").arg(refund.passenger)),
                  QStringList{QStringLiteral("111011001|0")});
        EXPECT_EQ(rows(QStringLiteral("SELECT applyx FROM agentmove WHERE Status = 'RF' AND paxname = '%1'")
                           .arg(refund.passenger)),
                  QStringList{QStringLiteral("1")});
        if (GLpurchasecash)
            GLpurchasecash->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closeAll();
    TAuthenitication::newPasswordPrompt = nullptr;
}

} // namespace
