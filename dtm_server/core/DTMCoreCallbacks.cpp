// The family's answers to the DTM base: languages, device types, information and identification
// documents, the functions, the parameter document and the named items of the online user
// interface.
#include "dtm_server/core/DTMCoreImpl.h"

#include "dtm_server/core/CoreHelpers.h"

#include "DeviceModel/services/DocumentationService.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"

#include "fdt/base/UIManager.h"
#include "fdt/documents/DTMInformationDocument.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/FdtEnumerations.h"
#include "fdt/documents/FunctionManager.h"
#include "fdt/services/DTMInfo.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/module/Paths.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "platform/idl/NotificationIds.h"

#include <comdef.h>

#include <string_view>

namespace
{
constexpr std::int32_t OnlineParameterizeFunction = 3;
constexpr std::int32_t AboutFunction = 10;
// The print layout of the online view: registered so that printing finds it, never offered.
constexpr std::int32_t PrintLayoutFunction = 200;

XmlNodePtr RequireInformation(const CBrandingManager& branding)
{
    XmlNodePtr information = branding.GetDTMInformation();
    if (!information)
        throw _com_error(E_POINTER);
    return information;
}

// The VARIANT as text, as VariantChangeType makes it.
std::wstring VariantText(const VARIANT& value)
{
    _variant_t text;
    const HRESULT changed = VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR);
    if (FAILED(changed))
        throw _com_error(changed);
    return XmlDom::ToText(V_BSTR(&text));
}

// The help context id of the item "ShowHelp": the 16-bit value of the VARIANT. The online user
// interface sends it as VT_UI4 or VT_INT; any integer type gives its low 16 bits, without an
// overflow, and any other type is converted.
std::uint32_t HelpContextId(const VARIANT& value)
{
    switch (V_VT(&value))
    {
    case VT_I1:
    case VT_UI1: return V_UI1(&value);
    case VT_I2:
    case VT_UI2: return V_UI2(&value);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return static_cast<std::uint16_t>(V_UI4(&value));
    case VT_I8:
    case VT_UI8: return static_cast<std::uint16_t>(V_UI8(&value));
    default: break;
    }
    _variant_t context;
    const HRESULT converted = VariantChangeType(&context, const_cast<VARIANT*>(&value), 0, VT_I4);
    if (FAILED(converted))
        throw _com_error(converted);
    return static_cast<std::uint16_t>(V_I4(&context));
}

void SetText(VARIANT& value, std::wstring_view text)
{
    V_BSTR(&value) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    V_VT(&value) = VT_BSTR;
}

void SetUnsigned(VARIANT& value, std::uint32_t number)
{
    V_VT(&value) = VT_UI4;
    V_UI4(&value) = number;
}
} // namespace

using dtm_core::Source;

void CDTMCoreImpl::LoadLanguage(const std::wstring& languageId)
{
    GetLanguageSupport().SetLanguageFromFile(CombinePath(GetOwnModuleDirectory(), L".\\NLS\\Language.xml"), languageId,
                                             true);
}

void CDTMCoreImpl::Callback_SetLanguage(const std::wstring& languageId)
{
    bool changed = false;
    CBaseException failure;
    try
    {
        if (const XmlNodePtr information = m_branding.GetDTMInformation(); information && languageId != L"1033")
        {
            const std::wstring query = L"//fdt:SupportedLanguages/fdt:LanguageId[@languageId='" + languageId + L"']";
            if (!SelectNode(*information.Get(), query))
                ThrowError(EFrameworkError::LanguageNotSupported, languageId);
        }
        if (GetLanguageSupport().GetLanguage() != languageId)
        {
            LoadLanguage(languageId);
            changed = true;
        }
    }
    catch (...)
    {
        failure = CollectCurrent(Source("CDTMCoreImpl::Callback_SetLanguage"));
    }
    if (failure.IsSet())
    {
        if (failure.GetErrorCode() == static_cast<std::uint16_t>(EFrameworkError::LanguageNotSupported))
        {
            // The DTM goes on in English and the frame hears that its language was refused.
            LoadLanguage(L"1033");
            GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, GetTag(), failure.GetSource(), failure.GetMessage(),
                            failure.GetDetails());
        }
        failure.Rethrow(Source("CDTMCoreImpl::Callback_SetLanguage"));
    }
    if (changed)
        GetUIManager().NotifyAll(ENotifyDTMInfo, std::wstring(DTMInfo::LanguageChanged));
}

