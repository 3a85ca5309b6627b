// The family's process channels: which channels the HART export service makes, with which
// commands, and the channel parameter documents they carry.
#include "ServiceTestSupport.h"

#include "DeviceModel/services/HARTExportService.h"
#include "fdt/channels/Channel.h"
#include "foundation/streams/Repository.h"
#include "foundation/xml/XmlSelection.h"

#include <comdef.h>

#include <map>

using namespace testing;
using namespace quolan;

namespace
{
// The DTM base's channel collection: channels made by the channel set and kept by name.
class CTestChannels final : public IChannelAdministration, public IChannelOwner
{
public:
    ~CTestChannels() override { m_set.DetachAll(); }

    com::Ptr<IFdtChannel> CreateChannel(std::uint32_t flags, IChannelCommunicationHandler* communication,
                                        IChannelTopologyHandler* topology, std::uint32_t context) override
    {
        return m_set.CreateChannel(flags, *this, communication, topology, context);
    }
    Microsoft::WRL::ComPtr<IChannelDictionary> GetChannels() override { return nullptr; }
    void AddChannel(const std::wstring& name, IUnknown* channel) override { channels[name] = channel; }
    void RemoveAllChannels() override { channels.clear(); }

    IDTMStatus& GetChannelStatus() override { return status; }
    IDTMNotification& GetChannelNotification() override { return notification; }
    IContainerServices& GetChannelContainerServices() override { return container; }
    IRepository& GetChannelRepository() override { return repository; }
    bool LockDataSet() override { return true; }
    void UnlockDataSet() override {}

    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (const auto& [name, channel] : channels)
            names.push_back(name);
        return names;
    }
    // The channel parameter document of the named channel; none when there is no such channel.
    XmlDocumentPtr Document(const std::wstring& name) const
    {
        const auto found = channels.find(name);
        if (found == channels.end())
            return nullptr;
        com::Ptr<IChannelConfiguration> configuration;
        if (FAILED(found->second.As(&configuration)))
            return nullptr;
        BSTR text = nullptr;
        configuration->GetParameterXML(&text);
        const _bstr_t owner(text, false);
        return Parse(owner.length() ? std::wstring(owner) : std::wstring());
    }

    std::map<std::wstring, com::Ptr<IUnknown>> channels;

private:
    NiceMock<MockDTMStatus> status;
    NiceMock<MockDTMNotification> notification;
    NiceMock<MockContainerServices> container;
    CRepository repository;
    CChannelSet m_set;
};

constexpr std::uint32_t familyChannels[] = {SensorValue,  InputPercentRange, AnalogValue,
                                            Sensor2Value, InputLowerValue,   InputUpperValue};

class HARTExportTest : public FamilyDevice
{
protected:
    void RegisterFamilyChannels()
    {
        for (const auto id : familyChannels)
            service.AddChannelParameter(id);
    }
    std::wstring Command(const std::wstring& channel, const wchar_t* kind)
    {
        const auto document = channels.Document(channel);
        return AttributeOf(document.Get(), std::wstring(L"/FDT/FDTChannel/") + kind, L"commandNumber");
    }
    std::vector<std::wstring> References(const std::wstring& channel, const std::wstring& path)
    {
        std::vector<std::wstring> ids;
        const auto document = channels.Document(channel);
        if (!document)
            return ids;
        for (const auto& node : SelectAll(*document.Get(), path + L"/fdt:ChannelReference"))
            ids.push_back(AttributeOf(node.Get(), L".", L"idref"));
        return ids;
    }

    CTestChannels channels;
    CHARTExportService service{&services, &audit, &parameters, &notification, &channels, communication};
};
} // namespace

TEST_F(HARTExportTest, WithoutChannelParametersNothingChanges)
{
    channels.channels[L"kept"] = nullptr;
    EXPECT_FALSE(service.FinishChannelParameters());
    EXPECT_THAT(channels.Names(), ElementsAre(L"kept"));
}

