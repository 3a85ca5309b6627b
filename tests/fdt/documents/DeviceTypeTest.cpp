/*
 * Checks the wrapper around one DtmDeviceType element: reading it out of a larger text, querying
 * it, editing it and writing it back as text that parses alone. Descriptions are built from
 * fragments, passed to a CDeviceType and inspected through its getters or through queries on its
 * DOM, whose positions count from zero. Objects copied from each other share one description,
 * while a trip through text separates them. Builders insert children at their place in the schema
 * order, and a failed read keeps the earlier description.
 */
#include "fdt/documents/DeviceType.h"

#include "DocumentTestSupport.h"
#include "tests/fdt/services/ServiceMocks.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using ::testing::Return;

namespace
{
constexpr wchar_t fdtNs[] = L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

// Declares the fdt prefix on the element itself, so the text parses without a surrounding
// document. The parts are inserted unescaped and must already be valid XML.
std::wstring Description(std::wstring_view children, std::wstring_view attributes = L"")
{
    return L"<fdt:DtmDeviceType " + std::wstring(fdtNs) + L" " + std::wstring(attributes) + L">" +
           std::wstring(children) + L"</fdt:DtmDeviceType>";
}

// Its one bus category has a required entry and no supported one, which the protocol test depends
// on.
const std::wstring quolan =
    Description(L"<fdt:VersionInformation name='Quolan 20' vendor='Orvex' version='1.2.0' date='2024-03-01'/>"
                L"<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' "
                L"busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='required'/>"
                L"</fdt:BusCategory></fdt:BusCategories>",
                L"manufacturerId='38' deviceTypeId='12' dtmDevTypeIDVersion='3'");

// Element names of the description's children in order.
std::vector<std::wstring> Children(const CDeviceType& type)
{
    const XmlNodePtr element = SelectNode(*type.GetDocument().Get(), L"//fdt:DtmDeviceType");
    std::vector<std::wstring> names;
    for (XmlNodePtr child = XmlDom::FirstChild(*element.Get()); child; child = XmlDom::NextSibling(*child.Get()))
        names.push_back(XmlDom::NodeName(*child.Get()));
    return names;
}

std::wstring Query(const CDeviceType& type, std::wstring_view xpath, std::wstring_view attribute)
{
    return AttributeOf(type.GetDocument().Get(), xpath, attribute);
}

TEST(DeviceType, ModifiedFlagFollowsConstructionReadingAndClearing)
{
    CDeviceType type(quolan, nullptr);
    // Construction from text counts as a change, whereas ReadFromXML clears the flag; a setter
    // raises it again.
    EXPECT_TRUE(type.IsModified());
    type.ReadFromXML(quolan);
    EXPECT_FALSE(type.IsModified());
    type.SetSubDeviceType(L"x");
    EXPECT_TRUE(type.IsModified());
    type.ClearModified();
    EXPECT_FALSE(type.IsModified());
}

TEST(DeviceType, ReadsTheFirstDescriptionAnywhereAndKeepsTheOldOneOnFailure)
{
    CDeviceType type;
    EXPECT_FALSE(type.HasDeviceType());
    type.ReadFromXML(L"<P><Q><R>" + quolan + L"</R></Q></P>");
    EXPECT_TRUE(type.HasDeviceType());
    EXPECT_EQ(type.GetVerInfo_Name(), L"Quolan 20");
    try
    {
        // Well-formed but without a description: error 526 carries the rejected text, and the
        // object keeps the description it had. The malformed text below fails the same way.
        type.ReadFromXML(L"<P/>");
        FAIL();
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 526);
        EXPECT_EQ(error.GetDetails(), L"<P/>");
    }
    EXPECT_EQ(type.GetVerInfo_Name(), L"Quolan 20");
    EXPECT_EQ(ErrorOf([&] { type.ReadFromXML(L"<P"); }), 526);
    EXPECT_EQ(type.GetVerInfo_Vendor(), L"Orvex");
}

