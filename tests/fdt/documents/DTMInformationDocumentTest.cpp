/*
 * Checks the DTM information document by loading XML templates, calling its readers and editors
 * and querying the resulting DOM or text. The fixture gives its tests a document wired to a mocked
 * status, whose FDT version decides which version numbers are read and written, and loads a shared
 * template with two device types. A device type read from the document stays tied to it, so edits
 * made through it show up in the document's text. Positions in the queries and in GetDeviceType
 * count from zero.
 */
#include "fdt/documents/DTMInformationDocument.h"

#include "DocumentTestSupport.h"
#include "tests/fdt/services/ServiceMocks.h"

#include "fdt/documents/DeviceType.h"
#include "fdt/documents/DocumentXml.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

using ::testing::NiceMock;
using ::testing::Return;

namespace
{
// The translator cannot walk a default namespace declaration under Wine, so the root binds the
// schema's namespace by prefix; the queries name the elements as the branding data spells them.
const std::wstring information =
    L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    L"<fdt:VersionInformation name='Quolan DTM' vendor='Orvex' version='2.0' date='2024-01-01'/>"
    L"<FDTVersion major='1' minor='2' release='1' build='0'/><Other/>"
    L"<DtmDeviceTypes>"
    L"<fdt:DtmDeviceType dtmDevTypeID='Q20'><fdt:VersionInformation name='Quolan 20' vendor='Orvex' version='1' "
    L"date=''/></fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType dtmDevTypeID='Q30'><fdt:VersionInformation name='Quolan 30' vendor='Orvex' version='1' "
    L"date=''/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo></FDT>";

class InformationDocument : public testing::Test
{
protected:
    NiceMock<MockDTMStatus> status;
    CDTMInformationDocumentImpl document;
    void SetUp() override
    {
        document.SetStatus(&status);
        document.LoadTemplate(information);
    }
    // Replaces the mock's default action, so a test can switch the frame's version midway without
    // reloading the document.
    void Frame(EFdtVersion version) { ON_CALL(status, GetFdtVersion()).WillByDefault(Return(version)); }
};

TEST_F(InformationDocument, FdtVersionReadsAndWritesReleaseForNewerFramesOnly)
{
    Frame(EFdtVersion::Fdt121);
    FdtVersionNumbers version = document.GetFdtVersion();
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 2u);
    EXPECT_EQ(version.release, 1u);
    // The template still holds release 1, but for an Fdt12 frame the reader reports 0.
    Frame(EFdtVersion::Fdt12);
    version = document.GetFdtVersion();
    EXPECT_EQ(version.release, 0u);
    // Still under Fdt12: of 1, 3, 4, 7 the minor goes in as 3, while release stays 1 and build
    // stays 0 as the template has them.
    document.SetFdtVersion({1, 3, 4, 7});
    const XmlDocumentPtr dom = document.GetDocument();
    EXPECT_EQ(DocumentXml::Attribute(*dom.Get(), L"//FDTVersion", L"minor"), L"3");
    EXPECT_EQ(DocumentXml::Attribute(*dom.Get(), L"//FDTVersion", L"release"), L"1");
    EXPECT_EQ(DocumentXml::Attribute(*dom.Get(), L"//FDTVersion", L"build"), L"0");
}

TEST_F(InformationDocument, SchemaPathsGoAfterTheVersionsNewestFirst)
{
    document.AddSchemaPath(L"A", L"c:\\a");
    document.AddSchemaPath(L"B", L"c:\\b");
    std::vector<std::wstring> names;
    const XmlNodePtr info = SelectNode(*document.GetDocument().Get(), L"//DtmInfo");
    for (XmlNodePtr child = XmlDom::FirstChild(*info.Get()); child; child = XmlDom::NextSibling(*child.Get()))
        names.push_back(XmlDom::NodeName(*child.Get()));
    // The new DtmSchemaPaths lands between FDTVersion and Other, so it is inserted at a fixed
    // place instead of appended, and both calls share the one element.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"fdt:VersionInformation", L"FDTVersion", L"DtmSchemaPaths", L"Other",
                                                L"DtmDeviceTypes"}));
    // A was added before B, yet B is at 0 and A at 1: a new path goes in front.
    EXPECT_EQ(DocumentXml::Attribute(*info.Get(), L"DtmSchemaPaths/DtmSchemaPath[0]", L"fdt:busCategory"), L"B");
    EXPECT_EQ(DocumentXml::Attribute(*info.Get(), L"DtmSchemaPaths/DtmSchemaPath[1]", L"fdt:path"), L"c:\\a");
}

