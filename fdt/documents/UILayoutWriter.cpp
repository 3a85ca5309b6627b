#include "fdt/documents/UILayoutWriter.h"

#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <string>

namespace
{
XmlNodePtr Create(IXMLDOMNode& anyNode, std::wstring_view name)
{
    return XmlDom::CreateNode(*XmlDom::OwnerDocument(anyNode).Get(), NODE_ELEMENT, name, L"");
}

XmlNodePtr Append(IXMLDOMNode* parent, const XmlNodePtr& child)
{
    XmlDom::AppendChild(XmlDom::Required(parent), *child.Get());
    return child;
}

void Set(const XmlNodePtr& element, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(element.Get(), L".", name, value);
}

XmlNodePtr ChildOrNew(IXMLDOMNode* control, std::wstring_view name)
{
    IXMLDOMNode& element = XmlDom::Required(control);
    if (XmlNodePtr found = SelectNode(element, L"./" + std::wstring(name)))
        return found;
    return Append(&element, Create(element, name));
}
} // namespace

CUILayoutWriter::CUILayoutWriter(XmlDocumentPtr document) : m_document(std::move(document))
{
    SelectLayoutDescription();
}

void CUILayoutWriter::SelectLayoutDescription()
{
    if (m_layoutDescription)
        return;
    IXMLDOMNode& document = XmlDom::Required(m_document.Get());
    m_layoutDescription = SelectNode(document, L"//UILayoutDescription");
    if (!m_layoutDescription)
        m_layoutDescription = Append(&document, Create(document, L"UILayoutDescription"));
}

void CUILayoutWriter::SelectApplicationArea()
{
    SelectLayoutDescription();
    if (m_applicationArea)
        return;
    m_applicationArea = SelectNode(*m_document.Get(), L"//ApplicationArea");
    if (!m_applicationArea)
        m_applicationArea = Append(m_layoutDescription.Get(), Create(*m_document.Get(), L"ApplicationArea"));
}

XmlNodePtr CUILayoutWriter::AddGenericView(std::uint32_t viewId, ELayoutKind layout, bool autoSizeLabels,
                                           std::uint32_t helpContextId)
{
    SelectApplicationArea();
    const XmlNodePtr view = Append(m_applicationArea.Get(), Create(*m_document.Get(), L"GenericView"));
    Set(view, L"layoutManager", layout == ELayoutKind::Dummy ? L"DummyLayout" : L"SingleColumnLayout");
    if (autoSizeLabels)
        Set(view, L"autoSizeLables", L"1");
    if (helpContextId != 0)
        Set(view, L"helpContextId", std::to_wstring(helpContextId));
    Set(view, L"viewId", std::to_wstring(viewId));
    SetCurrentView(view);
    return view;
}

XmlNodePtr CUILayoutWriter::AddControl(std::wstring_view element, std::uint32_t controlId, std::wstring_view label)
{
    const XmlNodePtr control = Create(*m_document.Get(), element);
    Append(m_currentView.Get(), control);
    Set(control, L"controlId", std::to_wstring(controlId));
    Set(control, L"label", label);
    SetCurrentControl(control);
    return control;
}

XmlNodePtr CUILayoutWriter::AddStaticTextControl(std::uint32_t controlId, std::wstring_view tag,
                                                 std::wstring_view label)
{
    const XmlNodePtr control = AddControl(L"FdtStaticTextControl", controlId, label);
    if (!tag.empty())
        Set(control, L"tag", tag);
    return control;
}

XmlNodePtr CUILayoutWriter::AddCaptionControl(std::uint32_t controlId, std::wstring_view label)
{
    return AddControl(L"FdtCaptionControl", controlId, label);
}

XmlNodePtr CUILayoutWriter::AddTextControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label,
                                           std::int32_t stringLength)
{
    const XmlNodePtr control = AddControl(L"FdtTextControl", controlId, label);
    Set(control, L"tag", tag);
    if (stringLength > 0)
        Set(control, L"stringLength", std::to_wstring(stringLength));
    return control;
}

XmlNodePtr CUILayoutWriter::AddPackedAsciiControl(std::uint32_t controlId, std::wstring_view tag,
                                                  std::wstring_view label, std::int32_t stringLength)
{
    const XmlNodePtr control = AddControl(L"FdtPackedAsciiControl", controlId, label);
    Set(control, L"tag", tag);
    if (stringLength > 0)
        Set(control, L"stringLength", std::to_wstring(stringLength));
    return control;
}

