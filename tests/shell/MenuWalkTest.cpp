// Every menu item of the main window that opens a built form opens it on
// the demo company, as a new user finds it after scripts/run: no refusal,
// no error, the form of the item's class embedded in the main window.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/MenuTree.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

using vtest::TempDatabase;

namespace {

TEST(MenuWalk, EveryItemOfABuiltFormOpensItOnTheDemoCompany)
{
    TempDatabase db(TempDatabase::Both, QStringLiteral("menuwalk"));
    vtest::loadScript(db.name(), QStringLiteral("demo/operators.sql"));
    vtest::loadScript(db.name(), QStringLiteral("demo/company.sql"));
    vtest::MainWindow mw(db.name());
    MF->show();
    MF->OperatorLevel = 4;
    // The administrator 0000, as after scripts/run: every item enabled (the
    // hidden shortcuts follow the items they stand for).
    MF->EnableAllMenus();
    MF->IsVantoroAdmin = true;  // the query console opens for the installation's administrator only

    const QStringList built = registeredForms();
    vui::DialogRecorder boxes;
    int opened = 0;
    for (const MenuItemDef& d : menuItems()) {
        const QString form = QString::fromLatin1(d.form);
        if (form.isEmpty() || (d.flags & MenuModal) || !built.contains(form))
            continue;
        SCOPED_TRACE((QLatin1String(d.name) + QLatin1Char(' ') + QString::fromUtf8(d.caption) + QLatin1Char(' ') + form)
                         .toStdString());
        boxes.clear();
        try {
            MF->MenuItemClick(QString::fromLatin1(d.name));
            QApplication::processEvents();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
        QStringList classes;
        for (vui::Form* f : MF->area->forms())
            classes << QString::fromLatin1(f->metaObject()->className());
        EXPECT_TRUE(classes.contains(form)) << classes.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(boxes.texts(), QStringList{}) << boxes.texts().join(QLatin1Char('|')).toStdString();
        opened += classes.contains(form) ? 1 : 0;
        for (vui::Form* f : MF->area->forms())
            f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(opened, 50);
}

} // namespace
