#include "platform/win/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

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
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The toolkit would start the opener on the program's own terminal,
    // where one that finds no program for a workbook writes a page of
    // complaints (and the toolkit a warning when there is no opener at
    // all); the program says itself where the file went.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    // A file goes by its path, absolute; nothing is handed over that the
    // opener would take for one of its options.
    const QString target = url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded());
    if (target.startsWith(QLatin1Char('-')))
        return false;
    process.setArguments({target});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
#else
    return QDesktopServices::openUrl(url);
#endif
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
