#include "ThreadTestSupport.h"

#include "foundation/threads/EditSessionPredicate.h"
#include "foundation/threads/WorkerQueue.h"

#include <mutex>
#include <string>
#include <vector>

using namespace ThreadTest;

namespace
{
struct Job
{
    std::wstring name;
    HANDLE gate = nullptr;      // the handler waits for it first, when set
    std::function<void()> work; // runs in the handler, when set
    std::vector<std::wstring>* destroyed = nullptr;
    int kind = 0, subKind = 0;
    std::wstring key;

    ~Job()
    {
        if (destroyed)
        {
            destroyed->push_back(name);
        }
    }
    int Kind() const { return kind; }
    int SubKind() const { return subKind; }
    const std::wstring& Key() const { return key; }
};

class Owner
{
public:
    void Handle(Job& job)
    {
        {
            std::lock_guard lock(m_lock);
            m_threads.push_back(GetCurrentThreadId());
        }
        m_started.Set();
        if (job.gate)
        {
            WaitForSingleObject(job.gate, Deadline);
        }
        if (job.work)
        {
            job.work();
        }
        std::lock_guard lock(m_lock);
        m_ran.push_back(job.name);
    }
    std::vector<std::wstring> Ran()
    {
        std::lock_guard lock(m_lock);
        return m_ran;
    }
    std::vector<DWORD> Threads()
    {
        std::lock_guard lock(m_lock);
        return m_threads;
    }
    // Set once the first job has begun.
    Event& Started() { return m_started; }

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_ran;
    std::vector<DWORD> m_threads;
    Event m_started;
};

using Queue = Threading::CWorkerQueue<Owner, Job>;

std::unique_ptr<Job> MakeJob(std::wstring name, HANDLE gate = nullptr)
{
    auto job = std::make_unique<Job>();
    job->name = std::move(name);
    job->gate = gate;
    return job;
}

// The queue runs a job that holds its thread until the gate opens; what is pushed meanwhile stays listed.
void StartBlocked(Queue& queue, Owner& owner, const Event& gate)
{
    queue.Start(owner, &Owner::Handle);
    ASSERT_TRUE(queue.PushBack(MakeJob(L"block", gate.Get())));
    ASSERT_TRUE(owner.Started().WaitFor());
}

void StopWithin(Queue& queue)
{
    WithinDeadline([&] { queue.Stop(false); });
}

using Names = std::vector<std::wstring>;
} // namespace

TEST(WorkerQueue, RunsFrontPushesBeforeListedItems)
{
    Owner owner;
    Queue queue;
    Event gate;
    StartBlocked(queue, owner, gate);

    EXPECT_TRUE(queue.PushBack(MakeJob(L"A")));
    EXPECT_TRUE(queue.PushBack(MakeJob(L"B")));
    EXPECT_TRUE(queue.PushFront(MakeJob(L"C")));
    EXPECT_EQ(queue.GetCount(), 3u);
    gate.Set();
    StopWithin(queue);

    EXPECT_EQ(owner.Ran(), (Names{L"block", L"C", L"A", L"B"}));
}

TEST(WorkerQueue, RefusesWithoutThreadAndDestroysTheRefusedItem)
{
    Owner owner;
    Queue queue;
    std::vector<std::wstring> destroyed;
    auto job = MakeJob(L"early");
    job->destroyed = &destroyed;

    EXPECT_FALSE(queue.PushBack(std::move(job)));
    EXPECT_FALSE(queue.PushFront(MakeJob(L"early front")));
    EXPECT_EQ(destroyed, Names{L"early"});
    EXPECT_FALSE(queue.IsStarted());
    EXPECT_EQ(queue.GetCount(), 0u);

    queue.Start(owner, &Owner::Handle);
    StopWithin(queue);
    EXPECT_FALSE(queue.PushBack(MakeJob(L"late")));
    EXPECT_TRUE(owner.Ran().empty());
}

TEST(WorkerQueue, StopRunsWhatIsListedAndRefusesPushesMeanwhile)
{
    Owner owner;
    Queue queue;
    Event gate;
    StartBlocked(queue, owner, gate);
    queue.PushBack(MakeJob(L"A"));
    queue.PushBack(MakeJob(L"B"));
    queue.PushBack(MakeJob(L"C"));

    // Delivered while Stop waits with pumping: by then pushes must be refused.
    bool pushedDuringStop = true;
    TestWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_APP)
        {
            pushedDuringStop = queue.PushBack(MakeJob(L"during stop"));
            gate.Set();
        }
        return false;
    });
    PostMessageW(window.Get(), WM_APP, 0, 0);
    queue.Stop(true);

    EXPECT_FALSE(pushedDuringStop);
    EXPECT_EQ(owner.Ran(), (Names{L"block", L"A", L"B", L"C"}));
    EXPECT_FALSE(queue.IsStarted());
}

TEST(WorkerQueue, FlushRemovesListedItemsButNotTheRunningOne)
{
    Owner owner;
    Queue queue;
    Event gate;
    std::vector<std::wstring> destroyed;
    StartBlocked(queue, owner, gate);
    for (const wchar_t* name : {L"A", L"B", L"C"})
    {
        auto job = MakeJob(name);
        job->destroyed = &destroyed;
        queue.PushBack(std::move(job));
    }

    EXPECT_EQ(queue.RemoveIf(Threading::CFlushPredicate<Job>()), 3u);
    EXPECT_EQ(destroyed, (Names{L"A", L"B", L"C"}));
    EXPECT_EQ(queue.GetCount(), 0u);
    gate.Set();
    StopWithin(queue);

    EXPECT_EQ(owner.Ran(), Names{L"block"});
}

