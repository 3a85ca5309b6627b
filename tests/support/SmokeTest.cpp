#include <gtest/gtest.h>

#include <windows.h>

#include <bit>
#include <cstdint>

// The product moves floats as bytes; the HART "not a number" pattern must survive a round trip.
TEST(Toolchain, HartNaNSurvivesFloatRoundTrip)
{
    constexpr std::uint32_t hartNaN = 0x7FA00000;
    volatile float value = std::bit_cast<float>(hartNaN);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(value)), hartNaN);
}

TEST(Toolchain, RunsUnderComApartment)
{
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    CoUninitialize();
}
