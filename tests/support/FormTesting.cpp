/*
 * Drives forms as an operator would and looks at the database beside them. Typing, scrolling and
 * wheel turns reach the widgets as events or bar positions, while the SQL helpers open a new
 * connection for each call. FormTest keeps one database and main window for the suite and a new
 * dialog recorder for each test. A derived fixture must have called startSuite before using the
 * statics.
 */
#include "support/FormTesting.h"

#include "platform/db/Db.h"
#include "platform/ui/Grid.h"
#include "shell/MF.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

namespace vtest {

void type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, so a box that acts on
        // key codes sees no known key here.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Cells are compared as text, so `value` must be written as the grid's value converts to a string.
int rowOf(const vui::Grid* grid, const QString& column, const QString& value)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, column).toString() == value)
            return r;
    return -1;
}

void pickRow(vui::Grid* grid, const QString& column, const QString& value)
{
    const int row = rowOf(grid, column, value);
    // FAIL leaves this function only: the calling test runs on with the grid's current row
    // unchanged.
    if (row < 0)
        FAIL() << "no row with " << column.toStdString() << " = " << value.toStdString();
    grid->setCurrentRow(row);
}

bool scrollTo(QScrollArea* scroll, QWidget* w)
{
    QWidget* view = scroll->viewport();
    // The widget's corner is mapped into the viewport's coordinates, so the answer follows the
    // bars as they move.
    auto inView = [&] { return view->rect().contains(QRect(w->mapTo(view, QPoint(0, 0)), w->size())); };
    if (inView())
        return true;
    // A widget larger than the view in either direction can't fit at any position, so the bars are
    // not touched.
    if (w->width() > view->width() || w->height() > view->height())
        return false;
    // The positions a shown bar can take, in steps small enough that one of
    // them holds `w` whole.
    auto positions = [](QScrollBar* bar, int room) {
        QList<int> out;
        if (!bar->isVisible()) {
            out << bar->value();
            return out;
        }
        // `room` is the view's size less the widget's, which is also the length of the range of
        // positions showing it whole. A view of 300 and a widget of 40 at 500 give steps of 260
        // and a good range of 240 to 500, which 260 hits. At least 1 keeps the loop moving when
        // both are the same size.
        for (int v = bar->minimum(); v < bar->maximum(); v += std::max(1, room))
            out << v;
        // The loop stops short of the maximum, so the end of the bar is added here; a bar without
        // travel gives this one position.
        out << bar->maximum();
        return out;
    };
    QScrollBar* down = scroll->verticalScrollBar();
    QScrollBar* across = scroll->horizontalScrollBar();
    const int wasDown = down->value(), wasAcross = across->value();
    for (int v : positions(down, view->height() - w->height()))
        for (int h : positions(across, view->width() - w->width())) {
            down->setValue(v);
            across->setValue(h);
            if (inView())
                return true;
        }
    down->setValue(wasDown);
    across->setValue(wasAcross);
    return false;
}

void wheel(QWidget* over, int notches)
{
    QWidget* window = over->window();
    const QPoint middle = over->rect().center();
    // The event goes to the window, so its position is in the window's coordinates. One notch is
    // 120 units: -2 notches give -240.
    QWheelEvent event(QPointF(over->mapTo(window, middle)), QPointF(over->mapToGlobal(middle)), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A wheel from the window system: Qt gives the focus by it and passes
    // it from a widget that does not take it to the one around it, for
    // spontaneous events only.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // A widget has a window handle only once its native window exists, so the window must have
    // been shown before this call.
    qApp->notify(window->windowHandle(), &event);
    QApplication::processEvents();
}

void exec(const QString& database, const QString& sql)
{
    vdb::Connection c;
    configure(c, database);
    c.execute(sql);
}

QStringList rows(const QString& database, const QString& sql, const QString& null)
{
    vdb::Connection c;
    configure(c, database);
    vdb::Query q(c);
    q.add(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i)
            cols << (q.field(i).isNull() ? null : q.field(i).asString());
        out << cols.join('|');
    }
    return out;
}

QVariant value(const QString& database, const QString& sql)
{
    vdb::Connection c;
    configure(c, database);
    vdb::Query q(c);
    q.add(sql);
    q.open();
    // No row and a NULL column may both read as null; FormTest::count turns a missing row into 0.
    return q.eof() ? QVariant() : q.field(0).asVariant();
}

TempDatabase* FormTest::db = nullptr;
MainWindow* FormTest::mw = nullptr;

void FormTest::startSuite(const QString& prefix, bool activeWindow)
{
    db = new TempDatabase(TempDatabase::Both, prefix);
    mw = new MainWindow(db->name());
    if (!activeWindow)
        return;
    MF->show();
    MF->activateWindow();
    // A window that stays inactive only warns here and the suite goes on, whereas activateMain
    // fails the test.
    if (!QTest::qWaitForWindowActive(MF))
        qWarning("the main window did not become active");
}

void FormTest::activateMain()
{
    MF->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    QApplication::processEvents();
}

void FormTest::TearDownTestSuite()
{
    // The main window was built on the database's name, so it goes before the database does.
    delete mw;
    mw = nullptr;
    delete db;
    db = nullptr;
}

void FormTest::SetUp() { boxes = std::make_unique<vui::DialogRecorder>(); }

void FormTest::TearDown()
{
    // Forms closed with a deferred delete are freed while the recorder is still in place; it is
    // dropped only afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    boxes.reset();
}

} // namespace vtest
