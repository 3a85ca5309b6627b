/*
 * Turns numeric states into the icon, text and tooltip of fixed status bar panes. Most setters
 * clear their pane, look the state up in a constant table and hand the row to Show, which fetches
 * the text from the text resource at that moment; before SetTextResource the icon therefore
 * appears without words. States come in through the setters or through UpdateUI, which reads them
 * from an XML fragment and calls the same setters. The communication pane works differently: a
 * timer on the bar's own window takes its icon away, and OnBarMessage handles the tick.
 */
#include "online_ui/areas/StatusArea.h"

#include "online_ui/shell/IconStore.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/validators/TextResource.h"

#include "foundation/text/Conversions.h"

#include <array>

namespace
{
constexpr DWORD StatusBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBARS_TOOLTIPS;

// The connection and data source panes are wide because their text stands in the bar itself. The
// state panes of width 24 have room for an icon only and give their text as a tooltip.
constexpr std::array<window::StatusBar::Pane, 9> Panes{{
    {CStatusArea::ConnectionPane, 120},
    {CStatusArea::CommunicatingPane, 24},
    {CStatusArea::DataSourcePane, 140},
    {CStatusArea::DataSetPane, 24},
    {CStatusArea::ModifiedInDevicePane, 24},
    {CStatusArea::DirectModePane, 24},
    {CStatusArea::DeviceStatusPane, 24},
    {CStatusArea::SparePane, 24},
    {CStatusArea::MessagePane, window::StatusBar::ToRightEdge},
}};

// Show leaves the icon alone for this value.
constexpr int NoIcon = 0;
// Minus one and not zero, because 0 is a real text id, that of Connected.
constexpr int NoText = -1;

// UI text ids of the status texts.
namespace StatusText
{
constexpr int Connected = 0;
constexpr int Disconnected = 1;
constexpr int ValidModified = 3;
constexpr int InvalidModified = 4;
constexpr int AllDataLoaded = 5;
constexpr int Default = 6;
constexpr int Communicating = 7;
constexpr int DataSet = 8;
constexpr int DataSetLocked = 9;
constexpr int Device = 10;
constexpr int DeviceLocked = 11;
constexpr int Failure = 13;
constexpr int FunctionalCheck = 14;
constexpr int OffSpecification = 15;
constexpr int MaintenanceRequired = 16;
constexpr int Ok = 17;
constexpr int ModifiedInDevice = 25;
constexpr int DirectMode = 26;
} // namespace StatusText

// One table row: the state to match, the global icon to show for it and the id of its text. NoIcon
// and NoText mark the parts a state does without.
struct PaneLook
{
    int value;
    int iconId;
    int textId;
};

// The two transitions and the aborted state have an icon but no text, so their pane shows the icon
// alone.
constexpr PaneLook ConnectionLooks[] = {
    {ConnectionState::Online, GlobalIcon::Online, StatusText::Connected},
    {ConnectionState::Offline, GlobalIcon::Offline, StatusText::Disconnected},
    {ConnectionState::GoingOnline, GlobalIcon::GoingOnline, NoText},
    {ConnectionState::GoingOffline, GlobalIcon::GoingOffline, NoText},
    {ConnectionState::Aborted, GlobalIcon::ConnectionAborted, NoText},
};
// The Default row must stay in this table: SetDataSetState falls back on it and uses the result
// without a null check.
constexpr PaneLook DataSetLooks[] = {
    {DataSetState::Default, NoIcon, StatusText::Default},
    {DataSetState::ValidModified, GlobalIcon::Modified, StatusText::ValidModified},
    {DataSetState::InvalidModified, GlobalIcon::Invalid, StatusText::InvalidModified},
    {DataSetState::AllDataLoaded, NoIcon, StatusText::AllDataLoaded},
};
constexpr PaneLook DataSourceLooks[] = {
    {DataSourceState::DataSet, GlobalIcon::DataSet, StatusText::DataSet},
    {DataSourceState::DataSetLocked, GlobalIcon::DataSetLocked, StatusText::DataSetLocked},
    {DataSourceState::Device, GlobalIcon::Device, StatusText::Device},
    {DataSourceState::DeviceLocked, GlobalIcon::DeviceLocked, StatusText::DeviceLocked},
};
constexpr PaneLook DeviceStatusLooks[] = {
    {DeviceStatus::Failure, GlobalIcon::Failure, StatusText::Failure},
    {DeviceStatus::FunctionalCheck, GlobalIcon::FunctionalCheck, StatusText::FunctionalCheck},
    {DeviceStatus::OffSpecification, GlobalIcon::OffSpecification, StatusText::OffSpecification},
    {DeviceStatus::MaintenanceRequired, GlobalIcon::MaintenanceRequired, StatusText::MaintenanceRequired},
    {DeviceStatus::Ok, GlobalIcon::StatusOk, StatusText::Ok},
};

// Gives the row of the value, or null when the table has none; the caller then picks the fallback.
// The pointer stays valid after the call, as it points into a constant table.
template <std::size_t N>
const PaneLook* Find(const PaneLook (&looks)[N], int value)
{
    for (const PaneLook& look : looks)
        if (look.value == value)
            return &look;
    return nullptr;
}
} // namespace

