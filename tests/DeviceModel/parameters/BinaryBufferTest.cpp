/*
 * Checks how CBinaryBuffer stores integers low byte first, where it stops reading or refuses a
 * value, and what a copy takes over.
 */
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(BinaryBuffer, Int24KeepsItsSignAndRefusesWideValues)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt24(0);
    buffer.WriteInt24(0, -1);
    EXPECT_EQ(Hex(buffer.Bytes()), "FF FF FF");
    EXPECT_EQ(buffer.ReadInt24(0), -1);
    // 0x1000000 is one more than 24 bits can hold. The refusal has to come before any byte is
    // written, so the old FF FF FF must survive.
    EXPECT_THROW(buffer.WriteUInt24(0, 0x1000000), std::range_error);
    EXPECT_EQ(Hex(buffer.Bytes()), "FF FF FF");
}

TEST(BinaryBuffer, ReadStopsAtTheLength)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt32(0x04030201);
    std::uint8_t target[4] = {};
    // Four bytes are asked for at offset 2, but only 03 and 04 are left. Starting at the length
    // itself throws instead of returning 0.
    EXPECT_EQ(buffer.Read(2, target, 4), 2u);
    EXPECT_EQ(target[0], 0x03);
    EXPECT_THROW(buffer.Read(4, target, 1), std::runtime_error);
}

TEST(BinaryBuffer, ByteOrderDecidesHowBlocksAreAppended)
{
    const std::uint8_t block[] = {1, 2, 3, 4};
    CBinaryBuffer asGiven(0, 0);
    CBinaryBuffer reversed(0, 1);
    asGiven.Append(block);
    reversed.Append(block);
    EXPECT_EQ(Hex(asGiven.Bytes()), "01 02 03 04");
    EXPECT_EQ(Hex(reversed.Bytes()), "04 03 02 01");
}

TEST(BinaryBuffer, EmptyBuffersAreEqualAndHaveNoHex)
{
    CBinaryBuffer a;
    // The capacities differ, but equality looks at the content only.
    CBinaryBuffer b(16, 0);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_EQ(a.ToHexString(), L"");
}

TEST(BinaryBuffer, CopyTakesCapacityAndZeroTail)
{
    CBinaryBuffer source(8, 0);
    source.AppendUInt16(0xABCD);
    CBinaryBuffer copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetCapacity(), 8u);
    EXPECT_EQ(copy.ToHexString(), L"CDAB");
    // Offset 2 is the current length; writing there extends the buffer from two bytes to four.
    copy.WriteUInt16(2, 0); // the tail beyond the length is zero
    EXPECT_EQ(copy.ToHexString(), L"CDAB0000");
}
