/*
 * Lays out the backup form and turns a press of its backup button into a full dump of the company
 * and operators databases. The press passes through the rights check, the resolving or making of
 * the folder and the choice of a file name before dump::write does the work over the main window's
 * first connection. The path of the last dump that finished is kept in lastFile_. The restore side
 * ends in a message and touches no data.
 */
#include "shell/Backups.h"

#include "platform/clock/Clock.h"
#include "platform/files/OwnerOnly.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/Dump.h"
#include "shell/MF.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

vui::FormRef<TBackups> Backups;

TBackups::TBackups(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Backups"));
    setWindowTitle(QStringLiteral("نسخ احتياطي للبيانات"));
    Label1 = new QLabel(QStringLiteral("المجلد"), this);
    edt2 = new QLineEdit(QStringLiteral("C:\\"), this);
    edt2->setObjectName(QStringLiteral("edt2"));
    browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setText(QStringLiteral("..."));
    btn1 = new QPushButton(QStringLiteral("نسخ احتياطي"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn3 = new QPushButton(QStringLiteral("اغلاق"), this);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn2 = new QPushButton(QStringLiteral("استعادة Restore"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    // The button stays out of sight; btn2Click is still reached through R1, from the context menu
    // or its shortcut.
    btn2->hide();

    pm1 = new QMenu(this);
    R1 = pm1->addAction(QStringLiteral("Restore"));
    R1->setObjectName(QStringLiteral("R1"));
    R1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    R1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    B1 = pm1->addAction(QStringLiteral("Backup"));
    B1->setObjectName(QStringLiteral("B1"));
    B1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    B1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut with this context works while the focus is in the widget that owns the action or
    // in one of its children. Held by the popup menu alone, the action would not answer keys typed
    // in the folder box, so it is added to the form too.
    addAction(R1);
    addAction(B1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { pm1->popup(mapToGlobal(p)); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    auto* folder = new QHBoxLayout;
    folder->addWidget(edt2, 1);
    folder->addWidget(browse);
    grid->addLayout(folder, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn3);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->addWidget(btn2, 2, 0, 1, 2);

    vui::connect(browse, &QToolButton::clicked, this, [this] {
        // The dialog opens at the folder now in the box; when it is cancelled it gives an empty
        // text and the box keeps what it had.
        const QString dir = vui::existingDirectory(this, QString(), vwin::mapPath(edt2->text()));
        if (!dir.isEmpty())
            edt2->setText(QDir::toNativeSeparators(dir));
    });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    vui::connect(R1, &QAction::triggered, this, [this] { R1Click(); });
}

TBackups::~TBackups() = default;

bool TBackups::mayBackUp()
{
    // Either condition is enough: operator 0000 passes at whatever level he holds.
    return MF->OperatorLevel >= 4 || MF->OperatorIDNo == QLatin1String("0000");
}

void TBackups::btn1Click()
{
    // The backup takes the operators database with the company: every
    // operator's digest and rights and the mail accounts. Only the
    // administrator takes it.
    if (!mayBackUp()) {
        vui::messageDlg(QStringLiteral("النسخ الاحتياطي الكامل يحوي بيانات المشغلين وصلاحياتهم وحسابات البريد، "
                                       "ولا يأخذه الا مدير النظام (المستوى 4)"),
                        vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The trimmed text is what the message below quotes, while the mapped path is what the disk is
    // asked about. A box of blanks counts as empty and is refused. mkdir makes one level, and a
    // folder that was already there keeps its permissions.
    const QString typed = edt2->text().trimmed();
    const QString folder = vwin::mapPath(typed);
    // A folder made here holds dumps only: this user alone reads it.
    if (!typed.isEmpty() && !QFileInfo::exists(folder) && QDir().mkdir(folder))
        vfiles::ownerOnlyFolder(folder);
    // A folder that is not there and cannot be made (the one above it
    // missing too) is told here, before anything is written.
    if (typed.isEmpty() || !QFileInfo(folder).isDir()) {
        vui::messageDlg(QStringLiteral("المجلد \"%1\" غير موجود ولا يمكن انشاؤه، اختر مجلدا موجودا للنسخة الاحتياطية")
                            .arg(typed),
                        vui::MsgType::Error, vui::mbOK);
        edt2->setFocus();
        return;
    }
    const QString operators = MF->MyConnection2.database;
    const QString file = dump::freeFile(QDir(folder).filePath(dump::fileName(MF->GencompEName, vclock::nowLocal())),
                                        MF->MyConnection1.database, operators);
    // Closed while the dump runs so that a second press cannot start another. Both ways out open
    // it again, and a failure is thrown on rather than swallowed.
    btn1->setEnabled(false);
    try {
        dump::write(MF->MyConnection1, operators, dump::Kind::Full, file);
    } catch (...) {
        btn1->setEnabled(true);
        throw;
    }
    btn1->setEnabled(true);
    // Reached only when the dump has finished: after a failure lastFile_ still names the previous
    // backup.
    lastFile_ = file;
}

void TBackups::btn3Click() { Close(); }

void TBackups::R1Click()
{
    // Stricter than mayBackUp: both the flag and level 4 are needed, so being operator 0000 is not
    // enough here. Anyone else gets no answer at all.
    if (!MF->IsVantoroAdmin || MF->OperatorLevel < 4)
        return;
    btn2Click();
}

void TBackups::btn2Click()
{
    // Nothing here restores a dump; the operator is told so rather than
    // asked a question that leads nowhere.
    vui::messageDlg(QStringLiteral("الاستعادة من النسخة الاحتياطية غير متاحة في البرنامج، تتم الاستعادة من خلال "
                                   "مدير قاعدة البيانات"),
                    vui::MsgType::Information, vui::mbOK);
}
