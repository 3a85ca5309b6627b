#include "fdt/documents/DeviceType.h"

#include "fdt/documents/DocumentXml.h"
#include "fdt/documents/XMLComparer.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

using DocumentXml::Attribute;
using DocumentXml::SelectAll;

namespace
{
constexpr std::wstring_view fdtNamespace = L"x-schema:FDTDataTypesSchema.xml";
constexpr std::wstring_view protocolsHead = L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                                            L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>";
constexpr std::wstring_view protocolsTail = L"</fdt:BusCategories></FDT>";

// The children of fdt:DtmDeviceType in their schema order. A new child goes in front of the
// first child that is not one of the names before its own.
constexpr std::array<std::wstring_view, 8> childOrder = {
    L"fdt:VersionInformation", L"fdt:SupportedLanguages", L"fdt:BusCategories",     L"fdt:DeviceIcon",
    L"fdt:DtmDocuments",       L"fdt:DeviceBitmap",       L"fdt:ClassificationIds", L"fdt:DataSetFormats",
};

std::span<const std::wstring_view> Predecessors(std::wstring_view name)
{
    const auto at = std::find(childOrder.begin(), childOrder.end(), name);
    return {childOrder.begin(), at};
}

std::wstring Source(const std::source_location& where)
{
    return FormatSourceLocation(where);
}

std::wstring ReadAnsiFile(const std::wstring& path)
{
    const std::unique_ptr<void, decltype(&CloseHandle)> file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        &CloseHandle);
    if (file.get() == INVALID_HANDLE_VALUE)
        ThrowError(EFrameworkError::MissingFile, path);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
        return {};
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return {};
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return text;
}
} // namespace

CDeviceType::CDeviceType(const std::wstring& xml, const IDTMStatus* status) : m_status(status)
{
    ReadFromXML(xml);
    m_modified = true;
}

void CDeviceType::ReadFromXML(const std::wstring& xml)
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, [] { return CLogRecord{FormatSourceLocation(), {}, {}}; });
    try
    {
        XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
        XmlNodePtr element = SelectNode(*document.Get(), L"//fdt:DtmDeviceType");
        if (!element)
            ThrowError(EFrameworkError::InvalidXmlFormat, LogExcerpt(xml));
        m_document = std::move(document);
        m_element = std::move(element);
        m_modified = false;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

std::wstring CDeviceType::WriteToXML() const
{
    return CXMLUtilities::StandAloneXml(Element());
}

void CDeviceType::Attach(XmlDocumentPtr document, XmlNodePtr element, const IDTMStatus* status)
{
    m_document = std::move(document);
    m_element = std::move(element);
    m_status = status;
    m_modified = false;
}

void CDeviceType::CopyTo(CDeviceType& target) const
{
    target.m_element = m_element;
    target.m_document = m_document;
    target.m_status = m_status;
    target.m_modified = m_modified;
}

XmlNodePtr CDeviceType::GetNode() const
{
    return XmlDom::CloneDeep(Element());
}

IXMLDOMNode& CDeviceType::Element(const std::source_location& where) const
{
    if (!m_element)
        throw CBaseException(Source(where), EFrameworkError::NotInitialized);
    return *m_element.Get();
}

std::wstring CDeviceType::GetText(std::wstring_view xpath, const std::source_location& where) const
{
    return CXMLUtilities::GetNodeValue(&Element(where), xpath, false);
}

std::uint32_t CDeviceType::GetNumber(std::wstring_view xpath, const std::source_location& where) const
{
    return CConversions::to_unsigned_long(GetText(xpath, where), 10);
}

std::wstring CDeviceType::GetVerInfo_Date(bool localized) const
{
    IXMLDOMNode& element = Element();
    const XmlNodePtr date = SelectNode(element, L"fdt:VersionInformation/@date");
    if (!date)
        return {};
    const std::wstring text = XmlDom::NodeValue(*date.Get());
    if (!localized)
        return text;
    _variant_t value(text.c_str());
    value.ChangeType(VT_DATE);
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(value.date, &time))
        XmlDom::ThrowComError(DISP_E_TYPEMISMATCH);
    wchar_t buffer[255] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, buffer, 255);
    return buffer;
}

std::wstring CDeviceType::GetVerInfo_Version() const
{
    return GetText(L"fdt:VersionInformation/@version", std::source_location::current());
}

