/*
 * Checks how CRepository saves, loads and looks up variants by key, comparing its output with
 * hexadecimal byte texts and feeding such texts back in. The same text, twoItems, is the expected
 * result of Save and the input of Load, so both directions are held to one layout: a count, then
 * for each item a key with its length in bytes and a typed value. Each test builds its own
 * repository and stream, so nothing carries over between tests.
 */
#include "foundation/streams/Repository.h"

#include "StreamTestSupport.h"
#include "foundation/errors/BaseException.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace
{
// "a" = "x" (VT_BSTR) and "b" = 2 (VT_I4), in key order.
constexpr char twoItems[] = "02 00 00 00"
                            " 02 00 00 00 61 00 08 00 04 00 00 00 78 00 00 00"
                            " 02 00 00 00 62 00 03 00 02 00 00 00";

// The temporary _bstr_t lives until the return expression ends, so the text is copied before its
// buffer is freed.
std::wstring Text(const _variant_t& value)
{
    return std::wstring(static_cast<const wchar_t*>(_bstr_t(value)));
}

TEST(Repository, SavesItsItemsInKeyOrder)
{
    CRepository repository;
    // "b" goes in before "a", so saving in insertion order would not match.
    repository.SetItem(L"b", _variant_t(2L));
    repository.SetItem(L"a", _variant_t(L"x"));
    CStreamWrapper wrapper(CStreamWrapper::CreateMemoryStream());
    repository.Save(wrapper);
    EXPECT_EQ(Hex(*wrapper.GetStream()), twoItems);
}

TEST(Repository, OrdersKeysByCodeUnitsWithAPrefixFirst)
{
    CRepository repository;
    // By code units B is 0x42 and a is 0x61, which gives B, a, ab; an order that ignored case
    // would put B last. The length before "ab" is 4 because it counts bytes.
    for (const wchar_t* key : {L"ab", L"a", L"B"})
        repository.SetItem(key, _variant_t(1L));
    CStreamWrapper wrapper(CStreamWrapper::CreateMemoryStream());
    repository.Save(wrapper);
    EXPECT_EQ(Hex(*wrapper.GetStream()), "03 00 00 00"
                                         " 02 00 00 00 42 00 03 00 01 00 00 00"
                                         " 02 00 00 00 61 00 03 00 01 00 00 00"
                                         " 04 00 00 00 61 00 62 00 03 00 01 00 00 00");
}

TEST(Repository, LoadMergesIntoTheItemsItHolds)
{
    // The block brings "a" as new and replaces "b", type included, while "c" is not in the block
    // and must stay.
    CRepository repository;
    repository.SetItem(L"b", _variant_t(L"old"));
    repository.SetItem(L"c", _variant_t(3L));
    CStreamWrapper wrapper(StreamOf(Bytes(twoItems)));
    repository.Load(wrapper);
    EXPECT_EQ(Text(repository.GetItem(L"a")), L"x");
    EXPECT_EQ(repository.GetItem(L"b").vt, VT_I4);
    EXPECT_EQ(repository.GetItem(L"b").lVal, 2);
    EXPECT_EQ(repository.GetItem(L"c").lVal, 3);
}

TEST(Repository, AMissingKeyIsARuntimeError)
{
    CRepository repository;
    try
    {
        repository.GetItem(L"never");
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "CRepository: Item not found");
    }
}

TEST(Repository, TracksModification)
{
    CRepository repository;
    // A new repository counts as modified until a Load or ClearModified.
    EXPECT_TRUE(repository.IsModified());
    CStreamWrapper wrapper(StreamOf(Bytes(twoItems)));
    repository.Load(wrapper);
    EXPECT_FALSE(repository.IsModified());
    repository.SetItem(L"a", _variant_t(L"y"));
    EXPECT_TRUE(repository.IsModified());
    repository.ClearModified();
    EXPECT_FALSE(repository.IsModified());
}

TEST(Repository, GetItemGivesACopy)
{
    CRepository repository;
    repository.SetItem(L"a", _variant_t(L"x"));
    _variant_t copy = repository.GetItem(L"a");
    copy = L"changed";
    EXPECT_EQ(Text(repository.GetItem(L"a")), L"x");
}

TEST(Repository, EveryCutOfTheBlockFailsAndChangesNothing)
{
    const std::vector<std::uint8_t> whole = Bytes(twoItems);
    // The block has 32 bytes, so the cuts run from 0 to 31. A cut at 20 still holds the whole of
    // "a", yet "kept" must survive: no item may be taken over before the full block is read.
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
        CRepository repository;
        repository.SetItem(L"a", _variant_t(L"kept"));
        // Without this the flag would be set from the start, and the last check could not show
        // that a failed Load leaves it alone.
        repository.ClearModified();
        CStreamWrapper wrapper(StreamOf({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)}));
        bool failed = false;
        try
        {
            repository.Load(wrapper);
        }
        catch (const CBaseException& error)
        {
            // Two kinds of error are accepted, since words and variants fail with 522 but texts,
            // such as the keys, with std::runtime_error.
            failed = error.GetErrorCode() == 522;
        }
        catch (const std::runtime_error&)
        {
            failed = true;
        }
        EXPECT_TRUE(failed) << "cut at " << length;
        EXPECT_EQ(Text(repository.GetItem(L"a")), L"kept") << "cut at " << length;
        EXPECT_THROW(repository.GetItem(L"b"), std::runtime_error) << "cut at " << length;
        EXPECT_FALSE(repository.IsModified()) << "cut at " << length;
    }
}

TEST(Repository, AHugeCountOnAShortBlockFails)
{
    CRepository repository;
    // The count claims 4294967295 items and one complete item follows; that item must not appear
    // either.
    CStreamWrapper wrapper(StreamOf(Bytes("FF FF FF FF 02 00 00 00 61 00 03 00 01 00 00 00")));
    EXPECT_ANY_THROW(repository.Load(wrapper));
    EXPECT_THROW(repository.GetItem(L"a"), std::runtime_error);
}
} // namespace
