#pragma once
// Reading the markup of a text that the XML engine wrote: its start tags in document order,
// with the namespace declarations in scope at each.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CStartTagReader
{
public:
    struct Attribute
    {
        std::wstring_view name;
        std::size_t valueBegin; // the value lies between its quotes, as written (escaped)
        std::size_t valueEnd;
        bool declaration; // xmlns or xmlns:prefix
    };
    struct Tag
    {
        std::wstring_view name;
        std::vector<Attribute> attributes;
        std::size_t nameEnd = 0; // where an attribute can be inserted
    };

    explicit CStartTagReader(std::wstring_view text) : m_text(text) {}

    // The next start tag; false at the end, or at markup that it cannot read.
    bool Next(Tag& tag);
    // Whether the tags open around the last one read (itself included) declare the prefix; the
    // prefix "" is the default namespace.
    bool Declared(std::wstring_view prefix) const;

private:
    std::size_t After(std::size_t from, std::wstring_view close) const;
    bool ReadStartTag(std::size_t open, Tag& tag);

    std::wstring_view m_text;
    std::size_t m_at = 0;
    std::vector<std::vector<std::wstring_view>> m_scopes;
    bool m_lastWasEmpty = false;
};

// The text with every '&' that starts no reference, and every '<', escaped inside the values of
// namespace declarations: Wine's engine writes a namespace name unescaped, which no parser
// reads back. The engine of Windows escapes them already; then nothing changes. A text without
// any '&' is handed back as it is.
std::wstring WithEscapedDeclarations(std::wstring text);
