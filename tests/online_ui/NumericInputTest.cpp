#include "UiTestSupport.h"

#include "online_ui/controls/NumericInput.h"
#include "online_ui/validators/ValidatorFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
CNumericInputRules Rules(const wchar_t* valueType, const wchar_t* editFormat)
{
    CNumericInputRules rules;
    if (valueType)
        rules.SetValueType(valueType);
    if (editFormat)
        rules.SetEditFormat(editFormat);
    return rules;
}

// Types the keys one by one at the end of the field, as the key filter lets them through.
std::wstring Type(const CNumericInputRules& rules, std::wstring_view keys, std::wstring field = {})
{
    for (const wchar_t key : keys)
        if (rules.IsCharAllowed(field, field.size(), field.size(), key))
            field += key;
    return field;
}

struct TypingCase
{
    const wchar_t* valueType;
    const wchar_t* editFormat;
    const wchar_t* keys;
    const wchar_t* field;
};

constexpr TypingCase typing[] = {
    {L"EUInt8", nullptr, L"2555", L"255"},
    {L"EUInt8", nullptr, L"-a1", L"1"},
    {L"EInt16", nullptr, L"-12-3", L"-123"},
    {L"EInt16", nullptr, L"1234567", L"123456"},
    {L"EDouble", nullptr, L".x1e-5", L"1e-5"},
    {L"EDouble", nullptr, L"E1", L"E1"},
    // Unanchored: once a digit is there, anything goes.
    {L"EDouble", nullptr, L"1x.-", L"1x.-"},
    {L"EFloat", L"%5.2f", L"123456.789", L"12345.78"},
    {L"EFloat", L"%5.2f", L"12345.67", L"12345.67"},
    {L"EFloat", L"%4.2f", L"-1.5e-12", L"-1.5e-12"},
    {L"EFloat", L"%.2f", L"1.5e1234", L"1.5e123"},
    {L"EUInt16", L"%4X", L"fF0a1", L"fF0a"},
    {L"EUInt16", L"%4X", L"g-", L""},
    {L"EUInt32", L"%7d", L"123456789", L"1234567"},
    // An unsigned value type takes no minus, whatever the format.
    {L"EUInt32", L"%d", L"-1234567890123", L"1234567890123"},
    {L"EInt32", L"%d", L"-1234567890123", L"-1234567890123"},
    // "%b" and "%u" are no edit formats: the value type's pattern and length stay.
    {L"EUInt8", L"%b", L"1012", L"101"},
    {L"EUInt8", L"%u", L"-1012", L"101"},
    // Neither a known value type nor a known edit format: nothing can be typed.
    {L"EBitEnum8", nullptr, L"1a", L""},
    {nullptr, nullptr, L"1", L""},
};
} // namespace

TEST(NumericInput, TheKeyFilterDropsWhatWouldBreakThePattern)
{
    for (const TypingCase& row : typing)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.valueType ? row.valueType : L"-") + L" " +
                                            (row.editFormat ? row.editFormat : L"-") + L" " + row.keys));
        EXPECT_EQ(Type(Rules(row.valueType, row.editFormat), row.keys), row.field);
    }
}

TEST(NumericInput, ControlCharactersAndSelectionsAreJudgedOnTheResultingText)
{
    const CNumericInputRules rules = Rules(L"EUInt8", nullptr);
    EXPECT_TRUE(rules.IsCharAllowed(L"255", 3, 3, L'\b'));
    // Over the whole text the digit is checked alone.
    EXPECT_TRUE(rules.IsCharAllowed(L"255", 0, 3, L'7'));
    EXPECT_FALSE(rules.IsCharAllowed(L"255", 3, 3, L'7'));
    EXPECT_TRUE(rules.IsCharAllowed(L"255", 1, 2, L'7'));

    const CNumericInputRules signedRules = Rules(L"EInt16", nullptr);
    EXPECT_TRUE(signedRules.IsCharAllowed(L"12", 0, 2, L'-'));
    EXPECT_FALSE(signedRules.IsCharAllowed(L"12", 2, 2, L'-'));
    // At the start the result still matches the pattern, so the key filter lets it in.
    EXPECT_TRUE(signedRules.IsCharAllowed(L"12", 0, 0, L'-'));
}

