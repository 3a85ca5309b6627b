/*
 * Builds the two device models the service tests run on, and helps them read back logs, audit
 * events and XML. Each fixture constructor enters a COM apartment that its destructor leaves,
 * numbers the offline data set 1 and the online one 2, makes the online set current, and fills
 * both by the same calls, so one id finds matching parameters in either. FamilyDevice then loads
 * the command table, connects the simulated transmitter and gives the mocked frame its defaults.
 * SmallDevice has eleven parameters and their texts instead, with no transport.
 */
#include "ServiceTestSupport.h"

#include "dtm_server/DTMSpecific/CommandTable.h"
#include "dtm_server/DTMSpecific/ParameterTable.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "tests/support/ProductTexts.h"
#include "tests/support/StandardParameters.h"

#include <objbase.h>

using namespace testing;

int CRecordingServices::Count(int severity, const std::wstring& part) const
{
    // The match is case-sensitive. A record that has the part in both text and detail counts once,
    // and an empty part matches every record of the severity.
    return static_cast<int>(std::ranges::count_if(records, [&](const LogRecord& record) {
        return record.severity == severity &&
               (record.text.find(part) != std::wstring::npos || record.detail.find(part) != std::wstring::npos);
    }));
}

std::vector<std::wstring> CRecordingAudit::Displays() const
{
    std::vector<std::wstring> displays;
    for (const auto& call : calls)
    {
        // Calls such as "start", "stop" and "cached" hold no display attribute and are passed
        // over, so the result can be shorter than `calls`. A call gives at most one entry, its
        // first display.
        const auto at = call.find(L"display=\"");
        if (at == std::wstring::npos)
            continue;
        // The searched text display=" is 9 characters long, so `begin` is the first character of
        // the value and the next quote ends it. The value stays as written in the XML, with
        // entities unresolved.
        const auto begin = at + 9;
        displays.push_back(call.substr(begin, call.find(L'"', begin) - begin));
    }
    return displays;
}

namespace
{
// Reports success for every method without doing anything, which lets the parameter tables be
// built with no real operations behind them.
class CNoOperations final : public IOperations
{
public:
    bool ExecuteMethod(int, const std::wstring&) override { return true; }
};

} // namespace

FamilyDevice::FamilyDevice()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    offline.SetDataSetId(1);
    online.SetDataSetId(2);
    parameters.AddVirtualMemory(&offline, 1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
    CNoOperations operations;
    CreateStandardParameters(online, &services);
    CParameterInitializer(&online, &services, &operations).Initialize();
    CreateStandardParameters(offline, nullptr);
    CParameterInitializer(&offline, nullptr, &operations).Initialize();
    // Fills the assembler and the selector inside the communication service, so requests are laid
    // out and chosen by the family's own table.
    CCommandInitializer(&communication.GetCommandAssembler(), &communication.GetCommandSelector()).Initialize();
    communication.SetHartAccess(&transport);
    // 54 is 0x36, the manufacturer id. The simulated transmitter passes with these three values; a
    // test that expects 54, 2, 3 instead sees both transfers end after command 0.
    identification.SetExpectedIdentification(54, 2, 2);

    // An unconfigured mock returns false for a bool, which would look like a frame refusing the
    // lock.
    ON_CALL(container, LockDataSet()).WillByDefault(Return(true));
    ON_CALL(container, UnlockDataSet()).WillByDefault(Return(true));
    // Keeps only the percentage, in call order; tests compare the whole sequence, repeated values
    // included.
    ON_CALL(notification, SignalProgress(_, _, _))
        .WillByDefault([this](const std::wstring&, std::int32_t percent, bool) { progress.push_back(percent); });
    persistence.Initialize(status, notification, container, callback, deviceType);
}

FamilyDevice::~FamilyDevice()
{
    CoUninitialize();
}

// The result holds pointers to the fixture's members, so it must not outlive the fixture. No user
// dialog is set here; a test that needs one adds it to its copy.
CUpDownLoadEnvironment FamilyDevice::Environment()
{
    CUpDownLoadEnvironment environment;
    environment.communicationService = &communication;
    environment.parameters = &parameters;
    environment.commonServices = &services;
    environment.dtmBase = &notification;
    environment.identificationService = &identification;
    environment.dtmStatus = &status;
    environment.persistenceManager = &persistence;
    environment.auditService = &audit;
    environment.containerServices = &container;
    return environment;
}

XmlDocumentPtr Parse(const std::wstring& xml)
{
    return GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
}

