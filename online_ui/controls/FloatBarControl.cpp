/*
 * Shows a value on a progress bar with its icon, label, bold value text and two bounds, six
 * sibling windows in all. UpdateFromXml keeps the value and the bounds as texts and shows them
 * with the unit; SetBarPosition and UpdateStateIcon then convert those texts afresh, so they have
 * to run after it has stored them. The bar alone is subclassed, so Handle() and Send refer to it.
 */
#include "online_ui/controls/FloatBarControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/validators/TextResource.h"

#include "foundation/text/Conversions.h"

#include <cmath>
#include <optional>

using ControlDataXml::Find;

namespace
{
std::optional<double> ToDouble(const std::wstring& text)
{
    try
    {
        return CConversions::to_double(text);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// The point size of DEFAULT_GUI_FONT on this screen.
int GuiFontPoints(HWND window)
{
    // A negative lfHeight is the character height in pixels, hence the factor -72: -12 at 96
    // pixels per inch gives 864 / 96 = 9 points.
    LOGFONTW description{};
    GetObjectW(GuiFont(), sizeof description, &description);
    window::WindowDC dc(window);
    const int pixelsPerInch = GetDeviceCaps(dc.Get(), LOGPIXELSY);
    return pixelsPerInch == 0 ? 0 : description.lfHeight * -72 / pixelsPerInch;
}
} // namespace

CFdtFloatBarControl::CFdtFloatBarControl(int controlId, IApplicationView* view, IUIController* controller,
                                         bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 24, 5, 0, 0, 0, 0, 0, 0};
}

void CFdtFloatBarControl::CreateControlWindow()
{
    HWND parent = ViewWindow();
    const int L = m_geometry.labelWidth;
    const int half = L / 2;
    m_icon = CControlRow::CreateStatic(parent, SS_ICON | SS_NOTIFY, RECT{0, 0, 16, 16});
    m_label = CControlRow::CreateStatic(parent, SS_LEFT, RECT{21, 0, 21 + L, 24});
    LOGFONTW description{};
    GetObjectW(GuiFont(), sizeof description, &description);
    description.lfWeight = FW_BOLD;
    m_bold.Reset(CreateFontIndirectW(&description));
    HWND bar = nullptr;
    if (!m_vertical)
    {
        // With L = 100 the label spans 21 to 121 and the value 126 to 226; the bar starts at 21
        // and is 205 wide, so it ends flush with the value.
        m_value = CControlRow::CreateStatic(parent, SS_RIGHT, RECT{L + 26, 0, 2 * L + 26, 24});
        bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 21, 29, 2 * L + 5, 24,
                              parent, nullptr, nullptr, nullptr);
        m_minimum = CControlRow::CreateStatic(parent, SS_LEFT, RECT{21, 58, 21 + half, 90});
        m_maximum = CControlRow::CreateStatic(parent, SS_RIGHT, RECT{2 * L + 26 - half, 58, 2 * L + 26, 90});
    }
    else
    {
        // With L = 100 the bar runs from 58 to 208. The maximum stands beside its top; the minimum
        // starts two font heights above its lower end, at 192 for 8 points.
        const int height = L * 3 / 2;
        const int points = GuiFontPoints(parent);
        m_value = CControlRow::CreateStatic(parent, SS_LEFT, RECT{21, 29, 21 + L, 53});
        bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH | PBS_VERTICAL, 21, 58, 24,
                              height, parent, nullptr, nullptr, nullptr);
        m_minimum = CControlRow::CreateStatic(parent, SS_LEFT,
                                              RECT{50, 58 + height - 2 * points, 50 + half, 90 + height - 2 * points});
        m_maximum = CControlRow::CreateStatic(parent, SS_LEFT, RECT{50, 58, 50 + half, 90});
    }
    // WM_SETFONT passes only a handle, so m_bold has to keep the font alive while the value window
    // uses it.
    SendMessageW(m_value, WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.Get()), FALSE);
    Subclass(bar);
    Send(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SetStateIcon(m_icon, GetGlobalIcon(StateIcon::Normal));
    // A static with SS_ICON takes on the size of its icon, so 16 x 16 is set again afterwards.
    SetWindowPos(m_icon, nullptr, 0, 0, 16, 16, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFdtFloatBarControl::DestroyControlWindow()
{
    for (HWND* window : {&m_icon, &m_label, &m_value, &m_minimum, &m_maximum})
        DestroyWindowOf(*window);
    DestroyWindow();
}

RECT CFdtFloatBarControl::Bounds() const
{
    RECT bounds{};
    for (HWND window : {m_icon, m_label, m_value, Handle(), m_minimum, m_maximum})
        UniteWindowRect(bounds, window);
    return bounds;
}

void CFdtFloatBarControl::SetPosition(int x, int y)
{
    const POINT at = GetPosition();
    MoveAllBy(x - at.x, y - at.y, m_icon, m_label, m_value, Handle(), m_minimum, m_maximum);
}

void CFdtFloatBarControl::Show(bool visible)
{
    for (HWND window : {m_icon, m_label, m_value, Handle(), m_minimum, m_maximum})
        if (window != nullptr && IsWindow(window))
            ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

bool CFdtFloatBarControl::IsInRange() const
{
    const auto minimum = ToDouble(m_minimumText);
    const auto maximum = ToDouble(m_maximumText);
    const auto value = ToDouble(m_valueText);
    return minimum && maximum && value && *minimum <= *value && *value <= *maximum;
}

void CFdtFloatBarControl::SetBarPosition()
{
    const auto minimum = ToDouble(m_minimumText);
    const auto maximum = ToDouble(m_maximumText);
    const auto value = ToDouble(m_valueText);
    if (!minimum || !maximum || !value || !IsBound())
        return;
    // Equal bounds with the value on them match no branch and leave 0, which avoids a division by
    // zero.
    int position = 0;
    if (*value < *minimum)
        position = 0;
    else if (*value > *maximum)
        position = 100;
    else if (*maximum != *minimum)
    {
        // The fraction is cut off: 2 between 0 and 3 gives 66. Bounds such as -1e308 and 1e308
        // overflow to infinity, and converting an infinity or a NaN to int is undefined, hence the
        // check.
        const double share = (*value - *minimum) * 100.0 / (*maximum - *minimum);
        position = std::isfinite(share) ? static_cast<int>(std::trunc(share)) : 0;
    }
    Send(PBM_SETPOS, static_cast<WPARAM>(position));
}

void CFdtFloatBarControl::UpdateStateIcon()
{
    StateFacts facts{IsRefreshing(), std::nullopt, false};
    if (!IsInRange())
    {
        ITextResource* texts = Controller() ? Controller()->GetTextResource() : nullptr;
        // Set even without a text resource, then with an empty message, so that ShowState still
        // learns of the invalid value.
        facts.invalid = texts ? texts->GetTextByKey(L"FdtFloatBarControl_Value_Out_Of_Range") : std::wstring();
    }
    ShowState(m_icon, facts, Handle());
}

void CFdtFloatBarControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    ReadAvailable(&node);
    m_unit = Find(node, L"./@unit").value_or(L"");
    const auto take = [&](const wchar_t* query, std::wstring& kept, HWND window) {
        if (auto text = Find(node, query))
        {
            kept = *text;
            SetWindowTextOf(window, kept + m_unit);
        }
    };
    take(L"./@value", m_valueText, m_value);
    take(L"./@min", m_minimumText, m_minimum);
    take(L"./@max", m_maximumText, m_maximum);
    SetBarPosition();
    ReadSemanticError(&node);
    ReadLabel(&node, m_label);
    ReadTooltip(&node, m_label);
    ReadRefreshing(&node);
    ReadEnabled(&node);
    auto visible = Find(node, L"./@visible");
    Show(!visible || CConversions::to_bool(*visible));
    UpdateStateIcon();
}

bool CFdtFloatBarControl::ProcessMessage(window::Message&)
{
    return false;
}
