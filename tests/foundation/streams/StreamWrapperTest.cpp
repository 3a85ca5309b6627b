/*
 * Pins the byte layout that CStreamWrapper reads and writes and the error that each kind of
 * failure gives. Tables of variants and of damaged byte texts drive the parameterised tests; an
 * entry's bytes are the expected output in one test and the input in the next. Error 522 is
 * expected for a failed stream operation and 528 for a wrapper without a stream. ReadString
 * differs: its stream failures are expected as std::runtime_error.
 */
#include "foundation/streams/StreamWrapper.h"

#include "StreamTestSupport.h"
#include "foundation/errors/BaseException.h"
#include "tests/support/TestLog.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

namespace
{
// The logger keeps its first configuration for the process's life.
const std::wstring& LogFile()
{
    // A local static is initialised on the first call only, so the logger is configured once and
    // later calls return the same path.
    static const std::wstring file = TestLog::Configure(L"quolan_test_streams.log", L"5");
    return file;
}

// Turns the outcome into a number that a test can compare: the error code of a CBaseException, 1
// for another std::exception, 0 for no error. Other exception types pass through to the test.
std::uint16_t ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CBaseException& error)
    {
        return error.GetErrorCode();
    }
    catch (const std::exception&)
    {
        return 1;
    }
    return 0;
}

// The table holds plain VARIANTs: a copy through VariantCopy may turn a null text into an
// empty one, and the null text is one of the cases.
VARIANT Typed(VARTYPE type, std::int64_t bits)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    // The narrower members share the low bytes of llVal on a little-endian machine, so
    // Typed(VT_I2, 0xFFFE) reads as the short -2.
    value.llVal = bits;
    return value;
}

VARIANT Real(double number, VARTYPE type)
{
    VARIANT value = Typed(type, 0);
    value.dblVal = number; // VT_R8 and VT_DATE share the double
    return value;
}

VARIANT Single(float number)
{
    VARIANT value = Typed(VT_R4, 0);
    value.fltVal = number;
    return value;
}

VARIANT Text(const wchar_t* text)
{
    VARIANT value = Typed(VT_BSTR, 0);
    value.bstrVal = text ? SysAllocString(text) : nullptr; // lives as long as the table
    return value;
}

struct VariantCase
{
    const char* name;
    VARIANT value;
    std::string bytes;
};

