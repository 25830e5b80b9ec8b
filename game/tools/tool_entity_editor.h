// The entity editor: a modeless dialog over the game window that shows the entities of the map loaded for
// editing, one at a time, with their general fields (sub-type, static, collidable, slope and level flags,
// collision-map divisions) and, in the panel below them, the entity type's own controls, which the entity
// builds and reads through its editor operations. Apply writes into the live entity; the map data changes
// with the next "mapsave". Three buttons act on all entities at once (default collision maps, no collision
// maps, transparency from the materials). One program-wide record; main thread only.
//
// The panel belongs to the editor: it remembers the entity (and map) that built the current panel and asks
// that entity to remove its controls only while that map is still the loaded one; a refresh and every
// removal also destroy whatever children are left in the panel. Result codes: 1 ok, 0 not done (no dialog,
// no map, or a refusal that was reported in a message box), 3 bad argument.
#ifndef TOOL_ENTITY_EDITOR_H
#define TOOL_ENTITY_EDITOR_H

#include <cstdint>

#include "game/world/world_map.h"
#include "platform/plat_window.h"

class CEntity;

// Control ids of the dialog.
enum ENTITY_EDITOR_CONTROL_ENUM : int {
    IDC_ENTEDIT_ENTITY_LABEL = 1167,
    IDC_ENTEDIT_ENTITY = 1168,
    IDC_ENTEDIT_GENERAL = 1169,
    IDC_ENTEDIT_LINE1 = 1170,
    IDC_ENTEDIT_TYPE_LABEL = 1171,
    IDC_ENTEDIT_SUBTYPE_LABEL = 1172,
    IDC_ENTEDIT_LINE2 = 1173,
    IDC_ENTEDIT_TYPE = 1174,
    IDC_ENTEDIT_SUBTYPE = 1175,
    IDC_ENTEDIT_STATIC = 1176,
    IDC_ENTEDIT_COLLIDABLE = 1177,
    IDC_ENTEDIT_COLLISION = 1178,
    IDC_ENTEDIT_DIV_X = 1179,
    IDC_ENTEDIT_DIV_Y = 1180,
    IDC_ENTEDIT_DIV_Z = 1181,
    IDC_ENTEDIT_X_LABEL = 1182,
    IDC_ENTEDIT_Y_LABEL = 1183,
    IDC_ENTEDIT_Z_LABEL = 1184,
    IDC_ENTEDIT_EXTENDED = 1185,
    IDC_ENTEDIT_PANEL = 1186,
    IDC_ENTEDIT_LINE3 = 1187,
    IDC_ENTEDIT_APPLY = 1188,
    IDC_ENTEDIT_OK = 1189,
    IDC_ENTEDIT_CANCEL = 1190,
    IDC_ENTEDIT_GLOBAL = 1191,
    IDC_ENTEDIT_LINE4 = 1192,
    IDC_ENTEDIT_UPDATE_ALPHA = 1193,
    IDC_ENTEDIT_TRANSPARENT = 1194,
    IDC_ENTEDIT_DEFAULT_CMAP = 1195,
    IDC_ENTEDIT_REMOVE_CMAP = 1196,
    IDC_ENTEDIT_LINE5 = 1197,
    IDC_ENTEDIT_USES_SLOPE = 1198,
    IDC_ENTEDIT_DIVISIONS = 1199,
    IDC_ENTEDIT_AABB_ADJUST = 1200,
    IDC_ENTEDIT_LEVEL_BACK = 1201,
    IDC_ENTEDIT_LEVEL_FRONT = 1202,
};

struct ENTITY_EDITOR_TYPE {
    PLAT_HWND hWnd;  // null while the dialog does not exist
    uint8_t bActive;
    uint8_t bVisible;
    char szMapTitle[MAP_TITLE_SIZE];
    PLAT_HWND hEntityList;
    PLAT_HWND hSubTypeList;
    PLAT_HWND hPanel;
    PLAT_WNDPROC pfnEntityListProc;
    PLAT_WNDPROC pfnSubTypeListProc;
    int32_t nSelected;
    int32_t nCount;
    uint8_t bApplied;
    uint8_t bChanged;
    uint8_t bRedrawPending;
    // Who built the controls now in the panel (compared only; followed only while pPanelMap is the loaded
    // map and the entity is still in its set).
    CEntity* pPanelEntity;
    const CGameMap* pPanelMap;
};

extern ENTITY_EDITOR_TYPE g_EntityEditor;

// 1; 3 a null argument; 0 when the dialog cannot be made or lacks a list or the panel. An existing
// dialog is destroyed first.
int G_CreateEntityEditor(PLAT_HWND hParent, void* hInstance);
// 1, or 0 without a dialog.
int G_DestroyEntityEditor();
// Refreshes and shows: 1, or 0 without a dialog.
int G_ShowEntityEditor();
// Removes the panel and hides: 1, or 0 without a dialog.
int G_HideEntityEditor();
// Fills the editor from the current map and shows entity 0: 1, or 0 without a dialog or a loaded map.
int G_RefreshEntityEditor();
// Shows entity i (only with a loaded map, a dialog and 0 <= i < count).
void G_SelectEditorEntity(int32_t nIndex);
// Writes the general fields and the panel into entity i: 1; 0 after a message or without a map or
// dialog; 3 for an index outside the list.
int G_ApplyEntityEditor(int32_t nIndex);
int G_OnEntityApply();
int G_OnEntityOK();
int G_OnEntityCancel();
void G_DefaultCollisionMaps();
void G_RemoveCollisionMaps();
void G_UpdateEntityAlpha();
const char* G_GetEntityEditorMapTitle();
// The scene object index of the shown entity; -1 without a loaded map, a selection or an entity.
int G_GetSelectedEntityObject();
// Subclasses a panel control with G_EntityPanelControlProc; its previous procedure (null for a dead
// window), which the entity keeps and calls for the messages it does not take.
PLAT_WNDPROC G_HookEntityPanelControl(PLAT_HWND hControl);

intptr_t G_EntityEditorProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT G_EntityListProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT G_EntityPanelControlProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);

#endif
