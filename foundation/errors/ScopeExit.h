#pragma once
// A cleanup that runs however its scope is left, by a return or by an exception:
//
//     m_busy = true;
//     const CScopeExit idle([this] { m_busy = false; });
//
// Whatever the scope sets on entry stays at the call site, before the guard. The cleanup must not
// throw: it runs inside a destructor.
#include <utility>

template <class Cleanup>
class [[nodiscard]] CScopeExit
{
public:
    [[nodiscard]] explicit CScopeExit(Cleanup cleanup) : m_cleanup(std::move(cleanup)) {}
    CScopeExit(const CScopeExit&) = delete;
    CScopeExit& operator=(const CScopeExit&) = delete;
    ~CScopeExit() { m_cleanup(); }

private:
    Cleanup m_cleanup;
};
