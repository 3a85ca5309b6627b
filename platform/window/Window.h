#pragma once
// A C++ object bound to one window, in place of the window classes of ATL and WTL.
//
// A Window is bound in one of three ways: it created the window of its own class (Create), it
// created a modeless dialog (CreateDialogWindow), or it subclassed a window that somebody else
// created (Subclass). Every message of the window then passes ProcessMessage first; what that
// leaves unhandled goes on to the next procedure (the class's, the dialog manager's, or the
// procedure the window had before).
//
// Lifetime: the object unbinds before the window can outlive it. On WM_NCDESTROY it unbinds
// itself and then calls OnFinalMessage (which may delete the object). When the object dies
// first, its destructor unbinds and only then destroys a window it created; a subclassed window
// keeps living with its own procedure. So no message ever reaches a dead object. A handler that
// needs WM_DESTROY must destroy the window before its object goes (DestroyWindow).
//
// Threads: a window and its object belong to the thread that created or subclassed it.
#include "platform/window/Win32.h"

#include <functional>
#include <string>
#include <string_view>

namespace window
{
// One message on its way through a window's handlers. `result` is what the window answers
// when a handler takes the message.
struct Message
{
    HWND window;
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    // The next procedure of the window's chain; see Default.
    LRESULT (*next)(const Message&) = nullptr;

    // What the rest of the chain answers, for a handler that does its part before or after it.
    // In a dialog the dialog manager runs after the procedure, so there it answers 0.
    LRESULT Default() const { return next == nullptr ? 0 : next(*this); }
};

// Notifications that a parent sends back to the child control that raised them arrive there
// as ReflectedBase + the original message (the numbering that ActiveX hosts use).
constexpr UINT ReflectedBase = OCM__BASE;
constexpr UINT Reflected(UINT message)
{
    return ReflectedBase + message;
}

// Called with the message id when a handler threw; nothing escapes a window procedure, and the
// message then goes on as unhandled. The upper layers install their logger here.
using FailureReporter = void (*)(UINT message) noexcept;
void SetFailureReporter(FailureReporter reporter) noexcept;

class Window
{
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const noexcept { return m_window; }
    bool IsBound() const noexcept { return m_window != nullptr; }

    // A window of this module's own window class (double clicks, arrow cursor, face colour).
    // Answers the window, or null when creation failed or was refused.
    HWND Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = 0, UINT id = 0,
                std::wstring_view text = {});
    // A modeless dialog from a template resource, bound from WM_INITDIALOG on (the messages
    // before it, such as WM_SETFONT, go to the dialog manager alone).
    HWND CreateDialogWindow(HWND parent, HINSTANCE instance, UINT resource);
    HWND CreateDialogWindow(HWND parent, const DLGTEMPLATE& dialogTemplate);
    // Binds to a window created elsewhere, for instance a standard control. Several objects may
    // subclass one window; the last one bound sees a message first, and any of them may
    // unbind at any time without disturbing the others. False when this object is bound.
    bool Subclass(HWND window);
    // Gives the window back what it had before Subclass; the window keeps living.
    HWND Unsubclass();
    // Destroys a window of any binding; the object stays and may be bound again.
    bool DestroyWindow();

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessageW(m_window, message, wParam, lParam);
    }
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return PostMessageW(m_window, message, wParam, lParam) != FALSE;
    }
    RECT ClientRect() const;
    RECT WindowRectIn(HWND parent) const; // the window's rectangle in parent's client coordinates
    std::wstring Text() const;

protected:
    Window() = default;

    // Answers true when the message is handled, with its answer in message.result.
    virtual bool ProcessMessage(Message& message);
    // The window is gone and the object unbound; the object may delete itself here.
    virtual void OnFinalMessage(HWND) {}

private:
    enum class Binding
    {
        None,
        Created,
        Dialog,
        Subclassed
    };

    friend LRESULT CALLBACK WindowProcedure(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR CALLBACK DialogProcedure(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK SubclassProcedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    bool Dispatch(Message& message) noexcept;
    void Bind(HWND window, Binding binding) noexcept;
    HWND Unbind() noexcept;
    void Finish(HWND window) noexcept;

    HWND m_window = nullptr;
    Binding m_binding = Binding::None;
};

// A window whose messages go to a function of its owner: the way a part subclasses a control
// it uses without deriving from a window class.
class ContainedWindow final : public Window
{
public:
    using Handler = std::function<bool(Message&)>;
    explicit ContainedWindow(Handler handler) : m_handler(std::move(handler)) {}

protected:
    bool ProcessMessage(Message& message) override { return m_handler(message); }

private:
    Handler m_handler;
};

// The child control that a notification message of a parent comes from (WM_COMMAND,
// WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM and the other owner-draw messages, WM_HSCROLL and
// WM_VSCROLL, WM_PARENTNOTIFY, WM_VKEYTOITEM, WM_CHARTOITEM); null for other messages or a
// notification of a menu or accelerator.
HWND NotificationSource(const Message& message);
// In a parent: sends a notification back to its source as Reflected(message) and answers
// that child's answer. Returns false when the message is no notification of a child, and for
// a WM_CTLCOLOR* message that the child answered with no brush.
bool ReflectNotification(Message& message);
// In a window that sits between controls and the window that handles their notifications
// (a splitter): passes a notification on to the own parent unchanged.
bool ForwardNotification(Message& message);
} // namespace window