std::wstring CDeviceType::GetVerInfo_Name() const
{
    return CXMLUtilities::GetNodeValue(&Element(), L"fdt:VersionInformation/@name", true);
}

std::wstring CDeviceType::GetVerInfo_Vendor() const
{
    return GetText(L"fdt:VersionInformation/@vendor", std::source_location::current());
}

std::wstring CDeviceType::GetDeviceTypeInformation() const
{
    return GetText(L"@deviceTypeInformation", std::source_location::current());
}

std::wstring CDeviceType::GetSubDeviceType() const
{
    return GetText(L"@subDeviceType", std::source_location::current());
}

std::wstring CDeviceType::GetDeviceTypeInformationPath() const
{
    return GetText(L"@deviceTypeInformationPath", std::source_location::current());
}

std::wstring CDeviceType::GetDtmDevTypeID() const
{
    return GetText(L"@dtmDevTypeID", std::source_location::current());
}

std::uint32_t CDeviceType::GetManufacturerId() const
{
    return GetNumber(L"@manufacturerId", std::source_location::current());
}

std::uint32_t CDeviceType::GetDeviceTypeId() const
{
    return GetNumber(L"@deviceTypeId", std::source_location::current());
}

std::uint32_t CDeviceType::GetDtmDevTypeIDVersion() const
{
    return GetNumber(L"@dtmDevTypeIDVersion", std::source_location::current());
}

std::wstring CDeviceType::ExtractSupportedProtocols() const
{
    const auto categories =
        SelectAll(Element(), L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='supported']");
    if (categories.empty())
        ThrowError(EFrameworkError::NoProtocols);
    std::wstring text(protocolsHead);
    for (const auto& category : categories)
        text += XmlDom::Xml(*category.Get());
    return text.append(protocolsTail);
}

