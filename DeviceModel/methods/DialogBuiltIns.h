#pragma once
// The pages that only show something: acknowledge (OK, Cancel), put message (OK), delay (a
// seconds countdown with Cancel) and display response status (OK).
#include "DeviceModel/methods/MessageExpansion.h"
#include "DeviceModel/methods/MethodPage.h"
#include "foundation/threads/Handle.h"

#include <atomic>

class IMethodCommandChannel;

class CBuiltInAcknowledge : public CBuiltInUIBase, public CBuiltInEmbedVarBase
{
public:
    CBuiltInAcknowledge(std::wstring title, CMethodEnvironment* environment, ILocalVariableAccess* variables,
                        const std::wstring& message, std::span<const int> ids);
};

class CBuiltInPutMessage : public CBuiltInUIBase, public CBuiltInEmbedVarBase
{
public:
    CBuiltInPutMessage(std::wstring title, CMethodEnvironment* environment, ILocalVariableAccess* variables,
                       const std::wstring& message, std::span<const int> ids);
};

// Counts down on a one-second multimedia timer and resends the page each second. It waits only
// for its own countdown: a cancellation of the run does not end it, a Cancel answer on its page
// ends it at the next tick.
class CBuiltInDelay : public CBuiltInUIBase, public CBuiltInEmbedVarBase
{
public:
    CBuiltInDelay(CMethodEnvironment* environment, std::wstring title, ILocalVariableAccess* variables,
                  unsigned seconds, const std::wstring& message, std::span<const int> ids);

    bool WaitsForResponse() const override { return false; }
    // Throws when the timer cannot be started.
    void Complete() override;

    void SetUIKey(std::wstring key) { m_uiKey = std::move(key); }
    // The message, "\nDelay for ", the remaining seconds and " s".
    std::wstring GetDelayText() const;

private:
    static void CALLBACK TimerCallback(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    // On the timer's thread.
    void OnTimer();

    CMethodEnvironment* m_environment;
    Threading::CUniqueHandle m_countdown;
    std::wstring m_message;
    std::wstring m_uiKey;
    unsigned m_seconds;
    unsigned m_ticks = 0;
    std::atomic<bool> m_finished{false};
};

class CBuiltInDisplayResponseStatus : public CBuiltInUIBase
{
public:
    CBuiltInDisplayResponseStatus(std::wstring title, IMethodCommandChannel* communication, int commandNumber,
                                  int responseCode);
    // The language text of "DISPLAY_RESPONSE_STATUS", ": " and the code's description; the code
    // in decimal when the command does not register it; empty without command access.
    static std::wstring GetResponseStatusText(IMethodCommandChannel* communication, int commandNumber,
                                              int responseCode);
};
