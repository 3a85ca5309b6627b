#include "harness/app/Screenshots.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <cwctype>
#include <stdexcept>
#include <vector>

namespace
{
// Lets the control do what a selection starts (building the page, reading its values).
void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (DWORD spent = 0; spent < milliseconds; spent = GetTickCount() - start)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

struct ChildSearch
{
    const wchar_t* className;
    const wchar_t* text;
    HWND found;
};

// A named callback: a lambda does not convert to the 32-bit build's stdcall convention.
BOOL CALLBACK MatchChild(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<ChildSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (_wcsicmp(name, search.className) != 0 || !IsWindowVisible(window))
        return TRUE;
    if (search.text)
    {
        wchar_t caption[256] = {};
        GetWindowTextW(window, caption, 256);
        if (wcscmp(caption, search.text) != 0)
            return TRUE;
    }
    search.found = window;
    return FALSE;
}

HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* text = nullptr)
{
    ChildSearch search{className, text, nullptr};
    EnumChildWindows(parent, &MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HTREEITEM> TreeItems(HWND tree)
{
    std::vector<HTREEITEM> items;
    std::vector<HTREEITEM> pending{TreeView_GetRoot(tree)};
    while (!pending.empty())
    {
        HTREEITEM item = pending.back();
        pending.pop_back();
        for (; item; item = TreeView_GetNextSibling(tree, item))
        {
            items.push_back(item);
            TreeView_Expand(tree, item, TVE_EXPAND);
            if (HTREEITEM child = TreeView_GetChild(tree, item))
            {
                // Depth first: the rest of this level comes after the children.
                if (HTREEITEM next = TreeView_GetNextSibling(tree, item))
                    pending.push_back(next);
                pending.push_back(child);
                break;
            }
        }
    }
    return items;
}

std::wstring ItemLabel(HWND tree, HTREEITEM item)
{
    wchar_t text[128] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 128;
    TreeView_GetItem(tree, &data);
    return text;
}

std::wstring FileName(int index, std::wstring label)
{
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
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, previous);
    Gdiplus::Status status;
    {
        Gdiplus::Bitmap picture(bitmap, nullptr);
        const CLSID encoder = PngEncoder();
        status = picture.Save(path.c_str(), &encoder, nullptr);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (status != Gdiplus::Ok)
        throw std::runtime_error("cannot write a screenshot");
}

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
