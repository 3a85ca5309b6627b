#pragma once
// The FDT communication-error document, which the DTM hands the frame in place of a
// communication response, and the test for one in a response.
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

// The FDT text of an error kind: 1 "abort" to 11 "sequenceTimeExpired"; empty for any other.
std::wstring_view CommunicationErrorText(int kind);

// <FDT [xmlns=rootNamespace]><fdt:CommunicationError communicationError tag [errorCode]
// [descriptor]/></FDT>, the element in "x-schema:FDTDataTypesSchema.xml"; errorCode and
// descriptor only when not empty.
std::wstring BuildCommunicationErrorXml(int kind, std::wstring_view tag, std::wstring_view errorCode,
                                        std::wstring_view descriptor, std::wstring_view rootNamespace);

// Whether the document holds an fdt:CommunicationError element: the test of a response that the
// blocking HART access reads. (The communication provider judges a disconnect answer by another
// rule, a communicationError attribute anywhere.)
bool HasCommunicationError(IXMLDOMNode& document);
// The same for a text; error 526 for a text that does not parse.
bool HasCommunicationError(std::wstring_view xml);
