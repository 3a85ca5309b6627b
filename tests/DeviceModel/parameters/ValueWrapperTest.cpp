/*
 * Checks how typed reads and writes map to bytes in the data buffer: position, byte order, width,
 * range and the split between current and edit buffer. Values are written through a parameter's
 * wrapper and compared as hex, and a neighbour or a second parameter often shows that nothing else
 * moved. Several refusals differ on purpose between the writers, so a change to one of them can
 * break callers that rely on silence or on an exception.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"
#include "DeviceModel/parameters/ParameterTexts.h"

#include <stdexcept>

namespace
{
class ValueWrapperTest : public ParameterTest
{};

TEST_F(ValueWrapperTest, ParametersLieInCreationOrderLeastSignificantByteFirst)
{
    auto* first = factory.CreateNumericParameter(1, L"first", 11);
    auto* second = factory.CreateNumericParameter(2, L"second", 13);
    // Positions follow from the sizes before them: the first value takes two bytes, so the second
    // starts at 2.
    EXPECT_EQ(first->GetValueWrapper().GetPosition(), 0u);
    EXPECT_EQ(second->GetValueWrapper().GetPosition(), 2u);
    second->GetValueWrapper().SetUInt32(0x01020304);
    EXPECT_EQ(Hex(offline.GetDataBuffer(false).Bytes()), "00 00 04 03 02 01");
}

TEST_F(ValueWrapperTest, SignedWritesKeepToTheirWidth)
{
    struct Case
    {
        int type;
        void (*write)(CValueWrapper&);
        const char* stored;
    };
    // A value narrower than its parameter is widened by the sign of the written type. So -2 fills
    // the 24-bit value with FF, while an unsigned 0xFFFF gets zeros above it and stays 65535.
    const Case cases[] = {
        {20, [](CValueWrapper& w) { w.SetInt16(-2); }, "FE FF FF"},
        {20, [](CValueWrapper& w) { w.SetInt8(-3); }, "FD FF FF"}, // sign-extended like every signed wrapper
        {19, [](CValueWrapper& w) { w.SetInt8(-1); }, "FF FF"},
        {21, [](CValueWrapper& w) { w.SetUInt16(0xFFFF); }, "FF FF 00 00"},
        {18, [](CValueWrapper& w) { w.SetInt32(200); }, "00"}, // outside -128..127: ignored
        {10, [](CValueWrapper& w) { w.SetInt8(-1); }, "00"},   // negative into unsigned: ignored
    };
    int id = 1;
    for (const Case& c : cases)
    {
        auto* parameter = factory.CreateNumericParameter(id, L"", c.type);
        // A one-byte parameter directly behind the tested one catches a write that is too wide.
        // That is why the identifiers advance by two.
        auto* next = factory.CreateNumericParameter(id + 1, L"", 10);
        c.write(parameter->GetValueWrapper());
        EXPECT_EQ(Stored(*parameter), c.stored) << "type " << c.type;
        EXPECT_EQ(Stored(*next), "00");
        id += 2;
    }
}

TEST_F(ValueWrapperTest, RangeRejectionsThrowAndKeepTheValue)
{
    auto* uint8 = factory.CreateNumericParameter(1, L"", 10);
    auto* int24 = factory.CreateNumericParameter(2, L"", 20);
    try
    {
        // One more than the largest 8-bit value. This writer throws, unlike the signed writes
        // above, which are ignored when they don't fit.
        uint8->GetValueWrapper().SetUInt32(256);
        ADD_FAILURE() << "256 taken by an 8-bit value";
    }
    catch (const std::range_error& error)
    {
        // The range text names the limits of the type, as a numeric entry's does.
        EXPECT_STREQ(error.what(), "The value must be between 0 and 255.");
    }
    // 8388608 is 2 to the power of 23, one more than a signed 24-bit value can hold.
    EXPECT_THROW(int24->GetValueWrapper().SetInt32(8388608), std::range_error);
    EXPECT_EQ(Stored(*uint8), "00");
    EXPECT_EQ(Stored(*int24), "00 00 00");
}

TEST_F(ValueWrapperTest, UnsupportedOperationsThrow)
{
    auto* uint16 = factory.CreateNumericParameter(1, L"", 11);
    auto* int16 = factory.CreateNumericParameter(2, L"", 19);
    EXPECT_THROW(uint16->GetValueWrapper().GetFloat(), std::exception);
    EXPECT_THROW(uint16->GetValueWrapper().GetInt64(), std::exception);
    const std::uint8_t bytes[] = {1, 2};
    // The same raw write is refused by the signed type and taken by the unsigned one, which stores
    // the bytes in the order given.
    EXPECT_THROW(int16->GetValueWrapper().SetData(bytes, 0), std::exception);
    uint16->GetValueWrapper().SetData(bytes, 0);
    EXPECT_EQ(Stored(*uint16), "01 02");
}

TEST_F(ValueWrapperTest, EditBufferHoldsTypedWritesUntilDeviceDataArrive)
{
    auto* value = factory.CreateNumericParameter(1, L"", 19);
    // From here on typed writes go to the edit buffer, so the current bytes stay zero while the
    // edited ones show 02 01.
    offline.CreateEditBuffer();
    value->GetValueWrapper().SetInt16(0x0102);
    EXPECT_EQ(Stored(*value), "00 00");
    EXPECT_EQ(Edited(*value), "02 01");
    EXPECT_FALSE(value->GetValueWrapper().IsApplied());
    const std::uint8_t device[] = {0x05, 0x06};
    // Raw device bytes reach the current buffer and settle the pending edit too, so the value
    // counts as applied again.
    value->GetValueWrapper().SetData(device);
    EXPECT_EQ(Stored(*value), "05 06");
    EXPECT_TRUE(value->GetValueWrapper().IsApplied());
}

TEST_F(ValueWrapperTest, AccessOutsideAShortBufferIsRefused)
{
    auto* value = factory.CreateNumericParameter(1, L"", 13);
    CBinaryBuffer empty;
    // The layout still expects four bytes at position 0, but the new buffer has none. Reads must
    // throw, while the comparison just answers false.
    offline.SetDataBuffer(&empty);
    EXPECT_THROW(value->GetDataPointer(), std::out_of_range);
    EXPECT_THROW(value->GetValueWrapper().GetUInt32(), std::out_of_range);
    EXPECT_FALSE(value->GetValueWrapper().EqualsBufferData(empty));
}
} // namespace
