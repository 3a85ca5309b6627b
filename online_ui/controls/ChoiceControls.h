#pragma once
// Controls that let the user choose instead of type: the drop-down list of an enumeration, and
// one check box per bit of a bit enumeration. Both keep the standard row's label and state icon.
#include "online_ui/controls/ChoiceList.h"
#include "online_ui/controls/RowFieldControl.h"
#include "online_ui/validators/Validator.h"

#include "platform/window/Window.h"

#include <memory>
#include <vector>

// What the two drop-down lists of this module share: the row with its unit, the choice list
// shown in list order (an item's index is its entry's index), the choices that control data may
// bring, and the height of the opened list.
class CChoiceComboBase : public CFdtRowFieldControl
{
public:
    CChoiceComboBase(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    void CreateControlWindow() override;
    void SetChoices(const CChoiceList& choices);
    void FillList();

    // The modified flag; a drop-down list may know more.
    virtual bool IsModified() const { return IsModifiedFlag(); }
    void UpdateStateIcon();

    const CChoiceList& Choices() const { return m_choices; }
    HWND ComboWindow() const { return Handle(); }

protected:
    // The choices of the node's ".//ChoiceCollection", taken when they differ from those shown.
    void UpdateChoices(IXMLDOMNode& node);
    // The opened list shows the visible items: the combo box grows to that height.
    void OnDropDown();
    // After the value: state, tooltip, unit, label, refreshing, enabled, visible and modified, as
    // both drop-down lists read them; the state icon is drawn after it.
    void ReadRowState(IXMLDOMNode& node);
    // The selected entry and its index, as a combo box event to the controller.
    void SendSelection();

    CChoiceList m_choices;

private:
    int m_visibleItems = 7;
};

// Each selection change of the user is sent at once, with the chosen entry and its index.
class CFdtComboBoxControl final : public CChoiceComboBase
{
public:
    using CChoiceComboBase::CChoiceComboBase;

    std::wstring GetTypeName() const override { return L"FdtComboBoxControl"; }
    // Errors (a flag that does not convert, the document's) go to the caller.
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void OnSelChange();
};

class CFdtBitEnumeratedControl;

// One check box of a bit-enumerated control, with the label beside it.
class CBitEnumeratedCheckBox final : public window::Window
{
public:
    CBitEnumeratedCheckBox(std::uint32_t bits, CFdtBitEnumeratedControl* owner) : m_bits(bits), m_owner(owner) {}
    ~CBitEnumeratedCheckBox() override;
    void Create(HWND parent, RECT box, RECT labelRect, std::wstring_view label);
    HWND LabelWindow() const { return m_label; }
    void OnClicked();

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    std::uint32_t m_bits;
    CFdtBitEnumeratedControl* m_owner;
    HWND m_label = nullptr;
};

// Edits a whole bit mask; each click sends the new mask. The check boxes are made from the
// bit enumerators of the control element and never change.
class CFdtBitEnumeratedControl final : public CFdtControlBase
{
public:
    CFdtBitEnumeratedControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);
    ~CFdtBitEnumeratedControl() override;

    void CreateControlWindow() override;
    // The check boxes go with the control, label and icon with the view.
    void DestroyControlWindow() override {}
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_row.label, text); }
    std::wstring GetTypeName() const override { return L"FdtBitEnumeratedControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    // Label, icon, every check box and every bit label.
    SIZE GetSize() override { return SizeOf(GetBoundingRect()); }
    POINT GetPosition() override { return PositionOf(GetBoundingRect()); }
    void SetPosition(int x, int y) override;

    // Before the windows are made.
    void SetBitEnumerators(std::vector<CBitEnumerator> enumerators) { m_enumerators = std::move(enumerators); }
    void SetEnabled(bool enabled);
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    void UpdateChecks();
    void OnBitChanged(std::uint32_t bits, bool checked);
    bool IsValid();
    std::wstring GetValidationMessage() const { return m_validationMessage; }
    bool IsModified() const { return IsModifiedFlag(); }
    void UpdateStateIcon();

    std::uint32_t Mask() const { return m_mask; }
    HWND LabelWindow() const { return m_row.label; }
    HWND IconWindow() const { return m_row.icon; }
    HWND CheckBox(std::size_t index) const { return m_boxes.at(index)->Handle(); }
    HWND BitLabel(std::size_t index) const { return m_boxes.at(index)->LabelWindow(); }

private:
    RECT GetBoundingRect() const;

    CControlRow m_row;
    std::uint32_t m_mask = 0;
    bool m_eventsBlocked = false;
    std::vector<CBitEnumerator> m_enumerators;
    std::vector<std::unique_ptr<CBitEnumeratedCheckBox>> m_boxes;
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationMessage;
    int m_rowGap = 10;
    int m_bitLabelWidth = 0;
};
