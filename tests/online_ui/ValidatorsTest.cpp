#include "UiTestSupport.h"

#include "online_ui/validators/ValidatorFactory.h"
#include "online_ui/validators/Validators.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One control's ControlData: the value type and edit format of the control, and the Validator.
struct ValidatorSetup
{
    const wchar_t* valueType;
    const wchar_t* editFormat;
    const wchar_t* validator; // the attributes of the Validator element
};

std::wstring ControlData(const ValidatorSetup& setup)
{
    std::wstring xml = L"<ControlData";
    if (setup.valueType)
        xml += L" valueType='" + std::wstring(setup.valueType) + L"'";
    if (setup.editFormat)
        xml += L" editFormat='" + std::wstring(setup.editFormat) + L"'";
    xml += L">";
    if (setup.validator)
        xml += L"<Validator " + std::wstring(setup.validator) + L"/>";
    return xml + L"</ControlData>";
}

std::unique_ptr<IValidator> Create(const ValidatorSetup& setup, ITextResource* texts,
                                   ICustomValidatorFactory* custom = nullptr)
{
    const SelectedNode controlData = Select(ControlData(setup), L"//ControlData");
    return CValidatorFactory::GetInstance().CreateValidator(*controlData, texts, custom);
}

constexpr ValidatorSetup stepped{L"EInt16", nullptr, L"type='numericRange' min='0' max='100' step='5'"};
constexpr ValidatorSetup noMinimum{L"EInt32", nullptr, L"type='numericRange' max='100' step='5'"};
constexpr ValidatorSetup unsignedStepped{L"EUInt16", nullptr, L"type='numericRange' min='0' max='1000' step='10'"};
constexpr ValidatorSetup unsignedOpen{L"EUInt32", nullptr, L"type='numericRange'"};
constexpr ValidatorSetup offsetStep{L"EInt16", nullptr, L"type='numericRange' min='3' max='100' step='5'"};
constexpr ValidatorSetup negativeStep{L"EInt8", nullptr, L"type='numericRange' min='-100' max='100' step='-3'"};
constexpr ValidatorSetup binary{L"EUInt8", L"%b", L"type='numericRange' min='10' max='1111'"};
constexpr ValidatorSetup fraction{L"EFloat", L"%.2f", L"type='numericRange_double' min='0' max='1'"};
constexpr ValidatorSetup fractionPlain{L"EFloat", nullptr, L"type='numericRange_double' min='0' max='1'"};
constexpr ValidatorSetup openFloating{L"EDouble", nullptr, L"type='numericRange_double'"};

struct ValidateCase
{
    const ValidatorSetup* setup;
    const wchar_t* text;
    bool valid;
    const wchar_t* message;
};

constexpr ValidateCase validations[] = {
    {&stepped, L"100", true, L""},
    {&stepped, L"0", true, L""},
    {&stepped, L"101", false, L"Numeric value must be within 0 and 100"},
    {&stepped, L"-1", false, L"Numeric value must be within 0 and 100"},
    {&stepped, L"7", false, L"Input value must be divisible by 5"},
    // The range is tested first.
    {&stepped, L"103", false, L"Numeric value must be within 0 and 100"},
    {&stepped, L"abc", false, L"Input is not a valid whole number"},
    {&stepped, L"", false, L"Input is not a valid whole number"},
    {&stepped, L"1.0", false, L"Input is not a valid whole number"},
    {&noMinimum, L"-500", true, L""},
    {&noMinimum, L"101", false, L"Numeric value must be within -9223372036854775808 and 100"},
    {&noMinimum, L"-9223372036854775809", false, L"Input is not a valid whole number"},
    {&unsignedStepped, L"-5", false, L"Input is not a valid whole number"},
    {&unsignedStepped, L" -5", false, L"Input is not a valid whole number"},
    {&unsignedStepped, L"20", true, L""},
    {&unsignedStepped, L"25", false, L"Input value must be divisible by 10"},
    {&unsignedStepped, L"1001", false, L"Numeric value must be within 0 and 1000"},
    {&unsignedOpen, L"18446744073709551615", true, L""},
    {&unsignedOpen, L"18446744073709551616", false, L"Input is not a valid whole number"},
    // Steps count from zero, not from the minimum.
    {&offsetStep, L"5", true, L""},
    {&offsetStep, L"8", false, L"Input value must be divisible by 5"},
    {&negativeStep, L"7", true, L""},
    {&binary, L"101", true, L""},
    {&binary, L"1111", true, L""},
    {&binary, L"1", false, L"Numeric value must be within 10 and 1111"},
    {&binary, L"12", false, L"Input is not a valid whole number"},
    {&fraction, L"1.000005", true, L""},
    {&fraction, L"-0.000005", true, L""},
    {&fraction, L"1.5", false, L"Numeric value must be within 0.00 and 1.00"},
    {&fraction, L"-0.1", false, L"Numeric value must be within 0.00 and 1.00"},
    {&fraction, L"x", false, L"Input is not a valid floating number"},
    {&fraction, L"", false, L"Input is not a valid floating number"},
    {&fractionPlain, L"1.5", false, L"Numeric value must be within 0 and 1"},
    {&openFloating, L"-1e300", true, L""},
};
} // namespace

