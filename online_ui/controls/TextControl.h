#pragma once
// The one-line text field of a parameter, in the standard row (label, state icon, edit, unit),
// and the classes that narrow it: packed ASCII, the device tag of the header, and (in its own
// file) numbers.
//
// A change is committed on Enter or when the focus leaves, whichever comes first, and only once:
// the edit's modified mark records an uncommitted change; a commit and a value from the DTM
// clear it. Invalid text is sent too, with valid false; the edit model drops it.
#include "online_ui/controls/RowFieldControl.h"
#include "online_ui/validators/Validator.h"

#include <memory>

class CFdtTextControl : public CFdtRowFieldControl
{
public:
    CFdtTextControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);
    ~CFdtTextControl() override;

    // IFdtControl
    void CreateControlWindow() override;
    std::wstring GetTypeName() const override { return L"FdtTextControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;

    // Works on windows that exist already (the header's tag field) instead of creating them.
    virtual void AttachWindows(HWND label, HWND icon, HWND edit, HWND unit);
    virtual void SetValidator(std::unique_ptr<IValidator> validator);
    // A negative length is ignored; otherwise the edit's limit, and a longer text is cut to it.
    virtual void SetStringLength(int length);
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    // The validator's verdict on the field's text; true without one.
    virtual bool IsValid();
    virtual void UpdateStateIcon();
    virtual bool IsModified() const { return IsModifiedFlag(); }
    virtual std::wstring GetValidationMessage() const { return m_validationMessage; }
    virtual void CommitText();

    HWND EditWindow() const { return Handle(); }
    IValidator* Validator() const { return m_validator.get(); }

protected:
    bool ProcessMessage(window::Message& message) override;
    // The key filter of the typed characters; a refused one never reaches the edit.
    virtual bool IsCharAllowed(wchar_t, unsigned /*repeat*/, unsigned /*flags*/) { return true; }
    // Styles the edit gets beyond the standard ones.
    virtual DWORD ExtraEditStyle() const { return 0; }
    void UnsubclassControl();
    // Cuts the shown text to the string length, caret at the end.
    void TruncateToLimit();
    // The part of UpdateFromXml after the events block: may throw.
    void ApplyControlData(IXMLDOMNode& node);
    bool ValidateText(std::wstring_view text);

private:
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationMessage;
    bool m_autoSize = false;
    int m_stringLength = -1;
};

// HART packed ASCII: space to underscore; small letters become capitals; backspace still deletes.
// Text that arrives by other ways (paste, the DTM) is not filtered.
class CFdtPackedAsciiControl : public CFdtTextControl
{
public:
    using CFdtTextControl::CFdtTextControl;
    std::wstring GetTypeName() const override { return L"FdtPackedAsciiControl"; }
    void AttachWindows(HWND label, HWND icon, HWND edit, HWND unit) override;

    static bool IsPackedAsciiChar(wchar_t c);

protected:
    bool IsCharAllowed(wchar_t c, unsigned, unsigned) override { return IsPackedAsciiChar(c); }
    DWORD ExtraEditStyle() const override { return ES_UPPERCASE; }
};

// The device tag in the identification area: smaller windows, the label 4 pixels lower. The
// edit model creates it and places its label and icon itself.
class CTagTextControl : public CFdtTextControl
{
public:
    CTagTextControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);
    void CreateControlWindow() override;
    HWND GetLabelWindow() const { return m_row.label; }
    HWND GetIconWindow() const { return m_row.icon; }
};
