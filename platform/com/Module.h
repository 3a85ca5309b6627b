#pragma once
// The module of an in-process server: its count of live objects and server locks, which
// DllCanUnloadNow answers, and the file it was loaded from.
#include <windows.h>

#include <atomic>
#include <string>

namespace com
{
class Module
{
public:
    // Every COM object of the module counts from construction to destruction, and so does
    // every IClassFactory::LockServer(TRUE) until its matching unlock.
    static void Lock() noexcept { s_count.fetch_add(1, std::memory_order_relaxed); }
    static void Unlock() noexcept { s_count.fetch_sub(1, std::memory_order_release); }
    static bool CanUnload() noexcept { return s_count.load(std::memory_order_acquire) == 0; }
    static long Count() noexcept { return s_count.load(std::memory_order_acquire); }

    // The DLL (or executable) that this code is linked into, and its full path.
    static HMODULE Handle() noexcept;
    static std::wstring Path();
    static std::wstring Folder();

private:
    // Constant-initialised: nothing runs before DllMain, nothing at unload.
    static inline std::atomic<long> s_count{0};
};

// Holds one module lock for its lifetime (an object or a server lock).
class ModuleLock
{
public:
    ModuleLock() noexcept { Module::Lock(); }
    ModuleLock(const ModuleLock&) noexcept { Module::Lock(); }
    ModuleLock& operator=(const ModuleLock&) noexcept { return *this; }
    ~ModuleLock() { Module::Unlock(); }
};
} // namespace com
