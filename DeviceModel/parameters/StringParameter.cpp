#include "DeviceModel/parameters/StringParameter.h"

#include "DeviceModel/parameters/ParameterTexts.h"

#include <algorithm>

namespace
{
// The string wrappers differ only in how text and bytes convert; this holds the shared part.
class CStringValueWrapper : public CValueWrapper
{
public:
    CStringValueWrapper(EValueType type, int id, IVirtualMemory& memory, std::uint32_t bytes)
        : CValueWrapper(type, id, memory, bytes)
    {}

    std::wstring GetText(std::uint16_t = WholeValue) const override
    {
        CParameterLockHold hold(Lock());
        const auto bytes = TypedBytes();
        return Decode({bytes.data(), bytes.size()});
    }
    void SetText(const std::wstring& text, std::uint16_t = WholeValue) override
    {
        CParameterLockHold hold(Lock());
        if (text == GetText())
            return;
        Store(text);
    }

protected:
    virtual std::wstring Decode(std::span<const std::uint8_t> bytes) const = 0;
    virtual void Store(const std::wstring& text) = 0;
};

class CStringPackedAsciiValueWrapper final : public CStringValueWrapper
{
public:
    CStringPackedAsciiValueWrapper(int id, IVirtualMemory& memory, std::uint32_t characters)
        : CStringValueWrapper(EValueType::PackedAscii, id, memory, characters / 4 * 3)
    {}

protected:
    std::wstring Decode(std::span<const std::uint8_t> bytes) const override
    {
        if (bytes.size() % 3 != 0)
            ThrowRuntimeError(LanguageText(L"EDMERROR_INVALID_PACKED_ASCII_ARRAY_LENGTH"));
        // A value never written (all zero) reads as if every byte were 0xFF: question marks.
        const bool blank = std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
        std::wstring text;
        for (std::size_t i = 0; i < bytes.size(); i += 3)
        {
            const auto byte = [&](std::size_t k) { return blank ? 0xFFu : unsigned{bytes[i + k]}; };
            const unsigned group = byte(0) << 16 | byte(1) << 8 | byte(2);
            for (int shift = 18; shift >= 0; shift -= 6)
            {
                const unsigned code = (group >> shift) & 0x3F;
                text += static_cast<wchar_t>(code < 0x20 ? code + 0x40 : code);
            }
        }
        return TrimRightText(text);
    }

    void Store(const std::wstring& text) override
    {
        const std::size_t characters = GetSize() / 3 * 4;
        // A longer text would run into the next parameter's bytes.
        if (text.size() > characters)
            ThrowRangeError(FormatLanguageText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED",
                                               {static_cast<std::uint32_t>(characters)}));
        std::wstring padded = text;
        padded.resize(characters, L' ');
        if (padded.size() % 4 != 0)
            ThrowRuntimeError(LanguageText(L"EDMERROR_INVALID_PACKED_ASCII_STRING_LENGTH"));
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < padded.size(); i += 4)
        {
            unsigned group = 0;
            for (std::size_t k = 0; k < 4; ++k)
                group = group << 6 | (padded[i + k] & 0x3Fu);
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
        StoreTyped(bytes);
    }
};

class CStringAsciiValueWrapper final : public CStringValueWrapper
{
public:
    CStringAsciiValueWrapper(int id, IVirtualMemory& memory, std::uint32_t bytes)
        : CStringValueWrapper(EValueType::Ascii, id, memory, bytes)
    {}

protected:
    std::wstring Decode(std::span<const std::uint8_t> bytes) const override
    {
        std::wstring text;
        for (const std::uint8_t byte : bytes)
        {
            if (byte == 0)
                break;
            if (byte != 0xFF)
                text += static_cast<wchar_t>(byte);
        }
        return text;
    }

    // Writes without the change hooks: ASCII texts raise no change.
    void Store(const std::wstring& text) override
    {
        const auto field = TypedBytes();
        std::ranges::fill(field, std::uint8_t{0});
        for (std::size_t i = 0; i < field.size() && i < text.size(); ++i)
            field[i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    }
};

class CStringBitStringValueWrapper final : public CStringValueWrapper
{
public:
    CStringBitStringValueWrapper(int id, IVirtualMemory& memory, std::uint32_t bits)
        : CStringValueWrapper(EValueType::BitString, id, memory, bits / 8)
    {}

protected:
    std::wstring Decode(std::span<const std::uint8_t> bytes) const override
    {
        std::wstring text;
        for (const std::uint8_t byte : bytes)
            for (int bit = 7; bit >= 0; --bit)
                text += (byte >> bit) & 1 ? L'1' : L'0';
        return text;
    }

    void Store(const std::wstring& text) override
    {
        if (text.size() != std::size_t{GetSize()} * 8)
            ThrowRuntimeError(LanguageText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_MISMATCH"));
        std::vector<std::uint8_t> bytes(GetSize(), 0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == L'1')
                bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        StoreTyped(bytes);
    }
};

class CStringFFOctetValueWrapper final : public CStringValueWrapper
{
public:
    CStringFFOctetValueWrapper(int id, IVirtualMemory& memory, std::uint32_t bytes)
        : CStringValueWrapper(EValueType::OctetString, id, memory, bytes)
    {}

protected:
    std::wstring Decode(std::span<const std::uint8_t> bytes) const override { return BytesToHex(bytes); }

