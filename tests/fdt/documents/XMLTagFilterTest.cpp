#include "fdt/documents/XMLTagFilter.h"
#include "fdt/documents/FdtVersionExtender.h"

#include "DocumentTestSupport.h"
#include "tests/fdt/services/ServiceMocks.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>
#include <iostream>

using ::testing::Return;

namespace
{
constexpr wchar_t parameterDocument[] =
    LR"(<FDT xmlns="x-schema:DTMParameterSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml" fdt:modifiedInDevice="1" fdt:tag="A&lt;&amp;'B">)"
    LR"(<fdt:DtmDeviceType deviceTypeInformationPath="c:\x" classificationId="controlValve" dtmDevTypeID="q" dtmDevTypeIDVersion="1">)"
    LR"(<fdt:VersionInformation name="Q" vendor="V" version="1" date="2024-01-01"/>)"
    LR"(<fdt:DeviceIcon deviceGraphicState="diagnosis" path="d.ico"/><fdt:DeviceIcon deviceGraphicState="oem" path="o.ico"/>)"
    LR"(<fdt:DeviceBitmap deviceGraphicState="device" path="b.bmp"/><fdt:DataSetFormats><fdt:Current dataSetID="1"/></fdt:DataSetFormats>)"
    LR"(</fdt:DtmDeviceType><DtmDevice><fdt:ChannelInformation/>)"
    LR"(<BusInformation fdt:busCategory="x"><fdt:BusRedundancy/><SlaveAddress address="1"/><SlaveAddress address="2"/></BusInformation>)"
    LR"(<BusInformation/><BusInformation/></DtmDevice>)"
    LR"(<fdt:Ranges><fdt:Range><fdt:LowerRange><fdt:StringData/></fdt:LowerRange><fdt:LowerRawValue/></fdt:Range></fdt:Ranges>)"
    LR"(<fdt:SemanticInformation/></FDT>)";

constexpr wchar_t informationDocument[] =
    LR"(<FDT xmlns="x-schema:DTMInformationSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><DtmInfo>)"
    LR"(<FDTVersion major="1" minor="2" release="1" build="0"/><DtmSchemaPaths/><DtmDeviceTypes>)"
    LR"(<fdt:DtmDeviceType classificationId="pressure"><fdt:DeviceIcon path="p.ico"/><fdt:DeviceIcon deviceGraphicState="oem" path="o.ico"/></fdt:DtmDeviceType>)"
    LR"(</DtmDeviceTypes></DtmInfo></FDT>)";

constexpr wchar_t functionsDocument[] =
    LR"(<FDT xmlns="x-schema:DTMFunctionsSchema.xml" xmlns:appId="x-schema:FDTApplicationIdSchema.xml" defaultFunctionId="1">)"
    LR"(<Functions moduleId="3"><Function functionId="1"><appId:FDTApplicationIds><appId:ApplicationId applicationId="fdtIdentify"/>)"
    LR"(<appId:ApplicationId applicationId="fdtObserve"/></appId:FDTApplicationIds></Function></Functions>)"
    LR"(<StandardFunctions><StandardFunction functionId="2" printableStandardFunction="1"><appId:ApplicationId applicationId="fdtCalibration"/></StandardFunction>)"
    LR"(<StandardFunction functionId="3"><appId:ApplicationId applicationId="fdtOnlineParameterize"/></StandardFunction></StandardFunctions></FDT>)";

class TagFilter : public testing::Test
{
protected:
    MockDTMStatus status;
    void SetUp() override { ON_CALL(status, GetTag()).WillByDefault(Return(L"PT-101")); }

    static std::size_t Count(const XmlDocumentPtr& document, std::wstring_view query)
    {
        try
        {
            return static_cast<std::size_t>(XmlDom::Length(*SelectNodes(*document.Get(), query).Get()));
        }
        catch (const _com_error&)
        {
            ADD_FAILURE() << "query refused: " << std::wstring(query);
            return 999;
        }
    }
};

