/*
 * Lets the operator list, add, edit and remove rows of `organizeroute`. LoadGrid runs when the
 * form is shown and again after each add or delete, so the grid is refilled from the table instead
 * of being patched. Adding and removing go through the probe functions with the main window's
 * context, while edits in the grid are written over MF->MyConnection1, so MF must exist before the
 * form is shown.
 */
#include "shell/OrganizerForm.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"
#include "shell/core/ProbeFolders.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

vui::FormRef<TOrganizerForm> OrganizerForm;

TOrganizerForm::TOrganizerForm(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("OrganizerForm"));
    setWindowTitle(QStringLiteral("ضبط المسبار"));
    setLeftToRight();
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1);

    auto* boxes = new QFormLayout;
    layout->addLayout(boxes);
    auto* folder = new QHBoxLayout;
    adir = new QLineEdit(this);
    adir->setObjectName(QStringLiteral("adir"));
    folder->addWidget(adir);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    folder->addWidget(btnBrowse);
    boxes->addRow(QStringLiteral("Folder Path"), folder);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    boxes->addRow(QStringLiteral("Remarks"), Edit1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    SpeedButton1 = new QPushButton(QStringLiteral("Add"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    buttons->addWidget(SpeedButton1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);

    // The handlers are wired once here, after the widgets they use have been made; the rows are
    // not read until FormShow.
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(btnBrowse, &QToolButton::clicked, this, [this] { btnBrowseClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
}

TOrganizerForm::~TOrganizerForm() = default;

void TOrganizerForm::FormShow() { LoadGrid(); }

// The query runs first, then the captions are set in the order of its columns: sn, path, remark.
// The grid is made editable last, with sn as the key that finds the row to change; only the path
// and the remark are listed as editable, so sn itself is not. A column added to the select needs a
// caption at the same position.
void TOrganizerForm::LoadGrid()
{
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select sn, xfilepath,remarks from organizeroute "));
    DBGrid1->reload(q);
    DBGrid1->queryModel()->setCaptions({QStringLiteral("sn"), QStringLiteral("File Path"), QStringLiteral("Remarks")});
    // A path changed in the grid meets the table's key on the path: a
    // folder cannot be listed twice this way either.
    DBGrid1->setLiveEdit(MF->MyConnection1, QStringLiteral("organizeroute"), QStringLiteral("sn"),
                         {QStringLiteral("xfilepath"), QStringLiteral("remarks")});
}

void TOrganizerForm::SpeedButton1Click()
{
    // The texts go in as typed; whether the folder is accepted is decided by addFolder, and its
    // status also supplies the words shown in either case.
    const probe::AddStatus status = probe::addFolder(MF->context(), adir->text(), Edit1->text());
    if (status != probe::AddStatus::Added) {
        vui::messageDlg(probe::message(status), vui::MsgType::Error, vui::mbOK);
        // Both boxes keep their text after a refusal, so the operator can correct it and press Add
        // again.
        return;
    }
    vui::messageDlg(probe::message(status), vui::MsgType::Information, vui::mbOK);
    adir->clear();
    Edit1->clear();
    LoadGrid();
}

void TOrganizerForm::btnBrowseClick()
{
    // The dialog starts from the path already typed. An empty result means nothing was chosen, and
    // the typed path then stays.
    const QString dir = vui::existingDirectory(this, QStringLiteral("Folder Path"), adir->text());
    if (!dir.isEmpty())
        adir->setText(dir);
}

void TOrganizerForm::DeleteCurrentFolder()
{
    // An invalid value means there is no current row, for instance in an empty grid, so no
    // question is asked.
    const QVariant sn = DBGrid1->currentValue(QStringLiteral("sn"));
    if (!sn.isValid())
        return;
    if (vui::messageDlg(QStringLiteral("Delete record?"), vui::MsgType::Confirmation, vui::mbOK | vui::mbCancel) !=
        vui::mrOk)
        return;
    probe::removeFolder(MF->context(), sn.toLongLong());
    LoadGrid();
}

bool TOrganizerForm::FormKeyDown(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+Delete does nothing here. The focus may
    // sit on a child of the grid, such as a cell editor, hence the ancestor test; with the focus
    // in the path or remark box the key is left alone.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier &&
        (DBGrid1->hasFocus() || DBGrid1->isAncestorOf(QApplication::focusWidget()))) {
        DeleteCurrentFolder();
        return true;
    }
    return false;
}
