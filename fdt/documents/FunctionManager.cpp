#include "fdt/documents/FunctionManager.h"

#include "fdt/documents/DocumentXml.h"
#include "fdt/services/DTMBaseCallback.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/Translator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <objbase.h>

#include <optional>

namespace
{
constexpr std::wstring_view functionsNamespace = L"x-schema:DTMFunctionsSchema.xml";
constexpr std::wstring_view applicationIdNamespace = L"x-schema:FDTApplicationIdSchema.xml";
constexpr std::wstring_view functionsTemplate =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >\t<Functions label='---' fdt:name='' help=''>\t"
    L"</Functions></FDT>";
constexpr std::wstring_view functionCallTemplate =
    L"<?xml version='1.0'?>\t\t <FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t <FDTFunctionCall func:functionId='' "
    L"ops:operationPhase='' />\t\t </FDT>";
constexpr std::wstring_view statusFlags[] = {L"toggle", L"checked", L"hidden", L"enabled", L"separator"};

const wchar_t* Flag(bool value)
{
    return value ? L"1" : L"0";
}

std::wstring EntryQuery(std::int32_t functionId)
{
    return L"//*[@functionId='" + std::to_wstring(functionId) + L"']";
}

void SetAttribute(IXMLDOMNode& element, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(&element, L".", name, value);
}

// Rewrites an attribute that the entry carries; never adds one.
void Rewrite(IXMLDOMNode& entry, std::wstring_view path, std::wstring_view value)
{
    if (const XmlNodePtr attribute = SelectNode(entry, path))
        XmlDom::SetNodeValue(*attribute.Get(), value);
}
} // namespace

void CFunctionManagerImpl::Initialize(const IDTMStatus* status, IDTMNotification* notification,
                                      IFunctionUIControls* controls, IDTMBaseCallback* hooks)
{
    m_status = status;
    m_notification = notification;
    m_controls = controls;
    m_hooks = hooks;
    m_document = GetXMLLoader().LoadFromString(functionsTemplate, false, g_NullNamespaceManager);
}

IFunction& CFunctionManagerImpl::RegisterFunction(std::unique_ptr<IFunction> function)
{
    IFunction& registered = XmlDom::Required(function.get());
    if (m_registry.contains(registered.GetFunctionId()))
        ThrowError(EFrameworkError::InvalidKey);
    if (auto* base = dynamic_cast<CFunctionBase*>(&registered))
        base->SetStatus(m_status);
    m_registry.emplace(registered.GetFunctionId(), std::move(function));
    return registered;
}

template <typename Function, typename WriteEntry>
Function& CFunctionManagerImpl::Register(std::unique_ptr<Function> function, WriteEntry&& writeEntry)
{
    Function& object = *function;
    const std::int32_t id = object.GetFunctionId();
    RegisterFunction(std::move(function));
    try
    {
        writeEntry();
    }
    catch (...)
    {
        m_registry.erase(id);
        throw;
    }
    return object;
}

// Every flag "0" until the first GetXML writes the function's answers.
void CFunctionManagerImpl::AppendStatus(IXMLDOMNode& entry)
{
    const XmlNodePtr status = XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, L"Status", functionsNamespace);
    for (const auto flag : statusFlags)
        SetAttribute(*status.Get(), flag, L"0");
    XmlDom::AppendChild(entry, *status.Get());
}

XmlNodePtr CFunctionManagerImpl::AppendEntry(std::wstring_view name)
{
    const XmlNodePtr entry =
        XmlDom::CreateNode(XmlDom::Required(m_document.Get()), NODE_ELEMENT, name, functionsNamespace);
    CXMLUtilities::InsertChildAt(m_document.Get(), L"//Functions", entry.Get(), false, false);
    return entry;
}

CFunctionBase& CFunctionManagerImpl::AddFunction(std::int32_t functionId, std::wstring label,
                                                 EFunctionAvailability availability, bool printable)
{
    auto& function = Register(std::make_unique<CFunctionBase>(functionId), [&] {
        const XmlNodePtr entry = AppendEntry(L"Function");
        const std::wstring id = std::to_wstring(functionId);
        for (const auto& [name, value] : {std::pair<std::wstring_view, std::wstring_view>{L"fdt:name", id},
                                          {L"help", L""},
                                          {L"printable", Flag(printable)},
                                          {L"label", L""},
                                          {L"hasGUI", L"0"},
                                          {L"functionId", id}})
            SetAttribute(*entry.Get(), name, value);
        AppendStatus(*entry.Get());
    });
    function.SetAvailability(availability);
    function.SetLabel(std::move(label));
    return function;
}

