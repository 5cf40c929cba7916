// Every form that a menu item opens, one line each.
#include "shell/CompData.h"
#include "shell/FormTable.h"

void registerAllForms()
{
    registerForm("TCompData", [] { return makeForm(CompData); });
}
