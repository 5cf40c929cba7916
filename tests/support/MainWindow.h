// A main window and data module for tests of forms and shared routines,
// connected to fresh databases of the test binary without going through the
// configuration files. Its settings fields are set as a logged-in operator
// would have them.
#pragma once

#include "platform/ui/Dialogs.h"
#include "shell/DM.h"
#include "shell/MF.h"
#include "support/TestDb.h"

#include <QRect>

#include <memory>

namespace vtest {

class MainWindow {
public:
    // `database` holds both the company tables and the operators' tables.
    explicit MainWindow(const QString& database);
    ~MainWindow();
    TMF& mf() { return *MF; }
    // Shows the main window as a plain window over `geometry`, as the
    // program opens it on a screen of that size, and waits until it is on
    // screen (and, with `active`, until it has the focus). False when it
    // never got there.
    bool showAt(const QRect& geometry, bool active = false);

private:
    std::unique_ptr<vui::DialogRecorder> startupBoxes_;
};

} // namespace vtest
