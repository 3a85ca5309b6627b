#pragma once
// Runs one piece of work on a short-lived thread of its own and returns at once: for calls into
// the frame that must not be made from inside the frame's own call, nor wait for it.
#include <functional>
#include <memory>

// The work: executed once on the decoupled thread, then destroyed there, before the thread's
// COM apartment ends. It must keep alive whatever it calls (hold a reference, not a bare
// pointer) and reach frame interfaces only through the global interface table.
class IDecoupledFunctionObject
{
public:
    virtual ~IDecoupledFunctionObject() = default;
    virtual void Execute() = 0;
};

class CInvokeDecoupler
{
public:
    // Starts a thread (single-threaded apartment) that executes the work, destroys it and
    // ends; nobody waits for it. The thread holds this module loaded until it has ended.
    // False, and the work destroyed unrun, for null work or a thread that cannot start.
    // Whatever Execute throws is logged at level 1 and ends the thread.
    static bool Invoke(std::unique_ptr<IDecoupledFunctionObject> work);
    // The same for a callable; its captures are what it keeps alive.
    static bool Invoke(std::function<void()> work);
};
