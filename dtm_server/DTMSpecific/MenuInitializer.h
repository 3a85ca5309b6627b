#pragma once
// The Quolan family's menus: the navigation tree and views of the online user interface, and the
// printable review page, as rows that one loop hands to the menu builder. Menus name parameters
// by the parameter table's ids and methods by the method table's names; both are resolved only
// when a layout is written.
#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <cstdint>
#include <span>

class IMenuBuilder;

namespace quolan
{

enum MenuId : std::int32_t
{
    OnlineRootMenu = 1005002,
    ProcessVariablesMenu = 1005003,
    DeviceRootMenu = 1005004,
    DiagnosticMenu = 1005005,
    BasicSetupMenu = 1005006,
    PressTempSensorsMenu = 1005007,
    SignalConditioningMenu = 1005008,
    OutputConditioningMenu = 1005009,
    DisplayMenu = 1005010,
    CalibrationMenu = 1005011,
    DeviceInfoMenu = 1005012,
    ReviewMenu = 1005013,
    DiagnosticStatusMenu = 1005014,
    StatusRecordMenu = 1005015,
    ZeroCalibrationLogMenu = 1005016,
    PrintReviewMenu = 1005017,
};

// The root of a menu tree; a menu with it as parent is a top-level menu.
inline constexpr std::int32_t TreeRoot = 0;

enum class EMenuRecord : std::int32_t
{
    Parameter,
    ReadOnlyParameter,
    Method,
    Separator, // a caption with empty text between groups
};

struct MenuRecord
{
    EMenuRecord kind;
    std::int32_t parameter = 0;
    const wchar_t* method = nullptr;
};

// A menu and its view. The view starts with a caption of the menu's own label.
struct MenuRow
{
    std::int32_t id;
    const wchar_t* name;  // as registered with the name lookup
    const wchar_t* label; // a text key in braces
    std::int32_t parent;
    std::span<const MenuRecord> records;
};

// The menus of one user-interface control, in the order in which they are opened: a parent
// always comes before its children, and each child follows its elder siblings' whole subtrees.
struct MenuTree
{
    const wchar_t* progId;
    std::span<const MenuRow> menus;
};

inline constexpr wchar_t OnlineUIProgId[] = L"QuolanOnlineUI.UICtrl";
// The user interface of the print function that the DTM lists carries the same identifier.
inline constexpr wchar_t PrintUIProgId[] = L"{E6213558-D9E0-4d61-BCB7-2F81576AD2FD}";

std::span<const MenuTree> FamilyMenuTrees();

// Hands the trees to the builder. Throws what the builder throws.
void BuildMenuTrees(std::span<const MenuTree> trees, IMenuBuilder& builder);

} // namespace quolan

// The family's menu initializer: runs once while the device model starts, when its UI service is
// a menu builder, which it does not own.
class CMenuInitializer
{
public:
    explicit CMenuInitializer(IMenuBuilder* builder) : m_builder(builder) {}
    virtual ~CMenuInitializer() = default;
    CMenuInitializer(const CMenuInitializer&) = delete;
    CMenuInitializer& operator=(const CMenuInitializer&) = delete;

    // Never throws: a failure ends the build where it happened and is logged at level 1; the
    // menus built so far stay.
    virtual void Initialize();

private:
    IMenuBuilder* m_builder;
};
