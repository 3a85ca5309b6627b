#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

std::string Hex(IStream& stream)
{
    std::string hex;
    for (const std::uint8_t byte : BytesOf(stream))
    {
        char pair[4];
        std::snprintf(pair, sizeof pair, hex.empty() ? "%02X" : " %02X", byte);
        hex += pair;
    }
    return hex;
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
