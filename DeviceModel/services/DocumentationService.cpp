#include "DeviceModel/services/DocumentationService.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/description/UIService.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "fdt/base/DTMStateMachine.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/Documentation.h"
#include "fdt/documents/FunctionManager.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/threads/ProgressTicker.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <chrono>
#include <optional>

namespace
{
constexpr auto DocumentationSource = L"CDocumentationService::GetDocumentation";
constexpr auto UploadSource = L"CDocumentationService::UploadParametersForOnlinePrinting";

XmlDocumentPtr LoadLayout(const std::wstring& text)
{
    return GetXMLLoader().LoadFromString(text, false, g_NullNamespaceManager);
}

std::vector<XmlNodePtr> Nodes(IXMLDOMNode& context, std::wstring_view query)
{
    std::vector<XmlNodePtr> nodes;
    const auto list = SelectNodes(context, query);
    for (long i = 0, count = list ? XmlDom::Length(*list.Get()) : 0; i < count; ++i)
        nodes.push_back(XmlDom::Item(*list.Get(), i));
    return nodes;
}

// Stops the stepped progress of a navigation walk, also when the walk fails.
class CTickerRun
{
public:
    CTickerRun(IDTMNotification* notification, const std::wstring& title)
    {
        if (!notification)
            return;
        m_forwarder.emplace(*notification);
        m_ticker = CProgressTicker::Create();
        if (m_ticker->Initialize(*m_forwarder, nullptr, true))
            m_ticker->RunProgress(std::chrono::milliseconds(1500), 1, title);
    }
    ~CTickerRun()
    {
        if (m_ticker)
            m_ticker->Stop(true);
    }
    CTickerRun(const CTickerRun&) = delete;
    CTickerRun& operator=(const CTickerRun&) = delete;

private:
    std::optional<CProgressForwarder<IDTMNotification>> m_forwarder;
    std::unique_ptr<CProgressTicker> m_ticker;
};
} // namespace

struct CDocumentationService::CWalk
{
    std::wstring progId;
    int dataSet;
    IVirtualMemory* memory;
    CDocumentation& document;
    // Reading the device for an online print, until it stops answering.
    bool onlinePrint;
    // A walk reports its failed reads to the frame once.
    bool failureReported = false;
};

CDocumentationService::CDocumentationService(const CDocumentationServiceContext& context) : m_context(context) {}

CDocumentationService::~CDocumentationService()
{
    m_documentations.clear();
    m_navigationDataSets.clear();
}

void CDocumentationService::LogError(const std::wstring& text, const std::wstring& details) const
{
    if (m_context.services)
        m_context.services->GetLogger().Log(SeverityError, text, details);
}

void CDocumentationService::RequestPrinting(const std::wstring& functionId)
{
    try
    {
        const auto id = CConversions::to_int(functionId);
        if (!m_context.functionManager)
            ThrowError(EFrameworkError::NotInitialized, L"no function manager");
        m_context.functionManager->CheckFunctionAvailable(id, true);
        if (m_context.notification)
            m_context.notification->SignalPrint(id, true);
    }
    catch (const CBaseException& error)
    {
        LogError(L"Error requesting printing.", error.GetDetails());
    }
    catch (...)
    {
        LogError(L"Error requesting printing.", L"");
    }
}

bool CDocumentationService::RegisterFunctionDocumentation(std::int32_t functionId, const std::wstring& documentation)
{
    try
    {
        return m_functionDocumentation.emplace(functionId, documentation).second;
    }
    catch (...)
    {
        LogError(L"Error registering function documentation.", L"");
        return false;
    }
}

bool CDocumentationService::RemoveFunctionDocumentation(std::int32_t functionId)
{
    return m_functionDocumentation.erase(functionId) > 0;
}

bool CDocumentationService::AddDocumentation(std::int32_t id, const std::wstring& title,
                                             const std::wstring& firstSectionTitle)
{
    if (m_documentations.contains(id))
        return false;
    m_documentations.emplace(id, std::make_unique<CDMDocumentation>(title, firstSectionTitle));
    return true;
}

bool CDocumentationService::AddDocumentation(std::int32_t id, int dataSet, const std::wstring& title,
                                             const std::wstring& firstSectionTitle)
{
    if (!AddDocumentation(id, title, firstSectionTitle))
        return false;
    m_navigationDataSets[id] = dataSet;
    return true;
}

