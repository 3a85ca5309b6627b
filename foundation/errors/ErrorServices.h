#pragma once
// What the exception module needs from the two foundation services that are built above it: the
// language texts (a display message is looked up there first) and the logger (LogCurrent and
// GuardedCall write one record). Each service registers its process-wide instance here when that
// instance is built, at its first use. Until then no language can have been loaded and no logger
// configured, so an empty registration means exactly "no language text" and "nothing written".
#include <cstdint>
#include <string>
#include <string_view>

class IErrorMessageTexts
{
public:
    virtual bool HasText(std::wstring_view key) const = 0;
    virtual std::wstring GetText(std::wstring_view key) const = 0;

protected:
    ~IErrorMessageTexts() = default;
};

class IExceptionLog
{
public:
    // True when a level-1 record would be written; lets a handler skip building the record.
    virtual bool IsErrorLogged() const = 0;
    virtual bool LogError(std::wstring_view context, std::wstring_view source, std::wstring_view message,
                          std::wstring_view details) = 0;

protected:
    ~IExceptionLog() = default;
};

// Called by the process-wide instances from their constructor and (with null) their destructor.
void RegisterErrorMessageTexts(IErrorMessageTexts* texts);
void RegisterExceptionLog(IExceptionLog* log);

IErrorMessageTexts* GetRegisteredErrorMessageTexts();
IExceptionLog* GetRegisteredExceptionLog();

// "ERROR_TEXT_" followed by the code in decimal: the language key of a framework error code.
std::wstring ErrorTextKey(std::uint16_t code);
