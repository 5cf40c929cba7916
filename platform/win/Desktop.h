// The desktop's own programs: a web address opens in the browser, a file
// (a workbook, a PDF) in the program the desktop has for its type. Every
// such opening of the program goes through here, so a test sees what would
// have opened and nothing opens on the test machine.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace vwin {

// False when the desktop has no program for it (or there is no desktop).
// On Linux this is the desktop's opener (xdg-open): false without one; it is
// started with its output sent nowhere, and whether it finds a program for
// the file is its own affair.
bool openUrl(const QUrl& url);
bool openFile(const QString& path);

// While a recorder is alive nothing opens: each address is recorded and the
// opening counts as done (or as failed, after setSucceeds(false)). Recorders
// nest; the innermost one records. Main thread only.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    const QList<QUrl>& opened() const { return opened_; }
    void setSucceeds(bool succeeds) { succeeds_ = succeeds; }
    void clear() { opened_.clear(); }

private:
    friend bool openUrl(const QUrl&);
    QList<QUrl> opened_;
    bool succeeds_ = true;
    OpenRecorder* outer_;
};

} // namespace vwin
