/*
 * Ties Window objects to window handles in three ways: windows of a class registered here, dialogs
 * and subclassed windows. Each kind has its own procedure, which finds the object, packs the
 * arguments into a Message and hands it to Dispatch; what is not handled goes on to the default
 * processing of that kind. Bind and Unbind keep the handle, the kind of binding and the pointer
 * stored with the window in step, and WM_NCDESTROY ends the tie through Finish. The functions at
 * the end send a parent's notifications back to the child they came from, or on to the next
 * parent.
 */
#include "platform/window/Window.h"

#include "platform/com/Module.h"

#include <atomic>
#include <utility>

namespace window
{
LRESULT CALLBACK WindowProcedure(HWND, UINT, WPARAM, LPARAM);

namespace
{
constexpr wchar_t ClassName[] = L"Quolan.Window";

// Shared by every Window object; atomic because one thread may set it while another dispatches
// messages.
std::atomic<FailureReporter> s_reporter{nullptr};

// The default processing that goes into the Message of a window of our own class. Subclassed
// windows get the function below, which calls the next procedure in the subclass chain; dialogs
// get null.
LRESULT NextOfCreated(const Message& m)
{
    return DefWindowProcW(m.window, m.id, m.wParam, m.lParam);
}
LRESULT NextOfSubclassed(const Message& m)
{
    return DefSubclassProc(m.window, m.id, m.wParam, m.lParam);
}

// The class is registered for the module that holds this code, on first use; a class of a
// DLL is looked up by the DLL's instance, so a host's own classes never collide with it.
bool EnsureClass(HINSTANCE instance)
{
    WNDCLASSEXW existing{sizeof(existing)};
    if (GetClassInfoExW(instance, ClassName, &existing))
    {
        return true;
    }
    WNDCLASSEXW wc{sizeof(wc)};
    // Without this style the system sends no WM_LBUTTONDBLCLK to these windows, and the splitter's
    // double click depends on it.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProcedure;
    // Room for the pointer to the Window object, at offset 0, where Bind writes it and
    // WindowProcedure reads it.
    wc.cbWndExtra = sizeof(Window*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = ClassName;
    // Another thread may register the class between the query above and this call; that counts as
    // success.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The messages that a parent may reflect to the child they come from.
bool IsNotification(UINT id)
{
    switch (id)
    {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return true;
    default: return false;
    }
}

// Messages whose dialog-procedure answer is the return value itself, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT id)
{
    switch (id)
    {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
    }
}
} // namespace

void SetFailureReporter(FailureReporter reporter) noexcept
{
    s_reporter = reporter;
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam)
{
    // The slot is null before Bind and again after Unbind. Messages outside that span, such as the
    // WM_GETMINMAXINFO that precedes WM_NCCREATE, get default processing.
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, 0));
    if (id == WM_NCCREATE && self == nullptr)
    {
        // The object that Create passed as the last argument of CreateWindowExW. Binding it here
        // lets it see WM_NCCREATE and WM_CREATE.
        self = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (self != nullptr)
        {
            self->Bind(hwnd, Window::Binding::Created);
        }
    }
    if (self == nullptr)
    {
        return DefWindowProcW(hwnd, id, wParam, lParam);
    }
    Message message{hwnd, id, wParam, lParam, 0, NextOfCreated};
    const bool handled = self->Dispatch(message);
    if (id == WM_NCDESTROY)
    {
        // Default processing runs before Finish, while the window is still bound. The object is
        // not touched after Finish, since OnFinalMessage may have ended its life.
        const LRESULT result = handled ? message.result : DefWindowProcW(hwnd, id, wParam, lParam);
        self->Finish(hwnd);
        return result;
    }
    return handled ? message.result : DefWindowProcW(hwnd, id, wParam, lParam);
}

INT_PTR CALLBACK DialogProcedure(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (id == WM_INITDIALOG && self == nullptr)
    {
        // The object that CreateDialogWindow passed along. Messages that come before
        // WM_INITDIALOG, such as WM_SETFONT, find no object and are left to the dialog manager.
        self = reinterpret_cast<Window*>(lParam);
        self->Bind(hwnd, Window::Binding::Dialog);
    }
    if (self == nullptr)
    {
        return FALSE;
    }
    Message message{hwnd, id, wParam, lParam, 0, nullptr};
    const bool handled = self->Dispatch(message);
    if (id == WM_NCDESTROY)
    {
        self->Finish(hwnd);
        return FALSE;
    }
    if (!handled)
    {
        return FALSE;
    }
    if (AnswersDirectly(id))
    {
        return static_cast<INT_PTR>(message.result);
    }
    // A dialog procedure returns only whether it handled the message; the result itself travels in
    // this slot. It is written last because a message handled in between could overwrite it.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, message.result);
    return TRUE;
}

LRESULT CALLBACK SubclassProcedure(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    // The pointer comes with the subclass entry, so the window's own data stays untouched.
    auto* self = reinterpret_cast<Window*>(data);
    Message message{hwnd, id, wParam, lParam, 0, NextOfSubclassed};
    const bool handled = self->Dispatch(message);
    if (id == WM_NCDESTROY)
    {
        const LRESULT result = handled ? message.result : DefSubclassProc(hwnd, id, wParam, lParam);
        // A handler may have unbound already (and given the window back its procedure).
        if (self->m_window == hwnd)
        {
            self->Finish(hwnd);
        }
        return result;
    }
    return handled ? message.result : DefSubclassProc(hwnd, id, wParam, lParam);
}

Window::~Window()
{
    // Read first, because Unbind resets it.
    const Binding binding = m_binding;
    // Unbinding before the destruction keeps WM_DESTROY and the messages after it away from a
    // half-destroyed object, so OnFinalMessage is not called on this path. A subclassed window
    // belongs to someone else and lives on.
    if (HWND window = Unbind(); window != nullptr && binding != Binding::Subclassed)
    {
        ::DestroyWindow(window);
    }
}

HWND Window::Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle, UINT id, std::wstring_view text)
{
    const HINSTANCE instance = com::Module::Handle();
    // An object holds one window at a time; a second Create fails until the first window is gone.
    if (m_window != nullptr || !EnsureClass(instance))
    {
        return nullptr;
    }
    const std::wstring title(text);
    // A child's id travels in the menu argument.
    const auto menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    // The rectangle holds edges while the call wants a size: 10, 20, 110, 70 becomes 100 by 50.
    // The binding happens during WM_NCCREATE, so Handle-based calls already work in the creation
    // handlers.
    return CreateWindowExW(exStyle, ClassName, title.c_str(), style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, menu, instance, this);
}

