#pragma once
// The two ways of running a body under the one classifier, named for what they do with a failure.
// `source` (the handler's location) and `context` are each a text, a source location or a function
// that makes the text, asked for only when the body fails.
#include "foundation/errors/BaseException.h"

#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

namespace quolan::errors_detail
{
// A text of a record: given as it is, as a source location, or as a function that makes it, which
// is called only when the record is made.
template <class Text>
std::wstring MakeText(const Text& text)
{
    if constexpr (std::is_invocable_v<const Text&>)
        return text();
    else if constexpr (std::is_convertible_v<const Text&, const std::source_location&>)
        return FormatSourceLocation(text);
    else
        return std::wstring(text);
}
} // namespace quolan::errors_detail

// For an operation whose caller handles the failure: answers what body answers, and whatever
// escapes body goes on as RethrowCurrent makes it, with `source` as its new trace line.
template <class Source, class Body>
decltype(auto) RethrowingFrom(const Source& source, Body&& body)
{
    try
    {
        return std::forward<Body>(body)();
    }
    catch (...)
    {
        RethrowCurrent(quolan::errors_detail::MakeText(source));
    }
}

// For a boundary that nothing may leave: whatever escapes body is logged at level 1 under
// `context` (as LogCurrent writes it) and goes no further; neither does a failure of the logging
// itself. True when body ran to its end.
template <class Context, class Source, class Body>
bool LoggingFailures(const Context& context, const Source& source, Body&& body) noexcept
{
    try
    {
        std::forward<Body>(body)();
        return true;
    }
    catch (...)
    {
        try
        {
            LogCurrent(quolan::errors_detail::MakeText(context), quolan::errors_detail::MakeText(source));
        }
        catch (...)
        {
            // The record is lost; the boundary holds.
        }
        return false;
    }
}
