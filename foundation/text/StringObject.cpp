#include "foundation/text/StringObject.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/PlainXml.h"

#include <optional>

using namespace PlainXml;

namespace
{
std::optional<std::wstring> StringObjectText(const std::wstring& xml)
{
    try
    {
        const XmlDocumentPtr document = ParsePlainXml(xml);
        return SelectText(document.Get(), L"//StringObject");
    }
    catch (const CBaseException&) // the text is no XML: it is the value itself
    {
        return std::nullopt;
    }
}
} // namespace

void CStringObject::ReadFromXML(const std::wstring& xml)
{
    m_value = StringObjectText(xml).value_or(xml);
    m_modified = false;
}

void CStringObject::SetValue(std::wstring value)
{
    if (value == m_value)
        return;
    m_value = std::move(value);
    m_modified = true;
}
