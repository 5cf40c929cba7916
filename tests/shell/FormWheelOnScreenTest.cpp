// Every form of the table of forms on the demo company, in a main window that
// fills a screen of 1366x768 (the agencies' common screen) under the virtual
// X server: the mouse wheel turned over a list, date or number box the clerk
// has not entered changes nothing in the form. The box keeps its value and
// gets no focus (a box takes the focus by a click or Tab), every other box
// keeps its value, and where the boxes scroll the wheel scrolls them. A box
// the form itself put the focus in is no box the clerk entered either.
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "invoicing/Cashier1.h"
#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "refdata/PersonInfo.h"
#include "shell/Authenitication.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"
#include "statements/Comp_Rep.h"
#include "vouchers/GLreceipt.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <exception>
#include <initializer_list>

using vtest::TempDatabase;

namespace {

const QSize agencyScreen(1366, 768);

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A box whose value Qt steps by the wheel: a list, a date, a number.
bool stepsByWheel(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QString valueOf(QWidget* box)
{
    if (auto* list = qobject_cast<QComboBox*>(box))
        return QStringLiteral("%1 \"%2\"").arg(list->currentIndex()).arg(list->currentText());
    return static_cast<QAbstractSpinBox*>(box)->text();
}

// The boxes of the form a wheel could step, as the form shows them.
QList<QWidget*> wheelBoxes(const QWidget* form)
{
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (stepsByWheel(w) && w->isVisible() && w->window() == form->window())
            out << w;
    return out;
}

// The innermost view around `box` that can move up or down: the one a wheel
// over the box scrolls.
QScrollBar* barAround(QWidget* box)
{
    for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QScrollBar* bar = area->verticalScrollBar();
            if (bar->maximum() > bar->minimum())
                return bar;
        }
    return nullptr;
}

class FormWheel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("wheel"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        mw = new vtest::MainWindow(db->name());
        ASSERT_TRUE(mw->showAt(QRect(QPoint(0, 0), agencyScreen)));
        MF->OperatorLevel = 4;
        MF->IsVantoroAdmin = true;
        // Where the focus waits outside the forms, as when the clerk last
        // clicked elsewhere in the main window: taking it from a box is no
        // exit from the box, so no check of the box runs.
        elsewhere = new QLineEdit(MF);
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        elsewhere->setGeometry(0, 0, 2, 2);
        elsewhere->show();
    }
    static void TearDownTestSuite()
    {
        delete mw;
        delete db;
    }

    // Brings `box` into sight in the views around it; false, with the
    // widget found there, when the pointer over its middle is over another.
    static bool inSight(QWidget* box, QString& under)
    {
        for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                vtest::scrollTo(scroll, box);
        QApplication::processEvents();
        QWidget* at = QApplication::widgetAt(box->mapToGlobal(box->rect().center()));
        under = nameOf(at);
        return at == box || box->isAncestorOf(at);
    }

