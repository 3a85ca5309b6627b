/*
 * Checks the text helpers, the stream format for text, the string and byte holders, and the small
 * flag and boolean helpers. The plain functions are tested by tables of actual and expected
 * results. The stream tests write to a memory stream, rewind it and read the text back, or feed it
 * damaged bytes directly. The tests that use streams or parse XML open a ComApartment first.
 */
#include "CoreTestSupport.h"

#include "foundation/text/SmallRecords.h"
#include "foundation/text/StringObject.h"
#include "foundation/text/StringUtilities.h"
#include "tests/support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <wrl/client.h>

#include <stdexcept>

using Microsoft::WRL::ComPtr;
using U = CStringUtilities;

namespace
{
} // namespace

TEST(StringUtilities, TextFunctions)
{
    struct Case
    {
        std::wstring actual;
        const wchar_t* expected;
    };
    // Trimming removes blanks, tabs, carriage returns and line feeds, but not a vertical tab. Mid
    // gives an empty text when the range passes the end instead of shortening it: start 1 with
    // count 3 would need four characters. With the largest count, start plus count wraps round to
    // 0, so a check by plain addition would let it through. AfterLast and BeforeFirst return the
    // whole text when the separator is absent.
    const Case cases[] = {
        {U::TrimRight(L"   "), L""},
        {U::Trim(L"   "), L""},
        {U::TrimLeft(L"\t \t "), L""},
        {U::Trim(L" \r\n a b \t"), L"a b"},
        {U::TrimLeft(L"\va"), L"\va"},
        {U::Mid(L"abc", 1, 3), L""},
        {U::Mid(L"abc", 1, 2), L"bc"},
        {U::Mid(L"abc", 4, 0), L""},
        {U::Mid(L"abc", 1, static_cast<std::size_t>(-1)), L""},
        {U::ReplaceFirst(L"{0} and {0}", L"{0}", L"x"), L"x and {0}"},
        {U::ReplaceFirst(L"abc", L"z", L"x"), L"abc"},
        {U::AfterLast(L"C:\\folder\\file.xml", L"\\"), L"file.xml"},
        {U::AfterLast(L"file.xml", L"\\/"), L"file.xml"},
        {U::BeforeFirst(L"key=value=more", L"="), L"key"},
        {U::BeforeFirst(L"novalue", L"="), L"novalue"},
        {U::ToLower(L"AbC\u00c4"), L"abc\u00e4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(StringUtilities, Predicates)
{
    struct Case
    {
        bool actual, expected;
        const char* name;
    };
    // In "aaa" the first "aa" is at 0 but the ending one is at 1, so EndsWith must look at the end
    // and not at the first match. An empty start, end or sub is found in any text here.
    const Case cases[] = {
        {U::Equals(L"", L"", false), true, "empty equals empty"},
        {U::Equals(L"ABC", L"abc", false), false, "case kept"},
        {U::Equals(L"ABC", L"abc", true), true, "case ignored"},
        {U::Equals(L"ABC", L"abcd", true), false, "lengths differ"},
        {U::EndsWith(L"aaa", L"aa"), true, "overlapping end"},
        {U::EndsWith(L"Language.xml.bak", L".xml"), false, "further extension"},
        {U::EndsWith(L"abc", L""), true, "empty end"},
        {U::StartsWith(L"abcabc", L"bc"), false, "first occurrence not at 0"},
        {U::StartsWith(L"abc", L""), true, "empty start"},
        {U::Contains(L"abc", L""), true, "empty sub"},
        {U::Contains(L"abc", L"bd"), false, "missing sub"},
        {U::IsSpace(L'\v'), false, "vertical tab is no space"},
        {U::IsSpace(L'\r'), true, "carriage return"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(StreamText, WritesCountAndUtf16AndReadsItBack)
{
    ComApartment com;
    const ComPtr<IStream> stream = StreamOf();
    U::WriteToStream(stream.Get(), L"AB");
    U::WriteToStream(stream.Get(), L"");
    // The count is in bytes, not characters: four bytes, lowest first, then the UTF-16 units
    // without a terminator. "AB" gives 4, and the empty text is just a count of 0.
    EXPECT_EQ(BytesOf(*stream.Get()), (std::vector<unsigned char>{0x04, 0, 0, 0, 0x41, 0, 0x42, 0, 0, 0, 0, 0}));
    // Writing leaves the position at the end, so reading needs the rewind. The second read then
    // goes on where the first one stopped.
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(U::ReadFromStream(stream.Get()), L"AB");
    EXPECT_EQ(U::ReadFromStream(stream.Get()), L"");
}

TEST(StreamText, LongTextCrossesThePieceSize)
{
    ComApartment com;
    // 100000 characters make 200000 bytes, so the text is long enough to be handled in several
    // pieces.
    const std::wstring text(100000, L'\u00e9');
    const ComPtr<IStream> stream = StreamOf();
    U::WriteToStream(stream.Get(), text);
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(U::ReadFromStream(stream.Get()), text);
}

TEST(StreamText, ShortOrDamagedStreamsFailWithTheReadError)
{
    ComApartment com;
    const std::string failure = "CStringUtilities::ReadFromStream: Failed writing to stream. HRESULT=";
    // Each stream must fail as a whole instead of yielding a partial text. The third announces 6
    // bytes and holds 2; the last announces 3, which can't be a whole number of two-byte units.
    const std::vector<unsigned char> streams[] = {
        {},                                // no count at all
        {0x04, 0},                         // count cut short
        {0x06, 0, 0, 0, 0x41, 0},          // text cut short
        {0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0}, // count far beyond the end
        {0x03, 0, 0, 0, 0x41, 0, 0x42, 0}, // half a code unit
    };
    for (const auto& bytes : streams)
    {
        const ComPtr<IStream> stream = StreamOf(bytes);
        try
        {
            U::ReadFromStream(stream.Get());
            ADD_FAILURE() << "read " << bytes.size() << " bytes";
        }
        catch (const std::runtime_error& error)
        {
            // Searching backwards from position 0 can match only there, so this is a prefix test
            // that leaves the HRESULT value open.
            EXPECT_EQ(std::string(error.what()).rfind(failure, 0), 0u) << error.what();
        }
    }
    // A null stream is a caller's mistake and has its own exception type, apart from the read
    // errors above.
    EXPECT_THROW(U::ReadFromStream(nullptr), std::invalid_argument);
    EXPECT_THROW(U::WriteToStream(nullptr, L"x"), std::invalid_argument);
}

TEST(StringObject, ReadsItsElementOrTakesTheTextAsItIs)
{
    ComApartment com;
    struct Case
    {
        const wchar_t* xml;
        const wchar_t* value;
    };
    // The element is found below another root as well. Without it the input itself becomes the
    // value, so text that is not XML does not throw.
    constexpr Case cases[] = {
        {L"<StringObject>abc</StringObject>", L"abc"},
        {L"<Root><StringObject>inner</StringObject></Root>", L"inner"},
        {L"not xml at all", L"not xml at all"},
        {L"<Other>abc</Other>", L"<Other>abc</Other>"},
    };
    for (const auto& c : cases)
    {
        CStringObject object;
        // A new object counts as modified until it has been read. WriteToXML returns the bare
        // value, without the element around it.
        EXPECT_TRUE(object.IsModified());
        object.ReadFromXML(c.xml);
        EXPECT_EQ(object.GetValue(), c.value);
        EXPECT_EQ(object.WriteToXML(), c.value);
        EXPECT_FALSE(object.IsModified());
    }
    CStringObject object;
    object.ReadFromXML(L"same");
    // Setting an equal value does not raise the flag; only a real change does.
    object.SetValue(L"same");
    EXPECT_FALSE(object.IsModified());
    object.SetValue(L"other");
    EXPECT_TRUE(object.IsModified());
}

TEST(BinaryData, GrowsZeroFilledAndChecksItsIndex)
{
    CBinaryData data;
    data.Reserve(0);
    EXPECT_EQ(data.Capacity(), 0u);
    const std::uint8_t bytes[] = {1, 2, 3};
    data.Assign(bytes, 3);
    // Reserve keeps the three bytes and the size, and fills the new room up to the capacity with
    // zeros.
    data.Reserve(8);
    EXPECT_EQ(data.Size(), 3u);
    EXPECT_EQ(data.Capacity(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(data.Data(), data.Data() + 8),
              (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(data[2], 3);
    // The index is checked against the size, not the capacity: 3 lies within the capacity of 8 but
    // past the last byte.
    EXPECT_THROW(data[3], std::invalid_argument);
    data.AssignHexString(L"0A FF", true);
    EXPECT_EQ(std::vector<std::uint8_t>(data.Bytes().begin(), data.Bytes().end()),
              (std::vector<std::uint8_t>{0x0A, 0xFF}));
    // A single hex digit makes no whole byte.
    EXPECT_THROW(data.AssignHexString(L"0", false), std::invalid_argument);
    // A null pointer empties the data whatever length comes with it, so the 5 is never used for
    // reading.
    data.Assign(nullptr, 5);
    EXPECT_EQ(data.Size(), 0u);
    EXPECT_EQ(data.Data(), nullptr);
}

TEST(SmallRecords, AutoFlagAndVariantBool)
{
    bool busy = false;
    {
        // The flag refers to the caller's variable, which is true just as long as this object
        // lives.
        CAutoFlag flag(busy);
        EXPECT_TRUE(busy);
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(ToVariantBool(true), VARIANT_TRUE);
    EXPECT_EQ(ToVariantBool(false), VARIANT_FALSE);
    EXPECT_TRUE(FromVariantBool(VARIANT_TRUE));
    // VARIANT_TRUE is -1, and a plain 1 does not count as true.
    EXPECT_FALSE(FromVariantBool(1));
    EXPECT_FALSE(FromVariantBool(VARIANT_FALSE));
}
