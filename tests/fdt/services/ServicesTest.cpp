#include "fdt/services/DTMInfo.h"
#include "tests/fdt/services/ServiceMocks.h"

#include <gtest/gtest.h>

using ::testing::Return;

struct FragmentCase
{
    std::wstring text;
    const wchar_t* expected;
};

TEST(DTMInfoFragments, AreTheTextsThatTheControlsParse)
{
    const FragmentCase cases[] = {
        {DTMInfo::Fragment(L"state", L"Online"), L"<DTMInfo state='Online' />"},
        {DTMInfo::Fragment(L"dataSetState", L"allDataLoaded"), L"<DTMInfo dataSetState='allDataLoaded' />"},
        {DTMInfo::FlagFragment(L"isCommunicating", true), L"<DTMInfo isCommunicating='1' />"},
        {DTMInfo::FlagFragment(L"modifiedInDevice", false), L"<DTMInfo modifiedInDevice='0' />"},
        {std::wstring(DTMInfo::Aborted), L"<DTMInfo state='Aborted' />"},
        {std::wstring(DTMInfo::LanguageChanged), L"<DTMInfo languageChanged='1'/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// A CDTMBaseImpl is all four services at once; one object must satisfy them, and GetContainer
// of the container services and of the interface access must be the one operation.
class AllServices : public IDTMStatus, public IDTMNotification, public IContainerServices, public IFdtInterfaceAccess
{};

TEST(ServiceInterfaces, AreImplementableAndMockable)
{
    static_assert(std::is_abstract_v<AllServices>);
    MockDTMStatus status;
    EXPECT_CALL(status, GetState()).WillOnce(Return(EDTMState::Zombie));
    const IDTMStatus& view = status;
    EXPECT_EQ(static_cast<int>(view.GetState()), 11);
    static_assert(static_cast<int>(EDTMCondition::SingleDeviceWriteRequest) == DTMConditionCount - 1);
    static_assert(static_cast<int>(EOutgoingCall::SingleInstanceDataAccessEvents) == OutgoingCallCount - 1);
}
