/*
 * Shows the bits of a number as a column of LEDs with labels, one for each distinct key among the
 * node's BitEnumerator elements. Apply compares those keys with the existing items, rebuilds the
 * column when they differ and otherwise updates the items in place, setting label, colour and lit
 * state. The LEDs are placed relative to the state icon, so PositionLEDs has to follow each move
 * of the icon and each creation of items.
 */
#include "online_ui/controls/LEDControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/views/ApplicationView.h"

#include "foundation/text/Conversions.h"
#include "platform/window/Gdi.h"

#include <algorithm>
#include <vector>

using ControlDataXml::Find;

namespace
{
constexpr int LedSize = 20;
// Leaves a gap of 5 below each LED of 20; GetSize takes the gap after the last one off again.
constexpr int LedPitch = 25;

struct StatusColour
{
    const wchar_t* status;
    COLORREF colour;
};

constexpr StatusColour statusColours[] = {
    {L"ok", RGB(0, 255, 0)},
    {L"warning", RGB(255, 255, 0)},
    {L"error", RGB(255, 0, 0)},
    {L"normal", RGB(0, 255, 0)},
    {L"maintenance_required", RGB(0, 0, 255)},
    {L"out_of_specification", RGB(255, 255, 0)},
    {L"function_check", RGB(255, 128, 0)},
    {L"failure", RGB(255, 0, 0)},
};

// A text that does not convert raises, which ends the update in UpdateFromXml.
std::uint32_t Number(std::wstring_view text)
{
    return CConversions::to_unsigned_long(text, 10);
}

// The bit values of the node's BitEnumerator elements, in document order.
std::vector<std::uint32_t> Keys(IXMLDOMNode& node)
{
    std::vector<std::uint32_t> keys;
    ControlDataXml::ForEachNode(node, L".//BitEnumerator", [&](IXMLDOMNode& bit) {
        keys.push_back(Number(ControlDataXml::Value(bit, L"./@value", L"0")));
    });
    return keys;
}

// Multiplies before dividing, since 1 / 4 alone would be 0 in integers. A quarter of RGB(255, 128,
// 0) is RGB(63, 32, 0).
COLORREF Scaled(COLORREF colour, int numerator, int denominator)
{
    return RGB(GetRValue(colour) * numerator / denominator, GetGValue(colour) * numerator / denominator,
               GetBValue(colour) * numerator / denominator);
}
} // namespace

// One LED ------------------------------------------------------------------------------------

CLedWindow::~CLedWindow()
{
    // Destroyed here and not left to the base class, because ProcessMessage of this class can no
    // longer be reached once its destructor has finished.
    DestroyWindow();
}

void CLedWindow::Create(HWND parent, RECT rect)
{
    Window::Create(parent, rect, WS_CHILD | WS_VISIBLE);
}

void CLedWindow::SetColor(COLORREF colour)
{
    m_colour = colour;
    if (IsBound())
        InvalidateRect(Handle(), nullptr, TRUE);
}

void CLedWindow::SetLit(bool lit)
{
    m_lit = lit;
    if (IsBound())
        InvalidateRect(Handle(), nullptr, TRUE);
}

void CLedWindow::Paint(HDC dc) const
{
    RECT rect = ClientRect();
    // The whole client area is filled because WM_ERASEBKGND erases nothing; the corners around the
    // ellipse would otherwise keep old pixels.
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    InflateRect(&rect, -1, -1);
    const COLORREF body = m_lit ? m_colour : Scaled(m_colour, 1, 4);
    window::Brush fill(CreateSolidBrush(body));
    window::Pen rim(CreatePen(PS_SOLID, 1, m_lit ? Scaled(m_colour, 2, 3) : GetSysColor(COLOR_BTNSHADOW)));
    // Declared after the brush and the pen and therefore destroyed before them: a GDI object must
    // not be deleted while it is selected into a device context.
    window::Selection brush(dc, fill.Get());
    window::Selection pen(dc, rim.Get());
    Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
    if (m_lit)
    {
        // A small highlight makes a lit LED read as glowing.
        window::Brush shine(CreateSolidBrush(RGB(255, 255, 255)));
        window::Selection shineBrush(dc, shine.Get());
        window::Selection noPen(dc, GetStockObject(NULL_PEN));
        const int w = rect.right - rect.left;
        // For an LED of 20 the inset rectangle is 1 to 19 and w is 18, so the highlight spans 5 to
        // 10 across and 4 to 9 down.
        Ellipse(dc, rect.left + w / 4, rect.top + w / 5, rect.left + w / 2, rect.top + w / 2 - 1);
    }
}

