#include "fdt/base/BrandingManager.h"

#include "foundation/errors/BaseException.h"
#include "foundation/module/Paths.h"
#include "foundation/threads/CurrentModule.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <shlobj.h>

namespace
{
constexpr std::wstring_view DeviceTypes = L"/DTMBrandingData/SupportedDeviceTypes/DeviceType";

// The path attribute of the element, which must exist, made absolute.
std::wstring PathOf(IXMLDOMNode* element, std::wstring_view query)
{
    if (!element)
        ThrowError(EFrameworkError::InvalidXPath, std::wstring(query));
    return MakeAbsolutePath(CXMLUtilities::GetAttributeValue(element, L"", L"path", true));
}
} // namespace

bool CBrandingManager::Initialize(const std::wstring& path)
{
    try
    {
        XmlDocumentPtr document = GetXMLLoader().LoadFromFile(MakeAbsolutePath(path), false, g_NullNamespaceManager);
        if (document && SelectNode(*document.Get(), L"/DTMBrandingData"))
            m_document = std::move(document);
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return m_document != nullptr;
}

XmlNodePtr CBrandingManager::GetDTMInformation() const
{
    XmlNodePtr information;
    try
    {
        if (!m_document)
            return nullptr;
        const XmlNodePtr source = SelectNode(*m_document.Get(), L"/DTMBrandingData/DTMInformationXML/FDT");
        if (!source)
            return nullptr;
        information = XmlDom::CloneDeep(*source.Get());
        XmlNodePtr list = SelectNode(*information.Get(), L"./DtmInfo/DtmDeviceTypes");
        if (!list)
        {
            const XmlNodePtr dtmInfo = SelectNode(*information.Get(), L"./DtmInfo");
            if (!dtmInfo)
                return information;
            const XmlNodePtr created = XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, L"DtmDeviceTypes",
                                                          L"x-schema:DTMInformationSchema.xml");
            list = XmlDom::AppendChild(*dtmInfo.Get(), *created.Get());
        }
        const XmlNodeListPtr deviceTypes = SelectNodes(*m_document.Get(), DeviceTypes);
        for (long i = 0, count = XmlDom::Length(*deviceTypes.Get()); i < count; ++i)
        {
            const XmlNodePtr deviceType = XmlDom::Item(*deviceTypes.Get(), i);
            constexpr std::wstring_view query = L"./DeviceTypeInfoXML/fdt:DtmDeviceType";
            const XmlNodePtr description = SelectNode(*deviceType.Get(), query);
            if (!description)
                ThrowError(EFrameworkError::InvalidXPath, std::wstring(query));
            const XmlNodePtr copy = XmlDom::CloneDeep(*description.Get());
            XmlDom::AppendChild(*list.Get(), *copy.Get());
        }
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return information;
}

XmlNodePtr CBrandingManager::FindDeviceType(std::wstring_view name) const
{
    const XmlNodeListPtr deviceTypes = SelectNodes(*m_document.Get(), DeviceTypes);
    for (long i = 0, count = XmlDom::Length(*deviceTypes.Get()); i < count; ++i)
    {
        XmlNodePtr deviceType = XmlDom::Item(*deviceTypes.Get(), i);
        if (CXMLUtilities::GetAttributeValue(deviceType.Get(), L"", L"name", false) == name)
            return deviceType;
    }
    return nullptr;
}

XmlNodePtr CBrandingManager::GetDeviceIdentInformation(const std::wstring& deviceTypeName,
                                                       const std::wstring& protocolId) const
{
    try
    {
        if (!m_document)
            return nullptr;
        const XmlNodePtr deviceType = FindDeviceType(deviceTypeName);
        if (!deviceType)
            return nullptr;
        const XmlNodeListPtr entries = SelectNodes(*deviceType.Get(), L"./DTMDeviceIdentInfoXML");
        for (long i = 0, count = XmlDom::Length(*entries.Get()); i < count; ++i)
        {
            const XmlNodePtr entry = XmlDom::Item(*entries.Get(), i);
            if (CXMLUtilities::GetAttributeValue(entry.Get(), L"", L"protocolId", false) == protocolId)
                return SelectNode(*entry.Get(), L"./FDT");
        }
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return nullptr;
}

std::wstring CBrandingManager::GetCompanyLogoPath() const
{
    try
    {
        if (m_document)
            return PathOf(SelectNode(*m_document.Get(), L"/DTMBrandingData/CompanyLogo").Get(), L"CompanyLogo");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::wstring CBrandingManager::GetAboutFilePath() const
{
    try
    {
        if (m_document)
            return PathOf(SelectNode(*m_document.Get(), L"/DTMBrandingData/AboutFile").Get(), L"AboutFile");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::wstring CBrandingManager::DeviceTypePath(std::wstring_view deviceTypeName, std::wstring_view element) const
{
    const XmlNodePtr deviceType = FindDeviceType(deviceTypeName);
    const std::wstring query = L"./" + std::wstring(element);
    return PathOf(deviceType ? SelectNode(*deviceType.Get(), query).Get() : nullptr, query);
}

std::wstring CBrandingManager::GetDevicePicturePath(const std::wstring& deviceTypeName) const
{
    try
    {
        if (m_document)
            return DeviceTypePath(deviceTypeName, L"DevicePicture");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::wstring CBrandingManager::GetDeviceIconPath(const std::wstring& deviceTypeName) const
{
    try
    {
        if (m_document)
            return DeviceTypePath(deviceTypeName, L"DeviceIcon");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::wstring CBrandingManager::GetLargeDevicePicturePath(const std::wstring& deviceTypeName) const
{
    try
    {
        if (!m_document)
            return {};
        if (!deviceTypeName.empty())
            return DeviceTypePath(deviceTypeName, L"LargeDevicePicture");
        return PathOf(SelectNode(*m_document.Get(), L"//LargeDevicePicture").Get(), L"//LargeDevicePicture");
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    return {};
}

std::wstring GetOwnModuleDirectory()
{
    return GetModuleDirectory(CurrentModule());
}

std::wstring MakeAbsolutePath(std::wstring_view path)
{
    if (path.find(L":\\") != std::wstring_view::npos || path.starts_with(L"\\\\"))
        return std::wstring(path);
    return CombinePath(GetOwnModuleDirectory(), path);
}

bool CreateDirectoryPath(const std::wstring& folder)
{
    return SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) == ERROR_SUCCESS;
}

std::wstring GetApplicationDataFolder()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    std::wstring result(folder);
    while (!result.empty() && result.back() == L'\\')
        result.pop_back();
    return result;
}
