/*
 * Runs one long-lived thread that sends percentages to a receiver, one run at a time. RunProgress
 * stores the run's data under the lock and sets the start event; the thread copies that data and
 * reports from the copy with the lock released. The stop and terminate events cut a run's waits
 * short, and the idle event tells Stop that the run is over.
 */
#include "foundation/threads/ProgressTickerImpl.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/MessagePump.h"
#include "platform/threads/HandOver.h"

#include <algorithm>

std::unique_ptr<CProgressTicker> CProgressTicker::Create()
{
    return std::make_unique<CProgressTickerImpl>();
}

CProgressTickerImpl::~CProgressTickerImpl()
{
    Terminate();
}

bool CProgressTickerImpl::Initialize(IProgressReceiver& progress, IProgressFinishedReceiver* finished, bool show)
{
    CAutoLock lock(m_lock);
    // A run that RunOnce has already copied keeps its old receivers and flag.
    m_progress = &progress;
    m_finished = finished;
    m_show = show;
    if (m_state != EProgressState::NotInitialized)
    {
        return true;
    }
    m_start = Threading::CreateAutoResetEvent();
    m_stop = Threading::CreateAutoResetEvent();
    // Manual reset, so one set ends both the wait inside a run and the thread's outer loop after
    // it.
    m_terminate = Threading::CreateManualResetEvent();
    m_idle = Threading::CreateManualResetEvent();
    if (!m_start || !m_stop || !m_terminate || !m_idle)
    {
        return false;
    }
    SetEvent(m_idle.get());
    m_thread = Threading::BeginThread(&CProgressTickerImpl::ThreadMain, this);
    if (!m_thread)
    {
        return false;
    }
    m_state = EProgressState::Idle;
    return true;
}

void CProgressTickerImpl::Terminate()
{
    // The lock is given up before the wait, because the thread needs it in RunOnce and SetState to
    // finish. Not to be called from a receiver's callback, which runs on the very thread waited
    // for.
    HANDLE thread = nullptr;
    {
        CAutoLock lock(m_lock);
        if (m_state == EProgressState::NotInitialized || !m_thread)
        {
            return;
        }
        thread = m_thread.get();
        SetEvent(m_terminate.get());
    }
    // Pumping: a report may be on its way to this (the frame's) thread.
    WaitWithMessagePump(1, &thread, false, INFINITE);
    CAutoLock lock(m_lock);
    m_thread.reset();
    m_start.reset();
    m_stop.reset();
    m_terminate.reset();
    m_state = EProgressState::NotInitialized;
    // If terminate won over a pending start, idle is still reset; this releases a Stop that waits
    // on it.
    SetEvent(m_idle.get());
}

bool CProgressTickerImpl::RunProgress(std::chrono::milliseconds interval, std::int16_t percentStep,
                                      const std::wstring& text)
{
    CAutoLock lock(m_lock);
    if (m_state == EProgressState::NotInitialized)
    {
        ThrowError(EFrameworkError::NotInitialized);
    }
    if (percentStep > 100 || percentStep < 0)
    {
        ThrowError(EFrameworkError::InvalidArgument, L"dwPercentStep=" + std::to_wstring(percentStep));
    }
    if (m_state != EProgressState::Idle)
    {
        return false;
    }
    // Kept below 0xFFFFFFFF, which is INFINITE and would leave the wait without a time-out; a
    // negative interval becomes 0.
    m_interval = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(interval.count(), 0, 0xFFFFFFFE));
    m_step = percentStep;
    m_text = text;
    return Start(EProgressState::Stepped);
}

bool CProgressTickerImpl::RunProgress(std::chrono::milliseconds interval, std::chrono::milliseconds duration,
                                      const std::wstring& text)
{
    CAutoLock lock(m_lock);
    if (m_state == EProgressState::NotInitialized)
    {
        ThrowError(EFrameworkError::NotInitialized);
    }
    // Checked before anything is kept: a running run stays as it was.
    if (m_state != EProgressState::Idle || duration.count() < 0 || duration.count() >= 0xFFFFFFFF)
    {
        return false;
    }
    m_interval = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(interval.count(), 0, 0xFFFFFFFE));
    m_duration = static_cast<DWORD>(duration.count());
    m_text = text;
    return Start(EProgressState::Timed);
}

