// What the tests of forms share: a fixture with a main window on fresh
// databases, reads and writes on those databases beside the forms, typing
// into boxes, and finding rows of grids.
#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "support/MainWindow.h"
#include "support/Printing.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <ostream>

class QScrollArea;
class QWidget;

namespace vui {
class Grid;
}

namespace vtest {

// One key event per character: QTest::keyClicks cannot send Arabic.
void type(QWidget* box, const QString& text);

// The child of `form` with that object name; a missing one fails the test.
template <class W = QWidget>
W* child(const QObject* form, const char* name)
{
    W* found = form->findChild<W*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}

// True once the form has been freed (its deferred delete has run).
template <class F>
bool freed(const QPointer<F>& form)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
}

// The first row of the grid whose `column` reads `value`; -1 when none does.
int rowOf(const vui::Grid* grid, const QString& column, const QString& value);
// Makes that row the current one; a missing row fails the test.
void pickRow(vui::Grid* grid, const QString& column, const QString& value);

// Moves the bars of `scroll` that are shown, as an operator would, until
// `w` is wholly in its view; false (the bars as they were) when no position
// of the shown bars brings it there.
bool scrollTo(QScrollArea* scroll, QWidget* w);

// Turns the mouse wheel `notches` notches (positive away from the operator,
// which moves a view up) with the pointer over the middle of `over`, as the
// window system delivers it: to the window, which hands it to the widget
// under the pointer and on to the widgets around it that do not take it.
void wheel(QWidget* over, int notches);

// Reads and writes on `database` through a connection of their own, never
// the one the forms use, so they see only what the forms committed.
void exec(const QString& database, const QString& sql);
// Every row, columns joined by '|', rows in the query's order.
// `null` is what a NULL column reads as ("" by default; "NULL" where a test
// tells NULL from an empty text).
QStringList rows(const QString& database, const QString& sql, const QString& null = QString());
// The first column of the first row; null without a row.
QVariant value(const QString& database, const QString& sql);

// A fixture whose suite shares fresh company and operators databases (named
// from a prefix) and a main window on them; each test records the message
// boxes in `boxes`. A suite calls startSuite from its SetUpTestSuite; a
// fixture's own SetUp and TearDown end by calling FormTest's, so that the
// recorder comes after the data is reset and goes after the forms.
class FormTest : public ::testing::Test {
protected:
    // `activeWindow`: the main window is shown and active, as the forms'
    // focus and keyboard handling need it.
    static void startSuite(const QString& prefix, bool activeWindow = true);
    static void TearDownTestSuite();

    void SetUp() override;
    // Frees what the test closed and stops recording boxes.
    void TearDown() override;

    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    static QVariant value(const QString& sql) { return vtest::value(db->name(), sql); }
    static int count(const QString& sql) { return value(sql).toInt(); }
    static QStringList auditRows()
    {
        return rows(QStringLiteral("select Operation, details, more1, more2, usn from traceop order by sn"));
    }

    // A form made and shown embedded the way the menus open it.
    template <class F>
    static F* open(vui::FormRef<F>& global)
    {
        global = new F;
        global->showEmbedded();
        return global;
    }
    // As open, then the main window made active again and the events run,
    // so that the form's focus and keys behave as on the operator's screen.
    template <class F>
    static F* openActive(vui::FormRef<F>& global)
    {
        F* f = open(global);
        activateMain();
        return f;
    }
    static void activateMain();
    // Deletes the forms a test left open.
    template <class... F>
    static void deleteForms(const vui::FormRef<F>&... forms)
    {
        (delete forms.data(), ...);
    }

    static TempDatabase* db;
    static MainWindow* mw;
    std::unique_ptr<vui::DialogRecorder> boxes;
};

} // namespace vtest