// Each text is the two-byte type followed by the value in its own width, low byte first. A BSTR
// carries a byte count that includes the terminator: "AB" is 4 bytes plus 2, so 06. An empty text
// therefore has count 2 and a null one count 0 with nothing after it. VT_EMPTY is followed by an
// empty text, and a null interface pointer by sixteen zero bytes. The currency 15000 is 0x3A98, or
// 1.5, as the type counts ten-thousandths.
const VariantCase variants[] = {
    {"UI1", Typed(VT_UI1, 0x7F), "11 00 7F"},
    {"I1", Typed(VT_I1, 0xFF), "10 00 FF"},
    {"I2", Typed(VT_I2, 0xFFFE), "02 00 FE FF"},
    {"UI2", Typed(VT_UI2, 0x1234), "12 00 34 12"},
    {"BOOL", Typed(VT_BOOL, 0xFFFF), "0B 00 FF FF"},
    {"I4", Typed(VT_I4, 0x01020304), "03 00 04 03 02 01"},
    {"UI4", Typed(VT_UI4, 0xFFFFFFFF), "13 00 FF FF FF FF"},
    {"R4", Single(1.0f), "04 00 00 00 80 3F"},
    {"INT", Typed(VT_INT, 7), "16 00 07 00 00 00"},
    {"UINT", Typed(VT_UINT, 8), "17 00 08 00 00 00"},
    {"ERROR", Typed(VT_ERROR, 0x80004005), "0A 00 05 40 00 80"},
    {"I8", Typed(VT_I8, -1), "14 00 FF FF FF FF FF FF FF FF"},
    {"UI8", Typed(VT_UI8, 0x0102030405060708), "15 00 08 07 06 05 04 03 02 01"},
    {"R8", Real(1.0, VT_R8), "05 00 00 00 00 00 00 00 F0 3F"},
    {"DATE", Real(2.0, VT_DATE), "07 00 00 00 00 00 00 00 00 40"},
    {"CY", Typed(VT_CY, 15000), "06 00 98 3A 00 00 00 00 00 00"},
    {"BSTR", Text(L"AB"), "08 00 06 00 00 00 41 00 42 00 00 00"},
    {"EmptyBSTR", Text(L""), "08 00 02 00 00 00 00 00"},
    {"NullBSTR", Text(nullptr), "08 00 00 00 00 00"},
    {"EMPTY", Typed(VT_EMPTY, 0), "00 00 02 00 00 00 00 00"},
    {"NullUnknown", Typed(VT_UNKNOWN, 0), "0D 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"NullDispatch", Typed(VT_DISPATCH, 0), "09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
};

class StoredVariant : public testing::TestWithParam<VariantCase>
{};

TEST_P(StoredVariant, IsWrittenInTheStoredLayout)
{
    CStreamWrapper wrapper(CStreamWrapper::CreateMemoryStream());
    wrapper.WriteVariant(GetParam().value);
    EXPECT_EQ(Hex(*wrapper.GetStream()), GetParam().bytes);
}

TEST_P(StoredVariant, ReadsBackAsWritten)
{
    CStreamWrapper wrapper(StreamOf(Bytes(GetParam().bytes)));
    const _variant_t read = wrapper.ReadVariant();
    EXPECT_EQ(read.vt, GetParam().value.vt);
    // Null and empty texts count as equal here, so the reader may return either for a stored null;
    // the null fallback also keeps std::wstring from being built on a null pointer.
    if (read.vt == VT_BSTR)
    {
        EXPECT_EQ(std::wstring(read.bstrVal ? read.bstrVal : L""),
                  std::wstring(GetParam().value.bstrVal ? GetParam().value.bstrVal : L""));
    }
    else
    {
        EXPECT_TRUE(read == _variant_t(GetParam().value));
    }
    EXPECT_EQ(ErrorOf([&] { wrapper.ReadDWORD(); }), 522) << "the variant used all its bytes";
}

TEST_P(StoredVariant, EveryCutFailsWithAStreamError)
{
    const std::vector<std::uint8_t> whole = Bytes(GetParam().bytes);
    // Lengths 0 and 1 cut into the type itself. For EMPTY a cut at 2 must fail as well, because
    // the type alone is not the whole value: its empty text has to follow.
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
        CStreamWrapper wrapper(StreamOf({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)}));
        EXPECT_EQ(ErrorOf([&] { wrapper.ReadVariant(); }), 522) << "cut at " << length;
    }
}

// The case name becomes part of the test's name, so it must be unique in its table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Types, StoredVariant, testing::ValuesIn(variants),
                         [](const auto& info) { return std::string(info.param.name); });

// A decimal has no binary form in this layout: its type, 0E, is followed by the text "12", two
// characters and a terminator making 6 bytes. The reader has to convert that text back into the
// stored type.
TEST(StoredVariant, OtherTypesTravelAsTextAndReadBackInTheirType)
{
    const _variant_t decimal = [] {
        _variant_t value(L"12");
        value.ChangeType(VT_DECIMAL);
        return value;
    }();
    CStreamWrapper wrapper(CStreamWrapper::CreateMemoryStream());
    wrapper.WriteVariant(decimal);
    EXPECT_EQ(Hex(*wrapper.GetStream()), "0E 00 06 00 00 00 31 00 32 00 00 00");
    // The writer's position is now at the end, so the bytes are copied into a new stream that is
    // read from its start.
    CStreamWrapper reader(StreamOf(Bytes(Hex(*wrapper.GetStream()))));
    const _variant_t read = reader.ReadVariant();
    EXPECT_EQ(read.vt, VT_DECIMAL);
    EXPECT_TRUE(read == decimal);
}

struct DamagedCase
{
    const char* name;
    std::string bytes;
};

