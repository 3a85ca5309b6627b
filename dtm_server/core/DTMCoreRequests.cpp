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
#include "platform/threads/HandOver.h"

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
    // Nothing waits here: the frame's call returns at once, and none of its handlers runs inside
    // it. The thread's handle is closed at once; see m_shutdownLock.
    CAutoLock lock(m_shutdownLock);
    reportedLater = true;
    // A shutdown under way reports this preparation as well, once more.
    if (m_shutdownUnderWay)
    {
        ++m_reportsOwed;
        return true;
    }
    if (!Threading::BeginThread(&CDTMCoreImpl::ShutdownThread, this))
    {
        reportedLater = false;
        return false;
    }
    m_shutdownUnderWay = true;
    m_reportsOwed = 1;
    ResetEvent(m_shutdownWorkDone.get());
    if (m_shutdownThreads++ == 0)
        ResetEvent(m_shutdownThreadsEnded.get());
    return true;
}

unsigned __stdcall CDTMCoreImpl::ShutdownThread(void* argument)
{
    // The thread's code must stay loaded until its last instruction, which is the system's: once
    // the thread has counted its end, the DTM and the frame's last reference to the module may go.
    // Until then the DTM waits for it, so the module is loaded when the thread takes it here.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ShutdownThread), &module);
    {
        Threading::CApartmentScope apartment(true);
        auto& dtm = *static_cast<CDTMCoreImpl*>(argument);
        dtm.RunShutdown();
        // The last touch of the DTM: it may be gone as soon as the lock is left.
        CAutoLock lock(dtm.m_shutdownLock);
        if (--dtm.m_shutdownThreads == 0)
            SetEvent(dtm.m_shutdownThreadsEnded.get());
    }
    if (module != nullptr)
        FreeLibraryAndExitThread(module, 0);
    return 0;
}

void CDTMCoreImpl::RunShutdown()
{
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
    handover::At(handover::EPoint::ShutdownStep);
    try
    {
        m_communicationProvider.BeginRelease();
        handover::At(handover::EPoint::ShutdownStep);
        m_worker.RemoveIf(Threading::CFlushPredicate<CommandRequest>());
        handover::At(handover::EPoint::ShutdownStep);
        PushBackRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestCloseConnection, L""));
        handover::At(handover::EPoint::ShutdownStep);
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
        handover::At(handover::EPoint::ShutdownStep);
        m_worker.Stop(false);
        handover::At(handover::EPoint::ShutdownStep);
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
    EndShutdownWork();
}

void CDTMCoreImpl::EndShutdownWork()
{
    // The reports go through the frame's message loop: called from here, one would wait for the
    // frame's handler, in which the frame may release the DTM, which waits for this thread. They
    // are posted before the work counts as done, so that a release that waited for that work
    // posts its close behind them; under the lock, so that the frame's handler finds the work
    // done and a preparation accepted from now on starts a shutdown of its own.
    unsigned unposted = 0;
    handover::At(handover::EPoint::ReportPost);
    {
        CAutoLock lock(m_shutdownLock);
        for (; m_reportsOwed > 0; --m_reportsOwed)
            unposted += PostPreparedToReleaseCommunication() ? 0 : 1;
        m_shutdownUnderWay = false;
        SetEvent(m_shutdownWorkDone.get());
    }
    handover::At(handover::EPoint::ReportPost);
    for (; unposted > 0; --unposted)
        Notification().SignalPreparedToReleaseCommunication();
}

void CDTMCoreImpl::AwaitShutdown()
{
    bool underWay = false;
    {
        CAutoLock lock(m_shutdownLock);
        underWay = m_shutdownUnderWay;
    }
    // The thread's work calls the frame, whose calls reach this thread as window messages.
    const HANDLE done = m_shutdownWorkDone.get();
    if (underWay)
        WaitWithMessagePump(1, &done, false, INFINITE);
}

namespace
{
// What the DTM's end drops of the worker's queue: everything but the requests that end the
// connection and let the worker's own parent interface go, which the DTM owes the parent.
bool NotOwedToTheParent(const CommandRequest& request)
{
    const ECommandRequestKind kind = request.Kind();
    return kind != ECommandRequestKind::ERequestCloseConnection &&
           kind != ECommandRequestKind::ERequestReleaseCommunicationOptimization;
}
} // namespace

void CDTMCoreImpl::DropQueuedWork()
{
    // The worker cannot end while a method waits for an answer that no user will give. One asked
    // for just before may be listed (dropped with the rest), taken by the worker but not started
    // yet (its start is cancelled), or running (cancelled): the drop comes first, so that none is
    // taken behind the cancel.
    m_worker.RemoveIf(&NotOwedToTheParent);
    CancelStartedMethod();
}

void CDTMCoreImpl::LetThreadsFinish()
{
    m_released = true;
    m_communicationProvider.BeginRelease();
    // Nobody is there for an answer of the parent any more: every wait for one ends at once.
    m_communicationProvider.GetResponseMailbox().SetEnabled(false);
    DropQueuedWork();
    // The worker closes the connection and lets its parent interface go on its own thread, behind
    // what a shutdown queued. A worker that has stopped already refuses both.
    if (!std::exchange(m_endQueued, true))
    {
        PushBackRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestCloseConnection, L""));
        PushBackRequest(
            std::make_unique<CommandRequest>(ECommandRequestKind::ERequestReleaseCommunicationOptimization, L""));
    }
}

void CDTMCoreImpl::EndThreads()
{
    LetThreadsFinish();
    // A thread that ends may be inside a call into the frame's apartment: that call is served,
    // and nothing else of the frame's runs meanwhile. Starts are counted under the lock, on this
    // thread, so none is counted once the count was found 0.
    for (;;)
    {
        WaitServingCalls(m_shutdownThreadsEnded.get());
        CAutoLock lock(m_shutdownLock);
        if (m_shutdownThreads == 0)
            break;
    }
    m_worker.StopServingCalls();
    // A connection still open is aborted, while the parent's interface is still there.
    m_communicationProvider.Uninitialize();
}

bool CDTMCoreImpl::Callback_PrepareToRelease()
{
    m_released = true;
    // From here on no wait for the parent outlasts the provider's release limit.
    m_communicationProvider.BeginRelease();
    // Inside the frame's handler of a call of the DTM's threads nothing waits for them: the
    // decoupled release stops the worker once no such call is in flight.
    if (InsideFrameCallOfThreads())
    {
        DropQueuedWork();
        return true;
    }
    AwaitShutdown();
    if (m_worker.IsStarted())
    {
        DropQueuedWork();
        m_worker.Stop(true);
    }
    return true;
}
