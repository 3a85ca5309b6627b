// The frame's request for the printable documentation of a function.
#include "dtm_server/core/DTMCoreImpl.h"

#include "fdt/documents/FunctionManager.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"

HRESULT CDTMCoreImpl::_GetDocumentation(BSTR functionCall, BSTR* documentation)
{
    if (documentation == nullptr)
        return E_POINTER;
    std::wstring result;
    CBaseException failure;
    try
    {
        VerifyCondition(EDTMCondition::DtmDocumentation);
        const std::wstring call =
            functionCall != nullptr ? std::wstring(functionCall, SysStringLen(functionCall)) : std::wstring();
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
            const HANDLE done = m_printDone.get();
            WaitWithMessagePump(1, &done, false, INFINITE);
            result = m_printResult;
        }
    }
    catch (...)
    {
        failure = CollectCurrent(FormatSourceLocation());
    }
    if (failure.IsSet())
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR,
                        FormatSourceLocation("CDTMCoreImpl::_GetDocumentation", ".\\DTMCoreImpl.cpp", __LINE__),
                        failure.GetSource(), failure.GetMessage(), failure.GetDetails());
    ResetEvent(m_printDone.get());
    *documentation = SysAllocStringLen(result.data(), static_cast<UINT>(result.size()));
    return S_OK;
}
