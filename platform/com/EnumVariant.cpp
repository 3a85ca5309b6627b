#include "platform/com/EnumVariant.h"

#include <algorithm>

namespace com
{
VariantEnumerator::VariantEnumerator(std::vector<Variant> items)
    : m_items(std::make_shared<const std::vector<Variant>>(std::move(items)))
{}

VariantEnumerator::VariantEnumerator(std::shared_ptr<const std::vector<Variant>> items, std::size_t position)
    : m_items(std::move(items)), m_position(position)
{}

STDMETHODIMP VariantEnumerator::Next(ULONG count, VARIANT* items, ULONG* fetched)
{
    if (items == nullptr || (count > 1 && fetched == nullptr))
    {
        return E_POINTER;
    }
    ULONG done = 0;
    for (; done < count && m_position < m_items->size(); ++done, ++m_position)
    {
        VariantInit(&items[done]);
        // VariantCopy only reads its source; the header merely lacks the const.
        const HRESULT result = VariantCopy(&items[done], const_cast<VARIANT*>((*m_items)[m_position].Get()));
        if (FAILED(result))
        {
            std::for_each(items, items + done, [](VARIANT& item) { VariantClear(&item); });
            return result;
        }
    }
    if (fetched != nullptr)
    {
        *fetched = done;
    }
    return done == count ? S_OK : S_FALSE;
}

STDMETHODIMP VariantEnumerator::Skip(ULONG count)
{
    const std::size_t left = m_items->size() - m_position;
    m_position += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

STDMETHODIMP VariantEnumerator::Reset()
{
    m_position = 0;
    return S_OK;
}

STDMETHODIMP VariantEnumerator::Clone(IEnumVARIANT** clone)
{
    if (clone == nullptr)
    {
        return E_POINTER;
    }
    *clone = nullptr;
    return Guard([&] {
        Ptr<VariantEnumerator> copy;
        copy.Attach(new VariantEnumerator(m_items, m_position));
        *clone = copy.Detach();
    });
}
} // namespace com
