// The one QApplication of a test binary that needs widgets.
#pragma once

class QApplication;

namespace vtest {

// Creates the application on first use (offscreen unless QT_QPA_PLATFORM
// says otherwise) with the program's settings: right to left, the program's
// default font and date format. Later calls return the same object.
QApplication& ensureApp();

} // namespace vtest
