/*
 * Leads from an index or member identifier to the parameter behind it. Arrays and collections
 * store only identifiers, and Resolve looks them up in the virtual memory at each call, so a
 * result follows the current registrations and values. Resolve and the two lookup methods call
 * each other, which lets an entry reach through nested arrays and collections. Value operations on
 * the references themselves all end in one throwing helper.
 */
#include "DeviceModel/parameters/IndexArray.h"

#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "foundation/errors/BaseException.h"

#include <algorithm>

namespace
{
// Being noreturn, it lets the overrides below that have a return type do without a return
// statement.
[[noreturn]] void Unsupported()
{
    ThrowRuntimeError(LanguageText(L"DATATYPE_UNSUPPORTED_OPERATION"));
}
} // namespace

void CReferenceParameter::SetData(std::span<const std::uint8_t>)
{
    Unsupported();
}

std::span<const std::uint8_t> CReferenceParameter::GetData() const
{
    Unsupported();
}

const std::uint8_t* CReferenceParameter::GetDataPointer() const
{
    Unsupported();
}

CValueWrapper& CReferenceParameter::GetValueWrapper() const
{
    Unsupported();
}

std::wstring CReferenceParameter::GetEngineeringValue() const
{
    Unsupported();
}

bool CReferenceParameter::SetFromEngineeringValue(const std::wstring&, std::wstring&)
{
    Unsupported();
}

std::wstring CReferenceParameter::GetUnit() const
{
    Unsupported();
}

// Null means that a parameter isn't registered or that the container isn't of the type the entry's
// kind asks for. An index or member absent from a nested container throws instead.
CParameterBase* CReferenceParameter::Resolve(const CEntryReference& entry) const
{
    CParameterBase* parameter = GetVirtualMemory().GetParameter(entry.parameterId);
    if (!parameter || entry.kind == EEntryKind::Parameter)
        return parameter;
    int nested = entry.subIndex;
    // Here subIndex names a parameter, and its current value becomes the nested index, with any
    // fraction cut off. If subIndex is 12 and parameter 12 holds 3, the nested index is 3.
    if (entry.subIndexIsParameter && entry.subIndex != -1)
        nested =
            static_cast<int>(GetVirtualMemory().GetPrimitiveParameter(entry.subIndex).GetValueWrapper().GetDouble());
    // Tested after the lookup, so a value of -1 read from a parameter also selects the entry's own
    // parameter.
    if (nested == -1)
        return parameter;
    if (entry.kind == EEntryKind::ArrayElement)
    {
        // The cast gives null for another type of parameter, and so does the one for collections
        // below.
        const auto* array = dynamic_cast<const CHARTIndexArray*>(parameter);
        return array ? &array->GetParameterAtIndex(nested) : nullptr;
    }
    const auto* collection = dynamic_cast<const CStandardCollectionParameter*>(parameter);
    return collection ? collection->GetMember(nested) : nullptr;
}

CHARTIndexArray::CHARTIndexArray(std::wstring name, int id, IVirtualMemory& memory)
    : CReferenceParameter(EParameterKind::HARTIndexArray, memory, id, std::move(name))
{}

// The kind stays Parameter, so Resolve returns the parameter without looking at a nested index.
void CHARTIndexArray::AddElement(int index, int parameterId, const std::wstring& firstKey,
                                 const std::wstring& secondKey)
{
    ArrayElement element;
    element.index = index;
    element.parameterId = parameterId;
    element.firstKey = firstKey;
    element.secondKey = secondKey;
    Add(std::move(element));
}

void CHARTIndexArray::AddElement(int index, int parameterId, int subIndex, bool subIndexIsParameter,
                                 const std::wstring& firstKey, const std::wstring& secondKey, EEntryKind kind)
{
    ArrayElement element;
    element.index = index;
    element.parameterId = parameterId;
    element.firstKey = firstKey;
    element.secondKey = secondKey;
    element.kind = kind;
    element.subIndex = subIndex;
    element.subIndexIsParameter = subIndexIsParameter;
    Add(std::move(element));
}

void CHARTIndexArray::Add(ArrayElement element)
{
    // Checked before the list is touched, so a refused element leaves the array as it was.
    if (std::ranges::any_of(m_elements, [&](const ArrayElement& e) { return e.index == element.index; }))
        ThrowRuntimeError(LanguageText(L"COLLECTION_DUPLICATE_PARAMETER"));
    const int parameterId = element.parameterId;
    m_elements.push_back(std::move(element));
    // The array takes its size from the first element whose parameter is registered with a size
    // other than 0; until then each further element tries again. A nonzero size set earlier
    // through SetDataSize is kept.
    if (m_dataSize == 0)
    {
        if (const CParameterBase* parameter = GetVirtualMemory().GetParameter(parameterId))
            m_dataSize = parameter->GetDataSize();
    }
}

CParameterBase& CHARTIndexArray::GetParameterAtIndex(int index) const
{
    // The index is a key, not a position: with elements 10 and 20, index 20 finds the second and
    // index 1 finds none.
    const auto found = std::ranges::find(m_elements, index, &ArrayElement::index);
    CParameterBase* parameter = found != m_elements.end() ? Resolve(*found) : nullptr;
    // An unknown index and an entry that resolves to nothing end in the same exception.
    if (!parameter)
        throw CBaseException(FormatSourceLocation(), LanguageText(L"COLLECTION_PARAMETER_NOT_FOUND"), L"");
    return *parameter;
}

CStandardCollectionParameter::CStandardCollectionParameter(EParameterKind kind, std::wstring name, int id,
                                                           IVirtualMemory& memory)
    : CReferenceParameter(kind, memory, id, std::move(name))
{}

void CStandardCollectionParameter::AddMember(int memberId, int parameterId, const std::wstring& firstKey,
                                             const std::wstring& secondKey)
{
    Member member;
    member.parameterId = parameterId;
    member.firstKey = firstKey;
    member.secondKey = secondKey;
    // emplace doesn't replace an existing member, so after a duplicate the first one still stands.
    if (!m_members.emplace(memberId, std::move(member)).second)
        ThrowRuntimeError(LanguageText(L"COLLECTION_DUPLICATE_PARAMETER"));
}

CParameterBase* CStandardCollectionParameter::GetMember(int memberId) const
{
    const auto found = m_members.find(memberId);
    if (found == m_members.end())
        ThrowRuntimeError(LanguageText(L"COLLECTION_PARAMETER_NOT_FOUND"));
    return Resolve(found->second);
}

const std::uint8_t* CStandardCollectionParameter::GetMemberData(int memberId) const
{
    const auto* primitive = dynamic_cast<const CPrimitiveParameter*>(GetMember(memberId));
    // The cast passes a null on, so a member whose parameter isn't registered is refused here too,
    // along with arrays, collections and images.
    if (!primitive)
        ThrowRuntimeError(LanguageText(L"DATATYPE_NOT_SUPPORTED"));
    return primitive->GetDataPointer();
}
