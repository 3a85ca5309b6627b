#pragma once
// Prefix bindings that a load applies to its document as "SelectionNamespaces".
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

class INamespaceManager
{
public:
    virtual ~INamespaceManager() = default;
    virtual void ApplyNamespaces(IXMLDOMDocument2& document) = 0;
    virtual void AddNamespace(std::wstring_view prefix, std::wstring_view namespaceUri) = 0;
};

class CNullNamespaceManager final : public INamespaceManager
{
public:
    void ApplyNamespaces(IXMLDOMDocument2&) override {}
    void AddNamespace(std::wstring_view, std::wstring_view) override {}
};

// Not synchronised: fill it before it is shared.
class CNamespaceManager : public INamespaceManager
{
public:
    // Sets the bindings when there are any; a fresh manager leaves the document untouched.
    void ApplyNamespaces(IXMLDOMDocument2& document) override;
    // Appends "xmlns:prefix='uri' "; a prefix bound twice is appended twice.
    void AddNamespace(std::wstring_view prefix, std::wstring_view namespaceUri) override;
    const std::wstring& GetBindings() const { return m_bindings; }

private:
    std::wstring m_bindings;
};

// The five common FDT prefixes (fdt, dtmInfo, appId, func, ops); the set is fixed.
class CFdtCommonNamespaceManager final : public CNamespaceManager
{
public:
    CFdtCommonNamespaceManager();
    void AddNamespace(std::wstring_view, std::wstring_view) override {}
};

// Process-wide; they hold texts only, so building them at load makes no COM call.
extern CNullNamespaceManager g_NullNamespaceManager;
extern CFdtCommonNamespaceManager g_FdtNamespaceManager;
