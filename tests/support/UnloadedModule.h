#pragma once
// What is left of an in-process server once nothing uses it: the module unloads, and a hook or a
// timer that it left behind calls into freed code with the next input or tick. The system
// swallows the fault of such a call, but it passes the vectored handlers first.
#include <windows.h>

#include <functional>
#include <optional>

// Counts the access violations of this process while it lives, also those that the system
// swallows.
class CFaultCounter
{
public:
    CFaultCounter() : m_handler(AddVectoredExceptionHandler(1, &Count)) { s_faults = 0; }
    ~CFaultCounter() { RemoveVectoredExceptionHandler(m_handler); }
    CFaultCounter(const CFaultCounter&) = delete;
    CFaultCounter& operator=(const CFaultCounter&) = delete;
    long Count() const { return s_faults; }

private:
    static LONG CALLBACK Count(EXCEPTION_POINTERS* exception)
    {
        if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
            InterlockedIncrement(&s_faults);
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static inline volatile LONG s_faults = 0;
    void* m_handler;
};

// Frees the unused in-process servers, then hands the thread a mouse and a keyboard message and
// lets the pump run them (and any timer due meanwhile). Answers the faults counted meanwhile, or
// nothing when the module is still loaded (an object or a lock keeps it).
inline std::optional<long> FaultsAfterUnloading(const wchar_t* module, const std::function<void()>& pump)
{
    CoFreeUnusedLibraries();
    if (GetModuleHandleW(module) != nullptr)
        return std::nullopt;
    const HWND probe = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const CFaultCounter faults;
    PostMessageW(probe, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PostMessageW(probe, WM_KEYDOWN, VK_TAB, 1);
    pump();
    DestroyWindow(probe);
    return faults.Count();
}
