// The HART communication requests as the builder writes them and the answers as the extractor
// reads them; the schema version's reading of its texts.
#include "fdt/HART/HartXMLBuilder.h"
#include "fdt/HART/HartXMLExtractor.h"
#include "fdt/communication/CommunicationDocuments.h"
#include "foundation/errors/BaseException.h"
#include "foundation/threads/Handle.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gmock/gmock.h>

namespace
{
// Builds HART request documents with CHartXMLBuilder and BuildPlainAbort and checks them by
// parsing them again and querying single nodes. In the other direction, hand-written answers go
// into CHartXMLExtractor, whose results and error codes are compared. The fixture supplies the
// query helpers and the apartment in which the documents are loaded. The last tests need neither
// and check how SchemaVersion parses and compares.
class HartDocuments : public testing::Test
{
protected:
    // Gives a marker text for a node that is not there, so a test can tell an absent attribute
    // from one with an empty value.
    static std::wstring Value(const std::wstring& document, const wchar_t* query)
    {
        const auto loaded = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
        const auto node = SelectNode(*loaded.Get(), query);
        return node ? XmlDom::NodeValue(*node.Get()) : L"<none>";
    }
    static long Count(const std::wstring& document, const wchar_t* query)
    {
        const auto loaded = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
        return XmlDom::Length(*SelectNodes(*loaded.Get(), query).Get());
    }

