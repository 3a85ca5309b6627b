#pragma once
// The built-in functions of one method: the calls of every compiled method body, and the meeting
// point of the method's thread and the frame's thread while a page waits for its answer.
//
// Threads: the entry functions run on the method's thread. SetResponse and the run's
// cancellation come from the frame's thread. The library's lock guards the current built-in and
// its page document; the method's thread never holds it while it waits.
#include "DeviceModel/methods/MethodServices.h"
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/Handle.h"

#include <span>
#include <string>

class CBuiltInUIBase;
class CMethodEnvironment;
class CHARTBuiltInMasks;
class IBuiltInMasks;
class ILocalVariableAccess;
class IVirtualMemory;

// The cancellation of one top-level method run: a manual-reset event that stays set from the
// cancellation until the next top-level run begins, so that every page that waits afterwards, in
// the body or in an abort method, ends at once.
class CRunCancellation
{
public:
    CRunCancellation();
    void Set() { SetEvent(m_event.get()); }
    void Reset() { ResetEvent(m_event.get()); }
    bool IsSet() const { return WaitForSingleObject(m_event.get(), 0) == WAIT_OBJECT_0; }
    HANDLE Handle() const { return m_event.get(); }

private:
    Threading::CUniqueHandle m_event;
};

class CBuiltInLibraryBase
{
public:
    CBuiltInLibraryBase(std::wstring pageTitle, CMethodEnvironment* environment);
    virtual ~CBuiltInLibraryBase();
    CBuiltInLibraryBase(const CBuiltInLibraryBase&) = delete;
    CBuiltInLibraryBase& operator=(const CBuiltInLibraryBase&) = delete;

    // After a body that ended normally.
    virtual void OnMethodFinished() {}
    virtual void SetMasks(IBuiltInMasks* masks) { m_masks = masks; }

    // Per run, on the method's thread before the body runs and after it ended.
    void BeginRun(ILocalVariableAccess* variables, IVirtualMemory* workingMemory, std::wstring uiKey,
                  CRunCancellation* cancellation);
    void EndRun() { m_variables = nullptr; }

    const std::wstring& GetPageTitle() const { return m_pageTitle; }
    void SetPageTitle(std::wstring title) { m_pageTitle = std::move(title); }
    const std::wstring& GetUIKey() const { return m_uiKey; }
    void SetUIKey(std::wstring key) { m_uiKey = std::move(key); }
    CMethodEnvironment* GetEnvironment() const { return m_environment; }
    IVirtualMemory* GetWorkingMemory() const { return m_workingMemory; }
    IBuiltInMasks* GetMasks() const { return m_masks; }
    CCriticalSection& GetLock() { return m_lock; }
    CRunCancellation& GetCancellation() const { return *m_cancellation; }

    // Synchronisation with the frame's thread; each holds the lock.
    void SetCurrentBuiltIn(CBuiltInUIBase* builtIn);
    // Also resets the answer event.
    void ClearCurrentBuiltIn();
    // Hands the answer to the waiting page, which takes only its first valid answer; without a
    // waiting page the answer is dropped. A page that cannot read the answer throws to the caller
    // and keeps waiting.
    void SetResponse(const std::wstring& answer);

    enum class EWaitResult
    {
        Answered,
        Cancelled
    };
    // Waits without time-out for the answer or the run's cancellation (the answer wins when both
    // are there). A failing wait throws.
    EWaitResult WaitForAnswer();

    // Queues a page for the run's control, or for every control when the run has no key.
    void SendPage(const std::wstring& pageXml, const std::wstring& uiKey) const;

    // Entry functions: `ids` are the parameters whose values the message embeds.
    int Acknowledge(const std::wstring& message, std::span<const int> ids = {});
    void PutMessage(const std::wstring& message, std::span<const int> ids = {});
    void Delay(int seconds, const std::wstring& message, std::span<const int> ids = {});
    int GetDevVarValue(const std::wstring& prompt, std::span<const int> ids, int parameterId);
    int SelectFromList(const std::wstring& prompt, std::span<const int> ids, const std::wstring& options);
    int GetLocalVarValue(const std::wstring& prompt, std::span<const int> ids, const std::wstring& variableName);
    // Copies at most buffer.size() - 1 characters of the key's text and a terminating zero into
    // the buffer (filled with zeros first); true when the key has a text.
    bool GetDictionaryString(std::wstring key, std::span<wchar_t> buffer);
    int AssignFloat(int parameterId, float value) { return AssignValue(parameterId, static_cast<double>(value)); }
    int AssignInteger(int parameterId, int value) { return AssignValue(parameterId, static_cast<double>(value)); }
    int AssignValue(int parameterId, double value);

private:
    std::wstring m_pageTitle;
    CMethodEnvironment* m_environment;
    std::wstring m_uiKey;
    IVirtualMemory* m_workingMemory = nullptr;
    ILocalVariableAccess* m_variables = nullptr;
    IBuiltInMasks* m_masks = nullptr;
    Threading::CUniqueHandle m_answer;
    CRunCancellation m_ownCancellation;
    CRunCancellation* m_cancellation = &m_ownCancellation;
    CCriticalSection m_lock;
    CBuiltInUIBase* m_current = nullptr;
};

class CHARTBuiltInLibrary : public CBuiltInLibraryBase
{
public:
    using CBuiltInLibraryBase::CBuiltInLibraryBase;

    void DisplayResponseStatus(int commandNumber, int responseCode);
    // The status buffer, when given, receives the response code (or communication status) twice
    // and the device status. Failures throw CBuiltInAbortException.
    int Send(MethodCommand command, std::span<std::uint8_t, 3> status);
    int SendCommand(MethodCommand command);

private:
    CHARTBuiltInMasks* HartMasks() const;
};
