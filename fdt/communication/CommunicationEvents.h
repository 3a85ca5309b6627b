#pragma once
// The provider's side of the parent's event sink: plain abstract classes that the COM proxy
// forwards to, with the events' texts as the parent sent them.
#include <windows.h>

#include <oleauto.h>

class _IFdtCommunicationEvents
{
public:
    virtual ~_IFdtCommunicationEvents() = default;
    virtual void OnAbort(BSTR communicationReference) = 0;
    virtual void OnConnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual void OnDisconnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual void OnTransactionResponse(BSTR invokeId, BSTR response) = 0;
};

class _IFdtCommunicationEvents2
{
public:
    virtual ~_IFdtCommunicationEvents2() = default;
    virtual void OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response) = 0;
};