bool CDocumentationService::AddDocumentSection(std::int32_t sectionId, const std::wstring& title,
                                               std::int32_t documentationId)
{
    const auto found = m_documentations.find(documentationId);
    return found != m_documentations.end() && found->second->AddSection(sectionId, title);
}

bool CDocumentationService::RemoveDocumentSection(std::int32_t sectionId, std::int32_t documentationId)
{
    const auto found = m_documentations.find(documentationId);
    return found != m_documentations.end() && found->second->RemoveSection(sectionId);
}

bool CDocumentationService::AddSectionEntry(std::int32_t parameterId, std::int32_t documentationId,
                                            std::int32_t sectionId)
{
    const auto found = m_documentations.find(documentationId);
    if (found == m_documentations.end())
        return false;
    if (auto* section = found->second->GetSection(sectionId))
        section->Entries().push_back(parameterId);
    return true;
}

bool CDocumentationService::RemoveSectionEntry(std::int32_t parameterId, std::int32_t documentationId,
                                               std::int32_t sectionId)
{
    const auto found = m_documentations.find(documentationId);
    auto* section = found == m_documentations.end() ? nullptr : found->second->GetSection(sectionId);
    if (!section)
        return false;
    section->RemoveEntry(parameterId);
    return true;
}

void CDocumentationService::SetDocumentationTitle(const std::wstring& title, std::int32_t documentationId)
{
    const auto found = m_documentations.find(documentationId);
    if (found != m_documentations.end())
        found->second->SetFirstSectionTitle(title);
}

std::int32_t CDocumentationService::GetFunctionCallId(const std::wstring& functionCall)
{
    const auto document = GetXMLLoader().LoadFromString(functionCall, true, g_FdtNamespaceManager);
    const auto call = document ? SelectNode(*document.Get(), L"//FDTFunctionCall") : XmlNodePtr();
    if (!call)
        ThrowError(EFrameworkError::InvalidXmlFormat, L"no FDTFunctionCall");
    return CConversions::to_int(CXMLUtilities::GetAttributeValue(call.Get(), L".", L"func:functionId", true), 10);
}

std::wstring CDocumentationService::GetFunctionDocumentation(const std::wstring& functionCall, bool online)
{
    std::int32_t id = 0;
    try
    {
        id = GetFunctionCallId(functionCall);
    }
    catch (...)
    {
        return {};
    }
    return GetDocumentation(id, online);
}

std::wstring CDocumentationService::GetDocumentation(std::int32_t id, bool online)
{
    try
    {
        return BuildDocumentation(id, online);
    }
    catch (...)
    {
        const auto error = CollectCurrent(DocumentationSource);
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", error.GetSource(), error.GetMessage(), error.GetDetails());
        if (m_context.notification)
            m_context.notification->SignalError(GetLanguageText(L"DOCUMENTATION_SERVICE_CONSTRUCTING_ERROR"));
        return {};
    }
}

std::wstring CDocumentationService::BuildDocumentation(std::int32_t id, bool online)
{
    if (const auto found = m_functionDocumentation.find(id); found != m_functionDocumentation.end())
    {
        try
        {
            GetXMLLoader().LoadFromString(found->second, true, g_NullNamespaceManager);
        }
        catch (...)
        {
            LogError(L"Failed to validate user documentation XML", L"");
        }
        return found->second;
    }
    const auto found = m_documentations.find(id);
    if (found == m_documentations.end())
        return {};
    auto& documentation = *found->second;

    const auto* type = m_context.deviceType;
    const auto name = type ? type->GetVerInfo_Name() : std::wstring();
    const auto version = type ? type->GetVerInfo_Version() : std::wstring();
    const auto title = documentation.GetTitle().empty() ? name + L" " + version : documentation.GetTitle();
    // A documentation of one section names the top list after it.
    const bool navigation = m_navigationDataSets.contains(id);
    const auto* single = documentation.GetSectionCount() == 1 ? documentation.GetFirstSection() : nullptr;
    const auto listName = !navigation && single ? single->GetTitle() : std::wstring();
    CDocumentation document;
    document.Create(title, name, type ? type->GetVerInfo_Vendor() : std::wstring(), version,
                    type ? type->GetVerInfo_Date(false) : std::wstring(), listName);

    if (navigation)
        return WalkNavigation(id, online, document);
    auto* offline = FindVirtualMemory(1);
    return offline ? WriteSections(documentation, *offline, document) : std::wstring();
}

