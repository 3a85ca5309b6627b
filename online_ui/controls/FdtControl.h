#pragma once
// The two faces of every control of an application view: IFdtControl, through which the
// factories, the views and the edit model create, update and destroy it, and ILayoutItem,
// through which the layout managers place it. Both are implemented by CFdtControlBase and its
// classes; a view reaches the layout face with LayoutItemOf.
//
// The view that holds a control owns it: it calls DestroyControlWindow and then deletes it
// through IFdtControl. Its own window may be gone by then, so no control relies on its windows
// in its destructor. Frame's user-interface thread only.
#include "platform/window/Win32.h"

#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

class IApplicationView;

class IFdtControl
{
public:
    virtual ~IFdtControl() = default;
    // Makes the control's windows as children of the view's window.
    virtual void CreateControlWindow() = 0;
    virtual void DestroyControlWindow() = 0;
    virtual void SetLabel(std::wstring_view text) = 0;
    // The element name of the layout description that selects the class ("FdtTextControl").
    virtual std::wstring GetTypeName() const = 0;
    virtual int GetControlId() const = 0;
    // The tag that names the control's ControlData node (a decimal parameter id, as a rule).
    virtual std::wstring GetTag() const = 0;
    virtual void SetViewId(int viewId) = 0;
    // Applies the control's ControlData node. Which failures leave is said by each class; a null
    // node raises E_POINTER as _com_error from the attribute readers.
    virtual void UpdateFromXml(IXMLDOMNode* controlData) = 0;
    // 0 normal, 1 modified, 2 refreshing, 3 not available, 4 invalid.
    virtual int GetState() const = 0;
    virtual void UpdateEditableState() = 0;
    // False for every control here: the views then never call the three hooks below.
    virtual bool NeedsViewNotifications() const = 0;
    virtual void OnViewActivated() = 0;
    virtual void AttachToView(IApplicationView* view) = 0;
    virtual void OnViewDestroying(IApplicationView* view) = 0;
};

class ILayoutItem
{
public:
    virtual ~ILayoutItem() = default;
    // Width and height of the bounding rectangle of the control's windows; 0 x 0 without windows.
    virtual SIZE GetSize() = 0;
    // Top left of the bounding rectangle in the view's client coordinates.
    virtual POINT GetPosition() = 0;
    // Moves every window of the control together so that the bounding rectangle starts there.
    virtual void SetPosition(int x, int y) = 0;
    // Equal non-zero group types share a row.
    virtual int GetGroupType() const = 0;
    virtual void OnPositioned() = 0;
    virtual bool IsNewRow() const = 0;
    virtual void SetNewRow(bool newRow) = 0;
    // 0 the left column, anything else the right one.
    virtual int GetColumn() const = 0;
    virtual void SetColumn(int column) = 0;
    // The width that the layout gives the control's row (only the caption uses it).
    virtual void SetLayoutWidth(int width) = 0;
};

// The layout face of a control, null for an object that has none.
inline ILayoutItem* LayoutItemOf(IFdtControl* control)
{
    return dynamic_cast<ILayoutItem*>(control);
}

// The control states and their state icons (global icon ids of the icon store).
enum class EControlState
{
    Normal = 0,
    Modified = 1,
    Refreshing = 2,
    NotAvailable = 3,
    Invalid = 4
};
