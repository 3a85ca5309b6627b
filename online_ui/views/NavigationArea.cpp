/*
 * Wraps a tree view whose items stand for application views and turns a selection into the
 * activation of the matching view by the controller. An entry object is kept per tree item, owned
 * by m_entries under the item's handle and also referenced from the item's lParam, so tree and map
 * must change together. State icons depend on the mode: either states are pushed in from outside,
 * singly or as XML, or they are computed from the views and passed up to parent items. CreateTree
 * has to come first, since the other operations send messages to that window and the icons need
 * its image list.
 */
#include "online_ui/views/NavigationArea.h"

#include "online_ui/areas/HelpRequest.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/validators/TextResource.h"
#include "online_ui/views/ApplicationView.h"

#include "foundation/text/Conversions.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <cwchar>
#include <optional>

namespace
{
struct DefaultStateIcon
{
    int state;
    int iconId;
};
// Normal has to stay first: SetStateIcon replaces image 0 whenever Normal is set on a filled list,
// so image 0 must belong to it.
constexpr DefaultStateIcon DefaultStateIcons[] = {
    {ViewState::Normal, GlobalIcon::Normal},         {ViewState::NotAvailable, GlobalIcon::NotAvailable},
    {ViewState::Refreshing, GlobalIcon::Refreshing}, {ViewState::Modified, GlobalIcon::Modified},
    {ViewState::Invalid, GlobalIcon::Invalid},
};

struct PopupEntry
{
    UINT command;
    int textId;
    const wchar_t* english;
};
constexpr PopupEntry PopupEntries[] = {
    {CDefaultPopupHandler::Collapse, 31, L"Collapse"},
    {CDefaultPopupHandler::Expand, 32, L"Expand"},
};

// An unsigned base-10 number; no value for a text that is none.
std::optional<unsigned> UnsignedOf(const std::optional<std::wstring>& text)
{
    if (!text)
        return std::nullopt;
    // Anything the conversion throws becomes "no value" here. In UpdateStatesFromXml a bad number
    // thus skips one view instead of ending the whole update.
    try
    {
        return CConversions::to_unsigned_int(*text, 10);
    }
    catch (...)
    {
        return std::nullopt;
    }
}

std::optional<std::wstring> AttributeByName(IXMLDOMNode& node, std::wstring_view name)
{
    const auto attributes = XmlDom::Attributes(node);
    if (!attributes)
        return std::nullopt;
    const long count = XmlDom::Length(*attributes.Get());
    for (long index = 0; index < count; ++index)
    {
        const XmlNodePtr attribute = XmlDom::Item(*attributes.Get(), index);
        if (attribute && XmlDom::NodeName(*attribute.Get()) == name)
            return XmlDom::NodeValue(*attribute.Get());
    }
    return std::nullopt;
}
} // namespace

// Keeps the mapping one-to-one in both directions by dropping the old partners of key and value
// first. After Add(1, 0), Add(2, 0) removes key 1; a following Add(2, 3) also frees value 0.
// Without the two removals, the reverse map would name keys that no longer lead back to that
// value.
void CIconMapping::Add(int key, int value)
{
    if (const auto old = m_reverse.find(value); old != m_reverse.end())
        m_forward.erase(old->second);
    if (const auto old = m_forward.find(key); old != m_forward.end())
        m_reverse.erase(old->second);
    m_forward[key] = value;
    m_reverse[value] = key;
}

// A missing key yields 0, which is also the index of the first image, so a state without an icon
// of its own is drawn with the Normal one.
int CIconMapping::Find(int key) const
{
    const auto found = m_forward.find(key);
    return found != m_forward.end() ? found->second : 0;
}

void CIconMapping::Clear()
{
    m_forward.clear();
    m_reverse.clear();
}

CPopupHandler::CPopupHandler() : m_menu(CreatePopupMenu()) {}

CPopupHandler::~CPopupHandler()
{
    if (m_menu != nullptr)
        DestroyMenu(m_menu);
}

void CPopupHandler::OnCommand(UINT, LPARAM) {}

// The menu is shown without asking for the chosen command as a return value, so the choice reaches
// the owner window as WM_COMMAND, which ProcessMessage hands back to OnCommand.
void CPopupHandler::ShowMenu(HWND owner, POINT screen)
{
    if (MonitorFromPoint(screen, MONITOR_DEFAULTTONULL) == nullptr)
    {
        MONITORINFO monitor{sizeof(monitor)};
        // Only x is moved, into the work area of the nearest monitor. The right edge is exclusive,
        // hence the minus one: for a work area from 0 to 1920, x 2000 becomes 1919.
        if (GetMonitorInfoW(MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST), &monitor))
            screen.x = std::clamp(screen.x, monitor.rcWork.left, monitor.rcWork.right - 1);
    }
    TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
}

