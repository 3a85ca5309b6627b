#pragma once
// Text of a fixed size in the data set: HART packed ASCII (six bits a character), plain 8-bit
// ASCII, bit strings ('0' and '1', eight a byte) and octet strings (bytes as hexadecimal text).
// The bytes travel to and from the device in their stored order.
#include "DeviceModel/parameters/PrimitiveParameter.h"

class CStringParameter : public CPrimitiveParameter
{
public:
    CStringParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type, std::uint32_t size,
                     std::unique_ptr<CValueWrapper> wrapper, std::wstring defaultText);

    std::wstring GetEngineeringValue() const override { return GetValueWrapper().GetText(); }
    // Validates, then writes; a refused text leaves the value (and its neighbours) as they are.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& error) override;
    void ApplyDefaultValue() override;

    virtual void SetDefaultValue(const std::wstring& text) { m_default = text; }
    std::wstring GetDefaultValue() const { return m_default; }
    // Characters, bytes or bits, as given at construction.
    std::uint32_t GetSize() const { return m_size; }

protected:
    virtual std::wstring Normalize(const std::wstring& text) const { return text; }
    virtual bool Validate(const std::wstring& text, std::wstring& error) const = 0;
    std::wstring LengthExceededText(std::uint32_t limit) const;

private:
    std::uint32_t m_size;
    std::wstring m_default;
};

class CStringPackedAsciiParameter final : public CStringParameter
{
public:
    // `characters` must be a multiple of 4 (three bytes hold four characters).
    CStringPackedAsciiParameter(IVirtualMemory& memory, int id, std::wstring name, std::uint32_t characters);
    void SetDefaultValue(const std::wstring& text) override;

protected:
    std::wstring Normalize(const std::wstring& text) const override;
    bool Validate(const std::wstring& text, std::wstring& error) const override;
};

class CStringAsciiParameter final : public CStringParameter
{
public:
    CStringAsciiParameter(IVirtualMemory& memory, int id, std::wstring name, std::uint32_t bytes);

protected:
    bool Validate(const std::wstring& text, std::wstring& error) const override;
};

class CStringBitStringParameter final : public CStringParameter
{
public:
    CStringBitStringParameter(IVirtualMemory& memory, int id, std::wstring name, std::uint32_t bits);
    void SetDefaultValue(const std::wstring& text) override;

protected:
    bool Validate(const std::wstring& text, std::wstring& error) const override;
};

class COctetStringParameter final : public CStringParameter
{
public:
    COctetStringParameter(IVirtualMemory& memory, int id, std::wstring name, std::uint32_t bytes);
    void SetDefaultValue(const std::wstring& text) override;

protected:
    bool Validate(const std::wstring& text, std::wstring& error) const override;
};
