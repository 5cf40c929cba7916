/*
 * Compares the company database's stamp with the program's scripts at login and, if the operator
 * agrees, hands the database name and scripts folder to an embedded form. Its update button signs
 * in on a separate administrator connection, runs the update there and shows the outcome.
 * setDatabase must come before that button is used, because the update takes its target from it.
 */
#include "shell/DatabaseUpdate.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Portfolio.h"
#include "shell/core/DatabaseUpdate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TDatabaseUpdate> DatabaseUpdate;

TDatabaseUpdate::TDatabaseUpdate(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("DatabaseUpdate"));
    setWindowTitle(QStringLiteral("تحديث قاعدة البيانات"));

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    auto* boxes = new QFormLayout;
    layout->addLayout(boxes);
    addAdministratorBoxes(this, boxes, edtUser, edt1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    SB1 = vui::namedButton(this, "SB1", QStringLiteral("تحديث قاعدة البيانات"), buttons);
    SB3 = vui::namedButton(this, "SB3", QStringLiteral("خروج"), buttons);
    layout->addStretch();
    vui::connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    vui::connect(SB3, &QPushButton::clicked, this, [this] { SB3Click(); });
}

// Covers the form closed without an update, and the early return in SB1Click that skips its own
// clearing.
TDatabaseUpdate::~TDatabaseUpdate() { forgetAdministratorPassword(MyConnection2, edt1); }

void TDatabaseUpdate::setDatabase(const QString& name, int stamp, int scripts)
{
    // Only the name is kept for the update; the two versions serve the label alone.
    database = name;
    Label1->setText(QStringLiteral("قاعدة البيانات %1: الاصدار %2، واصدار ملفات البرنامج %3. تنفذ ملفات البرنامج "
                                   "عليها مرة واحدة فتضيف ما ينقصها فقط.")
                        .arg(name)
                        .arg(stamp)
                        .arg(scripts));
}

void TDatabaseUpdate::SB1Click()
{
    if (!connectAsAdministrator(MyConnection2, edtUser, edt1, QStringLiteral("information_schema")))
        return;
    const newdb::UpdateOutcome outcome =
        newdb::updateDatabase(MyConnection2, database, scriptsDir.isEmpty() ? newdb::scriptsDir() : scriptsDir);
    // Done before the message box, so the password is not held while the report waits to be read.
    forgetAdministratorPassword(MyConnection2, edt1);
    // A database found already current counts as success too; after a failure the form stays open
    // for another try.
    const bool done = outcome.updated || outcome.current;
    vui::messageDlg(outcome.report(), done ? vui::MsgType::Information : vui::MsgType::Error, vui::mbOK);
    if (done)
        Close();
}

void TDatabaseUpdate::SB3Click() { Close(); }

void offerDatabaseUpdate(TMF& mainWindow)
{
    newdb::VersionCheck check;
    const QString dir = newdb::scriptsDir();
    try {
        check = newdb::checkVersion(mainWindow.MyConnection1, dir);
    } catch (const std::exception&) {
        // Scripts the program cannot read, or a database it cannot ask:
        // the login goes on, as before databases were stamped.
        return;
    }
    if (!check.older())
        return;
    const QString name = mainWindow.MyConnection1.database;
    if (vui::messageDlg(newdb::olderMessage(name, check), vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    auto* f = new TDatabaseUpdate;
    DatabaseUpdate = f;
    // The update then reads the same folder the check compared, instead of SB1Click looking it up
    // again.
    f->scriptsDir = dir;
    f->setDatabase(name, check.database, check.scripts);
    f->showEmbedded();
}
