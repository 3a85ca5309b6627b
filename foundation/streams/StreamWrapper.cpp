#include "foundation/streams/StreamWrapper.h"

#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/StringUtilities.h"

#include <ole2.h>
#include <oleauto.h>

#include <algorithm>
#include <vector>

namespace
{
[[noreturn]] void ThrowStreamError(HRESULT hr, const std::source_location& where = std::source_location::current())
{
    ThrowError(EFrameworkError::StreamError, std::to_wstring(static_cast<long>(hr)), where);
}

// The variant types whose value is stored as its bytes, and their sizes.
ULONG FixedSize(VARTYPE type)
{
    switch (type)
    {
    case VT_UI1:
    case VT_I1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
    }
}

// Texts are read in pieces, so a stored count never allocates more than the stream holds.
constexpr ULONG TextChunk = 64 * 1024;
} // namespace

CStreamWrapper::CStreamWrapper(Microsoft::WRL::ComPtr<IStream> stream) : m_stream(std::move(stream)) {}

IStream& CStreamWrapper::Stream() const
{
    if (!m_stream)
        ThrowError(EFrameworkError::NotInitialized);
    return *m_stream.Get();
}

void CStreamWrapper::Read(void* data, ULONG size)
{
    ULONG read = 0;
    const HRESULT hr = Stream().Read(data, size, &read);
    if (hr != S_OK)
        ThrowStreamError(hr);
    if (read != size)
        ThrowError(EFrameworkError::StreamError,
                   L"Read " + std::to_wstring(read) + L" of " + std::to_wstring(size) + L" bytes");
}

void CStreamWrapper::Write(const void* data, ULONG size)
{
    ULONG written = 0;
    const HRESULT hr = Stream().Write(data, size, &written);
    if (hr != S_OK)
        ThrowStreamError(hr);
    if (written != size)
        ThrowStreamError(STG_E_MEDIUMFULL);
}

std::uint64_t CStreamWrapper::Seek(std::int64_t offset, DWORD origin)
{
    LARGE_INTEGER move;
    move.QuadPart = offset;
    ULARGE_INTEGER position{};
    const HRESULT hr = Stream().Seek(move, origin, &position);
    if (hr != S_OK)
        ThrowStreamError(hr);
    return position.QuadPart;
}

void CStreamWrapper::StoreSeekPointer()
{
    m_savedPosition = Seek(0, STREAM_SEEK_CUR);
}

void CStreamWrapper::RestoreSeekPointer()
{
    Seek(static_cast<std::int64_t>(m_savedPosition), STREAM_SEEK_SET);
}

std::uint32_t CStreamWrapper::ReadDWORD()
{
    std::uint32_t value = 0;
    Read(&value, sizeof value);
    return value;
}

void CStreamWrapper::WriteDWORD(std::uint32_t value)
{
    Write(&value, sizeof value);
}

std::wstring CStreamWrapper::ReadString()
{
    return CStringUtilities::ReadFromStream(&Stream());
}

void CStreamWrapper::WriteString(std::wstring_view text)
{
    CStringUtilities::WriteToStream(&Stream(), text);
}

void CStreamWrapper::WriteVariant(const VARIANT& value)
{
    const VARTYPE type = value.vt;
    Write(&type, sizeof type);
    if (const ULONG size = FixedSize(type))
    {
        Write(&value.llVal, size); // the union's first bytes hold every fixed-size value
        return;
    }
    if (type == VT_UNKNOWN || type == VT_DISPATCH)
    {
        IUnknown* object = type == VT_UNKNOWN ? value.punkVal : value.pdispVal;
        if (!object)
        {
            Write(&CLSID_NULL, sizeof CLSID_NULL);
            return;
        }
        Microsoft::WRL::ComPtr<IPersistStream> persist;
        HRESULT hr = object->QueryInterface(IID_PPV_ARGS(&persist));
        if (SUCCEEDED(hr))
            hr = OleSaveToStream(persist.Get(), &Stream());
        if (FAILED(hr))
            ThrowStreamError(hr);
        return;
    }
    _variant_t text;
    if (type != VT_BSTR)
        if (const HRESULT hr = VariantChangeType(&text, const_cast<VARIANT*>(&value), VARIANT_NOVALUEPROP, VT_BSTR);
            FAILED(hr))
            ThrowStreamError(hr);
    const BSTR raw = type == VT_BSTR ? value.bstrVal : text.bstrVal;
    const std::uint32_t count = raw ? (SysStringLen(raw) + 1) * sizeof(wchar_t) : 0;
    WriteDWORD(count);
    if (count)
        Write(raw, count);
}

_variant_t CStreamWrapper::ReadVariant()
{
    VARTYPE type = VT_EMPTY;
    Read(&type, sizeof type);
    _variant_t result;
    if (const ULONG size = FixedSize(type))
    {
        VARIANT value;
        VariantInit(&value);
        Read(&value.llVal, size);
        value.vt = type;
        result.Attach(value);
        return result;
    }
    if (type == VT_UNKNOWN || type == VT_DISPATCH)
    {
        CLSID stored{};
        Read(&stored, sizeof stored);
        // The system stores only texts: a stored object would mean creating whatever class
        // the data name.
        if (stored != CLSID_NULL)
            ThrowStreamError(E_ACCESSDENIED);
        VARIANT empty;
        VariantInit(&empty);
        empty.vt = type;
        empty.punkVal = nullptr;
        result.Attach(empty);
        return result;
    }
    const std::uint32_t count = ReadDWORD();
    if (count % sizeof(wchar_t) != 0)
        ThrowStreamError(STG_E_DOCFILECORRUPT);
    std::wstring text;
    for (std::uint32_t done = 0; done < count;)
    {
        const ULONG piece = std::min<std::uint32_t>(count - done, TextChunk);
        text.resize(text.size() + piece / sizeof(wchar_t));
        Read(text.data() + done / sizeof(wchar_t), piece);
        done += piece;
    }
    VARIANT value;
    VariantInit(&value);
    if (count)
    {
        if (text.back() != L'\0')
            ThrowStreamError(STG_E_DOCFILECORRUPT);
        value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size() - 1));
        if (!value.bstrVal)
            ThrowStreamError(E_OUTOFMEMORY);
    }
    value.vt = VT_BSTR;
    result.Attach(value);
    if (type != VT_BSTR)
        if (const HRESULT hr = VariantChangeType(&result, &result, VARIANT_NOVALUEPROP, type); FAILED(hr))
            ThrowStreamError(hr);
    return result;
}

Microsoft::WRL::ComPtr<IStream> CStreamWrapper::CreateMemoryStream()
{
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        ThrowError(EFrameworkError::CreateComObjectFailed, L"IStream");
    return stream;
}

void CStreamWrapper::FindInitialReadPosition()
{
    const std::uint64_t position = Seek(0, STREAM_SEEK_CUR);
    if (position == 0)
        return;
    const std::wstring source = FormatSourceLocation();
    GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, L"", source, L"Stream pointer is not 0!", L"");
    const std::uint64_t end = Seek(0, STREAM_SEEK_END);
    if (position == end)
    {
        GetLogger().Log(ELogLevel::LOG_LEVEL_WARNING, L"", source,
                        L"Stream pointer was at the end of the stream. Set pointer to 0!", L"");
        Seek(0, STREAM_SEEK_SET);
    }
    else
        Seek(static_cast<std::int64_t>(position), STREAM_SEEK_SET);
}
