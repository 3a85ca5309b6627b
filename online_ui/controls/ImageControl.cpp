/*
 * Loads a bitmap from a file or the module's resources and shows it in a static window that can
 * send an action when clicked. SetSize, SetImagePath and SetResourceId only record what to load;
 * LoadBitmap does the loading, so they have to be called before it. CreateControlWindow and
 * UpdateFromXml both go through LoadBitmap.
 */
#include "online_ui/controls/ImageControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/ShellText.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"
#include "platform/com/Module.h"

using ControlDataXml::Find;

CFdtImageControl::CFdtImageControl(int controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{}

void CFdtImageControl::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_naturalSize = width == 0 || height == 0;
}

void CFdtImageControl::SetImagePath(std::wstring_view path)
{
    // An empty path selects the resource instead of a file; SetResourceId relies on this. A colon
    // marks a full path such as C:\a.bmp, which is kept as it stands.
    m_fromFile = !path.empty();
    if (path.empty())
    {
        m_path.clear();
        return;
    }
    if (path.find(L':') != std::wstring_view::npos)
    {
        m_path = path;
        return;
    }
    // Relative to the module's folder.
    m_path = ShellText::JoinWithSeparator(com::Module::Folder(), path, L"\\");
}

void CFdtImageControl::SetResourceId(unsigned id)
{
    m_resourceId = id;
    SetImagePath({});
}

bool CFdtImageControl::LoadBitmap()
{
    UINT flags = LR_CREATEDIBSECTION;
    if (m_naturalSize)
        flags |= LR_DEFAULTSIZE;
    const int width = m_naturalSize ? 0 : m_width;
    const int height = m_naturalSize ? 0 : m_height;
    HANDLE loaded = m_fromFile
                        ? LoadImageW(nullptr, m_path.c_str(), IMAGE_BITMAP, width, height, flags | LR_LOADFROMFILE)
                        : LoadImageW(com::Module::Handle(), MAKEINTRESOURCEW(m_resourceId & 0xFFFF), IMAGE_BITMAP,
                                     width, height, flags);
    // Leaving here keeps m_bitmap and the window on the old picture together.
    if (loaded == nullptr)
        return false;
    // The window shows the new picture before the old one is deleted.
    window::Bitmap picture(static_cast<HBITMAP>(loaded));
    if (IsBound())
        Send(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.Get()));
    m_bitmap = std::move(picture);
    if (m_naturalSize)
    {
        // The measured size replaces the zeros, while m_naturalSize stays true so that the next
        // picture is measured again.
        BITMAP info{};
        GetObjectW(m_bitmap.Get(), sizeof info, &info);
        m_width = info.bmWidth;
        m_height = info.bmHeight;
    }
    return true;
}

void CFdtImageControl::CreateControlWindow()
{
    // Loading comes first because the window is created with the picture's size. No window is
    // bound at that point, so LoadBitmap cannot show the picture and it is set below, after
    // Subclass.
    if (!LoadBitmap())
        return;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY, 0, 0, m_width,
                                  m_height, ViewWindow(), nullptr, nullptr, nullptr);
    Subclass(window);
    Send(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_bitmap.Get()));
}

void CFdtImageControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    if (controlData == nullptr)
        return;
    IXMLDOMNode& node = *controlData;
    try
    {
        ReadAvailable(&node);
        ReadSemanticError(&node);
        ReadRefreshing(&node);
        ReadEnabled(&node);
        UpdateEditableState();
        ReadModified(&node);
        // The size has to be known before LoadBitmap. A path takes precedence over a resource id;
        // with neither, nothing is loaded.
        SetSize(CConversions::to_int(Find(node, L"./@width").value_or(L"0"), 10),
                CConversions::to_int(Find(node, L"./@height").value_or(L"0"), 10));
        if (auto path = Find(node, L"./@imagePath"))
            SetImagePath(*path);
        else if (auto id = Find(node, L"./@resourceId"))
            SetResourceId(static_cast<unsigned>(CConversions::to_int(*id, 10)));
        else
            return;
        LoadBitmap();
    }
    catch (...)
    {
        // The picture shown stays.
    }
}

void CFdtImageControl::UpdateEditableState()
{
    // A disabled window gets no mouse input, so a click then sends no action.
    if (IsBound())
        EnableWindow(Handle(), IsEditable());
}

bool CFdtImageControl::ProcessMessage(window::Message& message)
{
    if (message.id == WM_LBUTTONUP && Controller() != nullptr && m_actionId != -1)
    {
        CActionEvent event(m_actionId);
        Controller()->SendEvent(event);
        return true;
    }
    return false;
}
