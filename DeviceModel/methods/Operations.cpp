#include "DeviceModel/methods/Operations.h"

#include "foundation/errors/BaseException.h"
#include "foundation/errors/ScopeExit.h"
#include "foundation/log/Logger.h"
#include "platform/idl/NotificationIds.h"

#include <mutex>
#include <utility>

COperations::COperations(CMethodEnvironment& environment)
    : m_environment(environment), m_store(std::make_unique<CMethodStore>(&environment.GetCommonServices()))
{
    m_environment.SetMethodStore(m_store.get());
}

COperations::~COperations()
{
    m_environment.SetMethodStore(nullptr);
}

IMethod* COperations::Running() const
{
    std::lock_guard hold(m_environment.GetStateLock());
    return m_running;
}

bool COperations::ExecuteMethod(int methodId, const std::wstring& controlKey)
{
    IMethod* method = nullptr;
    bool startCancelled = false;
    {
        std::lock_guard hold(m_environment.GetStateLock());
        if (m_running)
        {
            if (controlKey.empty())
                m_environment.Log(SeverityWarning,
                                  L"Possible endless recursion in Method Layer. The Method is not executed!",
                                  L"There is a method call while another method is running. This is probably an "
                                  L"Action which is calling another action");
            else
                m_environment.Log(SeverityError, L"Possible Corruption in Method Layer.",
                                  L"There is a method call while another method is running. The Method is not "
                                  L"executed!");
            return true;
        }
        startCancelled = std::exchange(m_startCancelled, false);
        if (!startCancelled)
        {
            method = m_store->GetMethod(methodId);
            m_running = method;
            // A cancellation that no page consumed belongs to an earlier run; from here on a
            // cancel reaches this one, also before its run has begun.
            if (method)
                method->GetRunCancellation().Reset();
        }
    }
    if (startCancelled)
    {
        NotifyUnrun(controlKey);
        return true;
    }
    if (!method)
    {
        NotifyUnrun(controlKey);
        return false;
    }
    const CScopeExit clearRunning([this] {
        std::lock_guard hold(m_environment.GetStateLock());
        m_running = nullptr;
    });
    method->Execute(L"", controlKey, nullptr);
    return true;
}

bool COperations::ExecuteMethodByName(const std::wstring& name, const std::wstring& controlKey)
{
    INameLookup& names = m_environment.GetCommonServices().GetNameLookup();
    if (!names.HasName(name))
    {
        m_environment.Log(SeverityError, L"Access violation!", L"There is no method with the name " + LogExcerpt(name));
        NotifyUnrun(controlKey);
        return false;
    }
    return ExecuteMethod(names.GetIDForName(name), controlKey);
}

void COperations::NotifyUnrun(const std::wstring& controlKey) const
{
    // The user interface that asked waits in method mode for the end of the method.
    if (IMethodNotifier* notifier = m_environment.GetNotifier(); notifier && !controlKey.empty())
        notifier->NotifyControl(controlKey, ENotifyMethodFinished, L"");
}

bool COperations::CancelMethod()
{
    std::lock_guard hold(m_environment.GetStateLock());
    if (!m_running)
    {
        m_environment.Log(SeverityWarning, L"Corruption in Method Layer",
                          L"There is a cancel but no method is running.");
        return false;
    }
    m_running->Cancel();
    return true;
}

bool COperations::CancelMethodOrStart()
{
    std::lock_guard hold(m_environment.GetStateLock());
    if (!m_running)
    {
        m_startCancelled = true;
        return false;
    }
    m_running->Cancel();
    return true;
}

void COperations::ForgetCancelledStart()
{
    std::lock_guard hold(m_environment.GetStateLock());
    m_startCancelled = false;
}

bool COperations::CanCancelMethod() const
{
    std::lock_guard hold(m_environment.GetStateLock());
    return !m_running || !m_running->HasAbortMethods();
}

bool COperations::SetMethodResponse(const std::wstring& answer)
{
    // The state lock stays held while the answer is parsed: the method cannot end meanwhile, and
    // the method's thread never waits for this lock while it holds the library's.
    std::lock_guard hold(m_environment.GetStateLock());
    if (!m_running)
    {
        m_environment.Log(SeverityError, L"There was a response for a method which is not running", LogExcerpt(answer));
        return false;
    }
    m_running->SetResponse(answer);
    return true;
}

IMethod* COperations::GetMethodByName(const std::wstring& name) const
{
    INameLookup& names = m_environment.GetCommonServices().GetNameLookup();
    return names.HasName(name) ? m_store->GetMethod(names.GetIDForName(name)) : nullptr;
}

bool COperations::IsMethodRunning() const
{
    return Running() != nullptr;
}
