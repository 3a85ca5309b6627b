#pragma once
// A control whose own window is the field of the standard row (an edit, a combo box, a date
// picker, an address control), with the row's label, state icon and unit around it. The row and
// the field are laid out, moved, shown and destroyed together.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Window.h"

class CFdtRowFieldControl : public window::Window, public CFdtControlBase
{
public:
    using CFdtControlBase::CFdtControlBase;

    // The row, then the field; nothing for windows that somebody else created.
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(m_row.label, text); }
    SIZE GetSize() override { return SizeOf(GetBoundingRect()); }
    POINT GetPosition() override { return PositionOf(GetBoundingRect()); }
    void SetPosition(int x, int y) override;
    void SetUnit(std::wstring_view text) { SetWindowTextOf(m_row.unit, text); }

    // The union of the windows that exist, in screen coordinates.
    RECT GetBoundingRect() const { return m_row.Bounds(Handle()); }
    // SW_SHOW or SW_HIDE on the field and on the row's windows that exist.
    void Show(bool visible);

    HWND LabelWindow() const { return m_row.label; }
    HWND IconWindow() const { return m_row.icon; }
    HWND UnitWindow() const { return m_row.unit; }

protected:
    // The row and the field, a system control of the class at the field's place, subclassed.
    void CreateRowAndField(const wchar_t* className, DWORD style, bool withUnit);
    // Shown unless "./@visible" says otherwise.
    void ReadVisible(IXMLDOMNode& node);

    CControlRow m_row;
    // Set while the DTM's data is applied: the changes that makes are not the user's.
    bool m_eventsBlocked = false;
};
