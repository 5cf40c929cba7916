/*
 * Runs a table of UTF-16 texts through vtext::isDigits and compares each answer with the expected
 * flag.
 */
#include "shell/core/Text.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(Text, IsDigitsTakesLatinDigitsOnlyAndNotAnEmptyText)
{
    struct Case {
        const char16_t* text;
        bool digits;
    };
    const Case cases[] = {
        {u"0", true},
        {u"0012", true},
        {u"9876543210", true},
        {u"", false},
        {u" 12", false},
        {u"12 ", false},
        {u"-12", false},
        {u"+12", false},
        {u"1.5", false},
        {u"1,500", false},
        {u"12a", false},
        {u"\u0661\u0662", false},  // Arabic-Indic one, two
        {u"\u06F1", false},        // extended Arabic-Indic one
        {u"\uFF11", false},        // full-width one
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed text tells which row
    // failed, since the flags alone would not.
    for (const Case& c : cases)
        EXPECT_EQ(vtext::isDigits(QStringView(c.text)), c.digits) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
