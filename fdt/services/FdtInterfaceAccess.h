#pragma once
// The frame's interfaces, fetched for the calling thread's apartment. The DTM keeps the
// container and the parent's communication interface only as global-interface-table cookies;
// the event interfaces are the container, queried. Each getter returns a new reference, or
// null when nothing is registered or the frame does not offer the interface; a query that
// fails otherwise than with E_NOINTERFACE is a COM wrapper error. Never keep what a getter
// returns beyond the call that needed it.
#include <windows.h>

#include <wrl/client.h>

class CFrameCalls;
struct IFdtCommunication;
struct IFdtContainer;
struct IDtmEvents;
struct IDtmEvents2;
struct IDtmScanEvents;
struct IDtmAuditTrailEvents;

class IFdtInterfaceAccess
{
public:
    virtual ~IFdtInterfaceAccess() = default;

    virtual Microsoft::WRL::ComPtr<IFdtCommunication> GetCommunication() = 0;
    virtual Microsoft::WRL::ComPtr<IFdtContainer> GetContainer() = 0;
    virtual Microsoft::WRL::ComPtr<IDtmEvents> GetDtmEvents() = 0;
    virtual Microsoft::WRL::ComPtr<IDtmEvents2> GetDtmEvents2() = 0;
    virtual Microsoft::WRL::ComPtr<IDtmScanEvents> GetScanEvents() = 0;
    virtual Microsoft::WRL::ComPtr<IDtmAuditTrailEvents> GetAuditTrailEvents() = 0;
    // What counts the DTM's calls into the frame: a user of these interfaces makes each call
    // inside a CFrameCalls::CScope of it. None where nothing counts them.
    virtual CFrameCalls* OutgoingCalls() { return nullptr; }
};
