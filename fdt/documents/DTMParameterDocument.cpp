#include "fdt/documents/DTMParameterDocument.h"

#include "fdt/documents/BusInformation.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/DocumentXml.h"
#include "fdt/documents/FdtEnumerations.h"
#include "fdt/services/DTMBaseCallback.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <ChannelDictionary.h>
#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <algorithm>
#include <array>
#include <utility>

using Microsoft::WRL::ComPtr;

namespace
{
constexpr std::wstring_view fdtNamespace = L"x-schema:FDTDataTypesSchema.xml";

struct ChannelMode
{
    long flag;
    std::wstring_view mode;
};
constexpr std::array<ChannelMode, 3> channelModes = {{
    {1, L"communication"},
    {2, L"moduleSlot"},
    {4, L"processValue"},
}};

// What a channel hands over as a BSTR out value, up to its first NUL: the text becomes an
// attribute value or is parsed as a document, and neither may hold a NUL.
std::wstring ChannelText(BSTR text)
{
    return XmlDom::TakeText(text).c_str();
}
} // namespace

const std::wstring_view CDTMParameterDocumentImpl::BuiltInTemplate =
    L"<?xml version='1.0' ?>\n<FDT xmlns='x-schema:DTMParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\n fdt:storageState='persistent' fdt:dataSetState='default' "
    L">\n<fdt:DtmDeviceType>\n</fdt:DtmDeviceType>\n<DtmDevice fdt:tag=''>\n</DtmDevice>\n</FDT>\n";

void CDTMParameterDocumentImpl::Initialize(IParameterDocumentOwner* owner, std::wstring_view templateText)
{
    m_owner = owner;
    LoadTemplate(templateText.empty() ? BuiltInTemplate : templateText);
}

