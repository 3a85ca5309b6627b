/*
 * Builds the navigation tree and the application views from one layout text. Initialize supplies
 * the borrowed collaborators and has to come before Parse. Parse remembers the shown view, fills
 * the tree, hands the new views to the controller and selects a tree item last. A view is built in
 * steps: read the attributes, create the window, set id and controller, then add controls or
 * pages. The label width is a static shared by the controls, so a scope object restores it after
 * each view.
 */
#include "online_ui/views/LayoutDescriptionParser.h"

#include "online_ui/controls/ControlBase.h"
#include "online_ui/controls/ControlElement.h"
#include "online_ui/controls/ControlFactory.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/ShellText.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/views/NavigationArea.h"
#include "online_ui/views/TabbedViews.h"

#include "foundation/text/Conversions.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include "platform/window/Focus.h"
#include "platform/window/Gdi.h"

#include <optional>

namespace
{
// The label column width of the controls of one view; the previous width comes back however
// the view's creation ends.
class CLabelWidthScope
{
public:
    CLabelWidthScope() : m_saved(CFdtControlBase::s_LabelWidth) {}
    CLabelWidthScope(const CLabelWidthScope&) = delete;
    CLabelWidthScope& operator=(const CLabelWidthScope&) = delete;
    // Scopes nest: a page gives the container's width back, ready for the next page.
    ~CLabelWidthScope() { CFdtControlBase::s_LabelWidth = m_saved; }

private:
    int m_saved;
};

// View and help ids take the leading digits of their text and never fail.
std::uint32_t IdOf(IXMLDOMNode& node, std::wstring_view query)
{
    return ToULong(GetXPathValue(node, query, L"0"));
}

struct ViewAttributes
{
    std::uint32_t viewId = 0;
    bool autoSizeLabels = false;
    std::uint32_t helpContextId = 0;
};

// The flag is read before the label width is touched: its conversion error leaves the parser.
ViewAttributes ReadViewAttributes(IXMLDOMNode& node)
{
    ViewAttributes attributes;
    attributes.viewId = IdOf(node, L"./@viewId");
    // The query matches the spelling autoSizeLables letter for letter; with another spelling the
    // default "0" applies.
    attributes.autoSizeLabels = CConversions::to_bool(GetXPathValue(node, L"./@autoSizeLables", L"0"));
    try
    {
        attributes.helpContextId = IdOf(node, L"./@helpContextId");
    }
    catch (...)
    {
        attributes.helpContextId = 0;
    }
    return attributes;
}

// An absent divider attribute gives false; one that is no number gives true.
bool ReadVerticalDivider(IXMLDOMNode& node)
{
    try
    {
        return CConversions::to_long(GetXPathValue(node, L"./@verticalDivider", L"0"), 10) != 0;
    }
    catch (...)
    {
        return true;
    }
}

void SetUpWindow(HWND window, std::uint32_t helpContextId)
{
    // Both calls need an existing window, so this runs after CreateView.
    SetWindowContextHelpId(window, helpContextId);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
}
} // namespace

void CLayoutDescriptionParser::Initialize(HWND applicationArea, IUIController* controller, CNavigationArea* navigation,
                                          ITextResource* texts)
{
    // Borrowed pointers. Controller and navigation may be null: without a controller the views are
    // not kept, without navigation the tree is skipped.
    m_applicationArea = applicationArea;
    m_controller = controller;
    m_navigation = navigation;
    m_texts = texts;
}

void CLayoutDescriptionParser::Parse(std::wstring_view layout)
{
    const XmlDocumentPtr document = LoadXmlFromString(layout);
    if (!document)
        return;
    // Kept as a view id, not as a tree item: the items are removed when the tree is refilled,
    // while the id can be looked up in the new tree.
    std::optional<std::uint32_t> shownView;
    if (m_navigation != nullptr)
        if (const CNavigationEntry* entry = m_navigation->GetEntry(m_navigation->CaretItem()))
            shownView = entry->viewId;

    // Declared outside the block because the quiet scope ends with the block: the selection after
    // it has to be reported, or no view would be activated.
    bool hasEntries = false;
    {
        // Rebuilding the tree moves its selection; views are activated once they all exist.
        const CNavigationArea::QuietScope quiet(m_navigation);
        hasEntries = ParseNavigationArea(*document.Get());
        ParseApplicationArea(*document.Get());
        if (m_navigation == nullptr)
            return;
        // A tree that selected an item of its own while it was filled would report no change.
        if (hasEntries)
            m_navigation->SelectItem(nullptr);
    }
    // The first item is taken when no entry was selected before, as on a first load. If view 7 was
    // shown, the item for id 7 is looked up, wherever it now stands in the tree.
    const HTREEITEM item = shownView ? m_navigation->FindItemByViewId(*shownView) : m_navigation->FirstItem();
    if (hasEntries && item != nullptr)
    {
        m_navigation->SelectItem(item);
        // A reload comes with notifications, also while the user types in another device's
        // window: the tree takes the keyboard only inside the active window.
        window::FocusWithinActiveWindow(m_navigation->Handle());
    }
}

