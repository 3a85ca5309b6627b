/*
 * Implements the COM object through which a frame uses one channel: its identity, parameters,
 * protocols, communication, scan and child topology. Most entry points run their work through
 * Guarded, which skips it without an owner and logs failures, so the HRESULT often stays S_OK and
 * the out value, preset to null or VARIANT_FALSE, tells the outcome. Work that depends on the
 * owner's state calls VerifyCondition before it reaches a handler. Tag and assignment values live
 * in the repository under keys containing the channel id and are copied into the parameter
 * document when it is read. Initialize comes first, then SetChannelId; Detach ends all use of the
 * owner.
 */
#include "fdt/channels/Channel.h"

#include "fdt/channels/DTMProxy.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/log/Logger.h"
#include "foundation/module/Paths.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <comdef.h>

#include <stdexcept>

namespace
{
// CHANNEL_TAG and CHANNEL_ID are placeholders, overwritten through TagPath and IdPath. The fdt:id
// attribute has to be present from the start, because ChannelElementPath finds the channel element
// by it.
constexpr std::wstring_view BasicParameterTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t<FDTChannelType>\t\t<fdt:VersionInformation name='' />"
    L"\t</FDTChannelType>\t<FDTBasicChannel fdt:tag='CHANNEL_TAG' fdt:id='CHANNEL_ID' /></FDT>";
// AddSupportedProtocol inserts its entries below fdt:BusCategories. As long as that element has no
// fdt:BusCategory child, ProtocolsText reports that there is nothing to give.
constexpr std::wstring_view EmptyProtocols =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories></fdt:BusCategories></FDT>";
constexpr std::wstring_view EmptyFailSafeData = L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
                                                L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>";
constexpr std::wstring_view DataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";

// The star accepts any element name directly below FDT, so the same paths serve the basic template
// and documents that name their channel element differently.
constexpr std::wstring_view IdPath = L"/FDT/*/@fdt:id";
constexpr std::wstring_view TagPath = L"/FDT/*/@fdt:tag";
constexpr std::wstring_view ProtectionPath = L"/FDT/*/@protectedByChannelAssignment";
constexpr std::wstring_view FrameTagPath = L"//@frameApplicationTag";
// Where an assignment value that the document lacks is created: the element carrying the id.
constexpr std::wstring_view ChannelElementPath = L"/FDT/*[@fdt:id]";

// These names end the repository keys, and LoadProperties also uses the last two as the names of
// attributes it creates. They must therefore match the paths above, and changing one leaves values
// stored earlier out of reach.
constexpr std::wstring_view TagProperty = L"tag";
constexpr std::wstring_view ProtectionProperty = L"protectedByChannelAssignment";
constexpr std::wstring_view FrameTagProperty = L"frameApplicationTag";

// These codes go straight to the caller. The first means no owner, no channel id or no protocol
// added yet, the second that the channel is protected, the third that SetParameterXML could not
// take the document over.
constexpr HRESULT NotInitializedResult = static_cast<HRESULT>(0x80040210);
constexpr HRESULT ProtectedResult = static_cast<HRESULT>(0x80040241);
constexpr HRESULT InvalidXmlResult = static_cast<HRESULT>(0x8004020E);

std::wstring ToText(BSTR text)
{
    return XmlDom::ToText(text);
}

// The caller owns the string and frees it. Empty text becomes a null BSTR, which COM treats as an
// empty string, so methods that must return a real string replace the null themselves.
HRESULT CopyOut(std::wstring_view text, BSTR* out)
{
    *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

XmlDocumentPtr LoadTemplate(std::wstring_view text)
{
    return GetXMLLoader().LoadFromString(text, false, g_FdtNamespaceManager);
}

// A BSTR is read in place. Any other type is converted by _bstr_t, so an integer variant holding 1
// reads as "1", and a type that cannot be converted throws.
std::wstring ItemText(const _variant_t& value)
{
    if (value.vt == VT_BSTR)
        return ToText(value.bstrVal);
    return ToText(static_cast<_bstr_t>(value).GetBSTR());
}

// The source location is taken at the call, so the exception carries the line that failed and not
// a line in this helper.
[[noreturn]] void Fail(const char* function, EFrameworkError code, std::wstring details,
                       const std::source_location& where = std::source_location::current())
{
    throw CBaseException(FormatSourceLocation(function, where.file_name(), where.line()), code, std::move(details));
}
} // namespace

// Both documents exist before Initialize, so later methods fill or read them without having to
// create them first.
CChannel::CChannel() : m_parameters(LoadTemplate(BasicParameterTemplate)), m_protocols(LoadTemplate(EmptyProtocols)) {}

CChannel::~CChannel() = default;

// Only plain pointers are kept, so the owner and both handlers must stay alive until Detach.
// Either handler may be null: communication requests then fail as not initialized, and topology
// calls are skipped or refused. The context value is handed back with every communication call,
// which lets one handler serve several channels.
void CChannel::Initialize(std::uint32_t flags, IChannelOwner& owner, IChannelCommunicationHandler* communication,
                          IChannelTopologyHandler* topology, std::uint32_t context)
{
    m_flags = flags;
    m_owner = &owner;
    m_communication = communication;
    m_topology = topology;
    m_context = context;
}

// Clients may hold references to the channel longer than its owner lives. With the owner gone,
// Guarded skips its work, so late calls no longer reach the owner or the handlers. Flags, id and
// documents stay.
void CChannel::Detach()
{
    m_owner = nullptr;
    m_communication = nullptr;
    m_topology = nullptr;
}

STDMETHODIMP CChannel::QueryInterface(REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    IUnknown* found = nullptr;
    // IUnknown is always answered with the same base pointer, because COM clients compare that
    // pointer to tell whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IChannelConfiguration))
        found = static_cast<IChannelConfiguration*>(this);
    else if (iid == __uuidof(IFdtChannel))
        found = static_cast<IFdtChannel*>(this);
    else
    {
        // The interface filter: the flags decide, read as the frame would read them.
        long flags = 0;
        GetChannelFlags(&flags);
        // Either flag opens the communication and function block interfaces, but only
        // CHANNEL_SUBTOPOLOGY opens the topology and scan ones. With CHANNEL_COMMUNICATION alone,
        // a query for IFdtChannelScan ends in E_NOINTERFACE.
        const bool communication = (flags & (CHANNEL_SUBTOPOLOGY | CHANNEL_COMMUNICATION)) != 0;
        const bool children = (flags & CHANNEL_SUBTOPOLOGY) != 0;
        if (iid == __uuidof(IFdtCommunication) && communication)
            found = static_cast<IFdtCommunication*>(this);
        else if (iid == __uuidof(IFdtChannelSubTopology) && children)
            found = static_cast<IFdtChannelSubTopology*>(this);
        else if (iid == __uuidof(IFdtChannelSubTopology2) && children)
            found = static_cast<IFdtChannelSubTopology2*>(this);
        else if (iid == __uuidof(IFdtChannelScan) && children)
            found = static_cast<IFdtChannelScan*>(this);
        else if (iid == __uuidof(IFdtFunctionBlockData) && communication)
            found = static_cast<IFdtFunctionBlockData*>(this);
    }
    if (found == nullptr)
        return E_NOINTERFACE;
    found->AddRef();
    *out = found;
    return S_OK;
}

std::wstring CChannel::Context() const
{
    // Used while logging, which can also happen on a detached channel, hence the empty text in
    // place of a tag.
    return m_owner ? m_owner->GetChannelStatus().GetTag() : std::wstring();
}

std::wstring CChannel::Location(const Site& site) const
{
    return FormatSourceLocation(site.name, site.location.file_name(), site.location.line());
}

template <class Body>
bool CChannel::Guarded(const Site& site, Body&& body)
{
    // The result is true only if there is an owner and the body ran through without a failure.
    // Callers that ignore it rely on the out value they preset. The log context and location are
    // passed as lambdas, so they are built only if they are called for.
    return m_owner &&
           LoggingFailures([this] { return Context(); }, [&] { return Location(site); }, std::forward<Body>(body));
}

// --- identity --------------------------------------------------------------------------------

STDMETHODIMP CChannel::GetChannelFlags(long* flags)
{
    if (flags == nullptr)
        return E_POINTER;
    *flags = static_cast<long>(m_flags);
    return S_OK;
}

STDMETHODIMP CChannel::GetChannelId(BSTR* channelId)
{
    if (channelId == nullptr)
        return E_POINTER;
    *channelId = nullptr;
    // com::Guard is used here and not Guarded, so the id can still be read after Detach.
    return com::Guard([&] { return CopyOut(m_channelId, channelId); });
}

STDMETHODIMP CChannel::GetChannelPath(BSTR* channelPath)
{
    if (channelPath == nullptr)
        return E_POINTER;
    *channelPath = nullptr;
    Guarded("CChannel::GetChannelPath", [&] {
        // If the owner's state does not allow the call, this throws, Guarded logs it, and the
        // caller gets S_OK with a null path.
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::FdtChannel);
        CopyOut(CombineUrl(Owner().GetChannelStatus().GetSystemTag(), m_channelId), channelPath);
    });
    return S_OK;
}

