/*
 * Reads the DTM's settings from an XML file and turns the logging part into a log file path and a
 * logger configuration string. A table pairs each XPath query with a function that copies the
 * attributes of the matching node into the settings. The resulting settings then feed the path
 * function, whose result goes into the configuration text. Nothing here keeps state between calls.
 */
#include "dtm_server/core/DTMSettings.h"

#include "foundation/module/Paths.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace
{
struct SettingsEntry
{
    const wchar_t* query;
    // Reads the entry's attributes into the settings; throws when one is missing or wrong.
    void (*read)(IXMLDOMNode& entry, CDTMSettings& settings);
};

std::wstring Attribute(IXMLDOMNode& entry, std::wstring_view name)
{
    return CXMLUtilities::GetAttributeValue(&entry, L"", name, true);
}

// The order matters when a file is faulty: entries are read from top to bottom, and the first one
// that throws ends the reading, so those below it keep their defaults.
constexpr SettingsEntry entries[] = {
    {L"//add[@key='Logger']",
     [](IXMLDOMNode& entry, CDTMSettings& settings) {
         // Each value is stored as soon as it is read, so a throw at a later attribute leaves the
         // earlier ones changed.
         settings.logLevel = Attribute(entry, L"LogLevel");
         settings.logFileName = Attribute(entry, L"LogFilename");
         settings.truncate = Attribute(entry, L"Truncate");
     }},
    {L"//add[@key='CyclicParameterReading']",
     [](IXMLDOMNode& entry, CDTMSettings& settings) {
         settings.cyclicInterval = CConversions::to_unsigned_int(Attribute(entry, L"TimeInterval"), 10);
     }},
    {L"//add[@key='StatusParametersUpdateCycle']",
     [](IXMLDOMNode& entry, CDTMSettings& settings) {
         const unsigned cycle = CConversions::to_unsigned_int(Attribute(entry, L"TimeInterval"), 10);
         // Out-of-range values are pulled to the nearest limit instead of being rejected: 1000
         // becomes 5000, and 90000 becomes 60000.
         settings.statusUpdateCycle = std::clamp(cycle, 5000u, 60000u);
     }},
    {L"//add[@key='DispatchMessageOnWaitForResponse']",
     [](IXMLDOMNode& entry, CDTMSettings& settings) {
         settings.dispatchMessagesWhileWaiting = CConversions::to_bool(Attribute(entry, L"TurnedOn"));
     }},
    {L"//add[@key='CommunicationRetries']",
     [](IXMLDOMNode& entry, CDTMSettings& settings) {
         settings.communicationRetries = CConversions::to_unsigned_int(Attribute(entry, L"CommunicationRetries"), 10);
     }},
};
} // namespace

CDTMSettings ReadDTMSettings(const std::wstring& path)
{
    CDTMSettings settings;
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromFile(path, false, g_NullNamespaceManager);
        // An entry that the file lacks is skipped without an error and keeps its default.
        for (const SettingsEntry& entry : entries)
            if (const XmlNodePtr node = SelectNode(*document.Get(), entry.query))
                entry.read(*node.Get(), settings);
    }
    catch (...)
    {
        // The logger is not configured yet: a bad file only keeps the defaults that are left.
    }
    return settings;
}

std::wstring LogFolder(const std::wstring& applicationDataFolder)
{
    return applicationDataFolder + L"\\Orvex Corporation\\DTMs\\HART\\Quolan_02";
}

std::wstring LogOutputFile(const CDTMSettings& settings, unsigned long majorVersion,
                           const std::wstring& applicationDataFolder, const std::wstring& moduleFolder)
{
    if (majorVersion < 6)
        return CombinePath(moduleFolder, settings.logFileName);
    // Only the part up to the first backslash is dropped: "logs\dtm.log" gives "dtm.log", while a
    // name without one is used whole.
    const std::size_t backslash = settings.logFileName.find(L'\\');
    const std::wstring filePart =
        backslash == std::wstring::npos ? settings.logFileName : settings.logFileName.substr(backslash + 1);
    return CombinePath(LogFolder(applicationDataFolder), filePart);
}

std::wstring LoggerConfiguration(const std::wstring& outputFile, const CDTMSettings& settings)
{
    // Escaping keeps a quote or ampersand in a value from breaking the single-quoted attributes.
    return L"<Configuration outFile='" + EscapeXmlAttribute(outputFile) + L"' truncate='" +
           EscapeXmlAttribute(settings.truncate) + L"' logLevel='" + EscapeXmlAttribute(settings.logLevel) + L"'/>";
}
