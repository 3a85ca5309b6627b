#include "foundation/text/StringUtilities.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
[[noreturn]] void StreamFailure(const char* function, HRESULT result)
{
    throw std::runtime_error(std::string("CStringUtilities::") + function +
                             ": Failed writing to stream. HRESULT=" + std::to_string(static_cast<long>(result)));
}

void WriteAll(IStream* stream, const void* bytes, ULONG count)
{
    ULONG written = 0;
    const HRESULT result = stream->Write(bytes, count, &written);
    if (result != S_OK || written != count)
        StreamFailure("WriteToStream", result);
}

void ReadAll(IStream* stream, void* bytes, ULONG count)
{
    ULONG read = 0;
    const HRESULT result = stream->Read(bytes, count, &read);
    if (result != S_OK || read != count)
        StreamFailure("ReadFromStream", result);
}
} // namespace

bool CStringUtilities::Equals(std::wstring_view a, std::wstring_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    if (!ignoreCase || a.empty())
        return a == b;
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring CStringUtilities::ToLower(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, text.data(),
                                     static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr, 0);
    std::wstring lower(static_cast<std::size_t>(length), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, text.data(), static_cast<int>(text.size()), lower.data(),
                  length, nullptr, nullptr, 0);
    return lower;
}

std::wstring CStringUtilities::TrimLeft(std::wstring_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
    return std::wstring(first, text.end());
}

std::wstring CStringUtilities::TrimRight(std::wstring_view text)
{
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace).base();
    return std::wstring(text.begin(), last);
}

std::wstring CStringUtilities::Trim(std::wstring_view text)
{
    return TrimLeft(TrimRight(text));
}

std::wstring CStringUtilities::AfterLast(std::wstring_view text, std::wstring_view characters)
{
    const std::size_t at = text.find_last_of(characters);
    return std::wstring(at == text.npos ? text : text.substr(at + 1));
}

std::wstring CStringUtilities::BeforeFirst(std::wstring_view text, std::wstring_view characters)
{
    return std::wstring(text.substr(0, text.find_first_of(characters)));
}

std::wstring CStringUtilities::Mid(std::wstring_view text, std::size_t start, std::size_t count)
{
    if (start > text.size() || count > text.size() - start)
        return {};
    return std::wstring(text.substr(start, count));
}

std::wstring CStringUtilities::ReplaceFirst(std::wstring_view text, std::wstring_view what, std::wstring_view with)
{
    std::wstring result(text);
    if (const std::size_t at = result.find(what); at != result.npos)
        result.replace(at, what.size(), with);
    return result;
}

void CStringUtilities::WriteToStream(IStream* stream, std::wstring_view text)
{
    if (!stream)
        throw std::invalid_argument("CStringUtilities::WriteToStream: Stream is null");
    const std::uint32_t count = static_cast<std::uint32_t>(text.size() * sizeof(wchar_t));
    const std::uint8_t countBytes[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    WriteAll(stream, countBytes, sizeof countBytes);
    if (count != 0)
        WriteAll(stream, text.data(), count);
}

std::wstring CStringUtilities::ReadFromStream(IStream* stream)
{
    if (!stream)
        throw std::invalid_argument("CStringUtilities::ReadFromStream: Stream is null");
    std::uint8_t countBytes[4];
    ReadAll(stream, countBytes, sizeof countBytes);
    const std::uint32_t count =
        static_cast<std::uint32_t>(countBytes[0]) | static_cast<std::uint32_t>(countBytes[1]) << 8 |
        static_cast<std::uint32_t>(countBytes[2]) << 16 | static_cast<std::uint32_t>(countBytes[3]) << 24;
    if (count % sizeof(wchar_t) != 0)
        StreamFailure("ReadFromStream", E_UNEXPECTED); // half a code unit: the stream is damaged
    // Read in bounded pieces: a damaged count fails at the stream's end instead of first asking
    // for gigabytes.
    constexpr std::uint32_t piece = 64 * 1024;
    std::wstring text;
    try
    {
        for (std::uint32_t done = 0; done < count;)
        {
            const std::uint32_t size = std::min(piece, count - done);
            text.resize((done + size) / sizeof(wchar_t));
            ReadAll(stream, reinterpret_cast<std::uint8_t*>(text.data()) + done, size);
            done += size;
        }
    }
    catch (const std::bad_alloc&)
    {
        throw std::runtime_error("CStringUtilities::ReadFromStream: Out of memory");
    }
    return text;
}

std::wstring EscapeXmlAttribute(std::wstring_view text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'\'': escaped += L"&apos;"; break;
        case L'"': escaped += L"&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}
