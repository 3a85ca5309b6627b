/*
 * Builds and updates a list of entries for the child DTMs that the container services name.
 * Refresh creates one entry with its own bus information per child, and Initialize hands over to
 * Load, which fetches the child through a CDTMProxy and copies values out of its parameter
 * document. WriteBusInformation goes the other way, from XML into the child, and then loads again.
 * Entries keep the services pointer without owning it, so the services must outlive the entries'
 * use.
 */
#include "fdt/channels/LinkedDTMList.h"

#include "fdt/channels/BusInformationFactory.h"
#include "fdt/channels/DTMProxy.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/services/ContainerServices.h"
#include "foundation/errors/BaseException.h"
#include "foundation/xml/XMLUtilities.h"

namespace
{
std::wstring Trace(std::string_view function, const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(function, "LinkedDTMList", where.line());
}
} // namespace

bool CLinkedDTMImpl::Initialize(const std::wstring& systemTag, std::unique_ptr<CBusInformation> busInformation,
                                IContainerServices* services)
{
    m_systemTag = systemTag;
    m_busInformation = std::move(busInformation);
    m_services = services;
    return Load();
}

bool CLinkedDTMImpl::Load()
{
    try
    {
        if (m_services == nullptr || m_busInformation == nullptr)
        {
            ThrowError(EFrameworkError::NotInitialized, L"CLinkedDTMImpl");
        }
        // The proxy hands the child back when it goes, also when reading it failed.
        CDTMProxy proxy(*m_services, m_systemTag);
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, {});
        proxy.GetBusInformation(document);
        IXMLDOMNode* root = document.GetDocument().Get();
        std::wstring tag = CXMLUtilities::GetNodeValue(root, L"//DtmDevice/@fdt:tag", false);
        std::wstring deviceTypeName =
            CXMLUtilities::GetNodeValue(root, L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", false);
        document.WriteTo(*m_busInformation);
        // The members are set last, after the reads that can throw, so a failed load leaves the
        // old tag and device type name in place.
        m_tag = std::move(tag);
        m_deviceTypeName = std::move(deviceTypeName);
        return true;
    }
    catch (...)
    {
        LogCurrent({}, Trace({}));
        return false;
    }
}

void CLinkedDTMImpl::WriteBusInformation(const std::wstring& xml)
{
    if (m_services == nullptr || m_busInformation == nullptr)
    {
        ThrowError(EFrameworkError::NotInitialized, L"CLinkedDTMImpl");
    }
    {
        // The block ends the proxy's loan before Load below fetches the same child with a proxy of
        // its own.
        CDTMProxy proxy(*m_services, m_systemTag);
        // Parsing works on a clone, so XML that fails to parse or an address that the child
        // refuses leaves m_busInformation as it was.
        const std::unique_ptr<CBusInformation> requested = m_busInformation->Clone();
        requested->Parse(xml);
        proxy.SetBusInformation(*requested);
    }
    Load();
}

std::wstring CLinkedDTMImpl::GetBusInformationXML() const
{
    return m_busInformation != nullptr ? m_busInformation->GetBusInformationXML() : std::wstring();
}

CLinkedDTM& CLinkedDTMListImpl::GetAt(std::int32_t index) const
{
    // Checked before the count: -1 would pass the comparison below and turn into a huge index in
    // the cast to size_t.
    if (index < 0)
    {
        throw std::out_of_range("CLinkedDTMListImpl::GetAt");
    }
    if (index >= GetCount())
    {
        throw CBaseException(Trace("CLinkedDTMListImpl::GetAt"), EFrameworkError::InvalidIndex);
    }
    return *m_entries[static_cast<std::size_t>(index)];
}

void CLinkedDTMListImpl::Refresh(const std::wstring& systemTag, const std::wstring& channelPath,
                                 const std::wstring& protocolId)
{
    if (m_services == nullptr)
    {
        throw CBaseException(Trace("CLinkedDTMListImpl::Refresh"), EFrameworkError::NotInitialized);
    }
    // Emptied first, so when the services throw, the list is empty and does not show the children
    // of an earlier call.
    Clear();
    std::vector<std::wstring> children;
    m_services->GetLinkedDTMs(systemTag, channelPath, children);
    for (const std::wstring& child : children)
    {
        std::unique_ptr<CBusInformation> busInformation = CreateBusInformation(protocolId);
        if (busInformation == nullptr)
        {
            throw CBaseException(Trace("CLinkedDTMListImpl::Refresh"), EFrameworkError::ProtocolNotSupported,
                                 protocolId);
        }
        auto entry = std::make_unique<CLinkedDTMImpl>();
        if (entry->Initialize(child, std::move(busInformation), m_services))
        {
            m_entries.push_back(std::move(entry));
        }
    }
}
