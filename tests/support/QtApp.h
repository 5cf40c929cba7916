// The one QApplication of a test binary that needs widgets.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

class QApplication;

namespace vtest {

// Creates the application on first use (offscreen unless QT_QPA_PLATFORM
// says otherwise) with the program's settings: right to left, the program's
// default font and date format. Later calls return the same object.
QApplication& ensureApp();

// The screen the offscreen platform gives the application of this binary:
// `size` instead of its own 800x600, as an agency's screen (1366x768) or a
// smaller one. Called before the application exists (from a namespace-scope
// initialiser of the test file); under another platform (the virtual X
// server) the screen is that server's. Answers true, to initialise with.
bool offscreenScreen(QSize size);

// A picture of one colour encoded in `format` ("BMP", "PNG"), as a logo or
// a scanned document arrives in a file.
QByteArray encodedPicture(const char* format, const QColor& color, QSize size = QSize(24, 16));

} // namespace vtest
