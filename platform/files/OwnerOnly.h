// The files the program writes that carry the agency's books (statement
// and report PDFs, exported sheets, logs, dumps) and the folders made for
// them are read by the operator's own account alone: files 0600, folders
// 0700, whatever the process's umask. Every writer of such a file makes
// it, or the folder it goes into, through these routines before writing
// into it, so that there is no moment at which another account may open it.
#pragma once

#include <QFile>
#include <QString>

namespace vfiles {

// Read and write by the owner only (0600).
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Read, write and enter by the owner only (0700).
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes `folder` (and the folders above it) when missing and leaves it to
// this user alone; returns the folder. Whether it could be made is for the
// caller to ask (QFileInfo(folder).isDir()).
QString ownerOnlyFolder(const QString& folder);

// Makes `path` this user's alone before anything is written into it: a
// missing file is created empty with mode 0600, an existing one is set to
// 0600 and left as it is. A writer that then opens it to write (truncating
// or appending) keeps that mode. False, with the reason in `error`, when it
// can be neither.
bool ownerOnlyFile(const QString& path, QString* error = nullptr);

// Creates `file` (its name set) new and opens it for writing, made for this
// user alone; false when a file of that name is there already or it cannot
// be made (file.errorString() tells).
bool createOwnerOnly(QFile& file);

} // namespace vfiles