std::wstring AttributeOf(IXMLDOMNode* context, const std::wstring& path, const std::wstring& name)
{
    const auto node = context ? SelectNode(*context, path) : XmlNodePtr();
    if (!node)
        return L"<none>";
    const auto attribute = SelectNode(*node.Get(), L"@" + name);
    return attribute ? XmlDom::NodeValue(*attribute.Get()) : L"<none>";
}

std::vector<XmlNodePtr> SelectAll(IXMLDOMNode& context, const std::wstring& query)
{
    std::vector<XmlNodePtr> nodes;
    const XmlNodeListPtr list = SelectNodes(context, query);
    for (long i = 0; i < XmlDom::Length(*list.Get()); ++i)
        nodes.push_back(XmlDom::Item(*list.Get(), i));
    return nodes;
}

namespace
{
using namespace small;

void CreateSmallParameters(IVirtualMemory& memory, ICommonServices* services)
{
    // Runs once per data set. Ids and creation order must stay the same in both runs, since
    // services pair offline and online parameters.
    CParameterFactory factory(memory, services);
    auto* count = factory.CreateNumericParameter(Count16, L"count", 11);
    count->AddRange(0, 1000);
    auto* pressure = factory.CreateNumericParameter(Pressure, L"pressure", 50);
    pressure->AddRange(0, 10);
    pressure->SetUnit(L"unit_bar");
    pressure->SetLabel(L"pressure_Label");
    // The cast is unchecked: 60 goes with CEnum8Parameter here and 61 with CEnum16Parameter below,
    // so number and type must change together.
    auto* mode = static_cast<CEnum8Parameter*>(factory.CreateEnumParameter(Mode, L"mode", 60));
    mode->AddPossibleValue(0, L"mode_0_EnumDescr", L"");
    mode->AddPossibleValue(1, L"mode_1_EnumDescr", L"");
    mode->SetLabel(L"mode_Label");
    auto* wide = static_cast<CEnum16Parameter*>(factory.CreateEnumParameter(WideMode, L"wide_mode", 61));
    wide->AddPossibleValue(0, L"mode_0_EnumDescr", L"");
    auto* status = factory.CreateBitEnumParameter(Status, L"status", 70);
    status->AddBit(1, L"status_1_BitEnumDescr", L"");
    status->AddBit(2, L"status_2_BitEnumDescr", L"");
    status->SetLabel(L"status_Label");
    factory.CreateBitEnumParameter(WideStatus, L"wide_status", 71)->AddBit(1, L"status_1_BitEnumDescr", L"");
    // The mask 0x100 is 256, the number in its key, and needs more than one byte.
    factory.CreateBitEnumParameter(Flags, L"flags", 73)->AddBit(0x100, L"flags_256_BitEnumDescr", L"");
    factory.CreateStringParameter(Text, L"message", 81, 16);
    factory.CreateDateParameter(Day, L"date");
    factory.CreateNumericParameter(ReadOnly, L"read_only", 10)->SetHandling(0);
    // Made with the same number as the pressure, 50, but given no range, unit or label.
    factory.CreateNumericParameter(Open, L"open", 50);
}
} // namespace

SmallDevice::SmallDevice()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The installed texts for what the services show, this device's own for its parameters.
    UseProductTexts();
    // Set after the product texts are loaded, so that loading cannot replace them. WideMode and
    // WideStatus share the keys of Mode and Status and need no entries of their own.
    CLanguageSupport& texts = GetLanguageSupport();
    for (const auto& [key, text] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"pressure_Label", L"Pressure"},
             {L"unit_bar", L"bar"},
             {L"mode_Label", L"Mode"},
             {L"mode_0_EnumDescr", L"Off"},
             {L"mode_1_EnumDescr", L"On"},
             {L"status_Label", L"Status"},
             {L"status_1_BitEnumDescr", L"Malfunction"},
             {L"status_2_BitEnumDescr", L"Configuration changed"},
         })
        texts.SetText(key, text);
    offline.SetDataSetId(1);
    online.SetDataSetId(2);
    parameters.AddVirtualMemory(&offline, 1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
    CreateSmallParameters(online, &services);
    CreateSmallParameters(offline, nullptr);
}

SmallDevice::~SmallDevice()
{
    CoUninitialize();
}

void SmallDevice::Edit(CPrimitiveParameter& parameter, const std::wstring& text)
{
    std::wstring error;
    // A rejected text fails the test with the parameter's own message, but the test runs on.
    EXPECT_TRUE(parameter.SetFromEngineeringValue(text, error)) << error;
}