std::wstring CDeviceType::ExtractRequiredProtocols()
{
    IXMLDOMNode& element = Element();
    std::wstring text(protocolsHead);
    bool any = false;
    for (const auto& category :
         SelectAll(element, L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']"))
    {
        text += XmlDom::Xml(*category.Get());
        any = true;
    }
    for (const auto& category : SelectAll(element, L".//fdt:BusCategory[not(fdt:CommunicationTypeEntry)]"))
    {
        const XmlNodePtr entry = CreateElement(L"fdt:CommunicationTypeEntry");
        CXMLUtilities::SetAttributeValue(entry.Get(), L"", L"communicationType", L"required");
        CXMLUtilities::InsertChildInOrder(category.Get(), entry.Get(), {});
        text += XmlDom::Xml(*category.Get());
        any = true;
    }
    if (!any)
        ThrowError(EFrameworkError::NoProtocols);
    text.append(protocolsTail);
    GetXMLLoader().Validate(FormatSourceLocation(), text, true);
    return text;
}

bool CDeviceType::HasProtocol(std::wstring_view protocolId) const
{
    for (const auto& id : SelectAll(Element(), L".//fdt:BusCategory/@busCategory"))
        if (CStringUtilities::Equals(XmlDom::NodeValue(*id.Get()), protocolId, true))
            return true;
    return false;
}

bool CDeviceType::IsEqual(const CDeviceType& other) const
{
    return CXMLComparer().Compare(m_element.Get(), other.m_element.Get());
}

std::wstring CDeviceType::GetDeviceIcon(EDeviceGraphicState state) const
{
    IXMLDOMNode& element = Element();
    try
    {
        const std::wstring stateText = DeviceGraphicStateToString(state);
        const auto icons = SelectAll(element, L".//fdt:DeviceIcon");
        if (icons.size() == 1)
        {
            const std::wstring iconState = Attribute(*icons.front().Get(), L"deviceGraphicState");
            return iconState.empty() || iconState == stateText ? Attribute(*icons.front().Get(), L"path")
                                                               : std::wstring();
        }
        for (const auto& icon : icons)
            if (Attribute(*icon.Get(), L"deviceGraphicState") == stateText)
                return Attribute(*icon.Get(), L"path");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::wstring CDeviceType::GetDeviceBitmap(EDeviceGraphicState state) const
{
    IXMLDOMNode& element = Element();
    try
    {
        const std::wstring stateText = DeviceGraphicStateToString(state);
        for (const auto& bitmap : SelectAll(element, L".//fdt:DeviceBitmap"))
            if (Attribute(*bitmap.Get(), L"deviceGraphicState") == stateText)
                return Attribute(*bitmap.Get(), L"path");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::optional<DtmDocumentEntry> CDeviceType::GetDtmDocument(EDocumentClassification classification,
                                                            std::uint32_t languageId) const
{
    IXMLDOMNode& element = Element();
    try
    {
        // Compared in code rather than pasted into the query: the texts come from outside.
        const std::wstring classText = DocumentClassificationToString(classification);
        const std::wstring languageText = std::to_wstring(languageId);
        const bool byLanguage = languageId != 0 && SelectNode(element, L".//fdt:DtmDocument[@documentLanguageId]");
        for (const auto& document : SelectAll(element, L".//fdt:DtmDocument"))
        {
            IXMLDOMNode& node = *document.Get();
            if (!DocumentXml::HasAttribute(node, L"documentClassification") ||
                Attribute(node, L"documentClassification") != classText)
                continue;
            if (byLanguage && (!DocumentXml::HasAttribute(node, L"documentLanguageId") ||
                               Attribute(node, L"documentLanguageId") != languageText))
                continue;
            DtmDocumentEntry entry;
            entry.label = Attribute(node, L"label");
            if (const XmlNodePtr file = SelectNode(node, L"fdt:DocumentFile"))
                entry.location = Attribute(*file.Get(), L"file");
            else if (const XmlNodePtr url = SelectNode(node, L"fdt:DocumentUrl"))
            {
                entry.kind = EDocumentKind::Url;
                entry.location = Attribute(*url.Get(), L"url");
            }
            else if (const XmlNodePtr exe = SelectNode(node, L"fdt:DocumentExe"))
            {
                entry.kind = EDocumentKind::Executable;
                entry.location = Attribute(*exe.Get(), L"file");
                entry.parameters = Attribute(*exe.Get(), L"parameters");
            }
            else
                return std::nullopt;
            return entry;
        }
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return std::nullopt;
}

std::wstring CDeviceType::GetCurrentDataSetFormat() const
{
    IXMLDOMNode& element = Element();
    try
    {
        return Attribute(element, L".//fdt:DataSetFormats/fdt:Current", L"dataSetID");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

XmlNodePtr CDeviceType::CreateElement(std::wstring_view name) const
{
    return XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, name, fdtNamespace);
}

// The container child of the description, made and put in its schema place when missing.
XmlNodePtr CDeviceType::FindOrCreateChild(IXMLDOMNode& element, std::wstring_view name)
{
    const std::wstring query = L".//" + std::wstring(name);
    if (XmlNodePtr found = SelectNode(element, query))
        return found;
    const XmlNodePtr created = CreateElement(name);
    CXMLUtilities::InsertChildInOrder(&element, created.Get(), Predecessors(name));
    XmlNodePtr found = SelectNode(element, query);
    if (!found)
        ThrowError(EFrameworkError::OutOfMemory, std::wstring(name));
    return found;
}

void CDeviceType::SetAttribute(std::wstring_view name, std::wstring_view value, const std::source_location& where)
{
    CXMLUtilities::SetAttributeValue(&Element(where), L"", name, value);
    m_modified = true;
}

void CDeviceType::SetSubDeviceType(std::wstring_view text)
{
    SetAttribute(L"subDeviceType", text, std::source_location::current());
}

void CDeviceType::SetDeviceTypeId(std::uint32_t id)
{
    SetAttribute(L"deviceTypeId", std::to_wstring(id), std::source_location::current());
}

void CDeviceType::SetDeviceTypeInformationFromFile(const std::wstring& path)
{
    IXMLDOMNode& element = Element();
    try
    {
        const std::wstring text = ReadAnsiFile(path);
        if (!text.empty())
        {
            CXMLUtilities::SetAttributeValue(&element, L"", L"deviceTypeInformation", text);
            m_modified = true;
        }
        if (m_status && static_cast<std::int32_t>(m_status->GetFdtVersion()) > 0)
        {
            CXMLUtilities::SetAttributeValue(&element, L"", L"deviceTypeInformationPath", path);
            m_modified = true;
        }
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
}

void CDeviceType::SetDeviceTypeInformationFromString(std::wstring_view text)
{
    SetAttributeLogged(L"deviceTypeInformation", text, std::source_location::current());
}

void CDeviceType::SetDtmDevTypeID(std::wstring_view text)
{
    SetAttributeLogged(L"dtmDevTypeID", text, std::source_location::current());
}

void CDeviceType::SetDtmDevTypeIDVersion(std::int32_t version)
{
    SetAttributeLogged(L"dtmDevTypeIDVersion", std::to_wstring(version), std::source_location::current());
}

void CDeviceType::SetAttributeLogged(std::wstring_view name, std::wstring_view value, const std::source_location& where)
{
    IXMLDOMNode& element = Element(where);
    try
    {
        CXMLUtilities::SetAttributeValue(&element, L"", name, value);
        m_modified = true;
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation(where));
    }
}

void CDeviceType::SetVersionInfo(std::wstring_view name, std::wstring_view vendor, std::wstring_view version,
                                 std::wstring_view date)
{
    IXMLDOMNode& element = Element();
    try
    {
        XmlNodePtr info = SelectNode(element, L"./fdt:VersionInformation");
        if (!info)
        {
            CXMLUtilities::InsertChild(&element, CreateElement(L"fdt:VersionInformation").Get(), false, true);
            info = SelectNode(element, L"./fdt:VersionInformation");
            if (!info)
                ThrowError(EFrameworkError::OutOfMemory);
        }
        CXMLUtilities::SetAttributeValue(info.Get(), L"", L"name", name);
        CXMLUtilities::SetAttributeValue(info.Get(), L"", L"vendor", vendor);
        CXMLUtilities::SetAttributeValue(info.Get(), L"", L"version", version);
        CXMLUtilities::SetAttributeValue(info.Get(), L"", L"date", date);
        m_modified = true;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDeviceType::AddDeviceIcon(EDeviceGraphicState state, std::wstring_view path)
{
    IXMLDOMNode& element = Element();
    if (state == EDeviceGraphicState::None)
    {
        if (const XmlNodePtr icon = SelectNode(element, L".//fdt:DeviceIcon[not(@deviceGraphicState)]"))
        {
            CXMLUtilities::SetAttributeValue(icon.Get(), L"", L"path", path);
            m_modified = true;
            return;
        }
    }
    const XmlNodePtr icon = CreateElement(L"fdt:DeviceIcon");
    if (state != EDeviceGraphicState::None)
        CXMLUtilities::SetAttributeValue(icon.Get(), L"", L"deviceGraphicState", DeviceGraphicStateToString(state));
    CXMLUtilities::SetAttributeValue(icon.Get(), L"", L"path", path);
    CXMLUtilities::InsertChildInOrder(&element, icon.Get(), Predecessors(L"fdt:DeviceIcon"));
    m_modified = true;
}

void CDeviceType::AddDeviceBitmap(EDeviceGraphicState state, std::wstring_view path)
{
    IXMLDOMNode& element = Element();
    const XmlNodePtr bitmap = CreateElement(L"fdt:DeviceBitmap");
    CXMLUtilities::SetAttributeValue(bitmap.Get(), L"", L"deviceGraphicState", DeviceGraphicStateToString(state));
    CXMLUtilities::SetAttributeValue(bitmap.Get(), L"", L"path", path);
    CXMLUtilities::InsertChildInOrder(&element, bitmap.Get(), Predecessors(L"fdt:DeviceBitmap"));
    m_modified = true;
}

void CDeviceType::AddDtmDocument(EDocumentClassification classification, std::uint32_t languageId, EDocumentKind kind,
                                 std::wstring_view label, std::wstring_view location, std::wstring_view parameters)
{
    IXMLDOMNode& element = Element();
    const XmlNodePtr document = CreateElement(L"fdt:DtmDocument");
    CXMLUtilities::SetAttributeValue(document.Get(), L"", L"label", label);
    CXMLUtilities::SetAttributeValue(document.Get(), L"", L"documentClassification",
                                     DocumentClassificationToString(classification));
    if (languageId != 0)
        CXMLUtilities::SetAttributeValue(document.Get(), L"", L"documentLanguageId", std::to_wstring(languageId));
    XmlNodePtr reference;
    switch (kind)
    {
    case EDocumentKind::File:
        reference = CreateElement(L"fdt:DocumentFile");
        CXMLUtilities::SetAttributeValue(reference.Get(), L"", L"file", location);
        break;
    case EDocumentKind::Url:
        reference = CreateElement(L"fdt:DocumentUrl");
        CXMLUtilities::SetAttributeValue(reference.Get(), L"", L"url", location);
        break;
    case EDocumentKind::Executable:
        reference = CreateElement(L"fdt:DocumentExe");
        CXMLUtilities::SetAttributeValue(reference.Get(), L"", L"file", location);
        CXMLUtilities::SetAttributeValue(reference.Get(), L"", L"parameters", parameters);
        break;
    }
    CXMLUtilities::InsertChild(document.Get(), reference.Get(), false, true);
    const XmlNodePtr documents = FindOrCreateChild(element, L"fdt:DtmDocuments");
    CXMLUtilities::InsertChild(documents.Get(), document.Get(), false, true);
    m_modified = true;
}

void CDeviceType::AddBusCategory(std::wstring_view id, std::wstring_view name, EBusCategoryEntries entries)
{
    IXMLDOMNode& element = Element();
    const XmlNodePtr categories = FindOrCreateChild(element, L"fdt:BusCategories");
    const XmlNodePtr category = CreateElement(L"fdt:BusCategory");
    CXMLUtilities::SetAttributeValue(category.Get(), L"", L"busCategory", id);
    if (!name.empty())
        CXMLUtilities::SetAttributeValue(category.Get(), L"", L"busCategoryName", name);
    const auto addEntry = [&](std::wstring_view type) {
        const XmlNodePtr entry = CreateElement(L"fdt:CommunicationTypeEntry");
        CXMLUtilities::SetAttributeValue(entry.Get(), L"", L"communicationType", type);
        CXMLUtilities::InsertChild(category.Get(), entry.Get(), false, true);
    };
    if (entries == EBusCategoryEntries::Required || entries == EBusCategoryEntries::Both)
        addEntry(L"required");
    if (entries == EBusCategoryEntries::Supported || entries == EBusCategoryEntries::Both)
        addEntry(L"supported");
    CXMLUtilities::InsertChild(categories.Get(), category.Get(), false, true);
    m_modified = true;
}

void CDeviceType::AddCurrentDataSetFormat(std::wstring_view dataSetId, std::wstring_view description)
{
    IXMLDOMNode& element = Element();
    const XmlNodePtr formats = FindOrCreateChild(element, L"fdt:DataSetFormats");
    if (const XmlNodePtr current = SelectNode(*formats.Get(), L".//fdt:Current"))
    {
        CXMLUtilities::SetAttributeValue(current.Get(), L"", L"dataSetID", dataSetId);
        CXMLUtilities::SetAttributeValue(current.Get(), L"", L"description", description);
    }
    else
    {
        const XmlNodePtr created = CreateElement(L"fdt:Current");
        CXMLUtilities::SetAttributeValue(created.Get(), L"", L"dataSetID", dataSetId);
        if (!description.empty())
            CXMLUtilities::SetAttributeValue(created.Get(), L"", L"description", description);
        CXMLUtilities::InsertChild(formats.Get(), created.Get(), false, true);
    }
    m_modified = true;
}

void CDeviceType::AddSupportedDataSetFormat(std::wstring_view dataSetId, ELevelOfSupport level,
                                            std::wstring_view description)
{
    IXMLDOMNode& element = Element();
    const XmlNodePtr formats = SelectNode(element, L".//fdt:DataSetFormats");
    if (!formats)
    {
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, {}, FormatSourceLocation(),
                        L"You should call CDeviceType::AddCurrentDataSetFormat first.", {});
        return;
    }
    const XmlNodePtr supported = CreateElement(L"fdt:Supported");
    CXMLUtilities::SetAttributeValue(supported.Get(), L"", L"dataSetID", dataSetId);
    CXMLUtilities::SetAttributeValue(supported.Get(), L"", L"levelOfSupport", LevelOfSupportToString(level));
    CXMLUtilities::SetAttributeValue(supported.Get(), L"", L"description", description);
    CXMLUtilities::InsertChild(formats.Get(), supported.Get(), false, false);
    m_modified = true;
}
