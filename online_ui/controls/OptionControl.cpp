/*
 * Shows a list of choices as radio buttons with captions and reports the one the user picks.
 * CreateControlWindow builds a button for each entry of m_choices and lays them out in rows or
 * columns. A click is reflected from the parent back to its button, which hands its tag to
 * OnChoose; that changes the selection and sends the event. Values from the document take the
 * other way: UpdateFromXml sets the selection and SyncChecks copies it to the buttons. m_choices
 * holds the selection for both ways, so it has to be filled before the windows are created.
 */
#include "online_ui/controls/OptionControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"

using ControlDataXml::Find;

namespace
{
// Distance between columns. An item in a horizontal arrangement is 25 + 70 = 95 wide, which leaves
// 15 before the next one.
constexpr int Cell = 110;
// Distance between rows; captions are 24 high, so 2 remain between them.
constexpr int RowPitch = 26;
} // namespace

COptionButton::~COptionButton()
{
    DestroyWindow();
}

void COptionButton::Create(HWND parent, RECT button, RECT caption, std::wstring_view text, bool first)
{
    // Windows unchecks the other automatic radio buttons of the same group on a click, and a group
    // runs from one WS_GROUP control to the next. Only the first button may carry the style, or
    // the choices would no longer exclude each other.
    const DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0);
    HWND window = CreateWindowExW(0, L"BUTTON", L"", style, button.left, button.top, button.right - button.left,
                                  button.bottom - button.top, parent, nullptr, nullptr, nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    Subclass(window);
    m_caption = CControlRow::CreateStatic(parent, 0, caption, text);
}

void COptionButton::OnClicked()
{
    // An automatic radio button is already checked when its click is reported. Clicking the chosen
    // button again also gets here, and OnChoose drops it.
    if (m_owner != nullptr && Send(BM_GETCHECK) == BST_CHECKED)
        m_owner->OnChoose(m_tag);
}

bool COptionButton::ProcessMessage(window::Message& message)
{
    // Windows sends BN_CLICKED to the parent, so the button sees its own click only as the
    // reflected message.
    if (message.id == window::Reflected(WM_COMMAND) && HIWORD(message.wParam) == BN_CLICKED)
        OnClicked();
    return false;
}

CFdtOptionControl::CFdtOptionControl(int controlId, IApplicationView* view, IUIController* controller,
                                     bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 100, 16, 0, 0, 0};
}

CFdtOptionControl::~CFdtOptionControl() = default;

void CFdtOptionControl::SetArrangement(bool horizontal, std::uint32_t itemsPerLine)
{
    m_horizontal = horizontal;
    // The count is used as a divisor in CreateControlWindow, so 0 must not be stored. The
    // arrangement is read only while the buttons are created; setting it later does not move them.
    m_itemsPerLine = itemsPerLine == 0 ? AllInOneLine : itemsPerLine;
}

void CFdtOptionControl::CreateControlWindow()
{
    HWND parent = ViewWindow();
    CControlRow row;
    row.Create(parent, m_geometry, false);
    m_label = row.label;
    m_icon = row.icon;
    const int left = m_geometry.labelWidth + 26;
    int x = left;
    int y = 0;
    const std::wstring& selected = m_choices.GetSelectedEntry().GetTag();
    for (int index = 0; index < m_choices.GetCount(); ++index)
    {
        const CChoiceEntry& choice = m_choices.At(index);
        auto button = std::make_unique<COptionButton>(this, choice.GetTag());
        button->Create(parent, RECT{x, y, x + 25, y + 16}, RECT{x + 25, y, x + 25 + (m_horizontal ? 70 : 120), y + 24},
                       choice.GetCaption(), index == 0);
        // The test for an empty entry keeps all buttons unchecked when nothing is selected,
        // whatever tag that entry carries.
        if (!m_choices.GetSelectedEntry().IsEmpty() && choice.GetTag() == selected)
            button->Send(BM_SETCHECK, BST_CHECKED);
        m_buttons.push_back(std::move(button));
        // Every button, the first included, ends its line after items-per-line buttons.
        const bool lineFull = static_cast<std::uint32_t>(index + 1) % m_itemsPerLine == 0;
        // With 3 items per line, a horizontal arrangement puts items 0 to 2 at x offsets 0, 110
        // and 220, and item 3 back at the left with y = 26. A vertical one uses y = 0, 26 and 52,
        // then starts the next column at y = 0, 110 further right.
        if (m_horizontal)
        {
            x = lineFull ? left : x + Cell;
            y = lineFull ? y + RowPitch : y;
        }
        else
        {
            y = lineFull ? 0 : y + RowPitch;
            x = lineFull ? x + Cell : x;
        }
    }
}

