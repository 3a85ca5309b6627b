#pragma once
// An IPv4 address in the system's address control, with label and state icon. The value travels
// as four dotted decimal bytes. Leaving the control after a change sends the address; moving
// between its four fields sends nothing.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Window.h"

#include <array>

class CFdtIPAddressControl final : public window::Window, public CFdtControlBase
{
public:
    CFdtIPAddressControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_row.label, text); }
    std::wstring GetTypeName() const override { return L"FdtIPAddressControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    SIZE GetSize() override { return SizeOf(m_row.Bounds(Handle())); }
    POINT GetPosition() override { return PositionOf(m_row.Bounds(Handle())); }
    void SetPosition(int x, int y) override;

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
    void Show(bool visible);

    HWND AddressWindow() const { return Handle(); }
    HWND LabelWindow() const { return m_row.label; }
    HWND IconWindow() const { return m_row.icon; }
    const std::wstring& LastAddress() const { return m_lastAddress; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    CControlRow m_row;
    std::wstring m_lastAddress = L"0.0.0.0";
    bool m_eventsBlocked = false;
    std::array<window::ContainedWindow, 4> m_fields;
};
