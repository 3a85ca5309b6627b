#include "support/CommunicationTestSupport.h"

#include "foundation/threads/GIT.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"
#include "platform/com/Guard.h"
#include "platform/com/Module.h"

#include <Fdt.h>

#include <algorithm>
#include <cstdio>

std::vector<StateChange> CFakeDtm::Changes() const
{
    std::lock_guard lock(m_lock);
    return m_changes;
}

void CFakeDtm::SetState(EDTMState state, bool, const std::wstring& argument)
{
    std::lock_guard lock(m_lock);
    if (state == m_state)
        return;
    m_state = state;
    m_changes.push_back({state, argument});
}

EDTMState CFakeDtm::GetState() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

Microsoft::WRL::ComPtr<IFdtCommunication> CFakeDtm::GetCommunication()
{
    return GetGIT().GetInterface<IFdtCommunication>(m_cookie);
}

CWorker::CWorker(std::function<void()> work)
    : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread([this, work = std::move(work)] {
          {
              Threading::CApartmentScope apartment(true);
              try
              {
                  work();
              }
              catch (...)
              {
                  m_error = CollectCurrent(L"worker");
              }
          }
          SetEvent(m_done);
      })
{}

CWorker::~CWorker()
{
    if (!Finish())
        AbandonHungTest("worker");
    CloseHandle(m_done);
}

bool CWorker::Finish(DWORD deadline)
{
    if (!m_thread.joinable())
        return true;
    if (WaitWithMessagePump(1, &m_done, false, deadline) != WAIT_OBJECT_0)
        return false;
    m_thread.join();
    return true;
}

bool PumpUntil(const std::function<bool()>& condition, HANDLE signal, DWORD deadline)
{
    const DWORD start = GetTickCount();
    while (!condition())
    {
        const DWORD spent = GetTickCount() - start;
        if (spent >= deadline)
            return false;
        WaitWithMessagePump(1, &signal, false, deadline - spent);
        PumpMessages();
    }
    return true;
}

void AbandonHungTest(const char* what)
{
    std::fprintf(stderr, "%s did not end within its deadline\n", what);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 4);
    for (;;)
    {}
}
