/*
 * Builds a documentation document by filling a small template and then growing its tree in place.
 * Create must come first: it sets the document and the top list on which the other calls rely.
 * Pushing and popping move the current list down and up the tree, and each new entry goes into
 * that list and becomes the current variable. Status flag, unit and range then apply to that
 * variable, until a push, a pop or another Create clears it.
 */
#include "fdt/documents/Documentation.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
// Both URIs must stay identical to those the template declares, or created elements would land in
// another namespace than the template's own.
constexpr std::wstring_view documentationNamespace = L"x-schema:DTMDocumentationSchema.xml";
constexpr std::wstring_view fdtNamespace = L"x-schema:FDTDataTypesSchema.xml";
// Holds each element whose attributes Create fills, and the top DocumentVariables that later calls
// start from.
constexpr std::wstring_view documentationTemplate =
    L"<?xml version='1.0'?>\t\t<FDT xmlns='x-schema:DTMDocumentationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' title=''>\t\t"
    L"<fdt:VersionInformation name='' vendor='' version='' date=''/>\t\t<DocumentVariables fdt:name=''>\t\t"
    L"</DocumentVariables>\t\t</FDT>";

// The query "." addresses the element itself, so this also works on elements not yet inserted in
// the tree.
void Set(IXMLDOMNode& element, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(&element, L".", name, value);
}
} // namespace

void CDocumentation::Create(std::wstring_view title, std::wstring_view name, std::wstring_view vendor,
                            std::wstring_view version, std::wstring_view date, std::wstring_view listName)
{
    // Assigned only once loading has succeeded, so a load that throws leaves an earlier document
    // in place.
    m_document = GetXMLLoader().LoadFromString(documentationTemplate, true, g_NullNamespaceManager);
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"/FDT", L"title", title);
    constexpr std::wstring_view info = L"/FDT/fdt:VersionInformation";
    CXMLUtilities::SetAttributeValue(m_document.Get(), info, L"name", name);
    CXMLUtilities::SetAttributeValue(m_document.Get(), info, L"vendor", vendor);
    CXMLUtilities::SetAttributeValue(m_document.Get(), info, L"version", version);
    CXMLUtilities::SetAttributeValue(m_document.Get(), info, L"date", date);
    CXMLUtilities::SetAttributeValue(m_document.Get(), L"/FDT/DocumentVariables", L"fdt:name", listName);
    m_currentList = SelectNode(*m_document.Get(), L"//DocumentVariables");
    // The variable may belong to a previous document, and later units or ranges must not go there.
    m_currentVariable.Reset();
}

XmlNodePtr CDocumentation::CreateElement(std::wstring_view name, std::wstring_view namespaceUri) const
{
    return XmlDom::CreateNode(*m_document.Get(), NODE_ELEMENT, name, namespaceUri);
}

void CDocumentation::PushVariableList(std::wstring_view listName)
{
    if (!m_document || !m_currentList)
        ThrowError(EFrameworkError::NotInitialized);
    const XmlNodePtr list = CreateElement(L"DocumentVariables", documentationNamespace);
    Set(*list.Get(), L"fdt:name", listName);
    // Names the siblings that stay in front of the new child: it goes behind earlier lists but
    // ahead of the entries.
    constexpr std::wstring_view before[] = {L"DocumentVariables"};
    CXMLUtilities::InsertChildInOrder(m_currentList.Get(), list.Get(), before);
    m_currentList = list;
    // With no current variable, a unit or range added now fails instead of landing in an entry of
    // the outer list.
    m_currentVariable.Reset();
}

void CDocumentation::PopVariableList()
{
    m_currentVariable.Reset();
    if (!m_currentList)
        return;
    XmlNodePtr parent = XmlDom::Parent(*m_currentList.Get());
    // The top list's parent is FDT, so popping there selects the first DocumentVariables in
    // document order, which is the top list again. With list B inside top list A, one pop gives A
    // and a second pop still gives A.
    if (!parent || XmlDom::NodeName(*parent.Get()) != L"DocumentVariables")
        parent = SelectNode(*m_document.Get(), L"//DocumentVariables");
    m_currentList = parent;
}