CDefaultPopupHandler::CDefaultPopupHandler(INavigationArea& area, ITextResource* texts) : m_area(area)
{
    for (const PopupEntry& entry : PopupEntries)
    {
        // A missing text resource and an empty text both fall back to the English label.
        std::wstring text = texts != nullptr ? texts->GetTextById(entry.textId) : std::wstring();
        if (text.empty())
            text = entry.english;
        AppendMenuW(Menu(), MF_STRING, entry.command, text.c_str());
    }
}

// Every command other than Expand collapses the tree.
void CDefaultPopupHandler::OnCommand(UINT command, LPARAM)
{
    if (command == Expand)
        m_area.ExpandAll();
    else
        m_area.CollapseAll();
}

CNavigationArea::CNavigationArea() = default;

CNavigationArea::~CNavigationArea()
{
    // The items go before their entries.
    if (Handle() != nullptr)
    {
        // Deleting items can move the selection; the flag keeps ProcessMessage from activating
        // views while the area is being torn down. It is not reset, as the object is going away.
        m_removing = true;
        Send(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    }
    m_entries.clear();
}

// The tree starts with size zero, so the caller has to size it. The result is null if either the
// window or its subclassing fails.
HWND CNavigationArea::CreateTree(HWND parent, UINT id)
{
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | TVS_HASBUTTONS |
                            TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (tree == nullptr || !Subclass(tree))
        return nullptr;
    // The list must exist before ResetStateIcons, because SetStateIcon does nothing without it. It
    // is not attached to the tree here; SetStateIconMode does that.
    m_images.Reset(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 2));
    ResetStateIcons();
    return tree;
}

int CNavigationArea::ImageOfState(int state) const
{
    return m_icons.Find(state);
}

HTREEITEM CNavigationArea::CaretItem() const
{
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM CNavigationArea::FirstItem() const
{
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

void CNavigationArea::SelectItem(HTREEITEM item)
{
    Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void CNavigationArea::ShowState(HTREEITEM item, int state)
{
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    // Both image fields get the same index, so selecting an item does not change its icon.
    tv.iImage = tv.iSelectedImage = ImageOfState(state);
    Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// Applies the action to the item and its following siblings, and by recursion to everything below
// them, so passing the first root item covers the whole tree. A null item ends the walk.
void CNavigationArea::ExpandBranch(HTREEITEM item, UINT action)
{
    for (; item != nullptr;
         item = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
    {
        Send(TVM_EXPAND, action, reinterpret_cast<LPARAM>(item));
        ExpandBranch(reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                     action);
    }
}

void CNavigationArea::ExpandAll()
{
    const HTREEITEM caret = CaretItem();
    ExpandBranch(FirstItem(), TVE_EXPAND);
    // Expanding the branches can push the selected item out of sight, so it is scrolled back into
    // view.
    if (caret != nullptr)
        Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(caret));
}

void CNavigationArea::CollapseAll()
{
    ExpandBranch(FirstItem(), TVE_COLLAPSE);
}

// Setting the current mode again does nothing. The list is only attached or detached here and
// stays owned by m_images, so the icons survive a change to a mode without them.
void CNavigationArea::SetStateIconMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    const auto setImages = [this](HIMAGELIST images) {
        Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    };
    switch (mode)
    {
    case StateIconMode::None: setImages(nullptr); break;
    case StateIconMode::Reported:
        setImages(m_images.Get());
        // Every item shows Normal until states are reported through UpdateStatesFromXml or
        // SetEntryStateForView.
        for (const auto& [item, entry] : m_entries)
            ShowState(item, ViewState::Normal);
        break;
    case StateIconMode::Computed:
        setImages(m_images.Get());
        RecomputeAllStates();
        break;
    default:
        for (const auto& [item, entry] : m_entries)
            ShowState(item, ViewState::Normal);
        setImages(nullptr);
        break;
    }
}

// The state of an item is the highest number among its own view and all its descendants: a view in
// state 1 with children in 0 and 3 gives 3. Each level stores and shows its result on the way back
// up. An entry whose view the controller does not find starts from 0, so it merely reflects its
// children.
int CNavigationArea::ComputeEntryState(HTREEITEM item)
{
    CNavigationEntry* entry = GetEntry(item);
    if (entry == nullptr)
        return 0;
    int state = 0;
    if (m_controller != nullptr)
        if (IApplicationView* view = m_controller->FindApplicationView(entry->viewId))
            state = view->GetViewState();
    for (auto child = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
         child != nullptr;
         child = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
        state = std::max(state, ComputeEntryState(child));
    ShowState(item, state);
    entry->state = state;
    return state;
}

void CNavigationArea::RecomputeAllStates()
{
    for (HTREEITEM item = FirstItem(); item != nullptr;
         item = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        ComputeEntryState(item);
}

// Has an effect only in Computed mode. A view without an entry leads to a recomputation of the
// whole tree.
void CNavigationArea::RefreshViewState(std::uint32_t viewId)
{
    if (m_mode != StateIconMode::Computed)
        return;
    HTREEITEM item = FindItemByViewId(viewId);
    if (item == nullptr)
    {
        RecomputeAllStates();
        return;
    }
    // Climbs to the top-level ancestor and recomputes from there. Updating the parents with the
    // new state alone would not do, since a state that went down can leave a sibling's state as
    // the highest.
    while (HTREEITEM parent =
               reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item))))
        item = parent;
    ComputeEntryState(item);
}

void CNavigationArea::RemoveAllEntries()
{
    // The flag suppresses view activations while the selection moves through the vanishing items.
    // The entries are cleared only afterwards, because the items' lParam values point to them
    // until then.
    m_removing = true;
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    m_removing = false;
    m_entries.clear();
}

// Refuses an item that has children and returns false. The tree would delete the descendants along
// with it, while only this one entry leaves the map; use RemoveChildEntries first.
bool CNavigationArea::RemoveEntry(HTREEITEM item)
{
    if (Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)) != 0)
        return false;
    m_removing = true;
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    m_removing = false;
    m_entries.erase(item);
    return true;
}

