// Every form of the program with its global variable, one line each.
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
#include "refdata/Add_CostCenter.h"
#include "refdata/Add_Policy.h"
#include "refdata/Add_payMethod.h"
#include "refdata/Add_tags.h"
#include "refdata/Bankdetails.h"
#include "refdata/EMailReaderSetting.h"
#include "refdata/SalesPolicy.h"
#include "refdata/SubAgent.h"
#include "shell/CompData.h"
// Cash-box rights, audit trail, issuing staff, special commissions.
#include "refdata/CasaRights2.h"
#include "refdata/TraceOp.h"
#include "refdata/TraceSEQ.h"
#include "refdata/SpecialCommission.h"
#include "refdata/vendorsSpecialCommission.h"
#include "refdata/UserSigns.h"
#include "refdata/VIDECOMFr.h"
// Opening balances, their list and the fiscal-period settings.
#include "ledger/ClosePeriodFrm.h"
#include "ledger/OpenBaList.h"
#include "ledger/OpenBalanceClient.h"
#include "ledger/OpenBalanceOthers.h"
#include "ledger/OpenBalancevendors.h"
// Trial balance, balance sheet, movement lists and the ledger's checks.
#include "ledger/Acc_Move.h"
#include "ledger/Balance_Sheet.h"
#include "ledger/DoubleCheck3.h"
#include "ledger/DoubleCheck4.h"
#include "ledger/Monthly_Entity_Move.h"
#include "ledger/Search_EntryMoney.h"
#include "ledger/TrialBalance.h"
#include "ledger/UnBalanceEntity.h"
#include "ledger/Year_Entity_Move.h"

// Program close, backups, database switch and branch change.
#include "shell/Backups.h"
#include "shell/CloseKRM.h"
#include "shell/xBranchange.h"
#include "shell/xdatabase.h"
#include "shell/FormTable.h"
// New company database.
#include "shell/Portfolio.h"
// Service registration.
#include "services/UnitedNewAWS.h"
#include "services/ModifyUnitedform.h"
#include "services/search_tkt.h"
#include "services/DeleteUnservices.h"
#include "services/NoFTConverter.h"
#include "services/Search1Unitedform.h"
// Ticket issue.
#include "tickets/Unitedform2.h"
// Ticket issue requests, their list and the TR reprint; refund requests.
#include "tickets/RFReport1.h"
#include "tickets/Refundrequest.h"
#include "tickets/TRList.h"
#include "tickets/TR_reprint.h"
#include "tickets/Chngtktagent.h"
#include "tickets/OldRF.h"
#include "tickets/RFConfirm.h"
#include "tickets/Searchtktinv.h"
#include "tickets/CommDescripency.h"
#include "tickets/Salesrep4x.h"
// Customer and vendor statements.
#include "statements/Comp_Rep.h"
#include "statements/VendorStatement.h"
#include "statements/VendorStatement2Pelmar.h"
// Balances of all customers and vendors, and the debts above their limit.
#include "statements/BalanceForms.h"
#include "tickets/TicketRequest.h"
// Per-airline sales details, summary and tax analysis.
#include "reports/AnalysisRep.h"
#include "reports/TJD.h"
#include "reports/TJQ.h"
// Operators' mail accounts.
#include "shell/EMailSetting.h"
// Administrator tools: migration import.
#include "ledger/ImportFromExcel.h"
// Themes, about box and probe folders.
#include "shell/About.h"
#include "shell/OrganizerForm.h"
#include "shell/ThemesForm.h"
// Maintenance query console.
#include "shell/Form12.h"
// Repair and test forms.
#include "shell/Form1.h"
#include "ledger/Form14.h"
// Person file and its lookup editors.
#include "refdata/NewEduLevel.h"
#include "refdata/NewMaritalStatus.h"
#include "refdata/NewNation.h"
#include "refdata/NewSponser.h"
#include "refdata/NewTitle.h"
#include "refdata/PersonInfo.h"
// Phone book.
#include "refdata/Add_Catagory.h"
#include "refdata/Telephone_Book.h"
// Pilgrimage menu.
#include "refdata/Um_AddHotel.h"
#include "refdata/Um_AddNation.h"
#include "refdata/Um_AddRelative.h"
#include "refdata/um_Personal_Info.h"
// Custody settlement and the custody reports.
#include "cash/Petty_Rep2.h"
#include "cash/Petty_conclusion.h"
#include "cash/Petty_conclusion2.h"
#include "cash/PostingPettyCash.h"
// Receipt vouchers.
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/GLPaidoutCA.h"
#include "vouchers/GLreceipt.h"
#include "vouchers/RePrintPaidout.h"
#include "vouchers/ReprintRecepit.h"
// Invoice builders.
#include "invoicing/BSPNewInvoice.h"
#include "invoicing/NewInvoice.h"
#include "invoicing/NewInvoiceEnjaz.h"
#include "invoicing/NewInvoicehotel.h"
#include "invoicing/newproforma.h"
// Cash and credit invoices.
#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "invoicing/InvoicePreview.h"
#include "invoicing/InvoicesList.h"
#include "invoicing/invreprint.h"
#include "invoicing/proforma_credit.h"
// The cashier file.
#include "invoicing/Cashier1.h"
// Bank fees, their report, and the receipts and payments list.
#include "cash/BankFeesFr.h"
#include "cash/BankFees_Rep.h"
#include "cash/vouchersRep.h"
// Claims of services and of invoices, the list of the claims and the
// statement by claims.
#include "settlements/Comp_InvRequest.h"
#include "settlements/Comp_Request.h"
#include "settlements/InvReqList.h"
#include "statements/Comp_Rep_requests.h"
#include "statements/Comp_RepPelmar.h"
// Debit and credit notes and their register.
#include "settlements/CreditNote.h"
#include "settlements/DebitNote.h"
#include "settlements/ModifyCreditNote.h"
#include "settlements/ModifyDebitNote.h"
#include "settlements/crdebtlist.h"
// The cash-box and bank movement and its period lock.
#include "cash/Money_Movement.h"
// The services report.
#include "reports/UnitedRep.h"
// The staff sales report.
#include "reports/UnitedRep8.h"
#include "cash/Conflict_receipt.h"
#include "cash/OnHold.h"
// Settlements of customer and vendor lines and their reprint.
#include "settlements/ReprintCompromise.h"
#include "settlements/SettlementForms.h"
// The sales summary per customer and the parties' movement for a period.
#include "reports/Daily_Accum_Trans.h"
#include "reports/Statistics_UnitedRep.h"
// The customer statements and balances by invoices and their settlement.
#include "statements/InvComp_Rep.h"
// The settlements report and the statement for correction.
#include "settlements/Comp_Rep3.h"
#include "settlements/compromiseRep.h"

