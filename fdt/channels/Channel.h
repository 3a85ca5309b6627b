#pragma once
// The FDT channel object: tells the frame the channel's path, its channel parameter document
// and its protocols, and, by the flags given at creation, offers the interfaces of a channel
// with children and of a communication channel, whose work it delegates to the handlers.
//
// Apartment-threaded: every call comes on the frame's thread. Refused and failed calls are
// logged at level 1 under the DTM's tag and answered S_OK with their initial out values
// (SetParameterXML answers 0x8004020E). A channel detached from its DTM (the DTM terminated
// while the frame still holds the channel) answers its initial out values and touches nothing.
#include "fdt/channels/ChannelHandlers.h"
#include "foundation/xml/MsXml.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

using ChannelFdtLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;
using ChannelSatelliteLibrary = com::RegisteredTypeLib<&LIBID_HALVOXSATELLITE_01Lib, 1, 0>;

class CChannel final : public com::Object<CChannel, com::Dual<IChannelConfiguration, ChannelSatelliteLibrary>,
                                          com::Dual<IFdtChannel, ChannelFdtLibrary>>,
                       public com::Dual<IFdtCommunication, ChannelFdtLibrary>,
                       public com::Dual<IFdtChannelSubTopology, ChannelFdtLibrary>,
                       public com::Dual<IFdtChannelSubTopology2, ChannelFdtLibrary>,
                       public com::Dual<IFdtChannelScan, ChannelFdtLibrary>,
                       public com::Dual<IFdtFunctionBlockData, ChannelFdtLibrary>
{
public:
    // Loads the basic channel parameter template and the empty protocols document; a load
    // failure is thrown.
    CChannel();

    // Once, by the creator, before the channel is handed to anybody.
    void Initialize(std::uint32_t flags, IChannelOwner& owner, IChannelCommunicationHandler* communication,
                    IChannelTopologyHandler* topology, std::uint32_t context);
    // From now on the channel does not reach its owner or handlers again.
    void Detach();
    bool IsProtocolSupported(std::wstring_view protocolId);

    // IUnknown: IUnknown and IDispatch are the primary interface (IChannelConfiguration);
    // the sub-topology, scan, communication and fail-safe interfaces only by the flags.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Object::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Object::Release(); }

    // IChannelConfiguration
    STDMETHODIMP SetParameterXML(BSTR parameters) override;
    STDMETHODIMP GetParameterXML(BSTR* parameters) override;
    STDMETHODIMP IsChannelProtected(VARIANT_BOOL* isProtected) override;
    STDMETHODIMP GetChannelFlags(long* flags) override;
    STDMETHODIMP GetChannelId(BSTR* channelId) override;
    STDMETHODIMP SetChannelId(BSTR channelId) override;
    STDMETHODIMP GetChannelTag(BSTR* tag) override;
    STDMETHODIMP SetChannelTag(BSTR tag) override;
    STDMETHODIMP GetSupportedProtocolsXML(BSTR* protocols) override;
    STDMETHODIMP AddSupportedProtocol(BSTR busCategory, BSTR busCategoryName) override;
    STDMETHODIMP SetChannelAddress(BSTR, BSTR, BSTR, long, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetChannelAddress(BSTR, BSTR*) override { return E_NOTIMPL; }

    // IFdtChannel
    STDMETHODIMP GetChannelPath(BSTR* channelPath) override;
    STDMETHODIMP GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* parameters) override;
    STDMETHODIMP SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR parameters,
                                      VARIANT_BOOL* accepted) override;

    // IFdtCommunication
    STDMETHODIMP Abort(BSTR communicationReference) override;
    STDMETHODIMP ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                                VARIANT_BOOL* accepted) override;
    STDMETHODIMP DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHODIMP TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHODIMP GetSupportedProtocols(BSTR* protocols) override;
    STDMETHODIMP SequenceBegin(BSTR sequence, VARIANT_BOOL* accepted) override;
    STDMETHODIMP SequenceStart(BSTR sequence, VARIANT_BOOL* accepted) override;
    STDMETHODIMP SequenceEnd(BSTR sequence, VARIANT_BOOL* accepted) override;

    // IFdtChannelSubTopology
    STDMETHODIMP ScanRequest(BSTR protocolId, VARIANT_BOOL* accepted) override;
    STDMETHODIMP ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* valid) override;
    STDMETHODIMP ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* valid) override;
    STDMETHODIMP OnAddChild(BSTR childSystemTag) override;
    STDMETHODIMP OnRemoveChild(BSTR childSystemTag) override;

    // IFdtChannelSubTopology2
    STDMETHODIMP SetChildrenAddresses(BSTR deviceList, BSTR* result) override;

    // IFdtChannelScan
    STDMETHODIMP ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* accepted) override;
    STDMETHODIMP CancelAction(BSTR invokeId, VARIANT_BOOL* accepted) override;

    // IFdtFunctionBlockData
    STDMETHODIMP SetFailSafeData(BSTR failSafeData, VARIANT_BOOL* accepted) override;
    STDMETHODIMP GetFailSafeData(BSTR request, BSTR* failSafeData) override;

    ~CChannel();

private:
    // The operation's name and call site, for the records of the catch-and-log rule.
    struct Site
    {
        Site(const char* function, const std::source_location& where = std::source_location::current())
            : name(function), location(where)
        {}
        std::string_view name;
        std::source_location location;
    };

    std::wstring Context() const;
    std::wstring Location(const Site& site) const;
    // Runs the body when attached; a failure is logged. True when the body ran to its end.
    template <class Body>
    bool Guarded(const Site& site, Body&& body);

    IChannelOwner& Owner() const { return *m_owner; }
    IRepository& Repository() const { return m_owner->GetChannelRepository(); }
    bool HasFlag(std::uint32_t flag) const { return (m_flags & flag) != 0; }
    bool GetProtection();

    XmlDocumentPtr ValidateChannelParameters(std::wstring_view text, bool validate);
    void StoreProperties(IXMLDOMNode& document);
    void LoadProperties(IXMLDOMNode& document);
    void RefreshParameterDocument();
    std::wstring MakePropertyKey(std::wstring_view property) const;
    std::optional<std::wstring> ProtocolsText();
    template <class Call>
    HRESULT Communicate(const Site& site, EDTMCondition condition, VARIANT_BOOL* accepted, Call&& call);

    std::uint32_t m_flags = CHANNEL_SUBTOPOLOGY;
    std::wstring m_channelId;
    IChannelOwner* m_owner = nullptr;
    IChannelCommunicationHandler* m_communication = nullptr;
    IChannelTopologyHandler* m_topology = nullptr;
    std::uint32_t m_context = 0;
    XmlDocumentPtr m_parameters;
    XmlDocumentPtr m_protocols;
};

// The DTM base's record of the channels it created, so that its termination can detach them:
// the frame may keep a channel longer than the DTM lives.
class CChannelSet
{
public:
    CChannelSet() = default;
    CChannelSet(const CChannelSet&) = delete;
    CChannelSet& operator=(const CChannelSet&) = delete;
    ~CChannelSet() { DetachAll(); }

    // A new, initialized channel as IFdtChannel; a failed creation throws.
    com::Ptr<IFdtChannel> CreateChannel(std::uint32_t flags, IChannelOwner& owner,
                                        IChannelCommunicationHandler* communication, IChannelTopologyHandler* topology,
                                        std::uint32_t context);
    void DetachAll();

private:
    std::vector<com::Ptr<CChannel>> m_channels;
};
