/*
 * Turns a stream's content into hexadecimal text and answers interface queries for the failing
 * stream.
 */
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

std::string Hex(IStream& stream)
{
    return Hex(BytesOf(stream));
}

HRESULT STDMETHODCALLTYPE CFailingStream::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream)
    {
        *object = static_cast<IStream*>(this);
        // No AddRef is needed, since the object's counts are fixed.
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
