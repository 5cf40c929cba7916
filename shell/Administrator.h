// Who counts as the administrator of the installation: what the company
// settings and the other whole-installation forms ask of their operator.
#pragma once

// Level 4, the reserved administrator or the administrator's right A99 of
// the operator signed in on the main window.
bool operatorIsAdministrator();
