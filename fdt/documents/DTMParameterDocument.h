#pragma once
// The DTM parameter document (DTMParameterSchema) that the DTM exchanges with the frame: storage
// and data-set state, the modified-in-device flag, the device type, and the device entry with its
// tag, bus information, channel references and exported variables.
//
// An instance with an owner is the DTM's own: every GetParameters refills it from the DTM's
// current state. One without owner only carries a document text (from the frame, from a child
// DTM, for the export service). No lock: used within one frame call at a time.
#include "fdt/services/DTMStates.h"
#include "foundation/xml/MsXml.h"

#include <wrl/client.h>

#include <string>

class CDeviceType;
class IBusInformation;
class IDTMBaseCallback;
class IDTMStatus;
struct IChannelDictionary;

// What the DTM's own parameter document reads when it refills itself; the DTM base implements it.
class IParameterDocumentOwner
{
public:
    virtual const IDTMStatus& GetParameterDocumentStatus() = 0;
    virtual IDTMBaseCallback& GetParameterDocumentCallback() = 0;
    // The data set has changes that are not saved yet.
    virtual bool IsDataSetDirty() = 0;
    virtual const CDeviceType& GetParameterDocumentDeviceType() = 0;
    // The DTM's channels; null when there is no dictionary.
    virtual Microsoft::WRL::ComPtr<IChannelDictionary> GetParameterDocumentChannels() = 0;

protected:
    ~IParameterDocumentOwner() = default;
};

class CDTMParameterDocument
{
public:
    virtual ~CDTMParameterDocument() = default;
    // Refills the DTM's own document, then its text; a carrier gives its text unchanged.
    virtual std::wstring GetParameters() = 0;
    // Without a document: the setters do nothing, GetTag, GetDataSetState and the modified flag
    // are 551, GetXML is empty.
    virtual void SetDataSetState(EDataSetState state) = 0;
    virtual EDataSetState GetDataSetState() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual void SetTag(std::wstring_view tag) = 0;
    virtual std::wstring GetXML() const = 0;
    // Replaces the document's BusInformation; it goes after the leading fdt:ChannelReferences.
    virtual void SetBusInformation(IBusInformation& busInformation) = 0;
    // Lets the bus information read itself from this document.
    virtual void WriteTo(IBusInformation& busInformation) const = 0;
    // Replace the document; a failed load (526) leaves the object without one. Texts are kept as
    // they arrive: "{X}" values of the frame's or a child's document are data, not text keys.
    virtual void LoadTemplate(std::wstring_view xml) = 0;
    virtual void LoadTemplateFromFile(std::wstring_view path) = 0;
    virtual XmlDocumentPtr GetDocument() const = 0;
    virtual bool HasExportedVariables() const = 0;
    // Created when missing.
    virtual void SetModifiedInDevice(bool modified) = 0;
    // A missing attribute is false; a text other than 1, 0, true, false is "Input format is not valid".
    virtual bool IsModifiedInDevice() const = 0;
};

class CDTMParameterDocumentImpl final : public CDTMParameterDocument
{
public:
    // An empty template means the built-in one.
    void Initialize(IParameterDocumentOwner* owner, std::wstring_view templateText);

    std::wstring GetParameters() override;
    void SetDataSetState(EDataSetState state) override;
    EDataSetState GetDataSetState() const override;
    std::wstring GetTag() const override;
    void SetTag(std::wstring_view tag) override;
    std::wstring GetXML() const override;
    void SetBusInformation(IBusInformation& busInformation) override;
    void WriteTo(IBusInformation& busInformation) const override;
    void LoadTemplate(std::wstring_view xml) override;
    void LoadTemplateFromFile(std::wstring_view path) override;
    XmlDocumentPtr GetDocument() const override { return m_document; }
    bool HasExportedVariables() const override;
    void SetModifiedInDevice(bool modified) override;
    bool IsModifiedInDevice() const override;

    static const std::wstring_view BuiltInTemplate;

private:
    void FillTemplate();
    void FillTag();
    void FillStorageState();
    void FillDeviceType();
    void FillChannels();
    void FillChannelInformation(IUnknown& channel, IXMLDOMNode& reference);
    XmlNodePtr CreateElement(std::wstring_view name) const;

    XmlDocumentPtr m_document;
    IParameterDocumentOwner* m_owner = nullptr;
};
