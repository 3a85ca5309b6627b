/*
 * Checks that a date is stored as three bytes, that unusable texts are refused without touching
 * it, and which years fit.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"

namespace
{
class DateParameterTest : public ParameterTest
{};

TEST_F(DateParameterTest, TravelsAsDayMonthYearSince1900)
{
    auto* date = factory.CreateDateParameter(1, L"date");
    EXPECT_EQ(date->GetEngineeringValue(), L"2000-01-01");
    std::wstring error;
    EXPECT_TRUE(date->SetFromEngineeringValue(L"2009-07-15", error));
    // 0F is day 15, 07 is July, and 6D is 109, the years from 1900 to 2009.
    EXPECT_EQ(Stored(*date), "0F 07 6D");
    EXPECT_EQ(date->GetEngineeringValue(), L"2009-07-15");
}

TEST_F(DateParameterTest, RefusedTextsLeaveTheDate)
{
    auto* date = factory.CreateDateParameter(1, L"");
    // In turn: a month over 12, another field order, a year offset of 256 that no longer fits a
    // byte, a year before 1900, and a missing day.
    const wchar_t* refused[] = {L"2009-13-15", L"15.07.2009", L"2156-01-01", L"1899-12-31", L"2009-07"};
    for (const wchar_t* text : refused)
    {
        std::wstring error;
        EXPECT_FALSE(date->SetFromEngineeringValue(text, error));
        EXPECT_EQ(error, L"Enter a date as year-month-day, for example 2024-05-31, between 1900 and 2155.");
        // Still the initial 2000-01-01, as 0x64 is 100 years.
        EXPECT_EQ(Stored(*date), "01 01 64");
    }
}

TEST_F(DateParameterTest, YearLimitsAndUnchangedDay)
{
    auto* date = factory.CreateDateParameter(1, L"");
    CValueWrapper& wrapper = date->GetValueWrapper();
    wrapper.SetYear(1900);
    EXPECT_EQ(wrapper.GetYear(), 1900);
    wrapper.SetYear(2155);
    EXPECT_EQ(wrapper.GetYear(), 2155);
    EXPECT_THROW(wrapper.SetYear(2156), std::range_error);
    std::wstring error;
    // The day is not checked against the length of the month, so 31 February is accepted.
    EXPECT_TRUE(date->SetFromEngineeringValue(L"2009-02-31", error)); // the device's own rule
    EXPECT_FALSE(wrapper.IsNumeric());
}
} // namespace
