#include "online_ui/controls/NumericControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/ShellText.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/validators/TextResource.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

using ControlDataXml::Find;

void CFdtNumericControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    try
    {
        if (controlData != nullptr)
        {
            // The text control shows the value without the blanks that formatting leaves.
            if (const XmlNodePtr value = SelectNode(*controlData, L"./@value"))
                XmlDom::SetNodeValue(*value.Get(), ShellText::Trim(XmlDom::NodeValue(*value.Get())));
            if (auto valueType = Find(*controlData, L"./@valueType"); valueType && !valueType->empty())
                SetValueType(*valueType);
            if (auto editFormat = Find(*controlData, L"./@editFormat"); editFormat && !editFormat->empty())
                SetEditFormat(*editFormat);
        }
    }
    catch (...)
    {
        // As for the text control: a document error ends the update silently.
        return;
    }
    CFdtTextControl::UpdateFromXml(controlData);
}

bool CFdtNumericControl::Judge(std::wstring_view shown, const std::optional<std::wstring>& sent)
{
    // A hexadecimal text that is no 32-bit number has no decimal form: the edit format refuses it.
    if (!ValidateText(sent ? std::wstring_view(*sent) : shown))
        return false;
    m_editFormatMessage.clear();
    if (!sent || CheckEditFormat(shown))
    {
        ITextResource* texts = Controller() ? Controller()->GetTextResource() : nullptr;
        m_editFormatMessage = texts ? texts->GetTextByKey(L"VALIDATION_ERROR_NOTMATCH_EDITFORMAT") : std::wstring();
        return false;
    }
    return true;
}

bool CFdtNumericControl::IsValid()
{
    const std::wstring shown = Text();
    return Judge(shown, m_rules.TextToSend(shown));
}

std::wstring CFdtNumericControl::GetValidationMessage() const
{
    std::wstring message = CFdtTextControl::GetValidationMessage();
    return message.empty() ? m_editFormatMessage : message;
}

void CFdtNumericControl::CommitText()
{
    // Unlike the text control, a commit is not held back while events are blocked.
    if (Controller() == nullptr || !IsBound() || Send(EM_GETMODIFY) == 0)
        return;
    const std::wstring shown = Text();
    const std::optional<std::wstring> sent = m_rules.TextToSend(shown);
    Send(EM_SETMODIFY, FALSE);
    const bool valid = Judge(shown, sent);
    if (!sent)
    {
        // Hexadecimal digits that make no 32-bit number are not sent at all: the DTM would read
        // them as a decimal number.
        UpdateStateIcon();
        return;
    }
    CTextDataSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), *sent, valid);
    if (!SendEvent(event))
        UpdateStateIcon();
}

bool CFdtNumericControl::IsCharAllowed(wchar_t c, unsigned, unsigned)
{
    DWORD start = 0;
    DWORD end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return m_rules.IsCharAllowed(Text(), start, end, c);
}
