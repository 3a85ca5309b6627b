// The command worker: pushing requests, their dispatch on the worker thread, the communication
// set-up and the shutdown of the device work.
#include "dtm_server/core/DTMCoreImpl.h"

#include "dtm_server/core/CoreHelpers.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/services/DocumentationService.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/base/UIManager.h"
#include "fdt/documents/FunctionManager.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/threads/ProgressTicker.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "platform/idl/NotificationIds.h"

#include <chrono>

using dtm_core::Collected;
using dtm_core::Source;

bool CDTMCoreImpl::PushBackRequest(std::unique_ptr<CommandRequest> request)
{
    return m_worker.PushBack(std::move(request));
}

bool CDTMCoreImpl::PushFrontRequest(std::unique_ptr<CommandRequest> request)
{
    return m_worker.PushFront(std::move(request));
}

void CDTMCoreImpl::StartWorker()
{
    if (!m_worker.IsStarted())
        m_worker.Start(*this, &CDTMCoreImpl::ProcessRequest);
}

void CDTMCoreImpl::ProcessRequest(CommandRequest& request)
{
    // The worker thread must outlive any failure of one request.
    request.MarkTaken();
    try
    {
        // Nothing goes over a connection that a move of the device left to the old address. The
        // kinds that only hand the parent's interface over or tell the user interfaces talk to
        // no device.
        const ECommandRequestKind kind = request.Kind();
        if (kind != ECommandRequestKind::ERequestOptimizeCommunication &&
            kind != ECommandRequestKind::ERequestReleaseCommunicationOptimization &&
            kind != ECommandRequestKind::ERequestParameterChanged)
            CloseConnectionToMovedDevice();
        // The move's own close is done by now: a connection made since, to the new address, stays.
        if (kind == ECommandRequestKind::ERequestCloseConnection && request.Data() == MovedDeviceClose)
            return;
        switch (kind)
        {
        case ECommandRequestKind::ERequestUpload: TransferParameters(ETransfer::Upload); break;
        case ECommandRequestKind::ERequestDownload: TransferParameters(ETransfer::Download); break;
        case ECommandRequestKind::ERequestCheckDeviceIdentity:
            CheckDeviceIdentity(true);
            Notification().SignalFunctionFinished(request.InvokeId(), true);
            break;
        case ECommandRequestKind::ERequestManageEditSession: HandleEditSessionRequest(request); break;
        case ECommandRequestKind::ERequestExecuteMethod: ExecuteMethodFromUI(request.Data(), request.UIKey()); break;
        case ECommandRequestKind::ERequestPrint: HandlePrintRequest(); break;
        case ECommandRequestKind::ERequestOptimizeCommunication: m_communicationProvider.BeginOptimization(); break;
        case ECommandRequestKind::ERequestReleaseCommunicationOptimization:
            m_communicationProvider.EndOptimization();
            break;
        case ECommandRequestKind::ERequestCloseConnection: CloseConnection(); break;
        case ECommandRequestKind::ERequestParameterChanged:
            GetPersistenceManager().RequestSaveIfDirty();
            GetUIManager().NotifyAll(ENotifyParameterChanged, m_tag.GetValue());
            break;
        default: break;
        }
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source("CDTMCoreImpl::ProcessRequest"));
    }
}

void CDTMCoreImpl::HandlePrintRequest()
{
    // A failed print answers nothing rather than the print before it.
    m_printResult.clear();
    Collected("CDTMCoreImpl::HandlePrintRequest", {}, [&] {
        IDocumentationService* documentation = m_deviceModel->GetDocumentationService();
        if (!documentation || CFunctionManagerImpl::GetFunctionId(m_printFunctionCall) != 3)
            return;
        UploadConsistentDataSet();
        const bool consistent = m_identityCheckState == 1;
        const XmlDocumentPtr call = GetXMLLoader().LoadFromString(m_printFunctionCall, false, g_FdtNamespaceManager);
        // The online view prints from its print layout, registered as function 200.
        CXMLUtilities::SetNodeValue(call.Get(), L"//@func:functionId", L"200");
        m_printFunctionCall = XmlDom::Xml(*call.Get());
        m_printResult = documentation->GetFunctionDocumentation(m_printFunctionCall, consistent);
    });
    SetEvent(m_printDone.get());
}

void CDTMCoreImpl::CloseConnection()
{
    try
    {
        if (m_hartAccess.IsConnected())
            m_hartAccess.Disconnect();
    }
    catch (...)
    {
        m_hartAccess.Abort();
    }
}

