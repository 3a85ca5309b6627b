/*
 * Photographs the online user interface by driving its window like a user: it selects a tree item,
 * pumps messages for a fixed time so that the page can build, and copies the window's area from
 * the screen. SaveEveryPage keeps GDI+ running throughout and numbers the files with one running
 * index, so their names sort in the order taken. It must run on a thread whose messages the
 * interface needs, since the waits are what keep it working.
 */
#include "harness/app/Screenshots.h"

#include "harness/frame/WindowSearch.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <cwctype>
#include <stdexcept>
#include <vector>

namespace
{
using harness::FindChild;
using harness::ItemLabel;
using harness::TreeItems;

// Lets the control do what a selection starts (building the page, reading its values).
void PumpFor(DWORD milliseconds)
{
    // The condition never holds, so this pumps for the full time.
    harness::PumpUntil([] { return false; }, milliseconds);
}

std::wstring FileName(int index, std::wstring label)
{
    // Index 3 and label "Basic setup" give "03-Basic-setup.png"; replacing characters such as ':'
    // and '\' keeps the label usable as a file name.
    for (auto& c : label)
        if (!std::iswalnum(c))
            c = L'-';
    wchar_t number[8];
    swprintf(number, 8, L"%02d-", index);
    return number + label + L".png";
}

CLSID PngEncoder()
{
    // The PNG encoder of GDI+.
    return {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

// What the screen shows of the window, as a PNG file.
void Save(HWND window, const std::wstring& path)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // The copy comes from the screen, so a window lying over the frame would show in the picture;
    // SaveEveryPage therefore brings the frame to the front first.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI+ must not be given a bitmap that is still selected into a device context.
    SelectObject(memory, previous);
    Gdiplus::Status status;
    {
        // The inner block destroys the GDI+ picture before the bitmap behind it is deleted.
        Gdiplus::Bitmap picture(bitmap, nullptr);
        const CLSID encoder = PngEncoder();
        status = picture.Save(path.c_str(), &encoder, nullptr);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Checked only after the handles are freed, so the exception leaks none of them.
    if (status != Gdiplus::Ok)
        throw std::runtime_error("cannot write a screenshot");
}

// Keeps GDI+ started for its lifetime; every GDI+ object has to be gone before it is destroyed.
class CGdiPlus
{
public:
    CGdiPlus()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    ~CGdiPlus() { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};
} // namespace

void SaveEveryPage(HWND frame, const std::wstring& folder)
{
    const CGdiPlus gdiPlus;
    CreateDirectoryW(folder.c_str(), nullptr);
    SetForegroundWindow(frame);
    PumpFor(3000); // going online: the progress page, then the first view
    int index = 0;
    Save(frame, folder + L"\\" + FileName(index++, L"start"));
    const HWND tree = FindChild(frame, WC_TREEVIEWW);
    if (!tree)
        throw std::runtime_error("the online user interface shows no navigation tree");
    for (const HTREEITEM item : TreeItems(tree))
    {
        TreeView_SelectItem(tree, item);
        PumpFor(2000);
        Save(frame, folder + L"\\" + FileName(index++, ItemLabel(tree, item)));
    }
    // A device method's first page: the loop test, from whichever page offers it.
    for (const HTREEITEM item : TreeItems(tree))
    {
        TreeView_SelectItem(tree, item);
        PumpFor(1000);
        // Pages without this button are passed over; the first one that has it ends the search,
        // and if none has it no method picture is made.
        if (const HWND button = FindChild(frame, WC_BUTTONW, L"Loop test"))
        {
            SendMessageW(button, BM_CLICK, 0, 0);
            PumpFor(3000);
            Save(frame, folder + L"\\" + FileName(index++, L"method-loop-test"));
            if (const HWND cancel = FindChild(frame, WC_BUTTONW, L"Cancel"))
                SendMessageW(cancel, BM_CLICK, 0, 0);
            PumpFor(3000);
            return;
        }
    }
}
