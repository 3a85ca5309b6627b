/*
 * Checks the four kinds of text value, created with type codes 80 to 83: packed ASCII, ASCII, bit
 * strings and octet strings. Text goes in through the engineering value, the stored bytes are
 * compared as hex, and the value is read back as text. A refused entry must return a message and
 * leave the bytes as they were.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"

namespace
{
class StringParameterTest : public ParameterTest
{
protected:
    bool Parse(CStringParameter& parameter, const std::wstring& text, std::wstring& error)
    {
        return parameter.SetFromEngineeringValue(text, error);
    }
};

TEST_F(StringParameterTest, PackedAsciiPacksSixBitsACharacter)
{
    auto* tag = factory.CreateStringParameter(1, L"tag", 80, 8);
    std::wstring error;
    EXPECT_TRUE(Parse(*tag, L"ab", error));
    // Eight characters of six bits fill six bytes. The text is raised to capitals and padded with
    // spaces: A is 000001, B 000010 and a space 100000, so the first four characters give 04 28 20
    // and four spaces give 82 08 20.
    EXPECT_EQ(Stored(*tag), "04 28 20 82 08 20");
    EXPECT_EQ(tag->GetEngineeringValue(), L"AB");
}

TEST_F(StringParameterTest, PackedAsciiNeverWrittenReadsAsQuestionMarks)
{
    auto* tag = factory.CreateStringParameter(1, L"", 80, 8);
    // By the same coding a question mark is 63, all six bits set, which is what bytes of FF read
    // as.
    EXPECT_EQ(tag->GetEngineeringValue(), L"????????");
}

TEST_F(StringParameterTest, RefusedTextsLeaveValueAndNeighbours)
{
    // One-byte neighbours on both sides reveal a write that runs past either end of the text.
    auto* before = factory.CreateNumericParameter(1, L"", 10);
    auto* tag = factory.CreateStringParameter(2, L"", 80, 8);
    auto* after = factory.CreateNumericParameter(3, L"", 10);
    before->GetValueWrapper().SetUInt8(0x11);
    after->GetValueWrapper().SetUInt8(0x22);
    std::wstring error;
    ASSERT_TRUE(Parse(*tag, L"TAG", error));
    const std::string stored = Stored(*tag);
    struct Case
    {
        const wchar_t* text;
        std::wstring error;
    };
    // The second text is split in two literals because B is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const Case cases[] = {
        {L"A~B", L"Use only capital letters, digits, spaces and common punctuation."},
        {L"\x00C4"
         L"B",
         L"Use only capital letters, digits, spaces and common punctuation."}, // would become '?' in a code page
        {L"ABCDEFGHI", L"The text may have at most 8 characters."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Parse(*tag, c.text, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Stored(*tag), stored);
    }
    // This call skips the entry check, so the wrapper itself has to refuse twelve characters, and
    // does so with an exception.
    EXPECT_THROW(tag->GetValueWrapper().SetText(L"ABCDEFGHIJKL"), std::range_error);
    EXPECT_EQ(Stored(*tag), stored);
    EXPECT_EQ(Stored(*before), "11");
    EXPECT_EQ(Stored(*after), "22");
}

TEST_F(StringParameterTest, PackedAsciiSizeMustBeAMultipleOfFour)
{
    const std::uint32_t layout = offline.GetDataBuffer(false).GetLength();
    // Four characters fill three whole bytes, but six need 36 bits and would end inside a byte.
    // The refusal must come before the parameter is registered or the buffer grows.
    EXPECT_THROW(factory.CreateStringParameter(1, L"", 80, 6), std::range_error);
    EXPECT_FALSE(offline.HasParameter(1));
    EXPECT_EQ(offline.GetDataBuffer(false).GetLength(), layout);
}

TEST_F(StringParameterTest, AsciiSkipsFillAndEndsAtZero)
{
    auto* text = factory.CreateStringParameter(1, L"", 81, 4);
    // The text stops at the zero, so the byte behind it doesn't show.
    offline.CompareValue(1, Bytes("41 42 00 FF"));
    EXPECT_EQ(text->GetEngineeringValue(), L"AB");
}

TEST_F(StringParameterTest, BitStrings)
{
    // The size counts digits, so eight of them share one byte. An entry needs exactly eight: seven
    // are refused too.
    auto* bits = factory.CreateStringParameter(1, L"", 82, 8);
    EXPECT_EQ(bits->GetEngineeringValue(), L"00000000");
    std::wstring error;
    EXPECT_TRUE(Parse(*bits, L"10000001", error));
    EXPECT_EQ(Stored(*bits), "81");
    EXPECT_FALSE(Parse(*bits, L"1000000", error));
    EXPECT_EQ(error, L"The text may have at most 8 characters.");
    EXPECT_FALSE(Parse(*bits, L"1000000x", error));
    EXPECT_EQ(error, L"Enter only the digits 0 and 1.");
    EXPECT_EQ(Stored(*bits), "81");
}

TEST_F(StringParameterTest, OctetStringsTakeUpperCaseHex)
{
    // Here the size counts bytes, so an entry takes four digits; lower case and an odd number of
    // digits are refused.
    auto* octets = factory.CreateStringParameter(1, L"octets", 83, 2);
    std::wstring error;
    EXPECT_TRUE(Parse(*octets, L"0AFF", error));
    EXPECT_EQ(Stored(*octets), "0A FF");
    EXPECT_FALSE(Parse(*octets, L"0aff", error));
    EXPECT_EQ(error, L"Use only the hexadecimal digits 0 to 9 and A to F.");
    EXPECT_FALSE(Parse(*octets, L"0AF", error));
    EXPECT_EQ(octets->GetEngineeringValue(), L"0AFF");
    EXPECT_EQ(octets->GetUnitTextId(), L"hex");
    EXPECT_TRUE(services.GetNameLookup().HasName(L"octets"));
}
} // namespace
