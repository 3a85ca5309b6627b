#pragma once
// Reads a fixed list of device parameters from the connected device into the offline data set
// (data set 1). The caller (the DTM core's command worker, with the data set locked) copies the
// result into the online data set afterwards; the service itself writes only data set 1. A failed
// or aborted upload puts back the offline data set as it was before (the before image).
//
// Threads: PerformUploadFromDevice on the command worker; Abort on the frame's thread while an
// upload runs. The abort flag is the only state the two share.
#include "DeviceModel/commands/CommandModel.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/services/EnvironmentRecords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ICommunication;
class IVirtualMemory;

class IUploadService
{
public:
    virtual ~IUploadService() = default;
    // True when every listed parameter (and command) was read; `aborted` tells whether Abort
    // stopped it. Never throws.
    virtual bool PerformUploadFromDevice(bool& aborted) = 0;
    // Appends; a duplicate is read twice.
    virtual void AddParameter(std::int32_t id) = 0;
    // Stops the running upload before its next device access. With none running it stops the
    // next one before its first: a cancelled queued request relies on that.
    virtual void Abort(const std::wstring& reason) = 0;
    virtual void SetAbortReason(const std::wstring& reason) = 0;
    // Discards unapplied edits of data set 1 without asking; always true.
    virtual bool CheckUnappliedData() = 0;
};

class CUploadService : public IUploadService
{
public:
    explicit CUploadService(const CUpDownLoadEnvironment& environment);

    bool PerformUploadFromDevice(bool& aborted) override;
    void AddParameter(std::int32_t id) override { m_list.push_back(id); }
    void Abort(const std::wstring& reason) override;
    void SetAbortReason(const std::wstring& reason) override { m_abortReason = reason; }
    bool CheckUnappliedData() override;

    const std::vector<std::int32_t>& GetParameterList() const { return m_list; }

protected:
    // Once per upload, between taking the before image and the first read.
    virtual void PrepareTransfer() {}
    // Reads the list; throws on the first failed read.
    virtual void Transfer();
    // The HART form leaves the data set's updaters alone after a successful upload.
    virtual bool RunsUpdatersAfterUpload() const { return true; }
    virtual const wchar_t* Source() const { return L"CUploadService::PerformUploadFromDevice"; }

    void SetUploadProgress(std::int16_t percent);
    // Reads positions [0, count) of the list, reporting position i as floor(i / total * 100).
    void ReadParameters(std::size_t count, std::size_t total, const wchar_t* source);
    bool IsAbortRequested() const { return m_abort; }
    ICommonServices& Services() const { return *m_services; }
    ICommunication& Communication() const { return *m_communication; }

private:
    void SaveBeforeImage();
    void ApplyBeforeImage();

    std::vector<std::int32_t> m_list;
    ICommonServices* m_services;
    ICommunication* m_communication;
    std::atomic<bool> m_abort{false};
    IDTMNotification* m_notification;
    std::wstring m_abortReason;
    IParameters* m_parameters;
    CBinaryBuffer m_beforeImage;
    IVirtualMemory* m_previous = nullptr;
    IIdentificationService* m_identification;
    IDTMStatus* m_status;
    CPersistenceManager* m_persistence;
    IAuditService* m_audit;
};

// The HART device model's upload: the parameter list, then a list of HART read commands (which
// nothing fills in this system). The communication service must be a HART one for commands.
class CHartUploadService final : public CUploadService
{
public:
    using CUploadService::CUploadService;

    void AddCommand(const CCommandIdentifier& identifier) { m_commands.push_back(identifier); }

protected:
    void Transfer() override;
    bool RunsUpdatersAfterUpload() const override { return false; }
    const wchar_t* Source() const override { return L"CHartUploadService::PerformUploadFromDevice"; }

private:
    void ProcessCommandList(std::size_t count, std::size_t total);

    std::vector<CCommandIdentifier> m_commands;
};
