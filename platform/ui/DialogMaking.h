// The real boxes and file dialogs behind showBox and askFile, made but not
// yet shown, so that their look can be checked; not for forms.
#pragma once

#include "Dialogs.h"
#include "FileDialogs.h"

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace vui::detail {

std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, const QString& caption, MsgType type, int buttons,
                                            int defaultResult);
std::unique_ptr<QFileDialog> makeFileDialog(FileQuestion question, QWidget* parent, const QString& caption,
                                            const QString& folder, const QString& filter);
// Takes the icons and the Alt letters' marks off a dialog's push buttons.
void plainButtons(QWidget* dialog);

} // namespace vui::detail
