#include "fdt/documents/DTMInformationDocument.h"

#include "fdt/documents/DeviceType.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/Translator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
std::uint32_t ReadNumber(IXMLDOMNode* document, std::wstring_view xpath)
{
    return CConversions::to_unsigned_long(CXMLUtilities::GetNodeValue(document, xpath, false), 10);
}
} // namespace

bool CDTMInformationDocumentImpl::ForNewerFrame() const
{
    if (!m_status)
        ThrowError(EFrameworkError::NotInitialized, L"status");
    return static_cast<std::int32_t>(m_status->GetFdtVersion()) >= 1;
}

void CDTMInformationDocumentImpl::SetFdtVersion(const FdtVersionNumbers& version)
{
    try
    {
        const auto write = [&](std::wstring_view name, std::uint32_t value) {
            CXMLUtilities::SetAttributeValue(m_document.Get(), L"//FDTVersion", name, std::to_wstring(value));
        };
        write(L"major", version.major);
        write(L"minor", version.minor);
        if (ForNewerFrame())
        {
            write(L"release", version.release);
            write(L"build", version.build);
        }
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

FdtVersionNumbers CDTMInformationDocumentImpl::GetFdtVersion() const
{
    try
    {
        FdtVersionNumbers version;
        version.major = ReadNumber(m_document.Get(), L"//FDTVersion/@major");
        version.minor = ReadNumber(m_document.Get(), L"//FDTVersion/@minor");
        if (ForNewerFrame())
        {
            version.release = ReadNumber(m_document.Get(), L"//FDTVersion/@release");
            version.build = ReadNumber(m_document.Get(), L"//FDTVersion/@build");
        }
        return version;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMInformationDocumentImpl::SetVersionInformation(std::wstring_view name, std::wstring_view vendor,
                                                        std::wstring_view version, std::wstring_view date)
{
    try
    {
        constexpr std::wstring_view query = L"//DtmInfo/fdt:VersionInformation";
        CXMLUtilities::SetAttributeValue(m_document.Get(), query, L"name", name);
        CXMLUtilities::SetAttributeValue(m_document.Get(), query, L"vendor", vendor);
        CXMLUtilities::SetAttributeValue(m_document.Get(), query, L"version", version);
        CXMLUtilities::SetAttributeValue(m_document.Get(), query, L"date", date);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMInformationDocumentImpl::AddSchemaPath(std::wstring_view busCategory, std::wstring_view path)
{
    try
    {
        IXMLDOMNode& document = XmlDom::Required(m_document.Get());
        XmlElementPtr root;
        XmlDom::Check(m_document->get_documentElement(&root));
        XmlNodePtr rootNode;
        XmlDom::Check(XmlDom::Required(root.Get()).QueryInterface(IID_PPV_ARGS(&rootNode)));
        const std::wstring rootNamespace = XmlDom::NamespaceUri(*rootNode.Get());

        XmlNodePtr paths = SelectNode(document, L"//DtmSchemaPaths");
        if (!paths)
        {
            const XmlNodePtr info = SelectNode(document, L"//DtmInfo");
            const XmlNodePtr created =
                XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, L"DtmSchemaPaths", rootNamespace);
            constexpr std::wstring_view before[] = {L"FDTVersion", L"fdt:VersionInformation"};
            CXMLUtilities::InsertChildInOrder(info.Get(), created.Get(), before);
            paths = SelectNode(document, L"//DtmSchemaPaths");
            if (!paths)
                ThrowError(EFrameworkError::InvalidXmlFormat);
        }
        const XmlNodePtr entry = XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, L"DtmSchemaPath", rootNamespace);
        CXMLUtilities::SetAttributeValue(entry.Get(), L".", L"fdt:busCategory", busCategory);
        CXMLUtilities::SetAttributeValue(entry.Get(), L".", L"fdt:path", path);
        CXMLUtilities::InsertChild(paths.Get(), entry.Get(), false, true);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMInformationDocumentImpl::AddDeviceType(const CDeviceType* deviceType)
{
    if (!deviceType)
        return;
    try
    {
        const XmlNodePtr copy = deviceType->GetNode();
        CXMLUtilities::InsertChildAt(m_document.Get(), L"//DtmDeviceTypes", copy.Get(), false, false);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

std::wstring CDTMInformationDocumentImpl::GetXML() const
{
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    return XmlDom::Xml(*m_document.Get());
}

void CDTMInformationDocumentImpl::LoadTemplate(std::wstring_view xml)
{
    try
    {
        m_document.Reset();
        m_document = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
        Translate();
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMInformationDocumentImpl::LoadTemplateFromFile(std::wstring_view path)
{
    try
    {
        m_document.Reset();
        m_document = GetXMLLoader().LoadFromFile(path, false, g_FdtNamespaceManager);
        Translate();
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMInformationDocumentImpl::Translate()
{
    try
    {
        CTranslator().TranslateAttributeValues(m_document.Get());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

std::int32_t CDTMInformationDocumentImpl::GetDeviceTypeCount() const
{
    try
    {
        const XmlNodeListPtr types = SelectNodes(XmlDom::Required(m_document.Get()), L"//fdt:DtmDeviceType");
        return XmlDom::Length(*types.Get());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

bool CDTMInformationDocumentImpl::GetDeviceType(std::int32_t index, CDeviceType& deviceType) const
{
    try
    {
        if (index >= GetDeviceTypeCount() || index < 0)
            return false;
        XmlNodePtr element =
            SelectNode(*m_document.Get(), L"//DtmDeviceTypes/fdt:DtmDeviceType[" + std::to_wstring(index) + L"]");
        if (!element)
            return false;
        deviceType.Attach(m_document, std::move(element), m_status);
        return true;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

bool CDTMInformationDocumentImpl::ContainsDeviceType(const CDeviceType& deviceType) const
{
    for (std::int32_t i = 0; i < GetDeviceTypeCount(); ++i)
    {
        // A position that is not a device type of DtmDeviceTypes is skipped rather than read.
        CDeviceType candidate;
        if (!GetDeviceType(i, candidate))
            continue;
        // The probe is read only against a candidate: a document without device types answers
        // false whatever the probe holds.
        if (candidate.GetDtmDevTypeID() == deviceType.GetDtmDevTypeID() &&
            candidate.GetVerInfo_Name() == deviceType.GetVerInfo_Name())
            return true;
    }
    return false;
}
