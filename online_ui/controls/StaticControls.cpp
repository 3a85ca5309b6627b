#include "online_ui/controls/StaticControls.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/validators/ControlDataXml.h"

#include <algorithm>
#include <vector>

// Static text -------------------------------------------------------------------------------

CFdtStaticTextControl::CFdtStaticTextControl(int controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    m_geometry.controlWidth = 400;
    m_geometry.controlHeight = 24;
}

void CFdtStaticTextControl::CreateControlWindow()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, m_geometry.controlWidth,
                                  m_geometry.controlHeight, ViewWindow(), nullptr, nullptr, nullptr);
    LOGFONTW description{};
    GetObjectW(GuiFont(), sizeof description, &description);
    m_font.Reset(CreateFontIndirectW(&description));
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    Subclass(window);
}

void CFdtStaticTextControl::SetLabel(std::wstring_view text)
{
    if (!IsBound())
        return;
    const std::wstring shown(text);
    RECT rect = ClientRect();
    // Measured as the STATIC draws it: wrapped at words and at every newline, in its own font.
    RECT needed{0, 0, std::max<int>(rect.right - rect.left, 1), 0};
    {
        window::WindowDC dc(Handle());
        window::Selection font(dc.Get(), m_font.Get());
        DrawTextW(dc.Get(), shown.empty() ? L" " : shown.c_str(), -1, &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    SetWindowTextW(Handle(), shown.c_str());
    const int height = std::max<int>(m_geometry.controlHeight, needed.bottom - needed.top);
    SetWindowPos(Handle(), nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFdtStaticTextControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    if (controlData == nullptr)
        return;
    if (auto label = ControlDataXml::Find(*controlData, L"./@label"))
        SetLabel(*label);
}

// Gradient ----------------------------------------------------------------------------------

void CGradientStaticT::DrawGradient(HDC dc, const RECT& rect, COLORREF start, COLORREF end)
{
    const int a = rect.left;
    const int b = rect.right;
    const auto channel = [](COLORREF colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    const COLORREF previous = GetBkColor(dc);
    for (int k = 0; k < 255; ++k)
    {
        const auto step = [&](int shift) {
            const int s = channel(start, shift);
            const int e = channel(end, shift);
            return static_cast<BYTE>(k * (e - s) / 255 + s);
        };
        const RECT strip{a + k * (b - a) / 255, rect.top, a + (k + 1) * (b - a) / 255, rect.bottom};
        SetBkColor(dc, RGB(step(0), step(8), step(16)));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &strip, nullptr, 0, nullptr);
    }
    SetBkColor(dc, previous);
}

void CGradientStaticT::OnPaint()
{
    window::PaintScope paint(Handle());
    RECT rect = ClientRect();
    DrawGradient(paint.DC(), rect, start, end);
    if (!m_bold)
    {
        LOGFONTW description{};
        auto font = reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT));
        GetObjectW(font != nullptr ? font : GuiFont(), sizeof description, &description);
        description.lfWeight = FW_BOLD;
        m_bold.Reset(CreateFontIndirectW(&description));
    }
    window::Selection font(paint.DC(), m_bold.Get());
    SetTextColor(paint.DC(), text);
    SetBkMode(paint.DC(), TRANSPARENT);
    std::wstring shown = Text();
    if (shown.size() > 1024)
        shown.resize(1024);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (alignment == 0)
    {
        rect.left += indent;
        format |= DT_LEFT;
    }
    else if (alignment == 1)
    {
        format |= DT_CENTER;
    }
    else
    {
        rect.right -= indent;
        format |= DT_RIGHT;
    }
    DrawTextW(paint.DC(), shown.c_str(), static_cast<int>(shown.size()), &rect, format);
}

bool CGradientStaticT::ProcessMessage(window::Message& message)
{
    if (message.id == WM_PAINT)
    {
        OnPaint();
        return true;
    }
    return false;
}

// Heading bar -------------------------------------------------------------------------------

CFdtStaticControl::CFdtStaticControl(int controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    m_geometry.controlWidth = 400;
    m_geometry.controlHeight = 20;
    m_gradient.start = RGB(32, 151, 64);
    m_gradient.end = RGB(140, 200, 90);
}

void CFdtStaticControl::CreateControlWindow()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, m_geometry.controlWidth,
                                  m_geometry.controlHeight, ViewWindow(), nullptr, nullptr, nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    m_gradient.Subclass(window);
}

void CFdtStaticControl::UpdateEditableState()
{
    if (m_gradient.IsBound())
        EnableWindow(m_gradient.Handle(), Controller() == nullptr || Controller()->IsEditingAllowed());
}