namespace
{
struct CheckCase
{
    const wchar_t* valueType;
    const wchar_t* editFormat;
    const wchar_t* text;
    bool mismatch;
};

constexpr CheckCase checks[] = {
    {L"EUInt8", nullptr, L"999", false},
    {L"EUInt8", nullptr, L"1000", true},
    {L"EUInt8", nullptr, L"", true},
    {L"EInt16", nullptr, L"-", true},
    {L"EInt16", nullptr, L"-32768", false},
    {L"EFloat", nullptr, L"abc", true},
    {L"EFloat", nullptr, L"abc1", false},
    {L"EFloat", L"%5.2f", L"123.456", true},
    {L"EFloat", L"%5.2f", L"123.45", false},
    {L"EFloat", L"%5.2f", L"1.5e", true},
    {L"EFloat", L"%5.2f", L"1.5e1000", true},
    {L"EFloat", L"%4.2f", L"1234.56", false},
    {L"EFloat", L"%4.2f", L"12345", true},
    // The serial number of eight digits under "%7d" is refused.
    {L"EUInt32", L"%7d", L"12345678", true},
    {L"EUInt32", L"%7d", L"1234567", false},
    {L"EUInt32", L"%7d", L"", true},
    {L"EUInt16", L"%X", L"DEADBEEF1", false},
    {L"EUInt16", L"%X", L"0x1F", true},
    {L"EBitEnum8", nullptr, L"", false},
    {L"EBitEnum8", nullptr, L"1", true},
};
} // namespace

TEST(NumericInput, TheEditFormatCheckAppliesPatternLengthAndDigitLimits)
{
    for (const CheckCase& row : checks)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.valueType) + L" " +
                                            (row.editFormat ? row.editFormat : L"-") + L" " + row.text));
        EXPECT_EQ(Rules(row.valueType, row.editFormat).CheckEditFormat(row.text), row.mismatch);
    }
}

TEST(NumericInput, LimitsChangeOnlyWhenTheFormatWritesThem)
{
    CNumericInputRules rules = Rules(L"EFloat", L"%6.2f");
    rules.SetEditFormat(L"%.3f");
    EXPECT_EQ(rules.FloatingIntegerDigitLimit(), 6u);
    EXPECT_EQ(rules.FloatingFractionDigitLimit(), 3u);
    rules.SetEditFormat(L"%s");
    EXPECT_EQ(rules.EditFormatKind(), CNumericInputRules::EEditFormatKind::Floating);
    // Value types are compared exactly.
    rules.SetValueType(L"euint8");
    EXPECT_EQ(rules.MaximumTextLength(), 40u);
    rules.SetValueType(L"EUInt8");
    EXPECT_EQ(rules.ValueKind(), CNumericInputRules::EValueKind::Unsigned);
    EXPECT_EQ(rules.Pattern(), CNumericInputRules::EPattern::UnsignedInteger);
    EXPECT_EQ(rules.MaximumTextLength(), 3u);
}

TEST(NumericInput, AHexadecimalFieldSendsAndValidatesItsDecimalValue)
{
    const CNumericInputRules hex = Rules(L"EUInt16", L"%4X");
    EXPECT_EQ(hex.TextToSend(L"FF"), L"255");
    EXPECT_EQ(hex.TextToSend(L"10"), L"16");
    EXPECT_EQ(hex.TextToSend(L"ffff"), L"65535");
    EXPECT_EQ(hex.TextToSend(L""), std::nullopt);
    EXPECT_EQ(hex.TextToSend(L"100000000"), std::nullopt);
    EXPECT_EQ(hex.TextToSend(L"G1"), std::nullopt);
    EXPECT_EQ(Rules(L"EUInt16", L"%d").TextToSend(L"10"), L"10");

    // The decimal validator judges what is sent: FF is 255, 10 is 16.
    CEnglishTexts texts;
    const SelectedNode controlData =
        Select(L"<ControlData valueType='EUInt16' editFormat='%4X'><Validator type='numericRange' min='0' max='255'/>"
               L"</ControlData>",
               L"//ControlData");
    const std::unique_ptr<IValidator> validator =
        CValidatorFactory::GetInstance().CreateValidator(*controlData, &texts, nullptr);
    ASSERT_TRUE(validator);
    EXPECT_TRUE(validator->Validate(*hex.TextToSend(L"FF")));
    EXPECT_FALSE(validator->Validate(*hex.TextToSend(L"100")));
    EXPECT_EQ(validator->GetMessage(), L"Numeric value must be within 0 and 255");
}