// --- channel parameters and stored properties ------------------------------------------------

std::wstring CChannel::MakePropertyKey(std::wstring_view property) const
{
    // For the id "CH1" and the property "tag" the key is "ChannelProperty::CH1::tag". Without an
    // id the middle part is empty, so m_channelId has to be set before anything is stored or read.
    std::wstring key = L"ChannelProperty::";
    key.append(m_channelId).append(L"::").append(property);
    return key;
}

// Loads the text, checks the tag and returns the document without changing the channel. Failures
// are thrown, so callers run it inside Guarded and store only what it returns.
XmlDocumentPtr CChannel::ValidateChannelParameters(std::wstring_view text, bool validate)
{
    XmlDocumentPtr document = GetXMLLoader().LoadFromString(text, validate, g_FdtNamespaceManager);
    if (!document)
        Fail("CChannel::ValidateChannelParameters", EFrameworkError::InvalidXmlFormat, std::wstring(text));
    const std::wstring tag = CXMLUtilities::GetNodeValue(document.Get(), TagPath, false);
    // A tag such as "A/B" is refused as a whole and not cleaned up. An empty tag passes.
    if (tag.find(L'/') != std::wstring::npos)
        Fail("CChannel::ValidateChannelParameters", EFrameworkError::InvalidTagCharacter, tag);
    return document;
}

