/*
 * Runs the text conversions over tables of inputs, where each row holds a text and either the
 * value it must give or the exact message of the exception it must raise. FailureOf turns both
 * outcomes into a string, the message or "", so one comparison per row settles whether the call
 * failed and how. The value is compared separately, and in the number and boolean tables only when
 * the row expects no failure. A new edge case is usually one more row.
 */
#include "foundation/text/Conversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace
{
// Rows compare the whole text of what(), so these have to match the messages of the conversions
// character by character.
constexpr const char* empty = "Input is empty";
constexpr const char* notValid = "Input format is not valid";
constexpr const char* outOfRange = "Value is out of range";

// The message of what the call throws, or "" when it returns.
std::string FailureOf(const std::function<void()>& call)
{
    // Only exceptions derived from std::exception become a message; anything else leaves this
    // function and fails the calling test.
    try
    {
        call();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return {};
}
} // namespace

TEST(Conversions, ToStringFormatsEachType)
{
    struct Case
    {
        std::wstring actual;
        const wchar_t* expected;
    };
    // Doubles are written with 18 significant digits and without trailing zeros, so 0.1 shows its
    // binary rounding while 1500.0 stays 1500. A VARIANT_BOOL gives a name, and only -1 counts as
    // true: 1 gives VARIANT_FALSE. The character types are written as numbers. The smallest long
    // is spelled as a subtraction because 2147483648 does not fit a 32-bit long literal.
    const Case cases[] = {
        {CConversions::to_string(0.1), L"0.100000000000000006"},
        {CConversions::to_string(1500.0), L"1500"},
        {CConversions::to_string(true), L"1"},
        {CConversions::to_string(false), L"0"},
        {CConversions::to_string(static_cast<VARIANT_BOOL>(-1)), L"VARIANT_TRUE"},
        {CConversions::to_string(static_cast<VARIANT_BOOL>(1)), L"VARIANT_FALSE"},
        {CConversions::to_string(-2147483647L - 1), L"-2147483648"},
        {CConversions::to_string(4294967295UL), L"4294967295"},
        {CConversions::to_string(-7), L"-7"},
        {CConversions::to_string(7u), L"7"},
        {CConversions::to_string(static_cast<signed char>(-128)), L"-128"},
        {CConversions::to_string(static_cast<unsigned char>(255)), L"255"},
        {CConversions::to_string(L"text"), L"text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Conversions, IntegerParsersAreStrict)
{
    struct Case
    {
        const wchar_t* text;
        // Base 16 takes the text with or without 0x, so 0x1A and 1A both give 26. Base 0 lets the
        // prefix decide: 010 is octal 8 and 0x10 is 16.
        int base;
        std::function<long long(std::wstring_view, int)> parse;
        long long value;
        const char* failure;
    };
    // Widening to long long lets one function type hold all four parsers, and 4294967295 keeps its
    // value there.
    const auto toLong = [](std::wstring_view t, int b) -> long long { return CConversions::to_long(t, b); };
    const auto toULong = [](std::wstring_view t, int b) -> long long { return CConversions::to_unsigned_long(t, b); };
    const auto toUShort = [](std::wstring_view t, int b) -> long long { return CConversions::to_unsigned_short(t, b); };
    const auto toUChar = [](std::wstring_view t, int b) -> long long { return CConversions::to_unsigned_char(t, b); };
    // Leading white space and a plus sign are accepted, but a trailing blank or letter refuses the
    // whole text. Empty text has a message of its own, while blanks alone are merely not valid.
    // The unsigned parsers refuse any minus sign, even in -0, rather than wrapping around. The
    // ranges are probed at the limit and one beyond it, as with 65535 and 65536.
    const Case cases[] = {
        {L"12abc", 10, toLong, 0, notValid},
        {L"  12", 10, toLong, 12, ""},
        {L"\t+12", 10, toLong, 12, ""},
        {L"12 ", 10, toLong, 0, notValid},
        {L"2147483647", 10, toLong, 2147483647, ""},
        {L"2147483648", 10, toLong, 0, outOfRange},
        {L"-2147483648", 10, toLong, -2147483648LL, ""},
        {L"-2147483649", 10, toLong, 0, outOfRange},
        {L"99999999999999999999999", 10, toLong, 0, outOfRange},
        {L"", 10, toLong, 0, empty},
        {L"   ", 10, toLong, 0, notValid},
        {L"-", 10, toLong, 0, notValid},
        {L"0x1A", 16, toLong, 26, ""},
        {L"1A", 16, toLong, 26, ""},
        {L"0x", 16, toLong, 0, notValid},
        {L"010", 0, toLong, 8, ""},
        {L"0x10", 0, toLong, 16, ""},
        {L"-1", 10, toULong, 0, notValid},
        {L" -1", 10, toULong, 0, notValid},
        {L"+1", 10, toULong, 1, ""},
        {L"4294967295", 10, toULong, 4294967295LL, ""},
        {L"4294967296", 10, toULong, 0, outOfRange},
        {L"65535", 10, toUShort, 65535, ""},
        {L"65536", 10, toUShort, 0, outOfRange},
        {L"256", 10, toUChar, 0, outOfRange},
        {L"ff", 16, toUChar, 255, ""},
        {L"\t-0", 10, toUChar, 0, notValid},
    };
    for (const auto& c : cases)
    {
        long long value = 0;
        EXPECT_EQ(FailureOf([&] { value = c.parse(c.text, c.base); }), c.failure) << c.text;
        // A failing row's value is only a filler, as the parser returned nothing to compare.
        if (!*c.failure)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(CConversions::to_unsigned_char("200"), 200);
    // A null narrow text is answered like an empty one, with an exception instead of a read
    // through the pointer.
    EXPECT_EQ(FailureOf([] { CConversions::to_unsigned_char(static_cast<const char*>(nullptr)); }), empty);
    EXPECT_EQ(FailureOf([] { CConversions::to_int(L""); }), empty);
}

TEST(Conversions, EmptyTextIsAnInvalidArgument)
{
    // Empty and malformed texts differ in type too: invalid_argument is a logic_error, so a
    // handler for runtime_error catches the last case but not the first two.
    EXPECT_THROW(CConversions::to_long(L""), std::invalid_argument);
    EXPECT_THROW(CConversions::to_double(L""), std::invalid_argument);
    EXPECT_THROW(CConversions::to_long(L"x"), std::runtime_error);
}

TEST(Conversions, DoubleParserUsesTheDecimalPointWhateverTheLocale)
{
    struct Case
    {
        const wchar_t* text;
        double value;
        const char* failure;
    };
    // A comma refuses the whole text instead of ending the number at 1. 1e999 lies beyond the
    // largest double, about 1.8e308, and the superscript one is not taken for a digit.
    constexpr Case cases[] = {
        {L"1.5e3", 1500, ""},      {L" -0.25", -0.25, ""}, {L"+2", 2, ""},
        {L"1,5", 0, notValid},     {L"1.5x", 0, notValid}, {L"--1", 0, notValid},
        {L"1e999", 0, outOfRange}, {L"", 0, empty},        {L"\u00b9", 0, notValid},
    };
    for (const auto& c : cases)
    {
        double value = 0;
        EXPECT_EQ(FailureOf([&] { value = CConversions::to_double(c.text); }), c.failure) << c.text;
        if (!*c.failure)
        {
            // Exact comparison works because 1500, -0.25 and 2 have exact binary forms.
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(Conversions, BooleanTextsAreExact)
{
    struct Case
    {
        const wchar_t* text;
        bool value;
        const char* failure;
    };
    // Unlike the number parsers, this one takes empty text as a value, false. Case and blanks
    // matter: TRUE and a 1 behind a blank are refused.
    constexpr Case cases[] = {
        {L"1", true, ""}, {L"true", true, ""},        {L"0", false, ""},        {L"false", false, ""},
        {L"", false, ""}, {L"TRUE", false, notValid}, {L" 1", false, notValid}, {L"yes", false, notValid},
    };
    for (const auto& c : cases)
    {
        // Starting from the opposite value keeps a result that was never assigned from passing.
        bool value = !c.value;
        EXPECT_EQ(FailureOf([&] { value = CConversions::to_bool(c.text); }), c.failure) << c.text;
        if (!*c.failure)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(Conversions, HexTextsAndByteArrays)
{
    const std::uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(CConversions::to_hex_string(bytes, 2), L"0AFF");
    // Pointer and count have to agree: null with 0 is an empty array, while null with 2, or bytes
    // with 0, is refused.
    EXPECT_EQ(CConversions::to_hex_string(nullptr, 0), L"");
    EXPECT_EQ(FailureOf([&] { CConversions::to_hex_string(nullptr, 2); }), "Input values are inconsistent");
    EXPECT_EQ(FailureOf([&] { CConversions::to_hex_string(bytes, 0); }), "Input values are inconsistent");
    // Only the blanks go; the tab and the line break stay.
    EXPECT_EQ(CConversions::remove_spaces(L" a b\tc\n"), L"ab\tc\n");

    struct Case
    {
        const wchar_t* text;
        bool removeSpaces;
        std::vector<std::uint8_t> bytes;
        const char* failure;
    };
    // With its blank kept, 0A FF has five characters, which cannot form pairs, and it gets a
    // message of its own. Texts of even length with a character that is no hex digit, signs
    // included, are not valid. Blanks alone become empty text once removed, and so give no bytes.
    const Case cases[] = {
        {L"0A FF", true, {0x0A, 0xFF}, ""},
        {L"0A FF", false, {}, "Invalid argument at CConversions::to_byte_array"},
        {L"", false, {}, ""},
        {L"   ", true, {}, ""},
        {L"00017f80", false, {0x00, 0x01, 0x7F, 0x80}, ""},
        {L" F", false, {}, notValid},
        {L"-1", false, {}, notValid},
        {L"+1", false, {}, notValid},
        {L"0G", false, {}, notValid},
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> result;
        EXPECT_EQ(FailureOf([&] { result = CConversions::to_byte_array(c.text, c.removeSpaces); }), c.failure)
            << c.text;
        // This holds for failing rows too: the assignment never happens, so the result stays empty
        // like the row's bytes.
        EXPECT_EQ(result, c.bytes) << c.text;
    }
}