TEST(Validators, VerdictsAndMessagesFollowTheRangeAndTheStep)
{
    CEnglishTexts texts;
    for (const ValidateCase& row : validations)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.setup->validator) + L" / " + row.text));
        const std::unique_ptr<IValidator> validator = Create(*row.setup, &texts);
        ASSERT_TRUE(validator);
        EXPECT_EQ(validator->Validate(row.text), row.valid);
        EXPECT_EQ(validator->GetMessage(), row.message);
    }
}

TEST(Validators, EveryValidationStartsWithAnEmptyMessage)
{
    CEnglishTexts texts;
    const std::unique_ptr<IValidator> validator = Create(stepped, &texts);
    ASSERT_FALSE(validator->Validate(L"101"));
    EXPECT_TRUE(validator->Validate(L"50"));
    EXPECT_EQ(validator->GetMessage(), L"");
}

TEST(Validators, WithoutTextSourceTheVerdictStandsAndTheMessageStaysEmpty)
{
    for (const ValidateCase& row : validations)
    {
        const std::unique_ptr<IValidator> validator = Create(*row.setup, nullptr);
        ASSERT_TRUE(validator);
        EXPECT_EQ(validator->Validate(row.text), row.valid);
        EXPECT_EQ(validator->GetMessage(), L"");
    }
}

TEST(Validators, TheKindFollowsTheEditFormatAndTheValueType)
{
    CEnglishTexts texts;
    EXPECT_TRUE(dynamic_cast<CValidatorNumericRangeBase2*>(Create(binary, &texts).get()));
    EXPECT_TRUE(dynamic_cast<CValidatorNumericRangeUnsigned*>(Create(unsignedStepped, &texts).get()));
    EXPECT_TRUE(dynamic_cast<CValidatorNumericRange*>(Create(stepped, &texts).get()));
    EXPECT_TRUE(dynamic_cast<CValidatorNumericRange_double*>(Create(fraction, &texts).get()));
    // Only the integer range looks at "%b".
    const ValidatorSetup floatingBinary{L"EFloat", L"%b", L"type='numericRange_double' min='0' max='1'"};
    EXPECT_TRUE(dynamic_cast<CValidatorNumericRange_double*>(Create(floatingBinary, &texts).get()));
}

TEST(Validators, NoValidatorWithoutElementForUnknownTypesOrForBoundsThatDoNotConvert)
{
    CEnglishTexts texts;
    constexpr ValidatorSetup none[] = {
        {L"EInt16", nullptr, nullptr},
        {L"EInt16", nullptr, L"type='stringLength' min='0' max='4'"},
        {L"EInt16", nullptr, L"min='0' max='4'"},
        {L"EInt16", nullptr, L"type='numericRange' min='abc'"},
        {L"EInt16", nullptr, L"type='numericRange' max='1.5'"},
        {L"EInt16", nullptr, L"type='numericRange' step='x'"},
        {L"EUInt16", nullptr, L"type='numericRange' min='-1'"},
        {L"EUInt8", L"%b", L"type='numericRange' min='12'"},
        {L"EFloat", nullptr, L"type='numericRange_double' min='1,5'"},
    };
    for (const ValidatorSetup& setup : none)
        EXPECT_FALSE(Create(setup, &texts)) << testing::PrintToString(ControlData(setup));
}

