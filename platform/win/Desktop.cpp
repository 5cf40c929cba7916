#include "platform/win/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace vwin {

namespace {
OpenRecorder* recorder_ = nullptr;
} // namespace

bool openUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (OpenRecorder* rec = recorder_) {
        rec->opened_.append(url);
        return rec->succeeds_;
    }
    // Without a GUI application there is no desktop to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

OpenRecorder::OpenRecorder() : outer_(recorder_) { recorder_ = this; }

OpenRecorder::~OpenRecorder() { recorder_ = outer_; }

} // namespace vwin
