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
