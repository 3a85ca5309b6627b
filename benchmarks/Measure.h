#pragma once
// Small tools of the benchmarks: a clock, medians and the process's private memory.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench
{
// Seconds since an arbitrary start, from the performance counter.
inline double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

template <class Body>
double Seconds(Body&& body)
{
    const double start = Now();
    body();
    return Now() - start;
}

inline double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// Committed private memory of this process, in KiB. Wine leaves PrivateUsage at 0 and reports
// the same figure as the page-file usage.
inline double PrivateKiB()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
    return static_cast<double>(bytes) / 1024.0;
}
} // namespace bench
