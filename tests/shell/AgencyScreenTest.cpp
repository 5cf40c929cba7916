// What a clerk meets on the agencies' common screen (1366x768, the offscreen
// platform's screen set to it) with the demo company: a birth or a passport
// date typed with a two-digit year lies behind, not ahead, and the refund
// request's dates cannot lie ahead; the receipt
// forms show the names of the branch, the box and the party whole, and the
// cash-box rights window all its columns; the service search shows its
// date day first; the ticket search opens with one scroll bar and a box
// holding the focus; the login window keeps its boxes where they were after
// a password countdown.
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "refdata/PersonInfo.h"
#include "services/Search1Unitedform.h"
#include "services/search_tkt.h"
#include "shell/Authenitication.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/core/Passwords.h"
#include "tickets/Refundrequest.h"
#include "support/FormTesting.h"
#include "support/QtApp.h"
#include "support/WorkedReceipt.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/ReprintRecepit.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QSize agencyScreen(1366, 768);
const bool screenSet = vtest::offscreenScreen(agencyScreen);

// Whether the box shows its whole text: the text's width inside the room
// its line leaves to it (the line's own margins of two points aside).
bool shownWhole(const QLineEdit* line)
{
    const int room = line->contentsRect().width() - line->textMargins().left() - line->textMargins().right() - 4;
    return line->fontMetrics().horizontalAdvance(line->text()) <= room;
}

QString cutText(const QLineEdit* line)
{
    return QStringLiteral("%1 \"%2\" (%3 of %4 points)")
        .arg(line->parentWidget() && qobject_cast<QComboBox*>(line->parentWidget()) ? line->parentWidget()->objectName()
                                                                                   : line->objectName(),
             line->text())
        .arg(line->contentsRect().width())
        .arg(line->fontMetrics().horizontalAdvance(line->text()));
}

class AgencyScreenTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(screenSet);
        // A company database of the program's kind, so that the service
        // search lists it.
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("qorscreen"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        db->keepRows();
        mw = new vtest::MainWindow(db->name());
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), agencyScreen);
        // The main window fills the screen, as the program opens it.
        ASSERT_TRUE(mw->showAt(QGuiApplication::primaryScreen()->availableGeometry(), true));
    }
    void SetUp() override
    {
        db->reset();
        MF->OperatorIDNo = QStringLiteral("0002");
        MF->OperatorLevel = 4;
        MF->GenOfficeID = 1;
        MF->RefreshContext();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        vwin::clearClockOverride();
        passwords::setWait({});
        deleteForms(PersonInfo, Refundrequest, GLModifyRecepit, ReprintRecepit, Search1Unitedform, search_tkt, login);
        FormTest::TearDown();
    }

    // The date `typed` into `box` as a clerk types it, then Tab.
    static void typeDate(vui::DateEdit* box, const QString& typed)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        vtest::type(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // `typed` into `box`, which held `before`: `kept` is the date it keeps,
    // or, invalid, the date is refused in words as one to come and the box
    // keeps `before` and the focus.
    void expectTyped(vui::DateEdit* box, const char* typed, const QDate& kept, const QDate& before)
    {
        box->setDate(before);
        boxes->clear();
        typeDate(box, QString::fromUtf8(typed));
        if (kept.isValid()) {
            EXPECT_EQ(box->date(), kept);
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        } else {
            EXPECT_EQ(box->date(), before);
            ASSERT_EQ(boxes->texts().size(), 1);
            EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("لم يأت بعد"))) << boxes->texts()[0].toStdString();
            EXPECT_TRUE(box->hasFocus());
        }
    }

    QPointer<TAuthenitication> login;
};

