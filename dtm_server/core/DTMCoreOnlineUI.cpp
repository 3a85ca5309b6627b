// The private interfaces of the online user interface: layouts, views and values, messages,
// device methods, the edit sessions, and their work on the worker thread.
#include "dtm_server/core/DTMCoreImpl.h"

#include "dtm_server/core/CoreHelpers.h"

#include "DeviceModel/commands/CommandData.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/description/UIService.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/IndexArray.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/services/DocumentationService.h"
#include "DeviceModel/services/ObserveService.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"
#include "fdt/base/DTMStateMachine.h"
#include "fdt/base/UIManager.h"
#include "fdt/base/UserDialog.h"
#include "fdt/documents/UILayoutWriter.h"
#include "fdt/documents/UserInfo.h"
#include "foundation/errors/BaseException.h"
#include "foundation/errors/ScopeExit.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/threads/EditSessionPredicate.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "platform/idl/NotificationIds.h"

#include <atomic>
#include <memory>

namespace
{
constexpr int LoopWarningList = 46001;

// The parameter id that an edit-session request carries as unsigned decimal text; another text
// throws.
std::int32_t ParameterIdOf(const std::wstring& data)
{
    return static_cast<std::int32_t>(CConversions::to_unsigned_long(data, 10));
}

std::vector<std::uint8_t> BytesOf(const CPrimitiveParameter& parameter)
{
    const auto data = parameter.GetData();
    return {data.begin(), data.end()};
}

template <class T>
HRESULT Preset(T* out, T value)
{
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}
} // namespace

using dtm_core::Collected;
using dtm_core::Copy;
using dtm_core::Source;

IUIService& CDTMCoreImpl::UI() const
{
    IUIService* ui = m_deviceModel ? m_deviceModel->GetUIService() : nullptr;
    if (ui == nullptr)
        ThrowError(EFrameworkError::NotInitialized, L"UI service");
    return *ui;
}

CCommunicationService& CDTMCoreImpl::Communication() const
{
    CCommunicationService* communication = m_deviceModel ? m_deviceModel->GetCommunicationService() : nullptr;
    if (communication == nullptr)
        ThrowError(EFrameworkError::NotInitialized, L"communication service");
    return *communication;
}

HRESULT CDTMCoreImpl::Guarded(const char* operation, const std::function<void()>& body)
{
    try
    {
        body();
        return S_OK;
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source(operation));
        return E_FAIL;
    }
}

// IParameterAccess: the read side ------------------------------------------------------------

