#pragma once
// What a step throws, for tests that expect a framework error code.
#include "foundation/errors/BaseException.h"

#include <cstdint>
#include <functional>

// The code of the CBaseException that `action` throws; 0 when it throws none. Any other
// exception passes on to the test.
inline std::uint16_t ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CBaseException& error)
    {
        return error.GetErrorCode();
    }
    return 0;
}
