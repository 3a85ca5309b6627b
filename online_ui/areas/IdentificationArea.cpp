#include "online_ui/areas/IdentificationArea.h"

#include "online_ui/areas/DialogTemplate.h"
#include "online_ui/areas/Tooltips.h"
#include "online_ui/shell/MessageHooks.h"

#include "platform/com/Module.h"

#include <string>

namespace
{
constexpr int Border = 3;
constexpr COLORREF White = RGB(255, 255, 255);

SIZE SizeOfBitmap(HBITMAP bitmap)
{
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0)
        return SIZE{};
    return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

SIZE SizeOfWindow(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Both sides shrink by the same factor until the height is the limit; a bitmap that fits
// keeps its size.
SIZE Fitted(SIZE size, int limit)
{
    if (size.cy <= limit || limit <= 0)
        return size;
    const double factor = static_cast<double>(size.cy) / limit;
    return SIZE{static_cast<LONG>(size.cx / factor), static_cast<LONG>(size.cy / factor)};
}

HWND CreatePicture(HWND parent, bool visible)
{
    const DWORD style = WS_CHILD | SS_BITMAP | SS_NOTIFY | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(0, L"STATIC", L"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
}
} // namespace

CIdentificationArea::~CIdentificationArea()
{
    if (m_relayRegistered)
        UnregisterRelayTooltip(m_tooltip);
}

HWND CIdentificationArea::CreateArea(HWND parent)
{
    static const CDialogTemplate area(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 351, 43,
                                      {{FirstLineId, SS_LEFT, 25, 7, 297, 8},
                                       {SecondLineId, SS_LEFT, 25, 17, 297, 8},
                                       {ThirdLineId, SS_LEFT, 25, 27, 297, 8}});
    return CreateDialogWindow(parent, area.Get());
}

void CIdentificationArea::SetTagWindows(HWND label, HWND stateIcon)
{
    m_tagLabel = label;
    m_tagIcon = stateIcon;
}

SIZE CIdentificationArea::DeviceImageSize() const
{
    return SizeOfBitmap(m_device.Get());
}

SIZE CIdentificationArea::LogoSize() const
{
    return SizeOfBitmap(m_logo.Get());
}

void CIdentificationArea::SetFirstLine(std::wstring_view text)
{
    SetDlgItemTextW(Handle(), FirstLineId, std::wstring(text).c_str());
}

void CIdentificationArea::SetSecondLine(std::wstring_view text)
{
    SetDlgItemTextW(Handle(), SecondLineId, std::wstring(text).c_str());
}

void CIdentificationArea::SetThirdLine(std::wstring_view text)
{
    SetDlgItemTextW(Handle(), ThirdLineId, std::wstring(text).c_str());
}

window::Bitmap CIdentificationArea::Fit(HBITMAP bitmap) const
{
    if (bitmap == nullptr)
        return {};
    const SIZE size = Fitted(SizeOfBitmap(bitmap), m_pictureLimit);
    return window::Bitmap(static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, size.cx, size.cy, LR_CREATEDIBSECTION)));
}

window::Bitmap CIdentificationArea::LoadFitted(HINSTANCE instance, const wchar_t* name, UINT flags) const
{
    window::Bitmap bitmap(static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, flags)));
    if (!bitmap)
        return {};
    const SIZE own = SizeOfBitmap(bitmap.Get());
    const SIZE fitted = Fitted(own, m_pictureLimit);
    if (fitted.cx == own.cx && fitted.cy == own.cy)
        return bitmap;
    return window::Bitmap(static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, fitted.cx, fitted.cy, flags)));
}

