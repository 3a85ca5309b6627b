#include "fdt/documents/XMLComparer.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct CompareCase
{
    const wchar_t* first;
    const wchar_t* second;
    bool equal;
};

constexpr CompareCase cases[] = {
    {L"<a x='1' y='2'/>", L"<a y='2' x='1'/>", true},
    {L"<a x='1' xmlns='urn:q' xmlns:p='urn:p'/>", L"<a x='1'/>", true},
    {L"<a><b c='1'/><d e='2'/></a>", L"<a><d e='2'/><b c='1'/></a>", true},
    {L"<a><b c='1'/></a>", L"<a><b c='1'/><b c='1'/></a>", false},
    {L"<a><b c='1'>text</b><!-- one --></a>", L"<a><b c='1'>other</b><!-- two --></a>", true},
    {L"<a x='Value'/>", L"<a x='value'/>", false},
    {L"<a><b/></a>", L"<z><y><w/></y></z>", true},
    {L"<a><b c='1'/></a>", L"<a><e c='1'/></a>", false},
    {L"<a x='1'/>", L"<b x='1'/>", false},
};

TEST(XMLComparer, ComparesTheAttributesOfBothSubtreesRegardlessOfOrder)
{
    for (const auto& c : cases)
    {
        const XmlDocumentPtr a = LoadXml(c.first);
        const XmlDocumentPtr b = LoadXml(c.second);
        XmlElementPtr rootA, rootB;
        ASSERT_HRESULT_SUCCEEDED(a->get_documentElement(&rootA));
        ASSERT_HRESULT_SUCCEEDED(b->get_documentElement(&rootB));
        try
        {
            EXPECT_EQ(CXMLComparer().Compare(rootA.Get(), rootB.Get()), c.equal) << c.first << L" / " << c.second;
        }
        catch (const _com_error& e)
        {
            ADD_FAILURE() << std::hex << e.Error() << " " << c.first;
        }
    }
}

TEST(XMLComparer, ANullElementIsAnInvalidPointer)
{
    const XmlDocumentPtr a = LoadXml(L"<a/>");
    EXPECT_THROW(CXMLComparer().Compare(a.Get(), nullptr), _com_error);
}
} // namespace
