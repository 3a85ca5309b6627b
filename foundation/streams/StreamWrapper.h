#pragma once
// Typed reads and writes on the data set's COM stream. Every stream failure becomes a
// framework error: 528 when the wrapper holds no stream, 522 when a call does not report full
// success or the stream ends before the value does. Numbers are 32-bit little-endian and texts
// UTF-16, so x86 and x64 write the same bytes.
#include <windows.h>

#include <comdef.h>
#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <string_view>

class CStreamWrapper
{
public:
    explicit CStreamWrapper(Microsoft::WRL::ComPtr<IStream> stream);
    virtual ~CStreamWrapper() = default;

    void StoreSeekPointer();
    void RestoreSeekPointer();

    std::uint32_t ReadDWORD();
    void WriteDWORD(std::uint32_t value);
    // The length-prefixed text form (CStringUtilities::ReadFromStream and WriteToStream);
    // their standard exceptions pass through.
    std::wstring ReadString();
    void WriteString(std::wstring_view text);

    // The 2-byte type, then the value: 1, 2, 4 or 8 bytes for the fixed-size types; for
    // VT_UNKNOWN and VT_DISPATCH the object's persisted stream (the null class id for none);
    // for every other type the value as text: a byte count with the NUL, the text and its NUL.
    // Reading never creates an object: a stored class id other than the null one is 522.
    void WriteVariant(const VARIANT& value);
    _variant_t ReadVariant();

    // A growable memory stream that frees its memory on release; 534 "IStream" on failure.
    static Microsoft::WRL::ComPtr<IStream> CreateMemoryStream();

    // Called before the persisted data are read: a stream left at its end is rewound.
    void FindInitialReadPosition();

    IStream* GetStream() const { return m_stream.Get(); }

private:
    IStream& Stream() const;
    void Read(void* data, ULONG size);
    void Write(const void* data, ULONG size);
    std::uint64_t Seek(std::int64_t offset, DWORD origin);

    Microsoft::WRL::ComPtr<IStream> m_stream;
    std::uint64_t m_savedPosition = 0;
};
