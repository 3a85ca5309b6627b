#pragma once
// Turns a UILayoutDescription document into the navigation tree and the application views,
// which it registers with the UI controller. It keeps nothing after Parse: the entries belong
// to the navigation area, the views to the controller.
#include "foundation/xml/MsXml.h"

#include "platform/window/Win32.h"

#include <memory>
#include <string_view>

class IUIController;
class IApplicationView;
class CNavigationArea;
class ITextResource;

class CLayoutDescriptionParser
{
public:
    virtual ~CLayoutDescriptionParser() = default;
    void Initialize(HWND applicationArea, IUIController* controller, CNavigationArea* navigation, ITextResource* texts);
    // A text that is not well-formed XML changes nothing. Conversion errors of view attributes
    // and of the control factory leave it; what was built before them stays.
    void Parse(std::wstring_view layout);

private:
    bool ParseNavigationArea(IXMLDOMNode& document);
    void ParseEntry(HTREEITEM parent, IXMLDOMNode& entry);
    void ParseApplicationArea(IXMLDOMNode& document);
    std::unique_ptr<IApplicationView> CreateGenericView(IXMLDOMNode& node, HWND parent);
    std::unique_ptr<IApplicationView> CreateTabbedView(IXMLDOMNode& node, HWND parent);
    std::unique_ptr<IApplicationView> CreateTabbedPage(IXMLDOMNode& node, HWND parent);
    int ComputeLabelWidth(IXMLDOMNode& node, IApplicationView& view);

    IUIController* m_controller = nullptr;
    CNavigationArea* m_navigation = nullptr;
    HWND m_applicationArea = nullptr;
    ITextResource* m_texts = nullptr;
};
