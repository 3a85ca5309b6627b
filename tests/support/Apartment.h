#pragma once
// The COM apartment of a test's thread, for the scope of the object.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

namespace TestSupport
{
class CApartment
{
public:
    explicit CApartment(DWORD model = COINIT_APARTMENTTHREADED)
    {
        EXPECT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, model));
    }
    ~CApartment() { CoUninitialize(); }
    CApartment(const CApartment&) = delete;
    CApartment& operator=(const CApartment&) = delete;
};
} // namespace TestSupport
