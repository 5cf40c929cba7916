/*
 * Answers a colour question from the innermost live recorder, or else from Qt's dialog, and packs
 * colours into integers and back.
 */
#include "ColorDialogs.h"

#include "Application.h"

#include <QColorDialog>

namespace vui {

namespace {
ColorDialogRecorder* recorder_ = nullptr;
} // namespace

std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& caption)
{
    if (ColorDialogRecorder* rec = recorder_) {
        rec->asked_.append(initial);
        return rec->answers_.isEmpty() ? std::nullopt : rec->answers_.takeFirst();
    }
    // A dialog opened after Terminate would only flash: the program is ending.
    if (terminated())
        return std::nullopt;
    const QColor chosen = QColorDialog::getColor(initial, parent, caption);
    // The dialog runs its own event loop, so the program may have ended meanwhile; a cancel gives
    // an invalid colour.
    if (!chosen.isValid() || terminated())
        return std::nullopt;
    return chosen;
}

// Alpha is dropped; red 255, green 128, blue 0 gives 255 + 32768 = 33023.
int storedColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

QColor fromStoredColor(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

ColorDialogRecorder::ColorDialogRecorder() : outer_(recorder_) { recorder_ = this; }

// Puts back the recorder found at construction, so nested recorders must end in reverse order.
ColorDialogRecorder::~ColorDialogRecorder() { recorder_ = outer_; }

void ColorDialogRecorder::answer(const QColor& color) { answers_.append(color); }

void ColorDialogRecorder::cancel() { answers_.append(std::nullopt); }

} // namespace vui
