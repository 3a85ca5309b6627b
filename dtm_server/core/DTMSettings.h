#pragma once
// The settings file of the DTM server (".\XML\DTMSettings.xml" below the module folder) and the
// logger configuration made from it. Nothing writes the file; it is read once per DTM object,
// while the object initialises and before the logger is configured, so nothing here logs.
#include <cstdint>
#include <string>

struct CDTMSettings
{
    std::wstring logLevel;
    std::wstring logFileName;
    std::wstring truncate;
    std::uint32_t cyclicInterval = 10000;    // ms
    std::uint32_t statusUpdateCycle = 10000; // ms, 5000 to 60000
    bool dispatchMessagesWhileWaiting = false;
    std::uint32_t communicationRetries = 10;
};

// The entries in the order of the file's keys. The first value that is missing or does not
// convert ends the reading: what was read before stays, the rest keeps its default. A file that
// is missing or not well formed leaves every default.
CDTMSettings ReadDTMSettings(const std::wstring& path);

// Where the log goes. From Windows Vista on (major version 6) below the user's application-data
// folder, taking the file name after its first backslash; before that below the module folder.
std::wstring LogOutputFile(const CDTMSettings& settings, unsigned long majorVersion,
                           const std::wstring& applicationDataFolder, const std::wstring& moduleFolder);
// The folder below the application-data folder that holds the log from Windows Vista on.
std::wstring LogFolder(const std::wstring& applicationDataFolder);

// The logger's configuration text; the values are escaped, so a quote or an ampersand in a path
// cannot break it.
std::wstring LoggerConfiguration(const std::wstring& outputFile, const CDTMSettings& settings);
