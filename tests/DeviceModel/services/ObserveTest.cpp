// The observed parameters and their ObserveUIParams document.
#include "ServiceTestSupport.h"

#include "DeviceModel/services/ObserveService.h"
#include "foundation/xml/XmlSelection.h"

using namespace testing;
using namespace small;

namespace
{
class CRecordingNotifier final : public IUserInterfaceNotifier
{
public:
    void NotifyAll(int code, const std::wstring& text) override { notifications.push_back({code, text}); }
    std::vector<std::pair<int, std::wstring>> notifications;
};

class ObserveTest : public SmallDevice
{
protected:
    std::vector<std::wstring> ObservedNames()
    {
        std::vector<std::wstring> names;
        const auto document = Parse(service.GetObserveUIParams());
        for (const auto& node : SelectAll(*document.Get(), L"/ObserveUIParams/Parameter"))
            names.push_back(AttributeOf(node.Get(), L".", L"name"));
        return names;
    }

    CRecordingNotifier notifier;
    CObserveEnvironment environment = [this] {
        CObserveEnvironment record;
        record.parameters = &parameters;
        record.notifier = &notifier;
        return record;
    }();
    CObserveService service{&environment};
};
} // namespace

TEST_F(ObserveTest, EmptyListGivesAnEmptyRoot)
{
    const auto document = Parse(service.GetObserveUIParams());
    ASSERT_TRUE(document);
    EXPECT_TRUE(SelectNode(*document.Get(), L"/ObserveUIParams"));
    EXPECT_TRUE(ObservedNames().empty());
}

TEST_F(ObserveTest, EachChangeOfTheListIsToldOnce)
{
    service.AddObservedParameter(Pressure);
    service.AddObservedParameter(Pressure);
    service.RemoveObservedParameter(Mode);
    service.AddObservedParameter(Mode);
    service.RemoveObservedParameter(Pressure);
    EXPECT_THAT(notifier.notifications, ElementsAre(Pair(1700, L""), Pair(1700, L""), Pair(1700, L"")));
    EXPECT_THAT(ObservedNames(), ElementsAre(L"mode"));
}

TEST_F(ObserveTest, ParametersAreDescribedFromTheOnlineDataSetInListOrder)
{
    service.AddObservedParameter(Pressure);
    service.AddObservedParameter(4242); // not in the online data set
    service.AddObservedParameter(Mode);
    EXPECT_THAT(ObservedNames(), ElementsAre(L"pressure", L"mode"));
    const auto document = Parse(service.GetObserveUIParams());
    const auto pressure = SelectNode(*document.Get(), L"/ObserveUIParams/Parameter");
    EXPECT_EQ(AttributeOf(pressure.Get(), L".", L"parameterID"), L"11");
    EXPECT_EQ(AttributeOf(pressure.Get(), L".", L"label"), L"Pressure");
    EXPECT_EQ(AttributeOf(pressure.Get(), L".", L"unit"), L"bar");
}
