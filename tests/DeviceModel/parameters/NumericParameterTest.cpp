/*
 * Follows numbers from entered text to stored bytes and back: parsing, range checks, scaling,
 * rounding and display. Refused input must leave the stored value as it was, so tests read it
 * again after a failure. The last tests cover edit formats and what the factory registers.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"

#include <bit>
#include <cmath>

namespace
{
class NumericParameterTest : public ParameterTest
{
protected:
    // Checks the outcome and returns the error text, so a caller can compare the message as well.
    // The entered text goes into the failure output, narrowed character by character, which suits
    // the plain ASCII used here.
    std::wstring Parse(CNumericParameter& parameter, const std::wstring& text, bool expected)
    {
        std::wstring error;
        EXPECT_EQ(parameter.SetFromEngineeringValue(text, error), expected) << std::string(text.begin(), text.end());
        return error;
    }
};

TEST_F(NumericParameterTest, NotANumberKeepsTheValue)
{
    auto* value = factory.CreateNumericParameter(1, L"", 19);
    value->GetValueWrapper().SetInt16(7);
    EXPECT_EQ(Parse(*value, L"abc", false), L"Enter a number.");
    EXPECT_EQ(value->GetValueWrapper().GetInt16(), 7);
}

TEST_F(NumericParameterTest, RangesAllowTheToleranceAndNameTheirLimits)
{
    auto* value = factory.CreateNumericParameter(1, L"", 10);
    value->AddRange(0, 100);
    // Exceeds the limit by 0.000004, which the tolerance allows, and is stored as 100. An excess
    // of 0.1 is refused.
    Parse(*value, L"100.000004", true);
    EXPECT_EQ(value->GetValueWrapper().GetUInt8(), 100);
    EXPECT_EQ(Parse(*value, L"100.1", false), L"The value must be between 0 and 100.");
    EXPECT_EQ(value->GetValueWrapper().GetUInt8(), 100);
}

TEST_F(NumericParameterTest, ScalingAppliesToTextsAndLimits)
{
    auto* value = factory.CreateNumericParameter(1, L"", 10);
    // Texts are the stored value times the factor: "50" is stored as 5 and shown as 50 again. The
    // range is given in stored units, so its limit of 10 reads "100".
    value->SetScalingFactor(10);
    value->AddRange(0, 10);
    Parse(*value, L"50", true);
    EXPECT_EQ(value->GetValueWrapper().GetUInt8(), 5);
    EXPECT_EQ(value->GetEngineeringValue(), L"50");
    EXPECT_EQ(value->GetMaxValueText(), L"100");
}

TEST_F(NumericParameterTest, IntegersRoundHalfAwayFromZero)
{
    auto* value = factory.CreateNumericParameter(1, L"", 19);
    // Rounding halves to the even neighbour would give 2 and -2 here instead of 3 and -3.
    Parse(*value, L"2.5", true);
    EXPECT_EQ(value->GetValueWrapper().GetInt16(), 3);
    Parse(*value, L"-2.5", true);
    EXPECT_EQ(value->GetValueWrapper().GetInt16(), -3);
}

TEST_F(NumericParameterTest, WithoutARangeANumberMustFitTheType)
{
    struct Case
    {
        int type;
        const wchar_t* text;
        const wchar_t* error;
    };
    // With no range added, the limits of the type itself apply and appear in the message, large
    // ones with six significant digits. NaN must be refused explicitly or by a check it cannot
    // pass, since every ordered comparison with it is false.
    const Case cases[] = {
        {10, L"256", L"The value must be between 0 and 255."},
        {10, L"-1", L"The value must be between 0 and 255."},
        {19, L"40000", L"The value must be between -32768 and 32767."},
        {13, L"nan", L"The value must be between 0 and 4.29497e+09."},
        {50, L"1e39", L"The value must be between -3.40282e+38 and 3.40282e+38."},
    };
    int id = 1;
    for (const Case& c : cases)
    {
        auto* value = factory.CreateNumericParameter(id++, L"", c.type);
        // Compares the raw bytes, which works for each type in the table without picking a getter.
        const std::string before = Stored(*value);
        EXPECT_EQ(Parse(*value, c.text, false), c.error);
        EXPECT_EQ(Stored(*value), before);
    }
}

TEST_F(NumericParameterTest, FloatDisplayTexts)
{
    struct Case
    {
        float value;
        const wchar_t* shown;
    };
    // Ordinary values get two decimals and 2e9 switches to an exponent. -0.001 rounds to zero and
    // must lose its minus sign.
    const Case cases[] = {{1234.5f, L"1234.50"}, {2e9f, L"2E+09"}, {-0.001f, L"0.00"}};
    auto* value = factory.CreateNumericParameter(1, L"", 50);
    for (const Case& c : cases)
    {
        value->GetValueWrapper().SetFloat(c.value);
        EXPECT_EQ(value->GetEngineeringValue(), c.shown);
    }
}

TEST_F(NumericParameterTest, HartNaNShowsAsNoValueAndKeepsItsBits)
{
    auto* value = static_cast<CFloatParameter*>(factory.CreateNumericParameter(1, L"", 50));
    auto* copy = static_cast<CFloatParameter*>(factory.CreateNumericParameter(2, L"", 50));
    // Low byte first, this is 0x7FA00000: all exponent bits set, a nonzero fraction and the quiet
    // bit clear. Passing it through float arithmetic could set that bit and change A0 to E0, so
    // AssignValue has to preserve the bits exactly.
    offline.CompareValue(1, Bytes("00 00 A0 7F"));
    EXPECT_EQ(value->GetEngineeringValue(), L"-/-");
    std::wstring error;
    EXPECT_FALSE(value->CheckValue(error));
    EXPECT_EQ(error, L"The value must be between -3.40282e+38 and 3.40282e+38.");
    copy->AssignValue(*value);
    EXPECT_EQ(Stored(*value), "00 00 A0 7F");
    EXPECT_EQ(Stored(*copy), "00 00 A0 7F");
}

TEST_F(NumericParameterTest, FullTypeRanges)
{
    auto* int24 = factory.CreateNumericParameter(1, L"", 20);
    auto* single = factory.CreateNumericParameter(2, L"", 50);
    // The limits of a signed 24-bit integer, -2^23 and 2^23 - 1.
    int24->AddRange(-8388608, 8388607);
    single->AddRange(-double{std::numeric_limits<float>::max()}, double{std::numeric_limits<float>::max()});
    EXPECT_TRUE(int24->IsFullTypeRange());
    EXPECT_TRUE(single->IsFullTypeRange());
    // A parameter without a range does not count as having the full one.
    EXPECT_FALSE(factory.CreateNumericParameter(3, L"", 50)->IsFullTypeRange());
}

TEST_F(NumericParameterTest, EditFormatsApplyInLowerCase)
{
    auto* value = factory.CreateNumericParameter(1, L"", 10);
    // The format is stored in lower case, so 255 is shown as "ff" and not "FF".
    value->SetEditFormat(L"%X");
    value->GetValueWrapper().SetUInt8(255);
    EXPECT_EQ(value->GetEngineeringValue(), L"ff");
    EXPECT_EQ(value->GetNumericOptions().GetEditFormat(), L"%x");
}

TEST_F(NumericParameterTest, FactoryGivesIntegersTheirEditFormatAndName)
{
    auto* value = factory.CreateNumericParameter(5, L"damping", 19);
    // ASSERT ends the test on a null pointer or another type, before the lines below use `value`.
    ASSERT_NE(dynamic_cast<CInt16Parameter*>(value), nullptr);
    EXPECT_EQ(value->GetNumericOptions().GetEditFormat(), L"%d");
    EXPECT_EQ(services.GetNameLookup().GetNameForID(5), L"damping");
    factory.CreateNumericParameter(6, L"", 10);
    // An empty name is not entered in the lookup.
    EXPECT_FALSE(services.GetNameLookup().HasID(6));
    // For a type it does not handle as numeric the factory returns null and leaves nothing
    // registered under the id.
    EXPECT_EQ(factory.CreateNumericParameter(7, L"", 64), nullptr);
    EXPECT_FALSE(offline.HasParameter(7));
}
} // namespace