void CChannel::StoreProperties(IXMLDOMNode& document)
{
    if (!m_parameters)
        return;
    // Everything is read and converted before anything is stored, so a refused document
    // changes no stored value.
    const std::wstring tag = CXMLUtilities::GetNodeValue(&document, TagPath, false);
    std::wstring protection;
    std::wstring frameTag;
    if (HasFlag(CHANNEL_FRAME_ASSIGNMENT))
    {
        // Assignment values count only with CHANNEL_FRAME_ASSIGNMENT; without the flag both
        // strings stay empty and nothing is written for them. A protection value is reduced to "1"
        // or "0", so the repository holds one spelling however the document wrote it.
        protection = CXMLUtilities::GetNodeValue(&document, ProtectionPath, false);
        if (!protection.empty())
            protection = CConversions::to_bool(protection) ? L"1" : L"0";
        frameTag = CXMLUtilities::GetNodeValue(&document, FrameTagPath, false);
    }
    IRepository& repository = Repository();
    // The tag is stored even when it is empty. The two assignment values are stored only when
    // present, so a document that leaves them out keeps the earlier ones.
    repository.SetItem(MakePropertyKey(TagProperty), _variant_t(tag.c_str()));
    if (!protection.empty())
        repository.SetItem(MakePropertyKey(ProtectionProperty), _variant_t(protection.c_str()));
    if (!frameTag.empty())
        repository.SetItem(MakePropertyKey(FrameTagProperty), _variant_t(frameTag.c_str()));
}

void CChannel::LoadProperties(IXMLDOMNode& document)
{
    // The tag read has no handler of its own, so a failure here reaches the caller. The assignment
    // values below are optional and go through restore, which ignores a missing one.
    const std::wstring tag = ItemText(Repository().GetItem(MakePropertyKey(TagProperty)));
    CXMLUtilities::SetNodeValue(&document, TagPath, tag);
    if (!HasFlag(CHANNEL_FRAME_ASSIGNMENT))
        return;
    // Reads one stored value and puts it into the document, in the existing attribute if there is
    // one and otherwise in a new one on the channel element.
    const auto restore = [&](std::wstring_view property, std::wstring_view path) {
        std::wstring value;
        try
        {
            value = ItemText(Repository().GetItem(MakePropertyKey(property)));
        }
        catch (const std::runtime_error&)
        {
            return; // never stored
        }
        // A template need not carry the attribute; the stored value must come back all the same.
        if (SelectNode(document, path))
            CXMLUtilities::SetNodeValue(&document, path, value);
        else
            CXMLUtilities::SetAttributeValue(&document, ChannelElementPath, property, value);
    };
    restore(ProtectionProperty, ProtectionPath);
    restore(FrameTagProperty, FrameTagPath);
}

void CChannel::RefreshParameterDocument()
{
    if (!m_parameters)
        return;
    // Only the id and the stored properties are refreshed; everything else stays as the last
    // accepted document had it. The id is written again because SetParameterXML does not compare
    // the document's id with the channel's.
    CXMLUtilities::SetNodeValue(m_parameters.Get(), IdPath, m_channelId);
    LoadProperties(*m_parameters.Get());
}

