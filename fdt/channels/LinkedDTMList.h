#pragma once
// The DTM's view of the child DTMs that the frame placed below it for one protocol: for each
// child its system tag, device tag, device type name and bus address, read from the child's own
// parameter document. An entry can also write a new bus address into its child.
//
// Used on the frame's thread only. Every child is fetched from the frame for one operation and
// handed back before the operation returns.
#include "fdt/channels/BusInformation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IContainerServices;

class CLinkedDTM
{
public:
    virtual ~CLinkedDTM() = default;
    // Takes the bus information over; false when the child could not be read (logged).
    virtual bool Initialize(const std::wstring& systemTag, std::unique_ptr<CBusInformation> busInformation,
                            IContainerServices* services) = 0;
    // Writes the address of the BusInformation element in `xml` into the child, checks that the
    // child took it over (541 otherwise) and reads the child again.
    virtual void WriteBusInformation(const std::wstring& xml) = 0;
    virtual std::wstring GetBusInformationXML() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual std::wstring GetDeviceTypeName() const = 0;
    virtual std::wstring GetSystemTag() const = 0;
};

class CLinkedDTMImpl final : public CLinkedDTM
{
public:
    bool Initialize(const std::wstring& systemTag, std::unique_ptr<CBusInformation> busInformation,
                    IContainerServices* services) override;
    void WriteBusInformation(const std::wstring& xml) override;
    std::wstring GetBusInformationXML() const override;
    std::wstring GetTag() const override { return m_tag; }
    std::wstring GetDeviceTypeName() const override { return m_deviceTypeName; }
    std::wstring GetSystemTag() const override { return m_systemTag; }

    // Reads tag, device type name and bus address from the child; false when it cannot (logged).
    bool Load();

private:
    IContainerServices* m_services = nullptr;
    std::wstring m_systemTag;
    std::unique_ptr<CBusInformation> m_busInformation;
    std::wstring m_tag;
    std::wstring m_deviceTypeName;
};

class CLinkedDTMList
{
public:
    virtual ~CLinkedDTMList() = default;
    virtual std::int32_t GetCount() const = 0;
    // Still owned by the list; 513 for an index not below the count.
    virtual CLinkedDTM& GetAt(std::int32_t index) const = 0;
    virtual void Clear() = 0;
    // Rebuilds the list from the frame's children of (systemTag, channelPath), in the frame's
    // order; children that cannot be read are left out. 528 without container services; 557
    // when a child is listed and the protocol has no bus information (entries made so far stay).
    virtual void Refresh(const std::wstring& systemTag, const std::wstring& channelPath,
                         const std::wstring& protocolId) = 0;
    // Not owned; must outlive the list's use.
    virtual void SetContainerServices(IContainerServices* services) = 0;
};

class CLinkedDTMListImpl final : public CLinkedDTMList
{
public:
    CLinkedDTMListImpl() = default;
    CLinkedDTMListImpl(const CLinkedDTMListImpl&) = delete;
    CLinkedDTMListImpl& operator=(const CLinkedDTMListImpl&) = delete;
    ~CLinkedDTMListImpl() override { Clear(); }

    std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_entries.size()); }
    CLinkedDTM& GetAt(std::int32_t index) const override;
    void Clear() override { m_entries.clear(); }
    void Refresh(const std::wstring& systemTag, const std::wstring& channelPath,
                 const std::wstring& protocolId) override;
    void SetContainerServices(IContainerServices* services) override { m_services = services; }

private:
    std::vector<std::unique_ptr<CLinkedDTM>> m_entries;
    IContainerServices* m_services = nullptr;
};
