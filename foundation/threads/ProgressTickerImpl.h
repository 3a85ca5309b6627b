#pragma once
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/ProgressTicker.h"

class CProgressTickerImpl final : public CProgressTicker
{
public:
    CProgressTickerImpl() = default;
    ~CProgressTickerImpl() override;

    bool Initialize(IProgressReceiver& progress, IProgressFinishedReceiver* finished, bool show) override;
    void Terminate() override;
    bool RunProgress(std::chrono::milliseconds interval, std::int16_t percentStep, const std::wstring& text) override;
    bool RunProgress(std::chrono::milliseconds interval, std::chrono::milliseconds duration,
                     const std::wstring& text) override;
    void Stop(bool pumpMessages) override;
    EProgressState GetState() const override;

private:
    // What one run works with, copied under the lock when it starts.
    struct Run
    {
        EProgressState kind;
        DWORD interval;
        DWORD duration;
        int step;
        std::wstring text;
        IProgressReceiver* progress;
        IProgressFinishedReceiver* finished;
        bool show;
    };

    static unsigned __stdcall ThreadMain(void* ticker);
    void ThreadLoop();
    void RunOnce();
    void RunStepped(const Run& run);
    void RunTimed(const Run& run);
    // Waits up to the time for the stop or terminate event; true when one came.
    bool Ended(DWORD milliseconds) const;
    bool Start(EProgressState kind);
    void SetState(EProgressState state);

    IProgressReceiver* m_progress = nullptr;
    IProgressFinishedReceiver* m_finished = nullptr;
    DWORD m_duration = 0xFFFFFFFF;
    DWORD m_interval = 0;
    std::int16_t m_step = 0;
    std::wstring m_text;
    Threading::CUniqueHandle m_start;
    Threading::CUniqueHandle m_stop;
    Threading::CUniqueHandle m_terminate;
    // Set while no run is active, for Stop to wait on.
    Threading::CUniqueHandle m_idle;
    mutable CCriticalSection m_lock; // guards everything above the events and the state
    EProgressState m_state = EProgressState::NotInitialized;
    Threading::CUniqueHandle m_thread;
    bool m_show = true;
};