STDMETHODIMP CChannel::SetChannelId(BSTR channelId)
{
    Guarded("CChannel::SetChannelId", [&] {
        const std::wstring id = ToText(channelId);
        // Setting the same id again is accepted silently. A different one is logged and ignored,
        // because the repository keys of stored values contain the first id.
        if (id == m_channelId)
            return;
        if (!m_channelId.empty())
        {
            GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, Context(), Location("CChannel::SetChannelId"),
                            L"Channel ID ignored. Already set!", LogExcerpt(id));
            return;
        }
        CXMLUtilities::SetNodeValue(m_parameters.Get(), IdPath, id);
        // The id is read back from the document, so the member and the document agree. It must be
        // in place before StoreProperties runs, since the keys are built from it.
        m_channelId = CXMLUtilities::GetNodeValue(m_parameters.Get(), IdPath, false);
        StoreProperties(*m_parameters.Get());
    });
    return S_OK;
}

STDMETHODIMP CChannel::SetParameterXML(BSTR parameters)
{
    if (!m_owner || m_channelId.empty())
        return NotInitializedResult;
    // A protected channel keeps its parameters: the document is refused before it is even parsed.
    if (GetProtection())
        return ProtectedResult;
    const bool replaced = Guarded("CChannel::SetParameterXML", [&] {
        // The new document replaces the old one only after its properties are stored. A failure in
        // either step leaves m_parameters as it was and gives InvalidXmlResult.
        XmlDocumentPtr document = ValidateChannelParameters(ToText(parameters), false);
        StoreProperties(*document.Get());
        m_parameters = std::move(document);
    });
    return replaced ? S_OK : InvalidXmlResult;
}

STDMETHODIMP CChannel::GetParameterXML(BSTR* parameters)
{
    if (parameters == nullptr)
        return E_POINTER;
    *parameters = nullptr;
    if (!m_owner || m_channelId.empty())
        return NotInitializedResult;
    Guarded("CChannel::GetParameterXML", [&] {
        // The repository is the source for tag and assignment values, so a tag set through
        // SetChannelTag shows up here without the document having been touched in between.
        RefreshParameterDocument();
        CopyOut(XmlDom::Xml(*m_parameters.Get()), parameters);
    });
    return S_OK;
}

bool CChannel::GetProtection()
{
    bool isProtected = false;
    // Without CHANNEL_FRAME_ASSIGNMENT the channel counts as unprotected and the repository is not
    // asked. A failing read is logged and gives the same answer.
    if (HasFlag(CHANNEL_FRAME_ASSIGNMENT))
        Guarded("CChannel::IsChannelProtected", [&] {
            isProtected = CConversions::to_bool(ItemText(Repository().GetItem(MakePropertyKey(ProtectionProperty))));
        });
    return isProtected;
}

STDMETHODIMP CChannel::IsChannelProtected(VARIANT_BOOL* isProtected)
{
    if (isProtected == nullptr)
        return E_POINTER;
    *isProtected = VARIANT_FALSE;
    *isProtected = GetProtection() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CChannel::GetChannelTag(BSTR* tag)
{
    if (tag == nullptr)
        return E_POINTER;
    *tag = nullptr;
    // Reads the stored value and not the parameter document, which may be older.
    Guarded("CChannel::GetChannelTag",
            [&] { CopyOut(ItemText(Repository().GetItem(MakePropertyKey(TagProperty))), tag); });
    return S_OK;
}

STDMETHODIMP CChannel::SetChannelTag(BSTR tag)
{
    // Writes only to the repository. The parameter document picks the tag up the next time
    // LoadProperties runs on it.
    Guarded("CChannel::SetChannelTag",
            [&] { Repository().SetItem(MakePropertyKey(TagProperty), _variant_t(ToText(tag).c_str())); });
    return S_OK;
}

STDMETHODIMP CChannel::GetChannelParameters(BSTR, BSTR protocolId, BSTR* parameters)
{
    if (parameters == nullptr)
        return E_POINTER;
    *parameters = nullptr;
    Guarded("CChannel::GetChannelParameters", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::FdtChannel);
        const std::wstring protocol = ToText(protocolId);
        std::wstring answer;
        // The topology handler is asked first and a real answer from it wins. "UNSUPPORTED", in
        // any case, counts as no answer and leads to the channel's own document, or to a basic one
        // if the protocol is not supported.
        if (m_topology)
            answer = m_topology->GetChannelParameters(m_channelId, protocol);
        if (CStringUtilities::Equals(answer, L"UNSUPPORTED", true))
            answer.clear();
        if (answer.empty())
        {
            if (IsProtocolSupported(protocol))
            {
                BSTR own = nullptr;
                GetParameterXML(&own);
                // The false argument makes _bstr_t take over the string without copying it, so it
                // is freed at the end of this statement, after ToText has made its copy.
                answer = ToText(_bstr_t(own, false).GetBSTR());
            }
            else
            {
                // An unknown protocol still gets a usable document with id, tag and assignment
                // values, and the warning points at the likely cause. The properties can be loaded
                // before the id is set, because the placeholder id already lets ChannelElementPath
                // match.
                const XmlDocumentPtr basic = LoadTemplate(BasicParameterTemplate);
                LoadProperties(*basic.Get());
                CXMLUtilities::SetNodeValue(basic.Get(), IdPath, m_channelId);
                GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, Context(), Location("CChannel::GetChannelParameters"),
                                L"Protocol is not supported. Did you forget to call AddSupportedProtocol()?",
                                LogExcerpt(protocol));
                answer = XmlDom::Xml(*basic.Get());
            }
        }
        CopyOut(answer, parameters);
    });
    return S_OK;
}