struct EditSessionCase
{
    const wchar_t* name;
    int kind;
    int subKind;
    const wchar_t* key;
};
constexpr EditSessionCase editSessionJobs[] = {
    {L"4 K", 3, 4, L"K"}, {L"4 other", 3, 4, L"L"}, {L"4 empty", 3, 4, L""},
    {L"5 K", 3, 5, L"K"}, {L"kind 2", 2, 4, L"K"},
};

struct EditSessionRemoval
{
    Threading::CManageEditSessionPredicate<Job> predicate;
    Names kept;
};

TEST(WorkerQueue, EditSessionPredicateRemovesOneActionOfOneOrAllRequesters)
{
    const EditSessionRemoval rows[] = {
        {Threading::CManageEditSessionPredicate<Job>(4, L"K", false), {L"4 other", L"4 empty", L"5 K", L"kind 2"}},
        {Threading::CManageEditSessionPredicate<Job>(4, L"", false), {L"4 K", L"4 other", L"5 K", L"kind 2"}},
        {Threading::CManageEditSessionPredicate<Job>(4, L"K", true), {L"5 K", L"kind 2"}},
        {Threading::CManageEditSessionPredicate<Job>(4), {L"5 K", L"kind 2"}},
        {Threading::CManageEditSessionPredicate<Job>(5, L"k", false),
         {L"4 K", L"4 other", L"4 empty", L"5 K", L"kind 2"}},
    };
    for (const auto& row : rows)
    {
        Owner owner;
        Queue queue;
        Event gate;
        StartBlocked(queue, owner, gate);
        for (const auto& job : editSessionJobs)
        {
            auto item = MakeJob(job.name);
            item->kind = job.kind;
            item->subKind = job.subKind;
            item->key = job.key;
            queue.PushBack(std::move(item));
        }

        queue.RemoveIf(row.predicate);
        gate.Set();
        StopWithin(queue);

        Names expected{L"block"};
        expected.insert(expected.end(), row.kept.begin(), row.kept.end());
        EXPECT_EQ(owner.Ran(), expected);
    }
}

TEST(WorkerQueue, StartTwiceMakesOneThreadAndStartAfterStopANewOne)
{
    Owner owner;
    Queue queue;
    queue.Start(owner, &Owner::Handle);
    queue.Start(owner, &Owner::Handle);
    Event firstDone;
    auto first = MakeJob(L"first");
    first->work = [&] { firstDone.Set(); };
    queue.PushBack(std::move(first));
    ASSERT_TRUE(firstDone.WaitFor());
    queue.PushBack(MakeJob(L"second"));
    StopWithin(queue);

    queue.Start(owner, &Owner::Handle);
    EXPECT_TRUE(queue.IsStarted());
    queue.PushBack(MakeJob(L"third"));
    StopWithin(queue);

    const auto threads = owner.Threads();
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_NE(threads[0], GetCurrentThreadId());
    EXPECT_EQ(owner.Ran(), (Names{L"first", L"second", L"third"}));
}

TEST(WorkerQueue, HandlerMayPushFurtherItems)
{
    Owner owner;
    Queue queue;
    queue.Start(owner, &Owner::Handle);
    Event done;
    auto parent = MakeJob(L"parent");
    parent->work = [&] {
        auto child = MakeJob(L"child");
        child->work = [&] { done.Set(); };
        EXPECT_TRUE(queue.PushFront(std::move(child)));
    };
    queue.PushBack(std::move(parent));
    EXPECT_TRUE(done.WaitFor());
    StopWithin(queue);
    EXPECT_EQ(owner.Ran(), (Names{L"parent", L"child"}));
}

TEST(WorkerQueue, PausesBeforeTheNextItemAndResumes)
{
    Owner owner;
    Queue queue;
    Event gate;
    StartBlocked(queue, owner, gate);
    queue.PushBack(MakeJob(L"after pause"));

    // The running item is not interrupted: the wait gives up after about 100 ms.
    const ULONGLONG start = GetTickCount64();
    queue.Pause(true);
    EXPECT_LT(GetTickCount64() - start, 1000u);
    EXPECT_FALSE(queue.IsPaused());

    gate.Set();
    const ULONGLONG deadline = GetTickCount64() + Deadline;
    Event never;
    while (!queue.IsPaused() && GetTickCount64() < deadline)
    {
        never.WaitFor(1);
    }
    ASSERT_TRUE(queue.IsPaused());
    EXPECT_EQ(owner.Ran(), Names{L"block"});

    queue.Resume();
    StopWithin(queue);
    EXPECT_EQ(owner.Ran(), (Names{L"block", L"after pause"}));
}

TEST(WorkerQueue, PauseWithWaitReturnsOnceAnIdleThreadHasPaused)
{
    Owner owner;
    Queue queue;
    queue.Start(owner, &Owner::Handle);
    queue.Pause(true);
    EXPECT_TRUE(queue.IsPaused());

    // The first item of an empty queue ends the pause.
    Event done;
    auto job = MakeJob(L"wakes");
    job->work = [&] { done.Set(); };
    queue.PushBack(std::move(job));
    EXPECT_TRUE(done.WaitFor());
    StopWithin(queue);
}

TEST(WorkerQueue, WorkerThreadLivesInItsOwnApartment)
{
    Owner owner;
    Queue queue;
    queue.Start(owner, &Owner::Handle);
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    HRESULT result = E_FAIL;
    auto job = MakeJob(L"apartment");
    job->work = [&] { result = CoGetApartmentType(&type, &qualifier); };
    queue.PushBack(std::move(job));
    StopWithin(queue);
    ASSERT_HRESULT_SUCCEEDED(result);
    EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
}
