#pragma once
// A date parameter in the system's date picker, with label and state icon. Dates travel as
// "%04d-%02d-%02d". A user change is remembered until focus leaves, Enter is released or the
// calendar closes, and is then sent when valid; it is sent again on each of these until the next
// update from the DTM, which replaces the date. A control that may not be edited swallows keys
// and puts the DTM's date back when its calendar closes.
#include "online_ui/controls/RowFieldControl.h"
#include "online_ui/validators/Validator.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <memory>
#include <optional>

class CFdtDatePickerControl final : public CFdtRowFieldControl
{
public:
    CFdtDatePickerControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    void CreateControlWindow() override;
    std::wstring GetTypeName() const override { return L"FdtDatePickerControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    // Editability is enforced by the message handling.
    void UpdateEditableState() override {}
    bool IsEditable() const override;

    void UpdateStateIcon();
    bool IsValid();
    void CommitDate();
    // Today (UTC) with year, month and day of the text when it is "%04d-%02d-%02d".
    static SYSTEMTIME ParseDate(std::wstring_view text);
    static std::wstring FormatDate(const SYSTEMTIME& date);

    HWND PickerWindow() const { return Handle(); }
    bool IsChanged() const { return m_changed; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    SYSTEMTIME PickerDate() const;
    void CommitIfChanged();

    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationMessage;
    SYSTEMTIME m_fromDtm{};
    SYSTEMTIME m_shown{};
    bool m_changed = false;
    window::Brush m_windowBrush;
    window::Brush m_faceBrush;
};
