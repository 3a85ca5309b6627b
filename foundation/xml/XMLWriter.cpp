/*
 * Builds a DOM tree through a cursor: an added element goes under the current node and becomes
 * current itself, so adding a sibling needs a step back to the parent first. The text is taken
 * from the whole document, wherever the cursor stands.
 */
#include "foundation/xml/XMLWriter.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/XmlDom.h"

CXMLWriter::CXMLWriter()
{
    try
    {
        m_document = XmlDom::CreateDocument();
    }
    catch (const CBaseException&)
    {
        // Stays without a document; every later operation reports the missing pointer.
    }
}

CXMLWriter::CXMLWriter(XmlDocumentPtr document, XmlNodePtr current)
    : m_document(std::move(document)), m_current(std::move(current))
{}

void CXMLWriter::Append(XmlNodePtr element)
{
    // With no current node the first element becomes the root; the engine refuses a second one
    // beside it, as a document holds a single root element.
    IXMLDOMNode& parent = m_current ? *m_current.Get() : static_cast<IXMLDOMNode&>(XmlDom::Required(m_document.Get()));
    XmlDom::AppendChild(parent, XmlDom::Required(element.Get()));
    // Moves only after the append succeeded, so a refused element leaves the position as it was.
    m_current = std::move(element);
}

void CXMLWriter::AddElement(std::wstring_view name)
{
    Microsoft::WRL::ComPtr<IXMLDOMElement> element;
    XmlDom::Check(XmlDom::Required(m_document.Get()).createElement(XmlDom::ToBstr(name), &element));
    XmlNodePtr node;
    XmlDom::Check(XmlDom::Required(element.Get()).QueryInterface(IID_PPV_ARGS(&node)));
    Append(std::move(node));
}

void CXMLWriter::AddElementNS(std::wstring_view name, std::wstring_view namespaceUri)
{
    Append(XmlDom::CreateNode(XmlDom::Required(m_document.Get()), NODE_ELEMENT, name, namespaceUri));
}

void CXMLWriter::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    Microsoft::WRL::ComPtr<IXMLDOMElement> element;
    // Fails with a COM error when the current node is no element, as after stepping up from the
    // root to the document.
    XmlDom::Check(XmlDom::Required(m_current.Get()).QueryInterface(IID_PPV_ARGS(&element)));
    XmlDom::Check(element->setAttribute(XmlDom::ToBstr(name), _variant_t(XmlDom::ToBstr(value))));
}

void CXMLWriter::MoveToParent()
{
    // From the root this reaches the document node; one more call leaves no current node, and the
    // call after that throws.
    m_current = XmlDom::Parent(XmlDom::Required(m_current.Get()));
}

std::wstring CXMLWriter::GetXML() const
{
    return XmlDom::Xml(XmlDom::Required(m_document.Get()));
}
