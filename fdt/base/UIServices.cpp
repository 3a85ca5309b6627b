// The bodies of the private services used by the DTM's user-interface controls. None of them
// is checked against the state machine; every failure becomes a logged HRESULT or the false
// answer, never an exception across the COM boundary.
#include "fdt/base/DTMBaseImpl.h"
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"

#include <Fdt.h>

namespace
{
// The entry record: level 5, under the DTM's tag, the entry's location as source.
void TraceEntry(const CDTMBaseImpl& dtm, const std::source_location& where = std::source_location::current())
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, dtm.GetTag(), [&] {
        return CLogRecord{FormatSourceLocation(where), {}, {}};
    });
}

// Traced on entry; a failure is logged under the DTM's tag and answered as S_OK.
template <class Body>
HRESULT Traced(const CDTMBaseImpl& dtm, Body&& body,
               const std::source_location& where = std::source_location::current())
{
    TraceEntry(dtm, where);
    HRESULT result = S_OK;
    LoggingFailures(dtm.GetTag(), where, [&] { result = body(); });
    return result;
}

// A failure is reported to the control as COM error information, the one place that does so. Its
// record is the failure as the control receives it: the entry's location heads the trace and the
// message is the framework code's text, where LoggingFailures logs the exception as thrown.
template <class Body>
HRESULT Reported(const CDTMBaseImpl& dtm, Body&& body,
                 const std::source_location& where = std::source_location::current())
{
    try
    {
        body();
        return S_OK;
    }
    catch (...)
    {
        const CBaseException error = CollectCurrent(FormatSourceLocation(where));
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, dtm.GetTag(), error.GetSource(), error.GetMessage(),
                        error.GetDetails());
        return error.ReportComError(GUID_NULL, GUID_NULL);
    }
}

VARIANT_BOOL ToVariant(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}
} // namespace

HRESULT CDTMBaseImpl::UiCloseRequest(BSTR invokeId)
{
    return Traced(*this, [&] {
        m_uiManager.RequestCloseControl(invokeId ? invokeId : L"");
        return S_OK;
    });
}

HRESULT CDTMBaseImpl::UiTranslateText(BSTR key, BSTR* text)
{
    if (text == nullptr)
    {
        return E_POINTER;
    }
    *text = nullptr;
    // The language support may fail; an error HRESULT with no text is what callers can use.
    return Reported(*this, [&] {
        const std::wstring translated =
            GetLanguageText(key ? std::wstring_view{key, SysStringLen(key)} : std::wstring_view{});
        *text = com::Bstr(translated).Detach();
    });
}

HRESULT CDTMBaseImpl::UiLockDataSet(VARIANT_BOOL* locked)
{
    return Traced(*this, [&] {
        if (locked == nullptr)
        {
            return E_POINTER;
        }
        *locked = VARIANT_FALSE;
        *locked = ToVariant(m_persistence.LockDataSet());
        return S_OK;
    });
}

HRESULT CDTMBaseImpl::UiUnlockDataSet(VARIANT_BOOL* unlocked)
{
    return Traced(*this, [&] {
        if (unlocked == nullptr)
        {
            return E_POINTER;
        }
        *unlocked = VARIANT_FALSE;
        *unlocked = ToVariant(m_persistence.UnlockDataSet());
        return S_OK;
    });
}

HRESULT CDTMBaseImpl::UiGetVersionInfo(BSTR* version)
{
    TraceEntry(*this);
    if (version == nullptr)
    {
        return E_POINTER;
    }
    *version = nullptr;
    return Reported(*this, [&] { *version = com::Bstr(GetVersionInfo()).Detach(); });
}

