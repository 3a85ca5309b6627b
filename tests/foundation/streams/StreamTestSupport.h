/*
 * Gives the stream tests a text form of a stream's content and an IStream whose operations fail.
 * Only QueryInterface succeeds on CFailingStream, for the three interfaces it has.
 */
#pragma once
// Streams given as and read back as hexadecimal byte texts ("02 00 00 00").
#include <windows.h>

#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/HexBytes.h"
#include "tests/support/MemoryStreams.h"

using StreamPtr = Microsoft::WRL::ComPtr<IStream>;

std::string Hex(IStream& stream);

// A stream whose every read and write fails with E_FAIL.
class CFailingStream final : public IStream
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // AddRef and Release return fixed numbers and delete nothing, so the object can live on the
    // stack. Its owner must keep it alive longer than whatever holds its pointer.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* done) override { return Fail(done); }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* done) override { return Fail(done); }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_FAIL; }

private:
    // Reports zero bytes before failing, so a caller that looks at the count sees that nothing
    // moved. The count pointer may be null, which the stream interface permits.
    static HRESULT Fail(ULONG* done)
    {
        if (done)
            *done = 0;
        return E_FAIL;
    }
};