bool CDTMCoreImpl::Callback_SetCommunication()
{
    bool result = false;
    try
    {
        // A frame may release the communication as soon as the connection is closed, before the
        // shutdown thread has stopped the worker and uninitialised the provider: both must be done
        // before they are started again, or that thread stops the new worker.
        AwaitShutdown();
        m_identityCheckState = 0;
        m_consistencyFailed = false;
        if (IOnlineConsistencyService* consistency = m_deviceModel->GetOnlineConsistencyService())
            consistency->InvalidateOnlineDataSet();
        m_communicationProvider.Initialize(&Status(), &FrameInterfaces());
        if (m_settings.dispatchMessagesWhileWaiting)
            m_communicationProvider.GetResponseMailbox().SetMessagePumping(true);
        m_hartAccess.SetCommunicationProvider(&m_communicationProvider);
        m_hartAccess.SetConnectionSettings(m_tag.GetValue(), m_slaveAddress.GetSlaveAddress(), L"");
        ClearCommunicationOptimizer();
        StartWorker();
        // Only a running worker makes the communication usable.
        result = m_worker.IsStarted();
        PushFrontRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestOptimizeCommunication, L""));
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source("CDTMCoreImpl::Callback_SetCommunication"));
    }
    return result;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool& reportedLater)
{
    if (IMethodOperations* operations = Operations();
        operations && operations->IsMethodRunning() && !operations->CanCancelMethod())
    {
        Notification().SignalError(GetLanguageText(L"METHOD_CANNOT_CANCEL"));
        reportedLater = false;
        return false;
    }
    for (;;)
    {
        Threading::CUniqueHandle ending;
        {
            CAutoLock lock(m_shutdownLock);
            // A shutdown under way reports for this call too.
            if (ShutdownUnderWay())
            {
                reportedLater = true;
                return true;
            }
            if (!m_shutdownThread)
            {
                ResetEvent(m_shutdownWorkDone.get());
                m_shutdownThread = Threading::BeginThread(&CDTMCoreImpl::ShutdownThread, this);
                reportedLater = m_shutdownThread != nullptr;
                return reportedLater;
            }
            // The last shutdown's thread has done its work and only ends: its handle is not given
            // up before it has ended.
            ending = std::move(m_shutdownThread);
        }
        // Outside the lock: a call that the wait dispatches may start a shutdown meanwhile.
        const HANDLE thread = ending.get();
        WaitWithMessagePump(1, &thread, false, INFINITE);
    }
}

unsigned __stdcall CDTMCoreImpl::ShutdownThread(void* dtm)
{
    static_cast<CDTMCoreImpl*>(dtm)->RunShutdown();
    return 0;
}

void CDTMCoreImpl::RunShutdown()
{
    Threading::CApartmentScope apartment(true);
    CProgressForwarder<IDTMNotification> progress(Notification());
    std::unique_ptr<CProgressTicker> ticker;
    // Whatever fails, the frame hears that the communication may go: it waits for nothing else.
    try
    {
        ticker = CProgressTicker::Create();
        if (ticker->Initialize(progress, nullptr, true))
            ticker->RunProgress(std::chrono::milliseconds(500), 10, GetLanguageText(L"DTMCOREIMPL_SHUTDOWN_THREAD"));
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source("CDTMCoreImpl::ShutdownThread"));
    }
    try
    {
        m_communicationProvider.BeginRelease();
        m_worker.RemoveIf(Threading::CFlushPredicate<CommandRequest>());
        PushBackRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestCloseConnection, L""));
        auto last =
            std::make_unique<CommandRequest>(ECommandRequestKind::ERequestReleaseCommunicationOptimization, L"");
        ResetEvent(m_shutdownRequestsDone.get());
        last->SignalWhenDone(m_shutdownRequestsDone.get());
        PushBackRequest(std::move(last));
        // A method that waits for the user would keep the worker from the two requests. It may be
        // one that was still starting when the release began: each run is cancelled once seen.
        bool cancelled = false;
        const HANDLE done = m_shutdownRequestsDone.get();
        while (WaitForSingleObject(done, 50) == WAIT_TIMEOUT)
        {
            IMethodOperations* operations = Operations();
            const bool running = operations && operations->IsMethodRunning();
            if (running && !cancelled)
                operations->CancelMethod();
            cancelled = running;
        }
        m_worker.Stop(false);
        m_communicationProvider.Uninitialize();
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source("CDTMCoreImpl::ShutdownThread"));
    }
    if (ticker)
    {
        try
        {
            ticker->Stop(true);
            ticker->Terminate();
        }
        catch (...)
        {
            LogCurrent(GetTag(), Source("CDTMCoreImpl::ShutdownThread"));
        }
    }
    // The report goes through the frame's message loop: called from here, it would wait for the
    // frame's handler, in which the frame may release the DTM, which waits for this thread. It is
    // posted before the work counts as done, so that a release that waited for that work posts
    // its close behind it; under the lock, so that the frame's handler finds the work done.
    bool posted = false;
    {
        CAutoLock lock(m_shutdownLock);
        posted = PostPreparedToReleaseCommunication();
        SetEvent(m_shutdownWorkDone.get());
    }
    if (!posted)
        Notification().SignalPreparedToReleaseCommunication();
}

void CDTMCoreImpl::AwaitShutdown()
{
    bool started = false;
    {
        CAutoLock lock(m_shutdownLock);
        started = m_shutdownThread != nullptr;
    }
    // The thread's work calls the frame, whose calls reach this thread as window messages.
    const HANDLE done = m_shutdownWorkDone.get();
    if (started)
        WaitWithMessagePump(1, &done, false, INFINITE);
}

bool CDTMCoreImpl::Callback_PrepareToRelease()
{
    m_released = true;
    // From here on no wait for the parent outlasts the provider's release limit.
    m_communicationProvider.BeginRelease();
    AwaitShutdown();
    if (m_worker.IsStarted())
    {
        // The worker cannot end while a method waits for an answer that no user will give. One
        // asked for just before may be listed (dropped with the rest), taken by the worker but
        // not started yet (its start is cancelled), or running (cancelled): the drop comes
        // first, so that none is taken behind the cancel.
        m_worker.RemoveIf(Threading::CFlushPredicate<CommandRequest>());
        CancelStartedMethod();
        m_worker.Stop(true);
    }
    return true;
}
