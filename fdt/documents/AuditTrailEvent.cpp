#include "fdt/documents/AuditTrailEvent.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

#include <array>
#include <initializer_list>

namespace
{
// The templates' pieces are joined by four tabs and a blank.
std::wstring Join(std::initializer_list<std::wstring_view> pieces)
{
    std::wstring text;
    for (const auto piece : pieces)
    {
        if (!text.empty())
            text += L"\t\t\t\t ";
        text += piece;
    }
    return text;
}

constexpr std::wstring_view head = L"<?xml version='1.0'?>";
constexpr std::wstring_view root =
    L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

std::wstring Template(EAuditTrailEventType type)
{
    switch (type)
    {
    case EAuditTrailEventType::FunctionEvent:
        return Join({head, root, L"<AuditTrailEvent>", L"<AuditTrailFunctionEvent fdt:display=''/>",
                     L"</AuditTrailEvent>", L"</FDT>"});
    case EAuditTrailEventType::VariableEvent:
        return Join({head, root, L"<AuditTrailEvent>", L"<AuditTrailVariableEvent fdt:name=''>", L"<ChangedFrom>",
                     L"<AuditTrailVariable fdt:display=''/>", L"</ChangedFrom>", L"<ChangedTo>",
                     L"<AuditTrailVariable fdt:display=''/>", L"</ChangedTo>", L"</AuditTrailVariableEvent>",
                     L"</AuditTrailEvent>", L"</FDT>"});
    case EAuditTrailEventType::DeviceStatusEvent:
        return Join({head, root, L"<AuditTrailEvent>", L"<AuditTrailDeviceStatusEvent fdt:statusFlag=''/>",
                     L"</AuditTrailEvent>", L"</FDT>"});
    }
    return {};
}
} // namespace

void CAuditTrailEvent::Create(EAuditTrailEventType type)
{
    m_document.Reset();
    try
    {
        m_document = GetXMLLoader().LoadFromString(Template(type), false, g_NullNamespaceManager);
        m_type = type;
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
}

void CAuditTrailEvent::InitFunctionEvent(std::wstring_view display)
{
    Create(EAuditTrailEventType::FunctionEvent);
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"//AuditTrailFunctionEvent", L"fdt:display", display);
}

void CAuditTrailEvent::InitVariableEvent(std::wstring_view name, std::wstring_view changedFrom,
                                         std::wstring_view changedTo)
{
    Create(EAuditTrailEventType::VariableEvent);
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"//AuditTrailVariableEvent", L"fdt:name", name);
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"//ChangedFrom/AuditTrailVariable", L"fdt:display",
                                     changedFrom);
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"//ChangedTo/AuditTrailVariable", L"fdt:display", changedTo);
}

std::wstring CAuditTrailEvent::GetXML() const
{
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    std::wstring text = XmlDom::Xml(*m_document.Get());
    GetXMLLoader().Validate(L"CAuditTrailEvent::GetXML", text, true);
    return text;
}
