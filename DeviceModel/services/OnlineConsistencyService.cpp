#include "DeviceModel/services/OnlineConsistencyService.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/services/EnvironmentRecords.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "platform/idl/NotificationIds.h"

#include <cmath>

COnlineConsistencyService::COnlineConsistencyService(ICommunication& communication, IVirtualMemory& online,
                                                     const CBaseLibraryInterfaces& libraries)
    : m_communication(communication), m_dtmBase(libraries.dtmBase), m_notifier(libraries.notifier), m_online(online)
{}

void COnlineConsistencyService::InvalidateOnlineDataSet()
{
    m_consistent = false;
    // What the optimizer holds as read belonged to the device as it was.
    if (ICommunicationOptimizer* optimizer = m_communication.GetCommunicationOptimizer())
        optimizer->Clear();
}

void COnlineConsistencyService::Abort()
{
    std::lock_guard hold(m_lock);
    m_abort = true;
}

bool COnlineConsistencyService::CreateConsistentOnlineDataSet()
{
    EResult result = EResult::Error;
    m_stoppedOnAbort = false;
    try
    {
        SignalStart();
        // A consistent data set has nothing to read: a repeated request sends nothing.
        m_readList.clear();
        if (!m_consistent)
            m_readList = m_readMode == 0 ? m_online.GetParametersWithUpdaters() : m_online.GetReadableParameters();
        const bool allRead = ReadSelectedParameters();
        {
            CParameterLockHold hold(m_online.GetLock());
            m_online.RunAllUpdaters();
            if (IParameterBufferAdministration* administration = m_online.GetBufferAdministration())
                administration->ApplyEdits();
        }
        // A device that refused a value has been read as far as it answers: the data set counts
        // as consistent, so that the refusal does not start the run again, while the run reports
        // "error" and the refused values stay not available.
        m_consistent = true;
        result = allRead ? EResult::Success : EResult::Error;
    }
    catch (...)
    {
        // A failed read has been reported by the communication service already.
        CollectCurrent(L"COnlineConsistencyService::CreateConsistentOnlineDataSet");
        result = m_stoppedOnAbort ? EResult::Canceled : EResult::Error;
        if (ICommunicationOptimizer* optimizer = m_communication.GetCommunicationOptimizer())
            optimizer->Clear();
        m_consistent = false;
    }
    SignalResult(result);
    return result == EResult::Success;
}

void COnlineConsistencyService::TakeAbort(const wchar_t* source)
{
    std::unique_lock hold(m_lock);
    if (!m_abort)
        return;
    m_abort = false;
    hold.unlock();
    InvalidateOnlineDataSet();
    m_stoppedOnAbort = true;
    throw CBaseException(source, L"Online Consistency Aborted", L"");
}

void COnlineConsistencyService::SignalStart()
{
    TakeAbort(L"COnlineConsistencyService::SignalStart");
    Progress({}, 0, true);
    Notify(ENotifyConsistencyStarted, {});
    Notify(ENotifyConsistencyProgress, L"0");
}

bool COnlineConsistencyService::ReadSelectedParameters()
{
    ICommunicationOptimizer* optimizer = m_communication.GetCommunicationOptimizer();
    // The set may hold what reads queued behind this run have planned (the first page of a user
    // interface that opens while the device goes online): their values would come only after this
    // run has declared the data set consistent. The run plans every read itself.
    if (optimizer)
        optimizer->Clear();
    return ReadParameters(NeededReads(optimizer, m_readList));
}

bool COnlineConsistencyService::ReadParameters(const std::vector<int>& ids)
{
    const std::wstring title = GetLanguageText(L"ONLINE_CONSISTENCY_LOADING");
    bool allRead = true;
    std::size_t count = 0;
    for (const int id : ids)
    {
        TakeAbort(L"COnlineConsistencyService::ReadParameters");
        // False: the device answered and refused; a lost device throws and ends the run.
        if (!m_communication.ReadParameter(id))
            allRead = false;
        ++count;
        const int percent = static_cast<int>(std::floor(static_cast<double>(count) / ids.size() * 100.0));
        Progress(title, percent, true);
        Notify(ENotifyConsistencyProgress, std::to_wstring(static_cast<unsigned>(percent)));
    }
    return allRead;
}

void COnlineConsistencyService::SignalResult(EResult result)
{
    Notify(ENotifyConsistencyProgress, L"100");
    Progress({}, 100, true);
    static constexpr const wchar_t* texts[] = {L"success", L"canceled", L"error"};
    Notify(ENotifyConsistencyResult, texts[static_cast<int>(result)]);
    Progress({}, 100, false);
    // An abort that arrived after the last read is dropped.
    std::lock_guard hold(m_lock);
    m_abort = false;
}

void COnlineConsistencyService::Notify(int code, const std::wstring& text) const
{
    if (m_notifier)
        m_notifier->NotifyAll(code, text);
}

void COnlineConsistencyService::Progress(const std::wstring& title, int percent, bool show) const
{
    if (m_dtmBase)
        m_dtmBase->SignalProgress(title, percent, show);
}
