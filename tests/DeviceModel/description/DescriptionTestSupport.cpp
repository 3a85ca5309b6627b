/*
 * Gives the description tests short readers over XML documents and a fixture with two data sets. A
 * test passes the text written by a builder to Parse, finds elements with Select or SelectAll, and
 * compares attributes as plain strings. The readers dereference what they are given, so a node
 * that may be missing has to be checked first.
 */
#include "DescriptionTestSupport.h"

#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

XmlDocumentPtr Parse(const std::wstring& xml)
{
    return GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
}

XmlNodePtr Select(const XmlDocumentPtr& document, const std::wstring& query)
{
    return SelectNode(*document.Get(), query);
}

// Copies the node list into a vector, in list order, so that tests can index it, take its size and
// loop over it. No match gives an empty vector.
std::vector<XmlNodePtr> SelectAll(const XmlDocumentPtr& document, const std::wstring& query)
{
    std::vector<XmlNodePtr> nodes;
    const XmlNodeListPtr list = SelectNodes(*document.Get(), query);
    for (long i = 0; i < XmlDom::Length(*list.Get()); ++i)
        nodes.push_back(XmlDom::Item(*list.Get(), i));
    return nodes;
}

Attributes AttributesOf(const XmlNodePtr& element)
{
    Attributes result;
    const auto map = XmlDom::Attributes(*element.Get());
    for (long i = 0; i < XmlDom::Length(*map.Get()); ++i)
    {
        const XmlNodePtr attribute = XmlDom::Item(*map.Get(), i);
        result.emplace_back(XmlDom::NodeName(*attribute.Get()), XmlDom::NodeValue(*attribute.Get()));
    }
    return result;
}

// The name is compared exactly, including case. Because a missing attribute has its own answer, a
// test can tell it from an empty one.
std::wstring Attribute(const XmlNodePtr& element, const std::wstring& name)
{
    for (const auto& [key, value] : AttributesOf(element))
        if (key == name)
            return value;
    return L"<none>";
}

DescriptionTest::DescriptionTest()
{
    CLanguageSupport& texts = GetLanguageSupport();
    for (const auto& [key, text] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"pressure_Label", L"Pressure"},
             {L"pressure_Help", L"The measured pressure"},
             {L"unit_bar", L"bar"},
             {L"count_Label", L"Count"},
             {L"mode_Label", L"Mode"},
             {L"mode_255_EnumDescr", L"Not used"},
             {L"mode_0_EnumDescr", L"Off"},
             {L"mode_1_EnumDescr", L"On"},
             {L"status_Label", L"Status"},
             {L"status_1_BitEnumDescr", L"Malfunction"},
             {L"status_1_BitEnumHelp", L"The device is faulty"},
             {L"status_2_BitEnumDescr", L"Configuration changed"},
             {L"message_Label", L"Message"},
             {L"tag_Label", L"Tag"},
             {L"serial_Label", L"Serial"},
             {L"date_Label", L"Date"},
         })
        texts.SetText(key, text);
    // The parameter set receives only the addresses. It is declared after both memories in the
    // fixture and is therefore destroyed before them.
    parameters.AddVirtualMemory(&offline, 1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
}

DescriptionTest::~DescriptionTest() = default;
