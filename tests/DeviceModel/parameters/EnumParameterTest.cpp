/*
 * Checks enumeration parameters: which entered codes are accepted, how a stored code without an
 * entry is shown, and how defaults and linked units behave. Plain enumerations accept only codes
 * that were added, while bit enumerations accept whatever fits their width.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"

namespace
{
class EnumParameterTest : public ParameterTest
{};

TEST_F(EnumParameterTest, ParseAcceptsOnlyDefinedCodesOfTheWidth)
{
    auto* unit = static_cast<CEnum8Parameter*>(factory.CreateEnumParameter(1, L"unit", 60));
    unit->AddPossibleValue(1, L"UNIT_1", L"");
    unit->AddPossibleValue(2, L"UNIT_2", L"");
    struct Case
    {
        const wchar_t* text;
        bool accepted;
        const wchar_t* error;
    };
    // The accepted case must stay first: it stores 2, and the refused ones then prove that the 2
    // is kept. "3" is a readable code without an entry, whereas "256" does not fit eight bits and
    // fails earlier, with another message.
    const Case cases[] = {
        {L"2", true, L""},
        {L"3", false, L"The value is not one of the values offered."},
        {L"256", false, L"The entry is not a value of this list."},
        {L"x", false, L"The entry is not a value of this list."},
        {L"", false, L"Choose a value."},
    };
    for (const Case& c : cases)
    {
        std::wstring error;
        EXPECT_EQ(unit->SetFromEngineeringValue(c.text, error), c.accepted);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(unit->GetValue(), 2);
    }
}

TEST_F(EnumParameterTest, UnknownStoredCode)
{
    auto* unit = static_cast<CEnum16Parameter*>(factory.CreateEnumParameter(1, L"", 61));
    unit->AddPossibleValue(7, L"A", L"");
    unit->AddPossibleValue(9, L"B", L"");
    unit->GetValueWrapper().SetUInt16(9);
    EXPECT_EQ(unit->GetSelectedIndex(), 1u);
    // The wrapper takes a code that has no entry. The index then falls back to 0, so index 0 alone
    // does not prove that the first entry is stored.
    unit->GetValueWrapper().SetUInt16(300);
    EXPECT_EQ(unit->GetValueText(), L"UNKNOWN_VALUE");
    EXPECT_EQ(unit->GetValueIndex(), 0u);
}

TEST_F(EnumParameterTest, EnumerationsCountAsNumeric)
{
    factory.CreateEnumParameter(1, L"", 62);
    EXPECT_EQ(&offline.GetNumericParameter(1), offline.GetParameter(1));
}

TEST_F(EnumParameterTest, BitEnumerationsAcceptAnyValueOfTheWidth)
{
    auto* bits = static_cast<CBitEnumParameter*>(factory.CreateBitEnumParameter(1, L"", 70));
    bits->AddBit(1, L"BIT_1", L"");
    std::wstring error;
    // 255 sets all eight bits although only bit 1 was defined.
    EXPECT_TRUE(bits->SetFromEngineeringValue(L"255", error));
    EXPECT_EQ(bits->GetEngineeringValue(), L"255");
    EXPECT_EQ(bits->GetBitStatusClass(4), 2);
    // One bit was added, so index 1 is already past the end.
    EXPECT_THROW(bits->GetBitMaskAt(1), std::runtime_error);
}

TEST_F(EnumParameterTest, DefaultsAndUnits)
{
    auto* empty = factory.CreateEnumParameter(1, L"", 60);
    empty->GetValueWrapper().SetUInt8(5);
    // Without entries there is no default to apply, and the stored 5 stays.
    empty->ApplyDefaultValue();
    EXPECT_EQ(empty->GetCode(), 5u);

    auto* unit = static_cast<CEnum16Parameter*>(factory.CreateEnumParameter(2, L"", 61));
    unit->AddPossibleValue(12, L"sensor_units_12_EnumDescr", L"");
    // Here the only entry, 12, becomes the value.
    unit->ApplyDefaultValue();
    EXPECT_EQ(unit->GetValue(), 12);
    auto* pressure = factory.CreateNumericParameter(3, L"", 50);
    pressure->SetUnitParameter(unit);
    EXPECT_EQ(pressure->GetUnit(), L"kPa");
    unit->GetValueWrapper().SetUInt16(13);
    // The unit text follows the linked parameter's current code, and 13 has no entry.
    EXPECT_EQ(pressure->GetUnit(), L"Unknown value");
    // A text set directly takes over from the linked parameter, and "Percent" is shown as its
    // sign.
    pressure->SetUnit(L"Percent");
    EXPECT_EQ(pressure->GetUnit(), L"%");
}
} // namespace
