// The settings file and the logger configuration made from it.
#include "dtm_server/core/DTMSettings.h"

#include "fdt/base/BrandingManager.h"
#include "foundation/log/Logger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

namespace
{
// Writes small XML settings files to the temporary folder, reads each back with ReadDTMSettings
// and compares the resulting CDTMSettings with the values expected. The later tests skip the file
// and fill CDTMSettings by hand: LogOutputFile turns the log file name into a full path,
// LoggerConfiguration turns that path and the settings into the logger's XML, and a real
// CDefaultLogger is configured with it. WriteSettings reuses one file name, so a body has to be
// read before the next one is written.
std::wstring WriteSettings(const char* body)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"quolan_core_settings.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path reaches the reader.
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << body;
    return path;
}

// One settings file and what the reader must make of it. Where the file gives no usable value, the
// row expects the default: an empty level, 10000 for both intervals, no dispatching and 10
// retries.
struct SettingsCase
{
    const char* name;
    const char* file;
    const wchar_t* logLevel;
    unsigned cyclic;
    // Limited to 5000 to 60000: 100 becomes 5000, 600000 becomes 60000, and 30000 stays as it is.
    unsigned status;
    bool dispatch;
    unsigned retries;
};

// The rows for bad input tell two cases apart. An absent entry is passed over, so the later
// retries value 7 still arrives. A bad value or absent attribute stops the reading: what was read
// before stays, such as level 2, and the retries value 3 behind it is not reached, which leaves
// 10.
const SettingsCase settingsCases[] = {
    {"every key",
     "<c><add key='Logger' LogLevel='4' LogFilename='a.log' Truncate='1'/>"
     "<add key='CyclicParameterReading' TimeInterval='2500'/><add key='StatusParametersUpdateCycle' "
     "TimeInterval='30000'/>"
     "<add key='DispatchMessageOnWaitForResponse' TurnedOn='true'/><add key='CommunicationRetries' "
     "CommunicationRetries='3'/></c>",
     L"4", 2500, 30000, true, 3},
    {"not well formed", "<c><add key='Logger'", L"", 10000, 10000, false, 10},
    {"a bad number ends the reading",
     "<c><add key='Logger' LogLevel='2' LogFilename='a.log' Truncate='0'/><add key='CyclicParameterReading' "
     "TimeInterval='often'/><add key='CommunicationRetries' CommunicationRetries='3'/></c>",
     L"2", 10000, 10000, false, 10},
    {"a missing attribute ends the reading",
     "<c><add key='Logger' LogLevel='2'/><add key='CommunicationRetries' CommunicationRetries='3'/></c>", L"2", 10000,
     10000, false, 10},
    {"a missing entry is skipped", "<c><add key='CommunicationRetries' CommunicationRetries='7'/></c>", L"", 10000,
     10000, false, 7},
    {"status cycle below the range", "<c><add key='StatusParametersUpdateCycle' TimeInterval='100'/></c>", L"", 10000,
     5000, false, 10},
    {"status cycle above the range", "<c><add key='StatusParametersUpdateCycle' TimeInterval='600000'/></c>", L"",
     10000, 60000, false, 10},
    {"dispatch switched on by 1", "<c><add key='DispatchMessageOnWaitForResponse' TurnedOn='1'/></c>", L"", 10000,
     10000, true, 10},
    {"an unknown flag text ends the reading",
     "<c><add key='DispatchMessageOnWaitForResponse' TurnedOn='yes'/><add key='CommunicationRetries' "
     "CommunicationRetries='3'/></c>",
     L"", 10000, 10000, false, 10},
};

TEST(DTMSettings, ReadsTheKeysInOrderUntilTheFirstBadValue)
{
    for (const SettingsCase& row : settingsCases)
    {
        // Writing and reading happen in one expression, so each row sees its own body in the
        // shared file.
        const CDTMSettings settings = ReadDTMSettings(WriteSettings(row.file));
        EXPECT_EQ(settings.logLevel, row.logLevel) << row.name;
        EXPECT_EQ(settings.cyclicInterval, row.cyclic) << row.name;
        EXPECT_EQ(settings.statusUpdateCycle, row.status) << row.name;
        EXPECT_EQ(settings.dispatchMessagesWhileWaiting, row.dispatch) << row.name;
        EXPECT_EQ(settings.communicationRetries, row.retries) << row.name;
    }
}

