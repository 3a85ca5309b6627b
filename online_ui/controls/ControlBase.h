#pragma once
// What every control of an application view shares: identity (control id, view id, tag), the
// state that the DTM's ControlData reports and the control state derived from it, the editable
// state, the geometry of the standard row (label, state icon, field, unit), the readers of the
// common ControlData attributes and the one state-icon routine.
//
// The base creates no window. The classes keep their windows as handles (label, icon, unit: see
// CControlRow) and, for their own field, as a window::Window that subclasses a system control.
// Frame's user-interface thread only; nothing is locked.
#include "online_ui/controls/FdtControl.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class IUIController;
class CUIEventBase;
class IValidator;

// The font of every control window.
inline HFONT GuiFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The row of label, 16 x 16 state icon, field and unit that most controls show; positions are
// relative to the control's origin, the first row at y = 0.
struct CRowGeometry
{
    int labelWidth = 0;
    int labelHeight = 0;
    int labelGap = 0;
    int iconGap = 0;
    int controlWidth = 0;
    int controlHeight = 0;
    int unitGap = 0;
    int unitWidth = 0;
    int unitHeight = 0;

    static constexpr int IconSize = 16;
    int IconX() const { return labelWidth + labelGap; }
    int FieldX() const { return IconX() + IconSize + iconGap; }
    int UnitX() const { return FieldX() + controlWidth + unitGap; }
};

// The label, icon and unit windows of a row. Handles only: the windows are children of the
// view and die with it, so every operation first checks that its window still exists.
class CControlRow
{
public:
    HWND label = nullptr;
    HWND icon = nullptr;
    HWND unit = nullptr;

    // Label (SS_NOTIFY) and the icon showing the normal state; the unit only when asked.
    void Create(HWND parent, const CRowGeometry& geometry, bool withUnit);
    // The row's field: a system control at the field's place, in DEFAULT_GUI_FONT.
    static HWND CreateField(HWND parent, const CRowGeometry& geometry, const wchar_t* className, DWORD style,
                            DWORD exStyle = WS_EX_CLIENTEDGE);
    // A STATIC in DEFAULT_GUI_FONT.
    static HWND CreateStatic(HWND parent, DWORD style, RECT rect, std::wstring_view text = {});
    void Destroy();
    void Show(bool visible) const;
    // The union of label, icon and unit, united with `field` (screen coordinates).
    RECT Bounds(HWND field) const;
};

// Sets the flag for its lifetime: while a control applies ControlData, the notifications that
// its own window changes cause must neither send events nor recompute state.
class CBlockEvents
{
public:
    explicit CBlockEvents(bool& flag) : m_flag(&flag) { *m_flag = true; }
    CBlockEvents(const CBlockEvents&) = delete;
    CBlockEvents& operator=(const CBlockEvents&) = delete;
    virtual ~CBlockEvents() { *m_flag = false; }

private:
    bool* m_flag;
};

class CFdtControlBase : public IFdtControl, public ILayoutItem
{
public:
    // The label column of every control constructed from now on; 160 at start. The layout
    // parser changes it for the views that ask for automatic label widths.
    static int s_LabelWidth;

    CFdtControlBase(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips);

    // IFdtControl: what every control shares.
    int GetControlId() const override { return m_controlId; }
    std::wstring GetTag() const override { return m_tag; }
    void SetViewId(int viewId) override { m_viewId = viewId; }
    void UpdateFromXml(IXMLDOMNode*) override {}
    int GetState() const override { return static_cast<int>(m_state); }
    void UpdateEditableState() override {}
    bool NeedsViewNotifications() const override { return false; }
    void OnViewActivated() override {}
    void AttachToView(IApplicationView*) override {}
    void OnViewDestroying(IApplicationView*) override {}

    // ILayoutItem: the layout flags.
    int GetGroupType() const override { return m_groupType; }
    void OnPositioned() override {}
    bool IsNewRow() const override { return m_newRow; }
    void SetNewRow(bool newRow) override { m_newRow = newRow; }
    int GetColumn() const override { return m_column; }
    void SetColumn(int column) override { m_column = column; }
    void SetLayoutWidth(int width) override { m_layoutWidth = width; }

    // Configuration by the factories.
    void SetGroupType(int groupType) { m_groupType = groupType; }
    void SetTag(std::wstring_view tag) { m_tag = tag; }
    void SetModified(bool modified) { m_modified = modified; }
    void SetAvailable(bool available) { m_available = available; }
    bool IsAvailable() const { return m_available; }
    void SetAttached(bool attached) { m_attached = attached; }
    bool IsAttached() const { return m_attached; }
    // Fixed at creation: a control created disabled never becomes editable.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetOverwriteControlWidth(int width) { m_geometry.controlWidth = width; }
    void SetOverwriteControlHeight(int height) { m_geometry.controlHeight = height; }
    void SetHelpContextId(unsigned helpContextId) { m_helpContextId = helpContextId; }
    unsigned GetHelpContextId() const { return m_helpContextId; }
    // Above 1 the label becomes that many lines of "(" high; 0 and 1 keep the class's height.
    void SetLabelLines(unsigned lines);
    void SetSemanticError(std::wstring_view message);
    void ClearSemanticError();
    bool HasSemanticError() const { return m_semanticError; }
    const std::wstring& GetSemanticErrorMessage() const { return m_semanticErrorMessage; }
    // The validator that the node's "Validator" child describes, with the controller's text
    // source and custom validator factory; null when there is none.
    std::unique_ptr<IValidator> ValidatorFor(IXMLDOMNode& node) const;
    // The validator's verdict on the text, true without one; the message becomes the validator's
    // message on a refusal and empty otherwise.
    static bool Validate(IValidator* validator, std::wstring_view text, std::wstring& message);
    // The informative tooltip of states 1 to 3 from the text source; empty for the others.
    std::wstring GetStateTooltip(int state) const;

