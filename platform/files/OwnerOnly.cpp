#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>

namespace vfiles {

QString ownerOnlyFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    return folder;
}

bool ownerOnlyFile(const QString& path, QString* error)
{
    QFile f(path);
    // Created with its mode, never readable by others for a moment; one
    // already there keeps its contents and takes the mode.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile) ||
        (f.exists() && QFile::setPermissions(path, kOwnerOnlyFile)))
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
    return false;
}

bool createOwnerOnly(QFile& file) { return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile); }

} // namespace vfiles
