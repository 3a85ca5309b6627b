/*
 * Loads XML into a fresh document and either returns it or throws with the engine's report. Both
 * loaders prepare a plain document, run their load and pass the document, the HRESULT and the
 * loaded flag to one common check, which on failure reads the parse error from that same document
 * and formats it. Reading and formatting can also be called separately, to get a report without a
 * throw.
 */
#include "foundation/xml/XmlParse.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/XmlDom.h"

#include <charconv>
#include <cstdint>

namespace
{
std::wstring Decimal(long value)
{
    return std::to_wstring(value);
}

std::wstring Hexadecimal(long value)
{
    char buffer[16];
    // The cast prints a negative HRESULT as its bit pattern without a sign: -2147467259 becomes
    // "80004005". A 32-bit value needs at most 8 digits, so the buffer is large enough.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(value), 16).ptr;
    return std::wstring(buffer, end);
}

XmlDocumentPtr CreatePlainDocument(bool resolveExternals)
{
    XmlDocumentPtr document = XmlDom::CreateDocument();
    // With validation off, a document only has to be well formed; it need not match a DTD or
    // schema.
    XmlDom::Check(document->put_validateOnParse(VARIANT_FALSE));
    XmlDom::Check(document->put_resolveExternals(resolveExternals ? VARIANT_TRUE : VARIANT_FALSE));
    return document;
}

// Loaded-or-not comes from the load's own result: Wine's engine reports no line.
XmlDocumentPtr Finish(XmlDocumentPtr document, HRESULT result, VARIANT_BOOL loaded)
{
    // Both values are tested because malformed XML can come back as S_FALSE, which FAILED lets
    // through; the flag then still says that nothing was loaded.
    if (FAILED(result) || loaded != VARIANT_TRUE)
        ThrowError(EFrameworkError::InvalidXmlFormat, FormatParseErrorReport(ReadParseError(*document.Get())));
    return document;
}
} // namespace

XmlParseError ReadParseError(IXMLDOMDocument2& document)
{
    XmlParseError error;
    Microsoft::WRL::ComPtr<IXMLDOMParseError> parseError;
    // Without an error object the caller gets the defaults, zeros and empty texts, instead of an
    // exception that would hide the failed load.
    if (FAILED(document.get_parseError(&parseError)) || !parseError)
        return error;
    const auto text = [](HRESULT hr, BSTR raw) {
        const _bstr_t owner(raw, false);
        return SUCCEEDED(hr) ? XmlDom::ToText(raw) : std::wstring();
    };
    // The results of these four calls are not checked, so a failing one does not stop the rest of
    // the report.
    parseError->get_errorCode(&error.code);
    parseError->get_line(&error.line);
    parseError->get_linepos(&error.linePosition);
    parseError->get_filepos(&error.filePosition);
    BSTR raw = nullptr;
    error.reason = text(parseError->get_reason(&raw), raw);
    raw = nullptr;
    error.sourceText = text(parseError->get_srcText(&raw), raw);
    raw = nullptr;
    error.url = text(parseError->get_url(&raw), raw);
    return error;
}

std::wstring FormatParseErrorReport(const XmlParseError& error)
{
    std::wstring report = L"Error #: " + Hexadecimal(error.code);
    report += L"\n Line #: " + Decimal(error.line);
    report += L"\n LinePos #: " + Decimal(error.linePosition);
    report += L"\n Position in File #: " + Decimal(error.filePosition);
    // The four numeric lines above are present in every report; this and the next two appear only
    // when the engine gave a text.
    if (!error.reason.empty())
        report += L"\n Reason in File #: " + error.reason;
    if (!error.sourceText.empty())
        report += L"\n Source Text #: " + error.sourceText;
    if (!error.url.empty())
        report += L"\n Document URL #: " + error.url;
    return report;
}

XmlDocumentPtr ParseXml(std::wstring_view text)
{
    XmlDocumentPtr document = CreatePlainDocument(false);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = document->loadXML(XmlDom::ToBstr(text), &loaded);
    return Finish(std::move(document), result, loaded);
}

XmlDocumentPtr LoadXmlFile(const std::wstring& path)
{
    XmlDocumentPtr document = CreatePlainDocument(true);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = document->load(_variant_t(path.c_str()), &loaded);
    return Finish(std::move(document), result, loaded);
}