void CIdentificationArea::ShowDeviceImage(window::Bitmap bitmap)
{
    m_device = std::move(bitmap);
    SendMessageW(m_devicePicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_device.Get()));
    const SIZE size = DeviceImageSize();
    SetWindowPos(m_devicePicture, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void CIdentificationArea::ShowLogo(window::Bitmap bitmap)
{
    m_logo = std::move(bitmap);
    SendMessageW(m_logoPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logo.Get()));
    const SIZE size = LogoSize();
    SetWindowPos(m_logoPicture, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void CIdentificationArea::SetDeviceImage(HBITMAP bitmap)
{
    if (bitmap != nullptr)
        ShowDeviceImage(Fit(bitmap));
}

void CIdentificationArea::SetDeviceImageFromResource(UINT bitmapId)
{
    ShowDeviceImage(LoadFitted(com::Module::Handle(), MAKEINTRESOURCEW(bitmapId), LR_CREATEDIBSECTION));
}

void CIdentificationArea::SetDeviceImageFromFile(std::wstring_view path)
{
    const std::wstring file(path);
    ShowDeviceImage(LoadFitted(nullptr, file.c_str(), LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

void CIdentificationArea::SetCompanyLogo(HBITMAP bitmap)
{
    if (bitmap != nullptr)
        ShowLogo(Fit(bitmap));
}

void CIdentificationArea::SetCompanyLogoFromResource(UINT bitmapId)
{
    ShowLogo(LoadFitted(com::Module::Handle(), MAKEINTRESOURCEW(bitmapId), LR_CREATEDIBSECTION));
}

void CIdentificationArea::SetCompanyLogoFromFile(std::wstring_view path)
{
    const std::wstring file(path);
    ShowLogo(LoadFitted(nullptr, file.c_str(), LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

void CIdentificationArea::AddToolTip(HWND window, std::wstring_view text)
{
    SetWindowTool(m_tooltip, window, text);
}

void CIdentificationArea::RemoveToolTip(HWND window)
{
    RemoveWindowTool(m_tooltip, window);
}

void CIdentificationArea::Layout()
{
    if (Handle() == nullptr || m_height == 0)
        return;
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    const SIZE logo = SizeOfWindow(m_logoPicture);
    const SIZE device = SizeOfWindow(m_devicePicture);
    SetWindowPos(m_logoPicture, nullptr, width - logo.cx - Border, Border, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(m_devicePicture, nullptr, Border, Border, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int lineHeight = SizeOfWindow(GetDlgItem(Handle(), FirstLineId)).cy;
    const int x = device.cx + 20;
    const int lineWidth = width - 40 - logo.cx - device.cx;
    const struct
    {
        int id;
        int y;
    } lines[] = {{FirstLineId, 10}, {SecondLineId, lineHeight + 14}, {ThirdLineId, 2 * lineHeight + 18}};
    for (const auto& line : lines)
        SetWindowPos(GetDlgItem(Handle(), line.id), nullptr, x, line.y, lineWidth, lineHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void CIdentificationArea::Paint()
{
    const window::PaintScope paint(Handle());
    if (!m_device)
        return;
    RECT picture{};
    GetWindowRect(m_devicePicture, &picture);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&picture), 2);
    const SIZE size = DeviceImageSize();
    const window::MemoryDC source(CreateCompatibleDC(paint.DC()));
    const window::Selection selected(source.Get(), m_device.Get());
    SetStretchBltMode(paint.DC(), HALFTONE);
    StretchBlt(paint.DC(), picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top,
               source.Get(), 0, 0, size.cx, size.cy, SRCCOPY);
}

void CIdentificationArea::OnInitDialog()
{
    m_devicePicture = CreatePicture(Handle(), false);
    m_logoPicture = CreatePicture(Handle(), true);
    for (const int id : {FirstLineId, SecondLineId, ThirdLineId})
    {
        const HWND line = GetDlgItem(Handle(), id);
        SetWindowLongPtrW(line, GWL_STYLE, GetWindowLongPtrW(line, GWL_STYLE) | SS_NOPREFIX);
    }
    const RECT client = ClientRect();
    m_height = client.bottom - client.top;
    m_pictureLimit = m_height - 6;
    m_white.Reset(CreateSolidBrush(White));
    Layout();
    if (m_tooltip == nullptr)
    {
        m_tooltip = CreateTooltipControl(Handle());
        m_relayRegistered = m_tooltip != nullptr && RegisterRelayTooltip(Handle(), m_tooltip);
    }
}

bool CIdentificationArea::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_INITDIALOG:
        OnInitDialog();
        message.result = FALSE;
        return true;
    case WM_SIZE:
        Layout();
        message.result = 0;
        return true;
    case WM_ERASEBKGND:
    {
        const RECT client = ClientRect();
        FillRect(reinterpret_cast<HDC>(message.wParam), &client, m_white.Get());
        message.result = 1;
        return true;
    }
    case WM_PAINT:
        Paint();
        message.result = 0;
        return true;
    case WM_CTLCOLORSTATIC:
    {
        const auto window = reinterpret_cast<HWND>(message.lParam);
        const bool ours = window == GetDlgItem(Handle(), FirstLineId) || window == GetDlgItem(Handle(), SecondLineId) ||
                          window == GetDlgItem(Handle(), ThirdLineId) || window == m_tagLabel || window == m_tagIcon ||
                          window == m_devicePicture || window == m_logoPicture;
        if (ours)
        {
            SetBkColor(reinterpret_cast<HDC>(message.wParam), m_textBackground);
            message.result = reinterpret_cast<LRESULT>(m_white.Get());
            return true;
        }
        return window::ReflectNotification(message);
    }
    case WM_DESTROY:
        if (m_relayRegistered)
            UnregisterRelayTooltip(m_tooltip);
        m_relayRegistered = false;
        return false;
    default:
        // The controls that the edit model puts here (the tag field, the alarm icon, whose
        // click arrives as STN_CLICKED) handle their own notifications.
        return window::ReflectNotification(message);
    }
}
