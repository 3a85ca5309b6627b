#pragma once
// A small named-value store that the persistence manager keeps in the data set as one block:
// a 32-bit count, then per item in key order the key as stream text and the value as a
// stored variant (CStreamWrapper).
#include "foundation/streams/StreamWrapper.h"

#include <comdef.h>

#include <map>
#include <string>
#include <string_view>

class IRepository
{
public:
    virtual ~IRepository() = default;
    virtual void SetItem(std::wstring_view key, const VARIANT& value) = 0;
    // std::runtime_error "CRepository: Item not found" for a key never set.
    virtual _variant_t GetItem(std::wstring_view key) const = 0;
    virtual void Save(CStreamWrapper& stream) const = 0;
    // Merges the stored block into the items (a key held in both takes the stored value).
    // The block is read whole first, so a damaged block fails and changes nothing.
    virtual void Load(CStreamWrapper& stream) = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
};

class CRepository final : public IRepository
{
public:
    void SetItem(std::wstring_view key, const VARIANT& value) override;
    _variant_t GetItem(std::wstring_view key) const override;
    void Save(CStreamWrapper& stream) const override;
    void Load(CStreamWrapper& stream) override;
    // Takes the items of a repository loaded apart, as Load takes a stored block.
    void Merge(const CRepository& loaded);
    bool IsModified() const override { return m_modified; }
    void ClearModified() override { m_modified = false; }

private:
    // Keys in the order of their UTF-16 code units, a prefix before its extensions.
    std::map<std::wstring, _variant_t, std::less<>> m_items;
    bool m_modified = true;
};