bool CDTMCoreImpl::Callback_IsDeviceTypeSupported(CDeviceType& deviceType)
{
    CDTMInformationDocumentImpl information;
    information.LoadTemplate(XmlDom::Xml(*RequireInformation(m_branding).Get()));
    std::wstring name;
    try
    {
        name = deviceType.GetVerInfo_Name();
    }
    catch (...)
    {
        // A description without version information names no device type of this family.
        return false;
    }
    CDeviceType listed;
    for (std::int32_t index = 0; information.GetDeviceType(index, listed); ++index)
        if (listed.GetVerInfo_Name() == name)
            return true;
    return false;
}

void CDTMCoreImpl::Callback_FillInformationDocument(CDTMInformationDocument& document)
{
    document.LoadTemplate(XmlDom::Xml(*RequireInformation(m_branding).Get()));
    const std::int32_t count = document.GetDeviceTypeCount();
    for (std::int32_t index = 0; index < count; ++index)
    {
        CDeviceType deviceType;
        if (document.GetDeviceType(index, deviceType))
            deviceType.AddDeviceIcon(EDeviceGraphicState::None,
                                     m_branding.GetDeviceIconPath(deviceType.GetVerInfo_Name()));
    }
    OutputDebugStringW(document.GetXML().c_str());
}

std::wstring CDTMCoreImpl::Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                                       const std::wstring& protocolId)
{
    const XmlNodePtr identification = m_branding.GetDeviceIdentInformation(deviceType.GetVerInfo_Name(), protocolId);
    if (!identification)
        throw _com_error(E_POINTER);
    return XmlDom::Xml(*identification.Get());
}

void CDTMCoreImpl::BuildFunctionList()
{
    CFunctionManager& functions = GetFunctionManager();
    functions.AddStandardFunction(OnlineParameterizeFunction, EStandardFunction::OnlineParameterize, OnlineUIProgId,
                                  EFunctionAvailability::FunctionAvailableOnline, true);
    functions.AddFunctionWithGUI(AboutFunction, L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL", L"Vorbix.UICtrl",
                                 EFunctionAvailability::FunctionAvailableAlways, false);
    functions.AddFunctionWithGUI(PrintLayoutFunction, L"", L"{E6213558-D9E0-4d61-BCB7-2F81576AD2FD}",
                                 EFunctionAvailability::FunctionAvailableOnline, false);
}

void CDTMCoreImpl::Callback_UpdateFunctions(XmlDocumentPtr document, EOperationPhase)
{
    if (!document)
        return;
    if (const XmlNodePtr printLayout =
            SelectNode(*document.Get(), L"//Function[@functionId='" + std::to_wstring(PrintLayoutFunction) + L"']"))
        CXMLUtilities::RemoveXMLElement(printLayout.Get());
    if (const XmlNodePtr online = SelectNode(*document.Get(), L"//StandardFunction[@functionId='" +
                                                                  std::to_wstring(OnlineParameterizeFunction) + L"']"))
        CXMLUtilities::SetAttributeValue(online.Get(), L".", L"printableStandardFunction",
                                         m_methodRunning ? L"0" : L"1");
}

