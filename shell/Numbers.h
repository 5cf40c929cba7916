// The number routines under the names the forms call, on the main window's
// operator context. The routines themselves, and how numbers are proposed,
// claimed and drawn inside the saving transaction, are in
// shell/core/Numbers.h.
#pragma once

#include "shell/core/Numbers.h"

#include <QString>

using core::drawNumber;
using core::NumberScope;
using core::NumberSequence;
using core::sixDigits;

// ---- readers for the form before the save
QString NextEntryNo(const QString& month, const QString& year);  // plain text
int NextInvCompromiseNo();
int NextCompromiseNo();
int NextVendorCompromiseNo();
int NextMultiPettyNo();
int NextCreditNoteNo();
int NextDebitNoteNo();
int NextPurchaseNo();
QString NextReceiptNo(int officeid, const QString& xcurr, const QString& fracc); // "000000"
QString NextPaidoutNo(int officeid, const QString& xcurr, const QString& fracc); // "000000"
int NextSubInvoiceNo(int customer);
int NextInvoiceNo();
int NextProformaNo();
int NextRefundSn();
QString NextTRNo();     // "000000"
QString NextExtTRNo();  // "000000"
QString NextRefundNo(); // "000000"

// ---- number-table writers; a number already in its table raises vdb::DbError
void ClaimProformaNo(int number);
void ClaimInvCompromiseNo(int number);
void ClaimVendorCompromiseNo(int number);
void ClaimCompromiseNo(int number);
void ClaimMultiPettyNo(int number);
void ClaimCreditNoteNo(int number);
void ClaimDebitNoteNo(int number);
void ClaimInvoiceNo(int number);
void ClaimPurchaseNo(int number);
void ClaimTRNo(int number);
void ClaimExtTRNo(int number);
void ClaimRefundNo(int number);

// Records a branch's document number in `tableName` ("receiptNo"): number 1
// starts the branch's row, any other number updates it.
void SaveOfficeDocNo(const QString& tableName, int docNo, int officeid);
