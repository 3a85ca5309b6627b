#pragma once
// Controls that show no parameter value: the push button that asks for an action, the label
// with a push button beside it (its tag names the device method to start), and the bold caption
// with an etched line that separates groups of controls.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

// A push button with keyboard behaviour of its own: it shows the default-button frame while it
// has the focus, and releasing Enter on it clicks it. Used by the action area too.
class CAtlButtonBase : public window::Window
{
public:
    // A visible child push button in DEFAULT_GUI_FONT, bound to this object.
    HWND CreateButton(HWND parent, RECT rect, DWORD extraStyle = 0);

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    bool m_forwardingStyle = false;
};

class CFdtButtonControl final : public CAtlButtonBase, public CFdtControlBase
{
public:
    CFdtButtonControl(int controlId, IApplicationView* view, IUIController* controller);

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    // The button's text.
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(Handle(), text); }
    std::wstring GetTypeName() const override { return L"FdtButtonControl"; }
    // The control element at creation, the ControlData later; a flag that does not convert
    // leaves as an error.
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    SIZE GetSize() override { return SizeOfWindow(Handle()); }
    POINT GetPosition() override { return PositionOfWindow(Handle()); }
    void SetPosition(int x, int y) override { MoveWindowTo(Handle(), x, y); }

    void SetActionId(int actionId) { m_actionId = actionId; }
    int GetActionId() const { return m_actionId; }
    // Works on an existing button instead of creating one.
    void AttachWindows(HWND button);
    void OnClicked();

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    int m_actionId = -1;
};

// A label and a push button; a click sends the action id with the control's tag.
class CFdtLabelButtonControl final : public CAtlButtonBase, public CFdtControlBase
{
public:
    CFdtLabelButtonControl(int controlId, IApplicationView* view, IUIController* controller);

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtLabelButtonControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    SIZE GetSize() override { return SizeOf(Bounds()); }
    POINT GetPosition() override { return PositionOf(Bounds()); }
    void SetPosition(int x, int y) override;

    void SetActionId(int actionId) { m_actionId = actionId; }
    // A 16 x 16 icon from the file shown on the button; a file that does not load shows none.
    void SetIcon(std::wstring_view file);
    // Widens the button by 75 pixels at a time until the text fits with some air. An empty text
    // keeps an icon shown.
    void SetButtonText(std::wstring_view text);
    void OnClicked();

    HWND LabelWindow() const { return m_label; }
    HWND ButtonWindow() const { return Handle(); }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    RECT Bounds() const;

    HWND m_label = nullptr;
    std::wstring m_buttonText;
    std::wstring m_iconFile;
    int m_actionId = -1;
    window::Bitmap m_ownedBitmap;
};

// The etched line after a caption's text: a child of the caption window that paints itself.
class CSeparator final : public window::Window
{
protected:
    bool ProcessMessage(window::Message& message) override;

private:
    static void Paint(HWND window, HDC dc);
};

class CFdtCaptionControl final : public window::Window, public CFdtControlBase
{
public:
    CFdtCaptionControl(int controlId, IApplicationView* view, IUIController* controller);

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override;
    std::wstring GetTypeName() const override { return L"FdtCaptionControl"; }
    // Reads only "./@label".
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    SIZE GetSize() override { return SizeOfWindow(Handle()); }
    POINT GetPosition() override { return PositionOfWindow(Handle()); }
    void SetPosition(int x, int y) override;
    void SetLayoutWidth(int width) override;

    // The line from one space after the text to the layout width or the window's right edge.
    void PlaceSeparator();
    HWND CaptionWindow() const { return Handle(); }
    HWND SeparatorWindow() const { return m_separator.Handle(); }

private:
    window::Font m_font;
    CSeparator m_separator;
    bool m_keepWindows = false;
};
