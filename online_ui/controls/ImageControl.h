#pragma once
// A picture in a view: a bitmap from a file (relative paths from the module's folder) or from the
// module's resources, at its own size or stretched. A click sends its action, if it has one.
// A picture that does not load at creation leaves the control without a window; the factory
// then drops it.
#include "online_ui/controls/ControlBase.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

class CFdtImageControl final : public window::Window, public CFdtControlBase
{
public:
    CFdtImageControl(int controlId, IApplicationView* view, IUIController* controller);

    void CreateControlWindow() override;
    void DestroyControlWindow() override { DestroyWindow(); }
    void SetLabel(std::wstring_view text) override { SetWindowTextOf(Handle(), text); }
    std::wstring GetTypeName() const override { return L"FdtImageControl"; }
    // Ends silently at a conversion that fails or a missing resource id.
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    void UpdateEditableState() override;
    SIZE GetSize() override { return SizeOfWindow(Handle()); }
    POINT GetPosition() override { return PositionOfWindow(Handle()); }
    void SetPosition(int x, int y) override { MoveWindowTo(Handle(), x, y); }

    void SetActionId(int actionId) { m_actionId = actionId; }
    // Width or height 0: the picture's own size.
    void SetSize(int width, int height);
    void SetImagePath(std::wstring_view path);
    void SetResourceId(unsigned id);
    // Shows the picture when the window exists; false, and nothing changed, when it does not load.
    bool LoadBitmap();
    bool HasImage() const { return static_cast<bool>(m_bitmap); }
    const std::wstring& ImagePath() const { return m_path; }
    SIZE ImageSize() const { return {m_width, m_height}; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    std::wstring m_path;
    unsigned m_resourceId = 0;
    bool m_fromFile = true;
    int m_width = 0;
    int m_height = 0;
    bool m_naturalSize = true;
    int m_actionId = -1;
    window::Bitmap m_bitmap;
};
