/*
 * Fills a common controls toolbar with image buttons and turns their clicks into action events for
 * the controller. Icons, bitmap resources and bitmap files are first put into the image list, and
 * AddButton then makes a button from the resulting image index. Tooltip texts lie in the toolbar's
 * string pool; a button remembers its pool index, from which GetButtonTooltip reads the text back.
 * Create has to come first, as the methods that add or change buttons do nothing without a window.
 */
#include "online_ui/areas/ToolbarArea.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/validators/TextResource.h"

#include "platform/com/Module.h"

#include <vector>

namespace
{
constexpr DWORD ToolbarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TOOLTIPS;
// The image list is 16 x 15, though the icons are 16 x 16: the toolbar's buttons have always
// been that size.
constexpr int ImageWidth = 16;
constexpr int ImageHeight = 15;
constexpr std::size_t TooltipLimit = 255;
constexpr int DisabledButtonText = 27;

struct ButtonKind
{
    BYTE state;
    BYTE style;
};

// A kind outside the three known ones gives a push button without the enabled state, greyed until
// EnableButton turns it on.
ButtonKind KindOf(int kind)
{
    switch (kind)
    {
    case ToolbarButtonKind::CheckedCheck: return {TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK};
    case ToolbarButtonKind::Check: return {TBSTATE_ENABLED, BTNS_CHECK};
    case ToolbarButtonKind::Push: return {TBSTATE_ENABLED, BTNS_BUTTON};
    default: return {0, BTNS_BUTTON};
    }
}
} // namespace

HWND CToolbarArea::Create(HWND parent)
{
    HWND toolbar =
        CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, ToolbarStyle, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    if (toolbar == nullptr || !Subclass(toolbar))
        return nullptr;
    // The toolbar has to learn the structure size before the first button is added.
    Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    RECT rect{};
    GetWindowRect(toolbar, &rect);
    // Measured once, before there are images or buttons; GetHeight does not follow later changes.
    m_height = rect.bottom - rect.top;
    // The list starts with room for 4 images and grows by 4. The toolbar only refers to it and
    // does not destroy it, so the member keeps it.
    m_images.Reset(ImageList_Create(ImageWidth, ImageHeight, ILC_COLOR32 | ILC_MASK, 4, 4));
    Send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images.Get()));
    return toolbar;
}

int CToolbarArea::ButtonCount() const
{
    return Handle() != nullptr ? static_cast<int>(Send(TB_BUTTONCOUNT)) : 0;
}

void CToolbarArea::AddButton(int command, int image, int kind, std::wstring_view tooltip)
{
    // The image list functions return -1 on failure, so a picture that could not be added ends
    // here and yields no button.
    if (image < 0)
        return;
    // A tip of 300 characters keeps its first 255 and gets three dots, 258 in all; one of exactly
    // 255 stays whole.
    std::wstring text(tooltip.substr(0, TooltipLimit));
    if (tooltip.size() > TooltipLimit)
        text += L"...";
    // The string pool takes a list of texts that ends with an empty one.
    text.append(2, L'\0');
    const auto index = Send(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const ButtonKind look = KindOf(kind);
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = command;
    button.fsState = look.state;
    button.fsStyle = look.style;
    // The pool index goes into dwData rather than iString, so the toolbar draws no label beside
    // the image and GetButtonTooltip can still find the text.
    button.dwData = static_cast<DWORD_PTR>(index);
    button.iString = -1;
    Send(TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
}

void CToolbarArea::AddButtonWithIcon(int command, HICON icon, int kind, std::wstring_view tooltip)
{
    if (Handle() == nullptr || icon == nullptr)
        return;
    AddButton(command, ImageList_AddIcon(m_images.Get(), icon), kind, tooltip);
}

// Takes the bitmap over: the image list makes its own copy, so the handle is not needed after the
// call. Black pixels become transparent. A null handle, as from a failed load, adds nothing.
void CToolbarArea::AddBitmap(HBITMAP bitmap, int command, int kind, std::wstring_view tooltip)
{
    const window::Bitmap owned(bitmap);
    if (!owned)
        return;
    AddButton(command, ImageList_AddMasked(m_images.Get(), owned.Get(), RGB(0, 0, 0)), kind, tooltip);
}

void CToolbarArea::AddButtonFromResource(int command, UINT bitmapId, int kind, std::wstring_view tooltip)
{
    if (Handle() == nullptr)
        return;
    AddBitmap(static_cast<HBITMAP>(LoadImageW(com::Module::Handle(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP,
                                              ImageWidth, ImageHeight, 0)),
              command, kind, tooltip);
}

void CToolbarArea::AddButtonFromFile(int command, std::wstring_view bitmapPath, int kind, std::wstring_view tooltip)
{
    if (Handle() == nullptr)
        return;
    const std::wstring path(bitmapPath);
    AddBitmap(
        static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, ImageWidth, ImageHeight, LR_LOADFROMFILE)),
        command, kind, tooltip);
}

// Only the button goes. Its image and its pooled text stay, so the indexes held by the other
// buttons remain right.
void CToolbarArea::RemoveButton(int command)
{
    if (Handle() == nullptr)
        return;
    // Deleting works by position, not by command id; an unknown command gives -1 and is ignored.
    const auto index = static_cast<int>(Send(TB_COMMANDTOINDEX, command));
    if (index >= 0)
        Send(TB_DELETEBUTTON, index);
}

void CToolbarArea::EnableButton(int command, bool enable)
{
    if (Handle() != nullptr)
        Send(TB_ENABLEBUTTON, command, MAKELPARAM(enable ? TRUE : FALSE, 0));
}

void CToolbarArea::AddSeparator()
{
    if (Handle() == nullptr)
        return;
    TBBUTTON separator{};
    separator.iBitmap = -1;
    separator.fsStyle = BTNS_SEP;
    separator.iString = -1;
    Send(TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&separator));
}

