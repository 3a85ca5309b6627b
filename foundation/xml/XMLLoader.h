#pragma once
// The one way in which the server turns XML text or files into DOM documents.
//
// Code whose behaviour depends on a validation verdict takes a CXMLLoader& (GetXMLLoader() in
// the product), so that tests can hand it a substitute: the test platform's engine does not
// validate on parse.
#include "foundation/xml/MsXml.h"
#include "foundation/xml/XmlParse.h"

#include "foundation/errors/BaseException.h"

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class INamespaceManager;

class CXMLLoader
{
public:
    // Logs at level 2 and answers false when the text does not load.
    virtual bool IsValid(std::wstring_view label, std::wstring_view xml, bool validate) = 0;
    // Error 526 when the text does not load.
    virtual void Validate(std::wstring_view label, std::wstring_view xml, bool validate) = 0;
    // Each load yields a new document that belongs to the caller; error 526 on failure.
    virtual XmlDocumentPtr LoadFromFile(std::wstring_view path, bool validate, INamespaceManager& manager) = 0;
    virtual XmlDocumentPtr LoadFromString(std::wstring_view xml, bool validate, INamespaceManager& manager) = 0;
    virtual std::wstring GetLastError() = 0;
    virtual void ReleaseSchemaCache() = 0;
    virtual XmlSchemaCachePtr GetSchemaCache() = 0;
    virtual void SetSchemaCache(XmlSchemaCachePtr cache) = 0;
    // True when at least one schema was added; a schema whose namespace is held already is not.
    virtual bool AddSchemas(std::wstring_view folder, std::span<const std::wstring> fileNames) = 0;
    virtual bool AddSchemasFromFolder(std::wstring_view folder, bool includeSubFolders) = 0;
    // Returns when the document uses the namespace (exact comparison); error 526 otherwise.
    virtual void CheckNamespace(IXMLDOMDocument2& document, std::wstring_view namespaceUri) = 0;
    virtual void SetResolveExternals(bool resolve) = 0;
    virtual ~CXMLLoader() = default;
};

// Thread-safe: every operation holds the loader's (re-entrant) lock.
class CXMLLoaderImpl final : public CXMLLoader
{
public:
    bool IsValid(std::wstring_view label, std::wstring_view xml, bool validate) override;
    void Validate(std::wstring_view label, std::wstring_view xml, bool validate) override;
    XmlDocumentPtr LoadFromFile(std::wstring_view path, bool validate, INamespaceManager& manager) override;
    XmlDocumentPtr LoadFromString(std::wstring_view xml, bool validate, INamespaceManager& manager) override;
    std::wstring GetLastError() override;
    void ReleaseSchemaCache() override;
    XmlSchemaCachePtr GetSchemaCache() override;
    void SetSchemaCache(XmlSchemaCachePtr cache) override;
    bool AddSchemas(std::wstring_view folder, std::span<const std::wstring> fileNames) override;
    bool AddSchemasFromFolder(std::wstring_view folder, bool includeSubFolders) override;
    void CheckNamespace(IXMLDOMDocument2& document, std::wstring_view namespaceUri) override;
    void SetResolveExternals(bool resolve) override;

private:
    XmlDocumentPtr CreateDOMDocument(bool validate, const std::wstring& source);
    bool EnsureSchemaCache();
    bool AddSchema(const std::wstring& path);
    std::optional<CBaseException> TryLoad(std::wstring_view xml, bool validate);

    std::recursive_mutex m_lock;
    std::wstring m_lastError;
    XmlSchemaCachePtr m_schemaCache;
    bool m_resolveExternals = false;
};

// The process-wide loader. Built at its first use, never destroyed: its schema cache is
// released through ReleaseSchemaCache, so that no COM call runs while the module unloads.
CXMLLoader& GetXMLLoader();
