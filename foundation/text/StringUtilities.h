#pragma once
// Text helpers shared by both deliverables, and the length-prefixed text form of the stored data
// set (`StreamText`: a 4-byte little-endian byte count, then the UTF-16 code units, no terminator).
#include <windows.h>

#include <objidl.h>

#include <string>
#include <string_view>

class CStringUtilities
{
public:
    // Blank, tab, line feed and carriage return only.
    static bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
    // Case-insensitive by the platform's ordinal case mapping, the same under every locale.
    static bool Equals(std::wstring_view a, std::wstring_view b, bool ignoreCase);
    // The user's locale decides the lower-case forms.
    static std::wstring ToLower(std::wstring_view text);
    static std::wstring TrimLeft(std::wstring_view text);
    static std::wstring TrimRight(std::wstring_view text);
    static std::wstring Trim(std::wstring_view text);
    // The part after the last / before the first of any of `characters`; the whole text without one.
    static std::wstring AfterLast(std::wstring_view text, std::wstring_view characters);
    static std::wstring BeforeFirst(std::wstring_view text, std::wstring_view characters);
    // `count` characters from `start`; empty when they reach beyond the end.
    static std::wstring Mid(std::wstring_view text, std::size_t start, std::size_t count);
    static std::wstring ReplaceFirst(std::wstring_view text, std::wstring_view what, std::wstring_view with);
    static bool Contains(std::wstring_view text, std::wstring_view sub) { return text.find(sub) != text.npos; }
    static bool StartsWith(std::wstring_view text, std::wstring_view sub) { return text.starts_with(sub); }
    static bool EndsWith(std::wstring_view text, std::wstring_view sub) { return text.ends_with(sub); }

    // Null stream: std::invalid_argument; a write that does not fully succeed: std::runtime_error
    // "CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=<signed decimal>".
    static void WriteToStream(IStream* stream, std::wstring_view text);
    // Null stream: std::invalid_argument. A failed or short read, also of a count that reaches beyond
    // the stream's end: std::runtime_error "CStringUtilities::ReadFromStream: Failed writing to
    // stream. HRESULT=<signed decimal>" (the system's wording).
    static std::wstring ReadFromStream(IStream* stream);
};

// `text` as an attribute value between single or double quotes: & < > ' " escaped.
std::wstring EscapeXmlAttribute(std::wstring_view text);
