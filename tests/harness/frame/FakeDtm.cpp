/*
 * Plays a DTM towards the frame: it records the lifecycle calls in m_calls, answers them according
 * to the chosen fault and raises the two release events. Environment has to come before any event,
 * since it stores the container's cookie and the system tag that RaiseEvent uses. The
 * communication event is raised on the thread in m_shutdown, the release event through a message
 * to a hidden window. ReleaseCommunication and the destructor both pass through JoinShutdown, so
 * the thread is gone before what it uses is torn down.
 */
#include "FakeDtm.h"

#include "foundation/threads/GIT.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"
#include "platform/com/NamedCaller.h"

#include <cstdint>
#include <utility>

namespace
{
constexpr wchar_t windowClass[] = L"QuolanFakeDtm";
constexpr UINT releaseMessage = WM_APP + 7;
// {5E1F0C2A-8B7D-4E43-9A61-3C0B1D2E4F70}
constexpr CLSID fakeClassId = {0x5e1f0c2a, 0x8b7d, 0x4e43, {0x9a, 0x61, 0x3c, 0x0b, 0x1d, 0x2e, 0x4f, 0x70}};

// A null BSTR counts as an empty string. The length comes from the BSTR itself, so embedded null
// characters are kept.
std::wstring Text(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}
} // namespace

CFakeDtm::CFakeDtm(EFakeFault fault) : m_fault(fault), m_shutdownDone(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    WNDCLASSW windowClassInfo{};
    windowClassInfo.lpfnWndProc = &WindowProc;
    windowClassInfo.hInstance = GetModuleHandleW(nullptr);
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassW(&windowClassInfo); // fails harmlessly when registered before
    // A message-only window belongs to the thread that creates it, and its messages are handled in
    // that thread's loop. The fake must therefore be made on the frame's thread, and destroyed
    // there too, as DestroyWindow works only on the owning thread.
    m_window =
        CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The shutdown thread's last calls (the proxy's release, leaving the apartment) go to the frame's
// thread, so that thread pumps while it waits for the end.
void CFakeDtm::JoinShutdown()
{
    // Without a started thread, or after an earlier join, there is nothing to wait for. With
    // NoCommunicationEvent the event is not set at all, and an infinite wait would hang.
    if (m_shutdown.joinable())
    {
        WaitWithMessagePump(1, &m_shutdownDone, false, INFINITE);
        m_shutdown.join();
    }
}

CFakeDtm::~CFakeDtm()
{
    // Goes first because the thread still uses m_container and m_shutdownDone, and because
    // destroying a joinable std::thread ends the process.
    JoinShutdown();
    CloseHandle(m_shutdownDone);
    DestroyWindow(m_window);
    for (DWORD cookie : {m_container, m_communication})
    {
        // Zero means that nothing is registered: the call that would register didn't happen, or
        // ReleaseCommunication has already revoked the cookie.
        if (cookie != 0)
        {
            GetGIT().RevokeInterface(cookie);
        }
    }
}

HRESULT CFakeDtm::Answer(VARIANT_BOOL* result, bool yes)
{
    if (result == nullptr)
    {
        return E_POINTER;
    }
    *result = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

std::wstring CFakeDtm::EventTag() const
{
    return m_fault == EFakeFault::ForeignSystemTag ? L"someone else" : m_systemTag;
}

// Fetches the container for the calling thread's apartment and calls the event by name.
void CFakeDtm::RaiseEvent(const wchar_t* method) const
{
    const auto container = GetGIT().GetInterface<IFdtContainer>(m_container);
    com::Ptr<IDtmEvents> events;
    // If the frame withholds IDtmEvents, the event is dropped without an error.
    if (container && SUCCEEDED(container->QueryInterface(IID_IDtmEvents, reinterpret_cast<void**>(events.Out()))))
    {
        com::NamedCaller(events.Get(), IID_IDtmEvents).Call(method, {com::Variant(std::wstring_view(EventTag()))});
    }
}

LRESULT CALLBACK CFakeDtm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == releaseMessage)
    {
        reinterpret_cast<CFakeDtm*>(GetWindowLongPtrW(window, GWLP_USERDATA))->RaiseEvent(L"OnPreparedToRelease");
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

STDMETHODIMP CFakeDtm::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    return com::Guard([&] {
        m_calls.push_back(L"IDtm::Environment " + Text(systemTag));
        m_systemTag = Text(systemTag);
        // An interface pointer may be used only in its own apartment. The cookie lets the shutdown
        // thread fetch a pointer that is valid in its own.
        m_container = GetGIT().RegisterInterface(container, IID_IFdtContainer);
        com::Bstr path;
        container->GetXMLSchemaPath(path.Out());
        m_schemaPath = path.Text();
        return Answer(result, true);
    });
}

STDMETHODIMP CFakeDtm::InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    m_calls.push_back(L"IDtm::InitNew " + Text(deviceType));
    return Answer(result, Text(deviceType).find(L"fdt:DtmDeviceType") != std::wstring::npos);
}

STDMETHODIMP CFakeDtm::Config(BSTR userInformation, VARIANT_BOOL* result)
{
    m_calls.push_back(L"IDtm::Config " + Text(userInformation));
    return Answer(result, m_fault != EFakeFault::RefusesConfig);
}

