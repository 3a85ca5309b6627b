/*
 * Turns the two data sets and the registered additional objects into one XML text, and loads them
 * back from such a text. WriteToXML fills a small template; ReadFromXML checks the version, lets
 * ReadDataSets and then ReadAdditionalData replace the state, and clears the modified flag last.
 * The steps in between report problems by throwing, and these two entry points catch, tell the
 * frame and the log, and return normally. Additional objects must be registered before either
 * direction runs, since both walk the map of registrations.
 */
#include "DeviceModel/services/PersistenceService.h"

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/PlainXml.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <vector>

namespace
{
// The version "0" is a placeholder that WriteToXML overwrites with DataVersion. A text that still
// carried it would be refused by ReadFromXML.
constexpr wchar_t documentTemplate[] = L"<?xml version=\"1.0\"?>"
                                       L"<DeviceModel version=\"0\">"
                                       L"<OnlineData/><OfflineData/><AdditionalData/>"
                                       L"</DeviceModel>";

void SetElementText(IXMLDOMNode& context, std::wstring_view query, const std::wstring& text)
{
    const XmlNodePtr node = SelectNode(context, query);
    if (!node)
        ThrowError(EFrameworkError::XmlElementNotFound, std::wstring(query));
    XmlDom::Check(node->put_text(XmlDom::ToBstr(text)));
}

// The bytes of a stored buffer; the element must exist, and its text may hold no blanks.
std::vector<std::uint8_t> ReadBuffer(IXMLDOMNode& root, const wchar_t* query)
{
    const auto text = PlainXml::SelectText(&root, query);
    if (!text)
        ThrowError(EFrameworkError::XmlElementNotFound, query);
    return CConversions::to_byte_array(*text, false);
}

// A stored buffer shorter than the data set's layout would leave values past its end unreadable.
void CheckLength(const std::vector<std::uint8_t>& bytes, const IVirtualMemory& memory)
{
    // Only a short buffer is refused. With a layout of 120 bytes, 119 stored bytes throw, while
    // 120 or 130 pass.
    if (bytes.size() < memory.GetLayoutSize())
        ThrowError(EFrameworkError::UnexpectedFileContent, memory.GetName() + L": " + std::to_wstring(bytes.size()) +
                                                               L" bytes stored, " +
                                                               std::to_wstring(memory.GetLayoutSize()) + L" needed");
}
} // namespace

// `services` and `dtmBase` may be null: each use tests them, and the log entry or the frame's
// message is then dropped. `parameters` is kept as a reference and must outlive the service.
CPersistenceService::CPersistenceService(ICommonServices* services, IParameters& parameters, IDTMNotification* dtmBase)
    : m_services(services), m_parameters(parameters), m_dtmBase(dtmBase)
{}

void CPersistenceService::AddAdditionalData(IPersistence* object, const std::wstring& name)
{
    // A null object is stored as well. It occupies the name, and both WriteToXML and
    // ReadAdditionalData pass over it.
    m_additional.try_emplace(name, object);
}

IPersistence* CPersistenceService::GetAdditionalData(const std::wstring& name) const
{
    const auto found = m_additional.find(name);
    return found == m_additional.end() ? nullptr : found->second;
}

std::wstring CPersistenceService::WriteToXML() const
{
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(documentTemplate, true, g_NullNamespaceManager);
        IXMLDOMNode& root = *document.Get();
        {
            // One hold covers both buffers, so the online and offline texts belong to the same
            // moment. The scope ends before the additional objects are asked for their texts, so
            // their code does not run under this hold.
            CParameterLockHold hold(m_parameters.GetLock());
            CXMLUtilities::SetAttributeValue(&root, L"/DeviceModel", L"version", std::to_wstring(DataVersion));
            SetElementText(root, L"//OnlineData",
                           m_parameters.GetVirtualMemory(OnlineDataSet).GetDataBuffer(false).ToHexString());
            SetElementText(root, L"//OfflineData",
                           m_parameters.GetVirtualMemory(OfflineDataSet).GetDataBuffer(false).ToHexString());
        }
        // The inner handler only adds its own name to the trace; the outer one reports. One
        // failing object therefore costs the whole text, not just its own element.
        try
        {
            const XmlNodePtr list = SelectNode(root, L"//AdditionalData");
            for (const auto& [name, object] : m_additional)
            {
                if (!object)
                    continue;
                // The name serves as element name and as attribute name: "Trend" gives <Trend
                // Trend="..."/>. It must be a valid XML name and differ from the document's fixed
                // elements, because ReadAdditionalData searches for it anywhere in the document.
                const XmlNodePtr element = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, name, L"");
                CXMLUtilities::SetAttributeValue(element.Get(), L".", name, object->WriteToXML());
                XmlDom::AppendChild(*list.Get(), *element.Get());
            }
        }
        catch (...)
        {
            RethrowCurrent(L"CPersistenceService::SaveAdditionalData");
        }
        return XmlDom::Xml(root);
    }
    catch (...)
    {
        const CBaseException error = CollectCurrent(L"CPersistenceService::WriteToXML");
        SignalError(L"PERSISTENCE_SERVICE_ERROR_SAVING_DATA");
        if (m_services)
            m_services->GetLogger().Log(SeverityError, L"Error during saving Device Model data.", error.GetMessage());
        return {};
    }
}

