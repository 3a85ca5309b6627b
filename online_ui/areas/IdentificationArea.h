#pragma once
// The header band: the device picture at the left, three lines of text beside it and the
// manufacturer's logo at the right, on white.
#include "online_ui/areas/AreaInterfaces.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

class CIdentificationArea final : public window::Window, public IInternalUpdateUI, public IIdentificationArea
{
public:
    static constexpr int FirstLineId = 108;
    static constexpr int SecondLineId = 110;
    static constexpr int ThirdLineId = 109;

    ~CIdentificationArea() override;
    HWND CreateArea(HWND parent);
    // The height of the dialog when it was created: the band's height whatever room a resize
    // left it since.
    int GetHeight() const { return m_height; }

    virtual void AddToolTip(HWND window, std::wstring_view text);
    virtual void RemoveToolTip(HWND window);
    // The label and the state icon of the tag field, which share the white background.
    void SetTagWindows(HWND label, HWND stateIcon);
    HWND DevicePictureWindow() const { return m_devicePicture; }
    HWND LogoWindow() const { return m_logoPicture; }
    HWND ToolTipWindow() const { return m_tooltip; }
    SIZE DeviceImageSize() const;
    SIZE LogoSize() const;
    HBITMAP LogoBitmap() const { return m_logo.Get(); }

    // IInternalUpdateUI
    void UpdateUI(int, std::wstring_view) override {}

    // IIdentificationArea
    void SetFirstLine(std::wstring_view text) override;
    void SetSecondLine(std::wstring_view text) override;
    void SetThirdLine(std::wstring_view text) override;
    void SetDeviceImage(HBITMAP bitmap) override;
    void SetDeviceImageFromResource(UINT bitmapId) override;
    void SetDeviceImageFromFile(std::wstring_view path) override;
    void SetCompanyLogo(HBITMAP bitmap) override;
    void SetCompanyLogoFromResource(UINT bitmapId) override;
    void SetCompanyLogoFromFile(std::wstring_view path) override;

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void OnInitDialog();
    void Layout();
    void Paint();
    window::Bitmap Fit(HBITMAP bitmap) const;
    window::Bitmap LoadFitted(HINSTANCE instance, const wchar_t* name, UINT flags) const;
    void ShowDeviceImage(window::Bitmap bitmap);
    void ShowLogo(window::Bitmap bitmap);

    int m_height = 0;
    int m_pictureLimit = 0;
    window::Bitmap m_device;
    window::Bitmap m_logo;
    window::Brush m_white;
    COLORREF m_textBackground = RGB(255, 255, 255);
    HWND m_devicePicture = nullptr;
    HWND m_logoPicture = nullptr;
    HWND m_tooltip = nullptr;
    bool m_relayRegistered = false;
    HWND m_tagLabel = nullptr;
    HWND m_tagIcon = nullptr;
};
