#include "online_ui/controls/ControlFactory.h"

#include "online_ui/controls/ButtonControls.h"
#include "online_ui/controls/ChoiceControls.h"
#include "online_ui/controls/ControlElement.h"
#include "online_ui/controls/CustomComboBoxControl.h"
#include "online_ui/controls/DatePickerControl.h"
#include "online_ui/controls/FloatBarControl.h"
#include "online_ui/controls/IPAddressControl.h"
#include "online_ui/controls/ImageControl.h"
#include "online_ui/controls/LEDControl.h"
#include "online_ui/controls/NumericControl.h"
#include "online_ui/controls/OptionControl.h"
#include "online_ui/controls/StaticControls.h"
#include "online_ui/controls/TextControl.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"
#include "foundation/xml/XmlDom.h"

#include <string_view>

namespace E = ControlElement;

namespace
{
// What every builder is given: the element, where the control goes, and who hears its events.
struct Build
{
    IXMLDOMNode& element;
    IApplicationView* view;
    IUIController* controller;
    int controlId;
    bool iconTooltips;
};

// A builder keeps the control in `out` from its construction on, so that a conversion error
// halfway leaves the caller a control whose windows can be destroyed.
using Builder = void (*)(const Build&, std::unique_ptr<IFdtControl>& out);

template <class Control, class... Arguments>
Control& Hold(std::unique_ptr<IFdtControl>& out, Arguments&&... arguments)
{
    auto control = std::make_unique<Control>(std::forward<Arguments>(arguments)...);
    Control& made = *control;
    out = std::move(control);
    return made;
}

// New-row flag, column, then the position when the element gives one.
void Position(CFdtControlBase& control, IXMLDOMNode& element)
{
    control.SetNewRow(E::GetNewRow(element));
    control.SetColumn(E::GetColumn(element));
    const E::Point at = E::GetLocation(element);
    if (at.x != 0 || at.y != 0)
        control.SetPosition(static_cast<int>(at.x), static_cast<int>(at.y));
}

// Overwrite sizes above 0 (the text fields also take 0).
void OverwriteSize(CFdtControlBase& control, IXMLDOMNode& element, int smallest, bool height = true)
{
    if (const int width = E::GetOverwriteControlWidth(element); width >= smallest)
        control.SetOverwriteControlWidth(width);
    if (const int h = E::GetOverwriteControlHeight(element); height && h >= smallest)
        control.SetOverwriteControlHeight(h);
}

void LabelLines(CFdtControlBase& control, IXMLDOMNode& element)
{
    if (const int lines = E::GetLabelLines(element); lines > 1)
        control.SetLabelLines(static_cast<unsigned>(lines));
}

void LabelAndTag(CFdtControlBase& control, IXMLDOMNode& element)
{
    control.SetLabel(E::GetLabel(element));
    control.SetTag(E::GetTag(element));
}

template <class Text>
void MakeText(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<Text>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    OverwriteSize(control, b.element, 0);
    LabelLines(control, b.element);
    if (const unsigned help = E::GetHelpContextId(b.element); help != 0)
        control.SetHelpContextId(help);
    if (const int length = E::GetStringLength(b.element); length > 0)
    {
        control.SetStringLength(length);
        if (E::GetAutoSize(b.element))
            control.SetAutoSize(true);
    }
    control.CreateControlWindow();
    const bool enabled = E::GetEnabled(b.element);
    if (!enabled)
        SendMessageW(control.EditWindow(), EM_SETREADONLY, TRUE, 0);
    control.SetReadOnly(!enabled);
    LabelAndTag(control, b.element);
    control.SetUnit(E::GetUnit(b.element));
    Position(control, b.element);
    control.SetGroupType(E::GetGroupType(b.element));
    control.SetValidator(control.ValidatorFor(b.element));
}

void MakeButton(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtButtonControl>(out, b.controlId, b.view, b.controller);
    control.CreateControlWindow();
    control.SetActionId(static_cast<int>(E::GetActionId(b.element)));
    EnableWindow(control.Handle(), E::GetEnabled(b.element));
    LabelAndTag(control, b.element);
    Position(control, b.element);
    control.UpdateFromXml(&b.element);
    control.SetGroupType(E::GetGroupType(b.element));
}

void MakeComboBox(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtComboBoxControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    OverwriteSize(control, b.element, 1, false);
    LabelLines(control, b.element);
    control.CreateControlWindow();
    const bool enabled = E::GetEnabled(b.element);
    EnableWindow(control.ComboWindow(), enabled);
    control.SetReadOnly(!enabled);
    LabelAndTag(control, b.element);
    control.SetUnit(E::GetUnit(b.element));
    Position(control, b.element);
    control.SetChoices(E::GetChoices(b.element));
    control.SetGroupType(E::GetGroupType(b.element));
}

void MakeImage(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtImageControl>(out, b.controlId, b.view, b.controller);
    if (const std::wstring path = E::GetImagePath(b.element); !path.empty())
        control.SetImagePath(path);
    else
        control.SetResourceId(E::GetResourceId(b.element));
    const E::Point size = E::GetImageSize(b.element);
    control.SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    control.SetActionId(static_cast<int>(E::GetActionId(b.element)));
    control.CreateControlWindow();
    if (!control.HasImage())
    {
        // No picture, no control: the caller skips it.
        out.reset();
        return;
    }
    Position(control, b.element);
    control.SetGroupType(E::GetGroupType(b.element));
    LabelAndTag(control, b.element);
}

void MakeBitEnumerated(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtBitEnumeratedControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    LabelLines(control, b.element);
    control.SetBitEnumerators(E::GetBitEnumerators(b.element));
    control.CreateControlWindow();
    LabelAndTag(control, b.element);
    Position(control, b.element);
    const bool enabled = E::GetEnabled(b.element);
    control.SetEnabled(enabled);
    control.SetReadOnly(!enabled);
    control.SetValidator(control.ValidatorFor(b.element));
    control.SetGroupType(E::GetGroupType(b.element));
}

template <class Text>
void MakeTextBlock(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<Text>(out, b.controlId, b.view, b.controller);
    OverwriteSize(control, b.element, 1);
    if constexpr (std::is_same_v<Text, CFdtStaticTextControl>)
        LabelLines(control, b.element);
    control.CreateControlWindow();
    LabelAndTag(control, b.element);
    Position(control, b.element);
    control.SetGroupType(E::GetGroupType(b.element));
}

void MakeOption(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtOptionControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    LabelLines(control, b.element);
    control.SetArrangement(E::GetHorizontal(b.element), E::GetItemsEachLine(b.element));
    control.SetChoices(E::GetChoices(b.element));
    control.CreateControlWindow();
    LabelAndTag(control, b.element);
    Position(control, b.element);
    const bool enabled = E::GetEnabled(b.element);
    control.EnableButtons(enabled);
    control.SetReadOnly(!enabled);
    control.SetGroupType(E::GetGroupType(b.element));
}

void MakeIPAddress(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtIPAddressControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    control.CreateControlWindow();
    LabelAndTag(control, b.element);
    Position(control, b.element);
    const bool enabled = E::GetEnabled(b.element);
    EnableWindow(control.AddressWindow(), enabled);
    control.SetReadOnly(!enabled);
    control.SetGroupType(E::GetGroupType(b.element));
    control.UpdateFromXml(&b.element);
}

// The custom half -----------------------------------------------------------------------------

void MakeStatic(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtStaticControl>(out, b.controlId, b.view, b.controller);
    control.CreateControlWindow();
    // The heading's text is also its tag.
    const std::wstring label = E::GetLabel(b.element);
    control.SetLabel(label);
    control.SetTag(label);
    Position(control, b.element);
}

void MakeDatePicker(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtDatePickerControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    OverwriteSize(control, b.element, 1);
    LabelLines(control, b.element);
    control.CreateControlWindow();
    LabelAndTag(control, b.element);
    control.SetReadOnly(!E::GetEnabled(b.element));
    Position(control, b.element);
}

void MakeLED(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtLEDControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    OverwriteSize(control, b.element, 1);
    control.CreateControlWindow();
    LabelAndTag(control, b.element);
    Position(control, b.element);
    control.SetGroupType(E::GetGroupType(b.element));
    control.UpdateFromXml(&b.element);
}

void MakeNumeric(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtNumericControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    LabelLines(control, b.element);
    control.CreateControlWindow();
    control.SetLabel(ControlDataXml::Value(b.element, L"./@label"));
    control.SetTag(ControlDataXml::Value(b.element, L"./@tag"));
    if (const std::wstring format = ControlDataXml::Value(b.element, L"./@editFormat"); !format.empty())
        control.SetEditFormat(format);
    const bool enabled = E::GetEnabled(b.element);
    if (!enabled)
        SendMessageW(control.EditWindow(), EM_SETREADONLY, TRUE, 0);
    control.SetReadOnly(!enabled);
    control.SetValidator(control.ValidatorFor(b.element));
    Position(control, b.element);
}

void MakeCustomComboBox(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtCustomComboBoxControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    OverwriteSize(control, b.element, 1);
    LabelLines(control, b.element);
    control.CreateControlWindow();
    control.SetReadOnly(!E::GetEnabled(b.element));
    LabelAndTag(control, b.element);
    control.SetUnit(E::GetUnit(b.element));
    Position(control, b.element);
    control.SetChoices(E::GetChoices(b.element));
    control.SetGroupType(E::GetGroupType(b.element));
}

void MakeLabelButton(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtLabelButtonControl>(out, b.controlId, b.view, b.controller);
    control.CreateControlWindow();
    control.SetActionId(static_cast<int>(E::GetActionId(b.element)));
    EnableWindow(control.ButtonWindow(), E::GetEnabled(b.element));
    LabelAndTag(control, b.element);
    if (const std::wstring icon = ControlDataXml::Value(b.element, L"./@icon"); !icon.empty())
        control.SetIcon(icon);
    control.SetButtonText(ControlDataXml::Value(b.element, L"./@buttonText"));
    Position(control, b.element);
    control.UpdateFromXml(&b.element);
    control.SetGroupType(E::GetGroupType(b.element));
}

void MakeFloatBar(const Build& b, std::unique_ptr<IFdtControl>& out)
{
    auto& control = Hold<CFdtFloatBarControl>(out, b.controlId, b.view, b.controller, b.iconTooltips);
    control.SetReadOnly(!E::GetEnabled(b.element));
    control.SetVertical(!CConversions::to_bool(ControlDataXml::Value(b.element, L"./@horizontalBar", L"1")));
    control.CreateControlWindow();
    // The label needs the windows; given before them it would be lost.
    control.SetLabel(ControlDataXml::Value(b.element, L"./@label"));
    control.SetTag(ControlDataXml::Value(b.element, L"./@tag"));
    Position(control, b.element);
}

struct Entry
{
    std::wstring_view name;
    Builder build;
    // Whether the class takes the view's icon-tooltip flag.
    bool iconTooltips;
};

constexpr Entry standardControls[] = {
    {L"FdtTextControl", MakeText<CFdtTextControl>, true},
    {L"FdtPackedAsciiControl", MakeText<CFdtPackedAsciiControl>, true},
    {L"FdtButtonControl", MakeButton, false},
    {L"FdtComboBoxControl", MakeComboBox, true},
    {L"FdtImageControl", MakeImage, false},
    {L"FdtBitEnumeratedControl", MakeBitEnumerated, true},
    {L"FdtCaptionControl", MakeTextBlock<CFdtCaptionControl>, false},
    {L"FdtStaticTextControl", MakeTextBlock<CFdtStaticTextControl>, false},
    {L"FdtOptionControl", MakeOption, true},
    {L"FdtIPAddressControl", MakeIPAddress, true},
};

constexpr Entry customControls[] = {
    {L"FdtStaticControl", MakeStatic, false},
    {L"FdtDatePickerControl", MakeDatePicker, true},
    {L"FdtLEDControl", MakeLED, true},
    {L"FdtNumericControl", MakeNumeric, true},
    {L"FdtCustomComboBoxControl", MakeCustomComboBox, true},
    {L"FdtLabelButtonControl", MakeLabelButton, false},
    {L"FdtCustomDialogControl", nullptr, false},
    {L"FdtFloatBarControl", MakeFloatBar, true},
};

template <std::size_t N>
const Entry* Find(const Entry (&table)[N], std::wstring_view name)
{
    for (const Entry& entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

IFdtControl* Run(const Entry& entry, const Build& build)
{
    std::unique_ptr<IFdtControl> control;
    try
    {
        entry.build(build, control);
    }
    catch (...)
    {
        if (control)
            control->DestroyControlWindow();
        throw;
    }
    return control.release();
}

// The element's name, or nothing for a node that is no element.
std::optional<std::wstring> ElementName(IXMLDOMNode& node)
{
    if (XmlDom::NodeType(node) != NODE_ELEMENT)
        return std::nullopt;
    return XmlDom::NodeName(node);
}
} // namespace

CFdtControlFactory& CFdtControlFactory::GetInstance()
{
    static CFdtControlFactory factory;
    return factory;
}

IFdtControl* CFdtControlFactory::CreateControl(IXMLDOMNode* element, IApplicationView* view, IUIController* controller,
                                               ICustomFdtControlFactory* custom)
{
    if (element == nullptr)
        return nullptr;
    const bool iconTooltips = E::GetEnableIconTooltip(*element);
    const auto name = ElementName(*element);
    if (!name)
        return nullptr;
    const Entry* entry = Find(standardControls, *name);
    if (entry == nullptr)
        return custom != nullptr ? custom->CreateControl(element, view, controller) : nullptr;
    const int id = static_cast<int>(E::GetControlId(*element, m_nextControlId));
    return Run(*entry, {*element, view, controller, id, entry->iconTooltips && iconTooltips});
}

IFdtControl* CCustomControlFactory::CreateControl(IXMLDOMNode* element, IApplicationView* view,
                                                  IUIController* controller)
{
    if (element == nullptr)
        return nullptr;
    const bool iconTooltips = E::GetEnableIconTooltip(*element);
    const auto name = ElementName(*element);
    const Entry* entry = name ? Find(customControls, *name) : nullptr;
    if (entry == nullptr || entry->build == nullptr)
        return nullptr;
    // The custom controls share the standard factory's automatic ids.
    const int id =
        static_cast<int>(ControlElement::GetControlId(*element, CFdtControlFactory::GetInstance().AutomaticIds()));
    return Run(*entry, {*element, view, controller, id, entry->iconTooltips && iconTooltips});
}
