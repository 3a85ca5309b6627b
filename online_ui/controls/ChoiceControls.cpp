/*
 * Carries enumeration values and bit masks between control data and Win32 combo and check boxes.
 * UpdateFromXml writes the data into the windows while m_eventsBlocked holds back events; a user's
 * choice comes in as a reflected WM_COMMAND and leaves as an event for the controller. In the
 * drop-down list an item's index is also the index into m_choices, so both must be filled
 * together. The bit control holds its state in m_mask: the check boxes mirror it and report
 * changed bits to their owner. Each update or user change ends by redrawing the state icon.
 */
#include "online_ui/controls/ChoiceControls.h"

#include "online_ui/controls/ControlElement.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/views/ApplicationView.h"

#include "foundation/text/Conversions.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>

using ControlDataXml::Find;

// Drop-down lists ----------------------------------------------------------------------------

CChoiceComboBase::CChoiceComboBase(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips)
    : CFdtRowFieldControl(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 150, 24, 10, 70, 24};
}

void CChoiceComboBase::CreateControlWindow()
{
    CreateRowAndField(L"COMBOBOX", WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, true);
}

void CChoiceComboBase::SetChoices(const CChoiceList& choices)
{
    // Stored even when there is no window yet; FillList can then show the choices later.
    m_choices.Assign(choices);
    FillList();
}

void CChoiceComboBase::FillList()
{
    if (!IsBound())
        return;
    // This clears the selection as well, so a caller has to select again after the list is filled.
    // The combo box is created without CBS_SORT, which keeps the items in the order of m_choices.
    Send(CB_RESETCONTENT);
    for (int index = 0; index < m_choices.GetCount(); ++index)
        Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_choices.At(index).GetCaption().c_str()));
}

void CChoiceComboBase::UpdateChoices(IXMLDOMNode& node)
{
    const XmlNodePtr collection = SelectNode(node, L".//ChoiceCollection");
    if (!collection)
        return;
    const CChoiceList choices = ControlElement::GetChoices(*collection.Get());
    // Equal choices are not filled in again, which spares the list a reset on updates that bring
    // only a new value. Data without a collection keeps the present choices.
    if (m_choices.NotEquals(choices))
        SetChoices(choices);
}