RECT CFdtOptionControl::GetBoundingRect() const
{
    RECT bounds{};
    UniteWindowRect(bounds, m_label);
    UniteWindowRect(bounds, m_icon);
    for (const auto& button : m_buttons)
    {
        UniteWindowRect(bounds, button->Handle());
        UniteWindowRect(bounds, button->CaptionWindow());
    }
    return bounds;
}

void CFdtOptionControl::SetPosition(int x, int y)
{
    // The position is read once before anything moves, and all windows shift by the same
    // difference, so their layout relative to each other is kept.
    const POINT at = GetPosition();
    const int dx = x - at.x;
    const int dy = y - at.y;
    MoveAllBy(dx, dy, m_label, m_icon);
    for (const auto& button : m_buttons)
        MoveAllBy(dx, dy, button->Handle(), button->CaptionWindow());
}

// BM_SETCHECK does not clear the other buttons of the group as a click does, so each button is
// given its state explicitly. It raises no BN_CLICKED either, so this never leads to OnChoose.
void CFdtOptionControl::SyncChecks()
{
    const CChoiceEntry& selected = m_choices.GetSelectedEntry();
    for (const auto& button : m_buttons)
        button->Send(BM_SETCHECK,
                     !selected.IsEmpty() && button->GetTag() == selected.GetTag() ? BST_CHECKED : BST_UNCHECKED);
}

void CFdtOptionControl::EnableButtons(bool enable)
{
    for (const auto& button : m_buttons)
    {
        // A button marked disabled stays off even when the control as a whole is enabled.
        const bool on = enable && !button->disabled;
        // The focus moves to the parent first, because a disabled window that kept it would leave
        // keyboard input without a receiver.
        if (!on && GetFocus() == button->Handle())
            SetFocus(GetParent(button->Handle()));
        EnableWindow(button->Handle(), on);
    }
}

void CFdtOptionControl::UpdateEditableState()
{
    if (!IsReadOnly())
        EnableButtons(IsEditable());
}

void CFdtOptionControl::UpdateStateIcon()
{
    ShowState(m_icon, {false, std::nullopt, IsModifiedFlag()});
}

void CFdtOptionControl::OnChoose(const std::wstring& tag)
{
    const CChoiceEntry& current = m_choices.GetSelectedEntry();
    // Choosing the current entry again changes nothing and sends no event.
    if (!current.IsEmpty() && current.GetTag() == tag)
        return;
    // The selection changes before the event is built, since the event carries the newly selected
    // entry. While events are blocked the selection still changes, but nothing is sent.
    m_choices.SelectByTag(tag);
    if (Controller() != nullptr && !m_eventsBlocked)
    {
        COptionSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), m_choices.GetSelectedEntry());
        SendEvent(event);
    }
    UpdateStateIcon();
}

void CFdtOptionControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    // Held until the method ends, so that a choice made during the update is not sent back as user
    // input.
    CBlockEvents block(m_eventsBlocked);
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    ReadTooltip(&node, m_label);
    ReadLabel(&node, m_label);
    ReadAvailable(&node);
    ReadSemanticError(&node);
    ReadModified(&node);
    ReadRefreshing(&node);
    // Without a value attribute the first entry is selected.
    if (auto value = Find(node, L"./@value"))
        m_choices.SelectByTag(*value);
    else
        m_choices.SelectByTag(m_choices.GetEntry(0).GetTag());
    // Has to follow the selection above, because it reads the selected entry.
    SyncChecks();
    ReadEnabled(&node);
    UpdateEditableState();
    UpdateStateIcon();
}
