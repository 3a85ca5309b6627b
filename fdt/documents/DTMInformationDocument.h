#pragma once
// The DTM information document (DTMInformationSchema) of IDtmInformation::GetInformation: the
// DTM's version information, its FDT version, schema paths and device types. Its text always
// comes from outside (the branding data). Each user makes its own and drops it after one request.
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <string>
#include <string_view>

class CDeviceType;
class IDTMStatus;

struct FdtVersionNumbers
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t release = 0;
    std::uint32_t build = 0;
};

class CDTMInformationDocument
{
public:
    virtual ~CDTMInformationDocument() = default;
    // Release and build are written and read for FDT 1.2.1 frames only (the status tells).
    virtual void SetFdtVersion(const FdtVersionNumbers& version) = 0;
    // Missing or non-numeric numbers are 550 with the conversion's text.
    virtual FdtVersionNumbers GetFdtVersion() const = 0;
    virtual void SetVersionInformation(std::wstring_view name, std::wstring_view vendor, std::wstring_view version,
                                       std::wstring_view date) = 0;
    // The newest schema path goes first.
    virtual void AddSchemaPath(std::wstring_view busCategory, std::wstring_view path) = 0;
    // Appends a copy of the description; null does nothing.
    virtual void AddDeviceType(const CDeviceType* deviceType) = 0;
    // 528 before a load.
    virtual std::wstring GetXML() const = 0;
    // Replace the document ("{KEY}" attribute values become language texts); a failed load
    // leaves the object without one.
    virtual void LoadTemplate(std::wstring_view xml) = 0;
    virtual void LoadTemplateFromFile(std::wstring_view path) = 0;
    virtual XmlDocumentPtr GetDocument() const = 0;
    virtual std::int32_t GetDeviceTypeCount() const = 0;
    // Attaches the device type to the element at the position (from 0) under DtmDeviceTypes:
    // changes through it change this document. False when there is none there.
    virtual bool GetDeviceType(std::int32_t index, CDeviceType& deviceType) const = 0;
    // A device type with the same dtmDevTypeID and version-information name (exact).
    virtual bool ContainsDeviceType(const CDeviceType& deviceType) const = 0;
};

class CDTMInformationDocumentImpl final : public CDTMInformationDocument
{
public:
    // Not owned; the caller keeps it alive as long as the document.
    void SetStatus(const IDTMStatus* status) { m_status = status; }

    void SetFdtVersion(const FdtVersionNumbers& version) override;
    FdtVersionNumbers GetFdtVersion() const override;
    void SetVersionInformation(std::wstring_view name, std::wstring_view vendor, std::wstring_view version,
                               std::wstring_view date) override;
    void AddSchemaPath(std::wstring_view busCategory, std::wstring_view path) override;
    void AddDeviceType(const CDeviceType* deviceType) override;
    std::wstring GetXML() const override;
    void LoadTemplate(std::wstring_view xml) override;
    void LoadTemplateFromFile(std::wstring_view path) override;
    XmlDocumentPtr GetDocument() const override { return m_document; }
    std::int32_t GetDeviceTypeCount() const override;
    bool GetDeviceType(std::int32_t index, CDeviceType& deviceType) const override;
    bool ContainsDeviceType(const CDeviceType& deviceType) const override;

private:
    bool ForNewerFrame() const;
    void Translate();

    XmlDocumentPtr m_document;
    const IDTMStatus* m_status = nullptr;
};
