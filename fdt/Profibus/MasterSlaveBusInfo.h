#pragma once
// The bus information of a PROFIBUS child: BusInformation/MasterSlaveBus with the bus address,
// the master's configuration part and the access rights, carried from the child's parameter
// document to the written form and back. Only the bus address is checked.
//
// A failing Parse changes nothing; a text without BusInformation empties the values.
#include "fdt/channels/BusInformation.h"

#include <string>

class CMasterSlaveBusInfo final : public CBusInformation
{
public:
    CMasterSlaveBusInfo() = default;

    // 526 for text that is not XML; 558 (the attribute's query) for a BusInformation without
    // busAddress or busMasterConfigurationPart; 550 for a bus address that is not an unsigned
    // decimal 32-bit number.
    void Parse(const std::wstring& xml) override;
    std::wstring GetBusInformationXML() const override;
    // Equal bus addresses and configuration parts, compared exactly.
    bool IsEqual(const CBusInformation& other) const override;
    std::unique_ptr<CBusInformation> Clone() const override;
    XmlNodePtr GetNode() override;
    void Clear();

    const std::wstring& GetBusAddress() const { return m_busAddress; }
    const std::wstring& GetBusMasterConfigurationPart() const { return m_configurationPart; }
    const std::wstring& GetReadAccess() const { return m_readAccess; }
    const std::wstring& GetWriteAccess() const { return m_writeAccess; }

private:
    std::wstring m_busAddress;
    std::wstring m_configurationPart;
    std::wstring m_readAccess;
    std::wstring m_writeAccess;
};
