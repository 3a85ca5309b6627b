/*
 * Turns whatever exception is being handled into one uniform CaughtException by throwing it again
 * and catching it by type. The remaining functions build on that result: one throws it on with a
 * new source, one returns it, one logs it, and GuardedCall runs a body and ends in an HRESULT.
 * Except for GuardedCall, which has its own catch block, they must be called while an exception is
 * being handled.
 */
#include "foundation/errors/BaseException.h"

#include "foundation/errors/ErrorServices.h"
#include "foundation/errors/NarrowText.h"
#include "foundation/errors/WideText.h"

#include <exception>

using quolan::errors_detail::ToText;

namespace
{
// The log that would write a level-1 record now, or null: a handler whose record would be dropped
// builds none.
IExceptionLog* ActiveLog()
{
    // The pointer is loaded once, so the null test, the level test and the returned value concern
    // the same instance even if the registration changes in between.
    IExceptionLog* log = GetRegisteredExceptionLog();
    return log && log->IsErrorLogged() ? log : nullptr;
}

void Log(IExceptionLog& log, const std::wstring& context, const CaughtException& caught)
{
    log.LogError(context, caught.logSource, caught.logMessage, caught.logDetails);
}
} // namespace

CaughtException ClassifyCurrentException(const std::wstring& source)
{
    try
    {
        // With no exception being handled, a bare throw calls std::terminate, so this function
        // belongs inside a catch block. Handlers are tried from top to bottom and the first match
        // wins: an object that is both a std::exception and an IBaseExceptionAdapter is reported
        // as Standard.
        throw;
    }
    catch (const CBaseException& error)
    {
        // The record names the place stored in the error itself, whereas `source` goes only into
        // the new exception. The COM, text, standard and unknown cases have no place of their own
        // and log `source`.
        return {ECaughtKind::Base, CBaseException(source, error), error.GetSource(), error.GetMessage(),
                error.GetDetails()};
    }
    catch (const _com_error& error)
    {
        return {ECaughtKind::Com, CBaseException(source, error), source, L"COM exception", FormatComError(error)};
    }
    catch (const _bstr_t& text)
    {
        return {ECaughtKind::Text, CBaseException(source, ToText(text), std::wstring()), source, ToText(text), {}};
    }
    catch (const std::exception& error)
    {
        return {ECaughtKind::Standard, CBaseException(source, error), source, L"C++ Exception",
                FromNarrowText(error.what())};
    }
    catch (const IBaseExceptionAdapter& adapter)
    {
        return {ECaughtKind::Adapter, CBaseException(source, adapter), adapter.GetSource(),
                L"IBaseExceptionAdapter Exception, ErrorCode=" + std::to_wstring(adapter.GetErrorCode()),
                adapter.GetDetails()};
    }
    catch (...)
    {
        return {ECaughtKind::Unknown,
                CBaseException(source, EFrameworkError::UnknownError),
                source,
                L"Unhandled Exception",
                {}};
    }
}

void RethrowCurrent(const std::wstring& source)
{
    try
    {
        throw;
    }
    catch (const CBaseException& error)
    {
        error.Rethrow(source); // virtual: a derived exception keeps its type
    }
    catch (...)
    {
        throw ClassifyCurrentException(source).error;
    }
    std::terminate(); // Rethrow never returns; the compiler cannot see that through the virtual call
}

CBaseException CollectCurrent(const std::wstring& source)
{
    return ClassifyCurrentException(source).error;
}

void LogCurrent(const std::wstring& context, const std::wstring& source)
{
    // The log is asked first, so with no active log the exception is not even classified.
    if (IExceptionLog* log = ActiveLog())
        Log(*log, context, ClassifyCurrentException(source));
}

HRESULT GuardedCall(const std::wstring& context, const std::function<void()>& body, const std::source_location& where)
{
    try
    {
        body();
        return S_OK;
    }
    catch (...)
    {
        // Classified before the log is looked up, because the HRESULT is taken from the result
        // even when nothing is logged.
        const CaughtException caught = ClassifyCurrentException(FormatSourceLocation(where));
        if (IExceptionLog* log = ActiveLog())
            Log(*log, context, caught);
        return caught.error.ToHResult();
    }
}
