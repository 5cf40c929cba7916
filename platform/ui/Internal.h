// Links between the parts of the ui layer; not for forms.
#pragma once

namespace vui::detail {

// Ends the loop of every form inside ShowModal(); each returns mrCancel.
void closeModalForms();

} // namespace vui::detail
