/*
 * Builds a text of xmlns declarations and hands it to a document as its SelectionNamespaces
 * property, so that queries can use the bound prefixes.
 */
#include "foundation/xml/NamespaceManager.h"

#include "foundation/xml/XmlDom.h"

CNullNamespaceManager g_NullNamespaceManager;
CFdtCommonNamespaceManager g_FdtNamespaceManager;

void CNamespaceManager::ApplyNamespaces(IXMLDOMDocument2& document)
{
    if (!m_bindings.empty())
        XmlDom::SetProperty(document, L"SelectionNamespaces", m_bindings);
}

void CNamespaceManager::AddNamespace(std::wstring_view prefix, std::wstring_view namespaceUri)
{
    // The trailing space separates one declaration from the next.
    m_bindings.append(L"xmlns:").append(prefix).append(L"='").append(namespaceUri).append(L"' ");
}

CFdtCommonNamespaceManager::CFdtCommonNamespaceManager()
{
    struct Binding
    {
        const wchar_t* prefix;
        const wchar_t* uri;
    };
    static constexpr Binding common[] = {
        {L"fdt", L"x-schema:FDTDataTypesSchema.xml"},       {L"dtmInfo", L"x-schema:DTMInformationSchema.xml"},
        {L"appId", L"x-schema:FDTApplicationIdSchema.xml"}, {L"func", L"x-schema:DTMFunctionsSchema.xml"},
        {L"ops", L"x-schema:FDTOperationPhaseSchema.xml"},
    };
    // The qualified call is needed: this class overrides AddNamespace with an empty body, so an
    // unqualified call would bind nothing.
    for (const Binding& binding : common)
        CNamespaceManager::AddNamespace(binding.prefix, binding.uri);
}