void CChoiceComboBase::OnDropDown()
{
    const RECT rect = WindowRectIn(GetParent(Handle()));
    // The argument -1 asks for the height of the selection field, not of a list item. With 16
    // pixels and 7 visible items the window height becomes 112. CBN_DROPDOWN arrives before the
    // list opens, so the new size already counts for this opening.
    const auto itemHeight = static_cast<int>(Send(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
    SetWindowPos(Handle(), nullptr, 0, 0, rect.right - rect.left, itemHeight * m_visibleItems,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CChoiceComboBase::UpdateStateIcon()
{
    // A drop-down choice is not validated here, so the fact for an invalid value stays empty.
    ShowState(m_row.icon, {IsRefreshing(), std::nullopt, IsModified()});
}

void CChoiceComboBase::SendSelection()
{
    const int index = static_cast<int>(Send(CB_GETCURSEL));
    CComboBoxSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), m_choices.GetEntry(index),
                            index);
    SendEvent(event);
}

// Combo box ----------------------------------------------------------------------------------

void CFdtComboBoxControl::UpdateEditableState()
{
    // A read-only control is left as it is, whatever the enabled flag in the data says.
    if (!IsReadOnly() && IsBound())
        EnableWindow(Handle(), IsEditable());
}

void CFdtComboBoxControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    // Holds until the function is left, also by an exception, so that OnSelChange sends nothing
    // while data is being applied.
    CBlockEvents block(m_eventsBlocked);
    m_refreshing = false;
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    // Must come before the value: a refill drops the selection, and SelectByTag has to search the
    // new choices.
    UpdateChoices(node);
    // Only the text "0" means not available; a missing attribute counts as available.
    const bool available = Find(node, L"./@available") != L"0";
    SetAvailable(available);
    if (!available)
        Send(CB_SETCURSEL, static_cast<WPARAM>(-1));
    // The data names the entry by its tag, which SelectByTag turns into the list index. Without a
    // value attribute nothing is selected, as -1 clears the field.
    if (auto value = Find(node, L"./@value"))
        Send(CB_SETCURSEL, static_cast<WPARAM>(m_choices.SelectByTag(*value)));
    else
        Send(CB_SETCURSEL, static_cast<WPARAM>(-1));
    ReadRowState(node);
    UpdateStateIcon();
}

void CChoiceComboBase::ReadRowState(IXMLDOMNode& node)
{
    ReadSemanticError(&node);
    ReadTooltip(&node, m_row.label);
    ReadUnit(&node, m_row.unit);
    ReadLabel(&node, m_row.label);
    ReadRefreshing(&node);
    ReadEnabled(&node);
    // Virtual, so the derived list decides how the enabled flag just read takes effect.
    UpdateEditableState();
    ReadVisible(node);
    ReadModified(&node);
}

void CFdtComboBoxControl::OnSelChange()
{
    if (m_eventsBlocked)
        return;
    if (Controller() != nullptr)
        SendSelection();
    // Runs without a controller too, so the icon still follows the selection when no event can be
    // sent.
    UpdateStateIcon();
}

bool CFdtComboBoxControl::ProcessMessage(window::Message& message)
{
    if (message.id == window::Reflected(WM_COMMAND))
    {
        if (HIWORD(message.wParam) == CBN_SELCHANGE)
            OnSelChange();
        else if (HIWORD(message.wParam) == CBN_DROPDOWN)
            OnDropDown();
    }
    // Both notifications are also passed on to the base class; handling them here does not consume
    // them.
    return Window::ProcessMessage(message);
}

// Bit-enumerated -----------------------------------------------------------------------------

CBitEnumeratedCheckBox::~CBitEnumeratedCheckBox()
{
    // Destroys the check box only. The label is a plain child of the view's window and goes with
    // that.
    DestroyWindow();
}

void CBitEnumeratedCheckBox::Create(HWND parent, RECT box, RECT labelRect, std::wstring_view label)
{
    HWND window = CreateWindowExW(
        0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | BS_AUTOCHECKBOX, box.left, box.top,
        box.right - box.left, box.bottom - box.top, parent, nullptr, nullptr, nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    Subclass(window);
    m_label = CControlRow::CreateStatic(parent, 0, labelRect, label);
}

void CBitEnumeratedCheckBox::OnClicked()
{
    // BS_AUTOCHECKBOX switches the mark before it sends BN_CLICKED, so the state read here is
    // already the new one.
    if (m_owner != nullptr)
        m_owner->OnBitChanged(m_bits, Send(BM_GETCHECK) == BST_CHECKED);
}

bool CBitEnumeratedCheckBox::ProcessMessage(window::Message& message)
{
    if (message.id == window::Reflected(WM_COMMAND) && HIWORD(message.wParam) == BN_CLICKED)
        OnClicked();
    return Window::ProcessMessage(message);
}

CFdtBitEnumeratedControl::CFdtBitEnumeratedControl(int controlId, IApplicationView* view, IUIController* controller,
                                                   bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 0, 16, 0, 0, 0};
}

CFdtBitEnumeratedControl::~CFdtBitEnumeratedControl() = default;

void CFdtBitEnumeratedControl::CreateControlWindow()
{
    HWND parent = ViewWindow();
    m_row.Create(parent, m_geometry, false);
    // The widest label sets the width of all of them. This needs the enumerators, so
    // SetBitEnumerators has to be called earlier.
    for (const CBitEnumerator& bit : m_enumerators)
        m_bitLabelWidth = std::max(m_bitLabelWidth, GetTextWidth(bit.label, GuiFont()));
    const int x = m_geometry.FieldX();
    int y = 0;
    for (const CBitEnumerator& bit : m_enumerators)
    {
        // The box keeps a plain pointer to this control. That holds because m_boxes owns the boxes
        // and they cannot outlive it.
        auto box = std::make_unique<CBitEnumeratedCheckBox>(bit.value, this);
        box->Create(parent, RECT{x, y, x + 25, y + m_geometry.controlHeight},
                    RECT{x + 25, y, x + 25 + m_bitLabelWidth, y + 24}, bit.label);
        // Box and label are separate windows, so each needs the tooltip for it to appear over the
        // whole row.
        if (!bit.tooltip.empty() && View() != nullptr)
        {
            View()->AddToolTip(box->Handle(), bit.tooltip);
            View()->AddToolTip(box->LabelWindow(), bit.tooltip);
        }
        m_boxes.push_back(std::move(box));
        // With a control height of 16 and a gap of 10 the rows start at 0, 26 and 52, which leaves
        // room for labels 24 pixels high.
        y += m_geometry.controlHeight + m_rowGap;
    }
}

RECT CFdtBitEnumeratedControl::GetBoundingRect() const
{
    RECT bounds = m_row.Bounds(nullptr);
    for (const auto& box : m_boxes)
    {
        UniteWindowRect(bounds, box->Handle());
        UniteWindowRect(bounds, box->LabelWindow());
    }
    return bounds;
}

void CFdtBitEnumeratedControl::SetPosition(int x, int y)
{
    // The whole group moves by the distance of its upper left corner, so rows and labels keep
    // their places relative to each other.
    const POINT at = GetPosition();
    const int dx = x - at.x;
    const int dy = y - at.y;
    MoveAllBy(dx, dy, m_row.label, m_row.icon);
    for (const auto& box : m_boxes)
        MoveAllBy(dx, dy, box->Handle(), box->LabelWindow());
}

void CFdtBitEnumeratedControl::SetEnabled(bool enabled)
{
    for (const auto& box : m_boxes)
        if (box->IsBound())
            EnableWindow(box->Handle(), enabled);
}

void CFdtBitEnumeratedControl::UpdateEditableState()
{
    if (!IsReadOnly())
        SetEnabled(IsEditable());
}

void CFdtBitEnumeratedControl::UpdateChecks()
{
    // Box and enumerator with the same index belong together, as CreateControlWindow makes them in
    // that order. Before that m_boxes is empty and nothing happens. BM_SETCHECK raises no
    // BN_CLICKED, so this does not lead back to OnBitChanged.
    for (std::size_t index = 0; index < m_boxes.size() && index < m_enumerators.size(); ++index)
        if (m_boxes[index]->IsBound())
            m_boxes[index]->Send(BM_SETCHECK, m_enumerators[index].IsCheckedIn(m_mask) ? BST_CHECKED : BST_UNCHECKED);
}

bool CFdtBitEnumeratedControl::IsValid()
{
    // The validator gets the mask as decimal text, for example "5" for bits 0 and 2. Its message
    // is kept for the state icon.
    return Validate(m_validator.get(), std::to_wstring(m_mask), m_validationMessage);
}

void CFdtBitEnumeratedControl::UpdateStateIcon()
{
    StateFacts facts{IsRefreshing(), std::nullopt, IsModified()};
    // IsValid also renews m_validationMessage, so the message is read only after the call.
    if (!IsValid())
        facts.invalid = m_validationMessage;
    ShowState(m_row.icon, facts);
}

void CFdtBitEnumeratedControl::OnBitChanged(std::uint32_t bits, bool checked)
{
    // Only the bits of this box change; bits that no box stands for survive. With mask 5, checking
    // the box for 2 gives 7, and unchecking the box for 4 then gives 3.
    const std::uint32_t mask = checked ? m_mask | bits : m_mask & ~bits;
    if (mask != m_mask)
    {
        m_mask = mask;
        // The mask is already stored here, so blocked events or a missing controller suppress only
        // the message, not the change. An invalid mask is sent too, with its validity beside it.
        if (Controller() != nullptr && !m_eventsBlocked)
        {
            CBitEnumSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), m_mask, IsValid());
            SendEvent(event);
        }
    }
    UpdateStateIcon();
}

void CFdtBitEnumeratedControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    CBlockEvents block(m_eventsBlocked);
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    // Set first, so that the icon at the end judges the new mask by the rules that came with it.
    SetValidator(ValidatorFor(node));
    ReadTooltip(&node, m_row.label);
    ReadLabel(&node, m_row.label);
    ReadRefreshing(&node);
    const bool available = Find(node, L"./@available") != L"0";
    SetAvailable(available);
    if (!available)
    {
        // Data that is not available unchecks every box, and a value attribute beside it is
        // ignored. Available data without a value keeps the present mask.
        m_mask = 0;
        UpdateChecks();
    }
    else if (auto value = Find(node, L"./@value"))
    {
        try
        {
            // The mask is assigned only after the conversion succeeds, so a failure leaves the old
            // mask and its check marks in agreement.
            m_mask = CConversions::to_unsigned_int(*value, 10);
            UpdateChecks();
        }
        catch (const std::exception&)
        {
            // A value that is no number keeps the check marks; the rest still applies.
        }
    }
    // Bit-enumerated data reports its conflicts as inconsistency, not as a semantic error.
    if (auto inconsistent = Find(node, L"./@inconsistentFlag"))
        SetSemanticError(*inconsistent);
    else
        ClearSemanticError();
    ReadEnabled(&node);
    UpdateEditableState();
    ReadModified(&node);
    ReadRefreshing(&node);
    // Comes last because the icon depends on the mask, the validator and the flags read above.
    UpdateStateIcon();
}