void CDTMCoreImpl::Callback_GetItem(const std::wstring& name, VARIANT& value)
{
    const HRESULT cleared = VariantClear(&value);
    if (FAILED(cleared))
        throw _com_error(cleared);
    if (name == L"CompanyLogoPath")
        SetText(value, m_branding.GetCompanyLogoPath());
    else if (name == L"DeviceImagePath")
        SetText(value, m_branding.GetDevicePicturePath(m_deviceTypeName));
    else if (name == L"ABOUT_VIEW_URL")
        SetText(value, m_branding.GetAboutFilePath());
    else if (name == L"DeviceCategory")
        SetText(value, GetLanguageText(L"ID_CATEGORY_OF_DEVICE"));
    else if (name == L"Manufacturer")
        SetText(value, GetLanguageText(L"ID_MANUFACTURER"));
    else if (name == L"DTMVersion")
    {
        const XmlNodePtr information = m_branding.GetDTMInformation();
        SetText(value, information ? CXMLUtilities::GetAttributeValue(
                                         information.Get(), L"./DtmInfo/fdt:VersionInformation", L"version", false)
                                   : std::wstring());
    }
    else if (name == L"IsIdentityCheckNeeded")
    {
        // A failed check is asked again: the question itself resets it.
        int expected = 2;
        m_identityCheckState.compare_exchange_strong(expected, 0);
        SetText(value, m_identityCheckState == 1 ? L"0" : L"1");
    }
    else if (name == L"IsConsistencyUploadNeeded")
    {
        IOnlineConsistencyService* consistency = m_deviceModel ? m_deviceModel->GetOnlineConsistencyService() : nullptr;
        if (!consistency)
            return;
        const bool consistent = consistency->IsOnlineDataSetConsistent();
        SetText(value, consistent ? L"0" : L"1");
        // The user interface asks this when it starts, and shows its progress page until the check
        // or the upload ends. It asks for them itself only while the communication is merely set;
        // on a connection that is open already nothing else would start them. So a window's first
        // question starts them once; any later question only answers, or each would bring a
        // failing device's user one more failed upload and its message.
        const bool opening = GetUIManager().TakeFirstQuestion(OnlineUIProgId);
        const EDTMState state = Status().GetState();
        if (opening && (state == EDTMState::Online || state == EDTMState::GoingOnline) &&
            (m_identityCheckState != 1 || !consistent))
            QueueConsistencyUpload(2);
    }
    else if (name == L"CyclicTimeInterval")
        SetUnsigned(value, m_settings.cyclicInterval);
    else if (name == L"StatusParametersUpdateCycle")
        SetUnsigned(value, m_settings.statusUpdateCycle);
    else if (name == L"Tag")
        SetText(value, m_tag.GetValue());
}

bool CDTMCoreImpl::Callback_SetItem(const std::wstring& name, const VARIANT& value)
{
    if (name == L"MaxNumberOfWorkerQueueItems")
    {
        m_maxWorkerQueueItems = CConversions::to_unsigned_int(VariantText(value), 10);
        return true;
    }
    if (name == L"PrintRequest")
    {
        const std::wstring number = std::to_wstring(CConversions::to_unsigned_int(VariantText(value), 10));
        if (IDocumentationService* documentation = m_deviceModel ? m_deviceModel->GetDocumentationService() : nullptr)
            documentation->RequestPrinting(number);
        return true;
    }
    if (name == L"ShowHelp")
    {
        if (!Status().IsPrivateDialogEnabled())
            return true;
        const std::uint32_t contextId = HelpContextId(value);
        const std::wstring helpFile = CombinePath(m_moduleFolder, GetLanguageText(L"DTM_ONLINE_HELP"));
        if (IsWindow(ShowHtmlHelp(helpFile, contextId)))
            return true;
        return IsWindow(ShowHtmlHelp(helpFile, 0)) != FALSE;
    }
    ThrowError(EFrameworkError::ItemNotFound, LogExcerpt(name));
}

HWND CDTMCoreImpl::ShowHtmlHelp(const std::wstring& helpFile, std::uint32_t contextId)
{
    using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    constexpr UINT HelpContext = 0x000F;
    // Loaded once and kept: the help viewer's windows outlive the call.
    static const HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    if (library == nullptr)
        return nullptr;
    const auto htmlHelp = reinterpret_cast<HtmlHelpFunction>(GetProcAddress(library, "HtmlHelpW"));
    if (htmlHelp == nullptr || GetFileAttributesW(helpFile.c_str()) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    return htmlHelp(GetDesktopWindow(), helpFile.c_str(), HelpContext, contextId);
}
