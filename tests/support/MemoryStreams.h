#pragma once
// Memory streams for tests: one that holds given bytes, and the bytes that a stream holds.
#include <windows.h>

#include <objidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A memory stream holding the bytes, positioned at its start.
inline Microsoft::WRL::ComPtr<IStream> StreamOf(const std::vector<std::uint8_t>& bytes = {})
{
    Microsoft::WRL::ComPtr<IStream> stream;
    EXPECT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    if (!bytes.empty())
    {
        EXPECT_HRESULT_SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr));
    }
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

// Everything the stream holds, read from its start (which leaves it positioned behind the end).
inline std::vector<std::uint8_t> BytesOf(IStream& stream)
{
    STATSTG status{};
    EXPECT_HRESULT_SUCCEEDED(stream.Stat(&status, STATFLAG_NONAME));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.cbSize.QuadPart));
    const LARGE_INTEGER start{};
    EXPECT_HRESULT_SUCCEEDED(stream.Seek(start, STREAM_SEEK_SET, nullptr));
    ULONG read = 0;
    if (!bytes.empty())
    {
        EXPECT_HRESULT_SUCCEEDED(stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read));
    }
    bytes.resize(read);
    return bytes;
}
