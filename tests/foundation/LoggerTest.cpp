/*
 * Exercises the logger through its XML configuration: the level filter, the record format,
 * truncating or appending, the rule that the first successful configuration holds, and the
 * shortening of long outside text. The tests that write to a file build the XML with
 * FileConfiguration, log a few records and read the scratch file back. Each test that configures a
 * logger opens a ComApartment first. All but one of those use a local CDefaultLogger, so they
 * don't affect each other through the process-wide one.
 */
#include "CoreTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace
{
// With the defaults everything up to level 5 is written into an emptied file, so a test names only
// what it varies.
std::wstring FileConfiguration(const ScratchFile& file, const wchar_t* level = L"LOG_LEVEL_LIBRARY_TRACE",
                               const wchar_t* truncate = L"1")
{
    return MakeLoggerConfiguration(file.Path(), level, truncate);
}

// The highest level that the logger writes, 0 when it writes none.
int MaximumLevel(const CLogger& logger)
{
    // Counts up from 1 and stops at the first disabled level, so it relies on the enabled levels
    // having no gap. A logger set to 2 answers yes, yes, no, and the result is 2.
    int level = 0;
    while (level < 5 && logger.IsEnabled(static_cast<ELogLevel>(level + 1)))
        ++level;
    return level;
}

// The hour may be padded with a blank instead of a zero, hence [ \d]. The trailing blank belongs
// to the header, so record text follows it directly.
const std::string header = R"(\[\d{4}-\d\d-\d\d [ \d]\d:\d\d:\d\d\.\d{3}\] \[TID=\d+\] )";
} // namespace

TEST(Logger, SilentUntilConfigured)
{
    CDefaultLogger logger;
    EXPECT_FALSE(logger.Log(ELogLevel::LOG_LEVEL_ERROR, L"", L"s", L"m", L"d"));
    EXPECT_FALSE(logger.LogText(L"text"));
    // The refused error record above must not count as logged.
    EXPECT_FALSE(logger.IsErrorLogged());
}

TEST(Logger, EmptyConfigurationWritesToTheDebuggerUpToLevelTwo)
{
    ComApartment com;
    CDefaultLogger logger;
    ASSERT_TRUE(logger.Configure(L"<Configuration/>"));
    // Without a logLevel attribute the limit is 2, so an info record (3) is refused and a warning
    // (2) passes.
    EXPECT_FALSE(logger.Log(ELogLevel::LOG_LEVEL_INFO, L"", L"s", L"m", L"d"));
    EXPECT_TRUE(logger.Log(ELogLevel::LOG_LEVEL_WARNING, L"", L"s", L"m", L"d"));
    EXPECT_TRUE(logger.LogText(L"free text"));
}

TEST(Logger, LevelNamesAndNumbers)
{
    struct Case
    {
        const wchar_t* name;
        int level;
    };
    // The names are case-sensitive, and whatever is not a known name, digits included, falls back
    // to 1.
    constexpr Case names[] = {
        {L"LOG_LEVEL_LIBRARY_TRACE", 5},
        {L"LOG_LEVEL_TRACE", 4},
        {L"LOG_LEVEL_INFO", 3},
        {L"LOG_LEVEL_WARNING", 2},
        {L"LOG_LEVEL_ERROR", 1},
        {L"log_level_trace", 1},
        {L"", 1},
        {L"3", 1},
    };
    for (const auto& c : names)
        EXPECT_EQ(static_cast<int>(StringToLogLevel(c.name)), c.level) << c.name;

    ComApartment com;
    // The attribute also takes a number from 1 to 5, with leading blanks skipped. A number out of
    // range is not clamped: 7 gives 1, not 5.
    constexpr Case configured[] = {
        {L"LOG_LEVEL_TRACE", 4}, {L"3", 3}, {L"5", 5}, {L"7", 1}, {L"0", 1}, {L"word", 1}, {L" 4", 4},
    };
    for (const auto& c : configured)
    {
        CDefaultLogger logger;
        ASSERT_TRUE(logger.Configure(std::wstring(L"<Configuration logLevel='") + c.name + L"'/>"));
        EXPECT_EQ(MaximumLevel(logger), c.level) << c.name;
    }
}

TEST(Logger, WritesRecordsToTheFileInTheirFormat)
{
    ComApartment com;
    const ScratchFile file(L"records.log");
    file.Write("old content\n");
    {
        // The logger lives in an inner scope, so it is destroyed before the file is read.
        CDefaultLogger logger;
        ASSERT_TRUE(logger.Configure(FileConfiguration(file)));
        EXPECT_TRUE(logger.Log(ELogLevel::LOG_LEVEL_INFO, L"IDtm::Config", L"source", L"message", L"details"));
        // An empty context drops the comma after the level, while empty details still leave their
        // empty line.
        EXPECT_TRUE(logger.Log(ELogLevel::LOG_LEVEL_ERROR, L"", L"s", L"m", L""));
        // A context that a caller handed in (the DTM's tag comes from the frame) is quoted like
        // any outside text.
        EXPECT_TRUE(logger.Log(ELogLevel::LOG_LEVEL_WARNING, std::wstring(LogExcerptHead + 1, L'c'), L"s", L"m", L"d"));
        EXPECT_TRUE(logger.LogText(L"free text"));
    }
    // regex_match must cover the whole file, so leftover old content or an extra record would fail
    // here. The context of 513 characters shows its first 512 and then its full length.
    const std::regex expected(header + "Level: 3, IDtm::Config\nsource\nmessage\ndetails\n" + header +
                              "Level: 1\ns\nm\n\n" + header +
                              "Level: 2, c{512}\\.\\.\\. \\[513 characters\\]\ns\nm\nd\n" + header + "free text\n");
    EXPECT_TRUE(std::regex_match(file.Read(), expected)) << file.Read();
}