STDMETHODIMP CChannel::SetChannelParameters(BSTR, BSTR protocolId, BSTR parameters, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    if (!m_owner)
        return S_OK;
    IChannelOwner& owner = Owner();
    // Declared outside the guarded body, so the second block below knows whether there is a lock
    // to release, however the first one ended.
    bool locked = false;
    Guarded("CChannel::SetChannelParameters", [&] {
        owner.GetChannelStatus().VerifyCondition(EDTMCondition::FdtChannel);
        locked = owner.LockDataSet();
        if (!locked)
            Fail("CChannel::SetChannelParameters", EFrameworkError::DataSetCannotBeLocked, {});
        const std::wstring text = ToText(parameters);
        const std::wstring protocol = ToText(protocolId);
        // Text from the frame is checked against the schema here, while SetParameterXML loads its
        // text without that check.
        const XmlDocumentPtr document = ValidateChannelParameters(text, true);
        // The document must be meant for this channel. With the id "CH1", a document carrying
        // "CH2" is refused before the topology handler sees it.
        if (CXMLUtilities::GetNodeValue(document.Get(), IdPath, false) != m_channelId)
            Fail("CChannel::ValidateChannelParameters", EFrameworkError::InvalidXmlFormat, text);
        // The handler can veto by returning false. Without a handler this step is skipped and the
        // protocol check decides.
        if (m_topology && !m_topology->SetChannelParameters(m_channelId, protocol, text))
            Fail("CChannel::SetChannelParameters", EFrameworkError::ChannelParametersRejected, m_channelId);
        if (!IsProtocolSupported(protocol))
            Fail("CChannel::SetChannelParameters", EFrameworkError::ProtocolNotSupported, protocol);
        // Only the properties are kept, not the document; m_parameters takes them over from the
        // repository at its next refresh. The save request follows the storing, and acceptance is
        // reported last, so a failure in any earlier step leaves VARIANT_FALSE.
        StoreProperties(*document.Get());
        owner.GetChannelNotification().SignalSaveRequest();
        *accepted = VARIANT_TRUE;
    });
    // Runs in a guarded call of its own, so the data set is unlocked even when the first body
    // failed. The lock is released before the error is signalled, and a refusal for any reason is
    // reported to the user side with one general message.
    Guarded("CChannel::SetChannelParameters", [&] {
        if (locked)
            owner.UnlockDataSet();
        if (*accepted != VARIANT_TRUE)
            owner.GetChannelNotification().SignalError(
                CBaseException(L"", EFrameworkError::ChannelParametersRejected, L"").GetMessage());
    });
    return S_OK;
}

// --- supported protocols -----------------------------------------------------------------------

STDMETHODIMP CChannel::AddSupportedProtocol(BSTR busCategory, BSTR busCategoryName)
{
    Guarded("CChannel::AddSupportedProtocol", [&] {
        IXMLDOMDocument2& document = XmlDom::Required(m_protocols.Get());
        // The element is created in the data types namespace, so that the path //fdt:BusCategory
        // finds it again when the list is read.
        const XmlNodePtr category = XmlDom::CreateNode(document, NODE_ELEMENT, L"fdt:BusCategory", DataTypesNamespace);
        if (!category)
            return;
        CXMLUtilities::SetAttributeValue(category.Get(), L"", L"busCategory", ToText(busCategory));
        CXMLUtilities::SetAttributeValue(category.Get(), L"", L"busCategoryName", ToText(busCategoryName));
        // Each category carries one CommunicationTypeEntry marked as supported, the counterpart of
        // the required entries that ValidateAddChild looks for in a child.
        const XmlNodePtr entry =
            XmlDom::CreateNode(document, NODE_ELEMENT, L"fdt:CommunicationTypeEntry", DataTypesNamespace);
        CXMLUtilities::SetAttributeValue(entry.Get(), L"", L"communicationType",
                                         CommunicationTypeToString(ECommunicationType::Supported));
        CXMLUtilities::InsertChild(category.Get(), entry.Get(), false, true);
        // The category is completed before it is attached, so a failure in an earlier step leaves
        // the protocol list unchanged.
        CXMLUtilities::InsertChildAt(&document, L"//fdt:BusCategories", category.Get(), false, false);
    });
    return S_OK;
}