HRESULT CDTMBaseImpl::UiGetDTMInfo(BSTR* document)
{
    TraceEntry(*this);
    if (document == nullptr)
    {
        return E_POINTER;
    }
    constexpr std::wstring_view bare = L"<DTMInfo/>";
    *document = nullptr;
    const HRESULT hr = Reported(*this, [&] {
        const std::wstring tag = GetTag();
        const std::wstring state = CDTMStateMachine::GetStateName(GetState());
        const std::wstring dataSetState = DataSetStateToString(GetDataSetState());
        const std::wstring name = m_deviceType.GetVerInfo_Name();
        const std::wstring userLevel = UserLevelToString(m_userInfo.GetUserLevel());
        const auto xml = GetXMLLoader().LoadFromString(bare, false, g_NullNamespaceManager);
        Microsoft::WRL::ComPtr<IXMLDOMElement> element;
        XmlDom::Check(xml->get_documentElement(&element));
        Microsoft::WRL::ComPtr<IXMLDOMNamedNodeMap> attributes;
        XmlDom::Check(element->get_attributes(&attributes));
        const std::pair<const wchar_t*, std::wstring> values[] = {
            {L"state", state},
            {L"dataSetState", dataSetState},
            {L"tag", tag},
            {L"name", name},
            {L"userLevel", userLevel},
            {L"isPrivateDialogEnabled", IsPrivateDialogEnabled() ? L"1" : L"0"},
            {L"modifiedInDevice", IsModifiedInDevice() ? L"1" : L"0"},
        };
        for (const auto& [attributeName, value] : values)
        {
            Microsoft::WRL::ComPtr<IXMLDOMAttribute> attribute;
            XmlDom::Check(xml->createAttribute(com::Bstr(attributeName).Get(), &attribute));
            const com::Variant text(std::wstring_view{value});
            XmlDom::Check(attribute->put_value(*text.Get()));
            Microsoft::WRL::ComPtr<IXMLDOMNode> added;
            XmlDom::Check(attributes->setNamedItem(attribute.Get(), &added));
        }
        *document = com::Bstr(XmlDom::Xml(*xml.Get())).Detach();
    });
    if (FAILED(hr))
    {
        SysFreeString(*document);
        *document = com::Bstr(bare).Detach();
    }
    return hr;
}

HRESULT CDTMBaseImpl::UiGetItem(BSTR name, VARIANT* value)
{
    if (value == nullptr)
    {
        return E_POINTER;
    }
    // Preset, so that a failing hook leaves a defined value behind.
    VariantInit(value);
    return Reported(*this, [&] {
        if (m_callback == nullptr)
        {
            ThrowError(EFrameworkError::NotInitialized);
        }
        com::Variant item;
        m_callback->Callback_GetItem(com::Bstr(std::wstring_view{name ? name : L""}).Text(), *item.Get());
        *value = item.Detach();
    });
}

HRESULT CDTMBaseImpl::UiSetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
    {
        return E_POINTER;
    }
    *accepted = VARIANT_FALSE;
    return Reported(*this, [&] {
        if (m_callback == nullptr)
        {
            ThrowError(EFrameworkError::NotInitialized);
        }
        com::Variant copy;
        XmlDom::Check(VariantCopy(copy.Get(), &value));
        if (m_callback->Callback_SetItem(com::Bstr(std::wstring_view{name ? name : L""}).Text(), *copy.Get()))
        {
            *accepted = VARIANT_TRUE;
        }
    });
}

HRESULT CDTMBaseImpl::UiRegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                               VARIANT_BOOL lock, VARIANT_BOOL* result)
{
    return Traced(*this, [&] {
        if (result == nullptr)
        {
            return E_POINTER;
        }
        *result = VARIANT_FALSE;
        m_uiManager.RegisterControl(progId ? progId : L"", invokeId ? invokeId : L"", control);
        // The registration stands even when the lock is refused.
        const bool granted = lock == VARIANT_TRUE ? m_persistence.LockDataSet() : true;
        *result = ToVariant(granted);
        return S_OK;
    });
}

HRESULT CDTMBaseImpl::UiUnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result)
{
    return Traced(*this, [&] {
        if (result == nullptr)
        {
            return E_POINTER;
        }
        *result = VARIANT_FALSE;
        m_uiManager.UnregisterControl(invokeId ? invokeId : L"");
        const bool released = unlock == VARIANT_TRUE ? m_persistence.UnlockDataSet() : true;
        *result = ToVariant(released);
        return S_OK;
    });
}
