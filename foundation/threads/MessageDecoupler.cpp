#include "foundation/threads/MessageDecoupler.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/CurrentModule.h"

#include <cstdint>
#include <string>
#include <utility>

namespace
{
// The class belongs to this module; its name carries the module's address so that two copies of
// the server in one process never share a class. Registered once per process, never
// unregistered: a later load at the same address finds its own class, at another address another
// name.
const wchar_t* WindowClass(WNDPROC procedure)
{
    static const std::wstring name = [procedure] {
        std::wstring text = L"QuolanDecoupler" + std::to_wstring(reinterpret_cast<std::uintptr_t>(CurrentModule()));
        WNDCLASSEXW windowClass{sizeof(windowClass)};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = CurrentModule();
        windowClass.lpszClassName = text.c_str();
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        {
            ThrowError(EFrameworkError::CannotCreateObject, L"RegisterClassExW failed");
        }
        return text;
    }();
    return name.c_str();
}
} // namespace

CMessageDecoupler& CMessageDecoupler::Create(IDecoupledMessages& receiver)
{
    const wchar_t* windowClass = WindowClass(&CMessageDecoupler::WindowProcedure);
    auto* decoupler = new CMessageDecoupler(receiver);
    if (!CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, CurrentModule(), decoupler))
    {
        delete decoupler;
        ThrowError(EFrameworkError::CannotCreateObject, L"CreateWindowExW failed");
    }
    decoupler->m_ownedByWindow = true;
    return *decoupler;
}

bool CMessageDecoupler::Post(WPARAM wParam, LPARAM lParam) const
{
    return PostMessageW(m_window, WM_DECOUPLED_MESSAGE, wParam, lParam) != FALSE;
}

bool CMessageDecoupler::PostClose() const
{
    return PostMessageW(m_window, WM_DECOUPLER_CLOSE, 0, 0) != FALSE;
}

void CMessageDecoupler::Destroy()
{
    m_receiver = nullptr;
    DestroyWindow(m_window);
}

LRESULT CALLBACK CMessageDecoupler::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        auto* created = static_cast<CMessageDecoupler*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<CMessageDecoupler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
    {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ++self->m_depth;
    LRESULT result = 0;
    try
    {
        result = self->ProcessWindowMessage(message, wParam, lParam);
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    --self->m_depth;
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_destroyed = true;
    }
    // Not while an inner message of this window is still on the stack.
    if (self->m_destroyed && self->m_depth == 0)
    {
        self->OnFinalMessage();
    }
    return result;
}

LRESULT CMessageDecoupler::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DECOUPLER_CLOSE:
        // The default handling of WM_CLOSE destroys the window.
        SendMessageW(m_window, WM_CLOSE, 0, 0);
        return 0;
    case WM_DECOUPLED_MESSAGE:
        if (m_receiver)
        {
            m_receiver->OnDecoupledMessage(message, wParam, lParam);
        }
        return 1;
    default: return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void CMessageDecoupler::OnFinalMessage()
{
    if (!m_ownedByWindow)
    {
        return; // a creation that failed half-way; Create deletes the object
    }
    if (auto* receiver = std::exchange(m_receiver, nullptr))
    {
        try
        {
            receiver->AsynchronousReleaseDTM();
        }
        catch (...)
        {
            LogCurrent({}, FormatSourceLocation());
        }
    }
    delete this;
}