TEST(Logger, AppendsUnlessTruncateIsExactlyOne)
{
    ComApartment com;
    const ScratchFile file(L"append.log");
    file.Write("old content\n");
    CDefaultLogger logger;
    // The value "true" is not "1", so the old content stays. Level 1 admits only errors, yet
    // LogText still writes, because free text carries no level.
    ASSERT_TRUE(logger.Configure(FileConfiguration(file, L"1", L"true")));
    logger.LogText(L"new");
    EXPECT_TRUE(std::regex_match(file.Read(), std::regex("old content\n" + header + "new\n"))) << file.Read();
}

TEST(Logger, FirstSuccessfulConfigurationWins)
{
    ComApartment com;
    const ScratchFile first(L"first.log"), second(L"second.log");
    CDefaultLogger logger;
    // Broken XML and a file in a folder that doesn't exist both fail, and neither may use up the
    // one configuration the logger accepts.
    EXPECT_FALSE(logger.Configure(L"<Configuration"));
    EXPECT_FALSE(logger.Configure(MakeLoggerConfiguration(first.Path() + L".missing\\x.log", L"5", L"1")));
    EXPECT_FALSE(logger.IsErrorLogged());
    ASSERT_TRUE(logger.Configure(FileConfiguration(first, L"2")));
    // A later call still reports success but changes nothing: the level stays 2 and the second
    // file gets no text.
    EXPECT_TRUE(logger.Configure(FileConfiguration(second, L"5")));
    EXPECT_EQ(MaximumLevel(logger), 2);
    logger.LogText(L"where");
    EXPECT_NE(first.Read().find("where"), std::string::npos);
    EXPECT_EQ(second.Read(), "");
}

TEST(Logger, PathWithQuotesAndAmpersandsIsEscapedAndOpenedAsWritten)
{
    ComApartment com;
    // The attribute values stand in single quotes, so an apostrophe in the path would end the
    // value early if it were not escaped.
    EXPECT_EQ(MakeLoggerConfiguration(L"C:\\it's & <co>.log", L"LOG_LEVEL_INFO", L"1"),
              L"<Configuration outFile='C:\\it&apos;s &amp; &lt;co&gt;.log' logLevel='LOG_LEVEL_INFO' truncate='1'/>");
    const ScratchFile file(L"it's & \u00e9t\u00e9.log");
    CDefaultLogger logger;
    ASSERT_TRUE(logger.Configure(FileConfiguration(file)));
    EXPECT_TRUE(logger.LogText(L"escaped"));
    EXPECT_NE(file.Read().find("escaped"), std::string::npos);
}

TEST(Logger, FilteredOutRecordCostsNoFormatting)
{
    ComApartment com;
    CDefaultLogger logger;
    ASSERT_TRUE(logger.Configure(L"<Configuration logLevel='LOG_LEVEL_WARNING'/>"));
    bool built = false;
    // Log accepts a function in place of the texts and calls it only once the level has passed;
    // the flag shows whether that happened.
    const auto record = [&] {
        built = true;
        return CLogRecord{L"source", L"message", L"details"};
    };
    EXPECT_FALSE(logger.Log(ELogLevel::LOG_LEVEL_TRACE, L"ctx", record));
    EXPECT_FALSE(built);
    EXPECT_TRUE(logger.Log(ELogLevel::LOG_LEVEL_WARNING, L"ctx", record));
    EXPECT_TRUE(built);
}

// The only test that configures the process-wide logger: the first configuration holds for the
// whole process.
TEST(Logger, ProcessWideLoggerWritesTheHandlersRecords)
{
    ComApartment com;
    // Static, because the process-wide logger stays configured with this file after the test body
    // has ended.
    static const ScratchFile file(L"process.log");
    ASSERT_TRUE(GetLogger().Configure(FileConfiguration(file)));
    try
    {
        throw std::runtime_error("boom");
    }
    catch (...)
    {
        // Must be called inside the handler, since it takes the type and message from the
        // exception being handled.
        LogCurrent(L"IDtm::Config", L"CDTMBase::_Config (dtm_server/DTMBase.cpp:10)");
    }
    // The thrown error comes back as an HRESULT with code 565 in its low bits (0x80040235), and it
    // is also logged under the context "ctx".
    EXPECT_EQ(GuardedCall(L"ctx", [] { ThrowError(EFrameworkError::Timeout, L"after 10 s"); }),
              static_cast<HRESULT>(0x80040000u | 565));
    const std::string log = file.Read();
    EXPECT_NE(log.find("Level: 1, IDtm::Config\nCDTMBase::_Config (dtm_server/DTMBase.cpp:10)\nC++ Exception\nboom\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Level: 1, ctx\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nTimeout\nafter 10 s\n"), std::string::npos) << log;
}

TEST(Logger, AnOutsideTextIsQuotedByItsHeadAndLengthOnceItIsLong)
{
    const std::wstring head(LogExcerptHead, L'h');
    EXPECT_EQ(LogExcerpt(L""), L"");
    EXPECT_EQ(LogExcerpt(head), head);
    // A text of exactly 512 characters stays whole; one more and it is cut. The number in brackets
    // is the full length, not the count left out: 512 + 1048576 = 1049088 below.
    EXPECT_EQ(LogExcerpt(head + L"t"), head + L"... [513 characters]");
    EXPECT_EQ(LogExcerpt(head + std::wstring(1 << 20, L't')), head + L"... [1049088 characters]");
}
