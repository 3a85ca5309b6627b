#pragma once
// The two ways the DTM base implementation protects a body, both through the one classifier:
// chain A rethrows with the operation's location added, chain B logs at level 1 under the DTM's
// tag and lets the operation give its failure result.
#include "foundation/errors/BaseException.h"

#include <atomic>
#include <cstdint>
#include <source_location>
#include <string>

namespace dtm_base
{
// Process-wide: GetDTMForSystemTag calls minus ReleaseDTMForSystemTag calls of every DTM.
std::atomic<std::int32_t>& SystemTagBalance();

template <class Body>
decltype(auto) RethrowingWith(const std::source_location& where, Body&& body)
{
    try
    {
        return body();
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation(where));
    }
}

// True when the body ran through.
template <class Body>
bool LoggingUnder(const std::wstring& context, const std::source_location& where, Body&& body)
{
    try
    {
        body();
        return true;
    }
    catch (...)
    {
        LogCurrent(context, FormatSourceLocation(where));
        return false;
    }
}
} // namespace dtm_base