IVirtualMemory* CDocumentationService::FindVirtualMemory(int dataSet) const
{
    if (!m_context.parameters)
        return nullptr;
    try
    {
        return &m_context.parameters->GetVirtualMemory(dataSet);
    }
    catch (...)
    {
        return nullptr;
    }
}

std::wstring CDocumentationService::WriteSections(CDMDocumentation& documentation, IVirtualMemory& memory,
                                                  CDocumentation& document)
{
    if (documentation.GetSectionCount() > 1)
    {
        for (const auto sectionId : documentation.GetSectionOrder())
        {
            auto* section = documentation.GetSection(sectionId);
            if (!section)
                continue;
            if (sectionId == 0 && section->GetTitle().empty())
                section->SetTitle(L"General");
            document.PushVariableList(section->GetTitle());
            for (const auto entry : section->Entries())
                InsertDocumentVariable(entry, &memory, document);
            document.AddDocumentVariables();
        }
    }
    else if (auto* section = documentation.GetFirstSection())
    {
        for (const auto entry : section->Entries())
            InsertDocumentVariable(entry, &memory, document);
    }
    return document.GetXML();
}

std::wstring CDocumentationService::WalkNavigation(std::int32_t id, bool online, CDocumentation& document)
{
    const int dataSet = m_navigationDataSets.at(id);
    auto* memory = FindVirtualMemory(dataSet);
    if (!m_context.functionManager || !m_uiService)
        ThrowError(EFrameworkError::NotInitialized, L"a navigation documentation needs the function manager and "
                                                    L"the UI service");
    const auto call = m_context.functionManager->CreateFunctionCall(id, false, static_cast<EOperationPhase>(0),
                                                                    static_cast<EStandardFunction>(0));
    CWalk walk{m_context.functionManager->FindActiveXProgId(call), dataSet, memory, document,
               online && (dataSet == 0 || dataSet == 2)};
    std::wstring layoutText;
    {
        CParameterLockHold hold(LayoutLock());
        layoutText = m_uiService->GetLayoutDescription(m_context.userInfo, walk.progId, dataSet);
    }
    const auto layout = LoadLayout(layoutText);
    CTickerRun ticker(m_context.notification, GetLanguageText(L"DOCUMENTATION_PREPARE_DOCUMENTATION_PROGRESS_TITLE"));
    for (const auto& entry : Nodes(*layout.Get(), L"//NavigationArea/Entry"))
        DocumentEntry(*entry.Get(), walk);
    return document.GetXML();
}

void CDocumentationService::DocumentEntry(IXMLDOMNode& entry, CWalk& walk)
{
    const auto label = CXMLUtilities::GetAttributeValue(&entry, L".", L"label", false);
    const auto viewAttribute = SelectNode(entry, L"./@assignedApplicationViewId");
    const auto viewId = viewAttribute ? XmlDom::NodeValue(*viewAttribute.Get()) : std::wstring(L"0");
    walk.document.PushVariableList(label);

    std::wstring viewText;
    {
        CParameterLockHold hold(LayoutLock());
        viewText =
            m_uiService->GetLayoutDescriptionForMenu(m_context.userInfo, walk.progId, walk.dataSet,
                                                     static_cast<std::int32_t>(CConversions::to_unsigned_int(viewId)));
    }
    const auto viewLayout = LoadLayout(viewText);
    auto view = SelectNode(*viewLayout.Get(), L"//ApplicationArea/GenericView[@viewId='" + viewId + L"']");
    if (!view)
        view = SelectNode(*viewLayout.Get(), L"//GenericView[@viewId='" + viewId + L"']");
    if (view)
    {
        std::vector<std::int32_t> ids;
        for (const auto& tag : Nodes(*view.Get(), L"//GenericView/*/@tag"))
        {
            try
            {
                ids.push_back(static_cast<std::int32_t>(CConversions::to_unsigned_int(XmlDom::NodeValue(*tag.Get()))));
            }
            catch (...)
            {
                // A tag that is no parameter identifier documents nothing.
            }
        }
        const bool communicationSet =
            m_context.status && CDTMStateMachine::IsCommunicationSetState(m_context.status->GetState());
        if (communicationSet && walk.onlinePrint)
            walk.onlinePrint = UploadParametersForOnlinePrinting(ids, walk);
        for (const auto id : ids)
            InsertDocumentVariable(id, walk.memory, walk.document);
    }
    for (const auto& child : Nodes(entry, L"./Entry"))
        DocumentEntry(*child.Get(), walk);
    walk.document.AddDocumentVariables();
}

