#include "shell/Numbers.h"

#include "shell/MF.h"

#include <stdexcept>

namespace {

const core::Context& ctx()
{
    return mainContext();
}

int next(NumberSequence seq, const NumberScope& scope = {}) { return int(core::nextNumber(ctx(), seq, scope)); }

QString nextSix(NumberSequence seq, const NumberScope& scope = {})
{
    return sixDigits(core::nextNumber(ctx(), seq, scope));
}

void claim(NumberSequence seq, int number) { core::claimNumber(ctx(), seq, number); }

} // namespace

// ---------------------------------------------------------------- readers

QString NextEntryNo(const QString& month, const QString& year)
{
    return QString::number(core::nextNumber(ctx(), NumberSequence::JournalEntry, NumberScope::month(month, year)));
}

int NextInvCompromiseNo() { return next(NumberSequence::InvCompromise); }
int NextCompromiseNo() { return next(NumberSequence::Compromise); }
int NextVendorCompromiseNo() { return next(NumberSequence::VendorCompromise); }
int NextMultiPettyNo() { return next(NumberSequence::MultiPetty); }
int NextCreditNoteNo() { return next(NumberSequence::CreditNote); }
int NextDebitNoteNo() { return next(NumberSequence::DebitNote); }
int NextPurchaseNo() { return next(NumberSequence::Purchase); }

// Opening balances (service code 22) are receipts outside the numbering.
QString NextReceiptNo(int officeid, const QString& xcurr, const QString& fracc)
{
    return nextSix(NumberSequence::Receipt, NumberScope::cashAccount(officeid, xcurr, fracc));
}

QString NextPaidoutNo(int officeid, const QString& xcurr, const QString& fracc)
{
    return nextSix(NumberSequence::Paidout, NumberScope::cashAccount(officeid, xcurr, fracc));
}

int NextSubInvoiceNo(int customer) { return next(NumberSequence::SubInvoice, NumberScope::customer(customer)); }
int NextInvoiceNo() { return next(NumberSequence::Invoice); }
int NextProformaNo() { return next(NumberSequence::Proforma); }
int NextRefundSn() { return next(NumberSequence::Refund); }
QString NextTRNo() { return nextSix(NumberSequence::TR); }
QString NextExtTRNo() { return nextSix(NumberSequence::ExtTR); }
QString NextRefundNo() { return nextSix(NumberSequence::Refund); }

// ---------------------------------------------------------------- claimers

void ClaimProformaNo(int number) { claim(NumberSequence::Proforma, number); }
void ClaimInvCompromiseNo(int number) { claim(NumberSequence::InvCompromise, number); }
void ClaimVendorCompromiseNo(int number) { claim(NumberSequence::VendorCompromise, number); }
void ClaimCompromiseNo(int number) { claim(NumberSequence::Compromise, number); }
void ClaimMultiPettyNo(int number) { claim(NumberSequence::MultiPetty, number); }
void ClaimCreditNoteNo(int number) { claim(NumberSequence::CreditNote, number); }
void ClaimDebitNoteNo(int number) { claim(NumberSequence::DebitNote, number); }
void ClaimInvoiceNo(int number) { claim(NumberSequence::Invoice, number); }
void ClaimPurchaseNo(int number) { claim(NumberSequence::Purchase, number); }
void ClaimTRNo(int number) { claim(NumberSequence::TR, number); }
void ClaimExtTRNo(int number) { claim(NumberSequence::ExtTR, number); }
void ClaimRefundNo(int number) { claim(NumberSequence::Refund, number); }

void SaveOfficeDocNo(const QString& tableName, int docNo, int officeid)
{
    core::SaveOfficeDocNo(ctx(), tableName, docNo, officeid);
}
