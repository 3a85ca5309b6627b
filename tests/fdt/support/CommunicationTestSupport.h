#pragma once
// What the communication tests share: the DTM's status as the provider sees it, the FDT type
// library's registration, and a worker thread in an apartment of its own while the test's thread
// (the frame's, owning the parent channel) keeps pumping.
#include "fdt/services/DTMStatus.h"
#include "fdt/services/FdtInterfaceAccess.h"
#include "foundation/errors/BaseException.h"
#include "platform/com/Registry.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct StateChange
{
    EDTMState state;
    std::wstring argument;
};

// Allows every call and every transition, and records the transitions.
class CFakeDtm final : public IDTMStatus, public IFdtInterfaceAccess
{
public:
    explicit CFakeDtm(DWORD communicationCookie) : m_cookie(communicationCookie) {}

    std::vector<StateChange> Changes() const;

    void SetState(EDTMState state, bool force, const std::wstring& argument) override;
    void SetDataSetState(EDataSetState) override {}
    void SetIsCommunicating(bool) override {}
    EDTMState GetState() const override;
    EDataSetState GetDataSetState() const override { return EDataSetState::Default; }
    void VerifyCondition(EOutgoingCall) const override {}
    void VerifyCondition(EDTMCondition) const override {}
    bool IsBusy() const override { return false; }
    void SetBusy(bool) override {}
    std::wstring GetTag() const override { return L"PT-101"; }
    std::wstring GetSystemTag() const override { return L"system-tag"; }
    std::wstring GetVersionInfo() const override { return {}; }
    bool IsPrivateDialogEnabled() const override { return false; }
    void CanOpenPrivateDialog(bool) override {}
    EFdtVersion GetFdtVersion() const override { return EFdtVersion::Fdt12; }
    std::wstring GetSystemGuiLabel() const override { return {}; }
    void SetSystemGuiLabel(const std::wstring&) override {}
    void SetIsModifiedInDevice(bool) override {}
    bool IsModifiedInDevice() const override { return false; }
    std::wstring GetLanguage() const override { return {}; }

    Microsoft::WRL::ComPtr<IFdtCommunication> GetCommunication() override;
    Microsoft::WRL::ComPtr<IFdtContainer> GetContainer() override { return nullptr; }
    Microsoft::WRL::ComPtr<IDtmEvents> GetDtmEvents() override { return nullptr; }
    Microsoft::WRL::ComPtr<IDtmEvents2> GetDtmEvents2() override { return nullptr; }
    Microsoft::WRL::ComPtr<IDtmScanEvents> GetScanEvents() override { return nullptr; }
    Microsoft::WRL::ComPtr<IDtmAuditTrailEvents> GetAuditTrailEvents() override { return nullptr; }

private:
    mutable std::mutex m_lock;
    EDTMState m_state = EDTMState::CommunicationSet;
    std::vector<StateChange> m_changes;
    DWORD m_cookie;
};

// Work on a thread with a single-threaded apartment of its own, as the DTM's command worker.
class CWorker
{
public:
    explicit CWorker(std::function<void()> work);
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;
    ~CWorker();

    // Pumps this thread's messages until the work has ended; false when it has not ended within
    // the deadline.
    bool Finish(DWORD deadline = 5000);
    // What the work threw, as the framework error it became.
    const std::optional<CBaseException>& Error() const { return m_error; }

private:
    HANDLE m_done;
    std::optional<CBaseException> m_error;
    std::thread m_thread;
};

// Pumps this thread's messages until the condition holds, waking whenever `signal` is set or a
// message arrives; false when it still does not hold at the deadline.
bool PumpUntil(const std::function<bool()>& condition, HANDLE signal, DWORD deadline = 5000);

// Ends the process when a test has hung, after saying so: a hang must fail the run, not stall it.
[[noreturn]] void AbandonHungTest(const char* what);
