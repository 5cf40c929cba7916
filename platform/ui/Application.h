// The application object of the program: its title, right-to-left layout,
// the Arabic-capable default font, the date format, and the message loop
// with its Terminate.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QString>

namespace vui {

// The program's application object: the last safety net of the message
// loop. An error that escapes an event handler of any window (one that no
// guard of a form caught) is shown in the error box and written to the log,
// and the loop goes on with the next event.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the title, the program's icon (every window's), the right-to-left
// layout, the default font ("Noto Sans Arabic" when it is installed; Latin
// text falls back to the system font) and the day/month/year date format of
// the program.
void initApplication(QApplication& app, const QString& title);
// The program's own icon.
QIcon programIcon();
// The title given to initApplication ("Vantoro AccKRM"): the caption of the
// program's plain message boxes.
QString applicationTitle();
// Installs Qt's own translations for `locale` when they are installed.
void loadQtTranslations(QCoreApplication& app, const QLocale& locale);

// Ends the message loop as soon as it runs: when the loop is running it
// leaves at once, otherwise a later exec() returns without running it. Every
// open modal form closes at once with mrCancel, and so does every modal
// dialog box; a modal form opened afterwards returns mrCancel at once.
void terminate();
bool terminated();
// Tests run several "program lifetimes" in one process.
void resetTerminated();

// Runs the message loop unless terminate() was called already. Only a loop
// started here is ended by terminate(): ending a loop that never ran would
// leave Qt refusing every later loop of the process.
int exec();

// True while exec() runs its loop.
bool messageLoopRunning();

} // namespace vui
