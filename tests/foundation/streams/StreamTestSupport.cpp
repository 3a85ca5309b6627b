#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

std::string Hex(IStream& stream)
{
    STATSTG stat{};
    EXPECT_HRESULT_SUCCEEDED(stream.Stat(&stat, STATFLAG_NONAME));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    EXPECT_HRESULT_SUCCEEDED(stream.Seek(start, STREAM_SEEK_SET, nullptr));
    ULONG read = 0;
    if (!bytes.empty())
    {
        EXPECT_HRESULT_SUCCEEDED(stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read));
    }
    std::string hex;
    for (const std::uint8_t byte : bytes)
    {
        char pair[4];
        std::snprintf(pair, sizeof pair, hex.empty() ? "%02X" : " %02X", byte);
        hex += pair;
    }
    return hex;
}

StreamPtr StreamOf(const std::vector<std::uint8_t>& bytes)
{
    StreamPtr stream;
    EXPECT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    if (!bytes.empty())
    {
        EXPECT_HRESULT_SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr));
    }
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

HRESULT STDMETHODCALLTYPE CFailingStream::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream)
    {
        *object = static_cast<IStream*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
