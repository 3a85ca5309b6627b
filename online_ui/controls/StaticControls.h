#pragma once
// Controls that only show text: a block of explanatory text that grows to fit it, and a
// heading bar with its text in bold on a horizontal colour gradient.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

class CFdtStaticTextControl final : public window::Window, public CFdtControlBase
{
public:
    CFdtStaticTextControl(int controlId, IApplicationView* view, IUIController* controller);

    void CreateControlWindow() override;
    void DestroyControlWindow() override { DestroyWindow(); }
    // Sets the text and makes the window tall enough for all of it, word-wrapped at the
    // window's width and broken at its newlines; never lower than the control height.
    void SetLabel(std::wstring_view text) override;
    std::wstring GetTypeName() const override { return L"FdtStaticTextControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    SIZE GetSize() override { return SizeOfWindow(Handle()); }
    POINT GetPosition() override { return PositionOfWindow(Handle()); }
    void SetPosition(int x, int y) override { MoveWindowTo(Handle(), x, y); }

private:
    window::Font m_font;
};

// A STATIC that paints a gradient from the start to the end colour in 255 strips, with its text
// in bold.
class CGradientStaticT final : public window::Window
{
public:
    int indent = 10;
    COLORREF start = GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF end = GetSysColor(COLOR_BTNFACE);
    COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
    // 0 left, 1 centred, anything else right.
    int alignment = 0;

    static void DrawGradient(HDC dc, const RECT& rect, COLORREF start, COLORREF end);

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void OnPaint();

    window::Font m_bold;
};

class CFdtStaticControl final : public CFdtControlBase
{
public:
    CFdtStaticControl(int controlId, IApplicationView* view, IUIController* controller);

    void CreateControlWindow() override;
    void DestroyControlWindow() override { m_gradient.DestroyWindow(); }
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_gradient.Handle(), text); }
    std::wstring GetTypeName() const override { return L"FdtStaticControl"; }
    void UpdateEditableState() override;
    SIZE GetSize() override { return SizeOfWindow(m_gradient.Handle()); }
    POINT GetPosition() override { return PositionOfWindow(m_gradient.Handle()); }
    void SetPosition(int x, int y) override { MoveWindowTo(m_gradient.Handle(), x, y); }

    HWND BarWindow() const { return m_gradient.Handle(); }

private:
    CGradientStaticT m_gradient;
};
