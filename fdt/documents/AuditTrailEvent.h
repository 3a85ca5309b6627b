#pragma once
// Builds one audit-trail event document (DTMAuditTrailSchema): a function event or a variable
// event. Short-lived: made, filled, read and dropped by one caller.
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class EAuditTrailEventType : std::int32_t
{
    FunctionEvent = 0,
    VariableEvent = 1,
    DeviceStatusEvent = 2,
};

class CAuditTrailEvent
{
public:
    virtual ~CAuditTrailEvent() = default;
    // Starts a new document from the type's template; never fails: a type that has none is
    // logged and leaves the object without a document.
    void Create(EAuditTrailEventType type);
    // Each starts from a fresh template; 528 when it cannot be made.
    void InitFunctionEvent(std::wstring_view display);
    void InitVariableEvent(std::wstring_view name, std::wstring_view changedFrom, std::wstring_view changedTo);
    // The validated text; 528 without a document, 526 when it does not validate.
    std::wstring GetXML() const;

private:
    EAuditTrailEventType m_type = EAuditTrailEventType::FunctionEvent;
    XmlDocumentPtr m_document;
};