TEST_F(InformationDocument, DeviceTypesAreAttachedToTheDocumentItself)
{
    EXPECT_EQ(document.GetDeviceTypeCount(), 2);
    CDeviceType type;
    // Two types give the valid positions 0 and 1; for 2 the call returns false and leaves type
    // without a description.
    EXPECT_FALSE(document.GetDeviceType(2, type));
    EXPECT_FALSE(type.HasDeviceType());
    EXPECT_FALSE(document.GetDeviceType(-1, type));
    ASSERT_TRUE(document.GetDeviceType(1, type));
    EXPECT_EQ(type.GetVerInfo_Name(), L"Quolan 30");
    // type refers to the element inside the document, so the icon appears in document.GetXML()
    // without a write-back. The path's markup characters also have to survive escaping and
    // reparsing.
    type.AddDeviceIcon(EDeviceGraphicState::None, L"A<&'B.ico");
    const XmlDocumentPtr reread = LoadXml(document.GetXML());
    EXPECT_EQ(DocumentXml::Attribute(*reread.Get(), L"//fdt:DtmDeviceType[1]/fdt:DeviceIcon", L"path"), L"A<&'B.ico");

    // Null is ignored. type is already part of the document, and adding it makes a further element
    // instead of moving the old one, so the count goes from 2 to 3.
    document.AddDeviceType(nullptr);
    document.AddDeviceType(&type);
    EXPECT_EQ(document.GetDeviceTypeCount(), 3);
    document.SetVersionInformation(L"N", L"V", L"3", L"2025-01-01");
    EXPECT_EQ(DocumentXml::Attribute(*document.GetDocument().Get(), L"//DtmInfo/fdt:VersionInformation", L"version"),
              L"3");
}

TEST_F(InformationDocument, ContainsComparesIdAndNameExactly)
{
    struct Case
    {
        const wchar_t* id;
        const wchar_t* name;
        bool contained;
    };
    // A match needs id and name from the same device type: Q20 with Quolan 30 fails although both
    // texts occur, and quolan 30 fails by its case.
    constexpr Case cases[] = {
        {L"Q20", L"Quolan 20", true},
        {L"Q20", L"Quolan 30", false},
        {L"Q30", L"quolan 30", false},
        {L"Q30", L"Quolan 30", true},
    };
    for (const auto& c : cases)
    {
        // The probe has no vendor, version or date and the matching cases still hold, so these
        // take no part in the comparison.
        const CDeviceType probe(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='" +
                                    std::wstring(c.id) + L"'><fdt:VersionInformation name='" + c.name +
                                    L"'/></fdt:DtmDeviceType>",
                                nullptr);
        EXPECT_EQ(document.ContainsDeviceType(probe), c.contained) << c.id << L" " << c.name;
    }

    // A device type outside DtmDeviceTypes is counted but is no position to read.
    CDTMInformationDocumentImpl odd;
    odd.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType/><DtmInfo>"
                     L"<DtmDeviceTypes><fdt:DtmDeviceType dtmDevTypeID='Q20'><fdt:VersionInformation "
                     L"name='Quolan 20'/></fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>");
    const CDeviceType q20(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='Q20'>"
                          L"<fdt:VersionInformation name='Quolan 20'/></fdt:DtmDeviceType>",
                          nullptr);
    EXPECT_TRUE(odd.ContainsDeviceType(q20));

    // Without device types the answer is false, also for a probe without a description.
    CDTMInformationDocumentImpl none;
    none.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo><DtmDeviceTypes/></DtmInfo></FDT>");
    EXPECT_FALSE(none.ContainsDeviceType(CDeviceType()));
}

TEST_F(InformationDocument, TextKeysInBracesAreTranslatedOnLoad)
{
    // The text contains angle brackets, which would break the template's markup if they replaced
    // the key unescaped.
    GetLanguageSupport().SetText(L"DTM_NAME_KEY", L"Quolan <DTM>");
    document.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo><fdt:VersionInformation "
                          L"name='{DTM_NAME_KEY}'/></DtmInfo></FDT>");
    EXPECT_EQ(DocumentXml::Attribute(*document.GetDocument().Get(), L"//fdt:VersionInformation", L"name"),
              L"Quolan <DTM>");
}

TEST(InformationDocumentFailures, EmptyOrMalformedDocumentsChangeNothing)
{
    CDTMInformationDocumentImpl document;
    EXPECT_EQ(ErrorOf([&] { document.GetXML(); }), 528);
    EXPECT_FALSE(document.GetDocument());
    EXPECT_EQ(ErrorOf([&] { document.GetDeviceTypeCount(); }), 549);
    EXPECT_EQ(ErrorOf([&] { document.LoadTemplate(L"<FDT><DtmInfo>"); }), 526);
    EXPECT_FALSE(document.GetDocument());
    NiceMock<MockDTMStatus> status;
    document.SetStatus(&status);
    // Well-formed, but the major version is not numeric and there is no DtmDeviceTypes: reading
    // the version fails with 550, and AddDeviceType has no place to insert and fails with 549.
    document.LoadTemplate(L"<FDT><DtmInfo><FDTVersion major='x'/></DtmInfo></FDT>");
    EXPECT_EQ(ErrorOf([&] { document.GetFdtVersion(); }), 550);
    // Taken before the failing insert, to show that it leaves no partial edit behind.
    const std::wstring before = document.GetXML();
    const CDeviceType type(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>", nullptr);
    EXPECT_EQ(ErrorOf([&] { document.AddDeviceType(&type); }), 549);
    EXPECT_EQ(document.GetXML(), before);
}
} // namespace
