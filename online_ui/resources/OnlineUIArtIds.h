#pragma once
// Resource ids of the online user interface module's own pictures. Plain defines: the resource
// compiler reads this file too.

// Toolbar button "print" (16 x 16).
#define IDI_ONLINE_UI_PRINT 202
// The alarm icon while the device status values are not available (16 x 16).
#define IDI_ONLINE_UI_STATUS_NOT_AVAILABLE 207
// The control's toolbox bitmap, named by the ToolboxBitmap32 registry value (16 x 15, 24-bit).
#define IDB_ONLINE_UI_TOOLBOX 102
