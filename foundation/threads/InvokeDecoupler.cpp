#include "foundation/threads/InvokeDecoupler.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/Handle.h"

#include <windows.h>

#include <utility>

namespace
{
class CCallableWork final : public IDecoupledFunctionObject
{
public:
    explicit CCallableWork(std::function<void()> work) : m_work(std::move(work)) {}
    void Execute() override { m_work(); }

private:
    std::function<void()> m_work;
};

struct DecoupledStart
{
    std::unique_ptr<IDecoupledFunctionObject> work;
    HMODULE module; // one reference of the loader, dropped as the thread ends
};

void RunWork(std::unique_ptr<IDecoupledFunctionObject> work)
{
    Threading::CApartmentScope apartment(true);
    try
    {
        work->Execute();
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    work.reset(); // before the apartment ends, whether Execute failed or not
}

unsigned __stdcall DecoupledThread(void* argument)
{
    HMODULE module = nullptr;
    {
        std::unique_ptr<DecoupledStart> start(static_cast<DecoupledStart*>(argument));
        module = start->module;
        RunWork(std::move(start->work));
    }
    // Our code must not be unloaded under the running thread: the last instruction of the thread
    // is in the system, not in this module.
    FreeLibraryAndExitThread(module, 0);
}
} // namespace

bool CInvokeDecoupler::Invoke(std::unique_ptr<IDecoupledFunctionObject> work)
{
    if (!work)
    {
        return false;
    }
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&DecoupledThread),
                            &module))
    {
        return false;
    }
    auto start = std::make_unique<DecoupledStart>(DecoupledStart{std::move(work), module});
    if (!Threading::BeginThread(&DecoupledThread, start.get()))
    {
        FreeLibrary(module);
        return false;
    }
    start.release(); // the thread's now
    return true;
}

bool CInvokeDecoupler::Invoke(std::function<void()> work)
{
    return work ? Invoke(std::make_unique<CCallableWork>(std::move(work))) : false;
}
