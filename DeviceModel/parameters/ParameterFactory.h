#pragma once
// The one way parameters come into existence: built in one data set, registered there (which
// owns them from then on), given their class's default where it has one, and named in the name
// lookup. Attribute notification stays off, so creating raises no events.
#include "DeviceModel/parameters/DateParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IndexArray.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/StringParameter.h"

class CParameterFactory
{
public:
    // Neither is owned; `services` may be none (then nothing is named).
    CParameterFactory(IVirtualMemory& memory, ICommonServices* services) : m_memory(memory), m_services(services) {}
    virtual ~CParameterFactory() = default;

    // Each returns none for a type code outside its family, and then registers nothing.
    CNumericParameter* CreateNumericParameter(int id, const std::wstring& name, int typeCode);
    CEnumParameter* CreateEnumParameter(int id, const std::wstring& name, int typeCode);
    CBitEnumParameter* CreateBitEnumParameter(int id, const std::wstring& name, int typeCode);
    // A packed-ASCII size that is no multiple of 4 throws before anything is registered.
    CStringParameter* CreateStringParameter(int id, const std::wstring& name, int typeCode, std::uint32_t size);
    CDateParameter* CreateDateParameter(int id, const std::wstring& name);
    CHARTIndexArray* CreateIndexArray(int id, const std::wstring& name);
    CStandardCollectionParameter* CreateCollectionParameter(int id, const std::wstring& name);

private:
    template <typename T>
    T* Register(std::unique_ptr<T> parameter, int id, const std::wstring& name);

    IVirtualMemory& m_memory;
    ICommonServices* m_services;
};