STDMETHODIMP CFakeDtm::SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    return com::Guard([&] {
        com::Bstr protocols;
        // Without a communication interface nothing is registered, the recorded protocol text is
        // empty and the answer is false.
        if (communication)
        {
            communication->GetSupportedProtocols(protocols.Out());
            m_communication = GetGIT().RegisterInterface(communication, IID_IFdtCommunication);
        }
        // The HART protocol's id.
        const bool hart = protocols.Text().find(L"036D1498-387B-11D4-86E1-00E0987270B9") != std::wstring::npos;
        m_calls.push_back(L"IDtm::SetCommunication " + (hart ? std::wstring(L"HART") : protocols.Text()));
        return Answer(result, communication != nullptr);
    });
}

STDMETHODIMP CFakeDtm::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    m_calls.push_back(L"IDtm::PrepareToReleaseCommunication");
    if (m_fault != EFakeFault::NoCommunicationEvent)
    {
        // The shutdown work ends on a thread of its own, which tells the frame.
        m_shutdown = std::thread([this] {
            {
                // The inner block makes the thread leave its apartment before the event is set.
                // JoinShutdown stops pumping once the event is set and then blocks in join, so a
                // later call to the frame's thread could not be served.
                Threading::CApartmentScope apartment(true);
                RaiseEvent(L"OnPreparedToReleaseCommunication");
            }
            SetEvent(m_shutdownDone);
        });
    }
    return Answer(result, true);
}

STDMETHODIMP CFakeDtm::ReleaseCommunication(VARIANT_BOOL* result)
{
    m_calls.push_back(L"IDtm::ReleaseCommunication");
    JoinShutdown();
    if (m_communication != 0)
    {
        // Clears the member as it revokes, so the destructor does not revoke the same cookie
        // again.
        GetGIT().RevokeInterface(std::exchange(m_communication, 0));
    }
    return Answer(result, true);
}

STDMETHODIMP CFakeDtm::PrepareToRelease(VARIANT_BOOL* result)
{
    m_calls.push_back(L"IDtm::PrepareToRelease");
    if (m_fault == EFakeFault::ReleaseEventInsideCall)
    {
        RaiseEvent(L"OnPreparedToRelease");
    }
    else
    {
        // The message is handled after this call has returned to the frame's loop, which gives the
        // proper order. The branch above raises the event while the frame is still inside
        // PrepareToRelease.
        PostMessageW(m_window, releaseMessage, 0, 0);
    }
    return Answer(result, true);
}

STDMETHODIMP CFakeDtm::PrepareToDelete(VARIANT_BOOL* result)
{
    return Answer(result, false);
}

STDMETHODIMP CFakeDtm::SetLanguage(long, VARIANT_BOOL* result)
{
    return Answer(result, false);
}

STDMETHODIMP CFakeDtm::GetFunctions(BSTR, BSTR* functions)
{
    return functions ? (*functions = nullptr, S_OK) : E_POINTER;
}

STDMETHODIMP CFakeDtm::InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* accepted)
{
    return Answer(accepted, false);
}

STDMETHODIMP CFakeDtm::PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* accepted)
{
    return Answer(accepted, false);
}

STDMETHODIMP CFakeDtm::GetInformation(BSTR* result)
{
    m_calls.push_back(L"IDtmInformation::GetInformation");
    // The caller receives a copy of its own and frees it.
    return result ? (*result = SysAllocString(information), S_OK) : E_POINTER;
}

STDMETHODIMP CFakeDtm::GetClassID(CLSID* classId)
{
    return classId ? (*classId = fakeClassId, S_OK) : E_POINTER;
}

// The data set is the system tag it was saved under, as a 32-bit length and UTF-16 text.
STDMETHODIMP CFakeDtm::Load(IStream* stream)
{
    std::uint32_t length = 0;
    HRESULT result = stream->Read(&length, sizeof length, nullptr);
    // The length counts characters, not bytes. If reading it fails it stays 0, and the call is
    // recorded with an empty text. The tag goes into the record alone; m_systemTag is still set by
    // Environment.
    std::wstring text(length, L'\0');
    if (SUCCEEDED(result))
    {
        result = stream->Read(text.data(), length * sizeof(wchar_t), nullptr);
    }
    m_calls.push_back(L"IPersistStreamInit::Load " + text);
    return result;
}

STDMETHODIMP CFakeDtm::Save(IStream* stream, BOOL)
{
    // Writes the tag that Environment stored, so a fake saved before that call writes a length of
    // 0 and no text.
    const auto length = static_cast<std::uint32_t>(m_systemTag.size());
    HRESULT result = stream->Write(&length, sizeof length, nullptr);
    return SUCCEEDED(result) ? stream->Write(m_systemTag.data(), length * sizeof(wchar_t), nullptr) : result;
}

STDMETHODIMP CFakeDtm::GetSizeMax(ULARGE_INTEGER* size)
{
    // The 4 bytes are the length field. For Plant/Loop-7/PT-101, with 19 characters, the size is 4
    // + 19 * 2 = 42.
    return size ? (size->QuadPart = 4 + m_systemTag.size() * sizeof(wchar_t), S_OK) : E_POINTER;
}

STDMETHODIMP CFakeDtm::InitNew()
{
    // The prefix in the record tells this method from IDtm::InitNew, which has the same name but
    // takes a device type.
    m_calls.push_back(L"IPersistStreamInit::InitNew");
    return S_OK;
}
