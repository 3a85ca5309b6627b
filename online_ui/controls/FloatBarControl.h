#pragma once
// A floating-point value shown as a progress bar between a minimum and a maximum, with the value
// in bold and the bounds written beside the bar. It only shows.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

class CFdtFloatBarControl final : public window::Window, public CFdtControlBase
{
public:
    CFdtFloatBarControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtFloatBarControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    SIZE GetSize() override { return SizeOf(Bounds()); }
    POINT GetPosition() override { return PositionOf(Bounds()); }
    void SetPosition(int x, int y) override;

    // Before the windows are made.
    void SetVertical(bool vertical) { m_vertical = vertical; }
    // Minimum <= value <= maximum; false when a text is no number.
    bool IsInRange() const;
    // 0 to 100; left where it was when a text is no number, 0 when the arithmetic is not finite.
    void SetBarPosition();
    void Show(bool visible);
    void UpdateStateIcon();

    HWND BarWindow() const { return Handle(); }
    HWND LabelWindow() const { return m_label; }
    HWND IconWindow() const { return m_icon; }
    HWND ValueWindow() const { return m_value; }
    HWND MinimumWindow() const { return m_minimum; }
    HWND MaximumWindow() const { return m_maximum; }
    int Position() const { return static_cast<int>(Send(PBM_GETPOS)); }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    RECT Bounds() const;

    HWND m_icon = nullptr;
    HWND m_label = nullptr;
    HWND m_value = nullptr;
    HWND m_minimum = nullptr;
    HWND m_maximum = nullptr;
    window::Font m_bold;
    std::wstring m_minimumText;
    std::wstring m_maximumText;
    std::wstring m_valueText;
    std::wstring m_unit;
    bool m_vertical = false;
};
