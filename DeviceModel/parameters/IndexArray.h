#pragma once
// Parameters without a value of their own that refer to others of the same data set: the HART
// index array maps an index to a parameter, the standard collection a member identifier. An entry
// may point into a nested array or collection, its nested index a literal or the current value of
// another parameter.
#include "DeviceModel/parameters/ParameterBase.h"

#include <map>
#include <vector>

enum class EEntryKind : std::int32_t
{
    Parameter = 1,
    CollectionMember = 4,
    ArrayElement = 5,
};

// What an index-array element and a collection member share.
struct CEntryReference
{
    int parameterId = 0;
    std::wstring firstKey;
    std::wstring secondKey;
    EEntryKind kind = EEntryKind::Parameter;
    // The nested index, or with `subIndexIsParameter` the parameter whose value is the index;
    // -1 means the entry's parameter itself.
    int subIndex = -1;
    bool subIndexIsParameter = false;
};

struct ArrayElement : CEntryReference
{
    int index = 0;
};

using Member = CEntryReference;

// Throws "DATATYPE_UNSUPPORTED_OPERATION" for every value operation.
class CReferenceParameter : public CParameterBase
{
public:
    using CParameterBase::CParameterBase;
    void SetData(std::span<const std::uint8_t>) override;
    std::span<const std::uint8_t> GetData() const override;
    const std::uint8_t* GetDataPointer() const override;
    CValueWrapper& GetValueWrapper() const override;
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring&, std::wstring&) override;
    std::wstring GetUnit() const override;

protected:
    // The parameter an entry leads to, or none.
    CParameterBase* Resolve(const CEntryReference& entry) const;
};

class CHARTIndexArray final : public CReferenceParameter
{
public:
    CHARTIndexArray(std::wstring name, int id, IVirtualMemory& memory);

    void AddElement(int index, int parameterId, const std::wstring& firstKey, const std::wstring& secondKey);
    // An element that is a member of a collection (kind 4), or of `kind` when given.
    void AddElement(int index, int parameterId, int subIndex, bool subIndexIsParameter, const std::wstring& firstKey,
                    const std::wstring& secondKey, EEntryKind kind = EEntryKind::CollectionMember);
    // Throws CBaseException "COLLECTION_PARAMETER_NOT_FOUND" when nothing is found.
    CParameterBase& GetParameterAtIndex(int index) const;
    int GetParameterIdAtIndex(int index) const { return GetParameterAtIndex(index).GetId(); }
    std::size_t GetElementCount() const { return m_elements.size(); }
    std::vector<ArrayElement> GetElements() const { return m_elements; }
    void SetDataSize(std::uint32_t size) { m_dataSize = size; }
    std::uint32_t GetDataSize() const override { return m_dataSize; }

private:
    void Add(ArrayElement element);

    std::vector<ArrayElement> m_elements;
    std::uint32_t m_dataSize = 0;
};

class CStandardCollectionParameter final : public CReferenceParameter
{
public:
    CStandardCollectionParameter(EParameterKind kind, std::wstring name, int id, IVirtualMemory& memory);

    void AddMember(int memberId, int parameterId, const std::wstring& firstKey, const std::wstring& secondKey);
    // Throws "COLLECTION_PARAMETER_NOT_FOUND" for an absent member; none when its parameter is not registered.
    CParameterBase* GetMember(int memberId) const;
    // The member's raw value pointer; throws "DATATYPE_NOT_SUPPORTED" unless it is primitive.
    const std::uint8_t* GetMemberData(int memberId) const;
    std::size_t GetMemberCount() const { return m_members.size(); }
    std::map<int, Member> GetMembers() const { return m_members; }
    std::uint32_t GetDataSize() const override { return 0; }

private:
    std::map<int, Member> m_members;
};