    void Store(const std::wstring& text) override
    {
        if (text.size() != std::size_t{GetSize()} * 2)
            throw std::runtime_error("Length of strings does not match.");
        StoreTyped(HexToBytes(text));
    }
};

std::uint32_t CheckedPackedCharacters(std::uint32_t characters)
{
    if (characters % 4 != 0)
        ThrowRangeError(LanguageText(L"EDMERROR_INVALID_PACKED_ASCII_STRING_LENGTH"));
    return characters;
}

std::wstring Repeated(const wchar_t* unit, std::uint32_t count)
{
    std::wstring text;
    for (std::uint32_t i = 0; i < count; ++i)
        text += unit;
    return text;
}
} // namespace

CStringParameter::CStringParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type,
                                   std::uint32_t size, std::unique_ptr<CValueWrapper> wrapper, std::wstring defaultText)
    : CPrimitiveParameter(memory, id, std::move(name), type, EByteOrder::AsStored, std::move(wrapper)), m_size(size),
      m_default(std::move(defaultText))
{}

bool CStringParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& error)
{
    const std::wstring normalized = Normalize(text);
    if (!Validate(normalized, error))
        return false;
    try
    {
        GetValueWrapper().SetText(normalized);
        return true;
    }
    catch (const std::exception& failure)
    {
        error = FromExceptionMessage(failure.what());
        return false;
    }
}

void CStringParameter::ApplyDefaultValue()
{
    if (m_default.empty())
        return;
    std::wstring ignored;
    SetFromEngineeringValue(m_default, ignored);
}

std::wstring CStringParameter::LengthExceededText(std::uint32_t limit) const
{
    return FormatLanguageText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED", {limit});
}

CStringPackedAsciiParameter::CStringPackedAsciiParameter(IVirtualMemory& memory, int id, std::wstring name,
                                                         std::uint32_t characters)
    : CStringParameter(
          memory, id, std::move(name), EValueType::PackedAscii, characters,
          std::make_unique<CStringPackedAsciiValueWrapper>(id, memory, CheckedPackedCharacters(characters)), L"")
{}

std::wstring CStringPackedAsciiParameter::Normalize(const std::wstring& text) const
{
    std::wstring normalized = text;
    normalized.resize((normalized.size() + 3) / 4 * 4, L' ');
    for (wchar_t& c : normalized)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return normalized;
}

bool CStringPackedAsciiParameter::Validate(const std::wstring& text, std::wstring& error) const
{
    if (text.size() > GetSize())
    {
        error = LengthExceededText(GetSize());
        return false;
    }
    // The UTF-16 units themselves: a conversion to a code page would turn a foreign character
    // into '?', which packed ASCII accepts.
    if (!std::ranges::all_of(text, [](wchar_t c) { return c >= 0x20 && c <= 0x5F; }))
    {
        error = LanguageText(L"EDMERROR_INVALID_PACKED_ASCII_STRING");
        return false;
    }
    return true;
}

void CStringPackedAsciiParameter::SetDefaultValue(const std::wstring& text)
{
    std::wstring ignored;
    if (!Validate(Normalize(text), ignored))
        throw std::invalid_argument("Not a valid packed ascii string");
    CStringParameter::SetDefaultValue(text);
}

CStringAsciiParameter::CStringAsciiParameter(IVirtualMemory& memory, int id, std::wstring name, std::uint32_t bytes)
    : CStringParameter(memory, id, std::move(name), EValueType::Ascii, bytes,
                       std::make_unique<CStringAsciiValueWrapper>(id, memory, bytes), L"")
{}

bool CStringAsciiParameter::Validate(const std::wstring& text, std::wstring& error) const
{
    if (text.size() > GetSize())
    {
        error = LengthExceededText(GetSize());
        return false;
    }
    return true;
}

CStringBitStringParameter::CStringBitStringParameter(IVirtualMemory& memory, int id, std::wstring name,
                                                     std::uint32_t bits)
    : CStringParameter(memory, id, std::move(name), EValueType::BitString, bits,
                       std::make_unique<CStringBitStringValueWrapper>(id, memory, bits), Repeated(L"0", bits))
{}

bool CStringBitStringParameter::Validate(const std::wstring& text, std::wstring& error) const
{
    if (text.size() != GetSize())
    {
        error = LengthExceededText(GetSize());
        return false;
    }
    if (!std::ranges::all_of(text, [](wchar_t c) { return c == L'0' || c == L'1'; }))
    {
        error = LanguageText(L"EDMERROR_INVALID_BIT_STRING_FORMAT");
        return false;
    }
    return true;
}

void CStringBitStringParameter::SetDefaultValue(const std::wstring& text)
{
    std::wstring ignored;
    if (!Validate(text, ignored))
        throw std::invalid_argument("not a valid string for ff bit string");
    CStringParameter::SetDefaultValue(text);
}

COctetStringParameter::COctetStringParameter(IVirtualMemory& memory, int id, std::wstring name, std::uint32_t bytes)
    : CStringParameter(memory, id, std::move(name), EValueType::OctetString, bytes,
                       std::make_unique<CStringFFOctetValueWrapper>(id, memory, bytes), Repeated(L"00", bytes))
{
    SetUnit(L"hex");
}

bool COctetStringParameter::Validate(const std::wstring& text, std::wstring& error) const
{
    if (text.size() != std::size_t{GetSize()} * 2)
    {
        error = LengthExceededText(GetSize());
        return false;
    }
    if (!std::ranges::all_of(text, [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }))
    {
        error = LanguageText(L"FF_OCTET_PARAMETER_INVALID_FORMAT");
        return false;
    }
    return true;
}

void COctetStringParameter::SetDefaultValue(const std::wstring& text)
{
    std::wstring ignored;
    if (!Validate(text, ignored))
        throw std::invalid_argument("not a valid ff octet string");
    CStringParameter::SetDefaultValue(text);
}