void registerAllForms()
{
    registerForm("TCompData", CompData);
    registerForm("TNew_user", New_user);
    registerForm("TChg_pass", Chg_pass);
    registerForm("TOperatorList", OperatorList);
    registerForm("TDel_user", Del_user);
    registerForm("TUserRights", UserRights);
    registerForm("TVendorCurrency", VendorCurrency);
    registerForm("TXChange", XChange);
    registerForm("TAdd_cities", Add_cities);
    registerForm("TAdd_AccType", Add_AccType);
    registerForm("TAgency", Agency);
    registerForm("TNewVendor", NewVendor);
    registerForm("TSearch_Agency", Search_Agency);
    registerForm("TSearch_vendors", Search_vendors);
    registerForm("TAdd_Airlines", Add_Airlines);
    registerForm("TAdd_Group", Add_Group);
    registerForm("TNewService", NewService);
    registerForm("TtvAcc_Chart", tvAcc_Chart);
    registerForm("TGLEntry", GLEntry);
    registerForm("TAnalysis_Acc_Move", Analysis_Acc_Move);
    registerForm("TAnalysis_Acc_Move2", Analysis_Acc_Move2);
    registerForm("TAnalysis_Acc_Move3", Analysis_Acc_Move3);
    registerForm("TAcc_Search_Frm", Acc_Search_Frm);

    // Tags, payment methods, policies, cost centres, sub-agents, bank
    // details and the ticket reader's mailboxes.
    registerForm("TAdd_tags", Add_tags);
    registerForm("TAdd_payMethod", Add_payMethod);
    registerForm("TAdd_Policy", Add_Policy);
    registerForm("TAdd_CostCenter", Add_CostCenter);
    registerForm("TSubAgent", SubAgent);
    registerForm("TSalesPolicy", SalesPolicy);
    registerForm("TEMailReaderSetting", EMailReaderSetting);
    registerForm("TEMailSetting", EMailSetting);
    // The bank details form opens on the table the menu names.
    registerForm("TBankdetails", [] {
        TBankdetails* f = new TBankdetails();
        Bankdetails = f;
        f->setTable(QStringLiteral("bankdetails"));
        f->openTable();
        return static_cast<vui::Form*>(f);
    });
    registerFormVariable(QStringLiteral("Bankdetails"), []() -> QWidget* { return Bankdetails.data(); });

    // Cash-box rights, audit trail, issuing staff, special commissions.
    registerForm("TCasaRights2", CasaRights2);
    registerForm("TTraceOp", TraceOp);
    registerForm("TTraceSEQ", TraceSEQ);
    registerForm("TSpecialCommission", SpecialCommission);
    registerForm("TvendorsSpecialCommission", vendorsSpecialCommission);
    registerForm("TUserSigns", UserSigns);
    registerForm("TVIDECOMFr", VIDECOMFr);

    // New company database.
    registerForm("TPortfolio", Portfolio);
    // Administrator tools: migration import.
    registerForm("TImportFromExcel", ImportFromExcel);
    // Themes, about box and probe folders. The style form is only hidden
    // when closed: opening it again shows the same one.
    registerForm("TThemesForm", [] {
        return ThemesForm ? static_cast<vui::Form*>(ThemesForm.data()) : makeForm(ThemesForm);
    });
    registerFormVariable(QStringLiteral("ThemesForm"), []() -> QWidget* { return ThemesForm.data(); });
    registerForm("TAbout", About);
    registerForm("TOrganizerForm", OrganizerForm);
    // Maintenance query console.
    registerForm("TForm12", Form12);
    // Repair and test forms.
    registerForm("TForm14", Form14);
    registerForm("TForm1", Form1);

    // Opening balances, their list and the fiscal-period settings.
    registerForm("TOpenBalanceClient", OpenBalanceClient);
    registerForm("TOpenBalancevendors", OpenBalancevendors);
    registerForm("TOpenBalanceOthers", OpenBalanceOthers);
    registerForm("TOpenBaList", OpenBaList);
    registerForm("TClosePeriodFrm", ClosePeriodFrm);

    // Trial balance, balance sheet, movement lists and the ledger's checks.
    registerForm("TTrialBalance", TrialBalance);
    registerForm("TBalance_Sheet", Balance_Sheet);
    registerForm("TUnBalanceEntity", UnBalanceEntity);
    registerForm("TAcc_Move", Acc_Move);
    registerForm("TMonthly_Entity_Move", Monthly_Entity_Move);
    registerForm("TYear_Entity_Move", Year_Entity_Move);
    registerForm("TSearch_EntryMoney", Search_EntryMoney);
    registerForm("TDoubleCheck3", DoubleCheck3);
    registerForm("TDoubleCheck4", DoubleCheck4);

    // Program close, backups, database switch and branch change.
    registerForm("TCloseKRM", CloseKRM);
    registerForm("TBackups", Backups);
    registerForm("Txdatabase", xdatabase);
    registerForm("TxBranchange", xBranchange);

    // Service registration.
    registerForm("TUnitedNewAWS", UnitedNewAWS);
    registerForm("TModifyUnitedform", ModifyUnitedform);
    registerForm("Tsearch_tkt", search_tkt);
    registerForm("TSearch1Unitedform", Search1Unitedform);
    registerForm("TNoFTConverter", NoFTConverter);
    registerForm("TDeleteUnservices", DeleteUnservices);

    // Ticket issue.
    registerForm("TUnitedform2", Unitedform2);
    // Person file and its lookup editors.
    registerForm("TPersonInfo", PersonInfo);
    registerForm("TNewNation", NewNation);
    registerForm("TNewSponser", NewSponser);
    registerForm("TNewEduLevel", NewEduLevel);
    registerForm("TNewTitle", NewTitle);
    registerForm("TNewMaritalStatus", NewMaritalStatus);

    // Phone book.
    registerForm("TTelephone_Book", Telephone_Book);
    registerForm("TAdd_Catagory", Add_Catagory);

    // Pilgrimage menu.
    registerForm("TUm_AddNation", Um_AddNation);
    registerForm("TUm_AddRelative", Um_AddRelative);
    registerForm("TUm_AddHotel", Um_AddHotel);
    registerForm("Tum_Personal_Info", um_Personal_Info);

    // Receipt vouchers; the account pickers know the form as "GLReceipt".
    registerForm("TGLreceipt", GLReceipt);
    registerFormVariable(QStringLiteral("GLReceipt"), []() -> QWidget* { return GLReceipt.data(); });
    registerForm("TGLModifyRecepit", GLModifyRecepit);
    registerForm("TReprintRecepit", ReprintRecepit);
    registerForm("TRePrintPaidout", RePrintPaidout);
    registerForm("TModifypaidout", Modifypaidout);
    // Payment vouchers; the account pickers know the form as "GLPaidoutCA".
    registerForm("TGLPaidoutCA", GLPaidoutCA);

    // Invoice builders.
    registerForm("TNewInvoice", NewInvoice);
    registerForm("TBSPNewInvoice", BSPNewInvoice);
    registerForm("TNewInvoiceEnjaz", NewInvoiceEnjaz);
    registerForm("Tnewproforma", newproforma);
    registerForm("TNewInvoicehotel", NewInvoicehotel);
    // Cash and credit invoices, opened by the cashier file and the statements.
    registerForm("TGLproforma", GLproforma);
    registerForm("Tproforma_credit", proforma_credit);
    registerForm("TGLpurchasecash", GLpurchasecash);
    // The cashier file.
    registerForm("TCashier1", Cashier1);
    // A saved invoice: view, modify, void, print.
    registerForm("Tinvpreview", invpreview);
    // A saved invoice printed again; the invoices of a period.
    registerForm("Tinvreprint", invreprint);
    registerForm("TInvoicesList", InvoicesList);
    // Ticket issue requests, their list and the TR reprint.
    registerForm("TTicketRequest", TicketRequest);
    registerForm("TTRList", TRList);
    registerForm("TTR_reprint", TR_reprint);
    // Refund approval, the refunds account and the move of a refund.
    registerForm("TRFConfirm", RFConfirm);
    registerForm("TOldRF", OldRF);
    registerForm("TChngtktagent", Chngtktagent);
    // Refund requests and their statement.
    registerForm("TRefundrequest", Refundrequest);
    registerForm("TRFReport1", RFReport1);
    // Ticket lookup in the invoices and the two carrier reports.
    registerForm("TSearchtktinv", Searchtktinv);
    registerForm("TCommDescripency", CommDescripency);
    registerForm("TSalesrep4x", Salesrep4x);

    // Bank fees, their report, and the receipts and payments list.
    registerForm("TBankFeesFr", BankFeesFr);
    registerForm("TBankFees_Rep", BankFees_Rep);
    registerForm("TvouchersRep", vouchersRep);

    // Claims of services and of invoices, the list of the claims and the
    // statement by claims.
    registerForm("TComp_Request", Comp_Request);
    registerForm("TComp_InvRequest", Comp_InvRequest);
    registerForm("TInvReqList", InvReqList);
    registerForm("TComp_Rep_requests", Comp_Rep_requests);
    // Customer and vendor statements with their running balances.
    registerForm("TComp_Rep", Comp_Rep);
    registerForm("TVendorStatement", VendorStatement);
    // Balances of all customers and vendors, and the debts above their limit.
    registerForm("TComp_Madionia", Comp_Madionia);
    registerForm("TVendorStatementAll", VendorStatementAll);
    registerForm("TMaxDebitRep", MaxDebitRep);
    // Per-airline sales details, summary and tax analysis.
    registerForm("TTJQ", TJQ);
    registerForm("TTJD", TJD);
    registerForm("TAnalysisRep", AnalysisRep);
    // Custody settlement and the custody reports.
    registerForm("TPostingPettyCash", PostingPettyCash);
    registerForm("TPetty_Rep2", Petty_Rep2);
    registerForm("TPetty_conclusion", Petty_conclusion);
    registerForm("TPetty_conclusion2", Petty_conclusion2);
    // Debit and credit notes: issued, modified and cancelled, and their register.
    registerForm("TCreditNote", CreditNote);
    registerForm("TDebitNote", DebitNote);
    registerForm("TModifyCreditNote", ModifyCreditNote);
    registerForm("TModifyDebitNote", ModifyDebitNote);
    registerForm("Tcrdebtlist", crdebtlist);
    // The cash-box and bank movement and its period lock.
    registerForm("TMoney_Movement", Money_Movement);
    registerForm("TMoney_MovementAdmin", Money_MovementAdmin);
    // The services report.
    registerForm("TUnitedRep", UnitedRep);
    // The staff sales report.
    registerForm("TUnitedRep8", UnitedRep8);
    // Held cheques and transfers; receipts without a ledger account.
    registerForm("TOnHold", OnHold);
    registerForm("TConflict_receipt", Conflict_receipt);
    // Settlements of customer and vendor lines and their reprint.
    registerForm("TtktcompromiseFr", tktcompromiseFr);
    registerForm("TvendorcompromiseFr", vendorcompromiseFr);
    registerForm("TReprintCompromise", ReprintCompromise);
    // The sales summary per customer and the parties' movement for a period.
    registerForm("TStatistics_UnitedRep", Statistics_UnitedRep);
    registerForm("TDaily_Accum_Trans", Daily_Accum_Trans);
    // The customer statements and balances by invoices and their settlement.
    registerForm("TInvComp_Rep", InvComp_Rep);
    registerForm("TInvComp_Rep88", InvComp_Rep88);
    registerForm("TInvComp_Rep2", InvComp_Rep2);
    registerForm("TinvComp_Madionia", invComp_Madionia);
    registerForm("TcompromiseFr", compromiseFr);
    // The settlements report and the statement for correction.
    registerForm("TcompromiseRep", compromiseRep);
    registerForm("TComp_Rep3", Comp_Rep3);
    // Installation 172's vendor statement over the stored balances.
    registerForm("TVendorStatement2Pelmar", VendorStatement2Pelmar);
    // The customer statement of installation 172 over its stored balances.
    registerForm("TComp_RepPelmar", Comp_RepPelmar);
}
