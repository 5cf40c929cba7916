// The colour question. Every colour dialog of the program goes through
// chooseColor, so that a test answers it from a queue (a colour, or a
// cancel) and sees what was asked; no real dialog appears in a test.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace vui {

// The colour chosen; nullopt when the operator cancels.
std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& caption = {});

// A colour as the workstation stores it in an integer column: red in the
// low byte, then green, then blue (white is 16777215).
int storedColor(const QColor& color);
QColor fromStoredColor(int value);

// While a recorder is alive each question is recorded and answered from the
// queue; when the queue is empty the answer is "cancelled". Recorders nest;
// the innermost one records. Main thread only.
class ColorDialogRecorder {
public:
    ColorDialogRecorder();
    ~ColorDialogRecorder();
    ColorDialogRecorder(const ColorDialogRecorder&) = delete;
    ColorDialogRecorder& operator=(const ColorDialogRecorder&) = delete;

    void answer(const QColor& color);
    void cancel();
    // The initial colour of each question asked.
    const QList<QColor>& asked() const { return asked_; }

private:
    friend std::optional<QColor> chooseColor(QWidget*, const QColor&, const QString&);
    QList<QColor> asked_;
    QList<std::optional<QColor>> answers_;
    ColorDialogRecorder* outer_;
};

} // namespace vui
