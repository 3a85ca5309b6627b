// Every generated header compiles on its own in C++20 with the project's warnings as errors,
// and the ids that the headers name are the ones that the interface id files define.
#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>
#include <QuolanDtm.h>
#include <QuolanOnlineUI.h>

#include <gtest/gtest.h>

#include <type_traits>

static_assert(std::is_base_of_v<IDispatch, IDtm>);
static_assert(std::is_base_of_v<IDispatch, IDTMBaseServices>);
static_assert(std::is_base_of_v<IDispatch, IChannelDictionary>);
static_assert(std::is_abstract_v<IParameterAccess>);

TEST(Headers, UuidOfMatchesTheInterfaceIdFiles)
{
    EXPECT_EQ(__uuidof(IDtm), IID_IDtm);
    EXPECT_EQ(__uuidof(IDtmActiveXControl), IID_IDtmActiveXControl);
    EXPECT_EQ(__uuidof(IDTMBaseServices), IID_IDTMBaseServices);
    EXPECT_EQ(__uuidof(IChannelRegistry), IID_IChannelRegistry);
    EXPECT_EQ(__uuidof(IParameterAccess), IID_IParameterAccess);
    EXPECT_EQ(__uuidof(IObserveUIAccess), IID_IObserveUIAccess);
    EXPECT_EQ(__uuidof(IDTMCore), IID_IDTMCore);
    EXPECT_EQ(__uuidof(IUICtrl), IID_IUICtrl);
}
