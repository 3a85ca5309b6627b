#include "DeviceModel/methods/MethodPage.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/MethodExceptions.h"
#include "foundation/errors/ScopeExit.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
constexpr const wchar_t* PageSkeleton = L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t"
                                        L"</ControlData>\t<Response>\t</Response></MethodPage>";

void SetAttribute(IXMLDOMNode& element, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(&element, L".", name, value);
}
} // namespace

std::wstring OkButtonText()
{
    return GetLanguageText(L"METHOD_LABEL_OK");
}

std::wstring CancelButtonText()
{
    return GetLanguageText(L"METHOD_LABEL_CANCEL");
}

CPageLayoutWriter::CPageLayoutWriter(IXMLDOMDocument2& page) : m_page(page)
{
    m_layout = SelectNode(page, L"//UILayoutDescription");
    if (!m_layout)
        m_layout = Append(page, L"UILayoutDescription");
}

XmlNodePtr CPageLayoutWriter::Append(IXMLDOMNode& parent, const wchar_t* name)
{
    const XmlNodePtr element = XmlDom::CreateNode(m_page, NODE_ELEMENT, name, L"");
    return XmlDom::AppendChild(parent, *element.Get());
}

XmlNodePtr CPageLayoutWriter::ChildOf(IXMLDOMNode& parent, const wchar_t* name)
{
    if (XmlNodePtr child = SelectNode(parent, std::wstring(L"./") + name))
        return child;
    return Append(parent, name);
}

void CPageLayoutWriter::AddGenericView(std::uint32_t viewId)
{
    const XmlNodePtr area = ChildOf(*m_layout.Get(), L"ApplicationArea");
    m_view = Append(*area.Get(), L"GenericView");
    SetAttribute(*m_view.Get(), L"layoutManager", L"SingleColumnLayout");
    SetAttribute(*m_view.Get(), L"viewId", std::to_wstring(viewId));
    m_control.Reset();
}

void CPageLayoutWriter::AddControlElement(const wchar_t* element, int controlId, const std::wstring& tag,
                                          const std::wstring& label)
{
    m_control = Append(XmlDom::Required(m_view.Get()), element);
    SetAttribute(*m_control.Get(), L"controlId", std::to_wstring(controlId));
    SetAttribute(*m_control.Get(), L"label", label);
    if (!tag.empty())
        SetAttribute(*m_control.Get(), L"tag", tag);
}

void CPageLayoutWriter::AddCaptionControl(int controlId, const std::wstring& label)
{
    AddControlElement(L"FdtCaptionControl", controlId, {}, label);
}

void CPageLayoutWriter::AddStaticTextControl(int controlId, const std::wstring& tag, const std::wstring& label)
{
    AddControlElement(L"FdtStaticTextControl", controlId, tag, label);
}

void CPageLayoutWriter::AddButtonControl(int controlId, const std::wstring& tag, const std::wstring& label,
                                         int actionId)
{
    AddControlElement(L"FdtButtonControl", controlId, tag, label);
    SetAttribute(*m_control.Get(), L"actionId", std::to_wstring(actionId));
}

void CPageLayoutWriter::AddComboBoxControl(int controlId, const std::wstring& tag, const std::wstring& label)
{
    AddControlElement(L"FdtComboBoxControl", controlId, tag, label);
    Append(*m_control.Get(), L"ChoiceCollection");
}

void CPageLayoutWriter::AddTextControl(int controlId, const std::wstring& tag, const std::wstring& label, int length)
{
    AddControlElement(L"FdtTextControl", controlId, tag, label);
    if (length > 0)
        SetAttribute(*m_control.Get(), L"stringLength", std::to_wstring(length));
}

void CPageLayoutWriter::AddControl(const wchar_t* element, int controlId, const std::wstring& tag,
                                   const std::wstring& label)
{
    AddControlElement(element, controlId, tag, label);
}

void CPageLayoutWriter::AddChoice(const std::wstring& caption, const std::wstring& tag)
{
    const XmlNodePtr choice = Append(*ChildOf(XmlDom::Required(m_control.Get()), L"ChoiceCollection").Get(), L"Choice");
    SetAttribute(*choice.Get(), L"caption", caption);
    SetAttribute(*choice.Get(), L"tag", tag);
}

