/*
 * Walks the markup of a serialized XML text without building a tree, and uses that walk to escape
 * characters inside namespace declarations. Next skips comments, CDATA sections, processing
 * instructions and end tags, then lets ReadStartTag cut the names and value positions out of the
 * text. ReadStartTag pushes the prefixes that the tag declares on m_scopes, and end tags pop them,
 * so the stack mirrors the open elements. Names are views into the caller's text, which must
 * outlive the reader and stay unchanged while its tags are in use.
 */
#include "foundation/xml/XmlText.h"

#include <algorithm>

namespace
{
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsReferenceChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'#' || c == L'_' ||
           c == L'.' || c == L'-' || c == L':' || c >= 0x80;
}

// Whether the '&' at `at` begins a reference ("&name;", "&#n;", "&#xh;").
bool StartsReference(std::wstring_view text, std::size_t at)
{
    // In "&amp;" the scan stops at index 4, on the ';', so the answer is true; "& b" has no name
    // and "&a b" stops on the space, so both are false.
    std::size_t end = at + 1;
    while (end < text.size() && IsReferenceChar(text[end]))
        ++end;
    return end > at + 1 && end < text.size() && text[end] == L';';
}
} // namespace

std::size_t CStartTagReader::After(std::size_t from, std::wstring_view close) const
{
    const std::size_t found = m_text.find(close, from);
    // A construct that is never closed reaches to the end of the text, which ends the loop in
    // Next.
    return found == std::wstring_view::npos ? m_text.size() : found + close.size();
}

bool CStartTagReader::Next(Tag& tag)
{
    // An empty tag has no end tag to pop its scope. The pop waits until this call so that Declared
    // still sees the tag's own declarations after Next has returned it.
    if (m_lastWasEmpty && !m_scopes.empty())
        m_scopes.pop_back();
    m_lastWasEmpty = false;
    while (m_at < m_text.size())
    {
        const std::size_t open = m_text.find(L'<', m_at);
        if (open == std::wstring_view::npos)
            return false;
        const std::wstring_view rest = m_text.substr(open);
        // The comment and CDATA tests must come before the plain "<!" test, which would match both
        // and stop at the first '>' inside them.
        if (rest.starts_with(L"<!--"))
            m_at = After(open, L"-->");
        else if (rest.starts_with(L"<![CDATA["))
            m_at = After(open, L"]]>");
        else if (rest.starts_with(L"<?"))
            m_at = After(open, L"?>");
        else if (rest.starts_with(L"<!"))
            m_at = After(open, L">");
        else if (rest.starts_with(L"</"))
        {
            if (!m_scopes.empty())
                m_scopes.pop_back();
            m_at = After(open, L">");
        }
        else
            return ReadStartTag(open, tag);
    }
    return false;
}

bool CStartTagReader::ReadStartTag(std::size_t open, Tag& tag)
{
    const auto nameEndFrom = [&](std::size_t start) {
        std::size_t end = start;
        while (end < m_text.size() && !IsSpace(m_text[end]) && m_text[end] != L'=' && m_text[end] != L'/' &&
               m_text[end] != L'>')
            ++end;
        return end;
    };
    std::size_t at = nameEndFrom(open + 1);
    tag = Tag{m_text.substr(open + 1, at - open - 1), {}, at};
    std::vector<std::wstring_view> declared;
    while (true)
    {
        while (at < m_text.size() && IsSpace(m_text[at]))
            ++at;
        // On failure m_at and m_scopes keep their values, so a further call meets the same tag and
        // fails again; the tag may be partly filled.
        if (at >= m_text.size())
            return false;
        if (m_text[at] == L'>' || m_text.substr(at, 2) == L"/>")
            break;
        const std::size_t nameEnd = nameEndFrom(at);
        const std::wstring_view name = m_text.substr(at, nameEnd - at);
        const std::size_t quote = m_text.find_first_of(L"'\"", nameEnd);
        if (name.empty() || quote == std::wstring_view::npos)
            return false;
        // The value ends at the kind of quote that opened it, so the other kind may stand inside.
        const std::size_t close = m_text.find(m_text[quote], quote + 1);
        if (close == std::wstring_view::npos)
            return false;
        const bool declaration = name == L"xmlns" || name.starts_with(L"xmlns:");
        // "xmlns:" has six characters, so "xmlns:p" stores "p"; a plain "xmlns" stores the empty
        // prefix, which Declared(L"") looks for.
        if (declaration)
            declared.push_back(name.size() > 6 ? name.substr(6) : std::wstring_view());
        tag.attributes.push_back({name, quote + 1, close, declaration});
        at = close + 1;
    }
    m_lastWasEmpty = m_text[at] == L'/';
    m_at = at + (m_lastWasEmpty ? 2 : 1);
    m_scopes.push_back(std::move(declared));
    return true;
}

bool CStartTagReader::Declared(std::wstring_view prefix) const
{
    return std::ranges::any_of(m_scopes,
                               [&](const auto& scope) { return std::ranges::find(scope, prefix) != scope.end(); });
}

std::wstring WithEscapedDeclarations(std::wstring text)
{
    if (text.find(L'&') == std::wstring::npos)
        return text;
    std::vector<std::size_t> raw; // positions of characters to escape, in order
    {
        CStartTagReader reader(text);
        CStartTagReader::Tag tag;
        while (reader.Next(tag))
            for (const CStartTagReader::Attribute& attribute : tag.attributes)
                if (attribute.declaration)
                    for (std::size_t at = attribute.valueBegin; at < attribute.valueEnd; ++at)
                        if (text[at] == L'&' ? !StartsReference(text, at) : text[at] == L'<')
                            raw.push_back(at);
    }
    // The edits wait until the reader, which holds views into the text, is gone. They run from the
    // back so that earlier positions stay valid: with positions 1 and 3, growing the text at 3
    // does not move 1.
    for (auto at = raw.rbegin(); at != raw.rend(); ++at)
        text.replace(*at, 1, text[*at] == L'&' ? L"&amp;" : L"&lt;");
    return text;
}
