// A main window and data module for tests of forms and shared routines,
// connected to fresh databases of the test binary without going through the
// configuration files. Its settings fields are set as a logged-in operator
// would have them.
#pragma once

#include "platform/ui/Dialogs.h"
#include "shell/DM.h"
#include "shell/MF.h"
#include "support/TestDb.h"

#include <memory>

namespace vtest {

class MainWindow {
public:
    // `database` holds both the company tables and the operators' tables.
    explicit MainWindow(const QString& database);
    ~MainWindow();
    TMF& mf() { return *MF; }

private:
    std::unique_ptr<vui::DialogRecorder> startupBoxes_;
};

} // namespace vtest
