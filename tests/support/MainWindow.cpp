/*
 * Builds the global main window and data module in the state a login leaves them in, and removes
 * them again. The order counts: the Qt application and the forms come first, then the window, its
 * connections and its settings, and the data module last. Because MF and DM are globals that the
 * constructor overwrites, one such object may exist at a time.
 */
#include "support/MainWindow.h"

#include "platform/ui/Application.h"
#include "shell/FormTable.h"
#include "support/QtApp.h"

#include <QTemporaryDir>
#include <QTest>

namespace vtest {

MainWindow::MainWindow(const QString& database)
{
    ensureApp();
    // The static's initialiser runs once per process, however many windows the tests make.
    static const bool formsRegistered = [] {
        registerAllForms();
        return true;
    }();
    Q_UNUSED(formsRegistered);
    // Without configuration files the start-up ends at once and asks the
    // application to end; the window itself stays usable.
    static QTemporaryDir emptyRoot;
    // Set before the window is built, because its start-up looks for the configuration. The folder
    // is static so that the path stays valid after the constructor returns.
    qputenv("VANTORO_ROOT", emptyRoot.path().toUtf8());
    startupBoxes_ = std::make_unique<vui::DialogRecorder>();
    MF = new TMF();
    // The recorder covers the window's construction alone; dialogs that a test opens later are not
    // its concern.
    startupBoxes_.reset();
    vui::resetTerminated();
    configure(MF->MyConnection1, database);
    configure(MF->MyConnection2, database);
    // What the login sets: the day the forms open on.
    MF->ServerDate = MF->GetServerDateTime();
    MF->GenxDataBase = database;
    MF->GenVTXDataBase = database;
    // The table names below carry this same number as their ending, as in tempinv01.
    MF->GenTempFileNo = QStringLiteral("01");
    MF->GenTempInvFileName = QStringLiteral("tempinv01");
    MF->GenTempCurrInvFileName = QStringLiteral("tempcurrinv01");
    MF->GentempTR = QStringLiteral("temptktrequest01");
    MF->GenTempProforma = QStringLiteral("temproforma01");
    MF->GenTempurProforma = QStringLiteral("tempurchproforma01");
    MF->GenTempCompromise = QStringLiteral("tempcompromise01");
    MF->GenMmovement = QStringLiteral("mmovement01");
    MF->GenPasswordField = QStringLiteral("password50");
    MF->GenCompID = 35;
    MF->GenUserSign = QStringLiteral("AH");
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
    MF->GenOfficeID = 1;
    MF->GenBranchName = QStringLiteral("الفرع الرئيسي");
    MF->GenPCName = QStringLiteral("WS-TEST");
    MF->GenxCurr = QStringLiteral("LYD");
    MF->Genxcurrname = QStringLiteral("دينار");
    MF->GenxCurrMinor = QStringLiteral("درهم");
    MF->GenDecimalplaces = QStringLiteral("0.000");
    MF->xplaces0 = QStringLiteral("0");
    MF->xplaces1 = QStringLiteral("0.0");
    MF->xplaces2 = QStringLiteral("0.00");
    MF->xplaces3 = QStringLiteral("0.000");
    MF->xplaces4 = QStringLiteral("0.0000");
    MF->GenAccLevel = 6;
    MF->SetChartDefaults(6);
    MF->SB1->setPanelText(6, QStringLiteral("مشغل الاختبار"));
    MF->SB1->setPanelText(9, QStringLiteral("0001"));
    DM = new TDM(MF);
}

MainWindow::~MainWindow()
{
    // Deleted in the reverse order of creation, as the data module was built on the window.
    delete DM.data();
    delete MF.data();
}

bool MainWindow::showAt(const QRect& geometry, bool active)
{
    MF->setWindowState(Qt::WindowNoState);
    MF->setGeometry(geometry);
    MF->show();
    MF->activateWindow();
    return active ? QTest::qWaitForWindowActive(MF.data()) : QTest::qWaitForWindowExposed(MF.data());
}

} // namespace vtest
