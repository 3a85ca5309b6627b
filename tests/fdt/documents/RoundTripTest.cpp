// Texts with markup characters survive every document as written.
#include "fdt/documents/DTMInformationDocument.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/FunctionManager.h"

#include "DocumentTestSupport.h"
#include "tests/fdt/services/ServiceMocks.h"

#include "fdt/documents/DocumentXml.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

using ::testing::NiceMock;

namespace
{
// Holds both kinds of quote along with < and &, so whichever quote delimits an attribute, the text
// needs escaping.
constexpr wchar_t awkward[] = L"A<&'B\"";

TEST(RoundTrip, DeviceTypeTextsSurviveItsXml)
{
    CDeviceType type(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>", nullptr);
    type.SetVersionInfo(awkward, awkward, L"1", L"2024-01-01");
    type.SetSubDeviceType(awkward);
    // Two documents share the classification Help and the number 0. The one added later is what
    // GetDtmDocument must return after reading back.
    type.AddDtmDocument(EDocumentClassification::Help, 0, EDocumentKind::File, L"old", L"old.chm", L"");
    type.AddDtmDocument(EDocumentClassification::Help, 0, EDocumentKind::Url, awkward, awkward, L"");
    type.AddBusCategory(awkward, awkward, EBusCategoryEntries::Supported);

    // The copy gets its content solely from the written XML, so each value checked below has been
    // through writing and parsing.
    CDeviceType copy;
    copy.ReadFromXML(type.WriteToXML());
    EXPECT_EQ(copy.GetVerInfo_Name(), awkward);
    EXPECT_EQ(copy.GetVerInfo_Vendor(), awkward);
    EXPECT_EQ(copy.GetVerInfo_Date(false), L"2024-01-01");
    EXPECT_EQ(copy.GetSubDeviceType(), awkward);
    EXPECT_TRUE(copy.HasProtocol(awkward));
    const auto newest = copy.GetDtmDocument(EDocumentClassification::Help, 0);
    // Stops the test here if there is no document, because the next lines dereference it.
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->label, awkward);
    EXPECT_EQ(newest->location, awkward);
    EXPECT_TRUE(copy.IsEqual(type));
    EXPECT_NE(copy.ExtractSupportedProtocols().find(L"busCategoryName"), std::wstring::npos);
}

TEST(RoundTrip, ParameterAndInformationDocumentsReadBackTheirTexts)
{
    CDTMParameterDocumentImpl parameters;
    // The first object starts from empty text and the second from the XML written by the first, so
    // the tag has to travel through that text.
    parameters.Initialize(nullptr, L"");
    parameters.SetTag(awkward);
    CDTMParameterDocumentImpl reread;
    reread.Initialize(nullptr, parameters.GetXML());
    EXPECT_EQ(reread.GetTag(), awkward);

    NiceMock<MockDTMStatus> status;
    CDTMInformationDocumentImpl information;
    information.SetStatus(&status);
    // The template supplies the elements that the setters below fill in, and it declares the fdt
    // prefix that the queries at the end use.
    information.LoadTemplate(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo><fdt:VersionInformation/>"
                             L"<FDTVersion major='1' minor='2'/><DtmDeviceTypes/></DtmInfo></FDT>");
    // The date is awkward text as well: it is stored as given and not checked for being a date.
    information.SetVersionInformation(awkward, awkward, awkward, awkward);
    information.AddSchemaPath(awkward, awkward);
    CDTMInformationDocumentImpl again;
    again.SetStatus(&status);
    // The finished document is loaded as the template of a second object, which therefore has to
    // accept the manager's kind of output as its input.
    again.LoadTemplate(information.GetXML());
    const XmlDocumentPtr dom = again.GetDocument();
    EXPECT_EQ(DocumentXml::Attribute(*dom.Get(), L"//DtmInfo/fdt:VersionInformation", L"date"), awkward);
    EXPECT_EQ(DocumentXml::Attribute(*dom.Get(), L"//DtmSchemaPath", L"fdt:path"), awkward);
}

TEST(RoundTrip, FunctionLabelsAndCallsReadBack)
{
    NiceMock<MockDTMStatus> status;
    CFunctionManagerImpl manager;
    // Notification, controls and hooks are all null: adding a plain function, writing the document
    // and creating a call must work without them.
    manager.Initialize(&status, nullptr, nullptr, nullptr);
    manager.AddFunction(12, awkward, EFunctionAvailability::FunctionAvailableAlways, false);
    // The phase stands on the root element here and not on a child. It is accepted because the
    // schema namespace is declared.
    const std::wstring text = manager.GetXML(L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' "
                                             L"operationPhase='engineering'/>");
    EXPECT_EQ(DocumentXml::Attribute(*LoadXml(text).Get(), L"//Function[@functionId='12']", L"label"), awkward);
    // The id is read back from the call text alone, so 12 must survive being written and parsed.
    const std::wstring call = manager.CreateFunctionCall(12, true, EOperationPhase::Engineering, {});
    EXPECT_EQ(CFunctionManagerImpl::GetFunctionId(call), 12);
}
} // namespace