// The handler captures this object's address, so a copy of the object would still call back into
// the original.
CStatusArea::CStatusArea() : m_subclass([this](window::Message& message) { return OnBarMessage(message); }) {}

HWND CStatusArea::Create(HWND parent)
{
    const HWND bar = m_bar.Create(parent, StatusBarStyle, StatusBarId);
    if (bar == nullptr)
        return nullptr;
    // SetCommunicating starts its timer on the bar's window without a callback, so WM_TIMER goes
    // to that window. Without the subclass OnBarMessage would not see it and the icon would stay.
    m_subclass.Subclass(bar);
    m_bar.SetPanes(Panes);
    return bar;
}

int CStatusArea::GetHeight() const
{
    return m_bar.Height();
}

void CStatusArea::Move(int x, int y, int width, int height, bool repaint)
{
    MoveWindow(m_bar.Handle(), x, y, width, height, repaint ? TRUE : FALSE);
}

// The comparison is exact, case included. Any other text, an empty one too, counts as offline:
// "GoingOnline" gives GoingOnline, but "goingonline" gives Offline.
int CStatusArea::ParseConnectionState(std::wstring_view state)
{
    if (state == L"Online")
        return ConnectionState::Online;
    if (state == L"GoingOnline")
        return ConnectionState::GoingOnline;
    if (state == L"Aborted")
        return ConnectionState::Aborted;
    if (state == L"GoingOffline")
        return ConnectionState::GoingOffline;
    return ConnectionState::Offline;
}

// Matches exact spelling as well; an unknown or empty text gives Default.
int CStatusArea::ParseDataSetState(std::wstring_view state)
{
    if (state == L"validModified")
        return DataSetState::ValidModified;
    if (state == L"invalidModified")
        return DataSetState::InvalidModified;
    if (state == L"allDataLoaded")
        return DataSetState::AllDataLoaded;
    return DataSetState::Default;
}

void CStatusArea::SetConnectionStateFromText(std::wstring_view state)
{
    SetConnectionState(ParseConnectionState(state));
}

void CStatusArea::SetDataSetStateFromText(std::wstring_view state)
{
    SetDataSetState(ParseDataSetState(state));
}

// Empty for NoText and as long as no text resource is set, so callers can pass the result on
// unchecked.
std::wstring CStatusArea::Text(int textId) const
{
    return m_texts != nullptr && textId != NoText ? m_texts->GetTextById(textId) : std::wstring();
}

// Show skips whatever a row lacks, so the pane has to be emptied first. Otherwise going from
// Online to GoingOnline would leave the old "connected" text beside the new icon.
void CStatusArea::Clear(int pane)
{
    m_bar.SetPaneText(pane, L"");
    m_bar.SetPaneTipText(pane, L"");
    m_bar.SetPaneIcon(pane, nullptr);
}

// Only adds to a pane: NoIcon and NoText leave what is there. The text goes either into the
// tooltip or into the pane, not both.
void CStatusArea::Show(int pane, int iconId, int textId, bool asTooltip)
{
    if (iconId != NoIcon)
        m_bar.SetPaneIcon(pane, GetGlobalIcon(iconId));
    if (textId == NoText)
        return;
    if (asTooltip)
        m_bar.SetPaneTipText(pane, Text(textId));
    else
        m_bar.SetPaneText(pane, Text(textId));
}

void CStatusArea::SetMessageText(std::wstring_view text)
{
    m_bar.SetPaneText(MessagePane, text);
}

