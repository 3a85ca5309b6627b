#include "foundation/text/LanguageSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/PlainXml.h"

#include <memory>
#include <optional>
#include <vector>

using namespace PlainXml;

namespace
{
using Texts = std::map<std::wstring, std::wstring, std::less<>>;

// The texts of one language in the document. The ids and codes are compared here rather than
// pasted into the queries, so no quote in them can change what is selected.
Texts ReadLanguage(IXMLDOMNode* document, const std::wstring& languageId)
{
    if (!document)
        ThrowError(EFrameworkError::InvalidArgument);
    std::optional<std::wstring> code;
    for (const XmlNodePtr& language : SelectNodes(document, L"//languages/language"))
        if (SelectText(language.Get(), L"@lcid") == languageId)
            if ((code = SelectText(language.Get(), L"@code")))
                break;
    if (!code)
        ThrowError(EFrameworkError::LanguageNotSupported, languageId);
    Texts texts;
    for (const XmlNodePtr& locale : SelectNodes(document, L"//locale"))
        if (SelectText(locale.Get(), L"@code") == *code)
            if (std::optional<std::wstring> key = SelectText(locale.Get(), L"../@key"))
                texts.insert_or_assign(std::move(*key), NodeText(locale.Get()));
    return texts;
}

struct CloseHandle
{
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueFile = std::unique_ptr<void, CloseHandle>;

std::uint32_t ReadWord(const std::vector<std::uint8_t>& bytes, std::uint64_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::vector<std::uint8_t> ReadWholeFile(const std::wstring& path)
{
    const UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
    {
        // The code is the system's error number, not a framework code.
        const DWORD error = GetLastError();
        throw CBaseException(FormatSourceLocation(), static_cast<std::uint16_t>(error), std::wstring());
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        ThrowError(EFrameworkError::StreamError, path);
    if (size.QuadPart >= 0x100000000LL)
        ThrowError(EFrameworkError::OutOfMemory);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        ThrowError(EFrameworkError::StreamError, path);
    return bytes;
}

struct BinaryLanguage
{
    std::optional<std::wstring> languageId;
    Texts texts;
};

// Record bounds are computed in 64 bits: a damaged length cannot wrap around into the file.
BinaryLanguage ParseBinaryLanguage(const std::vector<std::uint8_t>& bytes)
{
    BinaryLanguage result;
    const std::uint64_t size = bytes.size();
    if (size <= 4)
        return result;
    result.languageId = std::to_wstring(ReadWord(bytes, 0));
    const auto readText = [&](std::uint64_t& at) -> std::optional<std::wstring> {
        if (size - at < 4)
            return std::nullopt;
        const std::uint64_t units = ReadWord(bytes, at);
        at += 4;
        if ((size - at) / 2 < units + 1) // the units and their NUL
            return std::nullopt;
        std::wstring text(static_cast<std::size_t>(units), L'\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8);
        at += 2 * (units + 1);
        return text;
    };
    for (std::uint64_t at = 4; at < size;)
    {
        std::optional<std::wstring> key = readText(at);
        std::optional<std::wstring> text = key ? readText(at) : std::nullopt;
        if (!text)
            break;
        result.texts.insert_or_assign(std::move(*key), std::move(*text));
    }
    return result;
}

struct ProcessLanguageSupport
{
    CLanguageSupportImpl texts;
    ProcessLanguageSupport() { RegisterErrorMessageTexts(&texts); }
    ~ProcessLanguageSupport() { RegisterErrorMessageTexts(nullptr); }
};
} // namespace

bool CLanguageSupportImpl::HasText(std::wstring_view key) const
{
    std::lock_guard lock(m_lock);
    return m_texts.find(key) != m_texts.end();
}

std::wstring CLanguageSupportImpl::GetText(std::wstring_view key) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_texts.find(key);
    return found != m_texts.end() ? found->second : m_missingTextPrefix + std::wstring(key);
}

void CLanguageSupportImpl::SetLanguageFromFile(const std::wstring& path, const std::wstring& languageId,
                                               bool keepExisting)
{
    std::lock_guard lock(m_lock);
    try
    {
        if (path == m_currentFile && languageId == m_currentLanguage)
            return;
        const XmlDocumentPtr document = LoadPlainXmlFile(path);
        Apply(ReadLanguage(document.Get(), languageId), keepExisting);
        m_currentFile = path;
        m_currentLanguage = languageId;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CLanguageSupportImpl::SetLanguageFromString(std::wstring_view xml, const std::wstring& languageId,
                                                 bool keepExisting)
{
    std::lock_guard lock(m_lock);
    try
    {
        const XmlDocumentPtr document = ParsePlainXml(xml);
        Apply(ReadLanguage(document.Get(), languageId), keepExisting);
        m_currentFile.clear();
        m_currentLanguage = languageId;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CLanguageSupportImpl::SetLanguageFromBinaryFile(const std::wstring& path, bool keepExisting)
{
    std::lock_guard lock(m_lock);
    try
    {
        if (path == m_currentFile)
            return;
        BinaryLanguage language = ParseBinaryLanguage(ReadWholeFile(path));
        Apply(std::move(language.texts), keepExisting);
        if (language.languageId)
            m_currentLanguage = *language.languageId;
        m_currentFile = path;
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CLanguageSupportImpl::Apply(Texts texts, bool keepExisting)
{
    if (!keepExisting)
    {
        Clear();
        m_texts = std::move(texts);
        return;
    }
    for (auto& [key, text] : texts)
        m_texts.insert_or_assign(key, std::move(text));
}

std::wstring CLanguageSupportImpl::GetLanguage() const
{
    std::lock_guard lock(m_lock);
    return m_currentLanguage;
}

void CLanguageSupportImpl::Clear()
{
    std::lock_guard lock(m_lock);
    m_texts.clear();
    m_currentFile.clear();
    m_currentLanguage.clear();
}

void CLanguageSupportImpl::SetMissingTextPrefix(std::wstring prefix)
{
    std::lock_guard lock(m_lock);
    m_missingTextPrefix = std::move(prefix);
}

void CLanguageSupportImpl::SetText(std::wstring key, std::wstring text)
{
    std::lock_guard lock(m_lock);
    m_texts.insert_or_assign(std::move(key), std::move(text));
}

CLanguageSupport& GetLanguageSupport()
{
    static ProcessLanguageSupport instance;
    return instance.texts;
}

std::wstring GetLanguageText(std::wstring_view key)
{
    return GetLanguageSupport().GetText(key);
}
