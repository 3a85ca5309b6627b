/*
 * Turns registered parameter ids into FDT process channels, each described by an XML document.
 * FinishChannelParameters groups the ids by read command and sends each through ChannelStep, which
 * picks a read and a write command and lets CreateChannel build the document and hand the channel
 * over. Building a document also finds work: FillItems queues the other parameters of the same
 * commands in m_pending, and FinishChannelParameters drains that queue before it takes the next
 * registered id. m_processed keeps a parameter from being built twice, and m_usedCommands steers
 * later choices towards commands already in use. Ids have to be registered before
 * FinishChannelParameters runs.
 */
#include "DeviceModel/services/HARTExportService.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "fdt/channels/ChannelHandlers.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <HalvoxSatellite.h>

#include <algorithm>
#include <map>

namespace
{
// Holds every node that BuildChannelDocument may need. It fills in the blank attributes and
// removes the command, request, reply or response code nodes that stay without content, so a path
// changed here must change there too.
constexpr wchar_t ChannelTemplate[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTChannelType><fdt:VersionInformation name='' "
    L"date='2008-04-03'/></FDTChannelType><FDTChannel fdt:tag='' fdt:id='' protectedByChannelAssignment='0' "
    L"fdt:dataType='' byteLength='' fdt:signalType='input'><ReadCommand commandNumber=''><Request/><Reply/>"
    L"<ResponseCodes/></ReadCommand><WriteCommand commandNumber=''><Request/><Reply/><ResponseCodes/>"
    L"</WriteCommand></FDTChannel></FDT>";
constexpr std::int32_t SignalTypeInput = 1;
constexpr std::int32_t SignalTypeOutput = 2;

struct ChannelDataType
{
    const wchar_t* dataType;
    const wchar_t* byteLength;
};

// Four consecutive type codes form one integer family, and the offset in the family gives the byte
// length: code 20 lies in 18 to 21, so width(18) reads lengths[2] and the result is "int" with
// "3". Types outside these families are matched by name, and unknown ones end as "dtmSpecific"
// with length "0".
ChannelDataType DataTypeOf(EValueType type)
{
    static constexpr const wchar_t* lengths[] = {L"1", L"2", L"3", L"4"};
    const auto code = ToCode(type);
    // Valid only behind the range checks below, which keep the index between 0 and 3.
    const auto width = [&](int first) { return lengths[code - first]; };
    if (code >= 10 && code <= 13)
        return {L"unsigned", width(10)};
    if (code >= 18 && code <= 21)
        return {L"int", width(18)};
    if (code >= 40 && code <= 43)
        return {L"index", width(40)};
    if (code >= 60 && code <= 63)
        return {L"enumerator", width(60)};
    if (code >= 70 && code <= 73)
        return {L"bitEnumerator", width(70)};
    switch (type)
    {
    case EValueType::Float: return {L"float", L"4"};
    case EValueType::Double: return {L"double", L"8"};
    case EValueType::PackedAscii: return {L"packedAscii", L"0"};
    case EValueType::Ascii: return {L"ascii", L"0"};
    case EValueType::Date: return {L"date", L"10"};
    case EValueType::Time: return {L"time", L"8"};
    default: return {L"dtmSpecific", L"0"};
    }
}

// Turns a failed COM call into an exception, which CreateChannel catches and reports as false for
// that one channel.
void Check(HRESULT result, const wchar_t* what)
{
    if (FAILED(result))
        ThrowError(EFrameworkError::ChannelParametersRejected, what);
}
} // namespace

// The selector and the assembler are kept as references, so both must outlive this service.
CHARTExportService::CHARTExportService(ICommonServices* services, IAuditService* audit, IParameters* parameters,
                                       IDTMNotification* notification, IChannelAdministration* channels,
                                       ICommandBasedCommunication& communication)
    : CExportServiceBase(parameters, audit, services, notification), m_channels(channels),
      m_selector(communication.GetCommandSelector()), m_assembler(communication.GetCommandAssembler())
{}

void CHARTExportService::AddChannelParameter(std::uint32_t id)
{
    // Takes effect at the next FinishChannelParameters; channels already built are not touched.
    if (std::ranges::find(m_channelParameters, id) == m_channelParameters.end())
        m_channelParameters.push_back(id);
}

bool CHARTExportService::FinishChannelParameters()
{
    if (m_channelParameters.empty())
        return false;
    // A rebuild must forget the previous run: an id left in m_processed would be skipped although
    // its channel has just been removed.
    m_pending.clear();
    m_processed.clear();
    m_usedCommands.clear();
    if (m_channels)
        m_channels->RemoveAllChannels();

    // The commands of all groups are entered before the first channel is built, so SelectCommand
    // can already favour the command of a later group.
    const auto groups = GroupByReadCommand();
    for (const auto& group : groups)
        m_usedCommands.insert(group.command);
    bool result = true;
    for (const auto& group : groups)
        for (const auto id : group.ids)
        {
            m_pending.clear();
            // ChannelStep stands on the left of && so that it runs even after an earlier failure.
            // The loop below uses an index because FillItems appends to m_pending during the step,
            // which can move the elements.
            result = ChannelStep(id, group.command) && result;
            // The list grows while it is worked through: a new channel brings its frame's others.
            for (std::size_t i = 0; i < m_pending.size(); ++i)
                result = ChannelStep(m_pending[i], group.command) && result;
        }
    return result;
}

// Greedy: the read command that carries most of the remaining channel parameters forms the next
// group (the lowest number among equals), until no remaining parameter has a read command.
std::vector<CHARTExportService::CGroup> CHARTExportService::GroupByReadCommand() const
{
    std::vector<CGroup> groups;
    std::vector<std::uint32_t> remaining = m_channelParameters;
    while (!remaining.empty())
    {
        // Example: command 1 carries parameters 5 and 7, command 3 carries 5 and 6. Both count
        // two, so command 1 wins and takes 5 and 7; the next round sees only 6 and forms the group
        // of command 3.
        std::map<int, std::vector<std::uint32_t>> byCommand;
        std::vector<std::uint32_t> readable;
        for (const auto id : remaining)
        {
            if (!m_selector.HasReadCommand(static_cast<int>(id)))
                continue; // dropped: it gets a channel only when a chosen command carries it
            readable.push_back(id);
            for (const auto& identifier : m_selector.GetCommandIdentifiersForParameter(static_cast<int>(id), false))
            {
                auto& ids = byCommand[identifier.GetCommandNumber()];
                // Counts a parameter once per command even if the selector names that command
                // several times; repeats would distort the comparison of sizes.
                if (std::ranges::find(ids, id) == ids.end())
                    ids.push_back(id);
            }
        }
        // Must come before the choice below, which dereferences the first entry of the map.
        if (byCommand.empty())
            break;
        auto chosen = byCommand.begin();
        for (auto candidate = byCommand.begin(); candidate != byCommand.end(); ++candidate)
            if (candidate->second.size() > chosen->second.size())
                chosen = candidate;
        groups.push_back({chosen->first, chosen->second});
        // The chosen command carries at least one readable id, so the list shrinks in each round
        // and the loop ends.
        remaining.clear();
        for (const auto id : readable)
            if (std::ranges::find(chosen->second, id) == chosen->second.end())
                remaining.push_back(id);
        std::ranges::sort(remaining);
    }
    std::ranges::sort(groups, {}, &CGroup::command);
    return groups;
}

bool CHARTExportService::ChannelStep(std::uint32_t id, std::optional<int> preferred)
{
    // The id is marked before its channel is built, so that FillItems does not queue it again when
    // its own command lists it. A channel that fails is therefore not tried again in this run, and
    // a repeated id counts as success.
    if (!m_processed.insert(id).second)
        return true;
    const auto read = SelectCommand(id, false, preferred);
    const auto write = SelectCommand(id, true, preferred);
    for (const auto& command : {read, write})
        if (command)
            m_usedCommands.insert(*command);
    return CreateChannel(id, read, write);
}

std::optional<int> CHARTExportService::SelectCommand(std::uint32_t id, bool write, std::optional<int> preferred) const
{
    const int parameter = static_cast<int>(id);
    // Order of choice: the preferred command, then the first one already in use, then the
    // selector's first. With identifiers 9, 3 and 33, preferred 1 and used commands 1 and 3, the
    // result is 3.
    if (write ? !m_selector.HasWriteCommand(parameter) : !m_selector.HasReadCommand(parameter))
        return std::nullopt;
    const auto identifiers = m_selector.GetCommandIdentifiersForParameter(parameter, write);
    if (identifiers.empty())
        return std::nullopt;
    const auto number = [](const CCommandIdentifier& identifier) { return identifier.GetCommandNumber(); };
    if (preferred && std::ranges::find(identifiers, *preferred, number) != identifiers.end())
        return preferred;
    for (const auto& identifier : identifiers)
        if (m_usedCommands.contains(identifier.GetCommandNumber()))
            return identifier.GetCommandNumber();
    return identifiers.front().GetCommandNumber();
}

bool CHARTExportService::CreateChannel(std::uint32_t id, std::optional<int> read, std::optional<int> write)
{
    try
    {
        auto* current = GetParameters()->GetCurrentVirtualMemory();
        if (!current || !m_channels)
            return false;
        auto& parameter = current->GetPrimitiveParameter(static_cast<int>(id));
        const auto channelId = parameter.GetName() + L"_Id";
        // Built before the channel object exists, so a failure here creates none. Parameters that
        // FillItems queued up to that point stay in m_pending and still get their turn.
        const auto document = BuildChannelDocument(parameter, read, write);

        const auto channel = m_channels->CreateChannel(CHANNEL_FRAME_ASSIGNMENT, nullptr, nullptr, 0);
        com::Ptr<IChannelConfiguration> configuration;
        Check(channel.As(&configuration), L"IChannelConfiguration");
        Check(configuration->SetChannelId(com::Bstr(channelId).Get()), L"SetChannelId");
        Check(configuration->AddSupportedProtocol(com::Bstr(HartProtocolId).Get(), com::Bstr(L"HART").Get()),
              L"AddSupportedProtocol");
        Check(configuration->SetParameterXML(com::Bstr(document).Get()), L"SetParameterXML");
        // Comes last, so a channel whose configuration failed is not added.
        m_channels->AddChannel(channelId, channel.Get());
        return true;
    }
    catch (...)
    {
        return false; // the other channels are built all the same
    }
}

std::wstring CHARTExportService::BuildChannelDocument(CPrimitiveParameter& parameter, std::optional<int> read,
                                                      std::optional<int> write)
{
    const auto document = GetXMLLoader().LoadFromString(ChannelTemplate, false, g_FdtNamespaceManager);
    auto& root = *document.Get();
    const auto name = parameter.GetName();
    CXMLUtilities::SetAttributeValue(&root, L"/FDT/FDTChannelType/fdt:VersionInformation", L"name",
                                     name + L"_ProcessChannel");
    const auto channel = SelectNode(root, L"/FDT/FDTChannel");
    ExportXml::Set(*channel.Get(), L"fdt:tag", name + L"_Tag");
    // Must equal the channel id in CreateChannel and the idref in FillItems: all three append
    // "_Id" to the parameter name, which is how references find their channel.
    ExportXml::Set(*channel.Get(), L"fdt:id", name + L"_Id");
    const auto type = DataTypeOf(parameter.GetValueType());
    ExportXml::Set(*channel.Get(), L"fdt:dataType", type.dataType);
    ExportXml::Set(*channel.Get(), L"byteLength", type.byteLength);
    const auto signal = parameter.GetSignalType();
    if (signal != SignalTypeInput && signal != SignalTypeOutput && GetCommonServices())
        GetCommonServices()->GetLogger().Log(SeverityWarning,
                                             L"No signal type defined for the process channel parameter.",
                                             L"We set it to output by default.");
    ExportXml::Set(*channel.Get(), L"fdt:signalType", signal == SignalTypeInput ? L"input" : L"output");

    // A parameter without a write command loses the whole WriteCommand node instead of keeping one
    // with an empty number; the same holds for reading.
    const std::pair<const wchar_t*, std::optional<int>> commands[] = {{L"./ReadCommand", read},
                                                                      {L"./WriteCommand", write}};
    for (const auto& [path, number] : commands)
    {
        const auto node = SelectNode(*channel.Get(), path);
        if (number)
            FillCommand(*node.Get(), *number);
        else
            CXMLUtilities::RemoveXMLElement(node.Get());
    }
    return XmlDom::Xml(root);
}

void CHARTExportService::FillCommand(IXMLDOMNode& command, int number)
{
    ExportXml::Set(command, L"commandNumber", std::to_wstring(number));
    FillItems(*SelectNode(command, L"./Request").Get(), true, number);
    FillItems(*SelectNode(command, L"./Reply").Get(), false, number);

    const auto* hart = m_assembler.GetCommand(number);
    const auto codes = SelectNode(command, L"./ResponseCodes");
    // A command unknown to the assembler is treated like one without response codes.
    if (!hart || hart->GetResponseCodes().empty())
    {
        CXMLUtilities::RemoveXMLElement(codes.Get());
        return;
    }
    for (const auto& [code, entry] : hart->GetResponseCodes())
    {
        const auto element = ExportXml::Append(*codes.Get(), L"fdt:EnumeratorEntry");
        ExportXml::Set(*element.Get(), L"index", std::to_wstring(code));
        ExportXml::Set(*element.Get(), L"name", GetLanguageText(entry.GetDescriptionKey()));
    }
}

void CHARTExportService::FillItems(IXMLDOMNode& list, bool request, int number)
{
    // Transaction 0, whatever transaction the selector named.
    const auto* hart = m_assembler.GetCommand(number);
    const auto* transaction = hart ? hart->GetTransaction(0) : nullptr;
    const auto* items =
        transaction ? (request ? &transaction->GetRequestItems() : &transaction->GetReplyItems()) : nullptr;
    // Removes the node passed in, so the caller must not use it afterwards. A missing command or
    // transaction ends here as well.
    if (!items || items->empty())
    {
        CXMLUtilities::RemoveXMLElement(&list);
        return;
    }
    auto* current = GetParameters()->GetCurrentVirtualMemory();
    for (const auto& item : *items)
    {
        // Constants, parameters missing from the current data set and non-primitive ones get no
        // reference; the remaining references keep the order of the items.
        if (item.kind == ETransactionItemKind::EConstant || !current || !current->HasParameter(item.parameterId))
            continue;
        const auto* parameter = current->GetParameter(item.parameterId);
        if (!parameter || parameter->GetKind() != EParameterKind::Primitive)
            continue;
        const auto reference = ExportXml::Append(list, L"fdt:ChannelReference");
        ExportXml::Set(*reference.Get(), L"idref", parameter->GetName() + L"_Id");
        const auto id = static_cast<std::uint32_t>(item.parameterId);
        // An id can be queued twice, since it counts as processed only from its own step on;
        // ChannelStep skips the repeat.
        if (!m_processed.contains(id))
            m_pending.push_back(id);
    }
}