std::optional<std::wstring> CChannel::ProtocolsText()
{
    // No entry means no text at all, which callers take as "nothing supported yet" and not as an
    // empty list.
    if (!SelectNode(XmlDom::Required(m_protocols.Get()), L"//fdt:BusCategory"))
        return std::nullopt;
    return XmlDom::Xml(*m_protocols.Get());
}

STDMETHODIMP CChannel::GetSupportedProtocolsXML(BSTR* protocols)
{
    if (protocols == nullptr)
        return E_POINTER;
    *protocols = nullptr;
    return com::Guard([&] {
        // An empty list gives NotInitializedResult instead of a document without categories.
        const std::optional<std::wstring> text = ProtocolsText();
        if (!text)
            return NotInitializedResult;
        // The check serves the log only: its result is ignored and the text is handed out even if
        // validation fails. Without an owner the check is skipped.
        Guarded("CChannel::GetSupportedProtocolsXML",
                [&] { GetXMLLoader().Validate(Location("CChannel::GetSupportedProtocolsXML"), *text, true); });
        return CopyOut(*text, protocols);
    });
}

bool CChannel::IsProtocolSupported(std::wstring_view protocolId)
{
    const std::optional<std::wstring> text = ProtocolsText();
    if (!text)
        return false;
    // The list is serialized and loaded again with validation on each call, so an invalid entry
    // makes this method throw. Its callers run inside Guarded, where that counts as a refusal.
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(*text, true, g_FdtNamespaceManager);
    const XmlNodeListPtr categories = SelectNodes(XmlDom::Required(document.Get()), L"//@busCategory");
    for (long index = 0, count = XmlDom::Length(*categories.Get()); index < count; ++index)
    {
        const XmlNodePtr category = XmlDom::Item(*categories.Get(), index);
        // Ids are compared without regard to case but otherwise character by character.
        if (CStringUtilities::Equals(XmlDom::NodeValue(*category.Get()), protocolId, true))
            return true;
    }
    return false;
}

// --- communication -----------------------------------------------------------------------------

template <class Call>
HRESULT CChannel::Communicate(const Site& site, EDTMCondition condition, VARIANT_BOOL* accepted, Call&& call)
{
    // The shared path of all requests to the communication handler: check the state, check the
    // handler, then make the call. A failure in any of them is logged, and S_OK is returned in
    // every case, so the caller must look at accepted.
    Guarded(site, [&] {
        Owner().GetChannelStatus().VerifyCondition(condition);
        if (!m_communication)
            throw CBaseException(Location(site), EFrameworkError::NotInitialized, L"");
        call(*m_communication, *accepted);
    });
    return S_OK;
}

STDMETHODIMP CChannel::Abort(BSTR communicationReference)
{
    // Abort has no answer to give back, but Communicate expects a place for one.
    VARIANT_BOOL unused = VARIANT_FALSE;
    return Communicate("CChannel::Abort", EDTMCondition::CommunicationAbort, &unused,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL&) {
                           handler.Abort(ToText(communicationReference), m_context);
                       });
}

STDMETHODIMP CChannel::ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                                      VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return Communicate("CChannel::ConnectRequest", EDTMCondition::CommunicationConnectRequest, accepted,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL& answer) {
                           const std::wstring protocol = ToText(protocolId);
                           // An unsupported protocol is turned away here, after the state check
                           // and before the handler hears of the connection.
                           if (!IsProtocolSupported(protocol))
                               Fail("CChannel::ConnectRequest", EFrameworkError::ProtocolNotSupported, protocol);
                           handler.ConnectRequest(sink, ToText(invokeId), protocol, ToText(request), answer, m_context);
                       });
}

STDMETHODIMP CChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return Communicate("CChannel::DisconnectRequest", EDTMCondition::CommunicationDisconnectRequest, accepted,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL& answer) {
                           handler.DisconnectRequest(ToText(invokeId), ToText(request), answer, m_context);
                       });
}

