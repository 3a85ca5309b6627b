#pragma once
// An enumeration shown as a group of radio buttons, one per choice, in rows or in columns.
// Choosing another button sends its choice.
#include "online_ui/controls/ChoiceList.h"
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Window.h"

#include <limits>
#include <memory>
#include <vector>

class CFdtOptionControl;

class COptionButton final : public window::Window
{
public:
    COptionButton(CFdtOptionControl* owner, std::wstring tag) : m_owner(owner), m_tag(std::move(tag)) {}
    ~COptionButton() override;
    void Create(HWND parent, RECT button, RECT caption, std::wstring_view text, bool first);
    const std::wstring& GetTag() const { return m_tag; }
    HWND CaptionWindow() const { return m_caption; }
    // A button so marked stays disabled.
    bool disabled = false;
    void OnClicked();

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    CFdtOptionControl* m_owner;
    std::wstring m_tag;
    HWND m_caption = nullptr;
};

class CFdtOptionControl final : public CFdtControlBase
{
public:
    static constexpr std::uint32_t AllInOneLine = std::numeric_limits<std::uint32_t>::max();

    CFdtOptionControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);
    ~CFdtOptionControl() override;

    void CreateControlWindow() override;
    // The buttons go with the control, label and icon with the view.
    void DestroyControlWindow() override {}
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtOptionControl"; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    SIZE GetSize() override { return SizeOf(GetBoundingRect()); }
    POINT GetPosition() override { return PositionOf(GetBoundingRect()); }
    void SetPosition(int x, int y) override;

    // Buttons per row (horizontal) or per column; 0 counts as one line of all buttons.
    void SetArrangement(bool horizontal, std::uint32_t itemsPerLine);
    void SetChoices(const CChoiceList& choices) { m_choices.Assign(choices); }
    void SyncChecks();
    void OnChoose(const std::wstring& tag);
    void EnableButtons(bool enable);
    void UpdateStateIcon();
    RECT GetBoundingRect() const;

    HWND LabelWindow() const { return m_label; }
    HWND IconWindow() const { return m_icon; }
    HWND Button(std::size_t index) const { return m_buttons.at(index)->Handle(); }
    const CChoiceList& Choices() const { return m_choices; }

private:
    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    CChoiceList m_choices;
    std::vector<std::unique_ptr<COptionButton>> m_buttons;
    bool m_horizontal = false;
    std::uint32_t m_itemsPerLine = AllInOneLine;
    bool m_eventsBlocked = false;
};
