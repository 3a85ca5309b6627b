/*
 * Loads a text, selects its nodes and steps through them; Load must come before MoveNext, and
 * MoveNext before GetValue.
 */
#include "foundation/xml/XMLNodeIterator.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

void CXMLNodeIterator::Load(std::wstring_view xml, std::wstring_view xpath, bool validate, INamespaceManager& manager,
                            CXMLLoader& loader)
{
    XmlDocumentPtr document = loader.LoadFromString(xml, validate, manager);
    XmlNodeListPtr nodes = SelectNodes(*document.Get(), xpath);
    XmlDom::Check(XmlDom::Required(nodes.Get()).reset());
    // The members change only after loading and selecting have succeeded, so an error in either
    // leaves the previous walk in place.
    m_document = std::move(document);
    m_nodes = std::move(nodes);
    m_current.Reset();
    m_xpath = xpath;
}

bool CXMLNodeIterator::MoveNext()
{
    m_current.Reset();
    XmlDom::Check(XmlDom::Required(m_nodes.Get()).nextNode(&m_current));
    return m_current != nullptr;
}

_variant_t CXMLNodeIterator::GetValue() const
{
    _variant_t value;
    XmlDom::Check(XmlDom::Required(m_current.Get()).get_nodeValue(&value));
    return value;
}
