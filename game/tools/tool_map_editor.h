// The map property editor: a modeless dialog over the game window that edits the loaded map's properties
// (title, spawn point, background music, and per sector the music, gravity and requires-lantern flag).
// It works on a copy of the 128 sector records, refreshed from the map; Apply and OK write into the
// current map, which reaches the disk with the next "mapsave". One program-wide record; main thread only.
//
// Every operation that touches the map first checks that a map is loaded and that it is the map the
// editor was refreshed from; otherwise the editor stays inert until its next refresh.
#ifndef TOOL_MAP_EDITOR_H
#define TOOL_MAP_EDITOR_H

#include <cstdint>

#include "game/world/world_vmp.h"
#include "platform/plat_window.h"

class CGameMap;

// Control ids of the dialog.
enum MAP_PROPERTY_CONTROL_ENUM : int {
    IDC_MAPPROP_GENERAL = 1196,
    IDC_MAPPROP_LINE1 = 1197,
    IDC_MAPPROP_LINE2 = 1198,
    IDC_MAPPROP_APPLY = 1199,
    IDC_MAPPROP_OK = 1200,
    IDC_MAPPROP_CANCEL = 1201,
    IDC_MAPPROP_TITLE_LABEL = 1202,
    IDC_MAPPROP_TITLE = 1203,
    IDC_MAPPROP_SPAWN_LABEL = 1204,
    IDC_MAPPROP_MUSIC_LABEL = 1205,
    IDC_MAPPROP_MUSIC = 1206,
    IDC_MAPPROP_MUSIC_BROWSE = 1207,
    IDC_MAPPROP_SPAWN = 1208,
    IDC_MAPPROP_GRAVITY = 1209,
    IDC_MAPPROP_GRAVITY_LABEL = 1210,
    IDC_MAPPROP_GRAVITY_RANGE = 1211,
    IDC_MAPPROP_SECTOR_LABEL = 1212,
    IDC_MAPPROP_SECTOR_GROUP = 1213,
    IDC_MAPPROP_SECTOR_MUSIC_BROWSE = 1220,
    IDC_MAPPROP_SECTOR_MUSIC_LABEL = 1221,
    IDC_MAPPROP_SECTOR_MUSIC = 1222,
    IDC_MAPPROP_LANTERN = 1231,
    IDC_MAPPROP_SECTOR = 1234,
};

// The sector list holds "Global sector" and at most 127 sectors (records 0 .. 127).
inline constexpr int32_t MAP_PROPERTY_MAX_SECTORS = VMP_SECTOR_RECORD_COUNT - 1;

struct MAP_PROPERTY_EDITOR_TYPE {
    PLAT_HWND hWnd;  // null while the dialog does not exist
    uint8_t bActive;
    uint8_t bVisible;
    PLAT_WNDPROC pfnListProc;  // the lists' own procedure
    char szMapTitle[VMP_NAME_SIZE * 5];
    const CGameMap* pMap;  // the map of the last refresh (compared only, never followed)
    int32_t nSpawnCount;
    VMP_SECTOR_PROPERTIES_TYPE aSectors[VMP_SECTOR_RECORD_COUNT];
    int32_t nSector;  // selected sector entry, 0 = the global entry
};

extern MAP_PROPERTY_EDITOR_TYPE g_MapPropertyEditor;

// 1; 3 a null argument; 0 when the dialog cannot be made. An existing dialog is destroyed first.
int G_CreateMapPropertyEditor(PLAT_HWND hParent, void* hInstance);
// 1, or 0 when the dialog does not exist.
int G_DestroyMapPropertyEditor();
// Refreshes from the map and shows: 1, or 0 when the dialog does not exist.
int G_ShowMapPropertyEditor();
int G_HideMapPropertyEditor();
// 1, or 0 when no map is loaded, the map has no properties or the dialog does not exist.
int G_RefreshMapPropertyEditor();
// 1 when every field was valid and written into the map, else 0 (fields written before a refusal stay).
int G_ApplyMapPropertyEditor();
void G_ShowMapPropertySector();
// 1 when the sector fields were valid and stored into the working copy, else 0.
int G_StoreMapPropertySector();
const char* G_GetMapPropertyEditorMapTitle();
intptr_t G_MapPropertyEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT G_MapPropertyListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
int G_OnMapPropertyApply();
int G_OnMapPropertyOK();
int G_OnMapPropertyCancel();

#endif
