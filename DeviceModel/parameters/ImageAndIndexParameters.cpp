/*
 * Builds image parameters and index parameters, and parses the text of an index. The index type
 * fixes a width in bytes, and the width picks the value wrapper at construction and the range and
 * setter when text is stored.
 */
#include "DeviceModel/parameters/ImageAndIndexParameters.h"

#include "DeviceModel/parameters/ParameterTexts.h"
#include "foundation/text/Conversions.h"

#include <stdexcept>

CImageParameter::CImageParameter(std::wstring name, int id, IVirtualMemory& memory, std::wstring imagePathKey)
    : CReferenceParameter(EParameterKind::Image, memory, id, std::move(name)), m_imagePathKey(std::move(imagePathKey))
{}

namespace
{
// The width in bytes. Its throw is what rejects a wrong type given to the constructor.
std::uint32_t WidthOf(EValueType type)
{
    switch (type)
    {
    case EValueType::Index8: return 1;
    case EValueType::Index16: return 2;
    case EValueType::Index24: return 3;
    case EValueType::Index32: return 4;
    default: throw std::invalid_argument("Not an index value type");
    }
}

std::unique_ptr<CValueWrapper> MakeIndexWrapper(EValueType type, int id, IVirtualMemory& memory)
{
    switch (WidthOf(type))
    {
    case 1: return std::make_unique<CUInt8ValueWrapper>(id, memory);
    case 2: return std::make_unique<CUInt16ValueWrapper>(id, memory);
    case 3: return std::make_unique<CUInt24ValueWrapper>(id, memory);
    // Only width 4 gets here, since WidthOf returns 1 to 4 or throws.
    default: return std::make_unique<CUInt32ValueWrapper>(id, memory);
    }
}
} // namespace

CIndexParameter::CIndexParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type, int indexArrayId)
    : CPrimitiveParameter(memory, id, std::move(name), type, EByteOrder::Reversed, MakeIndexWrapper(type, id, memory)),
      m_indexArrayId(indexArrayId)
{}

bool CIndexParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& error)
{
    const std::uint32_t width = GetDataSize();
    // Width 1 gives 255 and width 3 gives 16777215. The 64-bit one is needed for width 4, where
    // shifting a 32-bit value by 32 would be undefined.
    const std::uint64_t maximum = (std::uint64_t{1} << (8 * width)) - 1;
    try
    {
        const std::uint32_t index = CConversions::to_unsigned_long(text);
        // Without this check the casts below would cut the index down silently, 256 becoming 0 at
        // width 1. The throw ends in the handler below.
        if (index > maximum)
            throw std::out_of_range("index too wide");
        CValueWrapper& wrapper = GetValueWrapper();
        if (width == 1)
            wrapper.SetUInt8(static_cast<std::uint8_t>(index));
        else if (width == 2)
            wrapper.SetUInt16(static_cast<std::uint16_t>(index));
        else
            wrapper.SetUInt32(index);
        return true;
    }
    catch (...) // a parse reports failure, it never throws
    {
        error = LanguageText(L"EDMERROR_INVALID_NUMBER_FORMAT");
        return false;
    }
}