namespace
{
class CAcceptNothing final : public IValidator
{
public:
    bool Validate(std::wstring_view) override { return false; }
    std::wstring GetMessage() const override { return L"custom"; }
};

class CCustomFactory final : public ICustomValidatorFactory
{
public:
    std::unique_ptr<IValidator> CreateValidator(IXMLDOMNode& controlData, ITextResource* texts) override
    {
        BSTR name = nullptr;
        controlData.get_nodeName(&name);
        m_nodeName = name ? name : L"";
        SysFreeString(name);
        m_texts = texts;
        return std::make_unique<CAcceptNothing>();
    }
    std::wstring m_nodeName;
    ITextResource* m_texts = nullptr;
};
} // namespace

TEST(Validators, UnknownTypesGoToTheCustomFactoryWithTheControlNode)
{
    CEnglishTexts texts;
    CCustomFactory custom;
    const std::unique_ptr<IValidator> validator =
        Create({L"EInt16", nullptr, L"type='regularExpression'"}, &texts, &custom);
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator->GetMessage(), L"custom");
    EXPECT_EQ(custom.m_nodeName, L"ControlData");
    EXPECT_EQ(custom.m_texts, &texts);
    // Known types never reach it.
    CCustomFactory unused;
    EXPECT_TRUE(dynamic_cast<CValidatorNumericRange*>(Create(stepped, &texts, &unused).get()));
    EXPECT_EQ(unused.m_nodeName, L"");
}

namespace
{
struct BoundFormatCase
{
    const wchar_t* editFormat;
    double maximum;
    const wchar_t* message;
};

// The edit format writes the bounds only when it is one floating conversion; anything that a
// printf-style formatter would read as another argument falls back to "%g".
constexpr BoundFormatCase boundFormats[] = {
    {L"%.3f", 1.0, L"Numeric value must be within 0.000 and 1.000"},
    {L"%lf", 1.0, L"Numeric value must be within 0.000000 and 1.000000"},
    {L"%+.1f", 1.0, L"Numeric value must be within +0.0 and +1.0"},
    {L"%.1e", 1.0, L"Numeric value must be within 0.0e+00 and 1.0e+00"},
    {L"%d", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%s", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%n", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%x", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%*f", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%.2f %.2f", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%.2f%%", 1.0, L"Numeric value must be within 0.00% and 1.00%"},
    {L"%.999f", 1.0, L"Numeric value must be within 0 and 1"},
    {L"%", 1.0, L"Numeric value must be within 0 and 1"},
    // The largest float: 39 digits before the point.
    {L"%.3f", 340282346638528859811704183484516925440.0,
     L"Numeric value must be within 0.000 and 340282346638528859811704183484516925440.000"},
};
} // namespace

TEST(Validators, FloatingBoundsAreWrittenSafelyWhateverTheEditFormat)
{
    CEnglishTexts texts;
    for (const BoundFormatCase& row : boundFormats)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.editFormat)));
        CValidatorNumericRange_double validator(&texts, 0.0, row.maximum, row.editFormat);
        EXPECT_FALSE(validator.Validate(L"-5"));
        EXPECT_EQ(validator.GetMessage(), row.message);
    }
}

TEST(Validators, OpenFloatingBoundsAcceptEveryNumber)
{
    CEnglishTexts texts;
    const std::unique_ptr<IValidator> validator = Create(openFloating, &texts);
    for (const wchar_t* text : {L"0", L"-1.7e308", L"1.7e308", L"42.5"})
        EXPECT_TRUE(validator->Validate(text)) << testing::PrintToString(std::wstring(text));
}
