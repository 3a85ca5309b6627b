#pragma once
// The status bar along the bottom edge: connection, communication, data source, data-set
// state, modified in device, direct mode, device status and a message, each in a fixed pane.
#include "online_ui/areas/AreaInterfaces.h"

#include "platform/window/StatusBar.h"
#include "platform/window/Window.h"

class ITextResource;

class CStatusArea final : public IInternalUpdateUI, public IStatusArea
{
public:
    static constexpr UINT StatusBarId = 0xE801;
    static constexpr UINT_PTR CommunicationTimer = 65001;
    enum Pane : int
    {
        ConnectionPane = 500,
        CommunicatingPane,
        DataSourcePane,
        DataSetPane,
        ModifiedInDevicePane,
        DirectModePane,
        DeviceStatusPane,
        SparePane,
        MessagePane
    };

    CStatusArea();
    HWND Create(HWND parent);
    void SetTextResource(ITextResource* texts) { m_texts = texts; }
    int GetHeight() const;
    void Move(int x, int y, int width, int height, bool repaint);
    const window::StatusBar& Bar() const { return m_bar; }

    void SetConnectionStateFromText(std::wstring_view state);
    void SetDataSetStateFromText(std::wstring_view state);
    static int ParseConnectionState(std::wstring_view state);
    static int ParseDataSetState(std::wstring_view state);

    // IInternalUpdateUI: the DTM state fragment (code 1) only.
    void UpdateUI(int code, std::wstring_view text) override;

    // IStatusArea
    void SetMessageText(std::wstring_view text) override;
    void SetConnectionState(int state) override;
    void SetDataSetState(int state) override;
    void SetDataSourceState(int state) override;
    void SetDeviceStatus(int status) override;
    // A false flag lets the icon stay 100 ms, so that a true one right after shows no flicker.
    void SetCommunicating(bool communicating) override;
    void SetModifiedInDevice(bool modified) override;
    void SetDirectMode(bool direct) override;

private:
    bool OnBarMessage(window::Message& message);
    void Clear(int pane);
    void Show(int pane, int iconId, int textId, bool asTooltip);
    std::wstring Text(int textId) const;

    window::StatusBar m_bar;
    window::ContainedWindow m_subclass;
    ITextResource* m_texts = nullptr;
};