bool CLayoutDescriptionParser::ParseNavigationArea(IXMLDOMNode& document)
{
    bool hasEntries = false;
    if (m_navigation != nullptr)
    {
        // Matches the top-level entries; ParseEntry descends to the nested ones.
        const XmlNodeListPtr entries = SelectNodes(document, L"//NavigationArea/Entry");
        const long count = entries ? XmlDom::Length(*entries.Get()) : 0;
        // Old entries are removed only when new ones exist, so a layout that carries views alone
        // keeps the tree.
        if (count > 0)
        {
            hasEntries = true;
            m_navigation->RemoveAllEntries();
            for (long index = 0; index < count; ++index)
                if (const XmlNodePtr entry = XmlDom::Item(*entries.Get(), index))
                    ParseEntry(TVI_ROOT, *entry.Get());
        }
    }
    // Compared with the text "1": "true" does not hide the area, and "0" does not bring a hidden
    // one back.
    if (m_controller != nullptr && GetXPathValue(document, L"//NavigationArea/@hide", L"0") == L"1")
        m_controller->HideNavigationArea(true);
    return hasEntries;
}

void CLayoutDescriptionParser::ParseEntry(HTREEITEM parent, IXMLDOMNode& entryNode)
{
    const std::wstring label = GetXPathValue(entryNode, L"./@label");
    const std::uint32_t viewId = IdOf(entryNode, L"./@assignedApplicationViewId");
    const std::wstring tag = GetXPathValue(entryNode, L"./@tag");
    CNavigationEntry* entry = m_navigation->AddEntry(viewId, label, parent, TVI_LAST);
    // Without its entry the whole subtree is left out, since the children would have no parent
    // item.
    if (entry == nullptr)
        return;
    entry->tag = tag;
    const HTREEITEM item = entry->item;
    ControlDataXml::ForEachNode(entryNode, L"./Entry", [&](IXMLDOMNode& child) { ParseEntry(item, child); });
}

void CLayoutDescriptionParser::ParseApplicationArea(IXMLDOMNode& document)
{
    const XmlNodePtr area = SelectNode(document, L"//ApplicationArea");
    if (!area)
        return;
    for (XmlNodePtr child = XmlDom::FirstChild(*area.Get()); child; child = XmlDom::NextSibling(*child.Get()))
    {
        // White space and comments between the elements are nodes too.
        if (XmlDom::NodeType(*child.Get()) != NODE_ELEMENT)
            continue;
        const std::wstring name = XmlDom::NodeName(*child.Get());
        std::unique_ptr<IApplicationView> view;
        if (name == L"GenericView")
            view = CreateGenericView(*child.Get(), m_applicationArea);
        else if (name == L"TabbedContainer")
            view = CreateTabbedView(*child.Get(), m_applicationArea);
        // With no controller to own it, a finished view is destroyed again at the end of this
        // pass.
        if (!view || m_controller == nullptr)
            continue;
        // Read before the call below: function arguments have no fixed order, and the move could
        // empty the pointer before GetViewId ran.
        const std::uint32_t viewId = view->GetViewId();
        // Frees the id first, so a reload replaces the view. Of two views with the same id in one
        // layout, the later one stays.
        m_controller->RemoveApplicationView(viewId);
        m_controller->AddApplicationView(viewId, std::move(view));
    }
}