void CPersistenceService::ReadFromXML(const std::wstring& xml)
{
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, true, g_NullNamespaceManager);
        IXMLDOMNode& root = *document.Get();
        const std::wstring version = CXMLUtilities::GetAttributeValue(&root, L"/DeviceModel", L"version", false);
        // The comparison is for equality, so a later version is refused just like an earlier one:
        // with DataVersion 1, both "0" and "2" end here, before any data set or object has been
        // touched.
        if (CConversions::to_unsigned_long(version, 10) != DataVersion)
        {
            Log(L"Error during loading Device Model data: data version mismatch or invalid data!");
            SignalError(L"PERSISTENCE_SERVICE_ERROR_DATA_VERSION_MISMATCH");
            return;
        }
        ReadDataSets(root);
        ReadAdditionalData(root);
        // Comes after the additional objects, so that an edit one of them makes to the offline
        // data set while loading does not leave it marked as modified.
        ClearModified();
    }
    catch (...)
    {
        const CBaseException error = CollectCurrent(L"CPersistenceService::ReadFromXML");
        SignalError(L"PERSISTENCE_SERVICE_ERROR_LOADING_DATA");
        if (m_services)
            m_services->GetLogger().Log(SeverityError, L"Error during loading Device Model data.", error.GetMessage());
    }
}

void CPersistenceService::ReadDataSets(IXMLDOMNode& root)
{
    // Both texts are decoded and checked before either data set changes.
    const std::vector<std::uint8_t> online = ReadBuffer(root, L"//OnlineData");
    const std::vector<std::uint8_t> offline = ReadBuffer(root, L"//OfflineData");

    // Held to the end of the method, so another thread that takes the lock cannot see new bytes
    // before the updaters have run, or one data set replaced without the other.
    CParameterLockHold hold(m_parameters.GetLock());
    IVirtualMemory& onlineSet = m_parameters.GetVirtualMemory(OnlineDataSet);
    IVirtualMemory& offlineSet = m_parameters.GetVirtualMemory(OfflineDataSet);
    // Both lengths are checked before the first SetData. If the check of the offline bytes came
    // after the online data set was written, a short offline text would leave the two data sets
    // from different sources.
    CheckLength(online, onlineSet);
    CheckLength(offline, offlineSet);

    onlineSet.GetDataBuffer(false).SetData(online);
    onlineSet.RunAllUpdaters();

    // Unlike the online bytes, which go straight into the buffer that WriteToXML reads, the
    // offline bytes go in through GetDataBuffer(true) and are taken over by ApplyEdits below.
    // Clearing the flag must follow ApplyEdits, so that the load itself does not count as a
    // change.
    offlineSet.GetDataBuffer(true).SetData(offline);
    offlineSet.RunAllUpdaters();
    if (IParameterBufferAdministration* administration = offlineSet.GetBufferAdministration())
    {
        administration->ApplyEdits();
        administration->ClearModified();
    }
}

void CPersistenceService::ReadAdditionalData(IXMLDOMNode& root)
{
    try
    {
        for (const auto& [name, object] : m_additional)
        {
            // The loop follows the registrations, not the stored elements. An element without a
            // registered object is ignored, and an object without an element is not called and
            // keeps its present state.
            if (!object || !SelectNode(root, L"//" + name))
                continue;
            object->ReadFromXML(CXMLUtilities::GetAttributeValue(&root, L"//" + name, name, false));
        }
    }
    catch (...)
    {
        RethrowCurrent(L"CPersistenceService::ReadAdditionalData");
    }
}

bool CPersistenceService::IsModified() const
{
    IParameterBufferAdministration* administration =
        m_parameters.GetVirtualMemory(OfflineDataSet).GetBufferAdministration();
    // A data set without buffer administration counts as unmodified.
    return administration && administration->IsModified();
}

void CPersistenceService::ClearModified()
{
    if (IParameterBufferAdministration* administration =
            m_parameters.GetVirtualMemory(OfflineDataSet).GetBufferAdministration())
        administration->ClearModified();
}

void CPersistenceService::Log(const std::wstring& text) const
{
    if (m_services)
        m_services->GetLogger().Log(SeverityError, text, {});
}

void CPersistenceService::SignalError(const wchar_t* key) const
{
    if (m_dtmBase)
        m_dtmBase->SignalError(GetLanguageText(key));
}
