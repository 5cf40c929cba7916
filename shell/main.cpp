#include "platform/db/Heap.h"
#include "platform/ui/Application.h"
#include "shell/DM.h"
#include "shell/FormTable.h"
#include "shell/LogThread.h"
#include "shell/MF.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    vdb::startWithHugePageHeap(argv);
    vui::Application app(argc, argv);
    vui::initApplication(app, QStringLiteral("Vantoro AccKRM"));

    registerAllForms();
    // The main window's creation is the start-up; it may already have told
    // the application to end (no configuration, no server).
    MF = new TMF();
    DM = new TDM(MF);
    int rc = MF->startupExitCode();
    if (!vui::terminated()) {
        // Without a window manager (a virtual X server) "maximized" means
        // nothing: the window takes the screen's room itself.
        if (QScreen* screen = MF->screen())
            MF->setGeometry(screen->availableGeometry());
        MF->showMaximized();
        rc = vui::exec();
    }
    delete DM.data();
    delete MF.data();
    ShutdownLog();
    return rc;
}
