#pragma once
// Owners for GDI and USER objects, and scopes for device contexts and selections. Each is
// taken on the line that acquires the handle; none may be copied.
#include "platform/window/Win32.h"

#include <utility>

namespace window
{
template <class H, auto Free>
class Owner
{
public:
    Owner() = default;
    explicit Owner(H handle) noexcept : m_handle(handle) {}
    Owner(Owner&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Owner& operator=(Owner&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Owner() { Reset(); }

    H Get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != nullptr; }
    void Reset(H handle = nullptr) noexcept
    {
        if (H old = std::exchange(m_handle, handle))
        {
            Free(old);
        }
    }
    // Hands the handle to a new owner, for instance a control that destroys it itself.
    [[nodiscard]] H Release() noexcept { return std::exchange(m_handle, nullptr); }

private:
    H m_handle = nullptr;
};

namespace detail
{
inline void DeleteGdiObject(HGDIOBJ object) noexcept
{
    DeleteObject(object);
}
inline void DestroyImageList(HIMAGELIST list) noexcept
{
    ImageList_Destroy(list);
}
} // namespace detail

using Font = Owner<HFONT, detail::DeleteGdiObject>;
using Brush = Owner<HBRUSH, detail::DeleteGdiObject>;
using Pen = Owner<HPEN, detail::DeleteGdiObject>;
using Bitmap = Owner<HBITMAP, detail::DeleteGdiObject>;
using Region = Owner<HRGN, detail::DeleteGdiObject>;
using Icon = Owner<HICON, DestroyIcon>;
using ImageList = Owner<HIMAGELIST, detail::DestroyImageList>;
// A DC of CreateCompatibleDC or CreateDC.
using MemoryDC = Owner<HDC, DeleteDC>;

// BeginPaint to EndPaint, in a WM_PAINT handler.
class PaintScope
{
public:
    explicit PaintScope(HWND window) noexcept : m_window(window) { BeginPaint(window, &m_paint); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(m_window, &m_paint); }

    HDC DC() const noexcept { return m_paint.hdc; }
    const RECT& Area() const noexcept { return m_paint.rcPaint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
};

// GetDC (or GetWindowDC) to ReleaseDC.
class WindowDC
{
public:
    explicit WindowDC(HWND window, bool wholeWindow = false) noexcept
        : m_window(window), m_dc(wholeWindow ? GetWindowDC(window) : GetDC(window))
    {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC()
    {
        if (m_dc != nullptr)
        {
            ReleaseDC(m_window, m_dc);
        }
    }

    HDC Get() const noexcept { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// An object selected into a DC for the scope; the previous one comes back at its end.
class Selection
{
public:
    Selection(HDC dc, HGDIOBJ object) noexcept : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { SelectObject(m_dc, m_previous); }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// SaveDC to RestoreDC: mapping mode, origins, clipping and selections made inside come back.
class SavedDC
{
public:
    explicit SavedDC(HDC dc) noexcept : m_dc(dc), m_state(SaveDC(dc)) {}
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;
    ~SavedDC() { RestoreDC(m_dc, m_state); }

private:
    HDC m_dc;
    int m_state;
};
} // namespace window
