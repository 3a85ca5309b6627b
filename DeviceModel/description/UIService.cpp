#include "DeviceModel/description/UIService.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "fdt/documents/AuditTrailEvent.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/TextFormat.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <stdexcept>

namespace
{
constexpr wchar_t EmptyViewData[] = L"<ViewData />";
constexpr wchar_t EmptyControlData[] = L"<ControlData />";
constexpr wchar_t NoViewBuilder[] = L"Error in CUIServiceBase::GetViewData - there is no view builder available";
constexpr wchar_t NoDescriber[] =
    L"Error in CUIServiceBase::GetParameterDescription - there is no parameter description builder available";
} // namespace

CUIServiceBase::CUIServiceBase(IParameters* parameters, CCommunicationService* communication, ICommonServices* services,
                               IDocumentationService* documentation, IDTMNotification* notification,
                               IAuditService* audit, IMethodOperations* operations)
    : m_parameters(parameters), m_communication(communication), m_services(services), m_documentation(documentation),
      m_notification(notification), m_audit(audit), m_operations(operations)
{
    if (!m_parameters)
        return;
    IVirtualMemory* current = m_parameters->GetCurrentVirtualMemory();
    m_describer = std::make_unique<CParameterDescriptionBuilder>(current);
    m_views = std::make_unique<CViewBuilder>(m_describer.get(), m_operations, current);
}

CUIServiceBase::~CUIServiceBase()
{
    ReleaseBuilders();
}

// The view builder borrows the describer, so it goes first.
void CUIServiceBase::ReleaseBuilders()
{
    m_views.reset();
    m_describer.reset();
}

CParameterLock* CUIServiceBase::GetLock() const
{
    return m_parameters ? m_parameters->GetLock() : nullptr;
}

void CUIServiceBase::LogError(const std::wstring& text, const std::wstring& detail) const
{
    if (m_services)
        m_services->GetLogger().Log(SeverityError, text, detail);
}

std::wstring CUIServiceBase::GetViewData(int dataSet, const std::wstring& listOfControls)
{
    if (!m_views)
    {
        LogError(NoViewBuilder);
        return EmptyViewData;
    }
    CParameterLockHold hold(GetLock());
    m_views->SetVirtualMemory(&m_parameters->GetVirtualMemory(dataSet));
    return m_views->GetViewData(listOfControls);
}

std::wstring CUIServiceBase::GetViewData(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                         std::int32_t viewId)
{
    if (!m_views)
    {
        LogError(NoViewBuilder);
        return EmptyViewData;
    }
    CParameterLockHold hold(GetLock());
    const std::wstring layout = GetLayoutDescriptionForMenu(user, progId, dataSet, viewId);
    m_views->SetVirtualMemory(&m_parameters->GetVirtualMemory(dataSet));
    return m_views->GetViewData(layout, viewId);
}

std::wstring CUIServiceBase::GetParameterDescription(int dataSet, std::int32_t id, std::int32_t* typeCode)
{
    if (!typeCode)
    {
        LogError(L"Error in CUIServiceBase::GetParameterDescription - the pointer for ParameterType is NULL");
        return EmptyControlData;
    }
    if (!m_describer)
        LogError(NoDescriber);
    auto* custom = dynamic_cast<ICustomParameterDescriptionBuilder*>(m_describer.get());
    if (!custom)
    {
        LogError(L"Error in CUIServiceBase::GetParameterDescription - there is no custom parameter description "
                 L"builder available");
        *typeCode = static_cast<std::int32_t>(EParameterTypeCode::NotPrimitive);
        return EmptyControlData;
    }
    CParameterLockHold hold(GetLock());
    custom->SetVirtualMemory(&m_parameters->GetVirtualMemory(dataSet));
    return custom->GetParameterDescriptionAndType(static_cast<std::uint32_t>(id), *typeCode);
}

std::wstring CUIServiceBase::GetParameterDescription(int dataSet, std::int32_t id)
{
    if (!m_describer)
    {
        LogError(NoDescriber);
        return EmptyControlData;
    }
    CParameterLockHold hold(GetLock());
    m_describer->SetVirtualMemory(&m_parameters->GetVirtualMemory(dataSet));
    return m_describer->GetParameterDescription(static_cast<std::uint32_t>(id), true);
}

std::wstring CUIServiceBase::SetEngineeringValue(int dataSet, std::int32_t id, const std::wstring& text,
                                                 std::wstring* auditEvent)
{
    std::wstring error;
    try
    {
        if (!m_parameters)
            throw std::runtime_error("No parameters");
        CParameterLockHold hold(GetLock());
        CParameterBase* parameter = m_parameters->GetVirtualMemory(dataSet).GetParameter(id);
        if (!parameter)
        {
            error = GetLanguageText(L"UISERVICE_NONEXISTENT_PARAM");
            LogError(error, FormatText(L"ParameterID: %d", id));
            return error;
        }
        const std::wstring before = parameter->GetEngineeringValue();
        if (!parameter->SetFromEngineeringValue(text, error))
        {
            if (error.empty())
                error = GetLanguageText(L"UISERVICE_UNKNOWN_FAIL");
            return error;
        }
        CAuditTrailEvent event;
        event.InitVariableEvent(parameter->GetName(), before, parameter->GetEngineeringValue());
        if (auditEvent)
            *auditEvent = event.GetXML();
        else if (m_audit)
            m_audit->LogEvent(event.GetXML(), true);
        return {};
    }
    catch (const std::invalid_argument&)
    {
        error = GetLanguageText(L"UISERVICE_NONEXISTENT_VIEW");
    }
    catch (...)
    {
        error = GetLanguageText(L"UISERVICE_UNKNOWN_ERROR");
    }
    LogError(L"Error in CUIServiceBase::SetEngineeringValue", error);
    return error;
}

