// The frame's request for the printable documentation of a function.
#include "dtm_server/core/DTMCoreImpl.h"

#include "dtm_server/core/CoreHelpers.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/services/DocumentationService.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"
#include "fdt/base/UserDialog.h"
#include "fdt/documents/FunctionManager.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

using dtm_core::Collected;
using dtm_core::Copy;

HRESULT CDTMCoreImpl::GetDocumentation(BSTR functionCall, BSTR* documentation)
{
    if (documentation == nullptr)
        return E_POINTER;
    std::wstring result;
    // The worker is busy with a method and would print only after it, which waits for the user:
    // the user hears why, and the frame gets the notice instead.
    const auto methodRunning = [this] {
        IMethodOperations* operations = Operations();
        return operations && operations->IsMethodRunning();
    };
    const auto notice = [&] {
        CUserDialog(&ContainerServices())
            .ShowMessage(0, GetLanguageText(L"PRINT_TIP_TITLE"), GetLanguageText(L"PRINT_TIP_MESSAGE"));
        if (IDocumentationService* service = m_deviceModel->GetDocumentationService())
            result = service->GetDocumentation(201, false);
    };
    Collected("CDTMCoreImpl::_GetDocumentation", {}, [&] {
        if (methodRunning())
            return notice();
        Status().VerifyCondition(EDTMCondition::DtmDocumentation);
        const std::wstring call = XmlDom::ToText(functionCall);
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(call, true, g_FdtNamespaceManager);
        const std::wstring functionId =
            CXMLUtilities::GetAttributeValue(document.Get(), L"//FDTFunctionCall", L"func:functionId", true);
        GetFunctionManager().CheckFunctionAvailable(CConversions::to_long(functionId, 10), true);
        m_printFunctionCall = call;
        StartWorker();
        ResetEvent(m_printDone.get());
        m_printResult.clear();
        // The request signals the event also when it is flushed unrun; a worker that is stopping
        // refuses it, and then there is nothing to wait for.
        auto request = std::make_unique<CommandRequest>(ECommandRequestKind::ERequestPrint, L"");
        request->SignalWhenDone(m_printDone.get());
        if (PushFrontRequest(std::move(request)))
        {
            // The worker may have taken up a method before the print reached it (one that was
            // still starting when it was asked for above): the print then waits behind it. It is
            // taken off the queue, so that it cannot run after the method beside a later print
            // that shares its call and result; a print already under way is waited for.
            const auto isPrint = [](const CommandRequest& queued) {
                return queued.Kind() == ECommandRequestKind::ERequestPrint;
            };
            const HANDLE done = m_printDone.get();
            while (WaitWithMessagePump(1, &done, false, 100) == WAIT_TIMEOUT)
                if (methodRunning() && m_worker.RemoveIf(isPrint) > 0)
                    return notice();
            result = m_printResult;
        }
    });
    ResetEvent(m_printDone.get());
    *documentation = Copy(result);
    return S_OK;
}
