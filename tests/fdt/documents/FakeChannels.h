/*
 * Implements the channel and channel dictionary COM interfaces without counting references, so
 * that a test can own the objects as plain locals. StackDispatch supplies the IUnknown and
 * IDispatch part for a list of interfaces, and the two fakes add the few answers the tests need. A
 * dictionary hands out raw pointers to channels, so the channels must outlive every use of it.
 * Other interface methods answer E_NOTIMPL.
 */
#pragma once
// A channel dictionary and channels as the satellite library and the channel objects present
// them, living on the test's stack.
#include <ChannelDictionary.h>
#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <comdef.h>

#include <string>
#include <vector>

// One set of overrides serves all the listed interfaces, because they share the IUnknown and
// IDispatch signatures. The list needs at least one interface, as First names its first element.
template <typename... Interfaces>
class StackDispatch : public Interfaces...
{
public:
    // Clears the output first, so an unknown id leaves null and gives E_NOINTERFACE. The fold
    // compares the id with each interface in turn and stores the pointer adjusted to that base. No
    // AddRef is needed on success, since no count is kept.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        // With two interfaces the object has two IDispatch bases and a direct cast would be
        // ambiguous. Going through First also returns the same IUnknown pointer on each query,
        // which COM uses as the object's identity.
        if (iid == IID_IUnknown || iid == IID_IDispatch)
            *out = static_cast<IDispatch*>(static_cast<First*>(this));
        ((iid == __uuidof(Interfaces) ? (*out = static_cast<Interfaces*>(this), 0) : 0), ...);
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Fixed numbers in place of a count: Release never reports 0 and nothing is deleted, so
    // unbalanced calls do not affect the object's lifetime.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
};

// A channel whose path, flags and protocol XML are fixed at construction. Both interfaces lead to
// this one object through QueryInterface.
class FakeChannel : public StackDispatch<IFdtChannel, IChannelConfiguration>
{
public:
    FakeChannel(std::wstring path, long flags, std::wstring protocols)
        : m_path(std::move(path)), m_flags(flags), m_protocols(std::move(protocols))
    {}
    HRESULT STDMETHODCALLTYPE GetChannelPath(BSTR* path) override { return Out(m_path, path); }
    HRESULT STDMETHODCALLTYPE GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetParameterXML(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParameterXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsChannelProtected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelFlags(long* flags) override
    {
        *flags = m_flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetChannelId(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelId(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelTag(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelTag(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSupportedProtocolsXML(BSTR* protocols) override { return Out(m_protocols, protocols); }
    HRESULT STDMETHODCALLTYPE AddSupportedProtocol(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelAddress(BSTR, BSTR, BSTR, long, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelAddress(BSTR, BSTR*) override { return E_NOTIMPL; }

private:
    // Empty text becomes a null BSTR with S_OK, the usual COM form of an empty string. Other text
    // is copied, and the caller must free the copy with SysFreeString.
    static HRESULT Out(const std::wstring& text, BSTR* out)
    {
        *out = text.empty() ? nullptr : SysAllocString(text.c_str());
        return S_OK;
    }
    std::wstring m_path;
    long m_flags;
    std::wstring m_protocols;
};

class FakeChannelDictionary : public StackDispatch<IChannelDictionary>
{
public:
    // Not owned. An entry must not be null, since FindChannel calls AddRef through it.
    std::vector<IUnknown*> channels;

    HRESULT STDMETHODCALLTYPE FindChannel(VARIANT name, IUnknown** channel) override
    {
        *channel = nullptr;
        // Takes a VT_I4 position counted from 1. With two channels, 1 gives channels[0] and 2
        // gives channels[1], while 0, 3 or a name passed as a string gives E_INVALIDARG and a null
        // channel.
        if (name.vt != VT_I4 || name.lVal < 1 || name.lVal > static_cast<long>(channels.size()))
            return E_INVALIDARG;
        *channel = channels[static_cast<std::size_t>(name.lVal - 1)];
        (*channel)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Count(long* count) override
    {
        *count = static_cast<long>(channels.size());
        return S_OK;
    }
    // Enumeration is not offered, so code under test has to go through the count and FindChannel.
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};
