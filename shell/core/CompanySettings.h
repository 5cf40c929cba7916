// The company settings (the one row of `geninfo` in the operators database)
// that postings, prints and lists read, with the chart defaults that follow
// from the chart's depth, and the operator's rights flags. Read once at
// login and after a database switch, and carried on core::Context, so no
// window-free routine asks the main window for them. The field names are
// the ones every form has always read (GenAT1, GenxCurr, ...): the main
// window holds the same structs, so its fields and the context's are one
// definition.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Money.h"

#include <QString>

#include <optional>

namespace core {

struct CompanySettings {
    // ---- the company row
    int GenCompID = 0;
    QString PrnOfficeName, PrnOfficeFooter, GencompEName, Geniata, Genamadeus, Genlogoname, GenURL;
    QString GenAirFilePath, GenAirfileFormat, GenAirFileSuffix;
    int TRPrint = 0;
    // The letterhead: Arabic lines GenAT1..4 and English GenET1..4, each with
    // its font (GenAF*, GenEF*).
    QString GenAT1, GenAT2, GenAT3, GenAT4, GenET1, GenET2, GenET3, GenET4;
    QString GenAF1, GenAF2, GenAF3, GenAF4, GenEF1, GenEF2, GenEF3, GenEF4;
    QString GenRFAccNo, GenRFAccNoGL;
    bool GenOnHold = false;
    // The local currency, its names and the number format of amounts.
    QString GenxCurr, Genxcurrname, GenxCurrMinor, GenDecimalplaces;
    QString xplaces0, xplaces1, xplaces2, xplaces3, xplaces4;
    // What paying a carrier by cheque costs, added to its settlement; 15.000
    // unless the company has set its own.
    money::Amount GenChequeCharge = money::Amount::fromInt(15);

    // ---- the chart of accounts: its depth and the branches every posting uses
    int GenAccLevel = 0;
    QString GenClientCode, GenVendorCode, GenCashAcc, GenBankAcc, GenPettyCashCode, GenMIChequeCollect,
        allowediscountAccNo;
    int MaxAccNoLength = 0;

    // Fills the company fields from the current row of a `geninfo` query.
    // `onFormClose` (the company data form closing) takes only the fields
    // that change while the program runs; the others wait for the next start.
    void loadCompanyRow(const vdb::Query& geninfo, bool onFormClose = false);
    // The chart defaults of a chart `depth` (5 or 6) levels deep; cleared
    // for any other depth.
    void setChartDefaults(int depth);
    // The chart defaults of the company's own chart: its depth's, save the
    // discount account of a six-level chart that holds "5101" (as earlier
    // releases named it) and not "51001", which keeps its own.
    void setChartDefaults(vdb::Connection& company, int depth);
};

// Reads the settings row on the operators connection and the chart's depth
// on the company connection; nullopt when `geninfo` has no row.
std::optional<CompanySettings> readCompanySettings(vdb::Connection& operators, vdb::Connection& company);

// The operator's rights flags, set by the login from the rights row.
struct OperatorRights {
    bool IsVantoroAdmin = false, CashInv = false, CreditInv = false, CanModifyxRate = false,
         GenDeleteRecord = false, CanRFCash = false, CanVoidRFRequest = false, CanReconciliation = false;
};

} // namespace core
