#include "DeviceModel/parameters/ParameterTexts.h"

#include "foundation/errors/NarrowText.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TextFormat.h"

std::wstring LanguageText(std::wstring_view key)
{
    return GetLanguageText(key);
}

std::wstring FormatChecked(const std::wstring& format, const std::vector<FormatArgument>& arguments)
{
    std::vector<CFormatArgument> list;
    list.reserve(arguments.size());
    for (const FormatArgument& argument : arguments)
        std::visit([&](const auto& value) { list.emplace_back(value); }, argument);
    return FormatText(format, std::span<const CFormatArgument>(list));
}

std::wstring FormatLanguageText(std::wstring_view key, const std::vector<FormatArgument>& arguments)
{
    return FormatChecked(LanguageText(key), arguments);
}

std::string ToExceptionMessage(std::wstring_view text)
{
    return ToNarrowText(text);
}

double ToDouble(const std::wstring& text)
{
    return CConversions::to_double(text);
}

std::uint8_t ToUnsignedChar(const std::wstring& text)
{
    return CConversions::to_unsigned_char(std::wstring_view(text), 10);
}

std::uint16_t ToUnsignedShort(const std::wstring& text)
{
    return CConversions::to_unsigned_short(text, 10);
}

std::uint32_t ToUnsignedLong(const std::wstring& text)
{
    return CConversions::to_unsigned_long(text, 10);
}

std::optional<std::uint32_t> ParseUnsigned32(const std::wstring& text)
{
    try
    {
        return CConversions::to_unsigned_int(text, 10);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::vector<std::uint8_t> HexToBytes(const std::wstring& text)
{
    return CConversions::to_byte_array(text, false);
}

std::wstring BytesToHex(std::span<const std::uint8_t> bytes)
{
    return bytes.empty() ? std::wstring() : CConversions::to_hex_string(bytes);
}

std::wstring ToLowerText(const std::wstring& text)
{
    return CStringUtilities::ToLower(text);
}

std::wstring TrimRightText(const std::wstring& text)
{
    return CStringUtilities::TrimRight(text);
}

std::wstring FromExceptionMessage(const char* message)
{
    return FromNarrowText(message ? message : "");
}
