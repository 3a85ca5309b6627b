/*
 * Checks the conversions between text and 64 bit integers at the edges of their ranges. Tables of
 * accepted and refused texts are run through the signed and unsigned parsers, and two kinds of
 * failure are kept apart: blank input throws std::invalid_argument, malformed or out of range
 * input std::runtime_error. The last test covers the way back from number to text.
 */
#include "online_ui/validators/Conversions64.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace
{
struct SignedCase
{
    const wchar_t* text;
    std::int64_t value;
};

// Surrounding whitespace is ignored and a lone sign counts as 0. The minimum has a magnitude one
// above the maximum, so it cannot be parsed as a positive signed number and then negated.
constexpr SignedCase signedValues[] = {
    {L" -42 ", -42},
    {L"\t17\r\n", 17},
    {L"-", 0},
    {L"+", 0},
    {L"+7", 7},
    {L"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    {L"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
};

// 25000000000000000000 would wrap in 64 bits to 6553255926290448384, which is positive, so looking
// for a changed sign afterwards would miss the overflow. The last text is an Arabic digit one,
// which is refused because only ASCII digits count.
constexpr const wchar_t* signedNotValid[] = {
    L"4 2", L"9223372036854775808", L"25000000000000000000", L"0x10", L"1.0", L"--1", L"\x0661"};

struct UnsignedCase
{
    const wchar_t* text;
    std::uint64_t value;
};

constexpr UnsignedCase unsignedValues[] = {
    {L"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
    {L"+7", 7},
    {L" 12 ", 12},
};

// The first text is one above the maximum and would wrap to 0. Even -0 is refused, so the sign
// itself is the error and not the value; ToULong, in contrast, wraps -1.
constexpr const wchar_t* unsignedNotValid[] = {L"18446744073709551616", L" -1", L"-1", L"-0", L"1e3"};
} // namespace

TEST(Conversions64, SignedTextsConvertOverTheWholeRange)
{
    for (const SignedCase& row : signedValues)
        EXPECT_EQ(CConversions64::to_int64(row.text), row.value) << testing::PrintToString(std::wstring(row.text));
}

TEST(Conversions64, SignedTextsBeyondTheRangeOrWithOtherCharactersAreNotValid)
{
    for (const wchar_t* text : signedNotValid)
    {
        try
        {
            CConversions64::to_int64(text);
            ADD_FAILURE() << testing::PrintToString(std::wstring(text)) << " converted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Input format is not valid");
        }
    }
}

TEST(Conversions64, EmptyOrBlankTextsAreEmpty)
{
    for (const wchar_t* text : {L"", L"   ", L"\t"})
    {
        try
        {
            CConversions64::to_int64(text);
            ADD_FAILURE() << "converted";
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_STREQ(error.what(), "Input is empty");
        }
        EXPECT_THROW(CConversions64::to_unsigned_int64(text), std::invalid_argument);
    }
}

TEST(Conversions64, UnsignedTextsRefuseEveryMinus)
{
    for (const UnsignedCase& row : unsignedValues)
        EXPECT_EQ(CConversions64::to_unsigned_int64(row.text), row.value);
    for (const wchar_t* text : unsignedNotValid)
    {
        try
        {
            CConversions64::to_unsigned_int64(text);
            ADD_FAILURE() << testing::PrintToString(std::wstring(text)) << " converted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Input format is not valid");
        }
    }
}

TEST(Conversions64, NumbersAreWrittenInPlainDecimal)
{
    EXPECT_EQ(CConversions64::to_string(std::numeric_limits<std::int64_t>::min()), L"-9223372036854775808");
    EXPECT_EQ(CConversions64::to_string(std::numeric_limits<std::uint64_t>::max()), L"18446744073709551615");
    // The type is spelled out because a plain 0 is an int, neither of the two 64 bit types used
    // above.
    EXPECT_EQ(CConversions64::to_string(std::int64_t{0}), L"0");
}