CFunctionBase& CFunctionManagerImpl::AddFunctionWithGUI(std::int32_t functionId, std::wstring label,
                                                        std::wstring progId, EFunctionAvailability availability,
                                                        bool printable)
{
    auto& function = Register(std::make_unique<CFunctionActiveX>(functionId, std::move(progId), m_controls), [&] {
        const XmlNodePtr entry = AppendEntry(L"Function");
        const std::wstring id = std::to_wstring(functionId);
        for (const auto& [name, value] : {std::pair<std::wstring_view, std::wstring_view>{L"fdt:name", id},
                                          {L"help", L""},
                                          {L"printable", Flag(printable)},
                                          {L"label", L""},
                                          {L"hasGUI", L"1"},
                                          {L"resizable", L"1"},
                                          {L"functionId", id}})
            SetAttribute(*entry.Get(), name, value);
        AppendStatus(*entry.Get());
    });
    function.SetAvailability(availability);
    function.SetLabel(std::move(label));
    return function;
}

CFunctionBase& CFunctionManagerImpl::AddStandardFunction(std::int32_t functionId, EStandardFunction standardFunction,
                                                         std::wstring progId, EFunctionAvailability availability,
                                                         bool printable)
{
    auto& function = Register(std::make_unique<CFunctionActiveX>(functionId, std::move(progId), m_controls), [&] {
        const XmlNodePtr entry = AppendEntry(L"StandardFunction");
        const std::wstring id = std::to_wstring(functionId);
        for (const auto& [name, value] : {std::pair<std::wstring_view, std::wstring_view>{L"fdt:name", id},
                                          {L"help", L""},
                                          {L"printableStandardFunction", Flag(printable)},
                                          {L"functionId", id}})
            SetAttribute(*entry.Get(), name, value);
        AppendStatus(*entry.Get());
        const XmlNodePtr application =
            XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, L"appId:ApplicationId", applicationIdNamespace);
        SetAttribute(*application.Get(), L"applicationId", StandardFunctionToString(standardFunction));
        XmlDom::AppendChild(*entry.Get(), *application.Get());
    });
    function.SetAvailability(availability);
    return function;
}

void CFunctionManagerImpl::AddDocument(std::wstring_view labelKey, std::wstring_view helpKey, std::wstring_view path,
                                       std::wstring_view programName)
{
    const XmlNodePtr entry = AppendEntry(L"Document");
    SetAttribute(*entry.Get(), L"help", GetLanguageText(helpKey));
    SetAttribute(*entry.Get(), L"label", GetLanguageText(labelKey));
    SetAttribute(*entry.Get(), L"path", path);
    const XmlNodePtr openWith = XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, L"OpenWith", functionsNamespace);
    SetAttribute(*openWith.Get(), L"programName", programName);
    XmlDom::AppendChild(*entry.Get(), *openWith.Get());
}