void CStatusArea::SetConnectionState(int state)
{
    Clear(ConnectionPane);
    // Any value beyond the table counts as offline.
    const PaneLook* look = Find(ConnectionLooks, state);
    // A value that is missing from the table but not above Aborted finds no row and leaves the
    // pane empty.
    if (look == nullptr && state > ConnectionState::Aborted)
        look = Find(ConnectionLooks, ConnectionState::Offline);
    if (look != nullptr)
        Show(ConnectionPane, look->iconId, look->textId, false);
}

void CStatusArea::SetDataSetState(int state)
{
    Clear(DataSetPane);
    const PaneLook* look = Find(DataSetLooks, state);
    // After this fallback the row cannot be null, because Default is in the table.
    if (look == nullptr)
        look = Find(DataSetLooks, DataSetState::Default);
    Show(DataSetPane, look->iconId, look->textId, true);
}

void CStatusArea::SetDataSourceState(int state)
{
    Clear(DataSourcePane);
    // An unknown source leaves the pane cleared.
    if (const PaneLook* look = Find(DataSourceLooks, state))
        Show(DataSourcePane, look->iconId, look->textId, false);
}

void CStatusArea::SetDeviceStatus(int status)
{
    Clear(DeviceStatusPane);
    if (const PaneLook* look = Find(DeviceStatusLooks, status))
        Show(DeviceStatusPane, look->iconId, look->textId, true);
}

void CStatusArea::SetCommunicating(bool communicating)
{
    // Clear is not used here, since it would remove the icon at once; on a false flag the icon has
    // to outlast this call.
    m_bar.SetPaneText(CommunicatingPane, L"");
    m_bar.SetPaneTipText(CommunicatingPane, L"");
    if (!communicating)
    {
        // Setting a timer with the same id replaces the running one, so a second false flag after
        // 60 ms starts the 100 ms anew and the icon goes at about 160 ms.
        SetTimer(m_bar.Handle(), CommunicationTimer, 100, nullptr);
        return;
    }
    // The timer of an earlier false flag must be stopped, or its tick would remove the icon that
    // is shown next.
    KillTimer(m_bar.Handle(), CommunicationTimer);
    Show(CommunicatingPane, GlobalIcon::Refreshing, StatusText::Communicating, true);
}

void CStatusArea::SetModifiedInDevice(bool modified)
{
    Clear(ModifiedInDevicePane);
    if (modified)
        Show(ModifiedInDevicePane, GlobalIcon::ModifiedInDevice, StatusText::ModifiedInDevice, true);
}

void CStatusArea::SetDirectMode(bool direct)
{
    Clear(DirectModePane);
    if (direct)
        Show(DirectModePane, GlobalIcon::DirectMode, StatusText::DirectMode, true);
}

bool CStatusArea::OnBarMessage(window::Message& message)
{
    if (message.id != WM_TIMER)
        return false;
    // A window timer repeats until it is killed; stopping it at the first tick makes it fire once
    // for each false flag.
    KillTimer(m_bar.Handle(), CommunicationTimer);
    m_bar.SetPaneIcon(CommunicatingPane, nullptr);
    m_bar.SetPaneTipText(CommunicatingPane, L"");
    message.result = 0;
    return true;
}

void CStatusArea::UpdateUI(int code, std::wstring_view text)
{
    // Other codes are ignored, and so is a text that does not load as XML; the panes then keep
    // what they show.
    if (code != 1)
        return;
    const XmlDocumentPtr document = LoadXmlFromString(text);
    if (!document)
        return;
    IXMLDOMNode& root = *document.Get();
    // Each attribute is optional, and a missing or empty one leaves its pane untouched: a fragment
    // with only state="Online" changes the connection pane alone.
    if (const std::wstring state = GetXPathValue(root, L"//@state"); !state.empty())
        SetConnectionState(ParseConnectionState(state));
    if (const std::wstring state = GetXPathValue(root, L"//@dataSetState"); !state.empty())
        SetDataSetState(ParseDataSetState(state));
    // Only the text 1 means communicating. Any other non-empty value starts the delayed removal of
    // the icon.
    if (const std::wstring flag = GetXPathValue(root, L"//@isCommunicating"); !flag.empty())
        SetCommunicating(flag == L"1");
    if (const std::wstring flag = GetXPathValue(root, L"//@modifiedInDevice"); !flag.empty())
        SetModifiedInDevice(CConversions::to_bool(flag));
}
