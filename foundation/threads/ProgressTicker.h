#pragma once
// A progress indication for long operations whose real progress is unknown: a thread of its
// own reports a percentage at regular intervals until the operation stops it, either as an
// estimate of elapsed against expected time or as a stepped bar that wraps from 100 to 0.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// Receives the reports, on the ticker's thread (COM initialized there). The DTM base forwards
// them to the frame as its progress event.
class IProgressReceiver
{
public:
    virtual ~IProgressReceiver() = default;
    virtual void SignalProgress(const std::wstring& title, int percent, bool show) = 0;
};

// Hands the reports to any object with SignalProgress(title, percent, show), such as the DTM's
// notification interface, which the foundation cannot name. The target must outlive the ticker.
template <class Target>
class CProgressForwarder final : public IProgressReceiver
{
public:
    explicit CProgressForwarder(Target& target) : m_target(target) {}
    void SignalProgress(const std::wstring& title, int percent, bool show) override
    {
        m_target.SignalProgress(title, percent, show);
    }

private:
    Target& m_target;
};

// Told, on the ticker's thread, that a timed run has reached its duration.
class IProgressFinishedReceiver
{
public:
    virtual ~IProgressFinishedReceiver() = default;
    virtual void OnProgressFinished() = 0;
};

enum class EProgressState : int
{
    Timed = 0,
    Stepped = 1,
    NotInitialized = 2,
    Idle = 3,
};

class CProgressTicker
{
public:
    static std::unique_ptr<CProgressTicker> Create();
    // Terminates the thread.
    virtual ~CProgressTicker() = default;

    // Keeps the receivers (not owned; they must outlive the ticker's thread) and the show flag
    // of running reports; starts the thread once. True when the thread runs.
    virtual bool Initialize(IProgressReceiver& progress, IProgressFinishedReceiver* finished, bool show) = 0;
    // Ends the thread (dispatching the caller's messages meanwhile, for a report that is on its
    // way to the frame's thread); the ticker may be initialized again.
    virtual void Terminate() = 0;
    // Stepped run: 0, then one step more every interval up to 100, then again from the first
    // step, until stopped. CBaseException 528 before Initialize, 551 for a step outside 0 to
    // 100. False while a run is active.
    virtual bool RunProgress(std::chrono::milliseconds interval, std::int16_t percentStep,
                             const std::wstring& text) = 0;
    // Timed run: 0, then elapsed / duration every interval; at the duration the finished
    // receiver is told. CBaseException 528 before Initialize. False while a run is active (the
    // running one stays as it is) and for a duration outside 0 to 0xFFFFFFFE ms.
    virtual bool RunProgress(std::chrono::milliseconds interval, std::chrono::milliseconds duration,
                             const std::wstring& text) = 0;
    // Ends the run (each run ends with a report of 100 and show false) and waits until the
    // ticker is idle, dispatching the caller's window messages when asked: the form for the
    // frame's thread. A stop while no run is active ends the next run at its first wait.
    virtual void Stop(bool pumpMessages) = 0;
    virtual EProgressState GetState() const = 0;
};
