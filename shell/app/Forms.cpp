// Every form that a menu item opens, one line each.
#include "ledger/Acc_Search_Frm.h"
#include "ledger/Analysis_Acc_Move.h"
#include "ledger/Analysis_Acc_Move2.h"
#include "ledger/Analysis_Acc_Move3.h"
#include "ledger/GLEntry.h"
#include "ledger/tvAcc_Chart.h"
#include "refdata/Add_AccType.h"
#include "refdata/Add_Airlines.h"
#include "refdata/Add_Group.h"
#include "refdata/Agency.h"
#include "refdata/NewService.h"
#include "refdata/NewVendor.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "refdata/Add_cities.h"
#include "refdata/Chg_pass.h"
#include "refdata/Del_user.h"
#include "refdata/New_user.h"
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
    registerForm("TAgency", [] { return makeForm(Agency); });
    registerForm("TNewVendor", [] { return makeForm(NewVendor); });
    registerForm("TSearch_Agency", [] { return makeForm(Search_Agency); });
    registerForm("TSearch_vendors", [] { return makeForm(Search_vendors); });
    registerForm("TAdd_Airlines", [] { return makeForm(Add_Airlines); });
    registerForm("TAdd_Group", [] { return makeForm(Add_Group); });
    registerForm("TNewService", [] { return makeForm(NewService); });
    registerForm("TtvAcc_Chart", [] { return makeForm(tvAcc_Chart); });
    registerForm("TGLEntry", [] { return makeForm(GLEntry); });
    registerForm("TAnalysis_Acc_Move", [] { return makeForm(Analysis_Acc_Move); });
    registerForm("TAnalysis_Acc_Move2", [] { return makeForm(Analysis_Acc_Move2); });
    registerForm("TAnalysis_Acc_Move3", [] { return makeForm(Analysis_Acc_Move3); });
    registerForm("TAcc_Search_Frm", [] { return makeForm(Acc_Search_Frm); });
}