// Returns the new entry, which stays owned by this area and is valid until its item is removed, or
// null if the tree rejects the item.
CNavigationEntry* CNavigationArea::AddEntry(std::uint32_t viewId, std::wstring_view label, HTREEITEM parent,
                                            HTREEITEM insertAfter)
{
    auto entry = std::make_unique<CNavigationEntry>();
    entry->viewId = viewId;
    // The copy supplies the terminating null and the writable buffer that the tree's structure
    // asks for; a string view guarantees neither.
    std::wstring text(label);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = text.data();
    insert.item.iImage = insert.item.iSelectedImage = ImageOfState(ViewState::Normal);
    // Moving the unique_ptr into the map later does not move the entry itself, so this pointer
    // stays valid.
    insert.item.lParam = reinterpret_cast<LPARAM>(entry.get());
    const auto item = reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (item == nullptr)
        return nullptr;
    entry->item = item;
    return m_entries.emplace(item, std::move(entry)).first->second.get();
}

// Empties the branch from the bottom up, as RemoveEntry accepts only childless items; the item
// itself stays. The first child is fetched anew each time because the previous one is gone.
void CNavigationArea::RemoveChildEntries(HTREEITEM item)
{
    while (auto child = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))))
    {
        if (Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(child)) != 0)
            RemoveChildEntries(child);
        // Leaving here prevents an endless loop over a child that cannot be removed.
        if (!RemoveEntry(child))
            return;
    }
}

CNavigationEntry* CNavigationArea::FindEntryByTag(std::wstring_view tag)
{
    for (const auto& [item, entry] : m_entries)
        if (entry->tag == tag)
            return entry.get();
    return nullptr;
}

// If several entries share a view ID, the first in the map's order is found, which follows item
// handles and not the order shown in the tree.
HTREEITEM CNavigationArea::FindItemByViewId(std::uint32_t viewId)
{
    for (const auto& [item, entry] : m_entries)
        if (entry->viewId == viewId)
            return item;
    return nullptr;
}

CNavigationEntry* CNavigationArea::GetEntry(HTREEITEM item)
{
    const auto found = m_entries.find(item);
    return found != m_entries.end() ? found->second.get() : nullptr;
}

// The tree reports the changed selection back to ProcessMessage, and that is what activates the
// view. The result only says whether an entry for the view exists.
bool CNavigationArea::SelectView(std::uint32_t viewId)
{
    HTREEITEM item = FindItemByViewId(viewId);
    if (item == nullptr)
        return false;
    SelectItem(item);
    return true;
}

