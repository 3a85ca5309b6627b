#pragma once
// Where a data set sends its parameter events: the online user interfaces' notification queue.
// The DTM core's UI manager implements it. NotifyControl only queues; delivery happens later on the
// UI manager's own thread, so a data set may call it while it holds the parameter set's lock.
#include <string>

class INotificationSink
{
public:
    // Queues `code` with `text` for the user interfaces registered under `controlKey`.
    virtual void NotifyControl(const std::wstring& controlKey, int code, const std::wstring& text) = 0;

protected:
    ~INotificationSink() = default;
};