    // Built before the test body runs and destroyed after it, so the documents and builders local
    // to a test are gone before the apartment scope ends.
    Threading::CApartmentScope m_apartment{true};
};

struct SystemTagCase
{
    SchemaVersion version;
    const wchar_t* systemTag;
    const wchar_t* written; // "<none>" when the attribute must be absent
};
constexpr SystemTagCase systemTags[] = {
    {{1, 2, 0, 9}, L"A", L"<none>"},
    {{1, 2, 1, 0}, L"A", L"A"},
    {{1, 3, 0, 0}, L"A", L"A"},
    {{1, 2, 1, 0}, L"", L"<none>"},
};

TEST_F(HartDocuments, TheConnectRequestCarriesTheSystemTagFromSchemaVersion121On)
{
    for (const auto& row : systemTags)
    {
        CHartXMLBuilder builder;
        builder.SetSchemaVersion(row.version);
        const std::wstring request = builder.BuildConnectRequest(L"PT&<1", 0, row.systemTag);
        EXPECT_EQ(Value(request, L"//ConnectRequest/@fdt:systemTag"), row.written);
        // Parsing undoes the escaping, so the tag must come back exactly as it was passed in. The
        // substring check further down looks at the raw text instead.
        EXPECT_EQ(Value(request, L"//ConnectRequest/@fdt:tag"), L"PT&<1");
        EXPECT_EQ(Value(request, L"//ConnectRequest/ShortAddress/@shortAddress"), L"0");
        EXPECT_THAT(request, testing::HasSubstr(L"PT&amp;&lt;1"));
    }
}

TEST_F(HartDocuments, TheDataExchangeHoldsItsDataOnlyWhenThereAreAny)
{
    const CHartXMLBuilder builder;
    // Command number 0 is a real command and must be written, although the data element is left
    // out for empty data.
    const auto empty = builder.BuildDataExchangeRequest(0, L"ref", L"");
    EXPECT_EQ(Count(empty, L"//DataExchangeRequest/*"), 0);
    EXPECT_EQ(Value(empty, L"//DataExchangeRequest/@commandNumber"), L"0");

    // Uses 255, the highest number a byte can hold, and a reference with both kinds of quotes,
    // which must survive whichever quote delimits the attribute.
    const auto data = builder.BuildDataExchangeRequest(255, L"r'e\"f&<>", L"0A0B");
    EXPECT_EQ(Count(data, L"//DataExchangeRequest/*"), 1);
    EXPECT_EQ(Value(data, L"//DataExchangeRequest/fdt:CommunicationData/@byteArray"), L"0A0B");
    EXPECT_EQ(Value(data, L"//DataExchangeRequest/@commandNumber"), L"255");
    EXPECT_EQ(Value(data, L"//DataExchangeRequest/@communicationReference"), L"r'e\"f&<>");
    // The parent reads the request in the HART communication schema's namespaces.
    const auto loaded = GetXMLLoader().LoadFromString(data, false, g_NullNamespaceManager);
    // The unprefixed queries find this element although it has a namespace, so only the URI read
    // from the node shows which one it is in.
    EXPECT_EQ(XmlDom::NamespaceUri(*SelectNode(*loaded.Get(), L"//DataExchangeRequest").Get()),
              L"x-schema:FDTHARTCommunicationSchema.xml");
    EXPECT_EQ(XmlDom::NamespaceUri(*SelectNode(*loaded.Get(), L"//fdt:CommunicationData").Get()),
              L"x-schema:FDTDataTypesSchema.xml");
}

TEST_F(HartDocuments, ThePlainAbortHasNoNamespaceAndAnEscapedReference)
{
    const std::wstring abort = BuildPlainAbort(L"a'b&c");
    // Compared character by character, including the tab after the FDT tag and the blank before
    // the closing slash.
    EXPECT_EQ(abort, L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='a&apos;b&amp;c' /></FDT>");
    EXPECT_EQ(Value(abort, L"//Abort/@communicationReference"), L"a'b&c");
}

struct StatusCase
{
    const char* name;
    const wchar_t* status;
    std::int32_t isCommandResponse;
    std::uint8_t value;
};
// In the last row the two results come from different elements: the value 5 is that of the first
// element, while the kind is 0 because a CommunicationStatus is present.
constexpr StatusCase statuses[] = {
    {"command response", L"<Status deviceStatus='80'><CommandResponse value='32'/></Status>", 1, 32},
    {"communication status", L"<Status deviceStatus='80'><CommunicationStatus value='136'/></Status>", 0, 136},
    {"both, first in document order",
     L"<Status deviceStatus='80'><CommandResponse value='5'/><CommunicationStatus value='7'/></Status>", 0, 5},
};

TEST_F(HartDocuments, TheExtractorReadsTheStatusKindAndValue)
{
    for (const auto& row : statuses)
    {
        SCOPED_TRACE(row.name);
        CHartXMLExtractor extractor;
        // The answer has no byteArray attribute, and GetByteArray must then give an empty text and
        // not fail.
        extractor.LoadXML(std::wstring(L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'>"
                                       L"<DataExchangeResponse commandNumber='3'>") +
                          row.status + L"</DataExchangeResponse></FDT>");
        const auto result = extractor.GetDataExchangeResult();
        EXPECT_EQ(result.deviceStatus, 80);
        EXPECT_EQ(result.isCommandResponse, row.isCommandResponse);
        EXPECT_EQ(result.value, row.value);
        EXPECT_EQ(extractor.GetCommandNumber(), 3);
        EXPECT_EQ(extractor.GetByteArray(), L"");
    }
}

TEST_F(HartDocuments, TheExtractorFailsWithItsCodes)
{
    CHartXMLExtractor extractor;
    // Turns the outcome of a call into a number that can be compared: the code of the error
    // thrown, or 0 when the call returns. CollectCurrent is not handed the exception, so it has to
    // be called inside the handler, while that exception is still the current one.
    const auto codeOf = [](auto&& call) -> int {
        try
        {
            call();
        }
        catch (...)
        {
            return CollectCurrent(L"test").GetErrorCode();
        }
        return 0;
    };
    // Has to come before any LoadXML, because it checks the error of an extractor that holds no
    // document.
    EXPECT_EQ(codeOf([&] { extractor.GetCommandNumber(); }), 528);
    EXPECT_EQ(codeOf([&] { extractor.LoadXML(L"<FDT"); }), 526);
    // Well formed, but wrong in two places: command number 300 is above 255, and the Status
    // element has neither of the two children that carry a value. The same extractor accepts it
    // after the failed load.
    extractor.LoadXML(L"<FDT><R commandNumber='300'><Status deviceStatus='0'/></R></FDT>");
    EXPECT_EQ(codeOf([&] { extractor.GetCommandNumber(); }), 549);
    EXPECT_EQ(codeOf([&] { extractor.GetDataExchangeResult(); }), 545);
}

struct ParseCase
{
    const wchar_t* text;
    SchemaVersion expected; // from 9.9.9.9
};
// In 1.21 the digits behind the last point fill the second and third parts, giving 1, 2, 1 and
// leaving the fourth alone. In 1.2.1 only the final 1 lies behind the last point, so it becomes
// the second part. A character that is no digit counts as 0, and a text without a point, or with
// nothing before it, changes nothing.
constexpr ParseCase parses[] = {
    {L"1.21", {1, 2, 1, 9}}, {L"1.2", {1, 2, 9, 9}}, {L"1.2.1", {1, 1, 9, 9}}, {L"1.213", {1, 2, 1, 3}},
    {L"2", {9, 9, 9, 9}},    {L".21", {9, 9, 9, 9}}, {L"1.x1", {1, 0, 1, 9}},
};

TEST(SchemaVersionText, OnlyTheTextAfterTheLastPointFeedsTheLowerParts)
{
    for (const auto& row : parses)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.text)));
        // Starts with 9 in all four parts. No text in the table contains a 9, so a 9 in the result
        // marks a part that Parse did not touch.
        SchemaVersion version{9, 9, 9, 9};
        version.Parse(row.text);
        EXPECT_EQ(version, row.expected);
    }
}

TEST(SchemaVersionText, CompareGivesTheFirstDifferingPart)
{
    // The third part decides, 1 against 0, and the fourth, 0 against 5, no longer counts. The
    // outer parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((SchemaVersion{1, 2, 1, 0}.Compare({1, 2, 0, 5})), 1);
    EXPECT_EQ((SchemaVersion{1, 2, 0, 0}.Compare({1, 2, 1, 0})), -1);
    EXPECT_EQ((SchemaVersion{1, 2, 1, 0}.Compare(1, 2, 1, 0)), 0);
}
} // namespace
