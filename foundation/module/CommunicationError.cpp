/*
 * Builds the XML document that reports a communication error and tests whether a document contains
 * such an element. The builder maps the numeric kind to its text and adds optional attributes only
 * when they have a value. The text form of the test parses its input with the fdt prefix bound to
 * the data types namespace and passes the result to the node form.
 */
#include "foundation/module/CommunicationError.h"

#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLWriter.h"
#include "foundation/xml/XmlSelection.h"

#include <array>

namespace
{
constexpr std::wstring_view DataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";

// The position is the meaning: kind n is entry n - 1, so inserting or reordering entries changes
// what existing numbers report.
constexpr std::array<std::wstring_view, 11> errorTexts = {
    L"abort",
    L"noConnection",
    L"invalidCommunicationReference",
    L"notSupportedFeature",
    L"busy",
    L"noParallelServices",
    L"timeout",
    L"noPendingRequest",
    L"dtmSpecific",
    L"unknownError",
    L"sequenceTimeExpired",
};
} // namespace

std::wstring_view CommunicationErrorText(int kind)
{
    // Kind 1 reads entry 0 and kind 11 reads entry 10; 0, 12 and negative values fail the range
    // test and never index the array.
    return kind >= 1 && kind <= static_cast<int>(errorTexts.size()) ? errorTexts[kind - 1] : std::wstring_view();
}

std::wstring BuildCommunicationErrorXml(int kind, std::wstring_view tag, std::wstring_view errorCode,
                                        std::wstring_view descriptor, std::wstring_view rootNamespace)
{
    CXMLWriter writer;
    if (rootNamespace.empty())
    {
        writer.AddElement(L"FDT");
    }
    else
    {
        writer.AddElementNS(L"FDT", rootNamespace);
    }
    writer.AddElementNS(L"fdt:CommunicationError", DataTypesNamespace);
    writer.SetAttribute(L"communicationError", CommunicationErrorText(kind));
    writer.SetAttribute(L"tag", tag);
    if (!errorCode.empty())
    {
        writer.SetAttribute(L"errorCode", errorCode);
    }
    if (!descriptor.empty())
    {
        writer.SetAttribute(L"descriptor", descriptor);
    }
    return writer.GetXML();
}

bool HasCommunicationError(IXMLDOMNode& document)
{
    return SelectNode(document, L"//fdt:CommunicationError") != nullptr;
}

bool HasCommunicationError(std::wstring_view xml)
{
    // The XPath in the node form uses the fdt prefix, which means nothing until it is bound to a
    // namespace.
    CNamespaceManager manager;
    manager.AddNamespace(L"fdt", DataTypesNamespace);
    return HasCommunicationError(*GetXMLLoader().LoadFromString(xml, false, manager).Get());
}
