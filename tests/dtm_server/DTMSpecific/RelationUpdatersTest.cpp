// The family's relation updaters in a started device model: what each rule shows, hides, offers
// and enables, per data set.
#include "QuolanModelSupport.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/EnumParameter.h"

#include <bit>

using namespace quolan;

namespace
{
class RelationUpdatersTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test begins with a freshly started
    // model, while the rows of one test share it.
    RelationUpdatersTest() { subject.Start(); }

    // Writing a value does not run the rules here; RunAllUpdaters does, for this data set. To
    // change several values at once, write the others directly and pass the last one to Set, then
    // read visibility or enabled states.
    void Set(CVirtualMemory& memory, int id, std::uint8_t code)
    {
        subject.Parameter(memory, id).GetValueWrapper().SetUInt8(code);
        memory.RunAllUpdaters();
    }
    bool Visible(CVirtualMemory& memory, int id) { return subject.Parameter(memory, id).IsVisible(); }
    bool Enabled(int method) { return subject.model.GetOperations()->GetMethod(method)->IsEnabled(); }
    CEnum8Parameter& Display(CVirtualMemory& memory)
    {
        // The reference form of dynamic_cast throws std::bad_cast if the parameter is of another
        // type, which fails the test instead of going on with a null pointer.
        return dynamic_cast<CEnum8Parameter&>(subject.Parameter(memory, DisplayType));
    }

    QuolanModel subject;
};

TEST_F(RelationUpdatersTest, AlarmCodeShowsTheOutputLimits)
{
    // The rows run on one model, so they also check the way back: 251 hides the limits, 0 shows
    // them again, 1 keeps them and 2 hides them.
    for (const auto& [alarm, shown] : {std::pair{251, false}, {0, true}, {1, true}, {2, false}})
    {
        SCOPED_TRACE(alarm);
        Set(subject.Online(), AnalogAlarmCode, static_cast<std::uint8_t>(alarm));
        EXPECT_EQ(Visible(subject.Online(), OutLowerLimit), shown);
        EXPECT_EQ(Visible(subject.Online(), OutUpperLimit), shown);
    }
}

// The first two fields are written to the data set; the others are what the updaters must make of
// them.
struct TransferCase
{
    std::uint8_t transfer;
    std::uint8_t cutoff;
    bool cutoffShown;
    bool dropoutShown;
    const wchar_t* key27;
    bool cutoffMethod;     // 20005
    bool lowerRangeMethod; // 20010
};

// The last two rows differ only in the transfer function: cutoff mode 2 shows the dropout point
// with function 1 but not with 2. The first row shows that function 0 hides the cutoff mode and is
// the one that enables method 20010.
constexpr TransferCase transfers[] = {
    {0, 255, false, false, L"display_type_27_enumDescr", false, true},
    {1, 255, true, false, L"display_type_Sqroot_27_enumDescr", true, false},
    {1, 2, true, true, L"display_type_Sqroot_27_enumDescr", true, false},
    {2, 2, true, false, L"display_type_Sqroot_27_enumDescr", true, false},
};

TEST_F(RelationUpdatersTest, TransferFunctionDecidesCutoffChoicesAndMethods)
{
    CVirtualMemory& online = subject.Online();
    for (const TransferCase& row : transfers)
    {
        SCOPED_TRACE(testing::Message() << int(row.transfer) << "/" << int(row.cutoff));
        // Written without running the updaters, so that the Set below runs them with both values
        // of the row in place.
        subject.Parameter(online, CutoffMode).GetValueWrapper().SetUInt8(row.cutoff);
        Set(online, InputTransferFunction, row.transfer);
        EXPECT_EQ(Visible(online, CutoffMode), row.cutoffShown);
        EXPECT_EQ(Visible(online, DropoutPoint), row.dropoutShown);
        CEnum8Parameter& display = Display(online);
        // Four choices, of which 29, 253 and 255 are checked below and 27 by its text, so an extra
        // choice would be noticed.
        EXPECT_EQ(display.GetPossibleValueCount(), 4u);
        EXPECT_EQ(display.GetTextForValue(27), row.key27);
        for (const std::uint8_t value : {29, 253, 255})
            EXPECT_TRUE(display.IsPossibleValue(value));
        EXPECT_EQ(Enabled(20005), row.cutoffMethod);
        EXPECT_EQ(Enabled(20010), row.lowerRangeMethod);
    }
}

