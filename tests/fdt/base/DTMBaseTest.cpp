// The entry frame of the DTM base against the base's own hooks: refusals answer S_OK and false,
// null out pointers E_POINTER without effect, and a terminated DTM fails every call.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"
#include "foundation/errors/BaseException.h"

#include <gtest/gtest.h>

namespace
{
// Initialized with two null arguments, so the tests meet the plain base behaviour. The assertion
// in SetUp is fatal, so no test body runs on an object that failed to initialize.
struct Dtm : testing::Test
{
    void SetUp() override { ASSERT_TRUE(dtm.Initialize(nullptr, nullptr)); }
    CDTMBase dtm;
};

TEST_F(Dtm, ConfigOnAFreshObjectIsRefusedWithSOkAndFalse)
{
    // Starts with the opposite value, so the test notices if the call leaves the result unwritten.
    VARIANT_BOOL result = VARIANT_TRUE;
    // Config is allowed only in Running, and a fresh object is Up.
    EXPECT_EQ(S_OK, dtm._Config(nullptr, &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    EXPECT_EQ(EDTMState::Up, dtm.Status().GetState());
}

TEST_F(Dtm, NullResultPointersChangeNothing)
{
    using Entry = HRESULT (*)(CDTMBase&);
    // Each entry passes null for its result pointer. The lambdas capture nothing, which lets them
    // convert to plain function pointers.
    constexpr Entry entries[] = {
        [](CDTMBase& d) { return d._InitNew(nullptr, nullptr); },
        [](CDTMBase& d) { return d._Config(nullptr, nullptr); },
        [](CDTMBase& d) { return d._Environment(nullptr, nullptr, nullptr); },
        [](CDTMBase& d) { return d._SetCommunication(nullptr, nullptr); },
        [](CDTMBase& d) { return d._PrepareToRelease(nullptr); },
        [](CDTMBase& d) { return d._PrepareToReleaseCommunication(nullptr); },
        [](CDTMBase& d) { return d._ReleaseCommunication(nullptr); },
        [](CDTMBase& d) { return d._PrepareToDelete(nullptr); },
        [](CDTMBase& d) { return d._SetLanguage(1033, nullptr); },
        [](CDTMBase& d) { return d._OnUnlockDataSet(nullptr, nullptr, nullptr); },
        [](CDTMBase& d) { return d._GetClassID(nullptr); },
        [](CDTMBase& d) { return d._GetSizeMax(nullptr); },
    };
    for (const Entry entry : entries)
    {
        EXPECT_EQ(E_POINTER, entry(dtm));
        // Checked after each entry, so a call that acts before it looks at its pointer is caught
        // by name of its state.
        EXPECT_EQ(EDTMState::Up, dtm.Status().GetState());
    }
}

TEST_F(Dtm, PersistInitNewOnceThenRefused)
{
    EXPECT_EQ(S_OK, dtm._InitNew());
    EXPECT_EQ(EDTMState::NewCreated, dtm.Status().GetState());
    // The first call moved the object from Up to NewCreated, where this call is no longer allowed.
    EXPECT_EQ(E_FAIL, dtm._InitNew());
    EXPECT_EQ(EDTMState::NewCreated, dtm.Status().GetState());
}

TEST_F(Dtm, BaseHooksRefuseEveryDeviceType)
{
    // Needed first, because Environment is allowed only once the object is NewCreated or
    // ExistingCreated.
    ASSERT_EQ(S_OK, dtm._InitNew());
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(S_OK, dtm._Environment(nullptr, nullptr, &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(EDTMState::NewEnabled, dtm.Status().GetState());
    EXPECT_EQ(L"_tag_not_available", dtm.GetTag());
}

TEST(DtmLife, EachInitializedBaseHoldsOneProcessCountUntilItsTerminate)
{
    const auto before = CDTMBaseImpl::GetInitializedCount();
    {
        CDTMBase first;
        CDTMBase second;
        ASSERT_TRUE(first.Initialize(nullptr, nullptr));
        ASSERT_TRUE(second.Initialize(nullptr, nullptr));
        EXPECT_EQ(before + 2, CDTMBaseImpl::GetInitializedCount());
        first.Terminate();
        first.Terminate();
        EXPECT_EQ(before + 1, CDTMBaseImpl::GetInitializedCount());
        second.Terminate();
    }
    // Compared after the inner block, so the destructors have run as well and must not count down
    // a second time.
    EXPECT_EQ(before, CDTMBaseImpl::GetInitializedCount());
}

TEST_F(Dtm, AfterTerminateEveryCallFailsWithoutEffect)
{
    dtm.Terminate();
    dtm.Terminate();
    VARIANT_BOOL result = VARIANT_TRUE;
    // Calls with a boolean result still answer S_OK and put the refusal into the result; the
    // others below report E_FAIL.
    EXPECT_EQ(S_OK, dtm._Config(nullptr, &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    EXPECT_EQ(E_FAIL, dtm._InitNew());
    ULARGE_INTEGER size{};
    EXPECT_EQ(E_FAIL, dtm._GetSizeMax(&size));
    EXPECT_EQ(0u, size.QuadPart);
    // Unknown dirtiness is reported dirty, so that the frame saves.
    EXPECT_EQ(S_OK, dtm._IsDirty());
    EXPECT_EQ(S_OK, dtm._OnLockDataSet(nullptr, nullptr));
    EXPECT_FALSE(dtm.ContainerServices().LockDataSet());
    // The state of a terminated DTM cannot be read at all: asking for it throws.
    EXPECT_THROW(dtm.Status().GetState(), CBaseException);
}
} // namespace
