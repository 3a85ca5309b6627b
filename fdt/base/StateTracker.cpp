/*
 * Stores registrations by cookie and hands each state change to the observers that match it. A
 * notification first copies the cookies under the lock, then resolves them one at a time to a copy
 * of the registration, so neither the map nor the lock is in use while an observer runs. Both are
 * needed: the mutex is not recursive, and a direct walk over the map would break when an observer
 * registers, unregisters or clears.
 */
#include "fdt/base/StateTracker.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/IdGenerator.h"

#include <vector>

CStateTracker::Cookie CStateTracker::RegisterObserver(EDTMState from, EDTMState to, IStateObserver& observer)
{
    return Register({from, to, &observer});
}

CStateTracker::Cookie CStateTracker::RegisterStateObserver(EDTMState to, IStateObserver& observer)
{
    return Register({std::nullopt, to, &observer});
}

CStateTracker::Cookie CStateTracker::Register(Registration registration)
{
    const Cookie cookie = CIdGenerator::GetId();
    std::lock_guard lock(m_lock);
    m_registrations.insert_or_assign(cookie, registration);
    return cookie;
}

void CStateTracker::UnregisterObserver(Cookie cookie)
{
    std::lock_guard lock(m_lock);
    m_registrations.erase(cookie);
}

void CStateTracker::Clear()
{
    std::lock_guard lock(m_lock);
    m_registrations.clear();
}

std::optional<CStateTracker::Registration> CStateTracker::Find(Cookie cookie) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_registrations.find(cookie);
    if (found == m_registrations.end())
        return std::nullopt;
    return found->second;
}

void CStateTracker::NotifyObservers(EDTMState previous, EDTMState current, const std::wstring& argument)
{
    std::vector<Cookie> cookies;
    {
        std::lock_guard lock(m_lock);
        cookies.reserve(m_registrations.size());
        for (const auto& [cookie, registration] : m_registrations)
            cookies.push_back(cookie);
    }
    for (const Cookie cookie : cookies)
    {
        // Looked up again at its turn: an earlier observer may have unregistered it.
        const std::optional<Registration> registration = Find(cookie);
        // A registration without a source state passes on the target alone. With 1, 2 and 3 as
        // states, a change 1 -> 2 calls {none, 2} and {1, 2}, but skips {3, 2} and {1, 3}.
        if (!registration || registration->to != current || (registration->from && *registration->from != previous))
            continue;
        try
        {
            registration->observer->OnStateChanged(previous, current, argument);
        }
        catch (...)
        {
            LogCurrent({}, FormatSourceLocation());
        }
    }
}
