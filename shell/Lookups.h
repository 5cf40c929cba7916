// Small routines that many forms share: cash-box rights, exchange rates and
// account names (on the main window's operator context; the lookups
// themselves are in shell/core/Lookups.h), the account combo pair, and
// workstation helpers (internet state, keyboard language, computer name,
// password scrambling, a three-decimal number text).
#pragma once

#include "shell/core/Money.h"
#include "shell/core/Text.h"

#include <QString>

class QComboBox;
class QWidget;

// Whether an operator may use a cash box or bank account: kind "V" view,
// "R" receipt, "P" payment; any other kind is always granted. While
// `casarights` has no row at all nothing is restricted.
bool HasCasaRight(const QString& userId, const QString& casaId, const QString& kind);

// The rate of the ordered pair (amount of `toCurr` per one `fromCurr`); a
// zero rate when the pair has no rate.
money::Rate GetExchangeRate(const QString& fromCurr, const QString& toCurr);

// The name of a posting account (a number longer than three characters);
// empty for a main account or an unknown number.
QString GetAccountName(const QString& accNo);

// Fills the two boxes with every posting account, the number in `codeBox`
// and the name in `nameBox` at the same position. Neither box is left with
// a current item, and no change signal fires while they are filled.
// MF->MyQuery1 stays open on the accounts.
void FillAccountCombos(QComboBox* codeBox, QComboBox* nameBox);

bool IsInternetConnected();

// Switch the keyboard input language to US English ("00000409") or Arabic
// ("00000401"). Linux has no system-wide switch: the requested layout is
// recorded and the input locale of `box` is set (the box that has the
// focus when none is given).
void Convert_To_English(QWidget* box = nullptr);
void Convert_To_Arabic(QWidget* box = nullptr);

// The workstation's computer name (up to 256 characters); empty when the
// system cannot tell.
QString GetPCName();

// The scrambler of stored e-mail passwords lives in the core.
using vtext::ScrambleSeed;
using vtext::ScrambleText;

// The value with exactly three decimals and a point ("12.500"), rounded half
// away from zero on the value's shortest decimal form.
QString FloatToStr3(double value);
