#include "FileDialogs.h"

#include "Application.h"

#include <QFileDialog>

namespace vui {

namespace {
FileDialogRecorder* recorder_ = nullptr;
} // namespace

QString askFile(FileQuestion question, QWidget* parent, const QString& caption, const QString& folder,
                const QString& filter)
{
    if (FileDialogRecorder* rec = recorder_) {
        const QString answer = rec->answers_.isEmpty() ? QString() : rec->answers_.takeFirst();
        rec->asked_.append(AskedFile{question, caption, folder, filter, answer});
        return answer;
    }
    // A dialog opened after Terminate would only flash: the program is ending.
    if (terminated())
        return {};
    QString path;
    switch (question) {
    case FileQuestion::Open: path = QFileDialog::getOpenFileName(parent, caption, folder, filter); break;
    case FileQuestion::Save: path = QFileDialog::getSaveFileName(parent, caption, folder, filter); break;
    case FileQuestion::Directory: path = QFileDialog::getExistingDirectory(parent, caption, folder); break;
    }
    return terminated() ? QString() : path;
}

QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return askFile(FileQuestion::Open, parent, caption, folder, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    return askFile(FileQuestion::Save, parent, caption, suggested, filter);
}

QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    return askFile(FileQuestion::Directory, parent, caption, folder, {});
}

FileDialogRecorder::FileDialogRecorder() : outer_(recorder_) { recorder_ = this; }

FileDialogRecorder::~FileDialogRecorder() { recorder_ = outer_; }

void FileDialogRecorder::answer(const QString& path) { answers_.append(path); }

void FileDialogRecorder::clear()
{
    asked_.clear();
    answers_.clear();
}

} // namespace vui
