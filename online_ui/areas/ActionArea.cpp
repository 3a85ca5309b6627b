#include "online_ui/areas/ActionArea.h"

#include "online_ui/areas/DialogTemplate.h"
#include "online_ui/areas/HelpRequest.h"
#include "online_ui/controls/ButtonControls.h"
#include "online_ui/controls/ControlBase.h"
#include "online_ui/shell/IUIController.h"

#include <algorithm>

namespace
{
constexpr RECT DefaultButton{0, 0, 100, 28};
constexpr int Spacing = 10;
constexpr int DecorationGap = 13;

SIZE SizeOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
} // namespace

CActionArea::~CActionArea()
{
    RemoveAllActions();
}

HWND CActionArea::CreateArea(HWND parent)
{
    static const CDialogTemplate area(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 249, 28);
    return CreateDialogWindow(parent, area.Get());
}

CActionArea::Entry* CActionArea::Find(int actionId)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [actionId](const Entry& entry) { return entry.actionId == actionId; });
    return found != m_entries.end() ? &*found : nullptr;
}

HWND CActionArea::ButtonWindow(int actionId) const
{
    for (const Entry& entry : m_entries)
        if (entry.actionId == actionId)
            return entry.button;
    return nullptr;
}

void CActionArea::EnableAction(int actionId, bool enable)
{
    if (Entry* entry = Find(actionId))
        EnableWindow(entry->button, enable ? TRUE : FALSE);
}

// The action id is the timer's id: a window timer goes with the window, and a timer set again
// for the same id starts over.
void CActionArea::EnableActionLater(int actionId, UINT milliseconds)
{
    if (milliseconds == 0 || Handle() == nullptr ||
        SetTimer(Handle(), static_cast<UINT_PTR>(actionId), milliseconds, nullptr) == 0)
        EnableAction(actionId, true);
}

void CActionArea::EnableAllActions(bool enable)
{
    for (const Entry& entry : m_entries)
        EnableWindow(entry.button, enable ? TRUE : FALSE);
}

bool CActionArea::AddAction(int actionId, std::wstring_view label, int alignment, const RECT& rect)
{
    if (Find(actionId) != nullptr || Handle() == nullptr)
        return false;
    auto object = std::make_unique<CAtlButtonBase>();
    const HWND button = object->CreateButton(Handle(), rect, WS_CLIPSIBLINGS);
    if (button == nullptr)
        return false;
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
    SetWindowTextW(button, std::wstring(label).c_str());
    ShowWindow(button, SW_SHOW);
    m_entries.push_back(Entry{button, actionId, alignment, std::move(object)});
    Layout();
    return true;
}

bool CActionArea::AddActionDefaultSize(int actionId, std::wstring_view label, int alignment)
{
    return AddAction(actionId, label, alignment, DefaultButton);
}

bool CActionArea::RemoveAction(int actionId)
{
    Entry* entry = Find(actionId);
    if (entry == nullptr)
        return false;
    ::DestroyWindow(entry->button);
    m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
    Layout();
    return true;
}

void CActionArea::RemoveAllActions()
{
    for (const Entry& entry : m_entries)
        if (IsWindow(entry.button))
            ::DestroyWindow(entry.button);
    m_entries.clear();
}

bool CActionArea::SetActionText(std::wstring_view text, int actionId)
{
    Entry* entry = Find(actionId);
    return entry != nullptr && SetWindowTextW(entry->button, std::wstring(text).c_str()) != FALSE;
}

bool CActionArea::SetCaption(std::wstring_view text, const LOGFONTW& font, COLORREF colour)
{
    m_caption = text;
    m_captionFont = font;
    m_captionColour = colour;
    m_decorationMode = Decoration::Caption;
    m_decoration = RECT{};
    Layout();
    InvalidateRect(Handle(), nullptr, TRUE);
    return true;
}

