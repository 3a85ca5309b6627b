#include "foundation/threads/Handle.h"

#include <process.h>

namespace Threading
{
CUniqueHandle BeginThread(unsigned(__stdcall* routine)(void*), void* argument, unsigned* threadId)
{
    unsigned id = 0;
    CUniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, routine, argument, 0, &id)));
    if (threadId)
    {
        *threadId = thread ? id : 0;
    }
    return thread;
}
} // namespace Threading
