/*
 * Parses XML text and files into DOM documents, optionally validated against a shared schema
 * cache. Both loads create a configured document, parse, and on success let the namespace manager
 * set its prefixes; a refused parse stores a report in m_lastError and throws. IsValid and
 * Validate run the string load through TryLoad and turn its exception into a log entry or a new
 * error. Schemas must be added, or a cache set, before a validating load, which otherwise runs
 * without validation. The cache, the last error and the resolve flag are shared under one
 * re-entrant lock.
 */
#include "foundation/xml/XMLLoader.h"

#include "foundation/log/Logger.h"
#include "foundation/module/Paths.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlParse.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

bool IsXmlFileName(std::wstring_view name)
{
    constexpr std::wstring_view extension = L".xml";
    if (name.size() < extension.size())
        return false;
    // The comparison ignores case and looks at the last four characters only: "Types.XML" passes,
    // "types.xml.bak" does not.
    const std::wstring_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (towlower(tail[i]) != extension[i])
            return false;
    return true;
}

// Files of a folder in the order of the enumeration; a sub-folder's files where it is met.
void CollectSchemaFiles(const std::wstring& folder, bool includeSubFolders, std::vector<std::wstring>& files)
{
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(CombinePath(folder, L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const std::unique_ptr<void, decltype(&FindClose)> owner(search, &FindClose);
    do
    {
        const std::wstring_view name = entry.cFileName;
        // Skips "." and "..", which would otherwise recurse without end, and with them each name
        // that begins with a dot.
        if (name.starts_with(L'.'))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            if (includeSubFolders)
                CollectSchemaFiles(CombinePath(folder, name), includeSubFolders, files);
        }
        else if (IsXmlFileName(name))
            files.push_back(CombinePath(folder, name));
    } while (FindNextFileW(search, &entry));
}

bool HoldsNamespace(IXMLDOMSchemaCollection& cache, std::wstring_view namespaceUri)
{
    long count = 0;
    XmlDom::Check(cache.get_length(&count));
    for (long i = 0; i < count; ++i)
    {
        BSTR raw = nullptr;
        XmlDom::Check(cache.get_namespaceURI(i, &raw));
        const _bstr_t owner(raw, false);
        if (XmlDom::ToText(raw) == namespaceUri)
            return true;
    }
    return false;
}
} // namespace

namespace
{
// The parser's report on a text it refused; the erroneous line it quotes is the caller's text,
// possibly all of it.
std::wstring ParseFailureReport(IXMLDOMDocument2& document)
{
    XmlParseError error = ReadParseError(document);
    error.sourceText = LogExcerpt(error.sourceText);
    return FormatParseErrorReport(error);
}
} // namespace

// A validating document resolves externals whatever m_resolveExternals says; that flag counts for
// the others only.
XmlDocumentPtr CXMLLoaderImpl::CreateDOMDocument(bool validate, const std::wstring& source)
{
    XmlDocumentPtr document = XmlDom::CreateDocument();
    if (validate)
    {
        XmlDom::Check(document->put_resolveExternals(VARIANT_TRUE));
        if (m_schemaCache)
            XmlDom::Check(document->putref_schemas(_variant_t(m_schemaCache.Get())));
        else
        {
            // Without a cache the load goes on as a mere well-formedness check, so IsValid can
            // answer true for a text that no schema was applied to.
            GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, L"", source,
                            L"XML validation not possible. Schema cache is not available yet!", L"");
            XmlDom::Check(document->put_validateOnParse(VARIANT_FALSE));
        }
    }
    else
    {
        XmlDom::Check(document->put_validateOnParse(VARIANT_FALSE));
        XmlDom::Check(document->put_resolveExternals(m_resolveExternals ? VARIANT_TRUE : VARIANT_FALSE));
    }
    return document;
}

XmlDocumentPtr CXMLLoaderImpl::LoadFromString(std::wstring_view xml, bool validate, INamespaceManager& manager)
{
    const Lock lock(m_lock);
    XmlDocumentPtr document = CreateDOMDocument(validate, FormatSourceLocation());
    // A parse failure comes back as S_FALSE, which FAILED lets through, so this flag has to be
    // tested too.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Success is what the load reports, never the parse error's line: some engines give none.
    if (FAILED(document->loadXML(XmlDom::ToBstr(xml), &loaded)) || loaded != VARIANT_TRUE)
    {
        // Stored before the throw, so GetLastError can still give the report after the caller has
        // caught the error; a later successful load does not clear it.
        m_lastError = ParseFailureReport(*document.Get());
        ThrowError(EFrameworkError::InvalidXmlFormat, m_lastError);
    }
    manager.ApplyNamespaces(*document.Get());
    return document;
}

XmlDocumentPtr CXMLLoaderImpl::LoadFromFile(std::wstring_view path, bool validate, INamespaceManager& manager)
{
    const Lock lock(m_lock);
    XmlDocumentPtr document = CreateDOMDocument(validate, FormatSourceLocation());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(document->load(_variant_t(XmlDom::ToBstr(path)), &loaded)) || loaded != VARIANT_TRUE)
    {
        m_lastError = ParseFailureReport(*document.Get());
        ThrowError(EFrameworkError::InvalidXmlFormat, m_lastError);
    }
    manager.ApplyNamespaces(*document.Get());
    return document;
}