STDMETHODIMP CChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return Communicate("CChannel::TransactionRequest", EDTMCondition::CommunicationTransactionRequest, accepted,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL& answer) {
                           handler.TransactionRequest(ToText(invokeId), ToText(request), answer, m_context);
                       });
}

STDMETHODIMP CChannel::GetSupportedProtocols(BSTR* protocols)
{
    if (protocols == nullptr)
        return E_POINTER;
    *protocols = nullptr;
    Guarded("CChannel::GetSupportedProtocols", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::CommunicationGetSupportedProtocols);
        // The HRESULT is not looked at: if no protocol was added, the string simply stays null and
        // is replaced below.
        GetSupportedProtocolsXML(protocols);
    });
    // Covers every way to a missing list, including a refused state and a detached channel, so the
    // caller receives an allocated empty string.
    if (*protocols == nullptr)
        *protocols = SysAllocString(L"");
    return S_OK;
}

// Sequences are not offered: refused in every state, without asking the state machine.
STDMETHODIMP CChannel::SequenceBegin(BSTR, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CChannel::SequenceStart(BSTR sequence, VARIANT_BOOL* accepted)
{
    // Shares the refusal of SequenceBegin, including its check for a null pointer.
    return SequenceBegin(sequence, accepted);
}

STDMETHODIMP CChannel::SequenceEnd(BSTR sequence, VARIANT_BOOL* accepted)
{
    return SequenceBegin(sequence, accepted);
}

STDMETHODIMP CChannel::SetFailSafeData(BSTR, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    // The state check matters only for the log here. The answer is VARIANT_FALSE whether it passes
    // or not.
    Guarded("", [&] { Owner().GetChannelStatus().VerifyCondition(EDTMCondition::FdtFunctionBlockData); });
    return S_OK;
}

STDMETHODIMP CChannel::GetFailSafeData(BSTR, BSTR* failSafeData)
{
    if (failSafeData == nullptr)
        return E_POINTER;
    *failSafeData = nullptr;
    Guarded("", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::FdtFunctionBlockData);
        // The document is constant and has no content below FDT; in a state that does not allow
        // the call the result stays null.
        CopyOut(EmptyFailSafeData, failSafeData);
    });
    return S_OK;
}

// --- sub-topology and scan ---------------------------------------------------------------------

STDMETHODIMP CChannel::ScanRequest(BSTR protocolId, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    // The request without an invoke id. It has its own state condition and handler method,
    // separate from the overload below.
    return Communicate("CChannel::ScanRequest", EDTMCondition::SubTopologyScanRequest, accepted,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL& answer) {
                           handler.SubTopologyScanRequest(ToText(protocolId), answer, m_context);
                       });
}

STDMETHODIMP CChannel::ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return Communicate("CChannel::ScanRequest", EDTMCondition::ChannelScanScanRequest, accepted,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL& answer) {
                           // The invoke id goes along to the handler, and CancelAction takes one
                           // as well.
                           handler.ChannelScanRequest(ToText(invokeId), ToText(protocolId), answer, m_context);
                       });
}

STDMETHODIMP CChannel::CancelAction(BSTR invokeId, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return Communicate("", EDTMCondition::ChannelScanCancelAction, accepted,
                       [&](IChannelCommunicationHandler& handler, VARIANT_BOOL& answer) {
                           handler.CancelAction(ToText(invokeId), answer, m_context);
                       });
}

STDMETHODIMP CChannel::ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_POINTER;
    *valid = VARIANT_FALSE;
    Guarded("CChannel::ValidateAddChild", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::SubTopologyValidateAddChild);
        CDTMProxy child(Owner().GetChannelContainerServices(), ToText(childSystemTag));
        // The child is loaded before its bus information is read, and released after the topology
        // handler has looked at it.
        child.LoadDTM();
        CDTMParameterDocumentImpl childDocument;
        child.GetBusInformation(childDocument);
        const XmlDocumentPtr document = childDocument.GetDocument();
        if (!document)
            Fail("CChannel::ValidateAddChild", EFrameworkError::ProtocolNotSupported, {});
        const XmlNodeListPtr categories =
            SelectNodes(*document.Get(), L"//fdt:DtmDeviceType/fdt:BusCategories/fdt:BusCategory");
        // One matching category is enough, and the loop stops there. A child without any bus
        // category is never matched and is refused.
        bool matched = false;
        for (long index = 0, count = XmlDom::Length(*categories.Get()); index < count && !matched; ++index)
        {
            const XmlNodePtr category = XmlDom::Item(*categories.Get(), index);
            const std::wstring type = CXMLUtilities::GetAttributeValue(category.Get(), L"./fdt:CommunicationTypeEntry",
                                                                       L"communicationType", false);
            // Only protocols the child needs from its parent count, so an entry marked merely as
            // supported is passed over. A category without a communication type is treated like a
            // required one.
            if (type.empty() || type == CommunicationTypeToString(ECommunicationType::Required))
                matched =
                    IsProtocolSupported(CXMLUtilities::GetAttributeValue(category.Get(), L"", L"busCategory", false));
        }
        if (!matched)
            Fail("CChannel::ValidateAddChild", EFrameworkError::ProtocolNotSupported, {});
        // A matching protocol alone does not admit the child: the topology handler must also
        // agree, and without one the answer stays VARIANT_FALSE.
        if (m_topology && m_topology->ValidateChild(m_channelId, child, true))
            *valid = VARIANT_TRUE;
        child.ReleaseDTM();
    });
    return S_OK;
}