TEST_F(TagFilter, NewerFramesGetEveryDocumentByteForByte)
{
    CXMLTagFilter_1_2_1 filter(&status);
    for (const std::wstring original : {parameterDocument, informationDocument, functionsDocument})
    {
        std::wstring text = original;
        filter.FilterParameterDocument(text);
        filter.FilterInformationDocument(text);
        filter.FilterFunctionsDocument(text);
        EXPECT_EQ(text, original);
    }
}

TEST_F(TagFilter, ParameterDocumentLosesWhatTheOlderFrameDoesNotKnow)
{
    std::wstring text = parameterDocument;
    CXMLTagFilter_1_2(&status).FilterParameterDocument(text);
    const XmlDocumentPtr result = LoadXml(text);
    EXPECT_EQ(AttributeOf(result.Get(), L"//FDT", L"fdt:modifiedInDevice"), L"");
    EXPECT_EQ(AttributeOf(result.Get(), L"//FDT", L"fdt:tag"), L"A<&'B");
    EXPECT_EQ(Count(result, L"//DtmDevice/BusInformation"), 1u);
    EXPECT_EQ(Count(result, L"//BusInformation/SlaveAddress"), 1u);
    EXPECT_EQ(AttributeOf(result.Get(), L"//SlaveAddress", L"address"), L"1");
    for (const wchar_t* gone :
         {L"//fdt:ChannelInformation", L"//fdt:BusRedundancy", L"//fdt:SemanticInformation", L"//fdt:LowerRawValue",
          L"//fdt:StringData", L"//fdt:DeviceBitmap", L"//fdt:DataSetFormats", L"//BusInformation/@fdt:busCategory",
          L"//@deviceTypeInformationPath", L"//@classificationId", L"//@dtmDevTypeID", L"//@dtmDevTypeIDVersion"})
        EXPECT_EQ(Count(result, gone), 0u) << gone;
    EXPECT_EQ(Count(result, L"//fdt:DeviceIcon"), 1u);
    EXPECT_EQ(AttributeOf(result.Get(), L"//fdt:DeviceIcon", L"path"), L"d.ico");
    EXPECT_EQ(Count(result, L"//fdt:DeviceIcon/@deviceGraphicState"), 0u);
    EXPECT_EQ(Count(result, L"//fdt:VersionInformation"), 1u);
}

TEST_F(TagFilter, InformationDocumentKeepsThePlainIconAndKnownClassification)
{
    std::wstring text = informationDocument;
    CXMLTagFilter_1_2(&status).FilterInformationDocument(text);
    const XmlDocumentPtr result = LoadXml(text);
    EXPECT_EQ(Count(result, L"//DtmSchemaPaths"), 0u);
    EXPECT_EQ(Count(result, L"//FDTVersion/@release|//FDTVersion/@build"), 0u);
    EXPECT_EQ(AttributeOf(result.Get(), L"//FDTVersion", L"major"), L"1");
    EXPECT_EQ(AttributeOf(result.Get(), L"//fdt:DtmDeviceType", L"classificationId"), L"pressure");
    EXPECT_EQ(Count(result, L"//fdt:DeviceIcon"), 1u);
    EXPECT_EQ(AttributeOf(result.Get(), L"//fdt:DeviceIcon", L"path"), L"p.ico");
}

TEST_F(TagFilter, FunctionsDocumentTurnsNewerStandardFunctionsIntoFunctions)
{
    std::wstring text = functionsDocument;
    CXMLTagFilter_1_2(&status).FilterFunctionsDocument(text);
    std::wcout << L"DBG[" << text << L"]" << std::endl;
    const XmlDocumentPtr result = LoadXml(text);
    EXPECT_EQ(Count(result, L"//FDT/@defaultFunctionId"), 0u);
    EXPECT_EQ(Count(result, L"//@moduleId"), 0u);
    const XmlNodePtr converted = SelectNode(*result.Get(), L"//Function[@functionId='2']");
    ASSERT_TRUE(converted);
    EXPECT_EQ(AttributeOf(converted.Get(), L"", L"label"), L"fdtCalibration");
    EXPECT_EQ(AttributeOf(converted.Get(), L"", L"printable"), L"1");
    EXPECT_EQ(AttributeOf(converted.Get(), L"", L"printableStandardFunction"), L"");
    EXPECT_FALSE(SelectNode(*converted.Get(), L"appId:ApplicationId"));
    EXPECT_TRUE(SelectNode(*result.Get(), L"//StandardFunction[@functionId='3']/appId:ApplicationId"));
    EXPECT_EQ(Count(result, L"//Function[@functionId='1']//appId:ApplicationId"), 1u);
    EXPECT_EQ(AttributeOf(result.Get(), L"//Function[@functionId='1']//appId:ApplicationId", L"applicationId"),
              L"fdtObserve");
}

