#pragma once
// Critical sections and their scoped hold, the lock of every locked structure of the server.
#include <windows.h>

#include <utility>

// Owns one critical section for its whole life.
class CCriticalSection
{
public:
    CCriticalSection() { InitializeCriticalSection(&m_section); }
    ~CCriticalSection() { DeleteCriticalSection(&m_section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    CRITICAL_SECTION& Get() { return m_section; }

private:
    CRITICAL_SECTION m_section;
};

// Holds a critical section from construction to destruction or to Unlock, whichever comes first.
// Sections are re-entrant: a thread that holds one may take a second CAutoLock on it.
class CAutoLock
{
public:
    explicit CAutoLock(CRITICAL_SECTION& section) : m_section(&section) { EnterCriticalSection(m_section); }
    explicit CAutoLock(CCriticalSection& section) : CAutoLock(section.Get()) {}
    ~CAutoLock() { Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

    // Leaves the section early; the destructor then leaves nothing.
    void Unlock()
    {
        if (m_section)
        {
            LeaveCriticalSection(std::exchange(m_section, nullptr));
        }
    }

private:
    CRITICAL_SECTION* m_section;
};
