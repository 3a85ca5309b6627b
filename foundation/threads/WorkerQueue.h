#pragma once
// A queue of work items run one after the other on a thread of its own: the command worker
// (device work of a DTM) and the UI manager's notification thread.
//
// Threads and locks: producers (PushBack, PushFront, RemoveIf, GetCount) may call from any
// thread, also from the handler itself. The handler runs on the worker thread with no lock of
// the queue held. Lock order: control lock before list lock. Start and Stop are the owner's.
#include "foundation/errors/BaseException.h"
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"
#include "platform/threads/HandOver.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Threading
{
// A test over queued items for RemoveIf: true removes the item.
template <class Item>
class CPredicateBase
{
public:
    virtual ~CPredicateBase() = default;
    virtual bool operator()(const Item& item) const = 0;
};

// Matches every item: empties the queue.
template <class Item>
class CFlushPredicate final : public CPredicateBase<Item>
{
public:
    bool operator()(const Item&) const override { return true; }
};

// Whether the worker thread lives in a single-threaded apartment of its own.
enum class EComMode
{
    None,
    Apartment,
};

template <class Owner, class Item>
class CWorkerQueue
{
public:
    // Runs on the worker thread; must let no exception out (one that does is logged).
    using Handler = void (Owner::*)(Item&);

    explicit CWorkerQueue(EComMode comMode = EComMode::Apartment) : m_comMode(comMode) {}
    // Stops a thread that is still running (without pumping). Owners stop the queue themselves
    // first, after removing what they do not want run; items still listed are destroyed unrun.
    virtual ~CWorkerQueue()
    {
        if (IsStarted())
        {
            Stop(false);
        }
    }
    CWorkerQueue(const CWorkerQueue&) = delete;
    CWorkerQueue& operator=(const CWorkerQueue&) = delete;

    // Starts the thread unless one runs. Throws std::runtime_error when it cannot be started.
    void Start(Owner& owner, Handler handler)
    {
        CAutoLock control(m_controlLock);
        if (m_thread)
        {
            return;
        }
        m_owner = &owner;
        m_handler = handler;
        m_thread = BeginThread(&CWorkerQueue::ThreadMain, this, &m_threadId);
        if (!m_thread)
        {
            throw std::runtime_error("CWorkerQueue: Thread creation failed!");
        }
        m_running = true;
        m_paused = false;
    }

    // The queue takes the item and destroys it after the handler has run. A refused item (no
    // thread, or stopping) is destroyed at once, unrun; false then.
    bool PushBack(std::unique_ptr<Item> item) { return Push(std::move(item), false); }
    // As PushBack, before every listed item.
    bool PushFront(std::unique_ptr<Item> item) { return Push(std::move(item), true); }

    // Destroys the listed items that match and returns their number; the item that is running
    // is not listed any more and stays untouched. Works without a thread, too.
    template <class Predicate>
    std::size_t RemoveIf(const Predicate& matches)
    {
        std::vector<std::unique_ptr<Item>> removed;
        {
            CAutoLock list(m_listLock);
            for (auto it = m_items.begin(); it != m_items.end();)
            {
                if (matches(static_cast<const Item&>(**it)))
                {
                    removed.push_back(std::move(*it));
                    it = m_items.erase(it);
                }
                else
                {
                    ++it;
                }
            }
        }
        return removed.size();
    }

    // The number of listed items that match; the item that is running is not listed any more.
    template <class Predicate>
    std::size_t CountIf(const Predicate& matches)
    {
        CAutoLock list(m_listLock);
        std::size_t count = 0;
        for (const auto& item : m_items)
            count += matches(static_cast<const Item&>(*item)) ? 1 : 0;
        return count;
    }

    std::size_t GetCount()
    {
        CAutoLock list(m_listLock);
        return m_items.size();
    }

    bool IsStarted()
    {
        CAutoLock control(m_controlLock);
        return m_thread != nullptr;
    }

    // Whether the thread waits in a pause now.
    bool IsPaused() const { return m_paused; }

    // Asks the thread to pause before its next item. With wait, returns once it has paused or
    // after about 100 ms (an item that runs long is not interrupted), dispatching the calling
    // thread's messages meanwhile. The first item pushed to an empty queue ends a pause.
    void Pause(bool wait)
    {
        ResetEvent(m_resume.get());
        SetEvent(m_pause.get());
        if (wait && !m_paused)
        {
            const HANDLE paused = m_pausedEvent.get();
            WaitWithMessagePump(1, &paused, false, 101);
        }
    }

    void Resume()
    {
        ResetEvent(m_pause.get());
        SetEvent(m_resume.get());
    }

    // Refuses every further push, lets the thread run what is listed, and waits for its end;
    // with pumpMessages the caller's window messages are dispatched meanwhile (user input is
    // dropped). The form for the frame's thread. Never call it from the handler.
    void Stop(bool pumpMessages)
    {
        StopAndWait([pumpMessages](HANDLE thread) {
            return pumpMessages ? WaitWithMessagePump(1, &thread, false, INFINITE)
                                : WaitForSingleObject(thread, INFINITE);
        });
    }
    // As Stop, the calling thread serving only the calls of other apartments while it waits (see
    // WaitServingCalls): for a stop on the frame's thread that must run none of the frame's work.
    void StopServingCalls() { StopAndWait(&WaitServingCalls); }

private:
    template <class Wait>
    void StopAndWait(const Wait& wait)
    {
        HANDLE thread = nullptr;
        {
            CAutoLock control(m_controlLock);
            m_running = false;
            thread = m_thread.get();
        }
        if (thread)
        {
            ResetEvent(m_pause.get());
            SetEvent(m_resume.get());
            SetEvent(m_itemsEvent.get());
            SetEvent(m_stop.get());
            wait(thread);
            ResetEvent(m_stop.get());
            CAutoLock control(m_controlLock);
            m_thread.reset();
            m_threadId = 0;
        }
        m_handler = nullptr;
    }

    bool Push(std::unique_ptr<Item> item, bool front)
    {
        handover::At(handover::EPoint::WorkerPush);
        CAutoLock control(m_controlLock);
        if (!m_thread || !m_running)
        {
            return false;
        }
        bool first = false;
        {
            CAutoLock list(m_listLock);
            front ? m_items.push_front(std::move(item)) : m_items.push_back(std::move(item));
            first = m_items.size() == 1;
        }
        if (first)
        {
            // The first item also cancels a pause that is asked for or running.
            ResetEvent(m_pause.get());
            SetEvent(m_resume.get());
            SetEvent(m_itemsEvent.get());
        }
        return true;
    }

    std::unique_ptr<Item> Pop()
    {
        CAutoLock list(m_listLock);
        if (m_items.empty())
        {
            ResetEvent(m_itemsEvent.get());
            return nullptr;
        }
        auto item = std::move(m_items.front());
        m_items.pop_front();
        if (m_items.empty())
        {
            ResetEvent(m_itemsEvent.get());
        }
        return item;
    }

    static unsigned __stdcall ThreadMain(void* queue)
    {
        static_cast<CWorkerQueue*>(queue)->Run();
        return 0;
    }

    void Run()
    {
        CApartmentScope apartment(m_comMode == EComMode::Apartment);
        // In this order of priority: a pause comes before the next item, and listed items
        // come before the stop, so a stopped queue first runs all it holds.
        const HANDLE wakers[] = {m_pause.get(), m_itemsEvent.get(), m_stop.get()};
        for (;;)
        {
            switch (WaitForMultipleObjects(3, wakers, FALSE, INFINITE))
            {
            case WAIT_OBJECT_0:
                m_paused = true;
                SetEvent(m_pausedEvent.get());
                WaitForSingleObject(m_resume.get(), INFINITE);
                ResetEvent(m_pausedEvent.get());
                m_paused = false;
                break;
            case WAIT_OBJECT_0 + 1:
                handover::At(handover::EPoint::WorkerPop);
                if (auto item = Pop())
                {
                    RunItem(*item);
                }
                break;
            default: return;
            }
        }
    }

    void RunItem(Item& item)
    {
        try
        {
            (m_owner->*m_handler)(item);
        }
        catch (...)
        {
            LogCurrent({}, FormatSourceLocation());
        }
    }

    const EComMode m_comMode;
    std::deque<std::unique_ptr<Item>> m_items;
    Owner* m_owner = nullptr;
    Handler m_handler = nullptr;
    CCriticalSection m_listLock;
    CCriticalSection m_controlLock;
    CUniqueHandle m_thread;
    unsigned m_threadId = 0;
    CUniqueHandle m_stop = CreateManualResetEvent();
    CUniqueHandle m_itemsEvent = CreateManualResetEvent();
    CUniqueHandle m_pause = CreateAutoResetEvent();
    CUniqueHandle m_resume = CreateAutoResetEvent();
    // Set while the thread waits in a pause, for Pause(true) to wait on.
    CUniqueHandle m_pausedEvent = CreateManualResetEvent();
    bool m_running = false;
    std::atomic<bool> m_paused = false;
};
} // namespace Threading