HRESULT CDTMCoreImpl::GetLayoutDescription(BSTR progId, long dataSet, BSTR* layout)
{
    if (FAILED(Preset<BSTR>(layout, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetLayoutDescription",
                   [&] { *layout = Copy(UI().GetLayoutDescription(&GetUserInfo(), XmlDom::ToText(progId), dataSet)); });
}

HRESULT CDTMCoreImpl::GetViewData(BSTR progId, long dataSet, long menuId, BSTR* viewData)
{
    if (FAILED(Preset<BSTR>(viewData, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetViewData", [&] {
        *viewData = Copy(UI().GetViewData(&GetUserInfo(), XmlDom::ToText(progId), dataSet, menuId));
    });
}

HRESULT CDTMCoreImpl::GetViewDataOfControls(long dataSet, BSTR listOfControls, BSTR* viewData)
{
    if (FAILED(Preset<BSTR>(viewData, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetViewData",
                   [&] { *viewData = Copy(UI().GetViewData(dataSet, XmlDom::ToText(listOfControls))); });
}

HRESULT CDTMCoreImpl::GetParameterDescription(long dataSet, long parameterId, long* parameterType, BSTR* controlData)
{
    // The type is read as well as written: both pointers are checked before anything is done.
    if (parameterType == nullptr || FAILED(Preset<BSTR>(controlData, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetParameterDescription", [&] {
        std::int32_t type = *parameterType;
        *controlData = Copy(UI().GetParameterDescription(dataSet, parameterId, &type));
        *parameterType = type;
    });
}

HRESULT CDTMCoreImpl::SetEngineeringValue(long dataSet, long parameterId, BSTR text, BSTR* errorText)
{
    // Without a place for the error text the value is not set: a refusal would go unseen.
    if (FAILED(Preset<BSTR>(errorText, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::SetEngineeringValue", [&] {
        const std::wstring value = XmlDom::ToText(text);
        *errorText = Copy(dataSet == 2 ? SetOnlineValue(parameterId, value)
                                       : UI().SetEngineeringValue(dataSet, parameterId, value, nullptr));
    });
}

std::wstring CDTMCoreImpl::SetOnlineValue(std::int32_t parameterId, const std::wstring& text)
{
    IVirtualMemory& online = DataSet(2);
    CParameterLockHold hold(online.GetLock());
    const auto* parameter = online.HasParameter(parameterId)
                                ? dynamic_cast<const CPrimitiveParameter*>(online.GetParameter(parameterId))
                                : nullptr;
    std::vector<std::uint8_t> before = parameter != nullptr ? BytesOf(*parameter) : std::vector<std::uint8_t>();
    std::wstring auditEvent;
    const std::wstring error =
        UI().SetEngineeringValue(2, parameterId, text, parameter != nullptr ? &auditEvent : nullptr);
    if (parameter == nullptr || !error.empty())
        return error;
    EditedValue& edited = m_editedValues[parameterId];
    // Not what the last edit left: it came from the device since, over the earlier edits.
    if (edited.edited != before)
    {
        edited.device = std::move(before);
        edited.auditEvents.clear();
    }
    edited.edited = BytesOf(*parameter);
    if (!auditEvent.empty())
        edited.auditEvents.push_back(std::move(auditEvent));
    return error;
}

HRESULT CDTMCoreImpl::GetFunctionCallKind(BSTR functionCall, long* kind)
{
    // Any other function leaves the caller's value as it was.
    if (kind == nullptr)
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetFunctionCallKind", [&] {
        const XmlDocumentPtr document =
            GetXMLLoader().LoadFromString(XmlDom::ToText(functionCall), false, g_NullNamespaceManager);
        XmlDom::SetProperty(*document.Get(), L"SelectionNamespaces", L"xmlns:func='x-schema:DTMFunctionsSchema.xml'");
        const std::int32_t id =
            CConversions::to_long(CXMLUtilities::GetNodeValue(document.Get(), L"//@func:functionId", false), 10);
        if (id == 3)
            *kind = 2;
        else if (id == 2)
            *kind = 1;
    });
}

HRESULT CDTMCoreImpl::GetLayoutDescriptionForMenu(BSTR progId, long dataSet, long menuId, BSTR* layout)
{
    if (FAILED(Preset<BSTR>(layout, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetLayoutDescriptionForMenu", [&] {
        *layout = Copy(UI().GetLayoutDescriptionForMenu(&GetUserInfo(), XmlDom::ToText(progId), dataSet, menuId));
    });
}

HRESULT CDTMCoreImpl::GetObserveUIParameters(BSTR* parameters)
{
    if (FAILED(Preset<BSTR>(parameters, nullptr)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::GetObserveUIParameters", [&] {
        IObserveService* observe = m_deviceModel->GetObserveService();
        *parameters = Copy(observe ? observe->GetObserveUIParams() : std::wstring());
    });
}

// IUserInteraction ----------------------------------------------------------------------------

HRESULT CDTMCoreImpl::ShowMessage(long messageType, BSTR title, BSTR text)
{
    return Guarded("CDTMCoreImpl::ShowMessage", [&] {
        CUserDialog(&ContainerServices()).ShowMessage(messageType, XmlDom::ToText(title), XmlDom::ToText(text));
    });
}

HRESULT CDTMCoreImpl::ShowDialog(long messageType, BSTR title, BSTR text, long buttons, long defaultButton,
                                 long* answer)
{
    if (answer == nullptr)
        return E_POINTER;
    *answer = 0;
    return Guarded("CDTMCoreImpl::ShowDialog", [&] {
        *answer = CUserDialog(&ContainerServices())
                      .ShowDialog(messageType, XmlDom::ToText(title), XmlDom::ToText(text), buttons, defaultButton);
    });
}

// IMethodInteraction ----------------------------------------------------------------------------

HRESULT CDTMCoreImpl::ExecuteMethod(BSTR uiKey, BSTR methodName, VARIANT_BOOL* accepted)
{
    if (FAILED(Preset<VARIANT_BOOL>(accepted, VARIANT_FALSE)))
        return E_POINTER;
    Guarded("CDTMCoreImpl::ExecuteMethod", [&] {
        const std::wstring key = XmlDom::ToText(uiKey);
        auto request = std::make_unique<CommandRequest>(ECommandRequestKind::ERequestExecuteMethod, L"",
                                                        XmlDom::ToText(methodName), key);
        // An accepted method that never runs still ends for the user interface, which waits for
        // its end; a refused one is answered false and says nothing more.
        const auto pushed = std::make_shared<std::atomic<bool>>(false);
        {
            CAutoLock methods(m_methodLock);
            ++m_methodRequests;
        }
        request->OnDropped([this, key, pushed] {
            {
                CAutoLock methods(m_methodLock);
                --m_methodRequests;
            }
            if (*pushed && !key.empty())
                GetUIManager().NotifyControl(key, ENotifyMethodFinished, L"");
        });
        // Once the communication's release has begun, a method would be listed behind the
        // shutdown's last request. The shutdown cancels only what runs before that request, and it
        // stops the worker by letting it run what is listed: the method's wait for the user would
        // hold the release for ever.
        CAutoLock lock(m_shutdownLock);
        if (m_shutdownUnderWay)
            return;
        if (PushBackRequest(std::move(request)))
        {
            *pushed = true;
            *accepted = VARIANT_TRUE;
        }
    });
    return S_OK;
}

HRESULT CDTMCoreImpl::CancelMethod(BSTR, VARIANT_BOOL* done)
{
    if (FAILED(Preset<VARIANT_BOOL>(done, VARIANT_FALSE)))
        return E_POINTER;
    IMethodOperations* operations = Operations();
    if (operations == nullptr)
        return E_FAIL;
    return Guarded("CDTMCoreImpl::CancelMethod", [&] {
        CancelStartedMethod();
        *done = VARIANT_TRUE;
    });
}

void CDTMCoreImpl::CancelStartedMethod()
{
    IMethodOperations* operations = Operations();
    if (operations == nullptr)
        return;
    CAutoLock methods(m_methodLock);
    if (operations->IsMethodRunning())
    {
        operations->CancelMethod();
        return;
    }
    // The cancel does not say whose method it means, so it never takes one off the queue: that
    // may be another window's. Of the methods asked for and not ended, those not listed any more
    // are taken by the worker and not started yet: that start is cancelled.
    const auto isMethod = [](const CommandRequest& request) {
        return request.Kind() == ECommandRequestKind::ERequestExecuteMethod;
    };
    if (m_methodRequests > m_worker.CountIf(isMethod))
        operations->CancelMethodOrStart();
}

HRESULT CDTMCoreImpl::SetMethodResponse(BSTR answer, VARIANT_BOOL* done)
{
    if (FAILED(Preset<VARIANT_BOOL>(done, VARIANT_FALSE)))
        return E_POINTER;
    IMethodOperations* operations = Operations();
    if (operations == nullptr)
        return E_FAIL;
    return Guarded("CDTMCoreImpl::SetMethodResponse", [&] {
        operations->SetMethodResponse(XmlDom::ToText(answer));
        *done = VARIANT_TRUE;
    });
}

void CDTMCoreImpl::ExecuteMethodFromUI(const std::wstring& methodName, const std::wstring& uiKey)
{
    IMethodOperations* operations = Operations();
    // However the run ends, a cancel from now on is for a later method.
    const CScopeExit end([&] {
        CAutoLock methods(m_methodLock);
        --m_methodRequests;
        if (operations != nullptr)
            operations->ForgetCancelledStart();
    });
    if (operations == nullptr)
        return;
    // A window that closed while its method waited cancelled nothing of the queue: the method
    // ends here, unrun, and sends no page that nobody would answer.
    if (!uiKey.empty() && !GetUIManager().IsControlRegistered(uiKey, -1))
    {
        GetUIManager().NotifyControl(uiKey, ENotifyMethodFinished, L"");
        return;
    }
    m_methodRunning = true;
    Notification().SignalFunctionChanged();
    // After a failure the method's own end was never reached: the user interface still waits for it.
    if (!Collected("CDTMCoreImpl::ExecuteMethodFromUI", GetTag(),
                   [&] { operations->ExecuteMethodByName(methodName, uiKey); }) &&
        !uiKey.empty())
        GetUIManager().NotifyControl(uiKey, ENotifyMethodFinished, L"");
    m_methodRunning = false;
    Notification().SignalFunctionChanged();
}

// Edit actions on the worker thread -------------------------------------------------------------

void CDTMCoreImpl::ExecutePreEditActions(int dataSet, const std::wstring& listOfControls)
{
    RunEditAction(GetLanguageText(L"PREEDIT_ACTION_DEVICE_DISCONNECT"),
                  [&] { UI().ExecutePreEditActions(dataSet, listOfControls); });
}

void CDTMCoreImpl::ExecutePostEditAction(int dataSet, std::int32_t parameterId)
{
    RunEditAction(GetLanguageText(L"POSTEDIT_ACTION_DEVICE_DISCONNECT"),
                  [&] { UI().ExecutePostEditAction(dataSet, parameterId); });
}

void CDTMCoreImpl::RunEditAction(const std::wstring& disconnectedText, const std::function<void()>& action)
{
    // The user interface shows the action's page until it hears the end, whatever happens.
    try
    {
        IIdentificationService* identification = m_deviceModel->GetIdentificationService();
        if (identification && identification->IsExpectedDeviceTypeConnected())
            action();
        else
            Notification().SignalError(disconnectedText);
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source("CDTMCoreImpl::RunEditAction"));
    }
    GetUIManager().NotifyAll(ENotifyEditAction, L"");
}

bool CDTMCoreImpl::ExecuteCommandFromOnlineView(int subKind, const std::wstring& command)
{
    if (subKind != static_cast<int>(EEditSessionAction::EExecuteCommand))
        return false;
    CommunicationRequest request;
    request.kind = CommunicationRequest::ExecuteCommand;
    request.commandIdentifier = command;
    Communication().HandleCommunicationRequest(&request);
    return true;
}

void CDTMCoreImpl::ReadParameterFromDevice(std::int32_t parameterId)
{
    // The zero corrections come in one transaction of their own.
    if (parameterId >= 43 && parameterId <= 47)
    {
        if (auto* hart = dynamic_cast<IHARTCommunication*>(m_deviceModel->GetCommunicationService()))
            hart->ExecuteCommand(CCommandIdentifier(194, 0));
        return;
    }
    CommunicationRequest request;
    request.kind = CommunicationRequest::ReadParameter;
    request.parameterId = parameterId;
    Communication().HandleCommunicationRequest(&request);
}

void CDTMCoreImpl::WriteParameterToDevice(std::int32_t parameterId, const ParameterWrite* write)
{
    IVirtualMemory& online = DataSet(2);
    const ParameterWrite unprepared;
    const ParameterWrite& own = write != nullptr ? *write : unprepared;
    std::vector<std::uint8_t> deviceValue = own.device;
    bool warn = false;
    {
        CParameterLockHold hold(online.GetLock());
        // A read since the user set the value (one that was on the wire then, or the consistency
        // upload before this write) stored the device's value over it: that is the device's value
        // now, and the user's goes back for the write.
        if (const auto current = online.GetPrimitiveParameter(parameterId).GetData();
            !own.written.empty() && !std::ranges::equal(current, own.written))
        {
            deviceValue.assign(current.begin(), current.end());
            online.CompareValue(parameterId, own.written);
        }
        if (const auto* list = dynamic_cast<CHARTIndexArray*>(online.GetParameter(LoopWarningList)))
            for (std::size_t index = 0; index < list->GetElementCount() && !warn; ++index)
                warn = list->GetParameterIdAtIndex(static_cast<int>(index)) == parameterId;
    }
    if (warn && ShowDialog(0, GetLanguageText(L"DTMCOREIMPL_DEVICE_LOOP_WARNING_VARIABLES_DLG_TITLE"),
                           GetLanguageText(L"DTMCOREIMPL_DEVICE_LOOP_WARNING_VARIABLES_MSG"), 2,
                           4) == static_cast<int>(EMessageResult::Cancel))
    {
        AbandonWrite(parameterId, own.written, deviceValue);
        return;
    }
    // What a write request does, but with its outcome. A failure that throws, or a device that
    // refuses the value by response code (write protection, too large, too small), leaves the
    // events unsent; the reply's parameters are no longer valid then.
    switch (Communication().WriteParameter(parameterId, true))
    {
    case EWriteOutcome::Accepted:
        if (IAuditService* audit = m_deviceModel->GetAuditService())
            audit->CommitEvents(own.auditEvents);
        break;
    case EWriteOutcome::Refused: break;
    case EWriteOutcome::NothingToWrite:
    case EWriteOutcome::PreWriteActionFailed: AbandonWrite(parameterId, own.written, deviceValue); break;
    }
}

void CDTMCoreImpl::AbandonWrite(std::int32_t parameterId, std::span<const std::uint8_t> writtenValue,
                                std::span<const std::uint8_t> deviceValue)
{
    if (!m_deviceModel)
        return;
    IVirtualMemory& online = DataSet(2);
    {
        CParameterLockHold hold(online.GetLock());
        CPrimitiveParameter& parameter = online.GetPrimitiveParameter(parameterId);
        // A read or a later edit since then is newer than both values.
        if (!deviceValue.empty() && !writtenValue.empty() && std::ranges::equal(parameter.GetData(), writtenValue))
            parameter.SetData(deviceValue);
    }
    GetUIManager().NotifyAll(ENotifyParameterInvalidated, CConversions::to_string(parameterId));
}

void CDTMCoreImpl::PrepareWrite(CommandRequest& request, std::int32_t parameterId)
{
    IVirtualMemory& online = DataSet(2);
    CParameterLockHold hold(online.GetLock());
    ParameterWrite write;
    write.written = BytesOf(online.GetPrimitiveParameter(parameterId));
    write.device = write.written;
    if (const auto edited = m_editedValues.find(parameterId); edited != m_editedValues.end())
    {
        // The value the user's edit left is still there: the device's is the one before the edit,
        // and the edit's events go with this write. Otherwise a read brought the device's value
        // since, which the write sends back: no change.
        if (edited->second.edited == write.written)
        {
            write.device = std::move(edited->second.device);
            write.auditEvents = std::move(edited->second.auditEvents);
        }
        m_editedValues.erase(edited);
    }
    request.OnDropped([this, parameterId, written = write.written, device = write.device] {
        AbandonWrite(parameterId, written, device);
    });
    request.SetWrite(std::move(write));
}

void CDTMCoreImpl::RequestPrinting(const std::wstring& documentationId)
{
    if (IDocumentationService* documentation = m_deviceModel->GetDocumentationService())
        documentation->RequestPrinting(std::to_wstring(CConversions::to_long(documentationId, 10)));
}

bool CDTMCoreImpl::ExecuteManageEditSessionFromOnlineView(int subKind, const std::wstring& data,
                                                          const ParameterWrite* write)
{
    using Action = EEditSessionAction;
    const auto action = static_cast<Action>(subKind);
    if (action == Action::ECancelConsistencyUpload)
        return true;
    if (action == Action::EPrintDocumentation)
    {
        RequestPrinting(data);
        return true;
    }
    // Nothing is read from or written to a device whose identity was not checked on this
    // connection. The upload alone connects nothing that is not needed: after the parent ended
    // the connection, a window's start-up checks leave it closed.
    if (action == Action::EReadParameter || action == Action::EWriteParameter || action == Action::EExecuteCommand)
        ForgetIdentityOfAnotherConnection();
    // A failed consistency upload is started again only by an explicit upload or a write.
    UploadConsistentDataSet(action == Action::EConsistencyUpload || action == Action::EWriteParameter);
    if (m_identityCheckState != 1)
    {
        if (action == Action::EWriteParameter && write != nullptr)
            AbandonWrite(ParameterIdOf(data), write->written, write->device);
        return false;
    }
    // A failed exchange leaves no record here: the communication service has reported it.
    try
    {
        switch (action)
        {
        case Action::EReadParameter: ReadParameterFromDevice(ParameterIdOf(data)); break;
        case Action::EWriteParameter: WriteParameterToDevice(ParameterIdOf(data), write); break;
        case Action::EExecuteCommand: ExecuteCommandFromOnlineView(subKind, data); break;
        default: break;
        }
    }
    catch (...)
    {
        static_cast<void>(CollectCurrent(Source("CDTMCoreImpl::ExecuteManageEditSessionFromOnlineView")));
    }
    return true;
}

void CDTMCoreImpl::HandleEditSessionRequest(const CommandRequest& request)
{
    using Action = EEditSessionAction;
    const std::wstring& data = request.Data();
    const long dataSet = request.DataSetId();
    const auto action = static_cast<Action>(request.SubKind());
    // The user interface shows an edit action's page until it hears the end: an action that does
    // not run here (no device model, no communication, the offline data set, a failure before it)
    // is ended all the same.
    bool editActionEnded = action != Action::EExecutePreEditActions && action != Action::EExecutePostEditAction;
    const CScopeExit endEditAction([this, &editActionEnded] {
        if (editActionEnded)
            return;
        try
        {
            GetUIManager().NotifyAll(ENotifyEditAction, L"");
        }
        catch (...)
        {
            // Nothing leaves the worker's handler; the notification is only queued anyway.
        }
    });
    if (!m_deviceModel)
        return;
    // A failure ends the request silently: the services report their own.
    try
    {
        const bool communicationSet = IsCommunicationSetNow();
        if (IsOnlineDataSet(dataSet))
        {
            if (communicationSet && action == Action::EExecutePreEditActions)
            {
                editActionEnded = true;
                ExecutePreEditActions(dataSet, data);
                ExecuteManageEditSessionFromOnlineView(request.SubKind(), data);
            }
            else if (communicationSet && action == Action::EExecutePostEditAction)
            {
                const std::int32_t parameterId = ParameterIdOf(data);
                editActionEnded = true;
                ExecutePostEditAction(dataSet, parameterId);
                ExecuteManageEditSessionFromOnlineView(request.SubKind(), data);
            }
            else if (communicationSet)
                ExecuteManageEditSessionFromOnlineView(request.SubKind(), data, &request.Write());
            else if (action == Action::EPrintDocumentation)
                RequestPrinting(data);
            else if (action == Action::EWriteParameter)
                AbandonWrite(ParameterIdOf(data), request.Write().written, request.Write().device);
            return;
        }
        switch (action)
        {
        case Action::EPrintDocumentation: RequestPrinting(data); break;
        case Action::EApplyOfflineEdits: ApplyDataSetEdits(dataSet); break;
        case Action::EDiscardOfflineEdits: DiscardDataSetEdits(dataSet); break;
        case Action::EUserDocumentation:
        {
            const XmlDocumentPtr document = GetXMLLoader().LoadFromString(data, true, g_FdtNamespaceManager);
            const std::wstring functionId =
                CXMLUtilities::GetAttributeValue(document.Get(), L"//UserDocumentation", L"functionId", false);
            const std::wstring text =
                CXMLUtilities::GetNodeValue(document.Get(), L"//UserDocumentation/DocumentationData", false);
            if (IDocumentationService* documentation = m_deviceModel->GetDocumentationService())
                documentation->RegisterFunctionDocumentation(
                    static_cast<std::int32_t>(CConversions::to_unsigned_long(functionId, 10)), text);
            break;
        }
        case Action::ELogAuditEvent:
            if (IAuditService* audit = m_deviceModel->GetAuditService(); audit && audit->StartTransaction())
            {
                audit->LogStandardEvent(data);
                audit->StopTransaction();
            }
            break;
        default: break;
        }
    }
    catch (...)
    {}
}

// The edit sessions on the frame's thread -------------------------------------------------------

bool CDTMCoreImpl::QueueConsistencyUpload(long dataSet)
{
    ClearCommunicationOptimizer();
    // An explicit upload may try again after a failure.
    m_consistencyFailed = false;
    const bool pushed = PushFrontRequest(
        std::make_unique<CommandRequest>(ECommandRequestKind::ERequestManageEditSession, dataSet,
                                         static_cast<int>(EEditSessionAction::EConsistencyUpload), L"", L"", L""));
    if (pushed)
        SetDeviceReadPending(true);
    return pushed;
}

bool CDTMCoreImpl::PushEditRequest(std::unique_ptr<CommandRequest> request, bool front)
{
    return front ? PushFrontRequest(std::move(request)) : PushBackRequest(std::move(request));
}

void CDTMCoreImpl::SendEditActionPage()
{
    const XmlDocumentPtr page =
        GetXMLLoader().LoadFromString(L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t"
                                      L"</ControlData>\t<Response>\t</Response></MethodPage>",
                                      false, g_NullNamespaceManager);
    CUILayoutWriter writer(page);
    writer.AddGenericView(1, ELayoutKind::SingleColumn, false, 0);
    writer.AddCaptionControl(1, CStringUtilities::Trim(GetLanguageText(L"DTMCOREIMPL_EDITACTION_RUN")));
    GetUIManager().NotifyAll(ENotifyEditSession, XmlDom::Xml(*page.Get()));
}

HRESULT CDTMCoreImpl::RequestParameterRead(long dataSet, BSTR requesterKey, long parameterId, long priority,
                                           VARIANT_BOOL* queued)
{
    if (FAILED(Preset<VARIANT_BOOL>(queued, VARIANT_FALSE)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::RequestParameterRead", [&] {
        IVirtualMemory& online = DataSet(2);
        {
            CParameterLockHold hold(online.GetLock());
            CPrimitiveParameter& parameter = online.GetPrimitiveParameter(parameterId);
            if (!parameter.HasDeviceAccess())
                return;
            if (Status().GetState() != EDTMState::Online)
            {
                parameter.SetValueValid(false);
                online.SignalParameterEvent(ENotifyParameterInvalidated, parameterId);
                return;
            }
        }
        auto request = std::make_unique<CommandRequest>(
            ECommandRequestKind::ERequestManageEditSession, dataSet,
            static_cast<int>(EEditSessionAction::EReadParameter),
            CConversions::to_string(static_cast<unsigned long>(parameterId)), XmlDom::ToText(requesterKey), L"");
        const bool front = priority == VARIANT_TRUE;
        bool pushed = false;
        bool refused = false;
        if (ICommunicationOptimizer* optimizer = Optimizer())
        {
            if (optimizer->IsCommandNeeded(parameterId))
            {
                pushed = PushEditRequest(std::move(request), front);
                refused = !pushed;
                if (pushed)
                    optimizer->AddParameter(parameterId);
            }
        }
        else
        {
            pushed = PushEditRequest(std::move(request), front);
            refused = !pushed;
        }
        if (pushed)
        {
            SetDeviceReadPending(true);
            *queued = VARIANT_TRUE;
            return;
        }
        if (refused || !CDTMStateMachine::IsCommunicationSetState(Status().GetState()))
            if (m_deviceModel->GetCommunicationService() != nullptr)
            {
                CCommunicationService& communication = *m_deviceModel->GetCommunicationService();
                communication.GetCommandAssembler().InvalidateReplyParameters(
                    communication.GetCommandIdentifierForParameterRead(parameterId));
            }
    });
}

HRESULT CDTMCoreImpl::RequestParameterWrite(long dataSet, BSTR requesterKey, long parameterId, long priority,
                                            VARIANT_BOOL* queued)
{
    if (FAILED(Preset<VARIANT_BOOL>(queued, VARIANT_FALSE)))
        return E_POINTER;
    return Guarded("CDTMCoreImpl::RequestParameterWrite", [&] {
        auto request = std::make_unique<CommandRequest>(ECommandRequestKind::ERequestManageEditSession, dataSet,
                                                        static_cast<int>(EEditSessionAction::EWriteParameter),
                                                        CConversions::to_string(static_cast<long>(parameterId)),
                                                        XmlDom::ToText(requesterKey), L"");
        {
            IVirtualMemory& online = DataSet(2);
            CParameterLockHold hold(online.GetLock());
            if (!online.GetPrimitiveParameter(parameterId).HasDeviceAccess())
                return;
            PrepareWrite(*request, parameterId);
        }
        if (ICommunicationOptimizer* optimizer = Optimizer())
            optimizer->RemoveCommandParameters(parameterId);
        *queued = PushEditRequest(std::move(request), priority == VARIANT_TRUE) ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT CDTMCoreImpl::CancelParameterRead(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result)
{
    return CancelQueued("CDTMCoreImpl::CancelParameterRead", EEditSessionAction::EReadParameter, requesterKey, all,
                        result);
}

HRESULT CDTMCoreImpl::CancelParameterWrite(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result)
{
    return CancelQueued("CDTMCoreImpl::CancelParameterWrite", EEditSessionAction::EWriteParameter, requesterKey, all,
                        result);
}

HRESULT CDTMCoreImpl::CancelQueued(const char* operation, EEditSessionAction action, BSTR requesterKey,
                                   VARIANT_BOOL all, VARIANT_BOOL* result)
{
    if (FAILED(Preset<VARIANT_BOOL>(result, VARIANT_FALSE)))
        return E_POINTER;
    return Guarded(operation, [&] {
        CancelQueued(action, XmlDom::ToText(requesterKey), all == VARIANT_TRUE);
        *result = VARIANT_TRUE;
    });
}

void CDTMCoreImpl::CancelQueued(EEditSessionAction action, const std::wstring& requesterKey, bool all)
{
    if (!m_worker.IsStarted())
        return;
    m_worker.RemoveIf(
        Threading::CManageEditSessionPredicate<CommandRequest>(static_cast<int>(action), requesterKey, all));
    ClearCommunicationOptimizer();
}

HRESULT CDTMCoreImpl::ManageEditSession(long dataSet, long action, BSTR data, VARIANT_BOOL* result)
{
    if (FAILED(Preset<VARIANT_BOOL>(result, VARIANT_FALSE)))
        return E_POINTER;
    if (m_released)
    {
        GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, GetTag(),
                        Source("CDTMCoreImpl::_ManageEditSession - shutting down!!!"), L"", L"");
        return S_OK;
    }
    const HRESULT outcome = Guarded("CDTMCoreImpl::_ManageEditSession", [&] {
        StartWorker();
        const std::wstring text = XmlDom::ToText(data);
        const auto kind = static_cast<EEditSessionAction>(action);
        if (kind == EEditSessionAction::ECancelConsistencyUpload && text == L"CancelConsistencyUpload")
        {
            CancelConsistencyUpload();
            return;
        }
        if (m_worker.GetCount() >= m_maxWorkerQueueItems)
            return;
        auto request = std::make_unique<CommandRequest>(ECommandRequestKind::ERequestManageEditSession, dataSet,
                                                        static_cast<int>(action), text, L"", L"");
        *result = (this->*EditSessionHandlerOf(kind))(std::move(request)) ? VARIANT_TRUE : VARIANT_FALSE;
    });
    // After a failure nothing was queued.
    if (FAILED(outcome))
        *result = VARIANT_FALSE;
    return outcome;
}

CDTMCoreImpl::EditSessionHandler CDTMCoreImpl::EditSessionHandlerOf(EEditSessionAction action)
{
    using Action = EEditSessionAction;
    struct Row
    {
        Action action;
        EditSessionHandler handle;
    };
    static constexpr Row rows[] = {
        {Action::EConsistencyUpload, &CDTMCoreImpl::QueueConsistencyUploadRequest},
        {Action::EReadParameter, &CDTMCoreImpl::QueueReadRequest},
        {Action::EWriteParameter, &CDTMCoreImpl::QueueWriteRequest},
        {Action::ECancelAllReads, &CDTMCoreImpl::CancelAllReads},
        {Action::ECancelAllWrites, &CDTMCoreImpl::CancelAllWrites},
        {Action::EPrintDocumentation, &CDTMCoreImpl::PushFrontRequest},
        {Action::EExecutePreEditActions, &CDTMCoreImpl::QueuePreEditActions},
        {Action::EExecutePostEditAction, &CDTMCoreImpl::QueuePostEditAction},
    };
    for (const Row& row : rows)
        if (row.action == action)
            return row.handle;
    // Every other action, a cancel of the consistency upload with another text included.
    return &CDTMCoreImpl::PushBackRequest;
}

void CDTMCoreImpl::CancelConsistencyUpload()
{
    IOnlineConsistencyService* consistency = m_deviceModel->GetOnlineConsistencyService();
    if (consistency == nullptr)
        return;
    CAutoLock lock(m_lock);
    // Only an upload or a read that was asked for and has not ended can be cancelled.
    if (!m_deviceReadPending)
        return;
    m_consistencyCancelled = true;
    consistency->Abort();
    m_identityCheckState = 0;
    m_deviceReadPending = false;
}

bool CDTMCoreImpl::QueueConsistencyUploadRequest(std::unique_ptr<CommandRequest> request)
{
    return QueueConsistencyUpload(request->DataSetId());
}

bool CDTMCoreImpl::QueueReadRequest(std::unique_ptr<CommandRequest> request)
{
    // A text that is no parameter id fails, with an optimizer or without.
    const int id = ParameterIdOf(request->Data());
    ICommunicationOptimizer* optimizer = Optimizer();
    if (!optimizer)
        return PushBackRequest(std::move(request));
    // The values of its command are current or already on their way: done without a request.
    if (!optimizer->IsCommandNeeded(id))
        return true;
    if (!PushBackRequest(std::move(request)))
        return false;
    optimizer->AddParameter(id);
    return true;
}

bool CDTMCoreImpl::QueueWriteRequest(std::unique_ptr<CommandRequest> request)
{
    const auto id = ParameterIdOf(request->Data());
    if (ICommunicationOptimizer* optimizer = Optimizer())
        optimizer->RemoveCommandParameters(id);
    // The same write as one asked for through RequestParameterWrite, for an online parameter.
    if (IsOnlineDataSet(request->DataSetId()))
        if (IVirtualMemory& online = DataSet(2);
            online.HasParameter(id) && dynamic_cast<CPrimitiveParameter*>(online.GetParameter(id)) != nullptr)
            PrepareWrite(*request, id);
    return PushFrontRequest(std::move(request));
}

// On the online data set both cancels are done at once; on the offline one they are queued and
// do nothing.
bool CDTMCoreImpl::CancelAllReads(std::unique_ptr<CommandRequest> request)
{
    if (!IsOnlineDataSet(request->DataSetId()))
        return PushBackRequest(std::move(request));
    RemoveAllQueued(EEditSessionAction::EReadParameter);
    ClearCommunicationOptimizer();
    return true;
}

bool CDTMCoreImpl::CancelAllWrites(std::unique_ptr<CommandRequest> request)
{
    if (!IsOnlineDataSet(request->DataSetId()))
        return PushBackRequest(std::move(request));
    RemoveAllQueued(EEditSessionAction::EWriteParameter);
    return true;
}

void CDTMCoreImpl::RemoveAllQueued(EEditSessionAction action)
{
    m_worker.RemoveIf(Threading::CManageEditSessionPredicate<CommandRequest>(static_cast<int>(action)));
}

bool CDTMCoreImpl::QueuePreEditActions(std::unique_ptr<CommandRequest> request)
{
    const XmlDocumentPtr viewData = GetXMLLoader().LoadFromString(
        UI().GetViewData(request->DataSetId(), request->Data()), false, g_FdtNamespaceManager);
    std::wstring flag = L"0";
    if (const XmlNodePtr node = SelectNode(*viewData.Get(), L"ViewData"))
        flag = CXMLUtilities::GetAttributeValue(node.Get(), L".", L"preEditActionFlag", false);
    return flag == L"1" && QueueEditAction(std::move(request));
}

bool CDTMCoreImpl::QueuePostEditAction(std::unique_ptr<CommandRequest> request)
{
    const int id = CConversions::to_int(request->Data(), 10);
    const auto* parameter = dynamic_cast<const CPrimitiveParameter*>(DataSet(request->DataSetId()).GetParameter(id));
    return parameter != nullptr && parameter->GetPostEditAction() != 0 && QueueEditAction(std::move(request));
}

bool CDTMCoreImpl::QueueEditAction(std::unique_ptr<CommandRequest> request)
{
    SendEditActionPage();
    // The page stays until the user interfaces hear the end, also of an action that never runs.
    request->OnDropped([this] { GetUIManager().NotifyAll(ENotifyEditAction, L""); });
    return PushBackRequest(std::move(request));
}
