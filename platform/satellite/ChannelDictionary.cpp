/*
 * Serves named channel objects from a vector whose order gives the positions callers can ask for.
 * AddChannel and RemoveAllChannels change it; FindChannel, get_Count and get__NewEnum read it.
 * FindChannel has to put its key through Dereferenceable before Find, which resolves references
 * without checking their pointers. AddChannel refuses null channels, so the readers use the stored
 * ones unchecked.
 */
#include "platform/satellite/ChannelDictionary.h"

#include "platform/com/EnumVariant.h"
#include "platform/com/Guard.h"

#include <algorithm>

namespace satellite
{
namespace
{
// VariantCopyInd follows a by-reference variant's pointer unchecked, and a variant reference
// once more: a null pointer on that way would be read at address 0. A reference to a variant
// reference is refused as well, so that the check needs no more than two steps.
bool Dereferenceable(const VARIANT& key, bool inner = false)
{
    if ((V_VT(&key) & VT_BYREF) == 0)
    {
        return true;
    }
    if (V_BYREF(&key) == nullptr)
    {
        return false;
    }
    if (V_VT(&key) != (VT_BYREF | VT_VARIANT))
    {
        return true;
    }
    // A reference to a variant that refers to a LONG passes on the second step; one that leads to
    // yet another variant reference stops here.
    return !inner && Dereferenceable(*V_VARIANTREF(&key), true);
}
} // namespace

// The result points into m_channels and holds only until the vector changes. Null means no such
// name or position, or a key that cannot be converted.
const CChannelDictionary::Entry* CChannelDictionary::Find(VARIANT& key) const
{
    com::Variant value;
    if (FAILED(VariantCopyInd(value.Get(), &key)))
    {
        return nullptr;
    }
    if (value.Type() == VT_BSTR)
    {
        // Taking the length from the BSTR keeps embedded nulls and turns a null BSTR into the
        // empty name. The comparison is exact, case included, and the string "2" is a name, not a
        // position.
        const std::wstring_view name(V_BSTR(value.Get()), SysStringLen(V_BSTR(value.Get())));
        const auto found = std::ranges::find(m_channels, name, &Entry::name);
        return found == m_channels.end() ? nullptr : &*found;
    }
    if (FAILED(VariantChangeType(value.Get(), value.Get(), 0, VT_I4)))
    {
        return nullptr;
    }
    const LONG position = V_I4(value.Get());
    // With 3 channels, positions 1 to 3 give indexes 0 to 2, while 0, 4 and negative numbers give
    // null. An empty variant converts to 0 and is refused too.
    return position >= 1 && static_cast<std::size_t>(position) <= m_channels.size() ? &m_channels[position - 1]
                                                                                    : nullptr;
}

STDMETHODIMP CChannelDictionary::FindChannel(VARIANT name, IUnknown** channel)
{
    if (channel == nullptr)
    {
        return E_POINTER;
    }
    *channel = nullptr;
    if (!Dereferenceable(name))
    {
        return E_INVALIDARG;
    }
    const Entry* entry = Find(name);
    if (entry == nullptr)
    {
        return DISP_E_BADINDEX;
    }
    return entry->channel.CopyTo(channel);
}

STDMETHODIMP CChannelDictionary::get_Count(LONG* count)
{
    if (count == nullptr)
    {
        return E_POINTER;
    }
    *count = static_cast<LONG>(m_channels.size());
    return S_OK;
}

STDMETHODIMP CChannelDictionary::get__NewEnum(IUnknown** enumerator)
{
    if (enumerator == nullptr)
    {
        return E_POINTER;
    }
    *enumerator = nullptr;
    return com::Guard([&] {
        // Automation's For Each expects objects as IDispatch where they offer it.
        std::vector<com::Variant> items;
        // The enumerator gets its own list, so channels added or removed later do not change a
        // running enumeration.
        items.reserve(m_channels.size());
        for (const Entry& entry : m_channels)
        {
            com::Ptr<IDispatch> dispatch;
            items.push_back(SUCCEEDED(entry.channel.As(&dispatch)) ? com::Variant(dispatch.Get())
                                                                   : com::Variant(entry.channel.Get()));
        }
        *enumerator = com::Make<com::VariantEnumerator>(std::move(items)).Detach();
    });
}

STDMETHODIMP CChannelDictionary::AddChannel(BSTR name, IUnknown* channel)
{
    if (channel == nullptr)
    {
        return E_POINTER;
    }
    return com::Guard([&] {
        // SysStringLen answers 0 for a null BSTR, so a null name is stored as the empty one.
        std::wstring key(name ? name : L"", SysStringLen(name));
        const auto found = std::ranges::find(m_channels, key, &Entry::name);
        if (found != m_channels.end())
        {
            // Replacing in place keeps the position of this channel and of those after it.
            found->channel = channel;
        }
        else
        {
            m_channels.push_back({std::move(key), channel});
        }
    });
}

STDMETHODIMP CChannelDictionary::RemoveAllChannels()
{
    m_channels.clear();
    return S_OK;
}
} // namespace satellite
