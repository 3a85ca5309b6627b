#pragma once
// Publishes selected device parameters as DTM variables (fdt:DtmVariables under
// ExportedVariables) in the DTM's parameter document, and reads such variables back when the
// frame hands a parameter document to the DTM.
//
// Thread: the frame's, inside its parameter-document calls. No lock of its own: the export reads
// the offline data set through the data set itself, so it never changes which data set is
// current (the command worker may be using it meanwhile). The import writes the current one.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/xml/MsXml.h"

#include <string_view>

// The pieces of every exported document: an element appended to its parent, in the FDT data-types
// namespace unless another is named, and an attribute of an element.
namespace ExportXml
{
inline constexpr wchar_t FdtNamespace[] = L"x-schema:FDTDataTypesSchema.xml";
XmlNodePtr Append(IXMLDOMNode& parent, std::wstring_view name, std::wstring_view namespaceUri = FdtNamespace);
void Set(IXMLDOMNode& element, std::wstring_view name, std::wstring_view value);
} // namespace ExportXml

class CDTMParameterDocument;
class CParameterBase;
class CPrimitiveParameter;
class IAuditService;
class ICommonServices;
class IDTMNotification;
class IParameters;

class IExportService
{
public:
    virtual ~IExportService() = default;
    // False, and nothing changes, for an id already exported.
    virtual bool AddExportedParameter(std::uint32_t id) = 0;
    // Never throws: failures are logged.
    virtual void ExportParameters(CDTMParameterDocument* document) = 0;
    // Throws the error of the first variable that cannot be set; those before it keep their values.
    virtual void ReadExportedParameters(CDTMParameterDocument* document) = 0;
};

class CExportServiceBase : public IExportService
{
public:
    // None owned; the audit service may be none.
    CExportServiceBase(IParameters* parameters, IAuditService* audit, ICommonServices* services,
                       IDTMNotification* notification);

    bool AddExportedParameter(std::uint32_t id) override;
    void ExportParameters(CDTMParameterDocument* document) override;
    void ReadExportedParameters(CDTMParameterDocument* document) override;

    // One fdt:DtmVariable; true when set, else throws with the reason as message.
    bool ReadExportedVariable(IXMLDOMNode& variable);

protected:
    IParameters* GetParameters() const { return m_parameters; }
    ICommonServices* GetCommonServices() const { return m_services; }
    IDTMNotification* GetNotification() const { return m_notification; }
    void LogError(const std::wstring& text, const std::wstring& details) const;

private:
    void WriteDtmVariable(IXMLDOMNode& variables, CParameterBase& parameter);
    bool SetExportedValue(IXMLDOMNode& variable, CPrimitiveParameter& parameter, std::wstring& message);
    bool SetValueWithAudit(CPrimitiveParameter& parameter, const std::wstring& text, std::wstring& message);

    IParameters* m_parameters;
    ICommonServices* m_services;
    IAuditService* m_audit;
    IDTMNotification* m_notification;
    std::set<std::uint32_t> m_exported;
    std::vector<std::uint32_t> m_order;
};
