/*
 * Asks the operator for a file or folder and hands back one path, or an empty string when there is
 * none. The three public functions only choose the kind of question; askFile either takes the
 * answer from the innermost recorder or builds a QFileDialog and runs it modally. Recorders form a
 * stack linked through outer_, with its top in a variable shared by the whole process.
 */
#include "FileDialogs.h"

#include "Application.h"
#include "DialogMaking.h"

#include <QFileDialog>

namespace vui {

namespace {
// Top of the recorder stack, not owned; null means real dialogs are shown.
FileDialogRecorder* recorder_ = nullptr;
} // namespace

QString askFile(FileQuestion question, QWidget* parent, const QString& caption, const QString& folder,
                const QString& filter)
{
    // Tested before terminated(), so a recorder still logs and answers questions once the program
    // is ending.
    if (FileDialogRecorder* rec = recorder_) {
        // takeFirst() needs a non-empty list, hence the check. With one path queued and two
        // questions asked, the second gets an empty path.
        const QString answer = rec->answers_.isEmpty() ? QString() : rec->answers_.takeFirst();
        rec->asked_.append(AskedFile{question, caption, folder, filter, answer});
        return answer;
    }
    // A dialog opened after Terminate would only flash: the program is ending.
    if (terminated())
        return {};
    const std::unique_ptr<QFileDialog> dialog = detail::makeFileDialog(question, parent, caption, folder, filter);
    const bool chosen = dialog->exec() == QDialog::Accepted;
    // The program may end while exec() runs its own event loop; even an accepted choice is dropped
    // then.
    if (terminated() || !chosen)
        return {};
    // value(0) yields an empty string if the list is empty, where indexing would be out of range.
    return dialog->selectedFiles().value(0);
}

namespace detail {

std::unique_ptr<QFileDialog> makeFileDialog(FileQuestion question, QWidget* parent, const QString& caption,
                                            const QString& folder, const QString& filter)
{
    // Qt's own dialog, whatever the desktop: it is laid out right to left
    // with the program, and its buttons are made to show their captions.
    auto dialog = std::make_unique<QFileDialog>(parent, caption, folder, filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    switch (question) {
    case FileQuestion::Open:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileQuestion::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // Lets the operator type a name that does not exist yet.
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    case FileQuestion::Directory:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // Qt's own Arabic reads "ألغ"; the program's word is "الغاء".
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("الغاء"));
    plainButtons(dialog.get());
    return dialog;
}

} // namespace detail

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

// Recorders must go in reverse order of creation, as scoped locals do: each puts back the pointer
// it found.
FileDialogRecorder::~FileDialogRecorder() { recorder_ = outer_; }

void FileDialogRecorder::answer(const QString& path) { answers_.append(path); }

void FileDialogRecorder::clear()
{
    asked_.clear();
    answers_.clear();
}

} // namespace vui
