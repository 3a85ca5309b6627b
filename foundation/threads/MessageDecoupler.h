#pragma once
// A message-only window on the frame's thread through which the DTM defers work until the frame's
// own message loop comes round: after the COM call that caused it has returned. Message-only, it
// needs no desktop (a hidden top-level window cannot be made while Wine's desktop is not up yet)
// and is never enumerated or sent broadcasts.
#include <windows.h>

// What the decoupler hands the posted work to: the DTM base. Called on the window's thread.
class IDecoupledMessages
{
public:
    virtual ~IDecoupledMessages() = default;
    virtual void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is gone: the last thing the decoupler tells its receiver.
    virtual void AsynchronousReleaseDTM() = 0;
};

// Asks the window to close itself (in a later pass of the loop).
constexpr UINT WM_DECOUPLER_CLOSE = WM_APP + 0x63;
// Work for the receiver; handled with the result 1.
constexpr UINT WM_DECOUPLED_MESSAGE = WM_APP + 0x64;

// The window owns the decoupler: it deletes itself after the window is destroyed, once the
// outermost message of the window has returned. Everything but posting happens on the thread
// that created it; posting may come from any thread. Messages posted after the window is
// destroyed are lost.
class CMessageDecoupler
{
public:
    // Creates the hidden window on the calling thread. Throws CBaseException when the window
    // cannot be made.
    static CMessageDecoupler& Create(IDecoupledMessages& receiver);

    HWND GetWindow() const { return m_window; }
    // Posts WM_DECOUPLED_MESSAGE with the sender's own arguments; false when it could not.
    bool Post(WPARAM wParam, LPARAM lParam) const;
    // Posts the close request and returns; the receiver hears AsynchronousReleaseDTM when the
    // window has been destroyed.
    bool PostClose() const;
    // Destroys the window now, without telling the receiver: for an owner that goes without
    // the asynchronous close. The decoupler is gone afterwards.
    void Destroy();

private:
    explicit CMessageDecoupler(IDecoupledMessages& receiver) : m_receiver(&receiver) {}
    ~CMessageDecoupler() = default;
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnFinalMessage();

    HWND m_window = nullptr;
    IDecoupledMessages* m_receiver; // not owned; null once told of the release
    unsigned m_depth = 0;           // messages of this window being processed now
    bool m_destroyed = false;
    bool m_ownedByWindow = false;
};
