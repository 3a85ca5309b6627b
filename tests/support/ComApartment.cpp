// The tests run on one single-threaded apartment, as the frame's thread does.
#include <windows.h>

#include <gtest/gtest.h>

namespace
{
class ComApartment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override { CoUninitialize(); }
};

const testing::Environment* const apartment = testing::AddGlobalTestEnvironment(new ComApartment);
} // namespace