void CDTMParameterDocumentImpl::LoadTemplate(std::wstring_view xml)
{
    try
    {
        m_document.Reset();
        m_document = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::LoadTemplateFromFile(std::wstring_view path)
{
    try
    {
        m_document.Reset();
        m_document = GetXMLLoader().LoadFromFile(path, false, g_FdtNamespaceManager);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

std::wstring CDTMParameterDocumentImpl::GetParameters()
{
    try
    {
        FillTemplate();
        return GetXML();
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::FillTemplate()
{
    if (!m_owner)
        return;
    try
    {
        GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, [] {
            return CLogRecord{FormatSourceLocation(), {}, {}};
        });
        if (!m_document)
            ThrowError(EFrameworkError::NotInitialized);
        const IDTMStatus& status = m_owner->GetParameterDocumentStatus();
        FillTag();
        FillStorageState();
        SetDataSetState(status.GetDataSetState());
        FillDeviceType();
        FillChannels();
        if (static_cast<std::int32_t>(status.GetFdtVersion()) > 0)
            SetModifiedInDevice(status.IsModifiedInDevice());
        m_owner->GetParameterDocumentCallback().Callback_BindBusInformation(*this);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::FillTag()
{
    try
    {
        CXMLUtilities::SetNodeValue(m_document.Get(), L"//FDT/DtmDevice/@fdt:tag",
                                    m_owner->GetParameterDocumentCallback().Callback_GetTag());
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::FillStorageState()
{
    try
    {
        CXMLUtilities::SetNodeValue(m_document.Get(), L"//FDT/@fdt:storageState",
                                    m_owner->IsDataSetDirty() ? L"transient" : L"persistent");
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::FillDeviceType()
{
    try
    {
        if (const XmlNodePtr old = SelectNode(*m_document.Get(), L"//fdt:DtmDeviceType"))
            CXMLUtilities::RemoveXMLElement(old.Get());
        const XmlNodePtr copy = m_owner->GetParameterDocumentDeviceType().GetNode();
        CXMLUtilities::InsertChildAt(m_document.Get(), L"//FDT", copy.Get(), false, true);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

XmlNodePtr CDTMParameterDocumentImpl::CreateElement(std::wstring_view name) const
{
    return XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, name, fdtNamespace);
}

void CDTMParameterDocumentImpl::FillChannels()
{
    try
    {
        IXMLDOMNode& document = *m_document.Get();
        if (const XmlNodePtr old = SelectNode(document, L"//DtmDevice/fdt:ChannelReferences"))
            CXMLUtilities::RemoveXMLElement(old.Get());
        const ComPtr<IChannelDictionary> channels = m_owner->GetParameterDocumentChannels();
        long count = 0;
        XmlDom::Check(XmlDom::Required(channels.Get()).get_Count(&count));
        if (count <= 0)
            return;
        const bool hasInternalTopology = SelectNode(document, L"//InternalTopology") != nullptr;
        XmlNodePtr references;
        for (long i = 1; i <= count; ++i)
        {
            ComPtr<IUnknown> item;
            if (FAILED(channels->FindChannel(_variant_t(i, VT_I4), &item)) || !item)
                continue;
            ComPtr<IFdtChannel> channel;
            XmlDom::Check(item.As(&channel));
            BSTR rawPath = nullptr;
            XmlDom::Check(channel->GetChannelPath(&rawPath));
            const std::wstring id = CStringUtilities::AfterLast(ChannelText(rawPath), L"/");
            // A channel that the document already references (under InternalTopology, or earlier in
            // this pass) is left out. The ids are compared here rather than pasted into a query: a
            // channel id may hold any character.
            if (hasInternalTopology)
            {
                const auto named = DocumentXml::SelectAll(document, L"//fdt:ChannelReference");
                if (std::any_of(named.begin(), named.end(), [&](const XmlNodePtr& reference) {
                        return DocumentXml::HasAttribute(*reference.Get(), L"idref") &&
                               DocumentXml::Attribute(*reference.Get(), L"idref") == id;
                    }))
                    continue;
            }
            if (!references)
            {
                references = CreateElement(L"fdt:ChannelReferences");
                const XmlNodePtr device = SelectNode(document, L"//DtmDevice");
                CXMLUtilities::InsertChild(device.Get(), references.Get(), false, true);
            }
            const XmlNodePtr reference = CreateElement(L"fdt:ChannelReference");
            CXMLUtilities::SetAttributeValue(reference.Get(), L".", L"idref", id);
            FillChannelInformation(*item.Get(), *reference.Get());
            CXMLUtilities::InsertChild(references.Get(), reference.Get(), false, false);
        }
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::FillChannelInformation(IUnknown& channel, IXMLDOMNode& reference)
{
    try
    {
        ComPtr<IChannelConfiguration> configuration;
        if (FAILED(channel.QueryInterface(IID_PPV_ARGS(&configuration))))
            return;
        long flags = 0;
        XmlDom::Check(configuration->GetChannelFlags(&flags));
        BSTR rawProtocols = nullptr;
        XmlDom::Check(configuration->GetSupportedProtocolsXML(&rawProtocols));
        const std::wstring protocols = ChannelText(rawProtocols);
        if (protocols.empty())
            return;
        const XmlNodePtr information = CreateElement(L"fdt:ChannelInformation");
        CXMLUtilities::InsertChild(&reference, information.Get(), false, true);

        const XmlDocumentPtr supported = GetXMLLoader().LoadFromString(protocols, true, g_FdtNamespaceManager);
        const auto categories = DocumentXml::SelectAll(*supported.Get(), L"//fdt:BusCategory");
        if (!categories.empty())
        {
            const XmlNodePtr list = CreateElement(L"fdt:BusCategories");
            CXMLUtilities::InsertChild(information.Get(), list.Get(), false, true);
            for (const auto& category : categories)
            {
                const XmlNodePtr entry = CreateElement(L"fdt:BusCategory");
                CXMLUtilities::SetAttributeValue(entry.Get(), L".", L"busCategory",
                                                 DocumentXml::Attribute(*category.Get(), L"busCategory"));
                CXMLUtilities::InsertChild(list.Get(), entry.Get(), false, false);
            }
        }
        const XmlNodePtr modes = CreateElement(L"fdt:ChannelModes");
        for (const auto& [flag, text] : channelModes)
        {
            if ((flags & flag) == 0)
                continue;
            const XmlNodePtr mode = CreateElement(L"fdt:ChannelMode");
            CXMLUtilities::SetAttributeValue(mode.Get(), L".", L"channelMode", text);
            CXMLUtilities::InsertChild(modes.Get(), mode.Get(), false, false);
        }
        CXMLUtilities::InsertChild(information.Get(), modes.Get(), false, false);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CDTMParameterDocumentImpl::SetDataSetState(EDataSetState state)
{
    CXMLUtilities::SetNodeValue(m_document.Get(), L"//FDT/@fdt:dataSetState", DataSetStateToString(state));
}

EDataSetState CDTMParameterDocumentImpl::GetDataSetState() const
{
    EDataSetState state{};
    StringToDataSetState(CXMLUtilities::GetNodeValue(m_document.Get(), L"//FDT/@fdt:dataSetState", false), state);
    return state;
}

std::wstring CDTMParameterDocumentImpl::GetTag() const
{
    return CXMLUtilities::GetNodeValue(m_document.Get(), L"//FDT/DtmDevice/@fdt:tag", false);
}

void CDTMParameterDocumentImpl::SetTag(std::wstring_view tag)
{
    CXMLUtilities::SetNodeValue(m_document.Get(), L"//FDT/DtmDevice/@fdt:tag", tag);
}

std::wstring CDTMParameterDocumentImpl::GetXML() const
{
    return m_document ? XmlDom::Xml(*m_document.Get()) : std::wstring();
}

void CDTMParameterDocumentImpl::SetBusInformation(IBusInformation& busInformation)
{
    const XmlNodePtr node = busInformation.GetNode();
    IXMLDOMNode& document = XmlDom::Required(m_document.Get());
    if (const XmlNodePtr old = SelectNode(document, L"//BusInformation"))
        CXMLUtilities::RemoveXMLElement(old.Get());
    constexpr std::wstring_view before[] = {L"fdt:ChannelReferences"};
    const XmlNodePtr device = SelectNode(document, L"//DtmDevice");
    if (!device)
        XmlDom::ThrowComError(E_POINTER);
    CXMLUtilities::InsertChildInOrder(device.Get(), node.Get(), before);
}

void CDTMParameterDocumentImpl::WriteTo(IBusInformation& busInformation) const
{
    busInformation.Parse(GetXML());
}

bool CDTMParameterDocumentImpl::HasExportedVariables() const
{
    return SelectNode(XmlDom::Required(m_document.Get()), L"/FDT/DtmDevice/ExportedVariables") != nullptr;
}

void CDTMParameterDocumentImpl::SetModifiedInDevice(bool modified)
{
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"//FDT", L"fdt:modifiedInDevice", modified ? L"1" : L"0");
}

bool CDTMParameterDocumentImpl::IsModifiedInDevice() const
{
    return CConversions::to_bool(CXMLUtilities::GetNodeValue(m_document.Get(), L"//FDT/@fdt:modifiedInDevice", false));
}