TEST(DeviceType, EveryOperationNeedsADescription)
{
    CDeviceType empty;
    // Readers, writers and the conversion to text share one precondition, a loaded description;
    // without it they fail with 528.
    const std::function<void()> operations[] = {
        [&] { empty.WriteToXML(); },
        [&] { empty.GetVerInfo_Name(); },
        [&] { empty.GetDeviceTypeId(); },
        [&] { empty.GetDeviceIcon(EDeviceGraphicState::Device); },
        [&] { empty.HasProtocol(L"x"); },
        [&] { empty.SetVersionInfo(L"a", L"b", L"c", L"d"); },
        [&] { empty.AddDeviceIcon(EDeviceGraphicState::Device, L"p"); },
        [&] { empty.AddSupportedDataSetFormat(L"a", ELevelOfSupport::Full, L""); },
        [&] { empty.SetDtmDevTypeID(L"a"); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(ErrorOf(operation), 528);
}

TEST(DeviceType, GettersReadTheAttributesAndNumbersStrictly)
{
    const CDeviceType type(quolan, nullptr);
    EXPECT_EQ(type.GetVerInfo_Version(), L"1.2.0");
    EXPECT_EQ(type.GetVerInfo_Date(false), L"2024-03-01");
    // The year alone is checked, so the test does not fix the layout of the formatted date.
    EXPECT_NE(type.GetVerInfo_Date(true).find(L"2024"), std::wstring::npos);
    EXPECT_EQ(type.GetManufacturerId(), 38u);
    EXPECT_EQ(type.GetDeviceTypeId(), 12u);
    EXPECT_EQ(type.GetDtmDevTypeIDVersion(), 3u);
    EXPECT_EQ(type.GetSubDeviceType(), L"");

    // Missing parts are treated unevenly: without VersionInformation the name fails with 558,
    // while vendor and date come back empty.
    const CDeviceType bare(Description(L"", L"deviceTypeId='12a'"), nullptr);
    EXPECT_EQ(ErrorOf([&] { bare.GetVerInfo_Name(); }), 558);
    EXPECT_EQ(bare.GetVerInfo_Vendor(), L"");
    EXPECT_EQ(bare.GetVerInfo_Date(true), L"");
    // 12a is rejected as a whole, not read as 12; a missing manufacturerId is an error too, not 0.
    EXPECT_EQ(StandardErrorOf([&] { bare.GetDeviceTypeId(); }), "Input format is not valid");
    EXPECT_EQ(StandardErrorOf([&] { bare.GetManufacturerId(); }), "Input is empty");
}

TEST(DeviceType, IconsBitmapsAndDocumentsAreFoundByState)
{
    const CDeviceType one(Description(L"<fdt:DeviceIcon path='any.ico'/>"), nullptr);
    // A sole icon without a state serves each of the states asked for here.
    for (auto state : {EDeviceGraphicState::Device, EDeviceGraphicState::Diagnosis, EDeviceGraphicState::Oem})
        EXPECT_EQ(one.GetDeviceIcon(state), L"any.ico");

    const CDeviceType two(Description(L"<fdt:DeviceIcon path='a.ico'/><fdt:DeviceIcon deviceGraphicState='oem' "
                                      L"path='oem.ico'/><fdt:DeviceBitmap deviceGraphicState='diagnosis' "
                                      L"path='d.bmp'/>"),
                          nullptr);
    // With two icons the state must match: a.ico has none, so Device gets nothing and Oem gets
    // oem.ico. The sole bitmap is marked diagnosis and is not offered for Device either.
    EXPECT_EQ(two.GetDeviceIcon(EDeviceGraphicState::Device), L"");
    EXPECT_EQ(two.GetDeviceIcon(EDeviceGraphicState::Oem), L"oem.ico");
    EXPECT_EQ(two.GetDeviceBitmap(EDeviceGraphicState::Diagnosis), L"d.bmp");
    EXPECT_EQ(two.GetDeviceBitmap(EDeviceGraphicState::Device), L"");

    const CDeviceType noLanguages(
        Description(L"<fdt:DtmDocuments><fdt:DtmDocument label='Manual' documentClassification='help'>"
                    L"<fdt:DocumentUrl url='http://q/help'/></fdt:DtmDocument>"
                    L"<fdt:DtmDocument label='Only label' documentClassification='miscellaneous'/>"
                    L"</fdt:DtmDocuments>"),
        nullptr);
    // The document has no language id, so it also answers a request for 1031.
    const auto help = noLanguages.GetDtmDocument(EDocumentClassification::Help, 1031);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->kind, EDocumentKind::Url);
    EXPECT_EQ(help->location, L"http://q/help");
    EXPECT_EQ(help->label, L"Manual");
    // The entry has a label but no child that names a location, so there is no document to return.
    EXPECT_FALSE(noLanguages.GetDtmDocument(EDocumentClassification::Miscellaneous, 0));

    const CDeviceType languages(
        Description(L"<fdt:DtmDocuments><fdt:DtmDocument label='Handbuch' documentClassification='help' "
                    L"documentLanguageId='1031'><fdt:DocumentExe file='h.exe' parameters='/de'/></fdt:DtmDocument>"
                    L"</fdt:DtmDocuments>"),
        nullptr);
    // Once a language id is given it must match: the document for 1031 is not offered to a request
    // for 1033.
    EXPECT_FALSE(languages.GetDtmDocument(EDocumentClassification::Help, 1033));
    const auto german = languages.GetDtmDocument(EDocumentClassification::Help, 1031);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->kind, EDocumentKind::Executable);
    EXPECT_EQ(german->parameters, L"/de");
}