    IApplicationView* View() const { return m_view; }
    IUIController* Controller() const { return m_controller; }
    int GetViewId() const { return m_viewId; }
    bool IsModifiedFlag() const { return m_modified; }
    bool IsRefreshing() const { return m_refreshing; }

    // Enabled flag set and editing allowed by the controller.
    virtual bool IsEditable() const;
    virtual void OnStateChanged() {}
    // STM_SETICON with the icon, when the window exists.
    virtual void SetStateIcon(HWND iconWindow, HICON icon);

    // Readers of the common ControlData attributes. A null node raises E_POINTER.
    void ReadModified(IXMLDOMNode* node);
    void ReadAvailable(IXMLDOMNode* node);
    void ReadRefreshing(IXMLDOMNode* node);
    void ReadSemanticError(IXMLDOMNode* node);
    // Unless "-1"; conversion errors go to the caller.
    void ReadHelpContextId(IXMLDOMNode* node);
    void ReadLabel(IXMLDOMNode* node, HWND labelWindow);
    void ReadUnit(IXMLDOMNode* node, HWND unitWindow);
    void ReadTooltip(IXMLDOMNode* node, HWND window);
    // "./@enabled" through CConversions::to_bool, true when absent (may throw).
    void ReadEnabled(IXMLDOMNode* node);

    // Window helpers; each skips a window that does not exist.
    // Destroys the window, when it still exists, and forgets its handle.
    static void DestroyWindowOf(HWND& window);
    static void UniteWindowRect(RECT& rect, HWND window);
    static void MoveWindowBy(HWND window, int dx, int dy);
    static void SetWindowTextOf(HWND window, std::wstring_view text);
    static std::wstring GetWindowTextOf(HWND window);
    // Measured in the view window's DC; no font selected when `font` is null.
    SIZE MeasureText(std::wstring_view text, HFONT font) const;
    int GetTextWidth(std::wstring_view text, HFONT font) const { return MeasureText(text, font).cx; }
    int GetTextHeight(std::wstring_view text, HFONT font) const { return MeasureText(text, font).cy; }

protected:
    // The facts that decide a control's state besides availability and the semantic error.
    // A control leaves out the steps its class does not have.
    struct StateFacts
    {
        bool refreshing = false;
        // The message of a refused input; set exactly when the input is invalid.
        std::optional<std::wstring> invalid;
        bool modified = false;
    };
    // The one state-icon rule: not available 29, refreshing 16, invalid input 30, semantic
    // error 30, modified 31, else 34, the first match wins. The tooltip (the message of state 4,
    // the informative text of states 1 to 3 when icon tooltips are on) is put on
    // `tooltipWindow`, the icon window unless said otherwise. A changed state is stored and
    // reported to the view.
    void ShowState(HWND iconWindow, const StateFacts& facts, HWND tooltipWindow = nullptr);
    // The view's window, parent of every control window.
    HWND ViewWindow() const;
    // Sends the event through the controller; a failed event becomes the semantic error.
    // False without a controller or when the event failed.
    bool SendEvent(CUIEventBase& event);
    // The bounding rectangle of the windows in view client coordinates, and moving them.
    SIZE SizeOf(const RECT& screenBounds) const;
    POINT PositionOf(const RECT& screenBounds) const;
    // The same for a control of one window; moving it keeps its size.
    SIZE SizeOfWindow(HWND window) const;
    POINT PositionOfWindow(HWND window) const;
    static void MoveWindowTo(HWND window, int x, int y);
    template <class... Windows>
    static void MoveAllBy(int dx, int dy, Windows... windows)
    {
        (MoveWindowBy(windows, dx, dy), ...);
    }

    CRowGeometry m_geometry;
    bool m_enabled = true;
    bool m_available = true;
    bool m_refreshing = false;
    bool m_modified = false;

private:
    int m_controlId;
    IApplicationView* m_view;
    IUIController* m_controller;
    bool m_iconTooltips;
    int m_viewId = 0;
    std::wstring m_tag;
    bool m_semanticError = false;
    std::wstring m_semanticErrorMessage;
    bool m_attached = false;
    bool m_readOnly = false;
    unsigned m_labelLines = 1;
    EControlState m_state = EControlState::Normal;
    unsigned m_helpContextId = 0;
    int m_groupType = 0;
    bool m_newRow = true;
    int m_column = 0;
    int m_layoutWidth = 0;

protected:
    int LayoutWidth() const { return m_layoutWidth; }
};

// Global icon ids of the states.
namespace StateIcon
{
constexpr int Normal = 34;
constexpr int Modified = 31;
constexpr int Refreshing = 16;
constexpr int NotAvailable = 29;
constexpr int Invalid = 30;
} // namespace StateIcon