// "اضافة موظف": a birth date or a passport's issue date typed with a
// two-digit year that this century puts beyond next year is the last
// century's; one typed ahead of today (this year's or next year's too, a
// few days early: never sent back a century) is refused in words. The
// passport's end of validity, which lies ahead, keeps this century.
TEST_F(AgencyScreenTest, ABirthOrPassportDateTypedWithTwoDigitsLiesBehind)
{
    vwin::setClockOverride(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
    MF->MenuItemClick(QStringLiteral("N150"));
    ASSERT_TRUE(PersonInfo);
    TPersonInfo* f = PersonInfo;
    struct Case {
        vui::DateEdit* box;
        int page;
        const char* typed;
        QDate kept;  // invalid: refused in words
    };
    const Case cases[] = {
        {f->dtp1BD, 0, "15/03/85", {1985, 3, 15}},
        {f->dtp1BD, 0, "150385", {1985, 3, 15}},
        {f->dtp1BD, 0, "01/01/26", {2026, 1, 1}},
        {f->dtp1BD, 0, "25/12/26", {}},
        {f->dtp1BD, 0, "15/01/27", {}},
        {f->dtp1BD, 0, "15/01/28", {1928, 1, 15}},
        {f->dtp1BD, 0, "16/12/26", {2026, 12, 16}},
        {f->dtp1BD, 0, "15/03/1985", {1985, 3, 15}},
        {f->dtp1BD, 0, "15/03/2085", {}},
        {f->dtpassissuedate, 1, "01/02/19", {2019, 2, 1}},
        {f->dtpassissuedate, 1, "01/02/99", {1999, 2, 1}},
        {f->dtpassissuedate, 1, "17/12/2026", {}},
        {f->dtpassvalidto, 1, "01/02/30", {2030, 2, 1}},
        {f->dtpassvalidto, 1, "01/02/19", {2019, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.typed);
        f->tabs->setCurrentIndex(c.page);
        expectTyped(c.box, c.typed, c.kept, QDate(2000, 6, 1));
    }
}

// "طلب ترجيع تذاكر": a ticket's issue date and the day the tickets were
// handed in cannot lie ahead: typed ahead (a year, or a few days with a
// two-digit year) they are refused in words and the box keeps its date.
TEST_F(AgencyScreenTest, TheRefundRequestsDatesCannotLieAhead)
{
    vwin::setClockOverride(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
    MF->MenuItemClick(QStringLiteral("F4"));
    ASSERT_TRUE(Refundrequest);
    TRefundrequest* f = Refundrequest;
    const struct {
        vui::DateEdit* box;
        const char* typed;
        QDate kept;  // invalid: refused in words
    } cases[] = {
        {f->E11, "16/12/2027", {}}, {f->E11, "20/12/26", {}}, {f->E11, "01/12/26", {2026, 12, 1}},
        {f->E2, "16/12/2027", {}},  {f->E2, "17/12/26", {}},  {f->E2, "15/12/2026", {2026, 12, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.typed);
        expectTyped(c.box, c.typed, c.kept, QDate(2026, 12, 16));
    }
}

// The receipt's modify and reprint forms show the branch, the box and the
// customer whole, and the payer, the amount in words and the statement.
TEST_F(AgencyScreenTest, TheReceiptFormsShowTheNamesWhole)
{
    vouchers::NewReceipt n = vtest::workedReceipt(MF->context().serverNow().date());
    n.partyCode = QStringLiteral("1");
    n.partyName = QStringLiteral("شركة النخيل للسفر");
    n.cashAccountName = QStringLiteral("خزينة المكتب الرئيسي - دينار");
    n.payer = QStringLiteral("محمد علي الهادي عن شركة النخيل للسفر");
    n.statement = QStringLiteral("دفعة من حساب تذاكر شهر نوفمبر لشركة النخيل للسفر");
    const vouchers::ReceiptResult saved = vouchers::saveReceipt(MF->context(), n);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    const qint64 number = saved.numbers.receiptNo;

    TGLModifyRecepit* modify = openReceipt({1, QStringLiteral("LYD"), QStringLiteral("111011001"), number});
    ASSERT_TRUE(modify && modify->loaded().has_value()) << boxes->texts().join('|').toStdString();
    auto* reprint = static_cast<TReprintRecepit*>(createForm(QStringLiteral("TReprintRecepit")));
    ReprintRecepit = reprint;
    reprint->showEmbedded();
    reprint->EE6->setCurrentIndex(reprint->EE6->findText(QStringLiteral("111011001")));
    reprint->L1->setText(QString::number(number));
    reprint->L1Exit();
    // The frames grow to what their filled lists need as the events of
    // their layouts come round.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(reprint->loaded().has_value()) << boxes->texts().join('|').toStdString();

    for (TGLModifyRecepit* f : {modify, static_cast<TGLModifyRecepit*>(reprint)}) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        EXPECT_EQ(f->ComboBox5->currentText(), QStringLiteral("الفرع الرئيسي"));
        EXPECT_EQ(f->EE7->currentText(), QStringLiteral("خزينة المكتب الرئيسي - دينار"));
        EXPECT_EQ(f->EE2->currentText(), QStringLiteral("شركة النخيل للسفر"));
        QStringList cut;
        for (const QLineEdit* line : {f->ComboBox5->lineEdit(), f->EE7->lineEdit(), f->EE2->lineEdit(), f->Edit5,
                                      f->Edit1, f->EE5->lineEdit()})
            if (!shownWhole(line))
                cut << cutText(line);
        // Whichever customer or box is chosen, its name shows whole.
        for (QComboBox* names : {f->EE7, f->EE2})
            for (int i = 0; i < names->count(); ++i)
                if (names->fontMetrics().horizontalAdvance(names->itemText(i)) >
                    names->lineEdit()->contentsRect().width() - 4)
                    cut << QStringLiteral("%1 item \"%2\"").arg(names->objectName(), names->itemText(i));
        EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
        // The form inside the main area, whole.
        QWidget* frame = f->subWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(MF->area->viewport()->rect().contains(frame->geometry()));
    }
}

// The cash-box rights window opens with every column of the rights in
// sight: operator, its name, box, its name, receipt, payment, view.
TEST_F(AgencyScreenTest, TheCashBoxRightsWindowShowsEveryColumn)
{
    std::unique_ptr<vui::Form> form(createForm(QStringLiteral("TCasaRights2")));
    ASSERT_NE(form, nullptr);
    form->setFreeOnClose(false);
    QStringList hidden;
    int columns = 0;
    QRect window;
    QTimer::singleShot(0, [&] {
        auto* grid = form->findChild<vui::Grid*>(QStringLiteral("DBGrid1"));
        if (!grid) {
            form->Close();
            return;
        }
        QApplication::processEvents();
        window = form->window()->frameGeometry();
        const QHeaderView* head = grid->horizontalHeader();
        columns = head->count();
        for (int c = 0; c < head->count(); ++c) {
            const int at = head->sectionViewportPosition(c);
            if (at < 0 || at + head->sectionSize(c) > grid->viewport()->width())
                hidden << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        form->Close();
    });
    form->ShowModal();
    EXPECT_EQ(columns, 7);
    EXPECT_GT(count("select count(*) from casarights"), 0);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join('|').toStdString();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
}

// The service search shows the date of the service found day first, as
// every date box reads.
TEST_F(AgencyScreenTest, TheServiceSearchShowsItsDateDayFirst)
{
    exec(QStringLiteral("insert into userights (userid, xdatabase) values ('0002', '%1')").arg(db->name()));
    exec(QStringLiteral("insert into foreigntrans (xdate, docno, status, srvscode, vendglaccno, clientglaccno, xcurr,"
                        " salecurr, paxname) values ('2026-11-25', '1482400000001', 'NW', 1, '211011001',"
                        " '113011001', 'LYD', 'LYD', 'SALEM/ALI MR')"));
    MF->MenuItemClick(QStringLiteral("S2"));
    ASSERT_TRUE(Search1Unitedform);
    TSearch1Unitedform* f = Search1Unitedform;
    ASSERT_EQ(f->cbbDatabase->currentText(), db->name());
    f->cbbDatabaseExit();
    f->CheckBox4->setChecked(true);
    f->DTP11->setDate(QDate(2026, 11, 1));
    f->DTP22->setDate(QDate(2026, 11, 30));
    f->BB1Click();
    ASSERT_EQ(f->found().size(), 1) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(f->details.value(QStringLiteral("xdate"))->text(), QStringLiteral("25/11/2026"));
    EXPECT_EQ(f->details.value(QStringLiteral("docno"))->text(), QStringLiteral("1482400000001"));
}

// "بحث عن تذكرة" opens in its frame with one vertical scroll bar at most,
// that of its archive's boxes, and the focus on one of its boxes, not on a
// scroll area around them.
TEST_F(AgencyScreenTest, TheTicketSearchOpensWithOneScrollBarAndABoxFocused)
{
    MF->MenuItemClick(QStringLiteral("S1"));
    ASSERT_TRUE(search_tkt);
    activateMain();
    Tsearch_tkt* f = search_tkt;
    QWidget* frame = f->subWindow();
    ASSERT_NE(frame, nullptr);
    QStringList bars;
    for (QAbstractScrollArea* area : frame->findChildren<QAbstractScrollArea*>())
        if (area->verticalScrollBar()->isVisible())
            bars << area->objectName() + QLatin1Char(':') + QString::fromLatin1(area->metaObject()->className());
    EXPECT_LE(bars.size(), 1) << bars.join('|').toStdString();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(f->isAncestorOf(focused)) << focused->objectName().toStdString();
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(focused), nullptr)
        << focused->objectName().toStdString() << " " << focused->metaObject()->className();
    // Tab walks the boxes: no step of it stops on a scroll area.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(now), nullptr) << now->metaObject()->className();
    }
}

// A form taller than the main area scrolls whole inside its frame; the
// scroll around it takes no focus: the form's first box has it as the form
// opens, and Tab walks the boxes without stopping on the scroll.
TEST_F(AgencyScreenTest, AFormScrollingInItsFrameGivesTheFocusToItsBoxes)
{
    auto* tall = new vui::Form;
    tall->setObjectName(QStringLiteral("Tall"));
    std::unique_ptr<vui::Form> owned(tall);
    auto* layout = new QVBoxLayout(tall);
    auto* first = new QLineEdit(tall);
    first->setObjectName(QStringLiteral("first"));
    auto* room = new QWidget(tall);
    room->setMinimumHeight(MF->area->viewport()->height() * 2);
    auto* last = new QLineEdit(tall);
    last->setObjectName(QStringLiteral("last"));
    layout->addWidget(first);
    layout->addWidget(room);
    layout->addWidget(last);
    tall->showEmbedded();
    activateMain();
    ASSERT_NE(tall->subWindow(), nullptr);
    ASSERT_NE(qobject_cast<QAbstractScrollArea*>(tall->subWindow()->widget()), nullptr);
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, first) << (focused ? focused->metaObject()->className() : "nothing");
    QStringList stops;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        stops << (now ? now->objectName() + QLatin1Char(':') + QString::fromLatin1(now->metaObject()->className())
                      : QStringLiteral("nothing"));
    }
    for (const QString& stop : stops)
        EXPECT_TRUE(stop.startsWith(QLatin1String("first:")) || stop.startsWith(QLatin1String("last:")))
            << stops.join('|').toStdString();
}

