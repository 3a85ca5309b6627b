// A module that starts decoupled work and is then released by its loader: the work's thread must
// keep it loaded until the thread has ended.
#include "foundation/threads/InvokeDecoupler.h"

#include <windows.h>

namespace
{
HANDLE g_unloaded = nullptr;
}

// The event is set when the module is unloaded. The work signals started, then waits for gate.
extern "C" __declspec(dllexport) BOOL StartHeldWork(HANDLE started, HANDLE gate, HANDLE unloaded)
{
    g_unloaded = unloaded;
    return CInvokeDecoupler::Invoke([started, gate] {
        SetEvent(started);
        WaitForSingleObject(gate, 10000);
    });
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH && g_unloaded)
    {
        SetEvent(g_unloaded);
    }
    return TRUE;
}
