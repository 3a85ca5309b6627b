#pragma once
// The branding and device-information file of the DTM server (DTMBrandingData, installed as
// ".\XML\DTMInfo.xml"): the template of the DTM information document with the supported device
// types, the identification document of a device type for a protocol, and the pictures, icon and
// about file. Read once while the DTM object initialises and only read afterwards, on the DTM
// object's thread; no lock.
//
// No operation lets a failure out: each logs it at level 1 and answers what it had so far (null
// or the empty text).
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

class CBrandingManager
{
public:
    virtual ~CBrandingManager() = default;

    // A path relative to the module folder or absolute. True when a branding document is held
    // after the call: a file that does not load or whose root is not DTMBrandingData leaves the
    // document held before.
    bool Initialize(const std::wstring& path);

    // A new FDT element (a deep copy, attached nowhere) with every supported device type appended
    // to its DtmInfo/DtmDeviceTypes; null without a document or template.
    XmlNodePtr GetDTMInformation() const;
    // The FDT element of the device type's DTMDeviceIdentInfoXML for the protocol, a node of the
    // held document itself; null when there is none.
    XmlNodePtr GetDeviceIdentInformation(const std::wstring& deviceTypeName, const std::wstring& protocolId) const;

    // Absolute paths (MakeAbsolutePath); empty when unknown.
    std::wstring GetCompanyLogoPath() const;
    std::wstring GetAboutFilePath() const;
    std::wstring GetDevicePicturePath(const std::wstring& deviceTypeName) const;
    std::wstring GetDeviceIconPath(const std::wstring& deviceTypeName) const;
    // With an empty name, the first large picture of the file.
    std::wstring GetLargeDevicePicturePath(const std::wstring& deviceTypeName) const;

private:
    XmlNodePtr FindDeviceType(std::wstring_view name) const;
    std::wstring DeviceTypePath(std::wstring_view deviceTypeName, std::wstring_view element) const;

    XmlDocumentPtr m_document;
};

// The folder of the DTM server's own module file, ending in a backslash.
std::wstring GetOwnModuleDirectory();
// An absolute path ("X:\..." or a network path "\\server\...") as it stands; any other path
// relative to the module folder.
std::wstring MakeAbsolutePath(std::wstring_view path);
// Creates the folder with all its missing parents; true only when it was created now.
bool CreateDirectoryPath(const std::wstring& folder);
// The user's application-data folder without a trailing backslash; empty when the shell fails.
std::wstring GetApplicationDataFolder();