TEST_F(RelationUpdatersTest, AnUnlistedDisplayTypeFallsBackTo255)
{
    CVirtualMemory& online = subject.Online();
    // 28 is not among the four choices, so the updaters replace it by 255. 29 is one of them and
    // survives the change of the transfer function from 0 to 1.
    subject.Parameter(online, DisplayType).GetValueWrapper().SetUInt8(28);
    Set(online, InputTransferFunction, 0);
    EXPECT_EQ(Display(online).GetValue(), 255);
    subject.Parameter(online, DisplayType).GetValueWrapper().SetUInt8(29);
    Set(online, InputTransferFunction, 1);
    EXPECT_EQ(Display(online).GetValue(), 29);
}

TEST_F(RelationUpdatersTest, DisplayTypeShowsTheEngineeringRange)
{
    for (const auto& [display, shown] : {std::pair{253, true}, {27, true}, {29, false}, {255, false}})
    {
        SCOPED_TRACE(display);
        Set(subject.Online(), DisplayType, static_cast<std::uint8_t>(display));
        EXPECT_EQ(Visible(subject.Online(), EuLowerValue), shown);
        EXPECT_EQ(Visible(subject.Online(), EuUpperValue), shown);
    }
}

TEST_F(RelationUpdatersTest, TypeCodeShowsTheHeight)
{
    // In hexadecimal the codes are 0x21, 0xA0 and 0x20 for shown, 0x10, 0x90 and 0x30 for hidden.
    // 0x20 and 0x21 give the same result, while 0x20 and 0x30 do not.
    for (const auto& [code, shown] :
         {std::pair{33, true}, {160, true}, {32, true}, {16, false}, {144, false}, {48, false}})
    {
        SCOPED_TRACE(code);
        Set(subject.Online(), TypeCode, static_cast<std::uint8_t>(code));
        EXPECT_EQ(Visible(subject.Online(), Height), shown);
    }
}

TEST_F(RelationUpdatersTest, AZeroCorrectionTheDeviceDoesNotHoldIsHidden)
{
    CVirtualMemory& online = subject.Online();
    // Given as bits so that exactly this pattern is stored. As a float it is a finite number near
    // -9.2e18, not a NaN, so a NaN check would not find it.
    subject.Parameter(online, ZeroCorrect3).GetValueWrapper().SetFloat(std::bit_cast<float>(0xDEFFFF00u));
    subject.Parameter(online, ZeroCorrect1).GetValueWrapper().SetFloat(0.25F);
    online.RunAllUpdaters();
    EXPECT_FALSE(Visible(online, ZeroCorrect3));
    EXPECT_TRUE(Visible(online, ZeroCorrect1));
    // Zero is a correction like any other and brings the parameter back.
    subject.Parameter(online, ZeroCorrect3).GetValueWrapper().SetFloat(0.0F);
    online.RunAllUpdaters();
    EXPECT_TRUE(Visible(online, ZeroCorrect3));
}

TEST_F(RelationUpdatersTest, EachDataSetFollowsItsOwnValues)
{
    // The online value is written last: if the rules mixed up the data sets, its 0 would show the
    // offline limit and fail the first check.
    Set(subject.Offline(), AnalogAlarmCode, 251);
    Set(subject.Online(), AnalogAlarmCode, 0);
    EXPECT_FALSE(Visible(subject.Offline(), OutLowerLimit));
    EXPECT_TRUE(Visible(subject.Online(), OutLowerLimit));
}

TEST_F(RelationUpdatersTest, TheTrimAndLoopMethodsShareOneLabel)
{
    // No value is set before the checks, so start-up alone must have put these texts in place. The
    // label is common to the four methods, the button text is what tells them apart.
    const std::pair<int, const wchar_t*> relabelled[] = {{20011, L"loop_test_Label"},
                                                         {20015, L"zero_trim_Label"},
                                                         {20012, L"dac_trim_Label"},
                                                         {20013, L"scaled_dac_trim_Label"}};
    IMethodOperations& operations = *subject.model.GetOperations();
    for (const auto& [id, button] : relabelled)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(operations.GetMethod(id)->GetLabel(), L"applied_zero_method_Label");
        EXPECT_EQ(operations.GetMethod(id)->GetButtonText(), button);
    }
}
} // namespace