// Each entry breaks one rule of the layout. The first count claims 4294967294 bytes where 4
// follow; the second, 3, cannot hold whole two-byte characters; the third text ends in B instead
// of a zero. The fourth has a decimal's type but the text "x", which does not convert. Type 0x2003
// is the array flag added to VT_I4.
const DamagedCase damaged[] = {
    {"CountBeyondTheEnd", "08 00 FE FF FF FF 41 00 00 00"},
    {"OddCount", "08 00 03 00 00 00 41 00 00"},
    {"NoTerminatingNul", "08 00 04 00 00 00 41 00 42 00"},
    {"TextThatIsNoNumber", "0E 00 04 00 00 00 78 00 00 00"},
    {"ArrayType", "03 20 04 00 00 00 31 00 00 00"},
    // A stored class id would have the reader create that class: the system stores only texts.
    {"StoredObject", "0D 00 32 8F 07 F5 51 C5 D3 11 89 B9 00 00 F8 1F E2 21"},
    {"StoredDispatch", "09 00 32 8F 07 F5 51 C5 D3 11 89 B9 00 00 F8 1F E2 21"},
};

class DamagedVariant : public testing::TestWithParam<DamagedCase>
{};

TEST_P(DamagedVariant, FailsWithAStreamError)
{
    CStreamWrapper wrapper(StreamOf(Bytes(GetParam().bytes)));
    // A text that does not convert or a type that is refused must give the same code as a stream
    // that ends early, so callers have one error to handle.
    EXPECT_EQ(ErrorOf([&] { wrapper.ReadVariant(); }), 522);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedVariant, testing::ValuesIn(damaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamWrapper, WritesWordsAndTextsLittleEndian)
{
    CStreamWrapper wrapper(CStreamWrapper::CreateMemoryStream());
    wrapper.WriteDWORD(0x01020304);
    wrapper.WriteString(L"AB");
    wrapper.WriteString(L"");
    // Unlike the text inside a variant, a plain string has no terminator: "AB" has count 4, and an
    // empty string is just a zero count.
    EXPECT_EQ(Hex(*wrapper.GetStream()), "04 03 02 01 04 00 00 00 41 00 42 00 00 00 00 00");
    CStreamWrapper reader(StreamOf(Bytes(Hex(*wrapper.GetStream()))));
    EXPECT_EQ(reader.ReadDWORD(), 0x01020304u);
    EXPECT_EQ(reader.ReadString(), L"AB");
    EXPECT_EQ(reader.ReadString(), L"");
}

TEST(StreamWrapper, EveryCutOfAWordOrTextFails)
{
    const std::vector<std::uint8_t> word = Bytes("04 03 02 01");
    for (std::size_t length = 0; length < word.size(); ++length)
    {
        CStreamWrapper wrapper(StreamOf({word.begin(), word.begin() + static_cast<std::ptrdiff_t>(length)}));
        EXPECT_EQ(ErrorOf([&] { wrapper.ReadDWORD(); }), 522) << "cut at " << length;
    }
    // The count is 6 for three characters. A cut at 4 leaves a complete count with no text behind
    // it, which must fail rather than give an empty string.
    const std::vector<std::uint8_t> text = Bytes("06 00 00 00 41 00 42 00 43 00");
    for (std::size_t length = 0; length < text.size(); ++length)
    {
        CStreamWrapper wrapper(StreamOf({text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length)}));
        EXPECT_THROW(wrapper.ReadString(), std::runtime_error) << "cut at " << length;
    }
    // The count claims 4294967280 bytes, but only one character follows.
    CStreamWrapper huge(StreamOf(Bytes("F0 FF FF FF 41 00")));
    EXPECT_THROW(huge.ReadString(), std::runtime_error);
}