HWND Window::CreateDialogWindow(HWND parent, HINSTANCE instance, UINT resource)
{
    if (m_window != nullptr)
    {
        return nullptr;
    }
    // The last argument arrives as the lParam of WM_INITDIALOG, where DialogProcedure binds the
    // object.
    return CreateDialogParamW(instance, MAKEINTRESOURCEW(resource), parent, DialogProcedure,
                              reinterpret_cast<LPARAM>(this));
}

HWND Window::CreateDialogWindow(HWND parent, const DLGTEMPLATE& dialogTemplate)
{
    if (m_window != nullptr)
    {
        return nullptr;
    }
    return CreateDialogIndirectParamW(com::Module::Handle(), &dialogTemplate, parent, DialogProcedure,
                                      reinterpret_cast<LPARAM>(this));
}

bool Window::Subclass(HWND window)
{
    // The object's address is also the subclass id, so several objects can subclass one window
    // without replacing each other's entry.
    if (m_window != nullptr || !IsWindow(window) ||
        !SetWindowSubclass(window, SubclassProcedure, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this)))
    {
        return false;
    }
    Bind(window, Binding::Subclassed);
    return true;
}

HWND Window::Unsubclass()
{
    // Windows that this object created itself stay bound, and the answer is null.
    return m_binding == Binding::Subclassed ? Unbind() : nullptr;
}

bool Window::DestroyWindow()
{
    return m_window != nullptr && ::DestroyWindow(m_window) != FALSE;
}

RECT Window::ClientRect() const
{
    RECT rect{};
    GetClientRect(m_window, &rect);
    return rect;
}

