#pragma once
// The shared vocabulary of the parameter model: value types, kinds, handling and events.
#include "platform/idl/NotificationIds.h"

#include <cstdint>

// The value type codes travel in documents and tables, so every code keeps its number.
enum class EValueType : std::int32_t
{
    None = 0,
    UInt8 = 10,
    UInt16 = 11,
    UInt24 = 12,
    UInt32 = 13,
    Int8 = 18,
    Int16 = 19,
    Int24 = 20,
    Int32 = 21,
    Index8 = 40,
    Index16 = 41,
    Index24 = 42,
    Index32 = 43,
    Float = 50,
    Double = 51,
    Enum8 = 60,
    Enum16 = 61,
    Enum24 = 62,
    Enum32 = 63,
    BitEnum8 = 70,
    BitEnum16 = 71,
    BitEnum24 = 72,
    BitEnum32 = 73,
    PackedAscii = 80,
    Ascii = 81,
    BitString = 82,
    OctetString = 83,
    Date = 90,
    Time = 91,
    CustomDate = 92,
    FFType100 = 100,
    FFType101 = 101,
    FFType102 = 102,
    FFType103 = 103,
    FFType104 = 104,
    Boolean = 110,
};

constexpr std::int32_t ToCode(EValueType type)
{
    return static_cast<std::int32_t>(type);
}

// Whether a value-type code lies in the run of codes from first to last (both included).
constexpr bool IsIn(std::int32_t code, std::int32_t first, std::int32_t last)
{
    return code >= first && code <= last;
}

// The unsigned and signed integers and the two floating-point types.
constexpr bool IsNumericValueType(std::int32_t code)
{
    return IsIn(code, ToCode(EValueType::UInt8), ToCode(EValueType::UInt32)) ||
           IsIn(code, ToCode(EValueType::Int8), ToCode(EValueType::Int32)) || code == ToCode(EValueType::Float) ||
           code == ToCode(EValueType::Double);
}

// The device model's two data sets, as the parameter set registers them.
enum EDataSet : int
{
    OfflineDataSet = 1,
    OnlineDataSet = 2,
};

enum class EParameterKind : std::int32_t
{
    Primitive = 1,
    StandardCollection = 4,
    HARTIndexArray = 5,
    // Described by the UI description; this system creates no parameter of this kind.
    Image = 6,
};

// Any other stored value means "no handling".
enum class EParameterHandling : std::int32_t
{
    Read = 0,
    Write = 1,
    ReadWrite = 2,
};

// The handling codes as parameters store them (CPrimitiveParameter::SetHandling), 3 for none.
inline constexpr std::int32_t HandlingRead = static_cast<std::int32_t>(EParameterHandling::Read);
inline constexpr std::int32_t HandlingReadWrite = static_cast<std::int32_t>(EParameterHandling::ReadWrite);
inline constexpr std::int32_t HandlingNone = 3;

enum class EParameterEvent : int
{
    // Stored from the device or invalidated: read the value again.
    ValueInvalidated = ENotifyParameterInvalidated,
    // An attribute changed: read the description again.
    AttributeChanged = ENotifyParameterAttributeChanged,
    // Updaters ran or dependents were invalidated: read the data around the parameter again.
    RelationsChanged = ENotifyParameterValueChanged,
};

// Byte order of a value between the data set and a HART frame.
enum class EByteOrder : std::int32_t
{
    Reversed = 0, // numbers: least significant byte first in the data set, most significant on the wire
    AsStored = 1,
};

// The trailing element index of every value-wrapper operation; every caller means the whole value.
inline constexpr std::uint16_t WholeValue = 0xFFFF;
