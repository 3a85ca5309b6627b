#pragma once
// What the test frame was told: every call that reached one of its interfaces, in arrival order,
// with its arguments and the thread it ran on. Calls come from the frame's own thread (directly or
// marshalled from the DTM's threads) and, from a DTM that breaks the apartment rules, from any
// thread; the log is guarded for that.
//
// Arguments are recorded as texts: BSTRs as they are (a null BSTR as the empty text),
// VARIANT_BOOL as "true" for VARIANT_TRUE, "false" for VARIANT_FALSE and the decimal number for
// anything else, numbers in decimal.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct FrameCall
{
    std::wstring method; // "IDtmEvents::OnProgress"
    std::vector<std::wstring> arguments;
    DWORD thread = 0;
};

class CFrameLog
{
public:
    CFrameLog();
    CFrameLog(const CFrameLog&) = delete;
    CFrameLog& operator=(const CFrameLog&) = delete;
    ~CFrameLog();

    void Record(std::wstring method, std::vector<std::wstring> arguments);
    void Clear();

    std::vector<FrameCall> Calls() const;
    std::vector<FrameCall> CallsOf(std::wstring_view method) const;
    std::size_t Count(std::wstring_view method) const;
    // The method names in arrival order.
    std::vector<std::wstring> Methods() const;

    // Pumps the calling thread's messages until `method` has been called `count` times in all;
    // false when that has not happened `deadline` ms after the call.
    bool WaitFor(std::wstring_view method, DWORD deadline, std::size_t count = 1) const;
    // Pumps until the condition holds, testing it again after every recorded call.
    bool WaitUntil(const std::function<bool()>& condition, DWORD deadline) const;

private:
    mutable std::mutex m_lock;
    std::vector<FrameCall> m_calls;
    HANDLE m_recorded; // auto-reset, set by every Record
};

std::wstring ArgumentText(BSTR text);
std::wstring ArgumentText(VARIANT_BOOL value);
