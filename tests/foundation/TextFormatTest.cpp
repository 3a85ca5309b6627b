/*
 * Compares FormatText with fixed results in two tables: placeholders that suit their arguments,
 * then ones that don't or have none. The formatting runs while a table is being built, and the
 * loop below it only compares. The second table sets the rule that a bad placeholder stays visible
 * in the output and does not throw.
 */
#include "foundation/text/TextFormat.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TextFormat, WritesNumbersAsThePrintfFamilyDoes)
{
    struct Case
    {
        std::wstring actual;
        const wchar_t* expected;
    };
    // Integers are cut to the size the placeholder names: %hd turns 70000 into 70000 - 65536 =
    // 4464, and %hhu turns 300 into 300 - 256 = 44. The sign follows the placeholder, not the
    // argument, so %u shows -1 as 4294967295. %s takes wide text, including a std::wstring passed
    // as it is, and a null pointer shows as (null). A precision of 0 prints nothing for the value
    // 0.
    const Case cases[] = {
        {FormatText(L"%.18g", 0.1), L"0.100000000000000006"},
        {FormatText(L"%g", 0.0001), L"0.0001"},
        {FormatText(L"%g", 1e-5), L"1e-05"},
        {FormatText(L"%e", 12345.678), L"1.234568e+04"},
        {FormatText(L"%E", 1e300), L"1.000000E+300"},
        {FormatText(L"%.3f", 1.23456), L"1.235"},
        {FormatText(L"%f", -1.5), L"-1.500000"},
        {FormatText(L"%+.1f|% .1f", 1.0, 1.0), L"+1.0| 1.0"},
        {FormatText(L"%08.2f", -3.14159), L"-0003.14"},
        {FormatText(L"%G", 1e-10), L"1E-10"},
        {FormatText(L"%d %i", -42, 7), L"-42 7"},
        {FormatText(L"%u", -1), L"4294967295"},
        {FormatText(L"%d", 4294967295u), L"-1"},
        {FormatText(L"%lld", -9000000000LL), L"-9000000000"},
        {FormatText(L"%I64d", -9000000000LL), L"-9000000000"},
        {FormatText(L"%I64u", 18446744073709551615ULL), L"18446744073709551615"},
        {FormatText(L"%llx", 0x123456789AULL), L"123456789a"},
        {FormatText(L"%ld %lu", -5L, 5UL), L"-5 5"},
        {FormatText(L"%hd %hu", 70000, 70000), L"4464 4464"},
        {FormatText(L"%hhu", 300), L"44"},
        {FormatText(L"%x %X %#x %#X", 255, 255, 255, 255), L"ff FF 0xff 0XFF"},
        {FormatText(L"%o %#o", 8, 8), L"10 010"},
        {FormatText(L"%04d-%02d-%02d %2d:%02d", 2024, 3, 9, 7, 5), L"2024-03-09  7:05"},
        {FormatText(L"[%5d|%-5d|%05d]", -42, 42, -42), L"[  -42|42   |-0042]"},
        {FormatText(L"%.3d|%.0d|%5.3d", 7, 0, 7), L"007||  007"},
        {FormatText(L"%+d % d", 3, 3), L"+3  3"},
        {FormatText(L"%*d|%-*d|%.*f", 4, 1, 3, 2, 2, 3.14159), L"   1|2  |3.14"},
        {FormatText(L"%s and %ls", L"wide", std::wstring(L"text")), L"wide and text"},
        {FormatText(L"[%6s|%-6s|%.2s]", L"abc", L"abc", L"abc"), L"[   abc|abc   |ab]"},
        {FormatText(L"%c%c%lc", L'Q', 65, L'z'), L"QAz"},
        {FormatText(L"100%% of %d", 5), L"100% of 5"},
        {FormatText(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {FormatText(L"%f %f", std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()),
         L"inf -inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// A placeholder that does not fit its argument, or has none, shows as written and reads nothing.
TEST(TextFormat, MismatchedOrMissingArgumentsRenderVisibly)
{
    struct Case
    {
        std::wstring actual;
        const wchar_t* expected;
    };
    // A known placeholder with an unsuitable argument still uses that argument up: in "%s %d" with
    // 1 and 2, %s stays and %d shows 2. An unknown one such as %y uses none, so the following %d
    // gets the 1. A star whose width is not a number, or an excessive width, leaves the whole
    // placeholder as written.
    const Case cases[] = {
        {FormatText(L"%d"), L"%d"},
        {FormatText(L"%s and %d", L"one"), L"one and %d"},
        {FormatText(L"%s", 42), L"%s"},
        {FormatText(L"%d", L"text"), L"%d"},
        {FormatText(L"%d", 1.5), L"%d"},
        {FormatText(L"%f", 3), L"%f"},
        {FormatText(L"%5.2f", L"x"), L"%5.2f"},
        {FormatText(L"%s %d", 1, 2), L"%s 2"},
        {FormatText(L"%hs", L"narrow?"), L"%hs"},
        {FormatText(L"%#g", 1.0), L"%#g"},
        {FormatText(L"%n", 1), L"%n"},
        {FormatText(L"%y %d", 1), L"%y 1"},
        {FormatText(L"50%", 1), L"50%"},
        {FormatText(L"%*d", L"w", 1), L"%*d"},
        {FormatText(L"%99999999d", 1), L"%99999999d"},
        {FormatText(L"%lld"), L"%lld"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}
