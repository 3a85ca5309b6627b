#include "foundation/text/Translator.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/PlainXml.h"

#include <comdef.h>
#include <wrl/client.h>

#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

using namespace PlainXml;

namespace
{
void Check(HRESULT result)
{
    if (FAILED(result))
        _com_issue_error(result);
}

// Namespace declarations are not attributes of the document's data.
bool IsNamespaceDeclaration(const std::wstring& name)
{
    return name == L"xmlns" || name.starts_with(L"xmlns:");
}

// The attributes come from the selection "@*", not from the attribute map: Wine's engine cannot
// hand out a namespace declaration from the map, and XPath leaves declarations out anyway.
void TranslateAttributes(IXMLDOMNode* element)
{
    for (const XmlNodePtr& attribute : SelectNodes(element, L"@*"))
    {
        if (IsNamespaceDeclaration(NodeName(attribute.Get())))
            continue;
        const std::wstring value = NodeText(attribute.Get());
        if (value.size() >= 2 && value.front() == L'{' && value.back() == L'}')
        {
            const std::wstring translated = GetLanguageText(std::wstring_view(value).substr(1, value.size() - 2));
            Check(attribute->put_nodeValue(_variant_t(translated.c_str())));
        }
    }
}

std::vector<ComPtr<IXMLDOMNode>> Children(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> children;
    ComPtr<IXMLDOMNode> child;
    Check(node->get_firstChild(&child));
    while (child)
    {
        children.push_back(child);
        ComPtr<IXMLDOMNode> next;
        Check(child->get_nextSibling(&next));
        child = std::move(next);
    }
    return children;
}
} // namespace

void CTranslator::TranslateAttributeValues(IXMLDOMNode* node) const
{
    if (!node)
        ThrowError(EFrameworkError::InvalidArgument);
    // The document is the root of the walk, as "//@*" would select from any of its nodes.
    ComPtr<IXMLDOMNode> root = node;
    ComPtr<IXMLDOMDocument> owner;
    Check(node->get_ownerDocument(&owner));
    if (owner)
        root = owner.Get();
    // Depth first in document order, without recursion: a deep document cannot exhaust the stack.
    std::vector<ComPtr<IXMLDOMNode>> pending{root};
    while (!pending.empty())
    {
        const ComPtr<IXMLDOMNode> current = std::move(pending.back());
        pending.pop_back();
        DOMNodeType type = NODE_INVALID;
        Check(current->get_nodeType(&type));
        if (type == NODE_ELEMENT)
            TranslateAttributes(current.Get());
        if (type != NODE_ELEMENT && type != NODE_DOCUMENT)
            continue;
        std::vector<ComPtr<IXMLDOMNode>> children = Children(current.Get());
        pending.insert(pending.end(), std::make_move_iterator(children.rbegin()),
                       std::make_move_iterator(children.rend()));
    }
}
