// Links between the parts of the ui layer; not for forms.
#pragma once

class QWidget;

namespace vui::detail {

// Ends the loop of every form inside ShowModal(); each returns mrCancel.
void closeModalForms();

// True while the clerk's Enter in a box of `window` is being handled: a box
// the focus moves to now was walked into by his hand.
bool enterWalkingIn(const QWidget* window);

} // namespace vui::detail
