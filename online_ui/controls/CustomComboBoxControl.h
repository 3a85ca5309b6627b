#pragma once
// A drop-down list of choices that is never disabled. A control that may not be edited shows a
// grey background and puts the received entry back whenever the user picks another. An
// editable one sends the chosen entry when the list closes, when it loses the focus or when
// Enter is released, and only while the choice differs from the value the DTM sent last (or that
// value is marked modified): after a send it sends again until an update brings the new value.
#include "online_ui/controls/ChoiceControls.h"

class CFdtCustomComboBoxControl final : public CChoiceComboBase
{
public:
    using CChoiceComboBase::CChoiceComboBase;

    void CreateControlWindow() override;
    std::wstring GetTypeName() const override { return L"FdtCustomComboBoxControl"; }
    // Errors go to the caller; what was applied before stays.
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    bool IsEditable() const override;

    // Modified flag, or a selection other than the received one.
    bool IsModified() const override;
    void CommitSelection();

    int ReceivedIndex() const { return m_receivedIndex; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    // Close-up and focus loss: commit when editable, else put the received entry back.
    void CommitOrRestore();
    LRESULT OnCtlColor(HDC dc) const;

    bool m_hasValue = false;
    int m_receivedIndex = -1;
};