    // Each box of the form in turn, the focus elsewhere: brought into
    // sight, a notch of the wheel over it, and what changed.
    static QStringList wheelOverEveryBox(vui::Form* form, int& tried)
    {
        QStringList found;
        QPointer<vui::Form> f(form);
        for (QWidget* box : wheelBoxes(form)) {
            if (!f)
                break;
            QPointer<QWidget> b(box);
            for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w))
                    vtest::scrollTo(scroll, box);
            QApplication::processEvents();
            const QPoint middle = box->mapToGlobal(box->rect().center());
            QWidget* under = QApplication::widgetAt(middle);
            if (under != box && !box->isAncestorOf(under)) {
                found << QStringLiteral("%1: under %2, not to be reached").arg(nameOf(box), nameOf(under));
                continue;
            }
            elsewhere->setFocus();
            QApplication::processEvents();
            QHash<QWidget*, QString> before;
            const QList<QWidget*> boxes = wheelBoxes(form);
            for (QWidget* w : boxes)
                before.insert(w, valueOf(w));
            QScrollBar* bar = barAround(box);
            const int was = bar ? bar->value() : 0;
            // Down unless the view is at its end.
            vtest::wheel(box, bar && was == bar->maximum() ? 1 : -1);
            ++tried;
            if (!f || !b) {
                found << QStringLiteral("%1: the form went").arg(nameOf(box));
                break;
            }
            if (box->focusPolicy() == Qt::WheelFocus)
                found << QStringLiteral("%1: takes the focus from the wheel").arg(nameOf(box));
            if (QApplication::focusWidget() != elsewhere)
                found << QStringLiteral("%1: the focus went to %2").arg(nameOf(box), nameOf(QApplication::focusWidget()));
            for (QWidget* w : boxes)
                if (valueOf(w) != before.value(w))
                    found << QStringLiteral("%1: %2 went from %3 to %4")
                                 .arg(nameOf(box), nameOf(w), before.value(w), valueOf(w));
            if (bar && bar->value() == was)
                found << QStringLiteral("%1: the boxes did not scroll").arg(nameOf(box));
        }
        return found;
    }

    static TempDatabase* db;
    static vtest::MainWindow* mw;
    static QLineEdit* elsewhere;
};

TempDatabase* FormWheel::db = nullptr;
vtest::MainWindow* FormWheel::mw = nullptr;
QLineEdit* FormWheel::elsewhere = nullptr;

