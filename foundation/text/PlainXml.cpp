#include "foundation/text/PlainXml.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/TextFormat.h"

#include <comdef.h>

namespace PlainXml
{
namespace
{
// Declared by the platform headers but defined in no library.
constexpr CLSID domDocument30 = {0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};
constexpr IID domDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

void Check(HRESULT result)
{
    if (FAILED(result))
        _com_issue_error(result);
}

std::wstring Take(BSTR text)
{
    const _bstr_t owner(text, false);
    return owner.length() ? std::wstring(static_cast<const wchar_t*>(owner), owner.length()) : std::wstring();
}

XmlDocumentPtr CreateDocument(bool resolveExternals)
{
    XmlDocumentPtr document;
    if (FAILED(CoCreateInstance(domDocument30, nullptr, CLSCTX_INPROC_SERVER, domDocument2,
                                reinterpret_cast<void**>(document.ReleaseAndGetAddressOf()))))
        ThrowError(EFrameworkError::CreateComObjectFailed, L"CLSID_DOMDocument30");
    Check(document->put_async(VARIANT_FALSE));
    Check(document->put_validateOnParse(VARIANT_FALSE));
    Check(document->put_resolveExternals(resolveExternals ? VARIANT_TRUE : VARIANT_FALSE));
    Check(document->setProperty(_bstr_t(L"SelectionLanguage"), _variant_t(L"XPath")));
    return document;
}

// The parse-error report of the XML loader, so that both read alike in the log.
std::wstring ParseErrorReport(IXMLDOMDocument2* document)
{
    Microsoft::WRL::ComPtr<IXMLDOMParseError> error;
    if (FAILED(document->get_parseError(&error)) || !error)
        return {};
    long code = 0, line = 0, linePosition = 0, filePosition = 0;
    error->get_errorCode(&code);
    error->get_line(&line);
    error->get_linepos(&linePosition);
    error->get_filepos(&filePosition);
    std::wstring report = FormatText(L"Error #: %x\n Line #: %ld\n LinePos #: %ld\n Position in File #: %ld",
                                     static_cast<unsigned long>(code), line, linePosition, filePosition);
    const auto append = [&report](const wchar_t* label, BSTR text) {
        if (const std::wstring value = Take(text); !value.empty())
            report += label + value;
    };
    BSTR text = nullptr;
    error->get_reason(&text);
    append(L"\n Reason in File #: ", text);
    text = nullptr;
    error->get_srcText(&text);
    append(L"\n Source Text #: ", text);
    text = nullptr;
    error->get_url(&text);
    append(L"\n Document URL #: ", text);
    return report;
}

XmlDocumentPtr Finish(XmlDocumentPtr document, HRESULT result, VARIANT_BOOL loaded)
{
    if (FAILED(result) || loaded != VARIANT_TRUE)
        ThrowError(EFrameworkError::InvalidXmlFormat, ParseErrorReport(document.Get()));
    return document;
}
} // namespace

XmlDocumentPtr ParsePlainXml(std::wstring_view text)
{
    XmlDocumentPtr document = CreateDocument(false);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = document->loadXML(_bstr_t(std::wstring(text).c_str()), &loaded);
    return Finish(std::move(document), result, loaded);
}

XmlDocumentPtr LoadPlainXmlFile(const std::wstring& path)
{
    XmlDocumentPtr document = CreateDocument(true);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = document->load(_variant_t(path.c_str()), &loaded);
    return Finish(std::move(document), result, loaded);
}

std::optional<std::wstring> SelectText(IXMLDOMNode* context, const std::wstring& xpath)
{
    XmlNodePtr node;
    Check(context->selectSingleNode(_bstr_t(xpath.c_str()), &node));
    if (!node)
        return std::nullopt;
    return NodeText(node.Get());
}

std::vector<XmlNodePtr> SelectNodes(IXMLDOMNode* context, const std::wstring& xpath)
{
    Microsoft::WRL::ComPtr<IXMLDOMNodeList> list;
    Check(context->selectNodes(_bstr_t(xpath.c_str()), &list));
    std::vector<XmlNodePtr> nodes;
    for (XmlNodePtr node; list->nextNode(node.ReleaseAndGetAddressOf()) == S_OK && node;)
        nodes.push_back(node);
    return nodes;
}

std::wstring NodeText(IXMLDOMNode* node)
{
    BSTR text = nullptr;
    Check(node->get_text(&text));
    return Take(text);
}

std::wstring NodeName(IXMLDOMNode* node)
{
    BSTR name = nullptr;
    Check(node->get_nodeName(&name));
    return Take(name);
}
} // namespace PlainXml
