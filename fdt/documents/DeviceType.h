#pragma once
// One FDT device type description, the fdt:DtmDeviceType element, held in a DOM document that
// may be shared: after Attach or CopyTo several owners refer to the same element, and a change
// through one shows in all of them and in the document the element came from (for instance the
// information document). No lock of its own: callers serialise the use of every owner of one DOM.
//
// Every operation but construction, ReadFromXML, Attach, CopyTo, CopyFrom, IsEqual and the
// modified flag needs a description and fails with 528 without one.
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/text/StringObject.h"
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>

class IDTMStatus;

enum class EDocumentKind : std::int32_t
{
    File = 0,
    Url = 1,
    Executable = 2,
};

struct DtmDocumentEntry
{
    EDocumentKind kind = EDocumentKind::File;
    std::wstring label;
    std::wstring location;   // the file or URL
    std::wstring parameters; // of an executable only
};

// Selects which communication-type entries AddBusCategory writes.
enum class EBusCategoryEntries : std::int32_t
{
    Supported = 0,
    Required = 1,
    Both = 2,
};

class CDeviceType : public IPersistence
{
public:
    CDeviceType() = default;
    // Reads the text (see ReadFromXML); modified afterwards all the same. `status` tells the frame's
    // FDT version to SetDeviceTypeInformationFromFile; it may be null.
    CDeviceType(const std::wstring& xml, const IDTMStatus* status);

    // The first fdt:DtmDeviceType anywhere in the text; 526 with the text as details when there is
    // none, and the previous description stays.
    void ReadFromXML(const std::wstring& xml) override;
    // The element's XML alone, declaring every prefix it uses, so that it parses on its own.
    std::wstring WriteToXML() const override;
    bool IsModified() const override { return m_modified; }
    void ClearModified() override { m_modified = false; }

    // Shares the element of another document; not modified afterwards.
    void Attach(XmlDocumentPtr document, XmlNodePtr element, const IDTMStatus* status);
    // Makes the target share this description, status and modified flag.
    void CopyTo(CDeviceType& target) const;
    void CopyFrom(const CDeviceType& source) { source.CopyTo(*this); }
    bool HasDeviceType() const { return m_element != nullptr; }
    const XmlDocumentPtr& GetDocument() const { return m_document; }
    // A deep copy of the element, made by the owner document and inserted nowhere.
    XmlNodePtr GetNode() const;

    // True: the date as a short date of the user's locale; false: the text as stored, which is
    // what goes into a document. Empty when there is no date.
    std::wstring GetVerInfo_Date(bool localized) const;
    std::wstring GetVerInfo_Version() const;
    // 558 when the description has no version information.
    std::wstring GetVerInfo_Name() const;
    std::wstring GetVerInfo_Vendor() const;
    std::wstring GetDeviceTypeInformation() const;
    std::wstring GetSubDeviceType() const;
    std::wstring GetDeviceTypeInformationPath() const;
    std::wstring GetDtmDevTypeID() const;
    // The numbers fail as the strict unsigned conversion does ("Input is empty" when missing).
    std::uint32_t GetManufacturerId() const;
    std::uint32_t GetDeviceTypeId() const;
    std::uint32_t GetDtmDevTypeIDVersion() const;

    // A protocols document of the bus categories that support the device; 536 when none does.
    std::wstring ExtractSupportedProtocols() const;
    // A validated protocols document of the required bus categories. A bus category without any
    // communication type counts as required, and gets that entry stored in the description.
    std::wstring ExtractRequiredProtocols();
    // Against the bus categories' ids, ignoring case.
    bool HasProtocol(std::wstring_view protocolId) const;
    bool IsEqual(const CDeviceType& other) const;

    // These four log a failure and answer empty.
    std::wstring GetDeviceIcon(EDeviceGraphicState state) const;
    std::wstring GetDeviceBitmap(EDeviceGraphicState state) const;
    // languageId 0: any language. Documents that carry language ids never fall back to another.
    std::optional<DtmDocumentEntry> GetDtmDocument(EDocumentClassification classification,
                                                   std::uint32_t languageId) const;
    std::wstring GetCurrentDataSetFormat() const;

    // Building. Each success sets the modified flag; children keep their schema order.
    void SetSubDeviceType(std::wstring_view text);
    void SetDeviceTypeId(std::uint32_t id);
    // The four below log a failure and change nothing.
    void SetDeviceTypeInformationFromFile(const std::wstring& path);
    void SetDeviceTypeInformationFromString(std::wstring_view text);
    void SetDtmDevTypeID(std::wstring_view text);
    void SetDtmDevTypeIDVersion(std::int32_t version);
    void SetVersionInfo(std::wstring_view name, std::wstring_view vendor, std::wstring_view version,
                        std::wstring_view date);
    // State None replaces the path of the icon without a graphic state when there is one. A new
    // icon goes in front of the icons already present, as do new bitmaps and documents.
    void AddDeviceIcon(EDeviceGraphicState state, std::wstring_view path);
    void AddDeviceBitmap(EDeviceGraphicState state, std::wstring_view path);
    void AddDtmDocument(EDocumentClassification classification, std::uint32_t languageId, EDocumentKind kind,
                        std::wstring_view label, std::wstring_view location, std::wstring_view parameters);
    void AddBusCategory(std::wstring_view id, std::wstring_view name, EBusCategoryEntries entries);
    void AddCurrentDataSetFormat(std::wstring_view dataSetId, std::wstring_view description);
    // Only logs when there is no current format yet.
    void AddSupportedDataSetFormat(std::wstring_view dataSetId, ELevelOfSupport level, std::wstring_view description);

private:
    // 528 naming the calling operation when there is no description.
    IXMLDOMNode& Element(const std::source_location& where = std::source_location::current()) const;
    XmlNodePtr CreateElement(std::wstring_view name) const;
    XmlNodePtr FindOrCreateChild(IXMLDOMNode& element, std::wstring_view name);
    std::wstring GetText(std::wstring_view xpath, const std::source_location& where) const;
    std::uint32_t GetNumber(std::wstring_view xpath, const std::source_location& where) const;
    void SetAttribute(std::wstring_view name, std::wstring_view value, const std::source_location& where);
    // A failure is logged and changes nothing.
    void SetAttributeLogged(std::wstring_view name, std::wstring_view value, const std::source_location& where);

    XmlNodePtr m_element;
    XmlDocumentPtr m_document;
    bool m_modified = true;
    const IDTMStatus* m_status = nullptr;
};