void CDocumentation::AddDocumentVariable(std::wstring_view name, std::wstring_view display, EStatusFlag statusFlag)
{
    if (!m_currentList)
        ThrowError(EFrameworkError::NotInitialized);
    const XmlNodePtr variable = CreateElement(L"DocumentVariable", documentationNamespace);
    Set(*variable.Get(), L"fdt:name", name);
    Set(*variable.Get(), L"fdt:display", display);
    constexpr std::wstring_view before[] = {L"DocumentVariables", L"DocumentVariable"};
    CXMLUtilities::InsertChildInOrder(m_currentList.Get(), variable.Get(), before);
    // Must precede SetStatusFlag, which writes to the current variable.
    m_currentVariable = variable;
    SetStatusFlag(statusFlag);
}

// The default argument is evaluated at the call, so the error names the calling operation, such as
// AddUnit, rather than this helper.
IXMLDOMNode& CDocumentation::CurrentVariable(const std::source_location& where) const
{
    if (!m_currentVariable)
        throw CBaseException(FormatSourceLocation(where), EFrameworkError::NotInitialized);
    return *m_currentVariable.Get();
}

void CDocumentation::SetStatusFlag(EStatusFlag statusFlag)
{
    IXMLDOMNode& variable = CurrentVariable();
    // A 0 leaves a flag set earlier as it is; it does not remove it.
    if (static_cast<std::int32_t>(statusFlag) != 0)
        Set(variable, L"fdt:statusFlag", StatusFlagToString(statusFlag));
}

void CDocumentation::AddUnit(std::wstring_view unit)
{
    // Fetched before the empty test, so even an empty unit fails without a current variable.
    IXMLDOMNode& variable = CurrentVariable();
    if (unit.empty())
        return;
    const XmlNodePtr top = CreateElement(L"fdt:Unit", fdtNamespace);
    XmlNodePtr parent = top;
    // Each pass nests one level deeper, leaving parent at the innermost EnumeratorEntry. For the
    // unit "mA" that entry gets index 1 and name "mA".
    for (const auto name : {L"fdt:EnumeratorVariable", L"fdt:Variable", L"fdt:EnumeratorEntry"})
    {
        const XmlNodePtr child = CreateElement(name, fdtNamespace);
        XmlDom::AppendChild(*parent.Get(), *child.Get());
        parent = child;
    }
    Set(*parent.Get(), L"index", L"1");
    Set(*parent.Get(), L"name", unit);
    // The finished subtree is inserted last, so an earlier failure leaves the variable unchanged.
    // The empty list puts it in front of all present children.
    CXMLUtilities::InsertChildInOrder(&variable, top.Get(), {});
}

void CDocumentation::AddRange(std::wstring_view lower, std::wstring_view upper)
{
    IXMLDOMNode& variable = CurrentVariable();
    if (lower.empty() && upper.empty())
        return;
    const XmlNodePtr ranges = CreateElement(L"fdt:Ranges", fdtNamespace);
    const XmlNodePtr range = CreateElement(L"fdt:Range", fdtNamespace);
    XmlDom::AppendChild(*ranges.Get(), *range.Get());
    // One given bound is enough to write both elements, lower first as the array orders them. The
    // numbers are passed on as text, without conversion or a check that lower is below upper.
    for (const auto& [name, number] : {std::pair{L"fdt:LowerRange", lower}, std::pair{L"fdt:UpperRange", upper}})
    {
        const XmlNodePtr bound = CreateElement(name, fdtNamespace);
        const XmlNodePtr data = CreateElement(L"fdt:NumberData", fdtNamespace);
        Set(*data.Get(), L"number", number);
        XmlDom::AppendChild(*bound.Get(), *data.Get());
        XmlDom::AppendChild(*range.Get(), *bound.Get());
    }
    constexpr std::wstring_view before[] = {L"fdt:Unit"};
    CXMLUtilities::InsertChildInOrder(&variable, ranges.Get(), before);
}

// Lists are attached when pushed, so open ones need no closing before this call.
std::wstring CDocumentation::GetXML() const
{
    return m_document ? XmlDom::Xml(*m_document.Get()) : std::wstring();
}
