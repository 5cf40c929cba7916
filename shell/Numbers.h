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
QString NextReceiptNo(int officeid, const QString& xcurr, const QString& fracc); // "000000"
QString NextPaidoutNo(int officeid, const QString& xcurr, const QString& fracc); // "000000"
