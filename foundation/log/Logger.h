#pragma once
// The process-wide logger. Records go to one log file or, when none is configured, to the debugger
// output. The logger writes nothing until one configuration text has succeeded; the first success
// wins for the life of the process.
//
// The configuration text (`LoggerConfiguration`) is one element
//   <Configuration outFile='path' logLevel='LOG_LEVEL_INFO or 1..5' truncate='1'/>
// and every attribute is optional. A record is written when its level is at most the configured
// maximum (2 until configured otherwise).
#include "foundation/errors/ErrorServices.h"

#include <windows.h>

#include <atomic>
#include <concepts>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

enum class ELogLevel : int
{
    LOG_LEVEL_ERROR = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_INFO = 3,
    LOG_LEVEL_TRACE = 4,
    LOG_LEVEL_LIBRARY_TRACE = 5,
};

// The level of a level name ("LOG_LEVEL_TRACE" gives 4); names compare exactly, any other text gives 1.
ELogLevel StringToLogLevel(std::wstring_view name);

// The configuration text for a log file, with the values escaped for an XML attribute.
std::wstring MakeLoggerConfiguration(std::wstring_view outFile, std::wstring_view logLevel, std::wstring_view truncate);

// An outside text (a document, name or answer that a caller handed in) as a record quotes it:
// whole when it is short, else its head followed by "... [<length> characters]", so that no
// caller can make a record as long as what it sends. Texts of the DTM's own are quoted whole.
inline constexpr std::size_t LogExcerptHead = 512;
std::wstring LogExcerpt(std::wstring_view text);

struct CLogRecord
{
    std::wstring source;
    std::wstring message;
    std::wstring details;
};

// Called from every thread. Log and LogText return whether the record was written.
class CLogger : public IExceptionLog
{
public:
    virtual ~CLogger() = default;
    // The text and a line feed, behind the time and thread header; no level filter.
    virtual bool LogText(std::wstring_view text) = 0;
    // "Level: <n>[, <context>]", then the source, the message and the details, each on a line.
    // The context is quoted through LogExcerpt: it is most often the DTM's tag, an outside text.
    virtual bool Log(ELogLevel level, std::wstring_view context, std::wstring_view source, std::wstring_view message,
                     std::wstring_view details) = 0;
    virtual bool Configure(std::wstring_view configuration) = 0;
    // Whether a record of the level would be written now. Takes no lock.
    virtual bool IsEnabled(ELogLevel level) const = 0;

    // Builds the record only when it will be written: a record that is filtered out costs no
    // formatting.
    template <std::invocable MakeRecord>
    bool Log(ELogLevel level, std::wstring_view context, MakeRecord&& makeRecord)
    {
        if (!IsEnabled(level))
            return false;
        const CLogRecord record = makeRecord();
        return Log(level, context, record.source, record.message, record.details);
    }

    bool IsErrorLogged() const final { return IsEnabled(ELogLevel::LOG_LEVEL_ERROR); }
    bool LogError(std::wstring_view context, std::wstring_view source, std::wstring_view message,
                  std::wstring_view details) final
    {
        return Log(ELogLevel::LOG_LEVEL_ERROR, context, source, message, details);
    }
};

// Texts are written in the ANSI code page; the file is shared for reading and writing by others.
class CDefaultLogger final : public CLogger
{
public:
    using CLogger::Log;
    bool LogText(std::wstring_view text) override;
    bool Log(ELogLevel level, std::wstring_view context, std::wstring_view source, std::wstring_view message,
             std::wstring_view details) override;
    // Needs a COM apartment on the calling thread (the text is read with MSXML). A text that does not
    // parse or names a file that cannot be opened leaves the logger unconfigured; a later call tries
    // again.
    bool Configure(std::wstring_view configuration) override;
    bool IsEnabled(ELogLevel level) const override;

private:
    struct CloseHandle
    {
        void operator()(HANDLE handle) const { ::CloseHandle(handle); }
    };
    void Write(std::wstring_view body);

    std::unique_ptr<void, CloseHandle> m_file; // empty: the debugger output
    std::atomic<bool> m_configured{false};
    std::atomic<int> m_maximumLevel{static_cast<int>(ELogLevel::LOG_LEVEL_WARNING)};
    std::mutex m_lock; // serializes configuration and writing
};

// The process-wide logger; LogCurrent and GuardedCall write through it.
CLogger& GetLogger();