// Runs a load for its verdict alone and drops the document. Every exception counts as a failure,
// also one from creating the document, not just a parse error.
std::optional<CBaseException> CXMLLoaderImpl::TryLoad(std::wstring_view xml, bool validate)
{
    try
    {
        LoadFromString(xml, validate, g_NullNamespaceManager);
        return std::nullopt;
    }
    catch (...)
    {
        return CollectCurrent(L"");
    }
}

bool CXMLLoaderImpl::IsValid(std::wstring_view label, std::wstring_view xml, bool validate)
{
    // LoadFromString locks again further down, which is why the mutex must be recursive.
    const Lock lock(m_lock);
    const std::optional<CBaseException> failure = TryLoad(xml, validate);
    if (!failure)
        return true;
    GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, L"", FormatSourceLocation(), failure->GetMessage(),
                    L"XML validation at -->" + std::wstring(label) + L"<-- failed!\n" + failure->GetDetails());
    return false;
}

void CXMLLoaderImpl::Validate(std::wstring_view label, std::wstring_view xml, bool validate)
{
    const Lock lock(m_lock);
    // Whatever the load failed with, the caller sees InvalidXmlFormat; only the details of the
    // original error are carried over.
    if (const std::optional<CBaseException> failure = TryLoad(xml, validate))
        ThrowError(EFrameworkError::InvalidXmlFormat,
                   L"XML validation at -->" + std::wstring(label) + L"<-- failed!\n" + failure->GetDetails());
}

std::wstring CXMLLoaderImpl::GetLastError()
{
    const Lock lock(m_lock);
    return m_lastError;
}

// Drops the loader's own reference; validating loads then run without validation until a cache is
// set or built again.
void CXMLLoaderImpl::ReleaseSchemaCache()
{
    const Lock lock(m_lock);
    m_lastError.clear();
    m_schemaCache.Reset();
}

XmlSchemaCachePtr CXMLLoaderImpl::GetSchemaCache()
{
    const Lock lock(m_lock);
    return m_schemaCache;
}

void CXMLLoaderImpl::SetSchemaCache(XmlSchemaCachePtr cache)
{
    const Lock lock(m_lock);
    m_schemaCache = std::move(cache);
}

void CXMLLoaderImpl::SetResolveExternals(bool resolve)
{
    const Lock lock(m_lock);
    m_resolveExternals = resolve;
}

// The caller must hold the lock. The creation result is not kept: a failure leaves the pointer
// null, and the next call tries again.
bool CXMLLoaderImpl::EnsureSchemaCache()
{
    if (!m_schemaCache)
        CoCreateInstance(CLSID_XMLSchemaCache30, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&m_schemaCache));
    return m_schemaCache != nullptr;
}

bool CXMLLoaderImpl::AddSchema(const std::wstring& path)
{
    // The file name becomes the namespace: "C:\s\FDTDataTypesSchema.xml" gives
    // "x-schema:FDTDataTypesSchema.xml". A path without a backslash is used whole, as npos + 1 is
    // 0. Of two files with one name in different folders, the first one added wins.
    const std::wstring namespaceUri = L"x-schema:" + path.substr(path.find_last_of(L'\\') + 1);
    CBaseException failure;
    try
    {
        if (HoldsNamespace(*m_schemaCache.Get(), namespaceUri))
            return false;
        XmlDom::Check(m_schemaCache->add(XmlDom::ToBstr(namespaceUri), _variant_t(XmlDom::ToBstr(path))));
        return true;
    }
    catch (...)
    {
        // A schema that cannot be added is logged and skipped, so the remaining files still get
        // their turn.
        failure = CollectCurrent(FormatSourceLocation());
    }
    GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", failure.GetSource(), failure.GetMessage(), failure.GetDetails());
    GetLogger().LogText(path);
    return false;
}

bool CXMLLoaderImpl::AddSchemas(std::wstring_view folder, std::span<const std::wstring> fileNames)
{
    const Lock lock(m_lock);
    m_lastError.clear();
    if (!EnsureSchemaCache())
        return false;
    bool added = false;
    // AddSchema stands first because || stops at a true left side; the other way round, no file
    // after the first success would be added.
    for (const std::wstring& name : fileNames)
        added = AddSchema(CombinePath(folder, name)) || added;
    return added;
}

bool CXMLLoaderImpl::AddSchemasFromFolder(std::wstring_view folder, bool includeSubFolders)
{
    const Lock lock(m_lock);
    m_lastError.clear();
    std::vector<std::wstring> files;
    CollectSchemaFiles(std::wstring(folder), includeSubFolders, files);
    if (!EnsureSchemaCache())
        return false;
    bool added = false;
    for (const std::wstring& file : files)
        added = AddSchema(file) || added;
    return added;
}

void CXMLLoaderImpl::CheckNamespace(IXMLDOMDocument2& document, std::wstring_view namespaceUri)
{
    XmlSchemaCachePtr namespaces;
    // A document that cannot hand out its namespace collection counts as not using the namespace.
    if (SUCCEEDED(document.get_namespaces(&namespaces)) && namespaces &&
        HoldsNamespace(*namespaces.Get(), namespaceUri))
        return;
    ThrowError(EFrameworkError::InvalidXmlFormat, std::wstring(namespaceUri));
}

CXMLLoader& GetXMLLoader()
{
    static CXMLLoaderImpl* const loader = new CXMLLoaderImpl;
    return *loader;
}
