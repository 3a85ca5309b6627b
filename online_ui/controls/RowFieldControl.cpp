/*
 * Creates, places, shows and destroys a field window and the row windows around it as one unit,
 * building them from one shared geometry and moving them by a common offset.
 */
#include "online_ui/controls/RowFieldControl.h"

#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"

void CFdtRowFieldControl::CreateRowAndField(const wchar_t* className, DWORD style, bool withUnit)
{
    HWND parent = ViewWindow();
    m_row.Create(parent, m_geometry, withUnit);
    Subclass(CControlRow::CreateField(parent, m_geometry, className, style));
}

void CFdtRowFieldControl::DestroyControlWindow()
{
    if (IsAttached())
        return;
    m_row.Destroy();
    DestroyWindow();
}

void CFdtRowFieldControl::SetPosition(int x, int y)
{
    // The target is for the whole row, so its windows shift by the difference: from 100, 50 to
    // 120, 60 is 20 right and 10 down.
    const POINT at = GetPosition();
    MoveAllBy(x - at.x, y - at.y, m_row.label, m_row.icon, Handle(), m_row.unit);
}

void CFdtRowFieldControl::Show(bool visible)
{
    if (IsBound())
        ShowWindow(Handle(), visible ? SW_SHOW : SW_HIDE);
    m_row.Show(visible);
}

void CFdtRowFieldControl::ReadVisible(IXMLDOMNode& node)
{
    auto visible = ControlDataXml::Find(node, L"./@visible");
    Show(!visible || CConversions::to_bool(*visible));
}
