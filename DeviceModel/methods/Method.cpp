#include "DeviceModel/methods/Method.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/Parameters.h"
#include "fdt/services/NotificationSink.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "platform/idl/NotificationIds.h"

#include <algorithm>
#include <stdexcept>

namespace
{
CMethodEnvironment* Required(CMethodEnvironment* environment)
{
    if (!environment)
        throw std::invalid_argument("A method needs its environment");
    return environment;
}
} // namespace

CMethodBase::CMethodBase(CMethodEnvironment* environment, int id, std::wstring name, std::wstring label,
                         std::wstring help, bool workingCopy)
    : m_environment(Required(environment)), m_name(std::move(name)), m_label(std::move(label)), m_help(std::move(help)),
      m_id(id), m_workingCopy(workingCopy)
{}

CMethodBase::~CMethodBase() = default;

std::wstring CMethodBase::Run(const std::wstring&, IMethod*)
{
    return {};
}

std::wstring CMethodBase::Execute(const std::wstring& argument, const std::wstring& uiKey, IMethod* calling)
{
    {
        std::lock_guard hold(m_environment->GetStateLock());
        m_calling = calling;
        // A run of its own keeps what its cancellation holds: the operations cleared it when they
        // marked the method as running, and a cancel since then is meant for this run.
        m_runCancellation = calling ? &calling->GetRunCancellation() : &m_ownCancellation;
    }
    m_uiKey = calling ? calling->GetUIKey() : uiKey;
    const bool asAbortMethod = m_runAsAbortMethod;
    m_runAsAbortMethod = false;
    bool interrupted = false;
    std::wstring result;
    try
    {
        if (!m_library)
            ThrowError(EFrameworkError::NotInitialized, L"The method has no built-in library.");
        if (m_workingCopy)
            CreateWorkingCopy();
        else
            SelectVirtualMemory();
        m_variables =
            std::make_unique<CMethodVariableVM>(nullptr, &m_environment->GetCommonServices(), L"MethodLocalVariables");
        m_library->BeginRun(m_variables.get(), m_workingMemory, m_uiKey, m_runCancellation);
        if (m_showHelpAtStart && !m_uiKey.empty() && !asAbortMethod)
            ShowHelpAtStart();
        result = Run(argument, calling);
    }
    catch (const cancel_exception&)
    {
        interrupted = true;
    }
    catch (const method_abort_exception&)
    {
        interrupted = true;
    }
    catch (const CBuiltInAbortException&)
    {
        interrupted = true;
    }
    catch (...)
    {
        interrupted = true;
        const CaughtException caught = ClassifyCurrentException(FormatSourceLocation());
        m_environment->Log(SeverityError, L"The method " + m_name + L" failed.", caught.error.GetMessage());
    }
    if (m_library)
        m_library->EndRun();
    m_variables.reset();
    if (interrupted)
        RunAbortMethods();
    else
        m_library->OnMethodFinished();
    {
        std::lock_guard hold(m_environment->GetStateLock());
        m_abortMethods.clear();
    }
    if (!calling && !m_uiKey.empty())
        NotifyFinished();
    std::lock_guard hold(m_environment->GetStateLock());
    m_activeAbortMethod = nullptr;
    // Between runs a cancel reaches the method's own cancellation, which the next start clears.
    m_runCancellation = &m_ownCancellation;
    return result;
}

void CMethodBase::NotifyFinished() const
{
    try
    {
        if (IMethodNotifier* notifier = m_environment->GetNotifier())
            notifier->NotifyControl(m_uiKey, ENotifyMethodFinished, L"");
    }
    catch (...)
    {
        const CaughtException caught = ClassifyCurrentException(FormatSourceLocation());
        m_environment->Log(SeverityError, L"The end of the method could not be notified.", caught.error.GetMessage());
    }
}

void CMethodBase::RunAbortMethods()
{
    std::vector<IMethod*> list;
    {
        std::lock_guard hold(m_environment->GetStateLock());
        list = m_abortMethods;
    }
    try
    {
        for (IMethod* method : list)
        {
            {
                std::lock_guard hold(m_environment->GetStateLock());
                m_activeAbortMethod = method;
            }
            method->SetRunAsAbortMethod(true);
            method->Execute(L"", L"", this);
        }
    }
    catch (...)
    {
        const CaughtException caught = ClassifyCurrentException(FormatSourceLocation());
        m_environment->Log(SeverityError, L"There is an exception while processing abort method list.",
                           caught.error.GetMessage());
    }
}

