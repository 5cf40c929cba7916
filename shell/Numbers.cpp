/*
 * Fetches the next journal, receipt or paid-out number from core::nextNumber, always under
 * mainContext(). Journal numbers are scoped by month and year and returned without padding; the
 * other two are scoped by office, currency and account and pass through sixDigits.
 */
#include "shell/Numbers.h"

#include "shell/MF.h"

#include <stdexcept>

namespace {

const core::Context& ctx()
{
    return mainContext();
}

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

// Opening balances (service code 22) are receipts outside the numbering.
QString NextReceiptNo(int officeid, const QString& xcurr, const QString& fracc)
{
    return nextSix(NumberSequence::Receipt, NumberScope::cashAccount(officeid, xcurr, fracc));
}

// Differs from NextReceiptNo only in the sequence it names.
QString NextPaidoutNo(int officeid, const QString& xcurr, const QString& fracc)
{
    return nextSix(NumberSequence::Paidout, NumberScope::cashAccount(officeid, xcurr, fracc));
}
