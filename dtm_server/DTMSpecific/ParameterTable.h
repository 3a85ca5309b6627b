#pragma once
// The Quolan family's parameter table: every device parameter with its value type, texts,
// limits, unit, flags and relation updater, the collections and index arrays over them, as rows
// that one loop applies to a data set.
//
// The rows are created in identifier order after the three standard HART parameters, and each
// value is appended to the data set's buffer: the order of the rows is the layout of a stored
// data set (237 bytes). Rows that nothing reads any more keep their place for that reason.
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

#include <cstdint>
#include <memory>
#include <source_location>
#include <span>

namespace quolan
{

enum class EFamilyUpdater : std::int32_t
{
    None,
    AnalogAlarmCode,
    InputTransferFunction,
    CutoffMode,
    DisplayType,
    TypeCode,
    ZeroCorrect, // one per zero_correct1..5, told its position 0..4
};

// Makes the family's relation updaters for the table; the parameter then owns each one.
class IFamilyUpdaterFactory
{
public:
    virtual ~IFamilyUpdaterFactory() = default;
    // `position` is 0 to 4 for the zero corrections, -1 for the others. None attaches nothing.
    virtual std::unique_ptr<CUpdaterBase> CreateUpdater(EFamilyUpdater kind, IVirtualMemory& memory,
                                                        IOperations* operations, int position) = 0;
};

enum class ETextKey : std::int32_t
{
    Standard, // the name followed by "_Label" or "_Help"
    NotSet,   // the setter is not called
    Given,    // the key as written, possibly empty
};

struct TextKey
{
    ETextKey kind;
    const wchar_t* key = nullptr;
};

enum ParameterFlag : std::uint32_t
{
    NoFlags = 0,
    Dynamic = 1 << 0,       // a process value that the user interfaces refresh
    Input = 1 << 1,         // describes the input of the process channel (signal type 1)
    Hidden = 1 << 2,        // not visible
    NoDeviceAccess = 1 << 3 // never read or written on its own
};

struct ParameterRow
{
    std::int32_t id;
    const wchar_t* name;
    EValueType type;
    std::uint32_t length;  // strings: characters
    const wchar_t* format; // numeric edit format; none keeps the factory's "%u" or "%d"
    TextKey label;
    TextKey help;
    double minimum; // range 0 of a numeric parameter
    double maximum;
    double scaling;
    std::int32_t handling;
    const wchar_t* unit; // a fixed unit key
    std::uint32_t flags;
    EFamilyUpdater updater;
};

// The value shows the unit parameter's current text (when `takesUnit`) and is invalidated with it.
struct UnitRelation
{
    std::int32_t value;
    std::int32_t unit;
    bool takesUnit;
};

struct CollectionMember
{
    std::int32_t member;
    std::int32_t parameter;
    const wchar_t* description;
    const wchar_t* help;
};

struct CollectionRow
{
    std::int32_t id;
    const wchar_t* name;
    std::span<const CollectionMember> members;
};

struct IndexElement
{
    std::int32_t index;
    std::int32_t target;
    bool isCollection; // the element is a whole collection rather than a primitive parameter
    const wchar_t* description;
};

struct IndexArrayRow
{
    std::int32_t id;
    const wchar_t* name;
    std::span<const IndexElement> elements;
};

struct ParameterTable
{
    std::span<const ParameterRow> rows;
    std::span<const UnitRelation> relations;
    std::span<const CollectionRow> collections;
    std::span<const IndexArrayRow> indexArrays;
};

ParameterTable FamilyParameterTable();

// Builds `table` into `memory`, which must already hold the standard parameters 0, 1 and 2 and
// none of the table's identifiers. With `services` the names enter the name lookup. Never
// throws: a failure stops the build where it happened and is logged once at level 1 with `where`
// as its source; what was created stays, and attribute notification is switched on for it.
void BuildParameterTable(const ParameterTable& table, IVirtualMemory& memory, ICommonServices* services,
                         IOperations* operations, IFamilyUpdaterFactory* updaters,
                         const std::source_location& where = std::source_location::current());

} // namespace quolan

// The family's parameter initializer, one per data set: online first with the common services,
// then offline without them. Owns none of what it is given and lives for one Initialize.
class CParameterInitializer
{
public:
    CParameterInitializer(IVirtualMemory* memory, ICommonServices* services, IOperations* operations,
                          quolan::IFamilyUpdaterFactory* updaters = nullptr)
        : m_memory(memory), m_services(services), m_operations(operations), m_updaters(updaters)
    {}
    virtual ~CParameterInitializer() = default;
    CParameterInitializer(const CParameterInitializer&) = delete;
    CParameterInitializer& operator=(const CParameterInitializer&) = delete;

    virtual void Initialize();

private:
    IVirtualMemory* m_memory;
    ICommonServices* m_services;
    IOperations* m_operations;
    quolan::IFamilyUpdaterFactory* m_updaters;
};
