#include "DeviceModel/methods/BuiltInLibrary.h"

#include "DeviceModel/methods/DialogBuiltIns.h"
#include "DeviceModel/methods/HARTBuiltIns.h"
#include "DeviceModel/methods/InputBuiltIns.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "foundation/errors/BaseException.h"
#include "platform/idl/NotificationIds.h"

#include <algorithm>

CRunCancellation::CRunCancellation() : m_event(Threading::CreateManualResetEvent())
{
    if (!m_event)
        ThrowError(EFrameworkError::CannotCreateObject, L"cancel event");
}

CBuiltInLibraryBase::CBuiltInLibraryBase(std::wstring pageTitle, CMethodEnvironment* environment)
    : m_pageTitle(std::move(pageTitle)), m_environment(environment), m_answer(Threading::CreateAutoResetEvent())
{
    if (!m_answer)
        ThrowError(EFrameworkError::CannotCreateObject, L"answer event");
}

CBuiltInLibraryBase::~CBuiltInLibraryBase() = default;

void CBuiltInLibraryBase::BeginRun(ILocalVariableAccess* variables, IVirtualMemory* workingMemory, std::wstring uiKey,
                                   CRunCancellation* cancellation)
{
    m_variables = variables;
    m_workingMemory = workingMemory;
    m_uiKey = std::move(uiKey);
    m_cancellation = cancellation ? cancellation : &m_ownCancellation;
}

void CBuiltInLibraryBase::SetCurrentBuiltIn(CBuiltInUIBase* builtIn)
{
    CAutoLock hold(m_lock);
    m_current = builtIn;
}

void CBuiltInLibraryBase::ClearCurrentBuiltIn()
{
    CAutoLock hold(m_lock);
    m_current = nullptr;
    ResetEvent(m_answer.get());
}

void CBuiltInLibraryBase::SetResponse(const std::wstring& answer)
{
    CAutoLock hold(m_lock);
    if (!m_current || m_current->HasAnswer())
        return;
    m_current->SetResponse(answer);
    SetEvent(m_answer.get());
}

CBuiltInLibraryBase::EWaitResult CBuiltInLibraryBase::WaitForAnswer()
{
    const HANDLE events[] = {m_answer.get(), m_cancellation->Handle()};
    switch (WaitForMultipleObjects(2, events, FALSE, INFINITE))
    {
    case WAIT_OBJECT_0: return EWaitResult::Answered;
    case WAIT_OBJECT_0 + 1: return EWaitResult::Cancelled;
    default: ThrowError(EFrameworkError::InternalError, L"The wait for the answer of a method page failed.");
    }
}

void CBuiltInLibraryBase::SendPage(const std::wstring& pageXml, const std::wstring& uiKey) const
{
    IMethodNotifier* notifier = m_environment ? m_environment->GetNotifier() : nullptr;
    if (!notifier)
        return;
    if (uiKey.empty())
        notifier->NotifyAll(ENotifyMethodPage, pageXml);
    else
        notifier->NotifyControl(uiKey, ENotifyMethodPage, pageXml);
}

int CBuiltInLibraryBase::Acknowledge(const std::wstring& message, std::span<const int> ids)
{
    CBuiltInAcknowledge page(m_pageTitle, m_environment, m_variables, message, ids);
    page.Execute(*this);
    return 0;
}

void CBuiltInLibraryBase::PutMessage(const std::wstring& message, std::span<const int> ids)
{
    CBuiltInPutMessage page(m_pageTitle, m_environment, m_variables, message, ids);
    page.Execute(*this);
}

void CBuiltInLibraryBase::Delay(int seconds, const std::wstring& message, std::span<const int> ids)
{
    CBuiltInDelay page(m_environment, m_pageTitle, m_variables, static_cast<unsigned>(std::max(seconds, 0)), message,
                       ids);
    page.SetUIKey(m_uiKey);
    page.Execute(*this);
}

int CBuiltInLibraryBase::GetDevVarValue(const std::wstring& prompt, std::span<const int> ids, int parameterId)
{
    if (!m_workingMemory)
        ThrowError(EFrameworkError::NotInitialized, L"no working data set");
    CPrimitiveParameter* parameter = nullptr;
    {
        CParameterLockHold hold(m_workingMemory->GetLock());
        parameter = &m_workingMemory->GetPrimitiveParameter(parameterId);
    }
    CBuiltInGetDevVarValue page(m_pageTitle, prompt, m_environment, m_variables, ids, *parameter);
    page.Execute(*this);
    return page.GetStatus();
}

int CBuiltInLibraryBase::SelectFromList(const std::wstring& prompt, std::span<const int> ids,
                                        const std::wstring& options)
{
    CBuiltInSelectFromList page(m_pageTitle, m_environment, m_variables, prompt, ids, options);
    page.Execute(*this);
    return static_cast<int>(page.GetSelection());
}

int CBuiltInLibraryBase::GetLocalVarValue(const std::wstring& prompt, std::span<const int> ids,
                                          const std::wstring& variableName)
{
    CBuiltInGetLocalVarValue page(m_pageTitle, m_environment, m_variables, prompt, ids, variableName);
    page.Execute(*this);
    return page.GetStatus();
}

bool CBuiltInLibraryBase::GetDictionaryString(std::wstring key, std::span<wchar_t> buffer)
{
    const CBuiltInGetDictionaryString builtIn(std::move(key));
    const std::wstring text = builtIn.GetText();
    std::fill(buffer.begin(), buffer.end(), L'\0');
    if (!buffer.empty())
        std::copy_n(text.begin(), std::min(text.size(), buffer.size() - 1), buffer.begin());
    return builtIn.HasText();
}

int CBuiltInLibraryBase::AssignValue(int parameterId, double value)
{
    CBuiltInValueAssign assign(m_workingMemory, parameterId, value);
    assign.Execute();
    return assign.GetResult();
}

CHARTBuiltInMasks* CHARTBuiltInLibrary::HartMasks() const
{
    auto* masks = dynamic_cast<CHARTBuiltInMasks*>(GetMasks());
    if (!masks)
        ThrowError(EFrameworkError::NotInitialized, L"no HART masks");
    return masks;
}

void CHARTBuiltInLibrary::DisplayResponseStatus(int commandNumber, int responseCode)
{
    CBuiltInDisplayResponseStatus page(GetPageTitle(),
                                       GetEnvironment() ? GetEnvironment()->GetCommunicationService() : nullptr,
                                       commandNumber, responseCode);
    page.Execute(*this);
}

int CHARTBuiltInLibrary::Send(MethodCommand command, std::span<std::uint8_t, 3> status)
{
    CBuiltInSend send(GetEnvironment() ? GetEnvironment()->GetCommunicationService() : nullptr, *HartMasks(), command,
                      status, false);
    return send.Execute();
}

int CHARTBuiltInLibrary::SendCommand(MethodCommand command)
{
    CBuiltInSend send(GetEnvironment() ? GetEnvironment()->GetCommunicationService() : nullptr, *HartMasks(), command,
                      {}, true);
    return send.Execute();
}
