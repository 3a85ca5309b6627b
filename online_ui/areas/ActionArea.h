#pragma once
// The band of command buttons between the views and the status bar, with a caption text or a
// picture at its left. A click becomes an action event with the button's action id.
#include "online_ui/areas/AreaInterfaces.h"
#include "online_ui/controls/ButtonControls.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>
#include <vector>

class IUIController;

class CActionArea final : public window::Window, public IInternalUpdateUI, public IActionArea, public IWindowVisibility
{
public:
    ~CActionArea() override;
    HWND CreateArea(HWND parent);
    void SetUIController(IUIController* controller) { m_controller = controller; }
    int GetHeight() const { return m_height; }
    HWND ButtonWindow(int actionId) const;
    RECT DecorationRect() const { return m_decoration; }
    // The colour of the picture that is left out when it is drawn.
    COLORREF TransparentColour() const { return m_transparent; }

    // IInternalUpdateUI
    void UpdateUI(int, std::wstring_view) override {}

    // IActionArea
    void EnableAction(int actionId, bool enable) override;
    void EnableActionLater(int actionId, UINT milliseconds) override;
    void EnableAllActions(bool enable) override;
    bool AddAction(int actionId, std::wstring_view label, int alignment, const RECT& rect) override;
    bool AddActionDefaultSize(int actionId, std::wstring_view label, int alignment) override;
    bool RemoveAction(int actionId) override;
    bool SetBackgroundImage(std::wstring_view path) override;
    bool SetCaption(std::wstring_view text, const LOGFONTW& font, COLORREF colour) override;
    void RemoveAllActions() override;
    bool SetActionText(std::wstring_view text, int actionId) override;

    // IWindowVisibility
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    struct Entry
    {
        HWND button = nullptr;
        int actionId = 0;
        int alignment = ActionAlignment::Right;
        std::unique_ptr<CAtlButtonBase> object;
    };
    enum class Decoration
    {
        None,
        Caption,
        Picture
    };

    Entry* Find(int actionId);
    void Layout();
    void Paint();
    void OnClick(HWND button);

    IUIController* m_controller = nullptr;
    int m_height = 0;
    int m_captionHeight = 0;
    std::vector<Entry> m_entries;
    std::wstring m_caption;
    LOGFONTW m_captionFont{};
    COLORREF m_captionColour = 0;
    Decoration m_decorationMode = Decoration::None;
    RECT m_decoration{};
    window::Bitmap m_picture;
    COLORREF m_transparent = RGB(255, 255, 255);
    bool m_visible = true;
};