// Reads the stored states of the top-level items only. In Computed mode that is enough, since each
// of them already holds the maximum of its branch.
int CNavigationArea::GetHighestState()
{
    int state = 0;
    for (HTREEITEM item = FirstItem(); item != nullptr;
         item = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        if (const CNavigationEntry* entry = GetEntry(item))
            state = std::max(state, entry->state);
    return state;
}

// Works only in Reported mode. An ApplicationView element at any depth with viewID 12 and state 3
// sets state 3 on the entries of view 12; elements lacking either number are skipped, and text
// that does not load changes nothing.
void CNavigationArea::UpdateStatesFromXml(std::wstring_view text)
{
    if (m_mode != StateIconMode::Reported)
        return;
    try
    {
        const XmlDocumentPtr document = LoadXmlFromString(text);
        if (!document)
            return;
        const XmlNodeListPtr nodes = SelectNodes(*document.Get(), L"//ApplicationView");
        const long count = nodes ? XmlDom::Length(*nodes.Get()) : 0;
        for (long index = 0; index < count; ++index)
        {
            const XmlNodePtr node = XmlDom::Item(*nodes.Get(), index);
            if (!node)
                continue;
            const auto viewId = AttributeByName(*node.Get(), L"viewID");
            const auto state = AttributeByName(*node.Get(), L"state");
            const auto id = UnsignedOf(viewId);
            const auto value = UnsignedOf(state);
            if (id && value)
                SetEntryStateForView(*id, static_cast<int>(*value));
        }
    }
    catch (...)
    {
        // A document the engine cannot walk ends the update; what was applied stays.
    }
}

void CNavigationArea::SetEntryStateForView(std::uint32_t viewId, int state)
{
    if (m_mode != StateIconMode::Reported)
        return;
    // There is no early exit, because several entries may lead to the same view and all of them
    // have to show the state.
    for (const auto& [item, entry] : m_entries)
    {
        if (entry->viewId == viewId)
        {
            entry->state = state;
            ShowState(item, state);
        }
    }
}

// Images and mapping are cleared together, since the mapping holds indexes into the list.
void CNavigationArea::ResetStateIcons()
{
    if (m_images)
        ImageList_RemoveAll(m_images.Get());
    m_icons.Clear();
    for (const DefaultStateIcon& icon : DefaultStateIcons)
        SetStateIcon(icon.state, icon.iconId);
}

void CNavigationArea::SetStateIcon(int state, int globalIconId)
{
    if (!m_images)
        return;
    const HICON icon = GetGlobalIcon(globalIconId);
    // Normal keeps index 0, which Find also returns for unmapped states. Other states append: if
    // the five defaults took 0 to 4, a new Modified icon gets 5 and the mapping moves there, while
    // the old image stays in the list.
    const bool replaceFirst = state == ViewState::Normal && ImageList_GetImageCount(m_images.Get()) > 0;
    const int image = ImageList_ReplaceIcon(m_images.Get(), replaceFirst ? 0 : -1, icon);
    // If the icon could not be added, the state keeps its previous image.
    if (image < 0)
        return;
    m_icons.Add(state, image);
}

void CNavigationArea::Enable(bool enable)
{
    EnableWindow(Handle(), enable ? TRUE : FALSE);
}

void CNavigationArea::OnRightClick()
{
    const DWORD position = GetMessagePos();
    // The position packs two signed 16-bit screen coordinates. The casts to short keep the sign,
    // so 0xFFF6 is read as -10, as happens on a monitor left of or above the primary one.
    const POINT screen{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    TVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(Handle(), &hit.pt);
    // A right click alone does not move the selection, so the item under the cursor is selected
    // before the menu opens.
    if (auto item = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))))
        SelectItem(item);
    if (screen.x >= 0 && screen.y >= 0 && m_popup)
        m_popup->ShowMenu(Handle(), screen);
}

// Returns true for a message that is dealt with here, with its result filled in; false leaves it
// to further handling.
bool CNavigationArea::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_HELP:
        if (m_controller != nullptr)
            ShowHelpOfShownView(*m_controller, message.lParam);
        message.result = TRUE;
        return true;
    case WM_COMMAND:
        if (m_popup)
            m_popup->OnCommand(LOWORD(message.wParam), 0);
        message.result = 0;
        return true;
    case WM_USER: message.result = 1; return true;
    // The tree sends its notifications to its parent window; they arrive here in reflected form.
    case window::Reflected(WM_NOTIFY):
    {
        const auto& header = *reinterpret_cast<const NMHDR*>(message.lParam);
        if (header.code == static_cast<UINT>(TVN_SELCHANGEDW))
        {
            const auto& change = *reinterpret_cast<const NMTREEVIEWW*>(message.lParam);
            // Only selection changes outside removal and quiet phases activate a view. When the
            // selection becomes empty, no entry is found for the null item and the shown view
            // stays.
            if (!m_removing && !m_quiet && m_controller != nullptr)
                if (const CNavigationEntry* entry = GetEntry(change.itemNew.hItem))
                    m_controller->ActivateApplicationView(entry->viewId);
            message.result = 0;
            return true;
        }
        if (header.code == static_cast<UINT>(NM_RCLICK))
        {
            OnRightClick();
            message.result = 0;
            return true;
        }
        return false;
    }
    default: return false;
    }
}
