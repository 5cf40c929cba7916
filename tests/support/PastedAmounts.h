// The texts an operator may type or paste into an amount box, each with the
// amount a save must store (a DECIMAL(…,4) column's text), or none: the
// save is refused and writes nothing. Arabic-Indic digits read as digits,
// "," only between groups of three; letters, a lone point, an exponent, a
// sign, zero and more whole digits than a column keeps are refused.
#pragma once

namespace vtest {

struct PastedAmount {
    const char* text;
    const char* saved;  // nullptr: refused
};

inline constexpr PastedAmount kPastedAmounts[] = {
    {"١٢٣", "123.0000"}, {"1,234.5", "1234.5000"}, {"abc", nullptr}, {"1'0", nullptr},
    {".", nullptr},      {"1e3", nullptr},         {"1,2,3", nullptr}, {"-50", nullptr},
    {"0", nullptr},      {"99999999999999", nullptr},
};

} // namespace vtest
