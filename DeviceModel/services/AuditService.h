#pragma once
// The device model's front to the frame's audit trail: event documents go to the DTM base inside
// an audit transaction; events of edits wait in a cache until the edit is applied or dropped.
//
// Threads: events are cached on the frame's thread (values set by the online user interface)
// while the command worker commits or discards them; the cache has a lock of its own, which is
// never held while the frame is called.
#include "DeviceModel/description/UIService.h"

#include <mutex>
#include <string>
#include <vector>

class CAuditService final : public IAuditService
{
public:
    // Both borrowed; the DTM base may be none (events are then lost without a word).
    CAuditService(ICommonServices* services, IDTMNotification* dtmBase);
    ~CAuditService() override;

    void Start() override { m_started = true; }
    // The transaction flag and the cache stay as they are.
    void Stop() override { m_started = false; }
    bool IsStarted() const override { return m_started; }
    bool StartTransaction() override;
    bool StopTransaction() override;
    // Cached whether started or not; otherwise sent in the open transaction.
    void LogEvent(const std::wstring& eventXml, bool cache) override;
    void LogStandardEvent(const std::wstring& eventXml) override;
    void CommitCachedEvents() override;
    void DiscardCachedEvents() override;
    bool CommitEvents(const std::vector<std::wstring>& events) override;

    bool IsTransactionOpen() const { return m_transaction; }
    std::size_t GetCachedEventCount() const;

private:
    // Removes and answers every cached event, in order.
    std::vector<std::wstring> TakeCached();
    void Send(const std::wstring& eventXml, const wchar_t* failureText);
    void SendCached(const std::vector<std::wstring>& events);
    void LogFailure(const wchar_t* text) const;
    [[noreturn]] void EnsureAuditTransactionStarted() const;

    bool m_started = false;
    bool m_transaction = false;
    ICommonServices* m_services;
    IDTMNotification* m_dtmBase;
    mutable std::mutex m_cacheLock;
    std::vector<std::wstring> m_cache;
};
