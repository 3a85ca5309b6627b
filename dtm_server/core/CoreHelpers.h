#pragma once
// Small helpers that the sources of the DTM object share: the source texts of its log records,
// BSTR texts at its COM edge, and the collected failure handling of its worker-side operations.
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"

#include <windows.h>

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace dtm_core
{
// The source of a record of the DTM object: the operation, the object's file and the line.
inline std::wstring Source(std::string_view function,
                           const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(function, ".\\DTMCoreImpl.cpp", where.line());
}

// A new BSTR for an out-parameter; the caller frees it.
inline BSTR Copy(const std::wstring& text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Runs body under the collected failure handling: what fails is collected into one exception and
// logged once at level 1, with `context` (the source of the operation when empty). False then.
inline bool Collected(std::string_view function, const std::wstring& context, const std::function<void()>& body,
                      const std::source_location& where = std::source_location::current())
{
    try
    {
        body();
        return true;
    }
    catch (...)
    {
        const std::wstring source = Source(function, where);
        const CBaseException failure = CollectCurrent(source);
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, context.empty() ? source : context, failure.GetSource(),
                        failure.GetMessage(), failure.GetDetails());
        return false;
    }
}
} // namespace dtm_core