bool CLedWindow::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_PAINT:
    {
        window::PaintScope paint(Handle());
        Paint(paint.DC());
        return true;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(message.wParam)); return true;
    // Claims the background as erased, since Paint fills it; erasing separately would flicker.
    case WM_ERASEBKGND: message.result = 1; return true;
    default: return false;
    }
}

// The LED and its label are siblings under the same parent, so each has to be moved, enabled and
// destroyed on its own.
CLEDItem::CLEDItem(std::uint32_t key, HWND parent, RECT ledRect, RECT labelRect) : m_key(key)
{
    m_led.Create(parent, ledRect);
    m_label = CControlRow::CreateStatic(parent, 0, labelRect);
}

CLEDItem::~CLEDItem()
{
    Destroy();
}

void CLEDItem::SetLabel(std::wstring_view text, int width)
{
    // Kept even without a window, because GetSize and PositionLEDs work from the stored width.
    m_labelWidth = width;
    if (m_label == nullptr || !IsWindow(m_label))
        return;
    RECT rect{};
    GetWindowRect(m_label, &rect);
    SetWindowPos(m_label, nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The copy supplies the terminating null that a string_view need not have.
    SetWindowTextW(m_label, std::wstring(text).c_str());
}

void CLEDItem::Destroy()
{
    CFdtControlBase::DestroyWindowOf(m_label);
    m_led.DestroyWindow();
}

// The array ---------------------------------------------------------------------------------

CFdtLEDControl::CFdtLEDControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 0, 0, 0, 0, 0};
}

CFdtLEDControl::~CFdtLEDControl() = default;

COLORREF CFdtLEDControl::StatusColor(std::wstring_view status)
{
    for (const StatusColour& entry : statusColours)
        if (status == entry.status)
            return entry.colour;
    // An unknown or missing status shows green. The comparison is exact, so a different letter
    // case counts as unknown.
    return RGB(0, 255, 0);
}

void CFdtLEDControl::CreateControlWindow()
{
    HWND parent = ViewWindow();
    CControlRow row;
    row.Create(parent, m_geometry, false);
    m_label = row.label;
    m_icon = row.icon;
    // Items come only with Apply, which reads their keys from the node; this call places those
    // that exist already.
    PositionLEDs();
}

void CFdtLEDControl::DestroyControlWindow()
{
    DestroyLEDs();
    DestroyWindowOf(m_icon);
    DestroyWindowOf(m_label);
}

void CFdtLEDControl::DestroyLEDs()
{
    // Each item's destructor destroys its LED and label windows.
    m_items.clear();
}

CLEDItem* CFdtLEDControl::FindLED(std::uint32_t key) const
{
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->Key() == key; });
    return found == m_items.end() ? nullptr : found->get();
}

bool CFdtLEDControl::NeedsRebuild(IXMLDOMNode& node) const
{
    const std::vector<std::uint32_t> keys = Keys(node);
    // Equal counts with every key found mean an update in place. Keys 1, 2, 4 followed by 1, 2, 8
    // rebuild, while 4, 2, 1 keeps the LEDs in their old rows. A repeated key gets only one LED,
    // so the counts differ and such a node rebuilds each time.
    if (m_items.empty() || keys.size() != m_items.size())
        return true;
    return std::any_of(keys.begin(), keys.end(), [&](std::uint32_t key) { return FindLED(key) == nullptr; });
}

