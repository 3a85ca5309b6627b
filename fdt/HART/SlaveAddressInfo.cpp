#include "fdt/HART/SlaveAddressInfo.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <typeinfo>

namespace
{
constexpr std::wstring_view ElementPath = L"//BusInformation/SlaveAddress";
constexpr std::wstring_view AddressPath = L"//BusInformation/SlaveAddress/@slaveAddress";
constexpr std::wstring_view ReadAccessPath = L"//BusInformation/SlaveAddress/@fdt:readAccess";
constexpr std::wstring_view WriteAccessPath = L"//BusInformation/SlaveAddress/@fdt:writeAccess";
} // namespace

void CSlaveAddressInfo::Parse(const std::wstring& xml)
{
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
        IXMLDOMNode& root = XmlDom::Required(document.Get());
        if (!SelectNode(root, ElementPath))
            return;
        std::wstring address = CXMLUtilities::GetNodeValue(&root, AddressPath, true);
        CConversions::to_unsigned_char(address);
        m_readAccess = CXMLUtilities::GetNodeValue(&root, ReadAccessPath, false);
        m_writeAccess = CXMLUtilities::GetNodeValue(&root, WriteAccessPath, false);
        m_slaveAddress = std::move(address);
        SetModified();
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CSlaveAddressInfo::Parse", __FILE__, __LINE__));
    }
}

std::wstring CSlaveAddressInfo::GetBusInformationXML() const
{
    std::wstring text(BusInformationXml::Opening);
    text += L"<SlaveAddress ";
    BusInformationXml::AppendAttribute(text, L"slaveAddress", m_slaveAddress);
    BusInformationXml::AppendAccess(text, m_readAccess, m_writeAccess);
    text += BusInformationXml::Closing;
    return text;
}

bool CSlaveAddressInfo::IsEqual(const CBusInformation& other) const
{
    try
    {
        return dynamic_cast<const CSlaveAddressInfo&>(other).m_slaveAddress == m_slaveAddress;
    }
    catch (...)
    {
        LogCurrent(L"", FormatSourceLocation("CSlaveAddressInfo::IsEqual", __FILE__, __LINE__));
        return false;
    }
}

std::unique_ptr<CBusInformation> CSlaveAddressInfo::Clone() const
{
    auto copy = std::make_unique<CSlaveAddressInfo>();
    copy->m_slaveAddress = m_slaveAddress;
    copy->m_readAccess = m_readAccess;
    copy->m_writeAccess = m_writeAccess;
    return copy;
}

XmlNodePtr CSlaveAddressInfo::GetNode()
{
    try
    {
        return BusInformationXml::CloneElement(GetBusInformationXML());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CSlaveAddressInfo::GetClonedNode", __FILE__, __LINE__));
    }
}

std::uint8_t CSlaveAddressInfo::GetSlaveAddress() const
{
    try
    {
        return CConversions::to_unsigned_char(m_slaveAddress);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CSlaveAddressInfo::GetSlaveAddress", __FILE__, __LINE__));
    }
}

void CSlaveAddressInfo::SetSlaveAddress(int address)
{
    std::wstring text = CConversions::to_string(address);
    if (text == m_slaveAddress)
        return;
    m_slaveAddress = std::move(text);
    SetModified();
}

void CSlaveAddressInfo::Clear()
{
    m_readAccess.clear();
    m_writeAccess.clear();
    m_slaveAddress.clear();
}
