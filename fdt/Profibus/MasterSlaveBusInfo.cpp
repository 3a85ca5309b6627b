#include "fdt/Profibus/MasterSlaveBusInfo.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
constexpr std::wstring_view AddressPath = L"//BusInformation/MasterSlaveBus/@busAddress";
constexpr std::wstring_view ConfigurationPath = L"//BusInformation/MasterSlaveBus/@busMasterConfigurationPart";
constexpr std::wstring_view ReadAccessPath = L"//BusInformation/MasterSlaveBus/@fdt:readAccess";
constexpr std::wstring_view WriteAccessPath = L"//BusInformation/MasterSlaveBus/@fdt:writeAccess";
} // namespace

void CMasterSlaveBusInfo::Parse(const std::wstring& xml)
{
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
        IXMLDOMNode& root = XmlDom::Required(document.Get());
        if (!SelectNode(root, L"//BusInformation"))
        {
            Clear();
            SetModified();
            return;
        }
        std::wstring address = CXMLUtilities::GetNodeValue(&root, AddressPath, true);
        CConversions::to_unsigned_long(address);
        std::wstring configuration = CXMLUtilities::GetNodeValue(&root, ConfigurationPath, true);
        m_readAccess = CXMLUtilities::GetNodeValue(&root, ReadAccessPath, false);
        m_writeAccess = CXMLUtilities::GetNodeValue(&root, WriteAccessPath, false);
        m_busAddress = std::move(address);
        m_configurationPart = std::move(configuration);
        SetModified();
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CMasterSlaveBusInfo::Parse", __FILE__, __LINE__));
    }
}

std::wstring CMasterSlaveBusInfo::GetBusInformationXML() const
{
    std::wstring text(BusInformationXml::Opening);
    text += L"<MasterSlaveBus ";
    BusInformationXml::AppendAttribute(text, L"busAddress", m_busAddress);
    BusInformationXml::AppendAttribute(text, L"busMasterConfigurationPart", m_configurationPart);
    BusInformationXml::AppendAccess(text, m_readAccess, m_writeAccess);
    text += BusInformationXml::Closing;
    return text;
}

bool CMasterSlaveBusInfo::IsEqual(const CBusInformation& other) const
{
    try
    {
        const auto& bus = dynamic_cast<const CMasterSlaveBusInfo&>(other);
        return bus.m_busAddress == m_busAddress && bus.m_configurationPart == m_configurationPart;
    }
    catch (...)
    {
        LogCurrent(L"", FormatSourceLocation("CMasterSlaveBusInfo::IsEqual", __FILE__, __LINE__));
        return false;
    }
}

std::unique_ptr<CBusInformation> CMasterSlaveBusInfo::Clone() const
{
    auto copy = std::make_unique<CMasterSlaveBusInfo>();
    copy->m_busAddress = m_busAddress;
    copy->m_configurationPart = m_configurationPart;
    copy->m_readAccess = m_readAccess;
    copy->m_writeAccess = m_writeAccess;
    return copy;
}

XmlNodePtr CMasterSlaveBusInfo::GetNode()
{
    try
    {
        return BusInformationXml::CloneElement(GetBusInformationXML());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CMasterSlaveBusInfo::GetNode", __FILE__, __LINE__));
    }
}

void CMasterSlaveBusInfo::Clear()
{
    m_busAddress.clear();
    m_configurationPart.clear();
    m_readAccess.clear();
    m_writeAccess.clear();
}
