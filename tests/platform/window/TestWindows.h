#pragma once
// A visible top-level window for the tests to put their windows into.
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace window_test
{
// One top-level window for the whole run: under Wine without a window manager, hiding or
// destroying a top-level window waits for the display, which a child window does not.
inline HWND TopLevel()
{
    static const HWND window =
        CreateWindowExW(0, L"STATIC", L"Window test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 660,
                        520, nullptr, nullptr, nullptr, nullptr);
    return window;
}

// Each test's own container: a child of the top-level window, gone with the test.
class Host final : public window::Window
{
public:
    Host() { Create(TopLevel(), RECT{0, 0, 640, 480}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN); }
    ~Host() override { DestroyWindow(); }
    std::function<bool(window::Message&)> handler;

protected:
    bool ProcessMessage(window::Message& m) override { return handler && handler(m); }
};

inline HWND CreateChild(const wchar_t* className, HWND parent, RECT rect, DWORD style = 0, UINT id = 0,
                        const wchar_t* text = L"")
{
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

inline BOOL CALLBACK CountOne(HWND, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

inline BOOL CALLBACK CountWithChildren(HWND window, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    EnumChildWindows(window, CountOne, data);
    return TRUE;
}

// Every window of the calling thread, children included.
inline int CountThreadWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWithChildren, reinterpret_cast<LPARAM>(&count));
    return count;
}

inline RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
} // namespace window_test
