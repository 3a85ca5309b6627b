/*
 * Checks the text for each communication error kind, the XML document built from an error, and the
 * search for such an error in a response. The built documents are parsed again by ErrorElement, so
 * the tests look at elements and attributes and not at the exact string. The tests that parse XML
 * open an apartment first.
 */
#include "foundation/module/CommunicationError.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlSelection.h"

#include "tests/support/Apartment.h"

#include <gtest/gtest.h>

#include <comdef.h>

namespace
{
using ComApartment = TestSupport::CApartment;

struct KindCase
{
    int kind;
    const wchar_t* text;
};
// The last two rows lie just outside the range 1 to 11 and must give an empty text, not an error.
constexpr KindCase kindCases[] = {
    {1, L"abort"},
    {2, L"noConnection"},
    {3, L"invalidCommunicationReference"},
    {4, L"notSupportedFeature"},
    {5, L"busy"},
    {6, L"noParallelServices"},
    {7, L"timeout"},
    {8, L"noPendingRequest"},
    {9, L"dtmSpecific"},
    {10, L"unknownError"},
    {11, L"sequenceTimeExpired"},
    {0, L""},
    {12, L""},
};

XmlNodePtr ErrorElement(const std::wstring& xml)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
    // Finds the element at any depth. The result is null when there is none, so callers assert it
    // before they use it.
    return SelectNode(*document.Get(), L"//fdt:CommunicationError");
}
} // namespace

TEST(CommunicationError, KindsHaveTheirFdtTexts)
{
    for (const auto& row : kindCases)
    {
        EXPECT_EQ(CommunicationErrorText(row.kind), row.text) << row.kind;
    }
}

TEST(CommunicationError, DocumentCarriesKindAndTagAndOnlyTheGivenOptionalAttributes)
{
    ComApartment apartment;
    const XmlNodePtr bare = ErrorElement(BuildCommunicationErrorXml(1, L"PT-101", L"", L"", L""));
    ASSERT_TRUE(bare);
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(bare.Get(), L"", L"communicationError", true), L"abort");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(bare.Get(), L"", L"tag", true), L"PT-101");
    // An empty argument leaves its attribute out altogether; it is not written with an empty
    // value.
    EXPECT_FALSE(SelectNode(*bare.Get(), L"@errorCode"));
    EXPECT_FALSE(SelectNode(*bare.Get(), L"@descriptor"));
    _bstr_t uri;
    // The _bstr_t takes over the returned string and frees it.
    ASSERT_HRESULT_SUCCEEDED(bare->get_namespaceURI(uri.GetAddress()));
    // The last argument was empty, and the element still belongs to the data types namespace.
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(uri)), L"x-schema:FDTDataTypesSchema.xml");

    // Passing another schema as the last argument must not hide the element from the same fdt
    // query.
    const XmlNodePtr full = ErrorElement(
        BuildCommunicationErrorXml(7, L"PT-101", L"16", L"no answer", L"x-schema:FDTHARTCommunicationSchema.xml"));
    ASSERT_TRUE(full);
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(full.Get(), L"", L"communicationError", true), L"timeout");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(full.Get(), L"", L"errorCode", true), L"16");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(full.Get(), L"", L"descriptor", true), L"no answer");
}

TEST(HasCommunicationError, FindsTheElementAndNothingInAnOrdinaryResponse)
{
    ComApartment apartment;
    EXPECT_TRUE(HasCommunicationError(BuildCommunicationErrorXml(2, L"PT-101", L"", L"", L"")));
    // The response declares the fdt prefix but has no error element, so the declaration alone must
    // not count.
    EXPECT_FALSE(HasCommunicationError(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DataExchangeResponse communicationReference='1' sequenceTime='0'><ResponseData responseData='00'/>"
        L"</DataExchangeResponse></FDT>"));
    try
    {
        // Broken XML must throw with code 526; returning false would make it look like a response
        // without an error.
        HasCommunicationError(L"<FDT><unclosed></FDT>");
        ADD_FAILURE() << "a broken text was accepted";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 526);
    }
}
