#pragma once
// The texts of the current language: every user-visible text of the server is a key looked up here.
// A key without a text yields the missing-text prefix ("##") and the key, so that a missing
// translation stays visible.
//
// The language file (`LanguageDictionary`): under the root a `languages` element whose `language`
// children carry `lcid` (the decimal language id) and `code`; any element with a `key` attribute
// is a text entry, and its `locale` children carry `code` and hold the key's text in that language.
// The binary form (`BinaryLanguageDictionary`, little-endian): the language id (4 bytes), then
// records to the end of the file, each a key length K (4 bytes, UTF-16 units), K units, a NUL, a
// text length T, T units, a NUL.
#include "foundation/errors/ErrorServices.h"

#include <windows.h>

#include <msxml2.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

class CLanguageSupport : public IErrorMessageTexts
{
public:
    virtual ~CLanguageSupport() = default;
    // Loads the texts of one language id (e.g. "1033") from the file; without `keepExisting` the
    // previous texts go first. Loading the file and language already loaded does nothing. Failures:
    // 526 for a file that does not parse, 520 with the id as details for a language it lacks; the
    // texts then stay as they were.
    virtual void SetLanguageFromFile(const std::wstring& path, const std::wstring& languageId, bool keepExisting) = 0;
    // The same for the binary form. A file that cannot be opened fails with the system's error number
    // as code, one of 4 GB or more with 515, a failed read with 522; each leaves the texts untouched.
    // Reading stops at the first record that is cut short, keeping the ones before it.
    virtual void SetLanguageFromBinaryFile(const std::wstring& path, bool keepExisting) = 0;
    // The same for a text; no check for a language loaded before, no current file afterwards.
    virtual void SetLanguageFromString(std::wstring_view xml, const std::wstring& languageId, bool keepExisting) = 0;
    virtual std::wstring GetErrorTextKey(std::uint16_t code) const = 0;
    // The current language id as decimal text; empty before a load and after Clear.
    virtual std::wstring GetLanguage() const = 0;
    virtual void Clear() = 0;
    virtual void SetMissingTextPrefix(std::wstring prefix) = 0;
    virtual void SetText(std::wstring key, std::wstring text) = 0;
};

// Thread-safe: every operation takes the one re-entrant lock.
class CLanguageSupportImpl final : public CLanguageSupport
{
public:
    bool HasText(std::wstring_view key) const override;
    std::wstring GetText(std::wstring_view key) const override;
    void SetLanguageFromFile(const std::wstring& path, const std::wstring& languageId, bool keepExisting) override;
    void SetLanguageFromBinaryFile(const std::wstring& path, bool keepExisting) override;
    void SetLanguageFromString(std::wstring_view xml, const std::wstring& languageId, bool keepExisting) override;
    std::wstring GetErrorTextKey(std::uint16_t code) const override { return ErrorTextKey(code); }
    std::wstring GetLanguage() const override;
    void Clear() override;
    void SetMissingTextPrefix(std::wstring prefix) override;
    void SetText(std::wstring key, std::wstring text) override;

private:
    using Texts = std::map<std::wstring, std::wstring, std::less<>>;
    void Apply(Texts texts, bool keepExisting);

    mutable std::recursive_mutex m_lock;
    std::wstring m_currentFile;
    std::wstring m_currentLanguage;
    Texts m_texts;
    std::wstring m_missingTextPrefix = L"##";
};

// The process-wide instance; the display messages of CBaseException read it.
CLanguageSupport& GetLanguageSupport();
// The text of a key in the current language: the one call that turns a key into a display text.
std::wstring GetLanguageText(std::wstring_view key);
