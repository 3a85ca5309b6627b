#pragma once
// The module-wide store of 16 x 16 icons, named by global icon ids. Ids 1 to 37 are the icons of
// the same resource ids in the resource library PaxtelResources.dll; ids above are free for
// icons added at run time. The store is loaded by its first user and emptied by its last; it owns
// every icon in it. Frame's user-interface thread only.
#include "platform/window/Win32.h"

#include <string_view>

namespace GlobalIcon
{
constexpr int ConnectionAborted = 1;
constexpr int Offline = 2;
constexpr int GoingOffline = 3;
constexpr int GoingOnline = 4;
constexpr int Online = 5;
constexpr int DataSet = 6;
constexpr int DataSetLocked = 7;
constexpr int Device = 8;
constexpr int DeviceLocked = 9;
constexpr int MaintenanceRequired = 11;
constexpr int Failure = 12;
constexpr int FunctionalCheck = 13;
constexpr int DirectMode = 15;
constexpr int Refreshing = 16; // also: communication in progress
constexpr int NavigationTree = 20;
constexpr int NotAvailable = 29;
constexpr int Invalid = 30;
constexpr int Modified = 31;
constexpr int Normal = 34;
constexpr int OffSpecification = 35;
constexpr int StatusOk = 36;
constexpr int ModifiedInDevice = 37;
constexpr int LastLibraryIcon = 37;
} // namespace GlobalIcon

// One more user; the first loads the library and its icons. An icon that does not load is kept
// as null; a library that does not load leaves the store empty while the user still counts.
void LoadGlobalIcons();
// One user less; the last (or a call without users) destroys every icon and frees the library.
void ReleaseGlobalIcons();
// The stored icon, null for an unknown id; the store keeps ownership.
HICON GetGlobalIcon(int id);
// Id 0 takes the largest stored id plus 1 (1 in an empty store). An id already present stores
// nothing and answers 0 (the icon stays the caller's); otherwise the store owns the icon and the
// id is answered.
int AddGlobalIcon(HICON icon, int id);
// A 16 x 16 icon from a file; -1 when it does not load.
int AddGlobalIconFromFile(std::wstring_view path, int id);
// Loads PaxtelResources.dll as a data file (no code of it runs) from the folder of this module,
// else by name along the search path; false when loaded already or not found.
bool LoadResourceLibrary();
