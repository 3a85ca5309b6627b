#include "platform/window/Control.h"

#include <algorithm>

namespace window
{
namespace
{
constexpr int HimetricPerInch = 2540;

SIZE ScreenPixelsPerInch()
{
    WindowDC screen(nullptr);
    return {GetDeviceCaps(screen.Get(), LOGPIXELSX), GetDeviceCaps(screen.Get(), LOGPIXELSY)};
}
// WM_PRINT of the window, then of each visible child at its place: not every system's
// default processing honours PRF_CHILDREN.
void PrintTree(HWND window, HDC dc, POINT origin)
{
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    RECT outer{};
    GetWindowRect(window, &outer);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    {
        if (!IsWindowVisible(child))
        {
            continue;
        }
        RECT inner{};
        GetWindowRect(child, &inner);
        PrintTree(child, dc, {origin.x + inner.left - outer.left, origin.y + inner.top - outer.top});
    }
}
} // namespace

SIZEL PixelsToHimetric(SIZE pixels)
{
    const SIZE dpi = ScreenPixelsPerInch();
    return {MulDiv(pixels.cx, HimetricPerInch, dpi.cx), MulDiv(pixels.cy, HimetricPerInch, dpi.cy)};
}

SIZE HimetricToPixels(SIZEL himetric)
{
    const SIZE dpi = ScreenPixelsPerInch();
    return {MulDiv(himetric.cx, dpi.cx, HimetricPerInch), MulDiv(himetric.cy, dpi.cy, HimetricPerInch)};
}

void DrawWindowInto(HWND window, HDC dc, const RECT& bounds)
{
    if (window == nullptr || !IsWindow(window))
    {
        FillRect(dc, &bounds, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    RECT area{};
    GetWindowRect(window, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The target may be a metafile, which has no bitmap to be compatible with: render on a
    // bitmap of the screen and stretch that into the target.
    WindowDC screen(nullptr);
    MemoryDC memory(CreateCompatibleDC(screen.Get()));
    Bitmap picture(CreateCompatibleBitmap(screen.Get(), std::max(width, 1), std::max(height, 1)));
    if (!memory || !picture)
    {
        FillRect(dc, &bounds, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    Selection selected(memory.Get(), picture.Get());
    PrintTree(window, memory.Get(), {0, 0});
    SetViewportOrgEx(memory.Get(), 0, 0, nullptr);
    if (bounds.right - bounds.left == width && bounds.bottom - bounds.top == height)
    {
        BitBlt(dc, bounds.left, bounds.top, width, height, memory.Get(), 0, 0, SRCCOPY);
        return;
    }
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, memory.Get(), 0, 0,
               width, height, SRCCOPY);
}
} // namespace window
