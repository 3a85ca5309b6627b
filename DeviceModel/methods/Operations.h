#pragma once
// The one entry through which the DTM core, the communication service and the parameters' edit
// actions start, answer and cancel device methods. One top-level method runs at a time.
//
// Threads: ExecuteMethod and ExecuteMethodByName run a method on the calling thread (the command
// worker); the others come from the frame's thread. The running method is guarded by the
// environment's state lock, which is never held while a method runs.
#include "DeviceModel/methods/Method.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"

#include <memory>

class IMethodOperations : public IOperations
{
public:
    // False when no method of that name exists; a refusal because another method runs is true.
    virtual bool ExecuteMethodByName(const std::wstring& name, const std::wstring& controlKey) = 0;
    virtual bool CancelMethod() = 0;
    // Cancels the running method; when none runs, cancels the start of the next one, which then
    // ends at once without running (its control hears the end). For a method that its caller has
    // taken on but not started yet. True when a running method was cancelled.
    virtual bool CancelMethodOrStart() = 0;
    // Forgets a cancelled start that no method took.
    virtual void ForgetCancelledStart() = 0;
    virtual bool CanCancelMethod() const = 0;
    // An answer that the waiting page cannot read throws to the caller.
    virtual bool SetMethodResponse(const std::wstring& answer) = 0;
    virtual IMethod* GetMethod(int id) const = 0;
    // Null for an unknown name.
    virtual IMethod* GetMethodByName(const std::wstring& name) const = 0;
    virtual bool IsMethodRunning() const = 0;
};

class COperations final : public IMethodOperations
{
public:
    // Creates the method store and hands it to the environment.
    explicit COperations(CMethodEnvironment& environment);
    ~COperations() override;

    // False for an unknown id. The end of the request is notified (5001) when the key is not
    // empty, also when nothing ran because the id is unknown.
    bool ExecuteMethod(int methodId, const std::wstring& controlKey) override;
    bool ExecuteMethodByName(const std::wstring& name, const std::wstring& controlKey) override;
    bool CancelMethod() override;
    bool CancelMethodOrStart() override;
    void ForgetCancelledStart() override;
    bool CanCancelMethod() const override;
    bool SetMethodResponse(const std::wstring& answer) override;
    IMethod* GetMethod(int id) const override { return m_store->GetMethod(id); }
    IMethod* GetMethodByName(const std::wstring& name) const override;
    bool IsMethodRunning() const override;

    CMethodStore& GetMethodStore() const { return *m_store; }

private:
    IMethod* Running() const;
    // Tells the control that asked that its method has ended without running.
    void NotifyUnrun(const std::wstring& controlKey) const;

    CMethodEnvironment& m_environment;
    std::unique_ptr<CMethodStore> m_store;
    IMethod* m_running = nullptr;
    bool m_startCancelled = false; // under the state lock, as m_running
};
