// The questions for a file or a folder. Every file dialog of the program goes
// through these functions, so that a test answers them from a queue and sees
// what was asked (no real dialog appears in a test).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace vui {

// Each returns the chosen path; empty when the operator cancels. `filter` is
// in Qt's form: "Pictures (*.png *.jpg);;All files (*)".
QString openFileName(QWidget* parent, const QString& caption, const QString& folder = {},
                     const QString& filter = {});
// `suggested` is the folder or the full path offered first.
QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested = {},
                     const QString& filter = {});
QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder = {});

enum class FileQuestion { Open, Save, Directory };

// One question as it was asked.
struct AskedFile {
    FileQuestion question;
    QString caption;
    QString folder;  // the folder or path offered first
    QString filter;
    QString answer;
};

// While a recorder is alive no real dialog is shown: each question is
// recorded and answered from the queue; when the queue is empty the answer
// is "cancelled" (an empty path). Recorders nest; the innermost one records.
// Main thread only.
class FileDialogRecorder {
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    // Queues the answer to the next question; an empty path cancels it.
    void answer(const QString& path);
    const QList<AskedFile>& asked() const { return asked_; }
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    void clear();

private:
    friend QString askFile(FileQuestion, QWidget*, const QString&, const QString&, const QString&);
    QList<AskedFile> asked_;
    QStringList answers_;
    FileDialogRecorder* outer_;
};

} // namespace vui
