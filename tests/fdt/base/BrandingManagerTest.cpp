/*
 * Loads branding XML from the temp folder into CBrandingManager and checks the paths, device type
 * information and identification data it hands out. The fixture loads one shared document before
 * each of its tests, so those tests differ only in what they ask. The BrandingManagerFile tests
 * build their own manager, because they are about loads that fail. The last test covers the folder
 * helpers alone.
 */
#include "fdt/base/BrandingManager.h"

#include "foundation/module/Paths.h"
#include "foundation/threads/CurrentModule.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
// The device types differ on purpose. Quolan 2 has a description, a picture, an icon and two
// identifications. Quolan 3 has only a large picture. Quolan 4 has a description again but follows
// Quolan 3, which shows whether a list stops at the gap or skips it.
const char brandingText[] = R"(<?xml version="1.0"?>
<DTMBrandingData>
  <DTMInformationXML>
    <FDT xmlns="x-schema:DTMInformationSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
      <DtmInfo><fdt:VersionInformation name="Quolan DTM" version="2.1"/></DtmInfo>
    </FDT>
  </DTMInformationXML>
  <CompanyLogo path="C:\Logos\logo.bmp"/>
  <AboutFile path="\\server\share\about.htm"/>
  <SupportedDeviceTypes>
    <DeviceType name="Quolan 2">
      <DeviceTypeInfoXML><fdt:DtmDeviceType xmlns:fdt="x-schema:FDTDataTypesSchema.xml" deviceTypeId="2"/></DeviceTypeInfoXML>
      <DTMDeviceIdentInfoXML protocolId="{036D1498-387B-11D4-86E1-00E0987270B9}"><FDT id="hart"/></DTMDeviceIdentInfoXML>
      <DTMDeviceIdentInfoXML protocolId="other"><FDT id="other"/></DTMDeviceIdentInfoXML>
      <DevicePicture path="Images\q2.bmp"/>
      <DeviceIcon path="Icons\q2.ico"/>
    </DeviceType>
    <DeviceType name="Quolan 3">
      <LargeDevicePicture path="Images\q3large.bmp"/>
    </DeviceType>
    <DeviceType name="Quolan 4">
      <DeviceTypeInfoXML><fdt:DtmDeviceType xmlns:fdt="x-schema:FDTDataTypesSchema.xml" deviceTypeId="4"/></DeviceTypeInfoXML>
      <LargeDevicePicture path="Images\q4large.bmp"/>
    </DeviceType>
  </SupportedDeviceTypes>
</DTMBrandingData>
)";

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before its path is returned. An existing file of the same name is overwritten.
std::wstring WriteTempFile(const wchar_t* name, const char* text)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    std::ofstream(path.c_str(), std::ios::binary) << text;
    return path;
}

std::wstring ModuleFolder()
{
    return GetModuleDirectory(CurrentModule());
}

class BrandingManager : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(branding.Initialize(WriteTempFile(L"quolan_branding.xml", brandingText))); }
    CBrandingManager branding;
};

long ChildCount(IXMLDOMNode* node, const wchar_t* query)
{
    return XmlDom::Length(*SelectNodes(*node, query).Get());
}
} // namespace

TEST_F(BrandingManager, PathsAreAbsoluteOrJoinedToTheModuleFolder)
{
    EXPECT_EQ(branding.GetCompanyLogoPath(), L"C:\\Logos\\logo.bmp");
    EXPECT_EQ(branding.GetAboutFilePath(), L"\\\\server\\share\\about.htm"); // a network path as it stands
    EXPECT_EQ(branding.GetDevicePicturePath(L"Quolan 2"), ModuleFolder() + L"Images\\q2.bmp");
    EXPECT_EQ(branding.GetDeviceIconPath(L"Quolan 2"), ModuleFolder() + L"Icons\\q2.ico");
    EXPECT_EQ(branding.GetLargeDevicePicturePath(L"Quolan 4"), ModuleFolder() + L"Images\\q4large.bmp");
    // An empty name yields the first large picture in the document: Quolan 2 has none, so that of
    // Quolan 3 wins over Quolan 4.
    EXPECT_EQ(branding.GetLargeDevicePicturePath(L""), ModuleFolder() + L"Images\\q3large.bmp");
    // The leading ".\" stays in the result; paths are joined, not normalized.
    EXPECT_EQ(MakeAbsolutePath(L".\\XML\\DTMInfo.xml"), ModuleFolder() + L".\\XML\\DTMInfo.xml");
}