TEST_F(TagFilter, ATextThatDoesNotParseIsHandedOutUnchanged)
{
    std::wstring text = L"<FDT><DtmDevice>";
    CXMLTagFilter_1_2 filter(&status);
    filter.FilterParameterDocument(text);
    filter.FilterInformationDocument(text);
    filter.FilterFunctionsDocument(text);
    EXPECT_EQ(text, L"<FDT><DtmDevice>");
    std::wstring noVersion = L"<FDT><DtmInfo/></FDT>";
    filter.FilterInformationDocument(noVersion);
    EXPECT_EQ(LoadXml(noVersion) != nullptr, true);
}

TEST(FdtVersionExtender, OlderFramesAllowEverythingNewerOnesFollowTheTable)
{
    MockDTMStatus status;
    const CFdtVersionExtender_1_2 older(&status);
    EXPECT_EQ(older.GetFdtVersion(), EFdtVersion::Fdt12);
    EXPECT_TRUE(older.IsOutgoingCallAllowed(EOutgoingCall::OnPreparedToRelease));
    EXPECT_EQ(older.GetOutgoingCallName(EOutgoingCall::Topology), L"IFdtTopology");
    EXPECT_EQ(older.GetOutgoingCallName(static_cast<EOutgoingCall>(30)), L"? Unknown Condition ?");

    struct Row
    {
        EOutgoingCall call;
        EDTMState state;
        bool allowed;
    };
    constexpr Row rows[] = {
        {EOutgoingCall::OnOnlineStateChanged, EDTMState::Configured, false},
        {EOutgoingCall::OnOnlineStateChanged, EDTMState::GoingOnline, true},
        {EOutgoingCall::OnPreparedToRelease, EDTMState::Zombie, true},
        {EOutgoingCall::OnPreparedToRelease, EDTMState::Configured, false},
        {EOutgoingCall::OnUploadFinished, EDTMState::Online, true},
        {EOutgoingCall::OnDownloadFinished, EDTMState::CommunicationSet, false},
        {EOutgoingCall::OnScanResponse, EDTMState::GoingOnline, false},
        {EOutgoingCall::BulkData, EDTMState::NewEnabled, true},
        {EOutgoingCall::BulkData, EDTMState::ExistingCreated, false},
        {EOutgoingCall::GetXMLSchemaPath, EDTMState::ExistingCreated, true},
        {EOutgoingCall::OnErrorMessage, EDTMState::ExistingCreated, true},
        {EOutgoingCall::Topology, EDTMState::Up, false},
        {EOutgoingCall::OnWriteResponse, EDTMState::GoingOnline, true},
    };
    CFdtVersionExtender_1_2_1 newer(&status);
    EXPECT_EQ(newer.GetFdtVersion(), EFdtVersion::Fdt121);
    for (const auto& row : rows)
    {
        EXPECT_CALL(status, GetState()).WillOnce(Return(row.state));
        EXPECT_EQ(newer.IsOutgoingCallAllowed(row.call), row.allowed)
            << static_cast<int>(row.call) << " in " << static_cast<int>(row.state);
    }
    std::wstring text = parameterDocument;
    newer.GetXMLTagFilter().FilterParameterDocument(text);
    EXPECT_EQ(text, parameterDocument);
}
} // namespace