void CPageLayoutWriter::AddBitEnumerator(const std::wstring& label, std::uint32_t value, const std::wstring& tooltip,
                                         const std::wstring& status)
{
    const XmlNodePtr bit =
        Append(*ChildOf(XmlDom::Required(m_control.Get()), L"BitEnumeratorList").Get(), L"BitEnumerator");
    SetAttribute(*bit.Get(), L"label", label);
    SetAttribute(*bit.Get(), L"value", std::to_wstring(value));
    SetAttribute(*bit.Get(), L"tooltip", tooltip);
    SetAttribute(*bit.Get(), L"status", status);
}

void CPageLayoutWriter::SetGroupType(int groupType)
{
    if (m_control)
        SetAttribute(*m_control.Get(), L"groupType", std::to_wstring(groupType));
}

void CPageLayoutWriter::SetOverwriteSize(int width, int height)
{
    if (!m_control)
        return;
    const XmlNodePtr size = Append(*m_control.Get(), L"OverwriteSize");
    if (width > 0)
        SetAttribute(*size.Get(), L"controlWidth", std::to_wstring(width));
    if (height > 0)
        SetAttribute(*size.Get(), L"controlHeight", std::to_wstring(height));
}

void CPageLayoutWriter::SetOverwriteLabelLines(int lines)
{
    if (!m_control)
        return;
    const XmlNodePtr overwrite = Append(*m_control.Get(), L"OverwriteLabelLines");
    if (lines != 0)
        SetAttribute(*overwrite.Get(), L"labelLines", std::to_wstring(lines));
}

CBuiltInUIBase::CBuiltInUIBase(std::wstring title)
    : m_page(GetXMLLoader().LoadFromString(PageSkeleton, false, g_NullNamespaceManager)), m_title(std::move(title))
{}

IXMLDOMDocument2& CBuiltInUIBase::Page() const
{
    return XmlDom::Required(m_page.Get());
}

XmlNodePtr CBuiltInUIBase::Select(const wchar_t* query) const
{
    return SelectNode(Page(), query);
}

std::wstring CBuiltInUIBase::CaptionText() const
{
    return CStringUtilities::Trim(GetLanguageText(m_title));
}

std::wstring CBuiltInUIBase::GetPageXml() const
{
    return XmlDom::Xml(Page());
}

void CBuiltInUIBase::SetClickedOk()
{
    CXMLUtilities::SetAttributeValue(&Page(), L"//Response", L"clicked", L"ok");
}

int CBuiltInUIBase::EvaluateAnswer() const
{
    const std::wstring clicked = CXMLUtilities::GetNodeValue(&Page(), L"//@clicked", false);
    constexpr std::pair<const wchar_t*, int> codes[] = {
        {L"cancel", AnswerCancel}, {L"ok", AnswerOk}, {L"yes", AnswerYes}, {L"No", AnswerNo}};
    for (const auto& [text, code] : codes)
        if (clicked == text)
            return code;
    return AnswerOther;
}

std::wstring CBuiltInUIBase::GetAnswerValue() const
{
    const XmlNodePtr value = Select(L"//Response/Value/@value");
    return XmlDom::NodeValue(XmlDom::Required(value.Get()));
}

void CBuiltInUIBase::SetResponse(const std::wstring& answer)
{
    XmlDocumentPtr loaded = GetXMLLoader().LoadFromString(answer, false, g_NullNamespaceManager);
    m_page = std::move(loaded);
    m_answerCode = EvaluateAnswer();
    m_answered = true;
}

void CBuiltInUIBase::Execute(CBuiltInLibraryBase& library)
{
    library.SetCurrentBuiltIn(this);
    m_library = &library;
    const CScopeExit unregister([this, &library] {
        library.ClearCurrentBuiltIn();
        m_library = nullptr;
    });

    // After a cancellation of the run no page waits any more: the user interface that cancelled
    // answers none, and the abort methods must come to their end.
    if (WaitsForResponse() && library.GetCancellation().IsSet())
        throw cancel_exception();
    library.SendPage(WithPage([&] { return GetPageXml(); }), library.GetUIKey());

    bool cancelled = false;
    if (WaitsForResponse())
    {
        if (library.WaitForAnswer() == CBuiltInLibraryBase::EWaitResult::Cancelled)
            cancelled = true;
        else
            cancelled = WithPage([&] { return m_answerCode == AnswerCancel; });
        if (!cancelled)
            Complete();
    }
    else
    {
        Complete();
        cancelled = WithPage([&] { return m_answerCode == AnswerCancel; });
    }
    if (cancelled)
        throw cancel_exception();
}