TEST_F(FormWheel, TheWheelOverABoxNotEnteredScrollsTheFormAndChangesNothing)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    QStringList found;
    int tried = 0;
    vui::DialogRecorder boxes;
    for (const QString& name : registeredForms()) {
        try {
            vui::Form* form = MF->OpenForm(name);
            QPointer<vui::Form> f(form);
            QApplication::processEvents();
            if (f)
                for (const QString& fault : wheelOverEveryBox(f, tried))
                    found << QStringLiteral("%1 (%2): %3").arg(name, f ? f->windowTitle() : QString(), fault);
        } catch (const std::exception& e) {
            found << QStringLiteral("%1: not opened: %2").arg(name, QString::fromUtf8(e.what()));
        }
        // A form that will not close (the closing form waits for its dump)
        // goes all the same, not to stand in the next one's way.
        for (vui::Form* open : MF->area->forms()) {
            QPointer<vui::Form> o(open);
            open->Close();
            if (o && o->isVisible())
                delete o.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.clear();
    }
    // The walk reached the boxes (the forms hold some hundreds).
    EXPECT_GT(tried, 100);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " faults:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// The boxes the forms put the focus in themselves, as the clerk 0001 meets
// them: the receipt's box list once "عمـلاء" is ticked, the cash sale's and
// the paid refund's as they open, the dates of "ملف الحركة" and of
// "كشف حساب جهة", the login's operator number, and a notch over the tabs of
// "ملف جديد". The focus the program gave is no entry by the clerk: the
// wheel changes nothing there, and the focus stays where it was. Once the
// clerk clicks the box, or Enter brings him to it, the wheel steps it.
TEST_F(FormWheel, TheWheelOverABoxTheFormFocusedChangesNothing)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 2;
    MF->IsVantoroAdmin = false;
    MF->RefreshContext();
    vui::DialogRecorder boxes;
    QStringList found;
    // One notch over the box with the focus, or over `over`: what changed.
    auto notch = [&found](const QString& name, QWidget* form, QWidget* over = nullptr) {
        QWidget* box = QApplication::focusWidget();
        if (!over) {
            if (box && !stepsByWheel(box) && box->parentWidget() && stepsByWheel(box->parentWidget()))
                box = box->parentWidget();  // a list's own line box
            if (!box || !stepsByWheel(box)) {
                found << QStringLiteral("%1: the focus is in %2, no list, date or number box").arg(name, nameOf(box));
                return;
            }
            over = box;
        }
        if (QString under; !inSight(over, under)) {
            found << QStringLiteral("%1: %2 is under %3, not to be reached").arg(name, nameOf(over), under);
            return;
        }
        QHash<QWidget*, QString> before;
        const QList<QWidget*> all = wheelBoxes(form);
        for (QWidget* w : all)
            before.insert(w, valueOf(w));
        QWidget* focus = QApplication::focusWidget();
        vtest::wheel(over, -1);
        for (QWidget* w : all)
            if (valueOf(w) != before.value(w))
                found << QStringLiteral("%1: %2 went from %3 to %4").arg(name, nameOf(w), before.value(w), valueOf(w));
        if (QApplication::focusWidget() != focus)
            found << QStringLiteral("%1: the focus went from %2 to %3")
                         .arg(name, nameOf(focus), nameOf(QApplication::focusWidget()));
    };
    auto closeAll = [] {
        for (vui::Form* open : MF->area->forms())
            delete open;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // The receipt: "عمـلاء" ticked puts the focus in the box list.
    auto* receipt = dynamic_cast<TGLreceipt*>(MF->OpenForm(QStringLiteral("TGLreceipt")));
    ASSERT_NE(receipt, nullptr);
    QApplication::processEvents();
    receipt->EE6->setCurrentIndex(receipt->EE6->findText(QStringLiteral("111011001")));
    // Ticked by a click on its mark (at the right, the form being right to left).
    QTest::mouseClick(receipt->RB1, Qt::LeftButton, {}, QPoint(receipt->RB1->width() - 8, receipt->RB1->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(receipt->EE6->hasFocus()) << nameOf(QApplication::focusWidget()).toStdString();
    notch(QStringLiteral("ايصال قبض"), receipt);
    EXPECT_EQ(receipt->EE6->currentText(), QStringLiteral("111011001"));
    // Clicked by the clerk, the list is his: the wheel steps it.
    QString under;
    ASSERT_TRUE(inSight(receipt->EE6, under)) << under.toStdString();
    QTest::mouseClick(receipt->EE6->lineEdit(), Qt::LeftButton);
    QApplication::processEvents();
    const int was = receipt->EE6->currentIndex();
    vtest::wheel(receipt->EE6, -1);
    EXPECT_NE(receipt->EE6->currentIndex(), was) << "a box the clerk clicked is stepped by the wheel";
    closeAll();

    // The cash sale and the paid refund open with the focus in their box list.
    auto* sale = new TGLproforma;
    GLproforma = sale;
    sale->showEmbedded();
    QApplication::processEvents();
    ASSERT_TRUE(sale->EE6->hasFocus());
    notch(QStringLiteral("فاتورة مبيعات نقدية"), sale);
    closeAll();
    auto* refund = new TGLpurchasecash;
    GLpurchasecash = refund;
    refund->showEmbedded();
    refund->EE6->setFocus();
    QApplication::processEvents();
    notch(QStringLiteral("فاتورة مرتجعات مدفوعة"), refund);
    closeAll();

    // The statements' dates.
    auto* cashier = dynamic_cast<TCashier1*>(MF->OpenForm(QStringLiteral("TCashier1")));
    ASSERT_NE(cashier, nullptr);
    QApplication::processEvents();
    cashier->DTP1->setFocus();
    QApplication::processEvents();
    notch(QStringLiteral("ملف الحركة"), cashier);
    // Enter moves the clerk along to the next date: that one is entered.
    QTest::keyClick(cashier->DTP1, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(cashier->DTP2->hasFocus());
    ASSERT_TRUE(inSight(cashier->DTP2, under)) << under.toStdString();
    ASSERT_TRUE(cashier->DTP2->hasFocus());
    const QDate to = cashier->DTP2->date();
    vtest::wheel(cashier->DTP2, -1);
    EXPECT_NE(cashier->DTP2->date(), to) << "a date Enter brought the clerk to is stepped by the wheel";
    closeAll();
    ASSERT_NE(MF->OpenForm(QStringLiteral("TComp_Rep")), nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(Comp_Rep);
    ASSERT_TRUE(Comp_Rep->DTP1->hasFocus());
    notch(QStringLiteral("كشف حساب جهة"), Comp_Rep);
    closeAll();

    // "ملف جديد": a notch over the tabs turns no page.
    auto* person = dynamic_cast<TPersonInfo*>(MF->OpenForm(QStringLiteral("TPersonInfo")));
    ASSERT_NE(person, nullptr);
    QApplication::processEvents();
    const int page = person->tabs->currentIndex();
    notch(QStringLiteral("ملف جديد"), person, person->tabs->tabBar());
    EXPECT_EQ(person->tabs->currentIndex(), page);
    closeAll();

    // The login window gives its operator number the focus as it opens.
    {
        TAuthenitication login(MF);
        login.show();
        login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        ASSERT_TRUE(login.CB3->hasFocus());
        notch(QStringLiteral("الدخول"), &login);
        EXPECT_EQ(login.CB3->currentIndex(), -1);
        login.hide();
    }
    MF->activateWindow();
    MF->IsVantoroAdmin = true;
    MF->OperatorLevel = 4;
    MF->RefreshContext();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// Where the clerk clicks to drop a list: a list he may type in drops from
// its arrow (a click in its text puts the cursor there), any other from
// anywhere on it.
QPoint dropPoint(QComboBox* list)
{
    if (!list->isEditable())
        return list->rect().center();
    // The arrow stands at the end of the box its text does not take.
    const QRect text = list->lineEdit()->geometry();
    const int y = list->height() / 2;
    return text.contains(QPoint(6, y)) ? QPoint(list->width() - 6, y) : QPoint(6, y);
}

// A click as the screen gives it: pressed and let go on the window, so that
// a list that opened takes the release as it would under the mouse.
void clickOnScreen(QWidget* box, const QPoint& at)
{
    QWidget* top = box->window();
    const QPoint there = box->mapTo(top, at);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, there);
    QApplication::processEvents();
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, there);
    QApplication::processEvents();
}

// The main document forms as the clerk meets them at 1366x768: a click on
// any list of theirs, from a box elsewhere, drops it and it stays open once
// the mouse is let go (a list that drops itself as it takes the focus shut
// again on the release of the click that brought the focus).
TEST_F(FormWheel, AClickDropsEveryListOfTheDocumentFormsAndItStaysOpen)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    vui::DialogRecorder boxes;
    QStringList found;
    int tried = 0;
    // A list shuts on a release that comes later than a double click after
    // it opened: on a loaded machine the release sent after the press may
    // come that late, which is no fault of the list.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(10000);
    for (const char* name : {"TGLreceipt", "TGLPaidoutCA", "TGLproforma", "TGLpurchasecash", "TCreditNote",
                             "TDebitNote", "TGLEntry", "TOpenBalanceClient", "TOpenBalancevendors",
                             "TOpenBalanceOthers", "TUnitedNewAWS", "TRefundrequest", "TBankFeesFr"}) {
        QPointer<vui::Form> form = MF->OpenForm(QLatin1String(name));
        QApplication::processEvents();
        if (!form) {
            found << QStringLiteral("%1: not opened").arg(QLatin1String(name));
            continue;
        }
        for (QComboBox* list : form->findChildren<QComboBox*>()) {
            if (!form)
                break;
            // A list with nothing in it yet (the parties before their kind is
            // ticked) has nothing to drop.
            if (!list->isVisible() || !list->isEnabled() || list->count() == 0 || list->window() != form->window())
                continue;
            QString under;
            if (!inSight(list, under))
                continue;
            elsewhere->setFocus();
            QApplication::processEvents();
            QPointer<QComboBox> l(list);
            clickOnScreen(list, dropPoint(list));
            ++tried;
            if (!l)
                break;
            if (!list->view()->isVisible())
                found << QStringLiteral("%1 (%2): %3 %4").arg(QLatin1String(name), form->windowTitle(), nameOf(list),
                                                               list->hasFocus() ? QStringLiteral("shut on its click")
                                                                                : QStringLiteral("did not take the click"));
            list->hidePopup();
            QApplication::processEvents();
        }
        for (vui::Form* open : MF->area->forms())
            delete open;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.clear();
    }
    QApplication::setDoubleClickInterval(doubleClick);
    EXPECT_GT(tried, 30);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " lists:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// A box the clerk types in: a list, a date or number box, a text he may
// change (a list's own line box stands for the list).
QWidget* typedBox(QWidget* w)
{
    if (w && w->parentWidget() && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                   qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        w = w->parentWidget();
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return w;
    auto* text = qobject_cast<QLineEdit*>(w);
    return text && !text->isReadOnly() ? text : nullptr;
}

// The main document forms as the clerk walks them with Tab at 1366x768:
// from the first box (the top row's right end), Tab goes on along a row
// from right to left and down from row to row, never back up to a row
// above nor back to the right in a row. (The bank fee's went from the
// first row's account to the second row's, and only then back up to the
// date; the refund request's copies came after every other box.)
TEST_F(FormWheel, TabWalksTheBoxesOfTheDocumentFormsInTheOrderTheyStand)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    vui::DialogRecorder boxes;
    QStringList found;
    for (const char* name : {"TGLreceipt", "TGLPaidoutCA", "TGLproforma", "TGLpurchasecash", "TCreditNote",
                             "TDebitNote", "TGLEntry", "TOpenBalanceClient", "TOpenBalancevendors",
                             "TOpenBalanceOthers", "TRefundrequest", "TBankFeesFr"}) {
        QPointer<vui::Form> form = MF->OpenForm(QLatin1String(name));
        QApplication::processEvents();
        if (!form) {
            found << QStringLiteral("%1: not opened").arg(QLatin1String(name));
            continue;
        }
        // Once round the form's Tab chain, from a box of it.
        QWidget* start = nullptr;
        for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                typedBox(w)) {
                start = w;
                break;
            }
        if (!start) {
            found << QStringLiteral("%1: no box").arg(QLatin1String(name));
            continue;
        }
        start->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QList<QWidget*> walk;
        for (int i = 0; i < 120 && form; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (!f || !form->isAncestorOf(f))
                break;
            if (QWidget* box = typedBox(f); box && (walk.isEmpty() || walk.last() != box)) {
                if (walk.contains(box))
                    break;
                walk << box;
            }
            QTest::keyClick(f, Qt::Key_Tab);
            QApplication::processEvents();
        }
        if (!form)
            continue;
        // From the box that stands first.
        const auto at = [&form](QWidget* w) { return w->mapTo(form, QPoint(0, 0)); };
        int first = 0;
        for (int i = 1; i < walk.size(); ++i) {
            const QPoint p = at(walk[i]), q = at(walk[first]);
            if (p.y() < q.y() - 6 || (qAbs(p.y() - q.y()) <= 6 && p.x() > q.x()))
                first = i;
        }
        for (int k = 1; k < walk.size(); ++k) {
            QWidget* from = walk[(first + k - 1) % walk.size()];
            QWidget* to = walk[(first + k) % walk.size()];
            const QPoint p = at(from), q = at(to);
            if (q.y() + to->height() / 2 < p.y())
                found << QStringLiteral("%1: Tab goes up from %2 to %3").arg(QLatin1String(name), nameOf(from), nameOf(to));
            else if (qAbs(q.y() - p.y()) <= 6 && q.x() > p.x())
                found << QStringLiteral("%1: Tab goes back right from %2 to %3")
                             .arg(QLatin1String(name), nameOf(from), nameOf(to));
        }
        for (vui::Form* open : MF->area->forms())
            delete open;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.clear();
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