bool CToolbarArea::GetButtonTooltip(int command, NMTTDISPINFOW& request)
{
    if (Handle() == nullptr)
        return false;
    // An enabled button shows its own text. A disabled one, and a command the toolbar does not
    // know, gets the common text from the resource.
    if (Send(TB_ISBUTTONENABLED, command) != 0)
    {
        const auto index = static_cast<int>(Send(TB_COMMANDTOINDEX, command));
        TBBUTTON button{};
        if (index < 0 || !Send(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)))
            return false;
        const auto stringIndex = static_cast<int>(button.dwData);
        // The first call has no buffer and only asks for the length, without the closing zero. For
        // 258 characters the buffer holds 259, which is 518 bytes.
        const auto length = static_cast<int>(Send(TB_GETSTRINGW, MAKEWPARAM(0, stringIndex), 0));
        if (length < 0)
            return false;
        // The length comes in characters; the buffer's size goes in bytes.
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
        const auto bytes = static_cast<WORD>(buffer.size() * sizeof(wchar_t));
        if (Send(TB_GETSTRINGW, MAKEWPARAM(bytes, stringIndex), reinterpret_cast<LPARAM>(buffer.data())) < 0)
            return false;
        m_tooltip.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    else
        m_tooltip = m_texts != nullptr ? m_texts->GetTextById(DisabledButtonText) : std::wstring();
    // The request gets a pointer into the member, not a copy, so the text is good until the next
    // call changes it. A local string would be gone before the tooltip reads it.
    request.lpszText = m_tooltip.data();
    request.hinst = nullptr;
    return true;
}

void CToolbarArea::OnCommand(int command)
{
    if (m_controller == nullptr)
        return;
    CActionEventImpl event(command);
    const auto index = static_cast<int>(Send(TB_COMMANDTOINDEX, command));
    TBBUTTON button{};
    // The toolbar toggles a check button before it sends the command, so the state read here is
    // already the one after the click. Push buttons send their event without a check state.
    if (index >= 0 && Send(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) && (button.fsStyle & BTNS_CHECK))
        event.SetCheckState((button.fsState & TBSTATE_CHECKED) ? 0 : 1);
    m_controller->SendEvent(event);
}

bool CToolbarArea::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    // A toolbar answers WM_SIZE by fitting itself to its parent; handling the message here leaves
    // the size to the code that moves the window.
    case WM_SIZE: message.result = 0; return true;
    case WM_ERASEBKGND:
    {
        // The toolbar hands its erase to its parent, and the control paints no background
        // behind its areas: the toolbar would keep whatever stood there before it was shown.
        const RECT client = ClientRect();
        FillRect(reinterpret_cast<HDC>(message.wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        message.result = 1;
        return true;
    }
    case window::Reflected(WM_COMMAND):
        // A toolbar click carries 0 in the high word; other notification codes are left unhandled.
        if (HIWORD(message.wParam) == 0)
        {
            OnCommand(LOWORD(message.wParam));
            message.result = 0;
            return true;
        }
        return false;
    default: return false;
    }
}