TEST(DeviceType, ProtocolDocumentsCollectTheBusCategories)
{
    CDeviceType untyped(Description(L"<fdt:BusCategories><fdt:BusCategory busCategory='P1'/></fdt:BusCategories>"),
                        nullptr);
    // The category has no communication entry. The supported list therefore fails with 536, while
    // the required list takes the category in and marks it required.
    EXPECT_EQ(ErrorOf([&] { untyped.ExtractSupportedProtocols(); }), 536);
    const std::wstring first = untyped.ExtractRequiredProtocols();
    EXPECT_NE(first.find(L"communicationType=\"required\""), std::wstring::npos);
    // The second call must give the same text; entries added by the first must not pile up.
    EXPECT_EQ(untyped.ExtractRequiredProtocols(), first);
    EXPECT_TRUE(first.starts_with(L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml'"));

    CDeviceType quolanType(quolan, nullptr);
    // The category is stored in capitals and asked for in small letters, so the comparison ignores
    // case.
    EXPECT_TRUE(quolanType.HasProtocol(L"036d1498-387b-11d4-86e1-00e0987270b9"));
    EXPECT_FALSE(quolanType.HasProtocol(L"P1"));
    // With just a required entry the supported list has nothing to hold and fails with 536, as
    // does the required list of a description without categories.
    EXPECT_EQ(ErrorOf([&] { quolanType.ExtractSupportedProtocols(); }), 536);
    CDeviceType none(Description(L""), nullptr);
    EXPECT_FALSE(none.HasProtocol(L"P1"));
    EXPECT_EQ(ErrorOf([&] { none.ExtractRequiredProtocols(); }), 536);
}

TEST(DeviceType, CopiesShareTheDescriptionAndRoundTripsCompareEqual)
{
    CDeviceType a(quolan, nullptr);
    CDeviceType b;
    // CopyTo hands over the description itself, so b's setter changes what a reads. CopyFrom
    // shares in the same way.
    a.CopyTo(b);
    b.SetSubDeviceType(L"shared");
    EXPECT_EQ(a.GetSubDeviceType(), L"shared");
    CDeviceType c;
    c.CopyFrom(a);
    EXPECT_EQ(c.GetSubDeviceType(), L"shared");

    CDeviceType d;
    // A trip through text makes a separate description: d starts equal to a, and changing 12 to 13
    // in d ends that.
    d.ReadFromXML(a.WriteToXML());
    EXPECT_TRUE(d.IsEqual(a));
    d.SetDeviceTypeId(13);
    EXPECT_FALSE(d.IsEqual(a));
}

// A frame declares the prefixes on the FDT root only; the stored text stands alone whatever the
// XML engine writes for the inner element.
TEST(DeviceType, TheStoredTextOfADescriptionFromAFrameDocumentParsesOnItsOwn)
{
    // The ext prefix is declared on the root, so the stored text must carry that declaration
    // along. The note has a closing angle bracket inside the start tag, and the comment holds a
    // tag with the undeclared prefix x; a plain text search for tag ends or prefixes would stumble
    // over both.
    const std::wstring frameDocument =
        L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
        L"xmlns:ext='urn:quolan:ext'><fdt:DtmDeviceType manufacturerId='38' deviceTypeId='12' ext:note='a > b'>"
        L"<!-- <x:none/> --><fdt:VersionInformation name='Quolan 20' vendor='Orvex' version='1.2.0' "
        L"date='2024-03-01'/></fdt:DtmDeviceType></FDT>";
    CDeviceType framed(frameDocument, nullptr);

    CDeviceType stored;
    stored.ReadFromXML(framed.WriteToXML());
    EXPECT_TRUE(stored.IsEqual(framed));
    EXPECT_EQ(stored.GetManufacturerId(), 38u);
    EXPECT_EQ(stored.GetVerInfo_Name(), L"Quolan 20");
    EXPECT_EQ(Query(stored, L"//fdt:DtmDeviceType", L"ext:note"), L"a > b");
}

TEST(DeviceType, BuildersKeepTheSchemaOrderOfChildren)
{
    // Starts with two later neighbours; the other parts then arrive out of order, so each builder
    // must find its own place.
    CDeviceType type(Description(L"<fdt:BusCategories/><fdt:DataSetFormats/>"), nullptr);
    type.SetVersionInfo(L"Q", L"V", L"1", L"");
    type.AddDeviceBitmap(EDeviceGraphicState::Device, L"b.bmp");
    type.AddDtmDocument(EDocumentClassification::Help, 0, EDocumentKind::File, L"Help", L"h.chm", L"");
    type.AddDeviceIcon(EDeviceGraphicState::Device, L"1.ico");
    type.AddDeviceIcon(EDeviceGraphicState::Device, L"2.ico");
    EXPECT_EQ(Children(type), (std::vector<std::wstring>{L"fdt:VersionInformation", L"fdt:BusCategories",
                                                         L"fdt:DeviceIcon", L"fdt:DeviceIcon", L"fdt:DtmDocuments",
                                                         L"fdt:DeviceBitmap", L"fdt:DataSetFormats"}));
    // The later icon goes in front of the earlier one, so position 0 is 2.ico.
    EXPECT_EQ(Query(type, L"//fdt:DeviceIcon[0]", L"path"), L"2.ico");
    EXPECT_EQ(Query(type, L"//fdt:VersionInformation", L"date"), L"");
    EXPECT_EQ(Query(type, L"//fdt:DtmDocument/fdt:DocumentFile", L"file"), L"h.chm");
    EXPECT_EQ(Query(type, L"//fdt:DtmDocument", L"documentLanguageId"), L"");
    // Kept to show that an unknown document kind throws without leaving a half-built DtmDocument
    // behind.
    const std::wstring before = type.WriteToXML();
    EXPECT_THROW(type.AddDtmDocument(EDocumentClassification::Help, 0, static_cast<EDocumentKind>(5), L"", L"", L""),
                 _com_error);
    EXPECT_EQ(type.WriteToXML(), before);
}

TEST(DeviceType, IconsWithoutStateAreReplacedWithStateAdded)
{
    CDeviceType type(Description(L""), nullptr);
    type.AddDeviceIcon(EDeviceGraphicState::None, L"a.ico");
    // An icon without a state replaces the previous one, so one child remains and Device gets
    // b.ico.
    type.AddDeviceIcon(EDeviceGraphicState::None, L"b.ico");
    EXPECT_EQ(Children(type).size(), 1u);
    EXPECT_EQ(type.GetDeviceIcon(EDeviceGraphicState::Device), L"b.ico");
    type.AddDeviceIcon(static_cast<EDeviceGraphicState>(7), L"c.ico");
    EXPECT_EQ(Query(type, L"//fdt:DeviceIcon[0]", L"deviceGraphicState"), L"");
    EXPECT_EQ(Query(type, L"//fdt:DeviceIcon[0]", L"path"), L"c.ico");
}

TEST(DeviceType, BusCategoriesAndDataSetFormats)
{
    CDeviceType type(Description(L""), nullptr);
    // Both writes two entries, supported first and required second.
    type.AddBusCategory(L"P1", L"", EBusCategoryEntries::Both);
    EXPECT_EQ(Query(type, L"//fdt:BusCategory", L"busCategoryName"), L"");
    EXPECT_EQ(Query(type, L"//fdt:CommunicationTypeEntry[0]", L"communicationType"), L"supported");
    EXPECT_EQ(Query(type, L"//fdt:CommunicationTypeEntry[1]", L"communicationType"), L"required");
    // A cast value of 5 adds the category without a communication entry. P2 goes in front of P1,
    // hence position 0.
    type.AddBusCategory(L"P2", L"Second", static_cast<EBusCategoryEntries>(5));
    EXPECT_EQ(Query(type, L"//fdt:BusCategory[0]", L"busCategory"), L"P2");
    EXPECT_EQ(XmlOf(SelectNode(*type.GetDocument().Get(), L"//fdt:BusCategory[0]").Get()).find(L"Entry"),
              std::wstring::npos);

    // With no current format set beforehand the call adds nothing and does not throw, so S0 is
    // lost. After C1 is set, S1 follows it at position 1.
    type.AddSupportedDataSetFormat(L"S0", ELevelOfSupport::Full, L"");
    EXPECT_FALSE(SelectNode(*type.GetDocument().Get(), L"//fdt:DataSetFormats"));
    type.AddCurrentDataSetFormat(L"C1", L"current");
    type.AddSupportedDataSetFormat(L"S1", ELevelOfSupport::Partial, L"");
    EXPECT_EQ(type.GetCurrentDataSetFormat(), L"C1");
    EXPECT_EQ(Query(type, L"//fdt:DataSetFormats/*[1]", L"levelOfSupport"), L"partial");
    type.AddCurrentDataSetFormat(L"C2", L"");
    EXPECT_EQ(Query(type, L"//fdt:Current", L"description"), L"");
    EXPECT_EQ(type.GetCurrentDataSetFormat(), L"C2");
}

TEST(DeviceType, NumericSettersWriteDecimalTexts)
{
    CDeviceType type(Description(L""), nullptr);
    type.SetDtmDevTypeIDVersion(-1);
    // The largest 32-bit value must come back whole; written through a signed 32-bit type it would
    // become -1.
    type.SetDeviceTypeId(4294967295u);
    EXPECT_EQ(Query(type, L"//fdt:DtmDeviceType", L"dtmDevTypeIDVersion"), L"-1");
    EXPECT_EQ(type.GetDeviceTypeId(), 4294967295u);
}

TEST(DeviceType, InformationFromAFileNamesThePathOnlyForNewerFrames)
{
    const std::wstring path = L"devtype_info.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read.
    std::ofstream(path.c_str(), std::ios::binary) << "Quolan <&'> info";
    MockDTMStatus newer;
    EXPECT_CALL(newer, GetFdtVersion()).WillRepeatedly(Return(EFdtVersion::Fdt121));
    CDeviceType type(Description(L""), &newer);
    // Construction left the flag set; it is cleared so that the next check can show that a missing
    // file changes nothing.
    type.ClearModified();
    type.SetDeviceTypeInformationFromFile(L"missing_file.txt");
    EXPECT_FALSE(type.IsModified());
    EXPECT_EQ(type.GetDeviceTypeInformation(), L"");
    type.SetDeviceTypeInformationFromFile(path);
    EXPECT_TRUE(type.IsModified());
    EXPECT_EQ(type.GetDeviceTypeInformation(), L"Quolan <&'> info");
    EXPECT_EQ(type.GetDeviceTypeInformationPath(), path);

    // Without a status there is no version to ask, and the path is left out.
    CDeviceType older(Description(L""), nullptr);
    older.SetDeviceTypeInformationFromFile(path);
    EXPECT_EQ(older.GetDeviceTypeInformationPath(), L"");
    DeleteFileW(path.c_str());
}
} // namespace
