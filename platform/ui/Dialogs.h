// Message boxes. Every box of the program goes through these functions, so
// that a test can answer and record them (no real box appears in a test).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vui {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

enum MsgButton { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64 };
inline constexpr int mbYesNo = mbYes | mbNo;
inline constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr int mbOKCancel = mbOK | mbCancel;
inline constexpr int mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// A plain box with the program's title and OK.
void showMessage(const QString& text);

// A box with the type's caption and icon; returns the ModalResult of the
// button pressed (mrCancel when the box is closed without one).
int messageDlg(const QString& text, MsgType type, int buttons);

// The workstation's own message box: `flags` are MB_* values (buttons in the
// low four bits, icon in the next four, default button MB_DEFBUTTON2/3);
// returns IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7.
enum MessageBoxFlag {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
enum MessageBoxResult { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
int messageBox(const QString& text, const QString& caption, int flags);

// One box as it was shown.
struct ShownBox {
    QString text;
    QString caption;
    MsgType type;
    int buttons;  // MsgButton bits
    int answer;   // the ModalResult the box returned
};

// While a recorder is alive no real box is shown: each box is recorded and
// answered from the queue of answers; when the queue is empty the box gets
// its default button (OK, else Yes, else its first button — for
// messageBox() the MB_DEFBUTTON it names). Recorders nest; the innermost one
// records. Main thread only.
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    // Queues the answer to the next box that has no answer yet.
    void answer(int result);
    const QList<ShownBox>& boxes() const { return boxes_; }
    QStringList texts() const;
    // Forgets the boxes shown so far and any answers not used yet.
    void clear();
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }

private:
    friend int showBox(const QString&, const QString&, MsgType, int, int);
    QList<ShownBox> boxes_;
    QList<int> answers_;
    DialogRecorder* outer_;
};

} // namespace vui
