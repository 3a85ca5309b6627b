#pragma once
// Parsing XML text or files into MSXML 3 documents without validation, and the engine's report
// of a failed parse. The XML loader builds its validating loads on top; the foundation readers
// below it (language file, logger configuration, stored string objects) use these directly.
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

// The parse error of a document, as the engine reports it.
struct XmlParseError
{
    long code = 0;
    long line = 0;
    long linePosition = 0;
    long filePosition = 0;
    std::wstring reason;
    std::wstring sourceText;
    std::wstring url;
};

XmlParseError ReadParseError(IXMLDOMDocument2& document);
// "Error #: <hex>\n Line #: ..."; the details of error 526 and the loader's last error.
std::wstring FormatParseErrorReport(const XmlParseError& error);

// Error 526 with the parse-error report as details when the text does not parse. Externals are
// resolved only for files.
XmlDocumentPtr ParseXml(std::wstring_view text);
XmlDocumentPtr LoadXmlFile(const std::wstring& path);
