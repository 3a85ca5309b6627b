#include "fdt/documents/XMLComparer.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
void CollectKeys(IXMLDOMNode& element, const std::wstring& prefix, std::vector<std::wstring>& keys)
{
    const std::wstring base = prefix + XmlDom::NodeName(element);
    if (XmlDom::NodeType(element) != NODE_ELEMENT)
        return;
    // "@*" leaves the namespace declarations out, as the name test does on engines that list
    // them among the attributes; Wine's attribute map cannot even hand them out.
    const XmlNodeListPtr attributes = SelectNodes(element, L"@*");
    for (long i = 0, count = XmlDom::Length(*attributes.Get()); i < count; ++i)
    {
        const XmlNodePtr attribute = XmlDom::Item(*attributes.Get(), i);
        const std::wstring name = XmlDom::NodeName(*attribute.Get());
        if (name.find(L"xmlns") == std::wstring::npos)
            keys.push_back(base + L"/" + name + L":" + XmlDom::NodeValue(*attribute.Get()));
    }
    for (XmlNodePtr child = XmlDom::FirstChild(element); child; child = XmlDom::NextSibling(*child.Get()))
        if (XmlDom::NodeType(*child.Get()) == NODE_ELEMENT)
            CollectKeys(*child.Get(), prefix + L"/" + XmlDom::NodeName(*child.Get()), keys);
}

std::vector<std::wstring> SortedKeys(IXMLDOMNode& element)
{
    std::vector<std::wstring> keys;
    CollectKeys(element, {}, keys);
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace

bool CXMLComparer::Compare(IXMLDOMNode* first, IXMLDOMNode* second) const
{
    auto& a = XmlDom::Required(first);
    auto& b = XmlDom::Required(second);
    return SortedKeys(a) == SortedKeys(b);
}