void CMethodBase::ShowHelpAtStart()
{
    std::wstring message =
        m_help.empty() ? GetLanguageText(L"METHOD_START_NO_HELP_AVAILABLE") : GetLanguageText(m_help);
    message += L"\n\n";
    message += GetLanguageText(L"METHOD_START_SCREEN_NOTE");
    m_library->Acknowledge(message);
}

void CMethodBase::SelectVirtualMemory()
{
    m_workingMemory = m_environment->GetParameters().GetCurrentVirtualMemory();
}

void CMethodBase::CreateWorkingCopy()
{
    m_workingMemory = nullptr;
    m_ownedWorkingCopy.reset();
    m_sourceMemory = m_environment->GetParameters().GetCurrentVirtualMemory();
    if (!m_sourceMemory)
        return;
    auto copy = std::make_unique<CVirtualMemory>(nullptr, &m_environment->GetCommonServices(), L"WorkingVM",
                                                 m_sourceMemory->IsOnlineData());
    if (const WorkingCopyInitializer& initialize = m_environment->GetWorkingCopyInitializer())
    {
        CCommonServices separate;
        initialize(*copy, separate);
    }
    {
        CParameterLockHold hold(m_sourceMemory->GetLock());
        m_sourceMemory->GetBufferAdministration()->ExportData(copy->GetDataBuffer(false));
    }
    copy->RunAllUpdaters();
    copy->AddNotificationTarget(m_uiKey);
    copy->SetNotificationSink(dynamic_cast<INotificationSink*>(m_environment->GetNotifier()));
    m_ownedWorkingCopy = std::move(copy);
    m_workingMemory = m_ownedWorkingCopy.get();
}

void CMethodBase::Cancel()
{
    std::lock_guard hold(m_environment->GetStateLock());
    m_runCancellation->Set();
}

IMethod* CMethodBase::GetActiveAbortMethod() const
{
    std::lock_guard hold(m_environment->GetStateLock());
    return m_activeAbortMethod;
}

void CMethodBase::SetResponse(const std::wstring& answer)
{
    if (IMethod* active = GetActiveAbortMethod())
        active->SetResponse(answer);
    else if (m_library)
        m_library->SetResponse(answer);
}

void CMethodBase::SetLabel(const std::wstring& label)
{
    m_label = label;
    if (m_titleFromButtonText == 0 && m_library)
        m_library->SetPageTitle(label);
}

void CMethodBase::SetButtonText(const std::wstring& text)
{
    m_buttonText = text;
    if (m_titleFromButtonText == 1 && m_library)
        m_library->SetPageTitle(text);
}

void CMethodBase::SetIcon(const std::wstring& path)
{
    m_icon = path;
    m_hasIcon = true;
}

int CMethodBase::AddAbortMethod(IMethod* method)
{
    std::lock_guard hold(m_environment->GetStateLock());
    if (m_abortMethods.size() >= MaxAbortMethods)
        return 3;
    m_abortMethods.push_back(method);
    return 0;
}

bool CMethodBase::HasAbortMethods() const
{
    std::lock_guard hold(m_environment->GetStateLock());
    return !m_abortMethods.empty();
}

void CMethodBase::RemoveAbortMethod(int methodId)
{
    try
    {
        std::lock_guard hold(m_environment->GetStateLock());
        const auto found = std::find_if(m_abortMethods.begin(), m_abortMethods.end(),
                                        [&](IMethod* method) { return method->GetId() == methodId; });
        if (found != m_abortMethods.end())
            m_abortMethods.erase(found);
    }
    catch (...)
    {
        const CaughtException caught = ClassifyCurrentException(FormatSourceLocation());
        m_environment->Log(SeverityError, L"RemoveAbortMethod failed.", caught.error.GetMessage());
    }
}

CHARTMethodBase::CHARTMethodBase(CMethodEnvironment* environment, int id, std::wstring name, std::wstring label,
                                 std::wstring help, bool workingCopy)
    : CMethodBase(environment, id, std::move(name), label, std::move(help), workingCopy),
      m_hartLibrary(std::make_unique<CHARTBuiltInLibrary>(label, environment)),
      m_hartMasks(std::make_unique<CHARTBuiltInMasks>())
{
    m_hartMasks->ResetMasks();
    m_hartLibrary->SetMasks(m_hartMasks.get());
    SetLibrary(m_hartLibrary.get());
}

CHARTMethodBase::~CHARTMethodBase() = default;

void CHARTMethodBase::SetTitleFromButtonText(bool fromButtonText)
{
    SetTitleFlag(fromButtonText ? 1 : 0);
    m_hartLibrary->SetPageTitle(fromButtonText ? GetButtonText() : GetLabel());
}
