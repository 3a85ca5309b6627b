#pragma once
// Two parameter types that the UI description knows how to describe but that no parameter
// factory of this system creates: an image shown from a file, and an index into a HART index
// array of the same data set. The description builders test parameters for these types, so the
// types exist; devices of this family never define such parameters.
#include "DeviceModel/parameters/IndexArray.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

#include <string>

// No value of its own: every value operation throws "DATATYPE_UNSUPPORTED_OPERATION".
class CImageParameter final : public CReferenceParameter
{
public:
    CImageParameter(std::wstring name, int id, IVirtualMemory& memory, std::wstring imagePathKey);

    // The text key of the image's path; its language text is the path.
    std::wstring GetImagePath() const { return m_imagePathKey; }
    std::uint32_t GetDataSize() const override { return 0; }

private:
    std::wstring m_imagePathKey;
};

// An unsigned index of 8, 16, 24 or 32 bits (value types 40 to 43) into the index array named by
// its identifier. Stored like the unsigned numbers of its width.
class CIndexParameter final : public CPrimitiveParameter
{
public:
    // `type` is one of the four index types; any other throws std::invalid_argument.
    CIndexParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type, int indexArrayId);

    int GetIndexArrayId() const { return m_indexArrayId; }
    std::uint32_t GetIndex() const { return GetValueWrapper().GetUInt32(); }

    std::wstring GetEngineeringValue() const override { return GetValueWrapper().GetText(); }
    // An unsigned decimal that fits the width; else false with "EDMERROR_INVALID_NUMBER_FORMAT".
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& error) override;
    // No default: the value stays the index 0 it was created with.
    void ApplyDefaultValue() override {}

private:
    int m_indexArrayId;
};
