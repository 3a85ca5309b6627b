#pragma once
// Child DTMs seen from a channel or the linked-DTM list.
//
// CDTMProxy is a scoped loan of one child DTM of the frame's topology, fetched by system tag
// through the DTM base's container services: every child it fetched is handed back exactly
// once, at the latest by its destructor. CDtmDeviceList holds the device list document
// (DTMDeviceListSchema) that the frame hands to a channel when it sets its children's
// addresses. Both live on the frame's thread.
#include "foundation/xml/MsXml.h"

#include <memory>
#include <string>
#include <vector>

class CBusInformation;
class CDTMParameterDocument;
class IContainerServices;

class CDTMProxy
{
public:
    CDTMProxy(IContainerServices& services, std::wstring systemTag);
    ~CDTMProxy();
    CDTMProxy(const CDTMProxy&) = delete;
    CDTMProxy& operator=(const CDTMProxy&) = delete;

    const std::wstring& GetSystemTag() const { return m_systemTag; }
    // A new reference; 539 when the frame has no child of that tag.
    Microsoft::WRL::ComPtr<IUnknown> LoadDTM();
    void ReleaseDTM();
    // The child's whole parameter document ("FDT") into the object; 540 "IDtmParameter" when
    // the child has no parameter interface, 526 when its answer is no document.
    void GetBusInformation(CDTMParameterDocument& document);
    // 541 when the child refuses the document.
    void SetParameterDocument(CDTMParameterDocument& document);
    // Writes the bus information into the child's document and reads it back; 541 unless the
    // child then reports the same address.
    void SetBusInformation(CBusInformation& busInformation);

private:
    IContainerServices& m_services;
    std::wstring m_systemTag;
    Microsoft::WRL::ComPtr<IUnknown> m_dtm;
    // The child was asked for, answered or not: the frame expects one release for it.
    bool m_requested = false;
};

// One Device element of a device list.
class CDtmDevice
{
public:
    explicit CDtmDevice(XmlNodePtr node) : m_node(std::move(node)) {}
    IXMLDOMNode* GetNode() const { return m_node.Get(); }

private:
    XmlNodePtr m_node;
};

class CDtmDeviceList
{
public:
    // Validating load (the loader's 526 reaches the caller and leaves the list empty); the
    // Device elements with or without the list's namespace become the devices.
    void LoadFromXML(const std::wstring& xml);
    // 551 without a device.
    void AddDtmDevice(std::unique_ptr<CDtmDevice> device);
    // The loaded document's text; 528 before a document was loaded.
    std::wstring GetXML() const;
    XmlDocumentPtr GetDocument() const { return m_document; }

private:
    XmlDocumentPtr m_document;
    std::vector<std::unique_ptr<CDtmDevice>> m_devices;
};
