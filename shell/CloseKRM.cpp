#include "shell/CloseKRM.h"

#include "platform/clock/Clock.h"
#include "platform/files/OwnerOnly.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/Dump.h"
#include "shell/LogThread.h"
#include "shell/MF.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

vui::FormRef<TCloseKRM> CloseKRM;
std::function<void(TCloseKRM&)> TCloseKRM::modalDriver;

namespace {

QString inFolder(const QString& folder, const QString& file)
{
    // The program's own backup folder: no other local user reads the dumps.
    return QDir(vfiles::ownerOnlyFolder(folder)).filePath(file);
}

} // namespace

TCloseKRM::TCloseKRM(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("CloseKRM"));
    setWindowTitle(QStringLiteral("اغلاق برنامج فانتورو"));
    // No title-bar buttons: the button is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    lbl1 = new QLabel(QStringLiteral("اغلاق برنامج فانتورو"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignCenter);
    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setRange(0, 100);
    pb1->setValue(0);
    btn1 = new QPushButton(QStringLiteral("اغلاق "), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addWidget(pb1);
    layout->addWidget(btn1);
    resize(360, 140);
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
}

TCloseKRM::~TCloseKRM() = default;

QDate TCloseKRM::day() const
{
    if (MF && MF->ServerDate.isValid())
        return MF->ServerDate.date();
    return vclock::serverNow().date();
}

QString TCloseKRM::driveTarget(const QString& file)
{
    QString drive = QStringLiteral("C");
    if (dump::canWrite(QStringLiteral("D")))
        drive = QStringLiteral("D");
    else if (dump::canWrite(QStringLiteral("E")))
        drive = QStringLiteral("E");
    return inFolder(vwin::mapPath(drive + QStringLiteral(":\\KRMBackup")), file);
}

QString TCloseKRM::documentsTarget(const QString& file)
{
    return inFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Backup"),
                    file);
}

QString TCloseKRM::localDataTarget(const QString& file)
{
    return inFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Backup"),
                    file);
}

void TCloseKRM::writeDump(const QString& file)
{
    pb1->setValue(0);
    const QString operators = MF->MyConnection2.database;
    dump::write(MF->MyConnection1, operators, dump::Kind::Daily, file, [this](int percent) {
        pb1->setValue(percent);
        pb1->repaint();
    });
    pb1->setValue(100);
    // The daily dump holds the company alone; the operators files an earlier
    // release's daily dump wrote beside it (every operator's digest, the
    // mail passwords as typed) go. An administrator's backup kept in the
    // same folder keeps its operators file: without it the company comes
    // back with nobody who may log in.
    if (operators.compare(MF->MyConnection1.database, Qt::CaseInsensitive) != 0)
        dump::removeOperatorsFiles(QFileInfo(file).path(), operators);
}

bool TCloseKRM::failed(const std::exception& e)
{
    vui::reportError(e);
    btn1->setEnabled(true);
    // A dump that keeps failing (no server, no writable folder) must not
    // keep the operator in the program: he may leave without it, and the
    // next close of the day tries again when no dump of the day was recorded.
    if (vui::messageDlg(QStringLiteral("تعذر حفظ النسخة الاحتياطية اليومية، هل ترغب في إنهاء عمل فانتورو بدونها"),
                        vui::MsgType::Warning, vui::mbYes | vui::mbNo) != vui::mrYes)
        return false;
    WriteLog(QStringLiteral("Vantoro closed without its daily dump: ") + QString::fromUtf8(e.what()));
    vui::terminate();
    return true;
}

void TCloseKRM::btn1Click()
{
    TMF& mf = *MF;
    const QDate today = day();
    try {
        vdb::Query q(mf.MyConnection2);
        // One daily dump per workstation, day and company: a workstation
        // that closed another company today still dumps this one.
        q.add(QStringLiteral("Select sn from backups where Pcname = :x1 and xdate = :x2 and xdatabase = :x3"));
        q.bind(QStringLiteral("x1"), mf.GenPCName);
        q.bind(QStringLiteral("x2"), today);
        q.bind(QStringLiteral("x3"), mf.GenxDataBase);
        q.open();
        if (!q.isEmpty()) {
            vui::terminate();
            return;
        }
    } catch (const std::exception& e) {
        failed(e);
        return;
    }

    try {
        mf.MyStoredProc1.procName = QStringLiteral("DoIt");
        mf.MyStoredProc1.execProc();
    } catch (const vdb::DbError& e) {
        // The day's closing routine failed; the dump is still worth taking.
        vui::reportError(e, QStringLiteral("TCloseKRM DoIt"));
    }

    // A file of another company of the same English name, dumped in the
    // same minute, keeps its place.
    const QString company = mf.MyConnection1.database;
    const QString second =
        dump::freeFile(documentsTarget(dump::fileName(mf.GencompEName, vclock::nowLocal())), company);
    const QString third =
        dump::freeFile(localDataTarget(dump::fileName(mf.GencompEName, vclock::nowLocal())), company);
    const QString first = dump::freeFile(driveTarget(dump::fileName(mf.GencompEName, vclock::nowLocal())), company);

    btn1->setEnabled(false);
    try {
        writeDump(first);
    } catch (const std::exception& e) {
        failed(e);
        return;
    }
    btn1->setEnabled(true);

    btn1->setEnabled(false);
    try {
        vdb::Query q(mf.MyConnection2);
        q.add(QStringLiteral("insert into backups (PcName, xdatabase, xdate, opid) values (:x1, :x2, :x3, :x4)"));
        q.bind(QStringLiteral("x1"), mf.GenPCName);
        q.bind(QStringLiteral("x2"), mf.GenxDataBase);
        q.bind(QStringLiteral("x3"), today);
        q.bind(QStringLiteral("x4"), mf.GenUserSign);
        q.exec();
        writeDump(second);
        writeDump(third);
    } catch (const std::exception& e) {
        failed(e);
        return;
    }
    btn1->setEnabled(true);
    vui::terminate();
}

void TCloseKRM::release()
{
    released_ = true;
    if (inModalLoop())
        setModalResult(vui::mrCancel);
    else
        Close();
}

void TCloseKRM::FormActivate() { raise(); }

void TCloseKRM::FormCloseQuery(bool& canClose) { canClose = released_ || vui::terminated(); }

bool TCloseKRM::FormKeyDown(QKeyEvent* event)
{
    return event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier);
}

void ShowCloseKRM(TMF* mainWindow)
{
    auto* form = new TCloseKRM(mainWindow);
    CloseKRM = form;
    form->setFreeOnClose(false);
    if (TCloseKRM::modalDriver) {
        QPointer<TCloseKRM> f(form);
        QTimer::singleShot(0, form, [f] {
            if (!f || !f->inModalLoop())
                return;
            TCloseKRM::modalDriver(*f);
            if (f && f->inModalLoop() && !vui::terminated())
                f->release();
        });
    }
    form->ShowModal();
    delete form;
}
