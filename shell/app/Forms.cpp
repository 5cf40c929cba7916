// Every form that a menu item opens, one line each.
#include "refdata/Add_AccType.h"
#include "refdata/Add_cities.h"
#include "refdata/ChgPass.h"
#include "refdata/DelUser.h"
#include "refdata/NewUser.h"
#include "refdata/OperatorList.h"
#include "refdata/UserRights.h"
#include "refdata/VendorCurrency.h"
#include "refdata/XChange.h"
#include "shell/CompData.h"
#include "shell/FormTable.h"

void registerAllForms()
{
    registerForm("TCompData", [] { return makeForm(CompData); });
    registerForm("TNew_user", [] { return makeForm(New_user); });
    registerForm("TChg_pass", [] { return makeForm(Chg_pass); });
    registerForm("TOperatorList", [] { return makeForm(OperatorList); });
    registerForm("TDel_user", [] { return makeForm(Del_user); });
    registerForm("TUserRights", [] { return makeForm(UserRights); });
    registerForm("TVendorCurrency", [] { return makeForm(VendorCurrency); });
    registerForm("TXChange", [] { return makeForm(XChange); });
    registerForm("TAdd_cities", [] { return makeForm(Add_cities); });
    registerForm("TAdd_AccType", [] { return makeForm(Add_AccType); });
}