XmlNodePtr CUILayoutWriter::AddComboBoxControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label)
{
    const XmlNodePtr control = AddControl(L"FdtComboBoxControl", controlId, label);
    Set(control, L"tag", tag);
    Append(control.Get(), Create(*m_document.Get(), L"ChoiceCollection"));
    return control;
}

XmlNodePtr CUILayoutWriter::AddBitEnumeratedControl(std::uint32_t controlId, std::wstring_view tag,
                                                    std::wstring_view label)
{
    const XmlNodePtr control = AddControl(L"FdtBitEnumeratedControl", controlId, label);
    Set(control, L"tag", tag);
    Append(control.Get(), Create(*m_document.Get(), L"BitEnumeratorList"));
    return control;
}

XmlNodePtr CUILayoutWriter::AddButtonControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label,
                                             std::uint32_t actionId)
{
    const XmlNodePtr control = AddControl(L"FdtButtonControl", controlId, label);
    Set(control, L"tag", tag);
    Set(control, L"actionId", std::to_wstring(actionId));
    return control;
}

bool CUILayoutWriter::AddBitEnumerator(std::wstring_view label, std::uint32_t value, std::wstring_view tooltip)
{
    if (!m_currentControl || XmlDom::NodeName(*m_currentControl.Get()) != L"FdtBitEnumeratedControl")
        return false;
    AddBitEnumeratorElement(m_currentControl.Get(), label, value, tooltip, L"ok");
    return true;
}

bool CUILayoutWriter::AddChoice(std::wstring_view caption, std::wstring_view tag)
{
    if (!m_currentControl || XmlDom::NodeName(*m_currentControl.Get()) != L"FdtComboBoxControl")
        return false;
    AddChoiceElement(m_currentControl.Get(), caption, tag);
    return true;
}

void CUILayoutWriter::SetOverwriteSize(std::int32_t width, std::int32_t height)
{
    if (!m_currentControl)
        return;
    const XmlNodePtr size = Append(m_currentControl.Get(), Create(*m_document.Get(), L"OverwriteSize"));
    if (width > 0)
        Set(size, L"controlWidth", std::to_wstring(width));
    if (height > 0)
        Set(size, L"controlHeight", std::to_wstring(height));
}

void CUILayoutWriter::SetOverwriteLabelLines(std::uint32_t labelLines)
{
    if (!m_currentControl)
        return;
    const XmlNodePtr lines = Append(m_currentControl.Get(), Create(*m_document.Get(), L"OverwriteLabelLines"));
    if (labelLines != 0)
        Set(lines, L"labelLines", std::to_wstring(labelLines));
}

bool CUILayoutWriter::SetGroupType(std::int32_t groupType)
{
    if (!m_currentControl)
        return false;
    Set(m_currentControl, L"groupType", std::to_wstring(groupType));
    return true;
}

void CUILayoutWriter::AddValidator(IXMLDOMNode* control, EValidatorKind kind, std::wstring_view min,
                                   std::wstring_view max)
{
    const XmlNodePtr validator = ChildOrNew(control, L"Validator");
    Set(validator, L"type", kind == EValidatorKind::NumericRangeDouble ? L"numericRange_double" : L"numericRange");
    Set(validator, L"min", min);
    Set(validator, L"max", max);
}

void CUILayoutWriter::AddChoiceElement(IXMLDOMNode* control, std::wstring_view caption, std::wstring_view tag)
{
    const XmlNodePtr list = ChildOrNew(control, L"ChoiceCollection");
    const XmlNodePtr choice = Append(list.Get(), Create(*list.Get(), L"Choice"));
    Set(choice, L"caption", caption);
    Set(choice, L"tag", tag);
}

void CUILayoutWriter::AddBitEnumeratorElement(IXMLDOMNode* control, std::wstring_view label, std::uint32_t value,
                                              std::wstring_view tooltip, std::wstring_view status)
{
    const XmlNodePtr list = ChildOrNew(control, L"BitEnumeratorList");
    const XmlNodePtr entry = Append(list.Get(), Create(*list.Get(), L"BitEnumerator"));
    Set(entry, L"label", label);
    Set(entry, L"value", std::to_wstring(value));
    Set(entry, L"tooltip", tooltip);
    Set(entry, L"status", status);
}
