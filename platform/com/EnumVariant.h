#pragma once
// IEnumVARIANT over a snapshot of values: what an automation collection's _NewEnum answers.
// Clones share the snapshot and keep their own position.
#include "platform/com/Object.h"

#include <memory>
#include <vector>

namespace com
{
class VariantEnumerator final : public Object<VariantEnumerator, IEnumVARIANT>
{
public:
    explicit VariantEnumerator(std::vector<Variant> items);

    STDMETHODIMP Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumVARIANT** clone) override;

private:
    VariantEnumerator(std::shared_ptr<const std::vector<Variant>> items, std::size_t position);

    std::shared_ptr<const std::vector<Variant>> m_items;
    std::size_t m_position = 0;
};
} // namespace com