EOperationPhase CFunctionManagerImpl::GetOperationPhase(std::wstring_view operationPhaseDocument) const
{
    try
    {
        const XmlDocumentPtr document =
            GetXMLLoader().LoadFromString(operationPhaseDocument, false, g_FdtNamespaceManager);
        GetXMLLoader().CheckNamespace(*document.Get(), L"x-schema:FDTOperationPhaseSchema.xml");
        EOperationPhase phase{};
        StringToOperationPhase(CXMLUtilities::GetNodeValue(document.Get(), L"//@operationPhase", false), phase);
        return phase;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CFunctionManagerImpl::UpdateFunctionStates(EOperationPhase phase)
{
    IXMLDOMNode& document = XmlDom::Required(m_document.Get());
    for (const auto& [id, function] : m_registry)
    {
        for (const auto& entry : DocumentXml::SelectAll(document, EntryQuery(id)))
        {
            Rewrite(*entry.Get(), L"Status/@enabled", Flag(function->IsEnabled(phase)));
            Rewrite(*entry.Get(), L"Status/@visible", Flag(function->IsVisible(phase)));
            Rewrite(*entry.Get(), L"Status/@checked", Flag(function->IsChecked(phase)));
            if (function->HasDynamicLabel())
                Rewrite(*entry.Get(), L"./@label", function->GetLabel());
        }
    }
}

std::wstring CFunctionManagerImpl::GetXML(std::wstring_view operationPhaseDocument)
{
    try
    {
        if (!m_document)
            ThrowError(EFrameworkError::NotInitialized);
        const EOperationPhase phase = GetOperationPhase(operationPhaseDocument);
        UpdateFunctionStates(phase);
        if (m_hooks)
            m_hooks->Callback_UpdateFunctions(m_document, phase);
        return XmlDom::Xml(*m_document.Get());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CFunctionManagerImpl::LoadTemplate(std::wstring_view xml)
{
    try
    {
        m_document = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
        CTranslator().TranslateAttributeValues(m_document.Get());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CFunctionManagerImpl::LoadTemplateFromFile(std::wstring_view path)
{
    try
    {
        m_document = GetXMLLoader().LoadFromFile(path, false, g_FdtNamespaceManager);
        CTranslator().TranslateAttributeValues(m_document.Get());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CFunctionManagerImpl::CheckFunctionAvailable(std::int32_t functionId, bool forPrint) const
{
    bool available = false;
    try
    {
        if (const XmlNodePtr entry = SelectNode(XmlDom::Required(m_document.Get()), EntryQuery(functionId)))
        {
            const auto flag = [&](std::wstring_view path) {
                return CXMLUtilities::GetNodeValue(entry.Get(), path, false) == L"1";
            };
            available =
                forPrint ? flag(L"./@printable") || flag(L"./@printableStandardFunction") : flag(L"./Status/@enabled");
        }
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
        available = false;
    }
    if (!available)
        ThrowError(EFrameworkError::FunctionNotFound, std::to_wstring(functionId));
}

std::wstring CFunctionManagerImpl::CreateFunctionCall(std::int32_t functionId, bool check, EOperationPhase phase,
                                                      EStandardFunction standardFunction) const
{
    if (check)
        CheckFunctionAvailable(functionId, false);
    return MakeFunctionCallDocument(functionId, phase, standardFunction);
}

std::wstring CFunctionManagerImpl::CreatePrintFunctionCall(std::int32_t functionId, bool check, EOperationPhase phase,
                                                           EStandardFunction standardFunction) const
{
    if (check)
        CheckFunctionAvailable(functionId, true);
    return MakeFunctionCallDocument(functionId, phase, standardFunction);
}

void CFunctionManagerImpl::ExecuteFunction(const std::wstring& invokeId, std::wstring_view functionCall)
{
    const std::int32_t id = GetFunctionId(functionCall);
    CheckFunctionAvailable(id, false);
    const auto found = m_registry.find(id);
    IFunction* function = found == m_registry.end() ? nullptr : found->second.get();
    if (dynamic_cast<IFunctionActiveXInfo*>(function))
        ThrowError(EFrameworkError::FunctionNotFound, std::to_wstring(id) + L" (is user interface!)");
    if (auto* command = dynamic_cast<IFunctionCommand*>(function))
    {
        command->Execute(invokeId, m_notification);
        return;
    }
    bool handled = false;
    bool result = false;
    std::optional<CBaseException> failure;
    if (m_hooks)
    {
        try
        {
            result = m_hooks->Callback_InvokeFunction(id, invokeId, {}, handled);
        }
        catch (...)
        {
            failure = CollectCurrent(FormatSourceLocation());
        }
    }
    if (!handled && m_notification)
        m_notification->SignalFunctionFinished(invokeId, result);
    if (failure)
        failure->Rethrow(FormatSourceLocation());
}

std::wstring CFunctionManagerImpl::FindActiveXProgId(std::wstring_view functionCall) const
{
    const auto found = m_registry.find(GetFunctionId(functionCall));
    if (found != m_registry.end())
        if (const auto* info = dynamic_cast<const IFunctionActiveXInfo*>(found->second.get()))
            return info->GetProgId();
    ThrowError(EFrameworkError::FunctionNotFound, LogExcerpt(functionCall));
}

std::wstring CFunctionManagerImpl::FindActiveXClassId(std::wstring_view functionCall) const
{
    const std::wstring progId = FindActiveXProgId(functionCall);
    CLSID classId{};
    if (FAILED(CLSIDFromProgID(progId.c_str(), &classId)))
        ThrowError(EFrameworkError::InvalidProgId, LogExcerpt(progId));
    LPOLESTR text = nullptr;
    XmlDom::Check(StringFromCLSID(classId, &text));
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(text, &CoTaskMemFree);
    const std::wstring braced(text);
    return braced.substr(1, braced.size() - 2);
}

std::wstring CFunctionManagerImpl::MakeFunctionCallDocument(std::int32_t functionId, EOperationPhase phase,
                                                            EStandardFunction standardFunction)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(functionCallTemplate, false, g_NullNamespaceManager);
    const XmlNodePtr call = SelectNode(*document.Get(), L"//FDTFunctionCall");
    CXMLUtilities::SetAttributeValue(call.Get(), L".", L"func:functionId", std::to_wstring(functionId));
    CXMLUtilities::SetAttributeValue(call.Get(), L".", L"ops:operationPhase", OperationPhaseToString(phase));
    if (static_cast<std::int32_t>(standardFunction) != 0)
    {
        const XmlNodePtr application =
            XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, L"appId:ApplicationId", applicationIdNamespace);
        CXMLUtilities::SetAttributeValue(application.Get(), L".", L"applicationId",
                                         StandardFunctionToString(standardFunction));
        CXMLUtilities::InsertChild(call.Get(), application.Get(), false, true);
    }
    return XmlDom::Xml(*document.Get());
}

std::int32_t CFunctionManagerImpl::GetFunctionId(std::wstring_view functionCall)
{
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(functionCall, true, g_FdtNamespaceManager);
        GetXMLLoader().CheckNamespace(*document.Get(), L"x-schema:DTMFunctionCallSchema.xml");
        const XmlNodePtr id = SelectNode(*document.Get(), L"//@func:functionId");
        if (!id)
            return 0;
        _variant_t value(XmlDom::NodeValue(*id.Get()).c_str());
        value.ChangeType(VT_I4);
        return value.lVal;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}
