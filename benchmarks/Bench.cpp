// The product's benchmarks: each prints one `name value` line. Ratios are measured side by side
// in one run, so that the machine's speed cancels out; times are medians.
#include "benchmarks/Measure.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include <objbase.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";

// A DTM as a frame keeps it in its project: created and configured, not connected.
std::unique_ptr<CTestFrame> ConfiguredDtm()
{
    auto frame = std::make_unique<CTestFrame>();
    frame->Create(progId);
    frame->InitNewDataSet();
    frame->Environment();
    frame->InitNew(DeviceTypesOf(frame->GetInformation()).front());
    frame->Config();
    return frame;
}

void Release(CTestFrame& frame)
{
    frame.PrepareToRelease();
    frame.Release();
}

// Create, configure, save and release one DTM.
double OneInstanceCycle()
{
    return bench::Seconds([] {
        auto frame = ConfiguredDtm();
        com::Ptr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
        frame->Save(*stream.Get());
        Release(*frame);
    });
}

double MedianInstanceCycle()
{
    std::vector<double> samples;
    for (int i = 0; i < 15; ++i)
        samples.push_back(OneInstanceCycle());
    return bench::Median(samples);
}

struct Results
{
    std::vector<std::pair<std::string_view, double>> lines;
    void Add(std::string_view name, double value) { lines.emplace_back(name, value); }
};

// instance_growth: one more DTM with 200 alive against one more with 10 alive.
// instance_kib: memory per idle, configured DTM with 200 alive.
void MeasureInstances(Results& results)
{
    for (int i = 0; i < 5; ++i)
        OneInstanceCycle(); // warm-up: the first DTM loads the module, its libraries and caches
    const double before = bench::PrivateKiB();
    std::vector<std::unique_ptr<CTestFrame>> alive;
    while (alive.size() < 10)
        alive.push_back(ConfiguredDtm());
    const double withTen = MedianInstanceCycle();
    while (alive.size() < 200)
        alive.push_back(ConfiguredDtm());
    const double perInstance = (bench::PrivateKiB() - before) / 200.0;
    const double withTwoHundred = MedianInstanceCycle();
    for (auto& frame : alive)
        Release(*frame);
    results.Add("instance_growth", withTwoHundred / withTen);
    results.Add("instance_kib", perInstance);
}

int Run()
{
    RegisterFdtLibrary();
    Results results;
    MeasureInstances(results);
    for (const auto& [name, value] : results.lines)
        std::printf("%.*s %.3f\n", static_cast<int>(name.size()), name.data(), value);
    return 0;
}
} // namespace

int main()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 2;
    int exitCode = 1;
    try
    {
        exitCode = Run();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "bench: %s\n", error.what());
    }
    CoUninitialize();
    return exitCode;
}