bool CActionArea::SetBackgroundImage(std::wstring_view path)
{
    window::Bitmap picture(static_cast<HBITMAP>(
        LoadImageW(nullptr, std::wstring(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    if (!picture)
        return false;
    BITMAP info{};
    GetObjectW(picture.Get(), sizeof(info), &info);
    m_picture = std::move(picture);
    int width = info.bmWidth;
    int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    if (width == 0 || height == 0)
        return false;
    if (height > m_captionHeight && m_captionHeight > 0)
    {
        const double factor = static_cast<double>(height) / m_captionHeight;
        width = static_cast<int>(width / factor);
        height = static_cast<int>(height / factor);
    }
    m_decoration = RECT{0, 0, width, height};
    {
        const window::MemoryDC dc(CreateCompatibleDC(nullptr));
        const window::Selection selected(dc.Get(), m_picture.Get());
        m_transparent = GetPixel(dc.Get(), 0, 0);
    }
    m_decorationMode = Decoration::Picture;
    Layout();
    InvalidateRect(Handle(), nullptr, TRUE);
    return true;
}

void CActionArea::Layout()
{
    if (Handle() == nullptr || m_height == 0 || m_entries.empty())
        return;
    if (m_decorationMode == Decoration::Caption && IsRectEmpty(&m_decoration))
    {
        int width = 0;
        if (!m_caption.empty())
        {
            m_captionFont.lfHeight = m_captionHeight;
            const window::Font font(CreateFontIndirectW(&m_captionFont));
            const window::WindowDC dc(Handle());
            const window::Selection selected(dc.Get(), font.Get());
            SIZE size{};
            GetTextExtentPoint32W(dc.Get(), m_caption.c_str(), static_cast<int>(m_caption.size()), &size);
            width = size.cx + 3;
        }
        m_decoration = RECT{0, 0, width, m_captionHeight};
    }
    const int decorationWidth = m_decoration.right - m_decoration.left;
    int x = decorationWidth > 0 ? decorationWidth + DecorationGap : 0;
    OffsetRect(&m_decoration, Spacing - m_decoration.left, Spacing - m_decoration.top);

    const RECT client = ClientRect();
    const int y = (client.bottom - client.top) / 2 - 14;
    for (const Entry& entry : m_entries)
    {
        if (entry.alignment != ActionAlignment::Left)
            continue;
        const SIZE size = SizeOf(entry.button);
        x += Spacing;
        MoveWindow(entry.button, x, y, size.cx, size.cy, TRUE);
        x += size.cx;
    }
    x = client.right;
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
    {
        if (entry->alignment == ActionAlignment::Left)
            continue;
        const SIZE size = SizeOf(entry->button);
        x -= size.cx + Spacing;
        MoveWindow(entry->button, x, y, size.cx, size.cy, TRUE);
    }
}

void CActionArea::Paint()
{
    const window::PaintScope paint(Handle());
    if (m_decorationMode == Decoration::Picture && m_picture)
    {
        BITMAP info{};
        GetObjectW(m_picture.Get(), sizeof(info), &info);
        const window::MemoryDC source(CreateCompatibleDC(paint.DC()));
        const window::Selection selected(source.Get(), m_picture.Get());
        SetStretchBltMode(paint.DC(), HALFTONE);
        TransparentBlt(paint.DC(), m_decoration.left, m_decoration.top, m_decoration.right - m_decoration.left,
                       m_decoration.bottom - m_decoration.top, source.Get(), 0, 0, info.bmWidth,
                       info.bmHeight < 0 ? -info.bmHeight : info.bmHeight, m_transparent);
    }
    else if (m_decorationMode == Decoration::Caption && !m_caption.empty())
    {
        const window::Font font(CreateFontIndirectW(&m_captionFont));
        const window::Selection selected(paint.DC(), font.Get());
        SetBkMode(paint.DC(), TRANSPARENT);
        SetTextColor(paint.DC(), m_captionColour);
        RECT rect = m_decoration;
        DrawTextW(paint.DC(), m_caption.c_str(), static_cast<int>(m_caption.size()), &rect,
                  DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CActionArea::OnClick(HWND button)
{
    if (m_controller == nullptr)
        return;
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [button](const Entry& candidate) { return candidate.button == button; });
    if (entry == m_entries.end())
        return;
    CActionEventImpl event(entry->actionId);
    m_controller->SendEvent(event);
}

bool CActionArea::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_INITDIALOG:
    {
        const RECT client = ClientRect();
        m_height = client.bottom - client.top;
        m_captionHeight = m_height - 20;
        message.result = FALSE;
        return true;
    }
    case WM_SIZE:
        Layout();
        message.result = 0;
        return true;
    case WM_PAINT:
        Paint();
        message.result = 0;
        return true;
    case WM_COMMAND:
        if (HIWORD(message.wParam) == BN_CLICKED && message.lParam != 0)
        {
            OnClick(reinterpret_cast<HWND>(message.lParam));
            message.result = 0;
            return true;
        }
        return false;
    case WM_HELP:
        if (m_controller != nullptr)
            ShowHelpOfShownView(*m_controller, message.lParam);
        message.result = TRUE;
        return true;
    case WM_TIMER:
        KillTimer(Handle(), message.wParam);
        EnableAction(static_cast<int>(message.wParam), true);
        message.result = 0;
        return true;
    case WM_DESTROY: message.result = 0; return true;
    default: return false;
    }
}
