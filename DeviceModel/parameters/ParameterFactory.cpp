#include "DeviceModel/parameters/ParameterFactory.h"

template <typename T>
T* CParameterFactory::Register(std::unique_ptr<T> parameter, int id, const std::wstring& name)
{
    T* created = parameter.get();
    m_memory.RegisterParameter(std::move(parameter), id);
    if (m_services && !name.empty())
        m_services->GetNameLookup().AddName(id, name);
    return created;
}

CNumericParameter* CParameterFactory::CreateNumericParameter(int id, const std::wstring& name, int typeCode)
{
    std::unique_ptr<CNumericParameter> parameter;
    switch (static_cast<EValueType>(typeCode))
    {
    case EValueType::UInt8: parameter = std::make_unique<CUInt8Parameter>(m_memory, id, name); break;
    case EValueType::UInt16: parameter = std::make_unique<CUInt16Parameter>(m_memory, id, name); break;
    case EValueType::UInt24: parameter = std::make_unique<CUInt24Parameter>(m_memory, id, name); break;
    case EValueType::UInt32: parameter = std::make_unique<CUInt32Parameter>(m_memory, id, name); break;
    case EValueType::Int8: parameter = std::make_unique<CInt8Parameter>(m_memory, id, name); break;
    case EValueType::Int16: parameter = std::make_unique<CInt16Parameter>(m_memory, id, name); break;
    case EValueType::Int24: parameter = std::make_unique<CInt24Parameter>(m_memory, id, name); break;
    case EValueType::Int32: parameter = std::make_unique<CInt32Parameter>(m_memory, id, name); break;
    case EValueType::Float: parameter = std::make_unique<CFloatParameter>(m_memory, id, name); break;
    case EValueType::Double: parameter = std::make_unique<CDoubleParameter>(m_memory, id, name); break;
    default: return nullptr;
    }
    CNumericParameter* created = parameter.get();
    m_memory.RegisterParameter(std::move(parameter), id);
    if (!created->GetTypeLimits().isFloatingPoint)
        created->SetEditFormat(created->GetTypeLimits().isSigned ? L"%d" : L"%u");
    if (m_services && !name.empty())
        m_services->GetNameLookup().AddName(id, name);
    return created;
}

CEnumParameter* CParameterFactory::CreateEnumParameter(int id, const std::wstring& name, int typeCode)
{
    std::unique_ptr<CEnumParameter> parameter;
    switch (static_cast<EValueType>(typeCode))
    {
    case EValueType::Enum8: parameter = std::make_unique<CEnum8Parameter>(m_memory, id, name); break;
    case EValueType::Enum16: parameter = std::make_unique<CEnum16Parameter>(m_memory, id, name); break;
    case EValueType::Enum24: parameter = std::make_unique<CEnum24Parameter>(m_memory, id, name); break;
    case EValueType::Enum32: parameter = std::make_unique<CEnum32Parameter>(m_memory, id, name); break;
    default: return nullptr;
    }
    return Register(std::move(parameter), id, name);
}

CBitEnumParameter* CParameterFactory::CreateBitEnumParameter(int id, const std::wstring& name, int typeCode)
{
    std::unique_ptr<CBitEnumParameter> parameter;
    switch (static_cast<EValueType>(typeCode))
    {
    case EValueType::BitEnum8: parameter = std::make_unique<CBitEnum8Parameter>(m_memory, id, name); break;
    case EValueType::BitEnum16: parameter = std::make_unique<CBitEnum16Parameter>(m_memory, id, name); break;
    case EValueType::BitEnum24: parameter = std::make_unique<CBitEnum24Parameter>(m_memory, id, name); break;
    case EValueType::BitEnum32: parameter = std::make_unique<CBitEnum32Parameter>(m_memory, id, name); break;
    default: return nullptr;
    }
    return Register(std::move(parameter), id, name);
}

CStringParameter* CParameterFactory::CreateStringParameter(int id, const std::wstring& name, int typeCode,
                                                           std::uint32_t size)
{
    std::unique_ptr<CStringParameter> parameter;
    switch (static_cast<EValueType>(typeCode))
    {
    case EValueType::PackedAscii:
        parameter = std::make_unique<CStringPackedAsciiParameter>(m_memory, id, name, size);
        break;
    case EValueType::Ascii: parameter = std::make_unique<CStringAsciiParameter>(m_memory, id, name, size); break;
    case EValueType::BitString:
        parameter = std::make_unique<CStringBitStringParameter>(m_memory, id, name, size);
        break;
    case EValueType::OctetString: parameter = std::make_unique<COctetStringParameter>(m_memory, id, name, size); break;
    default: return nullptr;
    }
    CStringParameter* created = parameter.get();
    m_memory.RegisterParameter(std::move(parameter), id);
    created->ApplyDefaultValue();
    if (m_services && !name.empty())
        m_services->GetNameLookup().AddName(id, name);
    return created;
}

CDateParameter* CParameterFactory::CreateDateParameter(int id, const std::wstring& name)
{
    auto parameter = std::make_unique<CDateParameter>(m_memory, id, name);
    CDateParameter* created = parameter.get();
    m_memory.RegisterParameter(std::move(parameter), id);
    created->ApplyDefaultValue();
    if (m_services && !name.empty())
        m_services->GetNameLookup().AddName(id, name);
    return created;
}

CHARTIndexArray* CParameterFactory::CreateIndexArray(int id, const std::wstring& name)
{
    return Register(std::make_unique<CHARTIndexArray>(name, id, m_memory), id, name);
}

CStandardCollectionParameter* CParameterFactory::CreateCollectionParameter(int id, const std::wstring& name)
{
    return Register(
        std::make_unique<CStandardCollectionParameter>(EParameterKind::StandardCollection, name, id, m_memory), id,
        name);
}
