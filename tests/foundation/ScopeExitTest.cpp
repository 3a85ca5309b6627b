/*
 * Checks that a scope guard runs its function once, at a normal scope end as well as during a
 * throw.
 */
#include "foundation/errors/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(ScopeExit, RunsOnceWhenTheScopeEndsOrThrowsNewestFirst)
{
    std::string ran;
    {
        const CScopeExit first([&] { ran += "1"; });
        const CScopeExit second([&] { ran += "2"; });
        EXPECT_EQ(ran, "");
    }
    // Locals are destroyed in reverse order, so "2" comes before "1".
    EXPECT_EQ(ran, "21");
    ran.clear();
    EXPECT_THROW(
        {
            const CScopeExit cleanup([&] { ran += "x"; });
            throw std::runtime_error("leaves the scope");
        },
        std::runtime_error);
    EXPECT_EQ(ran, "x");
}