namespace
{
// Fills a generic view or tabbed page whose window exists: label width, controls, layout.
void FillView(CApplicationViewBase& view, IXMLDOMNode& node, bool autoSizeLabels, int labelWidth,
              IUIController* controller)
{
    // Set before the first control is created. Without the flag the width in force stays, which
    // for a page is the container's.
    if (autoSizeLabels)
        CFdtControlBase::s_LabelWidth = labelWidth;
    ICustomFdtControlFactory* custom = controller != nullptr ? controller->GetCustomControlFactory() : nullptr;
    for (XmlNodePtr child = XmlDom::FirstChild(node); child; child = XmlDom::NextSibling(*child.Get()))
    {
        std::unique_ptr<IFdtControl> control =
            CFdtControlFactory::GetInstance().Create(child.Get(), &view, controller, custom);
        if (!control)
            continue;
        // AddControl sets the id as well, but after the layout manager has been given the control;
        // this way the control has it during AddItem.
        control->SetViewId(static_cast<int>(view.GetViewId()));
        view.AddControl(std::move(control));
    }
    // Runs once, after the controls are in, so the manager places them with the full set known.
    if (ILayoutManager* layout = view.GetLayoutManager())
        layout->DoLayout();
}
} // namespace

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateGenericView(IXMLDOMNode& node, HWND parent)
{
    const CLabelWidthScope labelWidth;
    // Read before the window is created, so a conversion error has no window to undo.
    const ViewAttributes attributes = ReadViewAttributes(node);
    const std::wstring layoutName = GetXPathValue(node, L"./@layoutManager", L"DummyLayout");
    const bool divider = ReadVerticalDivider(node);

    auto view = std::make_unique<CGenericApplicationView>();
    if (view->CreateView(parent) == nullptr)
        return nullptr;
    // FillView copies the view id into the controls and hands the view itself to the control
    // factory, so id, controller and texts are set first.
    view->SetViewId(attributes.viewId);
    view->SetUIController(m_controller);
    view->SetTextResource(m_texts);
    SetUpWindow(view->Handle(), attributes.helpContextId);
    view->SetLayoutManager(GetLayoutManagerFactory().CreateLayoutManager(layoutName, view.get(), divider));
    const int width = attributes.autoSizeLabels ? ComputeLabelWidth(node, *view) : 0;
    FillView(*view, node, attributes.autoSizeLabels, width, m_controller);
    return view;
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateTabbedPage(IXMLDOMNode& node, HWND parent)
{
    // The width saved here is the one the tabbed container set.
    const CLabelWidthScope labelWidth;
    const ViewAttributes attributes = ReadViewAttributes(node);
    const std::wstring layoutName = GetXPathValue(node, L"./@layoutManager", L"DummyLayout");
    const bool divider = ReadVerticalDivider(node);

    auto page = std::make_unique<CGenericTabbedPage>();
    // Declared after the page: if the window cannot be created, the manager is destroyed first,
    // while the page it was given still exists.
    std::unique_ptr<ILayoutManager> layout =
        GetLayoutManagerFactory().CreateLayoutManager(layoutName, page.get(), divider);
    if (page->CreateView(parent) == nullptr)
        return nullptr;
    page->SetLayoutManager(std::move(layout));
    page->SetViewId(attributes.viewId);
    page->SetUIController(m_controller);
    page->SetTextResource(m_texts);
    SetUpWindow(page->Handle(), attributes.helpContextId);
    const int width = attributes.autoSizeLabels ? ComputeLabelWidth(node, *page) : 0;
    FillView(*page, node, attributes.autoSizeLabels, width, m_controller);
    return page;
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateTabbedView(IXMLDOMNode& node, HWND parent)
{
    const CLabelWidthScope labelWidth;
    const ViewAttributes attributes = ReadViewAttributes(node);

    auto view = std::make_unique<CGenericTabbedApplicationView>();
    if (view->CreateView(parent) == nullptr)
        return nullptr;
    view->SetViewId(attributes.viewId);
    view->SetUIController(m_controller);
    view->SetTextResource(m_texts);
    SetUpWindow(view->Handle(), attributes.helpContextId);
    // The labels measured here are those of the container's direct children, its pages. The width
    // holds for pages that do not size their own.
    if (attributes.autoSizeLabels)
        CFdtControlBase::s_LabelWidth = ComputeLabelWidth(node, *view);
    ControlDataXml::ForEachNode(node, L"./GenericView", [&](IXMLDOMNode& pageNode) {
        // The page window is a child of the container's window, and the container takes the page;
        // ParseApplicationArea registers the container alone with the controller.
        std::unique_ptr<IApplicationView> page = CreateTabbedPage(pageNode, view->Handle());
        if (page)
            view->AddPage(GetXPathValue(pageNode, L"./@label", L"GenericView"), std::move(page));
    });
    return view;
}

int CLayoutDescriptionParser::ComputeLabelWidth(IXMLDOMNode& node, IApplicationView& view)
{
    // The result is the maximum over the labels of the direct children: widths 40, 75 and 62 give
    // 75, and no labels give 0. A label that cannot be measured is skipped.
    int widest = 0;
    // Measured in the window's device context as it comes, without the view's font.
    const window::WindowDC dc(view.GetHwnd());
    ControlDataXml::ForEachNode(node, L"./*/@label", [&](IXMLDOMNode& label) {
        const std::wstring text = XmlDom::NodeValue(label);
        SIZE size{};
        if (GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size))
            widest = std::max<int>(widest, size.cx);
    });
    return widest;
}