// After a password countdown the login window keeps its size and every box
// its place: a click where the password box was lands there again.
TEST_F(AgencyScreenTest, TheLoginKeepsItsBoxesWhereTheyWereAfterACountdown)
{
    passwords::setWait({});  // the wait counts down on the form
    exec("update login set failedlogins = 1, lastfailure = now(3) where userid = '0002'");
    login = new TAuthenitication(MF);
    TAuthenitication& f = *login;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QSize window = f.size();
    auto placeOf = [&f](QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
    const QRect password = placeOf(f.Edit2), sign = placeOf(f.ComboBox1),
                button = placeOf(f.SpeedButton1);

    f.ComboBox4->setCurrentIndex(f.ComboBox4->findText(QStringLiteral("1")));
    f.CB3->setFocus();
    vtest::type(f.CB3, QStringLiteral("0002"));
    QTest::keyClick(f.CB3, Qt::Key_Return);
    vtest::type(f.Edit2, QStringLiteral("wrong-guess"));
    QTest::keyClick(f.Edit2, Qt::Key_Return);
    auto* countdown = f.findChild<QLabel*>(QStringLiteral("lblWait"));
    ASSERT_NE(countdown, nullptr);
    ASSERT_TRUE(countdown->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(f.size(), window);
    EXPECT_EQ(placeOf(f.Edit2), password);

    // The countdown's seconds pass at once.
    auto* timer = f.findChild<QTimer*>(QStringLiteral("waitTimer"));
    ASSERT_NE(timer, nullptr);
    timer->setInterval(1);
    for (int i = 0; i < 200 && countdown->isVisible(); ++i)
        QTest::qWait(5);
    ASSERT_FALSE(countdown->isVisible());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("كلمة المرور غير صحيحة")});
    QApplication::processEvents();
    EXPECT_EQ(f.size(), window);
    EXPECT_EQ(placeOf(f.Edit2), password);
    EXPECT_EQ(placeOf(f.ComboBox1), sign);
    EXPECT_EQ(placeOf(f.SpeedButton1), button);
    EXPECT_EQ(f.childAt(password.center()), f.Edit2);
}

} // namespace
