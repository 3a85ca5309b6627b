#pragma once
// Keeps the online data set (data set 2) consistent with the connected device: one run reads a
// defined set of its parameters, reports progress to the frame and the online user interfaces
// (started, percent, then "success", "canceled" or "error") and can be aborted.
//
// Threads: runs block the command worker; Abort comes from the frame's thread. The abort flag is
// guarded by the service's own lock, which is never held across a read or a notification.
#include <mutex>
#include <string>
#include <vector>

class CBaseLibraryInterfaces;
class ICommunication;
class IDTMNotification;
class IUserInterfaceNotifier;
class IVirtualMemory;

class IOnlineConsistencyService
{
public:
    virtual ~IOnlineConsistencyService() = default;
    // True when every selected parameter was read; false on an abort or any failure. A data set
    // that is consistent already reads nothing. A device that refuses some values leaves them not
    // available and answers false, but the data set counts as consistent: the refusal does not
    // start the run again.
    virtual bool CreateConsistentOnlineDataSet() = 0;
    virtual bool IsOnlineDataSetConsistent() const = 0;
    virtual void InvalidateOnlineDataSet() = 0;
    virtual void SetOnlineDataSetConsistent() = 0;
    // Stops the running run before its next read, or else the next run at its start.
    virtual void Abort() = 0;
    // 0 reads the parameters that own updaters; any other value every readable parameter.
    virtual int GetReadMode() const = 0;
    virtual void SetReadMode(int mode) = 0;
};

class COnlineConsistencyService final : public IOnlineConsistencyService
{
public:
    // All borrowed; `libraries` gives the DTM base (progress) and the notifier.
    COnlineConsistencyService(ICommunication& communication, IVirtualMemory& online,
                              const CBaseLibraryInterfaces& libraries);

    bool CreateConsistentOnlineDataSet() override;
    bool IsOnlineDataSetConsistent() const override { return m_consistent; }
    // Also forgets what the communication optimizer holds as read.
    void InvalidateOnlineDataSet() override;
    void SetOnlineDataSetConsistent() override { m_consistent = true; }
    void Abort() override;
    int GetReadMode() const override { return m_readMode; }
    void SetReadMode(int mode) override { m_readMode = mode; }

private:
    enum class EResult
    {
        Success,
        Canceled,
        Error,
    };
    // Throws "Online Consistency Aborted" when an abort is pending (and takes it).
    void TakeAbort(const wchar_t* source);
    void SignalStart();
    // False when the device refused a value: the run reads on and ends in "error".
    bool ReadSelectedParameters();
    bool ReadParameters(const std::vector<int>& ids);
    void SignalResult(EResult result);
    void Notify(int code, const std::wstring& text) const;
    void Progress(const std::wstring& title, int percent, bool show) const;

    std::vector<int> m_readList;
    ICommunication& m_communication;
    IDTMNotification* m_dtmBase;
    IUserInterfaceNotifier* m_notifier;
    IVirtualMemory& m_online;
    bool m_consistent = false;
    bool m_abort = false;
    bool m_stoppedOnAbort = false;
    int m_readMode = 0;
    std::mutex m_lock;
};