CParameterLock* CDocumentationService::LayoutLock() const
{
    return m_context.parameters ? m_context.parameters->GetLock() : nullptr;
}

bool CDocumentationService::UploadParametersForOnlinePrinting(const std::vector<std::int32_t>& ids, CWalk& walk)
{
    auto* communication = m_context.communication;
    if (!communication)
        return false;
    std::vector<std::int32_t> reads;
    try
    {
        reads = NeededReads(communication->GetCommunicationOptimizer(), ids);
    }
    catch (...)
    {
        // Without the optimizer's plan every value is read.
        reads = ids;
    }
    // A device that refuses one read answers false and is read on, as the consistency upload
    // does; one that does not answer throws and ends the reads.
    std::wstring refused;
    CBaseException error;
    try
    {
        for (const auto id : reads)
        {
            if (!walk.memory || !walk.memory->HasParameter(id) ||
                !walk.memory->GetPrimitiveParameter(id).HasDeviceAccess())
                continue;
            if (!communication->ReadParameter(id))
                refused += (refused.empty() ? L"" : L" ") + std::to_wstring(id);
        }
    }
    catch (...)
    {
        error = CollectCurrent(UploadSource);
    }
    if (!error.IsSet() && refused.empty())
        return true;
    const bool answering = !error.IsSet();
    if (answering)
        error = CBaseException(UploadSource, L"The device did not deliver the parameters.", refused);
    GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", error.GetSource(), error.GetMessage(), error.GetDetails());
    if (m_context.notification && !walk.failureReported)
        m_context.notification->SignalError(GetLanguageText(L"ERROR_UPLOAD_PRINT"));
    walk.failureReported = true;
    return answering;
}

void CDocumentationService::InsertDocumentVariable(std::int32_t id, IVirtualMemory* memory, CDocumentation& document)
{
    if (!memory || !memory->HasParameter(id))
        return;
    try
    {
        CParameterLockHold hold(memory->GetLock());
        auto* parameter = dynamic_cast<CPrimitiveParameter*>(memory->GetParameter(id));
        if (!parameter || parameter->GetKind() != EParameterKind::Primitive || !parameter->IsVisible())
            return;
        const auto label = GetLanguageText(parameter->GetLabel());
        const auto type = parameter->GetValueType();
        const auto code = ToCode(type);
        std::wstring display;
        if (code >= 60 && code <= 63)
            display = GetLanguageText(static_cast<const CEnumParameter&>(*parameter).GetValueText());
        else if (code >= 70 && code <= 73)
        {
            const auto value = CConversions::to_unsigned_long(parameter->GetEngineeringValue());
            for (const auto& bit : static_cast<const CBitEnumParameter&>(*parameter).GetEntries())
            {
                if (bit.GetValue() == 0 || (value & bit.GetValue()) != bit.GetValue())
                    continue;
                if (!display.empty())
                    display += L" | ";
                display += GetLanguageText(bit.GetDescription());
            }
        }
        else
            display = parameter->GetEngineeringValue();
        document.AddDocumentVariable(label, display);
        if (const auto unit = parameter->GetUnit(); !unit.empty())
            document.AddUnit(unit);
        if (IsNumericValueType(ToCode(type)))
        {
            const auto& numeric = static_cast<const CNumericParameter&>(*parameter);
            if (numeric.IsFullTypeRange())
                return;
            for (const auto& range : numeric.GetRanges())
                if (range.minimum > -CNumericRange::Open || range.maximum < CNumericRange::Open)
                    document.AddRange(numeric.GetMinValueText(), numeric.GetMaxValueText());
        }
    }
    catch (...)
    {
        LogError(L"CDocumentationService::InsertDocumentVariable - failed to create <DocumentVariable> for Parameter",
                 L"");
    }
}
