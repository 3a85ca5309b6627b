#pragma once
// A device's address on its parent channel's bus, as the BusInformation element of the FDT
// parameter document carries it. The derived classes read and write the bus-specific child;
// the base is the persistable item (the persistence manager stores WriteToXML and hands it
// back to ReadFromXML) and keeps the modified flag.
//
// Calls from one thread at a time.
#include "fdt/documents/BusInformation.h"
#include "foundation/text/StringObject.h"
#include "foundation/xml/MsXml.h"

#include <memory>
#include <string>
#include <string_view>

class CBusInformation : public IPersistence, public IBusInformation
{
public:
    ~CBusInformation() override = default;

    // Parse, then clears the modified flag. A failing Parse leaves the flag as it was.
    void ReadFromXML(const std::wstring& xml) override;
    std::wstring WriteToXML() const override { return GetBusInformationXML(); }
    bool IsModified() const override { return m_modified; }
    void ClearModified() override { m_modified = false; }

    // Reads the bus-specific values from any XML text holding a BusInformation element; sets the
    // modified flag when it took values over.
    void Parse(const std::wstring& xml) override = 0;
    virtual std::wstring GetBusInformationXML() const = 0;
    // Same address; an object of another kind is logged and never equal.
    virtual bool IsEqual(const CBusInformation& other) const = 0;
    // A copy that counts as new, so it carries the modified flag.
    virtual std::unique_ptr<CBusInformation> Clone() const = 0;
    // A deep copy of the BusInformation element, for insertion into another document.
    XmlNodePtr GetNode() override = 0;

protected:
    CBusInformation() = default;
    CBusInformation(const CBusInformation&) = delete;
    CBusInformation& operator=(const CBusInformation&) = delete;

    void SetModified() { m_modified = true; }

private:
    bool m_modified = true;
};

namespace BusInformationXml
{
// The start of every written BusInformation element, up to and including its line feed.
inline constexpr std::wstring_view Opening = L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml' "
                                             L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\n";
inline constexpr std::wstring_view Closing = L"/>\n</BusInformation>";

// `name='value' `, the value escaped for a single-quoted attribute.
void AppendAttribute(std::wstring& text, std::wstring_view name, std::wstring_view value);
// The optional fdt:readAccess and fdt:writeAccess attributes, each written only when it is set.
void AppendAccess(std::wstring& text, std::wstring_view readAccess, std::wstring_view writeAccess);
// The written form loaded into a document of its own (no validation), and a deep copy of its
// BusInformation element.
XmlNodePtr CloneElement(std::wstring_view written);
} // namespace BusInformationXml
