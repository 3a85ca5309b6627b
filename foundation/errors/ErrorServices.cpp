/*
 * Keeps two process-wide pointers, each stored by its Register function and read back by its Get
 * function. Storing null withdraws an instance, and the atomics let one thread register while
 * another reads.
 */
#include "foundation/errors/ErrorServices.h"

#include <atomic>

namespace
{
std::atomic<IErrorMessageTexts*> registeredTexts{nullptr};
std::atomic<IExceptionLog*> registeredLog{nullptr};
} // namespace

void RegisterErrorMessageTexts(IErrorMessageTexts* texts)
{
    registeredTexts.store(texts);
}

void RegisterExceptionLog(IExceptionLog* log)
{
    registeredLog.store(log);
}

IErrorMessageTexts* GetRegisteredErrorMessageTexts()
{
    return registeredTexts.load();
}

IExceptionLog* GetRegisteredExceptionLog()
{
    return registeredLog.load();
}

std::wstring ErrorTextKey(std::uint16_t code)
{
    return L"ERROR_TEXT_" + std::to_wstring(code);
}
