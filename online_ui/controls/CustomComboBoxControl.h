#pragma once
// A drop-down list of choices that is never disabled. A control that may not be edited shows a
// grey background and puts the received entry back whenever the user picks another. An
// editable one sends the chosen entry when the list closes, when it loses the focus or when
// Enter is released, and only while the choice differs from the value the DTM sent last (or that
// value is marked modified): after a send it sends again until an update brings the new value.
#include "online_ui/controls/ChoiceList.h"
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Window.h"

class CFdtCustomComboBoxControl final : public window::Window, public CFdtControlBase
{
public:
    CFdtCustomComboBoxControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_row.label, text); }
    std::wstring GetTypeName() const override { return L"FdtCustomComboBoxControl"; }
    // Errors go to the caller; what was applied before stays.
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    bool IsEditable() const override;
    SIZE GetSize() override { return SizeOf(m_row.Bounds(Handle())); }
    POINT GetPosition() override { return PositionOf(m_row.Bounds(Handle())); }
    void SetPosition(int x, int y) override;

    void SetChoices(const CChoiceList& choices);
    void FillList();
    void SetUnit(std::wstring_view text) { SetWindowTextOf(m_row.unit, text); }
    void Show(bool visible);
    // Modified flag, or a selection other than the received one.
    bool IsModified() const;
    void CommitSelection();
    void UpdateStateIcon();

    HWND ComboWindow() const { return Handle(); }
    HWND LabelWindow() const { return m_row.label; }
    HWND IconWindow() const { return m_row.icon; }
    HWND UnitWindow() const { return m_row.unit; }
    int ReceivedIndex() const { return m_receivedIndex; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    // Close-up and focus loss: commit when editable, else put the received entry back.
    void CommitOrRestore();
    LRESULT OnCtlColor(HDC dc) const;

    CControlRow m_row;
    CChoiceList m_choices;
    bool m_eventsBlocked = false;
    bool m_hasValue = false;
    int m_receivedIndex = -1;
    int m_visibleItems = 7;
};