TEST_F(BrandingManager, MissingPicturesAnswerEmptyAndAreLogged)
{
    // The log also holds earlier entries, so only the growth counts: three failed lookups, three
    // entries.
    const int before = BaseTest::CountInLog("Level: 1");
    EXPECT_EQ(branding.GetDevicePicturePath(L"Quolan 3"), L"");
    EXPECT_EQ(branding.GetDevicePicturePath(L"quolan 2"), L""); // names compare exactly
    EXPECT_EQ(branding.GetLargeDevicePicturePath(L"Quolan 2"), L"");
    EXPECT_EQ(BaseTest::CountInLog("Level: 1"), before + 3);
}

TEST_F(BrandingManager, InformationIsANewCopyWithTheDeviceTypesUpToTheFirstWithoutDescription)
{
    const XmlNodePtr first = branding.GetDTMInformation();
    const XmlNodePtr second = branding.GetDTMInformation();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    // "Quolan 3" has no description: the list ends before it.
    EXPECT_EQ(ChildCount(first.Get(), L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType"), 1);
    // Still one entry in the second copy: had the first call added its list to the held document,
    // this one would find two.
    EXPECT_EQ(ChildCount(second.Get(), L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType"), 1);
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(first.Get(), L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType",
                                               L"deviceTypeId", true),
              L"2");
    EXPECT_EQ(XmlDom::NamespaceUri(*SelectNode(*first.Get(), L"./DtmInfo/DtmDeviceTypes").Get()),
              L"x-schema:DTMInformationSchema.xml");
}

TEST_F(BrandingManager, IdentificationIsFoundByDeviceTypeAndProtocol)
{
    const XmlNodePtr hart = branding.GetDeviceIdentInformation(L"Quolan 2", L"{036D1498-387B-11D4-86E1-00E0987270B9}");
    ASSERT_TRUE(hart);
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(hart.Get(), L"", L"id", true), L"hart");
    // The protocol is compared as text, so the same GUID in lower case is not found.
    EXPECT_FALSE(branding.GetDeviceIdentInformation(L"Quolan 2", L"{036d1498-387b-11d4-86e1-00e0987270b9}"));
    EXPECT_FALSE(branding.GetDeviceIdentInformation(L"Quolan 3", L"other"));
    // The quotes must count as part of the name. Pasted raw into a quoted query literal they would
    // make the condition true and find the "other" entry of Quolan 2.
    EXPECT_FALSE(branding.GetDeviceIdentInformation(L"Quolan' or '1'='1", L"other"));
}

TEST(BrandingManagerFile, AnotherRootLeavesNothingHeld)
{
    CBrandingManager branding;
    EXPECT_FALSE(branding.Initialize(
        WriteTempFile(L"quolan_not_branding.xml", "<Branding><CompanyLogo path='C:\\a'/></Branding>")));
    EXPECT_FALSE(branding.Initialize(L"C:\\no\\such\\DTMInfo.xml"));
    EXPECT_EQ(branding.GetCompanyLogoPath(), L"");
    EXPECT_FALSE(branding.GetDTMInformation());
    EXPECT_FALSE(branding.GetDeviceIdentInformation(L"Quolan 2", L"other"));
}

TEST(BrandingManagerFile, ALaterFileThatFailsKeepsTheHeldOne)
{
    CBrandingManager branding;
    ASSERT_TRUE(branding.Initialize(WriteTempFile(L"quolan_branding_kept.xml", brandingText)));
    // The root element is never closed, so this file cannot be parsed. The result is still true
    // because a document from the earlier load is held.
    EXPECT_TRUE(branding.Initialize(WriteTempFile(L"quolan_branding_broken.xml", "<DTMBrandingData>")));
    EXPECT_EQ(branding.GetCompanyLogoPath(), L"C:\\Logos\\logo.bmp");
}

TEST(Folders, CreatingAFolderTreeSucceedsOnceAndTheAppDataFolderHasNoTrailingBackslash)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"quolan_folders";
    // Deepest folder first, because RemoveDirectoryW removes only empty folders.
    const std::wstring folders[] = {root + L"\\a\\b", root + L"\\a", root};
    for (const std::wstring& folder : folders)
        RemoveDirectoryW(folder.c_str()); // left by an earlier run that failed
    EXPECT_TRUE(CreateDirectoryPath(folders[0]));
    EXPECT_NE(GetFileAttributesW(folders[0].c_str()), INVALID_FILE_ATTRIBUTES);
    // False here means that nothing was created, not that the folder is absent.
    EXPECT_FALSE(CreateDirectoryPath(folders[0]));
    for (const std::wstring& folder : folders)
        EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));

    const std::wstring appData = GetApplicationDataFolder();
    ASSERT_FALSE(appData.empty());
    EXPECT_NE(appData.back(), L'\\');
}
