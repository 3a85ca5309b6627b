#pragma once
// Writes the layout part of a method page (UILayoutDescription / ApplicationArea / GenericView and
// its controls) into a page document, element by element. It keeps the current view and control,
// so a builder adds a view, then controls, and refines the control it just added. A new view
// leaves the current control as it is. Nothing is caught: failures are COM wrapper errors. One
// writer per page, on one thread.
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <string_view>

enum class ELayoutKind : std::int32_t
{
    SingleColumn = 0, // and every value but 1
    Dummy = 1,
};

enum class EValidatorKind : std::int32_t
{
    NumericRange = 0, // and every value but 1
    NumericRangeDouble = 1,
};

class CUILayoutWriter
{
public:
    // Finds the document's UILayoutDescription, or makes one its document element.
    explicit CUILayoutWriter(XmlDocumentPtr document);

    void SelectLayoutDescription();
    void SelectApplicationArea();
    // "autoSizeLables" is spelt as the user interface reads it.
    XmlNodePtr AddGenericView(std::uint32_t viewId, ELayoutKind layout, bool autoSizeLabels,
                              std::uint32_t helpContextId);

    // The control adders append to the current view and make the new control current. A tag is
    // written also when empty, except for static texts.
    XmlNodePtr AddStaticTextControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label);
    XmlNodePtr AddBitEnumeratedControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label);
    XmlNodePtr AddPackedAsciiControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label,
                                     std::int32_t stringLength);
    XmlNodePtr AddTextControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label,
                              std::int32_t stringLength);
    XmlNodePtr AddComboBoxControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label);
    XmlNodePtr AddButtonControl(std::uint32_t controlId, std::wstring_view tag, std::wstring_view label,
                                std::uint32_t actionId);
    XmlNodePtr AddCaptionControl(std::uint32_t controlId, std::wstring_view label);

    // False unless the current control is a bit-enumerated control, or a combo box.
    bool AddBitEnumerator(std::wstring_view label, std::uint32_t value, std::wstring_view tooltip);
    bool AddChoice(std::wstring_view caption, std::wstring_view tag);
    // Nothing without a current control; each call adds a new element.
    void SetOverwriteSize(std::int32_t width, std::int32_t height);
    void SetOverwriteLabelLines(std::uint32_t labelLines);
    bool SetGroupType(std::int32_t groupType);
    void SetCurrentView(XmlNodePtr view) { m_currentView = std::move(view); }
    void SetCurrentControl(XmlNodePtr control) { m_currentControl = std::move(control); }

    // Element pieces that also the parameter descriptions write. A control has one validator,
    // one choice collection and one bit-enumerator list, made at first use.
    static void AddValidator(IXMLDOMNode* control, EValidatorKind kind, std::wstring_view min, std::wstring_view max);
    static void AddChoiceElement(IXMLDOMNode* control, std::wstring_view caption, std::wstring_view tag);
    static void AddBitEnumeratorElement(IXMLDOMNode* control, std::wstring_view label, std::uint32_t value,
                                        std::wstring_view tooltip, std::wstring_view status);

private:
    XmlNodePtr AddControl(std::wstring_view element, std::uint32_t controlId, std::wstring_view label);

    XmlDocumentPtr m_document;
    XmlNodePtr m_currentView;
    XmlNodePtr m_currentControl;
    XmlNodePtr m_applicationArea;
    XmlNodePtr m_layoutDescription;
};
