/*
 * Writes time-stamped records to a file or to the debugger output, once a configuration text has
 * been accepted. Configure reads the target and the maximum level from XML; Log filters by level
 * and formats a record, LogText skips the filter, and both end in Write. One mutex serializes
 * configuration and output, while the configured flag and the level are atomics, so that filtering
 * takes no lock. GetLogger builds the shared instance at its first call and registers it as the
 * exception log.
 */
#include "foundation/log/Logger.h"

#include "foundation/errors/NarrowText.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TextFormat.h"
#include "foundation/xml/PlainXml.h"

#include <optional>
#include <stdexcept>
#include <string>

using namespace PlainXml;

namespace
{
struct LevelName
{
    std::wstring_view name;
    ELogLevel level;
};

constexpr LevelName levelNames[] = {
    {L"LOG_LEVEL_LIBRARY_TRACE", ELogLevel::LOG_LEVEL_LIBRARY_TRACE},
    {L"LOG_LEVEL_TRACE", ELogLevel::LOG_LEVEL_TRACE},
    {L"LOG_LEVEL_INFO", ELogLevel::LOG_LEVEL_INFO},
    {L"LOG_LEVEL_WARNING", ELogLevel::LOG_LEVEL_WARNING},
    {L"LOG_LEVEL_ERROR", ELogLevel::LOG_LEVEL_ERROR},
};

// A level name, or a number from 1 to 5, which wins over the name's level.
int ConfiguredLevel(const std::wstring& value)
{
    // The name lookup gives 1 for any text it does not know, and that stays unless a valid number
    // replaces it. So "4" starts as 1 and becomes 4, while "9" is out of range and stays at 1.
    int level = static_cast<int>(StringToLogLevel(value));
    try
    {
        if (const unsigned number = CConversions::to_unsigned_char(value); number >= 1 && number <= 5)
            level = static_cast<int>(number);
    }
    catch (const std::exception&) // no number: the name's level stands
    {}
    return level;
}

std::wstring Header()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FormatText(L"[%04d-%02d-%02d %2d:%02d:%02d.%03d] [TID=%lu] ", now.wYear, now.wMonth, now.wDay, now.wHour,
                      now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentThreadId());
}

// Ties the registration to the logger's lifetime. The member is complete before the constructor
// body registers it, and the destructor body withdraws it before the member is destroyed, so the
// registered pointer does not outlive the logger.
struct ProcessLogger
{
    CDefaultLogger logger;
    ProcessLogger() { RegisterExceptionLog(&logger); }
    ~ProcessLogger() { RegisterExceptionLog(nullptr); }
};
} // namespace

ELogLevel StringToLogLevel(std::wstring_view name)
{
    for (const auto& entry : levelNames)
        if (entry.name == name)
            return entry.level;
    return ELogLevel::LOG_LEVEL_ERROR;
}

std::wstring MakeLoggerConfiguration(std::wstring_view outFile, std::wstring_view logLevel, std::wstring_view truncate)
{
    return L"<Configuration outFile='" + EscapeXmlAttribute(outFile) + L"' logLevel='" + EscapeXmlAttribute(logLevel) +
           L"' truncate='" + EscapeXmlAttribute(truncate) + L"'/>";
}

std::wstring LogExcerpt(std::wstring_view text)
{
    if (text.size() <= LogExcerptHead)
        return std::wstring(text);
    // A text of 600 characters becomes its first 512 followed by "... [600 characters]"; one of
    // exactly 512 is returned whole above.
    return std::wstring(text.substr(0, LogExcerptHead)) + L"... [" + std::to_wstring(text.size()) + L" characters]";
}

bool CDefaultLogger::IsEnabled(ELogLevel level) const
{
    // Lower numbers are more severe: with a maximum of 2, levels 1 and 2 pass and 3 is dropped.
    // Before a successful configuration no level passes.
    return m_configured.load() && static_cast<int>(level) <= m_maximumLevel.load();
}

bool CDefaultLogger::Configure(std::wstring_view configuration)
{
    std::lock_guard lock(m_lock);
    // Tested under the lock, so of two threads configuring at once the second sees the first one's
    // success. Its own text is then not even parsed, and the answer is still true.
    if (m_configured)
        return true;
    try
    {
        const XmlDocumentPtr document = ParsePlainXml(configuration);
        bool configured = true;
        if (const std::optional<std::wstring> outFile = SelectText(document.Get(), L"//Configuration/@outFile"))
        {
            // Only the exact value "1" empties the file. A missing attribute compares unequal and
            // keeps the existing content.
            const bool truncate = SelectText(document.Get(), L"//@truncate") == L"1";
            // Append access: every record lands at the end, also when another process writes the file.
            const HANDLE file =
                CreateFileW(outFile->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            truncate ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            // INVALID_HANDLE_VALUE is not null, so storing it would make m_file look like an open
            // file and later be closed as one.
            if (file != INVALID_HANDLE_VALUE)
                m_file.reset(file);
            configured = m_file != nullptr;
        }
        if (const std::optional<std::wstring> level = SelectText(document.Get(), L"//Configuration/@logLevel"))
            m_maximumLevel = ConfiguredLevel(*level);
        // Set last, after the file and the level: a thread that finds the flag true in IsEnabled
        // then also reads the configured level. An exception further up skips this line and leaves
        // the flag false.
        m_configured = configured;
    }
    catch (...) // a configuration that fails leaves the logger silent, whatever the reason
    {}
    return m_configured;
}

bool CDefaultLogger::Log(ELogLevel level, std::wstring_view context, std::wstring_view source,
                         std::wstring_view message, std::wstring_view details)
{
    if (!IsEnabled(level))
        return false;
    try
    {
        std::wstring body = FormatText(L"Level: %d", static_cast<int>(level));
        // The context is most often the DTM's tag, which the frame's documents set: it is quoted
        // as an outside text, so that no frame can make every record as long as its tag.
        if (!context.empty())
            body.append(L", ").append(LogExcerpt(context));
        body.append(L"\n").append(source).append(L"\n").append(message).append(L"\n").append(details).append(L"\n");
        // The body is formatted before the lock is taken, so threads wait for each other only
        // during the output itself.
        std::lock_guard lock(m_lock);
        Write(body);
        return true;
    }
    catch (...) // a record that cannot be written is lost, never the caller's work
    {
        return false;
    }
}

bool CDefaultLogger::LogText(std::wstring_view text)
{
    if (!m_configured)
        return false;
    try
    {
        std::lock_guard lock(m_lock);
        Write(std::wstring(text) + L"\n");
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Under the lock.
void CDefaultLogger::Write(std::wstring_view body)
{
    // Made under the lock, so the times are taken in the same order as the records are written.
    const std::wstring header = Header();
    if (!m_file)
    {
        OutputDebugStringW((header + std::wstring(body)).c_str());
        return;
    }
    // Header and body are joined first and go out in one WriteFile call, so that another process
    // appending to the same file does not get between them.
    const std::string bytes = ToNarrowText(header, CP_ACP) + ToNarrowText(body, CP_ACP);
    DWORD written = 0;
    WriteFile(m_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

CLogger& GetLogger()
{
    static ProcessLogger instance;
    return instance.logger;
}
