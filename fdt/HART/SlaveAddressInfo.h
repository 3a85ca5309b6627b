#pragma once
// The bus information of a HART device: its polling address (0 to 255) and the FDT access
// rights of that address, read from and written as BusInformation/SlaveAddress.
//
// Parse takes values over only when the address is a valid polling address: a document
// without SlaveAddress, or with a refused address, leaves the held texts as they were.
#include "fdt/channels/BusInformation.h"

#include <cstdint>
#include <string>

class CSlaveAddressInfo final : public CBusInformation
{
public:
    CSlaveAddressInfo() = default;

    // 526 for text that is not XML; 558 (the attribute's query) for a SlaveAddress without
    // slaveAddress; 550 with "Input is empty", "Input format is not valid" or "Value is out of
    // range" for an address that is not a decimal 0 to 255.
    void Parse(const std::wstring& xml) override;
    std::wstring GetBusInformationXML() const override;
    // Equal slave-address texts, compared exactly; the access rights are not compared.
    bool IsEqual(const CBusInformation& other) const override;
    std::unique_ptr<CBusInformation> Clone() const override;
    XmlNodePtr GetNode() override;

    // 550 with "Input is empty" or "Value is out of range" when the text is no address.
    std::uint8_t GetSlaveAddress() const;
    // Stores the decimal text and sets the modified flag only when it differs from the held one.
    void SetSlaveAddress(int address);
    void Clear();

    const std::wstring& GetSlaveAddressText() const { return m_slaveAddress; }
    const std::wstring& GetReadAccess() const { return m_readAccess; }
    const std::wstring& GetWriteAccess() const { return m_writeAccess; }

private:
    std::wstring m_slaveAddress;
    std::wstring m_readAccess;
    std::wstring m_writeAccess;
};