RECT Window::WindowRectIn(HWND parent) const
{
    RECT rect{};
    GetWindowRect(m_window, &rect);
    // Both corners are mapped from screen coordinates in one call, as a pair of points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring Window::Text() const
{
    // One character more for the terminating null. The reported length can exceed the real one, so
    // the text is then cut to the number of characters copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool Window::ProcessMessage(Message&)
{
    return false;
}

bool Window::Dispatch(Message& message) noexcept
{
    bool handled = false;
    try
    {
        // No exception may leave through the system code that called the window procedure. A
        // handler that throws is reported and its message counts as not handled, so default
        // processing takes over.
        handled = ProcessMessage(message);
    }
    catch (...)
    {
        handled = false;
        if (FailureReporter reporter = s_reporter)
        {
            reporter(message.id);
        }
    }
    // A reflected notification that its child leaves alone gets what the parent's default
    // processing would have answered (for WM_CTLCOLOR* the system's brush, not null).
    if (!handled && message.id >= ReflectedBase && IsNotification(message.id - ReflectedBase))
    {
        message.result = DefWindowProcW(message.window, message.id - ReflectedBase, message.wParam, message.lParam);
        handled = true;
    }
    return handled;
}

void Window::Bind(HWND window, Binding binding) noexcept
{
    m_window = window;
    m_binding = binding;
    // Subclassed windows need no slot here, as SetWindowSubclass already carries the pointer.
    if (binding == Binding::Created)
    {
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(this));
    }
    else if (binding == Binding::Dialog)
    {
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    }
}

HWND Window::Unbind() noexcept
{
    // Both fields are cleared before anything else, so the object counts as unbound from here on
    // and a second call returns null.
    HWND window = std::exchange(m_window, nullptr);
    const Binding binding = std::exchange(m_binding, Binding::None);
    // A handle whose window no longer exists has nothing left to detach.
    if (window == nullptr || !IsWindow(window))
    {
        return nullptr;
    }
    switch (binding)
    {
    // With the slot cleared, the procedure finds no object and gives later messages default
    // processing.
    case Binding::Created: SetWindowLongPtrW(window, 0, 0); break;
    case Binding::Dialog: SetWindowLongPtrW(window, DWLP_USER, 0); break;
    case Binding::Subclassed: RemoveWindowSubclass(window, SubclassProcedure, reinterpret_cast<UINT_PTR>(this)); break;
    case Binding::None: break;
    }
    return window;
}

void Window::Finish(HWND window) noexcept
{
    // Unbinding comes first so that OnFinalMessage sees an object without a window; one that
    // destroys the object then leaves its destructor nothing to do.
    Unbind();
    try
    {
        OnFinalMessage(window);
    }
    catch (...)
    {
        if (FailureReporter reporter = s_reporter)
        {
            // Dispatch has returned by now, so a failure here needs its own report.
            reporter(WM_NCDESTROY);
        }
    }
}

HWND NotificationSource(const Message& m)
{
    if (!IsNotification(m.id))
    {
        return nullptr;
    }
    switch (m.id)
    {
    case WM_COMMAND: return reinterpret_cast<HWND>(m.lParam); // null for menus and accelerators
    case WM_NOTIFY: return reinterpret_cast<const NMHDR*>(m.lParam)->hwndFrom;
    case WM_PARENTNOTIFY:
        switch (LOWORD(m.wParam))
        {
        case WM_CREATE:
        case WM_DESTROY: return reinterpret_cast<HWND>(m.lParam);
        default: return GetDlgItem(m.window, HIWORD(m.wParam));
        }
    case WM_DRAWITEM:
    {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
        // For a menu item this field holds a menu handle, not a window, so there is no child to
        // name.
        return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    case WM_MEASUREITEM:
    {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(m.lParam);
        // This structure carries only the control's id, so the window is looked up among the
        // children.
        return item->CtlType == ODT_MENU ? nullptr : GetDlgItem(m.window, static_cast<int>(item->CtlID));
    }
    case WM_COMPAREITEM: return reinterpret_cast<const COMPAREITEMSTRUCT*>(m.lParam)->hwndItem;
    case WM_DELETEITEM: return reinterpret_cast<const DELETEITEMSTRUCT*>(m.lParam)->hwndItem;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    // The parameter is null for the standard scroll bars of the window itself, so those messages
    // have no source and are neither reflected nor forwarded.
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<HWND>(m.lParam);
    default: return nullptr;
    }
}

bool ReflectNotification(Message& message)
{
    HWND child = NotificationSource(message);
    if (child == nullptr || !IsWindow(child))
    {
        return false;
    }
    // Only the message number is shifted, so the child can tell its own notification from one sent
    // by its children.
    message.result = SendMessageW(child, Reflected(message.id), message.wParam, message.lParam);
    // A control that knows nothing of reflection (one nobody subclassed) answers 0, and no
    // brush would leave it unpainted: the parent's default processing answers instead.
    const bool colour = message.id >= WM_CTLCOLORMSGBOX && message.id <= WM_CTLCOLORSTATIC;
    return !(colour && message.result == 0);
}

bool ForwardNotification(Message& message)
{
    if (NotificationSource(message) == nullptr)
    {
        // What did not come from a child stays here and gets default processing.
        return false;
    }
    // The number and parameters stay as they are, so the parent handles it like one from a direct
    // child; its answer goes back to the control.
    message.result = SendMessageW(GetParent(message.window), message.id, message.wParam, message.lParam);
    return true;
}
} // namespace window
