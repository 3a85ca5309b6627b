#pragma once
// Writes a fixed list of offline parameters (data set 1) to the connected device. There is no
// before image: a failed or aborted download leaves device and data set as far as it got.
//
// Every parameter is written without re-reading its dependents; those are read once after the
// last write. Re-reading after each write would overwrite offline values that are still to be
// written with the device's old ones (a unit write makes the device report its range again).
//
// Threads: PerformDownloadToDevice on the command worker; Abort on the frame's thread;
// CheckUnappliedData on the frame's thread before the request is queued (it waits for the user).
#include "DeviceModel/services/EnvironmentRecords.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ICommunication;
class IVirtualMemory;

class IDownloadService
{
public:
    virtual ~IDownloadService() = default;
    // True when every listed parameter was written and accepted; never throws.
    virtual bool PerformDownloadToDevice(bool& aborted) = 0;
    virtual void AddParameter(std::int32_t id) = 0;
    virtual void Abort(const std::wstring& reason) = 0;
    virtual void SetAbortReason(const std::wstring& reason) = 0;
    // With unapplied edits in data set 1, asks the user; false when the user does not agree
    // (the edits stay), else the edits are discarded and the updaters run.
    virtual bool CheckUnappliedData() = 0;
};

class CDownloadService : public IDownloadService
{
public:
    explicit CDownloadService(const CUpDownLoadEnvironment& environment);

    bool PerformDownloadToDevice(bool& aborted) override;
    void AddParameter(std::int32_t id) override { m_list.push_back(id); }
    void Abort(const std::wstring& reason) override;
    void SetAbortReason(const std::wstring& reason) override { m_abortReason = reason; }
    bool CheckUnappliedData() override;

    // Before the first write, the offline parameter `targetId` takes the value of `sourceId` in
    // data set `sourceDataSet`. The family uses it for what must not travel from the offline
    // data (the online polling address, so a multidrop device keeps its address) and for values
    // that the device derives from another one it is sent (the range unit from the sensor unit).
    void AddCopyBeforeDownload(int sourceDataSet, std::int32_t sourceId, std::int32_t targetId);

    const std::vector<std::int32_t>& GetParameterList() const { return m_list; }

protected:
    // Once per download, before the first write.
    virtual void PrepareTransfer() {}

private:
    struct CCopy
    {
        int sourceDataSet;
        std::int32_t sourceId;
        std::int32_t targetId;
    };

    void SetDownloadProgress(std::int16_t percent);
    void CopyValues();
    void DownloadParameters();
    void RefreshDependents();

    std::vector<std::int32_t> m_list;
    ICommunication* m_communication;
    ICommonServices* m_services;
    IParameters* m_parameters;
    IDTMNotification* m_notification;
    std::atomic<bool> m_abort{false};
    std::wstring m_abortReason;
    IVirtualMemory* m_previous = nullptr;
    IIdentificationService* m_identification;
    CPersistenceManager* m_persistence;
    IAuditService* m_audit;
    IDTMStatus* m_status;
    IUserDialog* m_dialog;
    std::vector<CCopy> m_copies;
};
