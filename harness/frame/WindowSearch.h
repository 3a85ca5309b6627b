#pragma once
// What the frame program, the benchmarks and the tests need to drive a hosted control from its
// own thread: pumping with a deadline, and finding windows and tree items by what they show.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harness
{
// Dispatches what the thread's queue holds now.
void PumpPending();
// Dispatches the thread's messages until the condition holds; false when the deadline passed.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds);

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// Every window below parent, in the order of the window tree.
std::vector<HWND> Descendants(HWND parent);
// The top-level windows of the calling thread.
std::vector<HWND> ThreadWindows();
// Whether the window and every parent up to `parent` has the visible style: the frame itself may
// be hidden, so IsWindowVisible cannot say.
bool ShownWithin(HWND window, HWND parent);
// The windows below parent of the class (any class when empty; the case is ignored), with the
// text when one is given, and shown within parent when asked, in the order of the window tree.
std::vector<HWND> FindChildren(HWND parent, std::wstring_view className, const wchar_t* text = nullptr,
                               bool shownOnly = true);
// The first of them, or null.
HWND FindChild(HWND parent, std::wstring_view className, const wchar_t* text = nullptr, bool shownOnly = true);

// Every item of a tree view, depth first, each expanded on the way.
std::vector<HTREEITEM> TreeItems(HWND tree);
std::wstring ItemLabel(HWND tree, HTREEITEM item);
} // namespace harness