// A file that cannot be opened is no error for the caller. The configuration made from the
// untouched settings still carries the truncate and logLevel attributes, with empty values.
TEST(DTMSettings, AMissingFileKeepsEveryDefault)
{
    const CDTMSettings settings = ReadDTMSettings(L"C:\\no\\such\\folder\\DTMSettings.xml");
    EXPECT_EQ(settings.cyclicInterval, 10000u);
    EXPECT_EQ(settings.statusUpdateCycle, 10000u);
    EXPECT_FALSE(settings.dispatchMessagesWhileWaiting);
    EXPECT_EQ(settings.communicationRetries, 10u);
    EXPECT_EQ(LoggerConfiguration(L"x", settings), L"<Configuration outFile='x' truncate='' logLevel=''/>");
}

TEST(DTMSettings, TheLogGoesBelowTheApplicationDataFolderFromVersionSixOn)
{
    struct Row
    {
        const wchar_t* fileName;
        unsigned long major;
        const wchar_t* expected;
    };
    // From major version 6 on, the first folder of the name is replaced by the log folder:
    // a\b\c.log keeps b\c.log, and dtm.log, which has no folder, is kept whole. With version 5 the
    // whole name goes behind the program folder.
    const Row rows[] = {
        {L"Logs\\dtm.log", 6, L"C:\\AppData\\Orvex Corporation\\DTMs\\HART\\Quolan_02\\dtm.log"},
        {L"a\\b\\c.log", 10, L"C:\\AppData\\Orvex Corporation\\DTMs\\HART\\Quolan_02\\b\\c.log"},
        {L"dtm.log", 6, L"C:\\AppData\\Orvex Corporation\\DTMs\\HART\\Quolan_02\\dtm.log"},
        {L"Logs\\dtm.log", 5, L"C:\\Program\\Logs\\dtm.log"},
    };
    for (const Row& row : rows)
    {
        CDTMSettings settings;
        settings.logFileName = row.fileName;
        EXPECT_EQ(LogOutputFile(settings, row.major, L"C:\\AppData", L"C:\\Program\\"), row.expected) << row.major;
    }
}

// What the settings file's comment promises for an empty level and an empty file name, once the
// logger has the configuration made of them.
TEST(DTMSettings, AnEmptyLevelLogsErrorsOnlyAndAnEmptyFileNameNothing)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring appData = std::wstring(temp) + L"quolan_core_appdata";
    CreateDirectoryPath(LogFolder(appData)); // false when it is there from an earlier run
    CDTMSettings settings;
    settings.logFileName = L"Logs\\empty_level.log";
    settings.truncate = L"1";

    CDefaultLogger withFile;
    // The log file lands directly in the folder created above, because the leading Logs part is
    // dropped for version 6. The test stops here on failure, since the level checks below mean
    // nothing for a logger that was not configured.
    ASSERT_TRUE(withFile.Configure(LoggerConfiguration(LogOutputFile(settings, 6, appData, L""), settings)));
    EXPECT_TRUE(withFile.IsEnabled(ELogLevel::LOG_LEVEL_ERROR));
    EXPECT_FALSE(withFile.IsEnabled(ELogLevel::LOG_LEVEL_WARNING));

    settings.logFileName.clear();
    // A second logger, so that nothing set up in the first can answer for this one.
    CDefaultLogger withoutFile;
    EXPECT_FALSE(withoutFile.Configure(LoggerConfiguration(LogOutputFile(settings, 6, appData, L""), settings)));
    EXPECT_FALSE(withoutFile.IsEnabled(ELogLevel::LOG_LEVEL_ERROR));
}

TEST(DTMSettings, TheConfigurationEscapesQuotesAndAmpersands)
{
    CDTMSettings settings;
    settings.logLevel = L"3";
    settings.truncate = L"1";
    // The attribute values stand between apostrophes, so an apostrophe in the path would end the
    // value early. Backslashes and spaces pass through unchanged.
    EXPECT_EQ(LoggerConfiguration(L"C:\\Users\\O'Neil & Co\\dtm.log", settings),
              L"<Configuration outFile='C:\\Users\\O&apos;Neil &amp; Co\\dtm.log' truncate='1' logLevel='3'/>");
}
} // namespace