TEST(StreamWrapper, AFailingStreamIs522WithTheResult)
{
    // Declared before the wrapper, so it is destroyed after it and the wrapper's pointer stays
    // valid to the end.
    CFailingStream failing;
    CStreamWrapper wrapper(&failing);
    const auto details = [](const std::function<void()>& action) {
        try
        {
            action();
        }
        catch (const CBaseException& error)
        {
            EXPECT_EQ(error.GetErrorCode(), 522);
            return error.GetDetails();
        }
        // Reached only if nothing was thrown; the text then fails the caller's comparison. It is
        // built as std::wstring because all returns of the lambda must have one type.
        return std::wstring(L"no error");
    };
    // The details hold the HRESULT as a signed decimal: E_FAIL is 0x80004005, which is
    // -2147467259.
    EXPECT_EQ(details([&] { wrapper.ReadDWORD(); }), L"-2147467259");
    EXPECT_EQ(details([&] { wrapper.WriteDWORD(1); }), L"-2147467259");
    EXPECT_EQ(details([&] { wrapper.ReadVariant(); }), L"-2147467259");
    EXPECT_EQ(details([&] { wrapper.WriteVariant(_variant_t(1L)); }), L"-2147467259");
    EXPECT_EQ(details([&] { wrapper.StoreSeekPointer(); }), L"-2147467259");
    // ReadString fails with a std::runtime_error and a narrow message, which the helper above does
    // not catch, so it is checked by itself.
    try
    {
        wrapper.ReadString();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "CStringUtilities::ReadFromStream: Failed writing to stream. HRESULT=-2147467259");
    }
}

TEST(StreamWrapper, WithoutAStreamEveryOperationIs528)
{
    CStreamWrapper wrapper(nullptr);
    // ReadString is in the list too: without a stream it gives 528 like the others, not the
    // std::runtime_error of a failed read.
    const std::function<void()> operations[] = {
        [&] { wrapper.ReadDWORD(); },
        [&] { wrapper.WriteDWORD(1); },
        [&] { wrapper.ReadString(); },
        [&] { wrapper.WriteString(L"x"); },
        [&] { wrapper.ReadVariant(); },
        [&] { wrapper.WriteVariant(_variant_t(1L)); },
        [&] { wrapper.StoreSeekPointer(); },
        [&] { wrapper.RestoreSeekPointer(); },
        [&] { wrapper.FindInitialReadPosition(); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(ErrorOf(operation), 528);
}

TEST(StreamWrapper, RestoreSeekPointerReturnsToTheStoredPosition)
{
    CStreamWrapper wrapper(StreamOf(Bytes("01 00 00 00 02 00 00 00 03 00 00 00")));
    wrapper.ReadDWORD();
    // The stored position is 4. The next two reads move on to 12, and the restore goes back to 4,
    // so the value 2 is read again.
    wrapper.StoreSeekPointer();
    EXPECT_EQ(wrapper.ReadDWORD(), 2u);
    EXPECT_EQ(wrapper.ReadDWORD(), 3u);
    wrapper.RestoreSeekPointer();
    EXPECT_EQ(wrapper.ReadDWORD(), 2u);
}

// A seek by zero from the current position moves nothing and reports where the stream stands.
std::uint64_t Position(IStream& stream)
{
    LARGE_INTEGER none{};
    ULARGE_INTEGER position{};
    EXPECT_HRESULT_SUCCEEDED(stream.Seek(none, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

TEST(StreamWrapper, FindInitialReadPositionRewindsOnlyAStreamAtItsEnd)
{
    // The stream has 8 bytes. With no read it stands at 0 and stays there silently; after one it
    // stands at 4, stays and logs one note; after two it is at the end, goes back to 0 and logs a
    // second note.
    for (const auto& [reads, expected] : {std::pair{0, 0u}, {1, 4u}, {2, 0u}})
    {
        CStreamWrapper wrapper(StreamOf(Bytes("01 00 00 00 02 00 00 00")));
        for (int i = 0; i < reads; ++i)
            wrapper.ReadDWORD();
        const TestLog::CWatch log(LogFile());
        wrapper.FindInitialReadPosition();
        EXPECT_EQ(Position(*wrapper.GetStream()), expected) << reads << " words read";
        EXPECT_EQ(log.Count("Stream pointer is not 0!"), reads > 0 ? 1 : 0);
        EXPECT_EQ(log.Count("Stream pointer was at the end of the stream. Set pointer to 0!"), reads == 2 ? 1 : 0);
        // The method's name is expected once for each note, which makes 0, 1 and 2 for the three
        // cases.
        EXPECT_EQ(log.Count("CStreamWrapper::FindInitialReadPosition"), reads > 0 ? reads : 0);
    }
}
} // namespace
