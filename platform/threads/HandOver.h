#pragma once
// Hand-over points: the places where one thread leaves work, a report or an object's end to
// another. A fault of the release paths lies in the window between two of them, which an
// ordinary run hardly ever opens; the test builds can widen those windows on request.
//
//   handover::At(handover::EPoint::WorkerPop);
//
// The product builds compile every call away. The test builds (QUOLAN_WIDEN_WINDOWS) read the
// process's environment variable QUOLAN_WIDEN_SEED at each call: unset or empty, nothing happens;
// a number, each call waits a short time drawn from that seed, the point and how often the point
// has been passed since the seed was set (none, a yield, or 1 to 3 ms). The DLLs run in the
// process that sets the variable, so a test switches it on and off as it goes, and the same
// seed draws the same waits again for a run that is replayed. Safe on any thread, under any lock;
// never throws. Header only: each module keeps its own counts.
#if defined(QUOLAN_WIDEN_WINDOWS)
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#endif

namespace handover
{
enum class EPoint
{
    WorkerPush,       // an item handed to a worker queue
    WorkerPop,        // the worker taking its next item
    ShutdownStep,     // between the steps of the DTM core's shutdown thread
    ReportPost,       // the shutdown's report being posted to the frame's thread
    ReportDispatch,   // the posted report being dispatched there
    TickerRun,        // the progress ticker's run and its steps
    GlobalTableFetch, // an interface fetched from the global interface table
    PersistenceAsk,   // the persistence manager asking the frame for a lock that another call
                      // may be asking for meanwhile
    LastRelease,      // a COM object's last reference let go, before the object is destroyed
    Count
};

#if defined(QUOLAN_WIDEN_WINDOWS)
namespace detail
{
inline std::uint64_t Mix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

struct State
{
    std::atomic<std::uint64_t> seed{0};
    std::atomic<std::uint32_t> passes[static_cast<int>(EPoint::Count)]{};
};

inline State& Shared()
{
    static State state;
    return state;
}
} // namespace detail

inline void At(EPoint point) noexcept
{
    char text[24];
    const DWORD length = GetEnvironmentVariableA("QUOLAN_WIDEN_SEED", text, sizeof(text));
    if (length == 0 || length >= sizeof(text))
    {
        return;
    }
    // The seed plus one, so that 0 stands for none yet; a new seed counts the passes afresh.
    const std::uint64_t seed = std::strtoull(text, nullptr, 10) + 1;
    detail::State& state = detail::Shared();
    if (state.seed.exchange(seed) != seed)
    {
        for (auto& passes : state.passes)
        {
            passes = 0;
        }
    }
    const std::uint32_t pass = state.passes[static_cast<int>(point)]++;
    const std::uint64_t draw = detail::Mix(seed ^ detail::Mix((static_cast<std::uint64_t>(point) << 32) | pass));
    switch (draw % 8)
    {
    case 0:
    case 1:
    case 2: return;
    case 3:
    case 4: SwitchToThread(); return;
    default: Sleep(static_cast<DWORD>(1 + (draw >> 8) % 3)); return;
    }
}
#else
constexpr void At(EPoint) noexcept {}
#endif
} // namespace handover
