#pragma once
// An IPv4 address in the system's address control, with label and state icon. The value travels
// as four dotted decimal bytes. Leaving the control after a change sends the address; moving
// between its four fields sends nothing.
#include "online_ui/controls/RowFieldControl.h"

#include "platform/window/Window.h"

#include <array>

class CFdtIPAddressControl final : public CFdtRowFieldControl
{
public:
    CFdtIPAddressControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    void CreateControlWindow() override;
    std::wstring GetTypeName() const override { return L"FdtIPAddressControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;

    // Works on windows that exist already; the four fields then refuse pasting.
    void AttachWindows(HWND label, HWND icon, HWND address);
    std::wstring GetAddressText() const;
    // Four dotted bytes, else 0.0.0.0.
    void SetAddressText(std::wstring_view text);
    // The shown address differs from the one last received or sent.
    bool IsChanged() const { return GetAddressText() != m_lastAddress; }
    void CommitAddress();
    void OnFieldKillFocus();
    void UpdateStateIcon();

    HWND AddressWindow() const { return Handle(); }
    const std::wstring& LastAddress() const { return m_lastAddress; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    std::wstring m_lastAddress = L"0.0.0.0";
    std::array<window::ContainedWindow, 4> m_fields;
};
