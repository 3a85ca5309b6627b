#pragma once
// A bit-enumerated parameter shown as a column of round LEDs, one per bit, each with its text.
// An LED is lit when any bit of its value is set in the parameter's value (a value of 0 lights
// the LED of value 0); its colour tells the status class of the bit. It only shows.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Window.h"

#include <memory>
#include <vector>

// One LED, painted by this module: a disc in its colour when lit, a dim one when dark.
class CLedWindow final : public window::Window
{
public:
    ~CLedWindow() override;
    void Create(HWND parent, RECT rect);
    void SetColor(COLORREF colour);
    void SetLit(bool lit);
    COLORREF Color() const { return m_colour; }
    bool IsLit() const { return m_lit; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void Paint(HDC dc) const;

    COLORREF m_colour = RGB(0, 255, 0);
    bool m_lit = false;
};

class CLEDItem
{
public:
    CLEDItem(std::uint32_t key, HWND parent, RECT ledRect, RECT labelRect);
    ~CLEDItem();
    CLEDItem(const CLEDItem&) = delete;
    CLEDItem& operator=(const CLEDItem&) = delete;

    std::uint32_t Key() const { return m_key; }
    // Sets the text and makes the label that wide, keeping its position and height.
    void SetLabel(std::wstring_view text, int width);
    void SetColor(COLORREF colour) { m_led.SetColor(colour); }
    void SetLit(bool lit) { m_led.SetLit(lit); }
    CLedWindow& GetControl() { return m_led; }
    HWND GetControlWindow() const { return m_led.Handle(); }
    HWND LabelWindow() const { return m_label; }
    int LabelWidth() const { return m_labelWidth; }
    void Destroy();

private:
    std::uint32_t m_key;
    CLedWindow m_led;
    HWND m_label = nullptr;
    int m_labelWidth = 0;
};

class CFdtLEDControl final : public CFdtControlBase
{
public:
    CFdtLEDControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);
    ~CFdtLEDControl() override;

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtLEDControl"; }
    // Ends silently at a value or key that is no unsigned number.
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    SIZE GetSize() override;
    POINT GetPosition() override;
    void SetPosition(int x, int y) override;

    // No items yet, a bit value without an item, or another count of bit values.
    bool NeedsRebuild(IXMLDOMNode& node) const;
    void DestroyLEDs();
    CLEDItem* FindLED(std::uint32_t key) const;
    void PositionLEDs();
    void UpdateStateIcon();

    // The colour of a BitEnumerator's status, compared exactly; green for anything else.
    static COLORREF StatusColor(std::wstring_view status);

    HWND LabelWindow() const { return m_label; }
    HWND IconWindow() const { return m_icon; }
    std::size_t Count() const { return m_items.size(); }
    CLEDItem& Item(std::size_t index) const { return *m_items.at(index); }

private:
    void Apply(IXMLDOMNode& node);

    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    std::vector<std::unique_ptr<CLEDItem>> m_items;
    bool m_eventsBlocked = false;
};
