/*
 * Declares a toolbar window that owns its image list and the last tooltip text, and borrows the
 * controller and the text resource. Create comes before adding buttons; the two borrowed pointers
 * can be set at any time, since they are looked at only when a click or a tooltip request comes
 * in.
 */
#pragma once
// A row of small image buttons below the header. A click becomes an action event with the
// command id and, for a check button, its check state after the click (0 checked, 1 not).
#include "online_ui/areas/AreaInterfaces.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <string>

class IUIController;
class ITextResource;

class CToolbarArea final : public window::Window,
                           public IInternalUpdateUI,
                           public IToolbarArea,
                           public IWindowVisibility
{
public:
    HWND Create(HWND parent);
    int GetHeight() const { return m_height; }
    // Not owned, so it must outlive its use here. While it is null, clicks are dropped.
    void SetUIController(IUIController* controller) { m_controller = controller; }
    // Not owned either; without it the tip of a disabled button is empty.
    void SetTextResource(ITextResource* texts) { m_texts = texts; }
    int ButtonCount() const;

    // IInternalUpdateUI
    void UpdateUI(int, std::wstring_view) override {}

    // IToolbarArea
    void AddButtonWithIcon(int command, HICON icon, int kind, std::wstring_view tooltip) override;
    void AddButtonFromResource(int command, UINT bitmapId, int kind, std::wstring_view tooltip) override;
    void AddButtonFromFile(int command, std::wstring_view bitmapPath, int kind, std::wstring_view tooltip) override;
    void RemoveButton(int command) override;
    void EnableButton(int command, bool enable) override;
    void AddSeparator() override;
    // The text handed out belongs to this object and changes with the next successful request.
    bool GetButtonTooltip(int command, NMTTDISPINFOW& request) override;

    // IWindowVisibility
    void SetVisible(bool visible) override { m_visible = visible; }
    // Returns the flag that SetVisible stored. Neither method shows or hides the window itself.
    bool IsVisible() override { return m_visible; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void AddButton(int command, int image, int kind, std::wstring_view tooltip);
    void AddBitmap(HBITMAP bitmap, int command, int kind, std::wstring_view tooltip);
    void OnCommand(int command);

    bool m_visible = true;
    // Zero until Create has measured the new window.
    int m_height = 0;
    IUIController* m_controller = nullptr;
    ITextResource* m_texts = nullptr;
    // Must live as long as the toolbar draws from it.
    window::ImageList m_images;
    std::wstring m_tooltip;
};