void CFdtLEDControl::PositionLEDs()
{
    if (m_icon == nullptr || !IsWindow(m_icon))
        return;
    RECT icon{};
    GetWindowRect(m_icon, &icon);
    // Child windows are placed in the parent's client coordinates, whereas GetWindowRect gives
    // screen coordinates. The 2 converts both corners of the rectangle.
    MapWindowPoints(HWND_DESKTOP, GetParent(m_icon), reinterpret_cast<POINT*>(&icon), 2);
    const int x = icon.left + CRowGeometry::IconSize + 10;
    for (std::size_t index = 0; index < m_items.size(); ++index)
    {
        // The third LED, index 2, starts 50 below the top of the icon.
        const int y = icon.top + LedPitch * static_cast<int>(index);
        CLEDItem& item = *m_items[index];
        SetWindowPos(item.GetControlWindow(), nullptr, x, y, LedSize, LedSize, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(item.LabelWindow(), nullptr, x + 25, y, item.LabelWidth(), LedSize, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

SIZE CFdtLEDControl::GetSize()
{
    if (m_label == nullptr || !IsWindow(m_label))
        return {};
    int widest = 0;
    for (const auto& item : m_items)
        widest = std::max(widest, item->LabelWidth());
    const int count = static_cast<int>(m_items.size());
    // No LEDs, no height: the label alone is laid out by its own row.
    return {10 + m_geometry.labelWidth + widest + 25 + CRowGeometry::IconSize, count == 0 ? 0 : LedPitch * count - 5};
}

POINT CFdtLEDControl::GetPosition()
{
    RECT bounds{};
    UniteWindowRect(bounds, m_label);
    return PositionOf(bounds);
}

void CFdtLEDControl::SetPosition(int x, int y)
{
    // The label alone serves as the reference point. Label and icon move by the same difference,
    // and the LEDs are then placed anew from the icon.
    const POINT at = GetPosition();
    MoveAllBy(x - at.x, y - at.y, m_label, m_icon);
    PositionLEDs();
}

void CFdtLEDControl::UpdateEditableState()
{
    const bool allowed = Controller() == nullptr || Controller()->IsEditingAllowed();
    for (const auto& item : m_items)
    {
        EnableWindow(item->GetControlWindow(), allowed);
        EnableWindow(item->LabelWindow(), allowed);
    }
}

void CFdtLEDControl::UpdateStateIcon()
{
    // The LEDs take no input here, so neither an invalid nor a modified fact is passed on.
    ShowState(m_icon, {IsRefreshing(), std::nullopt, false});
}

void CFdtLEDControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    CBlockEvents block(m_eventsBlocked);
    if (controlData == nullptr)
        return;
    try
    {
        Apply(*controlData);
    }
    catch (...)
    {
        // A value, key or colour that does not take ends the update; what is shown stays.
    }
}

void CFdtLEDControl::Apply(IXMLDOMNode& node)
{
    ReadAvailable(&node);
    ReadLabel(&node, m_label);
    ReadTooltip(&node, m_label);
    ReadRefreshing(&node);
    ReadModified(&node);
    const std::uint32_t value = Number(ControlDataXml::Value(node, L"./@value", L"0"));
    // The value and all keys are converted before anything is destroyed, so a malformed number
    // among them ends the update with the old LEDs still in place.
    if (NeedsRebuild(node))
        DestroyLEDs();

    bool created = false;
    HWND parent = ViewWindow();
    ControlDataXml::ForEachNode(node, L".//BitEnumerator", [&](IXMLDOMNode& bit) {
        const std::uint32_t key = Number(ControlDataXml::Value(bit, L"./@value", L"0"));
        const std::wstring label = ControlDataXml::Value(bit, L"./@label");
        CLEDItem* item = FindLED(key);
        if (item == nullptr)
        {
            // Created at the parent's origin with a label of width 0; SetLabel gives the width and
            // PositionLEDs the place.
            m_items.push_back(
                std::make_unique<CLEDItem>(key, parent, RECT{0, 0, LedSize, LedSize}, RECT{0, 0, 0, LedSize}));
            item = m_items.back().get();
            created = true;
        }
        item->SetLabel(label, GetTextWidth(label, GuiFont()));
        item->SetColor(StatusColor(ControlDataXml::Value(bit, L"./@status")));
        // A key is lit when it shares any bit with the value: 5 lights keys 1 and 4 but not 2, and
        // key 3 as well. Key 0 shares no bit with anything, so it is lit only when the value is 0.
        item->SetLit((value == 0 && key == 0) || (value & key) != 0);
        ReadTooltip(&bit, item->GetControlWindow());
        ReadTooltip(&bit, item->LabelWindow());
    });

    // The presence of the attribute decides, whatever its text; an update without it withdraws an
    // earlier error.
    if (auto inconsistent = Find(node, L"./@inconsistentFlag"))
        SetSemanticError(*inconsistent);
    else
        ClearSemanticError();
    m_enabled = true;
    UpdateEditableState();
    UpdateStateIcon();
    // Runs after the loop because it needs the label widths. Without new items SetLabel has
    // already resized the labels where they stand.
    if (created)
        PositionLEDs();
}
