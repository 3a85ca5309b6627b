/*
 * Tests work that CInvokeDecoupler::Invoke hands to a thread of its own: when it runs, where it is
 * destroyed, what a failure leaves behind and how long its module stays loaded. Events mark the
 * stages, so the tests wait for a stage and not for a length of time. Work holds a share of an
 * ApartmentWitness, whose destructor records the thread and apartment it runs in and then sets an
 * event.
 */
#include "ThreadTestLog.h"
#include "ThreadTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/InvokeDecoupler.h"

#include <atomic>
#include <memory>

using namespace ThreadTest;

namespace
{
// Says whether it was destroyed on another thread while that thread's apartment still lived.
class ApartmentWitness
{
public:
    // Keeps references only: the event and the flag must outlive the witness, so a test waits for
    // destroyed before they go out of scope.
    ApartmentWitness(Event& destroyed, bool& inApartment) : m_destroyed(destroyed), m_inApartment(inApartment) {}
    ~ApartmentWitness()
    {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        // On a thread whose single-threaded apartment has already ended, the query fails or
        // reports another type, so the flag is true only while that apartment lives.
        m_inApartment = GetCurrentThreadId() != m_creator && SUCCEEDED(CoGetApartmentType(&type, &qualifier)) &&
                        (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
        // Comes last, since the waiting test reads the flag as soon as the event is set.
        m_destroyed.Set();
    }
    ApartmentWitness(const ApartmentWitness&) = delete;
    ApartmentWitness& operator=(const ApartmentWitness&) = delete;

private:
    Event& m_destroyed;
    bool& m_inApartment;
    DWORD m_creator = GetCurrentThreadId();
};

class Work final : public IDecoupledFunctionObject
{
public:
    Work(Event& ran, std::shared_ptr<ApartmentWitness> witness, bool fail)
        : m_ran(ran), m_witness(std::move(witness)), m_fail(fail)
    {}
    void Execute() override
    {
        // Set before the throw, so a test sees that the work ran in the failing case too.
        m_ran.Set();
        if (m_fail)
        {
            ThrowError(EFrameworkError::InternalError, L"decoupled work fails");
        }
    }

private:
    Event& m_ran;
    std::shared_ptr<ApartmentWitness> m_witness;
    bool m_fail;
};
} // namespace

TEST(InvokeDecoupler, ReturnsBeforeTheWorkRuns)
{
    Event gate, ran;
    ASSERT_TRUE(CInvokeDecoupler::Invoke([&] {
        gate.WaitFor();
        ran.Set();
    }));
    // The closed gate holds the work back, so an unset ran shows that Invoke did not wait for it.
    EXPECT_FALSE(ran.IsSet());
    gate.Set();
    EXPECT_TRUE(ran.WaitFor());
}

TEST(InvokeDecoupler, NullWorkStartsNothing)
{
    // A null object and an empty function are both turned down with FALSE.
    EXPECT_FALSE(CInvokeDecoupler::Invoke(std::unique_ptr<IDecoupledFunctionObject>()));
    EXPECT_FALSE(CInvokeDecoupler::Invoke(std::function<void()>()));
}

TEST(InvokeDecoupler, WorkIsDestroyedOnItsThreadBeforeTheApartmentEndsAlsoAfterAFailure)
{
    for (const bool fail : {false, true})
    {
        Event ran, destroyed;
        bool inApartment = false;
        auto witness = std::make_shared<ApartmentWitness>(destroyed, inApartment);
        // The test gives up its share of the witness, so the last one goes with the work and the
        // destructor runs wherever the work is destroyed.
        ASSERT_TRUE(CInvokeDecoupler::Invoke(std::make_unique<Work>(ran, std::move(witness), fail)));

        EXPECT_TRUE(ran.WaitFor());
        ASSERT_TRUE(destroyed.WaitFor()) << fail;
        EXPECT_TRUE(inApartment) << fail;
    }
}

TEST(InvokeDecoupler, ThreadKeepsItsModuleLoadedUntilItEnds)
{
    Event started, gate, unloaded;
    HMODULE module = LoadLibraryW(L"held_module.dll");
    ASSERT_NE(module, nullptr);
    using Start = BOOL (*)(HANDLE, HANDLE, HANDLE);
    auto start = reinterpret_cast<Start>(GetProcAddress(module, "StartHeldWork"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start(started.Get(), gate.Get(), unloaded.Get()));
    ASSERT_TRUE(started.WaitFor());

    // This drops the test's own hold on the module. The work is still waiting at the gate, so the
    // module must stay loaded through its thread; GetModuleHandleW adds no hold of its own.
    FreeLibrary(module);
    EXPECT_FALSE(unloaded.IsSet());
    EXPECT_EQ(GetModuleHandleW(L"held_module.dll"), module);

    // With the gate open the thread can end, which lets the module go; its DllMain then sets
    // unloaded.
    gate.Set();
    EXPECT_TRUE(unloaded.WaitFor());
}

TEST(InvokeDecoupler, FailingWorkLeavesOneErrorRecordAndTheProcessGoesOn)
{
    TestLogFile();
    const int errorsBefore = CountInLog("Level: 1");
    const int mentionsBefore = CountInLog("decoupled work fails");

    Event ran, destroyed;
    bool inApartment = false;
    ASSERT_TRUE(CInvokeDecoupler::Invoke(
        std::make_unique<Work>(ran, std::make_shared<ApartmentWitness>(destroyed, inApartment), true)));
    // The event comes from the work's destruction, so the counts below need the error record to be
    // written before that.
    ASSERT_TRUE(destroyed.WaitFor());

    EXPECT_EQ(CountInLog("Level: 1") - errorsBefore, 1);
    EXPECT_EQ(CountInLog("decoupled work fails") - mentionsBefore, 1);
}
