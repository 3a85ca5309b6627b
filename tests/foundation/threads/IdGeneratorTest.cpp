/*
 * Checks how id sequences start, count and wrap, what a GUID text looks like, and that CAutoLock
 * leaves its critical section once. Checks on the log compare counts taken before and after.
 */
#include "ThreadTestLog.h"
#include "ThreadTestSupport.h"

#include "foundation/threads/AutoLock.h"
#include "foundation/threads/IdGenerator.h"

#include <gtest/gtest.h>

#include <cwctype>

using namespace ThreadTest;

TEST(IdGenerator, FreshSequenceStartsWithTwo)
{
    CIdSequence sequence;
    EXPECT_EQ(sequence.Next(), 2u);
    EXPECT_EQ(sequence.Next(), 3u);
}

TEST(IdGenerator, ProcessSequenceCountsUpByOne)
{
    // Other code in the process may have drawn ids already, so only the lower bound and the step
    // are fixed.
    const auto first = CIdGenerator::GetId();
    EXPECT_GE(first, 2u);
    EXPECT_EQ(CIdGenerator::GetId(), first + 1);
}

TEST(IdGenerator, OverflowStartsAgainAtOneNeverGivesZeroAndSaysSo)
{
    TestLogFile();
    const int before = CountInLog("Id overflow -> 0");
    // The argument is the last id given, so the first call yields 0xFFFFFFFF. The next would be 0,
    // which is skipped for 1, and only that step writes the log record.
    CIdSequence sequence(0xFFFFFFFE);
    EXPECT_EQ(sequence.Next(), 0xFFFFFFFFu);
    EXPECT_EQ(CountInLog("Id overflow -> 0"), before);
    EXPECT_EQ(sequence.Next(), 1u);
    EXPECT_EQ(sequence.Next(), 2u);
    EXPECT_EQ(CountInLog("Id overflow -> 0"), before + 1);
}

TEST(IdGenerator, GuidTextIsLowerCaseGroupsWithoutBraces)
{
    const std::wstring guid = CIdGenerator::GetGuid();
    ASSERT_EQ(guid.size(), 36u);
    for (std::size_t i = 0; i < guid.size(); ++i)
    {
        // The hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12.
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            EXPECT_EQ(guid[i], L'-') << i;
        }
        else
        {
            EXPECT_TRUE(std::iswxdigit(guid[i]) && !std::iswupper(guid[i])) << i;
        }
    }
    EXPECT_NE(CIdGenerator::GetGuid(), guid);
}

namespace
{
// The attempt needs another thread, because a critical section always lets its owner in again.
// That thread also leaves it, as only the owner may.
bool OtherThreadCanEnter(CCriticalSection& section)
{
    bool entered = false;
    WithinDeadline([&] {
        entered = TryEnterCriticalSection(&section.Get()) != FALSE;
        if (entered)
        {
            LeaveCriticalSection(&section.Get());
        }
    });
    return entered;
}
} // namespace

TEST(AutoLock, UnlockLeavesTheSectionExactlyOnce)
{
    CCriticalSection section;
    {
        CAutoLock outer(section);
        {
            CAutoLock inner(section); // re-entrant
            inner.Unlock();
            // The section was entered twice and may be left once here. If this call or the
            // destructor of inner left it again, outer's hold would be gone and the other thread
            // could enter.
            inner.Unlock();
        }
        EXPECT_FALSE(OtherThreadCanEnter(section));
    }
    EXPECT_TRUE(OtherThreadCanEnter(section));
}