// Both RunProgress forms call this with the lock held, so the thread cannot copy the run before
// its state is set. If the start event fails, state and idle are put back, or a later Stop would
// wait for ever.
bool CProgressTickerImpl::Start(EProgressState kind)
{
    m_state = kind;
    ResetEvent(m_idle.get());
    if (!SetEvent(m_start.get()))
    {
        m_state = EProgressState::Idle;
        SetEvent(m_idle.get());
        return false;
    }
    return true;
}

void CProgressTickerImpl::Stop(bool pumpMessages)
{
    HANDLE idle = nullptr;
    {
        CAutoLock lock(m_lock);
        if (m_state == EProgressState::NotInitialized)
        {
            return;
        }
        SetEvent(m_stop.get());
        idle = m_idle.get();
    }
    if (pumpMessages)
    {
        WaitWithMessagePump(1, &idle, false, INFINITE);
    }
    else
    {
        WaitForSingleObject(idle, INFINITE);
    }
}

EProgressState CProgressTickerImpl::GetState() const
{
    CAutoLock lock(m_lock);
    return m_state;
}

void CProgressTickerImpl::SetState(EProgressState state)
{
    CAutoLock lock(m_lock);
    m_state = state;
    if (state == EProgressState::Idle)
    {
        SetEvent(m_idle.get());
    }
}

unsigned __stdcall CProgressTickerImpl::ThreadMain(void* ticker)
{
    static_cast<CProgressTickerImpl*>(ticker)->ThreadLoop();
    return 0;
}

void CProgressTickerImpl::ThreadLoop()
{
    Threading::CApartmentScope apartment(true);
    // Terminate closes these handles only after the thread has ended. With both set, the wait
    // reports the lower index, so terminate beats a pending start.
    const HANDLE wakers[] = {m_terminate.get(), m_start.get()};
    while (WaitForMultipleObjects(2, wakers, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
    {
        RunOnce();
    }
}

void CProgressTickerImpl::RunOnce()
{
    handover::At(handover::EPoint::TickerRun);
    Run run{};
    {
        CAutoLock lock(m_lock);
        run = Run{m_state, m_interval, m_duration, m_step, m_text, m_progress, m_finished, m_show};
    }
    try
    {
        run.progress->SignalProgress(run.text, 0, run.show);
        if (run.kind == EProgressState::Stepped)
        {
            RunStepped(run);
        }
        else
        {
            RunTimed(run);
        }
        handover::At(handover::EPoint::TickerRun);
        run.progress->SignalProgress(run.text, 100, false);
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    // Outside the try block, so a receiver that throws still leaves the ticker idle.
    SetState(EProgressState::Idle);
}

bool CProgressTickerImpl::Ended(DWORD milliseconds) const
{
    const HANDLE enders[] = {m_terminate.get(), m_stop.get()};
    // Anything but a time-out ends the run, a failed wait included, so the loops cannot spin on
    // it.
    return WaitForMultipleObjects(2, enders, FALSE, milliseconds) != WAIT_TIMEOUT;
}

void CProgressTickerImpl::RunStepped(const Run& run)
{
    for (;;)
    {
        for (int percent = 0; percent != 100;)
        {
            if (Ended(run.interval))
            {
                return;
            }
            // A step of 30 gives 30, 60, 90, 100 and then 30 again; the cap lets the inner loop
            // meet exactly 100. A step of 0 repeats 0 until stopped.
            percent = std::min(percent + run.step, 100);
            handover::At(handover::EPoint::TickerRun);
            run.progress->SignalProgress(run.text, percent, run.show);
        }
    }
}

void CProgressTickerImpl::RunTimed(const Run& run)
{
    const ULONGLONG start = GetTickCount64();
    for (;;)
    {
        const ULONGLONG before = GetTickCount64() - start;
        // The last wait is cut to what is left: duration 1000 and interval 400 give waits of about
        // 400, 400 and 200 ms.
        const DWORD remaining = before < run.duration ? static_cast<DWORD>(run.duration - before) : 0;
        if (Ended(std::min(run.interval, remaining)))
        {
            return;
        }
        const ULONGLONG elapsed = GetTickCount64() - start;
        // A duration of 0 ends the run here on the first pass, so the division below never sees 0.
        if (elapsed >= run.duration)
        {
            if (run.finished)
            {
                run.finished->OnProgressFinished();
            }
            return;
        }
        run.progress->SignalProgress(run.text, static_cast<int>(elapsed * 100.0 / run.duration + 0.5), run.show);
    }
}
