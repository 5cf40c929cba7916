// Workstation services of the program on Linux: the "C:\..." drive mapping,
// the clock, the computer name, the internet state, the keyboard language and
// the ini file named after the program.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

namespace vwin {

// ---- paths
// Root folder that stands for the drive "C:": $VANTORO_ROOT, or
// ~/.local/share/vantoro when it is not set.
QString root();
// "C:\Vantoro\KRM.txt" -> "<root>/c/Vantoro/KRM.txt". Other drive letters
// map the same way; a path without a drive is returned with '/' separators.
QString mapPath(const QString& windowsPath);

// ---- clock
// The workstation's clock: forwards to vclock (platform/clock/Clock.h),
// which the core library reads too. Tests set a fixed time (or move it)
// instead of sleeping.
QDateTime nowUtc();
QDateTime nowLocal();
// Milliseconds since an arbitrary start, like the tick counter; follows the
// override too.
qint64 tickCount();
void setClockOverride(const QDateTime& utc);  // an invalid time clears it
void advanceClock(qint64 msecs);              // moves an overridden clock
void clearClockOverride();

// ---- system
QString computerName();                        // empty when the system cannot tell
bool isInternetConnected();
void setInternetOverride(std::optional<bool> connected); // for tests

// ---- keyboard language
// Linux has no system-wide layout switch: the requested layout is recorded
// and the input locale of the focused box is set.
enum class KeyboardLayout { English, Arabic };
void setKeyboardLayout(KeyboardLayout layout, QWidget* box = nullptr);
KeyboardLayout currentKeyboardLayout();
QString keyboardLayoutId(KeyboardLayout layout); // "00000409" / "00000401"

// ---- ini file named after the program: the program file's path with its
// extension replaced by ".ini" (no extension on Linux: ".ini" is added).
QString programIniPath();

// True when the file exists and no one but its owner may read or change it:
// the rule for every file that holds a password or a key.
bool ownerOnly(const QString& path);

} // namespace vwin