// Command 3 carries three of the six, so it forms the first group; analog_value, also read by 2,
// is reached first from input_percent_range's group and keeps command 2. The parameters that the
// chosen commands carry get channels of their own.
TEST_F(HARTExportTest, ChannelsAreGroupedByTheCommandThatReadsMostOfThem)
{
    RegisterFamilyChannels();
    service.AddChannelParameter(SensorValue);
    ASSERT_TRUE(service.FinishChannelParameters());
    EXPECT_THAT(channels.Names(), IsSupersetOf({L"sensor_value_Id", L"input_percent_range_Id", L"analog_value_Id",
                                                L"sensor2_value_Id", L"input_lower_value_Id", L"input_upper_value_Id",
                                                L"sensor_units_Id", L"sensor2_units_Id", L"input_range_units_Id"}));
    struct Row
    {
        const wchar_t* channel;
        const wchar_t* read;
        const wchar_t* write;
    };
    const Row rows[] = {
        {L"sensor_value_Id", L"3", L"<none>"},   {L"input_percent_range_Id", L"2", L"<none>"},
        {L"analog_value_Id", L"2", L"<none>"},   {L"sensor2_value_Id", L"3", L"<none>"},
        {L"input_lower_value_Id", L"15", L"35"}, {L"input_upper_value_Id", L"15", L"35"},
        {L"sensor_units_Id", L"3", L"44"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(Command(row.channel, L"ReadCommand"), row.read) << row.channel;
        EXPECT_EQ(Command(row.channel, L"WriteCommand"), row.write) << row.channel;
    }
}

TEST_F(HARTExportTest, ChannelDocumentDescribesTheValueAndItsCommandFrames)
{
    RegisterFamilyChannels();
    ASSERT_TRUE(service.FinishChannelParameters());
    const auto upper = channels.Document(L"input_upper_value_Id");
    ASSERT_TRUE(upper);
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannelType/fdt:VersionInformation", L"name"),
              L"input_upper_value_ProcessChannel");
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannelType/fdt:VersionInformation", L"date"), L"2008-04-03");
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannel", L"fdt:tag"), L"input_upper_value_Tag");
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannel", L"fdt:id"), L"input_upper_value_Id");
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannel", L"fdt:dataType"), L"float");
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannel", L"byteLength"), L"4");
    EXPECT_THAT(References(L"input_upper_value_Id", L"/FDT/FDTChannel/WriteCommand/Request"),
                ElementsAre(L"input_range_units_Id", L"input_upper_value_Id", L"input_lower_value_Id"));
    EXPECT_THAT(References(L"input_upper_value_Id", L"/FDT/FDTChannel/ReadCommand/Reply"),
                IsSupersetOf({L"input_transfer_function_Id", L"input_range_units_Id", L"sensor_damping_value_Id"}));
    EXPECT_FALSE(SelectNode(*upper.Get(), L"/FDT/FDTChannel/ReadCommand/Request"));
    EXPECT_EQ(AttributeOf(upper.Get(), L"/FDT/FDTChannel/ReadCommand/ResponseCodes/fdt:EnumeratorEntry", L"index"),
              L"0");
    const auto value = channels.Document(L"sensor_value_Id");
    EXPECT_FALSE(SelectNode(*value.Get(), L"/FDT/FDTChannel/WriteCommand"));
    EXPECT_THAT(References(L"sensor_value_Id", L"/FDT/FDTChannel/ReadCommand/Reply"),
                ElementsAre(L"analog_value_Id", L"sensor_units_Id", L"sensor_value_Id", L"sensor2_units_Id",
                            L"sensor2_value_Id"));
}

TEST_F(HARTExportTest, ChannelWithoutSignalTypeSaysOutputWithAWarning)
{
    Online(SensorDampingValue).SetSignalType(0);
    service.AddChannelParameter(SensorDampingValue);
    ASSERT_TRUE(service.FinishChannelParameters());
    EXPECT_EQ(AttributeOf(channels.Document(L"sensor_damping_value_Id").Get(), L"/FDT/FDTChannel", L"fdt:signalType"),
              L"output");
    EXPECT_GE(services.Count(1, L"No signal type defined for the process channel parameter."), 1);
    Online(SensorDampingValue).SetSignalType(1);
    ASSERT_TRUE(service.FinishChannelParameters());
    EXPECT_EQ(AttributeOf(channels.Document(L"sensor_damping_value_Id").Get(), L"/FDT/FDTChannel", L"fdt:signalType"),
              L"input");
}

TEST_F(HARTExportTest, ChannelThatCannotBeMadeFailsTheBuildButNotTheOthers)
{
    service.AddChannelParameter(SensorValue);
    communication.GetCommandSelector().AddCommandIdentifier(4242, 1, 0, false); // read, but no such parameter
    service.AddChannelParameter(4242);
    EXPECT_FALSE(service.FinishChannelParameters());
    EXPECT_THAT(channels.Names(), Contains(L"sensor_value_Id"));
}