void CUIServiceBase::SetCustomParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder)
{
    // The view builder must never describe with the builder that goes now.
    if (m_views)
        m_views->SetParameterDescriptionBuilder(nullptr);
    m_describer.reset();
    if (builder && m_views)
    {
        m_describer = std::move(builder);
        m_views->SetParameterDescriptionBuilder(m_describer.get());
    }
}

void CUIServiceBase::RunPreEditAction(int dataSet, const std::wstring& tag)
{
    try
    {
        const long id = CConversions::to_long(tag, 10);
        if (!m_parameters)
            return;
        CPrimitiveParameter* primitive = nullptr;
        {
            CParameterLockHold hold(GetLock());
            primitive = dynamic_cast<CPrimitiveParameter*>(m_parameters->GetVirtualMemory(dataSet).GetParameter(id));
        }
        // A device method: run without the lock.
        if (primitive)
            primitive->ExecutePreEditAction();
    }
    catch (...)
    {
        // A method button's name, or an action that failed and logged itself: the next control.
    }
}

void CUIServiceBase::ExecutePreEditActions(int dataSet, const std::wstring& listOfControls)
{
    try
    {
        const XmlDocumentPtr list = GetXMLLoader().LoadFromString(listOfControls, false, g_NullNamespaceManager);
        const XmlNodeListPtr controls = SelectNodes(*list.Get(), L"/ListOfControls/Control");
        for (long i = 0; i < XmlDom::Length(*controls.Get()); ++i)
            RunPreEditAction(
                dataSet, CXMLUtilities::GetAttributeValue(XmlDom::Item(*controls.Get(), i).Get(), L".", L"tag", false));
    }
    catch (...)
    {
        LogCurrent(L"Error in ExecutePreEditActions()", FormatSourceLocation());
    }
}

void CUIServiceBase::ExecutePreEditActions(int dataSet, const std::wstring& layoutDescription, std::int32_t viewId)
{
    try
    {
        const XmlDocumentPtr layout = GetXMLLoader().LoadFromString(layoutDescription, false, g_NullNamespaceManager);
        const XmlNodePtr view =
            SelectNode(*layout.Get(), L"//UILayoutDescription/ApplicationArea/GenericView[@viewId='" +
                                          std::to_wstring(viewId) + L"']");
        if (!view)
            return;
        const XmlNodeListPtr tags = SelectNodes(*view.Get(), L".//@tag");
        for (long i = 0; i < XmlDom::Length(*tags.Get()); ++i)
            RunPreEditAction(dataSet, XmlDom::NodeValue(*XmlDom::Item(*tags.Get(), i).Get()));
    }
    catch (...)
    {
        LogCurrent(L"Error in ExecutePreEditActions()", FormatSourceLocation());
    }
}

bool CUIServiceBase::ExecutePostEditAction(int dataSet, std::int32_t id)
{
    if (!m_parameters)
        return false;
    CPrimitiveParameter* primitive = nullptr;
    {
        CParameterLockHold hold(GetLock());
        primitive = dynamic_cast<CPrimitiveParameter*>(m_parameters->GetVirtualMemory(dataSet).GetParameter(id));
    }
    return primitive && primitive->ExecutePostEditAction();
}

void CUIServiceBase::SetMaximumValueAge(std::int32_t seconds)
{
    if (m_describer)
        m_describer->SetMaximumValueAge(static_cast<std::uint32_t>(seconds));
}

CUIService::CUIService(IParameters* parameters, CCommunicationService* communication, ICommonServices* services,
                       IDocumentationService* documentation, IDTMNotification* notification, IAuditService* audit,
                       IMethodOperations* operations, const std::wstring& layoutFile)
    : CUIServiceBase(parameters, communication, services, documentation, notification, audit, operations)
{
    try
    {
        auto layouts = std::make_unique<CLayoutBuilder>();
        layouts->LoadLayoutFile(layoutFile);
        m_layouts = std::move(layouts);
    }
    catch (...)
    {
        std::wstring text = L"Unknown error in UI Service Constructor";
        try
        {
            throw;
        }
        catch (const CBaseException& error)
        {
            text = error.GetMessage();
        }
        catch (const std::exception& error)
        {
            text = CBaseException(FormatSourceLocation(), error).GetDetails(); // the description
        }
        catch (...)
        {}
        LogError(text);
        if (IDTMNotification* frame = GetNotification())
            frame->SignalError(L"Error Loading UI Description! DTM's User Interfaces won't work!");
        ReleaseBuilders();
    }
}

CUIService::~CUIService() = default;

std::wstring CUIService::GetLayoutDescription(const CUserInfo*, const std::wstring& progId, int dataSet)
{
    if (!m_layouts)
    {
        LogError(L"Error in CUIService::GetLayoutDescription - there is no layout builder available");
        return L"<UILayoutDescription />";
    }
    CParameterLockHold hold(GetLock());
    m_layouts->SetVirtualMemory(&XmlDom::Required(GetParameters()).GetVirtualMemory(dataSet));
    return m_layouts->GetLayoutDescription(progId);
}

std::wstring CUIService::GetLayoutDescriptionForMenu(const CUserInfo*, const std::wstring&, int, std::int32_t)
{
    return L"<UILayoutDescription />";
}
