/*
 * Gives access to a child DTM, found by its system tag through the container services, and holds a
 * device list parsed from XML. The proxy asks for the DTM on first need and gives it back once, at
 * the latest in its destructor. Parameter documents travel through the DTM's IDtmParameter
 * interface, and a change of bus information is read back and compared before it counts as done.
 * The device list keeps its parsed document beside the device objects built from that document's
 * nodes.
 */
#include "fdt/channels/DTMProxy.h"

#include "fdt/channels/BusInformation.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/services/ContainerServices.h"
#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <Fdt.h>

#include <comdef.h>

namespace
{
std::wstring Trace(const char* function, unsigned line)
{
    return FormatSourceLocation(function, __FILE__, line);
}

Microsoft::WRL::ComPtr<IDtmParameter> ParameterInterface(CDTMProxy& proxy)
{
    Microsoft::WRL::ComPtr<IDtmParameter> parameter;
    const Microsoft::WRL::ComPtr<IUnknown> dtm = proxy.LoadDTM();
    if (FAILED(dtm.As(&parameter)) || !parameter)
        throw CBaseException(Trace("CDTMProxy::ParameterInterface", __LINE__), EFrameworkError::InterfaceNotSupported,
                             L"IDtmParameter");
    return parameter;
}
} // namespace

// The services are held by reference and used again in the destructor, so they must outlive the
// proxy.
CDTMProxy::CDTMProxy(IContainerServices& services, std::wstring systemTag)
    : m_services(services), m_systemTag(std::move(systemTag))
{}

CDTMProxy::~CDTMProxy()
{
    // An exception leaving a destructor would end the process, so a failed release is only logged.
    try
    {
        ReleaseDTM();
    }
    catch (...)
    {
        LogCurrent(L"", Trace("CDTMProxy::~CDTMProxy", __LINE__));
    }
}

Microsoft::WRL::ComPtr<IUnknown> CDTMProxy::LoadDTM()
{
    if (!m_requested)
    {
        // Set before the call, so that a request that throws or yields null is still matched by a
        // release. Until ReleaseDTM clears the flag, later calls don't ask again: after a null
        // answer they throw NotInTopology straight away.
        m_requested = true;
        m_dtm = m_services.GetDTMForSystemTag(m_systemTag);
    }
    if (!m_dtm)
        throw CBaseException(Trace("CDTMProxy::LoadDTM", __LINE__), EFrameworkError::NotInTopology);
    return m_dtm;
}

void CDTMProxy::ReleaseDTM()
{
    // Clearing the flag first makes a second call do nothing, so the destructor may follow an
    // explicit release.
    if (!std::exchange(m_requested, false))
        return;
    // The proxy's own reference goes before the services are told that the DTM is released.
    m_dtm.Reset();
    m_services.ReleaseDTMForSystemTag(m_systemTag);
}

void CDTMProxy::GetBusInformation(CDTMParameterDocument& document)
{
    try
    {
        const auto parameter = ParameterInterface(*this);
        BSTR raw = nullptr;
        parameter->GetParameters(_bstr_t(L"FDT"), &raw);
        // Attaches without copying: the wrapper now owns the returned string and frees it.
        _bstr_t text(raw, false);
        document.LoadTemplate(XmlDom::ToText(text.GetBSTR()));
    }
    catch (...)
    {
        RethrowCurrent(Trace("CDTMProxy::GetBusInformation", __LINE__));
    }
}

void CDTMProxy::SetParameterDocument(CDTMParameterDocument& document)
{
    try
    {
        const auto parameter = ParameterInterface(*this);
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT result = parameter->SetParameters(_bstr_t(L"FDT"), _bstr_t(document.GetXML().c_str()), &accepted);
        // A successful HRESULT isn't enough: S_OK with accepted left at VARIANT_FALSE is also a
        // rejection.
        if (FAILED(result) || accepted != VARIANT_TRUE)
            throw CBaseException(Trace("CDTMProxy::SetParameterDocument", __LINE__),
                                 EFrameworkError::ParameterDocumentRejected);
    }
    catch (...)
    {
        RethrowCurrent(Trace("CDTMProxy::SetParameterDocument", __LINE__));
    }
}

void CDTMProxy::SetBusInformation(CBusInformation& busInformation)
{
    try
    {
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, L"");
        // Starts from the DTM's current document, so that only the bus information is replaced in
        // what is sent back.
        GetBusInformation(document);
        document.SetBusInformation(busInformation);
        SetParameterDocument(document);
        GetBusInformation(document);
        // The read-back values go into a clone, leaving the caller's object as the requested state
        // to compare with. A DTM that accepts the document but then reports something different
        // therefore still ends in ParameterDocumentRejected.
        const std::unique_ptr<CBusInformation> reported = busInformation.Clone();
        document.WriteTo(*reported);
        if (!reported->IsEqual(busInformation))
            throw CBaseException(Trace("CDTMProxy::SetBusInformation", __LINE__),
                                 EFrameworkError::ParameterDocumentRejected);
    }
    catch (...)
    {
        RethrowCurrent(Trace("CDTMProxy::SetBusInformation", __LINE__));
    }
}

void CDtmDeviceList::LoadFromXML(const std::wstring& xml)
{
    // Old contents go first, so if parsing throws, the list is empty and GetXML throws
    // NotInitialized.
    m_devices.clear();
    m_document.Reset();
    CNamespaceManager names;
    names.AddNamespace(L"devList", L"x-schema:DTMDeviceListSchema.xml");
    XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, true, names);
    // Matches device elements written either without a namespace or in the devList one.
    const XmlNodeListPtr devices = SelectNodes(
        XmlDom::Required(document.Get()), L"/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device");
    m_document = std::move(document);
    for (long index = 0, count = XmlDom::Length(*devices.Get()); index < count; ++index)
        AddDtmDevice(std::make_unique<CDtmDevice>(XmlDom::Item(*devices.Get(), index)));
}

void CDtmDeviceList::AddDtmDevice(std::unique_ptr<CDtmDevice> device)
{
    if (!device)
        throw CBaseException(Trace("CDtmDeviceList::AddDtmDevice", __LINE__), EFrameworkError::InvalidArgument);
    // Extends only the list; the document that GetXML serializes is not touched here.
    m_devices.push_back(std::move(device));
}

std::wstring CDtmDeviceList::GetXML() const
{
    if (!m_document)
        throw CBaseException(Trace("CDtmDeviceList::GetXML", __LINE__), EFrameworkError::NotInitialized);
    return XmlDom::Xml(*m_document.Get());
}
