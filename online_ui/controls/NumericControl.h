#pragma once
// A text field for a number. The value type picks an input pattern, an edit format narrows it
// and limits the digits; typed characters that would break the pattern are dropped, and the
// committed text is checked against the edit format after the validator. A hexadecimal field
// sends its number in decimal, and the validator judges that decimal number.
#include "online_ui/controls/NumericInput.h"
#include "online_ui/controls/TextControl.h"

class CFdtNumericControl final : public CFdtTextControl
{
public:
    using CFdtTextControl::CFdtTextControl;

    std::wstring GetTypeName() const override { return L"FdtNumericControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void SetValueType(std::wstring_view valueType) { m_rules.SetValueType(valueType); }
    void SetEditFormat(std::wstring_view editFormat) { m_rules.SetEditFormat(editFormat); }
    // True when the text does not fit the pattern, the length or the digit limits.
    bool CheckEditFormat(std::wstring_view text) const { return m_rules.CheckEditFormat(text); }

    bool IsValid() override;
    std::wstring GetValidationMessage() const override;
    void CommitText() override;

    const CNumericInputRules& Rules() const { return m_rules; }

protected:
    bool IsCharAllowed(wchar_t c, unsigned repeat, unsigned flags) override;

private:
    // The validator on the text that would be sent, the edit format on the shown one.
    bool Judge(std::wstring_view shown, const std::optional<std::wstring>& sent);

    CNumericInputRules m_rules;
    std::wstring m_editFormatMessage;
};