STDMETHODIMP CChannel::ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_POINTER;
    *valid = VARIANT_FALSE;
    Guarded("CChannel::ValidateRemoveChild", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::SubTopologyValidateRemoveChild);
        CDTMProxy child(Owner().GetChannelContainerServices(), ToText(childSystemTag));
        // The last argument tells the handler that this is a removal. Unlike for adding, the child
        // is not loaded and its protocols are not compared.
        if (m_topology && m_topology->ValidateChild(m_channelId, child, false))
            *valid = VARIANT_TRUE;
    });
    return S_OK;
}

STDMETHODIMP CChannel::OnAddChild(BSTR childSystemTag)
{
    Guarded("CChannel::OnAddChild", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::SubTopologyOnAddChild);
        CDTMProxy child(Owner().GetChannelContainerServices(), ToText(childSystemTag));
        // A notice after the fact, with nothing to refuse, so a missing handler is simply passed
        // over.
        if (m_topology)
            m_topology->OnChildChanged(m_channelId, child, true);
    });
    return S_OK;
}

STDMETHODIMP CChannel::OnRemoveChild(BSTR childSystemTag)
{
    Guarded("CChannel::OnRemoveChild", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::SubTopologyOnRemoveChild);
        CDTMProxy child(Owner().GetChannelContainerServices(), ToText(childSystemTag));
        // Uses the same handler method as OnAddChild, with false for a child that is gone.
        if (m_topology)
            m_topology->OnChildChanged(m_channelId, child, false);
    });
    return S_OK;
}

STDMETHODIMP CChannel::SetChildrenAddresses(BSTR deviceList, BSTR* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    Guarded("CChannel::SetChildrenAdresses", [&] {
        Owner().GetChannelStatus().VerifyCondition(EDTMCondition::SubTopology2SetChildrenAddresses);
        if (!m_topology)
            Fail("CChannel::SetChildrenAdresses", EFrameworkError::NotInitialized, {});
        CDtmDeviceList devices;
        // The parsed list is passed to the handler and then written out again as the answer.
        devices.LoadFromXML(ToText(deviceList));
        m_topology->SetChildrenAddresses(m_channelId, devices);
        const std::wstring text = devices.GetXML();
        // The answer is validated before it is copied out, so an invalid one never reaches the
        // caller, who gets the empty string set below.
        GetXMLLoader().Validate(L"CChannel::SetChildrenAdresses", text, true);
        CopyOut(text, result);
    });
    if (*result == nullptr)
        *result = SysAllocString(L"");
    return S_OK;
}

// --- the DTM base's channels -------------------------------------------------------------------

com::Ptr<IFdtChannel> CChannelSet::CreateChannel(std::uint32_t flags, IChannelOwner& owner,
                                                 IChannelCommunicationHandler* communication,
                                                 IChannelTopologyHandler* topology, std::uint32_t context)
{
    com::Ptr<CChannel> channel = com::Make<CChannel>();
    channel->Initialize(flags, owner, communication, topology, context);
    // The set keeps its own reference next to the one returned, because DetachAll must still reach
    // the channel when the owner goes away.
    m_channels.push_back(channel);
    return com::Ptr<IFdtChannel>(static_cast<IFdtChannel*>(channel.Get()));
}

void CChannelSet::DetachAll()
{
    // Clearing the list alone would not do: a channel still referenced by the frame lives on and
    // would keep pointers to an owner that is gone. Each one is therefore detached before its
    // reference is dropped.
    for (const com::Ptr<CChannel>& channel : m_channels)
        channel->Detach();
    m_channels.clear();
}
